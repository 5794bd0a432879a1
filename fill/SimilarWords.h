#pragma once
// The word checks of the statistics window: groups of grid words that share
// a stretch of letters (and answers that occur in clues), and the grid words
// a spelling list does not hold.

#include "fill/PuzzleStats.h"

#include <QPoint>
#include <QString>

#include <vector>

namespace qlx {

class TGrid;
class TWordList;

// What a compared word comes from: a slot, a keyword or a clue square.
struct TSimRef {
    enum Kind { Slot, KeyWord, ClueSquare };
    Kind From = Slot;
    QPoint Pos; // slot start, keyword start or clue square
    bool Across = true;
    int KeyIndex = -1;
};

// One row of the similar-words page.
struct TSimGroup {
    QString Text; // "WORD / WORD", "Pista: ..." for a clue key, blanks as "?"
    QString Key; // the shared stretch, without the clue prefix
    std::vector<TSimRef> Members; // the words of the run, in key order
};

// The groups of the "Palabras" rows: those sharing the longest stretch
// first, alphabetical within one stretch length.
std::vector<TSimGroup> CalcSimWords(TGrid& g, const std::vector<TStatWordRow>& rows);

// The rows (indices) whose word list has no fitting entry: blanks fit any
// letter, a word of blanks only needs a word of its length, and a word
// longer than the candidate lists go (50) is always missing. The list is
// read under its lock.
std::vector<int> SpellingMisses(const std::vector<TStatWordRow>& rows, TWordList& list, int minScore);

} // namespace qlx
