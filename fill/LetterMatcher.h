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
#include "fill/ProSettings.h"

#include <array>
#include <vector>

namespace qlx {

enum class TMatchMode {
    Fresh, // clear the array, scan from the origin into the buffer
    Continue, // append from where the last scan stopped
    CountOnly, // count the remaining fits (Hardness, LetPattern), store none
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

namespace qlx {

// ---- lookahead: how much room a candidate leaves its crossing slots

// Per letter code at one crossing: how many crossing candidates hold that
// letter at the shared square, and the sum of their score weights. Counts
// reach the size of a whole list, so they are 32-bit; totals of squared
// scores over such a count need 64 bits.
struct TLookaheadCell {
    int64_t Total = 0;
    int32_t Count = 0;
};
using TLookaheadRow = std::array<TLookaheadCell, 128>;

// Adds every candidate of `words` (records of `list`) to row by its letter
// at pos: Count + 1, Total + score squared when minScore is 0, + score when
// the score reaches minScore, else nothing.
void TallyCrossing(const TAutoWordList& list, const TWordArray& words, int pos, int minScore, TLookaheadRow& row);

// a * b / c formed without overflow and rounded to the nearest integer,
// halves away from zero.
int64_t MulDiv64(int64_t a, int64_t b, int64_t c);

// The lookahead score of one candidate from the rows of its open crossings
// (`letters`: the candidate's letter at each of those crossings, in row
// order); j is the candidate's random factor (96..105). 0 when a crossing
// has no candidate with the letter (zeroRow: that row, else -1). `previous`
// is what an optimisation by score keeps when no crossing word reaches the
// slot's minimum score.
int64_t LookaheadScore(const std::vector<TLookaheadRow>& rows, const uint8_t* letters, TOptimise opt, int64_t j,
                       int64_t previous, int* zeroRow);

} // namespace qlx
