// The overlays drawn over the squares: the arrows of clue squares, bend
// marks and pictures with arrows; the marks of word-search keywords; and the
// lines of the background checker's findings.
//
// Drawing never changes the model: an arrow that no longer leads to a
// fitting word is skipped here and pruned only when the puzzle is written.

#include "grid/ArrowDraw.h"
#include "grid/DrawSettings.h"
#include "grid/Grid.h"

#include "base/PostScript.h"
#include "platform/Canvas.h"

#include <QList>

#include <algorithm>
#include <cmath>

namespace qlx {

namespace {

int Sign(int v)
{
    return (v > 0) - (v < 0);
}

// Rounds down, where C++ division rounds toward zero: -5 by 20 gives -1, not 0. Coordinates left
// of or above the grid thus don't count as column or row 1.
int FloorDiv(int a, int b)
{
    return a / b - (a % b != 0 && (a < 0) != (b < 0));
}

// Expects a normalised rectangle. Growing Top 0 and Bottom -20 by 2 would give -2 and -18, a
// smaller height.
TRect Grown(const TRect& r, int by)
{
    return TRect(r.Left - by, r.Top - by, r.Right + by, r.Bottom + by);
}

bool Meets(const TRect& a, const TRect& b)
{
    return !a.Intersected(b).IsEmpty();
}

} // namespace

std::optional<TRect> TGrid::OverlayClip(const TCanvas& canvas) const
{
    if (Layout().NoClip || !canvas.HasClip())
        return std::nullopt;
    return canvas.ClipRect().Normalized();
}

// Widens the clip by reach, divides it into cells and limits it to the grid. With cells of 20 and
// a reach of 10, x from 45 to 70 becomes 35 to 80, which is columns 2 to 5. A clip far outside the
// grid gives a first index past the last, so the caller's loop doesn't run.
TRect TGrid::OverlayCellRange(const TRect& clip, int reach) const
{
    // Back from drawing coordinates (y times PrintSgn) to columns and rows.
    const int cs = std::max(Layout().CellSize, 1);
    // Negating y swaps the two ends: with PrintSgn -1, a clip from -50 to -10 becomes 10 to 50.
    const int top = Layout().PrintSgn < 0 ? -clip.Bottom : clip.Top,
              bottom = Layout().PrintSgn < 0 ? -clip.Top : clip.Bottom;
    return TRect(std::max(1, FloorDiv(clip.Left - reach, cs) + 1), std::max(1, FloorDiv(top - reach, cs) + 1),
                 std::min(m_xmax, FloorDiv(clip.Right + reach, cs) + 1),
                 std::min(m_ymax, FloorDiv(bottom + reach, cs) + 1));
}

// DrawClueSquareArrows skips squares by this distance, so it must not be too small, or a partial
// repaint would leave arrows cut off. Too large a value only costs time.
int TGrid::ArrowReach(const TArrowMetrics& M) const
{
    // The farthest any arrow of a square strays from the square's cell: the
    // longest first leg, then a stem, a head and its half width, and the pen.
    int reach
        = std::max({M.StraightLen, M.BendStart, M.DiagLen}) + M.BendEnd + M.HeadLen + M.HeadHalfWidth + M.LineWidth + 2;
    const int a = Layout().CellSize;
    if (Look().ArrowStyle.Custom && Look().ArrowStyle.ContinuedWords) {
        // The bend marks of custom styles are sized by the style too.
        const TArrowStyle& st = Look().ArrowStyle;
        // The style's lengths are percentages of the cell. With cells of 40, a HeadWidth of 30
        // gives 40 * 30 / 200 = 6, half the width of the head.
        reach = std::max(reach,
                         std::max(3, a * st.StraightLen / 100) + std::max(1, a * st.HeadWidth / 200)
                             + std::max(3, a * st.HeadLen / 100) + std::max(3, a * st.BendSideOffset / 100)
                             + M.LineWidth + 2);
    }
    return reach;
}

// Positions outside the grid get a rectangle too, because arrows of edge squares point at
// neighbours that don't exist: (1, 0) with cells of 20 gives top -20 and bottom 0. With PrintSgn
// -1 Bottom is the smaller number there, so the result needs normalising before edges are
// compared.
TRect TGrid::CellDrawRect(int x, int y) const
{
    if (IsInGrid(x, y))
        return GetSq(x, y)->GdiRect();
    const int cs = Layout().CellSize, s = Layout().PrintSgn;
    return TRect(cs * (x - 1), s * cs * (y - 1), cs * x, s * cs * y);
}

// The arrow code draws through three callbacks in the metrics, so the same geometry serves a
// canvas and a scripter. The canvas wins if both are given, and without either nothing is drawn.
// When forSq is set, the pass over the squares takes only that square and its direct neighbours.
void TGrid::DrawClueSquareArrows(TCanvas* canvas, TScripter* scripter, const TSquare* forSq)
{
    TArrowMetrics M;
    InitArrowMetrics(M, *this, Layout().CellSize);
    M.Sign = Layout().PrintSgn;
    // One buffer for every head, so that drawing an arrow allocates nothing.
    std::vector<TPoint> head(3);
    // Captured by reference below, like head, so both have to outlive the last arrow drawn through
    // M.
    QList<QPoint> headPS(3);
    if (canvas) {
        canvas->SetPenColor(Look().GridColor);
        canvas->SetBrushColor(Look().GridColor);
        canvas->SetBrushStyle(bsSolid);
        canvas->SetPenWidth(M.LineWidth);
        M.MoveToProc = [canvas](int x, int y) {
            canvas->MoveTo(x, y);
        };
        M.LineToProc = [canvas](int x, int y) {
            canvas->LineTo(x, y);
        };
        M.PolygonProc = [canvas, &head](const std::array<TPoint, 3>& p) {
            std::copy(p.begin(), p.end(), head.begin());
            canvas->Polygon(head);
        };
    } else if (scripter) {
        scripter->SetRGB(Look().GridColor);
        M.MoveToProc = [scripter](int x, int y) {
            scripter->MoveTo(x, y);
        };
        M.LineToProc = [scripter](int x, int y) {
            scripter->LineTo(x, y);
        };
        M.PolygonProc = [scripter, &headPS](const std::array<TPoint, 3>& p) {
            for (int i = 0; i < 3; ++i)
                headPS[i] = p[size_t(i)].ToQPoint();
            scripter->Polygon(headPS);
        };
    } else {
        return;
    }
    // Hides the arrows of clue squares only; link arrows and those of pasted images are still
    // drawn in these views.
    const bool hideClueArrows = Look().ArrowStyle.Hidden && (ViewState().FPuzView || ViewState().SolutionView);
    // A repaint through a clip draws the arrows of the squares whose reach
    // meets it, and tests the validity of those alone.
    const std::optional<TRect> clip = canvas ? OverlayClip(*canvas) : std::nullopt;
    const int reach = ArrowReach(M);
    const TRect range = clip ? OverlayCellRange(*clip, reach) : TRect(1, 1, m_xmax, m_ymax);
    for (int y = range.Top; y <= range.Bottom; ++y) {
        for (int x = range.Left; x <= range.Right; ++x) {
            const TSquare& sq = *GetSq(x, y);
            if (forSq && (std::abs(sq.X() - forSq->X()) > 1 || std::abs(sq.Y() - forSq->Y()) > 1))
                continue;
            if (!sq.IsClueSquare()) {
                if (sq.GetLinkedDirec(true))
                    sq.DrawLinkArrow(Layout().CellSize, M, true);
                else if (sq.GetLinkedDirec(false))
                    sq.DrawLinkArrow(Layout().CellSize, M, false);
                continue;
            }
            if (hideClueArrows)
                continue;
            const auto& cs = static_cast<const TClueSquare&>(sq);
            DirSet direcs;
            TDiagSet diags;
            ValidArrows(cs, direcs, diags);
            DrawSquareArrows(sq.Pos(), direcs, diags, cs.LeftRaiseFraction(), cs.RightRaiseFraction(), M);
        }
    }
    for (const auto& img : PasteImages) {
        if (img->Arrow == TDirecClue::NoDirec)
            continue;
        if (clip && !Meets(Grown(CellDrawRect(img->ArrowPos.x(), img->ArrowPos.y()).Normalized(), reach), *clip))
            continue;
        DrawSquareArrows(img->ArrowPos, DirSet{img->Arrow}, TDiagSet{img->DiagArrow}, 0.5f, 0.5f, M);
    }
    if (canvas)
        canvas->SetPenWidth(0);
}

// Heights are mostly worked out with y pointing down and then multiplied by S, so one calculation
// serves both directions of the axis. BS is how far a bent arrow leaves the square before it
// turns, BO how far its leg stands from the side of the square.
void TGrid::DrawSquareArrows(const QPoint& pos, DirSet direcs, TDiagSet diags, float leftRaise, float rightRaise,
                             TArrowMetrics& M)
{
    using D = TDirecClue;
    using G = TDiagClue;
    const int X = pos.x(), Y = pos.y(), CS = Layout().CellSize, S = Layout().PrintSgn;
    const TRect own = CellDrawRect(X, Y);
    const int L = own.Left, T = own.Top, R = own.Right, B = own.Bottom;
    const int BS = M.BendStart, BO = M.BendSideOffset, DL = M.DiagLen;

    // Straight arrows into the neighbouring square.
    if (direcs.Has(D::UClue))
        DrawArrowUp(M, CS * (X - 1) + CS / 2, CellDrawRect(X, Y - 1).Bottom, false, false);
    if (direcs.Has(D::RClue)) {
        // The raise is a fraction of the cell counted from its top: 0.25 with cells of 30 gives
        // 7.5, rounded to 8, so in row 2 the arrow lies at 38, or at -38 when S is -1.
        const int r = int(std::lround(CS * double(rightRaise)));
        DrawArrowRight(M, CellDrawRect(X + 1, Y).Left, (r + CS * (Y - 1)) * S, false, false);
    }
    if (direcs.Has(D::LClue)) {
        const int r = int(std::lround(CS * double(leftRaise)));
        DrawArrowLeft(M, CellDrawRect(X - 1, Y).Right, (r + CS * (Y - 1)) * S, false, false);
    }
    if (direcs.Has(D::DClue))
        DrawArrowDown(M, CS * (X - 1) + CS / 2, CellDrawRect(X, Y + 1).Top, false, false);

    // Bent arrows: out through one side, BS beyond the grid line, then along
    // the word. Of each pair only the first is drawn when both are set.
    auto leg = [&](int x0, int y0, int x1, int y1) {
        M.MoveToProc(x0, y0);
        M.LineToProc(x1, y1);
    };
    if (direcs.Has(D::ULeft) || direcs.Has(D::URight)) {
        const int yU = (CS * (Y - 1) - BS) * S;
        const bool left = direcs.Has(D::ULeft);
        // An arrow that turns left starts near the right side and the other way round, which
        // leaves it the width of the square to run along.
        const int x = left ? R - BO : L + BO;
        leg(x, S * CS * (Y - 1), x, yU);
        left ? DrawArrowLeft(M, x, yU, false, true) : DrawArrowRight(M, x, yU, false, true);
    }
    if (direcs.Has(D::DLeft) || direcs.Has(D::DRight)) {
        const int yD = (CS * Y + BS) * S;
        const bool left = direcs.Has(D::DLeft);
        const int x = left ? R - BO : L + BO;
        leg(x, S * CS * Y, x, yD);
        left ? DrawArrowLeft(M, x, yD, false, true) : DrawArrowRight(M, x, yD, false, true);
    }
    if (direcs.Has(D::LUp) || direcs.Has(D::LDown)) {
        const int xL = CS * (X - 1) - BS;
        const bool up = direcs.Has(D::LUp);
        // S makes BO a step into the square on either axis: when S is -1, B is the smaller number
        // and subtracting S * BO moves it toward T.
        const int y = up ? B - S * BO : T + S * BO;
        leg(CS * (X - 1), y, xL, y);
        up ? DrawArrowUp(M, xL, y, false, true) : DrawArrowDown(M, xL, y, false, true);
    }
    if (direcs.Has(D::RUp) || direcs.Has(D::RDown)) {
        const int xR = CS * X + BS;
        const bool up = direcs.Has(D::RUp);
        const int y = up ? B - S * BO : T + S * BO;
        leg(CS * X, y, xR, y);
        up ? DrawArrowUp(M, xR, y, false, true) : DrawArrowDown(M, xR, y, false, true);
    }

    // Diagonal arrows from the corners.
    if (!direcs.Has(D::DiagArrows))
        return;
    // The leg leaves the corner at 45 degrees, and the head then turns along the word. For square
    // (2, 2), cells of 30 and DL 8 it runs from (60, 30) to (68, 22). If both kinds are set at
    // this corner, the arrow to the right wins.
    if (diags.Has(G::DiagUpRight) || diags.Has(G::DiagRightUp)) {
        const int ex = CS * X + DL, ey = S * (CS * (Y - 1) - DL);
        leg(CS * X, S * CS * (Y - 1), ex, ey);
        diags.Has(G::DiagUpRight) ? DrawArrowRight(M, ex, ey, true, true) : DrawArrowUp(M, ex, ey, true, true);
    }
    if (diags.Has(G::DiagUpLeft) || diags.Has(G::DiagLeftUp)) {
        const int ex = CS * (X - 1) - DL, ey = S * (CS * (Y - 1) - DL);
        leg(CS * (X - 1), S * CS * (Y - 1), ex, ey);
        // Here and at the two lower corners, the arrow pointing up or down wins when both kinds
        // are set.
        diags.Has(G::DiagLeftUp) ? DrawArrowUp(M, ex, ey, true, true) : DrawArrowLeft(M, ex, ey, true, true);
    }
    if (diags.Has(G::DiagDownLeft) || diags.Has(G::DiagLeftdown)) {
        const int ex = CS * (X - 1) - DL, ey = S * (CS * Y + DL);
        leg(CS * (X - 1), S * CS * Y, ex, ey);
        diags.Has(G::DiagLeftdown) ? DrawArrowDown(M, ex, ey, true, true) : DrawArrowLeft(M, ex, ey, true, true);
    }
    if (diags.Has(G::DiagDownRight) || diags.Has(G::DiagRightDown)) {
        const int ex = CS * X + DL, ey = S * (CS * Y + DL);
        leg(CS * X, S * CS * Y, ex, ey);
        diags.Has(G::DiagRightDown) ? DrawArrowDown(M, ex, ey, true, true) : DrawArrowRight(M, ex, ey, true, true);
    }
}

// ---------------------------------------------------------------- keywords

TColor TGrid::KeyWordColorUsed() const
{
    return WordSearch().KeyWordColor == clDefault ? Look().GridColor : WordSearch().KeyWordColor;
}

// The puzzle view is tested first, so its setting decides if both view flags are on. Outside the
// two views the marks are shown whatever the settings say.
bool TGrid::KeyWordsShown() const
{
    if (ViewState().FPuzView)
        return WordSearch().KeyWordsInPuz;
    if (ViewState().SolutionView)
        return WordSearch().KeyWordsInSol;
    return true;
}

// The box that DrawCircledWords tests against the clip. A straight keyword needs only its two
// ends: from (2, 5) to (4, 3) with cells of 20 it covers x 20 to 80 and y 40 to 100. While r is
// empty no cell has been added, so the first one is taken as it is.
TRect TGrid::KeyWordBounds(const TKeyWord& k) const
{
    TRect r;
    auto add = [&](const QPoint& c) {
        const TRect cell = CellDrawRect(c.x(), c.y()).Normalized();
        r = r.IsEmpty() ? cell
                        : TRect(std::min(r.Left, cell.Left), std::min(r.Top, cell.Top), std::max(r.Right, cell.Right),
                                std::max(r.Bottom, cell.Bottom));
    };
    if (k.IsBent()) {
        for (int i = 0; i < std::min(k.Npoints, TKeyWord::MaxPoints); ++i)
            add(k.Points[size_t(i)]);
    } else {
        add(k.StartP);
        add(k.EndP);
    }
    // The outline is inset, but its pen and the radial offsets may stray.
    return Grown(r, Layout().LineWidth + 2);
}

// The keyword in progress comes last, on top of the stored ones, and is drawn even when there are
// none or their marks are switched off. The pen goes back to the grid colour for later drawing.
void TGrid::DrawCircledWords(TCanvas& canvas)
{
    if (!KeyWords.empty()) {
        canvas.SetPenColor(KeyWordColorUsed());
        const std::optional<TRect> clip = OverlayClip(canvas);
        if (KeyWordsShown())
            for (const auto& k : KeyWords)
                if (!clip || Meets(KeyWordBounds(*k), *clip))
                    DrawKeyWord(canvas, *k);
    }
    DrawKeyWordInProgress(canvas);
    canvas.SetPenColor(Look().GridColor);
}

void TGrid::DrawKeyWord(TCanvas& canvas, const TKeyWord& k)
{
    if (k.IsBent()) {
        DrawBentKeyWord(canvas, k);
        return;
    }
    const bool selected = k.Selected && Layout().IsWindow;
    const TColor old = canvas.PenColor();
    if (selected)
        canvas.SetPenColor(GridDrawSettings().SelKeyCol);
    DrawCircledWord(canvas, k.StartP, k.EndP);
    if (selected)
        canvas.SetPenColor(old);
}

// Marks a word by a line between the centres of its end squares, or by an outline of two half
// ellipses joined by straight sides. The sides have no calls of their own, because ArcTo first
// draws a line from the current position to the start of its arc.
void TGrid::DrawCircledWord(TCanvas& canvas, const QPoint& s, const QPoint& e)
{
    const int dX = Sign(s.x() - e.x()), dY = Sign(s.y() - e.y());
    const int CS = Layout().CellSize, S = Layout().PrintSgn, g = CS * S;
    canvas.SetPenWidth(Layout().LineWidth);
    if (WordSearch().WordSearchLines == TWordSearchLines::WdsLined) {
        canvas.MoveTo((s.x() - 1) * CS + CS / 2, (s.y() - 1) * g + g / 2);
        canvas.LineTo((e.x() - 1) * CS + CS / 2, (e.y() - 1) * g + g / 2);
        return;
    }
    // The inset of the ellipses from the cell's edges. With hidden lines it shrinks to half the
    // line width, rounded up, if the border is thick, and to 0 otherwise.
    int l = Layout().LineWidth + 1;
    if (Look().HideLines)
        l = Look().ThickBorder ? (Layout().LineWidth + 1) / 2 : 0;
    const int u = l / 2;
    auto ellipse = [&](const QPoint& c) {
        const TRect r = CellDrawRect(c.x(), c.y());
        const int v = r.Bottom >= r.Top ? l : -l; // inward on a y axis pointing up too
        return TRect(r.Left + l, r.Top + v, r.Right - l, r.Bottom - v);
    };
    const TBrushStyle oldBrush = canvas.BrushStyle();
    canvas.SetBrushStyle(bsClear);
    if (dX == 0 && dY == 0) {
        // A keyword of one square: its circle.
        canvas.Ellipse(ellipse(s));
        canvas.SetBrushStyle(oldBrush);
        return;
    }
    // Picks a point on the edge of a cell, with p and q from -1 to 1 and 0 for the middle: in
    // cells of 20, p = 1 lies 20 from the left edge and p = 0 lies 10, before the shift by u. The
    // arcs use it only as a direction from the centre.
    auto radial = [&](const QPoint& c, int p, int q) {
        return TPoint((c.x() - 1) * CS + ((1 + p) * CS) / 2 + u, (c.y() - 1) * g + ((1 + q) * g) / 2 + S * u);
    };
    // The step (dX, dY) points from e back to s, and a quarter turn either way gives the two sides
    // of the outline. From (1, 1) to (4, 1) the step is (-1, 0), so P+ is (0, 1), the bottom, and
    // P- is (0, -1), the top.
    const int pX = dY, pY = -dX; // P+
    const int mX = -dY, mY = dX; // P-
    const TRect es = ellipse(s), ee = ellipse(e);
    const TPoint sPlus = radial(s, pX, pY), sMinus = radial(s, mX, mY);
    const TPoint ePlus = radial(e, pX, pY), eMinus = radial(e, mX, mY);
    const TPenMode oldMode = canvas.PenMode();
    // This arc draws nothing and only moves the current position to sPlus. Without it the next
    // call would start with a stray line from wherever the pen was.
    canvas.SetPenMode(pmNop);
    canvas.ArcTo(es.Left, es.Top, es.Right, es.Bottom, sPlus.X, sPlus.Y, sPlus.X, sPlus.Y);
    canvas.SetPenMode(oldMode);
    // Draws the side from sPlus to ePlus, then the arc round the end to eMinus. The call after it
    // adds the other side and the arc round the start, which closes the outline at sPlus, so the
    // two calls can't be swapped.
    canvas.ArcTo(ee.Left, ee.Top, ee.Right, ee.Bottom, ePlus.X, ePlus.Y, eMinus.X, eMinus.Y);
    canvas.ArcTo(es.Left, es.Top, es.Right, es.Bottom, sMinus.X, sMinus.Y, sPlus.X, sPlus.Y);
    canvas.SetBrushStyle(oldBrush);
}

void TGrid::DrawBentKeyWord(TCanvas& canvas, const TKeyWord& k)
{
    canvas.SetBrushStyle(bsClear);
    canvas.SetPenWidth(Layout().LineWidth);
    const bool smooth = Layout().IsWindow && GridDrawSettings().SmoothCursorDrawing;
    for (int i = 0; i < std::min(k.Npoints, TKeyWord::MaxPoints); ++i)
        if (IsInGrid(k.Points[size_t(i)]))
            SqAt(k.Points[size_t(i)])->DrawBackgroundCircle(canvas, smooth);
    canvas.SetBrushStyle(bsSolid);
}

// Column 0 in SelStart means that no start is set, and a start equal to CPos draws nothing yet. A
// bent word is tested by its own point count, so it doesn't depend on SelStart.
void TGrid::DrawKeyWordInProgress(TCanvas& canvas)
{
    if (!Layout().IsWindow || !WordSearch().DrawCircleMode)
        return;
    const TColor old = canvas.PenColor();
    if (Input().SelStart.x() != 0 && Input().SelStart != CPos) {
        canvas.SetPenColor(GridDrawSettings().SelKeyCol);
        DrawCircledWord(canvas, Input().SelStart, CPos);
    }
    if (Input().SelKeyWord.Npoints > 0) {
        canvas.SetPenColor(GridDrawSettings().SelKeyCol);
        DrawBentKeyWord(canvas, Input().SelKeyWord);
    }
    canvas.SetPenColor(old);
}

// Draws the overlays that concern square p. With grow, keywords passing within two squares of it
// are included: for p = (1, 4) the search covers columns 1 to 3 and rows 2 to 6, as far as the
// grid reaches, and stops at the first hit.
void TGrid::DrawSquareOverlays(TCanvas& canvas, const QPoint& p, bool grow)
{
    if (!KeyWords.empty() && KeyWordsShown()) {
        canvas.SetPenColor(KeyWordColorUsed());
        const int x0 = std::max(1, p.x() - 2), x1 = std::min(m_xmax, p.x() + 2);
        const int y0 = std::max(1, p.y() - 2), y1 = std::min(m_ymax, p.y() + 2);
        for (const auto& k : KeyWords) {
            bool draw = k->HasSquare(p);
            for (int x = x0; grow && !draw && x <= x1; ++x)
                for (int y = y0; !draw && y <= y1; ++y)
                    draw = k->HasSquare(QPoint(x, y));
            if (draw)
                DrawKeyWord(canvas, *k);
        }
    }
    DrawKeyWordInProgress(canvas);
    const int g = grow ? 1 : 0;
    DrawGridSlotStatus(canvas, QRect(QPoint(p.x() - g, p.y() - g), QPoint(p.x() + g, p.y() + g)));
    canvas.SetPenColor(Look().GridColor);
}

// ---------------------------------------------------------------- checker

void TGrid::DrawGridSlotStatus(TCanvas& canvas, const QRect& cells)
{
    // The findings are left out of the puzzle and solution views and while a fill is running.
    if (ViewState().FPuzView || ViewState().SolutionView || Fill().Filling || !m_slotStatus
        || m_slotStatus->Items.empty())
        return;
    const auto& items = m_slotStatus->Items;
    const bool whole = cells.left() == 0;
    // The whole grid repainted through a clip: the lines that meet it.
    const std::optional<TRect> clip = whole ? OverlayClip(canvas) : std::nullopt;
    std::vector<bool> marked(items.size(), false);
    bool any = false;
    const int LW = Layout().LineWidth;
    auto draw = [&](size_t i) {
        marked[i] = true;
        if (!any)
            canvas.SetPenWidth(LW);
        any = true;
        canvas.SetPenColor(items[i].Color);
        const TCheckerSlot& s = items[i].Slot;
        const QRect r = s.SlotRect();
        const TRect first = CellDrawRect(r.left(), r.top());
        const TRect last = CellDrawRect(r.right(), r.bottom());
        // A horizontal finding is a line along the bottom of its slot, a vertical one along the
        // right side, both inset by the line width. Five cells of 20 at the start of row 1 with LW
        // 1 give a line from (1, 19) to (99, 19).
        if (s.Horiz) {
            canvas.MoveTo(first.Left + LW, first.Bottom - LW);
            canvas.LineTo(last.Right - LW, last.Bottom - LW);
        } else {
            canvas.MoveTo(first.Right - LW, first.Top + LW);
            canvas.LineTo(last.Right - LW, last.Bottom - LW);
        }
    };
    for (size_t i = 0; i < items.size(); ++i) {
        if (marked[i])
            continue;
        const QRect ri = items[i].Slot.SlotRect();
        if (!whole && !ri.intersects(cells))
            continue;
        if (clip) {
            const TRect first = CellDrawRect(ri.left(), ri.top()).Normalized();
            const TRect last = CellDrawRect(ri.right(), ri.bottom()).Normalized();
            if (!Meets(Grown(TRect(first.Left, first.Top, last.Right, last.Bottom), LW), *clip))
                continue;
        }
        draw(i);
        // A repaint of the whole grid follows list order already, so the search for overlaps is
        // needed only for part of it.
        if (whole)
            continue;
        // Overlapping findings stay on top of each other in list order.
        for (size_t j = i + 1; j < items.size(); ++j)
            if (!marked[j] && items[j].Slot.SlotRect().intersects(ri))
                draw(j);
    }
    if (any) {
        canvas.SetPenWidth(Layout().LineWidth);
        canvas.SetPenColor(Look().GridColor);
    }
}

} // namespace qlx
