#include "grid/GridSegments.h"

#include "grid/Grid.h"

#include <algorithm>
#include <utility>

namespace qlx {

void EachGridSegment(const TGrid& g, const TGridSegmentFn& fn, const TRect* area)
{
    const int cs = g.Layout().CellSize, lo = g.Layout().LineWidth / 2, hi = (g.Layout().LineWidth + 1) / 2;
    const int bw = g.Layout().BorderWidth, s = g.Layout().PrintSgn, xmax = g.xmax(), ymax = g.ymax();
    // Whether line i (at i cells) can reach into the area across its width,
    // its border included.
    auto reaches = [&](int i, int from, int to, int sign) {
        if (!area)
            return true;
        const int a = (i * cs - lo - bw) * sign, b = (i * cs + hi + bw) * sign;
        return std::max(a, b) >= from && std::min(a, b) <= to;
    };
    // The cells along a line that a run must cover to reach into the area:
    // those whose span, widened by the line and border, meets it, and one
    // more on each side. A run that goes on beyond them is cut there, a
    // whole cell outside the area, so that what it draws inside the area
    // (filled or stroked, with the pen's ends) is what the whole run draws.
    auto span = [&](int count, int from, int to, int sign) -> std::pair<int, int> {
        if (!area || cs <= 0)
            return {1, count};
        const int a = std::min(from * sign, to * sign) - hi - bw, b = std::max(from * sign, to * sign) + lo + bw;
        const int first = a <= 0 ? 1 : (a + cs - 1) / cs, last = b < 0 ? 0 : b / cs + 1;
        return {std::max(1, first - 1), std::min(count, last + 1)};
    };
    const bool thick = g.Look().ThickBorder, hide = g.Look().HideLines;
    auto drawsLine = [&](int x, int y) {
        return g.GetSq(x, y)->DrawLine();
    };
    auto yield = [&](TGridSegment::TKind kind, bool vertical, int l, int t, int r, int b, TPoint from, TPoint to) {
        fn(TGridSegment{kind, vertical, TRect(l, t * s, r, b * s), from, to});
    };

    // Vertical line i between columns i and i + 1, in runs of rows.
    auto vNeeds = [&](int i, int r) {
        return (i >= 1 && drawsLine(i, r)) || (i < xmax && drawsLine(i + 1, r));
    };
    const auto [rowFrom, rowTo] = span(ymax, area ? area->Top : 0, area ? area->Bottom : 0, s);
    for (int i = 0; i <= xmax; ++i) {
        if (!reaches(i, area ? area->Left : 0, area ? area->Right : 0, 1))
            continue;
        for (int r = rowFrom; r <= rowTo;) {
            if (!vNeeds(i, r)) {
                ++r;
                continue;
            }
            const int r0 = r;
            while (r <= rowTo && vNeeds(i, r))
                ++r;
            const int r1 = r - 1;
            const int x = i * cs, top = (r0 - 1) * cs, bottom = r1 * cs;
            const TPoint from(x, top * s), to(x, (bottom + 1) * s);
            if (thick && i == 0)
                yield(TGridSegment::Border, true, -bw - lo, top - lo - bw, hi, bottom + hi + bw, from, to);
            else if (thick && i == xmax)
                yield(TGridSegment::Border, true, x - lo, top - lo - bw, x + hi + bw, bottom + hi + bw, from, to);
            else if (!hide)
                yield(TGridSegment::Line, true, x - lo, top - lo, x + hi, bottom + hi, from, to);
        }
    }
    // Horizontal line k between rows k and k + 1, in runs of columns.
    auto hNeeds = [&](int k, int c) {
        return (k >= 1 && drawsLine(c, k)) || (k < ymax && drawsLine(c, k + 1));
    };
    const auto [colFrom, colTo] = span(xmax, area ? area->Left : 0, area ? area->Right : 0, 1);
    for (int k = 0; k <= ymax; ++k) {
        if (!reaches(k, area ? area->Top : 0, area ? area->Bottom : 0, s))
            continue;
        for (int c = colFrom; c <= colTo;) {
            if (!hNeeds(k, c)) {
                ++c;
                continue;
            }
            const int c0 = c;
            while (c <= colTo && hNeeds(k, c))
                ++c;
            const int c1 = c - 1;
            const int y = k * cs, left = (c0 - 1) * cs, right = c1 * cs;
            const TPoint from(left, y * s), to(right + 1, y * s);
            if (thick && k == 0)
                yield(TGridSegment::Border, false, left - lo - bw, -bw - lo, right + hi + bw, hi, from, to);
            else if (thick && k == ymax)
                yield(TGridSegment::Border, false, left - lo - bw, y - lo, right + hi + bw, y + hi + bw, from, to);
            else if (!hide)
                yield(TGridSegment::Line, false, left - lo, y - lo, right + hi, y + hi, from, to);
        }
    }
}

TGridSegment BarSegment(const TGrid& g, const TSquare& sq, int cellSize, bool top)
{
    const int lo = g.Layout().BarWidth / 2, hi = (g.Layout().BarWidth + 1) / 2, s = g.Layout().PrintSgn;
    TGridSegment seg;
    seg.Kind = TGridSegment::Bar;
    seg.Vertical = !top;
    if (top) {
        const int e = cellSize * (sq.Y() - 1);
        seg.From = TPoint(cellSize * (sq.X() - 1), e * s);
        seg.To = TPoint(cellSize * sq.X(), e * s);
        seg.Rect = TRect(seg.From.X, (e - lo) * s, seg.To.X, (e + hi) * s);
    } else {
        const int e = cellSize * (sq.X() - 1);
        seg.From = TPoint(e, cellSize * (sq.Y() - 1) * s);
        seg.To = TPoint(e, cellSize * sq.Y() * s);
        seg.Rect = TRect(e - lo, seg.From.Y, e + hi, seg.To.Y);
    }
    return seg;
}

} // namespace qlx
