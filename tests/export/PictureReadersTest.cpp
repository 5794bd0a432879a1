// Files of grid pictures read back by real readers: PNG, BMP and JPEG by
// the image readers, EPS by Ghostscript, EMF and placeable WMF by
// LibreOffice, and the RTF document's PDF by LibreOffice and the PDF tools.
// Each picture must show the same cells as the drawing of the grid: blocks,
// letters and empty squares in the same places, its lines where the
// drawing has them, to a pixel at the picture's size, and each letter where
// the drawing sets it in its cell. A test whose reader is not
// installed is skipped and says so.

#include "base/Exceptions.h"
#include "export/Exporter.h"
#include "grid/Grid.h"
#include "gridio/ClueLists.h"
#include "tests/common/TestSupport.h"
#include "tests/grid/GridFakes.h"
#include "tests/gridio/ClueListFixtures.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <functional>

#include <map>

namespace qlx {
namespace {

const std::vector<QString> kRows = {"CAT#.", "A#O..", "RAT#S", ".#...", "DOG.."};

void Fill(TGrid& g)
{
    test::Paint(g, kRows);
    g.UpdateNumbers();
    // The letter font of a new puzzle, which the readers here replace by
    // fonts of other metrics: the letters must still fall where the drawing
    // puts them.
    g.Look().Font = TFont(QStringLiteral("Arial"), 10);
    test::SetClue(g, 1, 1, true, QStringLiteral("Felino doméstico"));
    test::SetClue(g, 1, 1, false, QStringLiteral("Vehículo"));
}

// The part of a picture that holds ink (a reader may put the picture on a
// page).
QImage Inked(const QImage& source)
{
    const QImage img = source.convertToFormat(QImage::Format_RGB32);
    int l = img.width(), t = img.height(), r = -1, b = -1;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 160) {
                l = std::min(l, x);
                t = std::min(t, y);
                r = std::max(r, x);
                b = std::max(b, y);
            }
    return r < 0 ? img : img.copy(l, t, r - l + 1, b - t + 1);
}

// 'B' block, 'L' some ink (a letter), '.' empty: from the middle of each
// cell of a picture whose grid spans its width.
QString Cells(const QImage& source, int cols, int rows)
{
    const QImage img = Inked(source);
    QString out;
    const double a = double(img.width()) / cols, b = double(img.height()) / rows;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < cols; ++x) {
            int dark = 0, all = 0;
            for (int py = int(y * b + b / 4); py < int((y + 1) * b - b / 4); ++py)
                for (int px = int(x * a + a / 4); px < int((x + 1) * a - a / 4); ++px) {
                    ++all;
                    dark += qGray(img.pixel(px, py)) < 128;
                }
            out += dark * 10 > all * 8 ? u'B' : dark * 100 > all * 2 ? u'L' : u'.';
        }
        out += u'/';
    }
    return out;
}

// The centres of the grid's lines across a picture whose grid spans it:
// runs of columns (or rows) that are dark nearly all the way, as lines are
// and letters and blocks are not; a reader may smooth a thin line over two
// rows of grey. In pixels from the inked part's edge.
std::vector<double> LineCentres(const QImage& source, bool columns)
{
    const QImage img = Inked(source);
    const int n = columns ? img.width() : img.height(), len = columns ? img.height() : img.width();
    std::vector<double> centres;
    int runStart = -1;
    for (int i = 0; i <= n; ++i) {
        int dark = 0;
        for (int j = 0; i < n && j < len; ++j)
            dark += qGray(columns ? img.pixel(i, j) : img.pixel(j, i)) < 192;
        const bool line = i < n && dark * 10 >= len * 9;
        if (line && runStart < 0)
            runStart = i;
        if (!line && runStart >= 0) {
            centres.push_back((runStart + i - 1) / 2.0);
            runStart = -1;
        }
    }
    return centres;
}

// The lines of a picture where the drawing puts them, to a pixel: the
// drawing's line centres scaled to the picture's size.
void ExpectLinesMatch(const QImage& picture, const QImage& drawing, const char* what)
{
    for (const bool columns : {true, false}) {
        const std::vector<double> got = LineCentres(picture, columns), want = LineCentres(drawing, columns);
        const QImage a = Inked(picture), b = Inked(drawing);
        const double scale = columns ? double(a.width()) / b.width() : double(a.height()) / b.height();
        ASSERT_EQ(got.size(), want.size()) << what << (columns ? " columns" : " rows");
        for (size_t i = 0; i < got.size(); ++i)
            EXPECT_NEAR(got[i], want[i] * scale, 1.0) << what << (columns ? " column line " : " row line ") << i;
    }
}

// Where the letter of each cell falls: the centre of the ink inside the
// cell, away from its lines, as fractions of the cell (0.5, 0.5 is the
// middle); cells without ink give none. The grid spans the picture.
std::map<int, QPointF> LetterCentres(const QImage& source, int cols, int rows)
{
    const QImage img = Inked(source);
    std::map<int, QPointF> out;
    const double a = double(img.width()) / cols, b = double(img.height()) / rows;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x) {
            // A tenth of the cell on each side holds the lines.
            const int x0 = int(x * a + a / 10), x1 = int((x + 1) * a - a / 10);
            const int y0 = int(y * b + b / 10), y1 = int((y + 1) * b - b / 10);
            int l = x1, t = y1, r = -1, btm = -1, dark = 0;
            for (int py = y0; py < y1; ++py)
                for (int px = x0; px < x1; ++px)
                    if (qGray(img.pixel(px, py)) < 128) {
                        ++dark;
                        l = std::min(l, px);
                        r = std::max(r, px);
                        t = std::min(t, py);
                        btm = std::max(btm, py);
                    }
            // A block fills its cell: no letter to place.
            if (r < 0 || dark * 10 > (x1 - x0) * (y1 - y0) * 8)
                continue;
            out[y * cols + x] = QPointF(((l + r + 1) / 2.0 - x * a) / a, ((t + btm + 1) / 2.0 - y * b) / b);
        }
    return out;
}

// Every letter where the drawing puts it, to a tenth of a cell, and none
// touching the cell's lines.
void ExpectLettersMatch(const QImage& picture, const QImage& drawing, const char* what)
{
    const std::map<int, QPointF> got = LetterCentres(picture, 5, 5), want = LetterCentres(drawing, 5, 5);
    ASSERT_EQ(got.size(), want.size()) << what;
    for (const auto& [cell, centre] : want) {
        ASSERT_TRUE(got.count(cell)) << what << " cell " << cell;
        EXPECT_NEAR(got.at(cell).x(), centre.x(), 0.1) << what << " letter of cell " << cell << " across";
        EXPECT_NEAR(got.at(cell).y(), centre.y(), 0.1) << what << " letter of cell " << cell << " down";
    }
}

// The grid on a page of text: the rows and columns between the first and
// the last long unbroken dark line (the grid's lines; text has none).
QImage GridOnPage(const QImage& source)
{
    const QImage page = source.convertToFormat(QImage::Format_RGB32);
    const int longLine = 60;
    auto longest = [&](int i, bool row, int from, int to) {
        int best = 0, run = 0;
        for (int j = from; j < to; ++j) {
            run = qGray(row ? page.pixel(j, i) : page.pixel(i, j)) < 128 ? run + 1 : 0;
            best = std::max(best, run);
        }
        return best;
    };
    int top = -1, bottom = -1, left = -1, right = -1;
    for (int y = 0; y < page.height(); ++y)
        if (longest(y, true, 0, page.width()) >= longLine) {
            top = top < 0 ? y : top;
            bottom = y;
        }
    if (top < 0)
        return QImage();
    for (int x = 0; x < page.width(); ++x)
        if (longest(x, false, top, bottom + 1) >= longLine) {
            left = left < 0 ? x : left;
            right = x;
        }
    if (left < 0)
        return QImage();
    return page.copy(left, top, right - left + 1, bottom - top + 1);
}

// The program's path or empty; a missing reader skips the test with a note.
QString Reader(const char* name)
{
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

bool RunProgram(const QString& program, const QStringList& args, int seconds = 600)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(seconds * 1000)) {
        p.kill();
        return false;
    }
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool Office(const QString& dir, const QString& to, const QString& file)
{
    return test::OfficeConvert(dir, to, {file});
}

QStringList Options(const char* format, const char* ext, std::initializer_list<const char*> more)
{
    QStringList o{QStringLiteral("format=") + QString::fromUtf8(format),
                  QStringLiteral("filter=x|*.") + QString::fromLatin1(ext), QStringLiteral("Solución=1")};
    for (const char* m : more)
        o << QString::fromLatin1(m);
    return o;
}

class PictureReaders : public ::testing::Test {
protected:
    void SetUp() override
    {
        Fill(g);
        dir = test::TempDir();
        drawing = g.GetBitmap(ExpSolution, 96);
        expected = Cells(drawing, 5, 5);
    }
    QString Export(const QStringList& options, const QString& name)
    {
        TExporter ex(nullptr);
        ex.TheGrid = &g;
        const QString file = dir + u'/' + name;
        ex.ExportFormat(ExportFormatFromName(OptionValue(options, QStringLiteral("format"))), options, file);
        return file;
    }
    TGrid g{5, 5};
    QString dir;
    QImage drawing;
    QString expected;
};

TEST_F(PictureReaders, TheFixtureHasEveryKindOfCell)
{
    EXPECT_EQ(expected, "LLLB./LBL../LLLBL/.B.../LLL../");
    // Both borders and the four lines between the cells, either way.
    EXPECT_EQ(LineCentres(drawing, true).size(), 6u);
    EXPECT_EQ(LineCentres(drawing, false).size(), 6u);
}

TEST_F(PictureReaders, BitmapFilesThroughTheImageReaders)
{
    for (const char* ext : {"png", "bmp", "jpg"}) {
        const QString file = Export(Options("Imagen", ext, {"PicRes=96", "PicColors=3"}), QStringLiteral("g.") + ext);
        const QImage image(file);
        ASSERT_FALSE(image.isNull()) << ext;
        EXPECT_EQ(Cells(image, 5, 5), expected) << ext;
        ExpectLinesMatch(image, drawing, ext);
        ExpectLettersMatch(image, drawing, ext);
    }
    // The resolution fields: 300 dots per inch is 11811 pixels per metre.
    const QString bmp = Export(Options("Imagen", "bmp", {"PicRes=300"}), QStringLiteral("r.bmp"));
    QFile f(bmp);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray b = f.readAll();
    EXPECT_EQ(uint8_t(b[38]) | uint8_t(b[39]) << 8, 11811);
    EXPECT_EQ(uint8_t(b[42]) | uint8_t(b[43]) << 8, 11811);
    const QString jpg = Export(Options("Imagen", "jpg", {"PicRes=96"}), QStringLiteral("r.jpg"));
    QFile j(jpg);
    ASSERT_TRUE(j.open(QIODevice::ReadOnly));
    const QByteArray jb = j.read(40);
    const qsizetype at = jb.indexOf("JFIF");
    ASSERT_GE(at, 0);
    EXPECT_EQ(jb.mid(at + 7, 5), QByteArray("\x01\x00\x60\x00\x60", 5));
}

TEST_F(PictureReaders, EpsThroughGhostscript)
{
    const QString gs = Reader("gs");
    if (gs.isEmpty())
        GTEST_SKIP() << "Ghostscript (gs) is not installed: EPS not checked";
    g.Texts().TitleText = QStringLiteral("Cinco");
    // Basic EPS written here, and general EPS through the converter.
    for (const char* kind : {"EPSBasicPS=1", "EPSAdvancedPS=1"}) {
        const QString eps = Export(Options("EPS", "eps", {kind}), QStringLiteral("g.eps"));
        const QString png = dir + QStringLiteral("/eps.png");
        ASSERT_TRUE(RunProgram(gs,
                               {"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop", "-sDEVICE=png16m", "-r96",
                                "-sOutputFile=" + png, eps}))
            << kind;
        const QImage image(png);
        ASSERT_FALSE(image.isNull()) << kind;
        EXPECT_EQ(Cells(image, 5, 5), expected) << kind;
        ExpectLinesMatch(image, drawing, kind);
        ExpectLettersMatch(image, drawing, kind);
        QFile f(eps);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = f.readAll().split('\n');
        ASSERT_GT(lines.size(), 4);
        EXPECT_TRUE(lines[0].startsWith("%!PS-Adobe-3.0 EPSF-3.0")) << kind;
        EXPECT_TRUE(lines[1].startsWith("%%Title: Cinco")) << kind;
        if (QByteArray(kind) == "EPSAdvancedPS=1") {
            EXPECT_TRUE(lines[2].startsWith("%%Creator: Quorlex 11"));
            EXPECT_TRUE(lines[3].startsWith("%%CreationDate: "));
        }
    }
}

// A basic EPS setting saved on a crossword and applied to a puzzle the
// basic writer cannot draw (a word search, a Greek font) gets the advanced
// writer, which draws it; the basic one wrote it wrong.
TEST_F(PictureReaders, ABasicEpsSettingAppliedWhereItCannotDrawGetsTheAdvancedWriter)
{
    if (Reader("pdftops").isEmpty())
        GTEST_SKIP() << "pdftops is not installed: the advanced EPS writer needs it";
    struct Case {
        const char* name;
        std::function<void(TGrid&)> make;
    };
    for (const Case& c : {Case{"word search",
                               [](TGrid& grid) {
                                   grid.Kind().PuzzleStyle = TPuzzleStyle::pzWordSearch;
                               }},
                          Case{"Greek font", [](TGrid& grid) {
                                   grid.Look().Font.SetCharset(161);
                               }}}) {
        SCOPED_TRACE(c.name);
        TGrid other{5, 5};
        Fill(other);
        c.make(other);
        EXPECT_FALSE(BasicEPSCapable(other, ExpSolution));
        TExporter ex(nullptr);
        ex.TheGrid = &other;
        const QString eps = dir + QStringLiteral("/otra.eps");
        ex.ExportFormat(ExfEPS, Options("EPS", "eps", {"EPSBasicPS=1"}), eps);
        QFile f(eps);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The converter of the advanced writer names itself in the file.
        EXPECT_TRUE(f.readAll().contains("\n%%Invocation: ")) << "not the advanced writer's";
    }
    // The crossword itself keeps the basic writer it asked for.
    EXPECT_TRUE(BasicEPSCapable(g, ExpSolution));
}

TEST_F(PictureReaders, MetafilesThroughLibreOffice)
{
    if (Reader("soffice").isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed: EMF and WMF not checked";
    for (const char* ext : {"emf", "wmf"}) {
        const QString file = Export(Options("Metarchivo", ext, {}), QStringLiteral("m.") + ext);
        ASSERT_TRUE(Office(dir, QStringLiteral("png"), file)) << ext;
        const QImage image(dir + QStringLiteral("/m.png"));
        ASSERT_FALSE(image.isNull()) << ext;
        EXPECT_EQ(Cells(image, 5, 5), expected) << ext;
        ExpectLinesMatch(image, drawing, ext);
        ExpectLettersMatch(image, drawing, ext);
        QFile::remove(dir + QStringLiteral("/m.png"));
    }
}

TEST_F(PictureReaders, RtfDocumentThroughLibreOfficeToPdf)
{
    if (Reader("soffice").isEmpty() || Reader("pdftotext").isEmpty())
        GTEST_SKIP() << "LibreOffice or pdftotext is not installed: the RTF document not checked";
    TRTFOpts o;
    o.LatestFormat = true;
    const QByteArray rtf = g.GetRTFText({ExpSolution, ExpClues}, o);
    const QString file = dir + QStringLiteral("/doc.rtf");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(rtf);
    f.close();
    ASSERT_TRUE(Office(dir, QStringLiteral("pdf"), file));
    QProcess text;
    text.start(Reader("pdftotext"), {dir + QStringLiteral("/doc.pdf"), QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(qlx::test::kPatienceMs));
    const QString out = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("Felino doméstico"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Vehículo")));
    // The picture on the page shows the grid, cell by cell and line by line.
    if (!Reader("pdftoppm").isEmpty()) {
        ASSERT_TRUE(
            RunProgram(Reader("pdftoppm"), {"-r", "96", "-png", "-singlefile", dir + "/doc.pdf", dir + "/page"}));
        const QImage page(dir + QStringLiteral("/page.png"));
        ASSERT_FALSE(page.isNull());
        const QImage grid = GridOnPage(page);
        ASSERT_FALSE(grid.isNull()) << "no grid on the page";
        EXPECT_EQ(Cells(grid, 5, 5), expected);
        ExpectLinesMatch(grid, drawing, "rtf");
        ExpectLettersMatch(grid, drawing, "rtf");
    }
}

// A converter that fails is told as it failed: the export says so in
// Spanish and writes nothing.
TEST_F(PictureReaders, AFailingPostScriptConverterIsToldAsItFailed)
{
    const QString bin = dir + QStringLiteral("/bin");
    ASSERT_TRUE(QDir().mkpath(bin));
    const QByteArray oldPath = qgetenv("PATH");
    qputenv("PATH", bin.toLocal8Bit() + ':' + oldPath);
    const struct {
        const char* script;
        const char* told;
    } cases[] = {
        {"#!/bin/sh\necho 'Unrecoverable error' >&2\nexit 1\n",
         "El conversor de PostScript (gs) terminó con el código de error 1."},
        {"#!/bin/sh\nkill -SEGV $$\n", "El conversor de PostScript (gs) terminó de forma anormal."},
        {"#!/bin/sh\nexit 0\n", "El conversor de PostScript (gs) no escribió la imagen EPS."},
    };
    for (const auto& c : cases) {
        QFile gs(bin + QStringLiteral("/gs"));
        ASSERT_TRUE(gs.open(QIODevice::WriteOnly | QIODevice::Truncate));
        gs.write(c.script);
        gs.close();
        gs.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QString told;
        try {
            Export(Options("EPS", "eps", {"EPSAdvancedPS=1"}), QStringLiteral("f.eps"));
        } catch (const std::exception& e) {
            told = ExceptionText(e);
        }
        EXPECT_EQ(told, QString::fromUtf8(c.told)) << c.script;
        EXPECT_FALSE(QFile::exists(dir + QStringLiteral("/f.eps"))) << c.script;
    }
    qputenv("PATH", oldPath);
}

} // namespace
} // namespace qlx

namespace qlx {
namespace {

// The ink of a picture inside each cell of a grid that fills it, leaving
// out a band along the cell's lines.
std::vector<std::vector<int>> InkByCell(const QImage& source, int cols, int rows)
{
    const QImage img = Inked(source);
    const double w = double(img.width()) / cols, h = double(img.height()) / rows;
    std::vector<std::vector<int>> out(size_t(rows), std::vector<int>(size_t(cols), 0));
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            for (int py = int(y * h + h / 8); py < int((y + 1) * h - h / 8); ++py)
                for (int px = int(x * w + w / 8); px < int((x + 1) * w - w / 8); ++px)
                    out[size_t(y)][size_t(x)] += qGray(img.pixel(px, py)) < 160;
    return out;
}

// The word-search solution's circles in LibreOffice, from both metafiles:
// the circled word's end cells hold the capsule's ink, every other cell
// none (the pen that only moves drew a stray line and a circle of its own
// there, and the arcs of the plain metafile met lines that ended elsewhere).
TEST(WordSearchPictures, LibreOfficeDrawsExactlyTheCircles)
{
    if (Reader("soffice").isEmpty())
        GTEST_SKIP() << "LibreOffice (soffice) is not installed: metafiles not checked";
    TGrid g(5, 5);
    g.Kind().PuzzleStyle = TPuzzleStyle::pzWordSearch;
    auto k = std::make_unique<TKeyWord>();
    k->StartP = {2, 3};
    k->EndP = {4, 3};
    g.KeyWords.push_back(std::move(k));
    const QString dir = test::TempDir();
    for (const char* ext : {"emf", "wmf"}) {
        SCOPED_TRACE(ext);
        TExporter ex(nullptr);
        ex.TheGrid = &g;
        const QString file = dir + QStringLiteral("/w.") + ext;
        ex.ExportFormat(ExportFormatFromName(QStringLiteral("Metarchivo")), Options("Metarchivo", ext, {}), file);
        ASSERT_TRUE(Office(dir, QStringLiteral("png"), file));
        const QImage image(dir + QStringLiteral("/w.png"));
        ASSERT_FALSE(image.isNull());
        const auto ink = InkByCell(image, 5, 5);
        for (int y = 1; y <= 5; ++y)
            for (int x = 1; x <= 5; ++x) {
                SCOPED_TRACE(QStringLiteral("cell %1,%2").arg(x).arg(y).toStdString());
                // The capsule's ends curve through the end cells; its sides
                // run along the middle cell's lines.
                const int found = ink[size_t(y - 1)][size_t(x - 1)];
                if (y == 3 && (x == 2 || x == 4)) {
                    EXPECT_GT(found, 0);
                } else if (!(y == 3 && x == 3)) {
                    EXPECT_EQ(found, 0);
                }
            }
        QFile::remove(dir + QStringLiteral("/w.png"));
    }
}

} // namespace
} // namespace qlx
