// The puzzle and picture writers of the grid on a disk that fills up: the
// old file stays, the error names the cause.

#include "FailingDisk.h"
#include "TestSupport.h"
#include "base/Exceptions.h"
#include "grid/Grid.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

qint64 SizeOf(const QString& path)
{
    return QFileInfo(path).size();
}

} // namespace

// Grids whose puzzle file is below and above the 16 KiB a save keeps in
// its write buffer.
TEST(WriteFailure, PuzzleAndEpsFilesStayWhole)
{
    for (const int side : {5, 60}) {
        const QString dir = TempDir();
        TGrid g(side, side);
        g.PutChar(QStringLiteral("A"), g.GetSq(1, 1));
        const QString puzzle = dir + QStringLiteral("/p.qlx");
        const QString eps = dir + QStringLiteral("/p.eps");
        g.SaveToFile(puzzle);
        g.EPSText(ExpPuzzle, eps, QString());
        if (side == 60) {
            ASSERT_GT(SizeOf(puzzle), 16384);
        }
        g.PutChar(QStringLiteral("B"), g.GetSq(2, 1));
        g.SetHasChanged(true);
        for (const QString& file : {puzzle, eps}) {
            const long long size = SizeOf(file);
            ExpectFullDiskKeeps(file,
                                [&] {
                                    return MessageOf([&] {
                                        if (file == puzzle)
                                            g.SaveToFile(puzzle);
                                        else
                                            g.EPSText(ExpPuzzle, eps, QString());
                                    });
                                },
                                {0, size / 2, size - 1});
        }
        EXPECT_TRUE(g.HasChanged()) << "a failed save leaves the puzzle to be saved";
    }
}
