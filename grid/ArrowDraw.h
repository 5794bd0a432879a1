#pragma once
// Arrow geometry of arrow-word clue squares for one cell size, and the four
// straight arrow forms drawn through three operations that the caller
// supplies (a canvas's or the PostScript writer's MoveTo, LineTo, Polygon).
//
// The metrics are computed once per drawing pass from integers; drawing an
// arrow allocates nothing.

#include "base/Geometry.h"
#include "base/PuzzleTypes.h"

#include <array>
#include <functional>

namespace qlx {

class TGrid;

struct TArrowMetrics {
    int BendStart = 0; // first leg of a bent arrow, beyond the grid line
    int BendEnd = 0; // stem after the bend
    int LineWidth = 0; // pen width of stems
    int HeadLen = 0; // head from base to tip
    int BendSideOffset = 0; // distance of a bent arrow from the square's side
    int DiagLen = 0; // extent on each axis of a corner arrow's leg
    int HeadHalfWidth = 0;
    int StraightLen = 0; // stem of a straight arrow
    std::function<void(const std::array<TPoint, 3>&)> PolygonProc;
    std::function<void(int, int)> LineToProc;
    std::function<void(int, int)> MoveToProc;
    std::array<TPoint, 3> HeadPoints{};
    const TGrid* Grid = nullptr;
    int Sign = 1; // +1, or the grid's print sign: multiplies vertical offsets
    int CellSize = 0;
};

// Fills the lengths, Grid and CellSize from the grid's arrow style.
void InitArrowMetrics(TArrowMetrics& M, const TGrid& Grid, int CellSize);

// One arrow from (X, Y): a stem when WithStem or the style is custom (the
// bend length when Bent, else the straight length), then the filled head.
void DrawArrowUp(TArrowMetrics& M, int X, int Y, bool WithStem, bool Bent);
void DrawArrowDown(TArrowMetrics& M, int X, int Y, bool WithStem, bool Bent);
void DrawArrowLeft(TArrowMetrics& M, int X, int Y, bool WithStem, bool Bent);
void DrawArrowRight(TArrowMetrics& M, int X, int Y, bool WithStem, bool Bent);

// A corner arrow in a box H pixels square that sits outside one corner of
// the clue square: the diagonal leg from the corner touching the square,
// then the head along the answer's direction. The pen is narrowed to 3 and
// the head to an eighth of the cell first (the caller takes M.LineWidth as
// its pen width afterwards); DiagReserved draws nothing.
void ClampCornerArrowMetrics(TArrowMetrics& M);
void DrawCornerArrow(TArrowMetrics& M, TDiagClue Arrow, int H);

} // namespace qlx
