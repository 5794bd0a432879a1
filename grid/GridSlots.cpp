// Word slots: the walk from a slot's start along its squares, through bends
// and linked clues, and what is built on it.

#include "base/LetterMaps.h"
#include "base/WordFormats.h"
#include "grid/Grid.h"
#include "grid/GridErrors.h"

#include <algorithm>

namespace qlx {

namespace {
// Finds the squares that make up a word and answers questions built on that walk. GetWordStart
// backs up to a slot's first square; GetWordSquares goes forward from there, round bends and over
// clue links, and lengths, words and bar separators come from its list. The arrow methods map a
// clue square's arrows to neighbouring squares and drop those that no longer fit;
// GetWordSlotsForClueSquares stores the slots left in WordSlots. ClueSquareForSlot,
// ClueSquareDuplicate and GetDiagArrowList depend on WordSlots, so it must be rebuilt first when
// squares or arrows change. Coordinates are 1-based, and across false means down.
QPoint Step(bool across)
{
    return across ? QPoint(1, 0) : QPoint(0, 1);
}
} // namespace

// Walks back from p until the grid's edge, a square with WordEnd or a non-letter stops the run. If
// p is outside the grid or no letter, the answer is the next square along, which may itself lie
// outside: in a row of 5, a block at (5,3) gives (6,3) across.
QPoint TGrid::GetWordStart(const QPoint& p, bool across) const
{
    const QPoint step = Step(across);
    if (!IsInGrid(p) || !SqAt(p)->IsLet())
        return p + step;
    QPoint q = p;
    for (;;) {
        const TSquare* sq = SqAt(q);
        const bool atEdge = across ? q.x() == 1 : q.y() == 1;
        // WordEnd on a square means the run before it stops there, so q itself is the start. The
        // edge test also keeps q - step inside the grid for the next check.
        if (atEdge || sq->WordEnd(across))
            return q;
        if (!SqAt(q - step)->IsLet())
            return q;
        q -= step;
    }
}

// Fills the caller's buffer with the squares in reading order and returns their number. Without
// withLinks the walk stops at the end of the straight run; noClueLinks follows bends but not links
// from clue to clue. A start outside the grid gives 0.
int TGrid::GetWordSquares(const QPoint& p, bool across, TSquare** buffer, int capacity, bool withLinks,
                          bool noClueLinks) const
{
    int n = 0;
    auto store = [&](TSquare* sq) {
        // Tested before the write, so the buffer never overruns; a chain longer than capacity is
        // reported as a corrupt link.
        if (n >= capacity)
            throw SimpleMessageException(CorruptLinkMessage());
        buffer[n++] = sq;
    };
    bool d = across;
    QPoint q = GetWordStart(p, d);
    if (!IsInGrid(q))
        return 0;
    // Each segment starts at one (square, direction) pair; meeting a pair
    // again means the chain of bends or links loops.
    std::vector<uint8_t> visited;
    for (;;) {
        if (withLinks) {
            if (visited.empty())
                visited.assign(size_t(xmaxymax()) * 2, 0);
            // Two flags for each square, down then across: GridIndex 5 uses entries 10 and 11. One
            // square can thus begin both an across and a down segment without counting as a loop.
            uint8_t& seen = visited[size_t(SqAt(q)->GridIndex()) * 2 + (d ? 1 : 0)];
            if (seen)
                throw SimpleMessageException(CorruptLinkMessage());
            seen = 1;
        }
        TSquare* first = SqAt(q);
        if (first->IsLet())
            store(first);
        const QPoint step = Step(d);
        // The next square is examined before q moves, so q ends on the last square of the run,
        // which is where a bend is looked for.
        while (IsInGrid(q + step) && !SqAt(q + step)->WordEnd(d)) {
            q += step;
            store(SqAt(q));
        }
        if (!withLinks)
            return n;
        const TSquare* last = SqAt(q);
        const bool other = !d;
        // A bend is tried before a clue link. The new segment begins one step past the corner, so
        // this turn does not store the corner square again.
        if (last->GetLinkedDirec(other)) {
            // The word turns at its last square.
            d = other;
            q += Step(d);
            if (!IsInGrid(q) || SqAt(q)->WordEnd(d))
                return n;
            continue;
        }
        if (noClueLinks)
            return n;
        const TClue* clue = first->Clue(d);
        if (!clue || !clue->Links || clue->Links->IsLast())
            return n;
        d = clue->Links->NextDirec;
        // The jump lands on NextPos as it stands, without GetWordStart, so a link has to name the
        // first square of its segment.
        q = clue->Links->NextPos;
        if (!IsInGrid(q))
            throw SimpleMessageException(CorruptLinkMessage());
    }
}

std::vector<TSquare*> TGrid::GetWordSquares(const QPoint& p, bool across, bool withLinks, bool noClueLinks) const
{
    // A straight run is given MaxDim places, a linked word as many as the grid has squares; the
    // list is then cut to what was found.
    std::vector<TSquare*> squares(size_t(withLinks ? xmaxymax() : MaxDim()));
    const int n = GetWordSquares(p, across, squares.data(), int(squares.size()), withLinks, noClueLinks);
    squares.resize(size_t(n));
    return squares;
}

std::vector<TSquare*> TGrid::GetWordSquares(const TWordSlotId& id, bool withLinks) const
{
    return GetWordSquares(id.Sq()->Pos(), id.Direc(), withLinks);
}

// Counts squares, not letters, so a rebus counts as 1. Bends and links are left out.
int TGrid::GetSlotLen(const QPoint& p, bool across) const
{
    return int(GetWordSquares(p, across, false).size());
}

int TGrid::GetSlotLen(const TWordSlotId& id) const
{
    return GetSlotLen(id.Sq()->Pos(), id.Direc());
}

// Turns to the other direction when the run at the cursor is shorter than 2 squares, even if the
// other run is no longer: a lone square with CurrentDirec across gives down.
bool TGrid::CurrentWordDirec() const
{
    return GetSlotLen(CPos, CurrentDirec) < 2 ? !CurrentDirec : CurrentDirec;
}

std::vector<TSquare*> TGrid::CurrentWordSquares(bool withLinks) const
{
    return GetWordSquares(CPos, CurrentWordDirec(), withLinks);
}

QString TGrid::GetWordFromW(const QPoint& p, bool across, bool withLinks) const
{
    QString word;
    for (const TSquare* sq : GetWordSquares(p, across, withLinks))
        word += sq->WideLetter();
    return word;
}

// GetWordFromW adds one WideLetter for each square; here a rebus adds its whole text, so the
// string can be longer than the list of squares.
QString TGrid::GetRebusWordFrom(const QPoint& p, bool across, bool withLinks) const
{
    // Built per call: slot words are also asked for from the checker's
    // thread, so no buffer is shared.
    QString word;
    for (const TSquare* sq : GetWordSquares(p, across, withLinks))
        word += sq->LetterTextOrBlank();
    return word;
}

// Bends are followed and clue links are not. Only the text of a rebus is turned to upper case
// here.
QString TGrid::GetGridString(const QPoint& p, bool across) const
{
    QString s;
    for (const TSquare* sq : GetWordSquares(p, across, true, true)) {
        if (sq->IsRebus())
            s += sq->LetterText().toUpper();
        else if (sq->IsBlank())
            s += QChar(BlankLetter);
        else
            s += sq->WideLetter();
    }
    return s;
}

// Down slots come before across ones, each group in the order of m_squares.
TWordSlotIds TGrid::GetWordSlotList(bool allowLinks) const
{
    TWordSlotIds ids;
    for (bool across : {false, true})
        for (const auto& sq : m_squares)
            if (allowLinks ? sq->HasStart(across) : sq->HasWordStart(across))
                ids.push_back(sq->SlotId(across));
    return ids;
}

// Gives the square the arrow touches and the direction of its word, which need not be the word's
// first square: ULeft and URight both give the square above, across. Only the grid's edges are
// tested here. From (3,4), RDown gives (4,4) down.
std::optional<TSlotTarget> TGrid::ArrowSlotStart(const QPoint& c, TDirecClue arrow) const
{
    const int x = c.x(), y = c.y();
    using D = TDirecClue;
    switch (arrow) {
    case D::ULeft: return y > 1 ? std::optional<TSlotTarget>({{x, y - 1}, true}) : std::nullopt;
    case D::UClue: return y > 1 ? std::optional<TSlotTarget>({{x, y - 1}, false}) : std::nullopt;
    case D::URight: return y > 1 ? std::optional<TSlotTarget>({{x, y - 1}, true}) : std::nullopt;
    case D::RUp: return x < m_xmax ? std::optional<TSlotTarget>({{x + 1, y}, false}) : std::nullopt;
    case D::RClue: return x < m_xmax ? std::optional<TSlotTarget>({{x + 1, y}, true}) : std::nullopt;
    case D::RDown: return x < m_xmax ? std::optional<TSlotTarget>({{x + 1, y}, false}) : std::nullopt;
    case D::DLeft: return y < m_ymax ? std::optional<TSlotTarget>({{x, y + 1}, true}) : std::nullopt;
    case D::DClue: return y < m_ymax ? std::optional<TSlotTarget>({{x, y + 1}, false}) : std::nullopt;
    case D::DRight: return y < m_ymax ? std::optional<TSlotTarget>({{x, y + 1}, true}) : std::nullopt;
    case D::LUp: return x > 1 ? std::optional<TSlotTarget>({{x - 1, y}, false}) : std::nullopt;
    case D::LClue: return x > 1 ? std::optional<TSlotTarget>({{x - 1, y}, true}) : std::nullopt;
    case D::LDown: return x > 1 ? std::optional<TSlotTarget>({{x - 1, y}, false}) : std::nullopt;
    case D::NoDirec:
    case D::DiagArrows: break;
    }
    return std::nullopt;
}

// The same for a diagonal neighbour, where two edges must leave room: from (1,1) in a larger grid
// only the two targets at (2,2) exist.
std::optional<TSlotTarget> TGrid::DiagArrowSlotStart(const QPoint& c, TDiagClue arrow) const
{
    const int x = c.x(), y = c.y();
    const bool up = y > 1, down = y<m_ymax, left = x> 1, right = x < m_xmax;
    using G = TDiagClue;
    auto target = [](bool ok, QPoint p, bool across) {
        return ok ? std::optional<TSlotTarget>(TSlotTarget{p, across}) : std::nullopt;
    };
    switch (arrow) {
    case G::DiagUpRight: return target(up && right, {x + 1, y - 1}, true);
    case G::DiagRightUp: return target(up && right, {x + 1, y - 1}, false);
    case G::DiagDownRight: return target(down && right, {x + 1, y + 1}, true);
    case G::DiagRightDown: return target(down && right, {x + 1, y + 1}, false);
    case G::DiagDownLeft: return target(down && left, {x - 1, y + 1}, true);
    case G::DiagLeftdown: return target(down && left, {x - 1, y + 1}, false);
    case G::DiagUpLeft: return target(left && up, {x - 1, y - 1}, true);
    case G::DiagLeftUp: return target(left && up, {x - 1, y - 1}, false);
    case G::DiagReserved: break;
    }
    return std::nullopt;
}

// Tests the arrow against the words now in the grid. Where the word starts at the neighbour,
// HasStart decides; where it ends there, the distance back to GetWordStart comes into it.
bool TGrid::ArrowValid(const QPoint& c, TDirecClue arrow) const
{
    const int X = c.x(), Y = c.y(), m = Fill().MinWdLen;
    auto starts = [&](int x, int y, bool across) {
        return IsInGrid(x, y) && GetSq(x, y)->HasStart(across);
    };
    auto wordStart = [&](int x, int y, bool across) {
        return GetWordStart(QPoint(x, y), across);
    };
    using D = TDirecClue;
    switch (arrow) {
    case D::URight: return Y >= 2 && starts(X, Y - 1, true);
    case D::ULeft:
        return Y >= 2 && (X == m_xmax || (GetSq(X + 1, Y - 1)->AcrossWordEnd() && wordStart(X, Y - 1, true).x() < X));
    // The word ends in row Y - 1 and needs m squares: with Y = 5 and m = 2 it must start in row 3
    // or above. If the square above is no letter, GetWordStart gives row 5, which fails the test.
    case D::UClue: return Y > m && wordStart(X, Y - 1, false).y() < Y - m + 1;
    case D::RClue: return X < m_xmax && starts(X + 1, Y, true);
    case D::RUp:
        // The run must end beside the clue square, at the bottom edge or before a DownWordEnd, and
        // begin higher up, so it has at least two squares.
        return X < m_xmax && (Y == m_ymax || GetSq(X + 1, Y + 1)->DownWordEnd()) && wordStart(X + 1, Y, false).y() < Y;
    case D::RDown: return X < m_xmax && starts(X + 1, Y, false);
    // Leaves room for m rows below: with m_ymax = 10 and m = 2, row 8 is the last that passes.
    case D::DClue: return Y < m_ymax - m + 1 && starts(X, Y + 1, false);
    case D::DRight: return Y < m_ymax && starts(X, Y + 1, true);
    case D::DLeft:
        return Y < m_ymax && (X == m_xmax || GetSq(X + 1, Y + 1)->AcrossWordEnd()) && wordStart(X, Y + 1, true).x() < X;
    case D::LClue: return X > m && wordStart(X - 1, Y, true).x() < X - m + 1;
    case D::LUp:
        return X >= 2 && (Y == m_ymax || (GetSq(X - 1, Y + 1)->DownWordEnd() && wordStart(X - 1, Y, false).y() < Y));
    case D::LDown: return X >= 2 && starts(X - 1, Y, false);
    case D::NoDirec:
    case D::DiagArrows: break;
    }
    return false;
}

TDiagSet TGrid::DiagArrowCandidates(const QPoint& c) const
{
    // With MinWdLen at 1 or 2, m < y and m < x also keep the row above and the column to the left
    // inside the grid, so GetSq gets valid coordinates.
    const int x = c.x(), y = c.y(), m = Fill().MinWdLen;
    auto mark = [&](int cx, int cy, bool across) {
        return GetSq(cx, cy)->HasStart(across);
    };
    TDiagSet out;
    using G = TDiagClue;
    if (y < m_ymax && x < m_xmax && mark(x + 1, y + 1, true))
        out.Include(G::DiagDownRight);
    if (y < m_ymax && x < m_xmax && mark(x + 1, y + 1, false))
        out.Include(G::DiagRightDown);
    if (y > 1 && x < m_xmax && mark(x + 1, y - 1, true))
        out.Include(G::DiagUpRight);
    if (m < y && x < m_xmax && GetSq(x + 1, y - 1)->DownEndLen() > 1)
        out.Include(G::DiagRightUp);
    if (y > 1 && m < x && GetSq(x - 1, y - 1)->AcrossEndLen() > 0)
        out.Include(G::DiagUpLeft);
    if (m < y && x > 1 && GetSq(x - 1, y - 1)->DownEndLen() >= m)
        out.Include(G::DiagLeftUp);
    if (y < m_ymax && m < x && GetSq(x - 1, y + 1)->AcrossEndLen() >= m)
        out.Include(G::DiagDownLeft);
    if (y < m_ymax - m + 1 && x > 1 && mark(x - 1, y + 1, false))
        out.Include(G::DiagLeftdown);
    return out;
}

// Writes both outputs and leaves sq unchanged. The diagonal flag survives only if at least one
// diagonal arrow does, so a caller has to find DiagArrows in direcs before it relies on diags.
void TGrid::ValidArrows(const TClueSquare& sq, DirSet& direcs, TDiagSet& diags) const
{
    direcs = DirSet();
    const DirSet have = sq.Direcs();
    // Counts through the enum values, so the plain arrows must stay contiguous from ULeft to
    // LDown.
    for (int a = int(TDirecClue::ULeft); a <= int(TDirecClue::LDown); ++a)
        if (have.Has(TDirecClue(a)) && ArrowValid(sq.Pos(), TDirecClue(a)))
            direcs.Include(TDirecClue(a));
    // Without the diagonal flag the diagonal set means nothing and is kept.
    diags = sq.DiagDirecs();
    if (have.Has(TDirecClue::DiagArrows)) {
        diags = diags & DiagArrowCandidates(sq.Pos());
        if (!diags.Empty())
            direcs.Include(TDirecClue::DiagArrows);
    }
}

TArrowList TGrid::GetDiagArrowList(const QPoint& c) const
{
    TArrowList list;
    const TDiagSet found = DiagArrowCandidates(c);
    // The order in which the candidates are offered.
    static constexpr TDiagClue order[] = {
        TDiagClue::DiagDownRight, TDiagClue::DiagRightDown, TDiagClue::DiagUpRight,  TDiagClue::DiagRightUp,
        TDiagClue::DiagUpLeft,    TDiagClue::DiagLeftUp,    TDiagClue::DiagDownLeft, TDiagClue::DiagLeftdown,
    };
    // Null when c holds no clue square; ClueSquareDuplicate then leaves no clue square out of its
    // search.
    const auto* self = dynamic_cast<const TClueSquare*>(SqAt(c));
    for (TDiagClue d : order) {
        if (!found.Has(d))
            continue;
        const std::optional<TSlotTarget> t = DiagArrowSlotStart(c, d);
        if (!t)
            continue;
        TArrowPair pair;
        pair.D = d;
        // The touched square may be the word's last, so its start is found first: the slot, both
        // words and the duplicate test go by the first square.
        const QPoint start = GetWordStart(t->Pos, t->Across);
        pair.Word = BlanksToQuestionMarks(GetRebusWordFrom(start, t->Across, true));
        pair.SolutionWord = GetSolutionWord(start, t->Across);
        // Goes by WordSlots as last built, so arrows changed since then do not count.
        pair.OtherArrow = ClueSquareDuplicate(SqAt(start)->SlotId(t->Across), self) != nullptr;
        list.push_back(pair);
    }
    return list;
}

void TGrid::GetWordSlotsForClueSquares()
{
    for (auto& owned : m_squares) {
        if (!owned->IsClueSquare())
            continue;
        auto* cs = static_cast<TClueSquare*>(owned.get());
        // Cleared first, so a repeated call does not pile up slots. Two arrows on one word store
        // its slot twice, which ClueSquareForSlot accepts because it counts clue squares, not
        // entries.
        cs->WordSlots.clear();
        auto add = [&](const std::optional<TSlotTarget>& t) {
            // A neighbour that is no letter has no word. Without this test GetWordStart would give
            // the square beyond it, possibly outside the grid, and SqAt would be asked for that.
            if (!t || !SqAt(t->Pos)->IsLet())
                return;
            const QPoint start = GetWordStart(t->Pos, t->Across);
            cs->WordSlots.push_back(SqAt(start)->SlotId(t->Across));
        };
        // The arrows drawing shows: a stale arrow names no slot.
        DirSet direcs;
        TDiagSet diags;
        ValidArrows(*cs, direcs, diags);
        for (int a = 0; a < TEnumCount<TDirecClue>::value; ++a) {
            const TDirecClue arrow = TDirecClue(a);
            if (!direcs.Has(arrow))
                continue;
            if (arrow == TDirecClue::DiagArrows) {
                for (int g = 0; g < TEnumCount<TDiagClue>::value; ++g)
                    if (diags.Has(TDiagClue(g)))
                        add(DiagArrowSlotStart(cs->Pos(), TDiagClue(g)));
            } else {
                add(ArrowSlotStart(cs->Pos(), arrow));
            }
        }
    }
}

// Null when no clue square names the slot. The scan does not stop at the first match, so that a
// second clue square with the same slot raises the error.
TClueSquare* TGrid::ClueSquareForSlot(const TWordSlotId* id) const
{
    TClueSquare* found = nullptr;
    for (const auto& owned : m_squares) {
        if (!owned->IsClueSquare())
            continue;
        auto* cs = static_cast<TClueSquare*>(owned.get());
        if (!SlotIdsContain(cs->WordSlots, id))
            continue;
        if (found)
            throw SimpleMessageException(
                QStringLiteral("Más de un cuadro de pista tiene una flecha para esta ranura de palabra"));
        found = cs;
    }
    return found;
}

// Returns the first other clue square that names the slot, where ClueSquareForSlot would throw on
// a second one. A null clueSq excludes none.
TClueSquare* TGrid::ClueSquareDuplicate(const TWordSlotId* id, const TClueSquare* clueSq) const
{
    for (const auto& owned : m_squares) {
        if (!owned->IsClueSquare() || owned.get() == clueSq)
            continue;
        auto* cs = static_cast<TClueSquare*>(owned.get());
        if (SlotIdsContain(cs->WordSlots, id))
            return cs;
    }
    return nullptr;
}

// Works out the separators anew from the clues' solutions and formats, so marks from an earlier
// call do not linger. They are cleared before the test for bars, so a grid with a bar ends up with
// none.
void TGrid::SetBarSeparators()
{
    for (auto& sq : m_squares) {
        sq->SetLeftBarSep(false);
        sq->SetTopBarSep(false);
    }
    // Bars already show where words end.
    for (const auto& sq : m_squares)
        if (sq->TopBar() || sq->LeftBar())
            return;
    try {
        for (bool across : {false, true}) {
            for (const auto& owned : m_squares) {
                const TSquare* start = owned.get();
                const TClue* clue = start->Clue(across);
                // A clue without a comma in its format is passed over. So is a continuation, as
                // the linked walk from the first clue reaches its squares.
                if (!start->HasStart(across) || !clue || !clue->Format.contains(QLatin1Char(','))
                    || clue->IsContinuation())
                    continue;
                const std::vector<TSquare*> squares = GetWordSquares(start->Pos(), across, true);
                const QString word = GetRebusWordFrom(start->Pos(), across, true);
                QString s = clue->Solution;
                if (s.isEmpty())
                    ApplyWordFormat(word, clue->Format, false, s);
                // A solution equal to the word has no break to mark, and one with a different
                // number of letters could not be matched to the squares.
                if (s == word || StripSeparators(s).size() != word.size())
                    continue;
                s.remove(QLatin1Char('-'));
                const int n = int(squares.size());
                // Spaces are taken out one at a time, so each index counts letters only: "AB CD
                // EF" gives 2, then 4 once the first space is gone, and letters 3 and 5 begin new
                // words.
                for (qsizetype space = s.indexOf(QLatin1Char(' ')); space >= 0; space = s.indexOf(QLatin1Char(' '))) {
                    s.remove(space, 1);
                    const int i = int(space) + 1; // 1-based, as the letters are counted
                    // The square whose letters begin the next word.
                    int j = i;
                    int sum = 0;
                    for (int k = 0; k <= n; ++k) {
                        // sum is the number of letters before square k. For "ICE CREAM" with IC in
                        // one square, i is 4 and sum reaches 3 at k = 2, so j = 3: the third
                        // square begins the second word.
                        if (sum + 1 == i) {
                            j = k + 1;
                            break;
                        }
                        if (k < n)
                            sum += squares[size_t(k)]->IsBlank() ? 1 : int(squares[size_t(k)]->LetterText().size());
                    }
                    // A space at the front gives j = 1, with no square before it; one at the end
                    // gives j = n + 1, past the last square.
                    if (j < 2 || j > n)
                        continue;
                    TSquare* next = squares[size_t(j - 1)];
                    const TSquare* prev = squares[size_t(j - 2)];
                    // Goes by the two positions and not by across, since a bend may have turned
                    // the word. Where a clue link jumps to a square that is not next in line, no
                    // mark is set.
                    if (next->Pos() == prev->Pos() + QPoint(0, 1))
                        next->SetTopBarSep(true);
                    else if (next->Pos() == prev->Pos() + QPoint(1, 0))
                        next->SetLeftBarSep(true);
                }
            }
        }
    } catch (const Exception&) {
        // A chain or format that does not fit keeps the marks set so far.
    }
}

} // namespace qlx
