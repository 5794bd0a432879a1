// Fitting theme words into a pattern: the length checks that fail at once,
// repeatable n-th fits, the test call, existing letters, rebus strings,
// ordered and symmetric fits, and the time limit and cancel, after which the
// grid, its style check, undo list and the no-orphaning setting are as they
// were.

#include "TestSupport.h"

#include "grid/Clue.h"
#include "grid/Grid.h"
#include "grid/History.h"
#include "grid/Squares.h"
#include "newpuzzle/ThemeFiller.h"

#include <gtest/gtest.h>

#include <set>

using namespace qlx;

namespace {

// A clock that moves on by Step at every reading; Escape pressed once the
// host has let pending events run CancelAfter times.
class TFakeFitHost : public IThemeFitHost {
public:
    // With Step left at 0 the clock stands still at 1000, so a time limit can't end the search. A
    // test that wants the limit sets Step.
    int64_t Now = 1000;
    int64_t Step = 0;
    int Pumps = 0;
    // A negative value means Escape is never pressed, however often messages are pumped.
    int CancelAfter = -1;
    // Starts on, so a fit that switches the setting off and doesn't restore it leaves a visible
    // difference.
    bool NoOrph = true;
    int NoOrphWrites = 0;
    bool Shown = false;

    // The step is added before the value is returned: with Step 100 the first reading is 1100, the
    // second 1200.
    int64_t NowMs() override
    {
        Now += Step;
        return Now;
    }
    void ProcessPendingMessages() override { ++Pumps; }
    // Pumps only rises, so once the request is true it stays true until a test sets CancelAfter
    // back to a negative value.
    bool CancelRequested() override { return CancelAfter >= 0 && Pumps >= CancelAfter; }
    bool NoOrphaning() const override { return NoOrph; }
    void SetNoOrphaning(bool on) override
    {
        NoOrph = on;
        // Counts each call, even one that writes the value already held, so tests can tell
        // "switched off and on again" from "never touched".
        ++NoOrphWrites;
    }
    bool GridShown(const TGrid&) const override { return Shown; }
};

// A grid from rows of '.' (letter square) and '#' (block).
std::unique_ptr<TGrid> ThemeGrid(const QStringList& rows)
{
    // The width is taken from the first row, so rows must not be empty and its strings should have
    // equal length.
    auto g = std::make_unique<TGrid>(int(rows.size()), int(rows.at(0).size()));
    for (int y = 1; y <= int(rows.size()); ++y)
        for (int x = 1; x <= int(rows.at(y - 1).size()); ++x)
            if (rows.at(y - 1).at(x - 1) == u'#')
                g->PutChar(QStringLiteral(" "), g->GetSq(x, y));
    // Numbers are updated once the blocks are in place, since the blocks decide where slots begin.
    // The blocks went in through PutChar, so the history is cleared afterwards to give each test
    // an empty undo list.
    g->UpdateNumbers();
    g->HistList()->Clear();
    return g;
}

// Slots of 3: rows 1 and 5, columns 1 and 5; slots of 5: rows and columns
// 2 to 4. Symmetric under a half turn; row 3 and column 3 are their own
// images.
const QStringList kCorners = {"#...#", ".....", ".....", ".....", "#...#"};

// A snapshot of the letters in index order. Two grids of the same pattern can be compared as whole
// lists, which is how the tests detect a repeated fit or a restored grid.
QStringList Letters(const TGrid& g)
{
    QStringList out;
    for (int ix = 0; ix < g.xmaxymax(); ++ix)
        out.append(g.Square(ix)->LetterTextOrBlank());
    return out;
}

// The slots (start, across) whose letters spell word.
std::vector<std::pair<QPoint, bool>> SlotsOf(const TGrid& g, const QString& word)
{
    // Each square is tried as a start, down before across. An empty result means the word is not
    // in the grid, and a size of 1 means it was placed exactly once; the tests check the size
    // before they read element 0.
    std::vector<std::pair<QPoint, bool>> found;
    for (int ix = 0; ix < g.xmaxymax(); ++ix) {
        const TSquare* sq = g.Square(ix);
        for (const bool across : {false, true})
            if (sq->HasStart(across) && g.GetWordFromW(sq->Pos(), across, false) == word)
                found.emplace_back(sq->Pos(), across);
    }
    return found;
}

} // namespace

TEST(ThemeFiller, LengthChecksAndIgnoredWords)
{
    // One character more than the 50 that the check below still counts as a word to be placed.
    const QString longWord(51, QLatin1Char('A'));
    // kCorners has four slots of 3 and six of 5. CASA has four letters and no slot, which fails
    // the list although SOL alone would fit; five three-letter words are one too many. In the last
    // case both words are ignored, and a list with nothing to place counts as a failure.
    struct Case {
        const char* name;
        QStringList words;
        bool fits;
    } cases[] = {
        {"a length without slots fails at once", {"CASA", "SOL"}, false},
        {"more words of a length than its slots", {"UNO", "DOS", "TRE", "CUA", "CIN"}, false},
        {"one-letter and over-long words are ignored", {"A", longWord, "SOL"}, true},
        {"as many words as slots of each length", {"UNO", "DOS", "TRE", "CUA"}, true},
        {"nothing left to fit", {"A", "Y"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = ThemeGrid(kCorners);
        TFakeFitHost host;
        TThemeFiller f(&host);
        EXPECT_EQ(f.FitWords(*g, c.words, 7, 1, 1), c.fits);
        if (!c.fits) {
            // MaxFill at 0 shows that no word was placed before the call gave up, so the refusal
            // came from the length checks and not from a search.
            EXPECT_EQ(f.MaxFill, 0);
            EXPECT_EQ(Letters(*g), Letters(*ThemeGrid(kCorners)));
        } else {
            // Applies the same length bounds as the filler, so ignored words are not looked up. In
            // the third case only SOL is checked.
            for (const QString& w : c.words)
                if (w.size() > 1 && w.size() <= 50) {
                    EXPECT_EQ(SlotsOf(*g, w).size(), 1u) << w.toStdString();
                }
        }
    }
}

TEST(ThemeFiller, SameSeedAndNumberRepeatTheFitAndTheSecondDiffers)
{
    const QStringList words = {"PERRO", "GATOS", "SOL"};
    // Each run builds its own grid, host and filler, so two results can agree only through the
    // seed and the fit number, not through state left over from the run before.
    auto fit = [&](int64_t seed, int n) {
        auto g = ThemeGrid(kCorners);
        TFakeFitHost host;
        TThemeFiller f(&host);
        EXPECT_TRUE(f.FitWords(*g, words, seed, n, 1));
        for (const QString& w : words)
            EXPECT_EQ(SlotsOf(*g, w).size(), 1u) << w.toStdString();
        // MaxFill reaches the number of words when the whole list is placed.
        EXPECT_EQ(f.MaxFill, 3);
        return Letters(*g);
    };
    EXPECT_EQ(fit(12345, 1), fit(12345, 1));
    EXPECT_EQ(fit(12345, 2), fit(12345, 2));
    EXPECT_NE(fit(12345, 1), fit(12345, 2));
    // The filler's generator moves on: without a seed the next call takes
    // the next sequence, and the remembered seed brings the first back.
    auto g = ThemeGrid(kCorners);
    TFakeFitHost host;
    TThemeFiller f(&host);
    f.Random().SetSeed(99);
    // Read before the fit, because the fit advances the generator. The value read here, not the 99
    // set above, is what must reproduce the result.
    const uint32_t seed = f.Random().Seed();
    // A seed of -1 leaves the generator as it stands instead of seeding it.
    ASSERT_TRUE(f.FitWords(*g, words, -1, 1, 1));
    EXPECT_NE(f.Random().Seed(), seed);
    EXPECT_EQ(Letters(*g), fit(seed, 1));
}

TEST(ThemeFiller, TestCallDoesNotShuffleAndLeavesTheFirstFit)
{
    const QStringList words = {"PERRO", "GATOS", "SOL", "MAR"};
    QStringList first;
    // Number 0 is the test call. Three unrelated seeds must give the same letters, which would be
    // unlikely if the words or slots were shuffled.
    for (const int64_t seed : {1, 5000, 777777}) {
        auto g = ThemeGrid(kCorners);
        TFakeFitHost host;
        TThemeFiller f(&host);
        const uint32_t before = uint32_t(seed);
        ASSERT_TRUE(f.FitWords(*g, words, seed, 0, 1));
        // The generator still holds the seed it was given, so the test call drew no random number
        // from it.
        EXPECT_EQ(f.Random().Seed(), before);
        for (const QString& w : words)
            EXPECT_EQ(SlotsOf(*g, w).size(), 1u);
        // The first seed's grid becomes the reference for the later two; in the first round the
        // comparison below is trivially true.
        if (first.isEmpty())
            first = Letters(*g);
        EXPECT_EQ(Letters(*g), first);
    }
}

TEST(ThemeFiller, WordsAgreeWithLettersAlreadyInTheGrid)
{
    // Twenty seeds make the fit choose among different slots, so one lucky placement can't pass
    // the test.
    for (int64_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        auto g = ThemeGrid(kCorners);
        // The Z is the centre square, the third letter of both row 3 and column 3. ABCDE has C
        // there, so only rows and columns 2 and 4 are left for it.
        g->GetSq(3, 3)->SetLetterText(QStringLiteral("Z"));
        TFakeFitHost host;
        TThemeFiller f(&host);
        ASSERT_TRUE(f.FitWords(*g, {"ABCDE"}, seed, 1, 1));
        const auto at = SlotsOf(*g, QStringLiteral("ABCDE"));
        ASSERT_EQ(at.size(), 1u);
        // Row 3 and column 3 pass through the Z.
        EXPECT_FALSE(at[0].first == QPoint(1, 3) && at[0].second);
        EXPECT_FALSE(at[0].first == QPoint(3, 1) && !at[0].second);
        EXPECT_EQ(g->GetSq(3, 3)->LetterText(), QStringLiteral("Z"));
    }
    // A word that must cross the Z with another letter finds no place.
    auto g = ThemeGrid({"#####", "#...#", "#...#", "#...#", "#####"});
    // The open area is 3 by 3, with six slots of 3 for six words, so the length check passes and
    // the search itself must fail. The two Z squares lie on the outer rows and columns, and no
    // word holds a Z, which leaves only the middle row and column.
    g->GetSq(2, 2)->SetLetterText(QStringLiteral("Z"));
    g->GetSq(4, 4)->SetLetterText(QStringLiteral("Z"));
    TFakeFitHost host;
    TThemeFiller f(&host);
    EXPECT_FALSE(f.FitWords(*g, {"ABC", "DEF", "GHI", "JKL", "MNO", "PQR"}, 1, 1, 1));
}

TEST(ThemeFiller, PlacedWordsAreThemeAnswersWithoutUndoAndSettingsKept)
{
    auto g = ThemeGrid(kCorners);
    // The P already in the grid rules out row 2 and column 2 for PERRO, whose second letter is E.
    g->GetSq(2, 2)->SetLetterText(QStringLiteral("P"));
    g->Fill().StyleCheck = TStyleCheck::Check_UK;
    g->HistList()->HistOn = true;
    // Style check, history switch and position are fixed before the call so that they can be
    // compared with the state after it.
    const int histPos = g->HistList()->HistPos();
    TFakeFitHost host;
    TThemeFiller f(&host);
    ASSERT_TRUE(f.FitWords(*g, {"PERRO", "SOL"}, 3, 1, 1));
    const auto at = SlotsOf(*g, QStringLiteral("PERRO"));
    ASSERT_EQ(at.size(), 1u);
    // A clue is looked up at the start square of its slot, by direction.
    const TClue* clue = g->SqAt(at[0].first)->Clue(at[0].second);
    ASSERT_NE(clue, nullptr);
    EXPECT_TRUE(clue->IsTheme);
    EXPECT_EQ(clue->Solution, QStringLiteral("PERRO"));
    EXPECT_EQ(g->Fill().StyleCheck, TStyleCheck::Check_UK);
    EXPECT_EQ(g->HistList()->HistPos(), histPos);
    EXPECT_TRUE(g->HistList()->HistOn);
    // Off while the words went in, back on after.
    EXPECT_TRUE(host.NoOrph);
    // The final value alone would also be right if the setting had never changed; two writes show
    // it was switched and restored.
    EXPECT_EQ(host.NoOrphWrites, 2);
}

namespace {

// 15 x 15 without blocks and sixteen words of one repeated letter each: no
// two of them cross, and only fifteen lie side by side.
QStringList Unfittable()
{
    // The pattern has 30 slots of 15, so sixteen words pass the length check. Any crossing would
    // need two different letters in one square, so the words must all run the same way, and the
    // sixteenth finds no line. The search therefore has a lot to try before it could give up by
    // itself.
    QStringList words;
    for (int i = 0; i < 16; ++i)
        words.append(QString(15, QChar(u'A' + i)));
    return words;
}

} // namespace

TEST(ThemeFiller, TimeLimitAndCancelLeaveEverythingAsBefore)
{
    // Each case allows one reason to stop: the first moves the clock and never cancels, the second
    // freezes the clock and cancels from the third pump on.
    struct Case {
        const char* name;
        int64_t step;
        int cancelAfter;
        bool timedOut;
        bool cancelled;
    } cases[] = {
        {"the clock passes 1.5 seconds", 100, -1, true, false},
        {"Escape during the search", 0, 3, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = ThemeGrid(QStringList(15, QString(15, QLatin1Char('.'))));
        // The K sits in row 8 and column 8. The word of K's is replaced by Q's below, so no word
        // can use either line.
        g->GetSq(8, 8)->SetLetterText(QStringLiteral("K"));
        g->HistList()->HistOn = true;
        g->PutChar(QStringLiteral("Q"), g->GetSq(1, 1));
        // Read after the Q was put in with the history on, so the comparison at the end covers a
        // history that the test itself has edited.
        const int histPos = g->HistList()->HistPos();
        g->Fill().StyleCheck = TStyleCheck::Check_US;
        const QStringList before = Letters(*g);
        TFakeFitHost host;
        host.Step = c.step;
        host.CancelAfter = c.cancelAfter;
        TThemeFiller f(&host);
        QStringList words = Unfittable();
        // Index 10 is the word of K's ('A' + 10). Its Q's agree with the letter at (1, 1), and Q
        // is not among the letters A to P, so the words still differ from one another.
        words[10] = QString(15, QLatin1Char('Q'));
        EXPECT_FALSE(f.FitWords(*g, words, 1, 1, 1));
        EXPECT_EQ(f.TimedOut, c.timedOut);
        EXPECT_EQ(f.Cancelled, c.cancelled);
        // At least two words had been in the grid at some point, so the unchanged letters below
        // come from taking words out again and not from a search that never began.
        EXPECT_GT(f.MaxFill, 1);
        if (c.timedOut) {
            // The fake clock starts at 1000 and the first reading is 1100. Counted from there, the
            // limit is reached at 2600 or passed at 2700, which is 1600 or 1700 after the start.
            // Two steps of allowance cover both.
            EXPECT_LE(host.Now - 1000, 1500 + 2 * c.step);
        }
        EXPECT_EQ(Letters(*g), before);
        EXPECT_EQ(g->Fill().StyleCheck, TStyleCheck::Check_US);
        EXPECT_EQ(g->HistList()->HistPos(), histPos);
        EXPECT_TRUE(g->HistList()->HistOn);
        EXPECT_TRUE(host.NoOrph);
        // The next call searches afresh.
        host.CancelAfter = -1;
        host.Step = 0;
        // The same filler and grid are used again. The word fits a row or column other than 1,
        // where the Q is, and 8, where the K is: its first letter is A and its eighth is H.
        EXPECT_TRUE(f.FitWords(*g, {"ABCDEFGHIJKLMNO"}, 1, 1, 1));
        // Both flags must be cleared by the new call, or the caller would take the old stop for
        // the result of this one.
        EXPECT_FALSE(f.TimedOut || f.Cancelled);
    }
}

TEST(ThemeFiller, RebusStringsTakeOneSquare)
{
    TFitThemeOpts opts;
    // Comma and semicolon both separate strings, spaces around them are dropped, and the empty
    // entry between the two commas is skipped.
    opts.RebusLetters = QStringLiteral(" th; qu ,,ing ");
    // No host is needed here, since only the splitting and the length count are called on this
    // filler and no fit is run.
    TThemeFiller f(nullptr, opts);
    EXPECT_EQ(f.RebusStrings(), QStringList({"th", "qu", "ing"}));
    // A rebus string counts as one square whatever its case: T-R-U-TH-S is 5 and S-ING-ING is 3.
    // Spaces and hyphens take no square, so the 14 characters of "ice-cream cone" need 12.
    struct Case {
        const char* word;
        int squares;
    } lengths[] = {{"TRUTHS", 5}, {"quaint", 5}, {"SINGING", 3}, {"ice-cream cone", 12}, {"", 0}};
    for (const Case& c : lengths)
        EXPECT_EQ(f.GridLength(QString::fromUtf8(c.word)), c.squares) << c.word;

    auto g = ThemeGrid(kCorners);
    TFakeFitHost host;
    TThemeFiller fit(&host, opts);
    // Measured in squares, "truths" needs a slot of 5 and "Quid" (QU-I-D) one of 3. By their
    // character counts, 6 and 4, neither would have a slot in this pattern.
    ASSERT_TRUE(fit.FitWords(*g, {"truths", "Quid"}, 4, 1, 1));
    int rebus = 0;
    for (int ix = 0; ix < g->xmaxymax(); ++ix) {
        const TSquare* sq = g->Square(ix);
        if (sq->IsRebus()) {
            ++rebus;
            EXPECT_TRUE(sq->LetterText() == QStringLiteral("TH") || sq->LetterText() == QStringLiteral("QU"));
        } else if (sq->IsNonBlankLetter()) {
            // An ordinary square must hold a real letter; a code that stood for a rebus string
            // during the search would fail here.
            EXPECT_TRUE(sq->WideLetter().isLetter()) << int(sq->WideLetter().unicode());
        }
    }
    // One TH and one QU. The two strings differ, so the words can't share a rebus square and the
    // count is fixed.
    EXPECT_EQ(rebus, 2);
    // The clue keeps the word as given and the squares' strings.
    bool found = false;
    for (int ix = 0; ix < g->xmaxymax(); ++ix)
        for (const bool across : {false, true})
            if (const TClue* c = g->Square(ix)->Clue(across); c && c->Solution == QStringLiteral("truths")) {
                found = true;
                // Solution keeps the lower case of the input, while GridString follows the grid's
                // capitals, so the two are compared with different texts.
                EXPECT_EQ(c->GridString, QStringLiteral("TRUTHS"));
                EXPECT_EQ(g->GetGridString(g->Square(ix)->Pos(), across), QStringLiteral("TRUTHS"));
            }
    EXPECT_TRUE(found);
}

TEST(ThemeFiller, ManyRebusStringsStayOutOfControlAndTextCodes)
{
    // Codes from 10 upwards would be LF and CR and, from the 23rd string,
    // characters a word may hold.
    QStringList strings;
    // The strings run from "aa" to "zz", one for each letter.
    for (int i = 0; i < 26; ++i)
        strings.append(QString(2, QChar(u'a' + i)));
    TFitThemeOpts opts;
    opts.RebusLetters = strings.join(QLatin1Char(','));
    auto g = ThemeGrid(kCorners);
    TFakeFitHost host;
    TThemeFiller f(&host, opts);
    // Both words come to three squares: X-YY-Z, and KK-LL-MM once the hyphens are dropped. YY is
    // the 25th string, so it lies in the range where a plain count from 10 would run into text
    // characters.
    ASSERT_TRUE(f.FitWords(*g, {"XYYZ", "KK-LL-MM"}, 2, 1, 1));
    QStringList rebus;
    for (int ix = 0; ix < g->xmaxymax(); ++ix) {
        const TSquare* sq = g->Square(ix);
        if (sq->IsRebus()) {
            rebus.append(sq->LetterText());
        } else if (sq->IsNonBlankLetter()) {
            EXPECT_TRUE(sq->WideLetter().isLetter()) << int(sq->WideLetter().unicode());
        }
    }
    // Which slots the words take depends on the seed, so the strings are sorted before they are
    // compared. The words have no square content in common and can't cross, so four rebus squares
    // are certain.
    rebus.sort();
    EXPECT_EQ(rebus, QStringList({"KK", "LL", "MM", "YY"}));
}

TEST(ThemeFiller, OrderedWordsFollowTheAcrossSlotsInReadingOrder)
{
    TFitThemeOpts opts;
    opts.Ordered = true;
    // Read from the top, the across slots have lengths 3, 5, 5, 5, 3. A long word first leaves
    // only the last slot of 3 for two short words. Four long words fail although the pattern has
    // six slots of 5, because three of those run down.
    struct Case {
        const char* name;
        QStringList words;
        bool fits;
        std::vector<QPoint> starts; // the words' slots, when only one fit exists
    } cases[] = {
        {"short, long, short", {"ABC", "DEFGH", "IJK"}, true, {}},
        {"forced order",
         {"ABC", "DEFGH", "IJKLM", "NOPQR", "STU"},
         true,
         {QPoint(2, 1), QPoint(1, 2), QPoint(1, 3), QPoint(1, 4), QPoint(2, 5)}},
        {"a long word first leaves no room for two short", {"DEFGH", "ABC", "IJK"}, false, {}},
        {"four long words", {"ABCDE", "FGHIJ", "KLMNO", "PQRST"}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int64_t seed = 1; seed <= 5; ++seed) {
            auto g = ThemeGrid(kCorners);
            TFakeFitHost host;
            TThemeFiller f(&host, opts);
            // The test call and the real fit use the same filler on separate grids, and both must
            // give the same answer.
            EXPECT_EQ(f.FitWords(*g, c.words, seed, 0, 1), c.fits);
            auto g2 = ThemeGrid(kCorners);
            ASSERT_EQ(f.FitWords(*g2, c.words, seed, 1, 1), c.fits);
            if (!c.fits)
                continue;
            int lastOrder = -1;
            for (qsizetype i = 0; i < c.words.size(); ++i) {
                const auto at = SlotsOf(*g2, c.words[i]);
                ASSERT_EQ(at.size(), 1u);
                EXPECT_TRUE(at[0].second);
                // The square's position in reading order on a grid 5 wide: a start at (2, 1) gives
                // 1, (1, 2) gives 5 and (2, 5) gives 21. Comparing with the previous word's value
                // checks the order, and the initial -1 lets the first word pass.
                const int order = (at[0].first.y() - 1) * 5 + at[0].first.x() - 1;
                EXPECT_GT(order, lastOrder);
                lastOrder = order;
                if (!c.starts.empty()) {
                    EXPECT_EQ(at[0].first, c.starts[size_t(i)]);
                }
            }
        }
    }
    // Two words in three slots of a length: each of the three pairs in
    // reading order turns up among the fits.
    auto open = QStringList(3, QStringLiteral("..."));
    // Holds the rows of ABC and DEF. A set drops repeats, so forty fits reduce to the distinct
    // pairs, and a pair in the wrong order, such as {2, 1}, would make the comparison fail.
    std::set<std::pair<int, int>> pairs;
    for (int64_t seed = 1; seed <= 40; ++seed) {
        auto g = ThemeGrid(open);
        TFakeFitHost host;
        TThemeFiller f(&host, opts);
        ASSERT_TRUE(f.FitWords(*g, {"ABC", "DEF"}, seed, 1, 1));
        pairs.emplace(SlotsOf(*g, "ABC").at(0).first.y(), SlotsOf(*g, "DEF").at(0).first.y());
    }
    EXPECT_EQ(pairs, (std::set<std::pair<int, int>>{{1, 2}, {1, 3}, {2, 3}}));
}

TEST(ThemeFiller, SymmetricWordsTakeImageSlots)
{
    TFitThemeOpts opts;
    opts.ThemeSym = true;
    // A half turn swaps the ends of a slot, so the image starts where the last square lands. An
    // across slot of 3 at (2, 1) ends at (4, 1) and gives (2, 5); a down slot of 3 at (1, 2) gives
    // (5, 2).
    auto image = [](const QPoint& p, bool across, int len) {
        return across ? QPoint(5 - p.x() + 1 - len + 1, 5 - p.y() + 1) : QPoint(5 - p.x() + 1, 5 - p.y() + 1 - len + 1);
    };
    for (int64_t seed = 1; seed <= 10; ++seed) {
        SCOPED_TRACE(seed);
        auto g = ThemeGrid(kCorners);
        TFakeFitHost host;
        TThemeFiller f(&host, opts);
        ASSERT_TRUE(f.FitWords(*g, {"ABC", "DEF", "GHIJK"}, seed, 1, 1));
        const auto abc = SlotsOf(*g, "ABC");
        const auto def = SlotsOf(*g, "DEF");
        const auto odd = SlotsOf(*g, "GHIJK");
        ASSERT_EQ(abc.size(), 1u);
        ASSERT_EQ(def.size(), 1u);
        ASSERT_EQ(odd.size(), 1u);
        // A half turn keeps the direction, so both words of a pair run the same way.
        EXPECT_EQ(def[0].second, abc[0].second);
        EXPECT_EQ(def[0].first, image(abc[0].first, abc[0].second, 3));
        // A single word of a length goes to a slot that is its own image.
        EXPECT_EQ(odd[0].first, image(odd[0].first, odd[0].second, 5));
    }
    // No slot of 3 is its own image, so a lone ABC fails. Three words of 5 make one pair, with the
    // third in row 3 or column 3. Four words of 3 use rows 1 and 5 as one pair and columns 1 and 5
    // as the other.
    struct Case {
        const char* name;
        QStringList words;
        bool fits;
    } cases[] = {
        {"an odd count without a self-symmetric slot", {"ABC"}, false},
        {"three words of a length with one odd slot per direction", {"ABCDE", "FGHIJ", "KLMNO"}, true},
        {"two pairs of three", {"ABC", "DEF", "GHI", "JKL"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = ThemeGrid(kCorners);
        TFakeFitHost host;
        TThemeFiller f(&host, opts);
        EXPECT_EQ(f.FitWords(*g, c.words, 3, 1, 1), c.fits);
    }
}

TEST(ThemeFiller, OrderedSymmetricWordsPairUp)
{
    TFitThemeOpts opts;
    opts.Ordered = true;
    opts.ThemeSym = true;
    // With both options the list must read like a symmetric set of rows: ABC in row 1, VWXYZ in
    // row 3, DEF in row 5. The three long words take rows 2, 3 and 4. ABC without a second short
    // word has nothing for its image slot.
    struct Case {
        const char* name;
        QStringList words;
        bool fits;
    } cases[] = {
        {"a pair around the middle row", {"ABC", "VWXYZ", "DEF"}, true},
        {"a pair of long words and the middle", {"ABCDE", "FGHIJ", "KLMNO"}, true},
        {"a short word without its pair", {"ABC", "VWXYZ"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = ThemeGrid(kCorners);
        TFakeFitHost host;
        TThemeFiller f(&host, opts);
        ASSERT_EQ(f.FitWords(*g, c.words, 5, 1, 1), c.fits);
        if (!c.fits)
            continue;
        const auto first = SlotsOf(*g, c.words.first());
        const auto last = SlotsOf(*g, c.words.last());
        ASSERT_EQ(first.size(), 1u);
        ASSERT_EQ(last.size(), 1u);
        // First and last word have the same length in the cases that fit, so one length serves for
        // both.
        const int len = int(c.words.first().size());
        // Ordered words run across, so only the across form of the image is needed: a first word
        // of 3 at (2, 1) expects the last at (2, 5), and one of 5 at (1, 2) expects it at (1, 4).
        EXPECT_EQ(last[0].first, QPoint(5 - first[0].first.x() + 1 - len + 1, 5 - first[0].first.y() + 1));
    }
}
