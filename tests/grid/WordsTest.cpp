// Whole words in the grid: insertion with its clue bookkeeping, answers,
// the search texts auto-find sends and the finder's previews.

#include "EditFakes.h"
#include "TestSupport.h"

#include "grid/Grid.h"
#include "grid/History.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

using namespace qlx;
using qlx::test::EditGrid;

namespace {

// Gives n copies of the code that stands for an empty square in templates and crossing texts. It
// differs from the "." that the grid rows use for a blank.
QString Blanks(int n)
{
    return QString(n, QChar(BlankLetter));
}

// The temporary letter a square shows ("-" for none: empty or the blank code).
QString Temp(const TSquare* sq)
{
    const QString t = sq->TempStatus();
    return t.isEmpty() || t == Blanks(1) ? QStringLiteral("-") : t;
}

// Writes a word at (1, 1) across as the paste and the suggestion dialog do.
void Insert(EditGrid& e, const QString& word, QPoint at = {1, 1}, bool across = true)
{
    // The last two arguments are the closing block and the theme mark, both off here; a later test
    // turns them on.
    e->InsertWordAt(at, across, word, true, QString(), false, false);
}

// Makes the clue if the slot has none and sets only its text. The solution stays as it was, so a
// test can tell a written clue from a stored answer.
TClue* WriteClue(EditGrid& e, const QString& text, QPoint at = {1, 1}, bool across = true)
{
    TClue* clue = e->GetSq(at.x(), at.y())->GetMakeClue(across);
    clue->TextClue = text;
    return clue;
}

} // namespace

// The hyphen takes no square: nine characters fill eight squares and the hyphen survives in
// Solution and in the format 3-5. GridString holds the bare letters, against which later edits are
// compared.
TEST(InsertWord, IceCreamInEightSquaresIsOneUndoStep)
{
    EditGrid e(1, 8);
    Insert(e, QStringLiteral("ice-cream"));
    EXPECT_EQ(e.Rows(), (std::vector<QString>{"ICECREAM"}));
    const TClue* clue = e->GetSq(1, 1)->Clue(true);
    ASSERT_NE(clue, nullptr);
    EXPECT_EQ(clue->Solution, QStringLiteral("ice-cream"));
    EXPECT_EQ(clue->Format, QStringLiteral("3-5"));
    EXPECT_EQ(clue->GridString, QStringLiteral("ICECREAM"));
    EXPECT_TRUE(e->HasChanged());
    // The answer is asked for from square 4, in the middle of the word. The third argument turns
    // it to capitals and the fourth strips the hyphen.
    EXPECT_EQ(e->GetSolutionWord({4, 1}, true, false, false), QStringLiteral("ice-cream"));
    EXPECT_EQ(e->GetSolutionWord({4, 1}, true, true, false), QStringLiteral("ICE-CREAM"));
    EXPECT_EQ(e->GetSolutionWord({4, 1}, true, false, true), QStringLiteral("icecream"));
    // Eight squares changed, yet one operation covers them all, so a single undo empties the row.
    e.UndoOp();
    EXPECT_EQ(e.Rows(), (std::vector<QString>{"........"}));
}

TEST(InsertWord, ADifferentWordOrphansTheClueUnlessOrphaningIsOff)
{
    for (bool noOrphaning : {false, true}) {
        EditGrid e(1, 5);
        e.host.noOrphaning = noOrphaning;
        Insert(e, QStringLiteral("LEMON"));
        WriteClue(e, QStringLiteral("Sour fruit"));
        Insert(e, QStringLiteral("MELON"));
        // The clue is fetched again because the slot may now have another object. With orphaning
        // on, the written text moves to the orphan list together with its old letters, LEMON, and
        // the slot is left with an empty text.
        const TClue* clue = e->GetSq(1, 1)->Clue(true);
        ASSERT_NE(clue, nullptr);
        EXPECT_EQ(clue->Solution, QStringLiteral("MELON"));
        if (noOrphaning) {
            EXPECT_EQ(clue->TextClue, QStringLiteral("Sour fruit"));
            EXPECT_TRUE(e->OrphanClues().empty());
        } else {
            EXPECT_TRUE(clue->TextClue.isEmpty());
            ASSERT_EQ(e->OrphanClues().size(), 1u);
            EXPECT_EQ(e->OrphanClues()[0]->TextClue, QStringLiteral("Sour fruit"));
            EXPECT_EQ(e->OrphanClues()[0]->GridString, QStringLiteral("LEMON"));
        }
    }
}

// OTHER has five letters but fits four squares, because the TH in square 2 matches its second and
// third letters and is kept; the row shows such a square as "+". OTTER has TT there, so the square
// takes a single T. A locked square keeps its X but still uses up the B, and a block cuts the word
// off.
TEST(InsertWord, MultiLetterSquaresLockedSquaresAndTheGridEdge)
{
    struct Case {
        const char* name;
        std::vector<QString> grid;
        QString word;
        std::vector<QString> rows;
        QString square2; // the letter text of square 2 afterwards
    };
    const Case cases[] = {
        {"rebus kept", {"...."}, "OTHER", {"O+ER"}, "TH"},
        {"rebus replaced", {"....."}, "OTTER", {"OTTER"}, "T"},
        {"locked kept", {"...."}, "ABCD", {"AXCD"}, "X"},
        {"stops at a block", {"..#."}, "ABCD", {"AB#."}, "B"},
    };
    for (const Case& c : cases) {
        EditGrid e(1, int(c.grid[0].size()), c.grid);
        // The set-up depends on how the case name begins, so renaming a case can silently drop its
        // TH or its locked X.
        if (QString(c.name).startsWith(QStringLiteral("rebus")))
            e->GetSq(2, 1)->SetLetterText(QStringLiteral("TH"));
        if (QString(c.name).startsWith(QStringLiteral("locked"))) {
            e->GetSq(2, 1)->SetLetterText(QStringLiteral("X"));
            e->GetSq(2, 1)->SetLocked(true);
        }
        Insert(e, c.word);
        EXPECT_EQ(e.Rows(), c.rows) << c.name;
        EXPECT_EQ(e->GetSq(2, 1)->LetterText(), c.square2) << c.name;
    }
}

// WXYZ needs four squares and the row has three. The letters that fit are written, but the slot
// cannot hold the whole word, so its clue gets no solution and nothing is orphaned. GridString
// even keeps ABC while the squares read WXY.
TEST(InsertWord, AWordOffTheGridChangesNoClue)
{
    EditGrid e(1, 3, {"ABC"});
    TClue* clue = WriteClue(e, QStringLiteral("First letters"));
    ASSERT_EQ(clue->GridString, QStringLiteral("ABC"));
    Insert(e, QStringLiteral("WXYZ"));
    EXPECT_EQ(e.Rows(), (std::vector<QString>{"WXY"}));
    EXPECT_EQ(e->GetSq(1, 1)->Clue(true), clue);
    EXPECT_EQ(clue->GridString, QStringLiteral("ABC"));
    EXPECT_TRUE(clue->Solution.isEmpty());
    EXPECT_TRUE(e->OrphanClues().empty());
}

TEST(InsertWord, IncompleteWordsStoreNoAnswerAndInsertBlockEndsTheWord)
{
    EditGrid e(1, 6);
    // The blank code in the text leaves square 2 empty, and the closing block lands on square 4,
    // right after the three letters. An answer with an open letter is not stored, so no clue is
    // made.
    e->InsertWordAt({1, 1}, true, QStringLiteral("C?T"), false, QStringLiteral("C") + Blanks(1) + "T", true, false);
    EXPECT_EQ(e.Rows(), (std::vector<QString>{"C.T#.."}));
    EXPECT_EQ(e->GetSq(1, 1)->Clue(true), nullptr);
    EditGrid bars(1, 6);
    // Without blocks the word is closed by a bar on the left of square 4 instead. The theme mark
    // needs a clue to sit on, so this time one exists.
    bars->EditRules().NoBlocks = true;
    bars->InsertWordAt({1, 1}, true, QStringLiteral("cat"), false, QString(), true, true);
    EXPECT_TRUE(bars->GetSq(4, 1)->LeftBar());
    EXPECT_TRUE(bars->GetSq(1, 1)->Clue(true)->IsTheme);
}

TEST(SolutionWord, FromLettersAnswerAndFormat)
{
    EditGrid e(3, 3, {"C.T", "#A#", "..."});
    EXPECT_EQ(e->GetSolutionWord({2, 1}, true, false, false), QStringLiteral("C?T"));
    EXPECT_EQ(e->GetSolutionWord({2, 2}, true, false, false), QStringLiteral("A")); // one letter
    EXPECT_EQ(e->GetSolutionWord({1, 3}, true, false, false), QStringLiteral("???"));
    EditGrid f(1, 8, {"ICECREAM"});
    // With no stored solution the format shapes the text: 3 + 5 equals the eight letters and the
    // comma becomes a space. The format 2,2 covers only four letters, so it is left in the clue
    // but not applied.
    f->GetSq(1, 1)->GetMakeClue(true)->Format = QStringLiteral("3,5");
    EXPECT_EQ(f->GetSolutionWord({1, 1}, true, false, false), QStringLiteral("ice cream"));
    f->GetSq(1, 1)->Clue(true)->Format = QStringLiteral("2,2"); // does not fit: kept
    EXPECT_EQ(f->GetSolutionWord({1, 1}, true, false, false), QStringLiteral("icecream"));
    // A stored answer the grid no longer spells gives way to the letters.
    f->SetSlotSolution({1, 1}, true, false, QStringLiteral("ice-cream"));
    f->PutChar(QStringLiteral("X"), f->GetSq(8, 1));
    EXPECT_EQ(f->GetSolutionWord({1, 1}, true, false, false), QStringLiteral("icecreax"));
}

// The text is trimmed before it goes in, and writing starts at the cursor: eight letters fill
// squares 2 to 9 and the A in square 1 stays.
TEST(InsertWord, PasteThenUndoRestoresTheSlot)
{
    EditGrid e(1, 9, {"ABCDEFGHI"});
    QGuiApplication::clipboard()->setText(QStringLiteral(" ice-cream\n"));
    e->SetCursorPos({2, 1});
    TKeyCode key = VK_Letter('V');
    e->KeyDown(key, {TShiftItem::ssCtrl, TShiftItem::ssShift});
    EXPECT_EQ(e.Rows(), (std::vector<QString>{"AICECREAM"}));
    e.UndoOp();
    EXPECT_EQ(e.Rows(), (std::vector<QString>{"ABCDEFGHI"}));
}

// The any-length search must not let a word end directly before a filled square. For CAT..S... it
// may add one letter at most, since a second would touch the S, or it must run on through the S
// and up to three squares more. For AB.....C, seven letters would touch the C, so the pattern
// allows three to six, or all eight.
TEST(AutoFind, SearchTextsForTheWordFinder)
{
    struct Case {
        const char* name;
        std::vector<QString> grid;
        TAutoFindOpt opt;
        QString search;
        int maxLen;
        bool fixed;
    };
    const Case cases[] = {
        {"any length", {"CAT..S..."}, TAutoFindOpt::AutoFindAny, "\\^CAT(.?|..S.{0,3})$", 9, false},
        {"cut at the trailing blanks", {"CA..."}, TAutoFindOpt::AutoFindAnyMax, "CA*", 5, false},
        {"nothing to cut", {"CAT"}, TAutoFindOpt::AutoFindAnyMax, "CAT", 3, false},
        {"from the cursor", {"C.T"}, TAutoFindOpt::AutoFindAnyFromPos, "C?T", 3, false},
        {"wildcards", {"C@."}, TAutoFindOpt::AutoFindFit, "C@#", 3, false},
        {"long blank runs", {"AB.....C"}, TAutoFindOpt::AutoFindAny, "\\^AB.(.{0,3}|.{4}C)$", 8, false},
    };
    for (const Case& c : cases) {
        // The row is given as text in which "#" means a block, so the wildcard of that name can
        // only be put in afterwards.
        EditGrid e(1, int(c.grid[0].size()), c.grid);
        if (c.search == QStringLiteral("C@#"))
            e->GetSq(3, 1)->SetLetterText(QStringLiteral("#")); // typed into the square, not a block
        e->AutoFind(true, c.opt);
        ASSERT_EQ(e.dialogs.wordFinds.size(), 1u) << c.name;
        EXPECT_EQ(e.dialogs.wordFinds[0].SearchText, c.search) << c.name;
        EXPECT_EQ(e.dialogs.wordFinds[0].MaxWordLen, c.maxLen) << c.name;
        EXPECT_EQ(e.dialogs.wordFinds[0].FixedSelection, c.fixed) << c.name;
        // These options go to the word finder alone; the suggestion dialog must not open as well.
        EXPECT_TRUE(e.dialogs.autoFinds.empty()) << c.name;
    }
}

// With a run selected the word need not start at its first square, so the blanks before the T
// become .{0,2} and the selection is reported as fixed. The second grid has C+ in a square: the
// plus is escaped, or the search would take it as a repeat sign.
TEST(AutoFind, AnyLengthUsesTheSelectedRunAndQuotesSquareTexts)
{
    EditGrid e(1, 6, {"..T..S"});
    e->SelectWord(true, false);
    e->AutoFind(true, TAutoFindOpt::AutoFindAny);
    ASSERT_EQ(e.dialogs.wordFinds.size(), 1u);
    EXPECT_EQ(e.dialogs.wordFinds[0].SearchText, QStringLiteral("\\^.{0,2}T(.?|..S)$"));
    EXPECT_TRUE(e.dialogs.wordFinds[0].FixedSelection);

    EditGrid r(1, 4, {".A.."});
    r->GetSq(1, 1)->SetLetterText(QStringLiteral("C+"));
    r->AutoFind(true, TAutoFindOpt::AutoFindAny);
    ASSERT_EQ(r.dialogs.wordFinds.size(), 1u);
    EXPECT_EQ(r.dialogs.wordFinds[0].SearchText, QStringLiteral("\\^C\\+A.{0,2}$"));
}

TEST(AutoFind, SuggestionDialogGetsTemplateAndCrossingsAndInsertsTheChoice)
{
    EditGrid e(3, 3, {"C.T", ".A.", "..."});
    // The fake dialog answers with this word, so the request is recorded first and the choice then
    // goes into the grid as if picked by hand.
    e.dialogs.autoFindAnswer.Word = QStringLiteral("cut");
    e->AutoFind(true, TAutoFindOpt::AutoFindFit);
    ASSERT_EQ(e.dialogs.autoFinds.size(), 1u);
    const auto& req = e.dialogs.autoFinds[0];
    EXPECT_EQ(req.Template, QStringLiteral("C") + Blanks(1) + "T");
    ASSERT_EQ(req.Interlocks.size(), 3u);
    EXPECT_TRUE(req.Interlocks[0].Text.isEmpty());
    EXPECT_EQ(req.Interlocks[1].Text, Blanks(1) + "A" + Blanks(1));
    // The crossing text is the column through square 2, blank, A, blank. Pos counts from 1 and
    // marks the letter shared with the word being looked for.
    EXPECT_EQ(req.Interlocks[1].Pos, 1);
    EXPECT_TRUE(req.SolWd.isEmpty());
    EXPECT_EQ(e.Rows()[0], QStringLiteral("CUT"));
    EXPECT_EQ(e->GetSq(1, 1)->Clue(true)->Solution, QStringLiteral("cut"));
    EXPECT_EQ(e.host.reviewUpdates, 1);
    EXPECT_FALSE(e->GetSq(2, 1)->Selected()); // the selection is cleared

    // A complete word whose crossings are incomplete, with alternatives on:
    // every letter is open.
    e.host.settings.AutofindAlternatives = true;
    // Clears the prepared answer, so the second call only records its request and CUT stays in the
    // grid.
    e.dialogs.autoFindAnswer = {};
    e->AutoFind(true, TAutoFindOpt::AutoFindFit);
    ASSERT_EQ(e.dialogs.autoFinds.size(), 2u);
    // CUT is complete by now, but all three letters are sent as blanks. The crossing opens its own
    // letter too, so the U does not show in it.
    EXPECT_EQ(e.dialogs.autoFinds[1].Template, Blanks(3));
    EXPECT_EQ(e.dialogs.autoFinds[1].Interlocks[1].Text, Blanks(1) + "A" + Blanks(1));
}

TEST(AutoFind, ACrossingPositionCountsTheLettersOfMultiLetterSquares)
{
    EditGrid e(3, 3, {"...", "...", "..."});
    e->GetSq(2, 1)->SetLetterText(QStringLiteral("TH"));
    e->SetCursorPos({1, 2});
    e->AutoFind(true, TAutoFindOpt::AutoFindFit);
    ASSERT_EQ(e.dialogs.autoFinds.size(), 1u);
    // The cursor is in row 2, so the second crossing is column 2, whose top square holds TH.
    const auto& lock = e.dialogs.autoFinds[0].Interlocks[1];
    EXPECT_EQ(lock.Text, QStringLiteral("TH") + Blanks(2));
    EXPECT_EQ(lock.Pos, 3); // the letter after T and H, not the second square
}

// Three ways past the normal dialog: a single square opens nothing, the puzzle view is refused and
// counted by the services, and an answer with DoFindWord sends its own search text on to the word
// finder.
TEST(AutoFind, RefusalsAndTheFinderFromTheDialog)
{
    EditGrid one(1, 1);
    one->AutoFind(true, TAutoFindOpt::AutoFindFit);
    EXPECT_TRUE(one.dialogs.autoFinds.empty());

    EditGrid view(1, 3);
    view->ViewState().EditView = false;
    view->ViewState().FPuzView = true;
    view->AutoFind(true, TAutoFindOpt::AutoFindFit);
    EXPECT_EQ(view.services.editViewRefusals, 1);
    EXPECT_TRUE(view.dialogs.autoFinds.empty());

    EditGrid e(1, 4);
    e.dialogs.autoFindAnswer.DoFindWord = true;
    e.dialogs.autoFindAnswer.ListsChanged = true;
    e.dialogs.autoFindAnswer.SearchText = QStringLiteral("A?B");
    e->AutoFind(true, TAutoFindOpt::AutoFindFit);
    ASSERT_EQ(e.dialogs.wordFinds.size(), 1u);
    EXPECT_EQ(e.dialogs.wordFinds[0].SearchText, QStringLiteral("A?B"));
}

TEST(AutoFind, LongSlotsAreRefusedWithAMessage)
{
    EditGrid e(1, 26);
    // Two letters in each of the 26 squares make 52 letters, more than the suggestion dialog
    // accepts.
    for (int x = 1; x <= 26; ++x)
        e->GetSq(x, 1)->SetLetterText(QStringLiteral("AB"));
    e->AutoFind(true, TAutoFindOpt::AutoFindFit);
    const auto& asked = qlx::test::MsgBoxes().Asked();
    // Exactly one message is expected, so the shared record of message boxes must hold nothing
    // from earlier tests.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].caption, QStringLiteral("AutoBúsqueda"));
    EXPECT_EQ(asked[0].text, QStringLiteral("La palabra es muy larga para AutoBúsqueda"));
    EXPECT_TRUE(e.dialogs.autoFinds.empty());
}

// The finder shows a match only as temporary letters in the open squares. COAT over C..T adds O
// and A, and square 5 beyond the word stays empty.
TEST(WordFinder, PreviewsAMatchAsTemporaryLetters)
{
    EditGrid e(1, 6, {"C..T.."});
    const QStringList keys{QStringLiteral("COAT")};
    e->FindWordMatchesClick(&keys, false);
    EXPECT_EQ(Temp(e->GetSq(2, 1)), QStringLiteral("O"));
    EXPECT_EQ(Temp(e->GetSq(3, 1)), QStringLiteral("A"));
    EXPECT_TRUE(e->GetSq(3, 1)->Selected());
    EXPECT_EQ(Temp(e->GetSq(5, 1)), QStringLiteral("-"));
    e->FindWordMatchesClick(nullptr, false); // a new search clears them
    EXPECT_EQ(Temp(e->GetSq(2, 1)), QStringLiteral("-"));
    EXPECT_FALSE(e->GetSq(3, 1)->Selected());

    // In a selected run the word goes to the first offset where it fits,
    // skipping offsets under which the run is all blank.
    EditGrid f(1, 6, {"...AT."});
    // HAT is tried along the run ...AT. from the left. Squares 1 to 3 are all blank and are
    // skipped, squares 2 to 4 fail because the T would fall on the A, and squares 3 to 5 fit. Only
    // the H is new, so it is the only temporary letter.
    f->SelectWord(true, false);
    const QStringList hat{QStringLiteral("HAT")};
    f->FindWordMatchesClick(&hat, true);
    EXPECT_EQ(f->GetSq(3, 1)->TempStatus(), QStringLiteral("H"));
    QString shown;
    for (int x = 1; x <= 6; ++x)
        shown += Temp(f->GetSq(x, 1));
    EXPECT_EQ(shown, QStringLiteral("--H---"));
}

// A blank matches any letter and case is ignored. "@" takes a letter from the vowel set and "#"
// one outside it, so "@@#" fails on the C. The pattern may be longer than the word if the rest is
// blank: CAT fits CAT plus a blank, but not CATS, nor the shorter CA.
TEST(WordFinder, PatternMatchTable)
{
    const QString vowels = QStringLiteral("[AEIOU]");
    struct Case {
        QString w, pattern;
        bool fits;
    };
    const QString b = Blanks(1);
    const Case cases[] = {
        {"CAT", "C" + b + "T", true}, {"CAT", "c" + b + "t", true}, {"CAT", "D" + b + "T", false},
        {"CAT", "C@#", true},         {"CAT", "#@#", true},         {"CAT", "@@#", false},
        {"CAT", "CAT" + b, true},     {"CAT", "CATS", false},       {"CAT", "CA", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WordMatchesPattern(c.w, c.pattern, vowels), c.fits) << c.pattern.toStdString();
}

// The same character gives different bytes under different charsets, or "?" where the code page
// lacks it: Ñ is 0xD1 in the Western one and missing from the Greek one.
TEST(GridChar, GivesTheByteOfTheFontsCodePageOrAQuestionMark)
{
    TGrid g(2, 2);
    const struct {
        int charset;
        char16_t in;
        uint8_t want;
    } cases[] = {
        {ANSI_CHARSET, u'A', 'A'},     {ANSI_CHARSET, u'Ñ', 0xD1},       {ANSI_CHARSET, u'Ж', '?'},
        {RUSSIAN_CHARSET, u'Ж', 0xC6}, {RUSSIAN_CHARSET, u'я', 0xFF},    {GREEK_CHARSET, u'Ñ', '?'},
        {GREEK_CHARSET, u'Ω', 0xD9},   {EASTEUROPE_CHARSET, u'Ł', 0xA3}, {ANSI_CHARSET, QChar(0x20AC).unicode(), 0x80}};
    for (const auto& c : cases) {
        // GridChar goes by the font's charset, so it has to be set before each conversion.
        g.Look().Font.SetCharset(uint8_t(c.charset));
        // The bytes are compared as int so that a failure prints numbers rather than unreadable
        // characters.
        EXPECT_EQ(int(g.GridChar(QChar(c.in))), int(c.want)) << c.charset << " U+" << std::hex << int(c.in);
    }
}
