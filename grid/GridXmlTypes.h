#pragma once
// Options and results of writing a grid as XML.

#include <QString>

#include <cstdint>

namespace qlx {

struct TGridXMLOptions {
    int32_t CellSize = 0; // written as cell-size-in-pixels when not 0
    bool IncludeSolution = true; // answers and answer data
    bool IncludeCitations = true; // citations that are not links
    bool BarSeparators = false; // word boundaries of a bar-less grid as bars
    bool WithURLHints = true; // citations that are links as hint-url
    bool HasUnclued = false; // result: a word without clue, or a default clue square
    bool AlwaysFormats = true; // every clue's enumeration
    bool AllSolutions = false; // answers even when only the lower-case letters
    bool LineBreakClueSquares = true;
    int32_t PictureOpt = 1; // 0 reduce large pictures, 1 keep, 2 none
};

// A clue written in a clue square and the answer it points at.
struct TClueRow {
    QString Clue;
    QString Word;
};

} // namespace qlx
