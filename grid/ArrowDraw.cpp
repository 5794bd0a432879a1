/*
 * Turns a cell size and the grid's arrow style into pixel lengths, then draws stems, heads and
 * corner legs with them. InitArrowMetrics must run first, and the caller must set the three
 * drawing procedures itself, since calling an empty std::function throws. The four straight forms
 * share one routine and differ only in direction. A corner arrow is a diagonal leg followed by one
 * of those straight forms.
 */
#include "grid/ArrowDraw.h"

#include "grid/Grid.h"

#include <algorithm>
#include <cmath>

namespace qlx {

void InitArrowMetrics(TArrowMetrics& M, const TGrid& Grid, int CellSize)
{
    const int C = CellSize;
    // Only a pointer is kept, and DrawArrow reads the style through it, so the grid must outlive
    // the metrics.
    M.Grid = &Grid;
    M.CellSize = C;
    const TArrowStyle& S = Grid.Look().ArrowStyle;
    // The built-in style uses fixed fractions of the cell, cut to whole pixels: a cell of 40 gives
    // a head 10 long with half width 2, a bend end of 4 and a diagonal of 6.
    if (!S.Custom) {
        M.LineWidth = C * Grid.Look().FSizeRatios.Lines / 100;
        M.HeadHalfWidth = C / 15;
        M.HeadLen = C / 4;
        M.BendStart = C / 2;
        M.BendEnd = C / 10;
        M.DiagLen = C / 6;
        M.StraightLen = C / 10;
        M.BendSideOffset = C / 8;
        return;
    }
    // Custom lengths are percentages of the cell. The lower bounds keep the pen and head from
    // vanishing in small cells: a width of 2 in a cell of 20 would be 0 and becomes 1.
    M.LineWidth = std::max(1, C * S.LineWidth / 100);
    // The style's head width is a full width.
    M.HeadHalfWidth = std::max(1, S.HeadWidth * C / 200);
    M.HeadLen = std::max(3, S.HeadLen * C / 100);
    // Must be set before DiagLen, which is derived from it: 20 / 1.4 = 14.29 gives 14.
    M.BendStart = S.BendStart * C / 100;
    M.BendEnd = S.BendEnd * C / 100;
    M.StraightLen = S.StraightLen * C / 100;
    M.BendSideOffset = S.BendSideOffset * C / 100;
    // Halves round to even, as the style's own tool computes it.
    M.DiagLen = std::max(2, int(std::nearbyint(M.BendStart / 1.4)));
}

namespace {

// dx, dy: the arrow's direction (dy already in screen sense, times Sign).
void DrawArrow(TArrowMetrics& M, int X, int Y, bool WithStem, bool Bent, int dx, int dy)
{
    const bool custom = M.Grid && M.Grid->Look().ArrowStyle.Custom;
    if (WithStem || custom) {
        const int L = Bent ? M.BendEnd : M.StraightLen;
        M.MoveToProc(X, Y);
        // X and Y move along to the end of the stem, so the base of the head sits there; without a
        // stem it sits at the starting point.
        X += dx * L;
        Y += dy * L * M.Sign;
        M.LineToProc(X, Y);
    }
    // The base lies across the direction and the tip HeadLen ahead. Upwards from (10, 50) with
    // half width 2, length 10 and Sign 1, the points are (8, 50), (12, 50) and (10, 40); Sign -1
    // puts the tip at (10, 60). A sideways head is symmetrical in Y and needs no Sign.
    const int HW = M.HeadHalfWidth;
    if (dx == 0)
        M.HeadPoints = {TPoint(X - HW, Y), TPoint(X + HW, Y), TPoint(X, Y + dy * M.HeadLen * M.Sign)};
    else
        M.HeadPoints = {TPoint(X, Y - HW), TPoint(X, Y + HW), TPoint(X + dx * M.HeadLen, Y)};
    M.PolygonProc(M.HeadPoints);
}

} // namespace

void DrawArrowUp(TArrowMetrics& M, int X, int Y, bool WithStem, bool Bent)
{
    DrawArrow(M, X, Y, WithStem, Bent, 0, -1);
}
void DrawArrowDown(TArrowMetrics& M, int X, int Y, bool WithStem, bool Bent)
{
    DrawArrow(M, X, Y, WithStem, Bent, 0, 1);
}
void DrawArrowLeft(TArrowMetrics& M, int X, int Y, bool WithStem, bool Bent)
{
    DrawArrow(M, X, Y, WithStem, Bent, -1, 0);
}
void DrawArrowRight(TArrowMetrics& M, int X, int Y, bool WithStem, bool Bent)
{
    DrawArrow(M, X, Y, WithStem, Bent, 1, 0);
}

void ClampCornerArrowMetrics(TArrowMetrics& M)
{
    // DrawCornerArrow does not call this itself, so it must run beforehand. It only ever lowers
    // values, and they stay lowered in M for whatever is drawn next.
    M.LineWidth = std::min(M.LineWidth, 3);
    M.HeadLen = std::min(M.HeadLen, M.CellSize / 8);
}

void DrawCornerArrow(TArrowMetrics& M, TDiagClue Arrow, int H)
{
    const int D = M.DiagLen;
    auto leg = [&](int x0, int y0, int x1, int y1) {
        M.MoveToProc(x0, y0);
        M.LineToProc(x1, y1);
    };
    switch (Arrow) {
    case TDiagClue::DiagUpRight:
    case TDiagClue::DiagRightUp:
        // With H = 20, D = 6, a bend end of 4 and a head of 5, the leg runs from (0, 20) to (6,
        // 14); the right-hand form then reaches x = 10 with its stem and 15 with its tip. The
        // other cases mirror this from their own corner.
        leg(0, H, D, H - D);
        if (Arrow == TDiagClue::DiagUpRight)
            DrawArrowRight(M, D, H - D, true, true);
        else
            DrawArrowUp(M, D, H - D, true, true);
        break;
    case TDiagClue::DiagUpLeft:
    case TDiagClue::DiagLeftUp:
        leg(H, H, H - D, H - D);
        if (Arrow == TDiagClue::DiagUpLeft)
            DrawArrowLeft(M, H - D, H - D, true, true);
        else
            DrawArrowUp(M, H - D, H - D, true, true);
        break;
    case TDiagClue::DiagDownRight:
    case TDiagClue::DiagRightDown:
        leg(0, 0, D, D);
        if (Arrow == TDiagClue::DiagDownRight)
            DrawArrowRight(M, D, D, true, true);
        else
            DrawArrowDown(M, D, D, true, true);
        break;
    case TDiagClue::DiagDownLeft:
    case TDiagClue::DiagLeftdown:
        leg(H, 0, H - D, D);
        if (Arrow == TDiagClue::DiagDownLeft)
            DrawArrowLeft(M, H - D, D, true, true);
        else
            DrawArrowDown(M, H - D, D, true, true);
        break;
    case TDiagClue::DiagReserved: break;
    }
}

} // namespace qlx
