// The order of the search: which slot comes next (the fewest candidates per
// open crossing, theme slots first when asked) and in which order a slot's
// candidates are tried (by score, by the room they leave their crossings,
// with lookahead over the crossing words).

#include "fill/AutoFill.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace qlx {

int OpenCrossings(const TFillThreadData& d, const TWordSlot& s)
{
    int n = 0;
    for (int p = 0; p < s.SlotLen; ++p)
        n += s.OrigIntersects[size_t(p)].Slot >= 0 && d.CurrentGrid[size_t(s.Cells[size_t(p)])] == kOpenCode;
    return n;
}

int64_t TAutoFill::SlotDifficulty(const TWordSlot& s, int blanks) const
{
    // Candidates per open crossed square: a long slot with many candidates
    // still has few per square it decides, and filling it narrows the most
    // crossings. A slot without open crossings counts as having one.
    const int64_t b = std::max(1, blanks);
    const int64_t n = s.Words.NumFound;
    int64_t difficulty
        = m_opts.LogScoring ? (n <= 0 ? 0 : int64_t(std::log10(double(n)) * 1000.0 / double(b))) : n * 50 / b;
    if (m_themeFirst)
        difficulty += ThemeBias(s);
    return difficulty;
}

int64_t TAutoFill::SlotRank(const TWordSlot& s, int blanks) const
{
    // Before any restart every weight is 0 and the order is the
    // difficulty's; after one, a slot where the search kept failing goes
    // the sooner the more it failed.
    return SlotDifficulty(s, blanks) * 1024 / (1 + int64_t(s.OrderWeight));
}

void TAutoFill::ChooseFirstSlot(TFillThreadData& d)
{
    // The lowest difficulty among the slots with open crossings (the first
    // of equals).
    auto best = d.FindOrder.end();
    int64_t bestRank = 0;
    for (auto it = d.FindOrder.begin(); it != d.FindOrder.end(); ++it) {
        const TWordSlot& s = d.Slots[size_t(*it)];
        const int blanks = OpenCrossings(d, s);
        if (blanks == 0 && NumToFill > 1)
            continue;
        const int64_t rank = SlotRank(s, blanks);
        if (best == d.FindOrder.end() || rank < bestRank) {
            best = it;
            bestRank = rank;
        }
    }
    if (best != d.FindOrder.end())
        std::rotate(d.FindOrder.begin(), best, best + 1);
}

void TAutoFill::ChooseNextSlot(TFillThreadData& d, int level)
{
    int best = -1;
    int64_t bestDifficulty = 0;
    for (int k = level + 1; k < NumToFill; ++k) {
        const TWordSlot& s = d.Slots[size_t(d.FindOrder[size_t(k)])];
        // Only slots that a placed word crosses: the search stays where its
        // words already narrowed the candidates.
        if (s.LinkedCount == 0)
            continue;
        const int blanks = OpenCrossings(d, s);
        if (blanks == 0) {
            // Every square is decided: a single candidate is taken at once
            // (it either fits or fails at once); a slot with a choice left
            // narrows nothing and waits for the end.
            if (s.Words.NumFound == 1) {
                best = k;
                break;
            }
            continue;
        }
        const int64_t difficulty = SlotRank(s, blanks);
        if (best < 0 || difficulty < bestDifficulty) {
            best = k;
            bestDifficulty = difficulty;
        }
    }
    if (best > level + 1)
        std::rotate(d.FindOrder.begin() + level + 1, d.FindOrder.begin() + best, d.FindOrder.begin() + best + 1);
}

void TAutoFill::BuildLookahead(const TFillThreadData& d, int si, TLookahead& la) const
{
    const TWordSlot& s = d.Slots[size_t(si)];
    // Optimising by score weighs every crossing word; otherwise only theme
    // words (scored above 100) add to the totals.
    const int minScore = m_opts.Optimise == OpScore ? s.MinWordSlotScore : 101;
    la.Pos.clear();
    la.Cross.clear();
    la.Rows.clear();
    for (int p = 0; p < s.SlotLen; ++p) {
        const TSlotCross& c = s.OrigIntersects[size_t(p)];
        if (c.Slot < 0 || d.Slots[size_t(c.Slot)].Filled)
            continue;
        const TWordSlot& cross = d.Slots[size_t(c.Slot)];
        la.Pos.push_back(p);
        la.Cross.push_back(c.Slot);
        la.Rows.emplace_back();
        cross.EnsureList();
        TallyCrossing(*cross.Finder, cross.Words, c.Pos, minScore, la.Rows.back());
    }
}

int TAutoFill::LookaheadBlocked(const TLookahead& la, const TAutoWordList& list, uint32_t rec) const
{
    const uint8_t* r = list.Rec(int(rec));
    for (size_t i = 0; i < la.Rows.size(); ++i) {
        if (la.Rows[i][r[la.Pos[i]] & 127].Count == 0)
            return la.Cross[i];
    }
    return -1;
}

int64_t TAutoFill::LookaheadFactor(int level, uint32_t rec) const
{
    // 96..105, drawn from the fill's seed, the depth and the word, so that
    // every thread draws its own without sharing a generator and equal
    // seeds give equal orders.
    uint32_t h = Seed ^ (rec * 2654435761u) ^ (uint32_t(level + 1) * 40503u);
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    return 105 - int64_t(h % 10u);
}

void TAutoFill::OrderCandidates(TFillThreadData& d, int si, int level, std::vector<uint32_t>& cands,
                                const TLookahead* la)
{
    if (m_opts.Pangram)
        UpdatePangramTallies(d);
    const TAutoWordList& list = *d.Slots[size_t(si)].Finder;
    if (HasFoundBuf) {
        OrderFoundBuffer(d, si, cands);
    } else if (m_opts.Optimise != OpNone && !la) {
        ChooseCandidates(d, si, cands);
    } else if (m_opts.Optimise != OpNone) {
        std::stable_sort(cands.begin(), cands.end(),
                         [&](uint32_t a, uint32_t b) { return list.Score(int(a)) > list.Score(int(b)); });
    }
    if (!la || cands.size() < 2)
        return;
    // Within each run of one word score, the candidates that leave their
    // crossings the most room go first.
    std::vector<uint8_t> letters(la->Pos.size());
    std::vector<std::pair<int64_t, uint32_t>> run;
    for (size_t b = 0; b < cands.size();) {
        const uint8_t score = list.Score(int(cands[b]));
        size_t e = b;
        run.clear();
        for (; e < cands.size() && list.Score(int(cands[e])) == score; ++e) {
            const uint8_t* r = list.Rec(int(cands[e]));
            for (size_t i = 0; i < la->Pos.size(); ++i)
                letters[i] = r[la->Pos[i]];
            const int64_t v = r[list.WordLen - 1] == 0 ? 0
                                                       : LookaheadScore(la->Rows, letters.data(), m_opts.Optimise,
                                                                        LookaheadFactor(level, cands[e]), 0, nullptr);
            run.push_back({v, cands[e]});
        }
        std::stable_sort(run.begin(), run.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
        for (size_t k = 0; k < run.size(); ++k)
            cands[b + k] = run[k].second;
        b = e;
    }
}

std::vector<std::array<int, 128>> TAutoFill::CompletionTable(const TFillThreadData& d, int si) const
{
    const TWordSlot& s = d.Slots[size_t(si)];
    std::vector<std::array<int, 128>> table;
    for (int p = 0; p < s.SlotLen; ++p) {
        const TSlotCross& c = s.OrigIntersects[size_t(p)];
        if (c.Slot < 0)
            continue;
        const TWordSlot& cross = d.Slots[size_t(c.Slot)];
        if (cross.Filled || cross.Words.NumFound <= 1)
            continue;
        int open = 0;
        for (int q = 0; q < cross.SlotLen; ++q)
            open += cross.OrigIntersects[size_t(q)].Slot >= 0
                && d.CurrentGrid[size_t(cross.Cells[size_t(q)])] == kOpenCode;
        if (open != 1)
            continue;
        if (table.empty())
            table.assign(size_t(s.SlotLen), std::array<int, 128>{});
        std::array<int, 128>& row = table[size_t(p)];
        cross.EnsureList();
        for (int i = 0; i < cross.Words.NumFound; ++i) {
            const int r = int(cross.Words.WordPs[size_t(i)]);
            const uint8_t x = cross.Finder->Rec(r)[c.Pos] & 127;
            row[x] = std::max<int>(row[x], cross.Finder->Score(r));
        }
    }
    return table;
}

std::vector<int64_t> TAutoFill::CandidateValues(const TFillThreadData& d, int si,
                                                const std::vector<uint32_t>& cands) const
{
    const TWordSlot& s = d.Slots[size_t(si)];
    const TAutoWordList& list = *s.Finder;
    const std::vector<std::array<int, 128>> table = CompletionTable(d, si);
    std::vector<int64_t> value(cands.size());
    for (size_t k = 0; k < cands.size(); ++k) {
        const uint8_t* r = list.Rec(int(cands[k]));
        int64_t v = r[list.WordLen];
        if (!table.empty()) {
            for (int p = 0; p < s.SlotLen; ++p)
                v += table[size_t(p)][r[p] & 127];
        }
        value[k] = v;
    }
    return value;
}

std::vector<uint32_t> SelectionOrder(const std::vector<int64_t>& value)
{
    // The values stay fixed, so the whole order is worked out at once: a
    // group of equal values is taken in the order its members stand when
    // the group comes up (no swap moves a member of the group being taken:
    // one at the front would be the first of equals), and each swap moves
    // the front item to where the one taken stood.
    const size_t n = value.size();
    std::vector<uint32_t> at(n), where(n), byValue(n);
    std::iota(at.begin(), at.end(), 0u);
    std::iota(where.begin(), where.end(), 0u);
    std::iota(byValue.begin(), byValue.end(), 0u);
    std::stable_sort(byValue.begin(), byValue.end(), [&](uint32_t a, uint32_t b) { return value[a] > value[b]; });
    size_t front = 0;
    std::vector<uint32_t> group;
    for (size_t g = 0; g < n;) {
        size_t e = g;
        while (e < n && value[byValue[e]] == value[byValue[g]])
            ++e;
        group.assign(byValue.begin() + ptrdiff_t(g), byValue.begin() + ptrdiff_t(e));
        std::sort(group.begin(), group.end(), [&](uint32_t a, uint32_t b) { return where[a] < where[b]; });
        for (uint32_t m : group) {
            const uint32_t q = where[m];
            const uint32_t moved = at[front];
            at[q] = moved;
            where[moved] = q;
            at[front] = m;
            where[m] = uint32_t(front);
            ++front;
        }
        g = e;
    }
    return at;
}

void TAutoFill::ChooseCandidates(const TFillThreadData& d, int si, std::vector<uint32_t>& cands) const
{
    if (cands.size() < 2)
        return;
    const std::vector<uint32_t> order = SelectionOrder(CandidateValues(d, si, cands));
    std::vector<uint32_t> out(cands.size());
    for (size_t k = 0; k < out.size(); ++k)
        out[k] = cands[order[k]];
    cands.swap(out);
}

void TAutoFill::OrderFoundBuffer(const TFillThreadData& d, int si, std::vector<uint32_t>& cands) const
{
    // Crossings with one open square left (the shared one) and a choice of
    // words: each letter there is worth the best crossing word it allows.
    std::vector<int64_t> value = CandidateValues(d, si, cands);
    int64_t high = 0;
    for (int64_t v : value)
        high = std::max(high, v);
    if (high > 255) {
        for (int64_t& v : value)
            v = v * 255 / high;
    }
    std::vector<size_t> idx(cands.size());
    std::iota(idx.begin(), idx.end(), size_t(0));
    std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) { return value[a] > value[b]; });
    std::vector<uint32_t> out(cands.size());
    for (size_t k = 0; k < idx.size(); ++k)
        out[k] = cands[idx[k]];
    cands.swap(out);
}

int64_t TAutoFill::ThemeBias(const TWordSlot& s) const
{
    int m = 0;
    s.EnsureList();
    for (int i = 0; i < s.Words.NumFound; ++i)
        m = std::max<int>(m, s.Finder->Score(int(s.Words.WordPs[size_t(i)])));
    const int64_t t = m <= 100 ? m : m + 899;
    return t > 1000 ? t - 100000 : t;
}

} // namespace qlx
