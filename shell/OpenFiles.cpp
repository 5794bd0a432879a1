// Opening puzzles: the one open routine with its dispatch by extension, the
// native reader that makes the puzzle windows, templates and untitled
// puzzles, the recent files, dropped files and the window arrangement.

#include "shell/Main.h"
#include "base/CheckedFile.h"
#include "base/FileNameBytes.h"

#include "base/Exceptions.h"
#include "base/Hints.h"
#include "base/OSProcs.h"
#include "base/Random.h"
#include "grid/Grid.h"
#include "gridio/FileHeader.h"
#include "gridio/XmlPuzzle.h"
#include "platform/MsgBox.h"
#include "shell/CWWin.h"
#include "base/ui/FileDialogs.h"
#include "export/WebExporter.h"

#include <cerrno>

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>

namespace qlx {

namespace {

const QString kOpenCaption = QStringLiteral("Abrir rompecabezas");
const QString kOpenErrorCaption = QStringLiteral("Error al abrir");

// The file types of the open dialog.
const QString kOpenFilter = QStringLiteral(
    "Todos los archivos del crucigrama|*.qlx;*.QX4;*.puz;*.CMO;*.XWD;*.jpz;*.xml;*.qlxx;*.ipuz|"
    "Archivo de texto|*.txt|Archivo de Backup|*.BAK|Across (puz)|*.PUZ|Crossdown |*.XWD|"
    "Puzzle del Crucigrama Maestro |*.CMO|Quorlex 4/5|*.QX4|Quorlex|*.qlx|Solucionador de Crucigrama|*.jpz|"
    "Puzzle XML|*.xml;*.qlxx|puzzle ipuz|*.ipuz");

// The masks of the picture filter: such files dropped on a puzzle are
// pictures for the grid, not puzzles.
const QStringList kPictureExts = {QStringLiteral(".wmf"),  QStringLiteral(".emf"),  QStringLiteral(".bmp"),
                                  QStringLiteral(".gif"),  QStringLiteral(".png"),  QStringLiteral(".jpg"),
                                  QStringLiteral(".jpeg"), QStringLiteral(".webp"), QStringLiteral(".svg")};

// Takes the last suffix only, in lower case and with its dot: "a.b.QLX" gives ".qlx". A name
// without a suffix gives an empty string, which OpenFile treats as a native puzzle.
QString LowerExt(const QString& name)
{
    const QString suffix = QFileInfo(name).suffix();
    return suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix.toLower();
}

// Asks the system for the keys held at this moment, not for those of the last event handled, so it
// also works in calls that come from the event queue.
bool CtrlHeld()
{
    return QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier;
}

bool ShiftHeld()
{
    return QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
}

} // namespace

// Makes the short name for the recent files menu. The extension is dropped, a file in the current
// folder shows its base name alone, and a folder of more than 15 characters is cut:
// "C:/Users/Ana/Documents/Puz/one.qlx" gives "C:/Users/Ana/.../one".
QString ShortenPathForDisplay(const QString& fileName)
{
    const QString name = QDir::fromNativeSeparators(FileNameForDisplay(fileName));
    const QFileInfo fi(name);
    // The canonical path lets a current folder reached through a link match too. It is empty when
    // the folder no longer exists, and two empty paths must not count as equal.
    const QString current = QDir::current().canonicalPath();
    if (fi.absolutePath() == QDir::current().absolutePath()
        || (!current.isEmpty() && QFileInfo(fi.absolutePath()).canonicalFilePath() == current))
        return fi.completeBaseName();
    const QString folder = fi.path();
    QString result = folder + QLatin1Char('/') + fi.completeBaseName();
    if (folder.size() > 15) {
        // Cut after the last separator found between positions 3 and 15.
        QString head = folder.left(15);
        const qsizetype slash = head.lastIndexOf(QLatin1Char('/'));
        // A separator at 0 or 1 would leave almost nothing of the folder, so the 15 characters are
        // then kept as they are, even if that cuts a name in two.
        if (slash >= 2)
            head = head.left(slash);
        result = head + QStringLiteral("/.../") + fi.completeBaseName();
    }
    return result;
}

// Lists the puzzle windows in creation order, skipping other kinds of sub-window; the list is
// empty while the area does not exist.
QList<TCWWin*> TMain::PuzzleWindows() const
{
    QList<TCWWin*> result;
    if (!m_mdi)
        return result;
    for (QMdiSubWindow* w : m_mdi->subWindowList(QMdiArea::CreationOrder)) {
        if (auto* cw = qobject_cast<TCWWin*>(w))
            result << cw;
    }
    return result;
}

// Finds the window that commands act on, trying the active sub-window, then the working one if it
// is still in the area, then a puzzle window that is the only one. The result can be null, so
// callers must test it.
TCWWin* TMain::ActiveCWWin() const
{
    if (!m_mdi)
        return nullptr;
    if (auto* w = qobject_cast<TCWWin*>(m_mdi->activeSubWindow()))
        return w;
    // While a dialog is (or was just) in front, the area has no active
    // window; the working one still takes the commands and their keys.
    if (m_working && m_mdi->subWindowList().contains(m_working.data()))
        return m_working.data();
    // Before the main window is shown no sub-window is active yet.
    const QList<TCWWin*> windows = PuzzleWindows();
    // With two or more windows and none active there is no telling which is meant, so the answer
    // is null.
    return windows.size() == 1 ? windows.first() : nullptr;
}

// Chooses a reader by extension. A native file is read into the window passed in AForm, or into a
// new one when AForm is null; the foreign and XML readers put their own window there. Refusals
// show their message here and throw EAbort, which callers swallow silently.
void TMain::OpenFile(const QString& AName, bool AsTemplate, bool AsForOverlay, TCWWin*& AForm,
                     const QString& TemplateSel)
{
    // The key is sampled on entry, before message boxes or a long read give the user time to
    // release it.
    const bool ctrl = CtrlHeld();
    // A folder is named as it was given, never as a puzzle file in it.
    if (QFileInfo(AName).isDir()) {
        MsgBox(
            QStringLiteral("No se pudo abrir «%1»: %2.").arg(QDir::toNativeSeparators(AName), WriteErrorText(EISDIR)),
            kOpenErrorCaption, MB_OK | MB_ICONERROR);
        throw EAbort();
    }
    QString name = AName;
    const QString ext = LowerExt(name);
    std::optional<TForeignFormat> foreign;
    // The default extension is applied here already, so that the scope below names the file really
    // read: "one" becomes "one.qlx". The scope lasts to the end of the routine and covers every
    // reader called from it.
    const QString opened = ext.isEmpty() ? name + QStringLiteral(".qlx") : name;
    const TOpeningFileScope opening(QFileInfo(opened).absoluteFilePath(), ExpectedFileKind(opened));
    if (ext.isEmpty())
        name += QStringLiteral(".qlx");
    else if (ext == QStringLiteral(".xml") || ext == QStringLiteral(".qlxx")) {
        // The XML reader chooses its own template and takes neither AsTemplate nor AsForOverlay.
        ReadAppletFile(name, TemplateSel, false, ctrl, AForm);
        return;
    } else if (ext == QStringLiteral(".jpz"))
        foreign = TForeignFormat::AppletXml;
    else if (ext == QStringLiteral(".js"))
        foreign = TForeignFormat::AppletScript;
    else if (ext == QStringLiteral(".puz"))
        foreign = TForeignFormat::Across;
    else if (ext == QStringLiteral(".cmo"))
        foreign = TForeignFormat::Maestro;
    else if (ext == QStringLiteral(".xwd"))
        foreign = TForeignFormat::Crossdown;
    else if (ext == QStringLiteral(".txt"))
        foreign = TForeignFormat::TextPuzzle;
    else if (ext == QStringLiteral(".ipuz"))
        foreign = TForeignFormat::IPuz;
    else if (ext != QStringLiteral(".qlx") && ext != QStringLiteral(".qx4") && ext != QStringLiteral(".bak")
             && ext != QStringLiteral(".ctm")) {
        MsgBox(QStringLiteral("No es un archivo de crucigrama\n\n«%1»").arg(QDir::toNativeSeparators(name)),
               kOpenErrorCaption, MB_OK | MB_ICONERROR);
        throw EAbort();
    }
    // ForeignReader is a callback that may not be set; the file is then refused by its extension.
    // The native extensions leave foreign empty and go on below.
    if (foreign) {
        if (!ForeignReader) {
            MsgBox(QStringLiteral("Esta versión no puede abrir archivos %1.").arg(ext), kOpenErrorCaption,
                   MB_OK | MB_ICONERROR);
            throw EAbort();
        }
        AForm = ForeignReader(*foreign, name, TemplateSel, ctrl);
        return;
    }

    // The whole file is read and closed before parsing, so it is not held open while windows are
    // made or messages wait for an answer.
    QByteArray bytes;
    {
        QFile f;
        OpenPuzzleFileForReading(f, name);
        bytes = f.readAll();
    }
    if (bytes.isEmpty()) {
        // An empty file is a new puzzle under that name.
        OpenDefTemplate(AForm);
        if (AForm && !MakeHiddenMDI)
            SetOpenedCaption(AForm, name, ctrl, ShiftHeld());
        return;
    }
    QBuffer buf(&bytes);
    buf.open(QIODevice::ReadOnly);
    ReadFrom(buf, AsTemplate, AsForOverlay, AForm, ctrl);
    if (!AForm)
        return;
    if (AsTemplate) {
        // A puzzle made from a template draws a new key below 0x1000000 instead of sharing the one
        // stored in the template. Its name is left to the caller.
        AForm->TheGrid->ClueSettings().UnNumberedClueKey = GlobalRandom().Below(0x1000000);
    } else if (!MakeHiddenMDI) {
        SetOpenedCaption(AForm, name, ctrl, ShiftHeld());
        AForm->SavedTime = FileFacts(name).modified;
        AForm->TheGrid->SetFileLoadedState();
    }
}

// Gives an opened window its file name and refreshes the caption. Shift can only switch FPuzView
// on; without it the value read from the file stays.
void TMain::SetOpenedCaption(TCWWin* win, const QString& name, bool ctrl, bool shift)
{
    TGrid* g = win->TheGrid;
    // The path must be absolute, because AskOpenCopy finds open files by comparing this string
    // with an absolute path.
    g->FileState().FName = QFileInfo(name).absoluteFilePath();
    if (shift)
        g->ViewState().FPuzView = true;
    if (ctrl) {
        // An untitled copy of the file.
        g->FileState().FName = UntitledName() + QString::number(OpenNum);
        win->SavedTime = QDateTime();
    }
    win->UpdateCaption();
}

// Reads a native puzzle from S, which must stand at the header. The header and size are consumed
// first, and the grid then reads on from that position. NewSize carries the wanted size in for
// templates and the file's size out in the other cases. After a failure a window made here is gone
// and AForm is null.
void TMain::ReadFrom(QIODevice& S, bool AsTemplate, bool AsForOverlay, TCWWin*& AForm, bool ForSolve)
{
    const bool given = AForm != nullptr;
    // The header and size checks show their own messages.
    const TFileHeader header = ReadFileHeader(S);
    int columns = 0, rows = 0;
    ReadGridSize(S, columns, rows);

    // fullRead tells whether the cells are taken as well as the settings. Three rules can turn it
    // off: the size wanted from a template, an import in progress, and the size of a window passed
    // in.
    bool fullRead = true;
    if (AsTemplate && NewSize.y() != 0) {
        // With 15 x 15 wanted, a 13 x 13 template gives its settings only and the new grid is 15 x
        // 15. A wanted height of 0 means no wish, so the template keeps its own size and contents.
        fullRead = NewSize == QPoint(columns, rows);
    } else {
        NewSize = QPoint(columns, rows);
    }
    // During an import the cells come from the foreign file, so the template gives settings only,
    // even when the sizes agree.
    if (IsNonQXFormat)
        fullRead = false;
    // A window passed in keeps its grid: a file of another size gives only
    // its settings.
    if (given && (AForm->TheGrid->xmax() != columns || AForm->TheGrid->ymax() != rows))
        fullRead = false;

    // What a window passed in held, to put back when the file is damaged.
    QByteArray snapshot;
    bool wasChanged = false;
    if (given) {
        QBuffer sb(&snapshot);
        sb.open(QIODevice::WriteOnly);
        // The changed mark is kept beside the snapshot and put back by hand after a restore, so
        // that a failed read does not alter whether the puzzle counts as changed.
        wasChanged = AForm->TheGrid->HasChanged();
        AForm->Save(sb, true);
    }

    TCWWin* made = nullptr;
    try {
        if (!given) {
            // When only settings are read, the file's size does not count and the grid gets the
            // size asked for.
            made = new TCWWin(this, fullRead ? columns : NewSize.x(), fullRead ? rows : NewSize.y());
            AForm = made;
        }
        // The version is set before Read, so the grid knows it while reading the data. The restore
        // below does the same for the snapshot, with the native version.
        AForm->TheGrid->FileState().Fileformat = header.Version;
        AForm->TheGrid->Read(S, fullRead, AsForOverlay, ForSolve);
        // An overlay is not sized yet: OpenFileWithTemplate still reads a template into the
        // window, and that second read sizes it.
        if (MakeHiddenMDI)
            AForm->IsTemporaryForm = true;
        else if (!AsForOverlay)
            AForm->SetWindowSizes();
    } catch (const EAbort&) {
        // Only a window made here is deleted. AForm is cleared with it, so that the caller is not
        // left with a pointer to a freed window.
        if (made) {
            delete made;
            AForm = nullptr;
        }
        throw;
    } catch (const std::exception& e) {
        if (made) {
            delete made;
            AForm = nullptr;
        } else if (given) {
            // The window passed in is never freed here: it gets its puzzle
            // back as it was.
            QBuffer sb(&snapshot);
            sb.open(QIODevice::ReadOnly);
            // Read expects a stream already past the header and size, as in the first read, so the
            // start of the snapshot is skipped.
            sb.seek(20);
            try {
                AForm->TheGrid->FileState().Fileformat = kNativeFileVersion;
                AForm->TheGrid->Read(sb, true, false, false);
                AForm->TheGrid->SetHasChanged(wasChanged);
            } catch (const std::exception&) {
            }
        }
        // The error is shown here and goes on as EAbort, so callers that report other exceptions
        // do not show it a second time.
        MsgBox(OpeningFileText(OpenFailedMessage(ExceptionText(e))), kOpenCaption, MB_OK | MB_ICONERROR);
        throw EAbort();
    }
    // An overlay is still without its template and an import without its puzzle, so their callers
    // show the window once it is complete.
    if (AForm && !AsForOverlay && !MakeHiddenMDI && !DeferNewWindowShow)
        DoNewWindowStuff(AForm);
    if (AForm && !MakeHiddenMDI && AForm->TheGrid->EditRules().LockedGrid)
        AForm->ShowHintOnce(kOpenCaption,
                            QStringLiteral("La grilla está bloqueada así que no puede editarla. \r\rPara habilitar "
                                           "la edición seleccione Trabar Grilla en el menú Grilla."),
                            QStringLiteral("LockedGrid"), 5003);
}

// Makes an untitled puzzle from template Ix, or from AFile when one is given. Size reaches
// ReadFrom through NewSize; a height of 0 there leaves the size to the template.
TCWWin* TMain::GetNewForm(int Ix, QPoint Size, const QString& AFile)
{
    NewSize = Size;
    TCWWin* form = nullptr;
    const QString file = AFile.isEmpty() ? TemplateList.Template(Ix).FileName : AFile;
    OpenFile(file, true, false, form);
    if (!form)
        return nullptr;
    // Visible puzzles take the next number for their untitled name; a hidden one uses the current
    // number without advancing it.
    if (!MakeHiddenMDI)
        ++OpenNum;
    TGrid* g = form->TheGrid;
    g->FileState().FName = UntitledName() + QString::number(OpenNum);
    // OrigTemplate holds a name from the template list, so a template given as a file leaves it
    // empty.
    g->FileState().OrigTemplate = AFile.isEmpty() ? TemplateList.Name(Ix) : QString();
    if (g->Kind().PuzzleStyle == TPuzzleStyle::pzWordSearch)
        g->WordSearch().DrawCircleMode = true;
    g->SetFileLoadedState();
    form->UpdateCaption();
    return form;
}

void TMain::OpenDefTemplate(TCWWin*& AForm)
{
    const int ix = TemplateList.IndexOf(S.DefTemplate);
    // Without a default template there is nothing to open, and the abort ends the command without
    // a message.
    if (ix < 0)
        throw EAbort();
    // Size 0 x 0 makes ReadFrom take the template whole, at its own size. Clearing AForm makes
    // sure that a new window is created.
    NewSize = QPoint(0, 0);
    AForm = nullptr;
    OpenFile(TemplateList.Template(ix).FileName, true, false, AForm);
    if (AForm)
        AForm->TheGrid->FileState().OrigTemplate = TemplateList.Name(ix);
}

void TMain::LoadTemplateLists()
{
    TemplateList.Load(S.TemplateDir);
}

// Opens a file with the settings of a chosen template. The foreign formats listed get the
// template's name, since their window is built from a template anyway; a native file is opened
// first and the template laid over it. An empty or unknown template name means a plain opening.
void TMain::OpenFileTem(const QString& FName, const QString& TemplateSel, TCWWin*& AForm)
{
    const QString ext = LowerExt(FName);
    static const QStringList kForeign
        = {QStringLiteral(".puz"), QStringLiteral(".cmo"), QStringLiteral(".xwd"),  QStringLiteral(".txt"),
           QStringLiteral(".jpz"), QStringLiteral(".xml"), QStringLiteral(".qlxx"), QStringLiteral(".ipuz")};
    const int ix = TemplateSel.isEmpty() ? -1 : TemplateList.IndexOf(TemplateSel);
    if (ix >= 0 && !kForeign.contains(ext)) {
        OpenFileWithTemplate(FName, TemplateList.Template(ix).FileName, AForm);
        if (AForm)
            AForm->TheGrid->FileState().OrigTemplate = TemplateList.Name(ix);
    } else {
        OpenFile(FName, false, false, AForm, TemplateSel);
    }
    // Reached only when the opening succeeded: a file that failed to open stays in the recent
    // list.
    RemoveRecentFile(QFileInfo(FName).absoluteFilePath());
}

// Reads the puzzle as an overlay, then the template into the same window. The second read finds a
// window passed in, so ReadFrom does not free it on failure and that falls to the handler here.
void TMain::OpenFileWithTemplate(const QString& FName, const QString& TemName, TCWWin*& AForm)
{
    const bool given = AForm != nullptr;
    OpenFile(FName, false, true, AForm);
    if (!AForm)
        return;
    // The height stays as the puzzle left it, because ReadFrom ignores NewSize when its y is 0.
    // After a 15 x 15 puzzle it is 0 x 15, which no template has, so the puzzle's cells are not
    // overwritten.
    NewSize.setX(0);
    TGrid* g = AForm->TheGrid;
    // Numbering belongs to the puzzle, not to the template's look. Both values are saved before
    // the template replaces them and put back before UpdateNumbers uses them.
    const TNumberingMethod numbering = g->ClueSettings().Numbering;
    const auto clueNumbering = g->ClueSettings().ClueProps.ClueNumbering;
    try {
        // The template's size never matches NewSize now: only its settings are read.
        OpenFile(TemName, true, false, AForm);
    } catch (...) {
        // A window the caller passed in is left alone; only one made by the first read is deleted.
        if (!given && AForm) {
            delete AForm;
            AForm = nullptr;
        }
        throw;
    }
    g->ClueSettings().Numbering = numbering;
    g->ClueSettings().ClueProps.ClueNumbering = clueNumbering;
    g->UpdateNumbers();
    if (!given && !MakeHiddenMDI)
        DoNewWindowStuff(AForm);
}

// Returns false only when the file is already open and the user cancels. fileName must be
// absolute, as FName is. The question is asked once, however many copies are open.
bool TMain::AskOpenCopy(const QString& fileName)
{
    for (TCWWin* w : PuzzleWindows()) {
        if (w->TheGrid->FileState().FName != fileName)
            continue;
        const int answer = ShowHintDlg(kOpenCaption,
                                       QStringLiteral("El archivo %1 ya está abierto, ¿desea abrir otra copia?")
                                           .arg(QDir::toNativeSeparators(fileName)),
                                       -1, QStringLiteral("AlreadyOpen"), HINT_CANCEL);
        if (answer == IDCANCEL) {
            // On cancel the window that already holds the file comes to the front; a single window
            // needs no activating.
            if (PuzzleWindows().size() > 1)
                m_mdi->setActiveSubWindow(w);
            return false;
        }
        break;
    }
    return true;
}

QString OpenDialogFilter()
{
    return kOpenFilter;
}

void TMain::Open1Click()
{
    TOpenDialogRequest r;
    r.title = QStringLiteral("Abrir Archivo de Crucigrama");
    r.folder = QDir::currentPath();
    r.defaultExt = QStringLiteral("qlx");
    r.fileTypes = FileTypesFromFilter(kOpenFilter);
    r.multiSelect = true;
    r.comboCaption = QStringLiteral("Abrir con config. desde:");
    r.comboItems = TemplateList.Names();
    const std::optional<TOpenDialogResult> answer = ExecOpenDialog(this, r);
    if (!answer)
        return;
    // An index outside the template list means that no template was chosen, and the empty name
    // opens the files with their own settings.
    const QString templateSel = answer->selectedIndex >= 0 && answer->selectedIndex < TemplateList.Count()
        ? TemplateList.Name(answer->selectedIndex)
        : QString();
    bool first = true;
    for (const QString& chosen : answer->files) {
        const QString file = QFileInfo(chosen).absoluteFilePath();
        if (first) {
            // The folder of the first file becomes the current one, so the next dialog starts
            // there and files in it are shown by their base name alone.
            QDir::setCurrent(QFileInfo(file).absolutePath());
            first = false;
        }
        if (!AskOpenCopy(file))
            continue;
        TCWWin* form = nullptr;
        // Each file has its own handler, so one that fails or is aborted does not stop the rest of
        // the selection.
        try {
            OpenFileTem(file, templateSel, form);
            // "Info on open": the information of a single puzzle opened.
            if (form && S.ShowInfoOnOpen && answer->files.size() == 1)
                form->ShowInfo();
        } catch (const EAbort&) {
        } catch (const std::exception& e) {
            MsgBox(ExceptionText(e), kOpenErrorCaption, MB_OK | MB_ICONERROR);
        }
    }
    SetRecentsMenu();
}

// Makes the window for an imported puzzle from template TemName, or from the default template when
// that name is empty or unknown. The caller must set NewSize first, since it decides the grid's
// size.
TCWWin* TMain::NewFormForImport(const QString& TemName, const QString& FName)
{
    QString name = TemName;
    if (name.isEmpty() || !HasTemplate(name))
        name = S.DefTemplate;
    const int ix = TemplateList.IndexOf(name);
    if (ix < 0) {
        MsgBox(QStringLiteral("No se encontró la plantilla %1.").arg(name), kOpenCaption, MB_OK | MB_ICONERROR);
        throw EAbort();
    }
    TCWWin* form = nullptr;
    OpenFile(TemplateList.Template(ix).FileName, true, false, form);
    if (!form)
        throw EAbort();
    form->TheGrid->FileState().OrigTemplate = TemplateList.Name(ix);
    // The window carries the imported file's name, not the template's from which it was made.
    form->TheGrid->FileState().FName = QFileInfo(FName).absoluteFilePath();
    if (!MakeHiddenMDI)
        form->UpdateCaption();
    return form;
}

// Opens an XML puzzle, plain or wrapped in script data. The file is fully checked before a window
// is made, and AForm is assigned only after the puzzle has loaded, so a failure leaves the
// caller's pointer as it was.
void TMain::ReadAppletFile(const QString& FName, const QString& TemplateSel, bool JavaScript, bool Ctrl, TCWWin*& AForm)
{
    Q_UNUSED(Ctrl);
    const QString caption = QStringLiteral("Archivo abierto");
    const TOpeningFileScope opening(QFileInfo(FName).absoluteFilePath(), ExpectedFileKind(FName));
    // Does not return: after the message it throws EAbort. The code below relies on this, for
    // example when it uses *xml straight after the test.
    auto refuse = [&](const QString& text) {
        MsgBox(OpeningFileText(text), caption, MB_OK | MB_ICONERROR);
        throw EAbort();
    };
    // 1-4: read, parse and check everything before a window exists.
    QByteArray text;
    {
        QFile f;
        OpenPuzzleFileForReading(f, FName);
        // The size is tested before readAll, so that an oversized file is not loaded into memory
        // first.
        if (f.size() > TXMLLimits::MaxFileBytes)
            refuse(PuzzleTooLargeText(f.size(), TXMLLimits::MaxFileBytes));
        text = f.readAll();
    }
    if (JavaScript) {
        std::optional<QByteArray> xml = XmlFromJavaScriptData(text);
        if (!xml)
            refuse(QStringLiteral("El fichero no es un fichero válido de applet javascript XML para Quorlex"));
        text = std::move(*xml);
    } else {
        try {
            text = XmlFromAppletFile(text);
        } catch (const SimpleMessageException& e) {
            refuse(e.Message());
        }
    }
    // The UTF-8 byte order mark goes first; with it in front, a good file would fail the test for
    // a leading '<'.
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    if (text.size() < 20 || !text.startsWith('<'))
        refuse(QStringLiteral("No es un archivo XML válido"));
    pugi::xml_document doc;
    try {
        ParseXMLDocument(text, doc);
    } catch (const SimpleMessageException& e) {
        refuse(e.Message());
    }
    if (!doc.document_element())
        refuse(
            QStringLiteral("Existe un problema con el archivo, posiblemente se trate de un carácter inconsistente."));
    const pugi::xml_node puzzle = XMLFindElement(doc.document_element(), "rectangular-puzzle");
    // Searched only inside a puzzle element that was found; otherwise an empty node makes the test
    // below refuse the file.
    const pugi::xml_node gridNode = puzzle ? XMLFindElement(puzzle, "grid") : pugi::xml_node();
    if (!puzzle || !gridNode)
        refuse(QStringLiteral("Datos de rompecabezas rectangulares no hallados en archivo"));
    int32_t width = 0, height = 0;
    try {
        width = XMLAttrInt(gridNode, "width");
        height = XMLAttrInt(gridNode, "height");
    } catch (const EConvertError& e) {
        refuse(e.Message());
    }
    // The limits are checked before these numbers are used to build a grid. Both sides must lie
    // between 1 and kMaxGridSide.
    if (width < 1 || height < 1 || width > kMaxGridSide || height > kMaxGridSide)
        refuse(GridSizeMessage(width, height));
    QString tem = TemplateSel;
    // The caller's template wins, then the one named in the file, then one that suits the kind of
    // puzzle: a "sudoku" element asks for "Sudoku". A name not in the list is cleared, and
    // NewFormForImport then falls back to the default.
    if (tem.isEmpty()) {
        tem = XMLAttrText(gridNode, "template");
        if (tem.isEmpty()) {
            if (XMLChild(puzzle, "word-search"))
                tem = QStringLiteral("Word search");
            else if (XMLChild(puzzle, "sudoku"))
                tem = QStringLiteral("Sudoku");
            else if (XMLChild(puzzle, "coded"))
                tem = QStringLiteral("Coded");
        }
        if (!HasTemplate(tem))
            tem.clear();
    }
    // 5-7: the window, then the puzzle into it.
    const bool wasNonQX = IsNonQXFormat;
    const bool wasDeferred = DeferNewWindowShow;
    // These two flags steer ReadFrom while the template is opened: it takes settings only and does
    // not show the still empty window. The earlier values must be put back on every way out, or
    // later openings would behave like imports.
    IsNonQXFormat = true;
    DeferNewWindowShow = true;
    TCWWin* form = nullptr;
    try {
        NewSize = QPoint(width, height);
        form = NewFormForImport(tem, FName);
        form->TheGrid->LoadFromXML(puzzle);
        // Applies only when the user chose no template. A letter cell alone in both directions
        // counts twice, so two such cells make 4, over the limit of 3, and the US style check is
        // switched off for this grid.
        if (TemplateSel.isEmpty() && form->TheGrid->Fill().StyleCheck == TStyleCheck::Check_US) {
            int oneLetter = 0;
            TGrid* g = form->TheGrid;
            for (int i = 0; i < g->xmaxymax(); ++i)
                for (bool across : {true, false})
                    if (g->Square(i)->IsLet() && g->GetSlotLen(g->Square(i)->Pos(), across) == 1)
                        ++oneLetter;
            if (oneLetter > 3) {
                g->Fill().StyleCheck = TStyleCheck::Check_none;
                g->Fill().StyleCheckSet = TStyleCheckSet();
            }
        }
    } catch (const EAbort&) {
        // form is still null if making the window failed, and deleting null does nothing.
        delete form;
        IsNonQXFormat = wasNonQX;
        DeferNewWindowShow = wasDeferred;
        throw;
    } catch (const std::exception& e) {
        // A puzzle that fails half-way leaves no half-read window behind.
        delete form;
        // The flags are restored before the message box, which handles events and could let other
        // code see them.
        IsNonQXFormat = wasNonQX;
        DeferNewWindowShow = wasDeferred;
        refuse(OpenFailedMessage(ExceptionText(e)));
    }
    IsNonQXFormat = wasNonQX;
    DeferNewWindowShow = wasDeferred;
    AForm = form;
    if (MakeHiddenMDI) {
        // A hidden window is done here: it is not sized, captioned or shown.
        form->IsTemporaryForm = true;
        return;
    }
    form->SavedTime = FileFacts(FName).modified;
    form->SetZoom(100);
    form->SetWindowSizes();
    form->TheGrid->SetFileLoadedState();
    // Filling the grid from XML is not an edit by the user, so the new window starts as unchanged.
    form->TheGrid->SetHasChanged(false);
    form->UpdateCaption();
    // Comes last because it shows and activates the window, which should be complete by then.
    DoNewWindowStuff(form);
}

// Sets normal numbering and renumbers the imported grid; the method must be set before
// UpdateNumbers. Shift held at this moment switches FPuzView on, as when opening a native file. A
// null window is ignored.
void TMain::FinishImportedGrid(TCWWin* Win)
{
    if (!Win)
        return;
    Win->TheGrid->ClueSettings().Numbering = TNumberingMethod::Normal;
    Win->TheGrid->UpdateNumbers();
    if (ShiftHeld())
        Win->TheGrid->ViewState().FPuzView = true;
}

// Shows a finished window and makes it the active one. ReadFrom and the routines that postpone
// showing both end here.
void TMain::DoNewWindowStuff(TCWWin* AForm)
{
    if (!AForm)
        return;
    // A window not yet in the area gets its sizes set before it is shown.
    if (AForm->mdiArea() != m_mdi)
        AForm->SetWindowSizes();
    AForm->show();
    const QList<TCWWin*> windows = PuzzleWindows();
    if (windows.size() == 2) {
        // The untitled puzzle made at start disappears when the first file opens.
        TCWWin* other = windows.first() == AForm ? windows.last() : windows.first();
        // The other window is closed only if its title is exactly the bare untitled name, its
        // puzzle is unchanged and no fill is running, so no work is lost.
        if (other->windowTitle() == UntitledName() && other->TheGrid && !other->TheGrid->HasChanged()
            && other->FillerState == TFillState::NoFill) {
            other->close();
        }
    }
    // Activated after the other window may have closed, so that the close does not decide which
    // window is active.
    m_mdi->setActiveSubWindow(AForm);
    UpdateButtons(true);
}

// Opens the first of the dropped files and ignores the others. The call arrives through the event
// queue, so a dialog may have opened since the drop; the drop is then ignored.
void TMain::DropFiles(const QStringList& files)
{
    if (FHasModal || !isEnabled() || files.isEmpty())
        return;
    const QString file = QFileInfo(files.first()).absoluteFilePath();
    // With no puzzle open there are no cells for a picture, so it goes on to OpenFile, which
    // refuses it with a message.
    if (!PuzzleWindows().isEmpty() && kPictureExts.contains(LowerExt(file))) {
        // A picture dropped on a puzzle is placed on its cells.
        if (TCWWin* target = ActiveCWWin())
            target->PastePictureFile(file);
        return;
    }
    if (!AskOpenCopy(file))
        return;
    TCWWin* form = nullptr;
    try {
        OpenFile(file, false, false, form);
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        MsgBox(ExceptionText(e), kOpenErrorCaption, MB_OK | MB_ICONERROR);
    }
    SetRecentsMenu();
}

void TMain::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TMain::dropEvent(QDropEvent* event)
{
    QStringList files;
    // Links that are not local files are skipped. If none is left, DropFiles gets an empty list
    // and returns at once.
    for (const QUrl& url : event->mimeData()->urls()) {
        if (url.isLocalFile())
            files << url.toLocalFile();
    }
    event->acceptProposedAction();
    // Opening may ask questions: the drop is released first.
    QMetaObject::invokeMethod(
        this, [this, files] { DropFiles(files); }, Qt::QueuedConnection);
}

void TMain::AddRecentFile(const QString& name)
{
    QStringList& list = S.RecentFiles;
    // Removing the name before adding it moves a file already listed to the front instead of
    // listing it twice. The oldest entries drop off beyond kMaxRecentFiles.
    list.removeAll(name);
    list.prepend(name);
    while (list.size() > kMaxRecentFiles)
        list.removeLast();
    SetRecentsMenu();
}

void TMain::RemoveRecentFile(const QString& name)
{
    S.RecentFiles.removeAll(name);
    SetRecentsMenu();
}

void TMain::SetRecentMenuItems()
{
    // Files that no longer exist go first, so that menu item i and RecentFiles[i] belong together,
    // as ReopenFile expects.
    S.RecentFiles.removeIf([](const QString& f) { return !SafeFileExists(f, true); });
    if (m_recentBar)
        m_recentBar->setVisible(!S.RecentFiles.isEmpty());
    for (int i = 0; i < m_recentItems.size(); ++i) {
        QAction* item = m_recentItems[i];
        if (i < S.RecentFiles.size()) {
            // The number is filled in before the path, so a path containing a percent sign is not
            // taken for a place marker. The first item reads "&1" and the short name.
            item->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(ShortenPathForDisplay(S.RecentFiles[i])));
            item->setVisible(true);
        } else {
            // The menu items are fixed in number; those beyond the list are hidden, not deleted.
            item->setVisible(false);
        }
    }
}

void TMain::ReopenFile(int index)
{
    if (index < 0 || index >= S.RecentFiles.size())
        return;
    // A copy, because opening a file runs other code that may change the list.
    const QString name = S.RecentFiles[index];
    TCWWin* form = nullptr;
    try {
        OpenFile(name, false, false, form);
        if (form && S.ShowInfoOnOpen)
            form->ShowInfo();
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        MsgBox(ExceptionText(e), kOpenErrorCaption, MB_OK | MB_ICONERROR);
    }
    // The entry goes whether the file opened or failed, so a file that cannot be read does not
    // stay in the menu.
    S.RecentFiles.removeAll(name);
    SetRecentsMenu();
}

// Refreshes what depends on the open puzzles after an opening or a change of the recent list: the
// captions, the menu items and the save button.
void TMain::SetRecentsMenu()
{
    for (TCWWin* w : PuzzleWindows())
        w->UpdateCaption();
    SetRecentMenuItems();
    // The save button follows the active puzzle's changed mark at once, not
    // only when the tool bar is next set up.
    TCWWin* active = ActiveCWWin();
    // While a fill is running, the save button keeps its present colour.
    if (active && active->TheGrid && active->FillerState == TFillState::NoFill)
        ColourSaveButton(active->TheGrid->HasChanged());
}

void TMain::DoTile()
{
    m_mdi->tileSubWindows();
}

void TMain::Tiletoptobottom1Click()
{
    // Stacked top to bottom: each window as wide as the area.
    const QList<TCWWin*> windows = PuzzleWindows();
    if (windows.isEmpty())
        return;
    // Whole pixels only: three windows in a height of 700 get 233 each, and one pixel stays free
    // at the bottom. The empty list was ruled out above, so there is no division by zero.
    const int h = m_mdi->viewport()->height() / int(windows.size());
    int y = 0;
    for (TCWWin* w : windows) {
        // A maximised or minimised window is restored first, so that the geometry applies to its
        // normal state.
        w->showNormal();
        w->setGeometry(0, y, m_mdi->viewport()->width(), h);
        y += h;
    }
}

void TMain::DoCascade()
{
    m_mdi->cascadeSubWindows();
}

void TMain::DoArrange()
{
    // Minimised windows line up along the bottom of the area.
    int x = 0;
    for (TCWWin* w : PuzzleWindows()) {
        // Windows that are not minimised stay where they are and take no space in the row.
        if (!w->isMinimized())
            continue;
        w->move(x, m_mdi->viewport()->height() - w->height());
        // The next window starts where this one ends; the row does not wrap at the right edge of
        // the area.
        x += w->width();
    }
}

} // namespace qlx
