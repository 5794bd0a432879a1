/*
 * Finds the words of a list that fit a letter set per position and a minimum score, and rates
 * letters by the candidates they leave in crossing slots. MatchWords picks the position whose set
 * admits the fewest records, then lets TScan walk them by first-letter runs, by SSE4.2 or byte by
 * byte, testing each record in full. Its position in the wrapped list stays in the word array, so
 * a later call can resume. TallyCrossing fills the rows that LookaheadScore then reads; MulDiv64
 * does the scaling.
 */
#include "fill/LetterMatcher.h"

#include <algorithm>
#include <atomic>

#if defined(__x86_64__) || defined(__i386__)
#include <nmmintrin.h>
#define QLX_HAVE_SSE42_PATH 1
#endif

namespace qlx {

namespace {

#ifdef QLX_HAVE_SSE42_PATH
bool DetectSse()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse4.2");
}
const bool g_sseAvailable = DetectSse();
#else
const bool g_sseAvailable = false;
#endif
std::atomic<bool> g_sseOn{g_sseAvailable};

#ifdef QLX_HAVE_SSE42_PATH
// The first index in [i, to) whose byte is one of the setLen bytes of set16,
// or `to`. Reads up to 15 bytes past `to`, which the columns provide.
__attribute__((target("sse4.2"))) int NextHitSse(const uint8_t* col, int i, int to, const uint8_t* set16, int setLen)
{
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(set16));
    while (i < to) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(col + i));
        // Near the end only the bytes before `to` count: with 5 left, n is 5, so a match in the
        // bytes read beyond them is ignored. The instruction gives 16 when nothing matches, which
        // is never below n.
        const int n = std::min(16, to - i);
        const int r = _mm_cmpestri(s, setLen, d, n, _SIDD_UBYTE_OPS | _SIDD_CMP_EQUAL_ANY | _SIDD_LEAST_SIGNIFICANT);
        if (r < n)
            return i + r;
        i += 16;
    }
    return to;
}
#endif

struct TScan {
    const TAutoWordList& list;
    TLetPattern pat;
    int minScore;
    int pos = 0; // the most selective position
    bool useRuns = false; // walk the first-letter runs of pat[0]
    bool useSse = false;
    uint8_t set16[16]{};
    int setLen = 0;

    // A record holds WordLen letter codes followed by its score byte, so the score sits at index
    // WordLen.
    bool Fits(int i) const
    {
        const uint8_t* r = list.Rec(i);
        for (int p = 0; p < list.WordLen; ++p) {
            if (!pat[size_t(p)].Has(r[p]))
                return false;
        }
        return r[list.WordLen] >= minScore;
    }

    // Calls hit(i) for every fitting record of [from, to) in ascending order;
    // hit returns false to stop. Returns the index after the last record
    // looked at.
    template <class F> int Run(int from, int to, F&& hit) const
    {
        if (useRuns) {
            uint8_t codes[128];
            const int n = pat[0].Members(codes);
            for (int k = 0; k < n; ++k) {
                // Starters gives the first record of each first letter, and the next entry ends
                // its run. Clipping to [from, to) keeps a resumed or wrapped scan inside its part;
                // a run wholly outside gives a >= b and is skipped.
                const int a = std::max(from, list.Starters[codes[k]]);
                const int b = std::min(to, list.Starters[size_t(codes[k]) + 1]);
                for (int i = a; i < b; ++i) {
                    if (Fits(i) && !hit(i))
                        return i + 1;
                }
            }
            return to;
        }
        const uint8_t* col = list.Letters[size_t(pos)].data();
        const TLetterSet& s = pat[size_t(pos)];
#ifdef QLX_HAVE_SSE42_PATH
        if (useSse) {
            for (int i = NextHitSse(col, from, to, set16, setLen); i < to;
                 i = NextHitSse(col, i + 1, to, set16, setLen)) {
                if (Fits(i) && !hit(i))
                    return i + 1;
            }
            return to;
        }
#endif
        for (int i = from; i < to; ++i) {
            if (s.Has(col[i]) && Fits(i) && !hit(i))
                return i + 1;
        }
        return to;
    }
};

} // namespace

bool MatcherSseAvailable()
{
    return g_sseAvailable;
}
void SetMatcherSse(bool on)
{
    // A request to switch on is ignored on a processor without SSE4.2, where the instruction would
    // be illegal.
    g_sseOn = on && g_sseAvailable;
}
bool MatcherSseOn()
{
    return g_sseOn;
}

// Fresh starts a new search and Continue resumes at EndIndex and appends; both store record
// numbers until BufSize is reached. CountOnly counts the fits from EndIndex on and stores none of
// them. FoundBuffer scans the whole list, collects the fits in foundBuf when given, and copies one
// page of them, counted from 1, into WordPs. Where a scan takes place, LetPattern gathers the
// letters its fits have at each position.
int MatchWords(const TAutoWordList& list, TWordArray& w, const TLetPattern& pat, int minScore, TMatchMode mode,
               std::vector<uint32_t>* foundBuf, int page)
{
    const int len = list.WordLen;
    const int count = list.Count;
    TScan scan{list, pat, minScore};
    for (int p = 0; p < len; ++p)
        scan.pat[size_t(p)].Remove(0); // a word in use never fits

    if (mode == TMatchMode::Fresh || mode == TMatchMode::FoundBuffer) {
        w.NumFound = 0;
        w.EndIndex = 0;
        for (int p = 0; p < len; ++p)
            w.LetPattern[size_t(p)].Clear();
        if (count > 0)
            w.StartIndex = std::clamp(w.StartIndex, 0, count - 1);
        else
            w.StartIndex = 0;
    }
    if (w.EndIndex < 0)
        w.EndIndex = 0;

    bool empty = count == 0;
    int64_t best = -1;
    for (int p = 0; p < len && !empty; ++p) {
        const TLetterSet& s = scan.pat[size_t(p)];
        if (s.Empty()) {
            empty = true;
            break;
        }
        // The sum of the letter counts tells how many records pass this position alone. The
        // smallest sum gives the fewest records to test in full, and a sum of 0 proves that
        // nothing fits.
        int64_t n = 0;
        uint8_t codes[128];
        const int k = s.Members(codes);
        for (int j = 0; j < k; ++j)
            n += list.LetCounts[size_t(p)][codes[j]];
        if (best < 0 || n < best) {
            best = n;
            scan.pos = p;
        }
    }
    if (empty || best == 0) {
        // Nothing can fit, so the scan is skipped. Continue keeps the words it already had, and
        // EndIndex goes to the end so that a later Continue returns at once.
        if (mode != TMatchMode::CountOnly) {
            w.MightHaveMore = false;
            if (mode != TMatchMode::Continue)
                w.NumFound = 0;
            w.Hardness = w.NumFound;
            w.EndIndex = count;
        }
        return mode == TMatchMode::Continue ? w.NumFound : 0;
    }
    if (mode == TMatchMode::Continue && w.EndIndex >= count) {
        w.MightHaveMore = false;
        return w.NumFound;
    }
    // Runs exist for the first letter only, hence the test on position 0.
    scan.useRuns = scan.pos == 0 && scan.pat[0].Count() <= 8;
    if (!scan.useRuns && g_sseOn) {
        const int k = scan.pat[size_t(scan.pos)].Count();
        // The set must fit the 16 bytes of one SSE register; a larger one takes the plain loop.
        if (k <= 16) {
            scan.useSse = true;
            scan.setLen = scan.pat[size_t(scan.pos)].Members(scan.set16);
        }
    }

    const bool store = mode == TMatchMode::Fresh || mode == TMatchMode::Continue;
    const bool collect = mode == TMatchMode::FoundBuffer;
    if (collect && foundBuf)
        foundBuf->clear();
    if (store && int(w.WordPs.size()) < w.BufSize)
        w.WordPs.resize(size_t(w.BufSize));
    int fits = 0;
    // A Continue whose buffer is already full scans nothing and leaves EndIndex where it was.
    bool full = store && w.NumFound >= w.BufSize;
    auto hit = [&](int i) {
        ++fits;
        const uint8_t* r = list.Rec(i);
        for (int p = 0; p < len; ++p)
            w.LetPattern[size_t(p)].Add(r[p]);
        if (store) {
            w.WordPs[size_t(w.NumFound++)] = uint32_t(i);
            if (w.NumFound >= w.BufSize) {
                full = true;
                return false;
            }
        } else if (collect && foundBuf) {
            foundBuf->push_back(uint32_t(i));
        }
        return true;
    };

    // The wrapped sequence: origin .. count-1, then 0 .. origin-1; EndIndex
    // counts the records of it already looked at.
    const int origin = w.StartIndex;
    // k is an offset in the wrapped sequence, not a record number. With 10 records and origin 7,
    // offsets 0 to 2 are records 7 to 9 and offsets 3 to 9 are records 0 to 6; resuming at offset
    // 5 starts at record 2.
    int k = w.EndIndex;
    if (!full) {
        if (origin + k < count) {
            const int stop = scan.Run(origin + k, count, hit);
            k = stop - origin;
        }
        if (!full && k >= count - origin) {
            const int from = k - (count - origin);
            const int stop = scan.Run(from, origin, hit);
            k = (count - origin) + stop;
        }
    }

    switch (mode) {
    case TMatchMode::CountOnly: w.Hardness = w.NumFound + fits; return fits;
    case TMatchMode::FoundBuffer: {
        w.EndIndex = count;
        w.Hardness = fits;
        // With BufSize 100 and 250 fits, page 2 starts at fit 100, holds 100 and has more after
        // it; page 3 starts at 200 and holds the last 50.
        const int first = w.BufSize * (page - 1);
        w.MightHaveMore = fits > w.BufSize * page;
        w.NumFound = w.MightHaveMore ? w.BufSize : std::max(0, fits - first);
        if (int(w.WordPs.size()) < w.NumFound)
            w.WordPs.resize(size_t(w.NumFound));
        if (foundBuf)
            std::copy_n(foundBuf->begin() + first, w.NumFound, w.WordPs.begin());
        if (fits == 0)
            w.MightHaveMore = false;
        return fits;
    }
    default:
        w.EndIndex = k;
        // A buffer filled by the very last record leaves k at count, so no more is promised.
        w.MightHaveMore = full && k < count;
        w.Hardness = w.NumFound;
        if (w.NumFound == 0)
            w.MightHaveMore = false;
        return w.NumFound;
    }
}

} // namespace qlx

// ---- lookahead --------------------------------------------------------------

namespace qlx {

void TallyCrossing(const TAutoWordList& list, const TWordArray& words, int pos, int minScore, TLookaheadRow& row)
{
    const uint8_t* col = list.Letters[size_t(pos)].data();
    for (int i = 0; i < words.NumFound; ++i) {
        const uint32_t r = words.WordPs[size_t(i)];
        TLookaheadCell& cell = row[col[r] & 127];
        ++cell.Count;
        const int64_t score = list.Score(int(r));
        // Without a minimum, squares favour high scores: 3 and 5 add 34. With a minimum of 4 only
        // the 5 is added, unsquared; the count above includes both words either way.
        if (minScore == 0)
            cell.Total += score * score;
        else if (score >= minScore)
            cell.Total += score;
    }
}

int64_t MulDiv64(int64_t a, int64_t b, int64_t c)
{
    if (c == 0)
        return 0;
    // The 128-bit product cannot overflow, so only the final quotient has to be clamped to 64
    // bits.
    const __int128 n = __int128(a) * __int128(b);
    __int128 q = n / c;
    const __int128 r = n % c;
    // Round half away from zero.
    const __int128 r2 = (r < 0 ? -r : r) * 2;
    // The remainder is doubled and compared with the divisor: 7 / 2 leaves 1, and 2 >= 2 turns 3
    // into 4; -7 / 2 becomes -4.
    const __int128 cc = c < 0 ? -__int128(c) : __int128(c);
    if (r2 >= cc)
        q += ((n < 0) != (c < 0)) ? -1 : 1;
    if (q > INT64_MAX)
        return INT64_MAX;
    if (q < INT64_MIN)
        return INT64_MIN;
    return int64_t(q);
}

int64_t LookaheadScore(const std::vector<TLookaheadRow>& rows, const uint8_t* letters, TOptimise opt, int64_t j,
                       int64_t previous, int* zeroRow)
{
    if (zeroRow)
        *zeroRow = -1;
    int64_t sumCount = 0, sumTotal = 0, nz = 0;
    int64_t minTotal = INT64_MAX;
    int64_t min1 = 10000, min2 = 10000;
    for (size_t i = 0; i < rows.size(); ++i) {
        const TLookaheadCell& cell = rows[i][letters[i] & 127];
        if (cell.Count == 0) {
            // One crossing slot without a candidate rules the letters out: the score is 0 and
            // zeroRow names the first such row.
            if (zeroRow)
                *zeroRow = int(i);
            return 0;
        }
        const int64_t c = cell.Count;
        sumCount += c;
        sumTotal += cell.Total;
        nz += cell.Total != 0;
        minTotal = std::min(minTotal, cell.Total);
        // Keeps the two smallest counts, both starting at 10000. Counts 5, 3, 4 give the pairs 5
        // and 10000, 3 and 5, then 3 and 4.
        if (c < min1) {
            min2 = min1;
            min1 = c;
        } else if (c <= min2) {
            min2 = c;
        }
    }
    if (rows.empty())
        minTotal = 0;
    switch (opt) {
    case OpReliability: return sumCount != 0 ? MulDiv64(min2 * 300 + sumCount + min1, j, 100) : 1;
    case OpScore: {
        // With j 1000, a smallest total of 200 and a sum of 500 this gives 100. A result of 0 is
        // raised to 1, since 0 stands for a row without candidates.
        const int64_t v = sumTotal != 0 ? MulDiv64(j * minTotal, sumTotal, 1000000) : previous;
        return v == 0 ? 1 : v;
    }
    // Each row with a nonzero total adds 1000000, which outweighs the totals as long as ten times
    // their sum stays below that.
    default: return MulDiv64(sumTotal * 10 + sumCount + nz * 1000000 + 1, j, 100);
    }
}

} // namespace qlx
