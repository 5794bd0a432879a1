// Square drawing: what each square shows in each view, in which colours and
// where, on a canvas and through the PostScript writer.
//
// All y values are multiplied by the grid's PrintSgn, so the same code draws
// on screen (y down) and on targets whose y axis points up.

#include "grid/ArrowDraw.h"
#include "grid/DrawSettings.h"
#include "grid/Grid.h"
#include "grid/GridSegments.h"
#include "gridio/GridPictures.h"

#include "base/CodePages.h"
#include "base/PostScript.h"
#include "platform/BitmapProcs.h"
#include "platform/Canvas.h"
#include "platform/MetafilePlayer.h"
#include "platform/MsgBox.h"
#include "platform/PainterCanvas.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace qlx {

TGridDrawSettings& GridDrawSettings()
{
    static TGridDrawSettings settings;
    return settings;
}

namespace {

constexpr TColor GreyText = 0x808080;

bool HasColour(TColor c)
{
    return c != clNone && c != clDefault;
}

bool IsVoidKind(TBlock b)
{
    return b == TBlock::Void || b == TBlock::PictureVoid;
}

// Fills a rectangle with a solid colour, leaving the brush as it was.
void SolidFill(TCanvas& canvas, const TRect& r, TColor colour)
{
    const TColor oldColour = canvas.BrushColor();
    const TBrushStyle oldStyle = canvas.BrushStyle();
    canvas.SetBrushStyle(bsSolid);
    canvas.SetBrushColor(colour);
    canvas.FillRect(r);
    canvas.SetBrushColor(oldColour);
    canvas.SetBrushStyle(oldStyle);
}

void DrawCellPicture(const TGrid& g, const TGridImage& image, TCanvas& canvas, const TRect& r)
{
    // The copy is made at the size the picture takes on the device, so the
    // paint only copies pixels.
    const TRect device = canvas.LPtoDP(r).Normalized();
    const QImage& img = image.ShownCopy(QSize(device.Width(), device.Height()), &g.PictureBudget());
    if (!img.isNull())
        canvas.StretchDraw(r, img);
    if (image.DrawnInPart() && !g.Layout().IsWindow)
        NotePictureDrawnInPart();
    if (image.TakePartialNotice() && g.Host())
        g.Host()->StatusMsg(image.FilePicture().Kind == TPictureKind::Metafile ? PictureInPartText()
                                                                               : PicturesOverBudgetText());
}

// Shrinks the canvas font so that a text fits 80 % of the cell; returns
// whether it changed. The width is measured on the metafile text canvas when
// one is set.
bool ShrinkToCell(TCanvas& canvas, const QString& text, int cellSize, int factorNum, int factorDen)
{
    TCanvas* measure = GridDrawSettings().MetaTextCanvas;
    int width;
    if (measure) {
        measure->SetFont(canvas.Font());
        width = measure->TextWidth(text);
    } else {
        width = canvas.TextWidth(text);
    }
    if (width <= 0)
        return false;
    const int h = canvas.FontHeight();
    const long long limit = (long long)h * cellSize * factorNum / ((long long)width * factorDen);
    if (limit == 0 || std::llabs(limit) >= std::abs(h))
        return false;
    canvas.SetFontHeight(int(limit));
    return true;
}

// The one-character blank, compared without building a string for it.
bool IsBlankMark(const QString& text)
{
    return text.size() == 1 && text.front().unicode() == BlankLetter;
}

QByteArray PsText(const TGrid& g, const QString& text)
{
    return StringToCharset(text, g.Look().Font.Charset());
}

} // namespace

// ---------------------------------------------------------------- queries

bool TSquare::WantFormat() const
{
    if (!FGrid)
        return true;
    if (FGrid->ViewState().SolutionView && !FFormattedSol)
        return false;
    if (FGrid->ViewState().FPuzView && FNoPuzFormat)
        return false;
    return true;
}

bool TSquare::HasVisibleNumber() const
{
    if (!FGrid || BType != TBlock::NonBlock)
        return false;
    if (FGrid->ViewState().FPuzView && FBlankInPuz)
        return false;
    if (FGrid->ViewState().SolutionView && !FGrid->ClueSettings().Numbered)
        return false;
    return (FGrid->ClueSettings().Numbered && !FTopLeftNumber.isEmpty()) || !FTopRightNumber.isEmpty();
}

// ---------------------------------------------------------------- canvas

void TSquare::Draw(int cellSize, int letterHeight, TCanvas& canvas)
{
    if (!FGrid || BType == TBlock::PictureVoid)
        return;
    TGrid& g = *FGrid;
    const auto& set = GridDrawSettings();
    const int cs = cellSize, s = g.Layout().PrintSgn;
    const int x = X(), y = Y();
    const TRect rect = GdiRect();
    m_drawnOutside = false;

    if (BType == TBlock::NonBlock || (g.ViewState().FPuzView && FBlankInPuz && BType != TBlock::Void)) {
        const int oldHeight = canvas.FontHeight();
        QString text = !IsBlankMark(m_tempStatus) ? m_tempStatus : LetterText();
        if (m_rebus && (g.ViewState().FPuzView || g.ViewState().SolutionView))
            text.clear();
        int lh = letterHeight;
        if (text.size() > 1 && ShrinkToCell(canvas, text, cs, 8, 10))
            lh = g.SafeTextHeight(canvas);

        int tx = (x - 1) * cs + cs / 2;
        int ty;
        if (!g.ClueSettings().Numbered || g.NoSmallLetters()) {
            ty = ((y - 1) * cs + (cs - lh) / 2) * s;
        } else {
            if (text.size() == 1)
                tx += cs / 6;
            ty = (cs / 5 + (y - 1) * cs + (cs - cs / 5 - lh) / 2) * s + 1;
        }
        if (set.MetaCentreCanvas) {
            set.MetaCentreCanvas->SetFont(canvas.Font());
            tx -= set.MetaCentreCanvas->TextWidth(text) / 2;
        }

        // Background.
        const TColor status = StatusColor();
        if (FSelected) {
            SolidFill(canvas, rect, m_selectedSelected ? set.SelectedSelCol : set.SelCol);
        } else if (m_selectedSelected) {
            // A word chosen in the list of a fill's words, on squares the
            // user never selected.
            SolidFill(canvas, rect, set.SelectedSelCol);
        } else if ((CustomDraw() && WantFormat()) || status != clNone) {
            const bool picture = FBackgroundImage && !FBackgroundImage->IsEmpty();
            if (picture)
                DrawCellPicture(g, *FBackgroundImage, canvas, rect);
            if (HasColour(BkColor) || status != clNone || FBackgroundShape != TBackgroundShape::shpNone) {
                if (status != clNone)
                    SolidFill(canvas, rect, status);
                else if (!picture && HasColour(BkColor))
                    SolidFill(canvas, rect, BkColor);
                if (FBackgroundShape == TBackgroundShape::shpCircle) {
                    canvas.SetPenColor(HasColour(FCircleColor) ? FCircleColor : g.Look().GridColor);
                    canvas.SetPenWidth(g.Layout().LineWidth);
                    DrawBackgroundCircle(canvas, g.Layout().IsWindow && set.SmoothCursorDrawing);
                    canvas.SetPenWidth(1);
                    canvas.SetPenColor(g.Look().GridColor);
                }
            }
        }

        const bool blank = text.isEmpty() || IsBlankMark(text);
        if (m_forcedStatus != 0 && blank && !FSelected && g.ViewState().EditView && !m_forcedStatusText.isEmpty()) {
            // The checker's forced letter, in grey.
            const TColor oldColour = canvas.Font().Color();
            const int h = canvas.FontHeight();
            canvas.SetFontColor(GreyText);
            int fy;
            if (m_forcedStatusText.size() == 1) {
                canvas.SetFontHeight(h * 2 / 3);
                fy = ty - (std::abs(canvas.FontHeight()) / 6) * s;
            } else {
                // Several letters, smaller still, sit low in the cell: the
                // number band above them stays readable.
                ShrinkToCell(canvas, m_forcedStatusText, cs, 24, 40);
                fy = ty + ((cs - std::abs(canvas.FontHeight())) / 2) * s;
            }
            CellTextOut(canvas, tx, fy, m_forcedStatusText);
            canvas.SetFontHeight(h);
            canvas.SetFontColor(oldColour);
        } else if (!blank && !(g.ViewState().FPuzView && FBlankInPuz) && (!g.ViewState().FPuzView || PuzVisible())) {
            const bool givenInWindow = PuzVisible() && g.ViewState().EditView && g.Layout().IsWindow;
            // Theme words are marked except while a vocabulary fill shows
            // its own colours (it sets TempBold on the squares it shows).
            m_lastThemeDrawn = false;
            const bool theme = !FSelected && m_tempBold == 0 && HasThemeClue();
            const bool special = FSelected || m_tempBold != 0 || (CustomDraw() && WantFormat())
                || (g.ViewState().EditView && FLocked && WantFormat()) || givenInWindow || theme;
            const TColor oldColour = canvas.Font().Color();
            const uint8_t oldStyle = canvas.Font().Style();
            if (special) {
                if (FSelected || m_tempBold != 0) {
                    if (m_tempBold != 0)
                        canvas.SetFontColor(FSelected ? set.ThemeFillCol : set.SelColTxt);
                    else if (m_tempIsForced)
                        canvas.SetFontColor(GreyText);
                    else
                        canvas.SetFontColor(set.SelColTxt);
                } else {
                    uint8_t style = oldStyle & ~(fsBold | fsItalic);
                    if (IsB || (FLocked && g.ViewState().EditView))
                        style |= fsBold;
                    if (IsI)
                        style |= fsItalic;
                    if (HasColour(FColor)) {
                        canvas.SetFontColor(FColor);
                    } else if (givenInWindow) {
                        canvas.SetFontColor(set.PuzVisColor);
                    } else if (theme) {
                        if (set.ThemeColColored)
                            canvas.SetFontColor(set.ThemeFillCol);
                        if (set.ThemeColBold)
                            style |= fsBold;
                        m_lastThemeDrawn = true;
                    }
                    canvas.SetFontStyle(style);
                }
            }
            CellTextOut(canvas, tx, ty, text);
            canvas.SetFontColor(oldColour);
            canvas.SetFontStyle(oldStyle);
        }
        canvas.SetFontHeight(oldHeight);
    } else if (BType == TBlock::Block || (BType == TBlock::Void && WantFormat())) {
        TColor colour;
        if (FSelected) {
            colour = BType == TBlock::Block ? set.SelColTxt : set.SelCol;
        } else if (BType == TBlock::Void) {
            colour = StatusColor() != clNone ? StatusColor() : HasColour(BkColor) ? BkColor : clSysWindow;
        } else {
            colour = (CustomDraw() && WantFormat() && BlockCol != clDefault) ? BlockCol : g.Look().DefBlockCol;
        }
        if (colour == 0 && g.Look().DitherBlocks)
            colour = GreyText;
        const bool picture = FBackgroundImage && !FBackgroundImage->IsEmpty();
        if (FSelected || BType == TBlock::Block || HasColour(BkColor) || picture) {
            if (!FSelected && picture) {
                DrawCellPicture(g, *FBackgroundImage, canvas, rect);
            } else {
                TRect r = rect;
                if (BType == TBlock::Block && g.Look().ItBlocks) {
                    const int inset = cs * g.Look().ItBlockFrac / 100 + g.Layout().LineWidth / 2;
                    r = TRect(r.Left + inset, r.Top + inset * s, r.Right - inset, r.Bottom - inset * s);
                }
                const TBrushStyle oldStyle = canvas.BrushStyle();
                const bool hatch = BType == TBlock::Block && g.Look().DitherBlocks && g.Look().DefBlockCol != 0;
                canvas.SetBrushStyle(hatch ? bsDiagCross : bsSolid);
                canvas.SetBrushColor(colour);
                canvas.FillRect(r);
                canvas.SetBrushStyle(oldStyle);
            }
        }
    }

    if (IsVoidKind(BType) && g.Look().ThickBorder) {
        canvas.SetBrushColor(g.Look().GridColor);
        const TBrushStyle oldStyle = canvas.BrushStyle();
        canvas.SetBrushStyle(bsSolid);
        EachVoidBorder([&](const TRect& r) { canvas.FillRect(r); });
        canvas.SetBrushStyle(oldStyle);
    }
    DrawNumber(cs, canvas);
    if (FLeftBar)
        DrawLeftBar(cs, canvas);
    if (FTopBar)
        DrawTopBar(cs, canvas);
    // What the screen shows of the square's text is what its repaints must
    // cover: the grid counts the squares whose text reached out of them.
    if (g.Layout().IsWindow && m_drawnOutside != m_textOutside) {
        m_textOutside = m_drawnOutside;
        g.m_textOutsideCells += m_textOutside ? 1 : -1;
    }
}

void TSquare::CellTextOut(TCanvas& canvas, int x, int y, const QString& text)
{
    canvas.TextOut(x, y, text);
    if (!FGrid || !FGrid->Layout().IsWindow || m_drawnOutside)
        return;
    const int cs = FGrid->Layout().CellSize, s = FGrid->Layout().PrintSgn;
    const TRect cell((X() - 1) * cs, (Y() - 1) * cs * s, X() * cs, Y() * cs * s);
    m_drawnOutside = !canvas.TextInside(x, y, text, cell.Normalized());
}

void TSquare::DrawNumber(int cellSize, TCanvas& canvas)
{
    if (!FGrid || !HasVisibleNumber())
        return;
    TGrid& g = *FGrid;
    const int cs = cellSize, s = g.Layout().PrintSgn;
    const int oldHeight = canvas.FontHeight();
    const TColor oldColour = canvas.Font().Color();
    canvas.SetFontColor(HasColour(g.Look().NumFontColor) ? g.Look().NumFontColor : g.Look().Font.Color());
    canvas.SetFontHeight(std::max(1, cs * g.Look().FSizeRatios.Number / 100));
    if (g.Layout().IsWindow) {
        // On screen the puzzle's number ratio gives unreadable numbers at
        // the usual cell sizes; they get a least height there, never over a
        // third of the cell. Pictures and paper keep the ratio.
        const int least = std::min(kLeastScreenNumberHeight, cs / 3);
        if (-canvas.FontHeight() < least)
            canvas.SetFontHeight(-least);
    }
    canvas.SetBkMode(TRANSPARENT);
    const int bo = g.GetBarOffset();
    const int ny = (bo + (Y() - 1) * cs) * s;
    if (g.ClueSettings().Numbered && !FTopLeftNumber.isEmpty()) {
        canvas.SetTextAlign(TA_LEFT | TA_TOP);
        CellTextOut(canvas, bo + (X() - 1) * cs + cs / 10, ny, FTopLeftNumber);
    }
    if (!FTopRightNumber.isEmpty()) {
        canvas.SetTextAlign(TA_RIGHT | TA_TOP);
        CellTextOut(canvas, X() * cs - cs / 12, ny, FTopRightNumber);
    }
    canvas.SetFontHeight(oldHeight);
    canvas.SetFontColor(oldColour);
    canvas.SetTextAlign(TA_CENTER | TA_TOP);
}

void TSquare::DrawLeftBar(int cellSize, TCanvas& canvas)
{
    if (FGrid)
        SolidFill(canvas, BarSegment(*FGrid, *this, cellSize, false).Rect, FGrid->Look().GridColor);
}

void TSquare::DrawTopBar(int cellSize, TCanvas& canvas)
{
    if (FGrid)
        SolidFill(canvas, BarSegment(*FGrid, *this, cellSize, true).Rect, FGrid->Look().GridColor);
}

void TSquare::DrawBackgroundCircle(TCanvas& canvas, bool smooth)
{
    const TRect r = GdiRect();
    const bool number = HasVisibleNumber();
    // The arc leaves free the corner where a number stands: from 200° to
    // 310° (clockwise from the x axis) for a top-left number, 290° to 310°
    // for a top-right one only.
    const double freeSweep = !number                                             ? 0
        : (FGrid && FGrid->ClueSettings().Numbered && !FTopLeftNumber.isEmpty()) ? 110
                                                                                 : 20;
    if (smooth) {
        canvas.SmoothArc(r, freeSweep == 0 ? 0 : 310, 360 - freeSweep, canvas.PenColor(), 255,
                         std::max(1, canvas.PenWidth()));
        return;
    }
    const TBrushStyle oldStyle = canvas.BrushStyle();
    canvas.SetBrushStyle(bsClear);
    if (freeSweep == 0) {
        canvas.Ellipse(r);
    } else {
        // Radials through the ends of the free corner (a third of the cell
        // from its centre), drawn counterclockwise around the rest.
        const int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
        const int third = std::abs(r.Width()) / 3;
        const int sgn = (r.Bottom >= r.Top) ? 1 : -1; // y axis up: angles mirror
        auto at = [&](double deg) {
            const double a = deg * M_PI / 180.0;
            return TPoint(cx + int(std::lround(std::cos(a) * third)), cy + sgn * int(std::lround(std::sin(a) * third)));
        };
        const TPoint a = at(310 - freeSweep), b = at(310);
        canvas.Arc(r.Left, r.Top, r.Right, r.Bottom, a.X, a.Y, b.X, b.Y);
    }
    canvas.SetBrushStyle(oldStyle);
}

void TSquare::DrawLinkArrow(int cellSize, TArrowMetrics& ops, bool across) const
{
    if (!FGrid)
        return;
    const int a = cellSize, S = FGrid->Layout().PrintSgn, col = X(), row = Y();
    const TArrowStyle& st = FGrid->Look().ArrowStyle;
    auto head = [&](int x, int y, int w, int h) {
        if (across)
            ops.HeadPoints = {TPoint(x, y - w), TPoint(x, y + w), TPoint(x + h, y)};
        else
            ops.HeadPoints = {TPoint(x - w, y), TPoint(x + w, y), TPoint(x, y + h * S)};
        ops.PolygonProc(ops.HeadPoints);
    };
    if (st.Custom && st.ContinuedWords) {
        const int c = std::max(3, a * st.StraightLen / 100);
        const int w = std::max(1, a * st.HeadWidth / 200);
        const int h = std::max(3, a * st.HeadLen / 100);
        const int g = std::max(3, a * st.BendSideOffset / 100);
        if (across) {
            const int x = g + a * (col - 1), y = a * row - g - c;
            ops.MoveToProc(x, S * y);
            ops.LineToProc(x, S * (y + c));
            ops.LineToProc(x + c, S * (y + c));
            head(x + c, S * (y + c), w, h);
        } else {
            const int x = a * col - g - c, y = g + a * (row - 1);
            ops.MoveToProc(x, S * y);
            ops.LineToProc(x + c, S * y);
            ops.LineToProc(x + c, S * (y + c));
            head(x + c, S * (y + c), w, h);
        }
        return;
    }
    // A quarter circle in the corner where the word turns: from the bottom
    // left corner region bending right for across, from the top right one
    // bending down for down; the arc as short chords so that every target
    // draws it alike.
    const int m = std::max(2, a / 8), r = std::max(2, a / 5);
    const int w = std::max(1, a / 14), h = std::max(2, a / 6);
    constexpr int Steps = 6;
    int ex = 0, ey = 0;
    for (int i = 0; i <= Steps; ++i) {
        const double t = M_PI / 2 * i / Steps;
        const int dx = int(std::lround(r * std::sin(t))), dy = int(std::lround(r - r * std::cos(t)));
        int x, y;
        if (across) {
            // Heading down at the start, right at the end.
            const int x0 = a * (col - 1) + m, y0 = a * row - m - r;
            x = x0 + dy;
            y = y0 + dx;
        } else {
            const int x0 = a * col - m - r, y0 = a * (row - 1) + m;
            x = x0 + dx;
            y = y0 + dy;
        }
        if (i == 0)
            ops.MoveToProc(x, S * y);
        else
            ops.LineToProc(x, S * y);
        ex = x;
        ey = y;
    }
    head(ex, S * ey, w, h);
}

void TSquare::DrawFully(int cellSize, TCanvas& canvas)
{
    if (!FGrid || BType == TBlock::PictureVoid)
        return;
    const auto& set = GridDrawSettings();
    TColor colour;
    if (FSelected) {
        colour = (BType == TBlock::Block || BType == TBlock::ClueBlock) ? set.SelColTxt : set.SelCol;
    } else if (!HasColour(BkColor) || (FBackgroundShape != TBackgroundShape::shpNone && WantFormat())
               || !WantFormat()) {
        colour = clSysWindow;
    } else {
        colour = BkColor;
    }
    if (!FSelected && StatusColor() != clNone)
        colour = StatusColor();
    if (!FSelected && m_selectedSelected)
        colour = set.SelectedSelCol;
    SolidFill(canvas, GdiRect(), colour);

    if (BType != TBlock::NonBlock) {
        Draw(cellSize, 0, canvas);
        return;
    }
    canvas.SetBkMode(TRANSPARENT);
    canvas.SetTextAlign(TA_CENTER | TA_TOP);
    const bool shown = HasVisibleNumber() || PuzVisible()
        || (WantFormat() && (FBackgroundShape != TBackgroundShape::shpNone || FBackgroundImage));
    if (FGrid->ViewState().FPuzView && !shown)
        return;
    Draw(cellSize, FGrid->SafeTextHeight(canvas), canvas);
}

void TSquare::DrawSelChar(int cellSize, int letterHeight, bool redraw, const QString& text, TCanvas& canvas)
{
    if (!FGrid)
        return;
    const QString newText = text.isEmpty() ? QString(QChar(BlankLetter)) : text;
    if (newText == m_tempStatus && !redraw)
        return;
    const auto& set = GridDrawSettings();
    const int cs = cellSize, s = FGrid->Layout().PrintSgn;
    if (m_selectedSelected) {
        SolidFill(canvas, GdiRect(), set.SelCol);
        m_selectedSelected = false;
    }
    m_tempStatus = newText;
    if (canvas.ClipRect().IsEmpty())
        return;
    SolidFill(canvas, GdiRect(), FSelected ? set.SelCol : clSysWindow);
    if (m_tempBold != 0)
        canvas.SetFontColor(set.ThemeFillCol);
    if (!IsBlankMark(newText)) {
        const int oldHeight = canvas.FontHeight();
        int lh = letterHeight;
        if (newText.size() > 1 && ShrinkToCell(canvas, newText, cs, 8, 10))
            lh = FGrid->SafeTextHeight(canvas);
        canvas.SetTextAlign(TA_CENTER | TA_TOP);
        canvas.SetBkMode(TRANSPARENT);
        canvas.TextOut((X() - 1) * cs + cs / 2, ((Y() - 1) * cs + (cs - lh) / 2) * s, newText);
        canvas.SetFontHeight(oldHeight);
    }
    if (m_tempBold != 0)
        canvas.SetFontColor(set.SelColTxt);
    DrawNumber(cs, canvas);
    if (FLeftBar)
        DrawLeftBar(cs, canvas);
    if (FTopBar)
        DrawTopBar(cs, canvas);
}

void TSquare::EachVoidBorder(const std::function<void(const TRect&)>& callback) const
{
    if (!FGrid || !IsVoidKind(BType))
        return;
    const TGrid& g = *FGrid;
    const int cs = g.Layout().CellSize, s = g.Layout().PrintSgn, bw = g.Layout().BorderWidth, lw = g.Layout().LineWidth;
    const int lo = lw / 2, hi = (lw + 1) / 2;
    const int x = X(), y = Y();
    const int L = (x - 1) * cs, T = (y - 1) * cs, R = x * cs, B = y * cs;
    auto isVoidAt = [&](int cx, int cy) {
        return IsVoidKind(g.GetSq(cx, cy)->BlockType());
    };
    auto solid = [&](int cx, int cy) {
        return g.IsInGrid(cx, cy) && !isVoidAt(cx, cy);
    };
    auto put = [&](int l, int t, int r, int b) {
        callback(TRect(l, t * s, r, b * s));
    };
    // With hidden lines the strip also covers the line it stands beside, so
    // the outline is as thick as a bar; along the side it then reaches half a
    // line further where the side is not at the grid's edge.
    const int out = g.Look().HideLines ? lw : 0;
    const int extT = g.Look().HideLines && y > 1 ? hi : 0, extB = g.Look().HideLines && y < g.ymax() ? hi : 0;
    const int extL = g.Look().HideLines && x > 1 ? hi : 0, extR = g.Look().HideLines && x < g.xmax() ? hi : 0;
    if (bw <= 0 && out == 0)
        return;
    if (solid(x - 1, y))
        put(L + hi - out, T - extT, L + hi + bw, B + extB);
    if (solid(x + 1, y))
        put(R - lo - bw, T - extT, R - lo + out, B + extB);
    if (solid(x, y - 1))
        put(L - extL, T + hi - out, R + extR, T + hi + bw);
    if (solid(x, y + 1))
        put(L - extL, B - lo - bw, R + extR, B - lo + out);
    const int side = bw + hi;
    auto voidOrEdge = [&](int cx, int cy) {
        return g.IsInGrid(cx, cy) && isVoidAt(cx, cy);
    };
    if (voidOrEdge(x - 1, y) && voidOrEdge(x, y - 1) && solid(x - 1, y - 1))
        put(L, T, L + side, T + side);
    if (voidOrEdge(x + 1, y) && voidOrEdge(x, y - 1) && solid(x + 1, y - 1))
        put(R - side, T, R, T + side);
    if (voidOrEdge(x - 1, y) && voidOrEdge(x, y + 1) && solid(x - 1, y + 1))
        put(L, B - side, L + side, B);
    if (voidOrEdge(x + 1, y) && voidOrEdge(x, y + 1) && solid(x + 1, y + 1))
        put(R - side, B - side, R, B);
}

// ---------------------------------------------------------------- PostScript

void TSquare::DrawPS(int cellSize, TScripter& ps)
{
    if (!FGrid || BType == TBlock::PictureVoid)
        return;
    TGrid& g = *FGrid;
    const int cs = cellSize, s = g.Layout().PrintSgn;
    const TRect r = GdiRect();
    if (BType == TBlock::NonBlock) {
        int x = (X() - 1) * cs + cs / 2;
        if (g.ClueSettings().Numbered && !g.NoSmallLetters())
            x += cs / 12;
        const int y = cs * Y() * s;
        if (WantFormat() && CustomDraw()) {
            if (FBackgroundShape == TBackgroundShape::shpCircle) {
                ps.SetRGB(HasColour(FCircleColor) ? FCircleColor : g.Look().GridColor);
                DrawBackgroundCirclePS(ps);
            } else if (HasColour(BkColor)) {
                ps.SetRGB(BkColor);
                ps.DrawRect(r.Left, r.Top, r.Right, r.Bottom);
            }
        }
        const QString text = LetterText();
        const bool shown = !text.isEmpty() && (!g.ViewState().FPuzView || (PuzVisible() && !FBlankInPuz));
        if (shown) {
            const QString oldFont = ps.FontString;
            if (!ps.IsNotPlainFont && (IsB || IsI))
                ps.FontString = oldFont + (IsB ? QStringLiteral("-Bold") : QString())
                    + (IsI ? (IsB ? QStringLiteral("Italic") : QStringLiteral("-Italic")) : QString());
            ps.SetRGB(HasColour(FColor) ? FColor : g.Look().Font.Color());
            if (ps.FontString != oldFont)
                ps.SetFont(ps.CurFontSize);
            // y is the cell's bottom line; the prologue's "d" raises the
            // baseline so that the letter sits in the middle of the cell
            // (of the part below the number band when numbers are shown).
            ps.CharOut(x, y, PsText(g, text));
            if (ps.FontString != oldFont) {
                ps.FontString = oldFont;
                ps.SetFont(ps.CurFontSize);
            }
        }
    } else if (BType == TBlock::Block) {
        ps.SetRGB((CustomDraw() && WantFormat() && BlockCol != clDefault) ? BlockCol : g.Look().DefBlockCol);
        TRect b = r;
        if (g.Look().ItBlocks) {
            const int inset = cs * g.Look().ItBlockFrac / 100 + g.Layout().LineWidth / 2;
            b = TRect(b.Left + inset, b.Top + inset * s, b.Right - inset, b.Bottom - inset * s);
        }
        ps.DrawRect(b.Left, b.Top, b.Right, b.Bottom);
    } else if (BType == TBlock::Void && HasColour(BkColor)) {
        ps.SetRGB(BkColor);
        ps.DrawRect(r.Left, r.Top, r.Right, r.Bottom);
    }
    if (IsVoidKind(BType) && g.Look().ThickBorder) {
        ps.SetRGB(g.Look().GridColor);
        EachVoidBorder([&](const TRect& v) { ps.DrawRect(v.Left, v.Top, v.Right, v.Bottom); });
    }
    if (FLeftBar)
        DrawLeftBarPS(cs, ps);
    if (FTopBar)
        DrawTopBarPS(cs, ps);
}

void TSquare::DrawNumberPS(int cellSize, TScripter& ps)
{
    if (!FGrid || !HasVisibleNumber())
        return;
    TGrid& g = *FGrid;
    const int cs = cellSize, s = g.Layout().PrintSgn, bo = g.GetBarOffset();
    const int y = (bo + (Y() - 1) * cs + cs / 15) * s;
    if (g.ClueSettings().Numbered && !FTopLeftNumber.isEmpty())
        ps.TextOut(bo + (X() - 1) * cs + cs / 12, y, PsText(g, FTopLeftNumber));
    if (!FTopRightNumber.isEmpty())
        ps.TextOutR(X() * cs - bo - cs / 12, y, PsText(g, FTopRightNumber));
}

void TSquare::DrawLeftBarPS(int cellSize, TScripter& ps)
{
    if (!FGrid)
        return;
    const TRect r = BarSegment(*FGrid, *this, cellSize, false).Rect;
    ps.SetRGB(FGrid->Look().GridColor);
    ps.DrawRect(r.Left, r.Top, r.Right, r.Bottom);
}

void TSquare::DrawTopBarPS(int cellSize, TScripter& ps)
{
    if (!FGrid)
        return;
    const TRect r = BarSegment(*FGrid, *this, cellSize, true).Rect;
    ps.SetRGB(FGrid->Look().GridColor);
    ps.DrawRect(r.Left, r.Top, r.Right, r.Bottom);
}

void TSquare::DrawBackgroundCirclePS(TScripter& ps)
{
    const QRect r = GdiRect().ToQRect();
    if (HasVisibleNumber())
        ps.ArcCorner(r, FGrid && FGrid->ClueSettings().Numbered && !FTopLeftNumber.isEmpty());
    else
        ps.Ellipse(r);
}

// ---------------------------------------------------------------- clue squares

namespace {

bool IsDivider(const QString& line, bool lenient)
{
    if (!lenient)
        return line == QLatin1String("-");
    if (line.isEmpty())
        return false;
    for (QChar c : line)
        if (c != QLatin1Char('-'))
            return false;
    return true;
}

// The lines of a clue's given lines wrapped at blanks to width in the
// canvas's font; a word wider than width is cut between its letters.
QStringList WrapClueLines(const QStringList& given, int width, TCanvas& canvas)
{
    QStringList out;
    for (const QString& line : given) {
        QString current;
        for (QString word : line.split(u' ', Qt::SkipEmptyParts)) {
            const QString joined = current.isEmpty() ? word : current + u' ' + word;
            if (canvas.TextWidth(joined) <= width) {
                current = joined;
                continue;
            }
            if (!current.isEmpty())
                out << current;
            while (word.size() > 1 && canvas.TextWidth(word) > width) {
                qsizetype n = 1;
                while (n < word.size() && canvas.TextWidth(word.left(n + 1)) <= width)
                    ++n;
                out << word.left(n);
                word = word.mid(n);
            }
            current = word;
        }
        out << current;
    }
    return out;
}

// The smallest letters a clue square's text is drawn with: 7 pixels on the
// screen, the same share of the square elsewhere.
int MinClueCharHeight(int cellSize, bool window)
{
    return window ? 7 : std::max(1, cellSize * 7 / 30);
}

// Where a clue square's text goes: the lines of each clue between the
// dividers, the baseline of each clue's first line and the place of the
// divider above it, all measured downward from the page's top (multiplied
// by PrintSgn when drawn). The canvas is left at the font height chosen.
struct TClueTextLayout {
    struct Clue {
        QStringList lines;
        int firstBase = 0;
        int dividerAbove = 0; // for every clue but the first
    };
    std::vector<Clue> clues;
    int lineHeight = 1;
};

TClueTextLayout LayOutClueText(const QStringList& clueLines, int maxLinesSet, bool halfLines, const TRect& n,
                               int topAbs, int cs, const TGrid& g, TCanvas& canvas)
{
    const int H = n.Height();
    int d = 0;
    for (const QString& l : clueLines)
        if (IsDivider(l, false))
            ++d;
    const int half = halfLines ? g.Look().HalfLinePercent : 0;
    const int maxLines = std::max(1, maxLinesSet);
    int h = std::max(1, 100 * H / (maxLines * 100 + half));
    const int W = n.Width() - cs / 100;
    canvas.SetFontHeight(h);
    // The clues between dividers, as given.
    std::vector<QStringList> given(1);
    int givenLines = 0;
    for (const QString& l : clueLines) {
        if (IsDivider(l, false)) {
            given.emplace_back();
        } else {
            given.back() << l;
            ++givenLines;
        }
    }
    // A text too wide for the square is wrapped at its blanks and made
    // smaller until it fits, but never below a readable size: the lines
    // that still do not fit give way to an ellipsis; the clue's own
    // lines stay as they were written.
    const int minChar = MinClueCharHeight(cs, g.Layout().IsWindow);
    std::vector<QStringList> clues;
    auto layOut = [&] {
        clues.clear();
        int count = 0;
        bool narrow = true;
        for (const QStringList& c : given) {
            clues.push_back(WrapClueLines(c, W, canvas));
            count += int(clues.back().size());
            for (const QString& l : clues.back())
                narrow = narrow && canvas.TextWidth(l) <= W;
        }
        return narrow && count <= std::max(givenLines, H / std::max(1, h));
    };
    while (!layOut()) {
        canvas.SetFontHeight(h - 1);
        const TTextMetric smaller = canvas.GetTextMetrics();
        if (h <= 2 || smaller.tmHeight - smaller.tmInternalLeading < minChar) {
            canvas.SetFontHeight(h);
            break;
        }
        --h;
    }
    if (!layOut()) {
        const int share = std::max(1, H / std::max(1, h) / int(clues.size()));
        const QString ellipsis = QString(QChar(0x2026));
        for (QStringList& c : clues) {
            if (c.size() <= share)
                continue;
            c = c.mid(0, share);
            QString last = c.back();
            while (!last.isEmpty() && canvas.TextWidth(last + ellipsis) > W)
                last.chop(1);
            c.back() = last.trimmed() + ellipsis;
        }
    }
    // A clue reaches from the top of its first line's glyphs to the
    // bottom of its last line's, so short words sit as evenly as tall
    // ones; even spacing takes the font's cell for every line instead.
    const TTextMetric tm = canvas.GetTextMetrics();
    auto reach = [&](const QString& line, bool up) {
        if (g.Look().EvenVerticalSpacing)
            return up ? tm.tmAscent : tm.tmDescent;
        int ascent = 0, descent = 0;
        canvas.GlyphExtents(line, ascent, descent);
        return up ? ascent : descent;
    };
    std::vector<int> heights, firstAscents;
    int used = 0;
    for (const auto& c : clues) {
        const int ascent = c.isEmpty() ? 0 : reach(c.front(), true);
        const int ch = c.isEmpty() ? 0 : ascent + reach(c.back(), false) + (int(c.size()) - 1) * h;
        firstAscents.push_back(ascent);
        heights.push_back(ch);
        used += ch;
    }
    const int F = H - used;
    TClueTextLayout out;
    out.lineHeight = h;
    int above = 0;
    for (size_t k = 0; k < clues.size(); ++k) {
        TClueTextLayout::Clue clue;
        clue.dividerAbove = topAbs + F * int(k) / (d + 1) + above;
        clue.firstBase = topAbs + F * (2 * int(k) + 1) / (2 * d + 2) + above + firstAscents[k];
        clue.lines = std::move(clues[k]);
        out.clues.push_back(std::move(clue));
        above += heights[k];
    }
    return out;
}

// The face a PostScript font name stands for, for measuring: the family
// before the style, with its weight and slant.
TFont PsMeasureFont(const QString& fontString)
{
    const QString name = fontString.startsWith(u'/') ? fontString.mid(1) : fontString;
    const QString family = name.section(u'-', 0, 0);
    const QString style = name.section(u'-', 1);
    uint8_t styles = 0;
    if (style.contains(QStringLiteral("Bold")))
        styles |= fsBold;
    if (style.contains(QStringLiteral("Italic")) || style.contains(QStringLiteral("Oblique")))
        styles |= fsItalic;
    return TFont(family.isEmpty() ? QStringLiteral("Helvetica") : family, 10, styles);
}

} // namespace

std::vector<double> TClueSquare::GetLinePositions(bool lenient) const
{
    std::vector<double> out;
    const int maxLines = std::max(1, MaxLines());
    int d = 0, textLines = 0;
    for (const QString& l : AClueLines)
        IsDivider(l, lenient) ? ++d : ++textLines;
    const int u = 2000 / (2 * maxLines + 1); // thousandths
    const int rest = 1000 - textLines * u;
    int above = 0, j = 0;
    for (const QString& l : AClueLines) {
        if (!IsDivider(l, lenient)) {
            ++above;
            continue;
        }
        ++j;
        out.push_back((rest * j / (d + 1) + above * u) / 1000.0);
        if (out.size() == 10)
            break;
    }
    return out;
}

void TClueSquare::Draw(int cellSize, int /*letterHeight*/, TCanvas& canvas)
{
    if (!Grid())
        return;
    TGrid& g = *Grid();
    const auto& set = GridDrawSettings();
    const int cs = cellSize, s = g.Layout().PrintSgn;
    const TRect rect = GdiRect();
    const TColor oldColour = canvas.Font().Color();
    TColor textColour = oldColour;
    bool ownColour = false;
    TColor filled = clNone; // the square's colour, when it has one

    if (Selected()) {
        SolidFill(canvas, rect, set.SelCol);
        textColour = set.SelColTxt;
        ownColour = true;
    } else if (CustomDraw() && WantFormat()) {
        const TGridImage* pic = BackgroundImage();
        if (pic && !pic->IsEmpty()) {
            DrawCellPicture(g, *pic, canvas, rect);
        } else {
            TColor back = BackColor() == clDefault ? g.Look().FDefClueBackCol : BackColor();
            if (back == clNone && g.Layout().IsWindow)
                back = clSysWindow;
            if (back != clNone && back != clDefault) {
                SolidFill(canvas, rect, back);
                filled = back;
            }
        }
        if (ForeColor() != clDefault && ForeColor() != clNone) {
            textColour = ForeColor();
            ownColour = true;
        }
    } else if (HasColour(g.Look().FDefClueBackCol)) {
        SolidFill(canvas, rect, g.Look().FDefClueBackCol);
        filled = g.Look().FDefClueBackCol;
    }
    // The grid's text colour on the setter's square colour: black or white
    // where it would not read.
    if (!ownColour && filled != clNone)
        textColour = ReadableTextOn(textColour, filled);

    // A clue square nobody wrote yet holds the placeholder: the edit view
    // flags it in its own colour; the puzzle and solution views, their
    // printouts and pictures leave the square empty.
    const bool placeholder = !HasWrittenClue();
    const bool editing = g.ViewState().EditView && !g.ViewState().FPuzView && !g.ViewState().SolutionView;
    const bool showText = !(g.ViewState().SolutionView && !g.Look().ClueSquaresInSol)
        && !(g.ViewState().FPuzView && BlankInPuz()) && !(placeholder && !editing);
    if (showText && !AClueLines.isEmpty()) {
        // The placeholder's colour flags the square; where it would not read
        // on the square's colour (as a mark, at 3:1), black or white does.
        if (!ownColour && placeholder)
            textColour = filled != clNone ? ReadableTextOn(set.NewClueSqCol, filled, 3.0) : set.NewClueSqCol;
        const TRect n = rect.Normalized();
        // The layout runs downward from the cell's top; y values are
        // multiplied by PrintSgn when drawn.
        const int topAbs = s > 0 ? n.Top : -n.Bottom;
        const int inset = g.Look().FullLengthClueDividers ? 0 : cs / 7;
        const int oldHeight = canvas.FontHeight();
        const unsigned oldAlign = canvas.TextAlign();
        const TClueTextLayout layout = LayOutClueText(AClueLines, MaxLines(), HalfLines(), n, topAbs, cs, g, canvas);
        canvas.SetFontColor(textColour);
        canvas.SetBkMode(TRANSPARENT);
        canvas.SetTextAlign(TA_CENTER | TA_BASELINE);
        const int cx = (n.Left + n.Right) / 2;
        for (size_t k = 0; k < layout.clues.size(); ++k) {
            const TClueTextLayout::Clue& clue = layout.clues[k];
            if (k > 0) {
                const int dy = clue.dividerAbove;
                canvas.SetPenColor(textColour);
                canvas.SetPenWidth(std::max(1, cs * g.Look().ClueSqDividerWidth / 100));
                canvas.MoveTo(n.Left + inset - 1, dy * s);
                canvas.LineTo(n.Right - inset, dy * s);
                canvas.SetPenWidth(1);
                canvas.SetPenColor(g.Look().GridColor);
            }
            int base = clue.firstBase;
            for (const QString& line : clue.lines) {
                canvas.TextOut(cx, base * s, line);
                base += layout.lineHeight;
            }
        }
        canvas.SetFontHeight(oldHeight);
        canvas.SetTextAlign(oldAlign);
    }
    if (LeftBar())
        DrawLeftBar(cs, canvas);
    if (TopBar())
        DrawTopBar(cs, canvas);
    canvas.SetFontColor(oldColour);
}

void TClueSquare::DrawFully(int cellSize, TCanvas& canvas)
{
    if (!Grid() || Grid()->ViewState().SolutionView)
        return;
    if (!Selected() && !(CustomDraw() && WantFormat()) && !Grid()->Look().MustDrawClueBack) {
        TColor back = BackColor() == clDefault ? Grid()->Look().FDefClueBackCol : BackColor();
        if (!HasColour(back))
            back = clSysWindow;
        SolidFill(canvas, GdiRect(), back);
    }
    Draw(cellSize, 0, canvas);
}

void TClueSquare::DrawPS(int cellSize, TScripter& ps)
{
    if (!Grid())
        return;
    TGrid& g = *Grid();
    const int cs = cellSize, s = g.Layout().PrintSgn;
    const TRect r = GdiRect();
    ps.GSave();
    // The grid's text colour reads on the square's colour as on screen.
    if (CustomDraw() && WantFormat()) {
        const TColor back = BackColor() == clDefault ? g.Look().FDefClueBackCol : BackColor();
        if (HasColour(back) && back != clWhite) {
            ps.SetRGB(back);
            ps.DrawRect(r.Left, r.Top, r.Right, r.Bottom);
        }
        ps.SetRGB(HasColour(ForeColor()) ? ForeColor()
                      : HasColour(back)  ? ReadableTextOn(g.Look().Font.Color(), back)
                                         : g.Look().Font.Color());
    } else {
        if (HasColour(g.Look().FDefClueBackCol)) {
            ps.SetRGB(g.Look().FDefClueBackCol);
            ps.DrawRect(r.Left, r.Top, r.Right, r.Bottom);
        }
        ps.SetRGB(HasColour(g.Look().FDefClueBackCol) ? ReadableTextOn(g.Look().Font.Color(), g.Look().FDefClueBackCol)
                                                      : g.Look().Font.Color());
    }
    const bool editing = g.ViewState().EditView && !g.ViewState().FPuzView && !g.ViewState().SolutionView;
    if (!(g.ViewState().SolutionView && !g.Look().ClueSquaresInSol) && !(g.ViewState().FPuzView && BlankInPuz())
        && !(!HasWrittenClue() && !editing) && !AClueLines.isEmpty()) {
        // Laid out as the grid lays it out, measured with the face the
        // reader sets it in (the lines are still narrowed to the square
        // where the reader's face is wider).
        QImage measure(8, 8, QImage::Format_ARGB32_Premultiplied);
        PainterCanvas canvas(&measure);
        canvas.SetFont(PsMeasureFont(ps.FontString));
        const TRect n = r.Normalized();
        const int topAbs = s > 0 ? n.Top : -n.Bottom;
        const TClueTextLayout layout = LayOutClueText(AClueLines, MaxLines(), HalfLines(), n, topAbs, cs, g, canvas);
        const TTextMetric tm = canvas.GetTextMetrics();
        const int size = std::max(1, tm.tmHeight - tm.tmInternalLeading);
        const int inset = g.Look().FullLengthClueDividers ? 0 : cs / 7;
        const int cx = (n.Left + n.Right) / 2, width = n.Width() - cs / 100;
        for (size_t k = 0; k < layout.clues.size(); ++k) {
            const TClueTextLayout::Clue& clue = layout.clues[k];
            if (k > 0) {
                ps.SetLineWidth(std::max(1, cs * g.Look().ClueSqDividerWidth / 100));
                ps.MoveTo(n.Left + inset, clue.dividerAbove * s);
                ps.LineTo(n.Right - inset, clue.dividerAbove * s);
            }
            int base = clue.firstBase;
            for (const QString& line : clue.lines) {
                ps.UnicodeTextOutC(cx, base * s, width, size, line);
                base += layout.lineHeight;
            }
        }
    }
    ps.GRestore();
    if (LeftBar())
        DrawLeftBarPS(cs, ps);
    if (TopBar())
        DrawTopBarPS(cs, ps);
}

bool TPictureBudget::Admit(const QByteArray& data, qint64 pixels)
{
    if (m_admitted.contains(data))
        return true;
    if (pixels < 0 || pixels > kPixels - m_used)
        return false;
    m_admitted.insert(data);
    m_used += pixels;
    return true;
}

const QImage& TGridImage::ShownCopy(const QSize& size, TPictureBudget* budget) const
{
    if (ImgRect.size() == size && !ImgRect.isNull())
        return m_shown;
    ImgRect = QRect(QPoint(0, 0), size);
    m_shown = QImage();
    if (size.isEmpty())
        return m_shown;
    if (m_filePicture.Kind == TPictureKind::SVG) {
        // Vector pictures are rendered at the size itself.
        // Only the document itself is read: no linked files or addresses.
        m_shown = RenderSvg(m_filePicture.Data, size, true);
        return m_shown;
    }
    if (m_filePicture.Kind == TPictureKind::Metafile) {
        // Played at the size shown: a picture costs the squares it covers.
        TMetafileReport report;
        m_shown = MetafilePlayer::Render(m_filePicture.Data, size, {}, &report);
        m_partial = report.Partial();
        return m_shown;
    }
    bool over = false;
    m_shown = StoredRasterPicture(m_filePicture, size, budget, &over);
    if (over) {
        m_shown = PicturePlaceholder(size);
        m_partial = true;
    }
    return m_shown;
}

namespace {
std::atomic<int> s_picturesInPart{0};
thread_local int s_watchDepth = 0;
} // namespace

void NotePictureDrawnInPart()
{
    s_picturesInPart.fetch_add(1, std::memory_order_relaxed);
}

int PicturesDrawnInPart()
{
    return s_picturesInPart.load(std::memory_order_relaxed);
}

TPartialPictureWatch::TPartialPictureWatch(QString caption)
    : m_caption(std::move(caption))
    , m_before(PicturesDrawnInPart())
    , m_outer(s_watchDepth++ == 0)
{
}

TPartialPictureWatch::~TPartialPictureWatch()
{
    --s_watchDepth;
}

bool TPartialPictureWatch::SawPictureInPart() const
{
    return m_outer && PicturesDrawnInPart() != m_before;
}

void TPartialPictureWatch::Finish()
{
    if (SawPictureInPart()) {
        m_before = PicturesDrawnInPart();
        MsgBox(PictureInPartText(), m_caption, MB_OK | MB_ICONWARNING);
    }
}

} // namespace qlx
