/*
 * Drives the command that stores a puzzle's clues in a clue database: collecting the written
 * clues, choosing a database and options in the dialog, and the rows that end up in the table.
 * Most tests share a small grid, a pool of databases in a temporary folder, and services that
 * record settings and status texts in memory. The command blocks while its dialog is open, so a
 * test queues a zero timer first, and that timer works the dialog from inside its event loop. The
 * merge dialogs are tested on their own at the end.
 */
#include "clues/ClueDatabasePool.h"
#include "UserClicks.h"
#include "clues/ui/AddPuzCluesDi.h"
#include "clues/ui/MergeDialogs.h"
#include "grid/Grid.h"
#include "tests/clues/ui/FakeClueDbHost.h"
#include "tests/grid/GridFakes.h"

#include "TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <map>

using namespace qlx;
using namespace qlx::test;

namespace {

// The main window's pool in small: one object per file, counted borrows.
using FakePool = TFakeDbPool;

// Holds what the command needs from the main window. The service functions capture the fixture and
// read its fields when called, so a test may change newName or look at stored between steps.
struct AddCluesFixture : ::testing::Test {
    void SetUp() override
    {
        dir = TempDir();
        pool = std::make_unique<FakePool>(dir);
        services.Pool = pool.get();
        // The key is looked up with count first because operator[] would insert it. A mere read
        // must leave the map empty, since a test checks that a cancel stores nothing.
        services.ReadInt = [this](const QString& n, int def) {
            return stored.count(n) ? stored[n] : def;
        };
        services.WriteInt = [this](const QString& n, int v) {
            stored[n] = v;
        };
        services.AskNewName = [this](QWidget*) {
            return newName;
        };
        // Texts are kept in order, including the empty one that clears the line, so a test can
        // tell that it was cleared at the end.
        services.Status = [this](const QString& text) {
            statusLine << text;
        };
        grid = std::make_unique<TGrid>(3, 3, &host);
        // There are two complete across answers, CAT and DOG. The down answer in column 2 has a
        // clue too, but its middle square is empty.
        Paint(*grid, {"CAT", "#.#", "DOG"});
        grid->GetSq(1, 1)->GetMakeClue(true)->TextClue = QStringLiteral("Pet");
        grid->GetSq(1, 3)->GetMakeClue(true)->TextClue = QStringLiteral("Hound");
        grid->GetSq(2, 1)->GetMakeClue(false)->TextClue = QStringLiteral("Unfinished");
        // Painting and writing clues may mark the grid as changed; starting from false lets a test
        // see whether the command itself marks it.
        grid->SetHasChanged(false);
    }
    // The recorded message boxes are reached through a function and outlive the fixture, so they
    // are cleared here or the next test would count them.
    void TearDown() override { MsgBoxes().Clear(); }

    QString dir;
    std::unique_ptr<FakePool> pool;
    TAddPuzCluesServices services;
    std::map<QString, int> stored;
    QStringList statusLine; // every text the status line showed
    QString newName = QStringLiteral("nueva");
    // Declared before the grid, which is given its address, so that it is destroyed after the
    // grid.
    FakeGridHost host;
    std::unique_ptr<TGrid> grid;
};

} // namespace

TEST_F(AddCluesFixture, CollectsWrittenCluesOfCompleteAnswers)
{
    const auto clues = CollectPuzzleClues(*grid, true);
    ASSERT_EQ(clues.size(), 2u); // A?O has an empty square
    EXPECT_EQ(clues[0].Word, "cat");
    EXPECT_EQ(clues[0].Clue, "Pet");
    EXPECT_EQ(clues[1].Word, "dog");
    // The font table and the bold and italic switches disappear, the hex escape becomes é, and the
    // closing paragraph mark leaves no line break. One space after a control word only ends it, so
    // of the two after the bold switch one remains as text.
    EXPECT_EQ(PlainTextOfRtf("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\b Caf\\'e9\\b0  au {\\i lait}\\par}"),
              QStringLiteral("Café au lait"));
}

TEST_F(AddCluesFixture, StoredAnswersAreThePrintedWords)
{
    // The answer as printed: the word format shapes the small letters, a
    // printed answer stays as typed.
    struct Case {
        const char* format;
        const char* solution;
        const char* word;
    } cases[] = {
        {"3,5", "", "ice cream"}, {"3-5", "", "ice-cream"}, {"", "", "icecream"}, {"3,5", "Ice Cream!", "Ice Cream!"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        TGrid g(2, 8, &host);
        // Row 2 and the columns hold complete answers as well, but no clue is written for them, so
        // only the first row is collected.
        Paint(g, {"ICECREAM", "ABCDEFGH"});
        g.UpdateNumbers();
        TClue* clue = g.GetSq(1, 1)->GetMakeClue(true);
        clue->TextClue = QStringLiteral("Cold");
        clue->Format = QString::fromUtf8(c.format);
        clue->Solution = QString::fromUtf8(c.solution);
        const auto clues = CollectPuzzleClues(g, true);
        ASSERT_EQ(clues.size(), 1u);
        EXPECT_EQ(clues[0].Word, QString::fromUtf8(c.word));
    }
}

// A name that holds a path separator or a tab, or is just two dots, gets one message and leaves
// the dialog without a database. A good name creates the file, hands the database to the grid at
// once and enables OK.
TEST_F(AddCluesFixture, NewDatabaseNamesAreChecked)
{
    TAddPuzCluesDi d(nullptr, services, grid.get(), false);
    d.show();
    EXPECT_FALSE(d.OKBtn->isEnabled());
    for (const char* bad : {"../evil", "a/b", "a\\b", "x\ty", ".."}) {
        newName = QString::fromUtf8(bad);
        d.Button1Click();
        EXPECT_EQ(MsgBoxes().Asked().size(), 1u) << bad;
        MsgBoxes().Clear();
    }
    EXPECT_EQ(d.Database, nullptr);
    EXPECT_TRUE(QDir(dir).entryList(QDir::Files).isEmpty());
    newName = QStringLiteral("nueva");
    d.Button1Click();
    ASSERT_NE(d.Database, nullptr);
    EXPECT_TRUE(QFile::exists(QDir(dir).filePath(QStringLiteral("nueva.cluedatabase"))));
    EXPECT_EQ(grid->ClueSettings().Database, d.Database);
    EXPECT_TRUE(d.OKBtn->isEnabled());
    // A new database offers one field for the citation. Columns added to the table later come
    // after it.
    EXPECT_EQ(d.SetField->count(), 1);
    EXPECT_EQ(d.SetField->itemText(0), "Cita");
}

TEST_F(AddCluesFixture, OptionRules)
{
    TAddPuzCluesDi d(nullptr, services, grid.get(), false);
    d.show();
    // Replace forces the ignore-citations box on and New copy forces it off, both locking it.
    // Update date gives the box back to the user.
    d.ActionButtons[cmaReplace]->click();
    EXPECT_TRUE(d.IgnoreCites->isChecked());
    EXPECT_FALSE(d.IgnoreCites->isEnabled());
    d.ActionButtons[cmaNewCopy]->click();
    EXPECT_FALSE(d.IgnoreCites->isChecked());
    EXPECT_FALSE(d.IgnoreCites->isEnabled());
    d.ActionButtons[cmaUpdateDate]->click();
    EXPECT_TRUE(d.IgnoreCites->isEnabled());

    // Typing a citation ticks its check box by itself, and the spaces around the text are dropped
    // in the choice.
    d.CiteTxt->setText(QStringLiteral("  Book  "));
    d.CiteTxtChange();
    EXPECT_TRUE(d.SetCites->isChecked());
    EXPECT_TRUE(d.SetInPuzCheck->isVisible());
    d.UseDate->setChecked(false);
    d.UseDateClick();
    EXPECT_FALSE(d.DatePicker->isEnabled());
    const TAddPuzCluesChoice c = d.Choice();
    // An invalid date is how the choice says that no date is to be set.
    EXPECT_FALSE(c.Date.isValid());
    EXPECT_EQ(c.CitationValue, "Book");
    EXPECT_TRUE(c.SetFieldname.isEmpty());

    // The clue list: all checked at first; OK needs one checked row.
    newName = QStringLiteral("db");
    d.Button1Click();
    d.SelectCluesButClick();
    ASSERT_EQ(d.CluesList->topLevelItemCount(), 2);
    // Both rows start checked, so this button unchecks them all and OK goes off. Checking one row
    // again must turn OK on without any further call, and only that row's clue is chosen.
    d.CheckAllButClick();
    EXPECT_FALSE(d.OKBtn->isEnabled());
    d.CluesList->topLevelItem(1)->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(d.OKBtn->isEnabled());
    ASSERT_EQ(d.ChosenClues().size(), 1u);
    EXPECT_EQ(d.ChosenClues()[0].Word, "dog");
}

TEST_F(AddCluesFixture, StoresThePuzzleCluesAndKeepsTheGridsDatabase)
{
    // The grid has its own database; the clues go to another one.
    TClueDatabase* own = pool->GetDatabase(pool->FullDataFilename(QStringLiteral("own")), true, true);
    grid->ClueSettings().Database = own;
    TClueDatabase* target = pool->GetDatabase(pool->FullDataFilename(QStringLiteral("target")), true, true);
    // The added column becomes the second entry of the field list, which the timer below picks
    // with index 1.
    target->Con().Exec(QStringLiteral("ALTER TABLE tblClues ADD Source TEXT"));
    // Runs once the dialog's event loop starts. The captures by reference hold because the command
    // returns only after the dialog has closed.
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TAddPuzCluesDi*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        ClickRow(d->DataNames,
                 d->DataNames->row(d->DataNames->findItems(QStringLiteral("target"), Qt::MatchExactly).first()));
        // Picking a name switches the grid to that database while the dialog is open. After the
        // command the grid must have its own one back and not count as changed.
        EXPECT_EQ(grid->ClueSettings().Database, target);
        d->SetField->setCurrentIndex(1);
        d->CiteTxt->setText(QStringLiteral("weekly"));
        d->CiteTxtChange();
        d->ActionButtons[cmaNewCopy]->click();
        d->OKBtn->click();
    });
    EXPECT_TRUE(AddPuzzleCluesToDatabase(nullptr, services, *grid));
    EXPECT_EQ(target->ClueCount(), 2);
    EXPECT_EQ(target->Con().ScalarInt(QStringLiteral("select count(*) from tblClues where Source='weekly'")), 2);
    EXPECT_EQ(grid->ClueSettings().Database, own);
    EXPECT_FALSE(grid->HasChanged());
    EXPECT_EQ(stored[QStringLiteral("AddPuzCluesAction")], int(cmaNewCopy));
    EXPECT_EQ(target->RefCount, 0); // the dialog's borrow was given back
    // The status line says what runs and is cleared at the end.
    EXPECT_EQ(statusLine, (QStringList{QStringLiteral("Agregando pistas... "), QString()}));
}

// With no database of its own to go back to, the grid keeps the one made in the dialog, even after
// a cancel.
TEST_F(AddCluesFixture, GridWithoutDatabaseKeepsTheChosenOne)
{
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TAddPuzCluesDi*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->Button1Click();
        d->CancelBtn->click();
    });
    EXPECT_FALSE(AddPuzzleCluesToDatabase(nullptr, services, *grid));
    ASSERT_NE(grid->ClueSettings().Database, nullptr);
    EXPECT_EQ(grid->ClueSettings().Database->GetFName(), pool->FullDataFilename(newName));
    EXPECT_TRUE(stored.empty()); // nothing stored after a cancel
    EXPECT_TRUE(statusLine.isEmpty());
}

// The command tells how many clues it stored; clues the database holds
// already are not counted again.
TEST_F(AddCluesFixture, TheCountOfStoredCluesIsTold)
{
    const QStringList expected = {QStringLiteral("2 pistas agregadas a la base de datos."),
                                  QStringLiteral("Ninguna pista nueva: la base de datos ya tenía todas.")};
    for (const QString& text : expected) {
        SCOPED_TRACE(text.toStdString());
        // The box from the previous round would otherwise be counted with this one.
        MsgBoxes().Clear();
        QTimer::singleShot(0, [&] {
            auto* d = qobject_cast<TAddPuzCluesDi*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            // The first round makes the database and the grid keeps it, so in the second round the
            // dialog opens with it already chosen and the same two clues are found in it.
            if (!d->Database)
                d->Button1Click();
            d->ActionButtons[cmaUpdateDate]->click();
            d->OKBtn->click();
        });
        EXPECT_TRUE(AddPuzzleCluesToDatabase(nullptr, services, *grid));
        ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
        EXPECT_EQ(MsgBoxes().Asked()[0].text, text);
        EXPECT_EQ(MsgBoxes().Asked()[0].caption, "Base De Datos De Pista");
    }
}

TEST_F(AddCluesFixture, PuzzleWithoutCluesSaysSo)
{
    // The only across answer has an empty square, so its written clue is not collected. The
    // command then reports that there is nothing to add, returns false and still clears the status
    // line.
    TGrid empty(1, 3, &host);
    Paint(empty, {"C.T"});
    empty.GetSq(1, 1)->GetMakeClue(true)->TextClue = QStringLiteral("Pet");
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TAddPuzCluesDi*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->Button1Click();
        d->OKBtn->click();
    });
    EXPECT_FALSE(AddPuzzleCluesToDatabase(nullptr, services, empty));
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(MsgBoxes().Asked()[0].text, "No existen pistas en el rompecabezas para agregar");
    EXPECT_EQ(MsgBoxes().Asked()[0].caption, "Base De Datos De Pista");
    EXPECT_EQ(statusLine, (QStringList{QStringLiteral("Agregando pistas... "), QString()}));
}

TEST(MergeDialogs, FrmMergeOffersOtherDatabases)
{
    TfrmMerge m(
        nullptr,
        [] {
            return QStringList{"a", "Main", "b"};
        },
        QStringLiteral("main"));
    // Three names are offered but "Main" is left out: it is the open database "main", compared
    // without regard to case.
    ASSERT_EQ(m.cbbSelectGDB->count(), 2);
    EXPECT_FALSE(m.btnMerge->isEnabled());
    EXPECT_TRUE(m.chkCase->isChecked());
    m.cbbSelectGDB->setCurrentIndex(1);
    m.cbbSelectGDBSelect();
    EXPECT_TRUE(m.btnMerge->isEnabled());
}

TEST(MergeDialogs, WaitWindowButtonStopsTheMerge)
{
    const QString d = TempDir();
    TClueDatabase main(d + QStringLiteral("/main.cluedatabase"), true);
    {
        TClueDatabase guest(d + QStringLiteral("/guest.cluedatabase"), true);
        guest.Con().Exec(
            QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i < 20000) "
                           "insert into tblClues (EQUIV,Word,Clue) select 'W'||i, 'w'||i, 'clue '||i from n"));
    }
    TDataWaitDi wait(nullptr);
    // The click is only queued here and arrives when the merge lets events run; the 20000 rows
    // give it time to land midway. The merge then ends with EAbort, hides the window and leaves
    // none of the guest's clues behind.
    QTimer::singleShot(0, &wait, [&] { wait.Button1->click(); });
    EXPECT_THROW(main.MergeDatabase(d + QStringLiteral("/guest.cluedatabase"), &wait, false, false), EAbort);
    EXPECT_TRUE(wait.Aborted());
    EXPECT_FALSE(wait.isVisible());
    EXPECT_EQ(main.ClueCount(), 0);
}

TEST_F(AddCluesFixture, ClueSquareCluesAreStoredToo)
{
    // An arrow-word puzzle whose only clue is written in a clue square.
    TGrid arrow(3, 2, &host);
    // The answer runs down column 2, one letter of the literal for each row.
    for (int y = 1; y <= 3; ++y)
        arrow.PutChar(QString(QLatin1Char("CAT"[y - 1])), arrow.GetSq(2, y));
    TClueSquare* q = arrow.MakeClueSquare(arrow.GetSq(1, 1));
    q->SetClueLines({QStringLiteral("Feline")});
    // The arrow leaves the clue square to the right and turns down, so the clue at 1,1 belongs to
    // the answer that starts at 2,1.
    q->SetDirecs(DirSet{TDirecClue::RDown});
    arrow.GetNewNumbers();
    const std::vector<TPuzzleClue> clues = CollectAllPuzzleClues(arrow, false);
    ASSERT_EQ(clues.size(), 1u);
    EXPECT_TRUE(clues[0].ClueSquare);
    EXPECT_EQ(clues[0].Clue, "Feline");
    EXPECT_EQ(clues[0].Word.toUpper(), "CAT");

    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TAddPuzCluesDi*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        d->Button1Click();
        d->SetCites->setChecked(true);
        d->CiteTxt->setText(QStringLiteral("Semanal"));
        d->CiteTxtChange();
        d->SetInPuzCheck->setChecked(true);
        d->OKBtn->click();
    });
    ASSERT_TRUE(AddPuzzleCluesToDatabase(nullptr, services, arrow));
    // The grid's settings hold the database through a more general type; the cast gives access to
    // the clue lookup.
    auto* db = dynamic_cast<TClueDatabase*>(arrow.ClueSettings().Database);
    ASSERT_NE(db, nullptr);
    TClueDataList rows;
    // The stored row is found by its answer and carries both the text from the clue square and the
    // citation typed in the dialog.
    ASSERT_EQ(db->GetClues(QStringLiteral("cat"), rows, false), 1);
    EXPECT_EQ(rows[0]->Clue, "Feline");
    EXPECT_EQ(rows[0]->Citation, "Semanal");
}
