#pragma once
// The letter-set matcher: finds the records of a candidate list whose letter
// at every position lies in that position's set and whose score reaches a
// minimum. The scan starts at the array's origin record (StartIndex), runs
// to the end of the list and wraps around to the origin, so a random origin
// varies the fills while one origin repeats them exactly. It tests the most
// selective position first, through the first-letter runs or one column byte
// per record (16 records per instruction with SSE4.2), and the other
// positions only for records that pass.

#include "fill/AutoWordList.h"

#include <vector>

namespace qlx {

enum class TMatchMode {
    Fresh,       // clear the array, scan from the origin into the buffer
    Continue,    // append from where the last scan stopped
    CountOnly,   // count the remaining fits (Hardness, LetPattern), store none
    FoundBuffer, // collect every fit into the found buffer, then take one page
};

// Returns the number of fits the scan counted (for FoundBuffer: all fits).
int MatchWords(const TAutoWordList& list, TWordArray& w, const TLetPattern& pat, int minScore, TMatchMode mode,
    std::vector<uint32_t>* foundBuf = nullptr, int page = 1);

// Whether the processor offers SSE4.2, and whether the matcher uses it
// (on by default when offered; tests switch it to compare both paths).
bool MatcherSseAvailable();
void SetMatcherSse(bool on);
bool MatcherSseOn();

} // namespace qlx
