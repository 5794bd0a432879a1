// A puzzle and its clue database in the running program: the database a
// puzzle file names is attached when it opens (shared through the main
// window's pool, never created when missing) and given back when the window
// closes; "Usar pistas desde base de datos..." gives unclued answers clues
// from it.

#include "ShellFixture.h"
#include "UserClicks.h"
#include "base/Exceptions.h"
#include "base/ui/ModalDialogs.h"
#include "clues/ClueDatabase.h"
#include "clues/ui/AddPuzCluesDi.h"
#include "clues/ui/ClueDatabaseManager.h"
#include "print/ui/PrintDialogs.h"
#include "grid/Clue.h"
#include "grid/Grid.h"
#include "shell/CWWin.h"
#include "grid/ui/GridEditDialogs.h"
#include "ScriptedFileDialogs.h"
#include "shell/Main.h"
#include "tests/grid/GridFakes.h"

#include <QAction>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

// The running program with its settings; its starting puzzle is closed, so
// only the windows a test opens hold databases.
class PuzzleDatabaseTest : public StartedMainTest {
protected:
    // The base class prepares the settings before the program starts. The message record is
    // emptied so that each test counts from zero, and closing the starting puzzle leaves the
    // database pool to the windows the test itself opens.
    void SetUp() override
    {
        StartedMainTest::SetUp();
        MsgBoxes().Clear();
        dbs = Folder("dbs");
        main = Start();
        ASSERT_NE(main, nullptr);
        main->S.DatabaseDir = dbs + u'/';
        for (TCWWin* w : main->PuzzleWindows())
            delete w;
    }
    void TearDown() override
    {
        // The responder usually refers to local variables of the test body, which no longer exist
        // here, so it has to go before anything else could raise a dialog.
        SetModalResponder(nullptr);
        MsgBoxes().Clear();
        StartedMainTest::TearDown();
    }

    QString Db(const QString& name) const { return dbs + u'/' + name + QStringLiteral(".cluedatabase"); }

    // A database file with these word/clue rows (undated).
    void MakeDb(const QString& name, const std::vector<std::pair<QString, QString>>& rows)
    {
        // Opened with true because the file does not exist yet. The object is local, so it is
        // closed again before the program opens the same file through its pool. An empty row list
        // still leaves a usable, empty database.
        TClueDatabase db(Db(name), true);
        TClueDataList list;
        for (const auto& [word, clue] : rows) {
            auto r = std::make_unique<TClueData>();
            r->Word = word;
            r->Clue = clue;
            list.push_back(std::move(r));
        }
        db.MergeClues(list, cmaUpdateDate, false);
    }

    // The first row gives the width and the number of rows the height, so there must be at least
    // one row. The changed flag is cleared last, after the painting and numbering, so that the
    // window starts out as unmodified. The caller deletes it.
    TCWWin* Window(const std::vector<QString>& rows)
    {
        auto* w = new TCWWin(main, int(rows[0].size()), int(rows.size()));
        main->MdiArea()->addSubWindow(w);
        Paint(*w->TheGrid, rows);
        w->TheGrid->UpdateNumbers();
        w->TheGrid->SetCursorPos({1, 1});
        w->TheGrid->SetHasChanged(false);
        return w;
    }

    // A puzzle file of these rows naming the database (none when empty).
    QString PuzzleFile(const QString& name, const std::vector<QString>& rows, const QString& database)
    {
        // A temporary window serves only to produce the bytes. Deleting it gives its database
        // back, so afterwards the pool is as it was and just the file still names the database.
        TCWWin* w = Window(rows);
        if (!database.isEmpty())
            w->TheGrid->SetDatabase(main->FullDataFilename(database), false);
        const QString file = puzzles + u'/' + name + QStringLiteral(".qlx");
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(GridBytes(*w->TheGrid));
        f.close();
        delete w;
        return file;
    }

    // OpenFile hands the window back through its last argument, which starts as null so that a
    // puzzle that did not open shows up in the caller's assertion.
    TCWWin* OpenPuzzle(const QString& file)
    {
        TCWWin* form = nullptr;
        main->OpenFile(file, false, false, form);
        return form;
    }

    // The cast to a reference throws if some other dialog appears, so an unexpected dialog cannot
    // be answered by mistake. The function is captured by value because the responder outlives
    // this call.
    static void Answer(std::function<int(TUseDataCluesDi&)> f)
    {
        SetModalResponder([f](QDialog& d) { return f(dynamic_cast<TUseDataCluesDi&>(d)); });
    }

    QString dbs;
    TMain* main = nullptr;
};

// Three by three, with a full row of blocks between the words. Every column is cut into single
// squares, which leaves two answers: CAT starting at (1,1) and DOG starting at (1,3).
const std::vector<QString> kRows = {"CAT", "###", "DOG"};

} // namespace

// Follows the pool through its whole cycle: the first window opens the database, the second shares
// the same object, the first close leaves it open and the second empties the pool.
TEST_F(PuzzleDatabaseTest, APuzzleOpensWithTheDatabaseItNamesAndGivesItBackOnClose)
{
    MakeDb(QStringLiteral("Mis pistas"), {{"cat", "Feline"}});
    const QString file = PuzzleFile(QStringLiteral("p"), kRows, QStringLiteral("Mis pistas"));
    ASSERT_TRUE(main->Databases.empty()) << "writing the file borrowed nothing for good";

    TCWWin* a = OpenPuzzle(file);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(a->TheGrid->ClueSettings().Database, nullptr);
    // Compared by canonical path because that is the form of name the pooled object reports, with
    // links in the path resolved.
    EXPECT_EQ(a->TheGrid->ClueSettings().Database->GetFName(), QFileInfo(Db("Mis pistas")).canonicalFilePath());
    // A second puzzle naming the same file shares the open database.
    TCWWin* b = OpenPuzzle(file);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->TheGrid->ClueSettings().Database, a->TheGrid->ClueSettings().Database);
    EXPECT_EQ(main->Databases.size(), 1u);

    // Saved again, the puzzle still names it.
    const QByteArray again = GridBytes(*a->TheGrid);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(again);
    f.close();

    delete a;
    EXPECT_EQ(main->Databases.size(), 1u) << "the other puzzle still uses it";
    delete b;
    EXPECT_TRUE(main->Databases.empty());
    // The file now holds the bytes written by the open puzzle, and the pool is empty. A database
    // here can therefore only come from the name that was saved again.
    TCWWin* c = OpenPuzzle(file);
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c->TheGrid->ClueSettings().Database, nullptr);
    EXPECT_TRUE(MsgBoxes().Asked().empty());
}

// First a complete read swaps the database, then four damaged reads must leave everything as it
// was. The object, its file name and the borrow count are checked after each.
TEST_F(PuzzleDatabaseTest, ReadingIntoAnOpenPuzzleSwapsItsDatabaseAndAFailedReadKeepsIt)
{
    MakeDb(QStringLiteral("Mis pistas"), {{"cat", "Feline"}});
    MakeDb(QStringLiteral("Otra"), {{"cat", "Other"}});
    const QString mine = PuzzleFile(QStringLiteral("p"), kRows, QStringLiteral("Mis pistas"));
    TCWWin* w = OpenPuzzle(mine);
    ASSERT_NE(w, nullptr);
    QFile mineFile(mine);
    ASSERT_TRUE(mineFile.open(QIODevice::ReadOnly));
    const QByteArray mineBytes = mineFile.readAll();
    QFile other(PuzzleFile(QStringLiteral("q"), kRows, QStringLiteral("Otra")));
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    const QByteArray otherBytes = other.readAll();

    // The settings of another file read into the window: its database
    // replaces the puzzle's, which goes back to the pool.
    QBuffer in(const_cast<QByteArray*>(&otherBytes));
    in.open(QIODevice::ReadOnly);
    main->ReadFrom(in, false, false, w, false);
    ASSERT_NE(w->TheGrid->ClueSettings().Database, nullptr);
    EXPECT_EQ(w->TheGrid->ClueSettings().Database->GetFName(), QFileInfo(Db("Otra")).canonicalFilePath());
    ASSERT_EQ(main->Databases.size(), 1u);
    TClueDatabase* otra = main->Databases.begin()->second.get();
    // One window is using the database and the count is 0, so RefCount holds the borrows beyond
    // the first one.
    EXPECT_EQ(otra->RefCount, 0);

    // Damaged files naming the same or another database, through the window
    // and through the grid: the puzzle keeps its database and the pool its
    // count.
    for (int way = 0; way < 4; ++way) {
        // Ways 0 and 1 name the database the puzzle already has, 2 and 3 a different one. Even
        // ways read through the main window, odd ones straight into the grid. Way 2, for example,
        // reads the file naming the other database through the window.
        SCOPED_TRACE(way);
        const QByteArray& source = way < 2 ? otherBytes : mineBytes;
        // Just the last 40 bytes are missing, so the reading begins as for a sound file and fails
        // on the way, when there may already be something to put back.
        const QByteArray damaged = source.left(source.size() - 40);
        QBuffer bad(const_cast<QByteArray*>(&damaged));
        bad.open(QIODevice::ReadOnly);
        MsgBoxes().Queue(IDOK);
        if (way % 2 == 0)
            EXPECT_THROW(main->ReadFrom(bad, false, false, w, false), EAbort);
        else
            EXPECT_THROW(w->TheGrid->LoadFromStream(bad), EAbort);
        ASSERT_EQ(main->Databases.size(), 1u);
        // Fetched afresh in each round: the test asks that the puzzle and the pool agree on one
        // object, not that the object survived the failed read.
        otra = main->Databases.begin()->second.get();
        EXPECT_EQ(w->TheGrid->ClueSettings().Database, otra);
        EXPECT_EQ(otra->FName(), QFileInfo(Db("Otra")).canonicalFilePath());
        EXPECT_EQ(otra->RefCount, 0);
    }
    delete w;
    EXPECT_TRUE(main->Databases.empty());
}

TEST_F(PuzzleDatabaseTest, AMissingDatabaseLeavesThePuzzleWithoutOneAndIsNeverCreated)
{
    MakeDb(QStringLiteral("Gone"), {{"cat", "Feline"}});
    const QString file = PuzzleFile(QStringLiteral("p"), kRows, QStringLiteral("Gone"));
    // The database had to exist while the puzzle was written, so that the file names it. It is
    // removed only now, which leaves the name pointing at nothing.
    ASSERT_TRUE(QFile::remove(Db("Gone")));

    TCWWin* w = OpenPuzzle(file);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->TheGrid->ClueSettings().Database, nullptr);
    EXPECT_FALSE(QFile::exists(Db("Gone")));
    EXPECT_TRUE(main->Databases.empty());
    EXPECT_TRUE(MsgBoxes().Asked().empty()) << "the puzzle opens quietly";

    // A file that is no database is no database either, and stays as it was.
    {
        QFile junk(Db("Gone"));
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write("not a database at all, just text");
    }
    TCWWin* j = OpenPuzzle(file);
    ASSERT_NE(j, nullptr);
    // Either outcome is accepted: the puzzle has no database, or it has one whose first query
    // throws. What counts is that the bad file never yields clues.
    if (j->TheGrid->ClueSettings().Database) {
        // Opening is lazy: the first query tells; the file is untouched.
        std::vector<TGridClueRow> rows;
        EXPECT_ANY_THROW(j->TheGrid->ClueSettings().Database->GetClues(QStringLiteral("cat"), rows, false));
    }
    // The whole content is compared, so even a header added while opening or querying the file
    // would be noticed.
    QFile check(Db("Gone"));
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), QByteArray("not a database at all, just text"));
}

TEST_F(PuzzleDatabaseTest, UnCluedAnswersTakeCluesFromThePuzzlesDatabaseThroughTheMenu)
{
    MakeDb(QStringLiteral("Mis pistas"), {{"cat", "Feline"}, {"dog", "Canine"}});
    MakeDb(QStringLiteral("Otra"), {{"cat", "Other feline"}});
    TCWWin* w = OpenPuzzle(PuzzleFile(QStringLiteral("p"), kRows, QStringLiteral("Mis pistas")));
    ASSERT_NE(w, nullptr);
    // The grid holds its database through a more general type. The test needs the concrete one for
    // the query that returns rows with their dates.
    TClueDatabase* own = dynamic_cast<TClueDatabase*>(w->TheGrid->ClueSettings().Database);
    ASSERT_NE(own, nullptr);

    // Filled while the dialog is open and compared after the command, when the dialog may no
    // longer exist.
    QStringList listed;
    QString selected;
    Answer([&](TUseDataCluesDi& d) {
        for (int i = 0; i < d.DataNames->count(); ++i)
            listed << d.DataNames->item(i)->text();
        selected = d.DataNames->currentItem() ? d.DataNames->currentItem()->text() : QString();
        // OK is available at once because the puzzle's own database is preselected. Without a
        // selection the button stays disabled, as the dialog's own test shows.
        EXPECT_TRUE(d.OKBtn->isEnabled());
        EXPECT_FALSE(d.ClueDate->isEnabled());
        d.TagDateCheck->setChecked(true);
        EXPECT_TRUE(d.ClueDate->isEnabled());
        d.ClueDate->setDateTime(QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
        d.OKBtn->click();
        return d.result();
    });
    MsgBoxes().Queue(IDOK);
    w->MenuItem("AddDataCluesMen")->trigger();
    EXPECT_EQ(listed, (QStringList{"Mis pistas", "Otra"}));
    EXPECT_EQ(selected, "Mis pistas");
    // Squares are addressed as column, row, so (1,3) is the D of DOG. The argument true asks for
    // the across clue.
    const TClue* cat = w->TheGrid->GetSq(1, 1)->Clue(true);
    const TClue* dog = w->TheGrid->GetSq(1, 3)->Clue(true);
    ASSERT_TRUE(TClue::HasClue(cat));
    ASSERT_TRUE(TClue::HasClue(dog));
    EXPECT_EQ(cat->TextClue, "Feline");
    EXPECT_EQ(dog->TextClue, "Canine");
    EXPECT_TRUE(w->TheGrid->HasChanged());
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(MsgBoxes().Asked()[0].text, "Todas las palabras completas tienen pistas");
    // The clues used carry the day they were used.
    TClueDataList stored;
    // The pointer is good here because the window still borrows this database. The second run of
    // the command swaps it for another, and after that it must not be used.
    ASSERT_EQ(own->GetClues(QStringLiteral("cat"), stored, false), 1);
    EXPECT_EQ(stored[0]->Date, QDate(2026, 3, 1));

    // Another database chosen as the puzzle's own replaces it; clued
    // answers keep their clues.
    Answer([&](TUseDataCluesDi& d) {
        // Row 1 is the second name in the sorted list, Otra.
        ClickRow(d.DataNames, 1);
        d.SetActive->setChecked(true);
        d.OKBtn->click();
        return d.result();
    });
    MsgBoxes().Clear();
    MsgBoxes().Queue(IDOK);
    w->MenuItem("AddDataCluesMen")->trigger();
    ASSERT_NE(w->TheGrid->ClueSettings().Database, nullptr);
    EXPECT_EQ(w->TheGrid->ClueSettings().Database->GetFName(), QFileInfo(Db("Otra")).canonicalFilePath());
    // Otra also has a clue for CAT, "Other feline". The old text shows that the command passed
    // over an answer that already had one.
    EXPECT_EQ(w->TheGrid->GetSq(1, 1)->Clue(true)->TextClue, "Feline");
    EXPECT_EQ(main->Databases.size(), 1u) << "the first database went back to the pool";
}

TEST_F(PuzzleDatabaseTest, TheDialogEnablesItsDatesAsTheChecksSay)
{
    // The names go in as b, A and are listed with A first, so the row numbers follow the dialog's
    // sorting and not the order given.
    TUseDataCluesDi d(nullptr, {QStringLiteral("b"), QStringLiteral("A")});
    ASSERT_EQ(d.DataNames->count(), 2);
    EXPECT_EQ(d.DataNames->item(0)->text(), "A");
    EXPECT_FALSE(d.OKBtn->isEnabled());
    ClickRow(d.DataNames, 0);
    EXPECT_TRUE(d.OKBtn->isEnabled());
    // Not an equality, because the clock runs on between building the dialog and this line. The
    // limit computed here can only be the same or later.
    EXPECT_LE(d.LaterThanDate->dateTime(), QDateTime::currentDateTime().addMonths(-6));
    // The later-than check follows the avoid check, and its date needs both. In the last case the
    // tick is set under a disabled check, so the date is disabled as well.
    struct Case {
        bool avoid, later;
        bool laterEnabled, dateEnabled;
    };
    for (const Case c : {Case{false, false, false, false}, Case{true, false, true, false}, Case{true, true, true, true},
                         Case{false, true, false, false}}) {
        d.AvoidUsedCheck->setChecked(c.avoid);
        d.LaterThanCheck->setChecked(c.later);
        EXPECT_EQ(d.LaterThanCheck->isEnabled(), c.laterEnabled) << c.avoid << c.later;
        EXPECT_EQ(d.LaterThanDate->isEnabled(), c.dateEnabled) << c.avoid << c.later;
        const TClueDateUsageOptions o = d.DateOptions();
        EXPECT_EQ(o.AvoidUsed, c.avoid);
        // Validity follows the tick alone. In the last case the options carry a valid date
        // although AvoidUsed is false, so a reader of these options has to look at AvoidUsed
        // first.
        EXPECT_EQ(o.AvoidUsedDate.isValid(), c.later);
    }
}

namespace {

// Adds the pieces a harvest over several files needs: dated puzzle files, scripted file choices
// and a responder for the dialogs. What the responder sees goes into the fields, which a test
// reads after the harvest has returned.
class HarvestTest : public PuzzleDatabaseTest {
protected:
    void SetUp() override { PuzzleDatabaseTest::SetUp(); }

    // A puzzle file with plain clues on its across answers (row → clue),
    // last written on the given day.
    QString CluedFile(const QString& name, const std::vector<QString>& rows, const std::map<int, QString>& clues,
                      const QDate& day)
    {
        TCWWin* w = Window(rows);
        for (const auto& [row, text] : clues) {
            // The clue is created if the square has none. Column 1 is the first square of the
            // row's answer, the place where its across clue belongs.
            TClue* c = w->TheGrid->GetSq(1, row)->GetMakeClue(true);
            c->PlainText = true;
            c->TextClue = text;
        }
        const QString file = puzzles + u'/' + name + QStringLiteral(".qlx");
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(GridBytes(*w->TheGrid));
        f.close();
        // Reopened for the date alone: setFileTime needs an open file, and a date set before the
        // writing was finished could be overwritten by it. ReadWrite keeps the content. Noon keeps
        // the day clear of small time shifts at midnight.
        EXPECT_TRUE(f.open(QIODevice::ReadWrite));
        f.setFileTime(QDateTime(day, QTime(12, 0)), QFileDevice::FileModificationTime);
        f.close();
        delete w;
        return file;
    }

    // The harvest dialog picks the database, keeps each file's date and
    // accepts; the closing report is confirmed.
    void AnswerHarvest(const QString& database)
    {
        // One responder serves both dialogs of a harvest, told apart by type: first the choice of
        // database, then the progress window with its closing report. Any other dialog fails the
        // test.
        SetModalResponder([this, database](QDialog& dialog) {
            if (auto* d = dynamic_cast<TAddPuzCluesDi*>(&dialog)) {
                d->FormShow();
                // isHidden tells whether the control itself was hidden, while isVisible would also
                // be false as long as the dialog around it is not on the screen.
                fileDateShown = !d->FileDateBox->isHidden() && d->FileDateBox->isChecked();
                listButtonShown = !d->SelectCluesBut->isHidden();
                if (!database.isEmpty())
                    d->SelectDatabase(database);
                d->UseDate->setChecked(true);
                // Accepts only if the dialog would let a user do so. With no database selected the
                // button is disabled and the harvest is cancelled instead.
                return d->OKBtn->isEnabled() ? int(QDialog::Accepted) : int(QDialog::Rejected);
            }
            auto* progress = dynamic_cast<TAbortPrintDi*>(&dialog);
            EXPECT_NE(progress, nullptr);
            if (progress) {
                // Read before the click, since the button ends the dialog and the report goes with
                // it.
                report = progress->NameTxt->text();
                progress->CancelBut->click();
            }
            return dialog.result();
        });
    }

    ScriptedFileDialogs chosen;
    // The starting values are the opposite of what the harvest test expects, so a responder that
    // never ran cannot pass for a right answer.
    bool fileDateShown = false, listButtonShown = true;
    QString report;
};

} // namespace

// Feline comes from a and b and is stored once with b's later date. Canine comes from a and c,
// both of the older day. The unfinished CA. adds nothing, which makes two clues from three files.
TEST_F(HarvestTest, ManyFilesGoIntoOneDatabaseOneRowPerClueWithTheLatestFileDate)
{
    const QDate older(2025, 1, 10), newer(2025, 6, 20);
    chosen.ChooseFiles({
        CluedFile("a", kRows, {{1, "Feline"}, {3, "Canine"}}, older),
        CluedFile("b", kRows, {{1, "Feline"}}, newer),
        // An answer with an empty square gives nothing.
        CluedFile("c", {"CA.", "###", "DOG"}, {{1, "Unfinished"}, {3, "Canine"}}, older),
    });
    AnswerHarvest(QStringLiteral("Cosecha"));
    EXPECT_TRUE(main->ProcessFilesForClues(nullptr, nullptr));
    ASSERT_EQ(chosen.openAsked.size(), 1);
    EXPECT_TRUE(chosen.openAsked[0].multiSelect);
    EXPECT_TRUE(fileDateShown);
    EXPECT_FALSE(listButtonShown);
    EXPECT_EQ(report, "Terminado - archivos contenían 2 pistas.");
    // The harvest must leave the main window usable, with its hidden mode off and its input
    // enabled.
    EXPECT_FALSE(main->MakeHiddenMDI);
    EXPECT_TRUE(main->isEnabled());
    EXPECT_TRUE(main->Databases.empty()) << "the harvest gave its database back";

    TClueDatabase db(Db("Cosecha"), false);
    EXPECT_EQ(db.ClueCount(), 2);
    TClueDataList rows;
    ASSERT_EQ(db.GetClues(QStringLiteral("cat"), rows, false), 1);
    EXPECT_EQ(rows[0]->Clue, "Feline");
    EXPECT_EQ(rows[0]->Date, newer);
    ASSERT_EQ(db.GetClues(QStringLiteral("dog"), rows, false), 1);
    EXPECT_EQ(rows[0]->Date, older);
    // The letters in front of the empty square must not have been stored as a shorter word either.
    EXPECT_EQ(db.GetClues(QStringLiteral("ca"), rows, false), 0);
}

TEST_F(HarvestTest, NothingToAddCancelledAndUnreadableFiles)
{
    // Files without clues: the message, and nothing merged.
    chosen.ChooseFiles({CluedFile("bare", kRows, {}, QDate(2025, 1, 1))});
    MakeDb(QStringLiteral("Given"), {});
    // The test takes a borrow of its own and keeps it through all three harvests. Each must return
    // what it took, so the count is back at 0 every time, until the last line gives this borrow up
    // and the pool empties.
    TClueDatabase* given = main->GetDatabase(Db("Given"), true, false);
    ASSERT_NE(given, nullptr);
    AnswerHarvest(QString()); // the database given is preselected
    MsgBoxes().Queue(IDOK);
    EXPECT_FALSE(main->ProcessFilesForClues(given, nullptr));
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(MsgBoxes().Asked()[0].text, "No existen pistas en el rompecabezas para agregar");
    EXPECT_EQ(given->ClueCount(), 0);
    EXPECT_EQ(given->RefCount, 0) << "only the caller's borrow is left";

    // No files chosen: no dialog at all.
    SetModalResponder([](QDialog&) -> int {
        ADD_FAILURE() << "no dialog expected";
        return QDialog::Rejected;
    });
    // The earlier file choice has been used up, so this time the file dialog yields nothing and
    // the harvest returns false before showing a dialog.
    EXPECT_FALSE(main->ProcessFilesForClues(given, nullptr));

    // A file that cannot be read ends the harvest; the window is itself again.
    chosen.ChooseFiles({puzzles + QStringLiteral("/missing.qlx")});
    AnswerHarvest(QString());
    // The exception must reach the caller, but only after the window state and the database borrow
    // have been restored, which the next lines check.
    EXPECT_ANY_THROW(main->ProcessFilesForClues(given, nullptr));
    EXPECT_FALSE(main->MakeHiddenMDI);
    EXPECT_TRUE(main->isEnabled());
    EXPECT_EQ(given->RefCount, 0);
    main->FreeDatabase(given);
    EXPECT_TRUE(main->Databases.empty());
}

TEST_F(PuzzleDatabaseTest, TheManagerOpensOnThePuzzlesDatabaseAndItsDeletionReachesThePuzzle)
{
    MakeDb(QStringLiteral("Mis pistas"), {{"cat", "Feline"}, {"dog", "Canine"}});
    MakeDb(QStringLiteral("Otra"), {{"elk", "Deer"}});
    TCWWin* w = Window(kRows);
    // Set directly on the grid, without a puzzle file, and through the pool. The manager can then
    // be checked to work on the very same object.
    w->TheGrid->SetDatabase(main->FullDataFilename(QStringLiteral("Mis pistas")), false);
    QAction* item = w->MenuItem("Browseclues1");
    ASSERT_NE(item, nullptr);
    item->trigger();
    // A guarded pointer, because the manager deletes itself after closing. It turns null at that
    // moment, which the end of the test relies on.
    QPointer<TClueDatabaseManager> manager = TClueDatabaseManager::Instance();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->cbbSelectDB->currentText(), "Mis pistas");
    EXPECT_EQ(manager->CountLabel->text(), "Total de pistas: 2");
    EXPECT_EQ(manager->ClueDatabase(), w->TheGrid->ClueSettings().Database) << "one object from the pool";
    QStringList listed;
    for (int i = 0; i < manager->cbbSelectDB->count(); ++i)
        listed << manager->cbbSelectDB->itemText(i);
    EXPECT_EQ(listed, (QStringList{"Mis pistas", "Otra"}));

    // Moved to the trash: the puzzle that named it keeps no database.
    MsgBoxes().Queue(IDYES);
    // Two answers are queued in advance, since the deletion runs straight through and cannot wait
    // for the test to reply.
    MsgBoxes().Queue(IDYES);
    manager->DelDataMenClick();
    EXPECT_FALSE(QFileInfo::exists(Db("Mis pistas")));
    // The window is still open and had borrowed the object, so the deletion has to clear the
    // grid's pointer as well as remove the file.
    EXPECT_EQ(w->TheGrid->ClueSettings().Database, nullptr);
    manager->close();
    // No event loop runs here, so a deletion put off until later would stay pending. Sending these
    // events by hand carries it out before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(manager.isNull());
    EXPECT_TRUE(main->Databases.empty());
}
