#pragma once
// The manager window's view of a clue database as SQL: an answer pattern,
// one condition on one column, an order, and from the same parts the count
// and the delete of exactly the rows shown. Every value is bound; column
// names are checked against the table and quoted.

#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <memory>

namespace qlx {

class TClueDatabase;
class TSqliteDb;

enum TDataFilterType {
    dfExact,
    dfContains,
    dfContainsWord,
    dfStarts,
    dfNotSet,
    dfNotEqual,
    dfLessThan,
    dfGreaterThan,
    dfRegEx,
    dfDuplicated
};

struct TClueFilterInput {
    QString WordPattern; // the answer box ("?" and "*" as patterns)
    QString Column; // a column name, empty for none
    TDataFilterType Type = dfExact;
    QString Value; // trimmed by the builder
    QString SortColumn; // empty: the default order
    bool SortDescending = false;
    bool MostRecentFirst = false;
};

// Up to this many matching rows a view reads the table as stored and sorts
// them (see TClueFilterQuery::SelectSQL): past about a thousand matches the
// walk of the answer index reaches its first page of rows sooner.
constexpr int64_t kFewClueRows = 1024;

struct TClueFilterQuery {
    bool Filtered = false; // false: the full view
    QString From; // "from ... where ..." without the order
    QString Order;
    QVariantList Values; // bound in order to From's "?"
    // The regular expression the condition matches through regmatches
    // (empty when none).
    QString RegExPattern;

    // The rows in order. With fewRows the order is kept from the answer
    // index: the table is read as stored and the few matches sorted, where
    // walking the index would look up every row of the table through it
    // (many times slower) to find them. With many matches the index gives
    // the first rows at once, before the rest are sorted.
    QString SelectSQL(bool fewRows = false) const;
    QString CountSQL() const { return QStringLiteral("select count(*) ") + From; }
    QString DeleteSQL() const
    {
        return QStringLiteral("delete from tblClues where id in (select tblClues.id ") + From + u')';
    }
};

// The view for the input. Raises SimpleMessageException for a date value
// that is no date and ESqliteError for an unknown column.
TClueFilterQuery BuildClueFilter(TClueDatabase& db, const TClueFilterInput& in);

class TRegEx;

// regmatches(text) on a connection: true where the current pattern
// (case-insensitive) matches. The function is registered once per
// connection and afterwards only its pattern changes: SQLite refuses to
// replace a function while any statement of the connection is open, as the
// statement of a view with rows still unread is.
class TRegMatches {
public:
    TRegMatches();
    ~TRegMatches();
    // Compiles the pattern (ERegExError for a bad one, nothing changed) and
    // makes it the one regmatches uses on db. When the function has to be
    // registered on db first, releaseStatements runs before, to finish the
    // caller's open statements.
    void SetPattern(TSqliteDb& db, const QString& pattern, const std::function<void()>& releaseStatements = {});
    bool RegisteredOn(const TSqliteDb& db) const;
    bool Registered() const { return m_serial != 0; }
    // Takes the function off db again (when it was registered there).
    void Remove(TSqliteDb& db);

private:
    std::shared_ptr<std::shared_ptr<TRegEx>> m_current;
    uint64_t m_serial = 0; // the connection registered on; 0 none
};

} // namespace qlx
