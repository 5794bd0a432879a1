/*
 * Checks how a clue takes in text, tags and links, and how a grid makes, numbers, detaches and
 * reattaches the clues of its slots. The first tests work on a bare TClue; the later ones paint
 * letters into a TGrid, where '#' ends a slot and '.' is an empty square. Derived state follows
 * explicit calls: the tests run GetNewNumbers after setting links, and FixupSolutionWords after
 * changing letters, before they look at the result.
 */
#include "GridFakes.h"

#include "grid/Clue.h"
#include "grid/Grid.h"

#include <gtest/gtest.h>

using namespace qlx;
using qlx::test::FakeGridHost;
using qlx::test::Paint;

TEST(Clue, EnumerationIsReadFromTheText)
{
    struct Case {
        QString text, grid, clue, format;
    };
    // The bracket is split off when its numbers add up to the letters of the grid: 3,5 makes 8 and
    // fits ICECREAM but not IC. With an empty grid string the sum just has to stay below 40.
    // 4294967296 is 2 to the power 32 and would wrap to 0 in 32 bits, so it must be refused, not
    // wrapped.
    const Case cases[] = {
        {"Capital of France (5)", "PARIS", "Capital of France", "5"},
        {"Capital of France (5)", "LONDON", "Capital of France (5)", ""},
        {"Ice cream (3,5).", "ICECREAM", "Ice cream", "3,5"},
        {"Ice cream (3,5)", "IC", "Ice cream (3,5)", ""},
        {"Letter (a)", "", "Letter (a)", ""},
        {"Big number (40)", "", "Big number (40)", ""},
        {"Big number (39)", "", "Big number", "39"},
        {"Beyond int (4294967296)", "", "Beyond int (4294967296)", ""},
        {"Beyond int (99999999999,2)", "", "Beyond int (99999999999,2)", ""},
        {"No digits (-)", "", "No digits (-)", ""},
        {"Open (5", "", "Open (5", ""},
        {"Text (2) more", "", "Text (2) more", ""},
        {"  Plain clue  ", "", "Plain clue", ""},
        {"Don't (3'1) \u00AD", "DONT", "Don't", "3'1"},
    };
    for (const Case& c : cases) {
        TClue clue;
        clue.PlainText = false;
        clue.SetClueFromText(c.text, c.grid);
        EXPECT_TRUE(clue.PlainText);
        EXPECT_EQ(clue.TextClue, c.clue) << c.text.toStdString();
        EXPECT_EQ(clue.Format, c.format) << c.text.toStdString();
        EXPECT_EQ(clue.GridString, c.grid);
    }
}

TEST(Clue, TagsInCommaForm)
{
    TClue clue;
    // The whole string is trimmed, then split at the commas without trimming the parts. That is
    // why " blue" keeps its space and CommaTag can give back "red, blue".
    clue.SetCommaTag(QStringLiteral(" red, blue "));
    EXPECT_EQ(clue.Tags, (QStringList{"red", " blue"}));
    EXPECT_EQ(clue.CommaTag(), QStringLiteral("red, blue"));
    EXPECT_TRUE(clue.HasTag(QStringLiteral("red")));
    EXPECT_FALSE(clue.HasTag(QStringLiteral("Red")));
    clue.SetCommaTag(QStringLiteral("  one tag "));
    EXPECT_EQ(clue.Tags, QStringList{"one tag"});
    clue.SetCommaTag(QString());
    EXPECT_FALSE(clue.HasTags());
}

TEST(Clue, ClearKeepsTheAnswerDataAndTags)
{
    TClue clue;
    clue.TextClue = QStringLiteral("text");
    clue.Citation = QStringLiteral("cite");
    clue.CustomNumber = QStringLiteral("9");
    clue.Solution = QStringLiteral("Sol");
    clue.GridString = QStringLiteral("SOL");
    clue.Format = QStringLiteral("3");
    clue.Tags = QStringList{"t"};
    clue.Links = std::make_unique<TLink>();
    EXPECT_TRUE(TClue::HasClue(&clue));
    clue.Clear();
    EXPECT_FALSE(TClue::HasClue(&clue));
    EXPECT_FALSE(TClue::HasClue(nullptr));
    EXPECT_EQ(clue.Links, nullptr);
    EXPECT_TRUE(clue.Citation.isEmpty() && clue.CustomNumber.isEmpty());
    EXPECT_EQ(clue.Solution, QStringLiteral("Sol"));
    EXPECT_EQ(clue.GridString, QStringLiteral("SOL"));
    EXPECT_EQ(clue.Format, QStringLiteral("3"));
    EXPECT_EQ(clue.Tags, QStringList{"t"});
    // With PlainText off the rich text counts as a clue, although TextClue is still empty after
    // Clear.
    clue.PlainText = false;
    clue.RTFClue = "{\\rtf1 x}";
    EXPECT_TRUE(TClue::HasClue(&clue));
}

TEST(Clue, GridMakesCluesForItsSlots)
{
    TGrid g(1, 4);
    Paint(g, {"C.T#"});
    auto clue = g.CreateClue(*g.GetSq(1, 1), true);
    // The empty square is held as \a, so the string keeps one character per square and the format
    // still counts 3.
    EXPECT_EQ(clue->GridString, QStringLiteral("C\aT"));
    EXPECT_EQ(clue->Format, QStringLiteral("3"));
    TClue* made = g.GetSq(1, 1)->GetMakeClue(true);
    EXPECT_EQ(made->GridString, QStringLiteral("C\aT"));
    EXPECT_EQ(g.GetSq(1, 1)->GetMakeClue(true), made);
    EXPECT_EQ(g.EdgeSq()->GetMakeClue(true), nullptr);
}

TEST(Clue, LinkedChainsAndTheirNumbers)
{
    TGrid g(3, 3);
    Paint(g, {"AB#", "###", "CDE"});
    TClue* head = g.GetSq(1, 1)->GetMakeClue(true);
    TClue* tail = g.GetSq(1, 3)->GetMakeClue(true);
    head->Links = std::make_unique<TLink>();
    // A link is stored at both ends, the next position in the head and the previous one in the
    // tail. Positions are column, row, counted from 1, while the TGrid constructor takes the rows
    // first.
    head->Links->NextPos = {1, 3};
    head->Links->NextDirec = true;
    head->Links->NumberText = QStringLiteral("1/2");
    tail->Links = std::make_unique<TLink>();
    tail->Links->PreviousPos = {1, 1};
    tail->Links->PreviousDirec = true;
    tail->Links->LinkText = QStringLiteral("See 1");
    g.GetNewNumbers();

    const TSquare* a = g.GetSq(1, 1);
    const TSquare* c = g.GetSq(1, 3);
    EXPECT_TRUE(a->HasClueLinkStart(true));
    EXPECT_FALSE(c->HasClueLinkStart(true));
    EXPECT_TRUE(c->HasClueLink(true));
    EXPECT_TRUE(a->HasWordStart(true));
    EXPECT_FALSE(c->HasWordStart(true));
    EXPECT_EQ(c->GetClueLinkStart(true), a->SlotId(true));
    EXPECT_EQ(a->GetLinkedSlots(true), (TWordSlotIds{a->SlotId(true), c->SlotId(true)}));
    EXPECT_EQ(SlotIdsNumberString(a->GetLinkedSlots(true)), QStringLiteral("1/2"));
    EXPECT_EQ(a->NumberString(true, QStringLiteral("x")), QStringLiteral("1/2"));
    // The tail's link has no NumberText, so the caller's own text comes back; the head's 1/2
    // replaces it.
    EXPECT_EQ(c->NumberString(true, QStringLiteral("x")), QStringLiteral("x"));
    EXPECT_TRUE(c->HasClueOrLinkText(true));
    EXPECT_FALSE(c->HasClueNoLink(true));
    EXPECT_EQ(a->GetLinkedSlots(false), TWordSlotIds{});

    // Clearing from the tail frees the head's link too, so no half of the chain is left pointing
    // at the other.
    g.ClearClueLinks(g.GetSq(1, 3), true);
    EXPECT_EQ(head->Links, nullptr);
    EXPECT_EQ(tail->Links, nullptr);
}

TEST(Clue, FixupDetachesAndReattachesClues)
{
    FakeGridHost host;
    TGrid g(1, 4, &host);
    Paint(g, {"CAT#"});
    TClue* clue = g.GetSq(1, 1)->GetMakeClue(true);
    clue->TextClue = QStringLiteral("Pet");
    g.FixupSolutionWords(false, true);
    EXPECT_EQ(g.GetSq(1, 1)->Clue(true), clue); // still matches

    // The slot now spells COT. The clue leaves its square in the fixup and waits among the orphans
    // until the slot spells CAT again.
    g.PutChar(QStringLiteral("O"), g.GetSq(2, 1));
    g.FixupSolutionWords(false, true);
    EXPECT_EQ(g.GetSq(1, 1)->Clue(true), nullptr);
    ASSERT_EQ(g.OrphanClues().size(), 1u);

    g.PutChar(QStringLiteral("A"), g.GetSq(2, 1));
    g.FixupSolutionWords(false, true);
    ASSERT_NE(g.GetSq(1, 1)->Clue(true), nullptr);
    EXPECT_EQ(g.GetSq(1, 1)->Clue(true)->TextClue, QStringLiteral("Pet"));
    EXPECT_TRUE(g.OrphanClues().empty());
    EXPECT_EQ(g.GetSq(1, 1)->TopLeftNumber(), QStringLiteral("1"));

    // With no-orphaning on, a written clue stays on its square.
    host.noOrphaning = true;
    g.PutChar(QStringLiteral("U"), g.GetSq(2, 1));
    g.FixupSolutionWords(false, true);
    EXPECT_NE(g.GetSq(1, 1)->Clue(true), nullptr);

    // An empty clue whose letters changed is dropped, not orphaned.
    host.noOrphaning = false;
    g.GetSq(1, 1)->GetMakeClue(false);
    g.FixupSolutionWords(true, false);
    EXPECT_EQ(g.GetSq(1, 1)->Clue(false), nullptr);
    // The one orphan is the across clue "Pet": its slot spells CUT and nothing holds it on the
    // square any more.
    EXPECT_EQ(g.OrphanClues().size(), 1u);
}
