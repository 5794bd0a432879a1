#pragma once
// The lines of a grid as every target draws them (the screen, pictures,
// printed pages and PostScript): one walk of the runs of the grid lines and
// the thick border, and the bars of a square, as segments. Each target only
// turns a segment into its own strokes or fills, so all of them draw the
// same lines.

#include "base/Geometry.h"

#include <cstdint>
#include <functional>

namespace qlx {

class TGrid;
class TSquare;

// A run of a grid line, a run of the thick border, or a bar. Rect is the
// filled rectangle, its y already multiplied by the grid's PrintSgn; From and
// To are the ends on the cell edge, for a target that strokes a thin line
// with a pen.
struct TGridSegment {
    enum TKind : uint8_t { Line, Border, Bar };
    TKind Kind = Line;
    bool Vertical = false;
    TRect Rect;
    TPoint From, To;
};

using TGridSegmentFn = std::function<void(const TGridSegment&)>;

// The runs of the grid lines and the thick border at the grid's cell size:
// vertical lines left to right, each from the top down, then horizontal ones
// from the top. A line breaks where no square beside it draws lines (voids);
// hidden lines leave only the thick border. With an area (logical units,
// normalized) only the lines and the cells along them that can reach into
// it are walked: a run that goes on beyond them is cut a cell outside the
// area, so that inside the area it draws what the whole run draws.
void EachGridSegment(const TGrid& g, const TGridSegmentFn& fn, const TRect* area = nullptr);

// The bar on a square's left (or top) edge at a cell size, centred on the
// edge. Bars are drawn with their square (a square redrawn alone, as under
// the cursor, redraws its bars), each target filling this rectangle.
TGridSegment BarSegment(const TGrid& g, const TSquare& sq, int cellSize, bool top);

} // namespace qlx
