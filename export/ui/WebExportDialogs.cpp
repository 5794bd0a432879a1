/*
 * Connects the web page exporter with the user: a port through which it shows progress, asks for
 * names and presents the result, a small options dialog, and the main export dialog. Initial
 * prepares the main dialog for a grid, restoring saved choices and creating the exporter, and must
 * run before an export. The include boxes constrain each other through their toggled signals, so
 * setting one from code can change others. ExportClick collects the boxes and HTMOpts into one set
 * of options and hands it to the exporter with the chosen template. Saved choices are packed into
 * a single integer whose layout Initial and SaveOptionsClick share.
 */
#include "export/ui/WebExportDialogs.h"
#include "base/ui/HelpTopics.h"
#include "base/ui/ModalDialogs.h"

#include "base/Exceptions.h"
#include "base/Templates.h"
#include "export/Exporter.h"
#include "print/ui/PrintDialogs.h"
#include "export/ui/UploadDi.h"
#include "grid/Grid.h"
#include "platform/MsgBox.h"
#include "platform/Registry.h"
#include "base/ui/FileDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace qlx {

// ---- the port -----------------------------------------------------------------

TAppWebExportPort::TAppWebExportPort(QWidget* parent, IExportHost* exportHost)
    : m_parent(parent)
    , m_exportHost(exportHost)
{
}

TAppWebExportPort::~TAppWebExportPort() = default;

// Also disables the parent, so each call needs a CloseProgress, otherwise the parent stays
// unusable.
void TAppWebExportPort::OpenProgress(const QString& caption, const QString& line)
{
    m_progress = std::make_unique<TAbortPrintDi>(m_parent);
    m_progress->setWindowTitle(caption);
    m_progress->NameTxt->setText(line);
    m_progress->PrinterTxt->clear();
    // A page export offers no cancel.
    m_progress->CancelBut->setVisible(false);
    // With the button hidden there must be no cancel action left either.
    m_progress->OnCancel = nullptr;
    m_progress->show();
    if (m_parent)
        m_parent->setEnabled(false);
}

// May be called with no progress window open; the text is then dropped.
void TAppWebExportPort::SetProgressLine(const QString& line)
{
    if (m_progress)
        m_progress->NameTxt->setText(line);
}

void TAppWebExportPort::CloseProgress()
{
    // Resetting an empty pointer does nothing, so closing without a window open is harmless and
    // still enables the parent.
    m_progress.reset();
    if (m_parent)
        m_parent->setEnabled(true);
}

void TAppWebExportPort::ProcessMessages()
{
    // Lets the windows repaint during a long export while mouse and keyboard events are held back,
    // so the user cannot start something else in the middle of it.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

std::optional<QString> TAppWebExportPort::Prompt(const QString& caption, const QString& question)
{
    TInputBoxRequest request;
    request.caption = caption;
    request.prompt = question;
    return ExecInputBox(m_parent, request);
}

std::optional<QString> TAppWebExportPort::AskSaveName(const QString& title, const QString& folder,
                                                      const QString& proposedName, const QString& defaultExt,
                                                      const QString& filter)
{
    TSaveDialogRequest request;
    request.title = title.isEmpty() ? QStringLiteral("Exportar") : title;
    request.folder = folder;
    request.fileName = proposedName;
    request.defaultExt = defaultExt;
    request.fileTypes = FileTypesFromFilter(filter);
    return ExecSaveDialog(m_parent, request);
}

void TAppWebExportPort::ShowExportedFiles(const QString& htmlName, const QString& hint, const QStringList& files,
                                          int helpContext)
{
    // The caller's help context is set after the constructor has set its own, so the order of
    // these lines matters.
    TUploadDi dialog(m_parent);
    dialog.SetPage(htmlName, files, hint);
    SetHelpContext(&dialog, helpContext);
    ExecModal(dialog);
}

void TAppWebExportPort::WritePDF(TGrid& grid, const QString& fileName)
{
    // The page's printable puzzle: the grid with its clues (the fill-in
    // lists only for a word search), never the answers.
    grid.GetPDFFile(fileName, m_exportHost ? m_exportHost->PrintHost() : nullptr);
}

// ---- "Exportación HTML" -------------------------------------------------------

THTMLOptDi::THTMLOptDi(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("HTMLOptDi"));
    setWindowTitle(QStringLiteral("Exportación HTML"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("Opciones"), this);
    auto* g = new QVBoxLayout(group);
    auto box = [&](const char* name, const QString& text, bool checked) {
        auto* c = new QCheckBox(text, group);
        c->setObjectName(QLatin1String(name));
        c->setChecked(checked);
        g->addWidget(c);
        return c;
    };
    HTMOnePara = box("HTMOnePara", QStringLiteral("Pistas en un párraf&o"), false);
    HTMFontInfo = box("HTMFontInfo", QStringLiteral("Incluir in&formación de fuente"), true);
    HTMUseBR = box("HTMUseBR", QStringLiteral("&Espacio pequeño entre pistas"), true);
    HTMMono = box("HTMMono", QStringLiteral("&GIFs monócromos"), false);
    HTMURLs = box("HTMURLs", QStringLiteral("URLs de indicios de pistas"), false);
    layout->addWidget(group);
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void THTMLOptDi::SetOpts(const THTMLOpts& opts)
{
    HTMOnePara->setChecked(opts.OneParaClues);
    HTMFontInfo->setChecked(opts.IncludeFont);
    HTMUseBR->setChecked(opts.SmallSpace);
    HTMMono->setChecked(opts.Monochrome);
    // Only the lowest bit of Bits has a box here.
    HTMURLs->setChecked((opts.Bits & 1) != 0);
}

void THTMLOptDi::GetOpts(THTMLOpts& opts) const
{
    opts.OneParaClues = HTMOnePara->isChecked();
    opts.IncludeFont = HTMFontInfo->isChecked();
    opts.SmallSpace = HTMUseBR->isChecked();
    opts.Monochrome = HTMMono->isChecked();
    // Bits is rebuilt, not merged: the result is 3 with the box checked and 2 without it, so the
    // second bit is set after each accepted dialog and higher bits are dropped.
    opts.Bits = uint8_t(2 + (HTMURLs->isChecked() ? 1 : 0));
}

// ---- "Exportación de página web" ----------------------------------------------

namespace {

// Must equal the length of the list from IncludeBoxes. It also fixes where the option bits begin
// in the saved integer, so a change makes existing settings read wrongly.
constexpr int kIncludeBoxes = 5;

} // namespace

TExportWebStaticDi::TExportWebStaticDi(TWebStaticEnv env, QWidget* parent)
    : QDialog(parent)
    , m_env(std::move(env))
{
    setObjectName(QStringLiteral("ExportWebStaticDi"));
    setWindowTitle(QStringLiteral("Exportación de página web"));
    auto* layout = new QVBoxLayout(this);
    auto* templ = new QHBoxLayout;
    auto* tl = new QLabel(QStringLiteral("Plantilla &HTML:"), this);
    HTMTemplate = new QComboBox(this);
    HTMTemplate->setObjectName(QStringLiteral("HTMTemplate"));
    tl->setBuddy(HTMTemplate);
    templ->addWidget(tl);
    templ->addWidget(HTMTemplate, 1);
    layout->addLayout(templ);
    auto* inc = new QGroupBox(QStringLiteral("Qué incluir"), this);
    inc->setObjectName(QStringLiteral("HTMInc"));
    auto* il = new QVBoxLayout(inc);
    auto box = [&](const char* name, const QString& text) {
        auto* c = new QCheckBox(text, inc);
        c->setObjectName(QLatin1String(name));
        il->addWidget(c);
        return c;
    };
    HTMPuz = box("HTMPuz", QStringLiteral("&Puzzle"));
    HTMClues = box("HTMClues", QStringLiteral("P&istas"));
    HTMSol = box("HTMSol", QStringLiteral("&Solución"));
    HTMNumSol = box("HTMNumSol", QStringLiteral("Solució&n numerada"));
    Cols = box("Cols", QStringLiteral("Puzzle y pistas en columnas"));
    // Checked before the signals are connected further down, so no handler runs while the dialog
    // is still being built.
    Cols->setChecked(true);
    auto* cl = new QHBoxLayout;
    NumColsLabel = new QLabel(QStringLiteral("&Columnas:"), inc);
    NumCols = new QSpinBox(inc);
    NumCols->setObjectName(QStringLiteral("NumCols"));
    NumCols->setRange(2, 5);
    NumCols->setValue(3);
    NumColsLabel->setBuddy(NumCols);
    cl->addWidget(NumColsLabel);
    cl->addWidget(NumCols);
    cl->addStretch();
    il->addLayout(cl);
    layout->addWidget(inc);
    auto* buttons = new QHBoxLayout;
    auto button = [&](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        buttons->addWidget(b);
        return b;
    };
    HTMExpBut = button("HTMExpBut", QStringLiteral("&Exportar como..."));
    HTMExpBut->setDefault(true);
    CloseBut = button("CloseBut", QStringLiteral("Cerrar"));
    OptionsBut = button("OptionsBut", QStringLiteral("Opciones de exportación..."));
    SaveOptsBut = button("SaveOptsBut", QStringLiteral("Guardar opciones"));
    layout->addLayout(buttons);

    // The plain and the numbered solution exclude each other, though both may be off. Unchecking
    // the other box fires its handler with false, which only updates the buttons, so the two do
    // not call each other endlessly.
    connect(HTMSol, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            HTMNumSol->setChecked(false);
        UpdateButtons();
    });
    connect(HTMNumSol, &QCheckBox::toggled, this, [this](bool on) {
        if (on)
            HTMSol->setChecked(false);
        UpdateButtons();
    });
    connect(HTMPuz, &QCheckBox::toggled, this, [this] { UpdateButtons(); });
    connect(HTMClues, &QCheckBox::toggled, this, [this] { UpdateButtons(); });
    connect(Cols, &QCheckBox::toggled, this, [this] { ColsClick(); });
    connect(HTMExpBut, &QPushButton::clicked, this, &TExportWebStaticDi::ExportClick);
    connect(CloseBut, &QPushButton::clicked, this, &QDialog::reject);
    connect(OptionsBut, &QPushButton::clicked, this, &TExportWebStaticDi::OptionsClick);
    connect(SaveOptsBut, &QPushButton::clicked, this, &TExportWebStaticDi::SaveOptionsClick);
}

TExportWebStaticDi::~TExportWebStaticDi() = default;

// The order is part of the saved format: the box at index i is stored in bit i + 1, so HTMPuz has
// bit 1 and Cols bit 5. Reordering the list would swap the meaning of saved settings.
QList<QCheckBox*> TExportWebStaticDi::IncludeBoxes() const
{
    return {HTMPuz, HTMClues, HTMSol, HTMNumSol, Cols};
}

// Export needs at least one box checked. The columns already contain puzzle and clues, so checking
// either of those separately turns the columns off.
void TExportWebStaticDi::UpdateButtons()
{
    // ColsClick clears two boxes in turn. Without this guard, clearing HTMClues while HTMPuz is
    // still checked would lead to the lines below and uncheck the very Cols box the user has just
    // checked.
    if (Changing)
        return;
    HTMExpBut->setEnabled(Cols->isChecked() || HTMPuz->isChecked() || HTMSol->isChecked() || HTMNumSol->isChecked()
                          || HTMClues->isChecked());
    // If Cols was checked, this runs ColsClick, which calls UpdateButtons once more; by then Cols
    // is off, so it ends there.
    if (HTMClues->isChecked() || HTMPuz->isChecked())
        Cols->setChecked(false);
}

void TExportWebStaticDi::ColsClick()
{
    if (Cols->isChecked()) {
        Changing = true;
        HTMClues->setChecked(false);
        HTMPuz->setChecked(false);
        Changing = false;
    }
    // The number of columns matters only in the column layout, so its controls follow the box.
    NumCols->setEnabled(Cols->isChecked());
    NumColsLabel->setEnabled(Cols->isChecked());
    UpdateButtons();
}

// Clues in one paragraph and the column layout do not go together. Turning the rule off makes the
// box available again but does not check it.
void TExportWebStaticDi::ApplyOneParaRule()
{
    Cols->setEnabled(!HTMOpts.OneParaClues);
    if (HTMOpts.OneParaClues)
        Cols->setChecked(false);
}

// The order matters: saved choices come first, then the limits set by this grid, which can
// override them, and finally the exporter, which is needed to list the templates. The grid is
// dereferenced at once and must not be null.
void TExportWebStaticDi::Initial(TGrid* grid)
{
    TheGrid = grid;
    // A grid 15 wide keeps three columns, one 16 wide gets four. A saved column number, read
    // further down, replaces either.
    if (grid->xmax() > 15)
        NumCols->setValue(4);
    std::unique_ptr<TRegistry> reg = m_env.openRegistry ? m_env.openRegistry() : nullptr;
    // Testing the type first sends a missing value, or one of another type, to the defaults
    // instead of reading it as a number.
    if (reg && reg->GetDataType(QStringLiteral("Web page export")) == TRegDataType::rdInteger) {
        const int32_t bits = reg->ReadInteger(QStringLiteral("Web page export"));
        const QList<QCheckBox*> boxes = IncludeBoxes();
        // Each change fires the handlers, so the boxes influence each other while they load. Cols
        // comes last: if its bit is set, it clears puzzle and clues. For instance 10 is binary
        // 1010, which checks HTMPuz (bit 1) and HTMSol (bit 3).
        for (int i = 0; i < kIncludeBoxes; ++i)
            boxes[i]->setChecked((bits >> (i + 1)) & 1);
        // The options follow the boxes: with five boxes, font is bit 6, small space 7, one
        // paragraph 8, monochrome 9, and the two low bits of Bits are 10 and 11.
        const int n = kIncludeBoxes;
        HTMOpts.IncludeFont = (bits >> (n + 1)) & 1;
        HTMOpts.SmallSpace = (bits >> (n + 2)) & 1;
        HTMOpts.OneParaClues = (bits >> (n + 3)) & 1;
        HTMOpts.Monochrome = (bits >> (n + 4)) & 1;
        HTMOpts.Bits = uint8_t(((bits >> (n + 5)) & 1) | (((bits >> (n + 6)) & 1) << 1));
        ApplyOneParaRule();
        DefHTMLTemplate = reg->ReadString(QStringLiteral("HTML Template"));
    } else {
        // First use, or no registry: the options not named here keep the values they already have.
        DefHTMLTemplate = m_env.defaultTemplate;
        HTMOpts.IncludeFont = true;
        HTMOpts.SmallSpace = true;
    }
    if (reg && reg->GetDataType(QStringLiteral("HTML col size")) == TRegDataType::rdInteger)
        // The spin box keeps the value within 2 to 5.
        NumCols->setValue(reg->ReadInteger(QStringLiteral("HTML col size")));
    if (grid->ClueSettings().Numbering == TNumberingMethod::ByLetter)
        HTMClues->setText(QStringLiteral("Grilla de código"));
    // Without clues there is nothing to list or to set in columns, so both boxes are cleared and
    // locked, even if the saved settings had them on.
    if (!grid->HasClues() && !grid->IsWordSearch()) {
        Cols->setChecked(false);
        Cols->setEnabled(false);
        HTMClues->setChecked(false);
        HTMClues->setEnabled(false);
        // Without the columns the page still shows the puzzle.
        if (!HTMPuz->isChecked() && !HTMSol->isChecked() && !HTMNumSol->isChecked())
            HTMPuz->setChecked(true);
    }
    Exporter = std::make_unique<TWebExporter>(m_env.port, grid, &JavaAppProps);
    Exporter->TemplateDir = m_env.templateDir;
    Exporter->PlayerDir = m_env.playerDir;
    // An extension supplied from outside is taken over here, and ExportClick writes the one in use
    // back to the same place.
    if (m_env.htmlExtension)
        Exporter->HTMLExtension = *m_env.htmlExtension;
    const QStringList names = Exporter->GetHTMTemplates(QStringLiteral("HTML"));
    HTMTemplate->clear();
    // The combo box is made editable only so that it can show a text that is no list item.
    // ExportClick looks the text up in the list and therefore refuses it.
    if (names.isEmpty()) {
        HTMTemplate->setEditable(true);
        HTMTemplate->setEditText(QStringLiteral("No se encontraron plantillas"));
    } else {
        HTMTemplate->setEditable(false);
        HTMTemplate->addItems(names);
        // The saved name is compared without regard to case; if that template no longer exists,
        // the first one is chosen.
        const int i = HTMTemplate->findText(DefHTMLTemplate, Qt::MatchFixedString);
        HTMTemplate->setCurrentIndex(i >= 0 ? i : 0);
    }
    // toggled is sent only when a box really changes, so the handlers may not have run at all. The
    // button states are therefore computed explicitly here.
    UpdateButtons();
    NumCols->setEnabled(Cols->isChecked());
    NumColsLabel->setEnabled(Cols->isChecked());
}

// The dialog works on its own boxes, so a cancel leaves HTMOpts untouched. After OK the
// one-paragraph rule is applied at once, which can uncheck the columns.
void TExportWebStaticDi::OptionsClick()
{
    THTMLOptDi dialog(this);
    dialog.SetOpts(HTMOpts);
    const int r = ExecModal(dialog);
    if (r != QDialog::Accepted)
        return;
    dialog.GetOpts(HTMOpts);
    ApplyOneParaRule();
}

// Writes the three values Initial reads, in the same layout; change both together. Columns only,
// with font, small space and Bits 2, gives 32 + 64 + 128 + 2048 = 2272. Bit 0 stays clear. Without
// a registry nothing is saved.
void TExportWebStaticDi::SaveOptionsClick()
{
    std::unique_ptr<TRegistry> reg = m_env.openRegistry ? m_env.openRegistry() : nullptr;
    if (!reg)
        return;
    int32_t bits = 0;
    const QList<QCheckBox*> boxes = IncludeBoxes();
    for (int i = 0; i < kIncludeBoxes; ++i)
        if (boxes[i]->isChecked())
            bits |= 1 << (i + 1);
    const int n = kIncludeBoxes;
    bits |= int32_t(HTMOpts.IncludeFont) << (n + 1);
    bits |= int32_t(HTMOpts.SmallSpace) << (n + 2);
    bits |= int32_t(HTMOpts.OneParaClues) << (n + 3);
    bits |= int32_t(HTMOpts.Monochrome) << (n + 4);
    // Only the two lowest bits of Bits are kept, each in a place of its own; a value of 3 adds
    // 1024 + 2048.
    bits |= int32_t(HTMOpts.Bits & 1) << (n + 5);
    bits |= int32_t((HTMOpts.Bits >> 1) & 1) << (n + 6);
    reg->WriteInteger(QStringLiteral("Web page export"), bits);
    reg->WriteString(QStringLiteral("HTML Template"), HTMTemplate->currentText());
    reg->WriteInteger(QStringLiteral("HTML col size"), NumCols->value());
}

void TExportWebStaticDi::ExportClick()
{
    // EAbort is caught ahead of the general handler and ends the export without a message; other
    // standard exceptions, the missing template below included, are shown in a message box.
    try {
        std::unique_ptr<TRegistry> reg = m_env.openRegistry ? m_env.openRegistry() : nullptr;
        const QString webFolder = reg ? reg->ReadString(QStringLiteral("Web Folder")) : QString();
        QString name;
        if (!Exporter->GetHTMLName(name, webFolder, false))
            return;
        // Written back as soon as a name is chosen, so the extension is remembered even if the
        // export then fails.
        if (m_env.htmlExtension)
            *m_env.htmlExtension = Exporter->HTMLExtension;
        const QString folder = QFileInfo(name).absolutePath();
        // Both paths are cleaned and compared without regard to case, so "C:/Web/" and "c:/web"
        // count as the same folder and bring no question. With no folder saved yet, the question
        // is asked.
        if (reg && QDir::cleanPath(folder).compare(QDir::cleanPath(webFolder), Qt::CaseInsensitive) != 0
            && MsgBox(QStringLiteral("¿Desea guardar esta carpeta como la carpeta por defecto para exportar "
                                     "páginas web?"),
                      QStringLiteral("Exportar"), MB_YESNO | MB_ICONQUESTION)
                == IDYES)
            reg->WriteString(QStringLiteral("Web Folder"), folder);
        // The last setting has been written, so the registry object is released before the export
        // itself begins.
        reg.reset();
        THTMExportOpts opts;
        opts.DoSol = HTMSol->isChecked();
        opts.DoNumSol = HTMNumSol->isChecked();
        opts.DoPDF = false;
        opts.DoTextClues = HTMClues->isChecked();
        opts.DoPuz = HTMPuz->isChecked();
        opts.DoGridClueColumns = Cols->isChecked();
        opts.ColumnNum = NumCols->value();
        opts.HTMOpts = HTMOpts;
        const QString templ = HTMTemplate->currentText();
        // The name becomes part of a path, so it must be a plain file name and also one of the
        // listed templates. This also stops the placeholder text shown when there are none.
        if (!IsPlainFileName(templ) || HTMTemplate->findText(templ, Qt::MatchFixedString) < 0)
            throw SimpleMessageException(QStringLiteral("No se encontraron plantillas"));
        const QDir dir(TemplateSubFolder(m_env.templateDir, QStringLiteral("HTML")));
        QString file = dir.filePath(templ + QStringLiteral(".html"));
        // The list is searched without regard to case, but a file system may not be. The directory
        // is scanned so that a file such as "Basic.HTML" is opened under its real spelling; with
        // no match the plain path stays.
        for (const QString& entry : dir.entryList(QDir::Files))
            if (entry.compare(templ + QStringLiteral(".html"), Qt::CaseInsensitive) == 0)
                file = dir.filePath(entry);
        Exporter->ExportHTMLWithTemplate(file, name, opts, false, false, false, false);
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        MsgBox(ExceptionText(e), QStringLiteral("Exportar"), MB_OK | MB_ICONERROR);
    }
}

} // namespace qlx
