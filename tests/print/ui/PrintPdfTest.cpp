// PDF files of printouts, read back by poppler's pdfinfo and pdftotext; the
// printer target on a QPrinter that writes a PDF file.

#include "print/Printout.h"
#include "print/ui/PrinterTarget.h"
#include "grid/Clue.h"
#include "grid/Grid.h"
#include "tests/common/TestSupport.h"
#include "tests/print/PrintFixtures.h"

#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

namespace qlx {
namespace {

using test::RunTool;

int PageCount(const QString& file)
{
    const QRegularExpressionMatch m
        = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(RunTool(QStringLiteral("pdfinfo"), {file}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString PageText(const QString& file, int page)
{
    return RunTool(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                    QString::number(page), file, QStringLiteral("-")});
}

// A 5 x 5 puzzle without blocks: across 1, 6, 7, 8, 9 and down 1 to 5.
void MakeCluedPuzzle(TGrid& g)
{
    test::MakeLetters(g);
    test::WriteClues(g);
}

TEST(PrintPdf, PagesAreA4WithTheirClues)
{
    TGrid g(5, 5);
    MakeCluedPuzzle(g);
    g.Texts().TitleText = QStringLiteral("Prueba");
    test::PrintHost host;
    TPrintout p(&host);
    TPrintOptions o;
    o.PrintPuz = o.Clues = o.PrintSol = o.SolSeparate = true;
    o.PuzAlign = TPuzAlign::prPuzCentre;
    p.Opts = &o;
    const QString file = test::TempDir() + QStringLiteral("/puzzle.pdf");
    p.WritePDF(g, file);

    ASSERT_EQ(PageCount(file), 2);
    const QString info = RunTool(QStringLiteral("pdfinfo"), {file});
    EXPECT_TRUE(info.contains(QStringLiteral("(A4)"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Prueba"))) << info.toStdString();
    const QString first = PageText(file, 1);
    EXPECT_TRUE(first.contains(QStringLiteral("Horizontales"))) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("Horizontal pista 1"))) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("Vertical pista 5"))) << first.toStdString();
    const QString second = PageText(file, 2); // the solution alone
    EXPECT_FALSE(second.contains(QStringLiteral("pista")));
    EXPECT_TRUE(second.contains(QStringLiteral("A"))) << second.toStdString();
}

TEST(PrintPdf, ACentredGridHasItsNumbersMidPage)
{
    TGrid g(5, 5);
    MakeCluedPuzzle(g);
    // Margins of equal width: the printable area is centred on the paper.
    test::PrintHost host;
    host.margins = {2500, 2300, 2300, 2300};
    TPrintout p(&host);
    TPrintOptions o;
    o.PrintPuz = true;
    o.PuzAlign = TPuzAlign::prPuzCentre;
    p.Opts = &o;
    const QString file = test::TempDir() + QStringLiteral("/centred.pdf");
    p.WritePDF(g, file);
    const QString html = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    const QRegularExpression word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"[\\d.]+\" xMax=\"([\\d.]+)\"[^>]*>(\\d+)</word>"));
    double minX = 1e9, maxX = -1e9;
    int numbers = 0;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        minX = std::min(minX, m.captured(1).toDouble());
        maxX = std::max(maxX, m.captured(2).toDouble());
        ++numbers;
    }
    ASSERT_EQ(numbers, 9) << html.toStdString();
    // The numbers sit in the top-left corners of the cells: from the first
    // column's corner to the last column's, 4 of 5 cells of 7 mm apart.
    const double mid = 595.276 / 2, cell = 7.0 * 72 / 25.4;
    EXPECT_NEAR((minX + maxX) / 2 + cell / 2, mid, cell / 2) << minX << " " << maxX;
}

// A puzzle with blocks in every fourth row and column, its clues written.
void MakeBlockedPuzzle(TGrid& g, int words)
{
    g.Look().Font = TFont(QStringLiteral("DejaVu Sans"), 10);
    for (int i = 0; i < g.xmaxymax(); ++i) {
        const int row = i / g.xmax(), col = i % g.xmax();
        g.PutChar(row % 4 == 3 && col % 4 == 3 ? QStringLiteral(" ") : QString(QChar(u'A' + i % 26)), g.Square(i));
    }
    g.GetNewNumbers();
    test::WriteClues(g, words);
}

struct PdfWord {
    int page; // from 1
    double x0, y0, x1, y1; // points from the top left of the paper
};

// The words of the clue lists, as poppler finds them on the pages.
std::vector<PdfWord> ClueWords(const QString& file)
{
    const QString html = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
    static const QRegularExpression word(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    static const QRegularExpression clueWord(QStringLiteral("^(Horizontal|Vertical|pista|palabra)"));
    std::vector<PdfWord> out;
    const QStringList pages = html.split(QStringLiteral("<page "));
    for (qsizetype p = 1; p < pages.size(); ++p)
        for (auto it = word.globalMatch(pages[p]); it.hasNext();) {
            const auto m = it.next();
            if (clueWord.match(m.captured(5)).hasMatch())
                out.push_back({int(p), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                               m.captured(4).toDouble()});
        }
    return out;
}

// The program's own PDF of a puzzle (the printable file beside a web page):
// the clues beside the grid when they fit there, the first page filled
// before a second is begun, and the puzzle's title and author in the
// document's information.
TEST(PrintPdf, TheProgramsPdfPutsTheCluesBesideTheGridAndFillsPageOne)
{
    struct Case {
        const char* name;
        int size, words;
        bool beside; // some clues beside the grid, the rest below it
        bool severalPages;
    };
    const Case cases[] = {
        {"15 x 15, 48 clues", 15, 2, true, false},
        {"9 x 9, 18 clues", 9, 0, false, false},
        {"15 x 15, long clues", 15, 25, true, true},
    };
    constexpr double pt = 72.0 / 2540; // points per hundredth of a millimetre
    const double paperHeight = 29700 * pt, bottom = paperHeight - 2300 * pt;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TGrid g(c.size, c.size);
        MakeBlockedPuzzle(g, c.words);
        g.Texts().TitleText = QStringLiteral("Crucigrama de prueba");
        g.Texts().AuthorText = QStringLiteral("Ana Pérez");
        test::PrintHost host;
        const QString file = test::TempDir() + QStringLiteral("/sheet.pdf");
        g.GetPDFFile(file, &host);

        // Where the grid went, from the same layout on recorded pages.
        TPrintOptions o = g.PDFFileOptions();
        TPrintout recorded(&host);
        recorded.Opts = &o;
        TRecordingTarget target;
        recorded.Print(g, target);
        ASSERT_FALSE(recorded.Placements.empty());
        const TGridPlacement& grid = recorded.Placements.front();
        ASSERT_EQ(grid.Page, 1);
        const double gridLeft = (2400 + grid.Left) * pt,
                     gridBottom = (2500 + grid.Top + grid.Rows * grid.CellSize) * pt;

        const std::vector<PdfWord> words = ClueWords(file);
        ASSERT_GT(words.size(), 30u);
        const int pages = PageCount(file);
        EXPECT_EQ(pages > 1, c.severalPages) << pages;
        int besideGrid = 0;
        double lowest = 0;
        for (const PdfWord& w : words) {
            if (w.page != 1)
                continue;
            lowest = std::max(lowest, w.y1);
            // No clue under the grid's block: beside it or below it.
            if (w.y0 < gridBottom) {
                EXPECT_LE(w.x1, gridLeft + 0.5) << w.x0 << "," << w.y0;
                ++besideGrid;
            }
        }
        if (c.beside) {
            EXPECT_GT(grid.Left, 0) << "the grid at the right, the clues at its left";
            EXPECT_GT(besideGrid, 20);
        } else {
            EXPECT_EQ(besideGrid, 0);
        }
        if (c.severalPages) {
            // Page 1 is full down to its last lines before page 2 starts.
            EXPECT_GT(lowest, bottom - 90) << "lowest clue line of page 1 at " << lowest;
        }
        const QString info = RunTool(QStringLiteral("pdfinfo"), {file});
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+Crucigrama de prueba\\n"))))
            << info.toStdString();
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Author:\\s+Ana Pérez\\n")))) << info.toStdString();
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Producer:\\s+Quorlex 11\\n"))))
            << info.toStdString();
        // The author is named in the document, not printed on the page: the
        // shipped headers hold the title and the page number only.
        EXPECT_FALSE(
            RunTool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")}).contains(QStringLiteral("Pérez")));
    }
}

TEST(PrintPdf, TheOldFileStaysWhenTheRunFailsOrIsCancelled)
{
    TGrid g(5, 5);
    MakeCluedPuzzle(g);
    const QString file = test::TempDir() + QStringLiteral("/keep.pdf");
    auto writeOld = [&] {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    };
    auto content = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    TPrintOptions o;
    o.PrintPuz = o.PrintSol = o.SolSeparate = true;
    {
        writeOld();
        test::PrintHost host;
        host.margins = {20000, 20000, 2400, 2300};
        TPrintout p(&host);
        p.Opts = &o;
        EXPECT_THROW(p.WritePDF(g, file), SimpleMessageException);
        EXPECT_EQ(content(), "old");
    }
    {
        writeOld();
        test::PrintHost host;
        TPrintout p(&host);
        p.Opts = &o;
        host.onProcess = [&] {
            if (!p.Placements.empty())
                p.SetWantCancel(true);
        };
        EXPECT_NO_THROW(p.WritePDF(g, file));
        EXPECT_EQ(content(), "old");
    }
    {
        test::PrintHost host;
        TPrintout p(&host);
        p.Opts = &o;
        EXPECT_THROW(p.WritePDF(g, test::TempDir() + QStringLiteral("/no/such/folder/x.pdf")), SimpleMessageException);
    }
}

TEST(PrintPdf, ThePrinterTargetGivesTheSamePages)
{
    TGrid g(5, 5);
    MakeCluedPuzzle(g);
    TPrintOptions o;
    o.PrintPuz = o.Clues = o.PrintSol = o.SolSeparate = true;
    test::PrintHost host;
    const QString direct = test::TempDir() + QStringLiteral("/direct.pdf");
    {
        TPrintout p(&host);
        p.Opts = &o;
        p.WritePDF(g, direct);
    }
    const QString printed = test::TempDir() + QStringLiteral("/printer.pdf");
    {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageMargins(QMarginsF(0, 0, 0, 0));
        TPrinterTarget target(printer);
        EXPECT_EQ(target.PageSize(), QSize(21000, 29700));
        TPrintout p(&host);
        p.Opts = &o;
        p.Print(g, target);
    }
    ASSERT_EQ(PageCount(printed), PageCount(direct));
    auto words = [](const QString& text) {
        return text.simplified();
    };
    for (int page = 1; page <= PageCount(direct); ++page)
        EXPECT_EQ(words(PageText(printed, page)), words(PageText(direct, page))) << page;
}

} // namespace
} // namespace qlx
