/*
 * Drives the clue database window the way a user would, and checks both what it shows and what
 * ends up in the SQLite file. The fixture fills a database, closes its own handle and opens the
 * window on the same file, so the checks read through the window's connection. File dialogs, modal
 * dialogs and message boxes are answered by responders, which a test must set or queue before the
 * click that raises them. The tests on four rows cover the menus and cell edits; those on 1200
 * rows cover filters, counts and harvests while the view still has rows unread.
 */
#include "clues/ClueDatabase.h"
#include "UserClicks.h"
#include "clues/ClueData.h"
#include "clues/ClueMaintenance.h"
#include "clues/ClueTableModel.h"
#include "clues/ui/ClueDatabaseManager.h"
#include "clues/ui/ClueDbDialogs.h"
#include "clues/ui/ClueFileDialogs.h"
#include "clues/ui/MergeDialogs.h"
#include "base/Exceptions.h"
#include "base/OSProcs.h"
#include "base/ui/FileDialogs.h"
#include "base/ui/ModalDialogs.h"
#include "tests/clues/ClueDbFixture.h"
#include "FakeClueDbHost.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QPointer>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>
#include <thread>
#include <tuple>

#include <sqlite3.h>

using namespace qlx;
using namespace qlx::test;

namespace {

// Answers the file dialogs of one test.
class TFileAnswers : public IFileDialogResponder {
public:
    std::optional<TOpenDialogResult> Open(QWidget*, const TOpenDialogRequest&) override
    {
        // An empty path plays the part of a cancelled dialog, so a test that sets nothing picks no
        // file.
        if (open.isEmpty())
            return std::nullopt;
        TOpenDialogResult r;
        r.files = {open};
        return r;
    }
    std::optional<QString> Save(QWidget*, const TSaveDialogRequest&) override
    {
        return save.isEmpty() ? std::nullopt : std::optional<QString>(save);
    }
    std::optional<TTemplateDialogResult> Template(QWidget*, const TTemplateDialogRequest&) override
    {
        return std::nullopt;
    }
    // These two hold an optional rather than a plain string, so a test can tell an empty answer
    // from no answer at all.
    std::optional<QString> InputBox(QWidget*, const TInputBoxRequest&) override { return input; }
    std::optional<QString> Folder(QWidget*, const TFolderDialogRequest&) override { return folder; }
    QString open, save;
    std::optional<QString> input, folder;
};

// Owns the window, the host and the file answers of one test. The rows in SetUp are chosen for the
// filters: two answers start with "ab", two rows share "xyz", two dates fall in 2023, and one row
// has no date.
class ManagerTest : public ClueDbTest {
protected:
    void SetUp() override
    {
        ClueDbTest::SetUp();
        Add({{"abc", "Sr. Smith", QDate(2023, 1, 1), "Press"},
             {"abd", "Srs meeting", QDate(2023, 7, 4), "Press"},
             {"xyz", "Last one", QDate(2024, 2, 1), "Book"},
             {"xyz", "Other", {}, "Book"}});
        OpenManager();
    }
    // The window on the fixture's database "main", as the puzzle opens it.
    void OpenManager()
    {
        // The fixture's own handle is let go first, so that the window works on the file without a
        // second connection from the test. The file responder is in place before the window
        // exists, and the earlier one is kept for TearDown.
        db.reset();
        host = std::make_unique<TFakeClueDbHost>(dir);
        previousFiles = SetFileDialogResponder(&files);
        manager = new TClueDatabaseManager(nullptr);
        manager->FillDatabaseCombo();
        manager->SetGridDatabase(File("main"));
        manager->show();
    }
    void TearDown() override
    {
        // The window goes while its host and file answers still exist. Only then is the earlier
        // file responder put back, as the one installed is a member that ends with the fixture.
        // The pointer is a QPointer, so a window already gone reads as null, and deleting null
        // does nothing.
        SetModalResponder(nullptr);
        MsgBoxes().Clear();
        delete manager.data();
        SetFileDialogResponder(previousFiles);
        host.reset();
        ClueDbTest::TearDown();
    }
    // Dereferences the window's current database, so it must not be called, nor Rows, once a test
    // has left the window without one. After a switch to another database it follows the window:
    // the same call then counts in the new file.
    TClueDatabase& Db() { return *manager->ClueDatabase(); }
    int Rows(const QString& where = QString())
    {
        // The condition is pasted into the SQL as it stands, so it must be a literal of the test
        // with its quotes already right.
        return int(Db().Con().ScalarInt(QStringLiteral("select count(*) from tblClues")
                                        + (where.isEmpty() ? QString() : QStringLiteral(" where ") + where)));
    }
    // "Combinar" with the named database chosen in the merge dialog.
    void MergeFrom(const QString& name)
    {
        // The name is captured by copy because the responder stays installed after this method
        // returns, until another replaces it or TearDown removes it. The handlers run in the order
        // a user would cause them: drop the list down, choose, merge. A dialog of another type is
        // left as it is and hands back the result it already has.
        SetModalResponder([name](QDialog& d) {
            if (auto* m = dynamic_cast<TfrmMerge*>(&d)) {
                m->cbbSelectGDBDropDown();
                m->cbbSelectGDB->setCurrentIndex(m->cbbSelectGDB->findText(name));
                m->cbbSelectGDBSelect();
                m->btnMerge->click();
            }
            return d.result();
        });
        manager->MergeMenClick();
    }
    void Filter(const char* column, TDataFilterType type, const char* value)
    {
        // The column is looked up by the text shown in the list, such as "Pista", not by its SQL
        // name. findText gives -1 for a text that isn't listed, which leaves the combo with
        // nothing selected. Field, type and value are set before the button is clicked, so the
        // filter runs once with the three together.
        manager->FilterField->setCurrentIndex(manager->FilterField->findText(QString::fromUtf8(column)));
        manager->SetFilterType(type);
        manager->FilterEdit->setText(QString::fromUtf8(value));
        manager->FilterButClick();
    }

    std::unique_ptr<TFakeClueDbHost> host;
    QPointer<TClueDatabaseManager> manager;
    TFileAnswers files;
    IFileDialogResponder* previousFiles = nullptr;
};

} // namespace

TEST_F(ManagerTest, OpensTheGridsDatabaseAndCounts)
{
    EXPECT_EQ(manager->cbbSelectDB->currentText(), QStringLiteral("main"));
    EXPECT_TRUE(manager->DBGrid->isVisible());
    // The label has two wordings: "Total de pistas" for the unfiltered view and "Pistas
    // coincidentes" once a filter is on. Checking the whole text therefore also checks which state
    // the window believes it is in.
    EXPECT_EQ(manager->CountLabel->text(), QStringLiteral("Total de pistas: 4"));
    EXPECT_TRUE(manager->DBGrid->isColumnHidden(0));
    EXPECT_TRUE(manager->DBGrid->isColumnHidden(1));
    EXPECT_EQ(manager->Model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Pista"));

    // The answer box matches from the start of the word, so "ab" finds abc and abd. In "a?c" the
    // question mark stands for one letter, which leaves abc alone.
    manager->WordEdit->setText(QStringLiteral("ab"));
    manager->DoUpdateFilter();
    EXPECT_EQ(manager->CountLabel->text(), QStringLiteral("Pistas coincidentes: 2"));
    manager->WordEdit->setText(QStringLiteral("a?c"));
    manager->DoUpdateFilter();
    EXPECT_EQ(manager->Model()->rowCount(), 1);
    // The pattern is cleared so that the date filter is counted by itself. A bare year is accepted
    // as an exact date value and matches the two rows of 2023.
    manager->WordEdit->clear();
    Filter("Fecha", dfExact, "2023");
    EXPECT_EQ(manager->CountLabel->text(), QStringLiteral("Pistas coincidentes: 2"));
    Filter("", dfExact, "x");
    EXPECT_EQ(MsgBoxes().Asked().back().text, QStringLiteral("¡Seleccione un campo para filtrar!"));
}

TEST_F(ManagerTest, DownOnTheLastRowAppendsARowStoredOnceItHasAWord)
{
    manager->Model()->FetchAll();
    const int last = manager->Model()->rowCount() - 1;
    ClickIndex(manager->DBGrid, manager->Model()->index(last, 3));
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QApplication::sendEvent(manager->DBGrid, &down);
    // With four rows, last is 3 and the view now has 5, while the table still has 4: the blank row
    // lives in the model alone until it has a word.
    ASSERT_EQ(manager->Model()->rowCount(), last + 2);
    EXPECT_EQ(Rows(), 4);
    QApplication::sendEvent(manager->DBGrid, &down); // no second blank row
    EXPECT_EQ(manager->Model()->rowCount(), last + 2);
    // A word without a single letter is refused, and the row stays blank. "owl" is accepted and
    // stored under the key OWL, and the clue set afterwards goes to that same stored row.
    EXPECT_FALSE(manager->Model()->setData(manager->Model()->index(last + 1, 2), QStringLiteral("?!")));
    ASSERT_TRUE(manager->Model()->setData(manager->Model()->index(last + 1, 2), QStringLiteral("owl")));
    ASSERT_TRUE(manager->Model()->setData(manager->Model()->index(last + 1, 3), QStringLiteral("Hooter")));
    EXPECT_EQ(Rows("EQUIV='OWL' and Clue='Hooter'"), 1);
    // The label catches up through the event loop, so pending events have to run before it reads
    // 5.
    QApplication::processEvents();
    EXPECT_EQ(manager->CountLabel->text(), QStringLiteral("Total de pistas: 5"));
}

TEST_F(ManagerTest, AMissingDatabaseHidesTheView)
{
    // A name with no file behind it: the manager gives its database back
    // to the pool and is left without one.
    manager->cbbSelectDB->setEditable(true);
    // setEditText has an effect only on an editable combo, which is why the combo is made editable
    // first. That is how a name that isn't in the list gets to the select handler.
    manager->cbbSelectDB->setEditText(QStringLiteral("gone"));
    manager->cbbSelectDBSelect();
    EXPECT_EQ(manager->ClueDatabase(), nullptr);
    EXPECT_FALSE(manager->DBGrid->isVisible());
    EXPECT_FALSE(manager->AddBut->isEnabled());
    ASSERT_FALSE(MsgBoxes().Asked().empty());
    EXPECT_TRUE(MsgBoxes().Asked().back().text.startsWith(QStringLiteral("No se pudo abrir la base de datos\n\n")));
}

TEST_F(ManagerTest, ADatabaseFromElsewhereThatWouldHangItIsRefusedWithItsReason)
{
    // Its clue table an endless recursive view: counting it never ends.
    const QString file = File(QStringLiteral("vista"));
    {
        // The file is made with plain SQLite calls so that the table name can belong to a view.
        // The view has the column names of a real clue table, so looking at the columns alone
        // would not tell the two apart. The handle is closed before the window tries the file.
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(file.toUtf8().constData(), &raw), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(raw,
                               "create view tblClues(id,EQUIV,Word,Clue,Date,Citation) as with recursive r(n) as "
                               "(select 1 union all select n+1 from r) select n,'SOL','sol','x',null,null from r",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(raw);
    }
    manager->cbbSelectDB->setEditable(true);
    manager->cbbSelectDB->setEditText(QStringLiteral("vista"));
    manager->cbbSelectDBSelect();
    EXPECT_EQ(manager->ClueDatabase(), nullptr);
    EXPECT_FALSE(manager->DBGrid->isVisible());
    ASSERT_FALSE(MsgBoxes().Asked().empty());
    // The message has to name the view as the reason. Any other ending, such as a count started
    // and then given up, would give a different text.
    EXPECT_EQ(MsgBoxes().Asked().back().text,
              QStringLiteral("No se pudo abrir la base de datos\n\n\"vista.cluedatabase\" no es una base de datos de "
                             "pistas de este programa: tiene la vista \"tblClues\", y este programa no crea vistas."));
}

TEST_F(ManagerTest, MatchingDeleteRemovesTheRowsShownEvenForMultipleEntries)
{
    // Without a column, the duplicate filter goes by answer: the two xyz rows are shown, and the
    // delete must take both of them and nothing else.
    Filter("", dfDuplicated, "");
    EXPECT_EQ(manager->NumCluesShown, 2);
    MsgBoxes().Queue(IDYES);
    manager->DeleteMatchingCluesMenClick();
    EXPECT_EQ(Rows(), 2);
    EXPECT_EQ(Rows("EQUIV='XYZ'"), 0);
    // A value with quotes and "order by" is a value, nothing more.
    Filter("Pista", dfContains, "' order by id; --");
    EXPECT_EQ(manager->NumCluesShown, 0);
    // The dot belongs to the word looked for: "Sr." finds "Sr. Smith" but not "Srs meeting".
    // Deleting the match takes the two remaining rows down to one.
    Filter("Pista", dfContainsWord, "Sr.");
    EXPECT_EQ(manager->NumCluesShown, 1);
    MsgBoxes().Queue(IDYES);
    manager->DeleteMatchingCluesMenClick();
    EXPECT_EQ(Rows(), 1);
    EXPECT_EQ(Rows("Clue='Srs meeting'"), 1);
}

TEST_F(ManagerTest, SortingByHeaderAppliesToTheFilteredView)
{
    // The four rows have a citation, so nothing is shown. The field is then set back to the first
    // entry and the value cleared, and the pattern "*" keeps a filter on that lets the rows
    // through, so the clicks below sort a filtered view.
    Filter("Cita", dfNotSet, "");
    EXPECT_EQ(manager->NumCluesShown, 0);
    manager->FilterField->setCurrentIndex(0);
    manager->FilterEdit->clear();
    manager->WordEdit->setText(QStringLiteral("*"));
    manager->DoUpdateFilter();
    const int clue = manager->Model()->FieldIndex(QStringLiteral("Clue"));
    // The header's signal is emitted directly, as a click on the section would do. The first click
    // sorts upwards and puts "Last one" on top; the second turns the order round and puts "Srs
    // meeting" there.
    emit manager->DBGrid->horizontalHeader()->sectionClicked(clue);
    EXPECT_EQ(manager->Model()->Value(0, QStringLiteral("Clue")).toString(), QStringLiteral("Last one"));
    emit manager->DBGrid->horizontalHeader()->sectionClicked(clue);
    EXPECT_EQ(manager->Model()->Value(0, QStringLiteral("Clue")).toString(), QStringLiteral("Srs meeting"));
}

TEST_F(ManagerTest, ColumnsAreAddedAndRemovedWithOddNames)
{
    // The name has a quote and a whole SQL statement in it. It has to come back unchanged as a
    // column name, and the four rows counted at the end show that the statement was never run.
    const QString odd = QStringLiteral("x\"); DROP TABLE tblClues;--");
    SetModalResponder([&](QDialog& d) {
        auto& c = dynamic_cast<TAddDeleteColumnDi&>(d);
        c.cbbSelectColumn->setEditText(odd);
        c.OKBut->click();
        return d.result();
    });
    manager->AddColMenClick();
    EXPECT_EQ(Db().CustomFieldNames(), QStringList{odd});
    // Six columns of the clue table (id, key, word, clue, date, citation) and the new one.
    EXPECT_EQ(manager->Model()->columnCount(), 7);
    // The delete goes through the same dialog class, so the responder above answers it with the
    // same name. The queued yes is for the question that follows.
    MsgBoxes().Queue(IDYES);
    manager->DelColMenClick();
    EXPECT_TRUE(Db().CustomFieldNames().isEmpty());
    EXPECT_EQ(Rows(), 4);
}

TEST_F(ManagerTest, NewDatabaseNamesStayInTheFolder)
{
    // The first name would lead out of the database folder and must leave no file there. The
    // second is plain and must be created and become the window's database, with the third mapping
    // choice stored as eqNone.
    for (const char* name : {"../outside", "nueva"}) {
        SetModalResponder([&](QDialog& d) {
            auto& n = dynamic_cast<TNewDatabaseDi&>(d);
            n.Edit1->setText(QString::fromUtf8(name));
            n.EquivMapping[2]->setChecked(true);
            n.OKBut->click();
            return d.result();
        });
        manager->btnNewClick();
    }
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/../outside.cluedatabase")));
    EXPECT_TRUE(QFileInfo::exists(File("nueva")));
    EXPECT_EQ(manager->cbbSelectDB->currentText(), QStringLiteral("nueva"));
    EXPECT_EQ(Db().Indexing(), eqNone);
    // Again: refused.
    manager->btnNewClick();
    EXPECT_EQ(MsgBoxes().Asked().back().text, QStringLiteral("¡La base de datos ya existe!"));
}

TEST_F(ManagerTest, CleanUpAndIndexingFromTheMenu)
{
    // This repeats the answer and clue of a row already stored but has no citation, so the two are
    // similar rather than identical. The table goes to 5 rows, and the clean-up must bring it back
    // to 4.
    Db().Con().Exec(QStringLiteral("insert into tblClues (EQUIV, Word, Clue) values ('XYZ','xyz','Other')"));
    SetModalResponder([](QDialog& d) {
        auto& c = dynamic_cast<TDataCleanupDi&>(d);
        EXPECT_FALSE(c.PreferUpper->isEnabled());
        c.DelSimilarCheck->setChecked(true);
        c.OKBut->click();
        return d.result();
    });
    manager->OptimizeMenClick();
    EXPECT_EQ(Rows(), 4);
    SetModalResponder([](QDialog& d) {
        auto& c = dynamic_cast<TDataEquivDi&>(d);
        c.EquivMapping[2]->setChecked(true);
        c.OKBut->click();
        return d.result();
    });
    manager->IndexingMenClick();
    // With eqNone the key is the word as written, so XYZ becomes xyz in both rows left for that
    // answer. The stored keys have to be rewritten along with the mode, or lookups under the new
    // mode would miss the old rows.
    EXPECT_EQ(Db().Indexing(), eqNone);
    EXPECT_EQ(Rows("EQUIV='xyz'"), 2);
}

TEST_F(ManagerTest, ExportThenImportThroughTheDialogs)
{
    files.save = dir + QStringLiteral("/out.txt");
    SetModalResponder([](QDialog& d) {
        if (auto* e = dynamic_cast<TExportCSVDi*>(&d)) {
            EXPECT_EQ(e->Columns(), (QStringList{"Palabra", "Pista", "Fecha", "Cita"}));
            e->OKBut->click();
        }
        return d.result();
    });
    manager->ExportMenClick();
    ASSERT_TRUE(QFileInfo::exists(files.save));

    files.open = files.save;
    SetModalResponder([](QDialog& d) {
        if (auto* i = dynamic_cast<TImportCSVDi*>(&d)) {
            // The import dialog is accepted with its own guesses, which are checked first: the
            // separator found from the text, the name taken from out.txt, and four rows with no
            // header or blank line counted among them.
            EXPECT_TRUE(i->Separators[2]->isChecked()); // guessed: tabs
            EXPECT_EQ(i->NewName->text(), QStringLiteral("out"));
            EXPECT_EQ(i->Grid->rowCount(), 4);
            i->OKBut->click();
        }
        return d.result();
    });
    manager->OpenConvertClick();
    EXPECT_EQ(manager->cbbSelectDB->currentText(), QStringLiteral("out"));
    // Counts in "out", which is now the window's database. The row checked next shows that date
    // and citation came through the text file in their own columns.
    EXPECT_EQ(Rows(), 4);
    EXPECT_EQ(Rows("Date='2023-07-04' and Citation='Press'"), 1);
}

TEST_F(ManagerTest, MergeHarvestAndFolders)
{
    {
        // The block closes this database before the merge opens it. One of its two rows equals a
        // stored one in word, clue, date and citation, so the merge adds only the other and 4 rows
        // become 5.
        TClueDatabase other(File("other"), true);
        Add(other, {{"new", "Brand new"}, {"abc", "Sr. Smith", QDate(2023, 1, 1), "Press"}});
    }
    MergeFrom(QStringLiteral("other"));
    EXPECT_EQ(Rows(), 5);

    manager->AddFromFilesMenClick();
    EXPECT_EQ(host->harvests, 1);

    QStringList opened;
    // The opener is a global hook and the lambda refers to a local list, so the earlier one is put
    // back straight after the click. Returning true reports the folder as opened.
    const UrlOpener previous = SetUrlOpener([&](const QUrl& u) {
        opened << u.toLocalFile();
        return true;
    });
    manager->BrowseMenClick();
    SetUrlOpener(previous);
    ASSERT_EQ(opened.size(), 1);
    // Compared as files, not as text, so a different spelling of the same folder still counts as
    // equal.
    EXPECT_EQ(QFileInfo(opened[0]), QFileInfo(dir));

    // The reset entry is offered only while the folder in use differs from the default. The menu's
    // state is worked out in pmMenuPopup, so that has to be called again after the reset before
    // the entry is looked at.
    host->defaultDir = dir + QStringLiteral("/other/");
    manager->pmMenuPopup();
    EXPECT_TRUE(manager->ResetFolderMen->isVisible());
    manager->ResetFolderMenClick();
    EXPECT_EQ(host->dbDir, host->defaultDir);
    manager->pmMenuPopup();
    EXPECT_FALSE(manager->ResetFolderMen->isVisible());
}

TEST_F(ManagerTest, DeletingTheDatabaseTellsThePuzzles)
{
    // Answers are taken in the order they were queued, so these two must match the order of the
    // questions.
    MsgBoxes().Queue(IDYES); // the question of the manager
    MsgBoxes().Queue(IDYES); // the trash's own question
    manager->DelDataMenClick();
    EXPECT_EQ(manager->ClueDatabase(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(File("main")));
    EXPECT_EQ(host->changes, 1);
    EXPECT_TRUE(manager->cbbSelectDB->currentText().isEmpty());
}

TEST_F(ManagerTest, ColumnsAMergeAddsAreShownAndFiltered)
{
    {
        TClueDatabase other(File("other"), true);
        AddCustomColumn(other, QStringLiteral("Tema"));
        other.Con().Exec(
            QStringLiteral("insert into tblClues (EQUIV,Word,Clue,\"Tema\") values ('SUN','sun','Star','Cielo')"));
    }
    // The question about the extra column comes up during the merge, so its answer has to be
    // waiting beforehand.
    MsgBoxes().Queue(IDYES); // add the merged database's column
    MergeFrom(QStringLiteral("other"));
    EXPECT_EQ(Rows(), 5);
    // The new column must reach the filter's list without the window being reopened. The filter on
    // it then finds the one merged row, as the four older rows have no value there.
    EXPECT_GE(manager->FilterField->findText(QStringLiteral("Tema")), 0);
    Filter("Tema", dfExact, "Cielo");
    EXPECT_EQ(manager->CountLabel->text(), QStringLiteral("Pistas coincidentes: 1"));
}

namespace {

// A database larger than the rows a view reads at once, so that every view
// below keeps a statement open with rows still unread.
class LargeManagerTest : public ManagerTest {
protected:
    static constexpr int kRows = 1200;
    static_assert(kRows > 4 * TClueTableModel::kBatch);
    void SetUp() override
    {
        // Calls the base fixture's SetUp and not ManagerTest's, which would add its four rows and
        // open the window before the large table is filled.
        ClueDbTest::SetUp();
        TSqliteDb& c = db->Con();
        TSqliteTransaction tr(c);
        for (int i = 0; i < kRows; ++i) {
            // Each of the 300 words comes four times, 300 rows apart. Rows 1, 301, 601 and 901 are
            // pal1, with the citations Fuente 1, 0, 6 and 5. As 300 divides by 5, the four either
            // have a citation each or have none, and the counts by duplicate citation rest on
            // that.
            const QString word = QStringLiteral("pal%1").arg(i % 300);
            c.Exec(QStringLiteral("insert into tblClues (EQUIV,Word,Clue,Date,Citation) values (?,?,?,?,?)"),
                   {db->IndexKeyStr(word), word, Clue(i),
                    i % 2 == 0 ? QVariant(QDate(2020, 1, 1).addDays(i)) : QVariant(),
                    i % 5 == 0 ? QVariant() : QVariant(QStringLiteral("Fuente %1").arg(i % 7))});
        }
        tr.Commit();
        OpenManager();
    }
    static QString Clue(int i)
    {
        // One clue in three is an "Estrella sol", which makes 400, and the other 800 are "Luna".
        // The words día and número bring in letters outside ASCII.
        return i % 3 == 0 ? QStringLiteral("Estrella sol del día %1").arg(i) : QStringLiteral("Luna número %1").arg(i);
    }
};

} // namespace

TEST_F(LargeManagerTest, EveryFilterKindWorksTwiceInARowAndAfterASort)
{
    ASSERT_TRUE(manager->Model()->canFetchMore(QModelIndex()));
    // Works out the expected number from the same rules that made the rows, so the cases stay
    // right if kRows changes.
    const auto count = [](const std::function<bool(int)>& shown) {
        int n = 0;
        for (int i = 0; i < kRows; ++i)
            n += shown(i) ? 1 : 0;
        return n;
    };
    // This is day 152 from the first of January 2020, an even number, so a row with exactly this
    // date exists. It is counted in both date cases, 77 up to it and 524 from it on, because both
    // filters include the day named.
    const QDate june(2020, 6, 1);
    struct Case {
        const char* column;
        TDataFilterType type;
        const char* value;
        int expected;
    } cases[] = {
        {"Pista", dfExact, "Luna número 1", 1},
        {"Pista", dfContains, "sol", count([](int i) { return i % 3 == 0; })},
        {"Pista", dfContainsWord, "SOL", count([](int i) { return i % 3 == 0; })},
        {"Pista", dfStarts, "Luna", count([](int i) { return i % 3 != 0; })},
        {"Cita", dfNotSet, "", count([](int i) { return i % 5 == 0; })},
        {"Pista", dfNotEqual, "Luna número 1", kRows - 1},
        {"Fecha", dfLessThan, "2020-06-01",
         count([&](int i) { return i % 2 == 0 && QDate(2020, 1, 1).addDays(i) <= june; })},
        {"Fecha", dfGreaterThan, "2020-06-01",
         count([&](int i) { return i % 2 == 0 && QDate(2020, 1, 1).addDays(i) >= june; })},
        {"Pista", dfRegEx, "^luna n.mero \\d*7$", count([](int i) { return i % 3 != 0 && i % 10 == 7; })},
        {"Pista", dfRegEx, "^luna", count([](int i) { return i % 3 != 0; })},
        {"", dfDuplicated, "", kRows},
        // An answer's four rows share the citation only where it is unset.
        {"Cita", dfDuplicated, "", count([](int i) { return i % 5 == 0; })},
    };
    const int clueColumn = manager->Model()->FieldIndex(QStringLiteral("Clue"));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << " " << int(c.type) << " " << c.value);
        const QString label = QStringLiteral("Pistas coincidentes: %1").arg(c.expected);
        // The second use starts while the first one's statement still has rows unread, wherever
        // there are more matches than a batch.
        for (int use = 0; use < 2; ++use) {
            Filter(c.column, c.type, c.value);
            EXPECT_EQ(manager->CountLabel->text(), label);
        }
        emit manager->DBGrid->horizontalHeader()->sectionClicked(clueColumn);
        EXPECT_EQ(manager->CountLabel->text(), label);
        // The label comes from a separate count. Reading the view to its end checks that the rows
        // really there agree with it.
        manager->Model()->FetchAll();
        EXPECT_EQ(manager->Model()->rowCount(), c.expected);
        // The text after the check is built only when the check fails, so back() is not called on
        // an empty list.
        EXPECT_TRUE(MsgBoxes().Asked().empty()) << MsgBoxes().Asked().back().text.toStdString();
        MsgBoxes().Clear();
        // The next kind starts from a view with unread rows.
        manager->FilterField->setCurrentIndex(0);
        manager->FilterEdit->clear();
        manager->DoUpdateFilter();
        ASSERT_TRUE(manager->Model()->canFetchMore(QModelIndex()));
    }
}

TEST_F(LargeManagerTest, FewAndManyMatchesShowTheRowsInTheViewsOrder)
{
    struct Case {
        const char* column;
        TDataFilterType type;
        const char* value;
        bool few; // read as stored, then sorted
    } cases[] = {
        {"Pista", dfContainsWord, "estrella", true},
        {"Pista", dfStarts, "Luna", true},
        {"Cita", dfDuplicated, "", true},
        {"Pista", dfNotEqual, "Luna número 1", false},
        {"", dfDuplicated, "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.column << " " << int(c.type) << " " << c.value);
        Filter(c.column, c.type, c.value);
        TClueTableModel& m = *manager->Model();
        // In SQLite a leading plus keeps a column from being served by an index, so the rows are
        // sorted after they are found. The marked cases match 400, 800 and 240 rows; the other two
        // match 1199 and 1200, nearly the whole table, and are expected without the plus.
        EXPECT_EQ(m.SQL().contains(QStringLiteral("+EQUIV")), c.few) << m.SQL().toStdString();
        m.FetchAll();
        EXPECT_EQ(manager->CountLabel->text(), QStringLiteral("Pistas coincidentes: %1").arg(m.rowCount()));
        ASSERT_GT(m.rowCount(), 0);
        // The order of every view: answer key, answer, date, id.
        const auto key = [&m](int row) {
            // A row without a date gives an invalid QDate, whose day number is the lowest there
            // is, so it sorts first, as null does in SQLite. The id comes last and is unique,
            // which is why the check below can ask for strictly rising keys.
            return std::make_tuple(m.Value(row, QStringLiteral("EQUIV")).toString(),
                                   m.Value(row, QStringLiteral("Word")).toString(),
                                   m.Value(row, QStringLiteral("Date")).toDate().toJulianDay(), m.RowId(row));
        };
        for (int r = 1; r < m.rowCount(); ++r)
            ASSERT_LT(key(r - 1), key(r)) << r;
    }
}

TEST_F(LargeManagerTest, TheWindowHandlesEventsWhileAFilterCounts)
{
    // An event posted before the filter is handled while its rows are
    // counted, not after; a filter asked for meanwhile follows the first.
    bool handled = false, deferred = false;
    // The timer can fire only if events are handled inside the Filter call below. Its own call to
    // DoUpdateFilter then comes in the middle of a running filter and must start the timer instead
    // of a second count.
    QTimer::singleShot(0, manager, [&] {
        handled = true;
        manager->DoUpdateFilter();
        deferred = manager->FilterTimer->isActive();
    });
    Filter("Pista", dfContains, "sol");
    EXPECT_TRUE(handled);
    EXPECT_TRUE(deferred);
    const QString label = QStringLiteral("Pistas coincidentes: %1").arg(kRows / 3);
    EXPECT_EQ(manager->CountLabel->text(), label);
    // The wait cursor has to be gone once the filter is done, even though another request came in
    // meanwhile.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Lets the postponed filter run. It asks for the same thing, so the label must end up with the
    // same 400.
    qlx::test::PumpPatiently([&] { return !manager->FilterTimer->isActive(); });
    EXPECT_FALSE(manager->FilterTimer->isActive());
    EXPECT_EQ(manager->CountLabel->text(), label);
    EXPECT_TRUE(MsgBoxes().Asked().empty());
}

TEST_F(LargeManagerTest, TheWindowHandlesEventsWhileTheTotalIsCounted)
{
    // The total of an unfiltered view is counted off the window's thread
    // too: an event posted before it is handled while it counts.
    bool handled = false;
    QTimer::singleShot(0, manager, [&] { handled = true; });
    manager->UpdateCount();
    EXPECT_TRUE(handled);
    EXPECT_EQ(manager->CountLabel->text(), QStringLiteral("Total de pistas: %1").arg(kRows));
    EXPECT_TRUE(MsgBoxes().Asked().empty());
}

TEST_F(LargeManagerTest, ABadExpressionKeepsTheViewAndSaysWhatFailedInSpanish)
{
    Filter("Pista", dfRegEx, "^luna");
    const QString shown = manager->CountLabel->text();
    // The open bracket is never closed, so the expression can't be compiled. One box is expected,
    // not one for each row or each query, and the label still shows the count of the filter before
    // it.
    Filter("Pista", dfRegEx, "(luna");
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_TRUE(MsgBoxes().Asked().back().text.startsWith(QStringLiteral("Expresión regular no válida \"(luna\"")))
        << MsgBoxes().Asked().back().text.toStdString();
    EXPECT_EQ(manager->CountLabel->text(), shown);
    MsgBoxes().Clear();
    Filter("Pista", dfContainsWord, "sol");
    EXPECT_TRUE(MsgBoxes().Asked().empty());
    EXPECT_EQ(manager->CountLabel->text(), QStringLiteral("Pistas coincidentes: %1").arg(kRows / 3));
}

TEST_F(LargeManagerTest, AddingFromFilesReadsNoRowsOfTheViewAndShowsTheAddedClues)
{
    Filter("Pista", dfStarts, "Luna");
    ASSERT_TRUE(manager->Model()->canFetchMore(QModelIndex()));
    // Starts at -1 so that a harvest that never ran can't be mistaken for one that saw an empty
    // view.
    int viewRowsDuringHarvest = -1;
    host->harvest = [&](TClueDatabase* target) {
        viewRowsDuringHarvest = manager->Model()->rowCount();
        TClueDataList added;
        for (int i = 0; i < 3; ++i) {
            auto r = std::make_unique<TClueData>();
            r->Word = QStringLiteral("nuevo%1").arg(i);
            r->Clue = QStringLiteral("Luna nueva %1").arg(i);
            added.push_back(std::move(r));
        }
        // The merge drops its staging table: it fails while a statement
        // of the view is still open.
        return target->MergeClues(added, cmaUpdateDate, false).Added == 3;
    };
    manager->AddFromFilesMenClick();
    EXPECT_EQ(host->harvests, 1);
    EXPECT_EQ(viewRowsDuringHarvest, 0);
    EXPECT_TRUE(MsgBoxes().Asked().empty()) << MsgBoxes().Asked().back().text.toStdString();
    // The view runs its filter again, a batch at a time, with the new clues.
    EXPECT_EQ(manager->CountLabel->text(), QStringLiteral("Pistas coincidentes: %1").arg(kRows - kRows / 3 + 3));
    EXPECT_LE(manager->Model()->rowCount(), TClueTableModel::kBatch);
    EXPECT_TRUE(manager->Model()->canFetchMore(QModelIndex()));
}

TEST_F(LargeManagerTest, AFailedHarvestIsToldAndTheViewStays)
{
    Filter("Pista", dfStarts, "Luna");
    const QString shown = manager->CountLabel->text();
    // The failure comes out of the host as an exception. The window must show its text as it is,
    // in a single box.
    host->harvest = [](TClueDatabase*) -> bool {
        throw SimpleMessageException(QStringLiteral("No se pudo abrir p.qlx"));
    };
    manager->AddFromFilesMenClick();
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(MsgBoxes().Asked().back().text, QStringLiteral("No se pudo abrir p.qlx"));
    EXPECT_EQ(manager->CountLabel->text(), shown);
    // The view is emptied for the time of a harvest, so having rows here means it was filled again
    // on the failing path too.
    EXPECT_GT(manager->Model()->rowCount(), 0);
}

TEST_F(ManagerTest, LongStepsRunBehindTheWaitWindowWhichStopsThemSafely)
{
    // A statement that only a stop ends, stopped by the window's button.
    bool buttonShown = false;
    // The call below doesn't return until its step ends, so the button is pressed from a timer
    // that fires while the wait window handles events. The window is found among the top-level
    // widgets because the test has no pointer to it.
    QTimer::singleShot(50, [&] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* wait = qobject_cast<TDataWaitDi*>(w); wait && wait->isVisible()) {
                buttonShown = wait->Button1->isVisible();
                wait->Button1->click();
            }
    });
    TClueDatabase& d = Db();
    // The query counts without end, so the call can return only through the stop. A stop by the
    // button arrives as EAbort, which sets it apart from a failure of the database.
    EXPECT_THROW(RunDatabaseStep(manager, d, QStringLiteral("Probando..."), true,
                                 [&d] {
                                     d.Con().Exec(QStringLiteral("with recursive c(x) as (select 1 union all select "
                                                                 "x+1 from c) select count(*) from c"));
                                 }),
                 EAbort);
    EXPECT_TRUE(buttonShown);

    // A stopped change of indexing keeps the old keys and the old mode
    // (on enough rows for the stop to reach the rewrite).
    d.Con().Exec(
        QStringLiteral("insert into tblClues (EQUIV,Word,Clue) select 'K'||x, 'k'||x, 'c' from (with recursive "
                       "c(x) as (select 1 union all select x+1 from c where x < 3000) select x from c)"));
    const TEquivSetting before = d.Indexing();
    std::thread::id worker;
    // Here the step interrupts its own connection and no button is pressed, so the error arrives
    // as ESqliteError. It is thrown on the worker thread and has to be carried over to the caller.
    EXPECT_THROW(RunDatabaseStep(manager, d, QStringLiteral("Probando..."), false,
                                 [&d, &worker] {
                                     worker = std::this_thread::get_id();
                                     d.Con().Interrupt();
                                     d.SetMapping(eqNone, true, false);
                                 }),
                 ESqliteError);
    EXPECT_NE(worker, std::this_thread::get_id());
    // Mode and keys must change together or not at all. The two XYZ rows still have their old
    // keys, so the part of the rewrite already done was taken back.
    EXPECT_EQ(d.Indexing(), before);
    EXPECT_EQ(Rows("EQUIV='XYZ'"), 2);

    // A step that ends by itself changes what it changed, off this thread.
    RunDatabaseStep(manager, d, QStringLiteral("Probando..."), true, [&d] { d.SetMapping(eqNone, true, false); });
    EXPECT_EQ(d.Indexing(), eqNone);
    EXPECT_EQ(Rows("EQUIV='xyz'"), 2);
}

TEST_F(ManagerTest, WithoutADatabaseTheMatchingDeleteIsHidden)
{
    // A window that was never given a database, so the menu has to cope with none at all. The same
    // is asked further down of a window that had one and lost it, with a filter set in between.
    auto* fresh = new TClueDatabaseManager(nullptr);
    fresh->pmMenuPopup();
    EXPECT_FALSE(fresh->DeleteMatchingMen->isVisible());
    delete fresh;
    Filter("Pista", dfContains, "S");
    manager->pmMenuPopup();
    EXPECT_TRUE(manager->DeleteMatchingMen->isVisible());
    // A name with no file behind it: the manager gives its database back
    // to the pool and is left without one.
    manager->cbbSelectDB->setEditable(true);
    manager->cbbSelectDB->setEditText(QStringLiteral("gone"));
    manager->cbbSelectDBSelect();
    manager->pmMenuPopup();
    EXPECT_FALSE(manager->DeleteMatchingMen->isVisible());
}

// The fault seen: another program's hold on the database made a cell edit
// fail into the unexpected-error box, and the text typed was lost. The edit
// waits, says whose hold stopped it, and comes back into its cell.
TEST_F(ManagerTest, AnEditMeetingAnotherProgramsHoldIsToldAndKeptInItsCell)
{
    // A second connection plays the other program. Its exclusive transaction keeps other
    // connections from writing until the rollback below.
    TSqliteDb holder(File("main"), TSqliteDb::Open::Existing);
    holder.Exec(QStringLiteral("begin exclusive"));
    const QModelIndex cell = manager->Model()->index(0, manager->Model()->FieldIndex(QStringLiteral("Clue")));
    const QString before = manager->Model()->data(cell).toString();
    MsgBoxes().Clear();
    // The edit must report failure and leave the model's value as it was, so that the grid doesn't
    // show a text that was never stored.
    EXPECT_FALSE(manager->Model()->setData(cell, QStringLiteral("Escrita a mano")));
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_TRUE(MsgBoxes().Asked()[0].text.contains(QStringLiteral("Otro programa tiene abierta la base de datos")))
        << MsgBoxes().Asked()[0].text.toStdString();
    EXPECT_EQ(manager->Model()->data(cell).toString(), before);
    // The typed text is back in the cell's editor, to be entered again.
    QLineEdit* editor = nullptr;
    QElapsedTimer guard;
    guard.start();
    // The editor is reopened through the event loop, so events are pumped until a visible one
    // holds the typed text. The time limit turns a missing editor into a failed test rather than
    // an endless wait.
    while (!editor && guard.elapsed() < kPatienceMs) {
        QApplication::processEvents();
        for (QLineEdit* e : manager->DBGrid->viewport()->findChildren<QLineEdit*>())
            if (e->isVisible() && e->text() == QStringLiteral("Escrita a mano"))
                editor = e;
    }
    QStringList asked;
    for (const auto& m : MsgBoxes().Asked())
        asked << m.text;
    ASSERT_NE(editor, nullptr) << asked.join(" | ").toStdString() << " editors "
                               << manager->DBGrid->viewport()->findChildren<QWidget*>().size();
    // The hold has to end before Return is pressed, or the second try would meet it again. Qt's
    // item delegates commit on Return through a queued call, so events must run before the row is
    // counted.
    holder.Exec(QStringLiteral("rollback"));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(Rows("Clue = 'Escrita a mano'"), 1);
}
