// Blocks, bars, voids and symmetry: the square actions, the symmetric
// application of an action or a bar toggle, the deletion commands, the
// transposition of the grid and the draw rectangles that follow each change.

#include "grid/Grid.h"
#include "grid/History.h"
#include "platform/MsgBox.h"

#include <algorithm>
#include <array>

namespace qlx {

namespace {

// The partner transformations in their fixed order.
enum TPartnerOp : int {
    // The order must stay in step with the images array in SymmetryPartners, which is indexed by
    // these values. The half turn maps (X, Y) to (xmax-X+1, ymax-Y+1). All coordinates are
    // 1-based, hence the +1.
    OpRotate180 = 0,
    OpQuarter = 1, // (xmax-Y+1, X)
    OpQuarterBack = 2, // (Y, ymax-X+1)
    OpMirrorLR = 3,
    OpMirrorTB = 4,
    OpRisingDiag = 5, // (xmax-Y+1, ymax-X+1)
    OpFallingDiag = 6, // (Y, X)
    OpCount = 7
};

// Gives one flag per partner operation. Each set is closed under combination: two quarter turns
// make a half turn, so DualSym needs OpRotate180 as well, and two crossed mirrors make one too, so
// DualMirrorSym lists all three.
std::array<bool, OpCount> OpsOf(TSymmetry sym)
{
    std::array<bool, OpCount> ops{};
    switch (sym) {
    case TSymmetry::NoSym: break;
    case TSymmetry::NormSym: ops[OpRotate180] = true; break;
    case TSymmetry::DualSym: ops[OpRotate180] = ops[OpQuarter] = ops[OpQuarterBack] = true; break;
    case TSymmetry::LeftRSym: ops[OpMirrorLR] = true; break;
    case TSymmetry::TopBSym: ops[OpMirrorTB] = true; break;
    case TSymmetry::DualMirrorSym: ops[OpRotate180] = ops[OpMirrorLR] = ops[OpMirrorTB] = true; break;
    case TSymmetry::MaxSym: ops.fill(true); break;
    }
    return ops;
}

// Both kinds of void count here, so ApplyBarGeometry closes the gap beside a picture void too.
// ApplyVoidGeometry tests for TBlock::Void alone.
bool IsVoidKind(const TSquare* sq)
{
    return sq->BlockType() == TBlock::Void || sq->BlockType() == TBlock::PictureVoid;
}

} // namespace

// ---------------------------------------------------------------- symmetry

void TGrid::SetSymmetry(TSymmetry sym)
{
    // The raw value has to be stored first because EffectiveSymmetry reads it from the rules. What
    // stays in the rules is the reduced value, so a setting cut down on a non-square grid does not
    // come back by itself if the grid becomes square later.
    EditRules().Sym = sym;
    EditRules().Sym = EffectiveSymmetry();
}

TSymmetry TGrid::EffectiveSymmetry() const
{
    // The quarter turns and the diagonal mirrors map a non-square grid
    // outside itself; what remains of the setting is kept.
    if (m_xmax != m_ymax) {
        if (EditRules().Sym == TSymmetry::DualSym)
            return TSymmetry::NormSym;
        if (EditRules().Sym == TSymmetry::MaxSym)
            return TSymmetry::DualMirrorSym;
    }
    return EditRules().Sym;
}

std::vector<QPoint> TGrid::SymmetryPartners(const QPoint& p) const
{
    return SymmetryPartners(p, EditRules().Sym);
}

std::vector<QPoint> TGrid::SymmetryPartners(const QPoint& p, TSymmetry sym) const
{
    // The reduction of EffectiveSymmetry is repeated on the parameter, since a caller may pass a
    // symmetry that differs from the stored one.
    if (m_xmax != m_ymax && sym == TSymmetry::DualSym)
        sym = TSymmetry::NormSym;
    else if (m_xmax != m_ymax && sym == TSymmetry::MaxSym)
        sym = TSymmetry::DualMirrorSym;
    const auto ops = OpsOf(sym);
    const int X = p.x(), Y = p.y();
    // One image per operation, in enumerator order. In a 5x5 grid (2, 1) gives (4, 5), (5, 2), (1,
    // 4), (4, 1), (2, 5), (5, 4) and (1, 2).
    const QPoint images[OpCount] = {
        {m_xmax - X + 1, m_ymax - Y + 1},
        {m_xmax - Y + 1, X},
        {Y, m_ymax - X + 1},
        {m_xmax - X + 1, Y},
        {X, m_ymax - Y + 1},
        {m_xmax - Y + 1, m_ymax - X + 1},
        {Y, X},
    };
    std::vector<QPoint> result;
    for (int op = 0; op < OpCount; ++op) {
        const QPoint q = images[op];
        // A square lying on an axis or at the centre is its own image and is no partner, otherwise
        // the action would run on it twice.
        if (!ops[size_t(op)] || !IsInGrid(q) || q == p)
            continue;
        // Different operations can meet in one square. Under MaxSym in a 5x5 grid, (3, 1) reaches
        // (3, 5) by the half turn and again by the top-bottom mirror, and it ends with three
        // partners: (3, 5), (5, 3) and (1, 3).
        if (std::find(result.begin(), result.end(), q) == result.end())
            result.push_back(q);
    }
    return result;
}

// Runs the action on the square and then on its partners under the stored symmetry. Picture voids
// are passed over among the partners, while the square handed in is tested for its lock alone.
int TGrid::SymmetryProc(TSquare* sq, TChangeSqProc action)
{
    if (!sq || !IsPlaced(*sq) || !action)
        return 0;
    // The position is copied before the action runs, because an action such as RemoveSquare may
    // put a new object in the place of sq. After the action sq must not be used.
    const QPoint p = sq->Pos();
    // A locked square keeps its state whichever action reaches it.
    if (!sq->Locked())
        (this->*action)(sq);
    const std::vector<QPoint> partners = SymmetryPartners(p);
    for (const QPoint& q : partners) {
        TSquare* partner = SqAt(q);
        if (partner->BlockType() == TBlock::PictureVoid || partner->Locked())
            continue;
        (this->*action)(partner);
    }
    if (m_clueSqCount > 0 && m_view)
        m_view->RedrawAll(); // the clue-square arrows may point elsewhere now
    // This is the size of the symmetry group, not the number of squares changed: locked squares
    // and picture voids that were skipped are counted too.
    return 1 + int(partners.size());
}

// Maps an edge rather than a square. A bar belongs to the square to its right or below it, so when
// an operation reverses that axis the edge lands on the far side of the image and is owned by the
// next square. The result may lie outside the grid; the caller has to check it.
void TGrid::SymBarPartner(int op, const QPoint& p, bool top, QPoint& out, bool& outTop) const
{
    const int X = p.x(), Y = p.y(), xm = m_xmax, ym = m_ymax;
    switch (op) {
    case OpRotate180:
        outTop = top;
        // The +2 is the shift to the next square on the reversed axis. With five columns, the left
        // bar of column 2 lies between columns 1 and 2; the half turn puts it between 5 and 4,
        // which is the left bar of column 5 = 5 - 2 + 2.
        out = top ? QPoint(xm - X + 1, ym - Y + 2) : QPoint(xm - X + 2, ym - Y + 1);
        break;
    case OpQuarter:
        // Quarter turns and diagonal mirrors exchange the axes, so a top bar becomes a left bar
        // and the reverse. In a 5x5 grid the top bar of (2, 3) turns into the left bar of (4, 2).
        outTop = !top;
        out = top ? QPoint(xm - Y + 2, X) : QPoint(xm - Y + 1, X);
        break;
    case OpQuarterBack:
        outTop = !top;
        out = top ? QPoint(Y, ym - X + 1) : QPoint(Y, ym - X + 2);
        break;
    case OpMirrorLR:
        outTop = top;
        out = top ? QPoint(xm - X + 1, Y) : QPoint(xm - X + 2, Y);
        break;
    case OpMirrorTB:
        outTop = top;
        out = top ? QPoint(X, ym - Y + 2) : QPoint(X, ym - Y + 1);
        break;
    case OpRisingDiag:
        outTop = !top;
        out = top ? QPoint(xm - Y + 2, ym - X + 1) : QPoint(xm - Y + 1, ym - X + 2);
        break;
    default:
        outTop = !top;
        // Transposition reverses neither axis, so the owner of the edge is simply the transposed
        // square, without a shift.
        out = QPoint(Y, X);
        break;
    }
}

void TGrid::ChangeBarWithSymmetry(TSquare* sq, bool top)
{
    if (!sq || !IsPlaced(*sq))
        return;
    struct TEdge {
        QPoint pos;
        bool top;
    };
    // The starting edge is entered at once, because an operation can map it onto itself: with four
    // columns the left-right mirror sends the left bar of column 3 to 4 - 3 + 2 = 3. A second
    // toggle would cancel the first.
    std::vector<TEdge> done{{sq->Pos(), top}};
    ToggleBar(sq, top, true);
    const auto ops = OpsOf(EffectiveSymmetry());
    for (int op = 0; op < OpCount; ++op) {
        if (!ops[size_t(op)])
            continue;
        QPoint q;
        bool qTop = false;
        SymBarPartner(op, sq->Pos(), top, q, qTop);
        // Only inner edges carry bars: an image on the outer border or
        // beyond it is no partner.
        if (!IsInGrid(q) || (qTop ? q.y() < 2 : q.x() < 2))
            continue;
        // Position and side must both match, since one square can own a left and a top bar.
        const bool seen
            = std::any_of(done.begin(), done.end(), [&](const TEdge& e) { return e.pos == q && e.top == qTop; });
        if (seen)
            continue;
        done.push_back({q, qTop});
        // Each partner edge flips from its own state and does not copy the first one, so bars that
        // were unequal before stay unequal.
        ToggleBar(SqAt(q), qTop, true);
    }
}

void TGrid::ChangeLeftBar(bool redraw, TSquare* sq, const TSquare* notEq)
{
    ToggleBar(sq, false, redraw, notEq);
}

void TGrid::ChangeTopBar(bool redraw, TSquare* sq, const TSquare* notEq)
{
    ToggleBar(sq, true, redraw, notEq);
}

void TGrid::ToggleBar(TSquare* sq, bool top, bool redraw, const TSquare* notEq)
{
    // Through notEq a caller can exempt one square. A null notEq exempts nothing, as sq is known
    // to be non-null by the time the two are compared.
    if (!sq || sq == notEq || EditRules().LockedBars || !IsPlaced(*sq))
        return;
    PauseBackgroundFiller();
    if (top) {
        // The history is given the square before the flip, while it still holds the old bar.
        m_histList->ChangeTBar(*sq);
        sq->SetTopBar(!sq->TopBar());
    } else {
        m_histList->ChangeLBar(*sq);
        sq->SetLeftBar(!sq->LeftBar());
    }
    UpdateAttribs(sq->Pos());
    // The rectangles follow even when no redraw is asked for, so a caller that passes false can
    // finish with one redraw of the whole grid.
    ApplyBarGeometry(sq, top);
    if (!redraw)
        return;
    // A cleared bar was also drawn over the cell on its other side, and over
    // that cell's neighbour along the bar where the two bars meet.
    const bool barNow = top ? sq->TopBar() : sq->LeftBar();
    // The step leads from the cell across the bar to sq. For the top bar of (3, 4), across is (3,
    // 3) and along is (4, 3), whose left bar touches the right end of the cleared bar.
    const QPoint step = top ? QPoint(0, 1) : QPoint(1, 0);
    const QPoint across = sq->Pos() - step;
    const QPoint along = across + QPoint(step.y(), step.x());
    if (!barNow && IsInGrid(across)) {
        RedrawSquareFully(*SqAt(across));
        if (IsInGrid(along) && (top ? SqAt(along)->LeftBar() : SqAt(along)->TopBar()))
            RedrawSquareFully(*SqAt(along));
    }
    RedrawSquareFully(*sq);
}

// ---------------------------------------------------------------- geometry

void TGrid::ApplyBarGeometry(TSquare* sq, bool top)
{
    const int c = Layout().CellSize, lw = Layout().LineWidth, bw = Layout().BarWidth;
    const int x = sq->X(), y = sq->Y();
    QRect r = sq->DrawRect();
    if (!top) {
        const int e = c * (x - 1);
        const bool bar = sq->LeftBar();
        // The first column has no neighbour to adjust, so just the square's own rectangle changes
        // there.
        TSquare* left = x > 1 ? GetSq(x - 1, y) : nullptr;
        const bool bothVoid = left && IsVoidKind(sq) && IsVoidKind(left);
        r.setLeft(bar ? e + bw / 2 : (x >= 2 && bothVoid ? e : e + (lw + 1) / 2));
        if (left) {
            QRect lr = left->DrawRect();
            SetRightSide(lr, bar ? e - bw / 2 : (bothVoid ? e : e - lw / 2));
            left->SetDrawRect(lr);
        }
    } else {
        const int e = c * (y - 1);
        const bool bar = sq->TopBar();
        TSquare* up = y > 1 ? GetSq(x, y - 1) : nullptr;
        r.setTop(bar ? e + bw / 2 : (y >= 2 && up && IsVoidKind(up) ? e : e + (lw + 1) / 2));
        if (up) {
            const bool bothVoid = IsVoidKind(sq) && IsVoidKind(up);
            QRect ur = up->DrawRect();
            SetBottomSide(ur, bar ? e - bw / 2 : (bothVoid ? e : e - lw / 2));
            up->SetDrawRect(ur);
        }
    }
    sq->SetDrawRect(r);
}

// Sets all four sides of a square that has become void. Adjoining voids are stretched to the
// common grid line so that no line shows between them, and on the rim of the grid the void also
// covers the border.
void TGrid::ApplyVoidGeometry(TSquare* sq)
{
    const int c = Layout().CellSize, lw = Layout().LineWidth, bw = Layout().BarWidth, border = Layout().BorderWidth;
    const int x = sq->X(), y = sq->Y();
    QRect r = sq->DrawRect();
    // Left and top sides.
    for (bool horizontal : {true, false}) {
        const int pos = horizontal ? x : y;
        const int e = c * (pos - 1);
        const bool bar = horizontal ? sq->LeftBar() : sq->TopBar();
        // For the first column or row this asks for a square outside the grid. The result is read
        // only after the bar and pos == 1 cases have been ruled out, so keep that order of tests.
        TSquare* prev = horizontal ? GetSq(x - 1, y) : GetSq(x, y - 1);
        int v;
        if (bar)
            v = e + (bw + 1) / 2;
        else if (pos == 1)
            v = -border;
        else if (prev->BlockType() == TBlock::Void) {
            v = e;
            QRect pr = prev->DrawRect();
            horizontal ? SetRightSide(pr, e) : SetBottomSide(pr, e);
            prev->SetDrawRect(pr);
        } else
            v = e + (lw + 1) / 2;
        horizontal ? r.setLeft(v) : r.setTop(v);
    }
    // Right and bottom sides.
    for (bool horizontal : {true, false}) {
        const int pos = horizontal ? x : y;
        const bool last = pos == (horizontal ? m_xmax : m_ymax);
        // On the last column or row, half the line and then the border are added. With CellSize
        // 30, LineWidth 1 and BorderWidth 3, column 10 of 10 ends at 300 + 1 + 3 = 304.
        int v = c * pos + (last ? (lw + 1) / 2 : 0);
        TSquare* next = last ? nullptr : (horizontal ? GetSq(x + 1, y) : GetSq(x, y + 1));
        // The bar on the right or lower side is held by the next square, as its left or top bar.
        if (next && (horizontal ? next->LeftBar() : next->TopBar()))
            v -= bw / 2;
        else if (last)
            v += border;
        else if (next->BlockType() == TBlock::Void) {
            QRect nr = next->DrawRect();
            horizontal ? nr.setLeft(v) : nr.setTop(v);
            next->SetDrawRect(nr);
        } else
            v -= lw / 2;
        horizontal ? SetRightSide(r, v) : SetBottomSide(r, v);
    }
    sq->SetDrawRect(r);
}

// ---------------------------------------------------------------- square actions

void TGrid::PutBlock(TSquare* sq)
{
    if (!sq || sq->Locked() || EditRules().LockedGridPattern || !IsPlaced(*sq))
        return;
    // The position is kept so that the redraw afterwards does not depend on sq still being the
    // object in the grid.
    const QPoint p = sq->Pos();
    PutChar(QStringLiteral(" "), sq);
    SquareRedraw(p);
}

void TGrid::DeleteSq(TSquare* sq)
{
    if (!sq || sq->Locked() || !IsPlaced(*sq))
        return;
    const QPoint p = sq->Pos();
    PutChar(QString(QChar(BlankLetter)), sq);
    SquareRedraw(p);
}

// Blocks and voids are left alone; the lock and placement checks are those of DeleteSq.
void TGrid::DeleteNonBlockSq(TSquare* sq)
{
    if (sq && sq->IsLet())
        DeleteSq(sq);
}

void TGrid::RemoveSquare(TSquare* sq)
{
    if (!sq || !IsPlaced(*sq) || sq->BlockType() == TBlock::Void || sq->Locked() || EditRules().LockedGridPattern)
        return;
    // Recorded first, while the square still has its letter and its kind, and before a clue square
    // is exchanged for a plain one.
    AddHist(*sq);
    // From here on sq is the replacement object. A caller that held the old pointer has to fetch
    // the square again by its position, as ShowProperties does.
    if (sq->IsClueSquare())
        sq = MakePlainSquare(sq);
    PauseBackgroundFiller();
    sq->SetLetterText(QString());
    sq->SetBlockType(TBlock::Void);
    ApplyVoidGeometry(sq);
    UpdateAttribs(sq->Pos());
    // Bulk callers set DontDrawLines to suppress this redraw for each square and redraw the whole
    // grid once at the end.
    if (!Look().DontDrawLines)
        RedrawAround(sq->Pos());
}

void TGrid::SetDefClueBlock(bool clueFirst)
{
    // The two actions trade places: whichever is not the first becomes the second, so both stay
    // reachable.
    ClueSettings().FDefClueBlock = clueFirst;
    Input().FirstBlockProc = clueFirst ? &TGrid::InsertClueSq : &TGrid::PutBlock;
    Input().SecondBlockProc = clueFirst ? &TGrid::PutBlock : &TGrid::InsertClueSq;
}

// ---------------------------------------------------------------- selected squares

void TGrid::DeleteSelectedSquaresSym()
{
    // Positions first: an action may replace a selected square object.
    std::vector<QPoint> selected;
    for (const auto& sq : m_squares)
        if (sq->Selected() && sq->BlockType() != TBlock::PictureVoid)
            selected.push_back(sq->Pos());
    for (const QPoint& p : selected) {
        TSquare* sq = SqAt(p);
        // The kind is read now and not when the positions were gathered, because an earlier pass
        // may have changed this square as a partner. Blocks and voids shape the pattern and are
        // deleted with their partners; a letter is deleted alone.
        if (sq->IsBlock() || sq->BlockType() == TBlock::Void)
            SymmetryProc(sq, &TGrid::DeleteSq);
        else if (sq->BlockType() != TBlock::PictureVoid)
            DeleteSq(sq);
    }
}

void TGrid::RemoveSelectedSquaresSym()
{
    std::vector<QPoint> selected;
    for (const auto& sq : m_squares)
        if (sq->Selected())
            selected.push_back(sq->Pos());
    // If a square and its partner are both selected, the second pass finds voids already and
    // RemoveSquare returns without a further history entry.
    for (const QPoint& p : selected)
        SymmetryProc(SqAt(p), &TGrid::RemoveSquare);
}

// ---------------------------------------------------------------- deletion commands

void TGrid::DeleteWord(bool fromList)
{
    if (EditRules().LockedGrid || !CurSq()->IsLet())
        return;
    bool direc = CurrentDirec;
    // A slot shorter than two squares holds no word, so the crossing direction is used instead.
    if (GetSlotLen(CPos, direc) < 2)
        direc = !direc;
    const QString w = GetWordFromW(CPos, direc, false);
    // The word list comes before the grid: if the word has blanks, or the list does not give it
    // up, the command ends with the letters still in place. A word of one letter skips the list.
    if (fromList && w.size() > 1) {
        if (w.contains(QChar(BlankLetter))) {
            MsgBox(QStringLiteral("La palabra actual contiene espacios en blanco y no puede ser eliminada"),
                   QStringLiteral("Eliminar palabra"), MB_ICONERROR);
            return;
        }
        if (!m_editServices || !m_editServices->RemoveFromDefaultWordList(*this, GetRebusWordFrom(CPos, direc, false)))
            return;
    }
    // This and the SetEndOp after the loop enclose the deletions, so that one undo brings the
    // whole word back.
    m_histList->SetEndOp(true);
    const std::vector<TSquare*> squares = GetWordSquares(CPos, direc, false);
    for (TSquare* sq : squares) {
        // A letter that completes a crossing word stays.
        const QString crossing = GetWordFromW(sq->Pos(), !direc, false);
        if (crossing.size() <= 1 || crossing.contains(QChar(BlankLetter)))
            DeleteSq(sq);
    }
    m_histList->SetEndOp(true);
    if (!squares.empty())
        SetCursorPos(squares.front()->Pos());
    // Numbering by letter depends on the letters in the grid, so deleting some of them can change
    // the numbers.
    if (ClueSettings().Numbering == TNumberingMethod::ByLetter)
        Renumber();
    NotifyChanged(false);
}

namespace {

// Written clues go to the orphans, so that they come back to their slot
// when its letters return (an undo); empty clues are freed.
void OrphanCluesOf(TGrid& grid, TSquare* sq, bool keepTheme)
{
    for (bool across : {false, true}) {
        TClue* clue = sq->Clue(across);
        if (!clue || (keepTheme && clue->IsTheme))
            continue;
        // Links are undone while the clue still sits on its square, since ClearClueLinks finds it
        // by square and direction.
        if (clue->Links)
            grid.ClearClueLinks(sq, across);
        grid.OrphanClue(sq, across);
    }
}

} // namespace

void TGrid::ClearLetters(TSquare* sq)
{
    if (!sq || sq->Locked() || !IsPlaced(*sq))
        return;
    PauseBackgroundFiller();
    // The clues are noted before OrphanCluesOf takes them off the square. They go even when the
    // square is already blank; the letter is recorded only if there is one.
    m_histList->NoteClues();
    OrphanCluesOf(*this, sq, false);
    if (sq->IsNonBlankLetter()) {
        AddHist(*sq);
        sq->SetLetterText(QString());
        RedrawSquareFully(*sq);
    }
}

void TGrid::ClearNonThemeLetters(TSquare* sq)
{
    if (!sq || sq->Locked() || !sq->IsLet() || !IsPlaced(*sq))
        return;
    PauseBackgroundFiller();
    m_histList->NoteClues();
    OrphanCluesOf(*this, sq, true);
    // The theme test may follow the orphaning because keepTheme has left the theme clues on the
    // square. A letter with such a clue stays.
    if (sq->IsNonBlankLetter() && !sq->HasThemeClue()) {
        AddHist(*sq);
        sq->SetLetterText(QString());
        RedrawSquareFully(*sq);
    }
}

// Does the work of ClearLetters without redrawing the square; DeleteSet redraws the whole grid
// after its last part.
void TGrid::ClearSquareAll(TSquare* sq)
{
    if (!sq || sq->Locked() || !IsPlaced(*sq))
        return;
    PauseBackgroundFiller();
    m_histList->NoteClues();
    OrphanCluesOf(*this, sq, false);
    if (sq->IsNonBlankLetter()) {
        AddHist(*sq);
        sq->SetLetterText(QString());
    }
}

void TGrid::DeleteLetters(bool nonTheme)
{
    ClearSlotStatus();
    m_histList->SetEndOp(true);
    ForAll(nonTheme ? &TGrid::ClearNonThemeLetters : &TGrid::ClearLetters);
    m_histList->SetEndOp(true);
    if (m_view)
        m_view->DrawCursor();
    // The letters and their clues went: an open review window follows.
    if (ClueSettings().Numbering == TNumberingMethod::ByLetter)
        RenumberAfterEdit();
    else
        NotifyChanged(false);
}

void TGrid::DeleteSet(TRemoveSet set)
{
    // The parts below lie between two SetEndOp calls, so that whatever the set contains is undone
    // together. Numbers are worked out once, after the last part.
    m_histList->SetEndOp(true);
    if (set.Has(TRemoveType::RemVoids))
        RemoveAllVoids();
    if (set.Has(TRemoveType::RemBlocks))
        RemoveAllBlocks();
    if (set.Has(TRemoveType::RemBars))
        DeleteBars();
    if (set.Has(TRemoveType::RemLetters))
        ForAll(&TGrid::ClearSquareAll);
    m_histList->SetEndOp(true);
    Renumber();
    if (m_view)
        m_view->RedrawAll();
}

void TGrid::DeleteAll()
{
    DeleteSet({TRemoveType::RemBlocks, TRemoveType::RemBars, TRemoveType::RemLetters, TRemoveType::RemVoids});
    KeyWords.clear();
    // Setting the point count to zero empties the selection, which would otherwise outlive the
    // list cleared above.
    Input().SelKeyWord.Npoints = 0;
}

void TGrid::RemoveAllVoids()
{
    // The flag is saved and put back, so a caller that has already turned drawing off finds it
    // still off afterwards.
    const bool old = Look().DontDrawLines;
    Look().DontDrawLines = true;
    for (int i = 0; i < xmaxymax(); ++i) {
        TSquare* sq = m_squares[size_t(i)].get();
        if (sq->BlockType() == TBlock::Void)
            PutChar(QString(QChar(BlankLetter)), sq);
    }
    Look().DontDrawLines = old;
}

void TGrid::RemoveAllBlocks()
{
    for (int i = 0; i < xmaxymax(); ++i) {
        TSquare* sq = m_squares[size_t(i)].get();
        // Clue squares are treated as blocks here. A locked square or a locked pattern leaves the
        // square as it is.
        if ((!sq->IsBlock() && !sq->IsClueSquare()) || sq->Locked() || EditRules().LockedGridPattern)
            continue;
        const QPoint p = sq->Pos();
        // What the square holds beside its kind goes too: the undo keeps the
        // whole square first, so that it gives back the very square that
        // was there (a plain block only by its kind).
        if (sq->BlockColor() != clDefault || sq->BlankInPuz() || sq->PuzVisible() || sq->DontNumberBits() != 0
            || sq->BackgroundShape() != TBackgroundShape::shpNone || sq->NoPuzFormat())
            AddHistWholeSquare(*sq);
        if (sq->BlockColor() != clDefault)
            sq->SetBlockColor(clDefault);
        PutChar(QString(QChar(BlankLetter)), sq);
        // The square is fetched again by position because PutChar has to turn a clue square into a
        // plain one, and the flags below must reach the object now in the grid.
        TSquare* now = SqAt(p);
        now->SetBlankInPuz(false);
        now->SetPuzVisible(false);
        now->SetDontNumberBits(0);
        now->SetBackgroundShape(TBackgroundShape::shpNone);
        now->SetNoPuzFormat(false);
    }
}

void TGrid::DeleteBars()
{
    if (EditRules().LockedBars)
        return;
    // ChangeTopBar toggles, so the test for an existing bar is what makes this a deletion; without
    // it bars would appear where there were none.
    for (int i = 0; i < xmaxymax(); ++i)
        if (m_squares[size_t(i)]->TopBar())
            ChangeTopBar(true, m_squares[size_t(i)].get(), nullptr);
    for (int i = 0; i < xmaxymax(); ++i)
        if (m_squares[size_t(i)]->LeftBar())
            ChangeLeftBar(true, m_squares[size_t(i)].get(), nullptr);
}

void TGrid::RemoveBlanks(bool doBlocks)
{
    if (EditViewRefused())
        return;
    m_histList->SetEndOp(true);
    // Keeps RemoveSquare from redrawing around each void; RedrawAll below makes up for it.
    Look().DontDrawLines = true;
    for (int i = 0; i < xmaxymax(); ++i) {
        TSquare* sq = m_squares[size_t(i)].get();
        if (sq->IsBlank() || (doBlocks && sq->IsBlock()))
            RemoveSquare(sq);
    }
    Look().DontDrawLines = false;
    GetNewNumbers();
    ClearSlotStatus();
    if (m_view)
        m_view->RedrawAll();
    NotifyChanged(true);
    m_histList->SetEndOp(true);
}

void TGrid::BarsRoundCluesSquares()
{
    // All the bars are one undo step, with the thick border it turns on.
    m_histList->SetEndOp(true);
    // The thin border is recorded only if it is in force, so that an undo does not switch to it
    // when the border was thick beforehand. The entry must precede the change of ThickBorder
    // further down.
    if (!Look().ThickBorder)
        m_histList->AddItem(CPos.x(), CPos.y(), QString(QChar(HistThinBorder)));
    for (int i = 0; i < xmaxymax(); ++i) {
        TSquare* sq = m_squares[size_t(i)].get();
        const int x = sq->X(), y = sq->Y();
        const TSquare* left = x > 1 ? GetSq(x - 1, y) : nullptr;
        const TSquare* up = y > 1 ? GetSq(x, y - 1) : nullptr;
        // The bar between two squares is held by the right or lower one, so both kinds look left
        // and up. For a clue square at (3, 3), the bar towards (2, 3) is its own, while the one
        // towards (4, 3) is set when the loop reaches that letter. Existing bars are skipped
        // because the change is a toggle.
        if (sq->IsClueSquare()) {
            if (left && left->IsLet() && !sq->LeftBar())
                ChangeLeftBar(false, sq, nullptr);
            if (up && up->IsLet() && !sq->TopBar())
                ChangeTopBar(false, sq, nullptr);
        } else if (sq->IsLet()) {
            if (left && left->IsClueSquare() && !sq->LeftBar())
                ChangeLeftBar(false, sq, nullptr);
            if (up && up->IsClueSquare() && !sq->TopBar())
                ChangeTopBar(false, sq, nullptr);
        }
    }
    m_histList->SetEndOp(true);
    Look().ThickBorder = true;
    if (m_view) {
        m_view->ApplyZoom();
        m_view->RedrawAll();
    }
}

// ---------------------------------------------------------------- transposition

void TGrid::FlipPattern()
{
    // All squares are checked before anything is altered, so a refusal leaves the grid as it was.
    for (const auto& sq : m_squares) {
        QString refusal;
        if (sq->IsClueSquare())
            refusal = QStringLiteral("No puede voltear rompecabezas que contengan cuadrados de pista");
        else if ((sq->AcClue() && sq->AcClue()->Links) || (sq->DnClue() && sq->DnClue()->Links))
            refusal = QStringLiteral("No puede voltear rompecabezas que contengan pistas vinculadas");
        if (!refusal.isEmpty()) {
            MsgBox(refusal, QStringLiteral("Cambiar patrón"), MB_ICONERROR);
            return;
        }
    }
    SetHasChanged(true);
    ClearSelection();
    if (!ClearBackgroundFiller(true))
        return;
    PauseBackgroundFiller();

    const int oldX = m_xmax, oldY = m_ymax;
    std::vector<std::unique_ptr<TSquare>> old = std::move(m_squares);
    // The sizes change before the squares are filed again, as the row length is part of the index
    // x + m_xmax * (y - 1) - 1. In a grid 3 wide and 2 high, (3, 1) at index 2 becomes (1, 3) in a
    // grid 2 wide, at index 4.
    m_xmax = oldY;
    m_ymax = oldX;
    m_squares.clear();
    m_squares.resize(old.size());
    for (auto& owned : old) {
        TSquare* sq = owned.get();
        const int nx = sq->Y(), ny = sq->X();
        sq->MoveTo(nx, ny);
        // The square keeps its slot ids; everything that is per direction
        // changes sides.
        std::unique_ptr<TClue> across = sq->TakeClue(true);
        // Both clues are taken out before either is put back, otherwise the first SetClue would
        // displace the clue still to be moved.
        std::unique_ptr<TClue> down = sq->TakeClue(false);
        sq->SetClue(true, std::move(down));
        sq->SetClue(false, std::move(across));
        // No neighbour is involved: transposition turns the left edge of a square into the top
        // edge of the same square, as in the last case of SymBarPartner.
        const bool left = sq->LeftBar(), top = sq->TopBar();
        sq->SetLeftBar(top);
        sq->SetTopBar(left);
        const bool aStart = sq->AcrossStart(), dStart = sq->DownStart();
        sq->SetStart(true, dStart);
        sq->SetStart(false, aStart);
        TSquareProp prop = sq->SqProp();
        // The copy is needed because each Set overwrites a value that its counterpart still has to
        // read.
        const TSquareProp oldProp = prop;
        prop.Set(TSquarePropItem::DirecAcross, oldProp.Has(TSquarePropItem::DirecDown));
        prop.Set(TSquarePropItem::DirecDown, oldProp.Has(TSquarePropItem::DirecAcross));
        prop.Set(TSquarePropItem::HorzClue, oldProp.Has(TSquarePropItem::VertClue));
        prop.Set(TSquarePropItem::VertClue, oldProp.Has(TSquarePropItem::HorzClue));
        sq->SetSqProp(prop);
        const int bits = sq->DontNumberBits();
        // The two direction bits trade places and the other bits pass through: across alone
        // becomes down alone, and both set remain both set.
        sq->SetDontNumberBits(((bits & DontNumberAcross) ? DontNumberDown : 0)
                              | ((bits & DontNumberDown) ? DontNumberAcross : 0)
                              | (bits & ~(DontNumberAcross | DontNumberDown)));
        const int wa = sq->WordId(true), wd = sq->WordId(false);
        sq->SetWordId(true, wd);
        sq->SetWordId(false, wa);
        m_squares[size_t(sq->GridIndex())] = std::move(owned);
    }
    for (auto& kw : KeyWords) {
        kw->StartP = kw->StartP.transposed();
        kw->EndP = kw->EndP.transposed();
        // The second bound keeps the loop inside the Points array should Npoints exceed it.
        for (int i = 0; i < kw->Npoints && i < TKeyWord::MaxPoints; ++i)
            kw->Points[size_t(i)] = kw->Points[size_t(i)].transposed();
    }
    for (auto& image : PasteImages) {
        std::swap(image->ImageX, image->ImageY);
        std::swap(image->ImageW, image->ImageH);
    }
    Input().SelKeyWord.Npoints = 0;
    std::swap(Look().ColumnNumbering, Look().RowNumbering);
    // Assigned directly first, because the old cursor may lie outside the new size: column 15 of a
    // 15 by 10 grid does not exist once the grid is 10 wide. SetCursorPos then starts from a valid
    // square.
    CPos = QPoint(1, 1);
    SetCursorPos(QPoint(1, 1));
    // The control takes the transposed size; the squares their rectangles.
    if (Layout().CellSize >= MinCellSize)
        SetCellSizeForScreen(Layout().CellSize);
    GetNewNumbers();
    ClearSlotStatus();
    if (m_view)
        m_view->RedrawAll();
    // Every recorded position now names another square.
    m_histList->Clear();
    NotifyChanged(false);
}

// Looks for TBlock::Void in the outermost rows and columns; picture voids there do not count.
bool TGrid::HasEdgeVoids() const
{
    for (const auto& sq : m_squares) {
        if (sq->BlockType() != TBlock::Void)
            continue;
        const int x = sq->X(), y = sq->Y();
        if (y == 1 || y == m_ymax || x == 1 || x == m_xmax)
            return true;
    }
    return false;
}

void TGrid::InsertSquare()
{
    // Zero-based index of the cursor square: in a grid 10 wide, (3, 2) gives 3 + 10 - 1 = 12.
    const int start = CPos.x() + m_xmax * (CPos.y() - 1) - 1;
    if (EditRules().LockedGrid || EditRules().LockedGridPattern)
        return;
    // A locked square after the cursor would be overwritten by its
    // predecessor.
    for (int i = start + 1; i < xmaxymax(); ++i)
        if (m_squares[size_t(i)]->Locked())
            return;
    PauseBackgroundFiller();
    // Runs from the end backwards so that each square is copied before it is overwritten. The
    // shift carries on from the end of one row into the next, the content of the last square drops
    // out, and the cursor square keeps its own content, which now also stands after it.
    for (int i = xmaxymax() - 1; i > start; --i)
        m_squares[size_t(i)]->SetEqual(*m_squares[size_t(i - 1)]);
    for (auto& sq : m_squares) {
        // The start flags depend on the neighbours at a position, so they are computed anew once
        // all the squares have been shifted.
        sq->SetStart(true, ComputeStart(sq->X(), sq->Y(), true));
        sq->SetStart(false, ComputeStart(sq->X(), sq->Y(), false));
    }
    // The shift is not recorded square by square, and the older entries
    // name positions whose squares have moved on: the history goes.
    m_histList->Clear();
    SetHasChanged(true);
    Renumber();
    if (m_view)
        m_view->RedrawAll();
}

void TGrid::ForceChangeClueSqLines()
{
    for (auto& sq : m_squares) {
        if (!sq->IsClueSquare())
            continue;
        sq->SetHalfLines(Look().DefHalfLines);
        sq->SetMaxLines(Look().DefClueSqLines);
    }
    if (m_view)
        m_view->RedrawAll();
}

void TGrid::ShowProperties(bool multiLetter)
{
    if (EditViewRefused())
        return;
    // Kept from before the dialog, for the comparison at the end that decides whether the display
    // of numbers has to be switched.
    const bool wasNumbered = ClueSettings().Numbered;
    if (!m_dialogs)
        return;
    TSquare* cur = CurSq();
    std::vector<QPoint> selected;
    for (const auto& sq : m_squares)
        if (sq->Selected())
            selected.push_back(sq->Pos());
    const TPropMixed mixed = selected.empty() ? TPropMixed{} : MixedProperties(*this, *cur);
    const std::unique_ptr<TPropSquare> model = m_dialogs->SquareProperties(*this, *cur, mixed, multiLetter);
    if (!model)
        return;
    SetChangedMark(true);
    ClearBackgroundFiller(false);
    const TBlock kind = model->SqType();
    // Every square is recorded before the first change and no operation ends
    // in between, so one undo puts the whole dialog's work back.
    m_histList->SetEndOp(true);
    // Two entries are made for each square, the whole square and the ordinary one, and both must
    // hold the state from before the conversion.
    const auto record = [this](const TSquare& sq) {
        AddHistWholeSquare(sq);
        AddHist(sq);
    };
    if (selected.empty())
        record(*cur);
    else
        for (const QPoint& p : selected)
            record(*SqAt(p));
    m_histList->SetEndOp(false);

    // Clue squares are their own objects: the kind change replaces them.
    const auto convert = [&](TSquare* sq) {
        if (model->ChangedSqType && kind == TBlock::ClueBlock && !sq->IsClueSquare())
            sq = MakeClueSquare(sq);
        else if (sq->IsClueSquare() && model->ChangedSqType && kind != TBlock::ClueBlock)
            sq = MakePlainSquare(sq);
        // Callers must go on with the returned pointer, as a conversion replaces the object in the
        // grid.
        return sq;
    };
    if (!selected.empty()) {
        for (const QPoint& p : selected) {
            PauseBackgroundFiller();
            TSquare* sq = SqAt(p);
            sq->SetSelected(false);
            sq = convert(sq);
            // A square leaving the void state gets its new properties before UnRemoveSquare. The
            // opposite change calls RemoveSquare first and then fetches the square again, since
            // that call may replace the object.
            if (model->ChangedSqType && sq->SqType() == TBlock::Void && kind != TBlock::Void) {
                model->SetSame(*sq);
                UnRemoveSquare(sq);
            } else if (model->ChangedSqType && kind == TBlock::Void) {
                RemoveSquare(sq);
                sq = SqAt(p);
                model->SetSame(*sq);
            } else {
                model->SetSame(*sq);
            }
            RedrawSquareFully(*sq);
            UpdateAttribs(p);
        }
    } else {
        const QPoint p = cur->Pos();
        TSquare* sq = convert(cur);
        // With no selection, the new kind is compared with the square's own kind and ChangedSqType
        // is not consulted, so an unchanged void falls through to the plain copy below.
        if (sq->SqType() == TBlock::Void && kind != TBlock::Void) {
            sq->SetEqual(*model);
            UnRemoveSquare(sq);
            UpdateAttribs(p);
            if (m_view)
                m_view->RedrawAll();
        } else {
            if (kind == TBlock::Void && sq->SqType() != TBlock::Void) {
                RemoveSquare(sq);
                sq = SqAt(p);
            }
            sq->SetEqual(*model);
            RedrawSquareFully(*sq);
        }
        UpdateAttribs(p);
    }
    m_histList->SetEndOp(true);
    if (model->ChangedSqType && m_view)
        m_view->RedrawAll();

    // Numbers are shown if there is a numbering method or a custom number, and the host agrees;
    // without a host, agreement is assumed.
    const bool shown = (ClueSettings().Numbering != TNumberingMethod::NoNumbers || HasCustomNumbers(false))
        && (!m_host || m_host->DefShowNumbers());
    // If visibility stays the same, new numbers and a notification are enough. Otherwise the flag
    // is set before Renumber, and the zoom is applied again before the change is announced.
    if (shown == wasNumbered) {
        Renumber();
        NotifyChanged(false);
    } else {
        ClueSettings().Numbered = shown;
        Renumber();
        if (m_view)
            m_view->ApplyZoom();
        GridChanged();
    }
}

} // namespace qlx
