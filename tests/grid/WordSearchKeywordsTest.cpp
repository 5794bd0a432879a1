// The letters under word-search keywords, and keywords whose letters changed.

#include "GridFakes.h"

#include "grid/Grid.h"

#include <gtest/gtest.h>

#include <limits>

using namespace qlx;
using qlx::test::Paint;

namespace {

// Hands the keyword to the grid, which owns it through a unique_ptr. The returned reference stays
// valid when more keywords are added, since only the pointers move; the tests below hold several
// at once.
TKeyWord& AddStraight(TGrid& g, QPoint from, QPoint to, const char* word = "")
{
    auto k = std::make_unique<TKeyWord>();
    k->StartP = from;
    k->EndP = to;
    k->KWord = QString::fromUtf8(word);
    g.KeyWords.push_back(std::move(k));
    return *g.KeyWords.back();
}

} // namespace

TEST(KeyWordString, ReadsTheSquaresUnderAKeyword)
{
    TGrid g(5, 5);
    Paint(g, {"A....", ".B...", "..#..", "...D.", "....E"});
    // From (5, 5) back to (2, 2): four squares, a block as " ", a blank as "?".
    TKeyWord& back = AddStraight(g, {5, 5}, {2, 2});
    EXPECT_EQ(g.KeyWordString(back, true), QStringLiteral("ED B"));
    g.GetSq(4, 4)->SetLetterText(QString());
    EXPECT_EQ(g.KeyWordString(back, false), QStringLiteral("E? B"));

    // A keyword with Npoints set is read square by square in the order of Points, here (1, 1), (2,
    // 2) and the blank (2, 1). It is not added to the grid, as KeyWordString needs only the
    // object.
    auto bent = std::make_unique<TKeyWord>();
    bent->Npoints = 3;
    bent->Points[0] = {1, 1};
    bent->Points[1] = {2, 2};
    bent->Points[2] = {2, 1};
    EXPECT_EQ(g.KeyWordString(*bent, true), QStringLiteral("AB?"));

    // A square adds all its letters, so three points can give four characters.
    g.PutChar(QStringLiteral("QU"), g.GetSq(2, 1));
    EXPECT_EQ(g.KeyWordString(*bent, true), QStringLiteral("ABQU"));
}

// KWord keeps its own spelling, "Hola", while the letters under it still equal GridString. Passing
// true asks for the plain grid letters instead.
TEST(KeyWordString, StoredWordHoldsWhileTheGridSpellsIt)
{
    TGrid g(1, 4);
    Paint(g, {"HOLA"});
    TKeyWord& k = AddStraight(g, {1, 1}, {4, 1}, "Hola");
    k.GridString = g.KeyWordString(k, true);
    EXPECT_EQ(g.KeyWordString(k, false), QStringLiteral("Hola"));

    g.PutChar(QStringLiteral("E"), g.GetSq(4, 1));
    // With GridString the keyword is only read, never changed.
    EXPECT_EQ(g.KeyWordString(k, true), QStringLiteral("HOLE"));
    EXPECT_EQ(k.KWord, QStringLiteral("Hola"));
    // This call does more than read: it finds HOLE where GridString says HOLA, returns the grid
    // letters and empties both stored fields. It therefore has to come after the checks that
    // expect KWord unchanged.
    EXPECT_EQ(g.KeyWordString(k, false), QStringLiteral("HOLE"));
    EXPECT_TRUE(k.KWord.isEmpty());
    EXPECT_TRUE(k.GridString.isEmpty());
}

// The end points can lie far outside the grid, and the distance from the smallest to the largest
// int does not even fit in an int. The text must stay within six characters for this 3 by 3 grid;
// squares off the grid read as spaces, so column 1 gives "ADG" and then blanks.
TEST(KeyWordString, FarOffKeywordFromADamagedFileStaysBounded)
{
    TGrid g(3, 3);
    Paint(g, {"ABC", "DEF", "GHI"});
    TKeyWord& k = AddStraight(g, {1, 1}, {1, std::numeric_limits<int>::max()});
    const QString s = g.KeyWordString(k, true);
    EXPECT_TRUE(s.startsWith(QStringLiteral("ADG ")));
    EXPECT_LE(s.size(), 6);
    TKeyWord& off = AddStraight(g, {std::numeric_limits<int>::min(), 1}, {std::numeric_limits<int>::max(), 1});
    EXPECT_EQ(g.KeyWordString(off, true), QStringLiteral("      "));
}

TEST(FixupSolutionWords, KeywordsWhoseLettersChangedForgetTheirWord)
{
    test::FakeGridHost host;
    TGrid g(2, 4, &host);
    Paint(g, {"HOLA", "CASA"});
    TKeyWord& changed = AddStraight(g, {1, 1}, {4, 1}, "Hola");
    TKeyWord& kept = AddStraight(g, {1, 2}, {4, 2}, "Casa");
    TKeyWord& plain = AddStraight(g, {1, 1}, {1, 2});
    // The letters are recorded before the edit, since the later comparison is against them. The
    // keyword called plain gets no record and no word, and must come through still empty.
    for (TKeyWord* k : {&changed, &kept})
        k->GridString = g.KeyWordString(*k, true);

    // Only row 1 changes, from HOLA to HOLE, so only the first keyword may lose its word; Casa
    // still matches its squares.
    g.PutChar(QStringLiteral("E"), g.GetSq(4, 1));
    // The keyword step runs even when written clues are kept on their squares.
    host.noOrphaning = true;
    g.FixupSolutionWords(false, true);
    EXPECT_TRUE(changed.KWord.isEmpty());
    EXPECT_TRUE(changed.GridString.isEmpty());
    EXPECT_EQ(kept.KWord, QStringLiteral("Casa"));
    EXPECT_EQ(kept.GridString, QStringLiteral("CASA"));
    EXPECT_TRUE(plain.KWord.isEmpty());
    EXPECT_TRUE(plain.GridString.isEmpty());
}
