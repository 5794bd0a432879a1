/*
 * Lists the words a running fill has placed, and lets the user refill from one of them, reject
 * some, or change their scores. A single modeless window serves one fill at a time: GetInstance
 * binds it to a fill and grid, RefreshWordsUsed loads that fill's rows into Details, and CloseFor
 * drops it before the fill goes. The view may order rows differently from Details, so selections
 * are translated to Details indices before use. Selecting rows marks their squares in the grid,
 * and those marks are taken back whenever the rows, the fill or the window's activation change. A
 * second, modal dialog writes a new score for one word to several lists at once.
 */
#include "fill/ui/FillWdsDi.h"
#include "base/ui/ModalDialogs.h"

#include "base/ui/WindowProcs.h"
#include "wordlists/WordList.h"
#include "wordlists/WordListList.h"
#include "wordlists/WordRowModel.h"
#include "wordlists/ui/ListView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

namespace qlx {

namespace {

// The one open window. Being a QPointer, it turns null by itself if the window is destroyed by its
// owner.
QPointer<TFillWdsDi> g_fillWords;

// Milliseconds since the first call, from a clock that starts on that call. Only the difference
// between two results means anything, which is all TypeKey uses.
int64_t FillWdsNowMs()
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    return clock.elapsed();
}

} // namespace

// ---------------------------------------------------------------- rows

// The listed rows: the depth (caption), the word, its length and its score
// (no score column in a pangram fill).
class TFillWdsDi::TRows : public IWordRowSource {
public:
    explicit TRows(TFillWdsDi& owner)
        : m_owner(owner)
    {
    }
    // False drops column 3, the last one, so the other column numbers hold in both layouts.
    // GetInstance sets it from the fill before building the model.
    bool Scores = true;
    int RowCount() const override { return int(m_owner.Details.size()); }
    int ColumnCount() const override { return Scores ? 4 : 3; }
    QString Header(int column) const override
    {
        switch (column) {
        case 0: return QStringLiteral("Núm.");
        case 1: return QStringLiteral("Palabra");
        case 2: return QStringLiteral("Long.");
        default: return QStringLiteral("Puntaje");
        }
    }
    QString Text(int row, int column) const override
    {
        const TFilledWordRow& r = m_owner.Details[size_t(row)];
        switch (column) {
        case 0: return QString::number(r.Caption);
        case 1: return r.Word;
        case 2: return QString::number(r.Length);
        default: return r.ScoreText;
        }
    }
    bool SetText(int row, int column, const QString& text) override
    {
        // Scores alone can be edited. Text that is not a whole number is refused and leaves the
        // row as it was; a number outside the range is pulled in, so 250 is stored as 100 and -3
        // as 0.
        if (column != 3)
            return false;
        bool ok = false;
        const int v = text.toInt(&ok);
        if (!ok)
            return false;
        m_owner.TheWordsEdited(row, std::clamp(v, 0, 100));
        return true;
    }
    TRowKind Kind(int row) const override
    {
        const TFillWdData& d = m_owner.Details[size_t(row)].Data;
        // Theme is tested first, so a theme word with a rebus is shown as a theme word.
        return d.IsTheme ? TRowKind::Theme : d.HasRebus ? TRowKind::MultiLetter : TRowKind::Plain;
    }

private:
    TFillWdsDi& m_owner;
};

// ---------------------------------------------------------------- TWdScoreListsDi

TWdScoreListsDi::TWdScoreListsDi(QWidget* parent, std::vector<std::pair<QString, TWordList*>> lists)
    : QDialog(parent)
    , m_lists(std::move(lists))
{
    setObjectName(QStringLiteral("WdScoreListsDi"));
    setWindowTitle(QStringLiteral("Puntaje de palabra"));
    auto* v = new QVBoxLayout(this);
    HeadingLab = new QLabel(this);
    HeadingLab->setObjectName(QStringLiteral("HeadingLab"));
    v->addWidget(HeadingLab);
    auto* scoreRow = new QHBoxLayout;
    auto* scoreLab = new QLabel(QStringLiteral("Nuevo puntaje:"), this);
    Score = new QSpinBox(this);
    Score->setObjectName(QStringLiteral("Score"));
    Score->setRange(0, 100);
    scoreLab->setBuddy(Score);
    scoreRow->addWidget(scoreLab);
    scoreRow->addWidget(Score);
    scoreRow->addStretch();
    v->addLayout(scoreRow);
    auto* listLab = new QLabel(QStringLiteral("Cambiar lista:"), this);
    v->addWidget(listLab);
    Lists = new QListWidget(this);
    Lists->setObjectName(QStringLiteral("Lists"));
    Lists->setSelectionMode(QAbstractItemView::MultiSelection);
    listLab->setBuddy(Lists);
    v->addWidget(Lists);
    auto* buttons = new QHBoxLayout;
    SpeedButton1 = new QPushButton(QStringLiteral("Seleccionar Todo"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    OKBut = new QPushButton(QStringLiteral("OK"), this);
    OKBut->setObjectName(QStringLiteral("OKBut"));
    OKBut->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("Cancelar"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    buttons->addWidget(SpeedButton1);
    buttons->addStretch();
    buttons->addWidget(OKBut);
    buttons->addWidget(Button2);
    v->addLayout(buttons);
    connect(Lists, &QListWidget::itemSelectionChanged, this, &TWdScoreListsDi::ListsClick);
    connect(SpeedButton1, &QPushButton::clicked, this, &TWdScoreListsDi::SpeedButton1Click);
    connect(OKBut, &QPushButton::clicked, this, &TWdScoreListsDi::OKButClick);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // Nothing is selected yet, so this starts the dialog with OK disabled.
    ListsClick();
}

// Offers the lists that hold the word s, and preselects the one named defList if it is among them.
// Call it before running the dialog, as it also fills Forms, from which OK works.
void TWdScoreListsDi::SetWord(const QString& s, const QString& defList)
{
    Forms.clear();
    Lists->clear();
    for (const auto& [name, list] : m_lists) {
        if (!list)
            continue;
        QString form;
        const int score = list->GetWordScore(s, true, form);
        // A negative score means that the list does not have the word, so it is not offered.
        if (score < 0)
            continue;
        // An empty form stands for the word exactly as asked.
        if (form.isEmpty())
            form = s;
        // Forms and Lists grow together: entry i of one belongs to row i of the other. OKButClick
        // relies on this, so the items must not be sorted or removed separately.
        Forms.push_back({list, form, score});
        // A differing form is shown after the name: list "Base" holding "AbC" for "ABC" reads
        // "Base [AbC]". ChangeScoreMenClick cuts the text at " [" to get the name back, so the two
        // must change together.
        auto* item = new QListWidgetItem(form == s ? name : name + QStringLiteral(" [") + form + u']', Lists);
        if (name == defList)
            item->setSelected(true);
    }
    // Called directly because, with no item preselected, there may be no selection signal to
    // update OK.
    ListsClick();
}

void TWdScoreListsDi::ListsClick()
{
    OKBut->setEnabled(!Lists->selectedItems().isEmpty());
}

void TWdScoreListsDi::SpeedButton1Click()
{
    // Works as a toggle: with 2 of 3 lists selected it selects all 3, and with all 3 selected it
    // clears them.
    if (Lists->count() > 0 && Lists->selectedItems().size() == Lists->count())
        Lists->clearSelection();
    else
        Lists->selectAll();
    ListsClick();
}

void TWdScoreListsDi::OKButClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int score = Score->value();
    for (int i = 0; i < Lists->count() && size_t(i) < Forms.size(); ++i) {
        const TListScoreItem& f = Forms[size_t(i)];
        // Lists that already had this score when SetWord read them are not written. With a new
        // score of 50, a list at 50 is skipped and one at 30 is changed. The change is made under
        // the list's own form of the word, not the form shown in the fill.
        if (Lists->item(i)->isSelected() && f.Score != score)
            f.List->ChangeWordScore(f.Form, score);
    }
    QApplication::restoreOverrideCursor();
    accept();
}

void TWdScoreListsDi::keyPressEvent(QKeyEvent* e)
{
    // Enter acts as OK wherever the key arrives from, but does nothing while no list is selected.
    // It is consumed either way, so QDialog does not press a default button as well.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        if (OKBut->isEnabled())
            OKButClick();
        return;
    }
    QDialog::keyPressEvent(e);
}

// ---------------------------------------------------------------- TFillWdsDi

TFillWdsDi* TFillWdsDi::Instance()
{
    return g_fillWords.data();
}

// Returns the open window, or makes one. While a window exists, owner and services are ignored and
// the first ones stay in use. A change of fill empties the rows, which stay empty until
// RefreshWordsUsed; fill must not be null when it differs from the current one.
TFillWdsDi* TFillWdsDi::GetInstance(QWidget* owner, const TFillWdsServices& services, TAutoFill* fill, TGrid* grid)
{
    if (!g_fillWords)
        g_fillWords = new TFillWdsDi(owner, services);
    TFillWdsDi* d = g_fillWords.data();
    if (d->AFill != fill) {
        // Must come before m_grid is replaced below, since the marks are in the squares of the old
        // grid.
        d->ClearFilledSelected();
        d->AFill = fill;
        d->Details.clear();
        d->m_rows->Scores = fill->HasScores();
        // A new model: the columns follow the fill.
        auto* old = d->m_model;
        // The old model is kept until the view has taken the new one, and deleted only after that.
        d->m_model = new TWordRowModel(*d->m_rows, d);
        d->m_model->ScoreColumn = 3;
        d->m_model->IntColumns = {0, 2, 3};
        d->TheWords->SetRows(d->m_model);
        // The selection model belongs to the model just set, so the connection has to be made anew
        // after each SetRows.
        connect(d->TheWords->selectionModel(), &QItemSelectionModel::selectionChanged, d,
                &TFillWdsDi::TheWordsSelectItem);
        delete old;
        d->SetColumnWidths();
    }
    d->m_grid = grid;
    return d;
}

// Call this before the fill is destroyed. It does nothing if the window is closed or shows another
// fill.
void TFillWdsDi::CloseFor(const TAutoFill* fill)
{
    if (!g_fillWords || g_fillWords->AFill != fill)
        return;
    TFillWdsDi* d = g_fillWords.data();
    // closeEvent resets g_fillWords, which is why d was fetched first. Deletion is deferred to the
    // event loop, so d stays valid for the lines below.
    d->close();
    // Its rows point into the fill: the window goes even when it was hidden.
    d->AFill = nullptr;
    // The rows are emptied inside Reload so that the model and Details change together.
    if (d->m_model)
        d->m_model->Reload([d] { d->Details.clear(); });
    g_fillWords = nullptr;
    d->deleteLater();
}

TFillWdsDi::TFillWdsDi(QWidget* owner, const TFillWdsServices& services)
    : QDialog(owner)
    , m_services(services)
    , m_rows(std::make_unique<TRows>(*this))
{
    setObjectName(QStringLiteral("FillWdsDi"));
    setWindowTitle(QStringLiteral("Palabras usadas en rellenado"));
    // Closing destroys the window, so the next GetInstance builds a new one with fresh services.
    setAttribute(Qt::WA_DeleteOnClose);
    // The window reappears on every refresh and must not take the keyboard from the grid each
    // time.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setModal(false);
    auto* v = new QVBoxLayout(this);
    TheWords = new TListView(this);
    TheWords->setObjectName(QStringLiteral("TheWords"));
    TheWords->setSelectionMode(QAbstractItemView::ExtendedSelection);
    TheWords->setContextMenuPolicy(Qt::CustomContextMenu);
    TheWords->installEventFilter(this);
    // The view passes its own row, which is translated to an index in Details. Without a model it
    // becomes -1, which TheWordsEditing refuses.
    TheWords->OnEditing = [this](int row) {
        return TheWordsEditing(m_model ? m_model->SourceRow(row) : -1);
    };
    v->addWidget(TheWords);
    Refillbut = new QPushButton(QStringLiteral("&Rellenar desde palabra seleccionada"), this);
    Refillbut->setObjectName(QStringLiteral("Refillbut"));
    noWdBut = new QPushButton(QStringLiteral("R&ellenar sin palabras seleccionadas"), this);
    noWdBut->setObjectName(QStringLiteral("noWdBut"));
    Button1 = new QPushButton(QStringLiteral("Bus&car palabras similares..."), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    OKBtn = new QPushButton(QStringLiteral("Cerrar"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    for (QPushButton* b : {Refillbut, noWdBut, Button1, OKBtn})
        v->addWidget(b);
    ScorePopup = new QMenu(this);
    ScorePopup->setObjectName(QStringLiteral("ScorePopup"));
    const auto item = [this](const char* name, const QString& caption) {
        QAction* a = ScorePopup->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    ChangeScoreMen = item("ChangeScoreMen", QStringLiteral("Cambiar puntuación en..."));
    DeleteFromMen = item("DeleteFromMen", QStringLiteral("Eliminar palabra de..."));
    CopyMen = item("CopyMen", QStringLiteral("Copiar"));
    Copyall1 = item("Copyall1", QStringLiteral("Copiar todo"));
    VTMen = item("VTMen", QStringLiteral("Buscar en Vantrel..."));
    connect(ChangeScoreMen, &QAction::triggered, this, &TFillWdsDi::ChangeScoreMenClick);
    connect(DeleteFromMen, &QAction::triggered, this, &TFillWdsDi::DeleteFromMenClick);
    connect(CopyMen, &QAction::triggered, this, &TFillWdsDi::CopyMenClick);
    connect(Copyall1, &QAction::triggered, this, &TFillWdsDi::Copyall1Click);
    connect(VTMen, &QAction::triggered, this, &TFillWdsDi::VTMenClick);
    connect(ScorePopup, &QMenu::aboutToShow, this, &TFillWdsDi::ScorePopupPopup);
    connect(TheWords, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { ScorePopup->popup(TheWords->viewport()->mapToGlobal(p)); });
    connect(Refillbut, &QPushButton::clicked, this, &TFillWdsDi::RefillbutClick);
    connect(noWdBut, &QPushButton::clicked, this, &TFillWdsDi::noWdButClick);
    connect(Button1, &QPushButton::clicked, this, [this] {
        if (m_services.ShowSimilar)
            m_services.ShowSimilar();
    });
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::close);
    resize(330, 420);
    // Comes after resize, which gives the size to use when none is stored. The destructor saves
    // under the same key.
    GetSize(this, QStringLiteral("FillWords"));
    SetButtons();
}

TFillWdsDi::~TFillWdsDi()
{
    SaveSize(this, QStringLiteral("FillWords"));
    // The member m_rows is destroyed before the child widgets are, so the view must let go of the
    // model that reads from it.
    TheWords->SetRows(nullptr);
}

// Gives the word column what the fixed columns leave, but at least 40. At 96 dpi and a viewport of
// 300, the word gets 150 with scores and 200 without; the fixed columns take 124 or 74, and the
// rest is slack.
void TFillWdsDi::SetColumnWidths()
{
    if (!TheWords->model())
        return;
    const double s = logicalDpiX() / 96.0;
    const int w = TheWords->viewport()->width();
    QHeaderView* h = TheWords->header();
    h->setStretchLastSection(false);
    TheWords->setColumnWidth(0, int(34 * s));
    TheWords->setColumnWidth(2, int(40 * s));
    if (TheWords->model()->columnCount() >= 4) {
        TheWords->setColumnWidth(3, int(50 * s));
        TheWords->setColumnWidth(1, std::max(40, w - int(150 * s)));
    } else {
        TheWords->setColumnWidth(1, std::max(40, w - int(100 * s)));
    }
}

void TFillWdsDi::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    SetColumnWidths();
}

// Reduces text to unaccented capitals for the type-ahead search: decomposing splits letters from
// their accents, and the accents are then dropped, so "ñandú" becomes "NANDU".
QString TFillWdsDi::Fold(const QString& s)
{
    QString out;
    for (QChar c : s.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    return out.toUpper();
}

// Reloads the rows from the fill and brings the window up. The list's selection is lost, but its
// scroll position is kept if the window was already visible.
void TFillWdsDi::RefreshWordsUsed()
{
    if (!AFill || !m_model)
        return;
    const int scroll = isVisible() ? TheWords->verticalScrollBar()->value() : 0;
    // Done while the old rows still stand; the marks would otherwise outlast the selection they
    // show.
    ClearFilledSelected();
    m_model->Reload([this] { Details = AFill->GetFilledWords(false, false); });
    TheWords->clearSelection();
    if (isVisible())
        TheWords->verticalScrollBar()->setValue(scroll);
    // Read before SetButtons, which uses it to decide on the refill button.
    CanRefill = AFill->CanRefillFromShown();
    TheWords->CanEditScore = !AFill->TheLists.empty() && AFill->HasScores();
    SetButtons();
    show();
    // Repeated after show, when the viewport has its real width.
    SetColumnWidths();
}

// The rows stay listed while the fill runs on, but they can no longer be acted on. The buttons are
// switched off directly, whatever FillShown reports at this moment.
void TFillWdsDi::FillResumed()
{
    ClearFilledSelected();
    TheWords->clearSelection();
    Refillbut->setEnabled(false);
    noWdBut->setEnabled(false);
}

// The selected rows as ascending indices into Details, whatever order the view shows them in. The
// first is therefore the earliest selected row of the fill, which RefillbutClick depends on.
std::vector<int> TFillWdsDi::SelectedDetails() const
{
    std::vector<int> out;
    if (!m_model)
        return out;
    for (int r : TheWords->SelectedRows()) {
        const int d = m_model->SourceRow(r);
        if (d >= 0 && d < int(Details.size()))
            out.push_back(d);
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Both buttons need a selection and a fill that is now shown in the grid; refilling from a word
// also needs CanRefill. A missing FillShown service counts as not shown.
void TFillWdsDi::SetButtons()
{
    const bool shown = AFill && m_services.FillShown && m_services.FillShown();
    noWdBut->setEnabled(!SelectedDetails().empty() && shown);
    Refillbut->setEnabled(noWdBut->isEnabled() && CanRefill);
}

void TFillWdsDi::TheWordsSelectItem()
{
    SetButtons();
    ClearFilledSelected();
    if (!m_grid)
        return;
    for (int d : SelectedDetails()) {
        const TFilledWordRow& r = Details[size_t(d)];
        for (TSquare* sq : m_grid->GetWordSquares(QPoint(r.X, r.Y), r.Across, false)) {
            // Just the squares that were not yet marked are recorded. A square where two selected
            // words cross is thus listed once, and one marked by other code keeps its mark when
            // these are cleared.
            if (sq && !sq->SelectedSelected()) {
                sq->SetSelectedSelected(true);
                m_filledSelected.push_back(sq->Pos());
            }
        }
    }
    if (!m_filledSelected.empty() && m_grid->View())
        m_grid->View()->RedrawAll();
}

// Takes back the marks made by TheWordsSelectItem and nothing else. It may be called at any time:
// with no marks recorded it returns without a redraw.
void TFillWdsDi::ClearFilledSelected()
{
    if (m_filledSelected.empty())
        return;
    if (m_grid) {
        // Positions are stored rather than squares, and are checked against the present size, so
        // one that is no longer in the grid is skipped.
        for (const QPoint& p : m_filledSelected)
            if (p.x() >= 1 && p.y() >= 1 && p.x() <= m_grid->xmax() && p.y() <= m_grid->ymax())
                m_grid->GetSq(p.x(), p.y())->SetSelectedSelected(false);
        if (m_grid->View())
            m_grid->View()->RedrawAll();
    }
    m_filledSelected.clear();
}

void TFillWdsDi::RefillbutClick()
{
    const std::vector<int> sel = SelectedDetails();
    if (!AFill || sel.empty() || !Refillbut->isEnabled())
        return;
    // Captions count from 1 and the fill's depth from 0: the row numbered 5 refills from 4. With
    // several rows selected, the earliest counts.
    AFill->RefillFrom(Details[size_t(sel.front())].Caption - 1);
}

// Bars the selected words from the fill and lets it go on. If the fill can restart from what is
// shown, it resumes at the lowest index among them: words at 7 and 4 resume at 4. Otherwise each
// word's record is removed too, and -1 is passed as there is no index to return to.
void TFillWdsDi::noWdButClick()
{
    const std::vector<int> sel = SelectedDetails();
    if (!AFill || sel.empty() || !noWdBut->isEnabled())
        return;
    int lowest = INT_MAX;
    for (int d : sel) {
        const TFilledWordRow& r = Details[size_t(d)];
        if (!r.Data.P)
            continue; // an unfinished slot holds no word
        if (CanRefill) {
            AFill->KillWord(r.Word, r.Data.Index);
            lowest = std::min(lowest, r.Data.Index);
        } else {
            AFill->KillRecord(r.Data.SlotLen, r.Data.P);
            AFill->KillWord(r.Word, -1);
        }
    }
    // lowest is also still INT_MAX when the selected rows were all unfinished slots, so -1 is
    // passed then too.
    AFill->KillWordResume(lowest == INT_MAX ? -1 : lowest);
    close();
}

// Tells whether the row's score may be edited. It needs a placed word with a score of 0 or more,
// and for a theme word also a theme list to hold the change. An index out of range gives false.
bool TFillWdsDi::TheWordsEditing(int detail) const
{
    if (!AFill || detail < 0 || detail >= int(Details.size()) || !TheWords->CanEditScore)
        return false;
    const TFillWdData& d = Details[size_t(detail)].Data;
    return d.Score >= 0 && d.P && (!d.IsTheme || AFill->ThemeList);
}

// The fill's list in which the word scores highest, or null if there is none. The temporary
// collection holds plain pointers; the lists stay owned by the fill.
TWordList* TFillWdsDi::TopList(const QString& word) const
{
    TWordListList lists;
    for (const auto& l : AFill->TheLists)
        lists.push_back(l.get());
    int score = -1;
    return lists.TopScoringList(word, score);
}

// Takes over a score typed in the list, already limited to 0 to 100 by SetText. A theme word, or a
// fill with fewer than two lists, goes through the change lists; otherwise the top scoring list is
// changed at once.
void TFillWdsDi::TheWordsEdited(int detail, int score)
{
    if (!AFill || detail < 0 || detail >= int(Details.size()))
        return;
    TFilledWordRow& r = Details[size_t(detail)];
    r.Data.Score = score;
    r.ScoreText = QString::number(score);
    // The change lists take word and score as one string, the score being the code of the last
    // character: "CASA" with 65 becomes "CASAA".
    const QString scored = r.Word + QChar(char16_t(score));
    if (r.Data.IsTheme || AFill->TheLists.size() < 2) {
        // Written to the lists when the fill ends.
        AFill->ChangeListsDelete(scored);
        (r.Data.IsTheme ? AFill->ThemeChangeList : AFill->ChangeList).Add(scored);
    } else if (TWordList* top = TopList(r.Word)) {
        top->ChangeWordScore(r.Word, score);
    }
    // The fill's own copy of the score is touched only while it is suspended with its result on
    // show.
    if (m_services.FillShown && m_services.FillShown() && AFill->EventSuspended())
        AFill->SetShownWordScore(r.Data, score);
}

void TFillWdsDi::ChangeScoreMenClick()
{
    const std::vector<int> sel = SelectedDetails();
    if (!AFill || sel.size() != 1 || !TheWordsEditing(sel.front()))
        return;
    const int detail = sel.front();
    TFilledWordRow& r = Details[size_t(detail)];
    TWordList* def = nullptr;
    // def is the list whose score the row stands for: the top scoring one when there are several,
    // or the theme list for a theme word. Failing that, the fill's first list is used.
    if (!r.Data.IsTheme && AFill->TheLists.size() >= 2)
        def = TopList(r.Word);
    else if (r.Data.IsTheme && AFill->ThemeList)
        def = AFill->ThemeList.get();
    if (!def && !AFill->TheLists.empty())
        def = AFill->TheLists.front().get();
    const QString defName = def ? def->Name() : QString();
    TWdScoreListsDi di(this, m_services.Lists ? m_services.Lists() : std::vector<std::pair<QString, TWordList*>>{});
    di.SetWord(r.Word, defName);
    di.setWindowTitle(di.windowTitle() + QStringLiteral(": ") + r.Word);
    di.Score->setValue(r.Data.Score);
    if (ExecModal(di) != QDialog::Accepted)
        return;
    const int score = di.Score->value();
    bool defChosen = false;
    for (int i = 0; i < di.Lists->count(); ++i)
        if (di.Lists->item(i)->isSelected() && di.Lists->item(i)->text().section(QStringLiteral(" ["), 0, 0) == defName)
            defChosen = true;
    // The dialog has by now written the lists that were chosen. If def was not among them, the
    // score in this fill stays as it is, and so does the row.
    if (!defChosen)
        return;
    // The list of the fill changed itself: the change lists must not write
    // the old score back at the end.
    AFill->ChangeListsDelete(r.Word + QChar(char16_t(score)));
    r.Data.Score = score;
    r.ScoreText = QString::number(score);
    m_model->Reload();
    if (m_services.FillShown && m_services.FillShown() && AFill->EventSuspended())
        AFill->SetShownWordScore(r.Data, score);
}

// Set on each opening, since the selection and the lookup service can change between two openings.
void TFillWdsDi::ScorePopupPopup()
{
    const std::vector<int> sel = SelectedDetails();
    DeleteFromMen->setEnabled(!sel.empty());
    ChangeScoreMen->setEnabled(sel.size() == 1 && TheWordsEditing(sel.front()));
    CopyMen->setEnabled(!sel.empty());
    VTMen->setEnabled(sel.size() == 1 && m_services.CanLookup && m_services.CanLookup());
}

void TFillWdsDi::DeleteFromMenClick()
{
    QStringList words;
    for (int d : SelectedDetails())
        words << Details[size_t(d)].Word.trimmed();
    if (!words.isEmpty() && m_services.RemoveWords)
        m_services.RemoveWords(this, words);
}

void TFillWdsDi::CopyMenClick()
{
    QStringList words;
    for (int d : SelectedDetails())
        words << Details[size_t(d)].Word.trimmed();
    if (!words.isEmpty())
        QApplication::clipboard()->setText(words.join(u'\n'));
}

// Copies in the order of Details, not in the order the view is sorted by.
void TFillWdsDi::Copyall1Click()
{
    QStringList words;
    for (const TFilledWordRow& r : Details)
        words << r.Word.trimmed();
    QApplication::clipboard()->setText(words.join(u'\n'));
}

void TFillWdsDi::VTMenClick()
{
    const std::vector<int> sel = SelectedDetails();
    if (sel.size() == 1 && m_services.LookupWord)
        m_services.LookupWord(Details[size_t(sel.front())].Word.trimmed());
}

// Type-ahead search in the word column. Returns true if the key was used, even when no word
// matches, so that the list does not start a search of its own.
bool TFillWdsDi::TypeKey(const QString& text, int64_t nowMs)
{
    if (text.isEmpty() || !text[0].isPrint())
        return false;
    // A digit ends the search and is left to the list.
    if (text[0].isDigit()) {
        CurrentSearch.clear();
        return false;
    }
    const QString typed = Fold(text);
    // Keys at most a second apart build one prefix. "c" at 0 ms and "a" at 600 give "CA"; "s" at
    // 1700 comes 1100 ms later and starts over with "S".
    if (nowMs - LastKey <= 1000)
        CurrentSearch += typed;
    else
        CurrentSearch = typed;
    LastKey = nowMs;
    if (!m_model)
        return true;
    // Goes through the rows in view order and takes the first match from the top. With no match,
    // the selection stays where it was.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const int d = m_model->SourceRow(row);
        if (!Fold(Details[size_t(d)].Word).startsWith(CurrentSearch))
            continue;
        TheWords->clearSelection();
        const QModelIndex i = m_model->index(row, 0);
        TheWords->setCurrentIndex(i);
        TheWords->selectionModel()->select(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        TheWords->scrollTo(i);
        break;
    }
    return true;
}

bool TFillWdsDi::eventFilter(QObject* o, QEvent* e)
{
    if (o == TheWords && e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Shift is let through for capitals, while Ctrl and Alt combinations stay with the list as
        // shortcuts.
        if (!(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && TypeKey(k->text(), FillWdsNowMs()))
            return true;
    }
    return QDialog::eventFilter(o, e);
}

void TFillWdsDi::changeEvent(QEvent* e)
{
    // The marks in the grid go when the user turns to another window; the selection in the list
    // stays.
    if (e->type() == QEvent::ActivationChange && !isActiveWindow())
        ClearFilledSelected();
    QDialog::changeEvent(e);
}

void TFillWdsDi::closeEvent(QCloseEvent* e)
{
    ClearFilledSelected();
    // The object lives on until its deferred deletion, so the pointer is cleared now. A
    // GetInstance in between then makes a new window instead of reusing this one.
    if (g_fillWords == this)
        g_fillWords = nullptr;
    QDialog::closeEvent(e);
}

} // namespace qlx
