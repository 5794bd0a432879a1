#pragma once
// A 21 × 21 crossword with blocks on a regular pattern, letters elsewhere and
// a clue of a few words on every slot (up to a limit): the common puzzle of
// the export and printing benchmarks.

#include "grid/Grid.h"

#include <QString>

#include <climits>
#include <functional>

namespace qlx::bench {

// Fills g (a fresh 21 × 21 grid) and returns the number of clues written.
// onClue sees each clue with its square and direction, as it is written.
inline int MakeCluedPuzzle(TGrid& g, const QString& clueStem, int maxClues = INT_MAX,
                           const std::function<void(const QString&, TSquare*, bool)>& onClue = {})
{
    g.Look().Font = TFont(QStringLiteral("DejaVu Sans"), 10);
    g.ClueSettings().ClueFont = TFont(QStringLiteral("DejaVu Sans"), 10);
    for (int y = 1; y <= g.ymax(); ++y)
        for (int x = 1; x <= g.xmax(); ++x) {
            TSquare* sq = g.GetSq(x, y);
            if ((x + 2 * y) % 5 == 0)
                g.PutChar(QStringLiteral(" "), sq);
            else
                g.PutChar(QString(QChar(u'A' + (x * 5 + y * 3) % 26)), sq);
        }
    g.GetNewNumbers();
    int n = 0;
    for (int i = 0; i < g.xmaxymax(); ++i)
        for (bool across : {true, false})
            if (g.Square(i)->HasClueStartDirec(across) && n < maxClues) {
                const QString clue = clueStem.arg(++n);
                g.Square(i)->GetMakeClue(across)->TextClue = clue;
                if (onClue)
                    onClue(clue, g.Square(i), across);
            }
    return n;
}

} // namespace qlx::bench
