/*
 * Checks clue filters by running the SQL they build against six fixed rows and comparing the ids
 * that come back. In makes a filter input, BuildClueFilter turns it into statements with bound
 * values, and Ids runs them and returns the rows in view order. Because Ids also compares the two
 * forms of the select and the count, a test that calls it covers all three. Other tests run the
 * matching delete, read SQLite's query plan, or pass column names that must be refused.
 */
#include "clues/ClueFilter.h"

#include "ClueDbFixture.h"

#include <QLocale>

using namespace qlx;
using namespace qlx::test;

namespace {

class FilterTest : public ClueDbTest {
protected:
    void SetUp() override
    {
        ClueDbTest::SetUp();
        // The expected lists name rows by id, which follows the order of insertion here, so a new
        // row belongs at the end. Rows 3 and 6 have no citation, and 5 and 6 have no date.
        Add({{"abc", "Sr. Smith", QDate(2023, 1, 1), "Press"}, // 1
             {"abd", "Srs meeting", QDate(2023, 7, 4), "Press"}, // 2
             {"abcd", "It's an 'order by' x", QDate(2022, 12, 31), ""}, // 3
             {"xyz", "Last one", QDate(2024, 2, 1), "Book"}, // 4
             {"xyz", "Other", {}, "Book"}, // 5
             {"abc", "sr. jones", {}, ""}}); // 6
    }
    TRegMatches regMatches;
    QStringList Select(const QString& sql, const QVariantList& values)
    {
        QStringList ids;
        TSqliteStmt st = db->Con().Prepare(sql);
        // SQLite numbers its placeholders from 1, the list from 0.
        for (int i = 0; i < values.size(); ++i)
            st.BindValue(i + 1, values[i]);
        while (st.Step())
            ids << st.Text(0);
        return ids;
    }
    // The ids the view shows, in its order (the same read either way).
    QStringList Ids(const TClueFilterInput& in)
    {
        const TClueFilterQuery q = BuildClueFilter(*db, in);
        // The pattern must be set on the connection before a statement that uses it is run.
        if (!q.RegExPattern.isEmpty())
            regMatches.SetPattern(db->Con(), q.RegExPattern);
        const QStringList ids = Select(q.SelectSQL(), q.Values);
        // One list of values serves both selects and the count, so their placeholders must agree
        // in number and order. The two selects may read the table differently but must give the
        // same ids in the same sequence.
        EXPECT_EQ(Select(q.SelectSQL(true), q.Values), ids);
        EXPECT_EQ(db->Con().ScalarInt(q.CountSQL(), q.Values), ids.size());
        return ids;
    }
    // The plan SQLite chose for the statement, its steps one a line.
    QString Plan(const QString& sql, const QVariantList& values)
    {
        TSqliteStmt st = db->Con().Prepare(QStringLiteral("explain query plan ") + sql);
        for (int i = 0; i < values.size(); ++i)
            st.BindValue(i + 1, values[i]);
        QStringList steps;
        // Column 3 of a query plan row holds the readable step; the ones before it are numbers.
        while (st.Step())
            steps << st.Text(3);
        return steps.join(u'\n');
    }
    static TClueFilterInput In(const char* word, const char* column, TDataFilterType type, const char* value)
    {
        TClueFilterInput in;
        in.WordPattern = QString::fromUtf8(word);
        in.Column = QString::fromUtf8(column);
        in.Type = type;
        in.Value = QString::fromUtf8(value);
        return in;
    }
};

} // namespace

TEST_F(FilterTest, KindsWithAndWithoutAPattern)
{
    // An answer pattern without wildcards matches the start of a word, so abc also finds abcd (row
    // 3), while a?c has to cover the whole word and finds only rows 6 and 1. Text matches ignore
    // case, regular expressions included: ^S finds "sr. jones". Date limits include the day given.
    // Not-equal leaves out rows without a citation, and a repeated citation counts only within one
    // answer, so Press under abc and abd is no repeat.
    struct Case {
        const char* word;
        const char* column;
        TDataFilterType type;
        const char* value;
        QStringList ids;
    } cases[] = {
        {"", "Citation", dfExact, "Press", {"1", "2"}},
        {"abc", "Citation", dfExact, "Press", {"1"}},
        {"", "Clue", dfContains, "sr", {"6", "1", "2"}},
        {"ab?", "Clue", dfContains, "sr", {"6", "1", "2"}},
        {"", "Clue", dfContainsWord, "Sr.", {"6", "1"}},
        {"", "Clue", dfContainsWord, "'order", {"3"}},
        {"", "Clue", dfStarts, "Sr", {"6", "1", "2"}},
        {"x", "Clue", dfStarts, "O", {"5"}},
        {"", "Citation", dfNotSet, "", {"6", "3"}},
        {"abc", "Citation", dfNotSet, "", {"6", "3"}},
        {"", "Citation", dfNotEqual, "Press", {"5", "4"}},
        {"", "Date", dfLessThan, "2023-01-01", {"1", "3"}},
        {"", "Date", dfGreaterThan, "2023-07-04", {"2", "4"}},
        {"", "Clue", dfRegEx, "^s.*s$", {"6"}},
        {"ab", "Clue", dfRegEx, "^S", {"6", "1", "2"}},
        {"", "", dfDuplicated, "", {"6", "1", "5", "4"}},
        {"a", "", dfDuplicated, "", {"6", "1"}},
        {"", "Citation", dfDuplicated, "", {"5", "4"}},
        {"abc", "", dfExact, "", {"6", "1", "3"}},
        {"a?c", "", dfExact, "", {"6", "1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.word << " " << c.column << " " << int(c.type) << " " << c.value);
        EXPECT_EQ(Ids(In(c.word, c.column, c.type, c.value)), c.ids);
    }
}

TEST_F(FilterTest, AYearMeansTheWholeYear)
{
    // Less-than reaches to the end of the year and greater-than starts at its first day, so both
    // include rows 1 and 2, dated 2023-01-01 and 2023-07-04. Row 3, one day before the year, tells
    // the lower edge apart. Undated rows appear in none of the lists, not even for not-equal.
    struct Case {
        TDataFilterType type;
        QStringList ids;
    } cases[] = {
        {dfExact, {"1", "2"}},    {dfContains, {"1", "2"}},      {dfStarts, {"1", "2"}},
        {dfNotEqual, {"3", "4"}}, {dfLessThan, {"1", "3", "2"}}, {dfGreaterThan, {"1", "2", "4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        EXPECT_EQ(Ids(In("", "Date", c.type, "2023")), c.ids);
    }
    // A full date may also be typed in the short form of the user's locale; text that is no date
    // throws instead of giving an empty view.
    const QString shortDate = QLocale().toString(QDate(2023, 7, 4), QLocale::ShortFormat);
    TClueFilterInput in = In("", "Date", dfExact, "");
    in.Value = shortDate;
    EXPECT_EQ(Ids(in), QStringList{"2"});
    EXPECT_THROW(Ids(In("", "Date", dfExact, "no date")), SimpleMessageException);
}

TEST_F(FilterTest, OrderFollowsTheSortedColumnAndRecentFirst)
{
    TClueFilterInput in = In("", "Citation", dfExact, "Press");
    in.SortColumn = QStringLiteral("Date");
    EXPECT_EQ(Ids(in), (QStringList{"1", "2"}));
    in.MostRecentFirst = true;
    EXPECT_EQ(Ids(in), (QStringList{"2", "1"}));
    // Descending and most recent first cancel out on the date column, which brings back the oldest
    // first.
    in.SortDescending = true;
    EXPECT_EQ(Ids(in), (QStringList{"1", "2"}));
    in = In("", "Clue", dfContains, "s");
    in.SortColumn = QStringLiteral("Clue");
    in.SortDescending = true;
    // Small letters sort after capitals here, so "sr. jones" leads the descending list. With case
    // ignored, "Srs meeting" would come first.
    EXPECT_EQ(Ids(in).first(), QStringLiteral("6"));
    EXPECT_FALSE(BuildClueFilter(*db, TClueFilterInput{}).Filtered);
}

TEST_F(FilterTest, EachMatchingDeleteRemovesExactlyTheRowsShown)
{
    // The first two values hold quotes and SQL words that must be matched as plain text. The first
    // has a blank after its quote and occurs in no clue, so its delete must remove nothing.
    const TClueFilterInput inputs[] = {
        In("", "Clue", dfContains, "' order by"), In("", "Clue", dfContains, "'order by'"),
        In("abc", "Citation", dfNotSet, ""),      In("", "", dfDuplicated, ""),
        In("", "Citation", dfDuplicated, ""),     In("", "Clue", dfContainsWord, "Sr."),
        In("", "Date", dfStarts, "2023"),         In("x", "", dfExact, ""),
    };
    for (const TClueFilterInput& in : inputs) {
        SCOPED_TRACE(in.Value.toStdString());
        const QStringList before = Ids(TClueFilterInput{});
        const QStringList shown = Ids(in);
        const TClueFilterQuery q = BuildClueFilter(*db, in);
        db->Con().Exec(q.DeleteSQL(), q.Values);
        QStringList left = before;
        for (const QString& id : shown)
            left.removeAll(id);
        EXPECT_EQ(Ids(TClueFilterInput{}), left);
        EXPECT_EQ(Count(), 6 - shown.size());
        // Put the rows back for the next case.
        db->Con().Exec(QStringLiteral("delete from tblClues"));
        // Runs the whole set-up again so that the next filter finds the six rows under their usual
        // ids.
        SetUp();
    }
}

TEST_F(FilterTest, FewRowsAreReadAsStoredAndSortedManyFromTheIndex)
{
    // A view of few rows reads the table as stored; walking the index to
    // find them looks up every row through it.
    const QString walk = QStringLiteral("SCAN tblClues USING INDEX clues_index");
    // The line break is needed because the step that walks the index starts with the same words;
    // without it this text would be found in both plans.
    const QString scan = QStringLiteral("SCAN tblClues\n");
    struct Case {
        TClueFilterInput in;
        bool few;
        QString present, absent;
    } cases[] = {
        {In("", "Clue", dfContains, "sr"), false, walk, scan},
        {In("", "Clue", dfContains, "sr"), true, scan, walk},
        {In("", "Clue", dfContainsWord, "Sr."), true, scan, walk},
        {In("", "Citation", dfNotSet, ""), true, QStringLiteral("TEMP B-TREE FOR ORDER BY"), walk},
        // The answers with a repeated citation: the grouping sorts the table
        // as stored either way; the answers then come from the index.
        {In("", "Citation", dfDuplicated, ""), false, QStringLiteral("USING INDEX clues_index (EQUIV=?)"), walk},
        {In("", "Citation", dfDuplicated, ""), true, QStringLiteral("USING INDEX clues_index (EQUIV=?)"), walk},
        // An answer pattern reads its range of the index either way.
        {In("ab*", "Clue", dfContains, "sr"), true, QStringLiteral("USING INDEX clues_index (EQUIV>? AND EQUIV<?)"),
         walk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.in.Column.toStdString() << " " << int(c.in.Type) << " " << c.few);
        const TClueFilterQuery q = BuildClueFilter(*db, c.in);
        if (!q.RegExPattern.isEmpty())
            regMatches.SetPattern(db->Con(), q.RegExPattern);
        // The added line break lets a plan whose last step is the plain scan match as well.
        const QString plan = Plan(q.SelectSQL(c.few), q.Values) + u'\n';
        EXPECT_TRUE(plan.contains(c.present)) << plan.toStdString();
        EXPECT_FALSE(plan.contains(c.absent)) << plan.toStdString();
    }
}

TEST_F(FilterTest, UnknownColumnsAreRefused)
{
    // Names cannot be bound as values, so both the filtered and the sorting column are checked
    // while the query is built, before there is a statement to run.
    EXPECT_THROW(BuildClueFilter(*db, In("", "Clue] = 1; --", dfExact, "x")), ESqliteError);
    TClueFilterInput in;
    in.SortColumn = QStringLiteral("id; drop table tblClues");
    EXPECT_THROW(BuildClueFilter(*db, in), ESqliteError);
}
