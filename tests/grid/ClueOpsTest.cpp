// Clue operations of the grid: answers, lists in letter and random order,
// fill-in groups, see-texts, linked chains, bends and deleting all clues.

#include "EditFakes.h"

#include "TestSupport.h"

#include "base/Exceptions.h"
#include "base/Random.h"
#include "grid/LinkWords.h"
#include "grid/Grid.h"

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

// Makes a grid as high as the list and as wide as its first row, so rows must not be empty. The
// numbers are updated after painting because they depend on where the blocks are. The host may be
// null.
std::unique_ptr<TGrid> Grid(FakeGridHost* host, const std::vector<QString>& rows)
{
    auto g = std::make_unique<TGrid>(int(rows.size()), int(rows[0].size()), host);
    Paint(*g, rows);
    g->UpdateNumbers();
    return g;
}

// Joins the entries' texts, so that one string comparison checks both the contents and the order
// of a list.
QString Letters(const std::vector<TGrid::TClueListItem>& list)
{
    QString s;
    for (const auto& e : list)
        s += e.Text;
    return s;
}

// Links three slots into one chain, in the given order.
void Chain(TGrid& g, const std::vector<std::pair<QPoint, bool>>& links)
{
    // Takes any number of slots, each given by its position and true for across. Every slot gets a
    // link to its neighbours in the list.
    for (size_t i = 0; i < links.size(); ++i) {
        TClue* c = g.SqAt(links[i].first)->GetMakeClue(links[i].second);
        // A new link replaces any the clue had. The first slot's previous side and the last slot's
        // next side keep their defaults, which mark the ends of the chain.
        c->Links = std::make_unique<TLink>();
        if (i > 0) {
            c->Links->PreviousPos = links[i - 1].first;
            c->Links->PreviousDirec = links[i - 1].second;
        }
        if (i + 1 < links.size()) {
            c->Links->NextPos = links[i + 1].first;
            c->Links->NextDirec = links[i + 1].second;
        }
    }
}

} // namespace

TEST(SolutionWord, PatternStoredAnswerAndOneLetter)
{
    auto g = Grid(nullptr, {"C.T", "###", "A##"});
    // A blank turns the answer into a pattern: ? stands for the blank and the letters stay in
    // capitals. Once the word is complete it comes back in lower case.
    EXPECT_EQ(g->GetSolutionWord({2, 1}, true, false, false), QStringLiteral("C?T"));
    g->PutChar(QStringLiteral("A"), g->GetSq(2, 1));
    EXPECT_EQ(g->GetSolutionWord({2, 1}, true, false, false), QStringLiteral("cat"));
    TClue* clue = g->GetSq(1, 1)->GetMakeClue(true);
    clue->Solution = QStringLiteral("Cat");
    // The answer is stored on the first square of the slot but is found from any square in it,
    // here the last.
    EXPECT_EQ(g->GetSolutionWord({3, 1}, true, false, false), QStringLiteral("Cat"));
    EXPECT_EQ(g->GetSolutionWord({3, 1}, true, true, false), QStringLiteral("CAT"));
    // The last flag passes over the stored answer, so the word is built from the grid's letters,
    // in lower case.
    EXPECT_EQ(g->GetSolutionWord({3, 1}, true, false, true), QStringLiteral("cat"));
    // A stored answer for other letters is not used.
    g->PutChar(QStringLiteral("U"), g->GetSq(2, 1));
    EXPECT_EQ(g->GetSolutionWord({3, 1}, true, false, false), QStringLiteral("cut"));
    // The A has a block above it and the grid's edge below, so its down word is a single letter,
    // which keeps its capital.
    EXPECT_EQ(g->GetSolutionWord({1, 3}, false, false, false), QStringLiteral("A"));
    // A format without a stored answer spaces the word.
    auto h = Grid(nullptr, {"ICECREAM"});
    // The format splits the eight letters into 3 and 5, giving "ice" and "cream".
    h->GetSq(1, 1)->GetMakeClue(true)->Format = QStringLiteral("3,5");
    EXPECT_EQ(h->GetSolutionWord({1, 1}, true, false, false), QStringLiteral("ice cream"));
}

TEST(LetterClues, SortedByWholeAnswerButOnlyFirstLettersReturned)
{
    auto g = Grid(nullptr, {"DOG", "ARE", "BEE"});
    // Unsorted entries follow the squares row by row, across before down: D and D from the first
    // square, then O, G, A and B.
    EXPECT_EQ(Letters(g->GetLetterClues(false, nullptr)), QStringLiteral("DDOGAB"));
    // ARE BEE DAB DOG GEE ORE
    const auto sorted = g->GetLetterClues(true, nullptr);
    EXPECT_EQ(Letters(sorted), QStringLiteral("ABDDGO"));
    // DAB and DOG both start with D, so only sorting by the whole answer puts the down word first.
    EXPECT_EQ(sorted[2].Sq, g->GetSq(1, 1));
    EXPECT_FALSE(sorted[2].Across); // DAB is down
    const bool across = true;
    // With a direction given only those slots are listed: ARE, BEE and DOG.
    EXPECT_EQ(Letters(g->GetLetterClues(true, &across)), QStringLiteral("ABD"));
}

TEST(UnnumberedClues, RepeatsItsOrderAndDownDiffers)
{
    auto g = Grid(nullptr, {"ABCDEF", "GHIJKL", "MNOPQR", "STUVWX", "YZABCD", "EFGHIJ"});
    g->ClueSettings().UnNumberedClueKey = 0x123456;
    g->Kind().AlphabetW = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const bool across = true, down = false;
    // Turns a list into slot numbers so that the two directions can be compared. Across slots
    // start in the first column, so their index is divided by the row length of 6; down slots
    // start in the first row and keep theirs. Both then run from 0 to 5.
    auto order = [&](const bool* d) {
        std::vector<int> idx;
        for (const auto& e : g->GetUnnumberedClues(d))
            idx.push_back(e.Sq->GridIndex() / (d && !*d ? 1 : 6));
        return idx;
    };
    const auto acrossOrder = order(&across);
    // The same key must give the same order on each call, or the labels would move to other clues
    // between two uses.
    EXPECT_EQ(order(&across), acrossOrder);
    EXPECT_NE(order(&down), acrossOrder);
    const uint32_t seed = GlobalRandom().Seed();
    const auto labels = g->GetUnnumberedClues(nullptr);
    EXPECT_EQ(GlobalRandom().Seed(), seed); // the shared generator is left alone
    // Six across and six down slots make twelve entries, labelled in list order from A to L.
    ASSERT_EQ(labels.size(), 12u);
    EXPECT_EQ(labels[0].Text, QStringLiteral("A"));
    EXPECT_EQ(labels[11].Text, QStringLiteral("L"));
}

TEST(UnnumberedClues, LabelsRunPastTheAlphabet)
{
    const QString az = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    EXPECT_EQ(LetterLabel(0, az), QStringLiteral("A"));
    EXPECT_EQ(LetterLabel(25, az), QStringLiteral("Z"));
    EXPECT_EQ(LetterLabel(26, az), QStringLiteral("AA"));
    EXPECT_EQ(LetterLabel(27, az), QStringLiteral("AB"));
    // Labels count from 0, with 26 of one letter and then 26 for each first letter: 26 to 51 start
    // with A, so 52 is BA. The last pair is 26 + 26 * 26 - 1 = 701.
    EXPECT_EQ(LetterLabel(52, az), QStringLiteral("BA"));
    EXPECT_EQ(LetterLabel(701, az), QStringLiteral("ZZ"));
    EXPECT_EQ(LetterLabel(702, az), QStringLiteral("AAA"));
    // With two letters the labels run X, Y, XX, XY, so index 3 gives XY.
    EXPECT_EQ(LetterLabel(3, QStringLiteral("XY")), QStringLiteral("XY"));
    EXPECT_EQ(LetterLabel(26, QString()), QStringLiteral("AA")); // an empty alphabet counts as A-Z
}

TEST(FillIns, HeadingsAndGroupsByLength)
{
    struct Case {
        QString format;
        int n;
        bool singular;
        QString expected;
    };
    // %u takes the number, and a bracketed ending is dropped for the singular or loses only its
    // brackets for the plural. Other percent signs and an unclosed bracket must come through
    // unchanged.
    const Case cases[] = {
        {"%u letra de palabra(s)", 1, true, "1 letra de palabra"},
        {"%u letra de palabra(s)", 3, false, "3 letra de palabras"},
        {"%u letters (%s) 100%", 4, false, "4 letters %s 100%"}, // only the one placeholder
        {"%d %u%n", 7, true, "%d 7%n"},
        {"Words (", 5, true, "Words ("},
        {"", 5, false, ""},
    };
    TGrid g(1, 1);
    for (const Case& c : cases) {
        g.ClueSettings().FillinFormat = c.format;
        EXPECT_EQ(g.GetFillInNumStr(c.n, c.singular), c.expected) << c.format.toStdString();
    }

    // A linked answer longer than 50 squares keeps its group.
    TGrid wide(2, 30);
    // Each row is one answer of 30 letters. Linking the two gives 60, which must be filed as one
    // entry under that length.
    Paint(wide, {QString(30, QLatin1Char('A')), QString(30, QLatin1Char('B'))});
    Chain(wide, {{{1, 1}, true}, {{1, 2}, true}});
    TGrid::TFillInArr groups;
    wide.SetFillIns(groups, ExpDefault);
    ASSERT_EQ(groups.count(60), 1u);
    EXPECT_EQ(groups[60].size(), 1);
    EXPECT_EQ(groups[2].size(), 30); // the down pairs
}

TEST(SeeTexts, FormatAndDefaultLinkTexts)
{
    FakeGridHost host;
    auto g = Grid(&host, {"CAT", "ARE", "TEN"});
    g->ClueSettings().ClueProps.AcrossText = QStringLiteral("Horizontal");
    g->ClueSettings().ClueProps.DownText = QStringLiteral("Vertical");
    struct Case {
        QString see;
        bool target, own;
        QString expected;
    };
    // The number replaces %s or, when there is none, is added at the end, followed by the target's
    // direction if it differs from the clue's own. A bar separates two wordings; with both flags
    // false the second is used.
    const Case cases[] = {
        {"Ver %s", true, true, "Ver 12"},
        {"Ver", false, true, "Ver 12 Vertical"},
        {"Ver", true, true, "Ver 12"},
        {"Ver %s|Vea %s", false, false, "Vea 12"},
        {"100% %s %d", true, true, "100% 12 %d"},
    };
    for (const Case& c : cases) {
        g->ClueSettings().ClueProps.SeeText = c.see;
        EXPECT_EQ(g->FormatSeeText(QStringLiteral("12"), c.target, c.own), c.expected) << c.see.toStdString();
    }

    g->ClueSettings().ClueProps.SeeText = QStringLiteral("Ver");
    // The down clue at (3, 1) follows 1 across. The directions differ, so its default text names
    // the direction of the clue it points to.
    Chain(*g, {{{1, 1}, true}, {{3, 1}, false}});
    g->SetDefaultClueLinkTexts();
    EXPECT_EQ(g->GetSq(3, 1)->Clue(false)->Links->LinkText, QStringLiteral("Ver 1 Horizontal"));
    // A second call must fill in only missing texts and leave one that was typed by hand.
    g->GetSq(3, 1)->Clue(false)->Links->LinkText = QStringLiteral("kept");
    g->SetDefaultClueLinkTexts();
    EXPECT_EQ(g->GetSq(3, 1)->Clue(false)->Links->LinkText, QStringLiteral("kept"));
}

TEST(LinkChains, HeadIndexAndMembership)
{
    auto g = Grid(nullptr, {"CAT", "ARE", "TEN"});
    Chain(*g, {{{1, 1}, true}, {{2, 1}, false}, {{1, 3}, true}});
    const TLink& third = *g->GetSq(1, 3)->Clue(true)->Links;
    const TLink& second = *g->GetSq(2, 1)->Clue(false)->Links;
    // Positions in the chain count from 0 at the head, so the third slot has index 2.
    EXPECT_EQ(LinkChainIndex(*g, third), 2);
    EXPECT_EQ(LinkChainIndex(*g, second), 1);
    // Starts as false, so the check for true below proves that the function has set it.
    bool d = false;
    QPoint head;
    FindLinkChainStart(*g, third, d, head);
    EXPECT_EQ(head, QPoint(1, 1));
    EXPECT_TRUE(d);
    // The search starts from the middle link and has to look both ways. A slot matches only if
    // position and direction both agree, so 1 down is not found although 1 across is.
    EXPECT_TRUE(IsInLinkChain(*g, true, second, {1, 1}));
    EXPECT_TRUE(IsInLinkChain(*g, true, second, {1, 3}));
    EXPECT_FALSE(IsInLinkChain(*g, false, second, {1, 1}));
    EXPECT_FALSE(IsInLinkChain(*g, true, second, {1, 2}));
    // A chain that loops raises instead of hanging.
    g->GetSq(1, 1)->Clue(true)->Links->PreviousPos = {1, 3};
    // The head now points back to the third slot, so walking back towards the start would never
    // reach an end.
    g->GetSq(1, 1)->Clue(true)->Links->PreviousDirec = true;
    EXPECT_THROW(LinkChainIndex(*g, third), SimpleMessageException);
}

TEST(Bends, WordEndAndToggling)
{
    auto g = Grid(nullptr, {"ABCDE", "F#G#H", "IJKLM"});
    // The bar splits the first row into AB and CDE without a block, so a word's end has to respect
    // bars as well.
    g->GetSq(3, 1)->SetLeftBar(true);
    EXPECT_EQ(g->GetWordEnd({3, 1}, true), QPoint(5, 1));
    EXPECT_EQ(g->GetWordEnd({1, 1}, true), QPoint(2, 1));
    EXPECT_EQ(g->GetWordEnd({1, 1}, false), QPoint(1, 3));

    g->SetCursorPos({1, 1});
    g->ChangeAcDownLink(false); // AB turns down at B
    // The bend is stored on the last square of the word, (2, 1), not on the square where the
    // cursor stood.
    EXPECT_TRUE(g->GetSq(2, 1)->GetLinkedDirec(false));
    g->SetCursorPos({2, 1});
    g->ChangeAcDownLink(false); // already bends: removed
    EXPECT_FALSE(g->GetSq(2, 1)->GetLinkedDirec(false));

    auto single = Grid(nullptr, {"A#B", "###", "C#D"});
    single->SetCursorPos({1, 1});
    // The A stands alone between blocks and edges and forms no word to continue, so a message
    // appears instead of a bend.
    single->ChangeAcDownLink(false);
    EXPECT_EQ(MsgBoxes().Asked().back().text, QStringLiteral("No necesita continuar una letra por palabra"));
}

TEST(DeleteAllClues, NoKeepsClueSquareTextsAndTypedAnswers)
{
    FakeGridHost host;
    FakeView view;
    auto g = std::make_unique<TGrid>(2, 3, &host, &view);
    Paint(*g, {"*AB", "*CD"});
    g->UpdateNumbers();
    static_cast<TClueSquare*>(g->GetSq(1, 1))->SetClueLines({QStringLiteral("hello")});
    TClue* typed = g->GetSq(2, 1)->GetMakeClue(true);
    typed->TextClue = QStringLiteral("Two letters");
    typed->Solution = QStringLiteral("Ab");
    TClue* bare = g->GetSq(2, 2)->GetMakeClue(true);
    bare->TextClue = QStringLiteral("Other");
    // Without a format or an answer this clue holds nothing but its text, so deleting the text
    // removes the whole clue. The one at (2, 1) survives because of its typed answer.
    bare->Format.clear();
    // The answer has to be queued before the call, which asks its question while it runs.
    MsgBoxes().Queue(IDNO);
    g->DeleteAllClues(true);
    EXPECT_EQ(static_cast<TClueSquare*>(g->GetSq(1, 1))->ClueLines(), QStringList{QStringLiteral("hello")});
    ASSERT_NE(g->GetSq(2, 1)->Clue(true), nullptr);
    EXPECT_TRUE(g->GetSq(2, 1)->Clue(true)->TextClue.isEmpty());
    EXPECT_EQ(g->GetSq(2, 1)->Clue(true)->Solution, QStringLiteral("Ab"));
    EXPECT_EQ(g->GetSq(2, 2)->Clue(true), nullptr);
    EXPECT_TRUE(g->HasChanged());

    MsgBoxes().Queue(IDYES);
    g->DeleteAllClues(true);
    // After a yes the clue square is not left empty but gets its default text back.
    EXPECT_EQ(static_cast<TClueSquare*>(g->GetSq(1, 1))->ClueLines(), QStringList{QStringLiteral("Pista")});

    // Cancel changes nothing.
    g->GetSq(2, 1)->GetMakeClue(true)->TextClue = QStringLiteral("Again");
    MsgBoxes().Queue(IDCANCEL);
    g->DeleteAllClues(true);
    EXPECT_EQ(g->GetSq(2, 1)->Clue(true)->TextClue, QStringLiteral("Again"));
}

TEST(ClueCounts, WrittenAndUnwritten)
{
    auto g = Grid(nullptr, {"CAT", "A.E", "TEN"});
    EXPECT_EQ(g->UnwrittenClues(false), 6);
    // With true, only slots filled with letters are counted. The middle row and the middle column
    // contain the blank, so 6 - 2 = 4 remain.
    EXPECT_EQ(g->UnwrittenClues(true), 4); // 2 down and 4 across have a blank
    g->GetSq(1, 1)->GetMakeClue(true)->TextClue = QStringLiteral("Pet");
    EXPECT_EQ(g->WrittenClues(), 1);
    EXPECT_EQ(g->UnwrittenClues(false), 5);
}

TEST(Links, HttpAndHttpsOnly)
{
    struct Case {
        QString in, out;
    };
    const Case cases[] = {
        {"example.com/a", "http://example.com/a"},
        {"http://example.com", "http://example.com"},
        {"HTTPS://example.com", "HTTPS://example.com"},
        {"//example.com", "http://example.com"},
        {"example.com:8080/x", "http://example.com:8080/x"},
        {"javascript:alert(1)", ""},
        {"JavaScript://%0aalert(1)", ""},
        {"data:text/html,x", ""},
        {"file:///etc/passwd", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AddHttpPrefix(c.in), c.out) << c.in.toStdString();
}

TEST(ClueDialogs, ClueSquareEditorAndFormatDialogGoThroughThePort)
{
    struct Dialogs : FakeDialogs {
        // Sets the right raise fraction but not the left, so the test can check that the left one
        // keeps its default of 0.5.
        std::optional<TClueSquareEdit> ClueSquareEditor(TGrid&, const TClueSquare&) override
        {
            ++squareEdits;
            TClueSquareEdit e;
            e.Lines = {QStringLiteral("New")};
            e.MaxLines = 3;
            e.HalfLines = true;
            e.Direcs = {TDirecClue::RClue, TDirecClue::DiagArrows};
            e.DiagDirecs = {TDiagClue::DiagDownRight};
            e.RightRaiseFraction = 0.3f;
            return e;
        }
        void ClueFormat(TGrid&, const TClueFormatData& v, bool,
                        const std::function<void(const TClueFormatData&)>& apply) override
        {
            // Keeps what the grid passed in, then applies a changed copy. One call thus tests both
            // directions of the conversion.
            seen = v;
            TClueFormatData d = v;
            d.AlphabetTxt = QStringLiteral("  ");
            d.HideNum = true;
            d.NumSpace = 0.25;
            apply(d);
        }
        int squareEdits = 0;
        TClueFormatData seen;
    } dialogs;
    EditGrid e(2, 3, {"*AB", "CDE"});
    e->SetDialogs(&dialogs);
    e->SetCursorPos({1, 1});
    // The cursor is on a clue square, so editing opens the square's own editor.
    e->EditClue();
    EXPECT_EQ(dialogs.squareEdits, 1);
    const auto* cs = static_cast<const TClueSquare*>(e->GetSq(1, 1));
    EXPECT_EQ(cs->ClueLines(), QStringList{QStringLiteral("New")});
    EXPECT_EQ(cs->MaxLines(), 3);
    EXPECT_TRUE(cs->HalfLines());
    EXPECT_EQ(cs->Direcs(), (DirSet{TDirecClue::RClue, TDirecClue::DiagArrows}));
    EXPECT_EQ(cs->DiagDirecs(), TDiagSet{TDiagClue::DiagDownRight});
    EXPECT_FLOAT_EQ(cs->RightRaiseFraction(), 0.3f);
    EXPECT_FLOAT_EQ(cs->LeftRaiseFraction(), 0.5f);
    EXPECT_TRUE(e->HasChanged());

    e->Kind().AlphabetW = QStringLiteral("ABC");
    e->ClueSettings().ClueProps.NumSpace = 500;
    e->ChangeClueFormats(false);
    // The grid stores the spacing in thousandths and the dialog uses fractions: 500 is shown as
    // 0.5, and the 0.25 that comes back is stored as 250.
    EXPECT_DOUBLE_EQ(dialogs.seen.NumSpace, 0.5);
    EXPECT_EQ(e->Kind().AlphabetW, QStringLiteral("ABC")); // an empty alphabet keeps the old one
    EXPECT_EQ(e->ClueSettings().ClueProps.NumAlign, TClueNumAlign::numAlignHide);
    EXPECT_EQ(e->ClueSettings().ClueProps.NumSpace, 250);
}
