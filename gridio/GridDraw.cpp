// Grid drawing: the layers of a grid picture (grid lines and thick border,
// squares, cursor, side labels, copyright line) on a canvas, and the EPS
// layers through the PostScript writer.

#include "grid/DrawSettings.h"
#include "grid/Grid.h"
#include "grid/GridSegments.h"

#include "base/CodePages.h"
#include "base/PostScript.h"
#include "platform/Canvas.h"
#include "platform/PainterCanvas.h"

#include <QImage>
#include <QScopeGuard>

#include <algorithm>
#include <array>
#include <optional>

namespace qlx {

namespace {

const std::array<const char*, 16> RomanNumerals = {
    "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X", "XI", "XII", "XIII", "XIV", "XV", "XVI",
};

const QString LatinAlphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");

// One or two letters of an alphabet for a 1-based label number; empty when
// the alphabet cannot spell it.
QString AlphabetLabel(const QString& alphabet, int num)
{
    const int n = int(alphabet.size());
    if (n < 1 || num < 1)
        return {};
    const int j = num - 1;
    if (j / n == 0)
        return alphabet.mid(j % n, 1);
    if (j / n > n)
        return {};
    return alphabet.mid(j / n - 1, 1) + alphabet.mid(j % n, 1);
}

} // namespace

void TGrid::Draw(TCanvas* canvas, const TFillRectFn& fillRect)
{
    const bool pen = Look().UseLines && canvas;
    if (canvas) {
        if (Look().UseLines) {
            canvas->SetPenColor(Look().GridColor);
            canvas->SetPenWidth(Look().FSizeRatios.Lines > 1 ? Layout().LineWidth : 0);
        } else {
            canvas->SetBrushColor(Look().GridColor);
            canvas->SetBrushStyle(bsSolid);
        }
    }
    // A repaint of a few cells (a keystroke) draws only the lines that
    // reach into its clip, widened by a line for the pen's round ends.
    std::optional<TRect> clip;
    if (canvas && canvas->HasClip()) {
        const TRect c = canvas->ClipRect();
        const int m = Layout().LineWidth + 1;
        clip = TRect(c.Left - m, c.Top - m, c.Right + m, c.Bottom + m);
    }
    EachGridSegment(
        *this,
        [&](const TGridSegment& seg) {
            if (clip && clip->Intersected(seg.Rect.Normalized()).IsEmpty())
                return;
            // A pen strokes the thin lines; the thick border is always filled.
            if (pen && seg.Kind == TGridSegment::Line) {
                canvas->MoveTo(seg.From.X, seg.From.Y);
                canvas->LineTo(seg.To.X, seg.To.Y);
            } else {
                fillRect(seg.Rect);
            }
        },
        clip ? &*clip : nullptr);
}

void TGrid::DrawSquares(TCanvas& canvas)
{
    // The selection is the user's mark on screen. Pictures, prints and PDFs
    // show the puzzle without it, also when a writer left squares selected
    // (the XML writer marks the unclued words); they stay selected.
    std::vector<TSquare*> hidden;
    if (!Layout().IsWindow)
        for (auto& sq : m_squares)
            if (sq->FSelected) {
                sq->FSelected = false;
                hidden.push_back(sq.get());
            }
    const auto restore = qScopeGuard([&hidden] {
        for (TSquare* sq : hidden)
            sq->FSelected = true;
    });
    const auto& set = GridDrawSettings();
    canvas.SetPenColor(Look().GridColor);
    if (Look().DitherBlocks && Look().DefBlockCol != 0)
        canvas.SetBrushStyle(bsDiagCross);
    canvas.SetTextAlign(set.MetaCentreCanvas ? (TA_LEFT | TA_TOP) : (TA_CENTER | TA_TOP));
    Layout().AHeight = SafeTextHeight(canvas);
    canvas.SetBkMode(TRANSPARENT);
    const int cs = std::max(Layout().CellSize, 1);
    const TBarOffsetPass pass(*this);
    size_t drawn = 0;
    if (Layout().NoClip) {
        for (auto& sq : m_squares)
            sq->Draw(Layout().CellSize, Layout().AHeight, canvas);
        drawn = m_squares.size();
    } else {
        TRect clip = canvas.ClipRect();
        if (Layout().PrintSgn < 0)
            clip = TRect(clip.Left, -clip.Bottom, clip.Right, -clip.Top);
        // The squares whose drawing reaches into the clip: their cell, their
        // own bars over the line before it, and a void square's border over
        // the lines around it.
        const int bar = Layout().BarWidth / 2, edge = Layout().LineWidth + Layout().BorderWidth;
        auto reaches = [&](const TSquare& sq, int x, int y) {
            const bool isVoid = sq.BlockType() == TBlock::Void || sq.BlockType() == TBlock::PictureVoid;
            const int out = isVoid ? edge : 0;
            const int left = (x - 1) * cs - std::max(out, sq.LeftBar() ? bar : 0);
            const int top = (y - 1) * cs - std::max(out, sq.TopBar() ? bar : 0);
            return left < clip.Right && x * cs + out > clip.Left && top < clip.Bottom && y * cs + out > clip.Top;
        };
        const int reach = std::max(bar, edge);
        const int x0 = std::max(1, (clip.Left - reach) / cs + 1), x1 = std::min(m_xmax, (clip.Right + reach) / cs + 1);
        const int y0 = std::max(1, (clip.Top - reach) / cs + 1), y1 = std::min(m_ymax, (clip.Bottom + reach) / cs + 1);
        // Row by row: the squares of a row share the picture's memory lines.
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                if (TSquare* sq = GetSq(x, y); reaches(*sq, x, y)) {
                    sq->Draw(Layout().CellSize, Layout().AHeight, canvas);
                    ++drawn;
                }
    }
    // A paint of every square counts anew the squares whose text reached
    // out of their cells (squares replaced since leave no count behind).
    if (Layout().IsWindow && drawn == m_squares.size())
        m_textOutsideCells = int(
            std::count_if(m_squares.begin(), m_squares.end(), [](const auto& sq) { return sq->TextOutsideCell(); }));
    if (Look().DitherBlocks)
        canvas.SetBrushStyle(bsSolid);
}

void TGrid::Paint(TCanvas& canvas, bool focused)
{
    SetDrawOrigin(canvas);
    Draw(&canvas, [&](const TRect& r) { canvas.FillRect(r); });
    DrawSquares(canvas);
    if (ClueSqCount() > 0 && (Look().ClueSquaresInSol || !ViewState().SolutionView))
        DrawClueSquareArrows(&canvas, nullptr, nullptr);
    DrawCircledWords(canvas);
    DrawGridSlotStatus(canvas, QRect());
    DrawImages(canvas);
    if (Fill().FillerState == TFillState::NoFill && (!CurSq()->Selected() || focused))
        DrawCur(canvas, true, false);
}

std::vector<TPoint> TGrid::CursorPolygon(int x, int y, bool across) const
{
    const int cs = Layout().CellSize;
    const int L = (x - 1) * cs, T = (y - 1) * cs, R = x * cs, B = y * cs;
    const int e8 = cs / 8, e4 = cs / 4, hc = (cs + 1) / 2, hl = (Layout().LineWidth + 1) / 2;
    if (!across)
        return {{L + e8, T + e8},     {R - e8, T + e8}, {R - e8, B - e4},
                {R - hc, B - hl - 1}, {L + e8, B - e4}, {L + e8, T + e8}};
    return {{L + e8, T + e8}, {R - e4, T + e8}, {R - hl - 1, B - hc},
            {R - e4, B - e8}, {L + e8, B - e8}, {L + e8, T + e8}};
}

void TGrid::DrawCur(TCanvas& canvas, bool positive, bool clueSqArrows)
{
    TSquare* sq = CurSq();
    if (sq->BlockType() == TBlock::PictureVoid || ViewState().FPuzView || ViewState().SolutionView)
        return;
    // A keyword being drawn hides the cursor: a bent one from its first
    // point on, a straight one once its start lies off the cursor.
    if (WordSearch().DrawCircleMode
        && (Input().SelKeyWord.Npoints > 0 || (Input().SelStart.x() != 0 && Input().SelStart != CPos)))
        return;
    const auto& set = GridDrawSettings();
    canvas.SetPenWidth(1);
    if (positive) {
        if (clueSqArrows && ClueSqCount() > 0)
            DrawClueSquareArrows(&canvas, nullptr, nullptr);
        TColor colour;
        if (sq->BlockType() == TBlock::Block) {
            const bool light = sq->BlockColor() == 0xE0E0E0
                || (sq->BlockColor() == clDefault && Look().DefBlockCol == 0xE0E0E0) || Look().ItBlocks;
            colour = light ? set.CursorColour : clSysWindow;
        } else {
            colour = (sq->BlockType() == TBlock::NonBlock && sq->BackColor() == set.CursorColour) ? sq->ForeColor()
                                                                                                  : set.CursorColour;
            if (colour == clDefault || colour == clNone)
                colour = Look().Font.Color();
        }
        const auto poly = CursorPolygon(CPos.x(), CPos.y(), CurrentDirec);
        if (set.SmoothCursorDrawing) {
            canvas.SmoothPolygon(poly, colour, 200, std::max(1.0, Layout().CellSize / 40.0));
        } else {
            canvas.SetPenColor(colour);
            canvas.Polyline(poly);
        }
    } else {
        const TBarOffsetPass pass(*this);
        if (Look().ThickBorder) {
            for (int y = CPos.y() - 1; y <= CPos.y() + 1; ++y)
                for (int x = CPos.x() - 1; x <= CPos.x() + 1; ++x)
                    if (IsInGrid(x, y))
                        GetSq(x, y)->DrawFully(Layout().CellSize, canvas);
        } else {
            sq->DrawFully(Layout().CellSize, canvas);
            TSquare* right = GetSq(CPos.x() + 1, CPos.y());
            if (IsInGrid(CPos.x() + 1, CPos.y()) && right->LeftBar())
                right->DrawLeftBar(Layout().CellSize, canvas);
            TSquare* below = GetSq(CPos.x(), CPos.y() + 1);
            if (IsInGrid(CPos.x(), CPos.y() + 1) && below->TopBar())
                below->DrawTopBar(Layout().CellSize, canvas);
        }
        DrawSquareOverlays(canvas, CPos, true);
    }
    canvas.SetPenColor(Look().GridColor);
}

QString TGrid::SideNumber(bool direc, int num) const
{
    const TSideNumbering mode = direc ? Look().ColumnNumbering : Look().RowNumbering;
    if (mode == TSideNumbering::SnAlphabet) {
        // An alphabet too short to spell the label gives way to A-Z, and a
        // label beyond two letters of A-Z to its number.
        QString label = AlphabetLabel(Kind().AlphabetW, num);
        if (label.isEmpty())
            label = AlphabetLabel(LatinAlphabet, num);
        if (!label.isEmpty())
            return label;
    } else if (mode == TSideNumbering::SnRoman && num >= 1 && num <= int(RomanNumerals.size())) {
        return QString::fromLatin1(RomanNumerals[size_t(num - 1)]);
    }
    return QString::number(num);
}

void TGrid::DrawSideNumbers(TCanvas& canvas, int x, int y)
{
    const int cs = Layout().CellSize, s = Layout().PrintSgn;
    canvas.SetBkMode(TRANSPARENT);
    canvas.SetFont(Look().Font);
    if (Layout().IsWindow && GridDrawSettings().StyleLabelColor != clNone)
        canvas.SetFontColor(GridDrawSettings().StyleLabelColor);
    const bool roman
        = Look().ColumnNumbering == TSideNumbering::SnRoman || Look().RowNumbering == TSideNumbering::SnRoman;
    const int h = std::max(1, roman ? cs * 8 / 17 : cs * 8 / 14);
    canvas.SetFontHeight(h);
    canvas.SetTextAlign(TA_BOTTOM | TA_CENTER);
    for (int n = 1; n <= m_xmax; ++n)
        canvas.TextOut(n * cs + cs / 2 - x, (cs - cs / 6) * s, SideNumber(true, n));
    canvas.SetTextAlign(TA_TOP | TA_RIGHT);
    for (int n = 1; n <= m_ymax; ++n)
        canvas.TextOut(cs - cs / 5, ((n - 1) * cs + cs + (cs - h) / 2 - y) * s, SideNumber(false, n));
    canvas.SetTextAlign(TA_CENTER | TA_TOP);
}

void TGrid::DrawCopyright(TCanvas& canvas)
{
    if (!Layout().CopyrightLabelShown || Texts().CopyText.isEmpty())
        return;
    const int cs = Layout().CellSize;
    canvas.SetBkMode(TRANSPARENT);
    canvas.SetFont(Look().Font);
    canvas.SetTextAlign(TA_TOP | TA_RIGHT);
    // Measured on a screen-like raster target, as the label on screen is.
    QImage image(8, 8, QImage::Format_RGB32);
    PainterCanvas measure(&image);
    const int h = CopyrightFontHeight(cs, measure);
    canvas.SetFontHeight(-h);
    const int off = Layout().LineWidth + 2 * Layout().BorderWidth;
    const int d = std::min(cs / 14, h / 5);
    canvas.TextOut(m_xmax * cs + off - 1, (m_ymax * cs + off + d) * Layout().PrintSgn, Texts().CopyText);
    canvas.SetTextAlign(TA_CENTER | TA_TOP);
}

void TGrid::DrawOverlayLayers(TCanvas& canvas)
{
    if (ClueSqCount() > 0 && (Look().ClueSquaresInSol || !ViewState().SolutionView))
        DrawClueSquareArrows(&canvas, nullptr, nullptr);
    DrawCircledWords(canvas);
    DrawImages(canvas);
}

void TGrid::DrawPicture(TCanvas& canvas, TDrawTarget target)
{
    const int s = Layout().PrintSgn, off = DrawOriginOffset();
    const int labels = Look().NumberedSides ? Layout().CellSize : 0;
    const TPoint base = canvas.WindowOrg();
    const bool oldNoClip = Layout().NoClip, oldWindow = Layout().IsWindow;
    // The whole grid, unless the caller set a clip: a picture drawn in bands
    // draws only the squares that reach the band.
    Layout().NoClip = !canvas.HasClip();
    Layout().IsWindow = false;
    canvas.SetFont(Look().Font);
    canvas.SetFontHeight(LetterFontHeight(Layout().CellSize));
    canvas.SetWindowOrg(base.X - off - labels, base.Y - (off + labels) * s);
    auto lines = [&] {
        Draw(&canvas, [&](const TRect& r) { canvas.FillRect(r); });
    };
    if (target == TDrawTarget::PrintedPage) {
        lines();
        DrawSquares(canvas);
    } else {
        DrawSquares(canvas);
        lines();
    }
    DrawOverlayLayers(canvas);
    canvas.SetWindowOrg(base.X - labels, base.Y - labels * s);
    DrawCopyright(canvas);
    canvas.SetWindowOrg(base.X, base.Y);
    if (Look().NumberedSides)
        DrawSideNumbers(canvas, 0, 0);
    Layout().NoClip = oldNoClip;
    Layout().IsWindow = oldWindow;
}

void TGrid::DrawPS(TScripter& ps)
{
    const TBarOffsetPass pass(*this);
    ps.SetRGB(Look().GridColor);
    for (auto& sq : m_squares)
        sq->DrawPS(Layout().CellSize, ps);
    ps.SetRGB(Look().GridColor);
    Draw(nullptr, [&](const TRect& r) { ps.DrawRect(r.Left, r.Top, r.Right, r.Bottom); });
    if (ClueSettings().Numbered && !NoSmallLetters()) {
        ps.SetRGB((Look().NumFontColor != clDefault && Look().NumFontColor != clNone) ? Look().NumFontColor
                                                                                      : Look().Font.Color());
        ps.SetFont(std::max(1, Layout().CellSize * Look().FSizeRatios.Number / 100));
        // The numbers' own cap height for the "n" procedure.
        ps.L->append(
            QStringLiteral("0 0 m (X) true charpath flattenpath pathbbox exch pop sub /h exch def pop newpath"));
        for (auto& sq : m_squares)
            sq->DrawNumberPS(Layout().CellSize, ps);
    }
    if (ClueSqCount() > 0 && !ViewState().SolutionView)
        DrawClueSquareArrows(nullptr, &ps, nullptr);
    if (Look().NumberedSides)
        DrawSideNumbersPS(ps);
}

void TGrid::DrawSideNumbersPS(TScripter& ps)
{
    // The same places as on a canvas, with the origin moved one cell left
    // and one cell up (y runs up in PostScript, so rows go down as negative).
    const int cs = Layout().CellSize;
    const bool roman
        = Look().ColumnNumbering == TSideNumbering::SnRoman || Look().RowNumbering == TSideNumbering::SnRoman;
    const int h = std::max(1, roman ? cs * 8 / 17 : cs * 8 / 14);
    ps.L->append(QStringLiteral("%1 %2 translate").arg(-cs).arg(cs));
    ps.SetRGB(Look().GridColor);
    ps.SetFont(h);
    const int charset = Look().Font.Charset();
    for (int n = 1; n <= m_xmax; ++n)
        ps.TextOutC(n * cs + cs / 2, -(cs - cs / 6), StringToCharset(SideNumber(true, n), charset));
    for (int n = 1; n <= m_ymax; ++n)
        ps.TextOutR(cs - cs / 5, -(n * cs + (cs - h) / 2 + h), StringToCharset(SideNumber(false, n), charset));
    ps.L->append(QStringLiteral("%1 %2 translate").arg(cs).arg(-cs));
}

} // namespace qlx
