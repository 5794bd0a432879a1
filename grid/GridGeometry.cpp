// Cell geometry and zoom: the widths derived from the cell size, the
// rectangle of every square, the screen zoom, the drawing origin and the
// text heights that the drawing code centres letters with.

#include "grid/Grid.h"

#include "platform/PainterCanvas.h"

#include <QImage>

#include <algorithm>

namespace qlx {

namespace {

bool IsVoidKind(const TSquare& sq)
{
    return sq.BlockType() == TBlock::Void || sq.BlockType() == TBlock::PictureVoid;
}

// A small raster target to measure text on, standing in for the main
// window's own canvas (the measurements must not depend on the target).
class TMeasureCanvas {
public:
    TMeasureCanvas()
        : m_image(8, 8, QImage::Format_RGB32)
        , m_canvas(&m_image)
    {
    }
    TCanvas& Canvas() { return m_canvas; }

private:
    QImage m_image;
    PainterCanvas m_canvas;
};

} // namespace

void TGrid::SetCellSize(int size)
{
    size = std::max(size, MinCellSize);
    Layout().CellSize = size;
    Layout().LineWidth = int(int64_t(size) * Look().FSizeRatios.Lines / 100);
    Layout().BarWidth = int(int64_t(size) * Look().FSizeRatios.Bars / 100);
    if (Layout().BarWidth < 2)
        Layout().BarWidth = 2;
    if (Layout().LineWidth <= 0)
        Layout().LineWidth = 1;
    // A line ratio above the bar ratio would make the border thinner than a
    // line: it then adds nothing.
    Layout().BorderWidth = Look().ThickBorder ? std::max(0, Layout().BarWidth - Layout().LineWidth) : 0;

    const int left = (Layout().LineWidth + 1) / 2;
    const int right = Look().UseLines ? Layout().CellSize - 1 : Layout().CellSize - Layout().LineWidth / 2;
    Layout().DrawRect = TRect(left, left * Layout().PrintSgn, right, Layout().PrintSgn * right).ToQRect();

    for (auto& sq : m_squares)
        LayoutSquareRect(*sq);
}

void TGrid::LayoutSquareRect(TSquare& sq)
{
    if (sq.IsReadOnly())
        return;
    const int cs = Layout().CellSize, s = Layout().PrintSgn;
    const int x = sq.X(), y = sq.Y();
    const bool isVoid = IsVoidKind(sq);

    sq.m_size = cs;
    TRect r = TRect::FromQRect(Layout().DrawRect).Translated(cs * (x - 1), s * cs * (y - 1));

    if (sq.TopBar()) {
        r.Top = (cs * (y - 1) + (Layout().BarWidth + 1) / 2) * s;
    } else if (y >= 2 && isVoid && IsVoidKind(*GetSq(x, y - 1))) {
        r.Top = s * cs * (y - 1);
        TSquare* above = GetSq(x, y - 1);
        TRect a = above->GdiRect();
        a.Bottom = r.Top;
        above->SetGdiRect(a);
    } else if (y == 1 && isVoid) {
        r.Top = s * -Layout().BorderWidth;
    }

    if (sq.LeftBar()) {
        r.Left = cs * (x - 1) + (Layout().BarWidth + 1) / 2;
    } else if (x >= 2 && isVoid && IsVoidKind(*GetSq(x - 1, y))) {
        r.Left = cs * (x - 1);
        TSquare* left = GetSq(x - 1, y);
        TRect l = left->GdiRect();
        l.Right = r.Left;
        left->SetGdiRect(l);
    } else if (x == 1 && isVoid) {
        r.Left = -Layout().BorderWidth;
    }

    if (x < m_xmax && GetSq(x + 1, y)->LeftBar())
        r.Right = cs * x - Layout().BarWidth / 2;
    else if (x == m_xmax && isVoid)
        r.Right += Layout().BorderWidth + Layout().LineWidth;

    if (y < m_ymax && GetSq(x, y + 1)->TopBar())
        r.Bottom = (cs * y - Layout().BarWidth / 2) * s;
    else if (y == m_ymax && isVoid)
        r.Bottom += (Layout().BorderWidth + Layout().LineWidth) * s;

    sq.SetGdiRect(r);
}

int TGrid::LetterFontHeight(int cellSize) const
{
    if (ClueSettings().Numbered && !NoSmallLetters())
        return -(4 * Look().FSizeRatios.Letter * cellSize) / 500;
    return -(Look().FSizeRatios.Letter * cellSize) / 100;
}

int TGrid::CopyrightFontHeight(int cellSize, TCanvas& measure) const
{
    int h = std::max(1, cellSize * Look().CopyrightSize / 100);
    measure.SetFont(Look().Font);
    measure.SetFontHeight(-h);
    const int gridWidth = m_xmax * cellSize;
    while (h > 3 && measure.TextWidth(Texts().CopyText) >= gridWidth) {
        --h;
        measure.SetFontHeight(-h);
    }
    return h;
}

void TGrid::SetCellSizeForScreen(int size)
{
    if (m_host && m_host->MakeHiddenMDI())
        return;
    SetCellSize(size);
    // Pictures placed on cells are rescaled where they are drawn, once per
    // zoom (their copies are kept by size): a zoom set by opening a file
    // decodes no picture, damaged or not.
    if (Look().CopyrightBelowGrid && !Texts().CopyText.isEmpty()
        && (Look().CopyrightSol || ViewState().FPuzView || ViewState().EditView)) {
        TMeasureCanvas measure;
        Layout().CopyrightLabelShown = true;
        Layout().CopyrightLabelHeight = CopyrightFontHeight(Layout().CellSize, measure.Canvas());
    } else {
        Layout().CopyrightLabelShown = false;
    }
    if (m_view)
        m_view->ZoomChanged();
}

void TGrid::SetDrawOrigin(TCanvas& canvas) const
{
    canvas.SetViewportOrg(DrawOriginOffset(), DrawOriginOffset());
}

int TGrid::SafeTextHeight(const TCanvas& canvas) const
{
    if (!canvas.IsOldMetaFile())
        return canvas.SafeTextHeight();
    // Old-style metafiles carry no usable metrics: measure the font at a
    // height of 100 on a screen canvas and scale.
    TMeasureCanvas measure;
    TCanvas& m = measure.Canvas();
    m.SetFont(canvas.Font());
    m.SetFontHeight(-100);
    const int v = m.SafeTextHeight();
    return (-v * canvas.FontHeight()) / 100;
}

int TGrid::GetBarOffset() const
{
    if (m_passBarOffset >= 0)
        return m_passBarOffset;
    if (m_barredSqCount > 0)
        for (const auto& sq : m_squares)
            if ((sq->TopBar() || sq->LeftBar()) && sq->HasAClueStart())
                return Layout().BarWidth / 2;
    const int half = Layout().LineWidth / 2;
    return half == 0 ? 1 : half;
}

bool TGrid::AnyThemeClue() const
{
    for (const auto& sq : m_squares)
        for (bool across : {true, false})
            if (const TClue* clue = sq->Clue(across); clue && clue->IsTheme)
                return true;
    return false;
}

int TGrid::GetCopyrightBelowSpace(int cellSize) const
{
    return 4 * cellSize * Look().CopyrightSize / 300 + cellSize * Look().CopyrightSize / 500 + 1;
}

} // namespace qlx
