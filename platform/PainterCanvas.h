#pragma once
// TCanvas over a QPainter: the screen back buffer, QImage, QPrinter,
// QPdfWriter, QSvgGenerator, any QPaintDevice.
//
// Geometry is mapped to device pixels by TCanvas and drawn there without
// anti-aliasing, so the pixel rules of TCanvas hold exactly on raster
// targets. The painter's own transformation is left as the caller set it
// (identity for the targets above), so "device pixels" are the painter's
// coordinates. Text is anti-aliased and always upright. The pen modes pmXor
// and pmNot need a raster target (QImage in Format_RGB32 or
// Format_ARGB32_Premultiplied); on other targets they draw like pmCopy.

#include "platform/Canvas.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QPainter>

#include <memory>
#include <optional>
#include <vector>

class QPaintDevice;

namespace qlx {

class PainterCanvas : public TCanvas {
public:
    // Begins its own painter on the device (ended by the destructor). Raises
    // std::runtime_error when the device cannot be painted on (a null image,
    // an image too large to allocate, a printer that failed to start).
    explicit PainterCanvas(QPaintDevice* device);
    // Draws through an active painter that the caller owns; a clip already
    // set on it becomes the canvas's clip rectangle. The painter's state is
    // restored when the canvas goes. Raises when the painter is not active.
    explicit PainterCanvas(QPainter* painter);
    ~PainterCanvas() override;

    QPainter* Painter() const { return m_p; }

    // Fonts realized on a device and the shaped text of every short string
    // drawn with them, kept across canvases for raster targets: a grid
    // draws the same letters and numbers at the same few sizes on every
    // paint. Entries are keyed by everything that changes the glyphs (font,
    // pixel size, stretch, resolution), so a zoom or a font change can never
    // show stale letters. Vector targets (PDF, SVG, printers) always draw
    // real text. Switching it off makes every canvas measure and shape anew.
    static void SetTextCacheEnabled(bool on);
    static bool TextCacheEnabled();
    // Forgets the kept fonts, shaped text and outline pictures of the
    // calling thread.
    static void DropTextCache();

    TTextMetric GetTextMetrics() const override;
    int TextWidth(const QString& text) const override;
    void GlyphExtents(const QString& text, int& ascent, int& descent) const override;
    bool TextInside(int x, int y, const QString& text, const TRect& box) const override;
    int PixelsPerInchX() const override;
    int PixelsPerInchY() const override;
    TRect DeviceBounds() const override;

protected:
    int CellToCharHeight(int cellHeight) const override;
    void ClipChanged() override;

    void DoLine(TPoint from, TPoint to) override;
    void DoPolyline(const std::vector<TPoint>& points) override;
    void DoPolygon(const std::vector<TPoint>& points) override;
    void DoRectangle(const TRect& r) override;
    void DoFillRect(const TRect& r) override;
    void DoFrameRect(const TRect& r) override;
    void DoEllipse(const TRect& r) override;
    void DoArc(const ArcSpec& arc, std::optional<TPoint> lineFrom) override;
    void DoTextOut(int x, int y, const QString& text, const TRect* clip) override;
    void DoStretchDraw(const TRect& r, const QImage& image) override;
    void DoDrawDocument(const TRect& r, const QTextDocument& doc, bool clip) override;
    void DoDrawDocumentLines(const TRect& r, const QTextDocument& doc, int from, int to, double top,
                             double bottom) override;
    void DoSmoothPolygon(const std::vector<TPoint>& points, TColor color, int alpha, double width) override;
    void DoSmoothArc(const TRect& r, double startAngle, double sweepAngle, TColor color, int alpha,
                     double width) override;

private:
    struct ShapedText;
    struct DeviceFont {
        QFont source; // what it was made from, with em, stretch and resolution
        int dpi = 0;
        QFont font;
        std::shared_ptr<QFontMetricsF> metrics;
        double ascent = 0, descent = 0, leading = 0, average = 0, maxWidth = 0;
        double stretch = 1; // horizontal scale for unequal axis scales
        int em = 1; // character height in device pixels
        // Shaped strings, only for fonts kept in the shared cache.
        std::shared_ptr<QHash<QString, ShapedText>> shaped;
        bool Matches(const QFont& src, int emPx, double str, int res) const
        {
            return em == emPx && stretch == str && dpi == res && source == src;
        }
    };
    friend struct TextCacheStore;
    // The current font realized on the device; kept until font or scale change.
    const DeviceFont& MakeDeviceFont() const;
    // The text shaped in the current font, when the shared cache serves this
    // canvas; null otherwise.
    ShapedText* Shaped(const DeviceFont& f, const QString& text) const;
    double Advance(const DeviceFont& f, const QString& text) const;
    // Where TextOut puts the pen (left end of the baseline, device pixels)
    // for text of this width at the logical point with the current
    // alignment.
    QPointF PenFor(const DeviceFont& f, double width, int x, int y) const;
    // Whether the shaped text, drawn with the pen at this device point, can
    // put a pixel into the device area.
    bool CanReach(const DeviceFont& f, ShapedText& shaped, const QPointF& pen, const QRect& area) const;
    // Finds, once, the pixels the shaped text touches with the pen at (0, 0)
    // on a font of this em, by painting it on a probe picture.
    static void FindPainted(int em, ShapedText& shaped);

    // Draws shaped text from a kept picture of it on the colour it lands on,
    // when every pixel it can reach there has that one colour (identity
    // transform, 32-bit raster image); false when it is left to the painter.
    bool DrawKeptText(int em, ShapedText& shaped, const QPointF& pen, const QColor& colour);
    // Draws shaped text whose pixels cross the clip's edge (identity
    // transform, raster image); false when it is left to the painter.
    bool DrawAcrossClip(const ShapedText& shaped, const QPointF& pen, const QRect& clip);
    // Draws a smoothed outline from a kept picture of it (raster targets
    // with whole-pixel placement); false when it is stroked in place.
    bool DrawKeptOutline(const QPolygonF& poly, const QColor& colour, double width);
    // Whether a smoothed outline around this device box, drawn with a pen
    // of this width, cannot put a pixel into the clip.
    bool OutsideClip(const QRectF& box, double width) const;
    int DevicePenWidth() const;
    bool PenDraws() const;
    bool ThinPen() const { return DevicePenWidth() <= 1; }
    QPen MakePen() const;
    QBrush MakeBrush() const;
    // Sets the composition for the pen mode; false when nothing is drawn.
    bool BeginShape();
    void EndShape();
    // A one-pixel line between device points without its end point.
    void ThinLine(QPoint a, QPoint b);
    // Device-pixel fill with the brush (hatches honour the background mode).
    void BrushFill(const QRect& r);
    void SolidFill(const QRect& r, TColor color);

    QPainter* m_p = nullptr;
    std::unique_ptr<QPainter> m_own;
    bool m_raster = false;
    bool m_recorded = false; // a picture that is played back later, scaled
    int m_dpi = 0;
    mutable std::shared_ptr<const DeviceFont> m_fontCache;
    std::vector<quint32> m_kept; // pixels around the clip, kept while text crosses it
    std::vector<quint32> m_groundRow; // one colour, what text's ground is compared with
    bool m_foreignClip = false; // the painter came with a clip of its own
};

} // namespace qlx
