// The block-pattern generator's rules (may a square become a block, does a
// new block keep the pattern sound, is a pattern finished) and the
// randomised block search that applies them on the generator's own board.

#include "newpuzzle/PatternGenerator.h"

#include <algorithm>
#include <stack>

namespace qlx {

namespace {

// Finds a block pattern by depth-first search: BlockSearch picks a first square, and TrySquare
// lays a block there, calls itself for a further one and takes its own block back when no deeper
// call succeeds. Local rules are checked around each new block, while Accepted judges a whole
// pattern as the recursion unwinds. The levels share the board states, m_usedBlocks and
// m_currentIds, so a failing level must undo what it changed. LetterAreaOK steers the search
// through m_letterBlockFailed and m_lastLargeRectangle, which narrow the next choice to squares
// near an open area that is too large.
constexpr int kPatDx[4] = {-1, 1, 0, 0};
constexpr int kPatDy[4] = {0, 0, -1, 1};

} // namespace

// Lays the block for the length of the test, so the rules see the board as it would be. An early
// return would leave it there.
bool TPatternGenerator::CanBeBlock(int s)
{
    TPatSquare& sq = m_sq[size_t(s)];
    const uint16_t saved = sq.Let;
    sq.Let = 0;
    const int x = X(s), y = Y(s);
    bool ok = true;
    for (int d = 0; d < 4 && ok; ++d) {
        // As dx or dy is zero, the two sideways squares tested below lie across the run from its
        // first letter: going right they are (x + 1, y + 1) and (x + 1, y - 1).
        const int dx = kPatDx[d], dy = kPatDy[d];
        // Without a letter next to s there is no run to shorten. In an open row with MinLen 3, a
        // block in column 4 leaves columns 1 to 3 and passes, while one in column 3 fails at k =
        // 3.
        if (!LetterLike(St(x + dx, y + dy)))
            continue;
        // The run beside the new block must stay a word.
        for (int k = 1; k <= MinLen && ok; ++k)
            if (!In(x + k * dx, y + k * dy) || BlockLike(St(x + k * dx, y + k * dy)))
                ok = false;
        // No three-letter word ending in an unchecked square.
        if (ok && CrypticQuick && MinLen > 2 && LetterLike(St(x + 2 * dx, y + 2 * dy))
            && LetterLike(St(x + 3 * dx, y + 3 * dy)) && BlockLike(St(x + 4 * dx, y + 4 * dy))
            && BlockLike(St(x + dx + dy, y + dy + dx)) && BlockLike(St(x + dx - dy, y + dy - dx)))
            ok = false;
    }
    if (ok)
        ok = EdgeRule(x, y);
    sq.Let = saved;
    return ok;
}

// A block on an edge may not make the run of blocks along that edge longer
// than allowed.
bool TPatternGenerator::EdgeRule(int x, int y) const
{
    int dx = 0, dy = 0;
    if (x == 1 || x == m_w)
        dy = 1;
    else if (y == 1 || y == m_h)
        dx = 1;
    else
        return true;
    // Counts the square itself whatever its state, so PlaceSlot can ask before laying the block.
    // With a limit of 2 and blocks in rows 3 and 4 of column 1, row 5 makes 3 and fails.
    int run = 1;
    for (int k = 1; In(x + k * dx, y + k * dy) && St(x + k * dx, y + k * dy) == 0; ++k)
        ++run;
    for (int k = 1; In(x - k * dx, y - k * dy) && St(x - k * dx, y - k * dy) == 0; ++k)
        ++run;
    return run <= MaxEdgeConsecutive;
}

bool TPatternGenerator::BlockClusterOK(int s) const
{
    const int x = X(s), y = Y(s);
    const int n = LargestBlockSquare;
    const auto blocks = [&](int x0, int y0, int dx, int dy, int count) {
        for (int k = 0; k < count; ++k)
            if (St(x0 + k * dx, y0 + k * dy) != 0)
                return false;
        return true;
    };
    // A run of n + 1 blocks through the new block at its end, with the
    // squares beside the whole run blocks too, is a cluster too large.
    for (int side = -1; side <= 1; side += 2) {
        // The new block is the right end of the run for side -1 and the left end for side 1. With
        // n = 2, three blocks in a row with three more directly above or below are refused.
        const int hx = side < 0 ? x - n : x;
        if (blocks(hx, y, 1, 0, n + 1) && (blocks(hx, y - 1, 1, 0, n + 1) || blocks(hx, y + 1, 1, 0, n + 1)))
            return false;
        const int vy = side < 0 ? y - n : y;
        if (blocks(x, vy, 0, 1, n + 1) && (blocks(x - 1, vy, 0, 1, n + 1) || blocks(x + 1, vy, 0, 1, n + 1)))
            return false;
    }
    if (Min2x2Square && x > 1 && x < m_w && y > 1 && y < m_h) {
        // A letter touching the new block, even diagonally, must still lie in some 2 by 2 square
        // of letters, because the block may have broken the only one it had.
        for (int ny = y - 1; ny <= y + 1; ++ny) {
            for (int nx = x - 1; nx <= x + 1; ++nx) {
                if ((nx == x && ny == y) || !LetterLike(St(nx, ny)))
                    continue;
                bool inSquare = false;
                for (int ox = -1; ox <= 1 && !inSquare; ox += 2)
                    for (int oy = -1; oy <= 1 && !inSquare; oy += 2)
                        inSquare = LetterLike(St(nx + ox, ny)) && LetterLike(St(nx, ny + oy))
                            && LetterLike(St(nx + ox, ny + oy));
                if (!inSquare)
                    return false;
            }
        }
    }
    return true;
}

bool TPatternGenerator::MinLenShareOK() const
{
    std::vector<int> lens;
    CountRuns(lens);
    int words = 0;
    int minLenRuns = MinLen < int(lens.size()) ? lens[size_t(MinLen)] : 0;
    if (!MinLenCounts.empty()) {
        // Blocks only shorten words: the longer words still missing must be
        // coverable by the longer ones present.
        int owed = 0;
        // Surplus long words carry down to shorter lengths. With one 9 and one 7 present, and two
        // 7s and one 5 wanted, owed goes from -1 to 0 to 1 and the test fails at 5.
        for (int len = m_maxDim; len >= MinLen; --len) {
            const int want = len < int(MinLenCounts.size()) ? MinLenCounts[size_t(len)] : 0;
            owed += want - lens[size_t(len)];
            if (owed > 0)
                return false;
            words += lens[size_t(len)];
        }
    } else {
        for (size_t len = 1; len < lens.size(); ++len)
            words += lens[len];
    }
    // The 2 is slack that Accepted does not give. At 40 percent, with 20 words and m_startMinLens
    // 0, up to 10 runs of MinLen pass here but only 8 there.
    return MinLenPercent * (words - m_startMinLens) / 100 >= minLenRuns - m_startMinLens - 2;
}

// Every letter square stays reachable from every other one.
bool TPatternGenerator::Connected(int s) const
{
    const int x = X(s), y = Y(s);
    int blockLike = 0;
    int seed = -1;
    for (int ny = y - 1; ny <= y + 1; ++ny) {
        for (int nx = x - 1; nx <= x + 1; ++nx) {
            if ((nx == x && ny == y) || !In(nx, ny))
                continue;
            if (BlockLike(St(nx, ny)))
                ++blockLike;
            else if (seed < 0)
                seed = Idx(nx, ny);
        }
    }
    // The shortcut is limited to searches without word slots: PlaceSlot passes a letter square,
    // whose neighbours do not show whether the grid is cut.
    if ((blockLike <= 1 && m_wordSlots.empty()) || seed < 0)
        return true;
    const int n = m_w * m_h;
    std::vector<char> seen(size_t(n), 0);
    std::vector<int> todo{seed};
    seen[size_t(seed)] = 1;
    int reached = 1;
    while (!todo.empty()) {
        const int i = todo.back();
        todo.pop_back();
        for (int d = 0; d < 4; ++d) {
            const int nx = X(i) + kPatDx[d], ny = Y(i) + kPatDy[d];
            if (!In(nx, ny) || !LetterLike(St(nx, ny)) || seen[size_t(Idx(nx, ny))])
                continue;
            // Marked when pushed, not when popped, so a square reached from several sides is
            // counted once.
            seen[size_t(Idx(nx, ny))] = 1;
            ++reached;
            todo.push_back(Idx(nx, ny));
        }
    }
    int letters = 0;
    for (int i = 0; i < n; ++i)
        letters += LetterLike(St(X(i), Y(i))) ? 1 : 0;
    return reached == letters;
}

bool TPatternGenerator::Accepted()
{
    CountRuns(m_lens);
    for (int len = MaxLength + 1; len <= m_maxDim; ++len)
        if (m_lens[size_t(len)] > 0)
            return false;
    for (int len = MinLen; len < int(MinLenCounts.size()) && len <= m_maxDim; ++len)
        if (m_lens[size_t(len)] < MinLenCounts[size_t(len)])
            return false;
    // On a square grid both terms are the same count, hence the doubled limit. On a 13 by 15 grid,
    // a limit of 4 lets the words of 13 and 15 letters total 8.
    if (2 * MaxFullLengthWords < m_lens[size_t(m_w)] + m_lens[size_t(m_h)])
        return false;
    int words = 0;
    for (int len = MinLen; len <= m_maxDim; ++len)
        words += m_lens[size_t(len)];
    const int minLenRuns = MinLen <= m_maxDim ? m_lens[size_t(MinLen)] : 0;
    // The 50 rounds the allowance to the nearest whole number: 21 words at 40 percent give 8.4, so
    // 8 runs pass and 9 fail.
    if (words * MinLenPercent + 50 < minLenRuns * 100)
        return false;
    return LetterAreaOK();
}

// The largest open rectangle (both sides at least 2) and the largest open
// square may not exceed their limits.
bool TPatternGenerator::LetterAreaOK()
{
    if (CrypticQuick)
        return true;
    std::vector<int> height(size_t(m_w + 2), 0);
    int bestArea = 0;
    QRect best;
    std::vector<int> side(size_t(m_w + 1), 0), prevSide(size_t(m_w + 1), 0);
    int bestSide = 0;
    for (int y = 1; y <= m_h; ++y) {
        for (int x = 1; x <= m_w; ++x) {
            const bool open = LetterLike(St(x, y));
            height[size_t(x)] = open ? height[size_t(x)] + 1 : 0;
            side[size_t(x)]
                = open ? std::min({side[size_t(x - 1)], prevSide[size_t(x)], prevSide[size_t(x - 1)]}) + 1 : 0;
            bestSide = std::max(bestSide, side[size_t(x)]);
        }
        std::swap(side, prevSide);
        // Largest rectangle under the histogram of this row.
        std::stack<int> st;
        for (int x = 1; x <= m_w + 1; ++x) {
            // The height 0 past the last column empties the stack, so rectangles touching the
            // right edge are measured too.
            const int h = x <= m_w ? height[size_t(x)] : 0;
            while (!st.empty() && height[size_t(st.top())] >= h) {
                const int top = st.top();
                st.pop();
                const int hh = height[size_t(top)];
                // The columns from left to x - 1 are all at least hh high. For heights 2, 3, 3,
                // column 3 is popped with left 2, width 2 and area 6, though the equal column 2
                // gave only width 1 before.
                const int left = st.empty() ? 1 : st.top() + 1;
                const int width = x - left;
                if (hh >= 2 && width >= 2 && hh * width > bestArea) {
                    bestArea = hh * width;
                    best = QRect(QPoint(left, y - hh + 1), QPoint(x - 1, y));
                }
            }
            if (x <= m_w)
                st.push(x);
        }
    }
    m_lastLargeRectangle = best;
    m_letterBlockFailed = bestArea > LargestLetterArea;
    // The square limit adds nothing here: with side 5 and area 24, a square of side 6 already
    // fails by its 36 squares.
    if (LargestLetterSquare * LargestLetterSquare >= LargestLetterArea)
        return bestArea <= LargestLetterArea;
    return bestArea <= LargestLetterArea && bestSide <= LargestLetterSquare;
}

bool TPatternGenerator::NearLargest(int t)
{
    const QRect around = m_lastLargeRectangle.adjusted(-1, -1, 1, 1);
    bool near = false;
    for (int m : m_sq[size_t(t)].EquivalentSquares) {
        const QPoint p(X(m), Y(m));
        if (m_lastLargeRectangle.contains(p)) {
            // A block inside breaks the rectangle, so patterns may be judged again; one merely
            // beside it leaves the flag set. Because of this side effect, TrySquare calls
            // NearLargest last in its condition.
            m_letterBlockFailed = false;
            return true;
        }
        near = near || around.contains(p);
    }
    return near;
}

// ---------------------------------------------------------------- search

bool TPatternGenerator::AddCombo(int id)
{
    // XOR ignores order and undoes itself: ids 3 then 8 give the same key as 8 then 3, so a set of
    // blocks is not searched twice. A refused block leaves the key unchanged.
    const TComboKey& part = m_idDigest[size_t(id)];
    m_currentIds.a ^= part.a;
    m_currentIds.b ^= part.b;
    if (!m_usedCombos.insert(m_currentIds).second) {
        m_currentIds.a ^= part.a;
        m_currentIds.b ^= part.b;
        return false;
    }
    if (int64_t(m_usedCombos.size()) > m_maxUsedCombos) {
        BudgetExhausted();
        m_usedCombos.erase(m_currentIds);
        m_currentIds.a ^= part.a;
        m_currentIds.b ^= part.b;
        return false;
    }
    return true;
}

void TPatternGenerator::DropCombo(int id)
{
    const TComboKey& part = m_idDigest[size_t(id)];
    // A search cut short has not exhausted this combination, so its key is forgotten. That must
    // happen while m_currentIds still includes id.
    if (m_wantQuit.load() == BudgetUsed)
        m_usedCombos.erase(m_currentIds);
    m_currentIds.a ^= part.a;
    m_currentIds.b ^= part.b;
}

void TPatternGenerator::BudgetExhausted()
{
    // Never over the user's stop.
    int expected = RunOn;
    m_wantQuit.compare_exchange_strong(expected, BudgetUsed);
}

bool TPatternGenerator::BlockSearch()
{
    for (int a = m_lastEmptyStartSq; a >= 0; --a) {
        m_letterBlockFailed = false;
        ShuffleStart(a);
        const int s = m_startSqs[size_t(a)];
        // State 7 is a square still free to become a block; TrySquare puts it back on failure.
        if (m_sq[size_t(s)].Let == 7 && CanBeBlock(s) && TrySquare(s, m_lastEmptyStartSq))
            return true;
        if (m_wantQuit.load() != RunOn)
            return false;
    }
    return false;
}

bool TPatternGenerator::TrySquare(int s, int range)
{
    TPatSquare& sq = m_sq[size_t(s)];
    if (!AddCombo(sq.SqID))
        return false;
    sq.Let = 0;
    m_usedBlocks += sq.Multiplicity;
    // Multiplicity counts symmetric partners: a second pair makes 4 blocks, which skips the fill
    // with MinLen 3 but not with 2.
    const bool skipConnected = m_usedBlocks <= 3 || (m_usedBlocks <= 5 && MinLen >= 3);
    if (m_usedBlocks <= m_maxNumBlock && BlockClusterOK(s) && MinLenShareOK() && (skipConnected || Connected(s))) {
        // Each level scans the whole range again; AddCombo stops sets already reached in another
        // order.
        for (int k = range; k >= 0; --k) {
            const int t = m_startSqs[size_t(k)];
            if (m_sq[size_t(t)].Let != 7 || m_wantQuit.load() != RunOn
                || m_usedBlocks + m_sq[size_t(t)].Multiplicity > m_maxNumBlock || !CanBeBlock(t)
                || (m_letterBlockFailed && !NearLargest(t)))
                continue;
            if (TrySquare(t, range))
                return true;
        }
    }
    sq.Let = 7;
    m_usedBlocks -= sq.Multiplicity;
    DropCombo(sq.SqID);
    // The block on s is gone by now, so the pattern judged is the one it was added to. If
    // m_letterBlockFailed is set, judging is pointless, as fewer blocks cannot make the open area
    // smaller.
    return m_wantQuit.load() == RunOn && m_usedBlocks >= m_minNumBlock && !m_letterBlockFailed && Accepted();
}

} // namespace qlx
