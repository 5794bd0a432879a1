// The rules of the puzzle window's dialogs: letter replacement in answers
// and squares, the content rectangle and copy of a new size, alternate
// blocks and the custom code's rows and checks.

#include "grid/Clue.h"
#include "grid/DialogRules.h"
#include "grid/Grid.h"
#include "grid/History.h"
#include "grid/Keywords.h"
#include "tests/grid/GridFakes.h"

#include "base/Exceptions.h"

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

// Writes a grid back in the notation the tests hand to Paint, so a result can be compared with a
// picture of it. Void and clue squares are tested before the general block test, which keeps the
// three signs apart. A filled square adds its whole text, so one holding "ae" makes its row a
// character longer than xmax.
std::vector<QString> Rows(const TGrid& g)
{
    std::vector<QString> rows;
    for (int y = 1; y <= g.ymax(); ++y) {
        QString row;
        for (int x = 1; x <= g.xmax(); ++x) {
            const TSquare* sq = g.GetSq(x, y);
            if (sq->BlockType() == TBlock::Void)
                row += QLatin1Char('~');
            else if (sq->IsClueSquare())
                row += QLatin1Char('*');
            else if (sq->IsBlock())
                row += QLatin1Char('#');
            else if (sq->IsBlank())
                row += QLatin1Char('.');
            else
                row += sq->LetterText();
        }
        rows.push_back(row);
    }
    return rows;
}

} // namespace

// The case of the replacement comes from the text being replaced, never from the new letters: "AE"
// put in for a small e gives "ae". A capital match yields all capitals where the answer is in
// capitals (TREE, E), but just a leading capital in mixed text, so "Eagle" becomes "Aeaglae".
TEST(ReplaceInAnswer, MatchesWithoutCaseAndKeepsTheCaseOfWhatItReplaces)
{
    struct Case {
        const char* w;
        const char* old;
        const char* now;
        const char* result;
    };
    // Two rows pin down the scan. Removing "an" from "banana" takes both matches and leaves "ba".
    // Replacing "a" by "aa" in "aaa" gives six letters and stops there, since inserted text is not
    // searched again. The "STRASSE" row shows that ß does not match a written SS.
    const Case cases[] = {
        {"tree", "e", "ae", "traeae"},
        {"TREE", "e", "ae", "TRAEAE"},
        {"Eagle", "e", "ae", "Aeaglae"},
        {"e", "e", "AE", "ae"},
        {"E", "e", "ae", "AE"},
        {"banana", "an", "", "ba"},
        {"aaa", "a", "aa", "aaaaaa"},
        {"Peter Pan", "p", "b", "Beter Ban"},
        {"no match", "x", "y", "no match"},
        // A letter whose capital is two letters keeps the cut in place.
        {"straßen weiße", "e", "i", "straßin wiißi"},
        {"STRASSE", "ß", "ss", "STRASSE"},
        {"straße", "ß", "ss", "strasse"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReplaceInAnswer(QString::fromUtf8(c.w), QString::fromUtf8(c.old), QString::fromUtf8(c.now)),
                  QString::fromUtf8(c.result))
            << c.w << " " << c.old << "→" << c.now;
    }
}

// The two flags choose the targets separately, and the result tells whether either was changed.
// The row "eEe" shows how they differ: its answer is kept as "eee" and turns into "aeaeae", while
// in the grid the capital at (2, 1) does not match and stays.
TEST(ReplaceLetters, GridSquaresAnswersOrBoth)
{
    struct Case {
        const char* what;
        bool grid, sol;
        bool changed;
    };
    const Case cases[] = {
        {"both", true, true, true},
        {"grid only", true, false, true},
        {"answers only", false, true, true},
        {"neither", false, false, false},
    };
    for (const Case& c : cases) {
        // The constructor takes rows before columns, but GetSq takes the column first: this grid
        // has two rows of three squares.
        TGrid g(2, 3);
        Paint(g, {"eEe", "..."});
        // Cleared after painting, so that the check of HasChanged at the end measures
        // ReplaceLetters alone.
        g.SetHasChanged(false);
        ASSERT_TRUE(g.GetSq(1, 1)->HasStart(true));
        EXPECT_EQ(ReplaceLetters(g, "e", "ae", c.grid, c.sol), c.changed) << c.what;
        // Only squares holding exactly "e" change.
        EXPECT_EQ(g.GetSq(1, 1)->LetterText(), c.grid ? "ae" : "e") << c.what;
        EXPECT_EQ(g.GetSq(2, 1)->LetterText(), "E") << c.what;
        // The argument true asks for the across direction. The clue must exist even in the row
        // where both flags are off, so the answer is stored before the flags are acted on.
        const TClue* clue = g.GetSq(1, 1)->Clue(true);
        ASSERT_NE(clue, nullptr) << c.what;
        // The answer was stored from the grid before anything changed.
        EXPECT_EQ(clue->Solution, c.sol ? "aeaeae" : "eee") << c.what;
        EXPECT_EQ(g.GetSq(1, 1)->LetterText() == "ae", c.grid) << c.what;
        EXPECT_EQ(g.HasChanged(), c.changed) << c.what;
    }
}

// A space as the old text stands for a blank square; the block at (1, 2) is not blank and
// survives. In the second half both targets are allowed but hold no z, so the result is false and
// the changed flag stays clear.
TEST(ReplaceLetters, ASpaceFillsEmptySquaresAndNothingToDoChangesNothing)
{
    TGrid g(2, 3);
    Paint(g, {"ab.", "#.."});
    EXPECT_TRUE(ReplaceLetters(g, " ", "x", true, false));
    EXPECT_EQ(Rows(g), (std::vector<QString>{"abx", "#xx"}));

    TGrid h(2, 3);
    Paint(h, {"abc", "..."});
    h.SetHasChanged(false);
    EXPECT_FALSE(ReplaceLetters(h, "z", "y", true, true));
    EXPECT_FALSE(h.HasChanged());
}

// The keyword is given only its end squares, with no text of its own, and the grid flag is off.
// Its word must still come out as "too", so it follows the answers and not the letters left in the
// squares.
TEST(ReplaceLetters, KeywordsFollowTheAnswers)
{
    TGrid g(3, 3);
    Paint(g, {"tee", "...", "..."});
    auto k = std::make_unique<TKeyWord>();
    k->StartP = QPoint(1, 1);
    k->EndP = QPoint(3, 1);
    g.KeyWords.push_back(std::move(k));
    ReplaceLetters(g, "e", "o", false, true);
    EXPECT_EQ(g.KeyWords[0]->KWord.toLower(), "too");
}

// A selection decides the rectangle when there is one: (2, 2) and (3, 3) span two columns and two
// rows. Otherwise outer rows and columns made up wholly of voids are cut off, and a grid of
// nothing but voids keeps its full size instead of giving an empty rectangle. QRect takes x, y,
// width, height.
TEST(ResizeContent, RectangleOfWhatCounts)
{
    struct Case {
        const char* what;
        std::vector<QString> rows;
        std::vector<QPoint> selected;
        QRect rect;
    };
    const Case cases[] = {
        {"voids at the right and bottom", {"ab~", "c.~", "~~~"}, {}, QRect(1, 1, 2, 2)},
        {"voids at the left and top", {"~~~", "~ab", "~c."}, {}, QRect(2, 2, 2, 2)},
        {"no voids", {"ab", "cd"}, {}, QRect(1, 1, 2, 2)},
        {"all voids", {"~~", "~~"}, {}, QRect(1, 1, 2, 2)},
        {"a selection", {"abc", "def", "ghi"}, {{2, 2}, {3, 3}}, QRect(2, 2, 2, 2)},
    };
    for (const Case& c : cases) {
        TGrid g(int(c.rows.size()), int(c.rows[0].size()));
        Paint(g, c.rows);
        for (const QPoint& p : c.selected)
            g.GetSq(p.x(), p.y())->SetSelected(true);
        // The marks on the squares and this flag are separate state, so a selection made by hand
        // has to set both.
        g.Input().SomeSel = !c.selected.empty();
        EXPECT_EQ(ResizeContentRect(g), c.rect) << c.what;
    }
}

TEST(ResizeCopy, SquaresMoveAndNewOnesTakeTheChosenKind)
{
    struct Case {
        const char* what;
        TResizeRequest r;
        std::vector<QString> result;
    };
    const std::vector<QString> old = {"ab#", "cd.", "ef."};
    // The request reads: new width, new height, first source column and row, target column and
    // row, and whether new squares are voids. In "from column 2" the source square (2, 2), a d,
    // lands on (1, 1). In the last case source columns 2 and 3 fill columns 1 and 2, and the two
    // columns left over become voids.
    const Case cases[] = {
        {"same size", {3, 3, 1, 1, 1, 1, true}, {"ab#", "cd.", "ef."}},
        {"shifted right, voids", {4, 3, 1, 1, 2, 1, true}, {"~ab#", "~cd.", "~ef."}},
        {"shifted right, letters", {4, 3, 1, 1, 2, 1, false}, {".ab#", ".cd.", ".ef."}},
        {"from column 2", {2, 2, 2, 2, 1, 1, true}, {"d.", "f."}},
        {"wider than the source", {4, 2, 2, 1, 1, 1, true}, {"b#~~", "d.~~"}},
    };
    for (const Case& c : cases) {
        TGrid g(3, 3);
        Paint(g, old);
        TGrid ng(c.r.NewH, c.r.NewW);
        CopyIntoResized(ng, g, c.r);
        EXPECT_EQ(Rows(ng), c.result) << c.what;
    }
}

TEST(ResizeCopy, TheStatusBarCountsTheCopiedBlocksAndWords)
{
    TGrid g(3, 3);
    Paint(g, {"ab#", "cd.", "#f."});
    FakeGridHost host;
    // Only the copy has a host, so the status text can come from nowhere else. Its share of blocks
    // is 2 of 12 squares, 16.67%.
    TGrid ng(3, 4, &host);
    CopyIntoResized(ng, g, TResizeRequest{4, 3, 1, 1, 2, 1, false});
    ASSERT_EQ(Rows(ng), (std::vector<QString>{".ab#", ".cd.", ".#f."}));
    // Across: rows 1 and 2, "f." of row 3; down: columns 1 to 4.
    EXPECT_EQ(host.status, QStringLiteral("2 bloques (16.67%), 7 palabras"));
}

TEST(ResizeCopy, TheCopysHistoryStartsEmptySoUndoCannotBlankIt)
{
    TGrid g(3, 3);
    Paint(g, {"ab#", "cd.", "#f."});
    g.GetSq(3, 2)->SetLeftBar(true);
    TGrid ng(4, 4);
    Paint(ng, {"wxyz", "wxyz", "wxyz", "wxyz"}); // what the copy of the file held
    CopyIntoResized(ng, g, TResizeRequest{4, 4, 1, 1, 1, 1, false});
    const std::vector<QString> copied = Rows(ng);
    // -1 is the position of a history with nothing in it; the painting above must not remain there
    // as a step to undo.
    EXPECT_EQ(ng.HistList()->HistPos(), -1);
    // Repeated because a first Undo may only move to the place of a change without taking it back.
    for (int i = 0; i < 3; ++i)
        ng.Undo();
    EXPECT_EQ(Rows(ng), copied);
    EXPECT_TRUE(ng.GetSq(3, 2)->LeftBar());
}

// A keyword shifts with the copied part: (2, 2) to (4, 2), less the source corner (2, 2) plus the
// target corner (1, 1), gives (1, 1) to (3, 1). The other keyword lies in column 1, which is not
// copied, and is dropped whole.
TEST(ResizeCopy, KeywordsMoveOrGoAndCluesFollowUnchangedWords)
{
    TGrid g(3, 4);
    Paint(g, {"abcd", "efgh", "ijkl"});
    g.GetSq(1, 1)->GetMakeClue(true)->TextClue = QStringLiteral("first row");
    g.GetSq(1, 2)->GetMakeClue(true)->TextClue = QStringLiteral("second row");
    auto inside = std::make_unique<TKeyWord>();
    inside->StartP = QPoint(2, 2);
    inside->EndP = QPoint(4, 2);
    auto outside = std::make_unique<TKeyWord>();
    outside->StartP = QPoint(1, 3);
    outside->EndP = QPoint(1, 1);
    g.KeyWords.push_back(std::move(inside));
    g.KeyWords.push_back(std::move(outside));

    // Columns 2 to 4 of rows 2 and 3 at the top left.
    TGrid ng(2, 3);
    CopyIntoResized(ng, g, TResizeRequest{3, 2, 2, 2, 1, 1, true});
    EXPECT_EQ(Rows(ng), (std::vector<QString>{"fgh", "jkl"}));
    ASSERT_EQ(ng.KeyWords.size(), 1u);
    EXPECT_EQ(ng.KeyWords[0]->StartP, QPoint(1, 1));
    EXPECT_EQ(ng.KeyWords[0]->EndP, QPoint(3, 1));
    // "efgh" became "fgh": its clue does not follow.
    EXPECT_EQ(ng.GetSq(1, 1)->Clue(true), nullptr);

    // At the same size "efgh" is still the same word, so its clue comes along.
    TGrid same(3, 4);
    CopyIntoResized(same, g, TResizeRequest{4, 3, 1, 1, 1, 1, true});
    ASSERT_NE(same.GetSq(1, 2)->Clue(true), nullptr);
    EXPECT_EQ(same.GetSq(1, 2)->Clue(true)->TextClue, "second row");
}

TEST(FillAlternateBlocks, LetterSquaresOnlyFromEachStart)
{
    struct Case {
        int type;
        int made;
    };
    // Of 15 columns or rows, 8 are odd and 7 even. Type 0 takes odd with odd, 8 x 8 = 64; types 1
    // and 2 mix the two, 8 x 7 = 56; type 3 takes even with even, 7 x 7 = 49.
    for (const Case c : {Case{0, 64}, Case{1, 56}, Case{2, 56}, Case{3, 49}}) {
        TGrid g(15, 15);
        EXPECT_EQ(FillAlternateBlocks(g, c.type), c.made) << c.type;
    }
    TGrid g(3, 3);
    Paint(g, {"~*.", "...", "..."});
    // Type 0 visits the four corners here. The void at (1, 1) is passed over and not counted,
    // which leaves three.
    EXPECT_EQ(FillAlternateBlocks(g, 0), 3);
    EXPECT_EQ(Rows(g), (std::vector<QString>{"~*#", "...", "#.#"}));
}

TEST(CustomCode, RowsChecksAndInverseMap)
{
    struct Check {
        QStringList lines;
        std::optional<QString> fault;
    };
    // The check gives the text of a fault, or nullopt when the rows can be used. The row "=A" is
    // gone before the check, so its A does not count as a duplicate.
    const Check checks[] = {
        {{"1=A", "2=B"}, std::nullopt},
        {{"1=A", "2=A"}, "Letra de código duplicada: A"},
        {{"1=A", "1=B"}, "Valor de código duplicado: 1"},
        {{"1=A", "2="}, "Sin valor para la letra de código: 2"},
        {{"1=A", "=A"}, std::nullopt}, // a row without a number is left out
    };
    for (const Check& c : checks)
        EXPECT_EQ(CheckCodeRows(CodeRowsOf(c.lines)), c.fault) << c.lines.join(' ').toStdString();

    // Letters of the alphabet come first, in its order, and red marks one without exactly one
    // number: A has two and shows the first, B and C have none. Z is outside the alphabet and
    // follows at the end.
    EXPECT_EQ(InverseMapHtml(CodeRowsOf({"1=A", "2=A", "3=Z"}), "ABC"),
              "<font color=\"#FF0000\">A</font>:1, <font color=\"#FF0000\">B</font>:, "
              "<font color=\"#FF0000\">C</font>:, Z:3");
    EXPECT_EQ(InverseMapHtml(CodeRowsOf({"1=B", "2=A"}), "AB"), "A:2, B:1");
    // Letters and numbers from a puzzle are shown as text, never as markup.
    EXPECT_EQ(InverseMapHtml(CodeRowsOf({"<b>=A", "2=<img src=x>"}), "A<"),
              "A:&lt;b&gt;, <font color=\"#FF0000\">&lt;</font>:, &lt;img src=x&gt;:2");

    TCodeRows rows = CodeRowsOf({"1=A", "2=B"});
    // A and B already have rows and keep them; Ñ gets the next number, 3.
    AddAlphabetRows(rows, QStringLiteral("ABÑ"));
    EXPECT_EQ(CodeRowLines(rows), (QStringList{"1=A", "2=B", "3=Ñ"}));
}

// The rows are checked before anything is written, so a duplicate letter throws and leaves the
// alphabet and SeqCode as they were. A good code is stored trimmed, " 2 = A " as "2=A", and clears
// SeqCode.
TEST(CustomCode, ApplyWritesTheCodeOrLeavesTheGrid)
{
    TGrid g(2, 2);
    g.Kind().AlphabetW = QStringLiteral("AB");
    g.Kind().WorkoutSolution = QStringList{"1=A", "2=B"};
    g.Kind().SeqCode = true;
    EXPECT_THROW(ApplyCode(g, CodeRowsOf({"1=A", "2=A"}), "ABC"), SimpleMessageException);
    EXPECT_EQ(g.Kind().AlphabetW, "AB");
    EXPECT_TRUE(g.Kind().SeqCode);

    ApplyCode(g, CodeRowsOf({"1=B", " 2 = A "}), " ABC ");
    EXPECT_EQ(g.Kind().AlphabetW, "ABC");
    EXPECT_EQ(g.Kind().WorkoutSolution, (QStringList{"1=B", "2=A"}));
    EXPECT_FALSE(g.Kind().SeqCode);
}
