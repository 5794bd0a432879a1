// The manager's whole-list commands: its three menus and the shortcut menu
// of the list names. Each command settles pending edits first, then merges,
// exports, converts, re-maps or shows the list chosen on the left.

#include "wordlists/ui/WordListDi.h"

#include "base/Exceptions.h"
#include "base/OSProcs.h"
#include "base/ui/FileDialogs.h"
#include "base/ui/HelpTopics.h"
#include "base/ui/ModalDialogs.h"
#include "platform/MsgBox.h"
#include "wordlists/WordList.h"
#include "wordlists/WordListChange.h"
#include "wordlists/ui/AutoBackupDi.h"
#include "wordlists/ui/SmallListDialogs.h"

#include <QAction>
#include <QScopeGuard>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace qlx {

namespace {

// Title of the message boxes here, save for the questions and the name error of the theme
// conversion, which use kThemeConvertCaption.
const QString kManMenuCaption = QStringLiteral("Listas de palabras");
const QString kThemeConvertCaption = QStringLiteral("Convertir a lista temática");

// The busy cursor for the life of the guard.
struct TManMenuBusy {
    // Qt keeps override cursors on a stack, so guards may nest: each one pops a single cursor and
    // the outer one's comes back.
    TManMenuBusy() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TManMenuBusy() { QApplication::restoreOverrideCursor(); }
    // A copy would run the destructor twice for one push and take away a cursor that another guard
    // still needs.
    TManMenuBusy(const TManMenuBusy&) = delete;
    TManMenuBusy& operator=(const TManMenuBusy&) = delete;
};

// Adds an item that the menu owns. The object name is set apart from the caption, and BuildMenus
// later derives the names of the shortcut menu's copies from it.
QAction* ManMenuItem(QMenu* menu, const char* name, const QString& caption)
{
    QAction* a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

// Words with letters the target's charset lacks are left out of a merge:
// the setter decides whether to merge all the same.
bool ConfirmCharsetMismatch(QWidget* owner, const TWordList& target, const TWordList& source)
{
    // The three-argument form of arg fills all places in one pass, so a list name that itself
    // contains "%1" is left as it is. The target's name is passed twice because the text mentions
    // it twice.
    const QString text = QStringLiteral("Las listas de palabras \"%1\" y \"%2\" tienen conjuntos de caracteres "
                                        "diferentes. \rLas palabras con letras que no están en el conjunto de "
                                        "caracteres de \"%3\" serán ignoradas.\r¿Continuar de todos modos?")
                             .arg(target.Name(), source.Name(), target.Name());
    // Any answer but Yes counts as a refusal, and DoMerge then leaves out this one pair of lists.
    return MsgBoxWnd(owner, text, kManMenuCaption, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

} // namespace

// Creates the actions that WordListMenuClick, Convert1Click and UpdateLeftPopup switch later, and
// connects each to its command. TheLists must exist before this runs, because the shortcut menu is
// attached to it at the end.
void TWordListDi::BuildMenus(QVBoxLayout* top)
{
    auto* bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("MainMenu"));
    // As the layout's menu bar it sits above the layout's contents and takes no row among them.
    top->setMenuBar(bar);

    WordListMenu = bar->addMenu(QStringLiteral("&Lista de palabras"));
    WordListMenu->setObjectName(QStringLiteral("WordListMenu"));
    CopyTextMenu = ManMenuItem(WordListMenu, "CopyTextMenu", QStringLiteral("Co&piar al portapapeles"));
    UndoMen = ManMenuItem(WordListMenu, "UndoMen", QStringLiteral("Deshacer/revertir cambios..."));
    Addotherlists1 = ManMenuItem(WordListMenu, "Addotherlists1", QStringLiteral("Agregar &otras listas..."));
    AddClip = ManMenuItem(WordListMenu, "AddClip", QStringLiteral("Agregar pala&bras desde portapapeles"));
    AddToOtherMen = ManMenuItem(WordListMenu, "AddToOtherMen", QStringLiteral("Agregar lista a otras listas.."));
    Equivalentletters1
        = ManMenuItem(WordListMenu, "Equivalentletters1", QStringLiteral("Letras y puntuación equi&valentes..."));
    Listproperties1
        = ManMenuItem(WordListMenu, "Listproperties1", QStringLiteral("Estadísticas de la lista de palabras..."));

    ConvertMenu = bar->addMenu(QStringLiteral("Convertir"));
    ConvertMenu->setObjectName(QStringLiteral("Convert1"));
    PlainTextMenu = ManMenuItem(ConvertMenu, "PlainTextMenu", QStringLiteral("Lista a arc&hivo de texto simple..."));
    PlainThemeMenu = ManMenuItem(ConvertMenu, "PlainThemeMenu", QStringLiteral("Listar a lista temática..."));

    FilesMenu = bar->addMenu(QStringLiteral("Archivos"));
    FilesMenu->setObjectName(QStringLiteral("Files1"));
    ViewfolderinWindowsExplorer1 = ManMenuItem(FilesMenu, "ViewfolderinWindowsExplorer1",
                                               QStringLiteral("Ver carpeta en el &explorador de archivos"));
    Backup1 = ManMenuItem(FilesMenu, "Backup1", QStringLiteral("Hacer respaldo de todas las listas de palabras..."));
    Restorefrombackup1 = ManMenuItem(FilesMenu, "Restorefrombackup1",
                                     QStringLiteral("Restaurar listas desde la copia de se&guridad..."));
    Reloadfromdisk1 = ManMenuItem(FilesMenu, "Reloadfromdisk1", QStringLiteral("Recargar desde el disco"));
    AutoBackMen = ManMenuItem(FilesMenu, "AutoBackMen",
                              QStringLiteral("Configuración de respaldo de la versión de la lista de palabras..."));

    // The items' own help topics (F1 on a highlighted item).
    const std::pair<QAction*, int> topics[] = {
        {CopyTextMenu, 100},
        {Addotherlists1, 103},
        {AddClip, 100},
        {Equivalentletters1, 5019},
        {PlainTextMenu, 107},
        {PlainThemeMenu, 107},
        {ViewfolderinWindowsExplorer1, 99},
        {Backup1, 5032},
        {Restorefrombackup1, 5032},
        {Reloadfromdisk1, 99},
    };
    // This has to come before the shortcut menu is built, since the copies there read their topic
    // from the source item. UndoMen, AddToOtherMen, Listproperties1 and AutoBackMen get no topic
    // here.
    for (const auto& [item, context] : topics)
        SetHelpContext(item, context);

    // The state of the items is worked out each time the menu opens, so commands that change the
    // page or the selection need not update the menu themselves.
    connect(WordListMenu, &QMenu::aboutToShow, this, &TWordListDi::WordListMenuClick);
    connect(ConvertMenu, &QMenu::aboutToShow, this, &TWordListDi::Convert1Click);
    connect(CopyTextMenu, &QAction::triggered, this, &TWordListDi::CopyTextMenuClick);
    connect(Addotherlists1, &QAction::triggered, this, [this] { DoMerge(0); });
    connect(AddClip, &QAction::triggered, this, &TWordListDi::AddClipClick);
    connect(AddToOtherMen, &QAction::triggered, this, [this] { DoMerge(1); });
    connect(Equivalentletters1, &QAction::triggered, this, &TWordListDi::Equivalentletters1Click);
    connect(Listproperties1, &QAction::triggered, this, &TWordListDi::Listproperties1Click);
    connect(PlainTextMenu, &QAction::triggered, this, &TWordListDi::DoConvert);
    connect(PlainThemeMenu, &QAction::triggered, this, &TWordListDi::PlainThemeMenuClick);
    connect(ViewfolderinWindowsExplorer1, &QAction::triggered, this, &TWordListDi::ViewFolderClick);
    connect(Backup1, &QAction::triggered, this, &TWordListDi::Backup1Click);
    connect(Restorefrombackup1, &QAction::triggered, this, &TWordListDi::Restorefrombackup1Click);
    connect(Reloadfromdisk1, &QAction::triggered, this, &TWordListDi::Reloadfromdisk1Click);
    connect(UndoMen, &QAction::triggered, this, [this] { UndoMenClick(false); });
    // Same dialog as UndoMen, opened on its settings page instead of the version page.
    connect(AutoBackMen, &QAction::triggered, this, [this] { UndoMenClick(true); });

    // The shortcut menu of the list names: the list items of the first menu
    // under their own names, enabled while a list name is selected.
    LeftPopup = new QMenu(this);
    LeftPopup->setObjectName(QStringLiteral("LeftPopup"));
    // Separate actions are made because the first menu hides its items by page, while these are
    // always visible. Text, shortcut and help topic are copied once, here: a later change to a
    // source item does not reach its copy. Names get a suffix, so UndoMen is copied as
    // "UndoMenCopy".
    for (QAction* source : {UndoMen, Addotherlists1, AddToOtherMen, Equivalentletters1, Listproperties1}) {
        QAction* copy = LeftPopup->addAction(source->text());
        copy->setObjectName(source->objectName() + QStringLiteral("Copy"));
        copy->setShortcut(source->shortcut());
        SetHelpContext(copy, ItemHelpContext(source));
        connect(copy, &QAction::triggered, source, &QAction::trigger);
    }
    connect(LeftPopup, &QMenu::aboutToShow, this, &TWordListDi::UpdateLeftPopup);
    TheLists->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scrolling view the signal gives the point in the coordinates of the viewport, not of
    // the widget with its frame, so the viewport does the mapping. popup returns at once; the
    // choice arrives through the actions.
    connect(TheLists, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { LeftPopup->popup(TheLists->viewport()->mapToGlobal(p)); });
}

// Two conditions are combined: the page decides which items are visible, the shown list which of
// them are enabled. On the main page with no list shown, for example, Addotherlists1 is visible
// but grey, while UndoMen is only shown or hidden here and never greyed.
void TWordListDi::WordListMenuClick()
{
    const bool main = !ThemePageActive();
    const bool shown = MainListShown();
    // Copying works on both pages, so this asks HasSelectedList, which also accepts a theme list,
    // where the neighbours ask MainListShown.
    CopyTextMenu->setEnabled(HasSelectedList());
    UndoMen->setVisible(main);
    Addotherlists1->setVisible(main);
    Addotherlists1->setEnabled(shown);
    AddToOtherMen->setVisible(main);
    AddToOtherMen->setEnabled(shown);
    Equivalentletters1->setVisible(main);
    Equivalentletters1->setEnabled(shown);
    Listproperties1->setVisible(main);
    Listproperties1->setEnabled(shown);
    // Belongs to the theme page alone and needs a current row there, as the words go into a theme
    // list.
    AddClip->setVisible(!main && ThemeLists->currentRow() >= 0);
    const QClipboard* c = QApplication::clipboard();
    // At least two characters must remain after trimming: " A " leaves one and keeps the item
    // grey, "AB" enables it.
    AddClip->setEnabled(c && c->text().trimmed().size() > 1);
}

// Both conversions start from a main list, so on the theme page neither item is visible.
void TWordListDi::Convert1Click()
{
    const bool main = !ThemePageActive();
    PlainTextMenu->setVisible(main);
    PlainTextMenu->setEnabled(HasSelectedList());
    PlainThemeMenu->setVisible(main);
    PlainThemeMenu->setEnabled(MainListShown());
}

// The shortcut menu belongs to the list names of the main page, so one test serves all its items:
// is a list selected or not.
void TWordListDi::UpdateLeftPopup()
{
    const bool selected = SelectedList() != nullptr;
    for (QAction* a : LeftPopup->actions()) {
        a->setVisible(true);
        a->setEnabled(selected);
    }
}

void TWordListDi::CopyTextMenuClick()
{
    if (ThemePageActive()) {
        // The theme page copies the text box as it stands, including edits not yet written to the
        // file, so nothing has to be settled first.
        QApplication::clipboard()->setText(ThemeWords->toPlainText());
        return;
    }
    if (!CheckPendingChanges(false))
        return;
    TWordList* l = SelectedList();
    if (!l)
        return;
    try {
        // The guard lives inside the try block, so it is destroyed before a catch body runs and
        // the error message appears with the normal cursor. EAbort ends the command without a
        // message. The other commands with this guard follow the same pattern.
        TManMenuBusy busy;
        l->SaveToText(QString(), QString(), TEncoding::Utf8());
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        MsgBoxWnd(this, e.Message(), kManMenuCaption, MB_ICONERROR);
    }
}

// Merges in either direction between the selected list and those picked in a dialog. The picked
// lists are collected in gathered for both tags; only the roles differ. With A selected and B
// picked, tag 0 changes A and tag 1 changes B.
void TWordListDi::DoMerge(int tag)
{
    if (!CheckPendingChanges(false))
        return;
    TWordList* selected = SelectedList();
    if (!selected)
        return;
    const QString selectedName = TheLists->currentItem()->text();
    // The current row is left out, so a list is not offered for merging with itself.
    QStringList names;
    for (int i = 0; i < TheLists->count(); ++i)
        if (i != TheLists->currentRow())
            names << TheLists->item(i)->text();
    TMergeDi d(this, names);
    if (tag == 1)
        d.CaptionText->setText(QStringLiteral("Seleccionar listas para añadir %1 a").arg(selectedName));
    else
        d.CaptionText->setText(d.CaptionText->text() + u'"' + selectedName + QStringLiteral("\":"));
    if (ExecModal(d) != QDialog::Accepted)
        return;
    // Raw pointers to lists that belong to the main window; they must stay loaded until the merge
    // is over.
    TWordListList gathered;
    TWordListNameList& lists = Host.Lists();
    for (int i = 0; i < d.Lists->count(); ++i) {
        if (!d.Lists->item(i)->isSelected())
            continue;
        // The dialog knows only names, so each is looked up again in the main window's lists. A
        // name no longer found gives -1 and is passed over.
        const int at = lists.IndexOf(d.Lists->item(i)->text());
        TWordList* other = at >= 0 ? lists.GetList(at) : nullptr;
        if (!other || other == selected)
            continue;
        // The roles follow the direction, because the charset question names the target first and
        // it is the target that ignores words. A refusal drops this pair only; the remaining
        // picked lists are still considered.
        const TWordList& target = tag == 0 ? *selected : *other;
        const TWordList& source = tag == 0 ? *other : *selected;
        if (MergeAsksCharset(target.FontID, source.FontID) && !ConfirmCharsetMismatch(this, target, source))
            continue;
        gathered.push_back(other);
    }
    if (!gathered.empty()) {
        TMergeWordRec opts;
        // The option is a signed eight-bit number, so the spin box's range has to stay within -128
        // to 127 for the cast to keep the value.
        opts.ChangeBy = int8_t(d.ChangeBy->value());
        opts.SetToNotChangeBy = false;
        opts.ChangeNew = true;
        opts.UseOriginalIfSame = d.KeepExisting->isChecked();
        opts.AllEquiv = d.Equiv->isChecked();
        opts.UseNewForm = d.NewForm->isChecked();
        const bool scoresOnly = d.Adjust->isChecked();
        try {
            if (tag == 0) {
                // One call takes in all picked lists, since they share a single target. It runs
                // directly, without the RunListUpdate used for the other direction.
                selected->MergeWordLists(gathered, &opts, scoresOnly, nullptr, true, false);
            } else {
                // A read-only target is asked about here, not on the task's thread.
                for (TWordList* l : gathered)
                    l->QueryModify();
                // The task refers to local variables of this method (gathered, opts, scoresOnly),
                // so RunListUpdate must not return before the task has ended.
                RunListUpdate(
                    [&](const std::atomic<bool>& cancelled) {
                        for (TWordList* l : gathered) {
                            // Cancelling takes effect between lists. If it comes while the second
                            // of three is being merged, that call still completes, the first stays
                            // merged and the third is not begun. Relaxed order is enough, as the
                            // flag announces no other data.
                            if (cancelled.load(std::memory_order_relaxed))
                                break;
                            l->MergeWordList(*selected, &opts, scoresOnly, nullptr, false, false);
                        }
                    },
                    &d, gathered);
            }
        } catch (const EAbort&) {
        } catch (const Exception& e) {
            MsgBoxWnd(this, e.Message(), kManMenuCaption, MB_ICONERROR);
        }
    }
    // Runs even after an error or a cancel, because some lists may have been changed by then and
    // the view has to match them.
    DoClearWords();
}

// Exports the selected list as a text file after two dialogs, first the file and then separator
// and character set. Leaving either one writes nothing.
void TWordListDi::DoConvert()
{
    if (!CheckPendingChanges(false))
        return;
    TWordList* w = SelectedList();
    if (!w)
        return;
    TSaveDialogRequest request;
    request.folder = m_exportFolder;
    request.fileName = TheLists->currentItem()->text();
    request.defaultExt = QStringLiteral("txt");
    request.fileTypes = {TFileType{QStringLiteral("Archivos de texto"), {QStringLiteral("*.txt")}}};
    const std::optional<QString> file = ExecSaveDialog(this, request);
    if (!file || file->isEmpty())
        return;
    m_exportFolder = QFileInfo(w->FileName).absolutePath();
    TSaveTxtDi d(this);
    if (ExecModal(d) != QDialog::Accepted)
        return;
    // The choices are read from the dialog here and copied into the task, which must not touch
    // widgets from its own thread.
    const QString separator = d.Separator();
    const TEncoding encoding = ExportEncoding(d.CharSet(), w->FontID);
    try {
        TManMenuBusy busy;
        const QString target = *file;
        qsizetype lost = 0;
        // lost is shared by reference and read only after RunListUpdate has returned. The task
        // takes no notice of the cancel flag, so an export that has begun runs to its end.
        RunListUpdate([w, target, separator, encoding,
                       &lost](const std::atomic<bool>&) { lost = w->SaveToText(target, separator, encoding); },
                      &d, TWordListList{w}, QStringLiteral("Exportando..."));
        if (lost > 0)
            MsgBoxWnd(this, UnencodableWarning(lost), kManMenuCaption, MB_ICONWARNING);
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        MsgBoxWnd(this, e.Message(), kManMenuCaption, MB_ICONERROR);
    }
    // The file may have been saved into the theme folder.
    Host.ReadThemeLists();
}

// Saves the selected main list as a file of the theme folder. All questions (length, name,
// replacing a file) come before the first write, so backing out at any of them changes nothing on
// disk.
void TWordListDi::PlainThemeMenuClick()
{
    if (!CheckPendingChanges(false))
        return;
    TWordList* l = SelectedList();
    if (!l)
        return;
    // The length is only a warning; the setter may go on with a long list.
    if (ThemeListTooLong(l->NumWords)
        && MsgBoxWnd(this,
                     QStringLiteral("Esta lista es algo larga para ser una lista temática. ¿Desea continuar de todos "
                                    "modos?"),
                     kThemeConvertCaption, MB_YESNO | MB_ICONQUESTION)
            != IDYES)
        return;
    const std::optional<QString> typed = ExecInputQuery(
        this,
        TInputBoxRequest{kThemeConvertCaption, QStringLiteral("Nombre para lista"), TheLists->currentItem()->text()});
    if (!typed)
        return;
    // Blanks around the name are dropped for the file: " Viajes " is saved as "Viajes". The error
    // message below quotes the name as it was typed.
    const QString name = typed->trimmed();
    // The name becomes a file of the theme folder: nothing but a plain name.
    const std::optional<QString> path = ThemeListPath(Host.ThemeListDir(), name);
    if (!path) {
        MsgBoxWnd(this, QStringLiteral("\"%1\" no sirve como nombre de una lista temática.").arg(*typed),
                  kThemeConvertCaption, MB_ICONERROR);
        return;
    }
    if (QFileInfo::exists(*path)
        && MsgBoxWnd(this, QStringLiteral("El archivo  %1 ya existe. ¿Desea reemplazarlo?").arg(name),
                     kThemeConvertCaption, MB_YESNO | MB_ICONQUESTION)
            != IDYES)
        return;
    try {
        TManMenuBusy busy;
        // Creates the theme folder when it is not there yet; mkpath also succeeds when the folder
        // already exists.
        QDir().mkpath(QFileInfo(*path).absolutePath());
        l->SaveToText(*path, QString(), TEncoding::Utf8());
    } catch (const EAbort&) {
        return;
    } catch (const Exception& e) {
        MsgBoxWnd(this, e.Message(), kManMenuCaption, MB_ICONERROR);
        return;
    }
    // Reached only after a successful save, since both catch blocks return. The new list's name is
    // handed over with the reload.
    ReloadThemeLists(name);
}

void TWordListDi::Equivalentletters1Click()
{
    TWordList* l = SelectedList();
    if (!l)
        return;
    TEquivLetDi d(this);
    d.TheList = l;
    // Decides which of the two map forms is loaded into the dialog below: the wide one for a UTF-8
    // list, the other for the rest.
    d.isUnicode = l->IsUtf8();
    const TPunctOptions punc = l->GetPunctSetting();
    d.SetPunc(int(punc.PunctSetting));
    // The list's own set of ignored characters is filled in only when the custom setting is in
    // force.
    if (punc.PunctSetting == puncCustom)
        d.IgnoreList->setPlainText(punc.Custom);
    d.Maps->setFont(WordListFont());
    if (d.isUnicode)
        d.SetWideLetMap(l->WideEquivLetMap);
    else
        d.SetLetMap(l->EquivLetMap);
    d.AccentsBut->setEnabled(l->FontID < 2);
    if (ExecModal(d) != QDialog::Accepted)
        return;
    TPunctOptions chosen;
    // Clamped so that the cast gets a number from 0 to 3: a -1 would become 0 and a 5 would become
    // 3.
    chosen.PunctSetting = TPunctSetting(std::clamp(d.Punc(), 0, 3));
    chosen.Custom = d.IgnoreList->toPlainText().trimmed();
    try {
        // Both map forms are passed, though only the one matching isUnicode was loaded from the
        // list above.
        l->ChangeLetterMap(d.WideLetMap, d.LetMap, chosen);
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        MsgBoxWnd(this, e.Message(), kManMenuCaption, MB_ICONERROR);
    }
    // Shows the list under its new map; pending edits are asked about here.
    DoClearWords();
}

void TWordListDi::Listproperties1Click()
{
    TWordList* l = SelectedList();
    if (!l)
        return;
    TListStatsDi d(this);
    try {
        TManMenuBusy busy;
        // The figures are gathered before the dialog opens, under the busy cursor. On a failure
        // the method returns, so a half-filled dialog is not shown.
        d.SetWordList(l);
    } catch (const EAbort&) {
        return;
    } catch (const Exception& e) {
        MsgBoxWnd(this, e.Message(), kManMenuCaption, MB_ICONERROR);
        return;
    }
    ExecModal(d);
}

// Pending edits are settled first, so that the files the setter is about to see hold whatever was
// chosen to be saved.
void TWordListDi::ViewFolderClick()
{
    if (!CheckPendingChanges(false))
        return;
    const QString text = QStringLiteral("Si agrega o elimina archivos en el explorador de archivos, debe recargar los "
                                        "archivos usando la opción del menú.\r\rSolo las listas de palabras temáticas "
                                        "(en la carpeta Temas) pueden editarse fuera del Quorlex.");
    if (MsgBoxWnd(this, text, kManMenuCaption, MB_OKCANCEL | MB_ICONINFORMATION) != IDOK)
        return;
    // The page in front decides which folder opens: the theme folder or that of the main lists.
    const QString folder = ThemePageActive() ? Host.ThemeListDir() : Host.ListDir();
    if (!OpenLocalFolder(folder))
        MsgBoxWnd(this, QStringLiteral("No se puede abrir la carpeta %1.").arg(QDir::toNativeSeparators(folder)),
                  kManMenuCaption, MB_ICONERROR);
}

// Reads all lists again and tries to return to the same view. The order is fixed: note name and
// scroll position, load, refill the names with SetLists, then scroll and select. Callers that set
// CurrentIndex to -1 beforehand get no list selected at the end.
void TWordListDi::Reloadfromdisk1Click()
{
    if (!CheckPendingChanges(false))
        return;
    // Kept by name, because after loading a list may have another row, or none if its file is
    // gone.
    const QString name
        = CurrentIndex >= 0 && CurrentIndex < TheLists->count() ? TheLists->item(CurrentIndex)->text() : QString();
    // The row at the top edge of the visible part. If fewer lists come back, say 10 when row 12
    // was on top, the scroll step is skipped.
    const int top = TheLists->count() > 0 ? TheLists->indexAt(QPoint(0, 0)).row() : -1;
    Host.LoadWordLists(false);
    SetLists();
    if (top >= 0 && top < TheLists->count())
        TheLists->scrollToItem(TheLists->item(top), QAbstractItemView::PositionAtTop);
    // The index in the main window's lists is used directly as a row, so SetLists has to fill
    // TheLists in that same order.
    const int found = name.isEmpty() ? -1 : Host.Lists().IndexOf(name);
    if (found >= 0)
        TheLists->setCurrentRow(found); // shows it
}

void TWordListDi::Backup1Click()
{
    // The backup works from the main window's lists, so edits the setter wants to keep must be
    // written to them before it starts.
    if (!CheckPendingChanges(false))
        return;
    // Disabled while the main window works, enabled again whatever happens.
    setEnabled(false);
    const auto enable = qScopeGuard([this] { setEnabled(true); });
    Host.BackupLists(this);
}

void TWordListDi::Restorefrombackup1Click()
{
    if (!CheckPendingChanges(false))
        return;
    setEnabled(false);
    const auto enable = qScopeGuard([this] { setEnabled(true); });
    Host.RestoreLists();
    // The restored files replace what the lists showed.
    CurrentIndex = -1;
    // The guard is still alive during this call, so the window stays disabled until the reload has
    // finished too.
    Reloadfromdisk1Click();
}

void TWordListDi::UndoMenClick(bool settingsPage)
{
    if (!CheckPendingChanges(false))
        return;
    // This waits for a running trim to stop, so that it does not remove old versions while the
    // dialog offers them.
    Host.StopListBackupTrim();
    TAutoBackupDi d(this, Host);
    d.SetFiles(ActiveName());
    if (settingsPage)
        d.Pages->setCurrentWidget(d.SettingsTab);
    // Without acceptance the lists are neither reloaded nor reselected.
    if (ExecModal(d) != QDialog::Accepted)
        return;
    // Keeps the reload from going back to the list shown before; the restored one, if there is
    // one, is selected below.
    CurrentIndex = -1;
    Reloadfromdisk1Click();
    if (d.RestoreName.isEmpty())
        return;
    // Only the last extension is cut off, so "Mi.lista.lst" gives "Mi.lista", which is what a list
    // name with a dot needs. If no list has that name, none is selected.
    const int found = Host.Lists().IndexOf(QFileInfo(d.RestoreName).completeBaseName());
    if (found >= 0)
        TheLists->setCurrentRow(found); // shows it
}

} // namespace qlx
