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

#include <algorithm>
#include <array>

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
    const bool pen = UseLines && canvas;
    if (canvas) {
        if (UseLines) {
            canvas->SetPenColor(GridColor);
            canvas->SetPenWidth(FSizeRatios.Lines > 1 ? LineWidth : 0);
        } else {
            canvas->SetBrushColor(GridColor);
            canvas->SetBrushStyle(bsSolid);
        }
    }
    EachGridSegment(*this, [&](const TGridSegment& seg) {
        // A pen strokes the thin lines; the thick border is always filled.
        if (pen && seg.Kind == TGridSegment::Line) {
            canvas->MoveTo(seg.From.X, seg.From.Y);
            canvas->LineTo(seg.To.X, seg.To.Y);
        } else {
            fillRect(seg.Rect);
        }
    });
}

void TGrid::DrawSquares(TCanvas& canvas)
{
    const auto& set = GridDrawSettings();
    canvas.SetPenColor(GridColor);
    if (DitherBlocks && DefBlockCol != 0)
        canvas.SetBrushStyle(bsDiagCross);
    canvas.SetTextAlign(set.MetaCentreCanvas ? (TA_LEFT | TA_TOP) : (TA_CENTER | TA_TOP));
    AHeight = SafeTextHeight(canvas);
    canvas.SetBkMode(TRANSPARENT);
    const int cs = std::max(CellSize, 1);
    if (NoClip) {
        for (auto& sq : m_squares)
            sq->Draw(CellSize, AHeight, canvas);
    } else {
        TRect clip = canvas.ClipRect();
        if (PrintSgn < 0)
            clip = TRect(clip.Left, -clip.Bottom, clip.Right, -clip.Top);
        const int x0 = std::max(1, clip.Left / cs + 1), x1 = std::min(m_xmax, (clip.Right - 2) / cs + 1);
        const int y0 = std::max(1, clip.Top / cs + 1), y1 = std::min(m_ymax, (clip.Bottom - 2) / cs + 1);
        for (int x = x0; x <= x1; ++x)
            for (int y = y0; y <= y1; ++y)
                GetSq(x, y)->Draw(CellSize, AHeight, canvas);
    }
    if (DitherBlocks)
        canvas.SetBrushStyle(bsSolid);
}

void TGrid::Paint(TCanvas& canvas, bool focused)
{
    SetDrawOrigin(canvas);
    Draw(&canvas, [&](const TRect& r) { canvas.FillRect(r); });
    DrawSquares(canvas);
    if (ClueSqCount() > 0 && (ClueSquaresInSol || !SolutionView))
        DrawClueSquareArrows(&canvas, nullptr, nullptr);
    DrawCircledWords(canvas);
    DrawGridSlotStatus(canvas, QRect());
    DrawImages(canvas);
    if (FillerState == TFillState::NoFill && (!CurSq()->Selected() || focused))
        DrawCur(canvas, true, false);
}

std::vector<TPoint> TGrid::CursorPolygon(int x, int y, bool across) const
{
    const int cs = CellSize;
    const int L = (x - 1) * cs, T = (y - 1) * cs, R = x * cs, B = y * cs;
    const int e8 = cs / 8, e4 = cs / 4, hc = (cs + 1) / 2, hl = (LineWidth + 1) / 2;
    if (!across)
        return {{L + e8, T + e8},     {R - e8, T + e8}, {R - e8, B - e4},
                {R - hc, B - hl - 1}, {L + e8, B - e4}, {L + e8, T + e8}};
    return {{L + e8, T + e8}, {R - e4, T + e8}, {R - hl - 1, B - hc},
            {R - e4, B - e8}, {L + e8, B - e8}, {L + e8, T + e8}};
}

void TGrid::DrawCur(TCanvas& canvas, bool positive, bool clueSqArrows)
{
    TSquare* sq = CurSq();
    if (sq->BlockType() == TBlock::PictureVoid || FPuzView || SolutionView)
        return;
    if (DrawCircleMode && SelStart.x() != 0 && SelStart != CPos)
        return;
    const auto& set = GridDrawSettings();
    canvas.SetPenWidth(1);
    if (positive) {
        if (clueSqArrows && ClueSqCount() > 0)
            DrawClueSquareArrows(&canvas, nullptr, nullptr);
        TColor colour;
        if (sq->BlockType() == TBlock::Block) {
            const bool light = sq->BlockColor() == 0xE0E0E0
                || (sq->BlockColor() == clDefault && DefBlockCol == 0xE0E0E0) || ItBlocks;
            colour = light ? set.CursorColour : clSysWindow;
        } else {
            colour = (sq->BlockType() == TBlock::NonBlock && sq->BackColor() == set.CursorColour) ? sq->ForeColor()
                                                                                                  : set.CursorColour;
            if (colour == clDefault || colour == clNone)
                colour = Font.Color();
        }
        const auto poly = CursorPolygon(CPos.x(), CPos.y(), CurrentDirec);
        if (set.SmoothCursorDrawing) {
            canvas.SmoothPolygon(poly, colour, 200, std::max(1.0, CellSize / 40.0));
        } else {
            canvas.SetPenColor(colour);
            canvas.Polyline(poly);
        }
    } else {
        if (ThickBorder) {
            for (int y = CPos.y() - 1; y <= CPos.y() + 1; ++y)
                for (int x = CPos.x() - 1; x <= CPos.x() + 1; ++x)
                    if (IsInGrid(x, y))
                        GetSq(x, y)->DrawFully(CellSize, canvas);
        } else {
            sq->DrawFully(CellSize, canvas);
            TSquare* right = GetSq(CPos.x() + 1, CPos.y());
            if (IsInGrid(CPos.x() + 1, CPos.y()) && right->LeftBar())
                right->DrawLeftBar(CellSize, canvas);
            TSquare* below = GetSq(CPos.x(), CPos.y() + 1);
            if (IsInGrid(CPos.x(), CPos.y() + 1) && below->TopBar())
                below->DrawTopBar(CellSize, canvas);
        }
        DrawSquareOverlays(canvas, CPos, true);
    }
    canvas.SetPenColor(GridColor);
}

QString TGrid::SideNumber(bool direc, int num) const
{
    const TSideNumbering mode = direc ? ColumnNumbering : RowNumbering;
    if (mode == TSideNumbering::SnAlphabet) {
        // An alphabet too short to spell the label gives way to A-Z, and a
        // label beyond two letters of A-Z to its number.
        QString label = AlphabetLabel(AlphabetW, num);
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
    const int cs = CellSize, s = PrintSgn;
    canvas.SetBkMode(TRANSPARENT);
    canvas.SetFont(Font);
    if (IsWindow && GridDrawSettings().StyleLabelColor != clNone)
        canvas.SetFontColor(GridDrawSettings().StyleLabelColor);
    const bool roman = ColumnNumbering == TSideNumbering::SnRoman || RowNumbering == TSideNumbering::SnRoman;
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
    if (!CopyrightLabelShown || CopyText.isEmpty())
        return;
    const int cs = CellSize;
    canvas.SetBkMode(TRANSPARENT);
    canvas.SetFont(Font);
    canvas.SetTextAlign(TA_TOP | TA_RIGHT);
    // Measured on a screen-like raster target, as the label on screen is.
    QImage image(8, 8, QImage::Format_RGB32);
    PainterCanvas measure(&image);
    const int h = CopyrightFontHeight(cs, measure);
    canvas.SetFontHeight(-h);
    const int off = LineWidth + 2 * BorderWidth;
    const int d = std::min(cs / 14, h / 5);
    canvas.TextOut(m_xmax * cs + off - 1, (m_ymax * cs + off + d) * PrintSgn, CopyText);
    canvas.SetTextAlign(TA_CENTER | TA_TOP);
}

void TGrid::DrawPicture(TCanvas& canvas, TDrawTarget target)
{
    const int s = PrintSgn, off = DrawOriginOffset();
    const int labels = NumberedSides ? CellSize : 0;
    const TPoint base = canvas.WindowOrg();
    const bool oldNoClip = NoClip, oldWindow = IsWindow;
    // The whole grid, unless the caller set a clip: a picture drawn in bands
    // draws only the squares that reach the band.
    NoClip = !canvas.HasClip();
    IsWindow = false;
    canvas.SetFont(Font);
    canvas.SetFontHeight(LetterFontHeight(CellSize));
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
    if (ClueSqCount() > 0 && (ClueSquaresInSol || !SolutionView))
        DrawClueSquareArrows(&canvas, nullptr, nullptr);
    DrawCircledWords(canvas);
    DrawImages(canvas);
    canvas.SetWindowOrg(base.X - labels, base.Y - labels * s);
    DrawCopyright(canvas);
    canvas.SetWindowOrg(base.X, base.Y);
    if (NumberedSides)
        DrawSideNumbers(canvas, 0, 0);
    NoClip = oldNoClip;
    IsWindow = oldWindow;
}

void TGrid::DrawPS(TScripter& ps)
{
    ps.SetRGB(GridColor);
    for (auto& sq : m_squares)
        sq->DrawPS(CellSize, ps);
    ps.SetRGB(GridColor);
    Draw(nullptr, [&](const TRect& r) { ps.DrawRect(r.Left, r.Top, r.Right, r.Bottom); });
    if (Numbered && !NoSmallLetters()) {
        ps.SetRGB((NumFontColor != clDefault && NumFontColor != clNone) ? NumFontColor : Font.Color());
        ps.SetFont(std::max(1, CellSize * FSizeRatios.Number / 100));
        // The numbers' own cap height for the "n" procedure.
        ps.L->append(
            QStringLiteral("0 0 m (X) true charpath flattenpath pathbbox exch pop sub /h exch def pop newpath"));
        for (auto& sq : m_squares)
            sq->DrawNumberPS(CellSize, ps);
    }
    if (ClueSqCount() > 0 && !SolutionView)
        DrawClueSquareArrows(nullptr, &ps, nullptr);
    if (NumberedSides)
        DrawSideNumbersPS(ps);
}

void TGrid::DrawSideNumbersPS(TScripter& ps)
{
    // The same places as on a canvas, with the origin moved one cell left
    // and one cell up (y runs up in PostScript, so rows go down as negative).
    const int cs = CellSize;
    const bool roman = ColumnNumbering == TSideNumbering::SnRoman || RowNumbering == TSideNumbering::SnRoman;
    const int h = std::max(1, roman ? cs * 8 / 17 : cs * 8 / 14);
    ps.L->append(QStringLiteral("%1 %2 translate").arg(-cs).arg(cs));
    ps.SetRGB(GridColor);
    ps.SetFont(h);
    const int charset = Font.Charset();
    for (int n = 1; n <= m_xmax; ++n)
        ps.TextOutC(n * cs + cs / 2, -(cs - cs / 6), StringToCharset(SideNumber(true, n), charset));
    for (int n = 1; n <= m_ymax; ++n)
        ps.TextOutR(cs - cs / 5, -(n * cs + (cs - h) / 2 + h), StringToCharset(SideNumber(false, n), charset));
    ps.L->append(QStringLiteral("%1 %2 translate").arg(cs).arg(-cs));
}

} // namespace qlx
