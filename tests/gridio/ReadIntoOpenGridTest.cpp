// Reading a puzzle file into a grid that already holds a puzzle (opening
// with a template, applying a template, a failed open into an open window):
// what the grid had must neither leak into the puzzle read nor be lost when
// the read fails.

#include "FileFixtures.h"
#include "TestSupport.h"

#include "base/Exceptions.h"
#include "grid/History.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

void ReadInto(TGrid& g, const QByteArray& file)
{
    QByteArray copy = file;
    QBuffer buf(&copy);
    buf.open(QIODevice::ReadOnly);
    g.LoadFromStream(buf);
}

} // namespace

TEST(ReadIntoOpenGrid, ClueSquareLinesAreTheFilesNotTheReadersDefaults)
{
    // The writer leaves out 5 lines and "no half lines": a reader whose
    // defaults differ must not put its own in their place.
    TGrid g(3, 3);
    TClueSquare* plain = g.MakeClueSquare(g.GetSq(1, 1));
    plain->SetMaxLines(5);
    plain->SetHalfLines(false);
    TClueSquare* half = g.MakeClueSquare(g.GetSq(3, 3));
    half->SetMaxLines(2);
    half->SetHalfLines(true);
    const QByteArray file = SaveBytes(g);

    TGrid reader(3, 3);
    reader.Look().DefClueSqLines = 3;
    reader.Look().DefHalfLines = true;
    ReadInto(reader, file);
    ASSERT_TRUE(reader.GetSq(1, 1)->IsClueSquare());
    EXPECT_EQ(reader.GetSq(1, 1)->MaxLines(), 5);
    EXPECT_FALSE(reader.GetSq(1, 1)->HalfLines());
    EXPECT_EQ(reader.GetSq(3, 3)->MaxLines(), 2);
    EXPECT_TRUE(reader.GetSq(3, 3)->HalfLines());
}

TEST(ReadIntoOpenGrid, PictureArrowsAreCountedOnceHoweverOftenTheFileIsRead)
{
    FakeGridHost host;
    auto rich = MakeRichGrid(&host);
    const QByteArray file = SaveBytes(*rich);
    auto g = LoadBytes(file, &host);
    const int once = g->ClueSqCount();
    ASSERT_GT(once, 0);
    for (int i = 0; i < 3; ++i) {
        ReadInto(*g, file);
        EXPECT_EQ(g->ClueSqCount(), once) << i;
    }
    // A puzzle without the pictures read into the same grid drops their count.
    TGrid bare(g->ymax(), g->xmax());
    ReadInto(*g, SaveBytes(bare));
    EXPECT_EQ(g->ClueSqCount(), 0);
}

TEST(ReadIntoOpenGrid, FailedOpenKeepsTheReplacedClueSquareForUndo)
{
    TGrid g(4, 4);
    g.InsertClueSq(g.GetSq(2, 2));
    static_cast<TClueSquare*>(g.GetSq(2, 2))->SetClueLines({QStringLiteral("uno"), QStringLiteral("dos")});
    g.HistList()->SetEndOp(true);
    g.PutBlock(g.GetSq(2, 2));
    g.HistList()->SetEndOp(true);
    ASSERT_TRUE(g.GetSq(2, 2)->IsBlock());

    const QByteArray good = SaveBytes(g);
    MsgBoxes().Clear();
    EXPECT_THROW(ReadInto(g, good.left(good.size() - 3)), EAbort);
    EXPECT_FALSE(MsgBoxes().Asked().empty());

    g.SetCursorPos(QPoint(2, 2)); // a first undo elsewhere only shows the place
    g.Undo();
    ASSERT_TRUE(g.GetSq(2, 2)->IsClueSquare());
    EXPECT_EQ(static_cast<TClueSquare*>(g.GetSq(2, 2))->ClueLines(),
              (QStringList{QStringLiteral("uno"), QStringLiteral("dos")}));
}

TEST(ReadIntoOpenGrid, UndoOfAVoidRestoresItsGeometry)
{
    // Two voids side by side meet without the line gap between them, and
    // a thick border is covered; undoing a change of one must bring back
    // exactly that picture.
    for (const bool thick : {false, true}) {
        TGrid g(4, 4);
        g.Look().ThickBorder = thick;
        g.SetCellSize(40);
        g.RemoveSquare(g.GetSq(1, 1));
        g.RemoveSquare(g.GetSq(2, 1));
        g.HistList()->SetEndOp(true);
        const QRect a = g.GetSq(1, 1)->DrawRect(), b = g.GetSq(2, 1)->DrawRect();
        g.DeleteSq(g.GetSq(2, 1));
        g.HistList()->SetEndOp(true);
        ASSERT_EQ(g.GetSq(2, 1)->BlockType(), TBlock::NonBlock);
        g.SetCursorPos(QPoint(2, 1));
        g.Undo();
        ASSERT_EQ(g.GetSq(2, 1)->BlockType(), TBlock::Void);
        EXPECT_EQ(g.GetSq(1, 1)->DrawRect(), a) << thick;
        EXPECT_EQ(g.GetSq(2, 1)->DrawRect(), b) << thick;
    }
}

TEST(NativeFileGolden, NoNumberFlagBits)
{
    // The flag byte of a square record: 16 = no across number, 32 = no
    // down number, and both also set 4 (read alone, 4 means both).
    struct Case {
        int bits;
        uint8_t flags;
    };
    for (const Case c : {Case{0, 0x00}, Case{DontNumberAcross, 0x10}, Case{DontNumberDown, 0x20},
                         Case{DontNumberAcross | DontNumberDown, 0x34}}) {
        TGrid g(1, 1);
        g.GetSq(1, 1)->SetDontNumberBits(c.bits);
        const QByteArray file = SaveBytes(g);
        const qsizetype at = file.size() - 16 + 1; // the record's flag byte
        EXPECT_EQ(uint8_t(file[at]), c.flags) << c.bits;
        auto back = LoadBytes(file);
        EXPECT_EQ(back->GetSq(1, 1)->DontNumberBits(), c.bits);
        // Read alone, bit 4 means both directions.
        QByteArray onlyFour = file;
        onlyFour[at] = char(0x04);
        EXPECT_EQ(LoadBytes(onlyFour)->GetSq(1, 1)->DontNumberBits(), DontNumberAcross | DontNumberDown);
    }
}
