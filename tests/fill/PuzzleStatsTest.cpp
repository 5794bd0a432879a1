// The statistics of a puzzle, its similar words and its spelling check.

#include "TestSupport.h"

#include "fill/PuzzleStats.h"
#include "fill/SimilarWords.h"
#include "grid/Clue.h"
#include "grid/Grid.h"
#include "grid/Keywords.h"
#include "tests/grid/GridFakes.h"
#include "wordlists/WordList.h"
#include "wordlists/WordListFormat.h"
#include "wordlists/WordListList.h"

#include <QDir>

#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

// A grid with the host it needs. The host is declared first so that it is built before the grid,
// which receives its address, and destroyed after it. The constructor takes width then height,
// while TGrid takes height first. Without rows, the test sets the squares itself.
struct StatGrid {
    FakeGridHost host;
    std::unique_ptr<TGrid> g;
    StatGrid(int w, int h, const std::vector<QString>& rows = {})
        : g(std::make_unique<TGrid>(h, w, &host))
    {
        Paint(*g, rows);
    }
    // Writes the across or down clue held at column x, row y, both counted from 1.
    void SetClue(int x, int y, bool across, const QString& text)
    {
        TClue* c = g->GetSq(x, y)->GetMakeClue(across);
        c->TextClue = text;
        c->PlainText = true;
    }
};

// Keeps the order of the groups, so comparing the result also checks how the rows are sorted.
std::vector<QString> GroupTexts(const std::vector<TSimGroup>& groups)
{
    std::vector<QString> out;
    for (const TSimGroup& grp : groups)
        out.push_back(grp.Text);
    return out;
}

// A list file of words with scores, opened under the name "Spell".
struct SpellList {
    std::unique_ptr<TWordList> list;
    explicit SpellList(const std::vector<TScoredWord>& words)
    {
        const QString path = QDir(qlx::test::TempDir()).filePath(QStringLiteral("spell.lst"));
        // The file has to exist before the list is opened from its path; the words are written
        // last, through the open list.
        TWordList::MakeNew(path, QStringLiteral("spell"), kCharsetUTF8);
        list = std::make_unique<TWordList>(path);
        list->SetEquiv(eqAccents, TPunctOptions{puncBasic, {}});
        list->WriteWords(words);
    }
};

} // namespace

TEST(PuzzleStats, BlockedShareTurnsRedFromOneSixthOfTheSquares)
{
    struct Case {
        int blocks;
        const char* text;
        bool red;
    };
    // The grid has 225 squares, so one sixth is 37.5 and 38 is the first count shown in red. 36 /
    // 225 is exactly 16.00%, and 38 / 225 = 16.888...% rounds to 16.89%.
    for (const Case& c : {Case{36, "16.00%", false}, Case{38, "16.89%", true}, Case{0, "0.00%", false}}) {
        StatGrid s(15, 15);
        // A space makes a block. They go 15 to a row on rows 1, 3 and 5: i = 37 lands on column 1
        // + 7 = 8, row 1 + 2 * 2 = 5.
        for (int i = 0; i < c.blocks; ++i)
            s.g->PutChar(QStringLiteral(" "), s.g->GetSq(1 + i % 15, 1 + 2 * (i / 15)));
        const TPuzzleStats st = GetStats(*s.g, TLetterSortOrder::LetSortAlph);
        EXPECT_EQ(st.Blocks, c.blocks);
        EXPECT_EQ(st.BlockedText, QString::fromLatin1(c.text)) << c.blocks;
        EXPECT_EQ(st.BlockedRed, c.red) << c.blocks;
    }
}

TEST(PuzzleStats, RepeatsIgnoreCaseButNeverCountAWordWithABlank)
{
    // CAT twice across (once in lower case), C.T twice down never repeats.
    StatGrid s(3, 5, {"CAT", "###", "CAT", "###", "C.T"});
    for (int x = 1; x <= 3; ++x)
        s.g->GetSq(x, 3)->SetLetterText(QString(QStringLiteral("cat")[x - 1]));
    s.g->GetSq(1, 5)->SetLetterText(QStringLiteral("C"));
    TPuzzleStats st = GetStats(*s.g, TLetterSortOrder::LetSortAlph);
    // CAT and cat together count as one repeat, not two.
    EXPECT_EQ(st.Repeats, 1);
    EXPECT_EQ(st.Incomplete, 1);
    // Rows 2 and 4 are solid blocks, so no down run reaches two letters and only the three across
    // words remain.
    EXPECT_EQ(st.Across, 3);
    EXPECT_EQ(st.Down, 0);
    EXPECT_EQ(st.LengthCounts[3], 3);
    // Three words of 3 letters: 9 / 3. The word with the blank counts at its full length.
    EXPECT_EQ(st.MeanLength, QStringLiteral("3.00"));
    EXPECT_EQ(st.BlankLetters, 1);
    EXPECT_EQ(st.Unwritten, 3);
    // One-letter runs down: every letter square is unchecked.
    EXPECT_EQ(st.Unchecked, 9);
    EXPECT_EQ(st.Checked, 0);
}

TEST(PuzzleStats, PangramAndUnusedLetters)
{
    StatGrid s(3, 1, {"ABC"});
    // The pangram and the unused letters are judged against the alphabet of the grid's kind, so
    // changing it changes the result without touching a square.
    s.g->Kind().AlphabetW = QStringLiteral("ABC");
    TPuzzleStats st = GetStats(*s.g, TLetterSortOrder::LetSortAlph);
    EXPECT_TRUE(st.Pangram);
    EXPECT_EQ(st.UsedLetters, QStringLiteral("ABC"));
    EXPECT_TRUE(st.UnusedLetters.isEmpty());

    // One letter outside the alphabet.
    s.g->Kind().AlphabetW = QStringLiteral("AB");
    // A and B are both used, yet the C that the alphabet lacks is enough to deny the pangram.
    EXPECT_FALSE(GetStats(*s.g, TLetterSortOrder::LetSortAlph).Pangram);

    // 27 unused letters show in lines of 13, 13 and 1.
    s.g->Kind().AlphabetW = QStringLiteral("ABCDEFGHIJKLMNÑOPQRSTUVWXYZ") + QStringLiteral("ÁÉ");
    st = GetStats(*s.g, TLetterSortOrder::LetSortAlph);
    EXPECT_FALSE(st.Pangram);
    // 27 letters plus 2 accented ones make 29; A, B and C are used, which leaves 26. The accented
    // Í added next brings it to 27, the first count that needs a third line.
    EXPECT_EQ(st.UnusedLetters.size(), 26);
    s.g->Kind().AlphabetW += QStringLiteral("Í");
    st = GetStats(*s.g, TLetterSortOrder::LetSortAlph);
    ASSERT_EQ(st.UnusedLetters.size(), 27);
    ASSERT_EQ(st.UnusedLines.size(), 3);
    EXPECT_EQ(st.UnusedLines[0].size(), 13);
    EXPECT_EQ(st.UnusedLines[1].size(), 13);
    EXPECT_EQ(st.UnusedLines[2].size(), 1);
}

TEST(PuzzleStats, LetterRowsFollowTheChosenOrder)
{
    StatGrid s(5, 1, {"ABBBC"});
    s.g->GetSq(5, 1)->SetLetterText(QStringLiteral("B"));
    s.g->GetSq(1, 1)->SetLetterText(QStringLiteral("C"));
    // The squares read C B B B B.
    auto texts = [](const std::vector<TStatBarRow>& rows) {
        // Joins each row's text and count, so four B and one C in letter order become "B4C1".
        QString t;
        for (const TStatBarRow& r : rows)
            t += r.Text + QString::number(r.Count);
        return t;
    };
    EXPECT_EQ(texts(GetStats(*s.g, TLetterSortOrder::LetSortAlph).LetterRows), QStringLiteral("B4C1"));
    // Ascending and descending go by count, not by letter. With these squares the descending order
    // matches the alphabetical one, so this line is the one that shows the order is being applied.
    EXPECT_EQ(texts(GetStats(*s.g, TLetterSortOrder::LetSortAsc).LetterRows), QStringLiteral("C1B4"));
    EXPECT_EQ(texts(GetStats(*s.g, TLetterSortOrder::LetSortDesc).LetterRows), QStringLiteral("B4C1"));
    const TPuzzleStats st = GetStats(*s.g, TLetterSortOrder::LetSortAlph);
    // The summary lists the letters twice: in letter order as letter:count, then by rising
    // frequency as count:letter.
    EXPECT_TRUE(st.Summary.startsWith(QStringLiteral("B:4 C:1 ")));
    EXPECT_TRUE(st.Summary.contains(QStringLiteral("Letras según frecuencia:\n\n1:C 4:B ")));
    // Scrabble: B is 3, C is 3.
    EXPECT_EQ(st.Scrabble, QStringLiteral("3.00"));
}

TEST(PuzzleStats, BarsBetweenLetterSquaresOnlyAndMultiLetterSquares)
{
    StatGrid s(3, 1, {"AB#"});
    // This bar stands between two letter squares, so it is the one that counts.
    s.g->GetSq(2, 1)->SetLeftBar(true);
    s.g->GetSq(3, 1)->SetLeftBar(true); // beside a block: not counted
    s.g->GetSq(1, 1)->SetLetterText(QStringLiteral("TH"));
    const TPuzzleStats st = GetStats(*s.g, TLetterSortOrder::LetSortAlph);
    EXPECT_EQ(st.Bars, 1);
    // Only the square holding TH gets a row; the single B beside it does not.
    ASSERT_EQ(st.MultiLetterRows.size(), 1u);
    EXPECT_EQ(st.MultiLetterRows[0].Text, QStringLiteral("TH"));
    EXPECT_TRUE(st.Summary.contains(QStringLiteral("Cuadros de múltiples letras: TH:1")));
}

TEST(PuzzleStats, TagsThemeAndClueCharacters)
{
    StatGrid s(3, 3, {"CAT", "A#A", "RAT"});
    // The two trailing spaces are not counted: 3 for "Pet" and 6 for "Rodent" give the 9 expected
    // below.
    s.SetClue(1, 1, true, QStringLiteral("Pet  "));
    s.SetClue(1, 3, true, QStringLiteral("Rodent"));
    // SetClue has already been called for these squares, so Clue(true) has a clue to return.
    s.g->GetSq(1, 1)->Clue(true)->Tags = QStringList{QStringLiteral("easy"), QStringLiteral("Animal")};
    s.g->GetSq(1, 3)->Clue(true)->Tags = QStringList{QStringLiteral("animal")};
    s.g->GetSq(1, 3)->Clue(true)->IsTheme = true;
    const TPuzzleStats st = GetStats(*s.g, TLetterSortOrder::LetSortAlph);
    EXPECT_EQ(st.ClueCharsAcross, 9);
    EXPECT_EQ(st.ClueCharsDown, 0);
    EXPECT_TRUE(st.ClueChars.startsWith(QStringLiteral("9 (Horizontales: 9, Verticales: 0; incl. extra: ")));
    EXPECT_EQ(st.Theme, 1);
    // The words are CAT and RAT across, CAR and TAT down, so one theme word is 1 / 4 = 25.00%.
    EXPECT_EQ(st.ThemeText, QStringLiteral("1 (25.00%)"));
    std::vector<QString> rows;
    for (const TStatBarRow& r : st.TagRows)
        rows.push_back(r.Text + QString::number(r.Count));
    // Theme words get a row of their own, "Tema", ahead of the tags. Tags that differ only in case
    // stay separate rows, and the order is not the one in which the clue lists them.
    EXPECT_EQ(rows, (std::vector<QString>{"Tema1", "Animal1", "animal1", "easy1"}));
    EXPECT_EQ(RowsWithTag(st, QStringLiteral("Tema")).size(), 1u);
    // The two down words have no clue.
    EXPECT_EQ(st.Unwritten, 2);
}

TEST(PuzzleStats, WordsLongerThanFiftyShareOneRow)
{
    StatGrid s(60, 1);
    for (int x = 1; x <= 60; ++x)
        s.g->GetSq(x, 1)->SetLetterText(QStringLiteral("A"));
    const TPuzzleStats st = GetStats(*s.g, TLetterSortOrder::LetSortAlph);
    EXPECT_EQ(st.Across, 1);
    EXPECT_EQ(st.TotalLength, 60);
    EXPECT_EQ(st.LongerCount, 1);
    ASSERT_FALSE(st.LengthRows.empty());
    EXPECT_EQ(st.LengthRows.back().Text, QStringLiteral("> 50"));
    EXPECT_EQ(st.LengthRows.back().Count, 1);
    // Length 0 asks for the shared row of words longer than 50.
    EXPECT_EQ(RowsOfLength(st, 0).size(), 1u);
}

TEST(PuzzleStats, WordSearchCountsKeywordsAndTheSquaresTheyCover)
{
    StatGrid s(4, 2, {"CATX", "DOGY"});
    s.g->Kind().PuzzleStyle = TPuzzleStyle::pzWordSearch;
    // Each keyword is given only its end squares. It covers columns 1 to 3 of its row and leaves
    // the X and the Y in column 4 uncovered.
    for (int y : {1, 2}) {
        auto k = std::make_unique<TKeyWord>();
        k->StartP = {1, y};
        k->EndP = {3, y};
        s.g->KeyWords.push_back(std::move(k));
    }
    const TPuzzleStats st = GetStats(*s.g, TLetterSortOrder::LetSortAlph);
    EXPECT_EQ(st.Total, 2);
    // Keywords count in the total but not as across words, even when they run across.
    EXPECT_EQ(st.Across, 0);
    ASSERT_EQ(st.Words.size(), 2u);
    // The text is read from the squares between the two ends, as the keyword was given none.
    EXPECT_EQ(st.Words[0].Text, QStringLiteral("CAT"));
    // In a word search, checked means covered by a keyword: 2 * 3 squares, with X and Y left over.
    EXPECT_EQ(st.Checked, 6);
    EXPECT_EQ(st.Unchecked, 2);
    EXPECT_EQ(SlotSquares(*s.g, st.Words[1]), (std::vector<QPoint>{{1, 2}, {2, 2}, {3, 2}}));
}

TEST(SimilarWords, SharedStretchesGiveOneRowWithTheLongest)
{
    StatGrid s(5, 3, {"STONE", "#####", "TONER"});
    const TPuzzleStats st = GetStats(*s.g, TLetterSortOrder::LetSortAlph);
    const auto groups = CalcSimWords(*s.g, st.Words);
    // TON, ONE and other shorter stretches are shared by the same two words and add no rows of
    // their own.
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].Text, QStringLiteral("STONE / TONER"));
    EXPECT_EQ(groups[0].Key, QStringLiteral("TONE"));
    EXPECT_EQ(groups[0].Members.size(), 2u);
}

TEST(SimilarWords, TwoLetterWordsGroupOnlyWhenEqual)
{
    StatGrid s(2, 5, {"AB", "##", "AB", "##", "CD"});
    const TPuzzleStats st = GetStats(*s.g, TLetterSortOrder::LetSortAlph);
    // AB and AB make a group, while CD, which matches nothing, is left out.
    EXPECT_EQ(GroupTexts(CalcSimWords(*s.g, st.Words)), (std::vector<QString>{"AB / AB"}));
}

// Rows with the longest shared stretch first, by text within one length; a
// stretch more words share is a row of its own; words sharing two stretches
// of one length keep the first in letter order.
TEST(SimilarWords, RowsByStretchLengthThenText)
{
    StatGrid s(7, 7, {"ABCQDEF", "#######", "DEFZABC", "#######", "XQDEYZR", "#######", "ZABCQDX"});
    const TPuzzleStats st = GetStats(*s.g, TLetterSortOrder::LetSortAlph);
    std::vector<std::pair<QString, QString>> rows;
    for (const TSimGroup& grp : CalcSimWords(*s.g, st.Words))
        rows.emplace_back(grp.Text, grp.Key);
    // Lengths run 5, 4, 3, 3, 3. ABCQDEF and DEFZABC share both ABC and DEF, but ABC is also in
    // ZABCQDX and so heads the row of three, which leaves DEF for the pair. XQDEYZR and ZABCQDX
    // share only the two letters QD and get no row.
    const std::vector<std::pair<QString, QString>> expected{
        {"ABCQDEF / ZABCQDX", "ABCQD"},         {"DEFZABC / ZABCQDX", "ZABC"}, {"ABCQDEF / DEFZABC", "DEF"},
        {"ABCQDEF / DEFZABC / ZABCQDX", "ABC"}, {"ABCQDEF / XQDEYZR", "QDE"},
    };
    EXPECT_EQ(rows, expected);

    // Without the third word, ABC and DEF are shared by exactly the same two words, so a single
    // row remains and ABC, first in letter order, is its key.
    StatGrid two(7, 3, {"ABCQDEF", "#######", "DEFZABC"});
    const TPuzzleStats st2 = GetStats(*two.g, TLetterSortOrder::LetSortAlph);
    const auto groups = CalcSimWords(*two.g, st2.Words);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].Key, QStringLiteral("ABC"));
    EXPECT_EQ(groups[0].Members.size(), 2u);
}

TEST(SimilarWords, AnAnswerInAnotherClueGivesAClueRow)
{
    StatGrid s(5, 3, {"STONE", "#####", "PEBBL"});
    // The clue belongs to PEBBL and contains the other answer, in lower case. The row names the
    // answer found first, then the word whose clue holds it.
    s.SetClue(1, 3, true, QStringLiteral("Rolling stone"));
    const TPuzzleStats st = GetStats(*s.g, TLetterSortOrder::LetSortAlph);
    const auto texts = GroupTexts(CalcSimWords(*s.g, st.Words));
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0], QStringLiteral("Pista: STONE / PEBBL"));
}

TEST(SimilarWords, APlaceholderClueSquareAddsNothingAndBlanksAreAvoided)
{
    StatGrid s(5, 3, {"*ABCD", "#####", "ABC.E"});
    // The cast relies on the star having been painted as a clue square at column 1, row 1.
    auto* cs = static_cast<TClueSquare*>(s.g->GetSq(1, 1));
    cs->SetClueLines({QStringLiteral("Pista")});
    TPuzzleStats st = GetStats(*s.g, TLetterSortOrder::LetSortAlph);
    // ABC. shares ABC with ABCD; the blank keeps the rest out.
    EXPECT_EQ(GroupTexts(CalcSimWords(*s.g, st.Words)), (std::vector<QString>{"ABC?E / ABCD"}));
    cs->SetClueLines({QStringLiteral("Abcd clue")});
    // The statistics are taken again because the word list above was made before the clue changed.
    st = GetStats(*s.g, TLetterSortOrder::LetSortAlph);
    const auto texts = GroupTexts(CalcSimWords(*s.g, st.Words));
    // The other row may still be present, so this one is searched for. Its second part, "Abcd",
    // comes from the clue text.
    EXPECT_NE(std::find(texts.begin(), texts.end(), QStringLiteral("Pista: ABCD / Abcd")), texts.end());
}

TEST(Spelling, MarksTheWordsTheListLacks)
{
    // The list is in lower case and the grid in upper case; the words must match all the same.
    SpellList l({{QStringLiteral("stone"), 50}, {QStringLiteral("toner"), 2}, {QStringLiteral("abcde"), 50}});
    StatGrid s(5, 5, {"STONE", "#####", "TONER", "#####", "AB.DE"});
    const TPuzzleStats st = GetStats(*s.g, TLetterSortOrder::LetSortAlph);
    ASSERT_EQ(st.Words.size(), 3u);
    // TONER scores below the minimum; AB?DE fits ABCDE.
    EXPECT_EQ(SpellingMisses(st.Words, *l.list, 5), (std::vector<int>{1}));
    // With a minimum of 0, the score of 2 is enough and TONER is no longer marked.
    EXPECT_TRUE(SpellingMisses(st.Words, *l.list, 0).empty());
}

TEST(Spelling, WordsLongerThanTheListsAreMarked)
{
    SpellList l({{QStringLiteral("stone"), 50}});
    StatGrid s(55, 1);
    for (int x = 1; x <= 55; ++x)
        s.g->GetSq(x, 1)->SetLetterText(QStringLiteral("A"));
    const TPuzzleStats st = GetStats(*s.g, TLetterSortOrder::LetSortAlph);
    // The result holds positions in the word list, so 0 is the single word of 55 letters. It is
    // marked even with the lowest minimum, not skipped.
    EXPECT_EQ(SpellingMisses(st.Words, *l.list, 0), (std::vector<int>{0}));
}

namespace {

// The statistics of each kind against a count of the painted rows made
// here, square by square: blocks, clue squares, voids, letters, blanks, the
// words (runs of two letters or more between non-letters and bars), the
// words owed a clue and the characters of the written ones.
struct KindCount {
    const char* kind;
    std::vector<QString> rows;
    // Applied to the painted grid before it is counted, for what the rows cannot express, such as
    // bars and clue texts.
    std::function<void(TGrid&)> make;
    // Clue texts by square for an arrow word ("Pista" and blanks unwritten).
    std::vector<std::pair<QPoint, QString>> clueSquareTexts;
    bool clueLists = true; // every word owed a clue in the lists
    // Must repeat the bars that make sets, because the count reads this list and not the grid.
    std::vector<QPoint> bars; // left bars
};

struct Counted {
    int blocks = 0, clueSquares = 0, voids = 0, letters = 0, blanks = 0, words = 0, unwritten = 0, clueChars = 0;
};

// Works from the table entry alone and does not look at the grid, so an error in the grid's own
// bookkeeping cannot hide itself by showing up in both counts.
Counted CountRows(const KindCount& k)
{
    Counted c;
    const int h = int(k.rows.size()), w = int(k.rows.front().size());
    // Columns and rows count from 1 as in the grid: at(3, 1) reads rows[0][2].
    auto at = [&](int x, int y) {
        return k.rows[size_t(y - 1)][x - 1];
    };
    // A dot is a letter square that is still blank, so it counts as a letter and does not end a
    // run.
    auto letter = [&](int x, int y) {
        const QChar ch = at(x, y);
        return ch != u'#' && ch != u'*' && ch != u'~';
    };
    auto barBefore = [&](int x, int y) {
        return std::find(k.bars.begin(), k.bars.end(), QPoint(x, y)) != k.bars.end();
    };
    for (int y = 1; y <= h; ++y)
        for (int x = 1; x <= w; ++x) {
            const QChar ch = at(x, y);
            c.blocks += ch == u'#';
            c.clueSquares += ch == u'*';
            c.voids += ch == u'~';
            c.letters += letter(x, y);
            c.blanks += ch == u'.';
        }
    for (int y = 1; y <= h; ++y) {
        int run = 0;
        // Goes one column past the edge so that a run touching the right side is closed and
        // counted too.
        for (int x = 1; x <= w + 1; ++x) {
            // A left bar ends a run only when one is under way; at the start of a run it changes
            // nothing.
            if (x <= w && letter(x, y) && !(run > 0 && barBefore(x, y))) {
                ++run;
                continue;
            }
            c.words += run >= 2;
            // A square behind a bar ends one run and begins the next, so it starts at 1. CASAS
            // with a bar at column 3 gives CA, counted at x = 3, and SAS, counted at x = 6: two
            // words.
            run = x <= w && letter(x, y) ? 1 : 0;
        }
    }
    for (int x = 1; x <= w; ++x) {
        int run = 0;
        for (int y = 1; y <= h + 1; ++y) {
            // Left bars do not separate squares one above the other, so down runs ignore them.
            if (y <= h && letter(x, y)) {
                ++run;
                continue;
            }
            c.words += run >= 2;
            run = 0;
        }
    }
    if (!k.clueSquareTexts.empty()) {
        // Each clue square points down into one word; every other word is
        // owed a clue as much as one under the placeholder.
        c.unwritten = c.words;
        // In the arrow word entry, SOL and ALA across and SA, OL and LA down make 5 words. Only
        // "Ala de ave" is written, so 4 remain unwritten and the clue characters are its 10,
        // spaces included.
        for (const auto& [p, text] : k.clueSquareTexts) {
            const bool written = !text.trimmed().isEmpty() && text != QStringLiteral("Pista");
            c.unwritten -= written;
            c.clueChars += written ? int(text.size()) : 0;
        }
    } else if (k.clueLists) {
        // Where the kind has no clue lists, as in the coded entry, nothing is owed and the count
        // stays 0.
        c.unwritten = c.words;
    }
    return c;
}

// Gives the clue square at p, which must have been painted with a star, its text and a single
// arrow pointing down.
void ArrowDown(TGrid& g, QPoint p, const QString& text)
{
    auto* cs = static_cast<TClueSquare*>(g.GetSq(p.x(), p.y()));
    cs->SetClueLines({text});
    cs->SetDirecs(DirSet{TDirecClue::DClue});
}

const KindCount kKindCounts[] = {
    {"crossword",
     {"CASA#", "A#OSO", "SOL#R", "A#ERA", "#TAPA"},
     [](TGrid&) {
     }},
    {"barred",
     {"CASAS", "OSOLO", "SA.AS"},
     [](TGrid& g) {
         g.GetSq(3, 1)->SetLeftBar(true);
         // The bar is set directly on a square, so the attributes of every square are updated
         // afterwards.
         for (int i = 0; i < g.xmaxymax(); ++i)
             g.UpdateAttribs(g.Square(i)->Pos());
     },
     {},
     true,
     {{3, 1}}},
    {"shape",
     {"~SOL~", "MARES", "~A.A~"},
     [](TGrid&) {
     }},
    {"arrow words, placeholders and one clue written",
     {"***", "SOL", "ALA"},
     [](TGrid& g) {
         // These texts have to match the list at the end of the entry, which is what the expected
         // counts are made from.
         ArrowDown(g, {1, 1}, QStringLiteral("Pista"));
         ArrowDown(g, {2, 1}, QStringLiteral("Pista"));
         ArrowDown(g, {3, 1}, QStringLiteral("Ala de ave"));
     },
     {{{1, 1}, QStringLiteral("Pista")}, {{2, 1}, QStringLiteral("Pista")}, {{3, 1}, QStringLiteral("Ala de ave")}}},
    {"coded",
     {"CASA#", "A#OSO", "SOL.R"},
     [](TGrid& g) {
         // Numbering by letter and the alphabet are in place before the solution is generated.
         g.ClueSettings().Numbering = TNumberingMethod::ByLetter;
         g.Kind().AlphabetW = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
         g.GenerateWorkoutSolution();
     },
     {},
     false},
};

} // namespace

TEST(PuzzleStats, EveryKindCountsWhatTheGridHolds)
{
    for (const KindCount& k : kKindCounts) {
        SCOPED_TRACE(k.kind);
        StatGrid s(int(k.rows.front().size()), int(k.rows.size()), k.rows);
        s.g->SetDefClueBlock(!k.clueSquareTexts.empty());
        k.make(*s.g);
        // Follows make, so the numbers reflect the bars, clues and settings it put in.
        s.g->UpdateNumbers();
        const TPuzzleStats st = GetStats(*s.g, TLetterSortOrder::LetSortAlph);
        const Counted c = CountRows(k);
        EXPECT_EQ(st.Blocks, c.blocks);
        EXPECT_EQ(st.ClueSquares, c.clueSquares);
        EXPECT_EQ(st.Voids, c.voids);
        EXPECT_EQ(st.LetterSquares, c.letters);
        EXPECT_EQ(st.BlankLetters, c.blanks);
        EXPECT_EQ(st.Total, c.words);
        EXPECT_EQ(st.Unwritten, c.unwritten);
        if (!k.clueSquareTexts.empty()) {
            // Compared for arrow words only, since CountRows adds up clue characters for no other
            // kind.
            EXPECT_EQ(st.ClueChars, QString::number(c.clueChars));
        }
    }
}

TEST(PuzzleStats, WordSearchAndSudokuCountTheirOwnWords)
{
    StatGrid ws(5, 2, {"GATOX", "PERRO"});
    ws.g->SetWordSearch();
    // GATO covers columns 1 to 4 and leaves the X out, while PERRO fills its whole row.
    for (const auto& [from, to] : std::vector<std::pair<QPoint, QPoint>>{{{1, 1}, {4, 1}}, {{1, 2}, {5, 2}}}) {
        auto k = std::make_unique<TKeyWord>();
        k->StartP = from;
        k->EndP = to;
        ws.g->KeyWords.push_back(std::move(k));
    }
    TPuzzleStats st = GetStats(*ws.g, TLetterSortOrder::LetSortAlph);
    EXPECT_EQ(st.Total, 2);
    EXPECT_EQ(st.LetterSquares, 10);
    // Keywords are not owed a clue, so none is missing.
    EXPECT_EQ(st.Unwritten, 0);

    StatGrid su(4, 4, {"1234", "3412", "2143", "43.1"});
    su.g->SetSudoku();
    su.g->MakeSudokuGrid(2, 2);
    su.g->Kind().AlphabetW = QStringLiteral("1234");
    st = GetStats(*su.g, TLetterSortOrder::LetSortAlph);
    // The blank in the last row is still a letter square, so all 4 * 4 count, and it alone appears
    // among the blanks.
    EXPECT_EQ(st.LetterSquares, 16);
    EXPECT_EQ(st.BlankLetters, 1);
    EXPECT_EQ(st.Unwritten, 0);
}
