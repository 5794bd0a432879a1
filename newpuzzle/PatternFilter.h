#pragma once
// Narrowing a library's patterns by the word lengths they hold: each
// pattern's slot counts per length, the largest count of each length over a
// library, and the filter a setter builds from them. A filter holds, for
// each length L (index L), -1 for no condition, 0 for "no slot of length
// L", or N > 0 for "at least N slots of length L"; an empty filter is none.

#include <vector>

namespace qlx {

class TGrid;
class TGridLibrary;

using TSlotCounts = std::vector<int>;
using TPatternFilter = std::vector<int>;

// The slot counts of every pattern of lib (in library order), each applied
// in grid, a grid of the patterns' size, with its undo history off.
std::vector<TSlotCounts> CountPatternSlots(TGridLibrary& lib, TGrid& grid);

// Index L (0 .. maxDim): the largest count of length L over all patterns.
std::vector<int> SlotCountMaxima(const std::vector<TSlotCounts>& counts, int maxDim);

// Whether counts pass filter: for every length from 2 with a condition, at
// least that many slots, or none for a condition of 0.
bool PassesFilter(const TSlotCounts& counts, const TPatternFilter& filter);

// The library indexes of the patterns that pass, in library order.
std::vector<int> FilteredIndexes(const std::vector<TSlotCounts>& counts, const TPatternFilter& filter);

// A checked row of the filter dialog: a length and its minimum count.
struct TFilterRow {
    int Length = 0;
    int Count = 0;
};

// The filter of the ticked rows; with noLonger, every length beyond the
// longest ticked one (from 1 when none is ticked) up to maxDim asks for no
// slot.
TPatternFilter MakePatternFilter(int maxDim, const std::vector<TFilterRow>& ticked, bool noLonger);

} // namespace qlx
