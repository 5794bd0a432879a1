// The grid core: creation, the square array and its edge square, the cursor,
// the one-square edit, the start marks and the locks.

#include "grid/Grid.h"

#include "base/CodePages.h"
#include "base/GeneralProcs.h"
#include "base/Random.h"
#include "grid/History.h"

#include <stdexcept>

namespace qlx {

namespace {

// Keeps the square array, and what is derived from it (start marks, the clue-square and bar
// counts, the cursor), in step while squares change. A typed letter passes the lock checks in
// PutChar, is recorded for undo, is written by PutCharUnchecked and ends in UpdateAttribs, which
// refreshes start marks and drops broken arrows. Squares are swapped through PlaceSquare, which
// moves the counts with them; replaced squares stay owned for undo, so IsPlaced separates them
// from live ones. The clue-square count also includes bend marks, one per direction, and decides
// how widely a change is redrawn.
int BendMarkCount(const TSquare& sq)
{
    return (sq.GetLinkedDirec(true) ? 1 : 0) + (sq.GetLinkedDirec(false) ? 1 : 0);
}

} // namespace

TGrid::TGrid(int height, int width, IGridHost* host, IGridView* view, QObject* parent)
    : QObject(parent)
    , m_view(view)
    , m_host(host)
{
    m_input.FirstBlockProc = &TGrid::PutBlock;
    m_input.SecondBlockProc = &TGrid::InsertClueSq;
    // Tested before the sizes are used: a negative value cast to size_t in the reserve below would
    // become an enormous number.
    if (width < 1 || height < 1)
        throw std::invalid_argument("Una grilla necesita al menos una columna y una fila");

    ClueSettings().Numbered = m_host ? m_host->DefShowNumbers() : true;
    ClueSettings().FillinFormat = QStringLiteral("%u letra de palabra(s)");
    ClueSettings().UnNumberedClueKey = GlobalRandom().Below(0x1000000);
    Look().GridColor = m_view ? m_view->WindowTextColor() : clBlack;

    m_xmax = width;
    m_ymax = height;
    m_squares.reserve(size_t(width) * size_t(height));
    // Rows form the outer loop so that the order of insertion matches the index GetSq computes.
    for (int y = 1; y <= height; ++y)
        for (int x = 1; x <= width; ++x)
            m_squares.push_back(std::make_unique<TSquare>(this, Layout().CellSize, y, x));
    // An empty grid has one slot per row and column, when they are long
    // enough to form a word.
    for (auto& sq : m_squares) {
        // This needs a second pass: ComputeStart looks at the squares after this one, which must
        // already be in the array.
        sq->SetStart(true, ComputeStart(sq->X(), sq->Y(), true));
        sq->SetStart(false, ComputeStart(sq->X(), sq->Y(), false));
    }

    // Position (0, 0) lies outside the grid, so IsPlaced refuses this square. The start marks
    // above could be computed without it because ComputeStart tests the bounds before it reads a
    // neighbour.
    m_edgeSq = std::make_unique<TSquare>(this, Layout().CellSize, 0, 0);
    // One square stands for every position outside the grid, so a write to it would show up at all
    // of them.
    m_edgeSq->MakeReadOnly();
    m_histList = std::make_unique<THistList>(this);
}

TGrid::~TGrid()
{
    // Late calls of an ending checker find the grid going and change nothing.
    // A checker installed from outside belongs to whoever installed it.
    FileState().Destroying = true;
    if (m_ownedFiller)
        ClearBackgroundFiller(false);
    // The pointer is dropped without deleting the object, which is what a checker installed
    // through SetBackgroundFiller needs.
    m_backgroundFiller = nullptr;
}

// Callers may ask for a neighbour without testing bounds first, but must not take the result for a
// square they can edit.
TSquare* TGrid::GetSq(int x, int y) const
{
    if (!IsInGrid(x, y))
        return m_edgeSq.get();
    // Coordinates count from 1 and the index from 0: in a grid 5 wide, (3, 2) gives 3 + 5 * 1 - 1
    // = 7.
    return m_squares[size_t(x + m_xmax * (y - 1) - 1)].get();
}

TSquare* TGrid::SqDirec(int i, bool across) const
{
    // In a grid 5 wide and 4 high, i = 7 gives (3, 2) across, and (2, 4) down, where columns are
    // walked one after another. An i equal to xmaxymax falls outside and gives the edge square.
    if (across)
        return GetSq(i % m_xmax + 1, i / m_xmax + 1);
    return GetSq(i / m_ymax + 1, i % m_ymax + 1);
}

// ---------------------------------------------------------------- the array

int TGrid::ClueSqWeight(const TSquare& sq)
{
    // The weight runs from 0 to 3. PlaceSquare subtracts and adds the same weight, so the count
    // stays right only if BendMarkChanged reports each bend mark as one.
    return (sq.IsClueSquare() ? 1 : 0) + BendMarkCount(sq);
}

bool TGrid::IsPlaced(const TSquare& sq) const
{
    if (sq.Grid() != this || sq.IsReadOnly() || !IsInGrid(sq.Pos()))
        return false;
    // A square kept for undo has the same grid and position as its successor, so only comparing
    // the pointers tells which one is live.
    return m_squares[size_t(sq.GridIndex())].get() == &sq;
}

void TGrid::BendMarkChanged(const TSquare& sq, int delta)
{
    // Changes to a square outside the array are ignored because PlaceSquare counts its whole
    // weight when it enters; counting them here too would count them twice.
    if (IsPlaced(sq))
        m_clueSqCount += delta;
}

void TGrid::BarsChanged(const TSquare& sq, int delta)
{
    if (IsPlaced(sq))
        m_barredSqCount += delta;
}

std::unique_ptr<TSquare> TGrid::PlaceSquare(std::unique_ptr<TSquare> sq)
{
    // Checked before the slot is touched, so a refused square leaves the array and the counts as
    // they were.
    if (!sq || sq->Grid() != this || !IsInGrid(sq->Pos()))
        throw std::invalid_argument("Una casilla solo puede ponerse dentro de su propia grilla");
    auto& slot = m_squares[size_t(sq->GridIndex())];
    std::unique_ptr<TSquare> old = std::move(slot);
    if (old) {
        m_clueSqCount -= ClueSqWeight(*old);
        // A square counts once however many bars it has: with both a left and a top bar it still
        // adds 1.
        m_barredSqCount -= (old->LeftBar() || old->TopBar()) ? 1 : 0;
    }
    // The new square's weight must be read before the move below, which leaves sq null.
    m_clueSqCount += ClueSqWeight(*sq);
    m_barredSqCount += (sq->LeftBar() || sq->TopBar()) ? 1 : 0;
    slot = std::move(sq);
    return old;
}

TSquare* TGrid::ReplaceSquare(std::unique_ptr<TSquare> sq)
{
    // The raw pointer is taken first because ownership passes to the array in the next step.
    TSquare* result = sq.get();
    // Keeping the old square alive means pointers to it stay valid, though IsPlaced now answers
    // false for it.
    m_deletedSquares.push_back(PlaceSquare(std::move(sq)));
    // Clue squares point at slots through ids of the squares where the slots
    // start; a replaced square's ids must not stay in those lists.
    GetWordSlotsForClueSquares();
    return result;
}

void TGrid::KeepBars(TSquare& successor, const TSquare& sq)
{
    // The bars stand between squares, not in one: the square that takes
    // this one's place keeps them (and an undo that puts the square back
    // finds them there).
    successor.SetTopBar(sq.TopBar());
    successor.SetLeftBar(sq.LeftBar());
}

TSquare* TGrid::MakePlainSquare(TSquare* sq)
{
    // A null or unplaced square comes back unchanged. In the other case the argument is retired,
    // so callers must go on with the returned pointer.
    if (!sq || !IsPlaced(*sq))
        return sq;
    // The checker reads the array from its own thread and must have stopped before a slot changes
    // owner.
    PauseBackgroundFiller();
    auto plain = std::make_unique<TSquare>(this, Layout().CellSize, sq->Y(), sq->X());
    plain->SetEqual(*sq);
    KeepBars(*plain, *sq);
    if (plain->BackColor() == clDefault)
        plain->SetBackColor(clNone);
    plain->SetDrawRect(sq->DrawRect());
    sq->FSelected = false;
    return ReplaceSquare(std::move(plain));
}

// Gives a former void its cell rectangle back and moves the facing edges of its neighbours to
// match. Edges that carry a bar are left alone.
void TGrid::UnRemoveSquare(TSquare* sq)
{
    if (!sq || !IsPlaced(*sq))
        return;
    const int c = Layout().CellSize, lw = Layout().LineWidth;
    const int x = sq->X(), y = sq->Y();
    QRect r = sq->DrawRect();
    if (!sq->LeftBar()) {
        const int e = c * (x - 1);
        // The two halves add up to the line width: with cells of 30 and a line of 3, the edge at
        // 60 puts this square's left at 62 and the neighbour's right side at 59.
        r.setLeft(e + (lw + 1) / 2);
        if (x > 1) {
            TSquare* left = GetSq(x - 1, y);
            QRect lr = left->DrawRect();
            SetRightSide(lr, e - lw / 2);
            left->SetDrawRect(lr);
        }
    }
    if (!sq->TopBar()) {
        const int e = c * (y - 1);
        r.setTop(e + (lw + 1) / 2);
        if (y > 1) {
            TSquare* up = GetSq(x, y - 1);
            QRect ur = up->DrawRect();
            SetBottomSide(ur, e - lw / 2);
            up->SetDrawRect(ur);
        }
    }
    if (x < m_xmax) {
        TSquare* right = GetSq(x + 1, y);
        // The bar on this square's right edge is stored as the left bar of the square to the
        // right, so that one is asked.
        if (!right->LeftBar()) {
            SetRightSide(r, c * x - lw / 2);
            QRect rr = right->DrawRect();
            rr.setLeft(c * x + (lw + 1) / 2);
            right->SetDrawRect(rr);
        }
    } else {
        // The last column has no neighbour that could hold a bar, so the edge is always set.
        SetRightSide(r, c * x - lw / 2);
    }
    if (y < m_ymax) {
        TSquare* below = GetSq(x, y + 1);
        if (!below->TopBar()) {
            SetBottomSide(r, c * y - lw / 2);
            QRect br = below->DrawRect();
            br.setTop(c * y + (lw + 1) / 2);
            below->SetDrawRect(br);
        }
    } else {
        SetBottomSide(r, c * y - lw / 2);
    }
    sq->SetDrawRect(r);
    if (!Look().DontDrawLines)
        RedrawAround(sq->Pos());
}

// ---------------------------------------------------------------- cursor

void TGrid::SetCursorPos(const QPoint& p)
{
    // EraseCursor takes no position, so it has to run while CPos still names the old square.
    if (m_view)
        m_view->EraseCursor();
    // A target outside the grid or on a picture void leaves the cursor where it is; the scrolling,
    // redraw and host notice below still happen.
    if (IsInGrid(p) && GetSq(p.x(), p.y())->BlockType() != TBlock::PictureVoid)
        CPos = p;
    ScrollToCursor();
    // Cleared only after scrolling, because ScrollToCursor reads the flag to decide whether the
    // mouse pointer must follow.
    Input().MouseJustDown = false;
    if (m_view)
        m_view->DrawCursor();
    if (m_host)
        m_host->CursorStatusChanged();
}

void TGrid::ScrollToCursor()
{
    if (!m_view || Layout().CellSize <= 0)
        return;
    const QRect cell(Layout().CellSize * (CPos.x() - 1), Layout().CellSize * (CPos.y() - 1), Layout().CellSize,
                     Layout().CellSize);
    IGridView::TScrollState s;
    if (!m_view->ScrollState(cell, s))
        return;
    // When a mouse press caused the scroll, the cell has moved away from under the pointer, so the
    // pointer is moved to the cell's centre.
    auto afterScroll = [&] {
        if (Input().MouseJustDown)
            m_view->MoveMouseTo(cell.center());
    };
    const int top = s.CellRect.top() - s.Margin;
    const int bottom = s.CellRect.top() + s.CellRect.height();
    // A cell top at 5 with a margin of 10 gives -5, so the view scrolls back by 5. This case is
    // tested first and wins when a cell does not fit at either end.
    if (top < 0) {
        m_view->SetScrollPos(Qt::Vertical, s.VertPos + top);
        afterScroll();
    } else if (bottom > s.ClientHeight - s.Margin) {
        // Puts the cursor's row last among the whole rows that fit: row 12 with cells of 30 and a
        // client height of 300 gives (12 - 10) * 30 = 60, so rows 3 to 12 show.
        m_view->SetScrollPos(Qt::Vertical, (CPos.y() - s.ClientHeight / Layout().CellSize) * Layout().CellSize);
        afterScroll();
    }
    const int left = s.CellRect.left() - s.Margin;
    const int right = s.CellRect.left() + s.CellRect.width();
    if (left < 0) {
        m_view->SetScrollPos(Qt::Horizontal, s.HorzPos + left);
        afterScroll();
    } else if (right > s.ClientWidth - s.Margin) {
        m_view->SetScrollPos(Qt::Horizontal, (CPos.x() - s.ClientWidth / Layout().CellSize) * Layout().CellSize);
        afterScroll();
    }
}

void TGrid::SetCurDirec(bool across)
{
    if (across == CurrentDirec)
        return;
    // The cursor's shape depends on the direction, so it is erased before the direction changes.
    if (m_view)
        m_view->EraseCursor();
    CurrentDirec = across;
    if (m_view)
        m_view->DrawCursor();
    SetDirectionButton();
}

void TGrid::ChangeDirec()
{
    SetCurDirec(!CurrentDirec);
    // Closes the undo step, so that letters typed before and after the turn are undone separately.
    m_histList->SetEndOp(true);
}

void TGrid::SetDirectionButton()
{
    // Two glyphs of the program's icon font: across and down arrows.
    if (m_host)
        m_host->SetDirectionButton(CurrentDirec ? QStringLiteral("\u00A1") : QStringLiteral("\u00A2"));
}

void TGrid::AdvanceCursor()
{
    const QPoint next = CPos + (CurrentDirec ? QPoint(1, 0) : QPoint(0, 1));
    // Blocks do not stop the cursor; only the edge of the grid and picture voids do.
    if (IsInGrid(next) && GetSq(next.x(), next.y())->BlockType() != TBlock::PictureVoid) {
        SetCursorPos(next);
        return;
    }
    // No move took place, so the cell is repainted here and the cursor drawn over it again.
    if (m_view) {
        m_view->RedrawCells(QRect(CPos, CPos));
        m_view->DrawCursor();
    }
}

// Searches in reading order from the cursor's own square and wraps round: with 25 squares and a
// start index of 23 it looks at 23, 24, 0, 1 and so on. Without a letter square the cursor stays
// put.
void TGrid::SetNonBlockCursorSquare()
{
    const int n = xmaxymax();
    const int start = CPos.x() + m_xmax * (CPos.y() - 1) - 1;
    for (int k = 0; k < n; ++k) {
        const TSquare* sq = m_squares[size_t((start + k) % n)].get();
        if (sq->IsLet()) {
            SetCursorPos(sq->Pos());
            return;
        }
    }
}

// ---------------------------------------------------------------- editing

void TGrid::PauseBackgroundFiller()
{
    if (m_backgroundFiller)
        m_backgroundFiller->WaitStop();
}

void TGrid::PutChar(uint8_t code, TSquare* sq)
{
    const QString text = CharsetToString(QByteArray(1, char(code)), Look().Font.Charset());
    if (text.isEmpty())
        return;
    // A byte of the code page that shows nothing (the soft hyphen) is no
    // letter: the square stays open.
    PutChar(IsInvisibleMark(text[0].unicode()) || IsWordJoiner(text[0].unicode()) ? QString(QChar(BlankLetter))
                                                                                  : text.left(1),
            sq);
}

void TGrid::PutChar(const QString& text, TSquare* sq)
{
    // Only squares of this grid's array are edited: the edge square and
    // squares kept for undo are never written.
    if (!sq || !IsPlaced(*sq))
        return;
    if (sq->Locked())
        return;
    // Under a locked pattern a letter square may take a letter, but nothing may change a square's
    // kind.
    if (EditRules().LockedGridPattern && (!sq->IsLet() || text == QLatin1String(" ")))
        return;
    // Recorded before anything is written, while the square still holds its old kind and letters.
    AddHist(*sq);
    if (sq->BlockType() == TBlock::ClueBlock) {
        // The clue square gives way to a plain square with its properties;
        // the edit starts again on the new square.
        PauseBackgroundFiller();
        // The old pointer now names a square outside the array, which the IsPlaced test would
        // refuse, so the edit goes on with the returned one.
        sq = MakePlainSquare(sq);
        PutChar(text, sq);
        return;
    }
    PutCharUnchecked(text, sq);
}

// Neither looks at locks nor records undo; both are the caller's task.
void TGrid::PutCharUnchecked(const QString& text, TSquare* sq)
{
    if (!sq || !IsPlaced(*sq))
        return;
    // One blank means a block. An empty text is not a block: it leaves an open letter square.
    const bool wantBlock = text == QLatin1String(" ");
    const TBlock kind = sq->BlockType();
    if (kind == TBlock::ClueBlock) {
        PauseBackgroundFiller();
        sq = MakePlainSquare(sq);
    } else if (kind == TBlock::Void || kind == TBlock::PictureVoid) {
        PauseBackgroundFiller();
        sq->SetBlockType(TBlock::NonBlock);
        UnRemoveSquare(sq);
        if (!Look().DontDrawLines && m_view)
            m_view->RedrawAll();
    }
    if (!wantBlock) {
        if (!sq->IsLet())
            PauseBackgroundFiller();
        sq->SetLetterText(text);
        sq->SetBlockType(TBlock::NonBlock);
    } else {
        // The text is cleared along with the change of kind, so a block keeps no letter from
        // before.
        sq->SetLetterText(QString());
        if (!sq->IsBlock())
            PauseBackgroundFiller();
        sq->SetBlockType(TBlock::Block);
    }
    // Comes last because the start marks and arrows are worked out from the square's new kind.
    UpdateAttribs(sq->Pos());
}

bool TGrid::ComputeStart(int x, int y, bool across) const
{
    if (!IsInGrid(x, y))
        return false;
    const TSquare* t = GetSq(x, y);
    if (!t->IsLet())
        return false;
    const int dx = across ? 1 : 0, dy = across ? 0 : 1;
    const bool atStart = across ? x == 1 : y == 1;
    // A boundary at this square, such as a bar before it, lets a slot start here even though the
    // square behind holds a letter.
    if (!atStart && !t->WordEnd(across) && GetSq(x - dx, y - dy)->IsLet())
        return false; // the run begins further back
    // The run must reach MinWdLen squares before a non-letter, a bar or the edge.
    int len = 1;
    // Counting stops as soon as the minimum is reached, so long runs cost no more. With a minimum
    // of 3, a run of two letters stops at 2 and gives no start; with a minimum of 1 the loop does
    // not run and a lone letter counts.
    for (int k = 1; len < Fill().MinWdLen; ++k) {
        const int nx = x + k * dx, ny = y + k * dy;
        if (!IsInGrid(nx, ny) || GetSq(nx, ny)->WordEnd(across))
            break;
        ++len;
    }
    return len >= Fill().MinWdLen;
}

void TGrid::RefreshStartMark(int x, int y, bool across)
{
    // Positions outside are skipped here so that UpdateAttribs can pass its whole range near an
    // edge.
    if (IsInGrid(x, y))
        GetSq(x, y)->SetStart(across, ComputeStart(x, y, across));
}

void TGrid::UpdateAttribs(const QPoint& p)
{
    if (!IsInGrid(p))
        return;
    const int x = p.x(), y = p.y();
    // Arrows are dropped only when the square stops being a letter square; a changed letter leaves
    // them alone.
    if (!GetSq(x, y)->IsLet())
        RemoveArrowsThrough(x, y);
    // A start mark depends on the square before, the square itself and (for
    // two-letter minimum words) the square after, so a change at S can move
    // only the marks of its direct neighbours. Longer minimum lengths reach
    // further along the run.
    const int reach = std::max(1, Fill().MinWdLen - 1);
    // With a minimum of 3 the range is -2 to 1: a change in column 5 refreshes the across marks of
    // columns 3 to 6. The square after is included because it may now begin a run, or stop
    // beginning one.
    for (int d = -reach; d <= 1; ++d) {
        RefreshStartMark(x + d, y, true);
        RefreshStartMark(x, y + d, false);
    }
}

void TGrid::RemoveArrowsThrough(int x, int y)
{
    using D = TDirecClue;
    // With two-letter words allowed, losing the second letter of a slot can also break an arrow,
    // so clue squares two cells away are looked at as well.
    const bool m2 = Fill().MinWdLen == 2;
    struct Rule {
        int dx, dy;
        DirSet arrows;
        bool applies;
    };
    const bool notLastCol = x<m_xmax, notFirstCol = x> 1;
    // Each row gives the offset from the changed square to a clue square and the arrows there that
    // lead through the changed square. If (4, 3) becomes a block, a clue square at (5, 3) loses
    // LClue.
    const Rule rules[] = {
        {+1, -1, {D::DLeft, D::LDown}, notLastCol},
        {+1, 0, {D::LClue}, notLastCol},
        {+1, +1, {D::ULeft, D::LUp}, notLastCol},
        {+2, 0, {D::LClue}, notLastCol && m2},
        {-1, -1, {D::RDown, D::DRight}, notFirstCol},
        {-1, 0, {D::RClue}, notFirstCol},
        {-1, +1, {D::URight, D::RUp}, notFirstCol},
        {-2, 0, {D::RClue}, notFirstCol && m2},
        {0, +1, {D::UClue}, true},
        {0, -1, {D::DClue}, true},
        {-1, -2, {D::RDown}, y > 2 && m2},
        {0, -2, {D::DClue}, y > 2 && m2},
        {+1, -2, {D::LDown}, y > 2 && m2},
        {-1, +2, {D::RUp}, y < m_ymax - 1 && m2},
        {0, +2, {D::UClue}, y < m_ymax - 1 && m2},
        {+1, +2, {D::LUp}, y < m_ymax - 1 && m2},
    };
    for (const Rule& rule : rules) {
        // The bounds are needed besides the row's own condition: an offset of +2 passes notLastCol
        // in the last column but one, yet lands outside.
        if (!rule.applies || !IsInGrid(x + rule.dx, y + rule.dy))
            continue;
        TSquare* sq = GetSq(x + rule.dx, y + rule.dy);
        if (!sq->IsClueSquare())
            continue;
        auto* clueSq = static_cast<TClueSquare*>(sq);
        const DirSet before = clueSq->Direcs();
        // A clue square without any of these arrows gets no undo entry.
        if ((before & rule.arrows).Empty())
            continue;
        // The edit that took the arrows away is undone with them: without
        // this entry undo would bring the word back but not its arrow.
        if (m_histList)
            m_histList->ChangeArrows(*clueSq, before.Bits());
        clueSq->SetDirecs(before - rule.arrows);
    }
}

void TGrid::RestoreArrows(TSquare* sq, uint16_t arrows)
{
    // The position may hold a different kind of square by now; then there are no arrows to restore
    // and the call does nothing.
    if (sq && sq->IsClueSquare())
        static_cast<TClueSquare*>(sq)->SetDirecs(DirSet::FromMask(arrows));
}

// ---------------------------------------------------------------- redraw

void TGrid::SquareRedraw(const QPoint& p)
{
    // Arrows and bend marks reach into neighbouring cells. Without any in the grid one cell is
    // enough, otherwise the cells around it are repainted too.
    if (m_clueSqCount == 0)
        RedrawSquareFully(*SqAt(p));
    else
        RedrawAround(p);
}

void TGrid::SquareInsideRedraw(const QPoint& p)
{
    if (!m_view)
        return;
    if (m_clueSqCount == 0 && IsInGrid(p))
        m_view->RedrawInside(p);
    else
        SquareRedraw(p);
}

void TGrid::RedrawAround(const QPoint& p)
{
    if (!m_view)
        return;
    // The block of 3 by 3 cells is cut to the grid: around (1, 1) only columns and rows 1 to 2
    // remain.
    const QRect cells = QRect(p - QPoint(1, 1), p + QPoint(1, 1)) & QRect(1, 1, m_xmax, m_ymax);
    if (!cells.isEmpty())
        m_view->RedrawCells(cells);
}

void TGrid::RedrawSquareFully(const TSquare& sq)
{
    if (m_view && IsPlaced(sq))
        m_view->RedrawCells(QRect(sq.Pos(), sq.Pos()));
}

// ---------------------------------------------------------------- queries

TSquare* TGrid::SquareWithNumber(const QString& text) const
{
    // The first match in reading order wins. An empty text finds the first square whose number is
    // empty.
    for (const auto& sq : m_squares)
        if (sq->TopLeftNumber() == text)
            return sq.get();
    return nullptr;
}

void TGrid::SelectSquare(TSquare* sq)
{
    if (sq && IsPlaced(*sq))
        sq->SetSelected(!sq->Selected());
}

void TGrid::SelectAllType(TBlock kind, bool filled, bool unfilled)
{
    for (auto& sq : m_squares)
        sq->SetSelected(false);
    Input().SomeSel = false;
    TSquare* last = nullptr;
    for (auto& sq : m_squares) {
        if (sq->BlockType() != kind)
            continue;
        const bool hasText = !sq->LetterText().isEmpty();
        // With both flags false the text does not matter; with both true every square is passed
        // over and nothing is selected.
        if ((filled && !hasText) || (unfilled && hasText))
            continue;
        sq->SetSelected(true);
        last = sq.get();
    }
    if (last) {
        Input().SomeSel = true;
        // The cursor ends on the last match in reading order.
        SetCursorPos(last->Pos());
    } else if (m_view) {
        m_view->DrawCursor();
    }
}

// ---------------------------------------------------------------- puzzle kinds

void TGrid::AllVisibleInPuz(bool visible)
{
    for (auto& sq : m_squares)
        sq->SetPuzVisible(visible);
}

void TGrid::SetWordSearch()
{
    EditRules().Sym = TSymmetry::NoSym;
    AllVisibleInPuz(true);
    WordSearch().KeyWordsInSol = true;
    WordSearch().KeyWordsInPuz = false;
    WordSearch().DrawCircleMode = true;
    // The settings above are applied again on each call, but the steps below run only on a real
    // change, so the template name does not gain its suffix twice.
    if (Kind().PuzzleStyle == TPuzzleStyle::pzWordSearch)
        return;
    FileState().OrigTemplate += QStringLiteral(" (Sopa De Letras)");
    Kind().PuzzleStyle = TPuzzleStyle::pzWordSearch;
    ClueSettings().Numbering = TNumberingMethod::NoNumbers;
    ClueSettings().Numbered = false;
    Look().HideLines = true;
    // Numbers are rebuilt only after numbering has been switched off above.
    GetNewNumbers();
    if (m_view)
        m_view->ApplyZoom();
    if (m_host)
        m_host->HideClueMenu();
}

void TGrid::SetSudoku()
{
    EditRules().Sym = TSymmetry::NoSym;
    AllVisibleInPuz(false);
    WordSearch().DrawCircleMode = false;
    if (Kind().PuzzleStyle == TPuzzleStyle::pzSudoku)
        return;
    FileState().OrigTemplate += QStringLiteral(" (Sudoku)");
    Kind().PuzzleStyle = TPuzzleStyle::pzSudoku;
    ClueSettings().Numbering = TNumberingMethod::NoNumbers;
    ClueSettings().Numbered = false;
    // Set explicitly because a grid that was a word search has its lines hidden.
    Look().HideLines = false;
    if (m_host)
        m_host->HideClueMenu();
}

// ---------------------------------------------------------------- locks

bool TGrid::HasLockedSquares() const
{
    for (const auto& sq : m_squares)
        if (sq->Locked())
            return true;
    return false;
}

void TGrid::UnlockAll()
{
    // One undo step that locks again what it opened.
    m_histList->SetEndOp(true);
    // The rules and squares are recorded while the locks are still in place; recorded after the
    // loop below, undo would have nothing to lock again.
    if (EditRules().LockedGrid || EditRules().LockedBars || EditRules().LockedGridPattern)
        AddHistRules();
    for (const auto& sq : m_squares)
        if (sq->Locked())
            AddHistWholeSquare(*sq);
    m_histList->SetEndOp(true);
    EditRules().LockedGrid = false;
    EditRules().LockedBars = false;
    EditRules().LockedGridPattern = false;
    for (auto& sq : m_squares) {
        if (sq->Locked()) {
            sq->SetLocked(false);
            RedrawSquareFully(*sq);
        }
    }
    UpdateLockedIcon();
}

void TGrid::UpdateLockedIcon()
{
    if (!m_host)
        return;
    // The panel shows the grid lock alone; locked bars, a locked pattern or single locked squares
    // do not light it.
    if (EditRules().LockedGrid)
        m_host->SetLockPanel(QStringLiteral("\u26BF"), QStringLiteral("Arial"), 14);
    else
        m_host->SetLockPanel(QString(), QString(), 0);
}

void TGrid::SetHasChanged(bool changed)
{
    if (m_histList) {
        if (changed)
            m_histList->LoseSaved();
        else
            m_histList->MarkSaved();
    }
    SetChangedMark(changed);
}

void TGrid::SetChangedMark(bool changed)
{
    // Compared before the assignment: the host hears of the mark switching only when it flips, but
    // of a change on every call with true.
    const bool flipped = changed != FHasChanged;
    FHasChanged = changed;
    if (flipped && m_host)
        m_host->ChangedMarkToggled();
    if (!changed)
        return;
    // Only ever counts up: a copy made before a save and an edit after it
    // must never look alike to the recovery writer.
    ++FileState().HasChangedCount;
    if (m_host)
        m_host->GridMarkedChanged();
}

} // namespace qlx
