// The clue page of the vocabulary set-up dialog: the typed clue grid loaded
// from CSV text and handed over as lines, a clue database shown with its
// date filters, the typed clues stored as a database, and the used clues
// removed from the grid or deleted from the database.

#include "ScriptedFileDialogs.h"
#include "ShellFixture.h"
#include "UserClicks.h"

#include "clues/ClueDatabase.h"
#include "clues/ClueTableModel.h"
#include "newpuzzle/ui/VocabDi.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTabWidget>

#include <map>

using namespace qlx;
using namespace qlx::test;

namespace {

// The main window's side: databases by name in the test's folder, one pool
// reference counted per name.
class TTestClueHost : public IVocabClueHost {
public:
    explicit TTestClueHost(QString folder)
        : m_folder(std::move(folder))
    {
    }
    QStringList DatabaseNames() override { return names; }
    // The database is opened on the first request for a name and kept in m_open, so a later
    // request for the same name returns the same object. The lent count only records references; a
    // count of zero does not close the database.
    TClueDatabase* TakeDatabase(const QString& name) override
    {
        auto& db = m_open[name];
        // operator[] adds an empty pointer for a name not seen before, and that null is what tells
        // a first request from a later one.
        if (!db)
            db = std::make_unique<TClueDatabase>(File(name), true);
        ++lent[name];
        return db.get();
    }
    // The interface hands back just the object, so its name is found by comparing pointers. The
    // database stays open in m_open, which lets a test read it after the dialog has given it up.
    void FreeDatabase(TClueDatabase* db) override
    {
        for (auto& [name, open] : m_open) {
            if (open.get() == db)
                --lent[name];
        }
    }
    // Keeps the setting the dialog passed in, so that a test can check it, and answers with
    // indexingAnswer, which is empty until a test fills it.
    std::optional<TEquivSetting> AskIndexing(QWidget*, TEquivSetting current) override
    {
        askedIndexing = current;
        return indexingAnswer;
    }
    QString File(const QString& name) const { return m_folder + u'/' + name + QStringLiteral(".cluedatabase"); }
    // The test's own way to a database. It takes a reference and drops the count again at once, so
    // lent keeps showing what the dialog holds. The returned reference stays valid because m_open
    // owns the object until the host is destroyed.
    TClueDatabase& Db(const QString& name)
    {
        TakeDatabase(name);
        --lent[name];
        return *m_open[name];
    }

    QStringList names;
    std::map<QString, int> lent;
    std::optional<TEquivSetting> askedIndexing, indexingAnswer;

private:
    QString m_folder;
    std::map<QString, std::unique_ptr<TClueDatabase>> m_open;
};

// Gives each test a new dialog opened on the clue page, with the test host as its source of
// databases. Tests fill the grid with Type or a database with MakeDatabase and Choose, call the
// dialog's handlers directly, and then read the grid, the database, the host's counts and the
// recorded message boxes.
class VocabCluePage : public HiveTest {
protected:
    void SetUp() override
    {
        HiveTest::SetUp();
        // The host must exist before the dialog is set up, because the dialog is given a plain
        // pointer to it and does not own it.
        host = std::make_unique<TTestClueHost>(Folder("Data"));
        d = std::make_unique<TVocabDi>();
        d->ProductKey = kProductKey;
        d->ThemeListDir = Folder("Themes");
        d->FilledWordsFile = root + "/FilledWords.txt";
        d->ClueHost = host.get();
        d->Tabs->setCurrentIndex(TVocabDi::CluesTab);
        // Empties the message record once the dialog is set up, so the counts of asked messages in
        // a test start from zero.
        MsgBoxes().Clear();
    }
    void TearDown() override
    {
        // The dialog goes while the host behind its plain pointer is still alive. The member
        // order, host before d, gives the same sequence if the fixture is destroyed without this
        // call.
        d.reset();
        MsgBoxes().Clear();
    }
    // The table takes ownership of the new items and deletes those they replace. The row must
    // already exist, since setItem does not add rows.
    void Type(int row, const QString& word, const QString& clue)
    {
        d->ClueGrid->setItem(row, 0, new QTableWidgetItem(word));
        d->ClueGrid->setItem(row, 1, new QTableWidgetItem(clue));
    }
    // Writes the rows straight through the database connection and then offers the name in the
    // dialog. Clues are numbered from 1 in row order, so {gato, perro} gets "Pista 1" and "Pista
    // 2"; tests that name a used clue rely on this. An invalid QDate is stored as NULL, meaning a
    // clue without a date.
    void MakeDatabase(const QString& name, const std::vector<std::pair<QString, QDate>>& rows)
    {
        TClueDatabase& db = host->Db(name);
        int n = 0;
        for (const auto& [word, date] : rows)
            db.Con().Exec(QStringLiteral("insert into tblClues (EQUIV,Word,Clue,Date) values (?,?,?,?)"),
                          {db.IndexKeyStr(word), word, QStringLiteral("Pista %1").arg(++n),
                           date.isValid() ? QVariant(date) : QVariant()});
        host->names << name;
        d->SetDatabaseNames(host->names);
    }
    // Calls the handler itself, so the choice is handled even when the name is already the current
    // one, where the combo box reports no change. A name that is not in the list gives index -1,
    // which means no choice.
    void Choose(const QString& name)
    {
        d->DataName->setCurrentIndex(d->DataName->findText(name));
        d->DataNameChange();
    }
    // Compares the whole caption, because the menu has two nearly equal ones: "usadas en rellenos"
    // for the grid and "utilizadas en llenados" for the database. Callers use the result without a
    // null check, so the text must match exactly, dots included.
    QAction* Item(const QString& text)
    {
        for (QAction* a : d->ActionMenu->actions()) {
            if (a->text() == text)
                return a;
        }
        return nullptr;
    }
    // Emits the signal without opening the menu. Tests call it before reading isVisible(), as the
    // items shown depend on whether a database is chosen at that moment.
    void ShowMenu() { emit d->ActionMenu->aboutToShow(); }

    std::unique_ptr<TTestClueHost> host;
    std::unique_ptr<TVocabDi> d;
};

TEST_F(VocabCluePage, TextUpToTheLimitIsLoadedAndOneByteMoreIsRefused)
{
    struct Case {
        const char* name;
        qsizetype size;
        bool loaded;
    };
    MakeDatabase("Vieja", {});
    for (const Case& c : {Case{"2,000,000 bytes", 2000000, true}, Case{"2,000,001 bytes", 2000001, false}}) {
        SCOPED_TRACE(c.name);
        MsgBoxes().Clear();
        // A database is chosen before each load, so that the effect of the load on that choice can
        // be seen.
        Choose("Vieja");
        QByteArray bytes("gato,Felino\n");
        // Pads the text to the exact size. The first line takes 12 bytes, so for 2,000,000 the
        // filler is 1,999,987 letters and the final line break makes up the total. The filler has
        // no comma and therefore gives no clue.
        bytes += QByteArray(c.size - bytes.size() - 1, 'x') + '\n';
        // Removes the items of the previous case, so an item at 0,0 afterwards can come from this
        // load alone.
        d->ClueGrid->clearContents();
        EXPECT_EQ(d->LoadClueDatabaseStream(bytes, TEncoding::Utf8()), c.loaded);
        // An accepted load leaves the chosen name in place, while a refused one ends with no name
        // chosen.
        EXPECT_EQ(d->DataName->currentIndex(), c.loaded ? d->DataName->findText("Vieja") : -1);
        if (c.loaded) {
            EXPECT_TRUE(MsgBoxes().Asked().empty());
            ASSERT_TRUE(d->ClueGrid->item(0, 0));
            EXPECT_EQ(d->ClueGrid->item(0, 0)->text(), "gato");
        } else {
            ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
            EXPECT_TRUE(MsgBoxes().Asked()[0].text.startsWith(
                "El archivo seleccionado es demasiado grande para cargarlo directamente.\r"));
            EXPECT_EQ(MsgBoxes().Asked()[0].caption, "Rellenar");
            EXPECT_FALSE(d->ClueGrid->item(0, 0));
        }
    }
}

TEST_F(VocabCluePage, LoadedLinesFillTheGridAndGoBackAsCSVLines)
{
    d->LoadClueDatabaseStream("perro,Can\nsin coma\ngato,clue\\ cite\n,Sin palabra\n\"oso\",\"Pardo, grande\"\n",
                              TEncoding::Utf8());
    // Fewer than 15 lines: the grid keeps its first rows.
    EXPECT_EQ(d->ClueGrid->rowCount(), 15);
    EXPECT_EQ(d->ClueGrid->horizontalHeaderItem(0)->text(), "Palabra");
    EXPECT_EQ(d->ClueGrid->horizontalHeaderItem(1)->text(), "Pista");
    EXPECT_EQ(d->GetClueDatabaseStrings(false), QStringList({"gato,clue,,cite", "oso,\"Pardo, grande\"", "perro,Can"}));
    QByteArray many;
    for (int i = 0; i < 40; ++i)
        many += "w" + QByteArray::number(i) + ",c\n";
    d->LoadClueDatabaseStream(many, std::nullopt);
    // Forty clues take forty rows, and one empty row stays below them for typing.
    EXPECT_EQ(d->ClueGrid->rowCount(), 41);
}

TEST_F(VocabCluePage, DeletingRowsNeverLeavesFewerThanTheFirstRows)
{
    for (int i = 0; i < 3; ++i)
        Type(i, QStringLiteral("w%1").arg(i), "c");
    d->DeleteClueGridRow(0);
    EXPECT_EQ(d->ClueGrid->rowCount(), 15);
    EXPECT_EQ(d->ClueGrid->item(0, 0)->text(), "w1");
    // Twenty deletions are more than the 15 rows there are, so the grid would run out if deleted
    // rows were not made up for at the bottom.
    for (int i = 0; i < 20; ++i)
        d->DeleteClueGridRow(0);
    EXPECT_EQ(d->ClueGrid->rowCount(), 15);
    // A row chosen at the bottom gets another below it.
    ClickCell(d->ClueGrid, 14, 0);
    EXPECT_EQ(d->ClueGrid->rowCount(), 16);
}

TEST_F(VocabCluePage, OKNeedsThreeUsableLinesOrClues)
{
    Type(0, "gato", "Felino");
    Type(1, "perro", "Can");
    // This line has no letters left to place in a grid, so it does not count and the total stays
    // at two usable lines.
    Type(2, "--", "Solo signos");
    EXPECT_FALSE(d->OKBtnClick());
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(MsgBoxes().Asked()[0].text, "Debe escribir al menos dos palabras que entren en la grilla.");
    EXPECT_TRUE(d->DBStrings.isEmpty());
    Type(3, "oso", "Pardo");
    EXPECT_TRUE(d->OKBtnClick());
    // The lines are sorted by word and not kept in typed order: "oso" was typed last and comes
    // second.
    EXPECT_EQ(d->DBStrings, QStringList({"gato,Felino", "oso,Pardo", "perro,Can"}));

    MsgBoxes().Clear();
    MakeDatabase("Dos", {{"gato", {}}, {"perro", {}}});
    Choose("Dos");
    EXPECT_TRUE(d->DatabaseSelected());
    EXPECT_FALSE(d->OKBtnClick());
    EXPECT_EQ(MsgBoxes().Asked().size(), 1u);
    // The third clue is added behind the dialog's back, without choosing the database again. OK
    // must count the clues at the time of the click to accept it.
    host->Db("Dos").Con().Exec(QStringLiteral("insert into tblClues (EQUIV,Word,Clue) values ('OSO','oso','x')"));
    EXPECT_TRUE(d->OKBtnClick());
    // With a database chosen the clues stay there, so the three lines left from the accepted grid
    // must be gone.
    EXPECT_TRUE(d->DBStrings.isEmpty());
}

TEST_F(VocabCluePage, DatabaseRowsFollowTheDateOptions)
{
    // One undated clue, one before and one after the limit of 1 January 2024. Without filters all
    // three show. Avoiding used clues leaves the undated one, and the later-than option lets the
    // clue of 2020 back in, which makes two.
    MakeDatabase("Fechas", {{"gato", {}}, {"perro", QDate(2020, 1, 1)}, {"oso", QDate(2024, 6, 1)}});
    d->LaterThanDate->setDate(QDate(2024, 1, 1));
    struct Case {
        const char* name;
        bool avoid, later;
        int rows;
    };
    for (const Case& c : {Case{"every clue", false, false, 3}, Case{"undated", true, false, 1},
                          Case{"undated or older", true, true, 2}}) {
        SCOPED_TRACE(c.name);
        d->AvoidUsedCheck->setChecked(c.avoid);
        d->LaterThanCheck->setChecked(c.later);
        Choose("Fechas");
        ASSERT_EQ(d->DBGrid->model(), d->AllQuery);
        // The row count is read after everything has been fetched, so that it covers the whole
        // result and not a first portion of it.
        d->AllQuery->FetchAll();
        EXPECT_EQ(d->AllQuery->rowCount(), c.rows);
    }
    // One reference at a time, and none once the dialog is hidden.
    EXPECT_EQ(host->lent["Fechas"], 1);
    // The dialog has to be visible first, because hiding a window that is not shown sends no hide
    // event.
    d->show();
    d->hide();
    EXPECT_EQ(host->lent["Fechas"], 0);
    EXPECT_EQ(d->ClueDatabase, nullptr);
    EXPECT_EQ(d->DataName->currentText(), "Fechas");
}

TEST_F(VocabCluePage, SaveAsTakesAPlainNameAndAsksBeforeReplacing)
{
    Type(0, "gato", "Felino");
    Type(1, "Café", "Bebida\\ RAE");
    ScriptedFileDialogs files;
    files.inputs.push_back(QStringLiteral("../fuera"));
    d->SaveCluesAsDatabase();
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    // Asks with count() and not with operator[], which would add the name. No entry means the host
    // was never asked for a database of that name.
    EXPECT_EQ(host->lent.count("../fuera"), 0u);
    EXPECT_FALSE(d->DatabaseSelected());

    MakeDatabase("Bebidas", {{"viejo", {}}});
    MsgBoxes().Clear();
    MsgBoxes().Queue(IDNO);
    files.inputs.push_back(QStringLiteral("Bebidas"));
    d->SaveCluesAsDatabase();
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(MsgBoxes().Asked()[0].text, "El archivo  Bebidas ya existe. ¿Desea reemplazarlo?");
    // After No the database still holds its one old row, so nothing may be deleted before the
    // question is answered.
    EXPECT_EQ(host->Db("Bebidas").ClueCount(), 1);

    MsgBoxes().Queue(IDYES);
    d->EquivLetsVocab->SetItemIndex(0);
    files.inputs.push_back(QStringLiteral("Bebidas"));
    d->SaveCluesAsDatabase();
    TClueDatabase& db = host->Db("Bebidas");
    EXPECT_EQ(db.ClueCount(), 2);
    // The row is found under "CAFE", so the key drops the accent and the letter case of "Café".
    // The clue itself is stored as typed, with the backslash before its citation.
    EXPECT_EQ(db.Con().ScalarText(QStringLiteral("select clue from tblClues where EQUIV = 'CAFE'")), "Bebida\\ RAE");
    EXPECT_TRUE(d->DatabaseSelected());
    EXPECT_EQ(d->DataName->currentText(), "Bebidas");
}

TEST_F(VocabCluePage, UsedCluesLeaveTheGridOrTheDatabase)
{
    Type(0, "gato", "Felino");
    Type(1, "gato", "Minino");
    Type(2, "perro", "Can");
    d->AddFilledClues({"perro,Can", "gato,Felino", "perro,Can"});
    // Used clues are kept sorted and without duplicates: three lines go in and two remain.
    EXPECT_EQ(d->FilledClues, QStringList({"gato,Felino", "perro,Can"}));
    ShowMenu();
    EXPECT_TRUE(Item("Eliminar pistas usadas en rellenos anteriores")->isVisible());
    EXPECT_FALSE(Item("Eliminar pistas utilizadas en llenados anteriores")->isVisible());
    EXPECT_FALSE(Item("Guardar cambios")->isVisible());
    d->RemoveUsedClueLines();
    // A line is removed when word and clue both match. "gato" was used with "Felino", so
    // "gato,Minino" stays.
    EXPECT_EQ(d->GetClueDatabaseStrings(false), QStringList({"gato,Minino"}));

    MakeDatabase("Usadas", {});
    TClueDatabase& db = host->Db("Usadas");
    db.Con().Exec(QStringLiteral("insert into tblClues (EQUIV,Word,Clue) values ('GATO','gato','Dice \"miau\", "
                                 "a veces'), ('GATO','gato','Dice miau'), ('PERRO','perro','Can')"));
    Choose("Usadas");
    ShowMenu();
    EXPECT_FALSE(Item("Eliminar pistas usadas en rellenos anteriores")->isVisible());
    EXPECT_TRUE(Item("Eliminar pistas utilizadas en llenados anteriores")->isVisible());
    EXPECT_TRUE(Item("Letras equivalentes...")->isVisible());
    EXPECT_FALSE(Item("Guardar como...")->isVisible());
    // Used clues are CSV lines, with the clue in quotes and its inner quotes doubled. They have to
    // be decoded before they are compared with the table. The row "Dice miau" has the same word
    // but another text, so it is the one of three that survives.
    d->FilledClues = {"gato,\"Dice \"\"miau\"\", a veces\"", "perro,Can"};
    MsgBoxes().Queue(IDOK);
    d->DeleteUsedCluesFromDatabase();
    EXPECT_EQ(db.ClueCount(), 1);
    EXPECT_TRUE(d->FilledClues.isEmpty());
}

TEST_F(VocabCluePage, AFailedDeleteKeepsTheUsedClues)
{
    MakeDatabase("Falla", {{"gato", {}}, {"perro", {}}});
    TClueDatabase& db = host->Db("Falla");
    // The trigger refuses the row of "perro" alone; the deletion of "gato" would succeed by
    // itself. Finding both rows afterwards shows that the deletion is done as a whole or not at
    // all.
    db.Con().Exec(QStringLiteral("create trigger no_delete before delete on tblClues when old.word = 'perro' begin "
                                 "select raise(abort, 'disco lleno'); end"));
    Choose("Falla");
    d->FilledClues = {"gato,Pista 1", "perro,Pista 2"};
    MsgBoxes().Queue(IDOK);
    d->DeleteUsedCluesFromDatabase();
    EXPECT_EQ(db.ClueCount(), 2);
    // The list of used clues is emptied only after a successful deletion, so the same deletion can
    // be tried again.
    EXPECT_EQ(d->FilledClues.size(), 2);
    ASSERT_FALSE(MsgBoxes().Asked().empty());
    // The database's refusal is told in Spanish (the driver's own text stays
    // out of the message).
    EXPECT_TRUE(MsgBoxes().Asked().back().text.contains(QStringLiteral("Un valor no cumple las reglas de la tabla.")))
        << MsgBoxes().Asked().back().text.toStdString();
}

TEST_F(VocabCluePage, ClearingAsksOnlyWithoutADatabase)
{
    Type(0, "gato", "Felino");
    MsgBoxes().Queue(IDCANCEL);
    d->ClearClues();
    EXPECT_EQ(d->ClueGrid->item(0, 0)->text(), "gato");
    MsgBoxes().Queue(IDOK);
    d->ClearClues();
    EXPECT_FALSE(d->ClueGrid->item(0, 0));
    EXPECT_EQ(MsgBoxes().Asked().size(), 2u);
    EXPECT_EQ(MsgBoxes().Asked()[0].text,
              "¿Estás seguro de que quieres eliminar todas las palabras y pistas actuales?");

    MakeDatabase("Queda", {{"gato", {}}});
    Choose("Queda");
    d->ClearClues();
    // The count is still two from the grid part above, so no question was asked. Clearing with a
    // database chosen just drops the choice, and the row in the database stays.
    EXPECT_EQ(MsgBoxes().Asked().size(), 2u);
    EXPECT_FALSE(d->DatabaseSelected());
    EXPECT_EQ(d->DataName->currentIndex(), -1);
    EXPECT_EQ(host->Db("Queda").ClueCount(), 1);
}

TEST_F(VocabCluePage, IndexingChangeReKeysTheDatabase)
{
    MakeDatabase("Claves", {{"Café", {}}});
    Choose("Claves");
    host->indexingAnswer = eqNone;
    d->EquivLettersClick();
    EXPECT_EQ(host->askedIndexing, eqAccents);
    // The key was built under eqAccents when the row was inserted. After the change to eqNone it
    // is the word exactly as stored, accent and letter case included, so existing rows are keyed
    // again and not just new ones.
    EXPECT_EQ(host->Db("Claves").Con().ScalarText(QStringLiteral("select EQUIV from tblClues")), "Café");
}

} // namespace

TEST_F(VocabCluePage, ColumnsAreAsWideAsWhatTheyHold)
{
    d->show();
    // A long word typed into the word column is shown whole, and the clue
    // column keeps the rest of the row.
    Type(0, QStringLiteral("ELECTRODOMÉSTICOS"), QStringLiteral("Aparatos de la casa"));
    ASSERT_TRUE(d->ClueGrid->item(0, 0));
    EXPECT_EQ(d->ClueGrid->item(0, 0)->text(), QStringLiteral("ELECTRODOMÉSTICOS"));
    const int wordWidth = d->ClueGrid->fontMetrics().horizontalAdvance(QStringLiteral("ELECTRODOMÉSTICOS"));
    // The column must be wider than the bare text, because a cell also needs room for its margins.
    EXPECT_GT(d->ClueGrid->columnWidth(0), wordWidth);
    EXPECT_GT(d->ClueGrid->columnWidth(1), wordWidth) << "the clues keep their room";

    // The database grid: the key column as narrow as its numbers, the clue
    // as wide as its text.
    MakeDatabase("Anchas", {{"gato", {}}, {"perro", {}}});
    host->Db("Anchas").Con().Exec(QStringLiteral("update tblClues set Clue = ? where Word = 'gato'"),
                                  {QStringLiteral("Animal doméstico que maúlla y caza ratones por la noche")});
    Choose("Anchas");
    QTableView* grid = d->DBGrid;
    ASSERT_EQ(grid->model(), d->AllQuery);
    // The columns are found by header and content, so the test does not depend on their order. The
    // value -1 means not found, and the checks below stop the test before it is used as a column.
    int idColumn = -1, clueColumn = -1;
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        const QString name = grid->model()->headerData(c, Qt::Horizontal).toString();
        if (name.compare(QStringLiteral("id"), Qt::CaseInsensitive) == 0)
            idColumn = c;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            if (grid->model()->index(r, c).data().toString().startsWith(QStringLiteral("Animal doméstico")))
                clueColumn = c;
    }
    ASSERT_GE(idColumn, 0);
    ASSERT_GE(clueColumn, 0);
    const int clueWidth = grid->fontMetrics().horizontalAdvance(
        QStringLiteral("Animal doméstico que maúlla y caza ratones por la noche"));
    EXPECT_GE(grid->columnWidth(clueColumn), clueWidth);
    EXPECT_LT(grid->columnWidth(idColumn), grid->columnWidth(clueColumn));
    EXPECT_LT(grid->columnWidth(idColumn), d->OKBut->width()) << "the key column is no wider than its numbers";
    d->hide();
}
