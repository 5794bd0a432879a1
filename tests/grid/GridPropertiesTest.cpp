// The grid properties dialog's rules without a window: picture cell sizes
// as text and the clue-square line entries.

#include "grid/GridProperties.h"

#include <gtest/gtest.h>

using namespace qlx;

// Sizes are kept in hundredths of a millimetre, so 7.50 reads as 750. Places left empty in the
// mask do no harm as long as a number remains. Anything below 1.00 mm, or no number at all, gives
// no size.
TEST(GridProperties, PictureCellSizesReadFromTheMaskedText)
{
    struct Case {
        const char* text;
        std::optional<int> size;
    };
    const Case cases[] = {
        {" 7.50 mm", 750},  {"07.50 mm", 750},          {"12.34 mm", 1234},         {" 7.5  mm", 750},
        {" 1.00 mm", 100},  {" 0.99 mm", std::nullopt}, {"00.00 mm", std::nullopt}, {"  .   mm", std::nullopt},
        {"", std::nullopt}, {"99.99 mm", 9999},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParsePictureCellSize(QString::fromLatin1(c.text)), c.size) << c.text;
}

TEST(GridProperties, PictureCellSizesShownWithTwoPlacesEachSide)
{
    // What is shown must read back as the same size, including both ends of the range, 100 and
    // 9999.
    for (int v : {700, 750, 1234, 100, 9999}) {
        const QString text = PictureCellSizeText(v);
        EXPECT_EQ(ParsePictureCellSize(text), v) << text.toStdString();
    }
    EXPECT_EQ(PictureCellSizeText(700), QStringLiteral("07.00 mm"));
    EXPECT_EQ(PictureCellSizeText(1205), QStringLiteral("12.05 mm"));
}

// Entries run from 1 to 10 in halves, which makes 19. The index is twice (lines - 1), plus 1 for a
// half: 2.5 lines give 3. Values outside are held to the ends, so 10.5 gives 18, the entry for 10,
// and 0 gives the first.
TEST(GridProperties, ClueSquareLineEntries)
{
    const QStringList entries = ClueSqLineEntries();
    ASSERT_EQ(entries.size(), 19);
    EXPECT_EQ(entries.first(), "1");
    EXPECT_EQ(entries[1], "1.5");
    EXPECT_EQ(entries.last(), "10");
    struct Case {
        int lines;
        bool half;
        int index;
    };
    for (const Case c : {Case{1, false, 0}, Case{5, false, 8}, Case{2, true, 3}, Case{10, false, 18}, Case{0, false, 0},
                         Case{-3, true, 0}, Case{11, false, 18}, Case{10, true, 18}}) {
        EXPECT_EQ(ClueSqLinesIndex(c.lines, c.half), c.index) << c.lines << " " << c.half;
    }
    struct Entry {
        const char* text;
        int lines;
        bool half;
    };
    for (const Entry e : {Entry{"2.5", 2, true}, Entry{"10", 10, false}, Entry{"1", 1, false}}) {
        const TClueSqLines l = ClueSqLinesOfEntry(QString::fromLatin1(e.text));
        EXPECT_EQ(l.lines, e.lines) << e.text;
        EXPECT_EQ(l.half, e.half) << e.text;
    }
}
