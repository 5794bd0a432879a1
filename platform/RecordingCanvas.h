#pragma once
// A TCanvas that draws nothing and writes every call and every change of
// drawing state as one text line ("MoveTo 1,2", "TextOut 5,5 \"A\"",
// "Brush.Color $00FF00"), so that drawing code is tested by comparing logs.
//
// Coordinates are logged as the caller passed them (logical units). Text
// metrics are fixed proportions of the character height E, independent of
// installed fonts:
//   tmInternalLeading = E / 5, tmHeight = E + E / 5, tmDescent = tmHeight / 5,
//   tmAscent = tmHeight - tmDescent, tmExternalLeading = 0,
//   tmAveCharWidth = max(1, E / 2) (also the width of every character),
//   tmMaxCharWidth = E.
// A state setter that does not change the value writes nothing.

#include "platform/Canvas.h"

#include <QStringList>

namespace qlx {

class RecordingCanvas : public TCanvas {
public:
    explicit RecordingCanvas(int width = 1000, int height = 1000, int pixelsPerInch = 96);

    const QStringList& Log() const { return m_log; }
    QStringList TakeLog();
    void ClearLog() { m_log.clear(); }
    // Lines that begin with the given word ("FillRect", "TextOut", ...).
    QStringList Lines(const QString& command) const;

    TTextMetric GetTextMetrics() const override;
    int TextWidth(const QString& text) const override;
    int PixelsPerInchX() const override { return m_ppi; }
    int PixelsPerInchY() const override { return m_ppi; }
    TRect DeviceBounds() const override { return TRect(0, 0, m_width, m_height); }

protected:
    int CellToCharHeight(int cellHeight) const override;
    void StateChanged(const QString& line) override;
    bool RecordsState() const override { return true; }

    void DoMoveTo(TPoint p) override;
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
    // Logged as "DrawText l,t,r,b "text"" (+ " clip"), the document's plain text.
    void DoDrawDocument(const TRect& r, const QTextDocument& doc, bool clip) override;
    void DoDrawDocumentLines(const TRect& r, const QTextDocument& doc, int from, int to, double top,
                             double bottom) override;
    void DoSmoothPolygon(const std::vector<TPoint>& points, TColor color, int alpha, double width) override;
    void DoSmoothArc(const TRect& r, double startAngle, double sweepAngle, TColor color, int alpha,
                     double width) override;

private:
    void Add(const QString& line) { m_log << line; }

    QStringList m_log;
    int m_width;
    int m_height;
    int m_ppi;
};

} // namespace qlx
