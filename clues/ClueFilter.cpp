/*
 * Turns the filter input into the pieces of an SQL query and supplies the regular expression
 * function such a query may call. BuildClueFilter fills From, Order, Values and RegExPattern, and
 * SelectSQL joins them into the statement. When RegExPattern is not empty, TRegMatches::SetPattern
 * has to run on the same connection before the statement does, since the condition then calls
 * regmatches. Values must stay in the order of the question marks in From.
 */
#include "clues/ClueFilter.h"

#include "base/Exceptions.h"
#include "base/GeneralProcs.h"
#include "clues/ClueDatabase.h"
#include "clues/ClueFieldNames.h"
#include "wordlists/RegEx.h"

namespace qlx {

namespace {

const QString kTable = QStringLiteral("tblClues");

// True for four characters that read as a number. The dash is ruled out because toInt would take
// "-123" as a number too.
bool IsYear(const QString& v)
{
    if (v.size() != 4 || v.contains(u'-'))
        return false;
    bool ok = false;
    v.toInt(&ok);
    return ok;
}

// Gives the ISO form that date conditions compare with. Text shaped like 2023-05-01 is tried as
// ISO first; when that raises, it still gets its chance as a date in the user's own format, and
// only then is the value refused.
QString DateValue(const QString& v)
{
    if (v.size() == 10 && v[4] == u'-' && v[7] == u'-') {
        try {
            return DateToISOStr(ISOStrToDate(v));
        } catch (const std::exception&) {
        }
    }
    const QDate d = ReadUserDate(v);
    if (!d.isValid())
        throw SimpleMessageException(QStringLiteral("'%1' no es una fecha válida").arg(v));
    return DateToISOStr(d);
}

// The user's text as a LIKE pattern that matches it literally: "%", "_"
// and the escape character itself lose their meaning.
QString LikeLiteral(const QString& v)
{
    // For example 50%_a becomes 50\%\_a, which relies on the "escape" clause that the like
    // conditions below carry.
    QString s;
    s.reserve(v.size() + 8);
    for (const QChar ch : v) {
        if (ch == u'%' || ch == u'_' || ch == u'\\')
            s += u'\\';
        s += ch;
    }
    return s;
}

} // namespace

TClueFilterQuery BuildClueFilter(TClueDatabase& db, const TClueFilterInput& in)
{
    TSqliteDb& con = db.Con();
    TClueFilterQuery q;
    QString key = in.WordPattern.isEmpty() ? QString() : db.IndexKeyStr(in.WordPattern, true);
    const QString value = in.Value.trimmed();
    // A column without a value sets no condition, except for dfNotSet, which needs none.
    const bool hasColumn = !in.Column.isEmpty() && (!value.isEmpty() || in.Type == dfNotSet);
    q.Filtered = !key.isEmpty() || hasColumn || in.Type == dfDuplicated;

    // Order.
    if (!in.SortColumn.isEmpty()) {
        const QString sorted = con.QuoteIdent(kTable, in.SortColumn);
        bool desc = in.SortDescending;
        // For the date column the two settings combine: descending together with most recent first
        // turns back to ascending.
        const bool isDate = in.SortColumn.compare(QStringLiteral("Date"), Qt::CaseInsensitive) == 0;
        if (isDate && in.MostRecentFirst)
            desc = !desc;
        QStringList order{sorted + (desc ? QStringLiteral(" desc") : QString())};
        // The other standard columns break ties, leaving out the one already sorted by. Sorting by
        // Clue descending gives Clue desc, then EQUIV, Word, Date and id.
        for (const char* f : {"EQUIV", "Word", "Date", "id"})
            if (in.SortColumn.compare(QLatin1String(f), Qt::CaseInsensitive) != 0)
                order << QString::fromLatin1(f);
        q.Order = order.join(u',');
    } else {
        q.Order = in.MostRecentFirst ? QStringLiteral("EQUIV,word,Date desc,id desc")
                                     : QStringLiteral("EQUIV,word,Date,id");
    }
    // The full view drops the order built above, a chosen sort column included.
    if (!q.Filtered) {
        q.From = QStringLiteral("from tblClues");
        q.Order = QStringLiteral("EQUIV, id");
        return q;
    }

    QString wordPart;
    QVariantList wordValues;
    if (!key.isEmpty()) {
        // A plain answer matches as a beginning: CASA becomes CASA* and finds CASADO as well. With
        // a wildcard typed, the pattern is used as it is.
        if (!key.contains(u'?') && !key.contains(u'*'))
            key += u'*';
        wordPart = QStringLiteral("EQUIV GLOB ?");
        wordValues << key;
    }

    // The inner select finds the answers that occur more than once, or more than once with the
    // same value in the chosen column. The outer one shows all rows of those answers: with two
    // clues "Hogar" and one "Edificio" for CASA, grouping by clue lists all three. The answer
    // pattern stands only in the inner select, so it is bound once.
    if (in.Type == dfDuplicated) {
        QString grouping;
        if (!in.Column.isEmpty())
            grouping = u',' + con.QuoteIdent(kTable, in.Column);
        // The answers come from the index in order, each looked up once. A
        // grouping by another column sorts the table read as stored: walking
        // the index would look up every row through it for that column.
        const QString scan = !wordPart.isEmpty() ? QStringLiteral("where ") + wordPart
            : grouping.isEmpty()                 ? QString()
                                                 : QStringLiteral("not indexed");
        q.From = QStringLiteral("from tblClues where EQUIV in (select EQUIV from tblClues %1 group by EQUIV%2 having "
                                "count(*)>1)")
                     .arg(scan, grouping);
        q.Values = wordValues;
        return q;
    }

    QString condition;
    QVariantList condValues;
    if (hasColumn) {
        const QString c = con.QuoteIdent(kTable, in.Column);
        const bool isDate = in.Column.compare(QStringLiteral("Date"), Qt::CaseInsensitive) == 0;
        const bool textMatch = in.Type == dfRegEx || in.Type == dfContainsWord;
        // Both bounds include the year itself: 2023 with dfLessThan goes up to 2023-12-31, and
        // with dfGreaterThan it starts at 2023-01-01. The types without a case of their own, such
        // as dfContains, take the whole year as a range.
        if (isDate && in.Type != dfNotSet && !textMatch && IsYear(value)) {
            // A year stands for every day of it.
            const QString first = value + QStringLiteral("-01-01"), last = value + QStringLiteral("-12-31");
            switch (in.Type) {
            case dfNotEqual:
                condition = QStringLiteral("(%1 < ? or %1 > ?)").arg(c);
                condValues << first << last;
                break;
            case dfLessThan:
                condition = c + QStringLiteral(" <= ?");
                condValues << last;
                break;
            case dfGreaterThan:
                condition = c + QStringLiteral(" >= ?");
                condValues << first;
                break;
            default:
                condition = QStringLiteral("(%1 >= ? and %1 <= ?)").arg(c);
                condValues << first << last;
                break;
            }
        } else {
            // Date conditions compare ISO text, so the value is converted first, which raises for
            // text that is no date. Regular expression and word searches keep the text as typed.
            const QString v = isDate && !textMatch && in.Type != dfNotSet ? DateValue(value) : value;
            switch (in.Type) {
            case dfExact:
                condition = c + QStringLiteral(" = ?");
                condValues << v;
                break;
            case dfContains:
                condition = c + QStringLiteral(" like ? escape '\\'");
                condValues << u'%' + LikeLiteral(v) + u'%';
                break;
            case dfStarts:
                condition = c + QStringLiteral(" like ? escape '\\'");
                condValues << LikeLiteral(v) + u'%';
                break;
            // An empty string counts as not set, just like null.
            case dfNotSet: condition = QStringLiteral("(%1 is null or %1 = '')").arg(c); break;
            case dfNotEqual:
                condition = c + QStringLiteral(" <> ?");
                condValues << v;
                break;
            // Both comparisons include the value itself, in spite of their names.
            case dfLessThan:
                condition = c + QStringLiteral(" <= ?");
                condValues << v;
                break;
            case dfGreaterThan:
                condition = c + QStringLiteral(" >= ?");
                condValues << v;
                break;
            case dfContainsWord:
                condition = QStringLiteral("regmatches(%1)").arg(c);
                // The word has to stand between white space or the ends of the text: "sol" is
                // found in "el sol sale" but not in "el sol, sale". Quoting makes its special
                // characters literal.
                q.RegExPattern = QStringLiteral("(?:^|\\s)") + QuoteRegEx(v) + QStringLiteral("(?:$|\\s)");
                break;
            case dfRegEx:
                condition = QStringLiteral("regmatches(%1)").arg(c);
                q.RegExPattern = v;
                break;
            // Handled by the early return above; the case only completes the switch.
            case dfDuplicated: break;
            }
        }
    }
    QStringList parts;
    if (!wordPart.isEmpty())
        parts << wordPart;
    if (!condition.isEmpty())
        parts << condition;
    // At least one part exists here, since a filtered view that is not about duplicates has an
    // answer pattern or a column condition. The answer part comes first, and its value is
    // therefore bound first.
    q.From = QStringLiteral("from tblClues where ") + parts.join(QStringLiteral(" and "));
    q.Values = wordValues + condValues;
    return q;
}

QString TClueFilterQuery::SelectSQL(bool fewRows) const
{
    // Only an order led by EQUIV changes: EQUIV,word,Date,id becomes +EQUIV,word,Date,id. An order
    // led by another column stays as it is.
    QString order = Order;
    // "+EQUIV" sorts as EQUIV does, but no index can give its order.
    if (fewRows && order.startsWith(QLatin1String("EQUIV")))
        order.prepend(u'+');
    return QStringLiteral("select * ") + From + QStringLiteral(" order by ") + order;
}

TRegMatches::TRegMatches()
    : m_current(std::make_shared<std::shared_ptr<TRegEx>>())
{
}

TRegMatches::~TRegMatches() = default;

bool TRegMatches::RegisteredOn(const TSqliteDb& db) const
{
    return m_serial == db.Serial();
}

// The pattern is compiled before anything else, so an exception leaves the old pattern and the
// registration in place. On a connection already registered only the held pattern is swapped and
// no statement has to be released.
void TRegMatches::SetPattern(TSqliteDb& db, const QString& pattern, const std::function<void()>& releaseStatements)
{
    auto re = std::make_shared<TRegEx>(pattern, true);
    if (!RegisteredOn(db)) {
        if (releaseStatements)
            releaseStatements();
        // The function reads the pattern of the moment through the holder.
        std::weak_ptr<std::shared_ptr<TRegEx>> holder = m_current;
        // The function may outlive this object on the connection. It holds the pattern weakly, so
        // once the object is gone it matches nothing. Its own copy of the pointer keeps the
        // expression alive during a match.
        db.CreateTestFunction(QStringLiteral("regmatches"), [holder](const char16_t* text, size_t length) {
            const auto h = holder.lock();
            const std::shared_ptr<TRegEx> now = h ? *h : nullptr;
            return now && now->Match(text, length);
        });
        m_serial = db.Serial();
    }
    *m_current = std::move(re);
}

void TRegMatches::Remove(TSqliteDb& db)
{
    // Has to be read before the serial is cleared, or the function would stay on the connection.
    // The serial goes to 0 for another connection too, so the next SetPattern registers afresh.
    const bool here = RegisteredOn(db);
    m_serial = 0;
    if (here)
        db.RemoveFunction(QStringLiteral("regmatches"), 1);
}

} // namespace qlx
