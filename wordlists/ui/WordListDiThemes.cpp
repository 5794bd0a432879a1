// The manager's theme page: the theme lists of the theme folder on the left,
// the text of the chosen one on the right, with its text tools. The text
// reaches its file only through the save question of CheckPendingChanges.

#include "wordlists/ui/WordListDi.h"
#include "base/CheckedFile.h"

#include "base/Exceptions.h"
#include "base/OSProcs.h"
#include "platform/MsgBox.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace qlx {

namespace {

// Hands back the pointer it was given, so a widget can be created, named and stored in one
// expression.
template <typename W> W* ThemeNamed(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QPushButton* ThemeButton(const QString& caption, const char* name, QWidget* parent)
{
    auto* b = ThemeNamed(new QPushButton(caption, parent), name);
    // Qt makes push buttons inside a dialog auto-default, so Enter could press one; here that
    // could delete a list or blank the text.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Creates the widgets first and connects the signals last, so adding the tab cannot call a handler
// whose widgets do not exist yet. LeftPan and RightPages must be there before the call.
void TWordListDi::BuildThemePage()
{
    ThemeListTab = ThemeNamed(new QWidget(LeftPan), "ThemeListTab");
    auto* left = new QVBoxLayout(ThemeListTab);
    ThemeLists = ThemeNamed(new QListWidget(ThemeListTab), "ThemeLists");
    left->addWidget(ThemeLists, 1);
    ThemeCount = ThemeNamed(new QLabel(ThemeListTab), "ThemeCount");
    left->addWidget(ThemeCount);
    auto* buttons = new QHBoxLayout;
    ThemeDelBut = ThemeButton(QStringLiteral("&Eliminar"), "ThemeDelBut", ThemeListTab);
    ThemeClearBut = ThemeButton(QStringLiteral("Compensar"), "ThemeClearBut", ThemeListTab);
    CopyBut = ThemeButton(QStringLiteral("Copiar"), "CopyBut", ThemeListTab);
    for (QPushButton* b : {ThemeDelBut, ThemeClearBut, CopyBut}) {
        // Off until a list is chosen; ThemeListsClick and ThemeClearClick later switch the three
        // together, by whether a row is current.
        b->setEnabled(false);
        buttons->addWidget(b);
    }
    left->addLayout(buttons);
    LeftPan->addTab(ThemeListTab, QStringLiteral("Listas temáticas"));

    ThemeViewTab = ThemeNamed(new QWidget(RightPages), "ThemeViewTab");
    auto* right = new QVBoxLayout(ThemeViewTab);
    ThemeWords = ThemeNamed(new QPlainTextEdit(ThemeViewTab), "ThemeWords");
    ThemeWords->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ThemeWords->setLineWrapMode(QPlainTextEdit::NoWrap);
    right->addWidget(ThemeWords, 1);
    auto* tools = new QHBoxLayout;
    SortBut = ThemeButton(QStringLiteral("&Ordenar"), "SortBut", ThemeViewTab);
    RemDupBut = ThemeButton(QStringLiteral("Elimina&r duplicados"), "RemDupBut", ThemeViewTab);
    CaseBut = ThemeButton(QStringLiteral("&Cambiar min/may..."), "CaseBut", ThemeViewTab);
    tools->addWidget(SortBut);
    tools->addWidget(RemDupBut);
    tools->addWidget(CaseBut);
    tools->addStretch(1);
    right->addLayout(tools);
    RightPages->addWidget(ThemeViewTab);

    CapsMen = ThemeNamed(new QMenu(this), "CapsMen");
    const struct {
        const char* name;
        const char* caption;
        int kind;
    } cases[] = {{"Capitalize1", "Capitali&zar", 0},
                 {"InitialCaps1", "Ma&yúscula iniciales", 1},
                 {"Uppercase1", "Mayúsucula", 2},
                 {"Lowercase1", "Minúsculas", 3}};
    for (const auto& c : cases) {
        QAction* a = CapsMen->addAction(QString::fromUtf8(c.caption));
        a->setObjectName(QString::fromLatin1(c.name));
        // The lambda outlives this local table, so it captures a copy of the number and not a
        // reference to the entry.
        const int kind = c.kind;
        connect(a, &QAction::triggered, this, [this, kind] { ThemeCaseClick(kind); });
    }

    auto* del = new QAction(ThemeLists);
    del->setShortcut(QKeySequence::Delete);
    // The key reaches this action just while the theme list itself has the focus; in the text
    // editor Delete must go on removing characters.
    del->setShortcutContext(Qt::WidgetShortcut);
    ThemeLists->addAction(del);
    connect(del, &QAction::triggered, this, &TWordListDi::ThemeDelButClick);
    connect(ThemeLists, &QListWidget::currentRowChanged, this, [this](int) { ThemeListsClick(); });
    connect(ThemeWords, &QPlainTextEdit::textChanged, this, &TWordListDi::ShowThemeCount);
    connect(ThemeDelBut, &QPushButton::clicked, this, &TWordListDi::ThemeDelButClick);
    connect(ThemeClearBut, &QPushButton::clicked, this, &TWordListDi::ThemeClearClick);
    connect(CopyBut, &QPushButton::clicked, this, &TWordListDi::CopyTextMenuClick);
    connect(SortBut, &QPushButton::clicked, this, &TWordListDi::SortButClick);
    connect(RemDupBut, &QPushButton::clicked, this, &TWordListDi::RemDupButClick);
    connect(CaseBut, &QPushButton::clicked, this, [this] { CapsMen->popup(CaseBut->mapToGlobal(QPoint(0, 0))); });
    connect(LeftPan, &QTabWidget::currentChanged, this, [this](int) { LeftPanChange(); });
    EnableThemeView(false);
}

bool TWordListDi::ThemePageActive() const
{
    return LeftPan->currentWidget() == ThemeListTab;
}

bool TWordListDi::MainListShown() const
{
    return !ThemePageActive() && GetActiveList() && TheLists->currentRow() == CurrentIndex;
}

bool TWordListDi::HasSelectedList() const
{
    return ThemePageActive() ? ThemeLists->currentRow() >= 0 : MainListShown();
}

// With shown true this names the list whose text is in the editor, otherwise the highlighted one.
// The two differ while a selection change is under way: going from row 2 to row 5, CurrentTheme is
// still 2 when the save question is asked. No row, or one out of range, gives an empty name.
QString TWordListDi::SelectedThemeName(bool shown) const
{
    const int i = shown ? CurrentTheme : ThemeLists->currentRow();
    return i >= 0 && i < ThemeLists->count() ? ThemeLists->item(i)->text() : QString();
}

// An empty result stands both for no list and for a name to which ThemeListPath gives no value;
// ThemeDelButClick stops on it.
QString TWordListDi::SelectedThemePath(bool shown) const
{
    const QString name = SelectedThemeName(shown);
    if (name.isEmpty())
        return QString();
    return ThemeListPath(Host.ThemeListDir(), name).value_or(QString());
}

void TWordListDi::LeftPanChange()
{
    if (ThemePageActive()) {
        ThemeWords->setFont(WordListFont());
        RightPages->setCurrentWidget(ThemeViewTab);
    } else {
        RightPages->setCurrentWidget(MainListViewTab);
    }
}

// The editor being enabled stands for a list being open, so after a change of selection
// EnableThemeView has to run before this.
void TWordListDi::ShowThemeCount()
{
    if (ThemeWords->isEnabled())
        ThemeCount->setText(QStringLiteral("%1 palabras").arg(ThemeLineCount(ThemeWords->toPlainText())));
    else
        ThemeCount->clear();
}

void TWordListDi::EnableThemeView(bool value)
{
    // The search goes down through nested children, so the editor and the tool buttons switch
    // together. The three buttons under the theme list belong to ThemeListTab and are not reached.
    for (QWidget* w : ThemeViewTab->findChildren<QWidget*>())
        w->setEnabled(value);
    if (!value)
        ThemeWords->document()->setModified(false);
}

// True means the caller may go on: nothing was edited, the text was saved, or the user gave it up.
// False means a cancel or a failed save, and the text must then stay in the editor.
bool TWordListDi::CheckThemeChanges(bool allowCancel)
{
    const QString name = SelectedThemeName(true);
    if (name.isEmpty() || !ThemeWords->document()->isModified())
        return true;
    const int r = MsgBoxWnd(this, QStringLiteral("¿Desea guardar los cambios a %1?").arg(name),
                            QStringLiteral("Confirmar"), (allowCancel ? MB_YESNOCANCEL : MB_YESNO) | MB_ICONQUESTION);
    if (r == IDCANCEL)
        return false;
    if (r != IDYES) {
        // Clearing the flag on a No keeps the same edits from raising the question again.
        ThemeWords->document()->setModified(false);
        return true;
    }
    try {
        // The path comes from CurrentTheme, because the highlighted row may already be the next
        // list and the text would land in the wrong file.
        SaveThemeText(SelectedThemePath(true), ThemeWords->toPlainText());
    } catch (const Exception& e) {
        // The text stays as typed and still counts as edited.
        MsgBoxWnd(this, e.Message(), QStringLiteral("Listas de palabras"), MB_ICONERROR);
        return false;
    }
    ThemeWords->document()->setModified(false);
    return true;
}

void TWordListDi::ThemeListsClick()
{
    if (!CheckPendingChanges(false)) {
        // The edited text is kept: the theme list shown stays selected.
        ThemeLists->blockSignals(true);
        // With signals on, putting the row back would emit currentRowChanged and enter this method
        // again.
        ThemeLists->setCurrentRow(CurrentTheme);
        ThemeLists->blockSignals(false);
        return;
    }
    const int row = ThemeLists->currentRow();
    const bool selected = row >= 0;
    QString text;
    if (selected) {
        try {
            text = ReadThemeText(SelectedThemePath(false));
        } catch (const Exception& e) {
            MsgBoxWnd(this, e.Message(), QStringLiteral("Listas de palabras"), MB_ICONERROR);
        }
    }
    // Without the block, textChanged would update the count while the editor still has the enabled
    // state of the previous selection; the count is made once at the end.
    ThemeWords->blockSignals(true);
    ThemeWords->setPlainText(text);
    ThemeWords->blockSignals(false);
    ThemeWords->document()->setModified(false);
    for (QPushButton* b : {ThemeDelBut, ThemeClearBut, CopyBut})
        b->setEnabled(selected);
    // Moves on only here, since the pending check above still needed the row of the old text.
    CurrentTheme = row;
    EnableThemeView(selected);
    ShowThemeCount();
}

void TWordListDi::ThemeClearClick()
{
    ThemeWords->blockSignals(true);
    ThemeWords->clear();
    ThemeWords->blockSignals(false);
    // Marked as unedited, so the blank view is not offered for saving over the list's file.
    ThemeWords->document()->setModified(false);
    ThemeCount->clear();
    // After a deletion ReloadThemeLists has left no current row, so the buttons and the view go
    // off here; with a list still selected they stay on.
    const bool selected = ThemeLists->currentRow() >= 0;
    for (QPushButton* b : {ThemeDelBut, ThemeClearBut, CopyBut})
        b->setEnabled(selected);
    EnableThemeView(ThemeClearBut->isEnabled());
}

// Text that is still to be saved must be dealt with before this call: CurrentTheme becomes -1, so
// CheckThemeChanges has no name to ask about. An empty or unknown name leaves no list selected.
void TWordListDi::ReloadThemeLists(const QString& name)
{
    const QStringList names = Host.ReadThemeLists();
    ThemeLists->blockSignals(true);
    ThemeLists->clear();
    ThemeLists->addItems(names);
    ThemeLists->setCurrentRow(-1);
    ThemeLists->blockSignals(false);
    CurrentTheme = -1; // the positions are the new list's
    const int found = name.isEmpty() ? -1 : int(names.indexOf(name));
    if (found >= 0) {
        ThemeLists->blockSignals(true);
        ThemeLists->setCurrentRow(found);
        ThemeLists->blockSignals(false);
        LeftPan->blockSignals(true);
        LeftPan->setCurrentWidget(ThemeListTab);
        LeftPan->blockSignals(false);
        // The selection and the tab were set with signals blocked, so both handlers are called by
        // hand.
        ThemeListsClick();
        LeftPanChange();
    }
    CurrentTheme = ThemeLists->currentRow();
}

void TWordListDi::ThemeDelButClick()
{
    const QString name = SelectedThemeName(false);
    // Taken before the reload, which drops the selection the path depends on.
    const QString path = SelectedThemePath(false);
    if (path.isEmpty())
        return;
    // The system's own confirmation; declined or failed, nothing changes
    // and edited text stays as it is.
    if (!DeleteToRecycleBin(this, path, false))
        return;
    ReloadThemeLists(QString());
    ThemeClearClick();
    const QFileInfo fi(path);
    // Only the last suffix is replaced: a list file "a.b.txt" has its used words in "a.b.used" in
    // the same folder.
    const QString used = fi.absolutePath() + u'/' + fi.completeBaseName() + QStringLiteral(".used");
    if (QFileInfo::exists(used))
        RemoveProgramFile(used, TRemoveWhy::UserChoice);
    Host.ThemeUsedWordsDeleted(used);
    ThemeWords->document()->setModified(false);
}

void TWordListDi::SetThemeText(const QString& text)
{
    ThemeWords->setPlainText(text);
    // setPlainText resets the modified flag, so it is set afterwards; without this a sorted text
    // would be dropped with no save question.
    ThemeWords->document()->setModified(true);
    ShowThemeCount();
}

void TWordListDi::SortButClick()
{
    SetThemeText(SortThemeText(ThemeWords->toPlainText()));
}

void TWordListDi::RemDupButClick()
{
    SetThemeText(RemoveDuplicateThemeLines(ThemeWords->toPlainText()));
}

void TWordListDi::ThemeCaseClick(int kind)
{
    SetThemeText(ChangeThemeCase(ThemeWords->toPlainText(), kind));
}

void TWordListDi::AddClipClick()
{
    const QClipboard* c = QApplication::clipboard();
    if (!c || !ThemeWords->isEnabled())
        return;
    // Inserts at the cursor, so unlike SetThemeText it keeps the rest of the text and the undo
    // history.
    ThemeWords->insertPlainText(c->text());
}

} // namespace qlx
