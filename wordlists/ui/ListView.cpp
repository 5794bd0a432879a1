/*
 * Shows a word list as a table in which scores, and words where allowed, can be edited in place.
 * The view keeps the sort column and direction, opens and closes editors and moves between them by
 * key, while its delegate creates the editors, stores their values in the model and paints the
 * rows. A key pressed in an editor goes from the delegate to the view's key handlers first, and
 * only then to the Enter handling and Qt's own. Editing starts only while the view has raised
 * m_allowEdit, so each opening path sets the flag, calls edit and clears it again. One font and
 * one theme colour are shared by all views.
 */
#include "wordlists/ui/ListView.h"

#include "base/ui/Controls.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>

namespace qlx {

namespace {

QFont& ListFont()
{
    // Taken from the application at the first call, not at load time, so the application's font
    // setup can come first. Later changes of the application font are not followed.
    static QFont font = QApplication::font();
    return font;
}

QColor& ThemeColor()
{
    static QColor color(0x00, 0x80, 0x00);
    return color;
}

const QColor kMaroon(0x80, 0x00, 0x00);

// Pixels at 96 dots per inch on the view's screen.
int Scaled(const QWidget* w, int px)
{
    // For example, 4 px stays 4 at 96 dots per inch and becomes 6 at 144.
    return qRound(px * w->logicalDpiX() / 96.0);
}

} // namespace

void SetWordListFont(const QFont& font)
{
    // Replaces the shared font only. No view is told, so row heights follow at a view's next
    // SizeRows.
    ListFont() = font;
}

QFont WordListFont()
{
    return ListFont();
}

void SetThemeFillColor(const QColor& color)
{
    ThemeColor() = color;
}

// Makes the editors (a number box for scores, a line for words), takes
// their keys before the standard handling, and draws the rows.
class TListViewDelegate : public QStyledItemDelegate {
public:
    explicit TListViewDelegate(TListView* view)
        : QStyledItemDelegate(view)
        , m_view(view)
    {
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        if (index.column() == m_view->ScoreColumn()) {
            auto* box = new TIntNumberBox(parent);
            box->setObjectName(QStringLiteral("FListViewEditor"));
            // Scores typed here stay within 0 to 100. Negative scores in the model mark rows that
            // TListView::edit refuses, so the box is not opened on them.
            box->setRange(0, 100);
            box->setButtonSymbols(QAbstractSpinBox::NoButtons);
            box->setFrame(false);
            box->setFont(WordListFont());
            return box;
        }
        auto* line = new QLineEdit(parent);
        line->setObjectName(QStringLiteral("WordEditor"));
        line->setFrame(false);
        line->setFont(WordListFont());
        return line;
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* box = qobject_cast<TIntNumberBox*>(editor)) {
            // Text still being typed is turned into the box's value first; otherwise value() could
            // return the number from before the typing.
            box->interpretText();
            model->setData(index, box->value(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        // The base hint measures with the option's font, which can be smaller than the word list
        // font. The larger of the two heights wins, so letters are not cut off.
        const int h = QFontMetrics(WordListFont()).height() + Scaled(m_view, 4);
        s.setHeight(std::max(s.height(), h));
        return s;
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The row's kind decides the colour in every column. A selected row carries it as its
        // background, an unselected one as its text colour, so the kind stays visible in both
        // states. The base paint is not called, so what is drawn here is all that appears in the
        // cell.
        const TRowKind kind = m_view->Rows()->Kind(index.row());
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& pal = option.palette;
        QColor fill, text;
        if (selected) {
            fill = kind == TRowKind::Theme      ? ThemeColor()
                : kind == TRowKind::MultiLetter ? kMaroon
                                                : pal.color(QPalette::Highlight);
            text = pal.color(QPalette::HighlightedText);
        } else {
            fill = pal.color(QPalette::Base);
            text = kind == TRowKind::Theme      ? ThemeColor()
                : kind == TRowKind::MultiLetter ? kMaroon
                                                : pal.color(QPalette::Text);
        }
        p->save();
        p->fillRect(option.rect, fill);
        p->setFont(WordListFont());
        p->setPen(text);
        const int margin = Scaled(m_view, 2);
        const QRect r = option.rect.adjusted(margin, 0, -margin, 0);
        const QString s = index.data(Qt::DisplayRole).toString();
        // Text wider than the cell less its margins ends in an ellipsis.
        p->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    QFontMetrics(WordListFont()).elidedText(s, Qt::ElideRight, r.width()));
        p->restore();
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        auto* editor = qobject_cast<QWidget*>(o);
        if (editor && e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            // The view gets the key first, because it may move to another row or column and close
            // this editor. A true result means the key is used up and the editor must not be
            // touched again here.
            if (qobject_cast<TIntNumberBox*>(editor) ? m_view->ScoreEditorKey(editor, k)
                                                     : m_view->WordEditorKey(editor, k))
                return true;
            if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
                // Stored now, not after the event loop turns.
                emit const_cast<TListViewDelegate*>(this)->commitData(editor);
                emit const_cast<TListViewDelegate*>(this)->closeEditor(editor, QAbstractItemDelegate::NoHint);
                // Stopping here keeps the standard handling from storing and closing a second
                // time.
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(o, e);
    }

private:
    TListView* m_view;
};

TListView::TListView(QWidget* parent)
    : QTableView(parent)
{
    setShowGrid(false);
    setWordWrap(false);
    setTabKeyNavigation(false);
    setCornerButtonEnabled(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Qt starts no edit by itself. Editors open only from this class's key, mouse and
    // OpenScoreEditor paths.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setItemDelegate(new TListViewDelegate(this));
    // Rows of one fixed height: nothing is measured per row.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    header()->setSectionsClickable(true);
    header()->setHighlightSections(false);
    header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header()->setStretchLastSection(false);
    connect(header(), &QHeaderView::sectionClicked, this, &TListView::ColumnClick);
}

void TListView::SetRows(TWordRowModel* model)
{
    // The old model must no longer resize the rows of a view that has moved on to another one. A
    // null model is allowed and leaves the view without rows.
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    setModel(model);
    if (!model)
        return;
    // The first row's height serves every row; it is taken again when rows
    // arrive in a model that had none.
    connect(model, &QAbstractItemModel::layoutChanged, this, &TListView::SizeRows);
    connect(model, &QAbstractItemModel::modelReset, this, &TListView::SizeRows);
    connect(model, &QAbstractItemModel::rowsInserted, this, &TListView::SizeRows);
    SizeRows();
}

void TListView::SizeRows()
{
    if (!m_model)
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    int h = QFontMetrics(WordListFont()).height() + Scaled(this, 4);
    // An empty model still gets a height, from the font alone. Otherwise the tallest cell of row 0
    // decides.
    if (m_model->rowCount() > 0)
        for (int c = 0; c < m_model->columnCount(); ++c)
            h = std::max(h, itemDelegate()->sizeHint(option, m_model->index(0, c)).height());
    // The minimum is lowered when it exceeds h but never raised, so a small font can give rows
    // lower than the header's usual minimum.
    verticalHeader()->setMinimumSectionSize(std::min(h, verticalHeader()->minimumSectionSize()));
    verticalHeader()->setDefaultSectionSize(h);
}

QModelIndex TListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // Home and End go to the first and last word, as in a list; Left and
    // Right stay on the row (the row is what is selected).
    const QModelIndex cur = currentIndex();
    if (!m_model || m_model->rowCount() == 0)
        return QTableView::moveCursor(action, modifiers);
    const int column = cur.isValid() ? cur.column() : 0;
    switch (action) {
    case MoveHome: return m_model->index(0, column);
    case MoveEnd: return m_model->index(m_model->rowCount() - 1, column);
    case MoveLeft:
    case MoveRight: return cur;
    default: return QTableView::moveCursor(action, modifiers);
    }
}

int TListView::GetItemScore(int i) const
{
    // An index outside the rows, or no model, gives -1, which lies below the range the score box
    // accepts.
    return m_model && i >= 0 && i < m_model->rowCount() ? m_model->Score(i) : -1;
}

void TListView::SetItemScore(int i, int value)
{
    if (m_model && i >= 0 && i < m_model->rowCount())
        m_model->SetScore(i, value);
}

int TListView::GetScoreColumnWidth() const
{
    // Room for three digits, as the highest score that can be typed is 100, plus 19 px at 96 dots
    // per inch (38 at 192).
    return QFontMetrics(WordListFont()).horizontalAdvance(QStringLiteral("000")) + Scaled(this, 19);
}

std::vector<int> TListView::SelectedRows() const
{
    std::vector<int> rows;
    if (!selectionModel())
        return rows;
    for (const QModelIndex& i : selectionModel()->selectedRows())
        rows.push_back(i.row());
    // The selection model reports rows in the order of its ranges, so they are sorted to give
    // callers the order on screen.
    std::sort(rows.begin(), rows.end());
    return rows;
}

QStringList TListView::SelectedWords() const
{
    QStringList words;
    for (int r : SelectedRows())
        words << m_model->Word(r);
    return words;
}

QWidget* TListView::OpenEditor() const
{
    if (!m_model)
        return nullptr;
    // Only the current row is searched, so code that opens an editor must make its row current
    // first.
    const QModelIndex cur = currentIndex();
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (QWidget* w = indexWidget(m_model->index(cur.row(), c)))
            return w;
    return nullptr;
}

TIntNumberBox* TListView::ScoreEditor() const
{
    return qobject_cast<TIntNumberBox*>(OpenEditor());
}

void TListView::CloseEditor(bool save)
{
    // A word editor gives null here and stays open; this function closes score boxes only.
    QWidget* editor = ScoreEditor();
    if (!editor)
        return;
    // Storing has to come before closing, since closing gives up the editor and the text in it.
    if (save)
        commitData(editor);
    QAbstractItemView::closeEditor(editor, QAbstractItemDelegate::NoHint);
}

bool TListView::OpenScoreEditor(int row)
{
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return false;
    const QModelIndex i = m_model->index(row, ScoreColumn());
    // Made current before editing because ScoreEditor below looks in the current row.
    setCurrentIndex(i);
    m_allowEdit = true;
    // AllEditTriggers forces the edit past NoEditTriggers. The override of edit can still refuse,
    // and then the result is false and no box gets the focus.
    const bool opened = edit(i, AllEditTriggers, nullptr);
    m_allowEdit = false;
    if (auto* box = ScoreEditor()) {
        box->selectAll();
        box->setFocus();
    }
    return opened;
}

bool TListView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // The gate for every edit, including calls from inside Qt: without the flag nothing opens.
    if (!m_allowEdit || !m_model || !index.isValid())
        return false;
    if (index.column() == ScoreColumn()) {
        if (!CanEditScore || m_model->Score(index.row()) < 0 || m_model->Word(index.row()).trimmed().isEmpty())
            return false;
        // Asked last, once the row is known to have a score of 0 or more and a word that is not
        // blank. A false answer keeps the box from opening.
        if (OnEditing && !OnEditing(index.row()))
            return false;
    } else if (index.column() != 0 || !CanEditWord) {
        return false;
    }
    return QTableView::edit(index, trigger, event);
}

void TListView::ColumnClick(int column)
{
    if (!m_model)
        return;
    // An open score is stored while its row is still in place, because sorting moves the rows.
    CloseEditor(true);
    // A second click on the same column reverses the order: CompSign goes from 1 to -1 and the
    // arrow turns to descending. A new column starts ascending.
    if (column == SortColumn)
        CompSign = -CompSign;
    else {
        SortColumn = column;
        CompSign = 1;
    }
    header()->setSortIndicatorShown(true);
    header()->setSortIndicator(SortColumn, CompSign > 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
    m_model->SortRows(SortColumn, CompSign);
}

void TListView::keyPressEvent(QKeyEvent* e)
{
    const std::vector<int> sel = SelectedRows();
    const bool one = sel.size() == 1;
    const int key = e->key();
    // With exactly one row selected, F2 edits the score if words are fixed. If words can be edited
    // too, F2 and Enter go to the word, and Right goes to the score.
    if (m_model && one && CanEditScore
        && ((key == Qt::Key_F2 && !CanEditWord) || (key == Qt::Key_Right && CanEditWord))) {
        OpenScoreEditor(sel.front());
        return;
    }
    if (m_model && one && CanEditWord && (key == Qt::Key_F2 || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        const QModelIndex i = m_model->index(sel.front(), 0);
        setCurrentIndex(i);
        m_allowEdit = true;
        edit(i, AllEditTriggers, nullptr);
        m_allowEdit = false;
        return;
    }
    QTableView::keyPressEvent(e);
}

bool TListView::WordEditorKey(QWidget* editor, QKeyEvent* e)
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line || !m_model)
        return false;
    const int row = currentIndex().row();
    const int key = e->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        const int to = row + (key == Qt::Key_Up ? -1 : 1);
        // At the first or last row the key is swallowed and the editor stays open. Up in row 0
        // gives -1, for example.
        if (to < 0 || to >= m_model->rowCount())
            return true;
        commitData(editor);
        QAbstractItemView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        const QModelIndex i = m_model->index(to, 0);
        // Selects the new row alone, so the selection follows the editor from row to row.
        selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        m_allowEdit = true;
        edit(i, AllEditTriggers, nullptr);
        m_allowEdit = false;
        return true;
    }
    // Right leaves the word only from behind its last letter: at position 3 of a three-letter word
    // it goes to the score, at position 2 it just moves the cursor.
    if (key == Qt::Key_Right && CanEditScore && line->cursorPosition() == line->text().size()) {
        commitData(editor);
        QAbstractItemView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        OpenScoreEditor(row);
        return true;
    }
    return false;
}

bool TListView::ScoreEditorKey(QWidget* editor, QKeyEvent* e)
{
    auto* box = qobject_cast<TIntNumberBox*>(editor);
    if (!box || !m_model || e->key() != Qt::Key_Left || !CanEditWord)
        return false;
    auto* line = box->findChild<QLineEdit*>();
    // With digits to the left of the cursor, Left moves within the number. Only at its start does
    // it store the score and go back to the word.
    if (line && line->cursorPosition() > 0)
        return false;
    const int row = currentIndex().row();
    commitData(editor);
    QAbstractItemView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    const QModelIndex i = m_model->index(row, 0);
    setCurrentIndex(i);
    m_allowEdit = true;
    edit(i, AllEditTriggers, nullptr);
    m_allowEdit = false;
    return true;
}

void TListView::mousePressEvent(QMouseEvent* e)
{
    QTableView::mousePressEvent(e);
    const QModelIndex i = indexAt(e->position().toPoint());
    if (!i.isValid() || e->button() != Qt::LeftButton)
        return;
    // Counted after the base class has applied the click, so a Ctrl or Shift click that leaves
    // several rows selected opens no box.
    if (CanEditScore && i.column() == ScoreColumn() && selectionModel()->selectedRows().size() <= 1)
        OpenScoreEditor(i.row());
    else
        CloseEditor(false);
}

void TListView::scrollContentsBy(int dx, int dy)
{
    // A scrolled editor would sit over another row: it goes, unstored.
    if (dy != 0)
        CloseEditor(false);
    QTableView::scrollContentsBy(dx, dy);
}

void TListView::wheelEvent(QWheelEvent* e)
{
    // The wheel closes the score box even at the top or bottom of the list, where no scrolling
    // follows.
    CloseEditor(false);
    QTableView::wheelEvent(e);
}

} // namespace qlx
