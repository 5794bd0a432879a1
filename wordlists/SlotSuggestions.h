#pragma once
// The words that fit one slot of a grid: plainly, the words of a list that
// fit the slot's letters; intersecting, only those whose every letter at an
// open square is also a letter some word of the crossing slot can have
// there, with the word whose crossings leave the most words chosen.

#include "wordlists/PatternSearch.h"

#include <QString>

#include <vector>

namespace qlx {

class TWordList;

// One entry per template letter: for an open square with a crossing slot,
// that slot's template (code unit 7 for open squares) and the 1-based
// letter position of this square in it; otherwise empty and 0.
struct TSlotInterlock {
    QString Text;
    int Pos = 0;
};

// The words of list that fit the search text (the template with "?" for
// its open squares), sorted by the list's letter
// equivalence; at most maxFound. Reaching the limit or running out of
// memory ends quietly; other errors reach the caller.
void PlainSlotSuggestions(TWordList& list, const QString& searchText, const QString& vowels, int maxFound,
                          TFoundWords& out);

struct TIntersectRequest {
    TWordList* DefaultList = nullptr; // the crossings' words come from it
    TWordList* Searched = nullptr; // the words offered
    QString Template; // code unit 7 for open squares
    std::vector<TSlotInterlock> Interlocks;
    int MinScore = 0; // the lowest score of a crossing word or a suggestion
    int MaxFound = 10000;
    int GridMaxDim = 15; // the larger side of the grid
};

// The intersecting search: the fitting words, sorted, into out; the index
// in out of the word whose crossings keep the most words (-1: none to
// prefer, or it is the first word found).
int IntersectSlotSuggestions(const TIntersectRequest& request, TFoundWords& out);

} // namespace qlx
