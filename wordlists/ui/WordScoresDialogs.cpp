/*
 * Collects and applies score changes for a set of words, and shows those words with their scores
 * in the open word lists. ChangePuzWordScores runs the rescoring dialog and passes its choices and
 * chosen lists on to ApplyPuzWdScores. The editor keeps its state in Edit, which the row model and
 * the list column display: handlers change Edit first, then tell the model and copy the scores
 * into the list items. Its own bulk change goes through ChangePuzWordScores too. In both dialogs a
 * row of the list widget is an index into a vector filled in the same order, so neither may be
 * sorted or filtered alone.
 */
#include "wordlists/ui/WordScoresDialogs.h"
#include "base/ui/ModalDialogs.h"

#include "base/ui/WindowProcs.h"
#include "base/Exceptions.h"
#include "wordlists/WordList.h"
#include "wordlists/ui/ListView.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace qlx {

namespace {

template <typename W> W* Named(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// The range has to come before the value, because setValue clamps to the current range: a new spin
// box spans 0 to 99, so a start of -1 would turn into 0.
QSpinBox* SpinBox(const char* name, int lo, int hi, int value, QWidget* parent)
{
    auto* s = Named(new QSpinBox(parent), name);
    s->setRange(lo, hi);
    s->setValue(value);
    return s;
}

// Holds a list item's score for the shown word; a negative number means the list has no score for
// it.
constexpr int kScoreRole = Qt::UserRole + 1;

// The lists of the editor: the name, and when one word is shown its score
// there at the right; lists without the word in grey.
class TListScoreDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Set by the editor according to whether Edit.ShownWord is filled. While false, no score is
    // drawn and no name is greyed.
    bool OneWord = false;

    // Paints the whole item without the base class, so background, selection colours and text all
    // have to be handled here.
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& pal = option.palette;
        // The view uses one painter for many items; without save and restore the pen would leak
        // into the next one.
        p->save();
        p->fillRect(option.rect, pal.color(selected ? QPalette::Highlight : QPalette::Base));
        const int score = index.data(kScoreRole).toInt();
        QColor text = pal.color(selected ? QPalette::HighlightedText : QPalette::Text);
        // A selected row keeps the highlight text colour even without the word, as disabled grey
        // could be hard to read on the highlight.
        if (OneWord && score < 0 && !selected)
            text = pal.color(QPalette::Disabled, QPalette::Text);
        p->setPen(text);
        const QFontMetrics fm(option.font);
        // The score column starts where "100" still fits, plus one and a quarter scroll bar
        // widths. In a row 200 wide, with "100" taking 21 and a scroll bar 16, that is 200 - 21 -
        // 16 * 5 / 4 = 159. Multiplying before dividing keeps the quarter in whole numbers.
        const int scoreOffset = option.rect.width() - fm.horizontalAdvance(QStringLiteral("100"))
            - qApp->style()->pixelMetric(QStyle::PM_ScrollBarExtent) * 5 / 4;
        const QRect nameRect(option.rect.left() + 2, option.rect.top(), scoreOffset - 2, option.rect.height());
        // Long names are cut with an ellipsis at the width before the score column, so they cannot
        // run into the number.
        p->drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter,
                    fm.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight, nameRect.width()));
        if (OneWord && score >= 0)
            p->drawText(QRect(option.rect.left() + scoreOffset, option.rect.top(), option.rect.width() - scoreOffset,
                              option.rect.height()),
                        Qt::AlignLeft | Qt::AlignVCenter, QString::number(score));
        p->restore();
    }
};

} // namespace

// ---------------------------------------------------------------- rescoring

TPuzWdScChangeDi::TPuzWdScChangeDi(QWidget* owner, const std::vector<TListChoice>& lists, bool withPuzzle)
    : QDialog(owner)
    , m_lists(lists)
{
    setObjectName(QStringLiteral("PuzWdScChangeDi"));
    setWindowTitle(QStringLiteral("Cambiar puntuaciones de palabras"));
    Lists = Named(new QListWidget(this), "Lists");
    Lists->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Row i must stay m_lists[i]: ChosenLists and the preselection in ChangePuzWordScores both go
    // by position.
    for (const TListChoice& c : lists)
        Lists->addItem(c.Name);
    ByBut = Named(new QRadioButton(QStringLiteral("Cam&biar puntajes por:"), this), "ByBut");
    ByBut->setChecked(true);
    SpinEdit1 = SpinBox("SpinEdit1", -100, 100, -1, this);
    // Both radio buttons have the dialog as parent, which makes them exclusive with no button
    // group; moving one into another container would break that.
    ToBut = Named(new QRadioButton(QStringLiteral("Cambiar pun&tajes a"), this), "ToBut");
    SpinEdit2 = SpinBox("SpinEdit2", 1, 100, 50, this);
    AddBut = Named(new QCheckBox(QStringLiteral("A&gregar palabras que no estén en la lista"), this), "AddBut");
    AddLabel = Named(new QLabel(QStringLiteral("&Con cuenta de"), this), "AddLabel");
    AddSc = SpinBox("AddSc", 1, 100, 50, this);
    AddLabel->setBuddy(AddSc);
    Equiv = Named(new QCheckBox(QStringLiteral("Todas las palabras &equivalentes"), this), "Equiv");
    Forms = Named(new QCheckBox(withPuzzle ? QStringLiteral("&Formato de palabra desde rompecabezas")
                                           : QStringLiteral("Usar nuevos formatos de palabras"),
                                this),
                  "Forms");
    Upper = Named(new QCheckBox(QStringLiteral("Agregar may/min sin formato"), this), "Upper");
    OKBtn = Named(new QPushButton(QStringLiteral("OK"), this), "OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = Named(new QPushButton(QStringLiteral("Cancelar"), this), "CancelBtn");

    auto* v = new QVBoxLayout(this);
    auto* listLabel = new QLabel(QStringLiteral("&Listas de palabra a cambiar:"), this);
    listLabel->setBuddy(Lists);
    v->addWidget(listLabel);
    v->addWidget(Lists);
    auto* by = new QHBoxLayout;
    by->addWidget(ByBut);
    by->addWidget(SpinEdit1);
    v->addLayout(by);
    auto* to = new QHBoxLayout;
    to->addWidget(ToBut);
    to->addWidget(SpinEdit2);
    v->addLayout(to);
    v->addWidget(AddBut);
    auto* add = new QHBoxLayout;
    add->addSpacing(20);
    add->addWidget(AddLabel);
    add->addWidget(AddSc);
    v->addLayout(add);
    v->addWidget(Equiv);
    v->addWidget(Forms);
    v->addWidget(Upper);
    auto* b = new QHBoxLayout;
    b->addStretch();
    b->addWidget(OKBtn);
    b->addWidget(CancelBtn);
    v->addLayout(b);

    // These are the buttons whose state switches other controls, so Forms and Upper are not among
    // them.
    for (QAbstractButton* btn : std::initializer_list<QAbstractButton*>{ByBut, ToBut, AddBut, Equiv})
        connect(btn, &QAbstractButton::toggled, this, &TPuzWdScChangeDi::UpdateEnabling);
    connect(Lists, &QListWidget::itemSelectionChanged, this, &TPuzWdScChangeDi::UpdateEnabling);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // The connections report later changes alone, so the first state is set by hand; with no list
    // selected, OK starts disabled.
    UpdateEnabling();
    GetSize(this, QStringLiteral("AddPuzWds"));
}

TPuzWdScChangeDi::~TPuzWdScChangeDi()
{
    // An exception leaving a destructor would end the program, so a failed save of the size is
    // dropped.
    try {
        SaveSize(this, QStringLiteral("AddPuzWds"));
    } catch (const std::exception&) {
        // The dialog reopens where it was last saved.
    }
}

// Works out the whole state from the controls as they are now, so it can serve several signals and
// be called in any order.
void TPuzWdScChangeDi::UpdateEnabling()
{
    SpinEdit1->setEnabled(ByBut->isChecked());
    SpinEdit2->setEnabled(ToBut->isChecked());
    AddLabel->setEnabled(AddBut->isChecked());
    AddSc->setEnabled(AddBut->isChecked());
    Forms->setEnabled(Equiv->isChecked());
    OKBtn->setEnabled(!Lists->selectedItems().isEmpty());
}

// Disabled controls are read as well: Forms can come back true while Equiv is false, and both
// amounts are filled in whichever radio button is set. ToBut, AddBut and Equiv tell which of them
// the user had open.
TPuzWdScChange TPuzWdScChangeDi::Choices() const
{
    TPuzWdScChange c;
    c.ToBut = ToBut->isChecked();
    c.ChangeBy = SpinEdit1->value();
    c.SetTo = SpinEdit2->value();
    c.AddBut = AddBut->isChecked();
    c.AddSc = AddSc->value();
    c.Equiv = Equiv->isChecked();
    c.Forms = Forms->isChecked();
    c.Upper = Upper->isChecked();
    return c;
}

// Follows list order, not the order of clicking, and leaves out entries whose List is null. The
// result can therefore be empty although OK was enabled.
std::vector<TWordList*> TPuzWdScChangeDi::ChosenLists() const
{
    std::vector<TWordList*> out;
    for (int i = 0; i < Lists->count(); ++i)
        if (Lists->item(i)->isSelected() && m_lists[size_t(i)].List)
            out.push_back(m_lists[size_t(i)].List);
    return out;
}

// False means the user cancelled the dialog and nothing was applied. The puzzle may be null; it
// then supplies no list to preselect, and Forms gets its other caption.
bool ChangePuzWordScores(QWidget* owner, IScorePuzzle* puzzle, const QString& listName, const QStringList& words)
{
    const std::vector<TListChoice> lists = OpenWordLists();
    TPuzWdScChangeDi di(owner, lists, puzzle != nullptr);
    QString want = listName;
    // The caller's list name comes first, then the puzzle's last fill list, then its default list.
    if (want.isEmpty() && puzzle) {
        want = puzzle->LastFillList();
        if (want.isEmpty())
            want = puzzle->DefaultList();
    }
    // Marks at most one list, the first whose name matches without regard to case. With no match
    // nothing is selected, and OK waits for the user.
    for (size_t k = 0; k < lists.size(); ++k)
        if (!want.isEmpty() && lists[k].Name.compare(want, Qt::CaseInsensitive) == 0) {
            di.Lists->item(int(k))->setSelected(true);
            break;
        }
    if (ExecModal(di) != QDialog::Accepted)
        return false;
    const TPuzWdScChange c = di.Choices();
    // Worked out after the dialog, since the words to score depend on the Upper choice.
    const QStringList todo = PuzWdScoreWords(words, puzzle, c.Upper);
    try {
        ApplyPuzWdScores(todo, di.ChosenLists(), c, di.windowTitle());
    } catch (const EAbort&) {
        // A read-only list kept, or a cancel: what was done stays.
    }
    // Also reached after an abort, because some scores may have changed by then and the caller has
    // to refresh its view.
    return true;
}

// ---------------------------------------------------------------- editor

TWordScoresEditDi::TWordScoresEditDi(QWidget* owner, const std::vector<TListChoice>& lists, IScorePuzzle* puzzle)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("WordScoresEditDi"));
    setWindowTitle(QStringLiteral("Ver/Editar puntuaciones de palabras"));
    Edit.Puzzle = puzzle;
    // Same order as the WordLists items added below, so one index serves both; -1 marks a score
    // not looked up yet.
    for (const TListChoice& c : lists)
        Edit.WordListInfo.push_back({c.Name, c.List, -1, QString()});
    // The model shows Edit.Rows directly. Changes to the rows go through Model->Reload, as in
    // AddRow and SetAllForms, while new scores are announced with dataChanged.
    Model = std::make_unique<TWordRowModel>(Edit.Rows);
    Model->OnScoreChange = [this](int row, int score, const QString& oldText) {
        ScoreEdited(row, score, oldText);
    };

    TheWords = Named(new TListView(this), "TheWords");
    TheWords->SetRows(Model.get());
    TheWords->setContextMenuPolicy(Qt::CustomContextMenu);
    WordLists = Named(new QListWidget(this), "WordLists");
    // A view does not take ownership of its delegate, so WordLists is given as the parent that
    // deletes it.
    WordLists->setItemDelegate(new TListScoreDelegate(WordLists));
    for (const TListChoice& c : lists) {
        auto* item = new QListWidgetItem(c.Name, WordLists);
        // Without a stored value the delegate would read 0, which it draws as a real score.
        item->setData(kScoreRole, -1);
    }
    MatchEquiv = Named(new QCheckBox(QStringLiteral("Coincidir palabras equivalentes"), this), "MatchEquiv");
    EditSetCombo = Named(new QComboBox(this), "EditSetCombo");
    // The position of an entry is cast to TScoreEditMode further down, so the order of the
    // captions must match that enum.
    EditSetCombo->addItems({QStringLiteral("Editar lista de palabras seleccionada"),
                            QStringLiteral("Editar todas las listas con la palabra"),
                            QStringLiteral("Editar todas las palabras con la misma puntuación")});

    Popup = new QMenu(this);
    Popup->setObjectName(QStringLiteral("Popup"));
    ChangeAllAct = Popup->addAction(QStringLiteral("Cambiar todas las puntuaciones..."));
    ChangeAllAct->setObjectName(QStringLiteral("ChangeAllAct"));
    ChangeSelAct = Popup->addAction(QStringLiteral("Cambiar puntuaciones seleccionadas..."));
    ChangeSelAct->setObjectName(QStringLiteral("ChangeSelAct"));
    Popup->addSeparator();
    RemoveAct = Popup->addAction(QStringLiteral("Eliminar palabras de..."));
    RemoveAct->setObjectName(QStringLiteral("RemoveAct"));
    RemoveAct->setShortcut(QKeySequence(Qt::Key_Delete));
    AddAct = Popup->addAction(QStringLiteral("Agregar palabras a..."));
    AddAct->setObjectName(QStringLiteral("AddAct"));
    AddAct->setShortcut(QKeySequence(Qt::ALT | Qt::Key_A));
    FormsSep = Popup->addSeparator();
    SetFormsAct = Popup->addAction(QStringLiteral("Establecer todos los formatos de solución de la lista"));
    SetFormsAct->setObjectName(QStringLiteral("SetFormsAct"));
    Popup->addSeparator();
    LookupAct = Popup->addAction(QStringLiteral("Buscar en Vantrel..."));
    LookupAct->setObjectName(QStringLiteral("LookupAct"));
    LookupAct->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    FormsSep->setVisible(puzzle != nullptr);
    SetFormsAct->setVisible(puzzle != nullptr);
    // The keys work while the words have the focus, menu closed or open.
    for (QAction* a : {RemoveAct, AddAct, LookupAct}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        TheWords->addAction(a);
    }

    ChangeBut = Named(new QToolButton(this), "ChangeBut");
    ChangeBut->setText(QStringLiteral("Cambiar puntajes..."));
    // A click on the button itself runs ChangeScores(false); the arrow beside it opens the same
    // menu as a right click on the words.
    ChangeBut->setPopupMode(QToolButton::MenuButtonPopup);
    ChangeBut->setMenu(Popup);
    CloseBtn = Named(new QPushButton(QStringLiteral("Cerrar"), this), "CloseBtn");

    auto* v = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(TheWords, 3);
    auto* right = new QVBoxLayout;
    right->addWidget(WordLists, 1);
    right->addWidget(MatchEquiv);
    right->addWidget(EditSetCombo);
    top->addLayout(right, 2);
    v->addLayout(top, 1);
    auto* b = new QHBoxLayout;
    b->addWidget(ChangeBut);
    b->addStretch();
    b->addWidget(CloseBtn);
    v->addLayout(b);
    resize(560, 420);

    connect(WordLists, &QListWidget::currentRowChanged, this, &TWordScoresEditDi::WordListsClick);
    // A Qt view has a selection model only once it has a model, so this has to come after SetRows.
    connect(TheWords->selectionModel(), &QItemSelectionModel::selectionChanged, this, &TWordScoresEditDi::RowsSelected);
    connect(MatchEquiv, &QCheckBox::toggled, this, [this](bool on) {
        Edit.MatchEquiv = on;
        // Choosing the current list again makes Edit work out its scores under the new matching
        // rule; with no current list the call returns early.
        WordListsClick(WordLists->currentRow());
    });
    // The clamp turns the -1 that a combo box reports for no selection into the first mode.
    connect(EditSetCombo, &QComboBox::currentIndexChanged, this,
            [this](int i) { Edit.Mode = TScoreEditMode(std::clamp(i, 0, 2)); });
    connect(ChangeBut, &QToolButton::clicked, this, [this] { ChangeScores(false); });
    connect(ChangeAllAct, &QAction::triggered, this, [this] { ChangeScores(false); });
    connect(ChangeSelAct, &QAction::triggered, this, [this] { ChangeScores(true); });
    connect(RemoveAct, &QAction::triggered, this, &TWordScoresEditDi::RemoveWords);
    connect(AddAct, &QAction::triggered, this, &TWordScoresEditDi::AddWords);
    connect(SetFormsAct, &QAction::triggered, this, &TWordScoresEditDi::SetAllForms);
    connect(LookupAct, &QAction::triggered, this, &TWordScoresEditDi::Lookup);
    connect(Popup, &QMenu::aboutToShow, this, &TWordScoresEditDi::UpdatePopup);
    connect(TheWords, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { Popup->popup(TheWords->viewport()->mapToGlobal(at)); });
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
    UpdatePopup();
    GetSize(this, QStringLiteral("WordScoreEdit"));
}

TWordScoresEditDi::~TWordScoresEditDi()
{
    try {
        SaveSize(this, QStringLiteral("WordScoreEdit"));
    } catch (const std::exception&) {
        // The window reopens where it was last saved.
    }
    // The view goes before the rows it shows.
    delete TheWords;
}

// The new row has no score yet. The data pointer is an opaque mark that RowsSelected hands back to
// the puzzle to select the matching slots.
void TWordScoresEditDi::AddRow(const QString& word, const void* data)
{
    Model->Reload([&] { Edit.Rows.Rows.push_back({word, -1, {}, data}); });
}

// Empty while no list is active, so a caller can pass it on without testing Edit.Active.
QString TWordScoresEditDi::ActiveName() const
{
    return Edit.Active >= 0 ? Edit.WordListInfo[size_t(Edit.Active)].Name : QString();
}

// Brings everything up to date after a change made outside the grid: Edit looks the scores up
// again, then the rows and the list column are told. Rows are not added or removed here, so
// dataChanged is enough.
void TWordScoresEditDi::RefreshAll()
{
    Edit.Refresh();
    // An empty model has no last cell, so there would be no valid range to report.
    if (Model->rowCount() > 0)
        emit Model->dataChanged(Model->index(0, 0), Model->index(Model->rowCount() - 1, Model->columnCount() - 1));
    // The cast holds because the constructor installed this delegate; setting another kind would
    // break it here and in RowsSelected.
    auto* d = static_cast<TListScoreDelegate*>(WordLists->itemDelegate());
    d->OneWord = !Edit.ShownWord.isEmpty();
    for (int i = 0; i < WordLists->count() && i < int(Edit.WordListInfo.size()); ++i)
        WordLists->item(i)->setData(kScoreRole, Edit.WordListInfo[size_t(i)].Score);
    WordLists->viewport()->update();
}

// Ends an open score edit before Edit turns to another list. Called with 3 while row 1 is current,
// it only moves the row; the signal then calls it again with 3, and that second call chooses the
// list, so the work is done once.
void TWordScoresEditDi::WordListsClick(int i)
{
    TheWords->CloseEditor(true);
    if (i < 0 || i >= int(Edit.WordListInfo.size()))
        return;
    if (WordLists->currentRow() != i)
        WordLists->setCurrentRow(i); // comes back here
    else {
        Edit.ChooseList(i);
        RefreshAll();
    }
}

// One selected row makes its word the shown word; none or several leave it empty, which takes the
// scores out of the list column. The row scores themselves are not looked up again.
void TWordScoresEditDi::RowsSelected()
{
    const std::vector<int> rows = TheWords->SelectedRows();
    // Keys move the selection as clicks do: the lists' column follows.
    Edit.ShownWord = rows.size() == 1 ? Model->Word(rows.front()) : QString();
    Edit.ShowWord(Edit.ShownWord);
    auto* d = static_cast<TListScoreDelegate*>(WordLists->itemDelegate());
    d->OneWord = !Edit.ShownWord.isEmpty();
    for (int i = 0; i < WordLists->count() && i < int(Edit.WordListInfo.size()); ++i)
        WordLists->item(i)->setData(kScoreRole, Edit.WordListInfo[size_t(i)].Score);
    WordLists->viewport()->update();
    if (Edit.Puzzle) {
        // The rows are view positions, so each goes through SourceRow before it indexes Edit.Rows.
        // An empty selection is passed on too, as an empty vector.
        std::vector<const void*> ids;
        for (int r : rows)
            ids.push_back(Edit.Rows.Rows[size_t(Model->SourceRow(r))].Data);
        Edit.Puzzle->SelectSlots(ids);
    }
    UpdatePopup();
}

// Called by the model when a score is typed. EditScore needs the position in Edit.Rows, so the
// view row is mapped first.
void TWordScoresEditDi::ScoreEdited(int row, int score, const QString& oldText)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Edit.EditScore(Model->SourceRow(row), score, oldText);
    QApplication::restoreOverrideCursor();
    // The model's own signal speaks in view rows, so here the row is used unmapped.
    const QModelIndex i = Model->index(row, Model->ScoreColumn);
    emit Model->dataChanged(i, i);
    // One edit can change the shown word's score in several lists, depending on the mode, so the
    // whole column is copied again.
    for (int k = 0; k < WordLists->count() && k < int(Edit.WordListInfo.size()); ++k)
        WordLists->item(k)->setData(kScoreRole, Edit.WordListInfo[size_t(k)].Score);
    WordLists->viewport()->update();
}

void TWordScoresEditDi::ChangeScores(bool selectedOnly)
{
    TheWords->CloseEditor(true);
    QStringList words = TheWords->SelectedWords();
    // A single selected row is not taken as a wish to limit the change: with 0 or 1 rows selected
    // the words of all rows are used, with 3 just those 3. When selectedOnly is true, one row is
    // enough and none ends the method.
    if (!selectedOnly && words.size() <= 1) {
        words.clear();
        for (int r = 0; r < Model->rowCount(); ++r)
            words << Model->Word(r);
    }
    if (words.isEmpty())
        return;
    if (ChangePuzWordScores(this, Edit.Puzzle, ActiveName(), words))
        RefreshAll();
}

// The words are read while the selection is still as the user made it, then the cell editor is
// closed. Nothing is refreshed unless DoRemoveWords reports true.
void TWordScoresEditDi::RemoveWords()
{
    const QStringList words = TheWords->SelectedWords();
    if (words.isEmpty())
        return;
    TheWords->CloseEditor(true);
    if (DoRemoveWords(this, ActiveName(), QString(), words))
        RefreshAll();
}

void TWordScoresEditDi::AddWords()
{
    const QStringList words = TheWords->SelectedWords();
    if (words.isEmpty())
        return;
    TheWords->CloseEditor(true);
    // The active list's name is the last argument here but the second in RemoveWords; these are
    // plain strings, so a swap would still compile.
    if (DoAddWords(this, QString(), words, ActiveName()))
        RefreshAll();
}

void TWordScoresEditDi::SetAllForms()
{
    TheWords->CloseEditor(true);
    const std::vector<int> rows = TheWords->SelectedRows();
    // One selected row limits the work to that row, given as its position in Edit.Rows; none or
    // several give -1. It is settled before Reload touches the rows.
    const int only = rows.size() == 1 ? Model->SourceRow(rows.front()) : -1;
    Model->Reload([&] { Edit.SetAllForms(only); });
    RefreshAll();
}

void TWordScoresEditDi::Lookup()
{
    // Tests the conditions again, since the state set by UpdatePopup may be older than the key
    // press. Either handler may be unset.
    const QStringList words = TheWords->SelectedWords();
    if (words.size() == 1 && LookupWord && CanLookup && CanLookup())
        LookupWord(words.front());
}

// Runs when the menu opens and also on each selection change, because a disabled action ignores
// its shortcut and the keys work without the menu.
void TWordScoresEditDi::UpdatePopup()
{
    const int n = int(TheWords->SelectedRows().size());
    ChangeSelAct->setEnabled(n > 0);
    RemoveAct->setEnabled(n > 0);
    AddAct->setEnabled(n > 0);
    LookupAct->setEnabled(n == 1 && LookupWord && CanLookup && CanLookup());
    SetFormsAct->setEnabled(Edit.ActiveList() != nullptr);
}

void TWordScoresEditDi::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    FitColumns();
}

void TWordScoresEditDi::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // The view has its size only once the layout has placed it.
    FitColumns();
}

// The word column takes what the score column and one and a quarter scroll bar widths leave, but
// at least 40. With a viewport of 300, a score column of 50 and a scroll bar of 16 that is 300 -
// 50 - 20 = 230; a viewport of 100 would leave 30 and gets 40.
void TWordScoresEditDi::FitColumns()
{
    const int scoreWidth = TheWords->GetScoreColumnWidth();
    const int allowance = style()->pixelMetric(QStyle::PM_ScrollBarExtent) * 5 / 4;
    TheWords->setColumnWidth(1, scoreWidth);
    TheWords->setColumnWidth(0, std::max(40, TheWords->viewport()->width() - scoreWidth - allowance));
}

} // namespace qlx
