// The clue editor without showing it: refusals, loading and saving clues,
// the answer and format boxes, moving from clue to clue; the link dialog;
// the tag display and the tag dialog.

#include "TestSupport.h"
#include "UserClicks.h"
#include "tests/grid/GridFakes.h"

#include "base/Exceptions.h"
#include "base/Hints.h"
#include "grid/ClueRichEdit.h"
#include "clues/ClueDatabase.h"
#include "clues/ClueTags.h"
#include "grid/LinkWords.h"
#include "clues/PuzzleClues.h"
#include "clues/ui/ClueEdit.h"
#include "clues/ui/LinkWordsDi.h"
#include "clues/ui/QXRichEdit.h"
#include "clues/ui/TagForm.h"
#include "grid/Grid.h"

#include <QAction>
#include <QTest>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabBar>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

// Builds a grid from its rows, taking the height from the row count and the width from the first
// row, so there must be at least one row. Numbers are worked out after painting because they
// depend on where the words start. The changed flag is cleared last; painting may have set it, and
// the tests read HasChanged to see what the editor itself did.
std::unique_ptr<TGrid> MakeGrid(const std::vector<QString>& rows)
{
    auto g = std::make_unique<TGrid>(int(rows.size()), int(rows[0].size()));
    Paint(*g, rows);
    g->UpdateNumbers();
    g->SetHasChanged(false);
    return g;
}

// Keeps the visiting order and the used tags in plain fields, so a test can set byDirec and then
// watch how the editor moves. An editor built without a host is also tried below.
class Host : public IClueEditHost {
public:
    bool CluesByDirec() const override { return byDirec; }
    QStringList UsedTags() const override { return used; }
    void SetUsedTags(const QStringList& tags) override { used = tags; }
    bool byDirec = false;
    QStringList used;
};

// 1 across and 1 down start at the corner; 2, 3 and 4 down, 5, 6 and 7
// across follow.
const std::vector<QString> kSquare = {"ABCD", "EFGH", "IJKL", "MNOP"};

// Opens the editor on the slot at a square in a direction.
void Open(TEditDi& ed, TGrid& g, QPoint at, bool across)
{
    // Squares count from 1, column first. The cursor and direction must be set before SetGrid,
    // which reads them to choose the slot.
    g.SetCursorPos(at);
    g.SetCurDirec(across);
    ed.SetGrid(&g);
}

// Gives the clue number and direction of the slot being edited, such as "5A" or "1D", and an empty
// string while the editor has no square.
QString Where(const TEditDi& ed)
{
    return ed.GridSq ? ed.Grid()->ClueNumberStr(ed.GridSqPos) + (ed.Across ? "A" : "D") : QString();
}

// Imitates a user's typing. In Qt, setText clears the modified flag and does not emit textEdited,
// so the flag is set after the text and the signal is sent by hand; in another order the flag
// would be lost.
void Type(QLineEdit* edit, const QString& text)
{
    edit->setText(text);
    edit->setModified(true);
    emit edit->textEdited(text);
}

} // namespace

TEST(ClueEditor, RefusesOffALetterAndOnIncompleteWords)
{
    auto g = MakeGrid({"AB#", "C.D", "EFG"});
    TEditDi ed;
    g->SetCursorPos({3, 1}); // a block
    EXPECT_THROW(ed.SetGrid(g.get()), EAbort);
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(MsgBoxes().Asked()[0].text,
              "Para editar una pista ponga el cursor en la palabra\ncuya pista desea editar e inténtelo nuevamente.");
    EXPECT_EQ(MsgBoxes().Asked()[0].caption, "Error");

    // Across reads "C.D" and down reads "B.F", so neither direction offers a complete word to fall
    // back on.
    g->SetCursorPos({2, 2}); // a blank: its words are incomplete both ways
    EXPECT_THROW(ed.SetGrid(g.get()), EAbort);
    EXPECT_EQ(MsgBoxes().Asked().back().text, "Sólo puede editar pistas para palabras completas");

    // The other direction is taken when the cursor's is incomplete.
    g->SetCursorPos({1, 2});
    // From the C, across is "C.D" with a gap, while down is A, C, E. The editor therefore turns to
    // 1 down although the cursor asks for across, and it does so silently: the number of messages
    // stays at two.
    g->SetCurDirec(true);
    ed.SetGrid(g.get());
    EXPECT_EQ(Where(ed), "1D");
    EXPECT_EQ(ed.TheLight->text(), "ace");
    EXPECT_EQ(ed.FormatText->text(), "3");
    EXPECT_EQ(MsgBoxes().Asked().size(), 2u);
}

TEST(ClueEditor, SavingWithoutChangesLeavesTheGridAlone)
{
    auto g = MakeGrid(kSquare);
    TEditDi ed;
    Open(ed, *g, {1, 1}, true);
    ed.SaveClue();
    // Opening and saving an untouched slot must not create an empty clue record, nor mark the
    // puzzle as needing to be saved.
    EXPECT_EQ(g->GetSq(1, 1)->Clue(true), nullptr);
    EXPECT_FALSE(g->HasChanged());
}

TEST(ClueEditor, SavesTextFormatCitationAndOnlyAnAnswerThatDiffers)
{
    auto g = MakeGrid(kSquare);
    TEditDi ed;
    Open(ed, *g, {1, 2}, true); // 5 across: EFGH
    ed.ClueText->setPlainText("Letras seguidas");
    // Text set from code does not count as an edit in Qt, so the document is marked modified by
    // hand, just as Type does for the line edits.
    ed.ClueText->document()->setModified(true);
    ed.CiteText->setEditText("abecedario");
    ed.SaveClue();
    TClue* clue = g->GetSq(1, 2)->Clue(true);
    ASSERT_NE(clue, nullptr);
    EXPECT_EQ(GetCluePlainText(*clue, *g), "Letras seguidas");
    EXPECT_EQ(clue->Citation, "abecedario");
    EXPECT_EQ(clue->Format, "4");
    EXPECT_EQ(clue->Solution, "") << "the default rendering is not stored";
    EXPECT_EQ(clue->GridString, "EFGH");
    EXPECT_TRUE(g->HasChanged());
    // Index 0 means the citation was put at the top of the list.
    EXPECT_EQ(ed.CiteText->findText("abecedario"), 0) << "a new citation joins the list";

    // A rendering of its own is stored; back to the default, it is dropped.
    Type(ed.TheLight, "EfGh");
    // The default rendering is the answer in small letters, here "efgh". "EfGh" differs and is
    // stored, while typing "efgh" again empties Solution. The clue keeps its text throughout, so
    // the pointer taken above still refers to the same record.
    ed.SaveClue();
    EXPECT_EQ(clue->Solution, "EfGh");
    Type(ed.TheLight, "efgh");
    ed.SaveClue();
    EXPECT_EQ(clue->Solution, "");
}

TEST(ClueEditor, AnEmptiedClueDisappearsUnlessItHasATag)
{
    auto g = MakeGrid(kSquare);
    // Both rounds use the same grid and slot. The untagged round runs first and leaves the slot
    // without a clue, so the tagged round starts from the same state.
    for (bool tagged : {false, true}) {
        TEditDi ed;
        Open(ed, *g, {1, 3}, true); // 6 across
        ed.ClueText->setPlainText("Pista");
        ed.ClueText->document()->setModified(true);
        ed.SaveClue();
        ASSERT_NE(g->GetSq(1, 3)->Clue(true), nullptr);
        ed.DelButClick();
        if (tagged)
            ed.ToggleTag("fácil");
        // With the text gone, this save decides the fate of the record: nothing else is left in
        // the first round, so it is removed, while in the second the tag alone keeps it.
        ed.SaveClue();
        const TClue* clue = g->GetSq(1, 3)->Clue(true);
        EXPECT_EQ(clue != nullptr, tagged);
        if (clue) {
            EXPECT_EQ(clue->Tags, QStringList{"fácil"});
        }
    }
}

TEST(ClueEditor, TypingTheAnswerSetsTheFormatAndAMismatchingFormatKeepsTheFocus)
{
    auto g = MakeGrid({"ABCDEFGH"});
    TEditDi ed;
    Open(ed, *g, {3, 1}, true);
    EXPECT_EQ(ed.TheLight->text(), "abcdefgh");
    Type(ed.TheLight, "abc defgh");
    // A space in the answer becomes a comma in the format and a hyphen stays a hyphen: "abc defgh"
    // counts 3 and 5 letters, "abc-de fgh" gives 3-2,3.
    EXPECT_EQ(ed.FormatText->text(), "3,5");
    Type(ed.TheLight, "abc-de fgh");
    EXPECT_EQ(ed.FormatText->text(), "3-2,3");

    // Editing the format lays the answer out again.
    ed.FormatTextEnter();
    Type(ed.FormatText, "4,4");
    EXPECT_EQ(ed.TheLight->text(), "abcd efgh");

    // 4 + 5 asks for nine letters and the word has eight, so no layout exists and the answer box
    // is emptied.
    Type(ed.FormatText, "4,5");
    EXPECT_EQ(ed.TheLight->text(), "") << "no layout for a format that does not fit";
    // EAbort is what stops the focus from leaving the box. NextClue runs into the same check
    // before it stores anything, which is why the slot still has no clue at the end.
    EXPECT_THROW(ed.FormatTextExit(), EAbort);
    ASSERT_FALSE(MsgBoxes().Asked().empty());
    EXPECT_EQ(MsgBoxes().Asked().back().caption, "Formato de palabra");
    EXPECT_THROW(ed.NextClue(), EAbort) << "no move past a format that does not fit";
    EXPECT_EQ(g->GetSq(1, 1)->Clue(true), nullptr);
}

TEST(ClueEditor, AClueWithALineBreakIsRefused)
{
    auto g = MakeGrid(kSquare);
    TEditDi ed;
    Open(ed, *g, {1, 1}, true);
    ed.ClueText->setPlainText("dos\nlíneas");
    ed.ClueText->document()->setModified(true);
    EXPECT_THROW(ed.SaveClue(), EAbort);
    EXPECT_EQ(MsgBoxes().Asked().back().text, "La pista no debe contener múltiples líneas");
    // The cursor is left at the offending break, straight after the three letters of "dos", so the
    // user sees what to remove. The refusal comes before any record is created.
    EXPECT_EQ(ed.ClueText->textCursor().position(), 3);
    EXPECT_EQ(g->GetSq(1, 1)->Clue(true), nullptr);
}

TEST(ClueEditor, AContinuationSlotOpensTheHeadOfItsChain)
{
    auto g = MakeGrid(kSquare);
    // 5 across continues 7 across.
    TClue* head = g->GetSq(1, 4)->GetMakeClue(true);
    TClue* next = g->GetSq(1, 2)->GetMakeClue(true);
    // A chain is kept at both ends: the head names the next slot and the next slot names the one
    // before it. The two must agree, because walks go in either direction.
    head->Links = std::make_unique<TLink>();
    head->Links->NextPos = {1, 2};
    head->Links->NextDirec = true;
    head->Links->NumberText = "7/5";
    next->Links = std::make_unique<TLink>();
    next->Links->PreviousPos = {1, 4};
    next->Links->PreviousDirec = true;
    TEditDi ed;
    // The cursor is inside 5 across, but the editor goes back along the previous links to 7
    // across. A chain has one clue, kept at its head, so the boxes show the number text and joined
    // letters of the whole chain: "mnop" and then "efgh".
    Open(ed, *g, {2, 2}, true);
    EXPECT_EQ(Where(ed), "7A");
    EXPECT_EQ(ed.NumberEdit->text(), "7/5");
    EXPECT_EQ(ed.TheLight->text(), "mnopefgh") << "the answer of the whole chain";
    EXPECT_EQ(ed.windowTitle(), "Editar Pista: 7/5 Horizontal");

    // A chain that loops is reported, not followed for ever.
    head->Links->PreviousPos = {1, 2};
    // Now 7 across names 5 across as its predecessor and the other way round, so walking back
    // finds no slot without a predecessor. The walk has to notice this by itself and throw.
    head->Links->PreviousDirec = true;
    g->SetCursorPos({1, 2});
    EXPECT_THROW(ed.SetGrid(g.get()), SimpleMessageException);
}

TEST(ClueEditor, NextAndPreviousVisitTheCluesInOrder)
{
    // By number, the across clue of a square comes before its down clue; by direction, the across
    // clues come first as a group. The square has eight slots, so the start plus eight moves gives
    // nine entries and ends where it began, which also tests the wrap at both ends.
    const struct {
        bool byDirec;
        bool forward;
        const char* order;
    } cases[] = {
        {false, true, "1A 1D 2D 3D 4D 5A 6A 7A 1A"},
        {false, false, "1A 7A 6A 5A 4D 3D 2D 1D 1A"},
        {true, true, "1A 5A 6A 7A 1D 2D 3D 4D 1A"},
        {true, false, "1A 4D 3D 2D 1D 7A 6A 5A 1A"},
    };
    for (const auto& c : cases) {
        auto g = MakeGrid(kSquare);
        // The host is declared before the editor, so it is destroyed after it and the pointer the
        // editor was given stays valid.
        Host host;
        host.byDirec = c.byDirec;
        TEditDi ed(nullptr, &host);
        Open(ed, *g, {1, 1}, true);
        QStringList seen{Where(ed)};
        for (int i = 0; i < 8; ++i) {
            // Moving saves the slot being left. Nothing was typed here, so the walk only reads the
            // grid.
            c.forward ? ed.NextClue() : ed.PreviousClue();
            seen << Where(ed);
        }
        EXPECT_EQ(seen.join(' '), QString::fromLatin1(c.order)) << c.byDirec << c.forward;
    }
}

// The direction tabs stand in one order however the clue was reached: by
// the grid's direction, by a tab, by moving back or on.
TEST(ClueEditor, TheDirectionTabsKeepOneOrder)
{
    auto g = MakeGrid(kSquare);
    TEditDi ed;
    // Describes the tab bar in one string, the labels in order and then the current index, so that
    // a swapped order and a wrong selection both show in the same comparison.
    const auto tabs = [&] {
        QStringList t;
        for (int i = 0; i < ed.DirTabs->count(); ++i)
            t << ed.DirTabs->tabText(i);
        return t.join(u'|') + QStringLiteral(" at ") + QString::number(ed.DirTabs->currentIndex());
    };
    Open(ed, *g, {1, 1}, false);
    EXPECT_EQ(Where(ed), "1D");
    EXPECT_EQ(tabs(), QStringLiteral("Horizontal|Vertical at 1"));
    // Changing the tab from code sends the same signal as a click, and the editor moves to the
    // other word of the square in response.
    ed.DirTabs->setCurrentIndex(0);
    EXPECT_EQ(Where(ed), "1A");
    EXPECT_EQ(tabs(), QStringLiteral("Horizontal|Vertical at 0"));
    // Without a host the clues are visited by number, so 1 across is followed by 1 down on the
    // same square and only the selected tab changes.
    ed.NextClue();
    EXPECT_EQ(Where(ed), "1D");
    EXPECT_EQ(tabs(), QStringLiteral("Horizontal|Vertical at 1"));
    Open(ed, *g, {1, 1}, true);
    EXPECT_EQ(tabs(), QStringLiteral("Horizontal|Vertical at 0"));
}

TEST(ClueEditor, MovingOnSavesTheClueAndTabsOfferTheOtherDirection)
{
    auto g = MakeGrid(kSquare);
    TEditDi ed;
    Open(ed, *g, {1, 1}, true);
    ASSERT_EQ(ed.DirTabs->count(), 2);
    EXPECT_EQ(ed.DirTabs->tabText(0), "Horizontal");
    ed.ClueText->setPlainText("Primera");
    ed.ClueText->document()->setModified(true);
    // Switching the tab leaves 1 across just as NextClue would, so the text must be stored first.
    // It is then read from the grid and not from the editor.
    ed.DirTabs->setCurrentIndex(1);
    EXPECT_EQ(Where(ed), "1D");
    ASSERT_NE(g->GetSq(1, 1)->Clue(true), nullptr);
    EXPECT_EQ(GetCluePlainText(*g->GetSq(1, 1)->Clue(true), *g), "Primera");
    ed.NextClue();
    // Square 2 lies inside 1 across, so only the down word starts there and a second tab would
    // lead nowhere.
    EXPECT_EQ(ed.DirTabs->count(), 1) << "2 down starts no across word";
    ed.PreviousClue();
    // An empty box at 1 down proves that the text of one clue is not carried over to the next. One
    // more step back reloads the stored text of 1 across.
    EXPECT_EQ(ed.ClueText->toPlainText(), "");
    ed.PreviousClue();
    EXPECT_EQ(Where(ed), "1A");
    EXPECT_EQ(ed.ClueText->toPlainText(), "Primera");
}

TEST(ClueEditor, AnEditedClueSurvivesTheNativeFile)
{
    auto g = MakeGrid(kSquare);
    TEditDi ed;
    Open(ed, *g, {1, 1}, true);
    ed.ClueText->setPlainText("Saludo ");
    // The italic format is passed to insertText, so it applies to the inserted run alone and the
    // text before it stays upright. "Saludo " has seven characters; the italic run starts at
    // position 7.
    QTextCursor c = ed.ClueText->textCursor();
    c.movePosition(QTextCursor::End);
    QTextCharFormat italic;
    italic.setFontItalic(true);
    c.insertText("informal", italic);
    ed.ClueText->setTextCursor(c);
    ed.ClueText->document()->setModified(true);
    // The format is typed before the answer, since an edit of the format can lay the answer out
    // again and would then replace the rendering typed by hand.
    Type(ed.FormatText, "2,2");
    Type(ed.TheLight, "Ho La");
    // Moving on is what stores the clue in the grid; the stream written below is taken from the
    // grid, not from the editor.
    ed.NextClue();

    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    g->SaveToStream(out, false);
    // The copy has the same size but no letters, so whatever the second editor shows must have
    // come from the stream.
    TGrid copy(4, 4);
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    copy.LoadFromStream(in);
    TEditDi again;
    Open(again, copy, {1, 1}, true);
    EXPECT_EQ(again.ClueText->toPlainText(), "Saludo informal");
    QTextCursor at(again.ClueText->document());
    // charFormat describes the character before the cursor. Position 9 looks at the "n" of
    // "informal", inside the italic run, and position 3 at the "l" of "Saludo", outside it.
    at.setPosition(9);
    EXPECT_TRUE(at.charFormat().fontItalic());
    at.setPosition(3);
    EXPECT_FALSE(at.charFormat().fontItalic());
    EXPECT_EQ(again.FormatText->text(), "2,2");
    EXPECT_EQ(again.TheLight->text(), "Ho La");

    // Clue records read the formatting through the rich edit.
    const TClue& clue = *copy.GetSq(1, 1)->Clue(true);
    // The last argument chooses the form: false keeps the italic as tags, true gives the bare
    // text.
    EXPECT_EQ(ClueRtfToText(clue.RTFClue, copy.ClueSettings().ClueStartRTF, false), "Saludo <i>informal</i>");
    EXPECT_EQ(ClueRtfToText(clue.RTFClue, copy.ClueSettings().ClueStartRTF, true), "Saludo informal");
    // The converter is a setting shared by the whole program, so it is installed only around the
    // collection and removed before any assertion can leave the test early.
    SetClueRtfConverter(ClueRtfToText);
    const std::vector<TPuzzleClue> records = CollectPuzzleClues(copy, false);
    SetClueRtfConverter(nullptr);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].Clue, "Saludo <i>informal</i>");
}

TEST(ClueEditor, AFormattedClueKeepsItsMarksThroughAClueDatabase)
{
    // Written in the editor, stored in a database, given to a second puzzle
    // with the same answer: the italic survives both ways.
    auto g = MakeGrid(kSquare);
    TEditDi ed;
    Open(ed, *g, {1, 1}, true);
    ed.ClueText->setPlainText("Saludo ");
    QTextCursor c = ed.ClueText->textCursor();
    c.movePosition(QTextCursor::End);
    QTextCharFormat italic;
    italic.setFontItalic(true);
    c.insertText("a & b", italic);
    ed.ClueText->setTextCursor(c);
    ed.ClueText->document()->setModified(true);
    ed.NextClue();

    SetClueRtfConverter(ClueRtfToText);
    const std::vector<TPuzzleClue> clues = CollectPuzzleClues(*g, false);
    SetClueRtfConverter(nullptr);
    ASSERT_EQ(clues.size(), 1u);
    // In the tagged form a literal ampersand is escaped, so it cannot be read as the start of an
    // entity. The plain form further down must turn it back into a single character.
    EXPECT_EQ(clues[0].Clue, "Saludo <i>a &amp; b</i>");
    TClueDataList records = PuzzleClueRecords(clues, QDate(), false, QString());
    const QString file = TempDir() + QStringLiteral("/rich.cluedatabase");
    TClueDatabase db(file, true);
    db.MergeClues(records, cmaUpdateDate, false);
    TClueDataList stored;
    // The database is asked in small letters although the grid holds capitals, so the lookup does
    // not depend on case.
    ASSERT_EQ(db.GetClues(QStringLiteral("abcd"), stored, false), 1);
    EXPECT_EQ(stored[0]->Clue, "Saludo <i>a &amp; b</i>");

    auto other = MakeGrid(kSquare);
    other->UseCluesFromDatabase(db, true, nullptr, nullptr);
    const TClue* taken = other->GetSq(1, 1)->Clue(true);
    ASSERT_TRUE(TClue::HasClue(taken));
    // The marks in the stored text make the clue a rich one on its way into the puzzle. A clue
    // without marks takes the other path, tested at the end.
    EXPECT_FALSE(taken->PlainText);
    EXPECT_EQ(ClueRtfToText(taken->RTFClue, other->ClueSettings().ClueStartRTF, false), "Saludo <i>a &amp; b</i>");
    EXPECT_EQ(ClueRtfToText(taken->RTFClue, other->ClueSettings().ClueStartRTF, true), "Saludo a & b");
    TEditDi again;
    Open(again, *other, {1, 1}, true);
    EXPECT_EQ(again.ClueText->toPlainText(), "Saludo a & b");
    QTextCursor at(again.ClueText->document());
    at.setPosition(9);
    EXPECT_TRUE(at.charFormat().fontItalic());
    at.setPosition(3);
    EXPECT_FALSE(at.charFormat().fontItalic());

    // A plain clue stays plain text in the puzzle.
    TClueDataList plain;
    plain.push_back(std::make_unique<TClueData>());
    // The letters A, E, I, M are 1 down of the square. The text holds "&", "{" and "}", which have
    // a meaning in HTML or RTF, so it comes through unchanged only if it is never treated as
    // markup.
    plain[0]->Word = QStringLiteral("aeim");
    plain[0]->Clue = QStringLiteral("Tom & {Jerry}");
    db.MergeClues(plain, cmaUpdateDate, false);
    // The second pass finds a clue for 1 down as well, since the merge above has just added one
    // for that word.
    other->UseCluesFromDatabase(db, true, nullptr, nullptr);
    const TClue* down = other->GetSq(1, 1)->Clue(false);
    ASSERT_TRUE(TClue::HasClue(down));
    EXPECT_TRUE(down->PlainText);
    EXPECT_EQ(down->TextClue, "Tom & {Jerry}");
}

TEST(ClueEditor, LinkingIsRefusedWhenCluesAreNumberedByPosition)
{
    auto g = MakeGrid(kSquare);
    g->ClueSettings().ClueProps.ClueNumbering = TClueNumbering::ClByPosition;
    TEditDi ed;
    Open(ed, *g, {1, 1}, true);
    ed.EditLinks();
    EXPECT_EQ(MsgBoxes().Asked().back().text, "No puede vincular pistas donde estén numeradas por posición");
    EXPECT_EQ(MsgBoxes().Asked().back().caption, "Vincular Pistas");
    // The dialog is never shown, so isVisible would be false whatever the editor did. isVisibleTo
    // asks whether the box would appear if the dialog were opened.
    EXPECT_FALSE(ed.NumberEdit->isVisibleTo(&ed));
}

TEST(ClueEditor, TagsAndThemeShowAndAreStored)
{
    auto g = MakeGrid(kSquare);
    Host host;
    TEditDi ed(nullptr, &host);
    Open(ed, *g, {1, 1}, false);
    // Added as "b" and then "a", the tags come out as "a, b": they are kept sorted both in the
    // display and in the record. No clue text is typed, so the record exists only for the tags and
    // the theme mark.
    ed.ToggleTag("b");
    ed.ToggleTag("a");
    ed.ThemeMenClick();
    EXPECT_EQ(ed.TagList->text(), "a, b");
    ed.SaveClue();
    const TClue* clue = g->GetSq(1, 1)->Clue(false);
    ASSERT_NE(clue, nullptr);
    EXPECT_EQ(clue->Tags, (QStringList{"a", "b"}));
    EXPECT_TRUE(clue->IsTheme);
}

TEST(ClueEditor, CaseCommandsAndInsertingText)
{
    auto g = MakeGrid({"ABCDEFGH"});
    TEditDi ed;
    Open(ed, *g, {1, 1}, true);
    // The tag selects the command: 0 capitalises the first letter of the text, 1 that of each
    // word, 2 and 3 turn everything into capitals or small letters, and 4 makes a title, in which
    // "of" stays small but an opening "the" does not.
    const struct {
        const char* before;
        int tag;
        const char* after;
    } cases[] = {
        {"ABC DE FGH", 0, "Abc de fgh"}, // all upper case is lowered first
        {"abc de fgh", 1, "Abc De Fgh"}, {"abc de fgh", 2, "ABC DE FGH"},
        {"Abc De Fgh", 3, "abc de fgh"}, {"the end of days", 4, "The End of Days"},
    };
    for (const auto& c : cases) {
        ed.TheLight->setText(c.before);
        ed.Capitalize1Click(ed.TheLight, c.tag);
        EXPECT_EQ(ed.TheLight->text(), c.after) << c.before;
        // The change was made in the answer box, yet it is the document of the clue text that
        // carries the modified flag.
        EXPECT_TRUE(ed.ClueText->document()->isModified());
    }
    ed.ClueText->clear();
    ed.InsertText("primera palabra  ");
    EXPECT_EQ(ed.ClueText->toPlainText(), "Primera palabra") << "capital at the start, no trailing blanks";
    // Away from the start, inserted text keeps its leading blank and its small letter. Only
    // trailing blanks are dropped.
    ed.InsertText(" más");
    EXPECT_EQ(ed.ClueText->toPlainText(), "Primera palabra más");
    ed.CapWordMenClick();
    EXPECT_EQ(ed.ClueText->toPlainText(), "Primera palabra Más");
    // The command capitalises the word at the cursor and puts the cursor back. "Primera palabra
    // más" has 7 + 1 + 7 + 1 + 3 = 19 characters, so 19 is the end of the text.
    EXPECT_EQ(ed.ClueText->textCursor().position(), 19);
}

TEST(ClueTags, TextAndAdding)
{
    EXPECT_EQ(TagsToText({}), "");
    EXPECT_EQ(TagsToText({"solo"}), "solo");
    EXPECT_EQ(TagsToText({"a", "b", "c"}), "a, b, c");
    QStringList tags{"a"};
    // The result tells whether the list grew. Duplicates and blank text are refused, and a new tag
    // is trimmed before it is stored, so " b " goes in as "b".
    EXPECT_FALSE(AddTagTo(tags, "a"));
    EXPECT_FALSE(AddTagTo(tags, "   "));
    EXPECT_TRUE(AddTagTo(tags, " b "));
    EXPECT_EQ(tags, (QStringList{"a", "b"}));

    TTagForm form;
    // The arguments are the tags of the clue, its theme mark and the tags offered in the box. The
    // calls below add a duplicate and a blank, which leave the list alone, and then a new tag,
    // which is sorted in before "x".
    form.SetTags({"x"}, true, {"x", "y"});
    auto* box = form.findChild<QComboBox*>("AddTags");
    auto* add = form.findChild<QPushButton*>("AddTag");
    EXPECT_FALSE(add->isEnabled());
    box->setEditText("x");
    form.AddTagClick();
    box->setEditText("  ");
    form.AddTagClick();
    box->setEditText("nuevo");
    EXPECT_TRUE(add->isEnabled());
    form.AddTagClick();
    EXPECT_EQ(form.Tags(), (QStringList{"nuevo", "x"}));
    EXPECT_TRUE(form.IsTheme());
}

// The tag dialog opens where typed letters go, and Enter adds the tag typed
// there; only Enter in an empty box confirms the dialog.
TEST(ClueTags, TheDialogTakesTypedTagsAndEnterAddsThem)
{
    TTagForm form;
    form.SetTags({"x"}, false, {"x", "y"});
    form.show();
    // Key events need a focus widget, and a window gets one only after it is active and the
    // pending events have been handled.
    form.activateWindow();
    QApplication::setActiveWindow(&form);
    QApplication::processEvents();
    auto* box = form.findChild<QComboBox*>("AddTags");
    ASSERT_NE(box, nullptr);
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    // An editable combo box may pass the focus to the line edit inside it, so a focused child of
    // the box counts too.
    EXPECT_TRUE(focus == box || box->isAncestorOf(focus)) << focus->objectName().toStdString();
    QTest::keyClicks(focus, QStringLiteral("tema"));
    QTest::keyClick(focus, Qt::Key_Return);
    EXPECT_TRUE(form.isVisible()) << "Enter closed the dialog";
    // Adding the tag must also empty the box, because an empty box is what lets the next Enter
    // confirm the dialog.
    EXPECT_EQ(box->currentText(), QString());
    EXPECT_EQ(form.Tags(), (QStringList{"tema", "x"}));
    // The focus widget is fetched again in case adding the tag has moved the focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), int(QDialog::Accepted));
    EXPECT_EQ(form.Tags(), (QStringList{"tema", "x"}));
}

// ---- the link dialog

namespace {

// The items of a list box, joined.
QString Items(const QListWidget* list)
{
    QStringList s;
    for (int i = 0; i < list->count(); ++i)
        s << list->item(i)->text();
    return s.join(" | ");
}

// Chooses the rows as a user does: a click on the first, Ctrl and a click on
// each further one.
void Select(QListWidget* list, const QStringList& texts)
{
    list->clearSelection();
    bool first = true;
    for (int i = 0; i < list->count(); ++i)
        if (texts.contains(list->item(i)->text())) {
            ClickRow(list, i, first ? Qt::NoModifier : Qt::ControlModifier);
            first = false;
        }
}

} // namespace

TEST(LinkWords, OneAndFiveAcrossGetTheDefaultNumberTextAndNoHint)
{
    auto g = MakeGrid(kSquare);
    g->ClueSettings().ClueProps.AText = 'A';
    g->ClueSettings().ClueProps.DText = 'D';
    TLinkWordsDi d;
    d.SetWords(*g, nullptr);
    Select(d.Words, {"abcd (1A)", "efgh (5A)"});
    d.IncludeBtnClick();
    EXPECT_EQ(Items(d.LinkWords), "efgh (5A) | abcd (1A)") << "a block arrives reversed";
    ClickRow(d.LinkWords, 1);
    // Moves the clicked row up by one, so 1 across becomes the head. The order of this list
    // decides everything derived from it: the joined answer, the format "4,4" and the number text
    // "1/5".
    d.ChangeOrder(-1);
    EXPECT_EQ(Items(d.LinkWords), "abcd (1A) | efgh (5A)");
    EXPECT_EQ(d.PreviewTxt->text(), "abcd efgh");
    EXPECT_EQ(d.FormatTxt->text(), "4,4");
    EXPECT_EQ(d.NumText->text(), "1/5");
    // True writes the chain into the grid; false, used in a later test, deletes it.
    d.SetLinks(true);
    EXPECT_TRUE(d.HasChanged);
    EXPECT_TRUE(MsgBoxes().Asked().empty()) << "no hint for the default number text";
    const TClue* head = g->GetSq(1, 1)->Clue(true);
    ASSERT_TRUE(head && head->Links);
    EXPECT_EQ(head->Links->NumberText, "1/5");
    EXPECT_TRUE(head->DefaultNumber);
    EXPECT_EQ(head->Solution, "abcd efgh");
    EXPECT_EQ(head->Links->NextPos, QPoint(1, 2));
    const TClue* tail = g->GetSq(1, 2)->Clue(true);
    ASSERT_TRUE(tail && tail->Links);
    // The tail points back at the head and has no successor. The head alone carries the answer and
    // number text checked above.
    EXPECT_EQ(tail->Links->PreviousPos, QPoint(1, 1));
    EXPECT_TRUE(tail->Links->IsLast());
    EXPECT_TRUE(g->HasChanged());
}

TEST(LinkWords, AnotherNumberTextShowsTheHintOnce)
{
    // The mask of switched-off hints outlives the dialog and the test. It is cleared here so the
    // hint can appear, and again at the end so that later tests start with their hints on.
    SetHintsOffMask(0);
    auto g = MakeGrid(kSquare);
    for (int round = 0; round < 2; ++round) {
        TLinkWordsDi d;
        d.SetWords(*g, nullptr);
        Select(d.Words, {"abcd (1A)", "ijkl (6A)"});
        d.IncludeBtnClick();
        d.NumText->setText("1 y 6");
        // Queues the answer that switches the hint off. In the second round no box may come up at
        // all, so the total remains one.
        MsgBoxes().Queue(IDHINTOFF);
        d.SetLinks(true);
        EXPECT_FALSE(g->GetSq(1, 1)->Clue(true)->DefaultNumber);
        // Frees the slots, so that the second round can link the same two words again.
        g->ClearClueLinks(g->GetSq(1, 1), true);
    }
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u) << "switched off after the first time";
    EXPECT_EQ(MsgBoxes().Asked()[0].caption, "Vincular Pistas");
    EXPECT_TRUE(MsgBoxes().Asked()[0].text.startsWith("Asegúrese de haber terminado"));
    SetHintsOffMask(0);
}

TEST(LinkWords, DeletingAChainAndLinkingASingleSlot)
{
    auto g = MakeGrid(kSquare);
    {
        TLinkWordsDi d;
        d.SetWords(*g, nullptr);
        Select(d.Words, {"abcd (1A)", "ijkl (6A)", "mnop (7A)"});
        d.IncludeBtnClick();
        d.SetLinks(true);
    }
    // Moved in reversed: 7 across heads the chain.
    ASSERT_TRUE(g->GetSq(1, 4)->HasClueLinkStart(true));
    // Opened on the chain: the second button deletes it.
    g->SetHasChanged(false);
    g->ClearSelection();
    // The dialog takes its starting chain from the selected word, so selecting 7 across opens it
    // with all three members already listed.
    g->SelectWordAt({1, 4}, true, true);
    TLinkWordsDi d;
    d.SetWords(*g, nullptr);
    EXPECT_EQ(d.Button1->text(), "Borrar enlaces");
    EXPECT_EQ(d.LinkWords->count(), 3);
    d.SetLinks(false);
    EXPECT_TRUE(d.HasChanged);
    // Rows 1, 3 and 4 are 1, 6 and 7 across. Deleting the chain keeps their clue records but takes
    // away the links and the joined answer, which would no longer fit a single slot.
    for (int y : {1, 3, 4}) {
        const TClue* c = g->GetSq(1, y)->Clue(true);
        ASSERT_NE(c, nullptr);
        EXPECT_EQ(c->Links, nullptr) << y;
        EXPECT_EQ(c->Solution, "") << y;
    }
    // One slot alone links nothing.
    g->ClearSelection();
    TLinkWordsDi single;
    single.SetWords(*g, nullptr);
    Select(single.Words, {"efgh (5A)"});
    single.IncludeBtnClick();
    EXPECT_EQ(Items(single.LinkWords), "efgh (5A)");
    single.SetLinks(true);
    EXPECT_FALSE(single.HasChanged);
    // Either outcome will do, no clue record at all or one without links; what matters is that a
    // single slot does not become a chain.
    EXPECT_TRUE(g->GetSq(1, 2)->Clue(true) == nullptr || !g->GetSq(1, 2)->Clue(true)->Links);
}

// ---- chain walks

namespace {

// Links slots into one chain in the given order.
void Chain(TGrid& g, const std::vector<std::pair<QPoint, bool>>& chain)
{
    for (size_t i = 0; i < chain.size(); ++i) {
        TClue* c = g.SqAt(chain[i].first)->GetMakeClue(chain[i].second);
        c->Links = std::make_unique<TLink>();
        if (i > 0) {
            c->Links->PreviousPos = chain[i - 1].first;
            c->Links->PreviousDirec = chain[i - 1].second;
        }
        if (i + 1 < chain.size()) {
            c->Links->NextPos = chain[i + 1].first;
            c->Links->NextDirec = chain[i + 1].second;
        }
    }
}

} // namespace

TEST(LinkChains, HeadIndexMembershipAndClearing)
{
    auto g = MakeGrid(kSquare);
    // 7 across, 2 down, 5 across.
    Chain(*g, {{{1, 4}, true}, {{2, 1}, false}, {{1, 2}, true}});
    const struct {
        QPoint pos;
        bool across;
        int index;
    } members[] = {{{1, 4}, true, 0}, {{2, 1}, false, 1}, {{1, 2}, true, 2}};
    for (const auto& m : members) {
        const TLink& link = *g->SqAt(m.pos)->Clue(m.across)->Links;
        EXPECT_EQ(LinkChainIndex(*g, link), m.index);
        bool d = !m.across;
        QPoint head;
        // The walk writes the position of the head only if it has to move. For the head itself the
        // point keeps its initial (0, 0), which is no square of the grid because squares count
        // from 1.
        FindLinkChainStart(*g, link, d, head);
        EXPECT_EQ(head, m.index == 0 ? QPoint(0, 0) : QPoint(1, 4));
        for (const auto& other : members) {
            // The head and the member being asked about are left out. From 7 across this asks for
            // 2 down and 5 across, so the search has to work across a change of direction.
            if (other.index > 0 && other.index != m.index) {
                EXPECT_TRUE(IsInLinkChain(*g, other.across, link, other.pos)) << m.index << other.index;
            }
        }
        // 1 down crosses two members of the chain but does not belong to it.
        EXPECT_FALSE(IsInLinkChain(*g, false, link, {1, 1}));
    }
    // Clearing from 2 down has to reach both the head before it and the tail after it; otherwise
    // one of them would keep a link to a slot that no longer answers it.
    g->ClearClueLinks(g->GetSq(2, 1), false); // from the middle
    for (const auto& m : members)
        EXPECT_EQ(g->SqAt(m.pos)->Clue(m.across)->Links, nullptr);
}

TEST(LinkChains, DamagedChainsEndAtOnce)
{
    auto g = MakeGrid(kSquare);
    Chain(*g, {{{1, 1}, true}, {{1, 2}, true}});
    // A loop: the head points back at the second slot.
    g->GetSq(1, 1)->Clue(true)->Links->PreviousPos = {1, 2};
    g->GetSq(1, 1)->Clue(true)->Links->PreviousDirec = true;
    const TLink& second = *g->GetSq(1, 2)->Clue(true)->Links;
    EXPECT_THROW(LinkChainIndex(*g, second), SimpleMessageException);
    // Row 3 is not in the loop, so the search cannot end by finding it and has to detect the loop
    // instead.
    EXPECT_THROW(IsInLinkChain(*g, true, second, {1, 3}), SimpleMessageException);
    // A link to a slot without a clue, and one off the grid.
    auto h = MakeGrid(kSquare);
    Chain(*h, {{{1, 1}, true}, {{1, 2}, true}});
    h->GetSq(1, 2)->Clue(true)->Links->NextPos = {1, 3};
    // The square looked for is not in the chain, so the walk goes on past 5 across and meets the
    // slot that has no clue record.
    EXPECT_THROW(IsInLinkChain(*h, true, *h->GetSq(1, 1)->Clue(true)->Links, {4, 4}), SimpleMessageException);
    // The grid is 4 by 4, so the square at 9, 9 does not exist. The walk back must check the
    // position before it reads a square there.
    h->GetSq(1, 2)->Clue(true)->Links->PreviousPos = {9, 9};
    bool d = true;
    QPoint head;
    EXPECT_THROW(FindLinkChainStart(*h, *h->GetSq(1, 2)->Clue(true)->Links, d, head), SimpleMessageException);
}

TEST(ClueEditor, WithoutTheMainWindowsWordToolsTheirButtonsAndKeysAreOff)
{
    auto g = MakeGrid(kSquare);
    Host host;
    TEditDi ed(nullptr, &host);
    Open(ed, *g, {1, 1}, true);
    // The children of a hidden dialog are never visible, so the test for hidden buttons says
    // something only while the editor is shown. The actions are checked as well, because a
    // disabled action also stops its shortcut.
    ed.show();
    for (const char* name : {"AnagBut", "PatternBut"}) {
        auto* b = ed.findChild<QToolButton*>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        EXPECT_FALSE(b->isVisible()) << name;
        EXPECT_FALSE(b->defaultAction()->isEnabled()) << name;
    }
    ed.hide();
}
