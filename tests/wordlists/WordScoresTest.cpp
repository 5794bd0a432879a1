// The scores of a puzzle's words in the open lists: the editor's three edit
// modes, the words it changes and leaves, the list's spelling written back
// into the puzzle, and bulk rescoring.

#include "tests/wordlists/ListHelpers.h"
#include "TestSupport.h"

#include "base/WordFormats.h"
#include "wordlists/WordScores.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace qlx;
using qlx::test::FileBytes;
using qlx::test::MakeList;
using qlx::test::MsgBoxes;
using qlx::test::TempFile;

namespace {

// A puzzle that records what the dialogs do to it.
struct FakePuzzle : IScorePuzzle {
    QStringList Words;
    std::vector<std::vector<const void*>> Selections;
    std::vector<std::tuple<const void*, QString, QString>> Answered;
    QStringList Answers(bool unformatted) const override
    {
        QStringList out;
        // Takes each word by value, since remove edits the string in place and would otherwise
        // spoil Words for the next call.
        for (QString w : Words)
            out << (unformatted ? w.remove(u' ').toUpper() : w);
        return out;
    }
    QString LastFillList() const override { return {}; }
    QString DefaultList() const override { return QStringLiteral("Uno"); }
    void SelectSlots(const std::vector<const void*>& s) override { Selections.push_back(s); }
    void SetAnswer(const void* slot, const QString& a, const QString& f) override { Answered.emplace_back(slot, a, f); }
};

// Three lists that overlap in part: CASA is in a and b with different scores, PERRO in a and c,
// and the rest in one list each. The edit object keeps plain pointers to the lists and the puzzle,
// which are declared before it and so are destroyed after it.
struct ScoresFixture : ::testing::Test {
    std::unique_ptr<TWordList> a, b, c;
    FakePuzzle puzzle;
    TWordScoresEdit edit;
    int slotA = 0, slotB = 0;

    void SetUp() override
    {
        a = MakeList(TempFile("a.lst"), kCharsetUTF8, {{"CASA", 40}, {"PERRO", 50}, {"Nueva York", 30}});
        b = MakeList(TempFile("b.lst"), kCharsetUTF8, {{"CASA", 50}, {"GATO", 60}});
        c = MakeList(TempFile("c.lst"), kCharsetUTF8, {{"PERRO", 40}, {"SOL", 10}});
        edit.Puzzle = &puzzle;
        edit.WordListInfo = {{"Uno", a.get(), -1, {}}, {"Dos", b.get(), -1, {}}, {"Tres", c.get(), -1, {}}};
        // The addresses of slotA and slotB serve as slot identities. The scores start at -1, the
        // value for a word that is not in the list, until ChooseList fills them in.
        edit.Rows.Rows = {{"CASA", -1, {}, &slotA}, {"PERRO", -1, {}, &slotB}};
        edit.ChooseList(0);
    }
    int Score(TWordList& l, const char* w) { return l.GetWordScore(QString::fromUtf8(w)); }
};

} // namespace

TEST_F(ScoresFixture, ChoosingAListShowsEveryRowsScoreThere)
{
    EXPECT_EQ(edit.Rows.Rows[0].Score, 40);
    EXPECT_EQ(edit.Rows.Rows[1].Score, 50);
    edit.ChooseList(1);
    EXPECT_EQ(edit.Rows.Rows[0].Score, 50);
    EXPECT_EQ(edit.Rows.Rows[1].Score, -1);
}

// The edited word goes to 70 in the lists the mode selects. A list without the word must not gain
// it: CASA stays at -1 in c even when all lists with the word are changed. Comparing the bytes
// also catches a needless rewrite that ends with equal scores.
TEST_F(ScoresFixture, EachModeRescoresItsListsAndLeavesTheOthersByteIdentical)
{
    struct Case {
        TScoreEditMode mode;
        const char* word;
        int row;
        std::vector<int> after; // the word's score in a, b, c afterwards
        std::vector<bool> untouched; // which files keep every byte
    };
    const std::vector<Case> cases = {
        {EditSelectedList, "CASA", 0, {70, 50, -1}, {false, true, true}},
        {EditAllListsWithWord, "CASA", 0, {70, 70, -1}, {false, false, true}},
        // PERRO is 50 in the chosen list and 40 in c: only the 50 follows.
        {EditAllWithSameScore, "PERRO", 1, {70, -1, 40}, {false, true, true}},
    };
    for (const Case& k : cases) {
        // The fixture is built anew for each case, since the case before has changed the files and
        // the scores on show.
        SetUp();
        edit.Mode = k.mode;
        std::vector<QByteArray> before{FileBytes(a->FileName), FileBytes(b->FileName), FileBytes(c->FileName)};
        edit.Rows.Rows[size_t(k.row)].Score = 70; // as the view stores it
        // The row already holds 70 at this point, so the old score is passed as text, and
        // EditAllWithSameScore needs it to tell which lists follow.
        EXPECT_TRUE(edit.EditScore(k.row, 70, QString::number(Score(*a, k.word))));
        const std::vector<TWordList*> lists{a.get(), b.get(), c.get()};
        for (size_t i = 0; i < 3; ++i) {
            EXPECT_EQ(Score(*lists[i], k.word), k.after[i]) << k.mode << " list " << i;
            if (k.untouched[i]) {
                EXPECT_EQ(FileBytes(lists[i]->FileName), before[i]) << k.mode << " list " << i;
            }
        }
        EXPECT_EQ(edit.Rows.Rows[size_t(k.row)].Score, 70);
        EXPECT_TRUE(MsgBoxes().Asked().empty());
    }
}

TEST_F(ScoresFixture, EditingAnotherRowThanTheShownOneLeavesTheShownWord)
{
    edit.Mode = EditAllListsWithWord;
    edit.ShowWord(QStringLiteral("CASA")); // clicked CASA, then moved by keys
    edit.Rows.Rows[1].Score = 20;
    // The edit must go by the row number and not by the word shown last. In this mode the old
    // score plays no part: PERRO becomes 20 both in a, where it was 50, and in c, where it was 40.
    EXPECT_TRUE(edit.EditScore(1, 20, QStringLiteral("50")));
    EXPECT_EQ(Score(*a, "CASA"), 40);
    EXPECT_EQ(Score(*b, "CASA"), 50);
    EXPECT_EQ(Score(*a, "PERRO"), 20);
    EXPECT_EQ(Score(*c, "PERRO"), 20);
}

TEST_F(ScoresFixture, AWordGoneFromTheListIsReportedAndTheRowShowsTheList)
{
    // Another window removed PERRO after the scores were shown.
    a->WriteWords({{"CASA", 40}});
    MsgBoxes().Queue(IDOK);
    edit.Rows.Rows[1].Score = 90;
    EXPECT_FALSE(edit.EditScore(1, 90, QStringLiteral("50")));
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_TRUE(MsgBoxes().Asked()[0].text.contains(QStringLiteral("PERRO")));
    // The row gives up the typed 90 and shows -1, so the view does not claim a score the list does
    // not hold.
    EXPECT_EQ(edit.Rows.Rows[1].Score, -1);
}

TEST_F(ScoresFixture, ADeclinedReadOnlyListStoresNothing)
{
    QFile::setPermissions(a->FileName, QFileDevice::ReadOwner | QFileDevice::ReadUser);
    const QByteArray before = FileBytes(a->FileName);
    MsgBoxes().Queue(IDCANCEL);
    edit.Rows.Rows[0].Score = 5;
    EXPECT_FALSE(edit.EditScore(0, 5, QStringLiteral("40")));
    EXPECT_EQ(FileBytes(a->FileName), before);
    // The row held the typed 5 before the call, so a refused edit must put back the 40 that is
    // still in the file.
    EXPECT_EQ(edit.Rows.Rows[0].Score, 40);
    QFile::setPermissions(a->FileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST_F(ScoresFixture, TheListsSpellingBecomesTheRowAndTheSlotsAnswer)
{
    int slot = 0;
    edit.Rows.Rows.push_back({"NUEVAYORK", -1, {}, &slot});
    // Chosen again because the new row was added after SetUp had filled the scores.
    edit.ChooseList(0);
    // The letters "NUEVAYORK" find the entry "Nueva York" with 30. Its spelling replaces the row's
    // word and goes to the puzzle for that slot, together with the format "5,4" that gives the
    // length of each part.
    edit.SetAllForms(2);
    EXPECT_EQ(edit.Rows.Rows[2].Word, QStringLiteral("Nueva York"));
    EXPECT_EQ(edit.Rows.Rows[2].Score, 30);
    EXPECT_EQ(edit.WordListInfo[0].Score, 30);
    ASSERT_EQ(puzzle.Answered.size(), 1u);
    EXPECT_EQ(std::get<0>(puzzle.Answered[0]), &slot);
    EXPECT_EQ(std::get<1>(puzzle.Answered[0]), QStringLiteral("Nueva York"));
    EXPECT_EQ(std::get<2>(puzzle.Answered[0]), GetWordFormat(QStringLiteral("Nueva York")));
    EXPECT_EQ(GetWordFormat(QStringLiteral("Nueva York")), QStringLiteral("5,4"));
}

TEST_F(ScoresFixture, BulkSetToTwentyAddsNothing)
{
    TPuzWdScChange ch;
    ch.ToBut = true;
    ch.SetTo = 20;
    puzzle.Words = {"LUNA", "CASA", "GATO"};
    // The words come from the puzzle and return sorted, not in the order of its answers.
    const QStringList words = PuzWdScoreWords({}, &puzzle, false);
    EXPECT_EQ(words, (QStringList{"CASA", "GATO", "LUNA"}));
    // Without AddBut a word is changed only where it already exists: GATO gets 20 in b but stays
    // missing from a, and LUNA is added to neither.
    ApplyPuzWdScores(words, {a.get(), b.get()}, ch, QStringLiteral("prueba"));
    EXPECT_EQ(Score(*a, "CASA"), 20);
    EXPECT_EQ(Score(*a, "GATO"), -1);
    EXPECT_EQ(Score(*b, "CASA"), 20);
    EXPECT_EQ(Score(*b, "GATO"), 20);
    EXPECT_EQ(Score(*b, "LUNA"), -1);
    EXPECT_EQ(a->NumWords, 3u);
}

TEST_F(ScoresFixture, BulkChangeByAddsMissingWordsWhenAsked)
{
    TPuzWdScChange ch;
    ch.ChangeBy = -5;
    ch.AddBut = true;
    ch.AddSc = 33;
    // The typed "per-ro" is brought to the form PERRO and goes from 40 to 35. LUNA is new to the
    // list and enters with AddSc as it stands, 33, without the change of -5. SOL was not named and
    // keeps its 10.
    ApplyPuzWdScores(PuzWdScoreWords({"per-ro", "luna"}, nullptr, true), {c.get()}, ch, QStringLiteral("prueba"));
    EXPECT_EQ(Score(*c, "PERRO"), 35);
    EXPECT_EQ(Score(*c, "LUNA"), 33);
    EXPECT_EQ(Score(*c, "SOL"), 10);
}
