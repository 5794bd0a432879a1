// The metafile writers and the player: golden bytes of a small drawing,
// object slots, 8-bit and UTF-16 text, playback that logs what direct
// drawing logs, pictures drawn into a rectangle, and the player's checks
// against broken and hostile input.

#include "platform/EmfCanvas.h"
#include "platform/MetafilePlayer.h"
#include "platform/PainterCanvas.h"
#include "platform/RecordingCanvas.h"
#include "platform/WmfCanvas.h"
#include "tests/common/TestSupport.h"
#include "tests/platform/HostileMetafiles.h"

#include <QImage>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <climits>
#include <functional>

#include <gtest/gtest.h>

using namespace qlx;

namespace {

QByteArray Hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

TFont TextFont(int charset)
{
    TFont f(QStringLiteral("DejaVu Sans"), 10);
    f.SetCharset(uint8_t(charset));
    return f;
}

// A drawing that uses every record the grid pictures need.
void Drawing(TCanvas& c, bool withArcTo)
{
    c.SetMapMode(MM_ANISOTROPIC);
    c.SetWindowExt(400, 300);
    c.SetViewportExt(400, 300);
    c.SetWindowOrg(-5, -5);
    c.SetPenColor(0x0000FF);
    c.SetPenWidth(3);
    c.MoveTo(10, 10);
    c.LineTo(90, 10);
    c.SetBrushColor(0x00FF00);
    c.Rectangle(20, 20, 60, 50);
    c.FillRect(TRect(100, 10, 150, 40));
    c.SetBrushStyle(bsClear);
    c.Ellipse(200, 20, 260, 80);
    c.Polygon({{10, 100}, {50, 100}, {30, 140}});
    c.Polyline({{60, 100}, {90, 130}, {120, 100}});
    c.Arc(150, 100, 200, 150, 200, 125, 150, 125);
    if (withArcTo)
        c.ArcTo(210, 100, 260, 150, 260, 125, 210, 125);
    c.SetFont(TextFont(0));
    c.SetFontHeight(-30);
    c.SetFontColor(0x800000);
    c.SetBkMode(TRANSPARENT);
    c.SetTextAlign(TA_CENTER | TA_TOP);
    c.TextOut(100, 200, QStringLiteral("Año"));
    c.SetPenMode(pmNop);
    c.LineTo(0, 0);
}

// The ascent of a font at a height in pixels.
int Ascent(const TFont& font, int height)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    PainterCanvas c(&image);
    c.SetFont(font);
    c.SetFontHeight(height);
    return c.GetTextMetrics().tmAscent;
}

// What a metafile holds of a drawing: text aligned on its top is written on
// its baseline, one ascent lower, so that a reader whose font has another
// ascent still sets the letters where the drawing put them.
QStringList OnBaseline(QStringList log, int ascent)
{
    for (QString& l : log) {
        if (l == QStringLiteral("SetTextAlign TA_CENTER|TA_TOP"))
            l = QStringLiteral("SetTextAlign TA_CENTER|TA_BASELINE");
        if (l.startsWith(QStringLiteral("TextOut 100,200 ")))
            l.replace(QStringLiteral("TextOut 100,200 "), QStringLiteral("TextOut 100,%1 ").arg(200 + ascent));
    }
    return log;
}

// And a line under the pen that draws nothing is written as a move.
QStringList NopLinesAsMoves(QStringList log)
{
    bool nop = false;
    for (qsizetype i = 0; i < log.size(); ++i) {
        if (log[i].startsWith(QStringLiteral("Pen.Mode "))) {
            nop = log[i] == QStringLiteral("Pen.Mode pmNop");
            log.removeAt(i--);
        } else if (nop && log[i].startsWith(QStringLiteral("LineTo "))) {
            log[i].replace(0, 6, QStringLiteral("MoveTo"));
        }
    }
    return log;
}

QStringList DrawingLines(const QStringList& log)
{
    static const QStringList words
        = {"MoveTo", "LineTo", "Rectangle", "FillRect",     "Ellipse",      "Polygon",   "Polyline",
           "Arc",    "ArcTo",  "TextOut",   "SetWindowOrg", "SetTextAlign", "SetBkMode", "Pen.Mode"};
    QStringList out;
    for (const QString& l : log)
        if (words.contains(l.section(u' ', 0, 0)))
            out << l;
    return out;
}

} // namespace

TEST(WmfCanvas, GoldenBytesOfALine)
{
    WmfCanvas c(10, 10);
    c.MoveTo(1, 2);
    c.SetPenColor(0x0000FF);
    c.LineTo(3, 4);
    EXPECT_EQ(c.Bytes(),
              Hex("0100 0900 0003 22000000 0100 08000000 0000"
                  "05000000 1402 0200 0100" // move to (1, 2)
                  "08000000 FA02 0000 0100 0000 FF000000" // pen: solid, 1, red
                  "04000000 2D01 0000" // select slot 0
                  "05000000 1302 0400 0300" // line to (3, 4)
                  "03000000 0000"));
}

TEST(EmfCanvas, GoldenBytesOfALine)
{
    EmfCanvas c(10, 10, TSize{500, 300}, QString(), QString());
    c.MoveTo(1, 2);
    c.SetPenColor(0x0000FF);
    c.LineTo(3, 4);
    EXPECT_EQ(c.Bytes(),
              Hex("01000000 6C000000"
                  "01000000 02000000 03000000 04000000" // bounds, inclusive
                  "00000000 00000000 F4010000 2C010000" // frame
                  "20454D46 00000100 C8000000 06000000 0200 0000" // bytes 200, 6 records, 2 handles
                  "00000000 00000000 00000000"
                  "0A000000 0A000000 05000000 03000000"
                  "00000000 00000000 00000000 88130000 B80B0000"
                  "1B000000 10000000 01000000 02000000" // move to
                  "26000000 1C000000 01000000 00000000 01000000 00000000 FF000000"
                  "25000000 0C000000 01000000" // select handle 1
                  "36000000 10000000 03000000 04000000" // line to
                  "0E000000 14000000 00000000 10000000 14000000"));
}

TEST(MetafileCanvas, ObjectsStayForReuseAndTakeTheLowestFreeSlot)
{
    WmfCanvas c(100, 100);
    auto fill = [&](TColor brush) {
        c.SetBrushColor(brush);
        c.FillRect(TRect(0, 0, 5, 5));
    };
    fill(0x0000FF); // brush A in slot 0
    c.SetPenColor(0xFF);
    c.LineTo(5, 5); // pen in slot 1
    fill(0x00FF00); // brush B in slot 2
    fill(0x0000FF); // A again: selected, not made again
    for (TColor color = 1; color <= 7; ++color)
        fill(color); // six more brushes in slots 3 to 8; the seventh replaces B, the one unused longest
    const QByteArray b = c.Bytes();
    // The object records in order: the function and its first parameter.
    QStringList records;
    for (qsizetype at = 18; at + 6 <= b.size();) {
        const uint32_t words = uint8_t(b[at]) | uint8_t(b[at + 1]) << 8;
        const int fn = uint8_t(b[at + 4]) | uint8_t(b[at + 5]) << 8;
        const int first = words > 3 ? (uint8_t(b[at + 6]) | uint8_t(b[at + 7]) << 8) : 0;
        if (fn == 0x012D)
            records << QStringLiteral("select %1").arg(first);
        else if (fn == 0x01F0)
            records << QStringLiteral("delete %1").arg(first);
        else if (fn == 0x02FC || fn == 0x02FA)
            records << QStringLiteral("create");
        at += qsizetype(words) * 2;
    }
    QStringList expected = {"create", "select 0", "create", "select 1", "create", "select 2", "select 0"};
    for (int slot = 3; slot <= 8; ++slot)
        expected << "create" << QStringLiteral("select %1").arg(slot);
    expected << "delete 2"
             << "create"
             << "select 2";
    EXPECT_EQ(records.join(", ").toStdString(), expected.join(", ").toStdString());
    EXPECT_EQ(uint8_t(b[10]), 9) << "one pen and eight brushes at most";
}

TEST(MetafilePlayer, PlaybackLogsWhatDirectDrawingLogs)
{
    for (bool enhanced : {false, true}) {
        RecordingCanvas direct;
        Drawing(direct, enhanced);
        QByteArray bytes;
        if (enhanced) {
            EmfCanvas emf(400, 300, TSize{1000, 800}, QStringLiteral("Quorlex"), QStringLiteral("t"));
            Drawing(emf, true);
            bytes = emf.Bytes();
        } else {
            WmfCanvas wmf(400, 300);
            Drawing(wmf, false);
            bytes = wmf.Bytes();
        }
        RecordingCanvas played;
        ASSERT_TRUE(MetafilePlayer::Play(bytes, played)) << enhanced;
        EXPECT_EQ(
            DrawingLines(played.Log()).join("\n").toStdString(),
            NopLinesAsMoves(OnBaseline(DrawingLines(direct.Log()), Ascent(TextFont(0), -30))).join("\n").toStdString())
            << enhanced;
        // The text came back in the font's height and code page.
        EXPECT_EQ(played.Font().Size(), -30);
        EXPECT_TRUE(played.Log().contains(QStringLiteral("Pen.Width 3")));
        // The text colour is written just before the text that uses it.
        EXPECT_TRUE(played.Log().contains(QStringLiteral("Font.Color $800000")));
    }
}

TEST(WmfCanvas, ArcToIsALineAnArcAndAMove)
{
    WmfCanvas wmf(100, 100);
    wmf.MoveTo(0, 50);
    wmf.ArcTo(0, 0, 100, 100, 100, 50, 0, 50);
    RecordingCanvas played;
    ASSERT_TRUE(MetafilePlayer::Play(wmf.Bytes(), played));
    const QStringList lines = DrawingLines(played.Log());
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0], "MoveTo 0,50");
    EXPECT_TRUE(lines[1].startsWith("LineTo 99,50") || lines[1].startsWith("LineTo 100,50")) << lines[1].toStdString();
    EXPECT_TRUE(lines[2].startsWith("Arc 0,0,100,100")) << lines[2].toStdString();
    EXPECT_TRUE(lines[3].startsWith("MoveTo 0,50")) << lines[3].toStdString();
}

// A pen that draws nothing only moves: the metafile holds the move, never
// the line or arc, which readers that ignore the mix mode would draw (a
// word-search circle's stray line and extra circle).
TEST(MetafileCanvas, APenThatDrawsNothingOnlyMoves)
{
    for (bool enhanced : {false, true}) {
        SCOPED_TRACE(enhanced);
        auto draw = [](TCanvas& c) {
            c.MoveTo(0, 0);
            c.SetPenMode(pmNop);
            c.ArcTo(0, 0, 100, 100, 100, 50, 100, 50);
            c.Arc(0, 0, 100, 100, 100, 50, 0, 50);
            c.LineTo(0, 90);
            c.SetPenMode(pmCopy);
            c.LineTo(50, 90);
        };
        QByteArray bytes;
        if (enhanced) {
            EmfCanvas emf(100, 100, TSize{1000, 1000}, QString(), QString());
            draw(emf);
            bytes = emf.Bytes();
        } else {
            WmfCanvas wmf(100, 100);
            draw(wmf);
            bytes = wmf.Bytes();
        }
        RecordingCanvas played;
        ASSERT_TRUE(MetafilePlayer::Play(bytes, played));
        const QStringList lines
            = DrawingLines(played.Log()).filter(QRegularExpression(QStringLiteral("^(MoveTo|LineTo|Arc)")));
        ASSERT_EQ(lines.size(), 4) << lines.join(u'\n').toStdString();
        EXPECT_EQ(lines[0], "MoveTo 0,0");
        // The arc's end, where it meets the radial to (100, 50).
        EXPECT_TRUE(lines[1].startsWith("MoveTo 99,50") || lines[1].startsWith("MoveTo 100,50"))
            << lines[1].toStdString();
        EXPECT_EQ(lines[2], "MoveTo 0,90");
        EXPECT_TRUE(lines[3].startsWith("LineTo 50,90")) << lines[3].toStdString();
    }
}

TEST(MetafileCanvas, TextInTheFontsCodePageOrUtf16)
{
    const QString text = QStringLiteral("Да");
    WmfCanvas wmf(100, 100);
    wmf.SetFont(TextFont(204));
    wmf.TextOut(1, 1, text);
    const QByteArray w = wmf.Bytes();
    EXPECT_TRUE(w.contains(QByteArray("\xC4\xE0", 2))) << "Windows-1251 bytes";
    EmfCanvas emf(100, 100, TSize{100, 100}, QString(), QString());
    emf.SetFont(TextFont(204));
    emf.TextOut(1, 1, text);
    EXPECT_TRUE(emf.Bytes().contains(QByteArray("\x14\x04\x30\x04", 4))) << "UTF-16";
    // Written on the baseline: one ascent below the top the drawing gave.
    const int ascent = Ascent(TextFont(204), wmf.FontHeight());
    for (const QByteArray& bytes : {w, emf.Bytes()}) {
        RecordingCanvas played;
        MetafilePlayer::Play(bytes, played);
        EXPECT_EQ(played.Lines("TextOut").value(0), QStringLiteral("TextOut 1,%1 \"Да\"").arg(1 + ascent));
        EXPECT_EQ(played.Lines("SetTextAlign").value(0), QStringLiteral("SetTextAlign TA_LEFT|TA_BASELINE"));
    }
}

TEST(MetafilePlayer, RendersIntoAPictureOfItsOwnSize)
{
    WmfCanvas wmf(200, 100);
    wmf.SetMapMode(MM_ANISOTROPIC);
    wmf.SetWindowExt(200, 100);
    wmf.SetBrushColor(0);
    wmf.FillRect(TRect(0, 0, 100, 100)); // left half black
    const QByteArray file = WmfCanvas::PlaceableHeader(200, 100, 96 * 2) + wmf.Bytes();
    TMetafileInfo info;
    ASSERT_TRUE(MetafilePlayer::Inspect(file, info));
    EXPECT_TRUE(info.placeable);
    EXPECT_EQ(info.PixelSize(), QSize(100, 50));
    const QImage image = MetafilePlayer::Render(file);
    ASSERT_EQ(image.size(), QSize(100, 50));
    EXPECT_EQ(qGray(image.pixel(20, 25)), 0);
    EXPECT_EQ(qGray(image.pixel(80, 25)), 255);
}

TEST(MetafilePlayer, RefusesWhatIsNotAMetafileAndOversizedPictures)
{
    RecordingCanvas c;
    EXPECT_FALSE(MetafilePlayer::Play(QByteArray(), c));
    EXPECT_FALSE(MetafilePlayer::Play("GIF89a........................", c));
    // A picture record that claims 100000 x 100000 pixels is skipped.
    WmfCanvas wmf(10, 10);
    wmf.StretchDraw(TRect(0, 0, 10, 10), QImage(2, 2, QImage::Format_RGB32));
    QByteArray bytes = wmf.Bytes();
    const qsizetype dib = bytes.indexOf(QByteArray("\x28\0\0\0\x02\0\0\0", 8));
    ASSERT_GT(dib, 0);
    for (int i = 0; i < 2; ++i) {
        bytes[dib + 4 + 4 * i] = char(0xA0);
        bytes[dib + 5 + 4 * i] = char(0x86);
        bytes[dib + 6 + 4 * i] = char(0x01);
    }
    RecordingCanvas played;
    EXPECT_TRUE(MetafilePlayer::Play(bytes, played));
    EXPECT_TRUE(played.Lines("StretchDraw").isEmpty());
}

TEST(MetafilePlayer, SeededMutationsNeverCrash)
{
    WmfCanvas wmf(400, 300);
    Drawing(wmf, false);
    wmf.StretchDraw(TRect(0, 0, 30, 30), QImage(4, 4, QImage::Format_RGB32));
    EmfCanvas emf(400, 300, TSize{1000, 800}, QStringLiteral("Quorlex"), QStringLiteral("t"));
    Drawing(emf, true);
    emf.StretchDraw(TRect(0, 0, 30, 30), QImage(4, 4, QImage::Format_RGB32));
    QRandomGenerator random(36);
    TMetafileLimits limits;
    limits.maxPixels = 1 << 16;
    limits.maxPenWidth = 50;
    limits.maxFontHeight = 100;
    for (const QByteArray& source : {wmf.Bytes(), emf.Bytes()}) {
        for (int round = 0; round < 200; ++round) {
            QByteArray b = source;
            const int flips = 1 + int(random.bounded(8));
            for (int i = 0; i < flips; ++i) {
                const qsizetype at = random.bounded(int(b.size()));
                b[at] = char(random.bounded(256));
            }
            if (random.bounded(4) == 0)
                b.truncate(random.bounded(int(b.size())));
            RecordingCanvas sink(400, 300);
            MetafilePlayer::Play(b, sink, nullptr, limits);
            // Each record is played at most once: the log stays bounded.
            EXPECT_LE(sink.Log().size(), b.size());
            if (round % 10 == 0) {
                // Onto a real raster as well (fewer rounds: fonts are looked up).
                QImage image(64, 64, QImage::Format_RGB32);
                PainterCanvas painter(&image);
                const TRect fit(0, 0, 64, 64);
                MetafilePlayer::Play(b, painter, &fit, limits);
            }
        }
    }
}

// Pictures that crashed or froze the program: each draws as far as its
// limits allow, onto a raster of its own size, and says it was cut.
TEST(MetafilePlayer, RecordsBeyondTheDeviceLimitsAreSkippedAndReported)
{
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"EMF text 1500 units tall in a one-unit window", test::TinyWindowEmf(test::HugeText)},
        {"WMF text 1500 units tall in a one-unit window", test::TinyWindowWmf(test::HugeText)},
        {"EMF slanted lines millions of pixels long", test::TinyWindowEmf(test::FarLines)},
        {"WMF slanted lines millions of pixels long", test::TinyWindowWmf(test::FarLines)},
        {"EMF pen thousands of pixels wide", test::TinyWindowEmf(test::WidePen)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TMetafileReport report;
        const QImage image = MetafilePlayer::Render(c.bytes, {}, &report);
        ASSERT_FALSE(image.isNull());
        EXPECT_GT(report.skipped, 0);
        EXPECT_TRUE(report.Partial());
    }
}

TEST(MetafilePlayer, DrawingWorkPastTheBudgetStopsThePlayback)
{
    // Forty fills of the whole picture, the last one white; the budget
    // allows four.
    WmfCanvas wmf(100, 100);
    wmf.SetMapMode(MM_ANISOTROPIC);
    wmf.SetWindowExt(100, 100);
    for (int i = 0; i < 40; ++i) {
        wmf.SetBrushColor(i == 39 ? 0xFFFFFF : 0x000000);
        wmf.FillRect(TRect(0, 0, 100, 100));
    }
    const QByteArray file = WmfCanvas::PlaceableHeader(100, 100, 96) + wmf.Bytes();
    TMetafileLimits limits;
    limits.baseWork = 0;
    limits.workPerPixel = 4;
    TMetafileReport report;
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    PainterCanvas canvas(&image);
    const TRect fit(0, 0, 100, 100);
    EXPECT_FALSE(MetafilePlayer::Play(file, canvas, &fit, limits, &report));
    EXPECT_TRUE(report.cut);
    // Drawn as far as it went: black, never the last (white) fill.
    EXPECT_EQ(qGray(image.pixel(50, 50)), 0);

    // The same picture within the default budget plays whole.
    TMetafileReport whole;
    const QImage rendered = MetafilePlayer::Render(file, {}, &whole);
    ASSERT_FALSE(rendered.isNull());
    EXPECT_FALSE(whole.Partial());
    EXPECT_EQ(qGray(rendered.pixel(rendered.width() / 2, rendered.height() / 2)), 255);
}

TEST(Canvas, ExtremeMappingsStayWithinTheCoordinateRange)
{
    RecordingCanvas c(400, 300);
    // One to one, with an origin far out: the sum leaves int.
    c.SetWindowOrg(INT_MIN, INT_MIN);
    const TPoint p = c.LPtoDP(TPoint(INT_MAX, 0));
    EXPECT_GT(p.X, 0);
    EXPECT_GT(p.Y, 0);
    // A scale of a million: a double far beyond int.
    c.SetWindowOrg(0, 0);
    c.SetMapMode(MM_ANISOTROPIC);
    c.SetWindowExt(1, 1);
    c.SetViewportExt(1000000, -1000000);
    const TPoint q = c.LPtoDP(TPoint(100000, 100000));
    EXPECT_GT(q.X, 0);
    EXPECT_LT(q.Y, 0);
    const TRect r = c.LPtoDP(TRect(-100000, -100000, 100000, 100000));
    EXPECT_GT(r.Width(), 0);
    EXPECT_GT(r.Height(), 0);
}

// What the fuzz target of the player found, kept beside its seeds: text
// whose mapping stretches it three thousand times wider than tall (the
// toolkit's glyph loader read a null pointer), drawn with its own mapping
// and into a rectangle.
TEST(MetafilePlayer, FuzzFindingsPlayToTheirEnd)
{
    for (const char* name : {"finding-stretched-text"}) {
        SCOPED_TRACE(name);
        QFile f(test::DataFile(QStringLiteral("../fuzz/corpus/Metafile/") + QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QImage image(160, 120, QImage::Format_RGB32);
        image.fill(Qt::white);
        PainterCanvas canvas(&image);
        TMetafileReport report;
        MetafilePlayer::Play(bytes, canvas, nullptr, {}, &report);
        EXPECT_GT(report.skipped, 0);
        const TRect fit(10, 10, 150, 110);
        MetafilePlayer::Play(bytes, canvas, &fit);
        MetafilePlayer::Render(bytes);
    }
}
