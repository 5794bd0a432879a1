// The clue squares of an arrow-word puzzle in the basic EPS picture, read
// by Ghostscript: as text (each clue's words, in its own letters, inside its
// square and its part of a split square) and as pixels (nothing drawn over
// the neighbouring squares).

#include "grid/Grid.h"
#include "grid/Squares.h"
#include "tests/common/TestSupport.h"
#include "tests/grid/GridFakes.h"

#include <QFile>
#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>

#include <map>

#include <gtest/gtest.h>

namespace qlx {
namespace {

using test::RunTool;

// One character that Ghostscript found: where its baseline runs (points
// from the picture's top-left corner) and the size of its font.
struct Glyph {
    double x0, x1, y, size;
    QString c;
};

std::vector<Glyph> Glyphs(const QString& xml)
{
    static const QRegularExpression span(QStringLiteral("<span bbox=\"[^\"]*\" font=\"[^\"]*\" size=\"([\\d.]+)\">"));
    static const QRegularExpression ch(
        QStringLiteral("<char bbox=\"([-\\d.]+) ([-\\d.]+) ([-\\d.]+) [-\\d.]+\" c=\"([^\"]*)\"/>"));
    std::vector<Glyph> out;
    double size = 0;
    for (const QString& line : xml.split(u'\n')) {
        if (const auto m = span.match(line); m.hasMatch())
            size = m.captured(1).toDouble();
        else if (const auto c = ch.match(line); c.hasMatch())
            out.push_back({c.captured(1).toDouble(), c.captured(3).toDouble(), c.captured(2).toDouble(), size,
                           test::ReaderTextUnescaped(c.captured(4))});
    }
    return out;
}

QString Letters(const QString& s)
{
    QString out;
    for (QChar c : s)
        if (!c.isSpace())
            out += c;
    return out;
}

struct Place {
    int x, y; // the square
    QStringList lines; // its clue lines ("-" parts a split square)
};

class EpsClueSquares : public ::testing::Test {
protected:
    void SetUp() override
    {
        gs = QStandardPaths::findExecutable(QStringLiteral("gs"));
        if (gs.isEmpty())
            GTEST_SKIP() << "Ghostscript (gs) is not installed: EPS not checked";
        dir = test::TempDir();
    }

    // The puzzle: one row of clue squares, each beside an empty square that
    // its text must leave alone, exported as the basic EPS of the puzzle.
    QString Export(const std::vector<Place>& places, int cols)
    {
        grid = std::make_unique<TGrid>(2, cols);
        grid->ClueSettings().Numbered = false;
        for (const Place& p : places)
            grid->MakeClueSquare(grid->GetSq(p.x, p.y))->SetClueLines(p.lines);
        const QString file = dir + QStringLiteral("/clues.eps");
        grid->EPSText(ExpPuzzle, file, QString());
        return file;
    }

    QString gs, dir;
    std::unique_ptr<TGrid> grid;
};

// Every clue's words, in their letters and order, on baselines inside the
// clue's own square (its upper or lower part when split), its letters
// within the square's sides; no text anywhere else.
TEST_F(EpsClueSquares, EachClueIsReadInsideItsSquare)
{
    const QString cyrillic = QStringLiteral("Хищная ночная птица");
    const QString greek = QStringLiteral("Νυχτόβιο αρπακτικό πουλί");
    const std::vector<Place> places = {
        {1, 1, {QStringLiteral("Ave rapaz nocturna")}},
        {3, 1, {cyrillic}},
        {5, 1, {greek}},
        {1, 2, {QStringLiteral("Río"), QStringLiteral("-"), QStringLiteral("Ave rapaz nocturna")}},
        {3, 2, {QStringLiteral("Река"), QStringLiteral("-"), QStringLiteral("Ποταμός")}},
        {5, 2, {QStringLiteral("Ñandú, cigüeña; «águila»")}},
    };
    const int cols = 6;
    const QString eps = Export(places, cols);
    const QString xml = RunTool(gs,
                                {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop", "-sDEVICE=txtwrite",
                                 "-dTextFormat=0", "-sOutputFile=-", eps});
    ASSERT_FALSE(xml.startsWith(u'<' + gs)) << xml.toStdString();
    QFile f(eps);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const auto box = QRegularExpression(QStringLiteral("%%BoundingBox: 20 20 (\\d+) (\\d+)"))
                         .match(QString::fromLatin1(f.readAll()));
    ASSERT_TRUE(box.hasMatch());
    const double cell = (box.captured(1).toDouble() - 20) / cols;
    const std::vector<Glyph> glyphs = Glyphs(xml);
    ASSERT_FALSE(glyphs.empty()) << xml.toStdString();
    // The letters found in each square, in the order drawn.
    std::map<std::pair<int, int>, std::vector<Glyph>> found;
    for (const Glyph& g : glyphs) {
        if (g.c == QLatin1String(" "))
            continue;
        const int x = int((g.x0 + g.x1) / 2 / cell) + 1, y = int(g.y / cell) + 1;
        const double left = (x - 1) * cell, top = (y - 1) * cell;
        SCOPED_TRACE(QStringLiteral("%1 in %2,%3").arg(g.c).arg(x).arg(y).toStdString());
        EXPECT_GE(g.x0, left - 0.5);
        EXPECT_LE(g.x1, left + cell + 0.5);
        // The letters' bodies: above the baseline by most of the size, below
        // it by a little.
        EXPECT_GE(g.y - 0.7 * g.size, top - 0.5);
        EXPECT_LE(g.y + 0.2 * g.size, top + cell + 0.5);
        found[{x, y}].push_back(g);
    }
    EXPECT_EQ(found.size(), places.size());
    for (const Place& p : places) {
        SCOPED_TRACE(p.lines.join(u'|').toStdString());
        const std::vector<Glyph>& in = found[{p.x, p.y}];
        QString text;
        for (const Glyph& g : in)
            text += g.c;
        QStringList clues = p.lines;
        const qsizetype split = clues.indexOf(QStringLiteral("-"));
        clues.removeAll(QStringLiteral("-"));
        EXPECT_EQ(text.toStdString(), Letters(clues.join(u' ')).toStdString());
        if (split < 0 || text != Letters(clues.join(u' ')))
            continue;
        // A split square: the upper clue's letters all end above the top of
        // the lower clue's.
        const size_t upper = size_t(Letters(p.lines.mid(0, split).join(u' ')).size());
        double upperBottom = 0, lowerTop = 1e9;
        for (size_t i = 0; i < in.size(); ++i)
            if (i < upper)
                upperBottom = std::max(upperBottom, in[i].y + 0.2 * in[i].size);
            else
                lowerTop = std::min(lowerTop, in[i].y - 0.7 * in[i].size);
        EXPECT_LT(upperBottom, lowerTop);
    }
}

// The pixels: the empty squares beside the clue squares hold no ink inside
// their lines, and each clue square holds some.
TEST_F(EpsClueSquares, NothingIsDrawnOverTheNeighbours)
{
    const std::vector<Place> places = {
        {1, 1, {QStringLiteral("Ave rapaz nocturna")}},
        {3, 1, {QStringLiteral("Хищная ночная птица")}},
        {5, 1, {QStringLiteral("Νυχτόβιο αρπακτικό πουλί")}},
        {1, 2, {QStringLiteral("Ave rapaz nocturna"), QStringLiteral("-"), QStringLiteral("Pájaro")}},
    };
    const int cols = 6;
    const QString eps = Export(places, cols);
    const QString png = dir + QStringLiteral("/clues.png");
    RunTool(gs,
            {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop", "-sDEVICE=pnggray", "-r288", "-sOutputFile=" + png,
             eps});
    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    const double w = double(image.width()) / cols, h = double(image.height()) / 2;
    auto ink = [&](int x, int y) {
        int dark = 0;
        for (int py = int((y - 1) * h + h / 6); py < int(y * h - h / 6); ++py)
            for (int px = int((x - 1) * w + w / 6); px < int(x * w - w / 6); ++px)
                dark += qGray(image.pixel(px, py)) < 160;
        return dark;
    };
    for (int y = 1; y <= 2; ++y)
        for (int x = 1; x <= cols; ++x) {
            const bool clue
                = std::any_of(places.begin(), places.end(), [&](const Place& p) { return p.x == x && p.y == y; });
            SCOPED_TRACE(QStringLiteral("square %1,%2").arg(x).arg(y).toStdString());
            if (clue)
                EXPECT_GT(ink(x, y), 20);
            else
                EXPECT_EQ(ink(x, y), 0);
        }
}

} // namespace
} // namespace qlx
