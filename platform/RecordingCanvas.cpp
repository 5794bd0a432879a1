/*
 * Turns canvas calls into text lines in one list, so a drawing routine can be checked without a
 * screen or installed fonts. The Do... methods receive the drawing calls and StateChanged the
 * state changes; both append through Add, so the list keeps the order in which they happened. The
 * small helpers above the class fix the spelling of points, rectangles, numbers, colors and quoted
 * text. Logs are compared as text, so a change in a helper changes the expected lines of each
 * command using it.
 */
#include "platform/RecordingCanvas.h"

#include <QTextDocument>

#include <cmath>

namespace qlx {

namespace {

QString Pt(TPoint p)
{
    return QStringLiteral("%1,%2").arg(p.X).arg(p.Y);
}

QString Rc(const TRect& r)
{
    return QStringLiteral("%1,%2,%3,%4").arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom);
}

QString Pts(const std::vector<TPoint>& points)
{
    QStringList parts;
    for (const TPoint& p : points)
        parts << Pt(p);
    return parts.join(QLatin1Char(' '));
}

QString Quoted(const QString& text)
{
    QString s = text;
    s.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    s.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QString Num(double v)
{
    // Six significant digits hide rounding noise: 0.1 + 0.2 is logged as 0.3.
    return QString::number(v, 'g', 6);
}

QString ColorText(TColor c)
{
    // Pads to at least six hex digits, so 65280 gives $00FF00.
    return QStringLiteral("$") + QStringLiteral("%1").arg(c, 6, 16, QLatin1Char('0')).toUpper();
}

} // namespace

RecordingCanvas::RecordingCanvas(int width, int height, int pixelsPerInch)
    : m_width(width)
    , m_height(height)
    , m_ppi(pixelsPerInch > 0 ? pixelsPerInch : 96)
{
}

QStringList RecordingCanvas::TakeLog()
{
    QStringList log;
    // The swap leaves m_log empty, so the next log starts fresh.
    log.swap(m_log);
    return log;
}

QStringList RecordingCanvas::Lines(const QString& command) const
{
    QStringList out;
    // The space after the word keeps "Arc" from also matching "ArcTo" lines.
    for (const QString& line : m_log)
        if (line == command || line.startsWith(command + QLatin1Char(' ')))
            out << line;
    return out;
}

TTextMetric RecordingCanvas::GetTextMetrics() const
{
    // With E = 16 this gives leading 3, height 19, descent 3, ascent 16 and average width 8, all
    // by integer division.
    int e = FontCharHeight();
    TTextMetric tm;
    tm.tmInternalLeading = e / 5;
    tm.tmHeight = e + tm.tmInternalLeading;
    tm.tmDescent = tm.tmHeight / 5;
    tm.tmAscent = tm.tmHeight - tm.tmDescent;
    tm.tmExternalLeading = 0;
    tm.tmAveCharWidth = std::max(1, e / 2);
    tm.tmMaxCharWidth = e;
    return tm;
}

int RecordingCanvas::TextWidth(const QString& text) const
{
    return int(text.size()) * std::max(1, FontCharHeight() / 2);
}

int RecordingCanvas::CellToCharHeight(int cellHeight) const
{
    // Undoes tmHeight = E + E / 5: a cell of 18 gives 15. The result is exact when E is a multiple
    // of 5, and at least 1.
    return std::max(1, cellHeight * 5 / 6);
}

void RecordingCanvas::StateChanged(const QString& line)
{
    Add(line);
}

void RecordingCanvas::DoMoveTo(TPoint p)
{
    Add(QStringLiteral("MoveTo ") + Pt(p));
}

// The start point is not logged.
void RecordingCanvas::DoLine(TPoint, TPoint to)
{
    Add(QStringLiteral("LineTo ") + Pt(to));
}

void RecordingCanvas::DoPolyline(const std::vector<TPoint>& points)
{
    Add(QStringLiteral("Polyline ") + Pts(points));
}

void RecordingCanvas::DoPolygon(const std::vector<TPoint>& points)
{
    Add(QStringLiteral("Polygon ") + Pts(points));
}

void RecordingCanvas::DoRectangle(const TRect& r)
{
    Add(QStringLiteral("Rectangle ") + Rc(r));
}

void RecordingCanvas::DoFillRect(const TRect& r)
{
    Add(QStringLiteral("FillRect ") + Rc(r));
}

void RecordingCanvas::DoFrameRect(const TRect& r)
{
    Add(QStringLiteral("FrameRect ") + Rc(r));
}

void RecordingCanvas::DoEllipse(const TRect& r)
{
    Add(QStringLiteral("Ellipse ") + Rc(r));
}

void RecordingCanvas::DoArc(const ArcSpec& arc, std::optional<TPoint> lineFrom)
{
    // The presence of lineFrom picks the word; its coordinates are not logged.
    Add((lineFrom ? QStringLiteral("ArcTo ") : QStringLiteral("Arc ")) + Rc(arc.box) + QLatin1Char(' ')
        + Pt(arc.radial1) + QLatin1Char(' ') + Pt(arc.radial2));
}

void RecordingCanvas::DoTextOut(int x, int y, const QString& text, const TRect* clip)
{
    if (clip)
        Add(QStringLiteral("TextRect ") + Rc(*clip) + QLatin1Char(' ') + Pt({x, y}) + QLatin1Char(' ') + Quoted(text));
    else
        Add(QStringLiteral("TextOut ") + Pt({x, y}) + QLatin1Char(' ') + Quoted(text));
}

void RecordingCanvas::DoDrawDocument(const TRect& r, const QTextDocument& doc, bool clip)
{
    Add(QStringLiteral("DrawText ") + Rc(r) + QLatin1Char(' ') + Quoted(doc.toPlainText())
        + (clip ? QStringLiteral(" clip") : QString()));
}

void RecordingCanvas::DoDrawDocumentLines(const TRect& r, const QTextDocument& doc, int from, int to, double top,
                                          double bottom)
{
    // The range is half open: the character at position to is not included.
    QString text = doc.toPlainText().mid(from, to - from);
    text.replace(QChar::ParagraphSeparator, u'\n');
    // The text is inserted last, because a later arg call would take a "%1" inside it for a
    // placeholder.
    Add(QStringLiteral("DrawLines %1 %2-%3 %4-%5 %6")
            .arg(Rc(r))
            .arg(from)
            .arg(to)
            .arg(std::lround(top))
            .arg(std::lround(bottom))
            .arg(Quoted(text)));
}

void RecordingCanvas::DoStretchDraw(const TRect& r, const QImage& image)
{
    // Only the image's size is logged, so two images of equal size give the same line.
    Add(QStringLiteral("StretchDraw %1 %2x%3").arg(Rc(r)).arg(image.width()).arg(image.height()));
}

void RecordingCanvas::DoSmoothPolygon(const std::vector<TPoint>& points, TColor color, int alpha, double width)
{
    Add(QStringLiteral("SmoothPolygon %1 %2 %3 %4").arg(ColorText(color)).arg(alpha).arg(Num(width), Pts(points)));
}

void RecordingCanvas::DoSmoothArc(const TRect& r, double startAngle, double sweepAngle, TColor color, int alpha,
                                  double width)
{
    Add(QStringLiteral("SmoothArc %1 %2 %3 %4 %5 %6")
            .arg(Rc(r), Num(startAngle), Num(sweepAngle), ColorText(color))
            .arg(alpha)
            .arg(Num(width)));
}

} // namespace qlx
