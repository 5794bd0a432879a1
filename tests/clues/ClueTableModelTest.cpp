/*
 * Drives a table model over tblClues as a grid would, then checks both the cells it shows and the
 * rows stored behind them. Tests add their rows through the fixture, bind the model to the same
 * connection with a query, and edit through setData or SaveRow. Results are read back with plain
 * SQL, so an edit that stayed in the model's memory would be noticed. The last test needs no
 * database and covers the functions that turn quoted titles into italics.
 */
#include "clues/ClueTableModel.h"

#include "ClueDbFixture.h"

#include <QSignalSpy>

using namespace qlx;
using namespace qlx::test;

namespace {

// The model is a member here while the database belongs to the base class, so C++ destroys the
// model first and it does not outlive the connection it was given.
class ClueModelTest : public ClueDbTest {
protected:
    // The database is set before the query that runs on it. The default order ends in id so that
    // rows with equal keys keep a fixed row number. Calling it again runs the query anew.
    void Open(const QString& sql = QStringLiteral("select * from tblClues order by EQUIV, id"))
    {
        model.SetDatabase(db.get());
        model.SetQuery(sql);
    }
    // Finds the column by name, so a test does not depend on where the query puts it.
    QModelIndex At(int row, const char* field) { return model.index(row, model.FieldIndex(QLatin1String(field))); }
    QString Stored(const QString& sql) { return db->Con().ScalarText(sql); }

    TClueTableModel model;
};

} // namespace

TEST_F(ClueModelTest, RowsArriveInBatchesAndAllOnRequest)
{
    std::vector<test::TClueRow> rows;
    // The count has to be larger than kBatch, or the first batch would already hold all rows and
    // canFetchMore would be false.
    for (int i = 0; i < 300; ++i)
        rows.push_back({QStringLiteral("w%1").arg(i), QStringLiteral("c%1").arg(i)});
    Add(rows);
    Open();
    EXPECT_EQ(model.rowCount(), TClueTableModel::kBatch);
    EXPECT_TRUE(model.canFetchMore(QModelIndex()));
    model.FetchAll();
    EXPECT_EQ(model.rowCount(), 300);
    EXPECT_FALSE(model.canFetchMore(QModelIndex()));
    // Field names are the raw column names, while the headers give Spanish captions: section 2 is
    // Word and section 4 is Date, counted from id at 0.
    EXPECT_EQ(model.FieldNames().mid(0, 6), (QStringList{"id", "EQUIV", "Word", "Clue", "Date", "Citation"}));
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("Palabra"));
    EXPECT_EQ(model.headerData(4, Qt::Horizontal).toString(), QStringLiteral("Fecha"));
}

TEST_F(ClueModelTest, ReadCellsKeepTheirValuesWhenAnotherCellOfTheRowIsEdited)
{
    Add({{"ñandú", "Ave «corredora»", QDate(2021, 2, 28), "Fuente"}, {"sol", "", QDate(), ""}});
    // Sets NULL by SQL, whatever the insert stored for an empty citation, so that row 1 has an
    // empty clue and a NULL citation side by side.
    db->Con().Exec(QStringLiteral("update tblClues set Citation = null where Word = 'sol'"));
    Open(QStringLiteral("select * from tblClues order by id"));
    ASSERT_EQ(model.rowCount(), 2);
    // Reads the whole row again after an edit, since a change to one cell must leave its
    // neighbours as they were.
    const auto read = [this](int row) {
        QStringList v;
        for (const char* f : {"EQUIV", "Word", "Clue", "Date", "Citation"})
            v << model.data(At(row, f), Qt::EditRole).toString();
        return v;
    };
    EXPECT_EQ(read(0), (QStringList{"NANDU", "ñandú", "Ave «corredora»", "2021-02-28", "Fuente"}));
    // An empty text stays a value; NULL stays NULL.
    EXPECT_FALSE(model.Value(1, QStringLiteral("Clue")).isNull());
    EXPECT_TRUE(model.Value(1, QStringLiteral("Citation")).isNull());
    EXPECT_FALSE(model.data(At(1, "Date"), Qt::EditRole).toDate().isValid());

    ASSERT_TRUE(model.setData(At(0, "Citation"), QStringLiteral("Otra")));
    EXPECT_EQ(read(0), (QStringList{"NANDU", "ñandú", "Ave «corredora»", "2021-02-28", "Otra"}));
    EXPECT_EQ(model.Record(0)->Clue, QStringLiteral("Ave «corredora»"));
    // In SQLite a NULL operand makes the whole concatenation NULL, so this also fails if the edit
    // had wiped either column.
    EXPECT_EQ(Stored("select Clue || '|' || Citation from tblClues where Word = 'ñandú'"),
              QStringLiteral("Ave «corredora»|Otra"));
    EXPECT_EQ(read(1)[1], QStringLiteral("sol"));
}

TEST_F(ClueModelTest, WordEditRekeysTheRowAndEmptyKeysAreRefused)
{
    Add({{"cat", "Pet"}});
    Open();
    // EQUIV follows from Word: capitals without accents, so "Café" becomes CAFE in the same edit,
    // both in the table and in the model.
    ASSERT_TRUE(model.setData(At(0, "Word"), QStringLiteral("Café")));
    EXPECT_EQ(Stored("select EQUIV || '|' || Word from tblClues"), QStringLiteral("CAFE|Café"));
    EXPECT_EQ(model.data(At(0, "EQUIV")).toString(), QStringLiteral("CAFE"));

    QSignalSpy refused(&model, &TClueTableModel::EditRefused);
    // These words hold nothing but punctuation or blanks, so no key is left. Each refusal sets the
    // error text and sends one EditRefused signal, three in all.
    for (const char* bad : {"--", "", " ¿? "}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(model.setData(At(0, "Word"), QString::fromUtf8(bad)));
        EXPECT_EQ(model.LastError(), QStringLiteral("La palabra no puede estar vacía"));
    }
    EXPECT_EQ(refused.count(), 3);
    EXPECT_EQ(Stored("select Word from tblClues"), QStringLiteral("Café"));
}

TEST_F(ClueModelTest, NewRowIsPostedOnceItsWordHasAKey)
{
    Add({{"cat", "Pet"}});
    Open();
    // The new row exists only in the model at first; the count in the table stays at 1 until the
    // row gets a word with a key.
    ASSERT_TRUE(model.insertRows(model.rowCount(), 1));
    const int row = model.rowCount() - 1;
    // Beside an answer without a key nothing can be stored.
    EXPECT_FALSE(model.flags(At(row, "Clue")) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.setData(At(row, "Clue"), QStringLiteral("lost")));
    EXPECT_EQ(Count(), 1);
    EXPECT_FALSE(model.setData(At(row, "Word"), QStringLiteral("--")));
    EXPECT_EQ(Count(), 1);
    // "dog" gives the key DOG, so this edit inserts the record. Only now does the row have a
    // positive id, and its clue can be edited.
    ASSERT_TRUE(model.setData(At(row, "Word"), QStringLiteral("dog")));
    EXPECT_EQ(Count(), 1 + 1);
    EXPECT_GT(model.RowId(row), 0);
    ASSERT_TRUE(model.setData(At(row, "Clue"), QStringLiteral("Hound")));
    EXPECT_EQ(Stored("select Clue from tblClues where EQUIV='DOG'"), QStringLiteral("Hound"));
}

TEST_F(ClueModelTest, DatesAreStoredAsTextOrNull)
{
    Add({{"cat", "Pet", QDate(2020, 5, 1)}});
    Open();
    ASSERT_TRUE(model.setData(At(0, "Date"), QDate(2023, 7, 4)));
    EXPECT_EQ(Stored("select Date from tblClues"), QStringLiteral("2023-07-04"));
    EXPECT_EQ(model.data(At(0, "Date"), Qt::EditRole).toDate(), QDate(2023, 7, 4));
    // An invalid QVariant clears the date: NULL is stored, not an empty text, and the cell shows
    // nothing.
    ASSERT_TRUE(model.setData(At(0, "Date"), QVariant()));
    EXPECT_EQ(Count("Date is null"), 1);
    EXPECT_TRUE(model.data(At(0, "Date")).toString().isEmpty());
}

TEST_F(ClueModelTest, OddCustomColumnNamesAreEditedThroughQuotedNames)
{
    // Names with a bracket, quotes and a whole SQL statement in them: unless every statement
    // quotes them, they would break the SQL or run as part of it.
    for (const QString& name : {QStringLiteral("a]b \"c"), QStringLiteral("x\"); DROP TABLE tblClues;--")})
        db->Con().Exec(QStringLiteral("ALTER TABLE tblClues ADD %1 TEXT").arg(TSqliteDb::QuoteName(name)));
    Add({{"cat", "Pet"}});
    Open();
    ASSERT_EQ(model.columnCount(), 8);
    // The six built-in columns take 0 to 5, so the added ones are 6 and 7, which makes the eight
    // counted above.
    ASSERT_TRUE(model.setData(model.index(0, 6), QStringLiteral("uno")));
    ASSERT_TRUE(model.setData(model.index(0, 7), QStringLiteral("dos'); --")));
    EXPECT_TRUE(db->Con().HasTable(QStringLiteral("tblClues")));
    // Inside a quoted SQL name a double quote is written twice, so the column a]b "c appears here
    // as "a]b ""c".
    EXPECT_EQ(Stored("select \"a]b \"\"c\" || '|' || \"x\"\"); DROP TABLE tblClues;--\" from tblClues"),
              QStringLiteral("uno|dos'); --"));
    const auto rec = model.Record(0);
    ASSERT_TRUE(rec && rec->OtherVals);
    // Each custom column is listed as name=value, in column order.
    EXPECT_EQ(*rec->OtherVals, (QStringList{"a]b \"c=uno", "x\"); DROP TABLE tblClues;--=dos'); --"}));
}

TEST_F(ClueModelTest, SaveRowAppendsEditsAndRefusesKeylessWords)
{
    Add({{"cat", "Pet"}});
    Open();
    // Row -1 appends and the result is the index of the new row, 1 after the single row 0. For an
    // existing row the same index comes back, and -1 means refused.
    const int row = model.SaveRow(-1, {{"Word", "Ice cream"}, {"Clue", "<i>Cold</i>"}, {"Citation", QVariant()}});
    ASSERT_EQ(row, 1);
    EXPECT_EQ(Stored("select EQUIV || '|' || Clue from tblClues where Word='Ice cream'"),
              QStringLiteral("ICECREAM|<i>Cold</i>"));
    EXPECT_EQ(model.SaveRow(0, {{"Word", "..."}}), -1);
    EXPECT_EQ(Stored("select Word from tblClues where id=1"), QStringLiteral("cat"));
    // Only the fields passed in change: the key follows the new word, and the clue stays "Pet".
    ASSERT_EQ(model.SaveRow(0, {{"Word", "cats"}, {"Date", QDate(2024, 1, 2)}}), 0);
    EXPECT_EQ(Stored("select EQUIV || '|' || Date || '|' || Clue from tblClues where id=1"),
              QStringLiteral("CATS|2024-01-02|Pet"));
    model.DeleteRow(0);
    EXPECT_EQ(Count(), 1);
    EXPECT_EQ(model.rowCount(), 1);
}

TEST_F(ClueModelTest, NoCaseSortKeepsAccentedCapitalsBesideTheirSmallLetters)
{
    Add({{"x", "élan"}, {"x", "Ñu"}, {"x", "Élan"}, {"x", "abc"}, {"x", "Zeta"}});
    // SQLite's own NOCASE folds ASCII letters only and would give Élan, Ñu, élan by bytes. Here
    // élan and Élan compare equal, so id decides, and élan was added first; accented initials come
    // after Zeta.
    Open(QStringLiteral("select * from tblClues order by Clue COLLATE NOCASE, id"));
    QStringList order;
    for (int r = 0; r < model.rowCount(); ++r)
        order << model.Value(r, QStringLiteral("Clue")).toString();
    EXPECT_EQ(order, (QStringList{"abc", "Zeta", "élan", "Élan", "Ñu"}));
}

// A merge adds its columns on a connection of its own; the view opened
// afterwards on the window's connection must list them, with their values.
TEST_F(ClueModelTest, ColumnsAddedByAnotherConnectionAreShown)
{
    Add({{"sun", "Star"}});
    Open();
    ASSERT_EQ(model.FieldIndex(QStringLiteral("Tema")), -1);
    {
        // The inner block closes the second connection before the model looks at the table again.
        TSqliteDb other(db->FName(), TSqliteDb::Open::Existing);
        other.Exec(QStringLiteral("ALTER TABLE tblClues ADD \"Tema\" TEXT"));
        other.Exec(QStringLiteral("update tblClues set \"Tema\" = 'Cielo'"));
    }
    // Refresh goes first because it has to find the new column by itself; afterwards a newly set
    // query must list it too.
    for (bool refresh : {true, false}) {
        SCOPED_TRACE(refresh ? "Refresh" : "SetQuery");
        if (refresh)
            model.Refresh();
        else
            Open();
        ASSERT_EQ(model.FieldNames().size(), 7);
        EXPECT_EQ(model.FieldNames().last(), QStringLiteral("Tema"));
        ASSERT_EQ(model.rowCount(), 1);
        EXPECT_EQ(model.Value(0, QStringLiteral("Tema")).toString(), QStringLiteral("Cielo"));
    }
}

TEST(QuotedTitles, BecomeItalic)
{
    // Double quotes take precedence: with both kinds present only the double-quoted title changes.
    // Apostrophes inside words, as in "It's Tom's", do not count as a pair of quotes.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Film \"Alien\" by Scott", "Film <i>Alien</i> by Scott"},
        {"\"Jaws\" shark", "<i>Jaws</i> shark"},
        {"Play 'Hamlet' here", "Play <i>Hamlet</i> here"},
        {"Both \"Up\" and 'Cars'", "Both <i>Up</i> and 'Cars'"},
        {"It's Tom's", "It's Tom's"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(ItaliciseQuotedTitles(QString::fromUtf8(c.in)), QString::fromUtf8(c.out));
    }
    EXPECT_TRUE(HasQuotedTitles(QStringLiteral("a \"b\"")));
    EXPECT_FALSE(HasQuotedTitles(QStringLiteral("it's")));
}
