// Clues of a fill taken from clue lines: the run of lines of each slot's
// word, one of them chosen as the main window's database-clue choice says.

#include "TestSupport.h"

#include "base/Random.h"
#include "fill/AutoFill.h"
#include "grid/Clue.h"
#include "grid/Grid.h"
#include "tests/grid/GridFakes.h"

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

// The frame's clue step needs no search: an engine that never runs.
class NoSearch : public TFillThread {
public:
    NoSearch()
        : TFillThread(nullptr)
    {
    }

protected:
    void Execute() override { }
};

// NOR across the top, TEN across the bottom, NAT and RAN down.
struct CluedGrid {
    FakeGridHost host;
    TGrid g{3, 3, &host};
    std::vector<TFillOutcome::Word> shown = {{1, 1, true, "NOR", false},
                                             {1, 3, true, "TEN", false},
                                             {1, 1, false, "NAT", false},
                                             {3, 1, false, "RAN", false}};
    CluedGrid() { Paint(g, {"NOR", "A#A", "TEN"}); }
    TClue* Clue(int x, int y, bool across) { return g.GetSq(x, y)->Clue(across); }
};

const QStringList kLines = {"NAT,Upper case is another word",
                            "nat,Gnat without its g",
                            "nor,First nor clue",
                            "nor,Second nor clue,2024-01-02,Cite",
                            "nor,Third nor clue",
                            "ten,Only ten clue,,Source",
                            "tent,A longer word"};

} // namespace

TEST(AssignCluesFromList, TheChoiceTakesTheFirstOrTheLastOfTheWordsRun)
{
    struct Case {
        TDefDatClue choice;
        const char* nor;
    };
    for (const Case& c :
         {Case{TDefDatClue::DcOldest, "First nor clue"}, Case{TDefDatClue::DcNewest, "Third nor clue"}}) {
        CluedGrid cg;
        cg.host.datClue = c.choice;
        NoSearch engine;
        QStringList used;
        engine.FUsedClues = &used;
        engine.AssignCluesFromList(cg.g, cg.shown, kLines);
        ASSERT_NE(cg.Clue(1, 1, true), nullptr);
        EXPECT_EQ(cg.Clue(1, 1, true)->TextClue, QString::fromLatin1(c.nor));
        EXPECT_TRUE(cg.Clue(1, 1, true)->PlainText);
        // A new clue's format is its length; the citation comes along.
        EXPECT_EQ(cg.Clue(1, 1, true)->Format, QStringLiteral("3"));
        EXPECT_EQ(cg.Clue(1, 3, true)->TextClue, QStringLiteral("Only ten clue"));
        EXPECT_EQ(cg.Clue(1, 3, true)->Citation, QStringLiteral("Source"));
        // The prefix is the exact word and a comma: "NAT," and "tent," are
        // other words.
        EXPECT_EQ(cg.Clue(1, 1, false)->TextClue, QStringLiteral("Gnat without its g"));
        EXPECT_EQ(used,
                  (QStringList{QStringLiteral("nor,") + c.nor, "ten,Only ten clue,,Source", "nat,Gnat without its g"}));
    }
}

TEST(AssignCluesFromList, RandomWithOneLineAlwaysTakesItAndAWordWithoutLinesKeepsItsClue)
{
    CluedGrid cg;
    cg.host.datClue = TDefDatClue::DcRandom;
    TClue* ran = cg.g.GetSq(3, 1)->GetMakeClue(false);
    ran->PlainText = true;
    ran->TextClue = QStringLiteral("Kept clue");
    ran->Format = QStringLiteral("3");
    TClue* nat = cg.g.GetSq(1, 1)->GetMakeClue(false);
    nat->Format = QStringLiteral("1-2");
    NoSearch engine;
    std::set<QString> norClues;
    GlobalRandom().SetSeed(0x0B63BF1E);
    for (int i = 0; i < 60; ++i) {
        engine.AssignCluesFromList(cg.g, cg.shown, kLines);
        EXPECT_EQ(cg.Clue(1, 3, true)->TextClue, QStringLiteral("Only ten clue"));
        norClues.insert(cg.Clue(1, 1, true)->TextClue);
    }
    // Random picks within the run of three, and only there.
    EXPECT_EQ(norClues, (std::set<QString>{"First nor clue", "Second nor clue", "Third nor clue"}));
    EXPECT_EQ(ran->TextClue, QStringLiteral("Kept clue"));
    // A format the clue had stays.
    EXPECT_EQ(nat->Format, QStringLiteral("1-2"));
}

TEST(AssignCluesFromList, AFormattedClueIsStoredAsRichTextInTheClueFont)
{
    CluedGrid cg;
    NoSearch engine;
    engine.AssignCluesFromList(cg.g, {cg.shown[0]}, {"nor,<i>Neither</i>'s partner"});
    const TClue* c = cg.Clue(1, 1, true);
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->PlainText);
    EXPECT_TRUE(c->RTFClue.contains("\\i")) << c->RTFClue.constData();
    EXPECT_TRUE(c->RTFClue.contains("\\fs" + QByteArray::number(2 * cg.g.ClueSettings().ClueFont.Size())));
    EXPECT_EQ(c->TextClue, QStringLiteral("Neither's partner"));
}
