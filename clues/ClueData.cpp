/*
 * Turns a clue record into the other shapes the program needs and back: a CSV line, the row a
 * puzzle takes, plain text and a clue set in RTF. SetCSVText reads the column order CSVText
 * writes: word, clue, date, citation, then custom values. The clue text keeps its markup in the
 * record and in the CSV; tags come off, or become RTF, only on the way to the grid. The remaining
 * functions italicise quoted titles and merge duplicate records in a list.
 */
#include "clues/ClueData.h"

#include "base/GeneralProcs.h"
#include "base/WordFormats.h"
#include "richtext/RTFUtils.h"
#include "grid/Grid.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace qlx {

QString TClueData::Format() const
{
    return GetWordFormat(Word);
}

QString TClueData::DisplayDate() const
{
    if (!Date.isValid())
        return QString();
    // The locale's own order and separators stay; only the year shrinks, so dd/MM/yyyy becomes
    // dd/MM/yy.
    QString fmt = QLocale().dateFormat(QLocale::ShortFormat);
    const qsizetype at = fmt.indexOf(QLatin1String("yyyy"));
    if (at >= 0)
        fmt.replace(at, 4, QStringLiteral("yy"));
    return QLocale().toString(Date, fmt);
}

QString TClueData::CSVText() const
{
    QString s = CSVQuote(Word) + u',' + CSVQuote(Clue);
    // Columns are known by position, so a later value forces the earlier ones out even when empty:
    // a citation without a date still gets its date column before it.
    if (Date.isValid() || !Citation.isEmpty() || OtherVals)
        s += u',' + DateToISOStr(Date);
    if (!Citation.isEmpty() || OtherVals)
        s += u',' + CSVQuote(Citation);
    if (OtherVals)
        for (const QString& v : *OtherVals)
            s += u',' + CSVQuote(v);
    return s;
}

namespace {

QDate ParseClueDate(const QString& s)
{
    // Text shaped like 2001-02-03 is read as ISO only; if that throws, the result is a null date
    // and the locale's format is not tried.
    if (s.size() == 10 && s[4] == u'-' && s[7] == u'-') {
        try {
            return ISOStrToDate(s);
        } catch (const std::exception&) {
            return QDate();
        }
    }
    const QDate d = QLocale().toDate(s, QLocale::ShortFormat);
    return d.isValid() ? d : QDate();
}

} // namespace

TGridClueRow TClueData::GridRow() const
{
    TGridClueRow row;
    row.ID = QString::number(ID);
    row.Word = Word;
    row.Clue = AsPlainText();
    // A formatted clue reaches the puzzle as an RTF fragment (pure ASCII,
    // so any code page reads it); plain text comes back unchanged and
    // stays plain.
    const QString rtf = MarkupToRTF(Clue, 1252, false);
    if (rtf != Clue)
        row.RTF = rtf.toLatin1();
    row.Citation = Citation;
    if (Date.isValid())
        row.Date = QDateTime(Date, QTime(0, 0));
    row.CSVText = CSVText();
    return row;
}

void TClueData::SetRTFClue(TClue& clue, uint32_t codePage, int fontSize, int fontIndex) const
{
    // The qualifier reaches the free function, which this member's name hides. Index and size
    // change places here, and both are int, so the compiler would not notice a mix-up.
    qlx::SetRTFClue(GridRow(), clue, codePage, fontIndex, fontSize);
}

// Lays the line over the record: an empty field among the first four leaves its member as it was,
// and custom values are appended to those already there.
void TClueData::SetCSVText(const QString& line)
{
    QString rest = line;
    bool more = !rest.isEmpty();
    for (int fieldNo = 1; more; ++fieldNo) {
        more = false;
        QString field;
        if (rest.size() >= 2 && rest.startsWith(u'"')) {
            bool inside = true;
            for (qsizetype i = 1; i < rest.size(); ++i) {
                // A doubled quote flips the state twice, so a comma after it still counts as
                // quoted.
                if (rest[i] == u'"') {
                    inside = !inside;
                } else if (rest[i] == u',' && !inside) {
                    field = CSVUnquote(rest.left(i));
                    rest = rest.mid(i + 1);
                    more = true;
                    break;
                }
                if (i == rest.size() - 1) {
                    field = CSVUnquote(rest);
                    rest.clear();
                    break;
                }
            }
        } else {
            const qsizetype comma = rest.indexOf(u',');
            if (comma < 0) {
                field = rest;
                rest.clear();
            } else {
                field = rest.left(comma);
                // A comma at the very end leaves an empty rest but sets more, so one last empty
                // field is still counted.
                rest = rest.mid(comma + 1);
                more = true;
            }
        }
        field = field.trimmed();
        // For w,c,,,,x the fifth and sixth fields give the custom values "" and "x", while date
        // and citation stay untouched.
        if (fieldNo >= 5) {
            // Custom values keep their position even when empty.
            if (!OtherVals)
                OtherVals.emplace();
            OtherVals->append(field);
            continue;
        }
        if (field.isEmpty())
            continue;
        switch (fieldNo) {
        case 1: Word = field; break;
        case 2: Clue = field; break;
        case 3: Date = ParseClueDate(field); break;
        case 4: Citation = field; break;
        }
    }
}

QString ItaliciseQuotedTitles(const QString& clue)
{
    static const QRegularExpression doubleQuoted(QStringLiteral("(\\s|^)\"([^\"]+)\""));
    static const QRegularExpression singleQuoted(QStringLiteral("\\B'([^']+)'\\B"));
    QString s = clue;
    // The pattern consumes the space before the opening quote, so \1 puts it back. Single quotes
    // are tried only if this changed nothing; their \B guards pass over apostrophes inside words,
    // as in don't.
    s.replace(doubleQuoted, QStringLiteral("\\1<i>\\2</i>"));
    if (s == clue)
        s.replace(singleQuoted, QStringLiteral("<i>\\1</i>"));
    return s;
}

bool HasQuotedTitles(const QString& clue)
{
    // Counts marks without pairing them, so two apostrophes are enough for true even where
    // ItaliciseQuotedTitles would change nothing.
    return clue.count(u'"') > 1 || clue.count(u'\'') > 1;
}

QString ClueToCSVLine(const TGrid& grid, const QString& answer, const TClue& clue, const QDateTime& date,
                      const QString& citation)
{
    if (answer.contains(u'?'))
        return QString();
    const auto row = grid.ClueToClueData(answer, clue, false, date);
    if (!row)
        return QString();
    TClueData d;
    d.Word = row->Word;
    d.Clue = row->Clue;
    d.Date = row->Date.date();
    // An empty citation means the row's own, a single space means none, and anything else replaces
    // it.
    d.Citation = citation.isEmpty() ? row->Citation : citation == QStringLiteral(" ") ? QString() : citation;
    return d.CSVText();
}

QString TaggedToPlainText(const QString& tagged)
{
    if (!tagged.contains(u'<') || !tagged.contains(u'>'))
        return tagged;
    static const QRegularExpression tags(QStringLiteral("</?(b|i|u|sub|sup)>"),
                                         QRegularExpression::CaseInsensitiveOption);
    QString s = tagged;
    // Tags go before entities are decoded, so an escaped &lt;b&gt; survives as the literal text
    // <b>.
    s.remove(tags);
    return HTMLUnescape(s);
}

QString TClueData::AsPlainText() const
{
    return TaggedToPlainText(Clue);
}

// Date, ID and custom values take no part, so records differing only in those count as duplicates.
int CompareClueData(const TClueData& a, const TClueData& b)
{
    if (int c = QString::compare(a.Word, b.Word, Qt::CaseSensitive))
        return c;
    if (int c = QString::compare(a.Clue, b.Clue, Qt::CaseSensitive))
        return c;
    return QString::compare(a.Citation, b.Citation, Qt::CaseSensitive);
}

void ReduceClueDuplicates(TClueDataList& list)
{
    // Sorting makes duplicates adjacent, and its stability lets the earliest in the list survive.
    // That one takes the latest valid date of its group: none, 1999 and 2001 give 2001.
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return CompareClueData(*a, *b) < 0; });
    TClueDataList out;
    out.reserve(list.size());
    for (auto& r : list) {
        if (!out.empty() && CompareClueData(*out.back(), *r) == 0) {
            if (r->Date.isValid() && (!out.back()->Date.isValid() || r->Date > out.back()->Date))
                out.back()->Date = r->Date;
            continue;
        }
        out.push_back(std::move(r));
    }
    list = std::move(out);
}

} // namespace qlx
