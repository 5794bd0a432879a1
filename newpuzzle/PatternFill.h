#pragma once
// Whether a stored pattern can be filled: the grid's open squares filled
// from one word list by the program's own fill engine, on one worker with
// its fixed seed, within a time limit. The shipped libraries are checked
// with it (a test and a benchmark); a pattern that no list fills is no
// pattern to offer a setter.

#include <QString>
#include <QStringList>

namespace qlx {

class TGrid;
class TWordList;

struct TPatternFill {
    bool Filled = false;
    bool TimedOut = false;
    double Ms = 0; // from the start of the fill to its end
    long long Nodes = 0;
    // When the start found nothing to do: the slot whose candidates ran
    // out ("3 horizontal, 7 letters"), else empty.
    QString FailedSlot;
    QStringList Rows; // the fill, '#' for a square without letters
};

TPatternFill FillPattern(const TGrid& grid, TWordList& list, int limitMs);

} // namespace qlx
