/*
 * Finds the patterns of a library that have wanted numbers of slots of given lengths. Each pattern
 * is shown once on a grid to count its slots, and the filters then work on those counts alone.
 * Counts and filters are indexed by slot length, and results are pattern indexes, so they hold
 * only while the library's list is unchanged.
 */
#include "newpuzzle/PatternFilter.h"

#include "grid/Grid.h"
#include "grid/History.h"
#include "newpuzzle/GridLibrary.h"

#include <algorithm>

namespace qlx {

std::vector<TSlotCounts> CountPatternSlots(TGridLibrary& lib, TGrid& grid)
{
    const THistOff off(*grid.HistList());
    std::vector<TSlotCounts> counts;
    counts.reserve(size_t(lib.Patterns.Count()));
    for (int i = 0; i < lib.Patterns.Count(); ++i) {
        lib.UseItem(grid, i, true);
        counts.push_back(grid.GetSlotLens());
    }
    return counts;
}

std::vector<int> SlotCountMaxima(const std::vector<TSlotCounts>& counts, int maxDim)
{
    std::vector<int> maxima(size_t(std::max(maxDim, 0) + 1), 0);
    for (const TSlotCounts& c : counts)
        for (size_t L = 1; L < c.size() && L < maxima.size(); ++L)
            maxima[L] = std::max(maxima[L], c[L]);
    return maxima;
}

bool PassesFilter(const TSlotCounts& counts, const TPatternFilter& filter)
{
    // Lengths 0 and 1 are not tested. -1 sets no condition, 0 forbids the length, and a larger
    // number is a minimum: 2 passes three slots but not one.
    for (size_t L = 2; L < filter.size(); ++L) {
        const int want = filter[L];
        if (want == -1)
            continue;
        const int have = L < counts.size() ? counts[L] : 0;
        if (have < want || (want == 0 && have > 0))
            return false;
    }
    return true;
}

std::vector<int> FilteredIndexes(const std::vector<TSlotCounts>& counts, const TPatternFilter& filter)
{
    std::vector<int> out;
    for (size_t i = 0; i < counts.size(); ++i)
        if (PassesFilter(counts[i], filter))
            out.push_back(int(i));
    return out;
}

TPatternFilter MakePatternFilter(int maxDim, const std::vector<TFilterRow>& ticked, bool noLonger)
{
    TPatternFilter f(size_t(std::max(maxDim, 0) + 1), -1);
    int longest = 0;
    for (const TFilterRow& r : ticked) {
        if (r.Length < 0 || r.Length > maxDim)
            continue;
        f[size_t(r.Length)] = r.Count;
        longest = std::max(longest, r.Length);
    }
    // With maxDim 15 and rows for 5 and 7, lengths 8 to 15 become 0, so one 9-letter slot rejects
    // a pattern.
    if (noLonger)
        for (int L = longest + 1; L <= maxDim; ++L)
            f[size_t(L)] = 0;
    return f;
}

} // namespace qlx
