/*
 * Runs the SQLite wrapper against real database files: opening, binding, transactions, interrupts,
 * SQL functions and error texts. Apart from the test with a file that is no database, the tests
 * create a file at the path from NewDbFile, fill a small table with Exec, and read the outcome
 * back through the Scalar calls, Columns or a stepped statement. Failures are expected as
 * ESqliteError, whose message, detail and interrupted flag are checked separately. Braces inside a
 * test set the moment a connection closes or a transaction ends, so moving a closing brace changes
 * what is tested.
 */
#include "platform/Sqlite.h"

#include "TestSupport.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <tuple>

using namespace qlx;

namespace {

// Gives a path only; no file is made. Tests rely on nothing being there yet: the
// nested-transaction test creates table t again on every round under the same default name, which
// would fail on a file left from the round before.
QString NewDbFile(const QString& name = QStringLiteral("t.db"))
{
    return test::TempDir() + u'/' + name;
}

} // namespace

TEST(Sqlite, ExistingFilesOnlyUnlessCreating)
{
    const QString f = NewDbFile();
    // SQLite by default creates a file that is missing, so a mistyped path would quietly become an
    // empty database. The next line checks that the refused open left nothing behind.
    EXPECT_THROW(TSqliteDb(f, TSqliteDb::Open::Existing), ESqliteError);
    EXPECT_FALSE(QFile::exists(f));
    {
        // The inner block closes this connection before the file is opened again as an existing
        // one.
        TSqliteDb db(f, TSqliteDb::Open::CreateIfMissing);
        db.Exec(QStringLiteral("create table t(a)"));
    }
    EXPECT_TRUE(QFile::exists(f));
    TSqliteDb db(f, TSqliteDb::Open::Existing);
    // "delete" is SQLite's rollback journal, removed when a transaction ends. Write-ahead mode
    // would be remembered in the file and show here as "wal".
    EXPECT_EQ(db.ScalarText(QStringLiteral("pragma journal_mode")), "delete");
    EXPECT_EQ(db.Columns(QStringLiteral("t")), QStringList{"a"});
}

TEST(Sqlite, NotADatabaseIsAClearError)
{
    const QString f = NewDbFile();
    QFile file(f);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // A SQLite file starts with a fixed header text, which a run of x does not have. SQLite itself
    // looks at the header only on the first access, so the constructor has to read from the file
    // to throw here.
    file.write(QByteArray(2048, 'x'));
    file.close();
    EXPECT_THROW(TSqliteDb(f, TSqliteDb::Open::Existing), ESqliteError);
}

TEST(Sqlite, ValuesAreBoundAndReadBack)
{
    TSqliteDb db(NewDbFile(), TSqliteDb::Open::CreateIfMissing);
    db.Exec(QStringLiteral("create table t(s TEXT, d DATE, n INTEGER)"));
    // The quote would end a literal if the text were pasted into the SQL. The last character takes
    // two UTF-16 units and four UTF-8 bytes, so the conversion both ways is tested too.
    const QString evil = QStringLiteral("x'); DROP TABLE t;--  ñ€𝄞");
    db.Exec(QStringLiteral("insert into t values (?,?,?)"), {evil, QDate(2024, 5, 31), 7});
    // An invalid QVariant is bound as NULL; the second row read below proves it.
    db.Exec(QStringLiteral("insert into t values (?,?,?)"), {QVariant(), QVariant(), QVariant()});
    // SQLite has no date type, and a DATE column turns text that looks like a number into one. A
    // date written as 2024-05-31 stays text, whereas 20240531 would come back as an integer.
    TSqliteStmt st = db.Prepare(QStringLiteral("select s, d, typeof(d), n from t order by rowid"));
    ASSERT_TRUE(st.Step());
    EXPECT_EQ(st.Text(0), evil);
    EXPECT_EQ(st.Date(1), QDate(2024, 5, 31));
    EXPECT_EQ(st.Text(2), "text");
    EXPECT_EQ(st.Int(3), 7);
    ASSERT_TRUE(st.Step());
    EXPECT_TRUE(st.IsNull(0));
    // NULL reads as a null QString, which callers can tell from an empty one with isNull.
    EXPECT_TRUE(st.Text(0).isNull());
    EXPECT_FALSE(st.Date(1).isValid());
    EXPECT_FALSE(st.Step());
}

TEST(Sqlite, OneStatementPerPrepare)
{
    TSqliteDb db(NewDbFile(), TSqliteDb::Open::CreateIfMissing);
    // A closing semicolon with nothing after it is still one statement.
    db.Exec(QStringLiteral("create table t(a);"));
    // SQLite compiles the first statement and leaves the rest of the text over. The leftover must
    // be refused before anything runs: the table is still there, and the count of 0 shows that the
    // insert did not run either.
    EXPECT_THROW(db.Exec(QStringLiteral("insert into t values (1); drop table t")), ESqliteError);
    EXPECT_EQ(db.Columns(QStringLiteral("t")), QStringList{"a"});
    EXPECT_EQ(db.ScalarInt(QStringLiteral("select count(*) from t")), 0);
}

TEST(Sqlite, QuoteIdentChecksTheTable)
{
    TSqliteDb db(NewDbFile(), TSqliteDb::Open::CreateIfMissing);
    // A doubled quote inside a quoted name stands for one quote, so the second column is named a]b
    // "c and the third x"); DROP TABLE t;--.
    db.Exec(QStringLiteral("create table t(id, \"a]b \"\"c\", \"x\"\"); DROP TABLE t;--\")"));
    struct Case {
        // Names are matched without regard to case and come back in the table's own spelling: "ID"
        // gives "id" in quotes. A name that is no column of the table is refused rather than
        // quoted.
        QString name;
        QString quoted; // empty: refused
    } cases[] = {
        {QStringLiteral("ID"), QStringLiteral("\"id\"")},
        {QStringLiteral("a]b \"c"), QStringLiteral("\"a]b \"\"c\"")},
        {QStringLiteral("x\"); DROP TABLE t;--"), QStringLiteral("\"x\"\"); DROP TABLE t;--\"")},
        {QStringLiteral("nope"), QString()},
        {QStringLiteral("id; drop table t"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        if (c.quoted.isEmpty()) {
            EXPECT_THROW(db.QuoteIdent(QStringLiteral("t"), c.name), ESqliteError);
            continue;
        }
        const QString q = db.QuoteIdent(QStringLiteral("t"), c.name);
        EXPECT_EQ(q, c.quoted);
        // Names cannot be bound as parameters, so the quoted name goes into the SQL text while the
        // value is bound. Each insert fills one column and leaves the others NULL, which lets the
        // select below find its row again.
        db.Exec(QStringLiteral("insert into t (%1) values (?)").arg(q), {c.name});
        EXPECT_EQ(db.ScalarText(QStringLiteral("select %1 from t where %1 is not null").arg(q)), c.name);
    }
    EXPECT_EQ(db.Columns(QStringLiteral("t")).size(), 3);
}

TEST(Sqlite, TransactionRollsBackUnlessCommitted)
{
    TSqliteDb db(NewDbFile(), TSqliteDb::Open::CreateIfMissing);
    db.Exec(QStringLiteral("create table t(a)"));
    {
        // Without a Commit the closing brace undoes the insert.
        TSqliteTransaction tr(db);
        db.Exec(QStringLiteral("insert into t values (1)"));
    }
    EXPECT_EQ(db.ScalarInt(QStringLiteral("select count(*) from t")), 0);
    {
        TSqliteTransaction tr(db);
        db.Exec(QStringLiteral("insert into t values (1)"));
        tr.Commit();
    }
    EXPECT_EQ(db.ScalarInt(QStringLiteral("select count(*) from t")), 1);
    EXPECT_FALSE(db.InTransaction());
}

TEST(Sqlite, ATransactionInsideAnotherIsPartOfIt)
{
    // The outer transaction inserts 1 and the inner one 2. An inner rollback removes only the 2,
    // leaving one row; an outer rollback also removes what the inner one had committed, leaving
    // none.
    struct Case {
        const char* name;
        bool innerCommits, outerCommits;
        int rows;
    };
    for (const Case& c : {Case{"both commit", true, true, 2}, Case{"inner rolls back", false, true, 1},
                          Case{"outer rolls back the committed inner", true, false, 0}}) {
        SCOPED_TRACE(c.name);
        TSqliteDb db(NewDbFile(), TSqliteDb::Open::CreateIfMissing);
        db.Exec(QStringLiteral("create table t(a)"));
        {
            TSqliteTransaction outer(db);
            db.Exec(QStringLiteral("insert into t values (1)"));
            {
                TSqliteTransaction inner(db);
                db.Exec(QStringLiteral("insert into t values (2)"));
                if (c.innerCommits)
                    inner.Commit();
            }
            // Whichever way the inner transaction ended, the outer one must still be open.
            EXPECT_TRUE(db.InTransaction());
            if (c.outerCommits)
                outer.Commit();
        }
        EXPECT_FALSE(db.InTransaction());
        EXPECT_EQ(db.ScalarInt(QStringLiteral("select count(*) from t")), c.rows);
    }
}

TEST(Sqlite, InterruptStopsARunningStatementFromAnotherThread)
{
    TSqliteDb db(NewDbFile(), TSqliteDb::Open::CreateIfMissing);
    // An endless recursive query; only the interrupt ends it.
    TSqliteStmt st = db.Prepare(
        QStringLiteral("with recursive c(x) as (select 1 union all select x+1 from c) select count(*) from c"));
    // An interrupt that comes before the statement runs is lost, so the
    // stopper asks again until the statement has ended.
    std::atomic<bool> ended{false};
    // The stopper uses the connection while this thread is inside Step, so it has to be joined
    // before db goes out of scope.
    std::thread stopper([&] {
        while (!ended.load()) {
            db.Interrupt();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    try {
        st.Step();
        ADD_FAILURE() << "not interrupted";
    } catch (const ESqliteError& e) {
        EXPECT_TRUE(e.Interrupted());
    }
    // Set after the catch, whether or not Step threw; without it the stopper would loop for ever
    // and join would never return.
    ended = true;
    stopper.join();
    // An interrupt before the statement starts is not lost either.
    db.Interrupt();
    // The query is bounded at 100000 rows, so a lost interrupt shows as a failed expectation and
    // not as a test that hangs.
    EXPECT_THROW(db.Exec(QStringLiteral("with recursive c(x) as (select 1 union all select x+1 from c where x < "
                                        "100000) select count(*) from c")),
                 ESqliteError);
    // Takes the standing request back, so that the next statement can run to its end.
    db.ClearInterrupt();
    EXPECT_EQ(db.ScalarInt(QStringLiteral("select 41+1")), 42);
}

TEST(Sqlite, CaseFunctionsKnowEveryLetter)
{
    TSqliteDb db(NewDbFile(), TSqliteDb::Open::CreateIfMissing);
    // SQLite's own upper, lower and LIKE fold only the ASCII letters; without this call "é" would
    // stay as it is.
    db.RegisterCaseFunctions();
    EXPECT_EQ(db.ScalarText(QStringLiteral("select upper(?)"), {QStringLiteral("éclair ñandú-x")}),
              QStringLiteral("ÉCLAIR ÑANDÚ-X"));
    EXPECT_EQ(db.ScalarText(QStringLiteral("select lower(?)"), {QStringLiteral("ÉCLAIR Ω")}),
              QStringLiteral("éclair ω"));
    EXPECT_TRUE(db.ScalarText(QStringLiteral("select upper(null)")).isNull());
    // Only case is ignored, not accents: "e%" does not match "éclair". For "ab%cd" on "abxxcdcd"
    // the % may not settle for "xx", since a "cd" would be left over; it has to widen to "xxcd"
    // before the pattern ends with the text.
    struct Case {
        const char* pattern;
        const char* text;
        bool match;
    } cases[] = {
        {"%ÉCL%", "un éclair", true},
        {"é_lair", "ÉCLAIR", true},
        {"e%", "éclair", false},
        {"a\\%b", "a%b", true},
        {"a\\%b", "axb", false},
        {"%", "", true},
        {"_", "", false},
        {"ab%cd", "abxxcdcd", true},
        {"ab%cd", "abxxc", false},
        {"_x", "😀x", true}, // one character outside the 16-bit plane
        {"%ñ%", "ÑANDÚ", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        // LIKE has no escape character unless the statement names one. The two forms reach the
        // registered function with two and with three arguments, so both are exercised.
        const bool esc = QString::fromUtf8(c.pattern).contains(u'\\');
        const QString sql = esc ? QStringLiteral("select ? like ? escape '\\'") : QStringLiteral("select ? like ?");
        EXPECT_EQ(db.ScalarInt(sql, {QString::fromUtf8(c.text), QString::fromUtf8(c.pattern)}), c.match ? 1 : 0);
    }
}

TEST(Sqlite, FunctionsAreRegisteredPerConnection)
{
    const QString f = NewDbFile();
    TSqliteDb a(f, TSqliteDb::Open::CreateIfMissing);
    // Both connections are open on the same file, yet a function belongs to the connection that
    // registered it and is not stored in the database.
    TSqliteDb b(f, TSqliteDb::Open::Existing);
    a.CreateFunction(QStringLiteral("twice"), 1, [](const QStringList& args) { return args[0] + args[0]; });
    EXPECT_EQ(a.ScalarText(QStringLiteral("select twice('ab')")), "abab");
    EXPECT_THROW(b.ScalarText(QStringLiteral("select twice('ab')")), ESqliteError);
}

TEST(Sqlite, ATestFunctionReadsTheTextInPlaceAndAnswersOneOrZero)
{
    TSqliteDb db(NewDbFile(), TSqliteDb::Open::CreateIfMissing);
    QStringList seen;
    // The text comes as a pointer and a length in UTF-16 units, so the length is passed on when
    // the copy is made.
    db.CreateTestFunction(QStringLiteral("even"), [&seen](const char16_t* text, size_t length) {
        const QString s = QString::fromUtf16(text, qsizetype(length));
        if (s == QStringLiteral("mal"))
            throw SimpleMessageException(QStringLiteral("Texto no válido"));
        seen << s;
        return length % 2 == 0;
    });
    // "ñandú" has five units and gives 0; "ab" and the empty text have an even number and give 1.
    // The number 12 arrives as the text "12". NULL gives NULL without the function being called.
    struct Case {
        const char* sql;
        const char* result; // as text; empty for NULL
    } cases[] = {
        {"select even('ñandú')", "0"}, {"select even('ab')", "1"}, {"select even('')", "1"},
        {"select even(null)", ""},     {"select even(12)", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        TSqliteStmt st = db.Prepare(QString::fromUtf8(c.sql));
        ASSERT_TRUE(st.Step());
        EXPECT_EQ(st.IsNull(0), !*c.result);
        if (*c.result) {
            EXPECT_EQ(st.Text(0), QString::fromUtf8(c.result));
        }
    }
    // Four texts for five statements: the NULL never reached the function. QString() compares
    // equal to the empty text.
    EXPECT_EQ(seen, (QStringList{QStringLiteral("ñandú"), QStringLiteral("ab"), QString(), QStringLiteral("12")}));
    try {
        db.ScalarInt(QStringLiteral("select even('mal')"));
        ADD_FAILURE() << "no error";
    } catch (const ESqliteError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Texto no válido"));
    }
}

TEST(Sqlite, ErrorsSpeakSpanishAndKeepTheDriversTextAside)
{
    // Runs a call that must fail and returns its message and detail. If nothing is thrown, the
    // test is marked as failed and two empty strings come back, so the checks that follow still
    // run.
    const auto error = [](const std::function<void()>& run) {
        try {
            run();
        } catch (const ESqliteError& e) {
            return std::make_pair(e.Message(), e.Detail());
        }
        ADD_FAILURE() << "no error";
        return std::make_pair(QString(), QString());
    };
    TSqliteDb db(NewDbFile(), TSqliteDb::Open::CreateIfMissing);
    db.Exec(QStringLiteral("create table t(a unique)"));
    db.Exec(QStringLiteral("insert into t values (1), (2), (3)"));

    auto [text, detail] = error([&] { db.Exec(QStringLiteral("select * from nope")); });
    EXPECT_EQ(text, QStringLiteral("La base de datos no pudo ejecutar la consulta."));
    EXPECT_TRUE(detail.contains(QStringLiteral("no such table"))) << detail.toStdString();
    // The detail carries SQLite's own wording and the statement, while the message stays free of
    // both.
    EXPECT_TRUE(detail.contains(QStringLiteral("select * from nope")));

    std::tie(text, detail) = error([&] { db.Exec(QStringLiteral("insert into t values (1)")); });
    EXPECT_EQ(text, QStringLiteral("Un valor no cumple las reglas de la tabla."));

    // A function replaced while a statement still has rows to give.
    db.CreateFunction(QStringLiteral("f"), 1, [](const QStringList& a) { return a[0]; });
    {
        // One row has been read and two are still to come, so the statement counts as active.
        // SQLite refuses to change a function in that state. The block ends the statement before
        // the connection is used again.
        TSqliteStmt open = db.Prepare(QStringLiteral("select f(a) from t"));
        ASSERT_TRUE(open.Step());
        std::tie(text, detail) = error([&] { db.CreateFunction(QStringLiteral("f"), 1, {}); });
        EXPECT_EQ(text, QStringLiteral("La base de datos está ocupada: otra operación la está usando."));
        EXPECT_TRUE(detail.contains(QStringLiteral("active statements")));
    }
    // A function of ours that fails says so in its own words.
    db.CreateFunction(QStringLiteral("g"), 1, [](const QStringList&) -> QString {
        throw SimpleMessageException(QStringLiteral("Expresión no válida"));
    });
    std::tie(text, detail) = error([&] { db.ScalarText(QStringLiteral("select g(a) from t")); });
    EXPECT_EQ(text, QStringLiteral("Expresión no válida"));
    // ... and the next error of the driver is the driver's again.
    std::tie(text, detail) = error([&] { db.Exec(QStringLiteral("select * from nope")); });
    EXPECT_EQ(text, QStringLiteral("La base de datos no pudo ejecutar la consulta."));
}

TEST(Sqlite, AStepThatRunsPastItsLimitEndsWithAMessageNotAsAUserStop)
{
    TSqliteDb db(NewDbFile(), TSqliteDb::Open::CreateIfMissing);
    // The limit holds for a single step, and the endless query below needs just one, because
    // count(*) gives no row before the recursion ends.
    db.SetStepTimeLimit(std::chrono::milliseconds(50));
    try {
        db.ScalarInt(
            QStringLiteral("with recursive c(x) as (select 1 union all select x+1 from c) select count(*) from c"));
        ADD_FAILURE() << "an endless query ran to an end";
    } catch (const ESqliteError& e) {
        EXPECT_FALSE(e.Interrupted()); // callers end silently on the user's stop
        EXPECT_TRUE(e.Message().contains(QStringLiteral("tardó más de 1 s"))) << e.Message().toStdString();
    }
    // The next statement has a time of its own.
    EXPECT_EQ(db.ScalarInt(QStringLiteral("select 41+1")), 42);
}

// Everything a connection opens may come from elsewhere: what the file's
// schema or a statement could do beyond reading and writing rows is off.
TEST(Sqlite, AFileCannotReachBeyondItsRows)
{
    // The three blocks share this file one after the other; the table and its row from the first
    // are read in the second.
    const QString file = NewDbFile();
    {
        TSqliteDb db(file, TSqliteDb::Open::CreateIfMissing);
        db.Exec(QStringLiteral("create table t(a text)"));
        db.Exec(QStringLiteral("insert into t values ('x')"));
        // No editing of the schema's own text.
        db.Exec(QStringLiteral("pragma writable_schema=on"));
        EXPECT_THROW(db.Exec(QStringLiteral("update sqlite_schema set sql='create table t(a text, b text)'")),
                     ESqliteError);
    }
    {
        // A view of the file cannot call a function of the program that
        // could do more than compute from its arguments; the pure ones that
        // stand in for SQLite's own (upper, lower, like) serve it.
        TSqliteDb db(file, TSqliteDb::Open::Existing);
        db.RegisterCaseFunctions();
        db.CreateFunction(QStringLiteral("f"), 1, [](const QStringList& a) { return a[0]; });
        // Creating the view succeeds because SQLite does not look up its functions then. The
        // refusal comes when the view is read, while the same call written directly in a statement
        // works.
        db.Exec(QStringLiteral("create view v as select f(a) as u from t"));
        EXPECT_THROW(db.ScalarText(QStringLiteral("select u from v")), ESqliteError);
        EXPECT_EQ(db.ScalarText(QStringLiteral("select f(a) from t")), QStringLiteral("x"));
        db.Exec(QStringLiteral("create view w as select upper(a) as u from t where a like 'X'"));
        EXPECT_EQ(db.ScalarText(QStringLiteral("select u from w")), QStringLiteral("X"));
    }
    {
        // No value past the limit is written or read.
        TSqliteDb db(file, TSqliteDb::Open::Existing);
        // The letter a is one byte in UTF-8, so in that encoding the value is exactly one byte
        // over the limit.
        const QString big(TSqliteDb::kMaxValueBytes + 1, u'a');
        try {
            db.Exec(QStringLiteral("insert into t values (?)"), {big});
            ADD_FAILURE() << "a value past the limit was stored";
        } catch (const ESqliteError& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("pasa de 1 MB"))) << e.Message().toStdString();
        }
    }
}
