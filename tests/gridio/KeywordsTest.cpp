// Word-search keywords: which squares they cover and how they move.

#include "grid/Keywords.h"

#include <gtest/gtest.h>

using namespace qlx;

namespace {

// Sets just the two ends and leaves Npoints alone, so HasSquare has to work out the line from
// StartP and EndP.
TKeyWord Straight(QPoint a, QPoint b)
{
    TKeyWord k;
    k.StartP = a;
    k.EndP = b;
    return k;
}

} // namespace

TEST(Keywords, StraightCoversOnlyItsOwnLine)
{
    const TKeyWord diag = Straight({1, 1}, {3, 3});
    EXPECT_TRUE(diag.HasSquare({2, 2}));
    // Both points lie inside the 3 × 3 rectangle the ends span but off its diagonal, so a
    // rectangle test alone would accept them.
    for (QPoint p : {QPoint(2, 1), QPoint(1, 3)}) {
        EXPECT_TRUE(diag.HasSquareInRect(p));
        EXPECT_FALSE(diag.HasSquare(p));
    }
    EXPECT_TRUE(Straight({3, 1}, {1, 3}).HasSquare({2, 2}));
    const TKeyWord one = Straight({4, 4}, {4, 4});
    EXPECT_TRUE(one.HasSquare({4, 4}));
    EXPECT_FALSE(one.HasSquare({4, 5}));
    EXPECT_FALSE(Straight({1, 1}, {5, 1}).HasSquare({6, 1}));
}

TEST(Keywords, BentCoversExactlyItsPoints)
{
    TKeyWord k;
    k.Npoints = 3;
    k.Points[0] = {1, 1};
    k.Points[1] = {3, 1};
    k.Points[2] = {3, 4};
    EXPECT_TRUE(k.HasSquare({3, 1}));
    // (2, 1) lies between the first two points, yet a bent word covers no square that is not
    // listed.
    EXPECT_FALSE(k.HasSquare({2, 1}));
    EXPECT_FALSE(k.HasSquare({3, 2}));
    auto copy = k.Copy();
    EXPECT_EQ(copy->Npoints, 3);
    EXPECT_EQ(copy->Points[2], QPoint(3, 4));
    copy->Offset(1, 1);
    EXPECT_EQ(copy->Points[0], QPoint(2, 2));
    // After the shift the largest coordinates are x 4 and y 5, so a 4 × 5 grid just holds the
    // word.
    EXPECT_TRUE(copy->FitsInGrid({4, 5}));
    EXPECT_FALSE(copy->FitsInGrid({3, 5}));
}

TEST(Keywords, FitsAfterOffset)
{
    TKeyWord k = Straight({8, 2}, {12, 2});
    k.KWord = QStringLiteral("HOLA");
    k.Selected = true;
    EXPECT_FALSE(k.FitsInGrid({11, 11}));
    k.Offset(-1, 0);
    EXPECT_TRUE(k.FitsInGrid({11, 11}));
    auto copy = k.Copy();
    EXPECT_EQ(copy->KWord, k.KWord);
    EXPECT_FALSE(copy->Selected);
}
