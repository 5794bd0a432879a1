/*
 * Checks the list that shows the stored clues of an answer, and the commands that sort, limit, add
 * and delete them. A test puts rows into the database, sets options on the fake host or the frame,
 * and calls LookupWord; it then reads the result back through the frame's query and current row.
 * Options have to be set before the lookup that should use them. Commands that open a dialog are
 * answered by a responder, which must be installed before the command runs, since the call returns
 * only when the dialog is done. The responder and the list order are shared by the whole program.
 */
#include "clues/ClueDatabase.h"
#include "clues/ClueTableModel.h"
#include "clues/ui/ClueDbDialogs.h"
#include "clues/ui/ClueGridFrame.h"
#include "clues/ui/EditDataClue.h"
#include "clues/ui/QXRichEdit.h"
#include "clues/ui/RichFrame.h"
#include "base/ui/ModalDialogs.h"
#include "tests/clues/ClueDbFixture.h"
#include "FakeClueDbHost.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>

using namespace qlx;
using namespace qlx::test;

namespace {

// Sets up in the order of dependence, the database, then the host, then the frame, and takes them
// down in reverse, so the frame goes while the host and the database still exist. The responder is
// removed first so that it cannot answer a dialog of the next test. The frame is shown because
// some tests ask whether its grid is visible.
class ClueGridTest : public ClueDbTest {
protected:
    void SetUp() override
    {
        ClueDbTest::SetUp();
        host = std::make_unique<TFakeClueDbHost>(dir);
        frame = std::make_unique<TClueGridFrame>();
        frame->resize(400, 300);
        frame->show();
    }
    void TearDown() override
    {
        SetModalResponder(nullptr);
        frame.reset();
        host.reset();
        ClueDbTest::TearDown();
    }
    // Three clues of NOR, 2020, 2021 and 2022, and one of CAT.
    void AddNor()
    {
        // The rows go in out of date order, so a list that merely kept the order of insertion
        // would fail the sorting checks.
        Add({{"nor", "Second nor clue", QDate(2021, 1, 1)},
             {"nor", "First nor clue", QDate(2020, 1, 1)},
             {"nor", "Third nor clue", QDate(2022, 1, 1), "Cita N"},
             {"cat", "Pet"}});
    }
    QString Shown(int row) const { return frame->Query->Value(row, QStringLiteral("Clue")).toString(); }
    QString Current() const { return Shown(frame->CurrentRow()); }
    QStringList AllShown() const
    {
        QStringList l;
        for (int r = 0; r < frame->Query->rowCount(); ++r)
            l << Shown(r);
        return l;
    }

    std::unique_ptr<TFakeClueDbHost> host;
    std::unique_ptr<TClueGridFrame> frame;
};

} // namespace

TEST_F(ClueGridTest, ProposedRowFollowsTheRuleAndTheOrder)
{
    AddNor();
    // The two settings are independent: the order decides which clue is in row 0, the rule which
    // row becomes current. With the recent ones first and the oldest proposed, the list starts at
    // the 2022 clue but the cursor stands on the 2020 one.
    struct Case {
        TDefaultDatClue rule;
        bool recentFirst;
        const char* first;
        const char* proposed;
    } cases[] = {
        {TDefaultDatClue::DcNewest, true, "Third nor clue", "Third nor clue"},
        {TDefaultDatClue::DcOldest, true, "Third nor clue", "First nor clue"},
        {TDefaultDatClue::DcNewest, false, "First nor clue", "Third nor clue"},
        {TDefaultDatClue::DcOldest, false, "First nor clue", "First nor clue"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.rule) << c.recentFirst);
        host->rule = c.rule;
        SetClueListOrder({c.recentFirst, false});
        frame->LookupWord(QStringLiteral(" Nor "), db.get());
        EXPECT_EQ(frame->Count, 3);
        // The blanks around the answer are trimmed but its case is kept, although the clues are
        // stored under "nor".
        EXPECT_EQ(frame->LastWord, QStringLiteral("Nor"));
        EXPECT_EQ(Shown(0), QString::fromUtf8(c.first));
        EXPECT_EQ(Current(), QString::fromUtf8(c.proposed));
    }
}

TEST_F(ClueGridTest, RandomRuleKeepsItsDrawForTheSameAnswer)
{
    std::vector<test::TClueRow> rows;
    // With forty clues, an even draw would hit the same one twice by chance only once in forty
    // times, so an equal result means that the draw was remembered.
    for (int i = 0; i < 40; ++i)
        rows.push_back({"nor", QStringLiteral("clue %1").arg(i)});
    rows.push_back({"cat", "Pet"});
    Add(rows);
    host->rule = TDefaultDatClue::DcRandom;
    frame->LookupWord(QStringLiteral("nor"), db.get());
    const QString drawn = Current();
    frame->LookupWord(QStringLiteral("nor"), db.get());
    EXPECT_EQ(Current(), drawn);
    frame->LookupWord(QStringLiteral("cat"), db.get());
    EXPECT_EQ(Current(), QStringLiteral("Pet"));
    // After another answer the same answer is drawn anew: some draw differs.
    bool differs = false;
    // Looking up "cat" in between makes the frame forget its draw. One new draw may still repeat
    // the old one, so up to twenty are made, stopping at the first that differs.
    for (int i = 0; i < 20 && !differs; ++i) {
        frame->LookupWord(QStringLiteral("nor"), db.get());
        differs = Current() != drawn;
        frame->LookupWord(QStringLiteral("cat"), db.get());
    }
    EXPECT_TRUE(differs);
}

TEST_F(ClueGridTest, LengthLimitHidesLongerStoredClues)
{
    Add({{"nor", "Exactly twenty chars"},
         {"nor", "Twenty-one characters"},
         {"nor", "<i>Short</i> in tags!!"},
         {"nor", "It's 'quoted' order by x"}});
    // The limit is inclusive and counts the stored text, tags included. The four clues have 20,
    // 21, 22 and 24 characters; the third shows only 15 but is hidden because its tags take
    // another 7. Zero means no limit.
    frame->MaxClueLength = 20;
    frame->LookupWord(QStringLiteral("nor"), db.get());
    EXPECT_EQ(AllShown(), QStringList{"Exactly twenty chars"});
    frame->MaxClueLength = 0;
    frame->LookupWord(QStringLiteral("nor"), db.get());
    EXPECT_EQ(frame->Count, 4);
}

TEST_F(ClueGridTest, HeaderClicksSortAndReverse)
{
    AddNor();
    SetClueListOrder({false, false});
    host->options.ExtraColumns = QStringList{"Fecha", "Cita"};
    frame->LookupWord(QStringLiteral("nor"), db.get());
    auto* header = frame->DBGrid->horizontalHeader();
    const int date = frame->Query->FieldIndex(QStringLiteral("Date"));
    const int clue = frame->Query->FieldIndex(QStringLiteral("Clue"));
    EXPECT_EQ(header->visualIndex(clue), 0);
    EXPECT_EQ(header->visualIndex(date), 1);
    emit header->sectionClicked(date);
    EXPECT_EQ(AllShown(), (QStringList{"First nor clue", "Second nor clue", "Third nor clue"}));
    // The signal expects a logical column, so the one displayed second is translated first. It is
    // the date column again, and a repeated click reverses the order.
    emit header->sectionClicked(frame->DBGrid->horizontalHeader()->logicalIndex(1));
    EXPECT_EQ(AllShown(), (QStringList{"Third nor clue", "Second nor clue", "First nor clue"}));
    EXPECT_TRUE(frame->LastReversed);
    // A click on another column starts upwards again, even though the last sort was reversed. By
    // text the three clues happen to fall in the same order as by date.
    emit header->sectionClicked(clue);
    EXPECT_EQ(AllShown(), (QStringList{"First nor clue", "Second nor clue", "Third nor clue"}));
    emit header->sectionClicked(clue);
    EXPECT_EQ(AllShown(), (QStringList{"Third nor clue", "Second nor clue", "First nor clue"}));
}

TEST_F(ClueGridTest, ClueSortFoldsAccentedLetters)
{
    Add({{"nor", "élan"}, {"nor", "Ñu"}, {"nor", "Élan"}, {"nor", "abc"}});
    frame->LookupWord(QStringLiteral("nor"), db.get(), 0, false);
    // Sorted by code points, the list would be abc, Élan, Ñu, élan. Folding places é and É with e,
    // before n.
    EXPECT_EQ(AllShown(), (QStringList{"abc", "élan", "Élan", "Ñu"}));
}

TEST_F(ClueGridTest, MissingExtraColumnsAndEmptyAnswers)
{
    AddNor();
    host->options.ExtraColumns = QStringList{"Gone", "Cita"};
    frame->LookupWord(QStringLiteral("nor"), db.get());
    int visible = 0;
    for (int c = 0; c < frame->Query->columnCount(); ++c)
        visible += frame->DBGrid->isColumnHidden(c) ? 0 : 1;
    // The name "Gone" matches no column and is skipped, leaving the clue and "Cita".
    EXPECT_EQ(visible, 2);
    EXPECT_TRUE(frame->DBGrid->isVisible());
    frame->LookupWord(QStringLiteral("zzz"), db.get());
    EXPECT_EQ(frame->Count, 0);
    EXPECT_FALSE(frame->DBGrid->isVisible());
}

TEST_F(ClueGridTest, TipsShowWordClueCitationAndDate)
{
    Add({{"nor", "A clue that runs on for rather more than fifty characters in all", QDate(2022, 3, 4), "Src"}});
    frame->LookupWord(QStringLiteral("nor"), db.get());
    const QString tip = frame->TipText(0);
    TClueData d;
    d.Date = QDate(2022, 3, 4);
    // The clue is wrapped between words: its first line has 46 characters, and "characters" would
    // have made it 57. The date text comes from DisplayDate, so the test does not fix a date
    // format. A row past the end gives an empty tip.
    EXPECT_EQ(tip,
              QStringLiteral("<b>nor</b>: A clue that runs on for rather more than fifty\r\ncharacters in all\r[Src] ")
                  + d.DisplayDate());
    EXPECT_TRUE(frame->TipText(5).isEmpty());
}

TEST_F(ClueGridTest, DeleteKeyAndMenuCommandsChangeTheDatabase)
{
    AddNor();
    int updates = 0;
    frame->OnUpdateEdited = [&] {
        ++updates;
    };
    frame->LookupWord(QStringLiteral("nor"), db.get());
    // The key deletes the current row, so the test first makes sure which clue that is.
    ASSERT_EQ(Current(), QStringLiteral("First nor clue"));
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(frame->DBGrid, &del);
    EXPECT_EQ(Count("Clue='First nor clue'"), 0);
    EXPECT_EQ(frame->Count, 2);
    EXPECT_EQ(updates, 1);

    // Adding through the record editor: the word box starts with the answer.
    SetModalResponder([](QDialog& d) {
        // Casting to a reference throws if another kind of dialog opens, so the wrong dialog
        // cannot pass unnoticed.
        auto& e = dynamic_cast<TEditDataClue&>(d);
        EXPECT_EQ(e.WordEdit->text(), QStringLiteral("nor"));
        e.EditFrame->ClueEdit->setPlainText(QStringLiteral("Fourth nor clue"));
        e.OKBut->click();
        return d.result();
    });
    frame->AddNewClueClick();
    EXPECT_EQ(Count("EQUIV='NOR'"), 3);
    EXPECT_EQ(updates, 2);

    // The clue-square limit from the menu.
    SetModalResponder([](QDialog& d) {
        auto& m = dynamic_cast<TClueSqMaxClueLengthDi&>(d);
        // The length box is enabled only by its check box, so that is ticked before the value is
        // set.
        EXPECT_FALSE(m.MaxLen->isEnabled());
        m.useMax->setChecked(true);
        m.MaxLen->setValue(14);
        m.OKBut->click();
        return d.result();
    });
    frame->MaxLengthClick();
    EXPECT_EQ(host->maxLength, 14);
    // "Third nor clue" has exactly 14 characters, while the second and fourth clues have 15. The
    // list is looked up again at once, without another call from the test.
    EXPECT_EQ(AllShown(), QStringList{"Third nor clue"});
}

TEST_F(ClueGridTest, ColumnsDialogStoresTheChosenColumns)
{
    // The column is added before the lookup, so the query and the dialog both find it. It becomes
    // the third entry, after the columns the table already had.
    db->Con().Exec(QStringLiteral("ALTER TABLE tblClues ADD \"Fuente\" TEXT"));
    AddNor();
    frame->LookupWord(QStringLiteral("nor"), db.get());
    SetModalResponder([](QDialog& d) {
        auto& c = dynamic_cast<TSelectColumnsDi&>(d);
        EXPECT_EQ(c.Columns->count(), 3);
        EXPECT_EQ(c.Columns->item(0)->checkState(), Qt::Checked); // Fecha, the default
        c.Columns->item(0)->setCheckState(Qt::Unchecked);
        c.Columns->item(2)->setCheckState(Qt::Checked);
        c.OKBut->click();
        return d.result();
    });
    frame->ColumnsClick();
    // The options keep the name shown to the user, while the query knows the date column as "Date"
    // and not as "Fecha". Unticking one and ticking the other must reach the grid at once.
    EXPECT_EQ(host->options.ExtraColumns, QStringList{"Fuente"});
    EXPECT_FALSE(frame->DBGrid->isColumnHidden(frame->Query->FieldIndex(QStringLiteral("Fuente"))));
    EXPECT_TRUE(frame->DBGrid->isColumnHidden(frame->Query->FieldIndex(QStringLiteral("Date"))));
}
