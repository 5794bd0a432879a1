// Pictures of the grid: bitmaps at a resolution or a pixel width (with
// supersampled antialiasing), the scalable picture of the clipboard, and the
// clipboard copies of both. Letter and keyword grids are drawn by the
// temporary grids the puzzle makes for them.

#include "gridio/GridRender.h"

#include "base/Hourglass.h"
#include "base/Language.h"
#include "base/OSProcs.h"
#include "grid/Grid.h"
#include "platform/MsgBox.h"
#include "platform/EmfCanvas.h"
#include "platform/PainterCanvas.h"
#include "platform/Registry.h"
#include "platform/WmfCanvas.h"

#include <QBuffer>
#include <QMimeData>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSvgGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace qlx {

QString ExportCaption()
{
    return QStringLiteral("Exportar");
}

QString NoMemoryText()
{
    return QStringLiteral("No hay suficiente memoria para completar la operación a esa resolución.\r\rIntente reducir "
                          "el tamaño de la grilla o resolución, desactive el antialiasing o expórtelo a un archivo.");
}

TRenderScope::TRenderScope(TGrid& g, TExportWhat copy)
    : m_grid(g)
    , m_ratios(g.Look().FSizeRatios)
    , m_fontStyle(g.Look().Font.Style())
    , m_cellSize(g.Layout().CellSize)
    , m_printSgn(g.Layout().PrintSgn)
    , m_aHeight(g.Layout().AHeight)
    , m_puzView(g.ViewState().FPuzView)
    , m_solView(g.ViewState().SolutionView)
    , m_editView(g.ViewState().EditView)
    , m_numbered(g.ClueSettings().Numbered)
    , m_sides(g.Look().NumberedSides)
    , m_label(g.Layout().CopyrightLabelShown)
    , m_window(g.Layout().IsWindow)
    , m_noClip(g.Layout().NoClip)
{
    Puzzle = copy == ExpPuzzle;
    const bool numbers = Puzzle || copy == ExpNumSolution;
    Sides = g.Look().NumberedSides && numbers;
    Copyright = g.Look().CopyrightBelowGrid && !g.Texts().CopyText.isEmpty() && (g.Look().CopyrightSol || Puzzle);
    Cols = g.xmax() + (Sides ? 1 : 0);
    Rows = g.ymax() + (Sides ? 1 : 0);
    SizeHmm = std::max(1, Puzzle ? g.Look().PuzSize : g.Look().SolSize);
    if (g.Look().UseLines)
        g.Look().FSizeRatios.Lines = 1;
    g.Layout().IsWindow = false;
    g.Layout().NoClip = true;
    g.ViewState().FPuzView = Puzzle;
    g.ViewState().SolutionView = copy == ExpSolution || copy == ExpNumSolution;
    g.ViewState().EditView = false;
    g.ClueSettings().Numbered
        = numbers && (g.ClueSettings().Numbering != TNumberingMethod::NoNumbers || g.HasCustomNumbers(false));
    g.Look().NumberedSides = Sides;
    g.Layout().CopyrightLabelShown = Copyright;
    g.Layout().PrintSgn = 1;
}

TRenderScope::~TRenderScope()
{
    TGrid& g = m_grid;
    g.Look().FSizeRatios = m_ratios;
    g.Look().Font.SetStyle(m_fontStyle);
    g.ViewState().FPuzView = m_puzView;
    g.ViewState().SolutionView = m_solView;
    g.ViewState().EditView = m_editView;
    g.ClueSettings().Numbered = m_numbered;
    g.Look().NumberedSides = m_sides;
    g.Layout().CopyrightLabelShown = m_label;
    g.Layout().IsWindow = m_window;
    g.Layout().NoClip = m_noClip;
    g.Layout().PrintSgn = m_printSgn;
    g.SetCellSize(m_cellSize);
    g.Layout().AHeight = m_aHeight;
}

TPictureSource PictureSource(TGrid& g, TExportWhat copy)
{
    TPictureSource s;
    s.grid = &g;
    s.what = copy;
    switch (copy) {
    case ExpLetterGrid:
    case ExpLetterGridSol:
    case ExpLetterGridVert:
    case ExpLetterGridSolVert:
        s.temp = g.GetLetterGrid(copy == ExpLetterGridVert || copy == ExpLetterGridSolVert);
        s.what = (copy == ExpLetterGrid || copy == ExpLetterGridVert) ? ExpPuzzle : ExpNumSolution;
        break;
    case ExpKeyWordGrid:
    case ExpKeyWordgridSol:
        s.temp = g.GetKeyWordGrid();
        s.what = copy == ExpKeyWordGrid ? ExpPuzzle : ExpSolution;
        break;
    default: return s;
    }
    if (!s.temp)
        throw EExportError(QStringLiteral("Formato no disponible para este tipo de rompecabezas"));
    s.temp->Look().UseLines = g.Look().UseLines;
    s.grid = s.temp.get();
    return s;
}

namespace {

// A raster picture, white unless the caller fills every pixel itself, or
// EOutOfResources when it cannot be allocated.
QImage NewPicture(int64_t width, int64_t height, QImage::Format format, bool white = true)
{
    // QImage refuses pictures of 2 GB and more (and sizes beyond int).
    if (width < 1 || height < 1 || width * height * 4 >= (int64_t(1) << 31))
        throw EOutOfResources();
    QImage image;
    try {
        image = QImage(int(width), int(height), format);
    } catch (const std::bad_alloc&) {
        throw EOutOfResources();
    }
    if (image.isNull())
        throw EOutOfResources();
    if (white)
        image.fill(Qt::white);
    return image;
}

// The picture's size in pixels at the grid's current cell size: the cells,
// the lines and border, the label column and row, the copyright line.
QSize PictureSize(const TGrid& g, const TRenderScope& scope)
{
    const int labels = scope.Sides ? g.Layout().CellSize : 0;
    const int copy = scope.Copyright ? g.GetCopyrightBelowSpace(g.Layout().CellSize) : 0;
    return QSize(g.GridPixelWidth() + labels, g.GridPixelHeight() + labels + copy);
}

// Sixteen or four bytes, or sixteen or four sums of bytes: the compiler's vector
// types, so that the reduction below adds many bytes at once.
using TBytes16 = uint8_t __attribute__((vector_size(16)));
using TSums16 = uint16_t __attribute__((vector_size(32)));
using TSums4 = uint16_t __attribute__((vector_size(8)));
using TBytes4 = uint8_t __attribute__((vector_size(4)));

// Reduces F rows of a supersampled band into row y of the 24-bit target:
// every pixel becomes the mean of the F x F block it covers. The band's
// bytes are averaged where they stand, whatever their order in a pixel.
template <int F> void ReduceRow(const QImage& band, int bandY, QImage& out, int y, std::vector<uint16_t>& sums)
{
    static_assert(F == 2 || F == 3);
    // The columns' sums of F rows.
    const size_t n = size_t(out.width()) * F * 4;
    sums.resize(n);
    uint16_t* s = sums.data();
    const uchar* r0 = band.constScanLine(bandY);
    const uchar* r1 = band.constScanLine(bandY + 1);
    const uchar* r2 = band.constScanLine(bandY + F - 1);
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        TBytes16 a, b, c;
        std::memcpy(&a, r0 + i, 16);
        std::memcpy(&b, r1 + i, 16);
        TSums16 t = __builtin_convertvector(a, TSums16) + __builtin_convertvector(b, TSums16);
        if constexpr (F == 3) {
            std::memcpy(&c, r2 + i, 16);
            t += __builtin_convertvector(c, TSums16);
        }
        std::memcpy(s + i, &t, sizeof t);
    }
    for (; i < n; ++i)
        s[i] = uint16_t(r0[i] + r1[i] + (F == 3 ? r2[i] : 0));
    // Then F columns at a time, the mean rounded to the nearest.
    uchar* dst = out.scanLine(y);
    const int width = out.width();
    for (int x = 0; x < width; ++x, s += 4 * F, dst += 3) {
        TSums4 p0, p1, p2;
        std::memcpy(&p0, s, sizeof p0);
        std::memcpy(&p1, s + 4, sizeof p1);
        TSums4 t = p0 + p1;
        if constexpr (F == 3) {
            std::memcpy(&p2, s + 8, sizeof p2);
            t += p2;
        }
        t = (t + uint16_t(F * F / 2)) / uint16_t(F * F);
        const TBytes4 mean = __builtin_convertvector(t, TBytes4);
        QRgb pixel;
        std::memcpy(&pixel, &mean, sizeof pixel);
        dst[0] = uchar(qRed(pixel));
        dst[1] = uchar(qGreen(pixel));
        dst[2] = uchar(qBlue(pixel));
    }
}

// Draws the grid (at its cell size, f times the target's) into out, a
// 24-bit picture, reduced by f. The large picture is drawn in bands that
// are reduced at once, so it never exists whole: some 24 MB instead of
// f * f times the target, and only the squares that reach a band are drawn
// into it.
void DrawReduced(TGrid& g, QImage& out, int f)
{
    // What a square draws beyond its cell (bars, the border), so that
    // squares just outside a band still draw their share of it.
    const int margin = g.Layout().LineWidth + g.Layout().BarWidth + 2 * g.Layout().BorderWidth + 2;
    // Bands of some 24 MB: large enough that few squares are drawn twice
    // (those that straddle two bands), small enough that the memory of one
    // call serves the next.
    const int64_t bandPixels = 6 << 20;
    const int rowsPerBand
        = int(std::clamp<int64_t>(bandPixels / (int64_t(out.width()) * f * f), 1, std::max(1, out.height())));
    QImage band = NewPicture(int64_t(out.width()) * f, int64_t(rowsPerBand) * f + 2 * margin, QImage::Format_RGB32);
    std::vector<uint16_t> sums;
    for (int y = 0; y < out.height(); y += rowsPerBand) {
        const int rows = std::min(rowsPerBand, out.height() - y);
        if (y > 0)
            band.fill(Qt::white);
        {
            PainterCanvas canvas(&band);
            canvas.SetViewportOrg(0, margin - y * f);
            canvas.SetClipRect(canvas.DPtoLP(canvas.DeviceBounds()));
            g.DrawPicture(canvas, TGrid::TDrawTarget::Bitmap);
        }
        for (int r = 0; r < rows; ++r) {
            if (f == 3)
                ReduceRow<3>(band, margin + r * f, out, y + r, sums);
            else
                ReduceRow<2>(band, margin + r * f, out, y + r, sums);
        }
    }
}

} // namespace

int TGrid::PictureCellSize(int cols, int sizeHmm, int Res, int PixSize) const
{
    int a = 0;
    if (PixSize < 1) {
        a = int(std::lround(double(Res) * sizeHmm / 2540.0));
    } else {
        const int b = std::max(1, (PixSize / std::max(1, cols)) * Look().FSizeRatios.Lines / 100);
        a = (PixSize - b) / std::max(1, cols);
    }
    return std::max(1, a);
}

QImage TGrid::GetPicture(TExportWhat ACopy, int PixSize, int Res, bool AntiAlias)
{
    TRenderScope scope(*this, ACopy);
    const int a = PictureCellSize(scope.Cols, scope.SizeHmm, Res, PixSize);
    SetCellSize(a);
    const QSize plain = PictureSize(*this, scope);
    if (!AntiAlias) {
        QImage image = NewPicture(plain.width(), plain.height(), QImage::Format_RGB32);
        PainterCanvas canvas(&image);
        DrawPicture(canvas, TDrawTarget::Bitmap);
        return image;
    }

    // Supersampled: three times the size while it fits well in memory.
    const int64_t cells = int64_t(scope.Rows) * a * int64_t(scope.Cols) * a;
    const int f = uint64_t(cells) * 36 < GetTotalMemory() ? 3 : 2;
    const int big = a * f;
    // Thin letters vanish when scaled down: they are drawn bold.
    if (a < 16 || (ClueSettings().Numbered && a * Look().FSizeRatios.Number / 100 < 10))
        Look().Font.SetStyle(Look().Font.Style() | fsBold);
    SetCellSize(big);
    if (Layout().LineWidth < f) {
        Look().FSizeRatios.Lines = (big + 100 * f - 1) / big;
        SetCellSize(big);
    }
    const QSize large = PictureSize(*this, scope);
    // Without a pixel width the large picture is reduced to the plain one's
    // size (it differs from f times that by the rounding of the line widths,
    // less than one pixel after reduction); with one, to its own size
    // divided by f, and then stretched to the width asked.
    const QSize reduced = PixSize >= 1 ? QSize((large.width() + f - 1) / f, (large.height() + f - 1) / f) : plain;
    // Reduced straight into the 24-bit picture that bitmaps are made of.
    QImage image = NewPicture(reduced.width(), reduced.height(), QImage::Format_RGB888, false);
    DrawReduced(*this, image, f);
    if (PixSize < 1)
        return image;
    const QSize target(PixSize, std::max(1, int(int64_t(PixSize) * large.height() / large.width())));
    if (target == image.size())
        return image;
    QImage scaled = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.isNull())
        throw EOutOfResources();
    return scaled;
}

QImage TGrid::GetBitmap(TExportWhat ACopy, int Res, int PixSize, bool AntiAlias, TColorDepth Depth)
{
    THourglassScope hourglass;
    const bool mono = Depth == TColorDepth::cdMonochrome;
    QImage image;
    try {
        TPictureSource source = PictureSource(*this, ACopy);
        image = source.grid->GetPicture(source.what, PixSize, Res, AntiAlias && !mono);
        if (mono)
            image = image.convertToFormat(QImage::Format_Mono, Qt::MonoOnly | Qt::ThresholdDither | Qt::AvoidDither);
        else
            image = image.convertToFormat(QImage::Format_RGB888);
        if (image.isNull())
            throw EOutOfResources();
    } catch (const EOutOfResources&) {
        // The grid is back in its screen state here: the box repaints it so.
        MsgBox(NoMemoryText(), ExportCaption(), MB_OK | MB_ICONERROR);
        throw EAbort();
    } catch (const std::bad_alloc&) {
        MsgBox(NoMemoryText(), ExportCaption(), MB_OK | MB_ICONERROR);
        throw EAbort();
    }
    if (Depth == TColorDepth::cd16 || Depth == TColorDepth::cd256)
        ReduceColorDepth(image, Depth);
    return image;
}

QByteArray TGrid::GetSvgPicture(TExportWhat ACopy)
{
    TPictureSource source = PictureSource(*this, ACopy);
    TGrid& g = *source.grid;
    TRenderScope scope(g, source.what);
    g.SetCellSize(100);
    const QSize size = PictureSize(g, scope);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    svg.setSize(size);
    svg.setViewBox(QRect(QPoint(0, 0), size));
    // The generator writes its title into the markup as it is given.
    svg.setTitle(Texts().TitleText.toHtmlEscaped());
    svg.setDescription(QStringLiteral("Quorlex"));
    {
        PainterCanvas canvas(&svg);
        g.DrawPicture(canvas, TDrawTarget::Bitmap);
    }
    return bytes;
}

TEmfPicture TGrid::GetMetafilePicture(TExportWhat ACopy)
{
    TRenderScope scope(*this, ACopy);
    const int S = scope.SizeHmm;
    const int a = std::max(1, ScreenPixelsPerInch() * S / 2540);
    const int b = std::max(1, S * Look().FSizeRatios.Lines / 100);
    const int c = Look().ThickBorder ? std::max(2, S * Look().FSizeRatios.Bars / 100) : b;
    TEmfPicture pic;
    pic.SizeHmm = TSize{(2 * c + scope.Cols * S - b) / 100 * 100, (2 * c + scope.Rows * S - b) / 100 * 100};
    // The drawing at 100 units per cell.
    const int e = std::max(1, Look().FSizeRatios.Lines);
    int f = Look().ThickBorder ? std::max(2, Look().FSizeRatios.Bars) : e;
    f = 2 * f - e;
    if (Look().UseLines && a < 50)
        f += 100 / a;
    const int g = scope.Copyright ? GetCopyrightBelowSpace(100) : 0;
    const int X = f + scope.Cols * 100, Y = f + scope.Rows * 100 + g;
    SetCellSize(100);
    EmfCanvas canvas(X, Y, pic.SizeHmm, QStringLiteral("Quorlex"), Texts().TitleText);
    EmfCanvas::THeaderFix fix;
    fix.bounds = TRect(0, 0, X + 1, Y + 1);
    fix.device = TSize{X, Y + 1};
    fix.millimetres = TSize{pic.SizeHmm.cx / 100, pic.SizeHmm.cy / 100};
    canvas.SetHeaderFix(fix);
    canvas.SetMapMode(MM_ANISOTROPIC);
    canvas.SetWindowExt(X, Y);
    canvas.SetViewportExt(X, Y);
    DrawPicture(canvas, TDrawTarget::Bitmap);
    pic.Bytes = canvas.Bytes();
    return pic;
}

TEmfPicture TGrid::GetMetaFile(TExportWhat ACopy)
{
    TPictureSource source = PictureSource(*this, ACopy);
    return source.grid->GetMetafilePicture(source.what);
}

TOldMetaFile TGrid::GetOldMetaFilePicture(TExportWhat ACopy)
{
    TRenderScope scope(*this, ACopy);
    const int S = scope.SizeHmm;
    const int a = std::max(1, int(std::lround(double(ScreenPixelsPerInch()) * S / 2540.0)));
    const int l = std::max(1, Look().FSizeRatios.Lines);
    const int w = Look().ThickBorder ? std::max(2, Look().FSizeRatios.Bars) : l;
    int c = 2 * w - l;
    if (Look().UseLines && a < 50)
        c += 100 / a;
    const int e = scope.Copyright ? GetCopyrightBelowSpace(100) : 0;
    const int X = c + scope.Cols * 100, Y = c + scope.Rows * 100 + e;
    SetCellSize(100);
    WmfCanvas canvas(X, Y);
    canvas.SetMapMode(MM_ANISOTROPIC);
    canvas.SetWindowExt(X, Y);
    DrawPicture(canvas, TDrawTarget::Bitmap);
    TOldMetaFile pic;
    pic.Bits = canvas.Bytes();
    // The extents in hundredths of a millimetre.
    const int o = std::max(1, S * Look().FSizeRatios.Lines / 100);
    const int r = Look().ThickBorder ? std::max(2, S * Look().FSizeRatios.Bars / 100) : o;
    const int copy = scope.Copyright ? GetCopyrightBelowSpace(S) : 0;
    pic.XExt = scope.Cols * S + o / 2 + (o + 1) / 2 + 2 * r - 2 * o;
    pic.YExt = scope.Rows * S + o / 2 + (o + 1) / 2 + 2 * r - 2 * o + copy;
    if (Layout().LineWidth == 1 && a < 50) {
        pic.XExt += S / a;
        pic.YExt += S / a;
    }
    return pic;
}

TOldMetaFile TGrid::GetOldMetaFile(TExportWhat ACopy)
{
    TPictureSource source = PictureSource(*this, ACopy);
    return source.grid->GetOldMetaFilePicture(source.what);
}

bool TGrid::HasEmf() const
{
    if (IsWordSearch() || ClueSqCount() > 0)
        return true;
    for (const auto& image : PasteImages)
        if (image->FilePicture().Kind == TPictureKind::Metafile)
            return true;
    for (const auto& sq : m_squares)
        if (sq->BackgroundImage() && !sq->BackgroundImage()->IsEmpty())
            return true;
    return false;
}

void TGrid::CopyMetafile(QMimeData& clip, TExportWhat ACopy)
{
    clip.setData(QStringLiteral("image/svg+xml"), GetSvgPicture(ACopy));
}

bool TGrid::CopyBitmap(QMimeData& clip, TExportWhat ACopy, int Res, int PixSize, bool AntiAlias, TColorDepth Depth)
{
    THourglassScope hourglass;
    QImage image;
    try {
        image = GetBitmap(ACopy, Res, PixSize, AntiAlias, Depth);
    } catch (const EAbort&) {
        return false; // the memory message was shown
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    // A picture over the clipboard's limit of 16 MB of pixels is refused
    // like one that cannot be allocated.
    if (int64_t(image.sizeInBytes()) > 0xFFFFFF || !image.save(&buffer, "PNG")) {
        MsgBox(NoMemoryText(), ExportCaption(), MB_OK | MB_ICONINFORMATION);
        return false;
    }
    clip.setData(QStringLiteral("image/png"), png);
    return true;
}

} // namespace qlx
