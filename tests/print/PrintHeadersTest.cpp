// Page headers on the recording target and the default headers' file.

#include "print/Printout.h"
#include "grid/Grid.h"
#include "tests/print/PrintFixtures.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace qlx {
namespace {

using test::PrintHost;

// Prints small grids onto a recording target and reads the page headers back from its log of
// drawing calls. HeaderRun keeps options, host, target and printout together: a test fills the
// options and the host's default headers, may swap the target, and then calls Print. Drawn turns
// the DrawText lines of one page into rectangles with text, on which the checks of wording, order
// and position rest. The last test leaves printing aside and checks the bytes of the default
// headers' file and what a damaged one reads as.
class HeaderHost : public PrintHost {
public:
    QStringList DefaultHeaders() const override { return defaults; }
    QStringList defaults;
};

// A drawn document: its rectangle in twips below the top of the page's
// printable area, and its text.
struct TDrawn {
    int left, top, right, bottom;
    QString text;
};

// The text documents drawn on a page (the log holds y-up rectangles).
std::vector<TDrawn> Drawn(const TRecordingTarget& t, int page)
{
    // The greedy (.*) runs to the last quote on the line, so quotes within the text stay part of
    // it. There is no end anchor because more may follow the text, such as the " clip" that the
    // clipping test looks for.
    static const QRegularExpression re(QStringLiteral("^DrawText (-?\\d+),(-?\\d+),(-?\\d+),(-?\\d+) \"(.*)\""));
    std::vector<TDrawn> out;
    for (const QString& line : t.Page(page)) {
        const QRegularExpressionMatch m = re.match(line);
        if (m.hasMatch()) {
            // Negating turns y-up values into distances down the page: -500 and -800 become 500
            // and 800. The min and max below then keep top at or above bottom whichever edge was
            // logged first.
            const int y1 = -m.captured(2).toInt(), y2 = -m.captured(4).toInt();
            out.push_back(
                {m.captured(1).toInt(), std::min(y1, y2), m.captured(3).toInt(), std::max(y1, y2), m.captured(5)});
        }
    }
    return out;
}

QStringList DrawnTexts(const TRecordingTarget& t, int page)
{
    QStringList l;
    for (const TDrawn& d : Drawn(t, page))
        l << d.text;
    return l;
}

QString Rtf(const QString& text)
{
    // The text goes in unescaped, so an RTF command in it works as a command; the clipping test
    // uses this for its \par. Field codes such as %T arrive through the argument, which arg does
    // not scan again.
    return QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil DejaVu Sans;}}\\pard\\f0\\fs22 %1\\par}")
        .arg(text);
}

struct HeaderRun {
    TPrintOptions o;
    HeaderHost host;
    std::unique_ptr<TRecordingTarget> target = std::make_unique<TRecordingTarget>();
    // Declared last and so destroyed first, while the options and the host it points to still
    // exist.
    std::unique_ptr<TPrintout> p;

    HeaderRun()
    {
        o.PrintPuz = true;
        o.WantPrintHeaders = true;
    }
    void Print(TGrid& g)
    {
        p = std::make_unique<TPrintout>(&host);
        p->Opts = &o;
        p->Print(g, *target);
    }
};

TEST(PrintHeaders, SourcesSetsAndFields)
{
    const QStringList three{Rtf("Izq %T"), Rtf("Der %a"), Rtf("Principal %G %Q 100%")};
    // Entries 0 to 2 are set A as left, right and main part; entries 3 to 5 are set B in the same
    // order.
    const QStringList six = three + QStringList{Rtf("IzqB"), Rtf("DerB"), Rtf("PrincipalB %g")};
    struct Case {
        const char* name;
        QStringList puzzle, defaults;
        THeadOpt choice;
        int copies;
        std::vector<QStringList> pages; // header texts per page
    };
    // %T, %a and %G turn into title, author and page number, while %Q and the lone percent sign
    // stay as typed.
    const QStringList a1{"Izq Título", "Der Autora", "Principal 1 %Q 100%"};
    const QStringList a2{"Izq Título", "Der Autora", "Principal 2 %Q 100%"};
    const QStringList b2{"IzqB", "DerB", "PrincipalB 2"};
    // The host's defaults serve when the puzzle has no headers. With three entries, A then B has
    // no second set to change to, so page 2 repeats the first set with its number moved on to 2.
    const std::vector<Case> cases = {
        {"defaults", {}, three, THeadOpt::HeadA, 1, {a1}},
        {"three entries serve as B", three, {}, THeadOpt::HeadB, 1, {a1}},
        {"six, B", six, {}, THeadOpt::HeadB, 1, {{"IzqB", "DerB", "PrincipalB 1"}}},
        {"six, A then B", six, {}, THeadOpt::HeadAthenB, 1, {a1, b2}},
        {"A then B restarts per copy", six, {}, THeadOpt::HeadAthenB, 2, {a1, b2, a1, b2}},
        {"three, A then B", three, {}, THeadOpt::HeadAthenB, 1, {a1, a2}},
    };
    for (const Case& c : cases) {
        TGrid g(5, 5);
        test::MakeLetters(g);
        g.Texts().TitleText = QStringLiteral("Título");
        g.Texts().AuthorText = QStringLiteral("Autora");
        g.Look().PuzSize = g.Look().SolSize = 1500;
        g.Texts().Headers = c.puzzle;
        HeaderRun r;
        r.host.defaults = c.defaults;
        r.o.HeaderB = uint8_t(c.choice);
        // The second page of a copy is the solution, put there by SeparatePages, so a case that
        // expects more than one page has to print it.
        r.o.PrintSol = c.pages.size() > 1;
        r.o.SeparatePages = true;
        r.o.HeadersEachPage = true;
        r.o.CopyNum = c.copies;
        // This target makes no copies itself, so the printout runs through the pages again: two
        // copies of two pages log four.
        r.target = std::make_unique<TRecordingTarget>(QSize(21000, 29700), false);
        r.Print(g);
        ASSERT_EQ(r.target->PageCount(), int(c.pages.size())) << c.name;
        for (size_t i = 0; i < c.pages.size(); ++i)
            EXPECT_EQ(DrawnTexts(*r.target, int(i)), c.pages[i]) << c.name << " page " << i + 1;
    }
}

TEST(PrintHeaders, ShippedDefaultsPrintTitleAndPageNumber)
{
    TGrid g(5, 5);
    test::MakeLetters(g);
    g.Texts().TitleText = QStringLiteral("Mi crucigrama");
    g.Look().PuzSize = g.Look().SolSize = 1500;
    HeaderRun r;
    r.host.defaults = ShippedDefaultHeaders();
    r.o.PrintSol = true;
    r.o.SeparatePages = true;
    r.o.HeadersEachPage = true;
    r.target = std::make_unique<TRecordingTarget>(QSize(21000, 29700), false);
    r.Print(g);
    ASSERT_EQ(r.target->PageCount(), 2);
    for (int page = 0; page < 2; ++page) {
        const std::vector<TDrawn> drawn = Drawn(*r.target, page);
        ASSERT_EQ(drawn.size(), 2u) << "page " << page + 1;
        EXPECT_EQ(drawn[0].text, QStringLiteral("Mi crucigrama"));
        EXPECT_EQ(drawn[1].text, QStringLiteral("Página %1").arg(page + 1));
        // Title on the left half, page number on the right.
        EXPECT_LT(drawn[0].left, drawn[1].left);
    }
    // The shipped settings file holds exactly these headers.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("settings.bin"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(ShippedSettingsFileBytes());
    // Closed before the read, so that buffered bytes are in the file.
    f.close();
    EXPECT_EQ(ReadDefaultHeaders(file), ShippedDefaultHeaders());
}

TEST(PrintHeaders, BandGeometry)
{
    TGrid g(5, 5);
    test::MakeLetters(g);
    g.Texts().Headers = {Rtf("Izquierda"), Rtf("Derecha"), Rtf("Principal")};
    HeaderRun r;
    r.Print(g);
    const std::vector<TDrawn> d = Drawn(*r.target, 0);
    ASSERT_EQ(d.size(), 3u);
    const TPrintout& p = *r.p;
    // Left and right side by side with a tenth of the width free between.
    EXPECT_EQ(d[0].left, p.LeftMar);
    // With a TotW of 9000 the left part is 4500 - 900 = 3600 wide and the right one starts at
    // 4500.
    EXPECT_EQ(d[0].right, p.LeftMar + p.TotW / 2 - p.TotW / 10);
    EXPECT_EQ(d[1].left, p.LeftMar + p.TotW / 2);
    EXPECT_EQ(d[1].right, p.LeftMar + p.TotW);
    EXPECT_EQ(d[0].top, d[1].top);
    // The main part below the taller of the two, across the whole width.
    EXPECT_EQ(d[2].left, p.LeftMar);
    EXPECT_EQ(d[2].right, p.LeftMar + p.TotW);
    EXPECT_NEAR(d[2].top, std::max(d[0].bottom, d[1].bottom), 2);
    // The grid starts 5 mm below the band.
    ASSERT_EQ(p.Placements.size(), 1u);
    // Drawn rectangles are in twips and include the top margin; placements are in hundredths of a
    // millimetre below it. So the margin comes off before the conversion, in which 567 twips make
    // about 1000.
    const int bandBottom = TwipsToHiMetric(d[2].bottom - p.TopMar);
    EXPECT_NEAR(p.Placements[0].Top, bandBottom + 500, 2);
    EXPECT_EQ(p.Placements[0].Top, int(p.HeaderPrinted));
}

TEST(PrintHeaders, EmptyPartsTakeNoRoomAndHugeOnesAreClipped)
{
    TGrid g(5, 5);
    test::MakeLetters(g);
    // Three empty parts also drop the 5 mm gap: the grid starts at 0, not at 500.
    g.Texts().Headers = {QString(), QString(), QString()};
    HeaderRun r;
    r.Print(g);
    EXPECT_TRUE(Drawn(*r.target, 0).empty());
    EXPECT_EQ(r.p->Placements.at(0).Top, 0);

    QString huge;
    // At a bare 11 points a line, 400 lines come to 4400 points or about 155 cm, far more than a
    // page holds.
    for (int i = 0; i < 400; ++i)
        huge += QStringLiteral("línea %1\\par ").arg(i);
    g.Texts().Headers = {QString(), QString(), Rtf(huge)};
    HeaderRun big;
    big.o.HeadersEachPage = true;
    big.o.PrintSol = true;
    big.Print(g);
    // Every page keeps a centimetre below the band: the grids still print.
    ASSERT_EQ(big.p->Placements.size(), 2u);
    EXPECT_EQ(big.target->PageCount(), 2);
    EXPECT_LE(int(big.p->HeaderPrinted), big.p->MaxPrintLen - 1000);
    EXPECT_TRUE(big.target->Page(0).filter(QStringLiteral("DrawText")).first().endsWith(QStringLiteral(" clip")));
}

TEST(PrintHeaders, DefaultHeadersFile)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("settings.bin"));
    WriteDefaultHeaders(file, {QStringLiteral("a"), QStringLiteral("bc"), QStringLiteral("é")});
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // A four-byte count, low byte first, then a four-byte length and the characters of each entry,
    // with é as one byte: 4 + 5 + 6 + 5 = 20. The explicit size keeps QByteArray from stopping at
    // the first zero byte.
    EXPECT_EQ(f.readAll(), QByteArray("\x03\0\0\0\x01\0\0\0a\x02\0\0\0bc\x01\0\0\0\xE9", 20));
    f.close();
    EXPECT_EQ(ReadDefaultHeaders(file), (QStringList{"a", "bc", "é"}));

    const QStringList empty{QString(), QString(), QString()};
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    // The first list is well formed but has one entry instead of three; the second promises five
    // characters and holds two.
    for (const Case& c : {Case{"short list", QByteArray("\x01\0\0\0\x01\0\0\0a", 9)},
                          Case{"cut", QByteArray("\x03\0\0\0\x05\0\0\0ab", 10)}, Case{"empty file", QByteArray()}}) {
        QFile w(file);
        // WriteOnly truncates, so no bytes of the previous case remain.
        ASSERT_TRUE(w.open(QIODevice::WriteOnly));
        w.write(c.bytes);
        w.close();
        EXPECT_EQ(ReadDefaultHeaders(file), empty) << c.name;
    }
    EXPECT_EQ(ReadDefaultHeaders(dir.filePath(QStringLiteral("missing.bin"))), empty);
    // A folder cannot be replaced by a file: the error says so.
    EXPECT_THROW(WriteDefaultHeaders(dir.path(), {QStringLiteral("x")}), SimpleMessageException);
}

} // namespace
} // namespace qlx
