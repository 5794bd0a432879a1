// The templates and grid libraries the program ships are exactly what our
// writers make; the libraries hold sound grids.

#include "TestSupport.h"

#include "print/Printout.h"
#include "grid/Grid.h"
#include "gridio/FileHeader.h"
#include "newpuzzle/GridLibrary.h"
#include "newpuzzle/ShippedLibraries.h"
#include "shell/DefaultTemplate.h"

#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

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
