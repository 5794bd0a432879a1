/*
 * Searches word lists for a pattern and lets the user insert, copy, save, look up or delete the
 * words found. The find button, a new list row or another sort order leads to UpdateMatches, which
 * runs the finder through RunSearch, fills MatchList and resets the model over it. HasMatches
 * holds a mark for each list row: 0 not known, 1 no match, higher for matches; when it is empty,
 * the next update searches afresh. Deletions gather in KillList for one list at a time until
 * CommitDeletions writes them, at the latest when the window hides, loses activation or is
 * destroyed.
 */
#include "wordlists/ui/WordFindDi.h"

#include "wordlists/RegEx.h"
#include "base/ui/HelpTopics.h"
#include "base/ui/WindowProcs.h"
#include "wordlists/ui/FoundWordsView.h"

#include "base/ui/WindowProcs.h"
#include "base/Exceptions.h"
#include "base/CodePages.h"
#include "base/LetterMaps.h"
#include "base/ui/Dialogs.h"
#include "base/ui/FileDialogs.h"
#include "platform/CrashReport.h"
#include "platform/MsgBox.h"
#include "wordlists/ListUpdate.h"
#include "wordlists/WordList.h"
#include "wordlists/WordListLetterMaps.h"
#include "wordlists/ui/ListUpdateDialogs.h"
#include "wordlists/ui/ListView.h"

#include <QAbstractListModel>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace qlx {

namespace {

// Caption of the message boxes; the window's own title is set apart in the constructor.
const QString kFindWordsCaption = QStringLiteral("Find Words");

} // namespace

// Creates the controls first and connects the pattern, length and list controls near the end, so
// the starting values set here start no search. The host is kept by reference and still used in
// the destructor, so it must outlive the window.
TWordFindDiQX::TWordFindDiQX(IWordToolsHost& host, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::Tool)
    , m_host(host)
{
    setObjectName(QStringLiteral("WordFindDiQX"));
    SetHelpContext(this, 14);
    setWindowTitle(QStringLiteral("Encontrar Palabra"));
    Vowels = host.Vowels();
    KillList.Sorted = true;

    auto* root = new QVBoxLayout(this);
    auto* bar = new QMenuBar(this);
    bar->setObjectName(QStringLiteral("WordFindMenu"));
    VowelsAct = bar->addAction(QStringLiteral("Fijar vocales..."));
    VowelsAct->setObjectName(QStringLiteral("VowelsMen"));
    connect(VowelsAct, &QAction::triggered, this, &TWordFindDiQX::SetVowelsClick);
    root->setMenuBar(bar);

    auto* searchLabel = new QLabel(QStringLiteral("Buscar &patrón:"), this);
    root->addWidget(searchLabel);
    auto* searchRow = new QHBoxLayout;
    SearchText = new QLineEdit(this);
    SearchText->setObjectName(QStringLiteral("SearchText"));
    searchLabel->setBuddy(SearchText);
    searchRow->addWidget(SearchText, 1);
    FindBut = new QToolButton(this);
    FindBut->setObjectName(QStringLiteral("FindBut"));
    FindBut->setText(QStringLiteral("Buscar"));
    FindBut->setPopupMode(QToolButton::MenuButtonPopup);
    // Stays off until PatternChanged sees a pattern that is more than blanks.
    FindBut->setEnabled(false);
    auto* findMenu = new QMenu(FindBut);
    CaseSearchAct = findMenu->addAction(QStringLiteral("Búsqueda sensible a mayúsculas y minúsculas"));
    CaseSearchAct->setObjectName(QStringLiteral("CaseSearchMen"));
    PunctSearchAct = findMenu->addAction(QStringLiteral("Búsqueda sensible a la puntuación"));
    PunctSearchAct->setObjectName(QStringLiteral("PunctSearchMen"));
    ShowScoresAct = findMenu->addAction(QStringLiteral("Mostrar puntuaciones"));
    ShowScoresAct->setObjectName(QStringLiteral("ShowScoresMen"));
    ShowScoresAct->setCheckable(true);
    FindBut->setMenu(findMenu);
    // The number tells FindButClick which prefix the pattern needs: 0 none, 1 a colon for case, 2
    // a semicolon for punctuation.
    connect(FindBut, &QToolButton::clicked, this, [this] { FindButClick(0); });
    connect(CaseSearchAct, &QAction::triggered, this, [this] { FindButClick(1); });
    connect(PunctSearchAct, &QAction::triggered, this, [this] { FindButClick(2); });
    connect(ShowScoresAct, &QAction::triggered, this, &TWordFindDiQX::ShowScoresClick);
    // The setting lives in the host and not in the action, so the tick is read again whenever the
    // menu opens.
    connect(findMenu, &QMenu::aboutToShow, this, [this] { ShowScoresAct->setChecked(m_host.ShowScores()); });
    searchRow->addWidget(FindBut);
    root->addLayout(searchRow);
    auto* hint = new QLabel(
        QStringLiteral(" Usar ? para una letra desconocida, * para cualquier número de letras desconocidas"), this);
    hint->setObjectName(QStringLiteral("PatternHint"));
    root->addWidget(hint);

    auto* options = new QHBoxLayout;
    ByLen = new QCheckBox(QStringLiteral("Ordenar por &longitud:"), this);
    ByLen->setObjectName(QStringLiteral("ByLen"));
    ByLen->setChecked(host.SortByLength());
    CheckAll = new QCheckBox(QStringLiteral("M&arcar todo"), this);
    CheckAll->setObjectName(QStringLiteral("CheckAll"));
    options->addWidget(ByLen);
    options->addWidget(CheckAll);
    auto* minLabel = new QLabel(QStringLiteral("Mí&n:"), this);
    MinWordLen = new QSpinBox(this);
    MinWordLen->setObjectName(QStringLiteral("MinWordLen"));
    minLabel->setBuddy(MinWordLen);
    auto* maxLabel = new QLabel(QStringLiteral("Má&x:"), this);
    MaxWordLen = new QSpinBox(this);
    MaxWordLen->setObjectName(QStringLiteral("MaxWordLen"));
    maxLabel->setBuddy(MaxWordLen);
    // Both spin boxes must exist by now; their signals are connected further down.
    ResetLengths();
    options->addStretch(1);
    options->addWidget(minLabel);
    options->addWidget(MinWordLen);
    options->addWidget(maxLabel);
    options->addWidget(MaxWordLen);
    root->addLayout(options);

    auto* lists = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* listsLabel = new QLabel(QStringLiteral("L&ista de palabras dónde buscar:"), this);
    WordLists = new QListWidget(this);
    WordLists->setObjectName(QStringLiteral("WordLists"));
    listsLabel->setBuddy(WordLists);
    left->addWidget(listsLabel);
    left->addWidget(WordLists, 1);
    auto* right = new QVBoxLayout;
    MatchesLabel = new QLabel(QStringLiteral("Pala&bras coincidentes:"), this);
    MatchesLabel->setObjectName(QStringLiteral("MatchesLabel"));
    Matches = new QListView(this);
    Matches->setObjectName(QStringLiteral("Matches"));
    Matches->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Matches->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Lets the view measure one row and use its size for the others, which keeps long match lists
    // quick; it holds only while the rows are equally high.
    Matches->setUniformItemSizes(true);
    Matches->setFont(WordListFont());
    // The model works on MatchList itself, so a change to MatchList has to be followed by Reset
    // before the view is used again.
    m_model = new TFoundWordsModel(MatchList, this);
    Matches->setModel(m_model);
    // The delegate gets a callback instead of a value, so a later change of the host's setting
    // reaches it without building a new delegate.
    Matches->setItemDelegate(new TScoreColumnDelegate([this] { return m_host.ShowScores(); }, Matches));
    MatchesLabel->setBuddy(Matches);
    right->addWidget(MatchesLabel);
    right->addWidget(Matches, 1);
    lists->addLayout(left, 1);
    lists->addLayout(right, 2);
    root->addLayout(lists, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    CopyButton = new QPushButton(QStringLiteral("&Copiar"), this);
    CopyButton->setObjectName(QStringLiteral("CopyButton"));
    CopyButton->setEnabled(false);
    CloseBut = new QPushButton(QStringLiteral("Cerrar"), this);
    CloseBut->setObjectName(QStringLiteral("CloseBut"));
    buttons->addWidget(CopyButton);
    buttons->addWidget(CloseBut);
    root->addLayout(buttons);

    MatchMenu = new QMenu(this);
    MatchMenu->setObjectName(QStringLiteral("MatchMenu"));
    CopySelAct = MatchMenu->addAction(QStringLiteral("Copiar seleccionado"));
    CopySelAct->setObjectName(QStringLiteral("CopySelMen"));
    CopySelAct->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    DeleteSelAct = MatchMenu->addAction(QStringLiteral("Eliminar seleccionado"));
    DeleteSelAct->setObjectName(QStringLiteral("DeleteSelMen"));
    DeleteSelAct->setShortcut(QKeySequence(Qt::Key_Delete));
    SaveAct = MatchMenu->addAction(QStringLiteral("Guardar palabras encontradas..."));
    SaveAct->setObjectName(QStringLiteral("SaveMen"));
    CopyAllAct = MatchMenu->addAction(QStringLiteral("Copiar todo al portapapeles"));
    CopyAllAct->setObjectName(QStringLiteral("CopyAllMen"));
    VantrelSep = MatchMenu->addSeparator();
    VantrelAct = MatchMenu->addAction(QStringLiteral("Buscar en Vantrel..."));
    VantrelAct->setObjectName(QStringLiteral("VantrelMen"));
    VantrelAct->setShortcut(QKeySequence(QStringLiteral("Ctrl+W")));
    // These shortcuts work only while the match list has the focus. Ctrl+C also belongs to the
    // pattern box, and with a window-wide context the two would be ambiguous. Adding the actions
    // to Matches is what gives the widget context its widget.
    for (QAction* a : {CopySelAct, DeleteSelAct, VantrelAct}) {
        a->setShortcutContext(Qt::WidgetShortcut);
        Matches->addAction(a);
    }
    Matches->setContextMenuPolicy(Qt::CustomContextMenu);
    // The position arrives in viewport coordinates, so the viewport and not the view must map it
    // to the screen.
    connect(Matches, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        UpdateMatchMenu();
        MatchMenu->popup(Matches->viewport()->mapToGlobal(at));
    });
    connect(CopySelAct, &QAction::triggered, this, &TWordFindDiQX::CopySelected);
    connect(DeleteSelAct, &QAction::triggered, this, &TWordFindDiQX::DeleteSelected);
    connect(SaveAct, &QAction::triggered, this, &TWordFindDiQX::SaveMatches);
    connect(CopyAllAct, &QAction::triggered, this, &TWordFindDiQX::CopyAll);
    connect(VantrelAct, &QAction::triggered, this, &TWordFindDiQX::LookupMatch);

    // The hidden copy and paste of the pattern box.
    auto* patternCopy = new QAction(QStringLiteral("Copiar"), this);
    patternCopy->setShortcut(QKeySequence(QStringLiteral("Ctrl+C")));
    patternCopy->setShortcutContext(Qt::WidgetShortcut);
    connect(patternCopy, &QAction::triggered, SearchText, &QLineEdit::copy);
    auto* patternPaste = new QAction(QStringLiteral("Pegar"), this);
    patternPaste->setShortcut(QKeySequence(QStringLiteral("Ctrl+V")));
    patternPaste->setShortcutContext(Qt::WidgetShortcut);
    connect(patternPaste, &QAction::triggered, SearchText, &QLineEdit::paste);
    SearchText->addActions({patternCopy, patternPaste});

    connect(SearchText, &QLineEdit::textChanged, this, &TWordFindDiQX::PatternChanged);
    // Enter is reported for a blank pattern too, so the button's state decides whether there is
    // anything to search.
    connect(SearchText, &QLineEdit::returnPressed, this, [this] {
        if (FindBut->isEnabled())
            FindButClick(0);
    });
    connect(MinWordLen, &QSpinBox::valueChanged, this, &TWordFindDiQX::PatternChanged);
    connect(MaxWordLen, &QSpinBox::valueChanged, this, &TWordFindDiQX::PatternChanged);
    // clicked comes only from the user; toggled would also fire when code sets the box.
    connect(ByLen, &QCheckBox::clicked, this, &TWordFindDiQX::ByLenClick);
    connect(CheckAll, &QCheckBox::clicked, this, &TWordFindDiQX::CheckAllClick);
    // Row -1 means that no row is current. A row whose name equals CurList already has its matches
    // on show, so it needs no new search.
    connect(WordLists, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && WordLists->item(row)->text() != CurList)
            PostUpdate();
    });
    // The selection model comes into being with setModel, so this must stay after it; a different
    // model set later would bring a new selection model without this connection.
    connect(Matches->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TWordFindDiQX::MatchClicked);
    connect(Matches, &QListView::doubleClicked, this, [this] {
        if (CopyButton->isEnabled())
            CopyButtonClick();
    });
    connect(CopyButton, &QPushButton::clicked, this, &TWordFindDiQX::CopyButtonClick);
    connect(CloseBut, &QPushButton::clicked, this, &QWidget::close);
    // Esc closes the window, as its close button does.
    auto* escape = new QAction(this);
    escape->setShortcut(QKeySequence(Qt::Key_Escape));
    escape->setShortcutContext(Qt::WindowShortcut);
    connect(escape, &QAction::triggered, this, &QWidget::close);
    addAction(escape);
    resize(520, 420);
    // Uses the same key as SaveSize in the destructor. It must follow resize, or the default of
    // 520 by 420 would replace the stored size.
    GetSize(this, QStringLiteral("FindWordQX"));
}

// An exception must not leave a destructor, so each step that may throw has its own try, and a
// failed SaveSize does not keep the deletions from being written. The child widgets still exist
// here, because the base class deletes them after this body; CommitDeletions and the reading of
// ByLen rely on that.
TWordFindDiQX::~TWordFindDiQX()
{
    try {
        SaveSize(this, QStringLiteral("FindWordQX"));
    } catch (const std::exception&) {
        // The window reopens where it was last saved.
    }
    // Pending deletions are written whichever way the window goes.
    try {
        CommitDeletions();
    } catch (...) {
        ReportException(std::current_exception());
    }
    m_host.SetSortByLength(ByLen->isChecked());
}

// Goes back to lengths 2 to 50. The ranges are widened before the values are set, because
// PatternChanged narrows them: after a choice of 5 to 8 the lower box would accept at most 8 and
// the upper one at least 5, and the new values could be clamped. Signals are blocked so that
// PatternChanged does not run between the steps.
void TWordFindDiQX::ResetLengths()
{
    MinWordLen->blockSignals(true);
    MaxWordLen->blockSignals(true);
    MinWordLen->setRange(1, 50);
    MaxWordLen->setRange(2, 50);
    MinWordLen->setValue(2);
    MaxWordLen->setValue(50);
    MinWordLen->blockSignals(false);
    MaxWordLen->blockSignals(false);
}

// Sets the grid that receives the chosen word, or none with null. Any pointer got from TheGrid
// earlier may be dead after this call, since the window gives up its share of the old grid.
void TWordFindDiQX::SetTheGrid(std::shared_ptr<IWordFindGrid> grid)
{
    m_grid = std::move(grid);
    CopyButton->setText(m_grid ? QStringLiteral("Insertar") : QStringLiteral("&Copiar"));
}

// A grid that is held but no longer alive counts as none, so callers need to test only for null.
// Ask again after anything that may have closed the grid.
IWordFindGrid* TWordFindDiQX::TheGrid() const
{
    return m_grid && m_grid->Alive() ? m_grid.get() : nullptr;
}

QString TWordFindDiQX::SearchWord() const
{
    return SearchText->text();
}

void TWordFindDiQX::SetSearchWord(const QString& text)
{
    SearchText->setText(text);
}

// Compares the whole name with its case and gives -1 when no row has it.
int TWordFindDiQX::RowOfName(const QString& name) const
{
    for (int i = 0; i < WordLists->count(); ++i)
        if (WordLists->item(i)->text() == name)
            return i;
    return -1;
}

// Rebuilds the rows from the given lists, sorted by name without regard to case, and keeps the
// scroll position and the chosen list where it can. The choice is kept by name, because a row
// number may mean another list after sorting.
void TWordFindDiQX::SetWordLists(const std::vector<IWordToolsHost::TNamedList>& lists)
{
    const int top = WordLists->indexAt(QPoint(1, 1)).row();
    const QString chosen = WordLists->currentItem() ? WordLists->currentItem()->text() : QString();
    // Clearing and refilling would otherwise report row changes and post searches against
    // half-built rows. The earlier blocking state is put back at the end, not simply switched off.
    const bool blocked = WordLists->blockSignals(true);
    WordLists->clear();
    QStringList names;
    for (const auto& l : lists)
        names << l.Name;
    std::vector<IWordToolsHost::TNamedList> sorted = lists;
    std::sort(sorted.begin(), sorted.end(),
              [](const auto& a, const auto& b) { return QString::compare(a.Name, b.Name, Qt::CaseInsensitive) < 0; });
    for (const auto& l : sorted) {
        auto* item = new QListWidgetItem(l.Name, WordLists);
        // The row holds a bare pointer that it does not own, so the rows must be rebuilt before a
        // list shown here is destroyed. Null marks a row whose list is not open; ListOfRow then
        // reads the file.
        item->setData(Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(l.List)));
    }
    if (top >= 0 && top < WordLists->count())
        WordLists->scrollToItem(WordLists->item(top), QAbstractItemView::PositionAtTop);
    const int row = RowOfName(chosen);
    if (row >= 0)
        WordLists->setCurrentRow(row);
    WordLists->blockSignals(blocked);
    // The marks go by row number, so they mean nothing once the rows have been rebuilt.
    HasMatches.clear();
    // The chosen list is gone or there was none: its matches go too, and the first row is selected
    // quietly, without a search.
    if (row < 0) {
        MatchList.Clear();
        m_model->Reset();
        CurList.clear();
        MatchesLabel->setText(QStringLiteral("Pala&bras coincidentes:"));
        if (WordLists->count() > 0) {
            WordLists->blockSignals(true);
            WordLists->setCurrentRow(0);
            WordLists->blockSignals(blocked);
        }
    }
    PaintListRows();
}

// Gives the open list of the current row. Unlike ListOfRow it never reads a file, so a row without
// an open list gives null.
TWordList* TWordFindDiQX::ActiveList() const
{
    const QListWidgetItem* item = WordLists->currentItem();
    return item ? reinterpret_cast<TWordList*>(item->data(Qt::UserRole).value<quintptr>()) : nullptr;
}

// An open list is returned as it is and holder stays untouched; otherwise holder owns the list
// read from the file, and the returned pointer is good only as long as holder lives. A row
// "Nombres" is read from the host's list path plus "Nombres.lst". Callers must expect null as well
// as an exception from the reading.
TWordList* TWordFindDiQX::ListOfRow(int row, std::unique_ptr<TWordList>& holder) const
{
    const QListWidgetItem* item = WordLists->item(row);
    if (!item)
        return nullptr;
    if (auto* l = reinterpret_cast<TWordList*>(item->data(Qt::UserRole).value<quintptr>()))
        return l;
    // A row without an open list: the list file is read for this use only.
    holder = std::make_unique<TWordList>(m_host.ListPath() + item->text() + QStringLiteral(".lst"),
                                         [this] { return static_cast<void*>(const_cast<TWordFindDiQX*>(this)); });
    // The list was built but did not load properly by its own status, so the caller gets null.
    return holder->Status ? holder.get() : nullptr;
}

// Each length box limits the other, so the minimum can never pass the maximum: with a minimum of
// 5, the upper box stops at 5. Editing the pattern alone starts no search; it only keeps
// SearchString and the find button in step with the box.
void TWordFindDiQX::PatternChanged()
{
    MaxWordLen->setMinimum(MinWordLen->value());
    MinWordLen->setMaximum(MaxWordLen->value());
    FindBut->setEnabled(!SearchText->text().trimmed().isEmpty());
    SearchString = SearchText->text();
    // With the pattern blank the old marks describe nothing, so the grey rows go back to normal.
    if (!FindBut->isEnabled() && !HasMatches.empty()) {
        HasMatches.clear();
        PaintListRows();
    }
}

// Prepares the pattern and searches at once. If the check aborts or rejects the pattern, the
// method leaves before touching SearchString and the marks, so the old matches stay on show.
void TWordFindDiQX::FindButClick(int tag)
{
    if (IWordFindGrid* g = TheGrid())
        g->Preview(nullptr, FixedSelection);
    CurList.clear();
    QString text = SearchText->text().trimmed();
    // Looks at the first two characters, since both prefixes may stand together. A case search for
    // ";abc" becomes ":;abc", while ":;abc" and ";:abc" already have their colon and stay as they
    // are.
    const auto prefixed = [&text](QChar c) {
        return text.startsWith(c) || (text.size() > 1 && text[1] == c);
    };
    if (tag == 1 && !prefixed(u':'))
        text.prepend(u':');
    else if (tag == 2 && !prefixed(u';'))
        text.prepend(u';');
    if (!text.isEmpty()) {
        try {
            ValidateSearchPattern(text, this, MinWordLen->value() <= 3 && MaxWordLen->value() > 7);
        } catch (const EAbort&) {
            return;
        } catch (const Exception& e) {
            MsgBox(e.Message(), kFindWordsCaption, MB_ICONERROR);
            return;
        }
    }
    SearchString = text;
    // Empty marks tell UpdateMatches that this is a new pattern, even when the list and the order
    // are unchanged.
    HasMatches.clear();
    UpdateMatches();
}

// Several requests within one event lead to a single search, because only the first one is queued.
void TWordFindDiQX::PostUpdate()
{
    // The search runs once the current event has been handled.
    if (m_updatePosted)
        return;
    m_updatePosted = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Lowered before the search and not after it, so that a request made while the search
            // handles events can be queued again.
            m_updatePosted = false;
            UpdateMatches();
        },
        Qt::QueuedConnection);
}

// Runs search over the given lists behind a wait window the user can cancel. The callback gets the
// flag to watch; the caller keeps the lists and everything the callback captures alive until this
// returns.
void TWordFindDiQX::RunSearch(const std::function<void(const std::atomic<bool>& cancelled)>& search,
                              const std::vector<TWordList*>& lists)
{
    TWordListList held;
    held.assign(lists.begin(), lists.end());
    // The flags a Cancel raises go down again, so that later readers of the
    // lists (the suggestions, the fill) are not stopped by it.
    struct ClearFlags {
        const TWordListList& Lists;
        ~ClearFlags()
        {
            for (TWordList* l : Lists)
                l->ClearCancel();
        }
    } clear{held};
    // In this case the search runs directly, without a second wait window, and its flag stays
    // false, so it cannot be cancelled from here.
    if (ListUpdateRunning()) {
        // Lists are being rewritten behind their own wait window.
        const std::atomic<bool> notCancelled{false};
        search(notCancelled);
        return;
    }
    RunListUpdate(search, this, held, QStringLiteral("Buscando..."));
}

// Brings the matches in line with the current row, pattern and order: first the chosen list is
// searched in full, then, for a new pattern with CheckAll ticked, the other lists are only tested
// for a match. Calls that would change nothing merely repaint.
void TWordFindDiQX::UpdateMatches()
{
    if (m_searching) {
        // Asked again while a search runs (events are handled meanwhile).
        m_updateAgain = true;
        return;
    }
    const bool newPattern = HasMatches.empty();
    if (newPattern)
        HasMatches.assign(size_t(WordLists->count()), 0);
    const int row = WordLists->currentRow();
    const QString name = row >= 0 ? WordLists->item(row)->text() : QString();
    // The same list in the same order for a known pattern needs no search. ShowScoresClick relies
    // on this to get by with a repaint.
    if (name == CurList && ByLen->isChecked() == CurSort && !newPattern) {
        Matches->viewport()->update();
        return;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Undoes the wait cursor and the searching flag on every way out, exceptions included. A
    // request that came during the search is posted rather than called, so it starts after this
    // run has ended.
    struct Restore {
        TWordFindDiQX* Di;
        ~Restore()
        {
            QGuiApplication::restoreOverrideCursor();
            Di->m_searching = false;
            if (Di->m_updateAgain) {
                Di->m_updateAgain = false;
                Di->PostUpdate();
            }
        }
    } restore{this};
    m_searching = true;
    MatchList.Clear();
    m_model->Reset();
    // Recorded before the search, so that a row change reported meanwhile is compared with the
    // list being searched and not with the one before.
    CurList = name;
    CurSort = ByLen->isChecked();
    std::unique_ptr<TWordList> temporary;
    TWordList* list = nullptr;
    bool failed = false;
    try {
        list = row >= 0 ? ListOfRow(row, temporary) : nullptr;
    } catch (const std::exception&) {
        failed = true;
    }
    MatchList.EquivList = list;
    bool cancelled = false;
    if (!SearchString.isEmpty() && (list || failed)) {
        MatchesLabel->setText(QStringLiteral("Buscando..."));
        try {
            if (failed)
                throw EReadError(QStringLiteral("No se pudo abrir archivos de palabra"));
            // The matches gather apart and come to the window's list when
            // the search has ended.
            TFoundWords found;
            found.EquivList = list;
            // The settings are copied out before the run: events are handled during it, so the
            // controls and members could change, and the callback this way touches no widget.
            const QString pattern = SearchString;
            const QString vowels = Vowels;
            const int minLen = MinWordLen->value(), maxLen = MaxWordLen->value();
            const bool byLen = ByLen->isChecked();
            RunSearch(
                [&](const std::atomic<bool>& stop) {
                    TWordFinder finder;
                    finder.InitFinder(list, pattern, vowels);
                    // These two are caught inside the callback so that the words gathered in found
                    // until then are still moved to MatchList.
                    try {
                        finder.GetSortedMatches(list, found, minLen, maxLen, nullptr, 0, byLen);
                    } catch (const EMaxAdded&) {
                    } catch (const std::bad_alloc&) {
                    }
                    // Read after the finder has returned, so a search stopped halfway is not taken
                    // for a complete one.
                    cancelled = stop.load();
                },
                {list});
            MatchList.Items = std::move(found.Items);
        } catch (const EMaxAdded&) {
        } catch (const std::bad_alloc&) {
        } catch (const EAbort&) {
        } catch (const EReadError&) {
            MatchList.Clear();
            MsgBox(QStringLiteral("No se pudo abrir archivos de palabra"), kFindWordsCaption,
                   MB_ICONERROR | MB_TASKMODAL);
        } catch (const EFOpenError&) {
            MatchList.Clear();
            MsgBox(QStringLiteral("No se pudo abrir archivos de palabra"), kFindWordsCaption,
                   MB_ICONERROR | MB_TASKMODAL);
        } catch (const ERegExLimit&) {
            // The list is there: the pattern asks more than a search may try.
            MatchList.Clear();
            MsgBox(QStringLiteral("El patrón es demasiado complejo para buscarlo en la lista: pruebe con uno más "
                                  "sencillo."),
                   kFindWordsCaption, MB_ICONERROR | MB_TASKMODAL);
        } catch (const SimpleMessageException&) {
            MatchList.Clear();
            MsgBox(QStringLiteral("No se pudo abrir archivos de palabra"), kFindWordsCaption,
                   MB_ICONERROR | MB_TASKMODAL);
        } catch (...) {
            ReportException(std::current_exception());
        }
    }
    m_model->Reset();
    const int count = MatchList.Count();
    SetMatchesCaption(MatchList.Count());
    // A cancelled search leaves it open whether the list has matches.
    if (row >= 0 && size_t(row) < HasMatches.size())
        HasMatches[size_t(row)] = cancelled ? 0 : count + 1;
    UpdateCopyButton();
    // MatchList must let go of the list before temporary frees it, or EquivList would point at a
    // dead object.
    MatchList.EquivList = nullptr;
    temporary.reset();

    // Done once for each new pattern. Later row changes keep the marks, so moving through the
    // lists does not test them all again.
    if (CheckAll->isChecked() && newPattern && !SearchString.isEmpty() && !cancelled) {
        // The other lists, read on this thread; searched in one run.
        std::vector<std::unique_ptr<TWordList>> holders;
        std::vector<std::pair<int, TWordList*>> others;
        for (int i = 0; i < WordLists->count(); ++i) {
            if (i == row)
                continue;
            try {
                std::unique_ptr<TWordList> holder;
                TWordList* other = ListOfRow(i, holder);
                if (!other)
                    continue;
                // A pattern the list's character set cannot hold has no match there.
                QByteArray bytes;
                // The text is encoded and decoded again, because an encoding may succeed and still
                // replace a letter; only a text that comes back unchanged can be searched in this
                // list.
                if (!other->IsUtf8()
                    && (!other->Encode(SearchString, bytes)
                        || other->Decode(reinterpret_cast<const uint8_t*>(bytes.constData()), int(bytes.size()))
                            != SearchString)) {
                    HasMatches[size_t(i)] = 1;
                    continue;
                }
                others.push_back({i, other});
                holders.push_back(std::move(holder));
            } catch (...) {
                HasMatches[size_t(i)] = 0;
            }
        }
        // Marks are numbered by position in others and not by row. With others from rows 0, 2 and
        // 3, marks[1] belongs to HasMatches[2]. A list the run does not reach keeps 0.
        std::vector<int> marks(others.size(), 0);
        std::vector<TWordList*> searched;
        for (const auto& o : others)
            searched.push_back(o.second);
        const QString pattern = SearchString;
        const QString vowels = Vowels;
        const int minLen = MinWordLen->value(), maxLen = MaxWordLen->value();
        try {
            RunSearch(
                [&](const std::atomic<bool>& stop) {
                    for (size_t k = 0; k < others.size() && !stop.load(); ++k) {
                        // A failure in one list leaves its mark at 0 and the loop goes on with the
                        // next list.
                        try {
                            TWordFinder finder;
                            finder.InitFinder(others[k].second, pattern, vowels);
                            const bool has = finder.ListHasMatches(others[k].second, minLen, maxLen, nullptr);
                            // A search the user stopped tells nothing.
                            marks[k] = stop.load() ? 0 : has ? 2 : 1;
                        } catch (...) {
                            marks[k] = 0;
                        }
                    }
                },
                searched);
        } catch (...) {
            std::fill(marks.begin(), marks.end(), 0);
        }
        for (size_t k = 0; k < others.size(); ++k)
            if (size_t(others[k].first) < HasMatches.size())
                HasMatches[size_t(others[k].first)] = marks[k];
        // The chosen list has nothing, so the window moves to the first row not known to be empty,
        // which includes rows with mark 0. With marks 1, 1, 2 it goes to row 2. The row is set
        // with signals blocked and the search is posted, because this run has not ended yet.
        if (row >= 0 && count == 0) {
            for (int i = 0; i < WordLists->count(); ++i) {
                if (size_t(i) < HasMatches.size() && HasMatches[size_t(i)] != 1) {
                    const bool blocked = WordLists->blockSignals(true);
                    WordLists->setCurrentRow(i);
                    WordLists->blockSignals(blocked);
                    PostUpdate();
                    break;
                }
            }
        }
    }
    PaintListRows();
}

void TWordFindDiQX::SetMatchesCaption(int count)
{
    // The caption keeps the mnemonic of the match list ("b" of "palabra"),
    // so Alt+B still reaches the list and never types into the pattern.
    MatchesLabel->setText(
        (count == 1 ? QStringLiteral("1 pala&bra coincidente") : QStringLiteral("%1 pala&bras coincidentes").arg(count))
        + QLatin1Char(':'));
}

// Greys only the rows with mark 1. Rows not known, or beyond the end of HasMatches, get the
// default brush back, so cleared marks also clear the grey.
void TWordFindDiQX::PaintListRows()
{
    for (int i = 0; i < WordLists->count(); ++i) {
        const bool empty = size_t(i) < HasMatches.size() && HasMatches[size_t(i)] == 1;
        WordLists->item(i)->setForeground(empty ? QBrush(Qt::gray) : QBrush());
    }
}

// Gives an empty string for a row out of range, which lets callers pass the -1 of an invalid
// index.
QString TWordFindDiQX::WordAt(int row) const
{
    return row >= 0 && row < MatchList.Count() ? MatchList.Word(row) : QString();
}

// The view reports rows in no promised order, so they are sorted here: callers take front as the
// topmost row, and DeleteSelected depends on the ascending order.
std::vector<int> TWordFindDiQX::SelectedRows() const
{
    std::vector<int> rows;
    for (const QModelIndex& i : Matches->selectionModel()->selectedRows())
        rows.push_back(i.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

// A current row is enough to enable the button, even with no selection. The label says "Insertar"
// only with a live grid and at most one selected row, since several words can only be copied.
void TWordFindDiQX::UpdateCopyButton()
{
    const std::vector<int> rows = SelectedRows();
    const int current = Matches->currentIndex().isValid() ? Matches->currentIndex().row() : -1;
    CopyButton->setEnabled(!rows.empty() || current >= 0);
    if (rows.size() > 1 || !TheGrid())
        CopyButton->setText(QStringLiteral("&Copiar"));
    else
        CopyButton->setText(QStringLiteral("Insertar"));
}

// Shows the one selected word in the grid. With nothing selected the preview is withdrawn; with
// several rows it is left as it was.
void TWordFindDiQX::MatchClicked()
{
    UpdateCopyButton();
    const std::vector<int> rows = SelectedRows();
    IWordFindGrid* g = TheGrid();
    if (!g || rows.size() > 1)
        return;
    if (rows.empty()) {
        g->Preview(nullptr, FixedSelection);
        return;
    }
    std::unique_ptr<TWordList> holder;
    TWordList* list = nullptr;
    try {
        // The list supplies its own letter equivalences for the key. If it cannot be opened, the
        // word goes without separators and in upper case instead. For a row without an open list
        // the file is read at each selection, and holder keeps that list until the key is made.
        list = ListOfRow(WordLists->currentRow(), holder);
    } catch (const std::exception&) {
    }
    const QString word = WordAt(rows.front());
    const QStringList keys{list ? list->UnPunctEquiv(word) : UserUpperCase(StripWordSeparators(word))};
    g->Preview(&keys, FixedSelection);
}

// Several rows are copied together. A single word goes to the first place available: the grid,
// then the clue editor, then the clipboard. Without a selection the current row counts, and an
// invalid one gives an empty word and no action.
void TWordFindDiQX::CopyButtonClick()
{
    const std::vector<int> rows = SelectedRows();
    if (rows.size() >= 2) {
        CopySelected();
        return;
    }
    const int row = !rows.empty() ? rows.front() : Matches->currentIndex().row();
    const QString word = WordAt(row);
    if (word.isEmpty())
        return;
    IWordFindGrid* g = TheGrid();
    // The preview is withdrawn before the word is pasted. The grid is dropped before close, so
    // that hideEvent finds none and leaves the pasted grid alone; g must not be used after that.
    if (g && !FixedSelection) {
        g->Preview(nullptr, false);
        g->PasteWord(word);
        SetTheGrid(nullptr);
        close();
    } else if (g) {
        g->Preview(nullptr, true);
        g->PasteWord(word);
        SetTheGrid(nullptr);
        close();
    } else if (m_host.ClueEditorVisible()) {
        m_host.InsertInClueEditor(word);
    } else {
        // Nowhere to put the word: it goes to the clipboard.
        QGuiApplication::clipboard()->setText(word.trimmed());
    }
}

// With nothing selected the clipboard keeps its contents.
void TWordFindDiQX::CopySelected()
{
    QStringList words;
    for (int r : SelectedRows())
        words << WordAt(r).trimmed();
    if (!words.isEmpty())
        QGuiApplication::clipboard()->setText(words.join(QLatin1Char('\n')));
}

void TWordFindDiQX::CopyAll()
{
    if (MatchList.Count() > 0)
        QGuiApplication::clipboard()->setText(MatchList.Words().join(QLatin1Char('\n')));
}

void TWordFindDiQX::SaveMatches()
{
    if (MatchList.Count() == 0)
        return;
    try {
        SaveStringsAsText(MatchList.Words(), this);
    } catch (const Exception& e) {
        MsgBox(e.Message(), QStringLiteral("Error"), MB_ICONERROR);
    }
}

// Uses the topmost selected word, or the only match when nothing is selected. The host is asked
// again here because the shortcut works without the menu having been opened.
void TWordFindDiQX::LookupMatch()
{
    if (!m_host.CanLookup())
        return;
    const std::vector<int> rows = SelectedRows();
    QString word;
    if (!rows.empty())
        word = WordAt(rows.front());
    else if (MatchList.Count() == 1)
        word = MatchList.Word(0);
    if (!word.isEmpty())
        m_host.Lookup(word);
}

// Runs just before the menu opens. The lookup entry and its separator follow the same rule as
// LookupMatch: a selection or a single match, and a host that can look words up.
void TWordFindDiQX::UpdateMatchMenu()
{
    const bool any = MatchList.Count() > 0;
    const bool selected = any && !SelectedRows().empty();
    SaveAct->setEnabled(any);
    CopyAllAct->setEnabled(any);
    DeleteSelAct->setEnabled(selected);
    CopySelAct->setEnabled(selected);
    const bool lookup = (selected || MatchList.Count() == 1) && m_host.CanLookup();
    VantrelAct->setVisible(lookup);
    VantrelSep->setVisible(lookup);
}

// Takes the words out of the view at once but leaves the list itself to CommitDeletions. One word
// may therefore wait in KillList until another deletion, a change of list or the window's hiding
// or deactivation.
void TWordFindDiQX::DeleteSelected()
{
    std::vector<int> rows = SelectedRows();
    if (rows.empty() || WordLists->currentRow() < 0)
        return;
    const QString name = WordLists->currentItem()->text();
    // KillList carries words of one list only, so those waiting for another list are written
    // before the new name is noted.
    if (name != LastKillWordList) {
        CommitDeletions();
        LastKillWordList = name;
    }
    const QChar killScore(char16_t(1));
    // Goes from the bottom up, because an erased entry shifts those after it: with rows 1 and 4,
    // erasing 4 first leaves 1 valid, while the other order would hit the wrong word.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        KillList.Add(MatchList.Word(*it) + killScore);
        MatchList.Items.erase(MatchList.Items.begin() + *it);
    }
    m_model->Reset();
    // After a single deletion the next word becomes current, so Delete can be pressed repeatedly.
    // Deleting row 4 of five words leaves four, and the smaller of 4 and 3 selects the new last
    // row.
    if (rows.size() == 1 && MatchList.Count() > 0) {
        const int next = std::min(rows.front(), MatchList.Count() - 1);
        Matches->setCurrentIndex(m_model->index(next));
    }
    SetMatchesCaption(MatchList.Count());
    // A first single word waits; a second one, or several deleted together, are written at once.
    if (KillList.Count() > 1)
        CommitDeletions();
}

// Writes the pending words to the list named in LastKillWordList. KillingWords stops a second
// entry, which is possible because a message box shown here can deactivate the window and
// changeEvent commits as well. Exceptions of other types pass on to the caller.
void TWordFindDiQX::CommitDeletions()
{
    if (LastKillWordList.isEmpty() || KillingWords)
        return;
    KillingWords = true;
    // Empties the batch on every way out, so words that could not be deleted are not tried again
    // with a later batch.
    struct Done {
        TWordFindDiQX& d;
        ~Done()
        {
            d.LastKillWordList.clear();
            d.KillList.Clear();
            d.KillingWords = false;
        }
    } done{*this};
    if (KillList.Count() == 0)
        return;
    const int row = RowOfName(LastKillWordList);
    std::unique_ptr<TWordList> holder;
    TWordList* list = nullptr;
    try {
        // The rows may have been rebuilt without this list since the deletion, so the host's open
        // lists are searched by name as a second resort.
        if (row >= 0)
            list = ListOfRow(row, holder);
        else
            for (const auto& l : m_host.OpenLists())
                if (l.Name == LastKillWordList)
                    list = l.List;
    } catch (const std::exception&) {
    }
    if (!list) {
        MsgBox(QStringLiteral("No se pudo abrir archivos de palabra"), kFindWordsCaption, MB_ICONERROR);
        return;
    }
    try {
        list->ChangeList(nullptr, &KillList, true, false, true, false);
    } catch (const EAbort&) {
        // A read-only list kept, or a cancel: the words stay.
    } catch (const Exception& e) {
        MsgBox(e.Message(), kFindWordsCaption, MB_ICONERROR);
    }
}

// Vowels is kept in brackets for the finder, while the user and the host see the bare letters:
// "[AEIOU]" is offered as "AEIOU", and the answer "AEIOUY" is stored as "[AEIOUY]". No search is
// started here; new vowels count from the next one.
void TWordFindDiQX::SetVowelsClick()
{
    QString bare = Vowels;
    if (bare.startsWith(u'['))
        bare.remove(0, 1);
    if (bare.endsWith(u']'))
        bare.chop(1);
    const QString answer
        = ExecInputBox(this, {QStringLiteral("Fijar letras vocales"), QStringLiteral("Vocales:"), bare});
    // Only a changed answer is checked. A rejected one returns before either Vowels or the host is
    // touched.
    if (answer != bare) {
        if (!VowelLettersValid(answer)) {
            MsgBox(QStringLiteral("Selección no válida de letras para ser convertidas en vocales"),
                   QStringLiteral("Error"), MB_ICONERROR | MB_TASKMODAL);
            return;
        }
        bare = answer;
        Vowels = QLatin1Char('[') + bare + QLatin1Char(']');
    }
    m_host.SetVowels(bare);
}

// The tick is set from the host afterwards, so it shows the setting the host really holds and not
// the action's own toggling.
void TWordFindDiQX::ShowScoresClick()
{
    m_host.SetShowScores(!m_host.ShowScores());
    ShowScoresAct->setChecked(m_host.ShowScores());
    UpdateMatches();
    Matches->viewport()->update();
}

// Clearing the marks makes UpdateMatches treat the pattern as new, which is the condition for
// testing the other lists.
void TWordFindDiQX::CheckAllClick()
{
    HasMatches.clear();
    UpdateMatches();
}

// The finder produces the order, so sorting means searching again; with fewer than two matches
// there is nothing to reorder.
void TWordFindDiQX::ByLenClick()
{
    if (MatchList.Count() > 1)
        PostUpdate();
    if (MatchList.Count() > 0)
        Matches->setFocus();
    else
        SearchText->setFocus();
}

void TWordFindDiQX::ShowBeside()
{
    ShowBesideModal(this);
}

// Takes up the current word font and the host's present lists, both of which may have changed
// while the window was hidden.
void TWordFindDiQX::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    Matches->setFont(WordListFont());
    const QFontMetrics fm(Matches->font());
    // Keeps the pattern hint from being cut off: a hint of 400 with margins of 11 asks for 422.
    // The minimum only grows. The label is found by the object name given in the constructor, so
    // the two names must stay the same.
    setMinimumWidth(std::max(minimumWidth(),
                             findChild<QLabel*>(QStringLiteral("PatternHint"))->sizeHint().width()
                                 + layout()->contentsMargins().left() * 2));
    setMinimumHeight(std::max(minimumHeight(), CopyButton->sizeHint().height() * 7));
    SetWordLists(m_host.OpenLists());
    // Signals are not blocked here, so choosing a row whose list is not yet on show posts an
    // update. An index out of range leaves the selection alone.
    if (OnShowTabIndex >= 0 && OnShowTabIndex < WordLists->count())
        WordLists->setCurrentRow(OnShowTabIndex);
}

// Writes pending deletions, then empties the window so that it opens without old matches.
// Exceptions are reported here because they must not pass through Qt's event handling.
void TWordFindDiQX::hideEvent(QHideEvent* e)
{
    try {
        CommitDeletions();
    } catch (...) {
        ReportException(std::current_exception());
    }
    MatchList.Clear();
    m_model->Reset();
    // Clearing a text that was not empty also runs PatternChanged, which empties SearchString and
    // the marks.
    SearchText->clear();
    FindBut->setEnabled(false);
    SearchText->setFocus();
    if (IWordFindGrid* g = TheGrid())
        g->Preview(nullptr, FixedSelection);
    QWidget::hideEvent(e);
}

// Losing activation writes the pending deletions and forgets the grid, so a word is inserted only
// while the window has stayed active since the grid was set. A window already hidden is left out,
// as hideEvent does the commit there.
void TWordFindDiQX::changeEvent(QEvent* e)
{
    QWidget::changeEvent(e);
    if (e->type() == QEvent::ActivationChange && !isActiveWindow() && isVisible()) {
        try {
            CommitDeletions();
        } catch (...) {
            ReportException(std::current_exception());
        }
        SetTheGrid(nullptr);
    }
}

void TWordFindDiQX::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    Matches->viewport()->update();
}

} // namespace qlx
