// Clue databases made by someone else: a file whose schema would run work
// of its own in the program's queries (views, triggers, virtual tables,
// computed columns, a schema edited by hand) is refused with a reason before
// any query, and a value too large to read ends its look-up with a message.

#include "ClueDbFixture.h"

#include <QFileInfo>

#include <sqlite3.h>

using namespace qlx;
using namespace qlx::test;

namespace {

// The file as another program would write it: plain SQLite, no defences.
void Craft(const QString& file, const QStringList& statements)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
              SQLITE_OK);
    for (const QString& s : statements) {
        char* err = nullptr;
        const int rc = sqlite3_exec(db, s.toUtf8().constData(), nullptr, nullptr, &err);
        EXPECT_EQ(rc, SQLITE_OK) << s.toStdString() << ": " << (err ? err : "");
        sqlite3_free(err);
    }
    sqlite3_close(db);
}

const QString kTable = QStringLiteral(
    "create table tblClues(id integer primary key autoincrement, EQUIV VARCHAR(50) not null, Word TEXT NOT NULL, "
    "Clue TEXT NULL, Date DATE NULL, Citation TEXT NULL)");
const QString kRow = QStringLiteral("insert into tblClues(EQUIV,Word,Clue) values ('SOL','sol','Astro rey')");
const QString kEndless = QStringLiteral(
    "with recursive r(n) as (select 1 union all select n+1 from r) select n,'SOL','sol','x',null,null from r");

struct TCrafted {
    const char* name;
    QStringList statements;
    const char* reason; // a part of the refusal's text
    // SQLite itself refuses the schema as damaged, before the program looks.
    bool damaged = false;
};

} // namespace

TEST_F(ClueDbTest, CraftedFilesAreRefusedBeforeAnyQuery)
{
    const std::vector<TCrafted> cases = {
        {"endless recursive view as tblClues",
         {QStringLiteral("create view tblClues(id,EQUIV,Word,Clue,Date,Citation) as ") + kEndless},
         "tiene la vista \"tblClues\""},
        {"view beside the table", {kTable, QStringLiteral("create view v as ") + kEndless}, "tiene la vista \"v\""},
        // A name from the file reaches the message on one line, cut short.
        {"view whose name carries a terminal code",
         {kTable, QStringLiteral("create view \"v\x1b[2J%1\" as select 1").arg(QString(60, u'x'))},
         "tiene la vista \"v [2Jxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\""},
        {"trigger that empties the table on every insert",
         {kTable, QStringLiteral("create trigger t after insert on tblClues begin delete from tblClues; end")},
         "tiene el disparador \"t\""},
        {"trigger on the settings",
         {kTable, QStringLiteral("create table settings (name TEXT PRIMARY KEY, value TEXT)"),
          QStringLiteral("create trigger s after update on settings begin delete from tblClues; end")},
         "tiene el disparador \"s\""},
        {"settings as a view",
         {kTable, QStringLiteral("create view settings as select 'indexing' name, '2' value")},
         "tiene la vista \"settings\""},
        {"virtual table as tblClues",
         {QStringLiteral("create virtual table tblClues using fts4(id, EQUIV, Word, Clue, Date, Citation)")},
         "tiene la tabla virtual \"tblClues\""},
        {"computed column",
         {QStringLiteral("create table tblClues(id integer primary key, EQUIV TEXT, Word TEXT, Clue TEXT, Date DATE, "
                         "Citation TEXT, Big TEXT generated always as (zeroblob(1000000000)) virtual)")},
         "se calcula"},
        {"no clue table", {QStringLiteral("create table other(a)")}, "no tiene la tabla de pistas"},
        {"columns in another order",
         {QStringLiteral("create table tblClues(id integer primary key, Word TEXT, EQUIV TEXT, Clue TEXT, Date DATE, "
                         "Citation TEXT)")},
         "la columna 2 de la tabla de pistas es \"Word\""},
        {"a column missing",
         {QStringLiteral("create table tblClues(id integer primary key, EQUIV TEXT, Word TEXT, Clue TEXT, Date DATE)")},
         "tiene 5 columnas"},
        {"id not the row key",
         {QStringLiteral("create table tblClues(id TEXT, EQUIV TEXT, Word TEXT, Clue TEXT, Date DATE, Citation TEXT)")},
         "la columna 1 de la tabla de pistas es \"id\""},
        // Edited with writable_schema: the schema's type column says table
        // or index, its statement makes a view or a trigger. SQLite finds
        // the two disagree before the program reads the schema.
        {"view entered as a table",
         {QStringLiteral("create table tblClues(a)"), QStringLiteral("pragma writable_schema=on"),
          QStringLiteral("update sqlite_schema set sql='CREATE /* */ VIEW tblClues(id,EQUIV,Word,Clue,Date,Citation) "
                         "AS %1', rootpage=0 where name='tblClues'")
              .arg(QString(kEndless).replace(u'\'', QLatin1String("''")))},
         "El archivo de la base de datos está dañado.",
         true},
        {"trigger entered as an index",
         {kTable, QStringLiteral("create trigger t after insert on tblClues begin delete from tblClues; end"),
          QStringLiteral("pragma writable_schema=on"),
          QStringLiteral("update sqlite_schema set type='index' where name='t'")},
         "El archivo de la base de datos está dañado.",
         true},
    };
    const QString good = File(QStringLiteral("good"));
    Craft(good, {kTable, kRow});
    for (const TCrafted& c : cases) {
        SCOPED_TRACE(c.name);
        const QString f = File(QString::fromLatin1(c.name).replace(u' ', u'_'));
        Craft(f, c.statements);
        const QString expected = QStringLiteral("\"%1\" no es una base de datos de pistas de este programa: ")
                                     .arg(QFileInfo(f).fileName());
        const auto refused = [&](const std::function<void()>& use) {
            try {
                use();
                ADD_FAILURE() << "not refused";
            } catch (const ESqliteError& e) {
                if (!c.damaged) {
                    EXPECT_TRUE(e.Message().startsWith(expected)) << e.Message().toStdString();
                }
                EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.reason))) << e.Message().toStdString();
            }
        };
        // Opened (the first query reads the schema), counted, looked up.
        TClueDatabase d(f, false);
        refused([&] { d.ClueCount(); });
        refused([&] { d.NewConnection(); });
        refused([&] {
            TClueDataList list;
            d.GetClues(QStringLiteral("sol"), list, false);
        });
        // Merged into a database of the program's own, which stays as it was.
        TClueDatabase host(good, false);
        refused([&] { host.MergeDatabase(f, nullptr, false, false); });
        EXPECT_EQ(host.ClueCount(), 1);
    }
}

TEST_F(ClueDbTest, AClueTooLargeToReadEndsItsLookUpWithAMessage)
{
    const QString f = File(QStringLiteral("big"));
    // A clue just past the limit, written by a program without one.
    Craft(f,
          {kTable, kRow,
           QStringLiteral(
               "insert into tblClues(EQUIV,Word,Clue) values ('LUNA','luna', substr(hex(zeroblob(%1)), 1, %1))")
               .arg(TSqliteDb::kMaxValueBytes + 1)});
    TClueDatabase d(f, false);
    TClueDataList list;
    try {
        d.GetClues(QStringLiteral("luna"), list, false);
        ADD_FAILURE() << "the clue was read";
    } catch (const ESqliteError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("pasa de 1 MB"))) << e.Message().toStdString();
    }
    // The rest of the file is read as usual.
    EXPECT_EQ(d.ClueCount(), 2);
    EXPECT_EQ(d.GetClues(QStringLiteral("sol"), list, false), 1);
    EXPECT_EQ(list[0]->Clue, QStringLiteral("Astro rey"));
}

TEST_F(ClueDbTest, AQueryOnAClueDatabaseIsBounded)
{
    // A good file whose rows make a long query: the limit, set low here,
    // ends it with a message.
    Add({{QStringLiteral("sol"), QStringLiteral("Astro")}});
    const auto old = ClueQueryTimeLimit();
    SetClueQueryTimeLimit(std::chrono::milliseconds(50));
    std::unique_ptr<TSqliteDb> con = db->NewConnection();
    SetClueQueryTimeLimit(old);
    EXPECT_THROW(con->ScalarInt(QStringLiteral("with recursive r(n) as (select 1 union all select n+1 from r) "
                                               "select count(*) from r, tblClues")),
                 ESqliteError);
    EXPECT_EQ(con->ScalarInt(QStringLiteral("select count(*) from tblClues")), 1);
}
