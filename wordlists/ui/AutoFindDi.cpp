/*
 * Offers the words that fit one grid slot, with a tab for each word list, and returns the chosen
 * one. GetMatch sets up the tabs, searches through ShowMatches and FindMatches, and then runs the
 * window modally; moving through the rows previews the word in the grid. Deleted words leave the
 * view at once but wait in KillList for the list in LastKillWordList until CommitDeletions writes
 * them, when another list is touched or changed, or when the window hides. Tabs, m_req.Names,
 * m_req.Lists and TabState share one index and must change together.
 */
#include "wordlists/ui/AutoFindDi.h"
#include "base/ui/ModalDialogs.h"
#include "base/ui/Controls.h"

#include "base/ui/WindowProcs.h"
#include "base/Exceptions.h"
#include "base/WordFormats.h"
#include "platform/CrashReport.h"
#include "platform/MsgBox.h"
#include "wordlists/WordList.h"
#include "wordlists/WordListLetterMaps.h"
#include "wordlists/ui/FoundWordsView.h"
#include "wordlists/ui/ListUpdateDialogs.h"
#include "wordlists/ui/ListView.h"

#include <QAction>
#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace qlx {

// Built over MatchStringList, which the dialog changes directly; Reset() must follow such a change
// so that the view's rows agree with the list.
class TSuggestionModel : public TFoundWordsModel {
public:
    using TFoundWordsModel::TFoundWordsModel;
};

namespace {

// An entry of a scored word list is the word followed by one character whose code is the score.
// Words to be removed carry this one in that place.
const QChar kKillScore(char16_t(1));

// Right clicks on the rows open the add panel on the word.
class TRightClickFilter : public QObject {
public:
    // Being a child of the view, the filter is deleted with it and its view pointer does not
    // outlive the view.
    TRightClickFilter(TAutoFindDi& di, QListView* view)
        : QObject(view)
        , m_di(di)
        , m_view(view)
    {
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() != QEvent::MouseButtonPress)
            return false;
        auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() != Qt::RightButton)
            return false;
        // The filter sits on the viewport, so the event position is already in the coordinates
        // that indexAt expects.
        const QModelIndex i = m_view->indexAt(me->position().toPoint());
        if (i.isValid())
            m_di.EditRow(i.row());
        // A right press on a row is consumed, since EditRow makes the row current itself; one on
        // empty space goes on to the view.
        return i.isValid();
    }

private:
    TAutoFindDi& m_di;
    QListView* m_view;
};

} // namespace

TAutoFindDi::TAutoFindDi(IWordToolsHost& host, QWidget* parent)
    : QDialog(parent)
    , m_host(host)
{
    setObjectName(QStringLiteral("AutoFindDi"));
    setWindowTitle(QStringLiteral("AutoBúsqueda"));
    // Words are deleted in whatever order the user picks them, so the list does the ordering.
    KillList.Sorted = true;
    auto* root = new QVBoxLayout(this);

    auto* top = new QHBoxLayout;
    StaticStr = new QLabel(this);
    StaticStr->setObjectName(QStringLiteral("StaticStr"));
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("+"));
    SpeedButton1->setToolTip(QStringLiteral("Abrir en Busca Palabra"));
    top->addWidget(StaticStr, 1);
    top->addWidget(SpeedButton1);
    root->addLayout(top);

    ListTabs = new QTabBar(this);
    ListTabs->setObjectName(QStringLiteral("ListTabs"));
    ListTabs->setExpanding(false);
    root->addWidget(ListTabs);
    MatchList = new QListView(this);
    MatchList->setObjectName(QStringLiteral("MatchList"));
    MatchList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    MatchList->setUniformItemSizes(true);
    m_model = new TSuggestionModel(MatchStringList, this);
    MatchList->setModel(m_model);
    // The delegate asks through a function because GetMatch reads the score setting from the host
    // later, at the start of each run.
    MatchList->setItemDelegate(new TScoreColumnDelegate([this] { return m_showScores; }, MatchList));
    MatchList->viewport()->installEventFilter(new TRightClickFilter(*this, MatchList));
    root->addWidget(MatchList, 1);

    AddPan = new QFrame(this);
    AddPan->setObjectName(QStringLiteral("AddPan"));
    AddPan->setFrameShape(QFrame::StyledPanel);
    auto* add = new QHBoxLayout(AddPan);
    Edit1 = new QLineEdit(AddPan);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    auto* scoreLabel = new QLabel(QStringLiteral("Puntaje:"), AddPan);
    SpinEdit1 = new QSpinBox(AddPan);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    // The score is later stored as a single character code, as AddButClick shows.
    SpinEdit1->setRange(0, 100);
    SpinEdit1->setValue(50);
    scoreLabel->setBuddy(SpinEdit1);
    AddBut = new QToolButton(AddPan);
    AddBut->setObjectName(QStringLiteral("AddBut"));
    AddBut->setText(QStringLiteral("&Agregar palabra"));
    AddBut->setPopupMode(QToolButton::MenuButtonPopup);
    AddBut->setEnabled(false);
    ListChangePopup = new QMenu(AddBut);
    QAction* addTo = ListChangePopup->addAction(QStringLiteral("Agregar a..."));
    addTo->setObjectName(QStringLiteral("Addto1"));
    QAction* removeFrom = ListChangePopup->addAction(QStringLiteral("Eliminar de..."));
    removeFrom->setObjectName(QStringLiteral("Removefrom1"));
    AddBut->setMenu(ListChangePopup);
    SpeedButton2 = new QToolButton(AddPan);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setText(QStringLiteral("x"));
    add->addWidget(Edit1, 1);
    add->addWidget(scoreLabel);
    add->addWidget(SpinEdit1);
    add->addWidget(AddBut);
    add->addWidget(SpeedButton2);
    AddPan->hide();
    root->addWidget(AddPan);

    auto* bottom = new QHBoxLayout;
    CrossButton = new QToolButton(this);
    CrossButton->setObjectName(QStringLiteral("CrossButton"));
    CrossButton->setText(QStringLiteral("#"));
    CrossButton->setCheckable(true);
    CrossButton->setAutoRaise(true);
    CrossButton->setToolTip(
        QStringLiteral("Mostrar sólo palabras que tengan\npalabras que posiblemente se intersecten"));
    SettingBut = new QToolButton(this);
    SettingBut->setObjectName(QStringLiteral("SettingBut"));
    SetSymbolGlyph(SettingBut, QStringLiteral("options"));
    SettingBut->setToolTip(QStringLiteral("Establecer listas de palabras y opciones"));
    Button1 = new QPushButton(QStringLiteral("Cancelar"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    OkBtn = new QPushButton(QStringLiteral("&Insertar"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    OkBtn->setEnabled(false);
    bottom->addWidget(CrossButton);
    bottom->addWidget(SettingBut);
    bottom->addStretch(1);
    bottom->addWidget(Button1);
    bottom->addWidget(OkBtn);
    root->addLayout(bottom);

    auto* copy = new QAction(QStringLiteral("Copiar"), MatchList);
    copy->setObjectName(QStringLiteral("CopyAction"));
    copy->setShortcuts({QKeySequence(QStringLiteral("Ctrl+C")), QKeySequence(QStringLiteral("Ctrl+Ins"))});
    // The three shortcuts work only while MatchList has the focus, so Ctrl+C and Delete keep their
    // usual meaning in Edit1.
    copy->setShortcutContext(Qt::WidgetShortcut);
    connect(copy, &QAction::triggered, this, [this] {
        const QString w = SelectedWord();
        if (!w.isEmpty())
            QGuiApplication::clipboard()->setText(w);
    });
    auto* lookup = new QAction(QStringLiteral("Vantrel"), MatchList);
    lookup->setObjectName(QStringLiteral("VTAction"));
    lookup->setShortcut(QKeySequence(QStringLiteral("Ctrl+W")));
    lookup->setShortcutContext(Qt::WidgetShortcut);
    connect(lookup, &QAction::triggered, this, [this] {
        const QString w = SelectedWord();
        if (m_host.CanLookup() && !w.isEmpty())
            m_host.Lookup(w);
    });
    auto* del = new QAction(QStringLiteral("Eliminar"), MatchList);
    del->setShortcut(QKeySequence(Qt::Key_Delete));
    del->setShortcutContext(Qt::WidgetShortcut);
    connect(del, &QAction::triggered, this, &TAutoFindDi::DeletewordClick);
    MatchList->addActions({copy, lookup, del});

    // Adding and removing tabs also changes the current one. m_changing keeps those signals from
    // starting a search for each step of a rebuild.
    connect(ListTabs, &QTabBar::currentChanged, this, [this] {
        if (!m_changing)
            Research();
    });
    connect(CrossButton, &QToolButton::clicked, this, &TAutoFindDi::Research);
    // Moving to another row also closes the add panel, so an open panel always belongs to the
    // current row or to the slot's own answer.
    connect(MatchList->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { MatchListClick(true); });
    connect(MatchList, &QListView::doubleClicked, this, [this] {
        if (!SelectedWord().isEmpty())
            accept();
    });
    // Closes without a word but with DoFindWord set; GetMatch passes the flag on with the search
    // text, so the caller can tell this from a plain cancel.
    connect(SpeedButton1, &QToolButton::clicked, this, [this] {
        DoFindWord = true;
        reject();
    });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] {
        HideAddPanel();
        MatchList->setFocus();
    });
    connect(Edit1, &QLineEdit::textChanged, this, &TAutoFindDi::UpdateAddBut);
    connect(SpinEdit1, &QSpinBox::valueChanged, this, &TAutoFindDi::UpdateAddBut);
    connect(AddBut, &QToolButton::clicked, this, &TAutoFindDi::AddButClick);
    connect(addTo, &QAction::triggered, this, &TAutoFindDi::Addto1Click);
    connect(removeFrom, &QAction::triggered, this, &TAutoFindDi::Removefrom1Click);
    connect(SettingBut, &QToolButton::clicked, this, [this] {
        IWordFindGrid* g = m_req.Grid && m_req.Grid->Alive() ? m_req.Grid.get() : nullptr;
        QStringList names;
        std::vector<TWordList*> lists;
        int def = -1;
        if (!g || !g->ChangeSuggestionLists(names, lists, def) || names.isEmpty())
            return;
        // Must come before the lists are replaced: the waiting deletions belong to a list of the
        // old set.
        CommitDeletions();
        m_req.Names = names;
        m_req.Lists = lists;
        m_req.DefIndex = def;
        m_changing = true;
        while (ListTabs->count() > 0)
            ListTabs->removeTab(0);
        for (const QString& n : names)
            ListTabs->addTab(n);
        TabState.assign(size_t(names.size()), 0);
        // An index outside the new names falls back to the first tab; with def = -1, tab 0 is
        // chosen.
        ListTabs->setCurrentIndex(def >= 0 && def < names.size() ? def : 0);
        DefTabIndex = ListTabs->currentIndex();
        m_changing = false;
        // Called directly, as the tab signal was muted. With false, new lists that have nothing
        // for the slot still keep their tabs.
        ShowMatches(false);
    });
    connect(OkBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);
    resize(320, 420);
    // Comes after the default size, so a stored size replaces it.
    GetSize(this, QStringLiteral("AutoFind"));
}

// The two steps have separate try blocks, so a failure to save the size does not stop the
// deletions from being written. Nothing may escape, because an exception leaving a destructor ends
// the program. Usually hideEvent has already committed and the second step returns at once.
TAutoFindDi::~TAutoFindDi()
{
    try {
        SaveSize(this, QStringLiteral("AutoFind"));
    } catch (const std::exception&) {
        // The window reopens where it was last saved.
    }
    try {
        CommitDeletions();
    } catch (...) {
        ReportException(std::current_exception());
    }
}

// Null when there is no tab or no list at its index; callers check for that before searching or
// changing anything.
TWordList* TAutoFindDi::TheList() const
{
    const int i = ListTabs->currentIndex();
    return i >= 0 && size_t(i) < m_req.Lists.size() ? m_req.Lists[size_t(i)] : nullptr;
}

// Empty when no row is current or the row lies beyond the list, as after hideEvent has cleared it.
QString TAutoFindDi::SelectedWord() const
{
    const QModelIndex i = MatchList->currentIndex();
    return i.isValid() && i.row() < MatchStringList.Count() ? MatchStringList.Word(i.row()) : QString();
}

// One run of the dialog. The same object can serve several runs, so results and tabs of the former
// one are cleared first. The first search is done before the window opens, so tabs without matches
// are gone when it appears.
TAutoFindDi::TResult TAutoFindDi::GetMatch(const TRequest& request)
{
    m_req = request;
    m_showScores = m_host.ShowScores();
    MatchList->setFont(WordListFont());
    StaticStr->setFont(WordListFont());
    CrossButton->setChecked(request.Cross);
    DoFindWord = false;
    FListsChanged = false;
    LastSel.clear();
    m_changing = true;
    while (ListTabs->count() > 0)
        ListTabs->removeTab(0);
    for (const QString& n : request.Names)
        ListTabs->addTab(n);
    TabState.assign(size_t(request.Names.size()), 0);
    ListTabs->setCurrentIndex(request.DefIndex >= 0 && request.DefIndex < request.Names.size() ? request.DefIndex : 0);
    DefTabIndex = ListTabs->currentIndex();
    m_changing = false;
    m_searchText = BlanksToQuestionMarks(request.Template);
    // Shows the pattern with its length, so a template of four cells ends in " (4)".
    StaticStr->setText(m_searchText + QStringLiteral(" (") + QString::number(request.Template.size())
                       + QLatin1Char(')'));
    ShowMatches(true);
    TResult r;
    const bool ok = ExecModal(*this) == QDialog::Accepted;
    // hideEvent runs before ExecModal returns and empties the rows, so the word must come from
    // LastSel; SelectedWord() would be empty here.
    if (ok)
        r.Word = LastSel;
    r.List = TheList();
    // Read after the window has closed, so it includes the deletions that hideEvent has just
    // written.
    r.ListsChanged = FListsChanged;
    r.DoFindWord = DoFindWord;
    r.SearchText = m_searchText;
    // Released only now, because the commit in hideEvent still needs the grid to stop its checker.
    m_req.Grid.reset();
    return r;
}

// Fills MatchStringList for the current tab. The rows are emptied before the list is checked, so a
// tab without a list shows nothing instead of the previous words.
void TAutoFindDi::FindMatches()
{
    MatchStringList.Clear();
    m_model->Reset();
    TWordList* list = TheList();
    if (!list)
        return;
    const TListUsageRec usage = m_host.ListUsages();
    const bool anyCrossing = std::any_of(m_req.Interlocks.begin(), m_req.Interlocks.end(),
                                         [](const TSlotInterlock& l) { return !l.Text.isEmpty(); });
    int best = -1;
    // The crossing search needs both the button down and at least one crossing slot with text;
    // otherwise the plain pattern search is used.
    if (!anyCrossing || !CrossButton->isChecked()) {
        PlainSlotSuggestions(*list, m_searchText, m_host.Vowels(), usage.MaxFoundWords, MatchStringList);
    } else {
        TIntersectRequest r;
        // The default tab's list goes along with the searched one; if that index has no list, the
        // searched list stands in for it.
        r.DefaultList = size_t(DefTabIndex) < m_req.Lists.size() ? m_req.Lists[size_t(DefTabIndex)] : list;
        r.Searched = list;
        r.Template = m_req.Template;
        r.Interlocks = m_req.Interlocks;
        r.MinScore = usage.MinFindWordScore;
        r.MaxFound = usage.MaxFoundWords;
        try {
            // Returns the row to select, or a negative number for none. When the search is
            // aborted, best stays -1 and the words already in the list are kept and shown.
            best = IntersectSlotSuggestions(r, MatchStringList);
        } catch (const EAbort&) {
        } catch (...) {
            // Reported, and this search ends with nothing.
            MatchStringList.Clear();
            ReportException(std::current_exception());
        }
    }
    // The reset drops the view's current row, so the best one can be selected only after it.
    m_model->Reset();
    if (best >= 0)
        MatchList->setCurrentIndex(m_model->index(best));
}

// Searches the current tab and brings the buttons, panel and preview into line. TabState goes from
// 0 to 1 when a tab is searched and to 2 when nothing was found. The modal flag marks the first
// search of a run, which also removes the tabs of lists without a match.
void TAutoFindDi::ShowMatches(bool modal)
{
    const int tab = ListTabs->currentIndex();
    if (tab >= 0 && size_t(tab) < TabState.size())
        TabState[size_t(tab)] = 1;
    HideAddPanel();
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        FindMatches();
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        MsgBox(e.Message(), QStringLiteral("Error"), MB_ICONERROR);
    }
    QGuiApplication::restoreOverrideCursor();
    if (MatchStringList.Count() == 0) {
        if (tab >= 0 && size_t(tab) < TabState.size())
            TabState[size_t(tab)] = 2;
        OkBtn->setEnabled(false);
        if (!m_req.Template.contains(QChar(kUnknownLetter))) {
            // A complete slot that no list word fits: offer its answer.
            EditingString.clear();
            // EditingString is emptied first because this text change runs UpdateAddBut, which
            // would otherwise caption the button for changing a word. The caption set next matters
            // too: AddButClick chooses its action by it.
            Edit1->setText(m_req.SolWd);
            AddBut->setText(QStringLiteral("Agregar palabra"));
            AddBut->setEnabled(true);
            ShowAddPanel();
        }
    } else {
        // FindMatches may already have selected the best row; only without one is the first row
        // taken.
        if (!MatchList->currentIndex().isValid())
            MatchList->setCurrentIndex(m_model->index(0));
        OkBtn->setEnabled(true);
    }
    // False keeps open the add panel that may just have been shown, while the grid's preview is
    // still refreshed.
    MatchListClick(false);
    if (!modal)
        return;
    // Lists with nothing for this slot lose their tab.
    m_changing = true;
    // Goes backwards so that a removal does not shift the tabs still to be checked: taking out tab
    // 2 leaves 0 and 1 in place. The current tab stays even when it found nothing.
    for (int i = ListTabs->count() - 1; i >= 0; --i) {
        if (i == ListTabs->currentIndex())
            continue;
        TWordList* other = size_t(i) < m_req.Lists.size() ? m_req.Lists[size_t(i)] : nullptr;
        bool has = false;
        try {
            if (other) {
                // Asks only whether the list has a match, without collecting words, as the answer
                // just decides about the tab.
                TWordFinder finder;
                finder.InitFinder(other, m_searchText, m_host.Vowels());
                has = finder.ListHasMatches(other, 1, lst::MaxLen, nullptr);
            }
        } catch (...) {
            has = true; // an unreadable list keeps its tab; searching it tells why
        }
        if (!has) {
            // The same index leaves the tabs, names, lists and states, or later lookups would pair
            // a tab with the wrong list. The current index is read again since it may have moved:
            // with tab 2 current, removing tab 0 makes it 1.
            ListTabs->removeTab(i);
            m_req.Names.removeAt(i);
            m_req.Lists.erase(m_req.Lists.begin() + i);
            TabState.erase(TabState.begin() + i);
            DefTabIndex = ListTabs->currentIndex();
        }
    }
    m_changing = false;
}

// Used after the first search, when the tab, the crossing button or a list has changed; it leaves
// the set of tabs as it is.
void TAutoFindDi::Research()
{
    ShowMatches(false);
}

// Sends the selected word to the grid as a preview, or null when there is none, so an earlier
// preview does not stay. byClick is true for a change of row and false after a search or deletion,
// where an open panel is left alone.
void TAutoFindDi::MatchListClick(bool byClick)
{
    if (byClick)
        HideAddPanel();
    // The grid can go away while the dialog still holds its handle, so Alive() is asked before it
    // is used.
    IWordFindGrid* g = m_req.Grid && m_req.Grid->Alive() ? m_req.Grid.get() : nullptr;
    if (!g)
        return;
    const QString w = SelectedWord();
    TWordList* list = TheList();
    if (w.isEmpty() || !list) {
        g->Preview(nullptr, true);
        return;
    }
    // The grid gets the form that UnPunctEquiv makes of the word, not the word as the list shows
    // it.
    const QStringList keys{list->UnPunctEquiv(w)};
    g->Preview(&keys, true);
}

// Records the change for GetMatch's result and stops the grid's checker. CommitDeletions and
// AddButClick call it before ChangeList, so the checker is told to stop before the list is
// rewritten.
void TAutoFindDi::SetListsChanged()
{
    FListsChanged = true;
    if (m_req.Grid && m_req.Grid->Alive())
        m_req.Grid->StopChecker();
}

// Takes the word off the view and queues it; the list itself is not written here. Deleting several
// words in a row therefore costs one rewrite.
void TAutoFindDi::DeletewordClick()
{
    const QModelIndex at = MatchList->currentIndex();
    TWordList* list = TheList();
    if (!at.isValid() || !list || at.row() >= MatchStringList.Count())
        return;
    // KillList holds words of one list only, so those waiting for another list are written before
    // this one takes over.
    if (list != LastKillWordList) {
        CommitDeletions();
        LastKillWordList = list;
    }
    const int row = at.row();
    KillList.Add(MatchStringList.Word(row) + kKillScore);
    MatchStringList.Items.erase(MatchStringList.Items.begin() + row);
    m_model->Reset();
    // The following word moves into the freed row and is selected. After deleting row 4 of five
    // rows, min(4, 3) selects row 3, the new last one.
    if (MatchStringList.Count() > 0)
        MatchList->setCurrentIndex(m_model->index(std::min(row, MatchStringList.Count() - 1)));
    OkBtn->setEnabled(MatchStringList.Count() > 0);
    MatchListClick(false);
}

// Writes the queued deletions. With nothing pending it returns at once, so it can be called before
// any step that changes lists. KillingWords stops a second entry while ChangeList is still at
// work, for example if the window hides meanwhile.
void TAutoFindDi::CommitDeletions()
{
    if (!LastKillWordList || KillingWords)
        return;
    SetListsChanged();
    KillingWords = true;
    // Clears the queue on every way out, by return or by exception. Words whose removal failed or
    // was cancelled are thus dropped from the queue and not tried again later.
    struct Done {
        TAutoFindDi& d;
        ~Done()
        {
            d.LastKillWordList = nullptr;
            d.KillList.Clear();
            d.KillingWords = false;
        }
    } done{*this};
    if (KillList.Count() == 0)
        return;
    try {
        LastKillWordList->ChangeList(nullptr, &KillList, true, false, true, false);
    } catch (const EAbort&) {
        // A read-only list kept, or cancelled: the words stay.
    } catch (const Exception& e) {
        MsgBox(e.Message(), QStringLiteral("Error"), MB_ICONERROR);
    }
}

// Opens the add panel on an existing word. Until something is edited the button deletes that word;
// the first edit turns it into a change through UpdateAddBut.
void TAutoFindDi::EditRow(int row)
{
    if (row < 0 || row >= MatchStringList.Count())
        return;
    // Must come before the panel is shown: a change of row runs MatchListClick, which hides the
    // panel and disables its button.
    MatchList->setCurrentIndex(m_model->index(row));
    EditingString = MatchStringList.Word(row);
    // Muted so that filling in the word does not count as an edit, which would caption the button
    // "Cambiar" at once.
    Edit1->blockSignals(true);
    Edit1->setText(EditingString);
    Edit1->blockSignals(false);
    SpinEdit1->blockSignals(true);
    try {
        // Keeps the score within the box's limits: 130 becomes 100 and -1 becomes 0. If it cannot
        // be read, the box keeps its former value and the panel still opens.
        if (TWordList* l = TheList())
            SpinEdit1->setValue(std::clamp(l->GetWordScore(EditingString), 0, 100));
    } catch (const Exception&) {
    }
    SpinEdit1->blockSignals(false);
    AddBut->setText(QStringLiteral("Eliminar"));
    AddBut->setEnabled(true);
    ShowAddPanel();
}

void TAutoFindDi::ShowAddPanel()
{
    Edit1->setFont(WordListFont());
    AddPan->show();
    Edit1->setFocus();
}

// Makes OkBtn the default again, so Enter inserts the selected word. EditingString is left alone
// because both places that open the panel set or clear it.
void TAutoFindDi::HideAddPanel()
{
    AddPan->hide();
    AddBut->setEnabled(false);
    OkBtn->setDefault(true);
}

// Runs on an edit of the word or the score. Text made only of separators and blanks does not
// enable the button. OkBtn stops being the default so that Enter does not go to it in mid-edit.
void TAutoFindDi::UpdateAddBut()
{
    AddBut->setEnabled(!StripWordSeparators(Edit1->text()).trimmed().isEmpty());
    if (!EditingString.isEmpty())
        AddBut->setText(QStringLiteral("Cambiar"));
    OkBtn->setDefault(false);
}

// The button's caption decides the action: "Eliminar" deletes the current row, "Cambiar" replaces
// EditingString, and anything else adds the word. Changing a caption elsewhere therefore means
// changing it here too.
void TAutoFindDi::AddButClick()
{
    TWordList* list = TheList();
    if (!list)
        return;
    const QString caption = AddBut->text();
    if (caption == QStringLiteral("Eliminar")) {
        DeletewordClick();
        HideAddPanel();
        return;
    }
    const QString word = Edit1->text().trimmed();
    if (StripWordSeparators(word).isEmpty())
        return;
    SetListsChanged();
    TScoredWordStringList addList;
    // The score is appended as one character: score 50 is code 50, the digit "2", so CASA is
    // stored as "CASA2".
    addList.Add(word + QChar(char16_t(SpinEdit1->value())));
    try {
        if (caption == QStringLiteral("Cambiar") && !EditingString.isEmpty()) {
            // Deletions waiting for another list are written first; those for this same list stay
            // queued and go out in the rewrite below.
            if (list != LastKillWordList) {
                CommitDeletions();
                LastKillWordList = list;
            }
            KillList.Add(EditingString + kKillScore);
            // The old word goes and the new one comes in one rewrite, so a
            // failure loses neither.
            TScoredWordStringList rem = KillList;
            // Emptied before the write, as rem now holds the words; a later CommitDeletions then
            // finds nothing pending and does not remove them a second time.
            KillList.Clear();
            LastKillWordList = nullptr;
            list->ChangeList(&addList, &rem, true, false, true, false);
        } else {
            // Deletions go first, so a word that was deleted and is now added again ends up in the
            // list.
            CommitDeletions();
            list->ChangeList(&addList, nullptr, true, false, true, false);
        }
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        MsgBox(e.Message(), QStringLiteral("Error"), MB_ICONERROR);
    }
    EditingString.clear();
    Research();
    // Comes last because the new search may have opened the panel again for a complete slot
    // without a match.
    HideAddPanel();
}

// Pending deletions are written before the dialog opens, so they cannot later take out a word
// added there. The current tab's name is handed over, or an empty one without a tab, and the
// search is repeated only if the dialog reports success.
void TAutoFindDi::Addto1Click()
{
    SetListsChanged();
    CommitDeletions();
    const int tab = ListTabs->currentIndex();
    if (DoAddWords(this, Edit1->text().trimmed(), {}, tab >= 0 ? m_req.Names.value(tab) : QString()))
        Research();
}

void TAutoFindDi::Removefrom1Click()
{
    // Written first, so the dialog works on lists that no longer hold the words already deleted
    // here.
    CommitDeletions();
    const int tab = ListTabs->currentIndex();
    if (DoRemoveWords(this, tab >= 0 ? m_req.Names.value(tab) : QString(), Edit1->text(), {})) {
        SetListsChanged();
        Research();
    }
}

// The selection is saved before the rows are cleared, since GetMatch reads it only after the
// window has closed. Errors from the last commit are reported here, because an exception must not
// pass through Qt's event handling.
void TAutoFindDi::hideEvent(QHideEvent* e)
{
    LastSel = SelectedWord();
    MatchStringList.Clear();
    m_model->Reset();
    try {
        CommitDeletions();
    } catch (...) {
        ReportException(std::current_exception());
    }
    QDialog::hideEvent(e);
}

} // namespace qlx
