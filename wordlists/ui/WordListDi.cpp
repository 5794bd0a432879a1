/*
 * Lets the user browse and edit one word list at a time. Choosing a row in TheLists runs
 * DoClearWords, which settles the pending edits of the old list, moves CurrentIndex and fills the
 * view again. ShowLetterWords (start letter or plain text) and ShowPatternMatches (pattern) fill
 * SortList, which the word view reads directly through TRows, so a change of SortList has to be
 * followed by a model update. Word edits change SortList in place and are noted in Pending; each
 * refill lays them over what was read, and SaveChanges writes them to the list. Small score
 * changes go to the list at once. Whatever leaves or replaces the shown list has to pass
 * CheckPendingChanges first.
 */
#include "wordlists/ui/WordListDi.h"

#include "base/CheckedFile.h"
#include "base/ui/Controls.h"
#include "base/Exceptions.h"
#include "base/LetterMaps.h"
#include "base/ui/HelpTopics.h"
#include "base/ui/ModalDialogs.h"
#include "base/ui/WindowProcs.h"
#include "platform/MsgBox.h"
#include "wordlists/PatternSearch.h"
#include "wordlists/WordList.h"
#include "wordlists/WordRowModel.h"
#include "wordlists/ui/SmallListDialogs.h"
#include "wordlists/ui/WordScoresDialogs.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QTemporaryDir>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace qlx {

namespace {

const QString kListsCaption = QStringLiteral("Listas de palabras");
// A list this long shows one start letter at a time in the keys of the view.
constexpr uint32_t kLetterPagedWords = 600000;

// Returns the pointer it was given with its static type, so a widget can be created, named and
// stored in one expression.
template <typename W> W* ManNamed(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// The busy cursor for the life of the guard.
struct TManBusy {
    // Qt keeps override cursors on a stack, so each push needs exactly one pop. The guard pops on
    // early returns and exceptions too, and copying is barred because a copy would pop twice.
    TManBusy() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TManBusy() { QApplication::restoreOverrideCursor(); }
    TManBusy(const TManBusy&) = delete;
    TManBusy& operator=(const TManBusy&) = delete;
};

// The score filter: its items are made when it opens.
class TScoreFilterBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    // Runs before the base class opens the popup, so the items are already in place when the popup
    // is laid out.
    std::function<void()> OnOpen;
    void showPopup() override
    {
        if (OnOpen)
            OnOpen();
        QComboBox::showPopup();
    }
};

// The word view: typing searches by the list's order, not row by row.
class TManWordsView : public TListView {
public:
    using TListView::TListView;
    // Receives the whole text typed so far, not just the last key.
    std::function<void(const QString&)> OnFind;
    void keyboardSearch(const QString& search) override
    {
        // Keys that follow each other within Qt's input interval build one prefix: "c" and then
        // quickly "a" searches "ca", while "a" after a pause searches "a" alone. The base method
        // is not called, since it would walk the rows.
        const qint64 now = QDateTime::currentMSecsSinceEpoch();
        if (now - m_lastSearch > QApplication::keyboardInputInterval())
            m_typed.clear();
        m_lastSearch = now;
        m_typed += search;
        if (OnFind)
            OnFind(m_typed);
    }

private:
    QString m_typed;
    qint64 m_lastSearch = 0;
};

// Plain decimal text. ScoreFilterChosen turns the same text back into a number and FillScoreFilter
// finds the old choice by it, so another format here would break both.
QString ScoreText(int score)
{
    return QString::number(score);
}

} // namespace

// ---------------------------------------------------------------- rows

// The view's rows are SortList's entries: nothing is copied per word.
class TWordListDi::TRows : public IWordRowSource {
public:
    // Keeps a reference, so this object must not be asked for rows once the window's members are
    // gone.
    explicit TRows(TWordListDi& di)
        : m_di(di)
    {
    }
    int RowCount() const override { return m_di.SortList.Count(); }
    QString Header(int column) const override
    {
        return column == 0 ? QStringLiteral("Palabra") : QStringLiteral("Puntaje");
    }
    // An entry is the word followed by one character whose code is the score. "casa" with a last
    // character of code 50 gives "casa" in column 0 and "50" in column 1. A row outside the list
    // gives empty text.
    QString Text(int row, int column) const override
    {
        if (row < 0 || row >= m_di.SortList.Count())
            return QString();
        // The text is made for the asked row alone.
        const QStringView e = m_di.SortList.View(row);
        if (e.size() < 2)
            return QString(); // an edit emptied it
        return column == 0 ? e.chopped(1).toString() : ScoreText(int(e.back().unicode()));
    }
    // Text that is no number becomes score 0 through toInt, and SetItemScore limits the value to 0
    // to 100. The score column reports success in each case; the word column passes on whether
    // WordEdited took the text.
    bool SetText(int row, int column, const QString& text) override
    {
        if (column == 1) {
            m_di.SetItemScore(row, text.toInt());
            return true;
        }
        return m_di.WordEdited(row, text);
    }

private:
    TWordListDi& m_di;
};

// ---------------------------------------------------------------- chooser

TStartLetChooser::TStartLetChooser(QWidget* parent)
    : QWidget(parent)
    , PickLets(65536, false)
{
    setCursor(Qt::PointingHandCursor);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Button);
    QFont f = WordListFont();
    f.setBold(true);
    setFont(f);
    // The size is not left to the layout: SetSFromPicks sets it anew whenever the letters change.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Leaves an empty chooser. A caller that sets flags in PickLets afterwards has to call
// SetSFromPicks again to make them visible.
void TStartLetChooser::SetNoLets()
{
    std::fill(PickLets.begin(), PickLets.end(), false);
    S.clear();
    SelLet = QChar();
    SetSFromPicks();
}

// PickLets holds one flag per UTF-16 code unit, and S lists the flagged ones in code order from
// the space upwards. The font is chosen by the number of letters before H is measured, because the
// row height depends on it. The chosen letter is dropped, so a caller that wants one calls Choose
// afterwards.
void TStartLetChooser::SetSFromPicks()
{
    S.clear();
    for (int c = 32; c < 65536; ++c)
        if (PickLets[size_t(c)])
            S += QChar(char16_t(c));
    QFont f = font();
    f.setPointSize(S.size() < 45 ? 9 : 8);
    setFont(f);
    H = std::max(1, fontMetrics().boundingRect(QStringLiteral("1")).height() + 2);
    SelLet = QChar();
    setFixedSize(sizeHint());
    update();
}

// Two columns, with the left one taking the odd letter: 27 letters need (27 + 1) / 2 = 14 rows.
// With no letters the height is still 1 pixel.
QSize TStartLetChooser::sizeHint() const
{
    const int rows = int((S.size() + 1) / 2);
    return {fontMetrics().horizontalAdvance(QStringLiteral("WW")) * 2 + 6, std::max(1, rows * H)};
}

// A letter that is not in S clears the choice. FOnSelLet is not called, so ShowLetterWords can
// mark its letter here without starting itself again.
void TStartLetChooser::Choose(QChar c)
{
    SelLet = S.contains(c) ? c : QChar();
    update();
}

// The left column holds the first half of S and the right column the rest. With 27 letters half is
// 14, so row 3 on the right is index 17, and row 13 on the right would be index 27, past the end,
// which gives a null letter.
QChar TStartLetChooser::LetterAt(const QPoint& p) const
{
    const int half = int((S.size() + 1) / 2);
    if (half == 0 || p.y() < 0 || H <= 0)
        return QChar();
    const int row = p.y() / H;
    if (row >= half)
        return QChar();
    const int index = p.x() < width() / 2 ? row : half + row;
    return index < S.size() ? S[index] : QChar();
}

void TStartLetChooser::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // The same split as in LetterAt. The two have to agree, or a click would pick another letter
    // than the one drawn under it.
    const int half = int((S.size() + 1) / 2);
    for (int i = 0; i < S.size(); ++i) {
        const int col = i < half ? 0 : 1;
        const int row = col == 0 ? i : i - half;
        // The middle of the letter's column: a quarter of the width on the left, three quarters on
        // the right. The rectangle below then spans half the widget.
        const int cx = col == 0 ? width() / 4 : width() * 3 / 4;
        p.setPen(S[i] == SelLet ? QColor(Qt::red) : palette().color(QPalette::ButtonText));
        const QRect r(cx - width() / 4, row * H, width() / 2, H);
        p.drawText(r, Qt::AlignCenter, QString(S[i]));
    }
}

void TStartLetChooser::mousePressEvent(QMouseEvent* e)
{
    const QChar c = LetterAt(e->position().toPoint());
    if (c.isNull())
        return;
    // A click on the chosen letter takes the choice back. SelLet is set before the callback,
    // because ShowLetterWords reads it.
    SelLet = c == SelLet ? QChar() : c;
    if (FOnSelLet)
        FOnSelLet();
    update();
}

// ---------------------------------------------------------------- window

TWordListDi::TWordListDi(QWidget* owner, IWordListManHost& host)
    : QDialog(owner)
    , Host(host)
{
    // TheLists stays empty here; SetLists fills it.
    setObjectName(QStringLiteral("WordListDi"));
    SetHelpContext(this, 100);
    setWindowTitle(QStringLiteral("Administrador de Lista de Palabras"));
    auto* top = new QVBoxLayout(this);
    auto* split = ManNamed(new QSplitter(Qt::Horizontal, this), "Splitter1");
    top->addWidget(split, 1);

    // Left: the lists.
    LeftPan = ManNamed(new QTabWidget(split), "LeftPan");
    ShowWholeTitles(LeftPan);
    LeftPan->setMinimumWidth(196);
    auto* mainTab = ManNamed(new QWidget(LeftPan), "MainListTab");
    MainListTab = mainTab;
    auto* left = new QVBoxLayout(mainTab);
    TheLists = ManNamed(new QListWidget(mainTab), "TheLists");
    // The row number is the index into Host.Lists(), as GetActiveList and SelectedList use it.
    // Sorting the rows would make them point at other lists.
    TheLists->setSortingEnabled(false);
    left->addWidget(TheLists, 1);
    CountText = ManNamed(new QLabel(mainTab), "CountText");
    left->addWidget(CountText);
    ListInfoBox = ManNamed(new QPlainTextEdit(mainTab), "ListInfoBox");
    ListInfoBox->setMaximumHeight(80);
    left->addWidget(ListInfoBox);
    ChangeInfoButton = ManNamed(new QPushButton(QStringLiteral("Camb&iar info"), mainTab), "ChangeInfoButton");
    // In a dialog an auto-default button can be pressed by Enter from another field, so this is
    // switched off here and for Cerrar.
    ChangeInfoButton->setAutoDefault(false);
    ChangeInfoButton->setEnabled(false);
    left->addWidget(ChangeInfoButton);
    LeftPan->addTab(mainTab, QStringLiteral("Listas principales"));

    // Right: filter row, then the start letters beside the words.
    RightPages = ManNamed(new QStackedWidget(split), "RightPages");
    auto* right = ManNamed(new QWidget(RightPages), "MainListViewTab");
    MainListViewTab = right;
    RightPages->addWidget(right);
    auto* rightLay = new QVBoxLayout(right);
    auto* filterRow = new QHBoxLayout;
    WordLab = ManNamed(new QLabel(QStringLiteral("Palabra"), right), "WordLab");
    Filter = ManNamed(new QLineEdit(right), "Filter");
    Filter->setFont(WordListFont());
    ScoreLab = ManNamed(new QLabel(QStringLiteral("Puntaje"), right), "ScoreLab");
    auto* scoreBox = new TScoreFilterBox(right);
    FilterScore = ManNamed(static_cast<QComboBox*>(scoreBox), "FilterScore");
    FilterScore->setFont(WordListFont());
    FilterScore->addItem(QStringLiteral("Todo"));
    FilterScore->setEnabled(false);
    filterRow->addWidget(WordLab);
    filterRow->addWidget(Filter, 1);
    filterRow->addWidget(ScoreLab);
    filterRow->addWidget(FilterScore);
    rightLay->addLayout(filterRow);
    auto* wordsRow = new QHBoxLayout;
    LetChooser = ManNamed(new TStartLetChooser(right), "LetChooser");
    LetChooser->FOnSelLet = [this] {
        // The filter is emptied so that its first letter does not compete with the clicked one in
        // ShowLetterWords. Its signals are blocked, or the change would start the timer and a
        // second load.
        Filter->blockSignals(true);
        Filter->clear();
        Filter->blockSignals(false);
        ShowLetterWords();
    };
    wordsRow->addWidget(LetChooser, 0, Qt::AlignTop);
    auto* view = new TManWordsView(right);
    TheWords = ManNamed(static_cast<TListView*>(view), "TheWords");
    // The model reads from m_rows and the view from the model, so they are made in this order and
    // the destructor takes the view away first.
    m_rows = std::make_unique<TRows>(*this);
    m_model = std::make_unique<TWordRowModel>(*m_rows);
    // An emptied word means removal in WordEdited, so empty text has to get that far.
    m_model->AcceptEmptyWords = true;
    TheWords->SetRows(m_model.get());
    TheWords->CanEditWord = true;
    TheWords->header()->hide();
    TheWords->setSelectionMode(QAbstractItemView::ExtendedSelection);
    TheWords->setSelectionBehavior(QAbstractItemView::SelectRows);
    TheWords->setFont(WordListFont());
    TheWords->setContextMenuPolicy(Qt::CustomContextMenu);
    TheWords->header()->setStretchLastSection(false);
    // The word column takes the spare width, while the score column keeps a measured one that
    // showEvent measures again.
    TheWords->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    TheWords->header()->setSectionResizeMode(1, QHeaderView::Fixed);
    TheWords->header()->resizeSection(1, TheWords->GetScoreColumnWidth());
    view->OnFind = [this](const QString& text) {
        ScrollToText(text);
    };
    wordsRow->addWidget(TheWords, 1);
    rightLay->addLayout(wordsRow, 1);
    split->addWidget(LeftPan);
    split->addWidget(RightPages);
    split->setStretchFactor(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    HelpBut = ManNamed(NewHelpButton(this), "HelpBut");
    buttons->addWidget(HelpBut);
    CloseBut = ManNamed(new QPushButton(QStringLiteral("Cerrar"), this), "CloseBut");
    CloseBut->setAutoDefault(false);
    buttons->addWidget(CloseBut);
    top->addLayout(buttons);

    Timer = ManNamed(new QTimer(this), "Timer");
    // Each change of the filter starts the 300 ms anew, so quick typing leads to one load after
    // the last key rather than one per letter.
    Timer->setInterval(300);
    Timer->setSingleShot(true);

    // The word popup.
    MatchesPopup = ManNamed(new QMenu(this), "MatchesPopup");
    // Makes a menu item and, when it has a key, adds the action to the word view as well. With the
    // shortcut context set here the key works while the view or a child of it has the focus, even
    // with the menu closed, and not while the user types in the filter.
    const auto item = [this](QMenu* menu, const char* name, const QString& caption, const QKeySequence& key = {}) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        if (!key.isEmpty()) {
            a->setShortcut(key);
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            TheWords->addAction(a);
        }
        return a;
    };
    ChangeScoresAct = item(MatchesPopup, "ChangeScoresAct", QStringLiteral("Cambiar puntajes..."));
    ChangeAllScoresAct
        = item(MatchesPopup, "ChangeAllScoresAct", QStringLiteral("Cambiar todas las puntuaciones listadas..."));
    ChangeScoreInAct = item(MatchesPopup, "ChangeScoreInAct", QStringLiteral("Cambiar puntuación en..."));
    MatchesPopup->addSeparator();
    DeleteAllAct = item(MatchesPopup, "DeleteAllAct", QStringLiteral("Eliminar todas las palabras listadas"));
    MatchesPopup->addSeparator();
    // The index in CaseActs is the kind handed to ChangeWordCase, not the place in the menu: title
    // case is kind 4 but stands third. Moving a menu item must not change its index.
    CaseActs[0]
        = item(MatchesPopup, "CapitalizeAct", QStringLiteral("Capitalizar"), QKeySequence(QStringLiteral("Ctrl+U")));
    CaseActs[1] = item(MatchesPopup, "InitialCapsAct", QStringLiteral("Mayúscula iniciales"),
                       QKeySequence(QStringLiteral("Ctrl+I")));
    CaseActs[4] = item(MatchesPopup, "TitleCaseAct", QStringLiteral("Mayúsculas en título"),
                       QKeySequence(QStringLiteral("Ctrl+T")));
    CaseActs[2]
        = item(MatchesPopup, "UpperCaseAct", QStringLiteral("Mayúsucula"), QKeySequence(QStringLiteral("Ctrl+P")));
    CaseActs[3]
        = item(MatchesPopup, "LowerCaseAct", QStringLiteral("Minúsculas"), QKeySequence(QStringLiteral("Ctrl+L")));
    for (int kind = 0; kind < 5; ++kind)
        connect(CaseActs[size_t(kind)], &QAction::triggered, this, [this, kind] { ChangeCaseClick(kind); });
    PunctMenu = ManNamed(MatchesPopup->addMenu(QStringLiteral("Alternar puntuación")), "PunctMenu");
    // The last number of each row is the kind that TogglePunctClick passes to ToggleDecoration.
    // The captions are narrow literals with accents, which is why they go through fromUtf8 below.
    const struct {
        const char* name;
        const char* caption;
        int kind;
    } puncts[] = {{"QuotesAct", "Comillas", 0},
                  {"SmartQuotesAct", "Comillas inteligentes", -1},
                  {"QuestionAct", "Signo de interrogación", 1},
                  {"ExclamationAct", "Exclamación", 2},
                  {"EllipsisAct", "Elípsis", 3}};
    for (const auto& p : puncts) {
        QAction* a = item(PunctMenu, p.name, QString::fromUtf8(p.caption));
        const int kind = p.kind;
        connect(a, &QAction::triggered, this, [this, kind] { TogglePunctClick(kind); });
    }
    MatchesPopup->addSeparator();
    CopyWordAct = item(MatchesPopup, "CopyWordAct", QStringLiteral("Copiar palabra"));
    CopyWordsAct = item(MatchesPopup, "CopyWordsAct", QStringLiteral("Copiar palabras"));
    CopyScoredAct = item(MatchesPopup, "CopyScoredAct", QStringLiteral("Copiar palabras con puntuaciones"));
    LookupSep = MatchesPopup->addSeparator();
    LookupAct = item(MatchesPopup, "LookupAct", QStringLiteral("Vantrel..."), QKeySequence(QStringLiteral("Ctrl+W")));
    connect(ChangeScoresAct, &QAction::triggered, this, &TWordListDi::ChangeScoresClick);
    connect(ChangeAllScoresAct, &QAction::triggered, this, &TWordListDi::ChangeAllScoresClick);
    connect(ChangeScoreInAct, &QAction::triggered, this, &TWordListDi::ChangeScoreInClick);
    connect(DeleteAllAct, &QAction::triggered, this, &TWordListDi::DeleteAllClick);
    connect(CopyWordAct, &QAction::triggered, this, &TWordListDi::CopyWordClick);
    connect(CopyWordsAct, &QAction::triggered, this, [this] { CopyWordsClick(false); });
    connect(CopyScoredAct, &QAction::triggered, this, [this] { CopyWordsClick(true); });
    connect(LookupAct, &QAction::triggered, this, &TWordListDi::LookupClick);
    connect(MatchesPopup, &QMenu::aboutToShow, this, &TWordListDi::UpdatePopup);
    connect(TheWords, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { MatchesPopup->popup(TheWords->viewport()->mapToGlobal(p)); });
    // Shortcuts work without the menu being opened, so the enabled state has to follow the
    // selection and not just aboutToShow. The connection comes after SetRows because a view gets a
    // new selection model along with a new model.
    connect(TheWords->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TWordListDi::UpdatePopup);

    connect(TheLists, &QListWidget::currentRowChanged, this, [this](int) { DoClearWords(); });
    // Typing enables the button. DoClearWords blocks this signal while it fills the box, so
    // showing a list does not count as an edit.
    connect(ListInfoBox, &QPlainTextEdit::textChanged, this, [this] { ChangeInfoButton->setEnabled(SelectedList()); });
    connect(ChangeInfoButton, &QPushButton::clicked, this, [this] {
        TWordList* l = SelectedList();
        if (!l)
            return;
        try {
            // The note is cut to 256 UTF-16 units. The button is disabled after SaveInfo has
            // returned, so when saving throws it stays enabled and the user can try again.
            l->ListInfo = ListInfoBox->toPlainText().left(256);
            l->SaveInfo();
            ChangeInfoButton->setEnabled(false);
        } catch (const EAbort&) {
        } catch (const Exception& e) {
            MsgBoxWnd(this, e.Message(), kListsCaption, MB_ICONERROR);
        }
    });
    connect(Filter, &QLineEdit::textChanged, this, [this] {
        if (GetActiveList())
            Timer->start();
    });
    // A pattern is not searched while it is being typed: it waits for Enter, and StringWasPattern
    // tells the next ShowLetterWords that the filter held one. Plain text loads or scrolls as soon
    // as the timer fires.
    connect(Timer, &QTimer::timeout, this, [this] {
        if (IsSearchPattern(Filter->text()))
            StringWasPattern = true;
        else
            ShowLetterWords();
    });
    scoreBox->OnOpen = [this] {
        FillScoreFilter();
    };
    // QComboBox emits activated for the user's choices and not for setCurrentIndex, so resetting
    // the box in code does not run the filter again.
    connect(FilterScore, &QComboBox::activated, this, &TWordListDi::ScoreFilterChosen);
    connect(CloseBut, &QPushButton::clicked, this, &TWordListDi::reject);

    // Keys for the words and the filter are caught ahead of the widgets. For the lists the
    // viewport is watched, because an item view gets its mouse events there.
    Filter->installEventFilter(this);
    TheWords->installEventFilter(this);
    TheLists->viewport()->installEventFilter(this);
    setAcceptDrops(true);
    BuildThemePage();
    // The list pane is never narrower than its two tabs' whole titles.
    LeftPan->setMinimumWidth(std::max(LeftPan->minimumWidth(), LeftPan->minimumSizeHint().width()));
    BuildMenus(top);
    resize(760, 520);
    // Comes after the default size above, so that a stored size can take its place. The destructor
    // stores it under the same name.
    GetSize(this, QStringLiteral("ListMan"), QString(), LeftPan);
    UpdatePopup();
}

// An exception that leaves a destructor ends the program, hence the catch. The view is deleted by
// hand because m_model and m_rows are destroyed as members before QWidget deletes the remaining
// children.
TWordListDi::~TWordListDi()
{
    try {
        SaveSize(this, QStringLiteral("ListMan"), LeftPan);
    } catch (const std::exception&) {
        // The window reopens where it was last saved.
    }
    // The view goes before the rows it shows.
    delete TheWords;
}

// Has to run after Host.Lists() has changed, since rows and lists are matched by index. Signals
// are blocked while the rows are replaced, or each change of the current row would run
// DoClearWords on a half-filled box.
void TWordListDi::SetLists()
{
    TheLists->blockSignals(true);
    TheLists->clear();
    const TWordListNameList& lists = Host.Lists();
    for (int i = 0; i < lists.Count(); ++i)
        TheLists->addItem(lists.Name(i));
    TheLists->setCurrentRow(-1);
    TheLists->blockSignals(false);
    // Word edits still pending are dropped without a question, because CurrentIndex may no longer
    // mean the list they belong to. A caller that wants them kept calls CheckPendingChanges
    // beforehand, as DropFile does.
    Pending.Clear();
    CurrentIndex = -1;
    DoClearWords();
    ThemeLists->blockSignals(true);
    ThemeLists->clear();
    ThemeLists->addItems(Host.ReadThemeLists());
    ThemeLists->setCurrentRow(-1);
    ThemeLists->blockSignals(false);
    CurrentTheme = -1;
    ThemeClearClick();
}

// The list whose words are shown, by CurrentIndex; null when none is. It can differ from
// SelectedList, which follows the highlighted row: between a click on another name and the end of
// DoClearWords, edits still belong to this one.
TWordList* TWordListDi::GetActiveList() const
{
    const TWordListNameList& lists = Host.Lists();
    return CurrentIndex >= 0 && CurrentIndex < lists.Count() ? lists.GetList(CurrentIndex) : nullptr;
}

// The list of the highlighted row, or null when no row is current (row -1).
TWordList* TWordListDi::SelectedList() const
{
    const int i = TheLists->currentRow();
    const TWordListNameList& lists = Host.Lists();
    return i >= 0 && i < lists.Count() ? lists.GetList(i) : nullptr;
}

QString TWordListDi::ActiveName() const
{
    const TWordListNameList& lists = Host.Lists();
    return CurrentIndex >= 0 && CurrentIndex < lists.Count() ? lists.Name(CurrentIndex) : QString();
}

// ---------------------------------------------------------------- pending edits

bool TWordListDi::CheckPendingChanges(bool allowCancel)
{
    // True means the caller may go on, with the word edits saved or given up; false means the user
    // cancelled or saving failed. Word edits are settled first, then those of the theme page,
    // whose answer becomes the result. With allowCancel false the box offers yes and no only.
    if (!Pending.Any())
        return CheckThemeChanges(allowCancel);
    const int r = MsgBoxWnd(this, QStringLiteral("¿Desea guardar los cambios a %1?").arg(ActiveName()),
                            QStringLiteral("Confirmar"), (allowCancel ? MB_YESNOCANCEL : MB_YESNO) | MB_ICONQUESTION);
    if (r == IDCANCEL)
        return false;
    // An answer other than yes and cancel gives the edits up for good.
    if (r != IDYES) {
        Pending.Clear();
        return CheckThemeChanges(allowCancel);
    }
    try {
        SaveChanges();
    } catch (const EAbort&) {
        return false;
    } catch (const Exception& e) {
        // The edits stay pending: nothing typed is lost.
        MsgBoxWnd(this, e.Message(), kListsCaption, MB_ICONERROR);
        return false;
    }
    return CheckThemeChanges(allowCancel);
}

// Does nothing without a list or edits. Exceptions go to the caller, and Pending is cleared only
// after ChangeList has returned, so a failed save keeps the edits for another try. QueryModify
// comes first: if it throws, neither the kept words nor the edits have been touched.
void TWordListDi::SaveChanges()
{
    TWordList* l = GetActiveList();
    if (!l || !Pending.Any())
        return;
    l->QueryModify();
    m_loaded.clear(); // the file changes within the moment it was read
    const TScoredWordStringList add = Pending.Adding;
    const TScoredWordStringList rem = Pending.Removing;
    l->ChangeList(&add, &rem, true, false, true, false);
    Pending.Clear();
}

// ---------------------------------------------------------------- filling the view

TWordListDi::TListStamp TWordListDi::StampOf(TWordList* list)
{
    // Two equal stamps are taken to mean that the file has not changed since its words were read.
    // It compares name, time, size and word count, not contents, so code that writes to a list
    // also clears m_loaded itself.
    const QFileInfo f(list->FileName);
    return TListStamp{list->FileName, f.lastModified(), f.size(), list->NumWords};
}

// The selection goes first, since its rows refer to the old entries. The model is not told here,
// so the caller follows with RefreshView once SortList is filled.
void TWordListDi::NewSortList()
{
    TheWords->clearSelection();
    SortList = TScoredEquivEntries();
    SortList.TheList = GetActiveList();
}

void TWordListDi::RefreshView()
{
    m_model->Reload();
}

// Ascending row order whatever order the user selected in, so copied words come out in the order
// of the view.
std::vector<int> TWordListDi::SelectedRows() const
{
    std::vector<int> rows = TheWords->SelectedRows();
    std::sort(rows.begin(), rows.end());
    return rows;
}

// The number of words the current score choice covers. No chosen score means the whole list; with
// 40 and 50 chosen and tallies of 120 and 30 it is 150. The tallies are those counted when the
// score filter was last opened.
int TWordListDi::WordsInScope() const
{
    if (SelectedScore.none())
        return NewNum;
    int n = 0;
    for (int s = 0; s <= 100; ++s)
        if (SelectedScore[size_t(s)])
            n += ScoreTally[size_t(s)];
    return n;
}

void TWordListDi::DoClearWords()
{
    // On refusal the old list stays with its view and edits, and CurrentIndex has not moved yet.
    if (!CheckPendingChanges(true)) {
        // A click on another name selects that name after this returns: the
        // shown list is marked again once the click has been handled.
        const auto markShown = [this] {
            // With its signals on, setting the row back would call DoClearWords again and repeat
            // the question.
            TheLists->blockSignals(true);
            TheLists->setCurrentRow(CurrentIndex, QItemSelectionModel::ClearAndSelect);
            TheLists->blockSignals(false);
        };
        markShown();
        QTimer::singleShot(0, this, markShown);
        return;
    }
    Pending.Clear();
    // A load still waiting was meant for the old list.
    Timer->stop();
    // Moves only now: the question and the save above need the old index to find the list that the
    // edits belong to.
    CurrentIndex = TheLists->currentRow();
    // Nothing of the old list's view follows into the new one.
    TheWords->selectionModel()->clearCurrentIndex();
    NewSortList();
    SelectedScore.reset();
    // Otherwise the next ShowLetterWords could take the old list's rows for words already loaded.
    LastLoad = TLetterLoadState();
    FilterScore->clear();
    FilterScore->addItem(QStringLiteral("Todo"));
    LetChooser->SetNoLets();
    TWordList* l = GetActiveList();
    ListInfoBox->blockSignals(true);
    if (!l) {
        NewNum = 0;
        CountText->clear();
        ListInfoBox->clear();
    } else {
        NewNum = int(l->NumWords);
        ShowWordCount();
        ListInfoBox->setPlainText(l->ListInfo);
        // The flag is set at the mapped letter, so letters the list treats as equal share one
        // place: if "a" and "A" both map to "A", the chooser shows "A" once. Mapped values 0 and 1
        // are left out, just as ShowLetterWords ignores them for the filter text.
        for (int c = 32; c < 65536; ++c) {
            const char16_t v = l->WideEquivLetMap[size_t(c)];
            if (v > 1 && l->HasStartLet(QChar(char16_t(c))))
                LetChooser->PickLets[v] = true;
        }
        LetChooser->SetSFromPicks();
    }
    ListInfoBox->blockSignals(false);
    FilterScore->setEnabled(l);
    ChangeInfoButton->setEnabled(false);
    RefreshView();
    if (!l)
        return;
    // The filter text survives a change of list. An empty filter or a pattern is shown at once,
    // while plain text goes through the timer like typed text.
    if (Filter->text().isEmpty())
        ShowLetterWords();
    else if (IsSearchPattern(Filter->text()))
        ShowPatternMatches();
    else
        Timer->start();
}

// Searches the pattern through the list without regard to a start letter, so the chooser's mark is
// taken off, then merges the result with the unsaved edits and sorts it.
void TWordListDi::ShowPatternMatches()
{
    Timer->stop();
    TWordList* l = GetActiveList();
    if (!l)
        return;
    LetChooser->Choose(QChar());
    NewSortList();
    TManBusy busy;
    TFoundWords found;
    // Unsaved additions are handed to the search too, so a word just typed in can match before it
    // is in the list.
    const QStringList adds = Pending.Adding.AsArray();
    TScoreSet scores;
    for (int s = 0; s <= 100; ++s)
        scores[size_t(s)] = SelectedScore[size_t(s)];
    // When the search stops early or fails, the matches already in found are still merged and
    // shown.
    try {
        FindPatternWords(l, Filter->text().trimmed(), found, false, 0, scores, &adds, Host.Vowels(), lst::MaxLen, 1);
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        MsgBoxWnd(this, e.Message(), kListsCaption, MB_ICONERROR);
    }
    // A pending addition stands in for the list's entry of the same word;
    // a pending removal hides it.
    QSet<QString> addedWords, addedEntries, removedWords;
    // Words are kept without and with their score to tell the versions apart. If the list holds
    // "casa" with 40 and the edit gives it 60, the 40 entry is dropped because its word is in
    // addedWords, and the 60 entry passes because it is in addedEntries.
    for (int i = 0; i < Pending.Adding.Count(); ++i) {
        addedWords.insert(EntryWord(Pending.Adding[i]));
        addedEntries.insert(Pending.Adding[i]);
    }
    for (int i = 0; i < Pending.Removing.Count(); ++i)
        removedWords.insert(EntryWord(Pending.Removing[i]));
    // The same entry can turn up from the list and again from the additions; this shows it once.
    QSet<QString> shownAdditions;
    for (int i = 0; i < found.Count(); ++i) {
        const QString& e = found.Word(i);
        const QString w = EntryWord(e);
        if (addedEntries.contains(e)) {
            if (!shownAdditions.contains(e))
                SortList.AddWord(e);
            shownAdditions.insert(e);
            continue;
        }
        if (addedWords.contains(w) || removedWords.contains(w))
            continue;
        SortList.AddWord(e);
    }
    // ScrollToText looks words up by the list's order, so the merged entries have to be sorted
    // first.
    SortList.Sort();
    RefreshView();
    if (SortList.Count() > 0)
        TheWords->scrollToTop();
}

// Picks the start letter to show, loads its words if they are not there yet, lays the unsaved
// edits over them and scrolls to the filter text. A locked list is left as it is.
void TWordListDi::ShowLetterWords()
{
    Timer->stop();
    TWordList* l = GetActiveList();
    if (!l || l->IsLocked())
        return;
    const QString text = Filter->text();
    QChar filterLet;
    if (!text.isEmpty()) {
        // The filter's first letter is mapped as the list maps it, so it can be compared with the
        // chooser's letters. Values 0 and 1 count as no letter.
        const QChar v = l->GetEquivChar(text[0]);
        if (v.unicode() > 1)
            filterLet = v;
    }
    // The filter's letter, the chosen letter, the first letter the list has and the number of
    // words in scope decide together. A null result means words of every start letter.
    const QChar letter = LetterToLoad(filterLet, LetChooser->SelLet,
                                      LetChooser->S.isEmpty() ? QChar() : LetChooser->S[0], WordsInScope());
    LetChooser->Choose(letter);
    // Going on from "cas" to "casa" stays within one letter and one choice of scores, so nothing
    // is read again and the view just scrolls.
    if (NeedsLetterReload(LastLoad, SortList.Count() == 0, letter, SelectedScore, StringWasPattern)) {
        NewSortList();
        TManBusy busy;
        TScoreSet scores;
        for (int s = 0; s <= 100; ++s)
            scores[size_t(s)] = SelectedScore[size_t(s)];
        // The words of the list as last read, while its file is unchanged:
        // a list selected again shows at once.
        const TListStamp stamp = StampOf(l);
        // List, stamp, letter and scores all have to match. What is kept is the text as read from
        // the list, without pending edits, because those are laid over SortList further down,
        // after the copy was stored.
        const auto kept = std::find_if(m_loaded.begin(), m_loaded.end(), [&](const TLoadedWords& w) {
            return w.List == l && w.Stamp == stamp && w.Letter == letter && w.Scores == SelectedScore;
        });
        if (kept != m_loaded.end()) {
            SortList = kept->Words;
        } else {
            // An older copy of this list, with another letter, other scores or an outdated stamp,
            // is dropped, so a list takes up one place at most.
            std::erase_if(m_loaded, [l](const TLoadedWords& w) { return w.List == l; });
            try {
                // Room for the words at their usual length: the text
                // grows once or not at all.
                const int words = int(std::min<uint32_t>(l->NumWords, kLetterPagedWords));
                // Twelve characters per word: 50,000 words reserve 600,000 characters. The cap of
                // 600,000 words keeps the reservation at 7,200,000 for longer lists, which are
                // shown by letter.
                SortList.Reserve(words, qsizetype(words) * 12);
                l->GetAllListEquiv(SortList, letter, scores);
                // The two lists shown last are kept (going back and forth
                // between two lists is the common case).
                if (m_loaded.size() >= 2)
                    m_loaded.erase(m_loaded.begin());
                // Reached only when the read went through, so words from a read that threw are
                // never kept for later.
                m_loaded.push_back(TLoadedWords{l, stamp, letter, SelectedScore, SortList});
            } catch (const EAbort&) {
            } catch (const Exception& e) {
                MsgBoxWnd(this, e.Message(), kListsCaption, MB_ICONERROR);
            }
        }
        if (Pending.Any()) {
            // With no letter chosen every entry passes. Otherwise the entry needs a character
            // before its score, and its mapped first letter has to be the one shown.
            const auto startsWith = [&](const QString& e) {
                return letter.isNull() || (e.size() > 1 && l->GetEquivChar(e[0]) == letter);
            };
            QSet<QString> addedWords, removedWords;
            for (int i = 0; i < Pending.Adding.Count(); ++i)
                addedWords.insert(EntryWord(Pending.Adding[i]));
            for (int i = 0; i < Pending.Removing.Count(); ++i)
                removedWords.insert(EntryWord(Pending.Removing[i]));
            // Entries whose word has a pending edit are left out by word, whatever their score,
            // and the additions that fit the letter and the chosen scores are put in. An entry
            // that is both removed and added again therefore shows in its new form.
            TScoredEquivEntries shown;
            shown.TheList = l;
            for (int i = 0; i < SortList.Count(); ++i) {
                const QStringView e = SortList.View(i);
                const QString w = e.chopped(1).toString();
                if (!addedWords.contains(w) && !removedWords.contains(w))
                    shown.AddWord(e);
            }
            for (int i = 0; i < Pending.Adding.Count(); ++i) {
                const QString& e = Pending.Adding[i];
                // The score is limited to 100 because it is used as an index into the set of
                // scores 0 to 100.
                if (startsWith(e) && (SelectedScore.none() || SelectedScore[size_t(std::min(EntryScore(e), 100))]))
                    shown.AddWord(e);
            }
            shown.Sort();
            SortList = std::move(shown);
        }
        LastLoad.Loaded = true;
        LastLoad.Letter = letter;
        LastLoad.Scores = SelectedScore;
    }
    RefreshView();
    // The filter text decides where to scroll, then the letter, and with neither the empty text
    // leads to the start of the list.
    ScrollToText(text.isEmpty() ? (letter.isNull() ? QString() : QString(letter)) : text);
    StringWasPattern = false;
    LetChooser->update();
}

// Moves to the first entry that fits the text and selects it. Enter, the filter timer, typing in
// the view and each load by letter end up here.
void TWordListDi::ScrollToText(const QString& text)
{
    TWordList* l = GetActiveList();
    if (!l || SortList.Count() == 0)
        return;
    // Entries end in a score character, so the search key needs one as well. Find's yes or no is
    // not looked at: its index is used either way, since the text is often just the start of a
    // word.
    const QString key = text + QChar(char16_t(1));
    int index = 0;
    SortList.Find(key, index);
    try {
        // Steps back over entries that compare as equal, so the first of them goes to the top and
        // not one from the middle.
        while (index > 0 && l->CompareEquiv(SortList[index - 1], key, 1) == 0)
            --index;
    } catch (const Exception&) {
    }
    // Text that sorts after the last entry can give an index equal to the count: with 10 entries,
    // 10 becomes 9.
    index = std::clamp(index, 0, SortList.Count() - 1);
    const QModelIndex at = m_model->index(index, 0);
    TheWords->scrollTo(at, QAbstractItemView::PositionAtTop);
    // A selection of two or more rows is left alone, so scrolling does not destroy what the user
    // has gathered.
    if (TheWords->SelectedRows().size() <= 1) {
        TheWords->setCurrentIndex(at);
        TheWords->selectionModel()->select(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
}

void TWordListDi::ShowWordCount()
{
    CountText->setText(QString::number(NewNum) + QStringLiteral(" Palabras"));
}

// Runs each time the score box opens, so it offers the scores in use at that moment. The tally
// stays in ScoreTally, where WordsInScope and the "..." choice read it.
void TWordListDi::FillScoreFilter()
{
    TWordList* l = GetActiveList();
    if (!l)
        return;
    ScoreTally.fill(0);
    try {
        std::array<int, 51> counts{};
        l->GetScoreTally(ScoreTally, counts);
    } catch (const Exception& e) {
        MsgBoxWnd(this, e.Message(), kListsCaption, MB_ICONERROR);
    }
    // Unsaved additions are counted as well, so a score just given can be chosen before it is
    // saved.
    for (int i = 0; i < Pending.Adding.Count(); ++i)
        ++ScoreTally[size_t(std::min(EntryScore(Pending.Adding[i]), 100))];
    const QString current = FilterScore->currentText();
    FilterScore->blockSignals(true);
    FilterScore->clear();
    FilterScore->addItem(QStringLiteral("Todo"));
    FilterScore->addItem(QStringLiteral("..."));
    for (int s = 0; s <= 100; ++s)
        if (ScoreTally[size_t(s)] > 0)
            FilterScore->addItem(ScoreText(s));
    FilterScore->setCurrentIndex(std::max(0, FilterScore->findText(current)));
    FilterScore->blockSignals(false);
}

void TWordListDi::ScoreFilterChosen(int item)
{
    SelectedScore.reset();
    const QString text = FilterScore->itemText(item);
    if (text == QStringLiteral("...")) {
        TScorePopupDi d(this, TheWords);
        for (int s = 0; s <= 100; ++s)
            if (ScoreTally[size_t(s)] > 0)
                d.ScoreNums->addItem(ScoreText(s));
        if (ExecModal(d) == QDialog::Accepted)
            for (const QListWidgetItem* i : d.ScoreNums->selectedItems())
                SelectedScore.set(size_t(std::clamp(i->text().toInt(), 0, 100)));
        if (SelectedScore.none())
            FilterScore->setCurrentIndex(0);
    } else if (text != QStringLiteral("Todo")) {
        SelectedScore.set(size_t(std::clamp(text.toInt(), 0, 100)));
    }
    // The view is emptied before the size is judged, so the rows of the previous choice do not
    // stay under the new one.
    NewSortList();
    RefreshView();
    // Words are loaded only when there are fewer than kMaxWordsShown in scope, or when a letter or
    // filter text narrows them. Otherwise the view stays empty until the user chooses a letter.
    if (WordsInScope() <= kMaxWordsShown - 1 || !LetChooser->SelLet.isNull() || !Filter->text().isEmpty()) {
        if (IsSearchPattern(Filter->text()))
            ShowPatternMatches();
        else
            ShowLetterWords();
    }
}

// ---------------------------------------------------------------- scores

void TWordListDi::ReplaceEntry(int row, const QString& entry)
{
    // The entry is put back at the same row without sorting, so row numbers a caller is still
    // working through remain valid. The view repaints the two cells of that row.
    SortList.Put(row, entry);
    emit m_model->dataChanged(m_model->index(row, 0), m_model->index(row, 1));
}

// Writes one score straight into the list instead of waiting for a save. If that throws, the
// method returns before ReplaceEntry and the row keeps its old score.
void TWordListDi::SetItemScore(int row, int score)
{
    m_loaded.clear(); // a score written in place may leave the file's time as it was
    TWordList* l = GetActiveList();
    if (!l || row < 0 || row >= SortList.Count())
        return;
    const QString old = SortList[row];
    if (old.size() < 2)
        return;
    const QString now = ScoredEntry(EntryWord(old), std::clamp(score, 0, 100));
    // An entry that is itself an unsaved addition is changed within Pending. The second test asks
    // for the very same text and score, not just a place that IndexOf found.
    const int a = Pending.Adding.IndexOf(old);
    if (a >= 0 && Pending.Adding[a] == old) {
        Pending.MarkAdded(now);
    } else {
        try {
            l->QueryModify();
            // When ChangeWordScore answers false, the new score becomes a pending addition, so it
            // still reaches the list at the next save.
            if (!l->ChangeWordScore(EntryWord(old), EntryScore(now)))
                Pending.MarkAdded(now);
        } catch (const EAbort&) {
            return;
        } catch (const Exception& e) {
            MsgBoxWnd(this, e.Message(), kListsCaption, MB_ICONERROR);
            return;
        }
    }
    ReplaceEntry(row, now);
}

// Up to kImmediateScoreEdits rows are written one by one through SetItemScore; a larger selection
// becomes pending edits that are saved together. A relative change stops at the ends: 95 with +10
// gives 100, and 5 with -25 gives 0.
void TWordListDi::ChangeSelectedScores(int value, bool relative)
{
    const std::vector<int> rows = SelectedRows();
    TManBusy busy;
    const bool pending = int(rows.size()) > kImmediateScoreEdits;
    for (int row : rows) {
        const QString old = SortList[row];
        if (old.size() < 2)
            continue;
        const int score = relative ? std::clamp(EntryScore(old) + value, 0, 100) : std::clamp(value, 0, 100);
        if (!pending) {
            SetItemScore(row, score);
            continue;
        }
        const QString now = ScoredEntry(EntryWord(old), score);
        // The removal names the entry with its old score, so it has to use the text from before
        // the Put below.
        Pending.MarkRemoved(old);
        SortList.Put(row, now);
        Pending.MarkAdded(now);
    }
    // One signal for the whole view instead of one per row, since many rows have changed.
    if (pending && SortList.Count() > 0)
        emit m_model->dataChanged(m_model->index(0, 0), m_model->index(SortList.Count() - 1, 1));
}

void TWordListDi::ChangeScoresClick()
{
    TWdScoreDi d(this);
    if (ExecModal(d) == QDialog::Accepted)
        ChangeSelectedScores(d.Score->value(), false);
}

// Gives one score to the rows listed at present, which may be a single letter or the matches of a
// filter rather than the whole list, and saves at once. SaveChanges writes everything in Pending,
// so earlier unsaved edits go along.
void TWordListDi::ChangeAllScoresClick()
{
    if (SortList.Count() == 0)
        return;
    TWdScoreDi d(this);
    if (ExecModal(d) != QDialog::Accepted)
        return;
    const int score = std::clamp(d.Score->value(), 0, 100);
    for (int row = 0; row < SortList.Count(); ++row) {
        const QString old = SortList[row];
        if (old.size() < 2)
            continue;
        const QString now = ScoredEntry(EntryWord(old), score);
        SortList.Put(row, now);
        Pending.MarkAdded(now);
    }
    // If saving fails, the rows show the new score and the edits stay in Pending, so
    // CheckPendingChanges asks about them later.
    try {
        SaveChanges();
    } catch (const EAbort&) {
    } catch (const Exception& e) {
        MsgBoxWnd(this, e.Message(), kListsCaption, MB_ICONERROR);
    }
    emit m_model->dataChanged(m_model->index(0, 0), m_model->index(SortList.Count() - 1, 1));
}

void TWordListDi::ChangeScoreInClick()
{
    // The dialog works on the lists themselves, so edits are settled before it opens. The question
    // has no cancel here.
    if (!CheckPendingChanges(false))
        return;
    std::vector<TListChoice> lists;
    const TWordListNameList& names = Host.Lists();
    // In the order of Host.Lists(), so CurrentIndex also fits the rows of the dialog below.
    for (int i = 0; i < names.Count(); ++i)
        lists.push_back({names.Name(i), names.GetList(i)});
    const std::vector<int> rows = SelectedRows();
    {
        TWordScoresEditDi d(this, lists, nullptr);
        for (int row : rows)
            if (SortList[row].size() > 1)
                d.AddRow(EntryWord(SortList[row]), nullptr);
        if (CurrentIndex >= 0 && CurrentIndex < d.WordLists->count()) {
            d.WordLists->setCurrentRow(CurrentIndex);
            d.WordListsClick(CurrentIndex);
        }
        if (rows.size() == 1 && d.Model->rowCount() == 1)
            d.TheWords->setCurrentIndex(d.Model->index(0, 0));
        ExecModal(d);
    }
    // The dialog can change the list on show, so the view is built anew from the list. The dialog
    // has been destroyed by the end of the block above.
    LastLoad = TLetterLoadState();
    DoClearWords();
}

// ---------------------------------------------------------------- words

bool TWordListDi::WordEdited(int row, const QString& typed)
{
    // Returns true when the entry was changed. Text that equals the old word after trimming is no
    // edit, and the row keeps its score through an edit of its word.
    TWordList* l = GetActiveList();
    if (!l || row < 0 || row >= SortList.Count())
        return false;
    const QString old = SortList[row];
    const QString text = typed.trimmed();
    if (old.size() > 1 && text == EntryWord(old))
        return false;
    // A row whose word was emptied holds just its score character. Typing a word there later picks
    // that score up again: a lone character of code 50 plus "casa" gives "casa" with 50. An entry
    // with no character at all counts as score 0.
    const QChar score = old.isEmpty() ? QChar(char16_t(0)) : old.back();
    if (!text.isEmpty()) {
        QByteArray encoded;
        // Checked before anything is marked, so refused text leaves both Pending and the row as
        // they were.
        if (!l->Encode(text, encoded)) {
            // The list cannot hold the new text: the old word stays.
            MsgBoxWnd(this,
                      QStringLiteral("La lista de palabras \"%1\" no puede guardar \"%2\": tiene letras que su "
                                     "conjunto de caracteres no incluye. La palabra queda como estaba.")
                          .arg(ActiveName(), text),
                      kListsCaption, MB_ICONWARNING);
            return false;
        }
    }
    Pending.MarkRemoved(old);
    if (text.isEmpty()) {
        // The row stays, blank, with its score. Deleting it here would shift the rows below it
        // during an edit.
        SortList.Put(row, QString(score));
    } else {
        const QString now = text + score;
        Pending.MarkAdded(now);
        SortList.Put(row, now);
    }
    return true;
}

// Works for exactly one selected row. The removal is pending until the next save, but NewNum goes
// down at once so the count on screen matches.
void TWordListDi::DeleteSelectedWord()
{
    const std::vector<int> rows = SelectedRows();
    if (rows.size() != 1)
        return;
    const int row = rows.front();
    const QString old = SortList[row];
    Pending.MarkRemoved(old);
    --NewNum;
    // Cleared before the entry goes, because the selected row number will mean another word
    // afterwards.
    TheWords->clearSelection();
    SortList.Delete(row);
    RefreshView();
    ShowWordCount();
    if (SortList.Count() > 0) {
        // The next word moves up into the same row and is selected, so Delete can be pressed
        // repeatedly. After deleting row 9 of 10, nine entries remain and row 8 is selected.
        const QModelIndex at = m_model->index(std::min(row, SortList.Count() - 1), 0);
        TheWords->setCurrentIndex(at);
        TheWords->selectionModel()->select(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // Another entry of the same word (an edit may have made one anywhere)
    // keeps it in the list.
    if (old.size() < 2)
        return;
    const QStringView word = QStringView(old).chopped(1);
    // Row by row, because edits put words back in place without sorting and a lookup by order
    // could miss them. The scores are not compared, just the words.
    for (int i = 0; i < SortList.Count(); ++i) {
        const QStringView e = SortList.View(i);
        if (e.size() == old.size() && e.chopped(1) == word) {
            Pending.MarkAdded(old);
            break;
        }
    }
}

// Removes the rows listed at present, not the whole list unless all of it is shown, and saves at
// once together with other pending edits. If saving fails the view stays and the removals remain
// in Pending.
void TWordListDi::DeleteAllClick()
{
    TWordList* l = GetActiveList();
    if (!l || SortList.Count() == 0)
        return;
    if (MsgBoxWnd(this, QStringLiteral("¿Eliminar todas las %1 palabras listadas?").arg(SortList.Count()),
                  kListsCaption, MB_OKCANCEL | MB_ICONQUESTION)
        != IDOK)
        return;
    for (int i = 0; i < SortList.Count(); ++i)
        Pending.MarkRemoved(SortList[i]);
    try {
        SaveChanges();
    } catch (const EAbort&) {
        return;
    } catch (const Exception& e) {
        MsgBoxWnd(this, e.Message(), kListsCaption, MB_ICONERROR);
        return;
    }
    NewSortList();
    RefreshView();
    // Taken from the list after the save, so it replaces the running count that DeleteSelectedWord
    // keeps.
    NewNum = int(l->NumWords);
    ShowWordCount();
}

// Shared by the case and punctuation commands. The function gets the entry with its score
// character and returns the new entry, or empty text to leave the row alone. Rows whose result is
// unchanged, or has letters the list cannot encode, are skipped without a message.
void TWordListDi::ReplaceSelectedEntries(const std::function<QString(const QString&)>& change)
{
    TWordList* l = GetActiveList();
    if (!l)
        return;
    for (int row : SelectedRows()) {
        const QString old = SortList[row];
        if (old.size() < 2)
            continue;
        const QString now = change(old);
        QByteArray encoded;
        if (now.isEmpty() || now == old || !l->Encode(EntryWord(now), encoded))
            continue;
        Pending.MarkRemoved(old);
        Pending.MarkAdded(now);
        // Replaced in place, so the remaining numbers from SelectedRows still point at the right
        // rows.
        ReplaceEntry(row, now);
    }
}

void TWordListDi::ChangeCaseClick(int kind)
{
    ReplaceSelectedEntries([kind](const QString& old) { return ChangeWordCase(old, kind, 1); });
}

void TWordListDi::TogglePunctClick(int kind)
{
    ReplaceSelectedEntries([kind](const QString& old) {
        // The score character is taken off first and put back after, so a closing mark lands
        // behind the last letter and not behind the score.
        const QString word = ToggleDecoration(EntryWord(old), kind);
        return word.isEmpty() ? QString() : word + old.back();
    });
}

// Two or more selected rows are taken alone; with none or one, everything listed is taken. A line
// is the word, or with scores "casa;50". Emptied rows are left out.
QStringList TWordListDi::GetWordLines(bool withScores) const
{
    std::vector<int> rows = SelectedRows();
    if (rows.size() < 2) {
        rows.clear();
        for (int i = 0; i < SortList.Count(); ++i)
            rows.push_back(i);
    }
    QStringList lines;
    for (int row : rows) {
        const QString& e = SortList[row];
        if (e.size() < 2)
            continue;
        lines << (withScores ? EntryWord(e) + u';' + ScoreText(EntryScore(e)) : EntryWord(e));
    }
    return lines;
}

void TWordListDi::CopyWordClick()
{
    // Uses the current row rather than the selection, and does nothing for a row that an edit has
    // emptied.
    const QModelIndex i = TheWords->currentIndex();
    if (i.isValid() && i.row() < SortList.Count() && SortList[i.row()].size() > 1)
        QApplication::clipboard()->setText(EntryWord(SortList[i.row()]));
}

void TWordListDi::CopyWordsClick(bool withScores)
{
    QApplication::clipboard()->setText(GetWordLines(withScores).join(u'\n').trimmed());
}

void TWordListDi::LookupClick()
{
    const QModelIndex i = TheWords->currentIndex();
    if (Host.CanLookup() && i.isValid() && i.row() < SortList.Count() && SortList[i.row()].size() > 1)
        Host.Lookup(EntryWord(SortList[i.row()]));
}

// Adapts the commands to the number of selected rows: with two or more the selection can be
// rescored, otherwise the commands for everything listed appear instead. It also governs the
// shortcuts, since a disabled or hidden action does not answer to its key.
void TWordListDi::UpdatePopup()
{
    const int selected = int(TheWords->SelectedRows().size());
    const bool shown = SortList.Count() > 0;
    ChangeScoresAct->setVisible(selected > 1);
    ChangeAllScoresAct->setVisible(selected < 2);
    ChangeAllScoresAct->setEnabled(shown);
    ChangeScoreInAct->setEnabled(selected > 0);
    DeleteAllAct->setVisible(selected < 2);
    DeleteAllAct->setEnabled(shown);
    for (QAction* a : CaseActs)
        a->setEnabled(selected > 0);
    PunctMenu->setEnabled(selected > 0);
    for (QAction* a : PunctMenu->actions())
        a->setEnabled(selected > 0);
    CopyWordAct->setVisible(selected == 1);
    CopyWordsAct->setEnabled(shown);
    CopyScoredAct->setEnabled(shown);
    const bool lookup = selected > 0 && Host.CanLookup();
    LookupSep->setVisible(lookup);
    LookupAct->setVisible(lookup);
    LookupAct->setEnabled(lookup);
}

// ---------------------------------------------------------------- keys

bool TWordListDi::WordKey(QKeyEvent* e)
{
    // Returns true when the key has been dealt with; false lets the view handle it, including its
    // own search by typing. The time of the previous key is fetched and replaced in one step, so
    // each key press counts towards the pause measured below.
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 last = std::exchange(m_lastKeyDown, now);
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int key = e->key();
    if ((key == Qt::Key_Left || key == Qt::Key_Right) && (mods & Qt::ShiftModifier)) {
        int step = 1;
        // Ctrl with Alt is tested before either alone, or it would be taken for plain Ctrl. Shift
        // alone moves the score by 1, with Alt by 10, with Ctrl and Alt by 20 and with Ctrl by 25.
        if ((mods & Qt::ControlModifier) && (mods & Qt::AltModifier))
            step = 20;
        else if (mods & Qt::ControlModifier)
            step = 25;
        else if (mods & Qt::AltModifier)
            step = 10;
        ChangeSelectedScores(key == Qt::Key_Left ? -step : step, true);
        return true;
    }
    const std::vector<int> rows = SelectedRows();
    // Consumed even when several rows are selected, in which case nothing is deleted.
    if (key == Qt::Key_Delete && mods == Qt::NoModifier) {
        if (rows.size() == 1)
            DeleteSelectedWord();
        return true;
    }
    if (!rows.empty()
        && ((key == Qt::Key_C && mods == Qt::ControlModifier)
            || (key == Qt::Key_Insert && mods == Qt::ControlModifier))) {
        if (rows.size() == 1)
            CopyWordClick();
        else
            CopyWordsClick(false);
        return true;
    }
    // What follows turns from one start letter to the next, which is for lists of 600,000 words or
    // more. For shorter lists, for patterns and for keys with modifiers the view does its usual
    // work.
    TWordList* l = GetActiveList();
    if (!l || l->NumWords < kLetterPagedWords || IsSearchPattern(Filter->text()) || mods != Qt::NoModifier)
        return false;
    const QString& lets = LetChooser->S;
    // -1 when no letter is chosen, which rules out both arrow cases below.
    const int at = int(lets.indexOf(LetChooser->SelLet));
    const int current = TheWords->currentIndex().row();
    // Changes to another start letter. The filter is emptied with its signals blocked so that its
    // text does not decide the letter, and the letter is chosen before ShowLetterWords, which
    // reads it from the chooser.
    const auto pick = [&](QChar c, bool last) {
        LetChooser->Choose(c);
        Filter->blockSignals(true);
        Filter->clear();
        Filter->blockSignals(false);
        ShowLetterWords();
        if (SortList.Count() == 0)
            return;
        const QModelIndex i = m_model->index(last ? SortList.Count() - 1 : 0, 0);
        TheWords->setCurrentIndex(i);
        TheWords->selectionModel()->select(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        TheWords->scrollTo(i);
    };
    // Down on the last word of one letter goes to the first word of the next; Up on the first word
    // goes to the last word of the letter before. The first and last letters have no neighbour
    // there, so the key goes to the view.
    if (key == Qt::Key_Down && current == SortList.Count() - 1 && at >= 0 && at + 1 < lets.size()) {
        pick(lets[at + 1], false);
        return true;
    }
    if (key == Qt::Key_Up && current == 0 && at > 0) {
        pick(lets[at - 1], true);
        return true;
    }
    const QString typed = e->text();
    // A letter typed after more than a second of quiet starts a new word and switches to its start
    // letter. A quicker one belongs to the word being typed and goes on to the view's search.
    if (typed.size() == 1 && now - last > 1000) {
        const QChar v = l->GetEquivChar(typed[0]);
        if (lets.contains(v) && v != LetChooser->SelLet) {
            pick(v, false);
            return true;
        }
    }
    return false;
}

bool TWordListDi::eventFilter(QObject* o, QEvent* e)
{
    // The answer of WordKey is passed on as it is: true keeps the key from the view, false lets it
    // through.
    if (o == TheWords && e->type() == QEvent::KeyPress)
        return WordKey(static_cast<QKeyEvent*>(e));
    if (o == Filter && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Enter acts without waiting for the timer, and it is the key that runs a pattern. It is
        // consumed, so the dialog does not treat it as its own Enter.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (IsSearchPattern(Filter->text()))
                ShowPatternMatches();
            else
                ShowLetterWords();
            return true;
        }
    }
    if (o == TheLists->viewport()) {
        if (e->type() == QEvent::MouseButtonPress) {
            // The press is remembered and passed on, so a plain click still selects the list.
            m_dragStart = static_cast<QMouseEvent*>(e)->position().toPoint();
        } else if (e->type() == QEvent::MouseMove) {
            auto* m = static_cast<QMouseEvent*>(e);
            if ((m->buttons() & Qt::LeftButton)
                && (m->position().toPoint() - m_dragStart).manhattanLength() >= QApplication::startDragDistance()) {
                StartDrag();
                return true;
            }
        }
    }
    return QDialog::eventFilter(o, e);
}

// ---------------------------------------------------------------- drag and drop

void TWordListDi::StartDrag()
{
    // Looked up at the point of the press, not where the pointer is now, since it may already be
    // over another name.
    QListWidgetItem* item = TheLists->itemAt(m_dragStart);
    const int row = item ? TheLists->row(item) : -1;
    const TWordListNameList& lists = Host.Lists();
    if (row < 0 || row >= lists.Count() || !lists.GetList(row))
        return;
    const QString file = lists.GetList(row)->FileName;
    if (!QFileInfo::exists(file))
        return;
    // The drag object takes over the data, and Qt deletes the drag when it is done. Only copying
    // is offered, so the receiver is not asked to move the list's file away.
    auto* drag = new QDrag(this);
    auto* data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(file)});
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction, Qt::CopyAction);
}

void TWordListDi::dragEnterEvent(QDragEnterEvent* e)
{
    // The file type is not tested here. DropFile does that after the drop, where it can tell the
    // user which files are accepted.
    const QList<QUrl> urls = e->mimeData()->urls();
    if (!urls.isEmpty() && urls.front().isLocalFile())
        e->acceptProposedAction();
}

void TWordListDi::dropEvent(QDropEvent* e)
{
    const QList<QUrl> urls = e->mimeData()->urls();
    // Only files of this computer are taken, and only the first of them.
    if (urls.isEmpty() || !urls.front().isLocalFile())
        return;
    e->acceptProposedAction();
    DropFile(urls.front().toLocalFile());
}

// Takes a dropped file in as a list: it settles pending edits, checks type and name, asks before
// replacing, has the text encoding confirmed when needed, writes the list and shows it. Each
// refusal returns before PlaceDroppedList has been called.
void TWordListDi::DropFile(const QString& path)
{
    activateWindow();
    raise();
    if (!CheckPendingChanges(false))
        return;
    const QFileInfo fi(path);
    const QString ext = fi.suffix().toLower();
    if (ext != QStringLiteral("lst") && ext != QStringLiteral("txt")) {
        MsgBoxWnd(this,
                  QStringLiteral("Solo puedes soltar archivos de texto plano (.txt) y archivos de lista de palabras "
                                 "del Quorlex (.lst)."),
                  kListsCaption, MB_ICONERROR);
        return;
    }
    const QFileInfo folder(Host.ListDir());
    // A list file from the list folder would be both source and target, so it is left alone.
    if (ext == QStringLiteral("lst") && fi.absoluteDir() == QDir(folder.absoluteFilePath()))
        return;
    // Everything up to the last dot: "mis.palabras.txt" gives "mis.palabras". The name is checked
    // before it becomes part of the target path.
    const QString name = fi.completeBaseName();
    if (!IsPlainListName(name)) {
        MsgBoxWnd(this, QStringLiteral("\"%1\" no sirve como nombre de una lista de palabras.").arg(name),
                  kListsCaption, MB_ICONERROR);
        return;
    }
    TWordListNameList& lists = Host.Lists();
    const int existing = lists.IndexOf(name);
    if (existing >= 0
        && MsgBoxWnd(this,
                     QStringLiteral("Ya existe una lista de palabras llamada %1. ¿Desea reemplazarla, eliminando el "
                                    "archivo actual?")
                         .arg(name),
                     kListsCaption, MB_OKCANCEL | MB_ICONQUESTION)
            != IDOK)
        return;
    // Null when the name is new. After LoadWordLists below the lists are asked for again by name,
    // and this pointer is no longer used.
    TWordList* old = existing >= 0 ? lists.GetList(existing) : nullptr;
    const QString target = QDir(Host.ListDir()).filePath(name + QStringLiteral(".lst"));
    // Eight-bit text says nothing of its code page: the user sees the words
    // in the one chosen, before anything is written, and the list is made
    // from them as shown (a UTF-8 copy of the program's own).
    QString source = path;
    // Lives to the end of the method, because PlaceDroppedList reads the converted copy from it.
    // The folder is deleted with this object.
    QTemporaryDir copyDir;
    if (ext == QStringLiteral("txt") && NeedsCodePage(path)) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            MsgBoxWnd(
                this,
                QStringLiteral("No se puede abrir el archivo (%1).\n%2").arg(SpanishReason(file.errorString()), path),
                kListsCaption, MB_ICONERROR);
            return;
        }
        const QByteArray bytes = file.readAll();
        // The guess is just where the dialog starts; the code page the user accepts is the one
        // used for decoding. The converted copy keeps the file name of the original.
        TCodePageDi ask(this, bytes, GuessCodePage(bytes));
        if (ExecModal(ask) != QDialog::Accepted)
            return;
        source = copyDir.filePath(fi.fileName());
        try {
            SaveTextFile(source, TEncoding::FromCodePage(ask.CodePage()).Decode(bytes), TEncoding::Utf8());
        } catch (const Exception& e) {
            MsgBoxWnd(this, e.Message(), kListsCaption, MB_ICONERROR);
            return;
        }
    }
    TTextImportReport report;
    std::optional<QString> separator;
    // The first pass has no separator and lets PlaceDroppedList find it. If that throws
    // EUnknownSeparator, the user names one and the import runs again. Success leaves by the
    // break, and other failures return.
    while (true) {
        try {
            TManBusy busy;
            report = PlaceDroppedList(source, target, old, separator);
            break;
        } catch (const EAbort&) {
            return;
        } catch (const EUnknownSeparator& e) {
            // Nothing was written: the user says what separates the scores.
            TDropSeparatorDi ask(this, e.Message(), e.Preview);
            if (ExecModal(ask) != QDialog::Accepted)
                return;
            separator = ask.Separator();
        } catch (const Exception& e) {
            MsgBoxWnd(this, e.Message(), kListsCaption, MB_ICONERROR);
            return;
        }
    }
    // The lists are loaded again before SetLists, which copies the names from Host.Lists().
    // SetLists leaves no row chosen, so the new list is then looked up by name.
    Host.LoadWordLists(true);
    LeftPan->setCurrentWidget(MainListTab);
    SetLists();
    const int now = Host.Lists().IndexOf(name);
    if (now >= 0)
        TheLists->setCurrentRow(now); // shows it
    // The list stands, but the user hears of every line it did not take as written.
    const QString warning = TextImportWarning(report);
    if (!warning.isEmpty())
        MsgBoxWnd(this, warning, kListsCaption, MB_ICONWARNING);
}

// ---------------------------------------------------------------- window life

void TWordListDi::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Opening counts as a key press, so a letter typed within the first second is treated as part
    // of a search and does not switch the start letter.
    m_lastKeyDown = QDateTime::currentMSecsSinceEpoch();
    // Measured again now that the window is being shown, as the width set in the constructor may
    // no longer fit.
    TheWords->header()->resizeSection(1, TheWords->GetScoreColumnWidth());
}

void TWordListDi::reject()
{
    // Cerrar, Esc and the title bar: pending edits are settled first.
    if (!CheckPendingChanges(true))
        return;
    QDialog::reject();
}

} // namespace qlx
