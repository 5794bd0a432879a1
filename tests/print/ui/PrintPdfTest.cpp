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
    g.ClueSettings().ClueFont = TFont(QStringLiteral("DejaVu Sans"), 10);
    g.ClueSettings().ClueProps.AcrossText = QStringLiteral("Horizontales");
    g.ClueSettings().ClueProps.DownText = QStringLiteral("Verticales");
    for (int i = 0; i < g.xmaxymax(); ++i)
        for (bool across : {true, false})
            if (g.Square(i)->HasClueStartDirec(across))
                g.Square(i)->GetMakeClue(across)->TextClue
                    = QStringLiteral("%1 pista %2").arg(across ? "Horizontal" : "Vertical").arg(i + 1);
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
