/*
 * Checks how the grid numbers its squares and what follows from it: clue lookups, letter codes,
 * the status text, redrawing and the texts of linked clues. The tests set up a small grid,
 * renumber it and compare the number texts of its squares. GetNewNumbers serves where just the
 * numbers matter; UpdateNumbers is called where the fake host or view should receive hints, status
 * or redraws. As these fakes gather what they receive, tests clear them before the step they want
 * to observe.
 */
#include "GridFakes.h"

#include "grid/Grid.h"

#include <gtest/gtest.h>

using namespace qlx;
using qlx::test::FakeGridHost;
using qlx::test::FakeView;
using qlx::test::Paint;

namespace {
// Number texts row by row, "." for none, separated by spaces.
std::vector<QString> Numbers(const TGrid& g)
{
    std::vector<QString> rows;
    for (int y = 1; y <= g.ymax(); ++y) {
        QStringList row;
        for (int x = 1; x <= g.xmax(); ++x) {
            const QString n = g.GetSq(x, y)->TopLeftNumber();
            row << (n.isEmpty() ? QStringLiteral(".") : n);
        }
        rows.push_back(row.join(' '));
    }
    return rows;
}
} // namespace

// In an open 3 x 3 grid the top row starts three down slots and the left column three across
// slots, sharing square 1, so the numbers end at 5. ClueNumberStr counts from 0, so 3 gives the
// fourth number. A number that is not in the grid has no square.
TEST(Numbering, NormalNumbersSlotStarts)
{
    TGrid g(3, 3);
    g.GetNewNumbers();
    EXPECT_EQ(Numbers(g), (std::vector<QString>{"1 2 3", "4 . .", "5 . ."}));
    EXPECT_EQ(g.ClueNumberStr(3), QStringLiteral("4"));
    EXPECT_EQ(g.SqOfNum(5), g.GetSq(1, 3));
    EXPECT_EQ(g.SqOfNum(6), nullptr);
    EXPECT_EQ(g.GetMaxClueNum(), 5);
}

TEST(Numbering, CustomNumbersKeepTheirText)
{
    TGrid g(3, 3);
    g.GetSq(2, 1)->SetTopLeftNumber(QStringLiteral("A"));
    g.GetSq(2, 1)->SetCustomNumber(true);
    g.GetNewNumbers();
    // With normal numbering the custom square still uses up its number: 2 is skipped and the next
    // square gets 3.
    EXPECT_EQ(Numbers(g)[0], QStringLiteral("1 A 3"));
    g.ClueSettings().Numbering = TNumberingMethod::Sequential;
    g.GetNewNumbers();
    // Sequential numbering counts every square except the custom one, which uses up no number
    // here: the square after A gets 2.
    EXPECT_EQ(Numbers(g), (std::vector<QString>{"1 A 2", "3 4 5", "6 7 8"}));
    g.ClueSettings().Numbering = TNumberingMethod::NoNumbers;
    g.GetNewNumbers();
    // Turning numbers off clears the computed ones and leaves the custom text in place.
    EXPECT_EQ(Numbers(g), (std::vector<QString>{". A .", ". . .", ". . ."}));
    EXPECT_TRUE(g.HasCustomNumbers(false));
}

TEST(Numbering, UnnumberedSlotsUseNoNumber)
{
    TGrid g(3, 3);
    g.GetSq(2, 1)->SetDontNumberBits(DontNumberAcross | DontNumberDown);
    EXPECT_EQ(DontNumberAcross, 1);
    EXPECT_EQ(DontNumberDown, 2);
    EXPECT_TRUE(g.GetSq(2, 1)->DontNumber(true));
    g.GetNewNumbers();
    // Unlike a custom number, an unnumbered square uses up no number, so the next start gets 2 and
    // not 3.
    EXPECT_EQ(Numbers(g)[0], QStringLiteral("1 . 2"));
    EXPECT_EQ(g.GetTotClues(false), 5); // three across, two numbered down
}

TEST(Numbering, CodedPuzzlesShowTheLettersCodes)
{
    // TGrid takes rows first, so this is one row of four squares.
    TGrid g(1, 4);
    Paint(g, {"ET.E"});
    g.ClueSettings().Numbering = TNumberingMethod::ByLetter;
    g.Kind().WorkoutSolution = QStringList{"1=E", "2=T"};
    g.GetNewNumbers();
    // Each letter shows its number from the code, so both E squares show 1, and the blank shows
    // none.
    EXPECT_EQ(Numbers(g)[0], QStringLiteral("1 2 . 1"));
    // Codes in the order the letters first appear.
    g.PutChar(QStringLiteral("T"), g.GetSq(1, 1));
    // With SeqCode on, renumbering rebuilds the code from the grid instead of using the one given.
    // The row now reads T, T, blank, E, so T becomes 1 and E becomes 2, and WorkoutSolution is
    // rewritten to match.
    g.Kind().SeqCode = true;
    g.GetNewNumbers();
    EXPECT_EQ(Numbers(g)[0], QStringLiteral("1 1 . 2"));
    EXPECT_EQ(g.Kind().WorkoutSolution, (QStringList{"1=T", "2=E"}));
}

// A letter the code lacks, typed or filled, takes the next number (and a
// place in the alphabet) and the user is told; a solver could not solve a
// square without a number.
TEST(Numbering, ALetterTheCodeLacksTakesTheNextNumber)
{
    const struct {
        const char* name;
        QString alphabet;
        QString alphabetAfter;
    } cases[] = {
        {"outside the alphabet", QStringLiteral("ET"), QStringLiteral("ETÑ")},
        {"in the alphabet, not in the code", QStringLiteral("EÑT"), QStringLiteral("EÑT")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeGridHost host;
        TGrid g(1, 4, &host);
        Paint(g, {"ET.E"});
        g.ClueSettings().Numbering = TNumberingMethod::ByLetter;
        g.Kind().AlphabetW = c.alphabet;
        g.Kind().WorkoutSolution = QStringList{"1=E", "2=T"};
        g.UpdateNumbers();
        // All letters are in the code at this point, so a hint counted later can come from the new
        // letter alone.
        EXPECT_TRUE(host.hints.empty());
        g.PutChar(QStringLiteral("Ñ"), g.GetSq(3, 1));
        g.UpdateNumbers();
        EXPECT_EQ(Numbers(g)[0], QStringLiteral("1 2 3 1"));
        EXPECT_EQ(g.Kind().WorkoutSolution, (QStringList{"1=E", "2=T", "3=Ñ"}));
        // The letter is appended to the alphabet when it is missing there, and an alphabet that
        // already has it keeps its order.
        EXPECT_EQ(g.Kind().AlphabetW, c.alphabetAfter);
        ASSERT_EQ(host.hints.size(), 1u);
        EXPECT_TRUE(host.hints[0].contains(QStringLiteral("Ñ = 3"))) << host.hints[0].toStdString();
        // Once in the code, the letter is told no more.
        g.PutChar(QStringLiteral("Ñ"), g.GetSq(1, 1));
        g.UpdateNumbers();
        EXPECT_EQ(Numbers(g)[0], QStringLiteral("3 2 3 1"));
        EXPECT_EQ(g.Kind().WorkoutSolution.size(), 3);
        EXPECT_EQ(host.hints.size(), 1u);
        // A letter in the other case is the same letter of the code.
        g.PutChar(QStringLiteral("ñ"), g.GetSq(1, 1));
        g.PutChar(QStringLiteral("t"), g.GetSq(2, 1));
        g.UpdateNumbers();
        EXPECT_EQ(Numbers(g)[0], QStringLiteral("3 2 3 1"));
        EXPECT_EQ(g.Kind().WorkoutSolution.size(), 3);
        EXPECT_EQ(host.hints.size(), 1u);
    }
}

// Nine blocks of 81 squares are 11.11%. The rows hold 9 words and the columns 11; runs of one
// square, such as the end of the first row, do not count.
TEST(Numbering, StatusTextCountsBlocksAndWords)
{
    FakeGridHost host;
    TGrid g(9, 9, &host);
    Paint(g,
          {".......#.", ".........", ".......##", ".........", ".........", ".#.......", "#......#.", ".......##",
           "#........"});
    g.UpdateNumbers();
    EXPECT_EQ(host.status, QStringLiteral("9 bloques (11.11%), 20 palabras"));
    host.status.clear();
    // During a fill the status text is left alone, so the call must write nothing over the cleared
    // text.
    g.Fill().Filling = true;
    g.UpdateStatusBlocks(9);
    EXPECT_TRUE(host.status.isEmpty());
}

// A renumbering that changes nothing must redraw nothing and give no hint. Once a block has
// altered the numbers, it has to redraw.
TEST(Numbering, RenumberingRedrawsOnlyChangedSquares)
{
    FakeGridHost host;
    FakeView view;
    TGrid g(3, 3, &host, &view);
    g.UpdateNumbers();
    view.redrawn.clear();
    g.UpdateNumbers();
    EXPECT_TRUE(view.redrawn.empty());
    EXPECT_TRUE(host.hints.empty());
    g.PutChar(QStringLiteral(" "), g.GetSq(2, 1));
    // Cleared after PutChar, so that squares redrawn by the edit itself do not count as redrawn by
    // the numbering.
    view.redrawn.clear();
    g.UpdateNumbers();
    EXPECT_FALSE(view.redrawn.empty());
}

// A linked clue shows the numbers of its parts, here 1 and 2 for AB and CDE. The test follows what
// happens to that text as the second number changes, first as a default text and then as one of
// the user's own.
TEST(Numbering, LinkedNumberTextsFollowOrWarn)
{
    FakeGridHost host;
    TGrid g(3, 3, &host);
    Paint(g, {"AB#", "###", "CDE"});
    TClue* head = g.GetSq(1, 1)->GetMakeClue(true);
    TClue* tail = g.GetSq(1, 3)->GetMakeClue(true);
    // The link is set on both ends: the head names the tail's position and direction, and the tail
    // names the head's.
    head->Links = std::make_unique<TLink>();
    head->Links->NextPos = {1, 3};
    head->Links->NextDirec = true;
    tail->Links = std::make_unique<TLink>();
    tail->Links->PreviousPos = {1, 1};
    tail->Links->PreviousDirec = true;
    g.GetNewNumbers();
    head->Links->NumberText = QStringLiteral("1/2");
    // On loading, a text equal to the one the grid would make itself is taken as the default,
    // which is what lets it follow later renumbering.
    g.SetFileLoadedState();
    EXPECT_TRUE(head->DefaultNumber);

    // A new slot before the tail renumbers it: the default text follows.
    g.PutChar(QStringLiteral("X"), g.GetSq(1, 2));
    g.PutChar(QStringLiteral("Y"), g.GetSq(2, 2));
    g.UpdateNumbers();
    EXPECT_EQ(head->Links->NumberText, QStringLiteral("1/4"));
    EXPECT_TRUE(host.hints.empty());

    // A text of the user's stays, with a warning.
    head->DefaultNumber = false;
    head->Links->NumberText = QStringLiteral("mine");
    // The block removes the slots at B and X again, so CDE goes back from 4 to 2 while the head's
    // text stays as the user wrote it.
    g.PutChar(QStringLiteral(" "), g.GetSq(2, 2));
    g.UpdateNumbers();
    EXPECT_EQ(head->Links->NumberText, QStringLiteral("mine"));
    ASSERT_EQ(host.hints.size(), 1u);
    EXPECT_TRUE(host.hints[0].startsWith(QStringLiteral("Vincular Pistas|Los números de la grilla")));
    EXPECT_TRUE(host.hints[0].endsWith(QStringLiteral("|LinkNumChanged|29")));
}

// Default numbers are joined with a slash in the order given, not sorted. Slots that share one
// direction get no letters, and an empty list gives an empty string.
TEST(Numbering, SlotNumberStringsJoinDefaultNumbers)
{
    TGrid g(3, 3);
    g.ClueSettings().ClueProps.AText = QLatin1Char('A');
    g.ClueSettings().ClueProps.DText = QLatin1Char('D');
    const TSquare* a = g.GetSq(1, 1);
    EXPECT_EQ(SlotIdsNumberString({a->SlotId(true)}), QStringLiteral("1"));
    EXPECT_EQ(SlotIdsNumberString({g.GetSq(3, 1)->SlotId(false), g.GetSq(1, 3)->SlotId(false)}), QStringLiteral("3/5"));
    // Mixed directions name the direction of a square that starts both.
    EXPECT_EQ(SlotIdsNumberString({g.GetSq(3, 1)->SlotId(false), a->SlotId(true)}), QStringLiteral("3/1A"));
    EXPECT_EQ(SlotIdsNumberString({}), QString());
    // Unset letters fall back to A and D, never a NUL character.
    g.ClueSettings().ClueProps.AText = QChar();
    g.ClueSettings().ClueProps.DText = QChar();
    EXPECT_EQ(SlotIdsNumberString({g.GetSq(3, 1)->SlotId(false), a->SlotId(true)}), QStringLiteral("3/1A"));
    // The first entry has no letter although square 1 starts both directions; the second, which
    // changes to down, gets the D.
    EXPECT_EQ(SlotIdsNumberString({a->SlotId(true), a->SlotId(false)}), QStringLiteral("1/1D"));
}
