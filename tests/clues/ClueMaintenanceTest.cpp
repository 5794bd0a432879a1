/*
 * Checks the clean-up rules and the removal of custom columns by comparing the surviving rows or
 * their ids. A test takes the options from Only, switches on the rules it is about, runs
 * CleanupDatabase and reads the table back through Rows. Later tests give columns names full of
 * quotes and SQL, and make a step fail midway to see that the database is left as it was.
 */
#include "clues/ClueFilter.h"
#include "clues/ClueMaintenance.h"

#include "ClueDbFixture.h"

using namespace qlx;
using namespace qlx::test;

namespace {

class MaintenanceTest : public ClueDbTest {
protected:
    // The expression goes into the statement as written, so callers quote odd column names
    // themselves. Columns that may be NULL need ifnull, or the joined text of that row becomes
    // NULL.
    QStringList Rows(const QString& what = QStringLiteral("Word || '/' || Clue || '/' || ifnull(Citation,'') || '/' || "
                                                          "ifnull(Date,'')"))
    {
        QStringList out;
        TSqliteStmt st = db->Con().Prepare(QStringLiteral("select %1 from tblClues order by id").arg(what));
        while (st.Step())
            out << st.Text(0);
        return out;
    }
    // Compacting and removing duplicates are switched off here so that the rule a test turns on is
    // the only one that can change the rows.
    static TCleanupOptions Only()
    {
        TCleanupOptions o;
        o.Compact = false;
        o.Duplicates = false;
        return o;
    }
};

const QString kOddNames[] = {QStringLiteral("a]b \"c"), QStringLiteral("x\"); DROP TABLE tblClues;--")};

} // namespace

TEST_F(MaintenanceTest, ExactDuplicatesKeepTheNewestAndRespectWordAndCitation)
{
    Add({{"nice", "Pleasant"},
         {"nice", "Pleasant"},
         {"nice", "Pleasant", {}, "A"},
         {"Nice", "Pleasant"},
         {"café", "Bar"},
         {"cafe", "Bar"}});
    TCleanupOptions o = Only();
    o.Duplicates = true;
    CleanupDatabase(*db, o);
    // Only row 1 goes, as row 2 is the same clue and newer. A different citation (3), case (4) or
    // accent (5 and 6) makes a row one of its own.
    EXPECT_EQ(Rows(QStringLiteral("id")), (QStringList{"2", "3", "4", "5", "6"}));
}

TEST_F(MaintenanceTest, EarlierDatesGiveWayToTheLatest)
{
    Add({{"owl", "Hooter", QDate(2020, 1, 1)},
         {"owl", "Hooter", QDate(2022, 1, 1)},
         {"owl", "Hooter"},
         {"elk", "Deer"},
         {"elk", "Deer"}});
    TCleanupOptions o = Only();
    o.EarlierDate = true;
    CleanupDatabase(*db, o);
    EXPECT_EQ(Rows(), (QStringList{"owl/Hooter//2022-01-01", "elk/Deer//"}));
    // An undated row also gives way to a dated one, so row 2 outlives 3. Where no copy has a date,
    // the highest id stays: 5 rather than 4.
    EXPECT_EQ(Rows(QStringLiteral("id")), (QStringList{"2", "5"}));
}

TEST_F(MaintenanceTest, SimilarCaseKeepsThePreferredCaseAndAccentVariants)
{
    for (bool lower : {true, false}) {
        SCOPED_TRACE(lower);
        db->Con().Exec(QStringLiteral("delete from tblClues"));
        Add({{"Nice", "Pleasant"}, {"nice", "Pleasant"}, {"café", "Bar"}, {"cafe", "Bar"}, {"CAFÉ", "Bar"}});
        TCleanupOptions o = Only();
        o.SimilarCase = true;
        o.PreferLower = lower;
        CleanupDatabase(*db, o);
        QStringList words = Rows(QStringLiteral("Word"));
        words.sort();
        // café and CAFÉ are one word in two cases, accented letter included, and the preference
        // picks between them. The plain cafe has no partner and stays both times, even when
        // capitals are preferred.
        EXPECT_EQ(words, lower ? (QStringList{"cafe", "café", "nice"}) : (QStringList{"CAFÉ", "Nice", "cafe"}));
    }
}

TEST_F(MaintenanceTest, SimilarAndTooLongRules)
{
    Add({{"owl", "Hooter", {}, "A"}, {"owl", "Hooter", QDate(2021, 1, 1), "B"}, {"--", "Only punctuation"}});
    db->Con().Exec(QStringLiteral("insert into tblClues (EQUIV, Word, Clue) values (?, ?, 'x')"),
                   {QString(51, u'A'), QString(51, u'a')});
    TCleanupOptions o = Only();
    o.Similar = true;
    o.TooLong = true;
    o.Compact = true;
    CleanupDatabase(*db, o);
    // The later date wins although the citations differ. The too-long rule takes the 51-character
    // key and also the word made of punctuation alone.
    EXPECT_EQ(Rows(), QStringList{"owl/Hooter/B/2021-01-01"});
}

TEST_F(MaintenanceTest, OddColumnNamesPassEveryCommand)
{
    for (const QString& n : kOddNames)
        AddCustomColumn(*db, n);
    ASSERT_EQ(db->CustomFieldNames(), (QStringList{kOddNames[0], kOddNames[1]}));
    Add({{"owl", "Hooter"}, {"owl", "Hooter"}, {"elk", "Deer"}});
    // Row 2 keeps NULL in both columns, which makes it differ from row 1 and makes it the single
    // row that each not-set filter below finds.
    db->Con().Exec(QStringLiteral("update tblClues set \"a]b \"\"c\" = 'v' || id, \"x\"\"); DROP TABLE "
                                  "tblClues;--\" = 'w' where id <> 2"));
    CleanupDatabase(*db, TCleanupOptions{});
    EXPECT_EQ(Count(), 3); // the custom values differ

    // Filters and their deletes on both columns.
    for (const QString& n : kOddNames) {
        TClueFilterInput in;
        in.Column = n;
        in.Type = dfNotSet;
        in.SortColumn = n;
        const TClueFilterQuery q = BuildClueFilter(*db, in);
        EXPECT_EQ(db->Con().ScalarInt(q.CountSQL(), q.Values), 1);
    }
    // Removing one keeps ids and the other's values.
    ASSERT_TRUE(DeleteCustomColumn(*db, kOddNames[0]));
    // Built-in columns and unknown names are turned down with false, not with an exception.
    EXPECT_FALSE(DeleteCustomColumn(*db, QStringLiteral("Word")));
    EXPECT_FALSE(DeleteCustomColumn(*db, QStringLiteral("nothing")));
    EXPECT_EQ(db->CustomFieldNames(), QStringList{kOddNames[1]});
    EXPECT_EQ(Rows(QStringLiteral("id || '/' || Word || '/' || ifnull(\"x\"\"); DROP TABLE tblClues;--\", '')")),
              (QStringList{"1/owl/w", "2/owl/", "3/elk/w"}));
    // Dropping the column must leave the table with its index and no temporary table behind.
    EXPECT_EQ(db->Con().ScalarInt(QStringLiteral("select count(*) from sqlite_master where name='clues_index'")), 1);
    EXPECT_FALSE(db->Con().HasTable(QStringLiteral("tblClues_tmp")));
}

TEST_F(MaintenanceTest, AnInjectedErrorRollsBackTheWholeCleanUp)
{
    Add({{"owl", "Hooter"}, {"owl", "Hooter"}, {"--", "x"}, {"elk", "Deer"}, {"elk", "Deer"}});
    // The last delete of the clean-up (duplicates) meets a refusing trigger.
    db->Con().Exec(QStringLiteral(
        "create trigger refuse before delete on tblClues when old.Word = 'elk' begin select raise(abort, 'no'); end"));
    TCleanupOptions o = Only();
    o.TooLong = true;
    o.Duplicates = true;
    EXPECT_THROW(CleanupDatabase(*db, o), ESqliteError);
    // SQLite's raise(abort) undoes only the failing statement and leaves the transaction open. The
    // earlier delete of "--" therefore comes back only if the clean-up rolls back itself, which
    // the full count of five shows.
    EXPECT_EQ(Count(), 5);
    EXPECT_FALSE(db->Con().InTransaction());

    db->Con().Exec(QStringLiteral("ALTER TABLE tblClues ADD \"Extra\" TEXT"));
    db->Con().Exec(QStringLiteral("create table tblClues_tmp(x)")); // the rename will fail
    EXPECT_THROW(DeleteCustomColumn(*db, QStringLiteral("Extra")), ESqliteError);
    EXPECT_EQ(db->CustomFieldNames(), QStringList{"Extra"});
    EXPECT_EQ(Count(), 5);
}
