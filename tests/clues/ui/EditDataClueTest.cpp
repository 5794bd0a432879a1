/*
 * Drives the clue editor the way a user would and checks the outcome with SQL counts on the table,
 * not through the view the editor works on. The fixture stores one clue, points the model at the
 * database and installs a host whose settings map the tests can read. A test then builds a dialog
 * for a new clue (true) or for an existing row (false), fills its boxes and clicks its buttons.
 * The last argument is the model row, with -1 for none.
 */
#include "clues/ClueDatabase.h"
#include "clues/ClueTableModel.h"
#include "clues/ui/EditDataClue.h"
#include "clues/ui/QXRichEdit.h"
#include "clues/ui/RichFrame.h"
#include "tests/clues/ClueDbFixture.h"
#include "FakeClueDbHost.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>

using namespace qlx;
using namespace qlx::test;

namespace {

class EditDataClueTest : public ClueDbTest {
protected:
    void SetUp() override
    {
        // The base goes first, since the host and the model need the dir and db it sets up.
        ClueDbTest::SetUp();
        host = std::make_unique<TFakeClueDbHost>(dir);
        // Stored before the query is set, so that the model's first read already holds this clue
        // as row 0.
        Add({{"cat", "Pet", QDate(2020, 2, 3), "Zoo"}});
        model.SetDatabase(db.get());
        model.SetQuery(QStringLiteral("select * from tblClues order by id"));
    }
    void TearDown() override
    {
        // The host goes before the base tears down, so that no registered host outlives the
        // database setup it was made for.
        host.reset();
        ClueDbTest::TearDown();
    }
    static void Type(TEditDataClue& d, const QString& word, const QString& clue)
    {
        d.WordEdit->setText(word);
        d.EditFrame->ClueEdit->setPlainText(clue);
    }

    std::unique_ptr<TFakeClueDbHost> host;
    TClueTableModel model;
};

} // namespace

TEST_F(EditDataClueTest, OkNeedsAKeyAndAClue)
{
    // One dialog serves all the cases, so OK has to follow the text both ways: it is enabled by
    // "Hound" and disabled again by the last case. "--" and "¡¿!" hold no letter or digit to make
    // a key from, and a clue of spaces counts as empty.
    TEditDataClue d(nullptr, &model, db.get(), true, -1);
    struct Case {
        const char* word;
        const char* clue;
        bool ok;
    } cases[] = {
        {"--", "A clue", false}, {"dog", "", false}, {"dog", "  ", false}, {"dog", "Hound", true}, {"¡¿!", "x", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        Type(d, QString::fromUtf8(c.word), QString::fromUtf8(c.clue));
        EXPECT_EQ(d.OKBut->isEnabled(), c.ok);
    }
}

TEST_F(EditDataClueTest, NewClueAppendsRowsForOneAnswer)
{
    TEditDataClue d(nullptr, &model, db.get(), true, 0);
    EXPECT_EQ(d.WordEdit->text(), QStringLiteral("cat")); // the current row's word
    EXPECT_TRUE(d.NewClueBut->isVisibleTo(&d));
    Type(d, QStringLiteral("dog"), QStringLiteral("Hound"));
    d.NewClueBut->click();
    EXPECT_EQ(d.WordEdit->text(), QStringLiteral("dog"));
    // The first clue is stored by now and its box is empty again, while the word stays for the
    // next clue; an empty clue keeps OK disabled.
    EXPECT_FALSE(d.OKBut->isEnabled());
    d.EditFrame->ClueEdit->setPlainText(QStringLiteral("Barker"));
    d.NewClueBut->click();
    d.EditFrame->ClueEdit->setPlainText(QStringLiteral("Best friend"));
    d.OKBut->click();
    // Two clicks on the new-clue button and one on OK store Hound, Barker and Best friend, which
    // makes three rows under the key DOG.
    EXPECT_EQ(Count("EQUIV='DOG' and Word='dog'"), 3);
    EXPECT_TRUE(d.HasSaved);
    d.NewWordBut->click();
    EXPECT_TRUE(d.WordEdit->text().isEmpty());
}

TEST_F(EditDataClueTest, EditingLoadsTheRowAndClearingTheDateStoresNull)
{
    TEditDataClue d(nullptr, &model, db.get(), false, 0);
    QApplication::processEvents(); // the clue box loads after the event
    EXPECT_FALSE(d.NewClueBut->isVisibleTo(&d));
    EXPECT_EQ(d.WordEdit->text(), QStringLiteral("cat"));
    EXPECT_EQ(d.EditFrame->ClueEdit->toPlainText(), QStringLiteral("Pet"));
    EXPECT_TRUE(d.DateCheck->isChecked());
    EXPECT_EQ(d.DateEdit->date(), QDate(2020, 2, 3));
    EXPECT_EQ(d.ExplanationCombo->currentText(), QStringLiteral("Zoo"));
    // Unticking the box must remove the stored date, not just leave it unsaved, and an emptied
    // citation must become null instead of an empty string. The key is made again from the new
    // word, so Cat still gives CAT.
    d.DateCheck->setChecked(false);
    d.ExplanationCombo->setEditText(QString());
    d.WordEdit->setText(QStringLiteral("Cat"));
    d.OKBut->click();
    EXPECT_EQ(Count("Date is null and Citation is null and Word='Cat' and EQUIV='CAT'"), 1);
}

TEST_F(EditDataClueTest, DateChoiceAndCitationsAreRemembered)
{
    {
        // The inner block destroys this dialog before the second one opens, so whatever the second
        // shows has come from the host or the database.
        TEditDataClue d(nullptr, &model, db.get(), true, -1);
        EXPECT_FALSE(d.DateCheck->isChecked());
        Type(d, QStringLiteral("owl"), QStringLiteral("Hooter"));
        d.DateCheck->setChecked(true);
        d.ExplanationCombo->setEditText(QStringLiteral("New source"));
        d.OKBut->click();
    }
    EXPECT_EQ(host->ints["AddDataEditDate"], 1);
    EXPECT_EQ(Count("Word='owl' and Date is not null and Citation='New source'"), 1);
    TEditDataClue again(nullptr, &model, db.get(), true, -1);
    EXPECT_TRUE(again.DateCheck->isChecked());
    // findText gives -1 for a missing entry, so 0 or more means that the citation just saved is
    // offered again.
    EXPECT_GE(again.ExplanationCombo->findText(QStringLiteral("New source")), 0);
}

TEST_F(EditDataClueTest, CustomColumnsGetOneBoxEach)
{
    db->Con().Exec(QStringLiteral("ALTER TABLE tblClues ADD \"Fuente\" TEXT"));
    // The model has to read the table again before the dialog is built, or it would not know the
    // added column.
    model.Refresh();
    TEditDataClue d(nullptr, &model, db.get(), true, -1);
    ASSERT_EQ(d.CustomCombos.size(), 1u);
    Type(d, QStringLiteral("elk"), QStringLiteral("Deer"));
    // The spaces around the text are dropped on saving, so " Atlas " is stored as Atlas.
    d.CustomCombos[0]->setEditText(QStringLiteral(" Atlas "));
    d.OKBut->click();
    EXPECT_EQ(Count("Word='elk' and Fuente='Atlas'"), 1);
}

// The fault seen: while the editor was open another program added a clue,
// the view was read again, and OK wrote over the clue now at the editor's
// row number. The editor writes the clue it opened, wherever it now is; one
// changed or deleted meanwhile is left alone, and the editor says why.
TEST_F(EditDataClueTest, TheRecordIsSavedByIdentityOrNotAtAll)
{
    enum class Meanwhile { Added, Changed, Deleted };
    for (const Meanwhile m : {Meanwhile::Added, Meanwhile::Changed, Meanwhile::Deleted}) {
        SCOPED_TRACE(int(m));
        // Clears the fixture's clue and the rows of the previous pass, so that each pass starts
        // from cat and dog alone.
        db->Con().Exec(QStringLiteral("delete from tblClues"));
        Add({{"cat", "Pet", {}, ""}, {"dog", "Hound", {}, ""}});
        model.SetQuery(QStringLiteral("select * from tblClues order by EQUIV, id"));
        // Ordered by key, CAT is row 0 and DOG row 1, so the editor opens on dog.
        TEditDataClue d(nullptr, &model, db.get(), false, 1);
        QApplication::processEvents();
        ASSERT_EQ(d.WordEdit->text(), QStringLiteral("dog"));
        // A second connection to the same file plays the other program; its changes pass neither
        // through db nor through the model.
        TSqliteDb other(File(QStringLiteral("main")), TSqliteDb::Open::Existing);
        switch (m) {
        case Meanwhile::Added:
            // BAT sorts before CAT, so after the refresh dog moves from row 1 to row 2 and cat
            // takes row 1. Saving by row number would overwrite cat.
            other.Exec(QStringLiteral("insert into tblClues (EQUIV, Word, Clue) values ('BAT', 'bat', 'Flier')"));
            break;
        case Meanwhile::Changed:
            other.Exec(QStringLiteral("update tblClues set Clue = 'Barker' where Word = 'dog'"));
            break;
        case Meanwhile::Deleted: other.Exec(QStringLiteral("delete from tblClues where Word = 'dog'")); break;
        }
        model.Refresh(); // the manager reads its view again on return
        d.EditFrame->ClueEdit->setPlainText(QStringLiteral("Best friend"));
        MsgBoxes().Clear();
        d.OKBut->click();
        EXPECT_EQ(Count(QStringLiteral("Word = 'cat' and Clue = 'Pet'")), 1);
        if (m == Meanwhile::Added) {
            EXPECT_TRUE(d.HasSaved);
            EXPECT_EQ(Count(QStringLiteral("Word = 'bat' and Clue = 'Flier'")), 1);
            EXPECT_EQ(Count(QStringLiteral("Word = 'dog' and Clue = 'Best friend'")), 1);
            // SavedRow must point at the row where the clue is now, not at the one where the
            // editor was opened.
            EXPECT_EQ(model.Value(d.SavedRow, QStringLiteral("Word")).toString(), QStringLiteral("dog"));
        } else {
            EXPECT_FALSE(d.HasSaved);
            ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
            EXPECT_TRUE(MsgBoxes().Asked()[0].text.contains(m == Meanwhile::Changed ? QStringLiteral("cambió")
                                                                                    : QStringLiteral("eliminó")));
            EXPECT_EQ(Count(QStringLiteral("Clue = 'Best friend'")), 0);
            // After a change the other program's Barker stays; after a deletion the clue must not
            // come back.
            EXPECT_EQ(Count(QStringLiteral("Word = 'dog' and Clue = 'Barker'")), m == Meanwhile::Changed ? 1 : 0);
        }
    }
}
