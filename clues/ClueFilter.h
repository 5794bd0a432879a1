#pragma once
// The manager window's view of a clue database as SQL: an answer pattern,
// one condition on one column, an order, and from the same parts the count
// and the delete of exactly the rows shown. Every value is bound; column
// names are checked against the table and quoted.

#include <QString>
#include <QVariant>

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

struct TClueFilterQuery {
    bool Filtered = false; // false: the full view
    QString From; // "from ... where ..." without the order
    QString Order;
    QVariantList Values; // bound in order to From's "?"
    // The regular expression the condition matches through regmatches
    // (empty when none).
    QString RegExPattern;

    QString SelectSQL() const { return QStringLiteral("select * ") + From + QStringLiteral(" order by ") + Order; }
    QString CountSQL() const { return QStringLiteral("select count(*) ") + From; }
    QString DeleteSQL() const
    {
        return QStringLiteral("delete from tblClues where id in (select tblClues.id ") + From + u')';
    }
};

// The view for the input. Raises SimpleMessageException for a date value
// that is no date and ESqliteError for an unknown column.
TClueFilterQuery BuildClueFilter(TClueDatabase& db, const TClueFilterInput& in);

// Registers regmatches(text) on the connection: true where the pattern
// (case-insensitive) matches. The registration owns the compiled pattern;
// raises ERegExError for a bad pattern.
void RegisterRegMatches(TSqliteDb& db, const QString& pattern);
void RemoveRegMatches(TSqliteDb& db);

} // namespace qlx
