// Filtering library patterns by their word lengths: the slot counts of a
// library, the per-length maxima (the rows the dialog offers), the pass test
// and the filter made from ticked rows.

#include "TestSupport.h"

#include "grid/Grid.h"
#include "grid/History.h"
#include "newpuzzle/GridLibrary.h"
#include "newpuzzle/PatternFilter.h"

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

// A 7 x 7 grid from rows of '.' and '#'.
std::unique_ptr<TGrid> FilterGrid(const QStringList& rows)
{
    auto g = std::make_unique<TGrid>(int(rows.size()), int(rows.at(0).size()));
    for (int y = 1; y <= int(rows.size()); ++y)
        for (int x = 1; x <= int(rows.at(y - 1).size()); ++x)
            if (rows.at(y - 1).at(x - 1) == u'#')
                g->PutChar(QStringLiteral(" "), g->GetSq(x, y));
    g->UpdateNumbers();
    return g;
}

// Three 7 x 7 patterns: "open" (14 slots of 7), "middle" (a block in the
// centre row: 12 of 7, 4 of 3), "fives" (a block at both ends of rows 1 and
// 7 and columns 1 and 7 only at the corners).
const QStringList kOpen = {".......", ".......", ".......", ".......", ".......", ".......", "......."};
const QStringList kMiddle = {".......", ".......", ".......", "...#...", ".......", ".......", "......."};
const QStringList kFives = {"#.....#", ".......", ".......", ".......", ".......", ".......", "#.....#"};

} // namespace

TEST(PatternFilter, CountsAndMaximaOfALibrary)
{
    TGridLibrary lib(TempDir() + "/f.glb");
    ASSERT_TRUE(lib.Add("open", *FilterGrid(kOpen), true));
    ASSERT_TRUE(lib.Add("middle", *FilterGrid(kMiddle), true));
    ASSERT_TRUE(lib.Add("fives", *FilterGrid(kFives), true));
    TGrid work(7, 7);
    work.HistList()->HistOn = true;
    const auto counts = CountPatternSlots(lib, work);
    ASSERT_EQ(counts.size(), 3u);
    // Library order: fives, middle, open.
    EXPECT_EQ(counts[0][5], 4);
    EXPECT_EQ(counts[0][7], 10);
    EXPECT_EQ(counts[1][3], 4);
    EXPECT_EQ(counts[1][7], 12);
    EXPECT_EQ(counts[2][7], 14);
    EXPECT_TRUE(work.HistList()->HistOn);
    const auto maxima = SlotCountMaxima(counts, 7);
    EXPECT_EQ(maxima, std::vector<int>({0, 0, 0, 4, 0, 4, 0, 14}));
    // No pattern has a slot of 6: the dialog gets no row for 6 (nor 2, 4).
    EXPECT_EQ(maxima[6], 0);
}

TEST(PatternFilter, PassTest)
{
    // Counts by length 0..7.
    const TSlotCounts fives = {0, 0, 0, 0, 0, 4, 0, 10};
    const TSlotCounts middle = {0, 0, 0, 4, 0, 0, 0, 12};
    const TSlotCounts open = {0, 0, 0, 0, 0, 0, 0, 14};
    struct Case {
        const char* name;
        TPatternFilter filter;
        bool fives, middle, open;
    };
    const Case cases[] = {
        {"no condition", {-1, -1, -1, -1, -1, -1, -1, -1}, true, true, true},
        {"no slot of 5", {-1, -1, -1, -1, -1, 0, -1, -1}, false, true, true},
        {"at least 3 of 5", {-1, -1, -1, -1, -1, 3, -1, -1}, true, false, false},
        {"at least 5 of 5", {-1, -1, -1, -1, -1, 5, -1, -1}, false, false, false},
        {"at least 12 of 7", {-1, -1, -1, -1, -1, -1, -1, 12}, false, true, true},
        {"lengths 0 and 1 are no condition", {5, 5, -1, -1, -1, -1, -1, -1}, true, true, true},
        {"a filter shorter than the counts", {-1, -1, -1, 1}, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(PassesFilter(fives, c.filter), c.fives);
        EXPECT_EQ(PassesFilter(middle, c.filter), c.middle);
        EXPECT_EQ(PassesFilter(open, c.filter), c.open);
    }
    EXPECT_EQ(FilteredIndexes({fives, middle, open}, {-1, -1, -1, -1, -1, 0, -1, -1}), std::vector<int>({1, 2}));
    EXPECT_TRUE(FilteredIndexes({fives, middle, open}, {-1, -1, -1, -1, -1, 5, -1, -1}).empty());
}

TEST(PatternFilter, FilterFromTickedRows)
{
    struct Case {
        const char* name;
        std::vector<TFilterRow> ticked;
        bool noLonger;
        TPatternFilter want;
    };
    const Case cases[] = {
        {"nothing ticked", {}, false, {-1, -1, -1, -1, -1, -1, -1, -1}},
        {"5 at 0", {{5, 0}}, false, {-1, -1, -1, -1, -1, 0, -1, -1}},
        {"5 at 3", {{5, 3}}, false, {-1, -1, -1, -1, -1, 3, -1, -1}},
        // Rows 3 and 5 and nothing longer than 5.
        {"no longer than 5", {{3, 1}, {5, 2}}, true, {-1, -1, -1, 1, -1, 2, 0, 0}},
        {"no longer, nothing ticked", {}, true, {-1, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MakePatternFilter(7, c.ticked, c.noLonger), c.want);
    }
    // Rows 3 and 5 with nothing longer drop every pattern with a 7.
    const TSlotCounts middle = {0, 0, 0, 4, 0, 0, 0, 12};
    const TSlotCounts shortOnes = {0, 0, 0, 6, 0, 2, 0, 0};
    const TPatternFilter f = MakePatternFilter(7, {{3, 1}, {5, 1}}, true);
    EXPECT_FALSE(PassesFilter(middle, f));
    EXPECT_TRUE(PassesFilter(shortOnes, f));
}
