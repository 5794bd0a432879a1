// The word-search engine's black-list look-ups: a run of grid letters is
// found read either way, however many letters the keys use, and a word
// being placed is refused when it makes a black-listed run through a square
// it wrote itself, though never for a run inside the word.

#include "newpuzzle/WordSearchFiller.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace qlx;

namespace {

const QStringList kRunKeys = {"ONO", "CACA", "NOES", "ARPA"};

// The keys (8 letters), plus as many made-up keys of other letters as it
// takes for the set to hold at least `letters` distinct letters: past 63 the
// three-letter starts are no longer kept as bits, past 255 the runs are no
// longer packed.
TRunSet RunSetWithLetters(int letters)
{
    QStringList keys = kRunKeys;
    char16_t next = 0x4E00;
    for (int have = 8; have < letters; have += 3) {
        keys << QString(QChar(next)) + QChar(char16_t(next + 1)) + QChar(char16_t(next + 2));
        next = char16_t(next + 3);
    }
    TRunSet set;
    set.Assign(keys);
    return set;
}

class AccidentalRunSet : public ::testing::TestWithParam<int> { };

TEST_P(AccidentalRunSet, RunsAreFoundReadEitherWay)
{
    const TRunSet set = RunSetWithLetters(GetParam());
    EXPECT_EQ(set.MaxLen(), 4);
    const auto holds = [&](const QString& run) {
        return set.HoldsEitherWay(reinterpret_cast<const char16_t*>(run.constData()), int(run.size()));
    };
    EXPECT_TRUE(holds("ONO"));
    EXPECT_TRUE(holds("CACA"));
    EXPECT_TRUE(holds("SEON")); // "NOES" backwards
    EXPECT_TRUE(holds("APRA")); // "ARPA" backwards
    EXPECT_FALSE(holds("ONA"));
    EXPECT_FALSE(holds("CAC")); // the start of a key is no key
    EXPECT_FALSE(holds("NOESX"));
    EXPECT_FALSE(holds("XYZ"));
    EXPECT_FALSE(holds("NO"));

    // The runs through one letter of a line: some run through line[here].
    const QString line = QStringLiteral("XCACAX");
    const auto* p = reinterpret_cast<const char16_t*>(line.constData());
    EXPECT_TRUE(set.RunThrough(p, 6, 1));
    EXPECT_TRUE(set.RunThrough(p, 6, 4));
    EXPECT_FALSE(set.RunThrough(p, 6, 0));
    EXPECT_FALSE(set.RunThrough(p, 6, 5));
    EXPECT_FALSE(set.RunThrough(p, 4, 2)); // "XCAC": the key is cut short
    // Within the excused span it is no accident; one letter beyond it is.
    EXPECT_FALSE(set.RunThrough(p, 6, 2, 1, 4));
    EXPECT_TRUE(set.RunThrough(p, 6, 2, 2, 5));
}

INSTANTIATE_TEST_SUITE_P(Letters, AccidentalRunSet, ::testing::Values(9, 100, 400),
                         [](const auto& info) { return "letters" + std::to_string(info.param); });

TEST(AccidentalRunSet, AnEmptySetHoldsNothing)
{
    TRunSet set;
    set.Assign({"NO", "", "ABCDEFGH"}); // too short and too long to be looked for
    EXPECT_TRUE(set.IsEmpty());
    const QString run = QStringLiteral("ABC");
    EXPECT_FALSE(set.HoldsEitherWay(reinterpret_cast<const char16_t*>(run.constData()), 3));
}

// A 7 x 7 letter grid: letters already there (as earlier words or given
// letters), then the word being placed.
struct TPlacementCase {
    const char* name;
    std::vector<std::pair<QPoint, QString>> before; // first cell, letters eastwards
    std::vector<std::pair<QPoint, QString>> beforeDown; // first cell, letters southwards
    QString word;
    QPoint start;
    TDirection dir;
    bool refused;
};

class AccidentalPlacement : public ::testing::TestWithParam<TPlacementCase> { };

TEST_P(AccidentalPlacement, OnlyRunsThroughTheWordsOwnSquaresCount)
{
    const TPlacementCase& c = GetParam();
    for (const int letters : {9, 100, 400}) {
        SCOPED_TRACE(letters);
        const TRunSet set = RunSetWithLetters(letters);
        TGridDF g;
        g.gridCreate(QPoint(7, 7));
        for (const auto& [at, text] : c.before)
            g.putWord(text, at, east);
        for (const auto& [at, text] : c.beforeDown)
            g.putWord(text, at, south);
        ASSERT_TRUE(g.canFit(c.word, c.start, c.dir));
        g.putWord(c.word, c.start, c.dir);
        EXPECT_EQ(set.NewRunAt(g, c.start, c.dir, int(c.word.size())), c.refused);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AccidentalPlacement,
    ::testing::Values(
        TPlacementCase{"nothing", {}, {}, "SOL", {0, 0}, east, false},
        TPlacementCase{"key_is_the_word_itself", {}, {}, "CACA", {1, 1}, south, false},
        TPlacementCase{"key_inside_the_word", {}, {}, "XONOX", {0, 2}, southEast, false},
        TPlacementCase{"run_beyond_the_words_end", {{{3, 0}, "CA"}}, {}, "CA", {1, 0}, east, true},
        TPlacementCase{"run_before_the_words_start_backwards", {{{4, 3}, "CA"}}, {}, "AC", {3, 3}, west, true},
        TPlacementCase{"run_across_the_word", {{{0, 0}, "XO"}, {{0, 2}, "XO"}}, {}, "ENE", {0, 1}, east, true},
        TPlacementCase{"run_read_backwards", {{{0, 3}, "SE"}}, {}, "ON", {2, 3}, east, true},
        TPlacementCase{"run_on_a_diagonal", {{{0, 4}, "O"}, {{2, 6}, "O"}}, {}, "ANA", {0, 5}, east, true},
        TPlacementCase{"run_on_the_other_diagonal", {{{2, 4}, "O"}, {{0, 6}, "O"}}, {}, "ANA", {0, 5}, east, true},
        TPlacementCase{"run_through_a_shared_square_only", {}, {{{3, 0}, "ONO"}}, "ANA", {2, 1}, east, false},
        TPlacementCase{"run_cut_by_an_empty_square", {{{0, 0}, "XO"}, {{0, 3}, "XO"}}, {}, "ENE", {0, 1}, east, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
