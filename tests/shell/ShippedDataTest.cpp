// The templates and grid libraries the program ships are exactly what our
// writers make; the libraries hold sound grids.

#include "TestSupport.h"

#include "print/Printout.h"
#include "grid/Grid.h"
#include "gridio/FileHeader.h"
#include "newpuzzle/GridLibrary.h"
#include "newpuzzle/PatternFill.h"
#include "newpuzzle/ShippedLibraries.h"
#include "wordlists/WordList.h"
#include "shell/DefaultTemplate.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <set>

using namespace qlx;

namespace {

const QString kData = qlx::test::DataFile(QStringLiteral("../../data/Templates/"));

void ExpectShipped(const QString& path, const QByteArray& bytes)
{
    if (qEnvironmentVariableIsSet("QLX_WRITE_SHIPPED_DATA")) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << "missing " << path.toStdString();
    EXPECT_TRUE(f.readAll() == bytes) << path.toStdString()
                                      << " differs from the writer's output; rerun this test with "
                                         "QLX_WRITE_SHIPPED_DATA=1 to regenerate it";
}

} // namespace

TEST(ShippedData, SettingsFileHoldsTheDefaultHeaders)
{
    ExpectShipped(kData + QStringLiteral("../settings.bin"), ShippedSettingsFileBytes());
    const QStringList headers = ReadDefaultHeaders(kData + QStringLiteral("../settings.bin"));
    ASSERT_EQ(headers.size(), 3);
    EXPECT_TRUE(headers[0].contains(QStringLiteral("%T")));
    EXPECT_TRUE(headers[1].contains(QStringLiteral("%G")));
}

TEST(ShippedData, TemplatesAreWhatOurWriterMakes)
{
    for (const QString& name : BuiltInTemplateNames()) {
        const QByteArray bytes = BuiltInTemplateBytes(name);
        ASSERT_FALSE(bytes.isEmpty()) << name.toStdString();
        ExpectShipped(kData + name + QStringLiteral(".ctm"), bytes);
    }
    ExpectShipped(kData + QStringLiteral("Default.ctm"), DefaultTemplateBytes());
    ExpectShipped(kData + QStringLiteral("Sudoku.ctm"), SudokuTemplateBytes());
}

// A new puzzle takes its alphabet from its template: the statistics' unused
// letters, the pangram fill and random letters all work from it.
TEST(ShippedData, TemplatesCarryTheirPuzzleAlphabet)
{
    struct Case {
        QString name;
        QByteArray bytes;
        QString alphabet;
    };
    const QString latin = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    std::vector<Case> cases{{QStringLiteral("Default"), DefaultTemplateBytes(), latin},
                            {QStringLiteral("Sudoku"), SudokuTemplateBytes(), QStringLiteral("123456789")}};
    for (const QString& name : BuiltInTemplateNames())
        cases.push_back({name, BuiltInTemplateBytes(name), latin});
    for (Case& c : cases) {
        QBuffer buf(&c.bytes);
        ASSERT_TRUE(buf.open(QIODevice::ReadOnly));
        const TFileHeader header = ReadFileHeader(buf);
        int columns = 0, rows = 0;
        ReadGridSize(buf, columns, rows);
        TGrid g(rows, columns);
        g.FileState().Fileformat = header.Version;
        g.Read(buf, true, false, false);
        EXPECT_EQ(g.Kind().AlphabetW.toStdString(), c.alphabet.toStdString()) << c.name.toStdString();
    }
}

TEST(ShippedData, LibrariesAreWhatOurWriterMakesAndHoldSoundGrids)
{
    for (const QString& name : ShippedLibraryNames()) {
        const QString path = kData + QStringLiteral("Grids/") + name + QStringLiteral(".glb");
        ExpectShipped(path, ShippedLibraryBytes(name));
        TGridLibrary lib(path);
        lib.LoadFromFile();
        ASSERT_GE(lib.Patterns.Count(), 5) << name.toStdString();
        for (int i = 0; i < lib.Patterns.Count(); ++i) {
            const TGridPattern& p = *lib.GetPat(i);
            TGrid g(p.H, p.W);
            g.SetOneLetterWords(false);
            lib.UseItem(g, i, true);
            EXPECT_FALSE(g.WordLengthsStr(0).isEmpty()) << lib.Patterns.Name(i).toStdString();
            if (name != QStringLiteral("American"))
                continue;
            // Every letter square is checked across and down, and no word is
            // shorter than three.
            const std::vector<int> lens = g.GetSlotLens();
            EXPECT_EQ(lens[1] + lens[2], 0) << lib.Patterns.Name(i).toStdString();
            for (int k = 0; k < g.xmaxymax(); ++k) {
                const TSquare* sq = g.Square(k);
                if (!sq->IsLet())
                    continue;
                const QPoint q = sq->Pos();
                EXPECT_GE(g.GetSlotLen(g.GetWordStart(q, true), true), 3);
                EXPECT_GE(g.GetSlotLen(g.GetWordStart(q, false), false), 3);
                const TSquare* mirror = g.GetSq(g.xmax() + 1 - q.x(), g.ymax() + 1 - q.y());
                EXPECT_TRUE(mirror->IsLet()) << "half-turn symmetry";
            }
        }
    }
}

namespace {

// The squares in a line of the grid from (x, y) while they hold letters.
int LetterRun(const TGrid& g, int x, int y, bool across)
{
    int n = 0;
    while (x <= g.xmax() && y <= g.ymax() && g.GetSq(x, y)->IsLet()) {
        ++n;
        across ? ++x : ++y;
    }
    return n;
}

class ShippedPatterns : public testing::TestWithParam<QString> { };

} // namespace

// Every stored pattern fills from the shipped list it is made for, with the
// program's own fill engine on one worker with its fixed seed. Here every
// pattern up to 13 x 13 and the first of each larger size up to 15 x 15
// (from the large English list a fill takes a second or more);
// bench_shippedpatterns fills every pattern and prints its time.
TEST_P(ShippedPatterns, EachFillsFromItsList)
{
    const QString name = GetParam();
    const QString listPath = QDir(qlx::test::BinaryFile(QStringLiteral("../data/lists")))
                                 .filePath(ShippedLibraryList(name) + QStringLiteral(".lst"));
    // The build makes the lists before the tests (scripts/setup installs the
    // word files they are made from).
    ASSERT_TRUE(QFileInfo::exists(listPath)) << listPath.toStdString();
    TWordList list(listPath);
    ASSERT_TRUE(list.Status);
    const std::unique_ptr<TGridLibrary> lib = ShippedLibrary(name);
    ASSERT_GE(lib->Patterns.Count(), 5);
    std::set<std::pair<int, int>> largeSizes;
    for (int i = 0; i < lib->Patterns.Count(); ++i) {
        const TGridPattern& p = *lib->GetPat(i);
        if (p.W > 15 || p.H > 15 || (p.W * p.H > 13 * 13 && !largeSizes.insert({p.W, p.H}).second))
            continue;
        TGrid g(p.H, p.W);
        g.SetOneLetterWords(false);
        lib->UseItem(g, i, true);
        const TPatternFill r = FillPattern(g, list, 10000);
        EXPECT_TRUE(r.Filled) << name.toStdString() << ": " << lib->Patterns.Name(i).toStdString() << " (" << r.Ms
                              << " ms" << (r.TimedOut ? ", stopped" : "") << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(Libraries, ShippedPatterns, testing::ValuesIn(ShippedLibraryNames().toVector()),
                         [](const testing::TestParamInfo<QString>& info) {
                             return info.param.toStdString().substr(0, info.param.indexOf(u' '));
                         });

// Cryptic grids check every other letter and hold words of 4 to 12 letters;
// barred grids have bars and no blocks; arrow-word grids lead an arrow from
// exactly one clue square into every word, at most two from a square.
TEST(ShippedData, PatternsHaveTheirStylesLayout)
{
    const std::unique_ptr<TGridLibrary> cryptic = ShippedLibrary(QStringLiteral("Standard"));
    int crypticGrids = 0;
    for (int i = 0; i < cryptic->Patterns.Count(); ++i) {
        const TGridPattern& p = *cryptic->GetPat(i);
        if (p.W < 13)
            continue;
        ++crypticGrids;
        TGrid g(p.H, p.W);
        g.SetOneLetterWords(false);
        cryptic->UseItem(g, i, true);
        for (int y = 1; y <= g.ymax(); ++y)
            for (int x = 1; x <= g.xmax(); ++x) {
                if (x % 2 == 0 && y % 2 == 0) {
                    EXPECT_FALSE(g.GetSq(x, y)->IsLet()) << x << "," << y;
                }
                for (bool across : {true, false}) {
                    const bool start = g.GetSq(x, y)->IsLet()
                        && (across ? x == 1 || !g.GetSq(x - 1, y)->IsLet() : y == 1 || !g.GetSq(x, y - 1)->IsLet());
                    const int len = start ? LetterRun(g, x, y, across) : 0;
                    if (len > 1) {
                        EXPECT_GE(len, 4) << x << "," << y;
                        EXPECT_LE(len, 12) << x << "," << y;
                    }
                }
            }
    }
    EXPECT_GE(crypticGrids, 6) << "13 x 13 and 15 x 15 grids";

    const std::unique_ptr<TGridLibrary> barred = ShippedLibrary(QStringLiteral("Barred"));
    for (int i = 0; i < barred->Patterns.Count(); ++i) {
        const TGridPattern& p = *barred->GetPat(i);
        TGrid g(p.H, p.W);
        barred->UseItem(g, i, true);
        int bars = 0;
        for (int k = 0; k < g.xmaxymax(); ++k) {
            EXPECT_TRUE(g.Square(k)->IsLet());
            bars += (g.Square(k)->TopBar() ? 1 : 0) + (g.Square(k)->LeftBar() ? 1 : 0);
        }
        EXPECT_GT(bars, 20);
    }

    const std::unique_ptr<TGridLibrary> arrows = ShippedLibrary(QStringLiteral("Clues in squares"));
    for (int i = 0; i < arrows->Patterns.Count(); ++i) {
        const TGridPattern& p = *arrows->GetPat(i);
        TGrid g(p.H, p.W);
        g.SetOneLetterWords(false);
        arrows->UseItem(g, i, true);
        g.GetWordSlotsForClueSquares();
        for (int x = 1; x <= g.xmax(); ++x)
            EXPECT_EQ(g.GetSq(x, 1)->IsClueSquare(), x % 2 == 1) << "top row " << x;
        for (int y = 1; y <= g.ymax(); ++y)
            EXPECT_EQ(g.GetSq(1, y)->IsClueSquare(), y % 2 == 1) << "left column " << y;
        for (int k = 0; k < g.xmaxymax(); ++k) {
            const TSquare* sq = g.Square(k);
            if (sq->IsClueSquare()) {
                const auto* cs = static_cast<const TClueSquare*>(sq);
                EXPECT_GE(cs->WordSlots.size(), 1u);
                EXPECT_LE(cs->WordSlots.size(), 2u);
            }
        }
        for (const TWordSlotId* id : g.GetWordSlotList(false))
            EXPECT_NE(g.ClueSquareForSlot(id), nullptr)
                << "a word without an arrow at " << id->Sq()->Pos().x() << "," << id->Sq()->Pos().y()
                << (id->Direc() ? " across" : " down") << " in " << i;
    }
}
