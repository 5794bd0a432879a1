/*
 * Runs the anagram window: a word is typed or handed in, a TAnagFinder searches the host's anagram
 * list for it, and the finds can be copied, saved or put into the clue editor. SetNewWord, the
 * button, Enter, a tab change and changed options all lead to FindAnags, which cancels the running
 * search before it starts another. The finder gets a pointer to this window, so it is also
 * cancelled when the window hides or is destroyed. The list and the limits are read from the host
 * at each search, so changed settings apply from the next one.
 */
#include "wordlists/ui/AnagDi.h"
#include "base/ui/HelpTopics.h"
#include "base/ui/Controls.h"

#include "base/ui/WindowProcs.h"
#include "base/Exceptions.h"
#include "base/LetterMaps.h"
#include "base/ui/Dialogs.h"
#include "platform/MsgBox.h"
#include "wordlists/WordList.h"
#include "wordlists/ui/ListView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace qlx {

TAnagDi::TAnagDi(IWordToolsHost& host, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::Tool)
    , m_host(host)
{
    setObjectName(QStringLiteral("AnagDi"));
    SetHelpContext(this, 10);
    setWindowTitle(QStringLiteral("Encontrar anagramas"));
    auto* root = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    auto* label = new QLabel(QStringLiteral("Palabra:"), this);
    AnagWord = new QComboBox(this);
    AnagWord->setObjectName(QStringLiteral("AnagWord"));
    AnagWord->setEditable(true);
    // With NoInsert, Enter adds nothing to the drop-down list; FindAnags adds the searched words
    // itself.
    AnagWord->setInsertPolicy(QComboBox::NoInsert);
    label->setBuddy(AnagWord);
    top->addWidget(label);
    top->addWidget(AnagWord, 1);
    root->addLayout(top);

    auto* tabs = new QHBoxLayout;
    AnagTabs = new QTabBar(this);
    ShowWholeTitles(AnagTabs);
    AnagTabs->setObjectName(QStringLiteral("AnagTabs"));
    AnagTabs->addTab(QStringLiteral("Anagramas"));
    AnagTabs->addTab(QStringLiteral("Palabras parciales"));
    AnagTabs->addTab(QStringLiteral("Contenido en"));
    // The tabs stay off until a search has started, and their handler ignores changes while they
    // are off.
    AnagTabs->setEnabled(false);
    SettingBut = new QToolButton(this);
    SettingBut->setObjectName(QStringLiteral("SettingBut"));
    SetSymbolGlyph(SettingBut, QStringLiteral("options"));
    SettingBut->setAutoRaise(true);
    SettingBut->setToolTip(QStringLiteral("Establecer listas de palabras y opciones"));
    tabs->addWidget(AnagTabs, 1);
    tabs->addWidget(SettingBut);
    root->addLayout(tabs);

    TheFinds = new QListWidget(this);
    TheFinds->setObjectName(QStringLiteral("TheFinds"));
    TheFinds->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Equal item heights spare the list from measuring every line, which matters with long
    // results.
    TheFinds->setUniformItemSizes(true);
    TheFinds->setContextMenuPolicy(Qt::CustomContextMenu);
    root->addWidget(TheFinds, 1);
    CutLabel = new QLabel(this);
    CutLabel->setObjectName(QStringLiteral("CutLabel"));
    CutLabel->setWordWrap(true);
    CutLabel->hide();
    root->addWidget(CutLabel);

    auto* bottom = new QHBoxLayout;
    FindBut = new QPushButton(QStringLiteral("&Encontrar"), this);
    FindBut->setObjectName(QStringLiteral("FindBut"));
    FindBut->setDefault(true);
    FindBut->setEnabled(false);
    InsertButton = new QPushButton(QStringLiteral("&Copiar"), this);
    InsertButton->setObjectName(QStringLiteral("InsertButton"));
    InsertButton->setEnabled(false);
    Button1 = new QPushButton(QStringLiteral("Cerrar"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    bottom->addWidget(FindBut);
    bottom->addWidget(InsertButton);
    bottom->addStretch(1);
    bottom->addWidget(Button1);
    root->addLayout(bottom);

    POpupSave = new QMenu(this);
    POpupSave->setObjectName(QStringLiteral("POpupSave"));
    ClipCopy = POpupSave->addAction(QStringLiteral("Copiar al portapapeles"));
    ClipCopy->setObjectName(QStringLiteral("ClipCopy"));
    ClipCopy->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    // The shortcut belongs to the list alone, so Ctrl+C in the word field still copies the text
    // selected there.
    ClipCopy->setShortcutContext(Qt::WidgetShortcut);
    TheFinds->addAction(ClipCopy);
    SaveWordMen = POpupSave->addAction(QStringLiteral("&Guardar a archivo..."));
    SaveWordMen->setObjectName(QStringLiteral("SaveWordMen"));
    SetHelpContext(SaveWordMen, 14);
    OptMen = POpupSave->addAction(QStringLiteral("&Opciones..."));
    OptMen->setObjectName(QStringLiteral("OptMen"));

    connect(AnagWord, &QComboBox::editTextChanged, this, &TAnagDi::ChangeEdit);
    // This window is not a QDialog, so Enter would not press the default button by itself. The
    // check keeps Enter from searching when the button could not.
    connect(AnagWord->lineEdit(), &QLineEdit::returnPressed, this, [this] {
        if (FindBut->isEnabled())
            FindAnags();
    });
    connect(FindBut, &QPushButton::clicked, this, &TAnagDi::FindAnags);
    connect(AnagTabs, &QTabBar::currentChanged, this, [this] {
        if (AnagTabs->isEnabled())
            FindAnags();
    });
    connect(TheFinds, &QListWidget::currentRowChanged, this, [this](int row) { InsertButton->setEnabled(row >= 0); });
    connect(TheFinds, &QListWidget::itemDoubleClicked, this, &TAnagDi::InsertWord);
    connect(InsertButton, &QPushButton::clicked, this, &TAnagDi::InsertWord);
    connect(Button1, &QPushButton::clicked, this, &QWidget::close);
    // Esc closes the window, as its close button does.
    auto* escape = new QAction(this);
    escape->setShortcut(QKeySequence(Qt::Key_Escape));
    escape->setShortcutContext(Qt::WindowShortcut);
    connect(escape, &QAction::triggered, this, &QWidget::close);
    addAction(escape);
    connect(TheFinds, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // The entries are enabled afresh just before the menu shows, as the list and the selection
        // change between openings.
        UpdateMenu();
        POpupSave->popup(TheFinds->viewport()->mapToGlobal(at));
    });
    connect(ClipCopy, &QAction::triggered, this, &TAnagDi::ClipCopyClick);
    connect(SaveWordMen, &QAction::triggered, this, &TAnagDi::SaveWordMenClick);
    connect(OptMen, &QAction::triggered, this, &TAnagDi::OptMenClick);
    connect(SettingBut, &QToolButton::clicked, this, &TAnagDi::OptMenClick);
    // At least as wide as its whole tab row, so that the middle of the
    // screen is found for the size it shows at.
    resize(QSize(360, 420).expandedTo(minimumSizeHint()));
    // The first time the window opens in the middle of the screen.
    if (!GetSize(this, QStringLiteral("AnagDi")))
        CentreOnScreen(this);
}

TAnagDi::~TAnagDi()
{
    // The search ends first, while the widgets the finder may still write to exist.
    CancelSearch();
    // An exception that leaves a destructor ends the program, so a failed save is dropped here.
    try {
        SaveSize(this, QStringLiteral("AnagDi"));
    } catch (const std::exception&) {
        // The window reopens where it was last saved.
    }
}

void TAnagDi::CancelSearch()
{
    if (AFinder) {
        AFinder->Cancel();
        AFinder.reset();
    }
    // A cancelled search may leave the window marked busy; without this the wait cursor would stay
    // over the whole application.
    if (m_busy)
        SetBusy(false);
}

void TAnagDi::ChangeEdit()
{
    // Text that consists of separators alone leaves nothing to search for, so it does not enable
    // the button.
    FindBut->setEnabled(!StripSeparators(AnagWord->currentText()).isEmpty());
}

void TAnagDi::SetNewWord(const QString& word, bool show)
{
    // The old search stops before the word changes, so its finds cannot arrive under the new word.
    CancelSearch();
    AnagWord->setEditText(word.trimmed());
    if (show)
        ShowBeside();
    FindAnags();
}

void TAnagDi::FindAnags()
{
    CancelSearch();
    // The tab index is cast to TAnagAction below, so the tabs must stand in the order of its
    // values. The index is -1 when no tab is current, and counts as the first.
    const int action = std::max(0, AnagTabs->currentIndex());
    TWordList* list = nullptr;
    const QString name = m_host.AnagramList();
    // Names are compared without regard to case; if several lists match, the last one is used.
    for (const auto& l : m_host.OpenLists())
        if (l.Name.compare(name, Qt::CaseInsensitive) == 0)
            list = l.List;
    // Without a list the function returns before clearing, so the earlier finds stay on show.
    if (!list) {
        MsgBox(QStringLiteral("No existe lista de palabras para el Anagrama\r. Configure la lista del anagrama usando "
                              "la opción Cambiar Uso de Lista en el menú Palabras"),
               QStringLiteral("Anagrama"), MB_ICONERROR);
        return;
    }
    TheFinds->clear();
    CutLabel->hide();
    InsertButton->setEnabled(false);
    LastFind = AnagWord->currentText().trimmed();
    if (LastFind.isEmpty())
        return;
    const TListUsageRec usage = m_host.ListUsages();
    AFinder = std::make_unique<TAnagFinder>(list, this, usage.MaxWordsInAnag, usage.MinAnagramScore, LastFind,
                                            TAnagAction(action));
    // The same word need not be searched twice: the button comes back when ChangeEdit sees the
    // text edited. A tab change or new options call FindAnags directly and do not depend on it.
    FindBut->setEnabled(false);
    const bool blocked = AnagTabs->blockSignals(true);
    AnagTabs->setEnabled(true);
    AnagTabs->blockSignals(blocked);
    // MatchFixedString ignores case, so "casa" is not added when "CASA" is already there.
    if (AnagWord->findText(LastFind, Qt::MatchFixedString) < 0) {
        // The first item added to an empty combo box becomes current and overwrites the typed
        // text, so the text is kept and put back. With the signals blocked, ChangeEdit does not
        // run and the button stays disabled.
        const bool b = AnagWord->blockSignals(true);
        const QString text = AnagWord->currentText();
        AnagWord->addItem(LastFind);
        AnagWord->setEditText(text);
        AnagWord->blockSignals(b);
    }
}

int TAnagDi::LineCount() const
{
    return TheFinds->count();
}

void TAnagDi::AppendLines(const QStringList& lines)
{
    // Painting is held back while the lines go in, so a large batch is drawn once.
    TheFinds->setUpdatesEnabled(false);
    TheFinds->addItems(lines);
    TheFinds->setUpdatesEnabled(true);
}

void TAnagDi::InsertLine(int index, const QString& line)
{
    // The position is held to the list's ends: a negative one inserts at the top, one past the end
    // appends.
    TheFinds->insertItem(std::clamp(index, 0, TheFinds->count()), line);
}

void TAnagDi::SetBusy(bool busy)
{
    // Override cursors form a stack, so each set needs exactly one restore. Ignoring a repeated
    // state keeps the two in pairs.
    if (busy == m_busy)
        return;
    m_busy = busy;
    if (busy)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QGuiApplication::restoreOverrideCursor();
}

void TAnagDi::ShowError(const QString& text)
{
    MsgBox(text, QStringLiteral("Anagrama"), MB_ICONERROR | MB_OK);
}

void TAnagDi::ListCut()
{
    CutLabel->setText(
        QStringLiteral("La lista se cortó en %1 líneas; hay más. Para verlas, acote la búsqueda: suba la puntuación "
                       "mínima o baje el número máximo de palabras del anagrama (%2).")
            .arg(QLocale().toString(LineCount()),
                 ChangeOptions ? QStringLiteral("Opciones..., en el menú de la lista")
                               : QStringLiteral("menú Palabras > Cambiar uso de lista...")));
    CutLabel->show();
}

QString TAnagDi::GetSelectedText() const
{
    QStringList out;
    // Walking the rows gives the selected lines in list order, not in the order they were clicked.
    for (int i = 0; i < TheFinds->count(); ++i) {
        const QListWidgetItem* item = TheFinds->item(i);
        if (!item->isSelected())
            continue;
        QString s = item->text();
        // The first bracket of each kind becomes a space and the ends are trimmed: "AMOR (50)"
        // turns into "AMOR  50", with two spaces inside.
        const qsizetype open = s.indexOf(u'(');
        if (open >= 0)
            s[open] = u' ';
        const qsizetype close = s.indexOf(u')');
        if (close >= 0)
            s[close] = u' ';
        out << s.trimmed();
    }
    return out.join(QStringLiteral("\r\n"));
}

void TAnagDi::InsertWord()
{
    // With no clue editor open, the whole selection goes to the clipboard instead.
    if (!m_host.ClueEditorVisible()) {
        const QString text = GetSelectedText();
        if (!text.isEmpty())
            QGuiApplication::clipboard()->setText(text);
        return;
    }
    // The clue editor takes a single line, so a multiple selection is first reduced to the current
    // item. clearSelection leaves the current item as it is.
    if (TheFinds->selectedItems().size() > 1 && TheFinds->currentItem()) {
        QListWidgetItem* focused = TheFinds->currentItem();
        TheFinds->clearSelection();
        focused->setSelected(true);
    }
    const QString text = GetSelectedText();
    if (!text.isEmpty())
        m_host.InsertInClueEditor(text);
}

void TAnagDi::ClipCopyClick()
{
    const QString text = GetSelectedText();
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

void TAnagDi::SaveWordMenClick()
{
    // Every line is saved, selected or not, with its brackets kept.
    QStringList lines;
    for (int i = 0; i < TheFinds->count(); ++i)
        lines << TheFinds->item(i)->text();
    if (lines.isEmpty())
        return;
    try {
        SaveStringsAsText(lines, this);
    } catch (const Exception& e) {
        MsgBox(e.Message(), QStringLiteral("Error"), MB_ICONERROR);
    }
}

void TAnagDi::OptMenClick()
{
    // ChangeOptions returns true when a new search is wanted; unset or false leaves the finds
    // alone.
    if (ChangeOptions && ChangeOptions())
        FindAnags();
}

void TAnagDi::UpdateMenu()
{
    SaveWordMen->setEnabled(TheFinds->count() > 0);
    // An empty ChangeOptions means there are no options to open from here.
    OptMen->setEnabled(bool(ChangeOptions));
    ClipCopy->setEnabled(TheFinds->currentRow() >= 0);
}

void TAnagDi::ShowBeside()
{
    ShowBesideModal(this);
}

void TAnagDi::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    // The fonts are set at each showing, so a changed word list font is taken up the next time the
    // window opens.
    AnagWord->setFont(WordListFont());
    TheFinds->setFont(WordListFont());
    // ChangeOptions is a member that can be set after construction, so the button's visibility is
    // decided here and not in the constructor.
    SettingBut->setVisible(bool(ChangeOptions));
}

void TAnagDi::hideEvent(QHideEvent* e)
{
    // Closing only hides the window, so the search is stopped and the finds emptied here for the
    // next opening. The words in the drop-down list are kept.
    CancelSearch();
    TheFinds->clear();
    CutLabel->hide();
    // Emptying the text runs ChangeEdit, which disables the find button.
    AnagWord->setEditText(QString());
    AnagTabs->setEnabled(false);
    QWidget::hideEvent(e);
}

} // namespace qlx
