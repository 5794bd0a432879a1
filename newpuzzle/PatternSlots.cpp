// Required word lengths in generated patterns: the slots of the longest
// required words are placed first, at random positions with blocks at their
// ends, and the block search completes the pattern around them.

#include "newpuzzle/PatternGenerator.h"

#include <algorithm>

namespace qlx {

namespace {

// Lists the places where words of each wanted length could lie, then fills the required slots one
// by one by recursion. BuildSlots must run before SlotSearch, because it makes both
// m_slotLenPositions and m_wordSlots. A PlaceSlot call marks a word's letters, lays blocks at its
// ends where needed and hands on to the next slot; the last slot runs BlockSearch on the squares
// still free. A level that fails restores the board states, m_usedBlocks and its position's Used
// flag before another position is tried, while success leaves them in place as the result.
constexpr uint16_t kSlotLetter = 32;

} // namespace

void TPatternGenerator::BuildSlots()
{
    const auto wanted = [this](int len) {
        return len >= MinLen && len < int(MinLenCounts.size()) && MinLenCounts[size_t(len)] > 0;
    };
    m_slotLenPositions.assign(size_t(m_maxDim + 1), {});
    for (int pass = 0; pass < 2; ++pass) {
        const bool rows = pass == 0;
        const int lines = rows ? m_h : m_w;
        const int len = rows ? m_w : m_h;
        const auto at = [rows](int line, int k) {
            return rows ? QPoint(k, line) : QPoint(line, k);
        };
        for (int a = 1; a <= lines; ++a) {
            for (int start = 1; start <= len - MinLen; ++start) {
                const QPoint s = at(a, start);
                if (!LetterLike(St(s.x(), s.y())))
                    continue;
                // The square before the word has to be a block, so a start that would need one in
                // a forbidden corner zone is left out.
                const QPoint before = at(a, start - 1);
                if (!AllowCorners && In(before.x(), before.y()) && InCornerZone(before.x(), before.y()))
                    continue;
                std::vector<int> squares{Idx(s.x(), s.y())};
                for (int k = start + 1; k <= len; ++k) {
                    const QPoint q = at(a, k), prev = at(a, k - 1);
                    if (!LetterLike(St(q.x(), q.y())) || RepAt(q.x(), q.y()) == RepAt(prev.x(), prev.y()))
                        break;
                    squares.push_back(Idx(q.x(), q.y()));
                    const int n = int(squares.size());
                    const QPoint after = at(a, k + 1);
                    if (!AllowCorners && In(after.x(), after.y()) && InCornerZone(after.x(), after.y()))
                        break;
                    if (!wanted(n))
                        continue;
                    // The block after the word must not have its symmetric partner inside the
                    // word. In the middle row of a 13 by 13 grid with half-turn symmetry, squares
                    // 5 to 8 are followed by 9, whose partner is 5, so that position is dropped.
                    const int afterRep = RepAt(after.x(), after.y());
                    const bool selfEnd = std::any_of(squares.begin(), squares.end(),
                                                     [&](int i) { return m_sq[size_t(i)].Rep == afterRep; });
                    if (!selfEnd)
                        m_slotLenPositions[size_t(n)].push_back(TPatternSquareArray{false, squares});
                }
            }
        }
    }
    m_wordSlots.clear();
    // Shorter lengths get no slot and are left to the block search and the count test in Accepted.
    // With m_maxDim 13, MinLen 3 and two 9s, one 6 and four 5s required, shortest is 6 and the
    // slots are 9, 9, 6.
    const int shortest = std::max({m_maxDim / 2, 3, MinLen});
    for (int len = m_maxDim; len >= shortest; --len)
        if (wanted(len))
            for (int k = 0; k < MinLenCounts[size_t(len)]; ++k)
                m_wordSlots.push_back(len);
}

bool TPatternGenerator::SlotSearch()
{
    // Needs at least one entry in m_wordSlots, since PlaceSlot reads the first without checking.
    return PlaceSlot(0, -1);
}

// Places slot i (prev: the index of the position the previous slot took in
// its length's list, or -1).
bool TPatternGenerator::PlaceSlot(size_t i, int prev)
{
    const int len = m_wordSlots[i];
    auto& positions = m_slotLenPositions[size_t(len)];
    const bool prevSameLen = i > 0 && m_wordSlots[i - 1] == len && prev >= 0;
    int partner = -1;
    // Under symmetry, placing a word also fills its partner's squares. An unused position of the
    // same length made up wholly of slot letters can therefore serve the next required word.
    if (prevSameLen) {
        const int first = positions[size_t(prev)].Squares.front();
        if (m_sq[size_t(m_sq[size_t(first)].Rep)].EquivalentSquares.size() > 1) {
            for (size_t k = 0; k < positions.size() && partner < 0; ++k) {
                const auto& p = positions[k];
                if (!p.Used && std::all_of(p.Squares.begin(), p.Squares.end(), [&](int q) {
                        return m_sq[size_t(m_sq[size_t(q)].Rep)].Let == kSlotLetter;
                    }))
                    partner = int(k);
            }
        }
    }

    const auto endSquare = [&](const TPatternSquareArray& p, bool atEnd) {
        const int q = atEnd ? p.Squares.back() : p.Squares.front();
        // Squares are stored in order along their line, so an index step of 1 means a word across
        // and a larger one a word down.
        const int step = p.Squares.size() > 1 ? p.Squares[1] - p.Squares[0] : 1;
        const bool across = step == 1;
        const int x = X(q) + (across ? (atEnd ? 1 : -1) : 0);
        const int y = Y(q) + (across ? 0 : (atEnd ? 1 : -1));
        return QPoint(x, y);
    };

    // Tries one position; everything it changed is undone on failure.
    const auto tryPosition = [&](int k, bool secondPass) -> bool {
        TPatternSquareArray& pos = positions[size_t(k)];
        if (pos.Used)
            return false;
        // Each try uses 10 of the limit: counting from zero with a limit of 50000, the 5001st try
        // ends the search.
        m_slotFillTries += 10;
        if (m_slotFillTries > m_maxUsedCombos) {
            BudgetExhausted();
            return false;
        }
        const QPoint ends[2] = {endSquare(pos, false), endSquare(pos, true)};
        for (const QPoint& e : ends) {
            const uint16_t st = St(e.x(), e.y());
            // The first pass takes only positions already closed by blocks. The second may turn a
            // free end into a block, but not a slot letter, whose state 32 is above 7.
            if (secondPass ? st > 7 : !BlockLike(st))
                return false;
            if (secondPass && In(e.x(), e.y()) && !BlockLike(st) && !EdgeRule(e.x(), e.y()))
                return false;
        }
        for (int q : pos.Squares)
            if (!LetterLike(m_sq[size_t(m_sq[size_t(q)].Rep)].Let))
                return false;

        // Place it, remembering what changes.
        std::vector<std::pair<int, uint16_t>> changed;
        const int usedBefore = m_usedBlocks;
        const auto set = [&](int rep, uint16_t v) {
            changed.emplace_back(rep, m_sq[size_t(rep)].Let);
            m_sq[size_t(rep)].Let = v;
        };
        pos.Used = true;
        // The search lays blocks only on state 7, so kSlotLetter protects the word. Squares shared
        // with a slot placed earlier already have that state and are not recorded again, so
        // undoing this word leaves the other intact.
        for (int q : pos.Squares)
            if (m_sq[size_t(m_sq[size_t(q)].Rep)].Let == 7)
                set(m_sq[size_t(q)].Rep, kSlotLetter);
        bool ok = true;
        if (secondPass) {
            std::vector<int> endBlocks;
            for (const QPoint& e : ends) {
                // The state is read afresh for each end: when the ends are symmetric partners,
                // laying the first makes the second a block too, and its Multiplicity must not be
                // added twice.
                if (!In(e.x(), e.y()) || BlockLike(St(e.x(), e.y())))
                    continue;
                const int rep = RepAt(e.x(), e.y());
                set(rep, 0);
                m_usedBlocks += m_sq[size_t(rep)].Multiplicity;
                endBlocks.push_back(rep);
            }
            // Waits until both ends are laid, so each is tested with the other in place.
            for (int rep : endBlocks)
                ok = ok && BlockClusterOK(rep);
            ok = ok && m_usedBlocks <= m_maxNumBlock;
            std::vector<int> collected;
            if (ok) {
                // The short-run pass writes its blocks directly: note their
                // old states first.
                std::vector<uint16_t> before(m_sq.size());
                for (size_t q = 0; q < m_sq.size(); ++q)
                    before[q] = m_sq[q].Let;
                try {
                    FillShortRuns(&collected);
                } catch (const TSetupError&) {
                    ok = false;
                }
                // Also runs after the exception, so that blocks laid before it are undone as well.
                for (size_t q = 0; q < m_sq.size(); ++q)
                    if (m_sq[q].Let != before[q])
                        changed.emplace_back(int(q), before[q]);
            }
            if (ok) {
                // The pass reports its blocks but the total is kept here, so they are added before
                // the limit is tested.
                for (int rep : collected)
                    m_usedBlocks += m_sq[size_t(rep)].Multiplicity;
                ok = m_usedBlocks <= m_maxNumBlock;
                for (int rep : collected)
                    ok = ok && (AllowCorners || !InCornerZone(X(rep), Y(rep))) && BlockClusterOK(rep);
            }
            // No three-letter word may end in a square shut in on both sides.
            for (int pass = 0; pass < 2 && ok; ++pass) {
                const bool rows = pass == 0;
                for (int a = 1; a <= (rows ? m_h : m_w) && ok; ++a) {
                    int run = 0;
                    // One step past the line closes a run that reaches the edge.
                    for (int b = 1; b <= (rows ? m_w : m_h) + 1 && ok; ++b) {
                        const int x = rows ? b : a, y = rows ? a : b;
                        if (b <= (rows ? m_w : m_h) && LetterLike(St(x, y))) {
                            ++run;
                            continue;
                        }
                        if (run == 3) {
                            const int lx = rows ? b - 1 : a, ly = rows ? a : b - 1;
                            const bool shut = rows ? BlockLike(St(lx, ly - 1)) && BlockLike(St(lx, ly + 1))
                                                   : BlockLike(St(lx - 1, ly)) && BlockLike(St(lx + 1, ly));
                            ok = !shut;
                        }
                        run = 0;
                    }
                }
            }
        }
        if (ok) {
            if (i + 1 < m_wordSlots.size()) {
                ok = PlaceSlot(i + 1, k);
            } else {
                // Checked once, when the last slot is in place, because the end blocks of several
                // words together can cut the grid.
                ok = Connected(pos.Squares.front());
                if (ok) {
                    // Remembered combinations hold only for the slots as now placed; the same
                    // squares added around another placement make a different pattern.
                    m_usedCombos.clear();
                    m_currentIds = {};
                    CountRuns(m_lens);
                    const int savedLast = m_lastEmptyStartSq;
                    const int savedStartUsed = m_startUsedBlocks;
                    int last = m_lastEmptyStartSq;
                    // Moves squares that are no longer free behind last, so the search draws only
                    // from free ones. With last 4 and entries 1 and 3 taken, both swaps leave
                    // entries 0 to 2 free and last at 2. Going downwards, the entry swapped in has
                    // already been examined.
                    for (int q = last; q >= 0; --q) {
                        const TPatSquare& s = m_sq[size_t(m_startSqs[size_t(q)])];
                        if (s.Let != 7) {
                            if (s.Let == 0)
                                m_startUsedBlocks += s.Multiplicity;
                            std::swap(m_startSqs[size_t(q)], m_startSqs[size_t(last)]);
                            --last;
                        }
                    }
                    m_lastEmptyStartSq = last;
                    ok = BlockSearch();
                    // These are put back even on success. The order of m_startSqs is not, but the
                    // swaps above stay within the old range, so it still holds the same squares.
                    m_lastEmptyStartSq = savedLast;
                    m_startUsedBlocks = savedStartUsed;
                }
            }
        }
        if (!ok) {
            // Goes backwards because a square can be recorded twice, and its oldest state must be
            // written last.
            for (auto it = changed.rbegin(); it != changed.rend(); ++it)
                m_sq[size_t(it->first)].Let = it->second;
            m_usedBlocks = usedBefore;
            pos.Used = false;
        }
        return ok;
    };

    for (int pass = 0; pass < 2; ++pass) {
        const bool secondPass = pass == 1;
        // A partner is the only choice for this slot. If it fails, the previous slot has to move,
        // so neither the random order nor the second pass is tried.
        if (!secondPass && partner >= 0) {
            if (tryPosition(partner, false))
                return true;
            return false;
        }
        std::vector<int> order(positions.size());
        for (size_t k = 0; k < order.size(); ++k)
            order[k] = int(k);
        for (size_t remaining = order.size(); remaining > 0; --remaining) {
            if (m_wantQuit.load() != RunOn)
                return false;
            const size_t pick = m_rand.Below(uint32_t(remaining));
            const int k = order[pick];
            // Moving the pick out of the remaining part gives a random order in which no position
            // comes up twice in a pass.
            std::swap(order[pick], order[remaining - 1]);
            if (tryPosition(k, secondPass))
                return true;
        }
    }
    return false;
}

} // namespace qlx
