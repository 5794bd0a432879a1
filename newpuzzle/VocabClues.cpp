/*
 * Turns typed word and clue rows into CSV lines or clue records, and carries clues between text, a
 * clue database and a grid. Text passes from ClueTextLines through ClueGridRowsFromLines to rows,
 * which ClueGridLines and ClueGridRecords turn into output through one shared filter.
 * SplitClueCSVLine is the parser under both the row reading and the used-clue matching, so a
 * change to its quoting rules reaches them all. The functions keep no state between calls, and the
 * two that write to the database do so inside a transaction.
 */
#include "newpuzzle/VocabClues.h"

#include "base/CodePages.h"
#include "base/LetterMaps.h"
#include "base/WordStringLists.h"
#include "clues/ClueDatabase.h"
#include "grid/Clue.h"
#include "grid/Grid.h"
#include "platform/Sqlite.h"

#include <set>
#include <utility>

namespace qlx {

QStringList SplitClueCSVLine(const QString& line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    bool fieldStart = true;
    // A quote opens a quoted field only as the field's first character; later in an unquoted field
    // it is plain text. So a,"b ""c"", d",5" gives the three fields a / b "c", d / 5".
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < line.size() && line[i + 1] == u'"') {
                    field += u'"';
                    ++i;
                } else
                    quoted = false;
            } else
                field += c;
        } else if (c == u',') {
            fields << field;
            field.clear();
            fieldStart = true;
            // Skips the reset at the end of the loop, which would otherwise make a quote right
            // after the comma count as text.
            continue;
        } else if (c == u'"' && fieldStart)
            quoted = true;
        else
            field += c;
        fieldStart = false;
    }
    // The last field has no comma after it, so it is added here: an empty line gives one empty
    // field, and "a," gives two.
    fields << field;
    return fields;
}

QStringList ClueTextLines(const QByteArray& bytes, const std::optional<TEncoding>& encoding)
{
    QString text = DecodeText(bytes, encoding);
    text.remove(u'\r');
    QStringList lines = text.split(u'\n');
    // Drops just the empty piece after a final line feed; other blank lines stay in the list.
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

std::vector<TClueGridRow> ClueGridRowsFromLines(const QStringList& lines)
{
    std::vector<TClueGridRow> rows;
    for (const QString& line : lines) {
        if (line.trimmed().isEmpty())
            continue;
        const QStringList fields = SplitClueCSVLine(line);
        if (fields.size() < 2 || fields[0].trimmed().isEmpty())
            continue;
        rows.push_back({CleanPastedText(fields[0].trimmed()), fields[1].trimmed()});
    }
    return rows;
}

QString ClueGridKey(const QString& word)
{
    return StripSpaceAndPunctuation(word);
}

QString ClueGridLine(const QString& word, const QString& clueCell)
{
    const qsizetype cite = clueCell.indexOf(QStringLiteral("\\ "));
    if (cite < 0)
        return word + u',' + CSVQuote(clueCell.trimmed());
    return word + u',' + CSVQuote(clueCell.left(cite).trimmed()) + QStringLiteral(",,")
        + CSVQuote(clueCell.mid(cite + 2).trimmed());
}

namespace {

// The rows worth handing over: a word with letters, not used before.
template <class F> void ForUsableClueRows(const std::vector<TClueGridRow>& rows, const TUsedKeyTest& used, F&& f)
{
    for (const TClueGridRow& row : rows) {
        const QString word = CleanListWord(row.Word);
        const QString key = ClueGridKey(word);
        // The used test gets the key, not the cleaned word, so its set must hold keys made by
        // ClueGridKey.
        if (key.isEmpty() || (used && used(key)))
            continue;
        f(word, row.Clue);
    }
}

} // namespace

QStringList ClueGridLines(const std::vector<TClueGridRow>& rows, const TUsedKeyTest& used)
{
    TWordStringList list;
    list.Sorted = true;
    ForUsableClueRows(rows, used,
                      [&](const QString& word, const QString& clue) { list.Add(ClueGridLine(word, clue)); });
    QStringList lines;
    lines.reserve(list.Count());
    for (int i = 0; i < list.Count(); ++i)
        lines << list[i];
    return lines;
}

TClueDataList ClueGridRecords(const std::vector<TClueGridRow>& rows, const TUsedKeyTest& used)
{
    TClueDataList records;
    // Equal rows each give a record here, unlike in ClueGridLines.
    ForUsableClueRows(rows, used, [&](const QString& word, const QString& clue) {
        auto r = std::make_unique<TClueData>();
        r->Word = word;
        r->Clue = clue.trimmed();
        records.push_back(std::move(r));
    });
    return records;
}

QStringList WithoutUsedClues(const QStringList& lines, const QStringList& usedClues)
{
    std::set<std::pair<QString, QString>> used;
    for (const QString& u : usedClues) {
        const QStringList f = SplitClueCSVLine(u);
        if (f.size() >= 2)
            used.emplace(f[0].trimmed(), f[1].trimmed());
    }
    QStringList kept;
    for (const QString& line : lines) {
        const QStringList f = SplitClueCSVLine(line);
        // A line without a clue field has nothing to match and is kept.
        if (f.size() < 2 || !used.contains({f[0].trimmed(), f[1].trimmed()}))
            kept << line;
    }
    return kept;
}

TClueViewQuery ClueViewQuery(bool avoidUsed, bool laterThan, const QDate& laterThanDate)
{
    // Dates compare as text, which works because yyyy-MM-dd sorts in calendar order; a clue dated
    // on the day itself is left out. Without avoidUsed, laterThan has no effect.
    if (avoidUsed && laterThan)
        return {QStringLiteral("select * from tblClues where (date is null or date < ?) order by EQUIV, id"),
                {laterThanDate.toString(QStringLiteral("yyyy-MM-dd"))}};
    if (avoidUsed)
        return {QStringLiteral("select * from tblClues where date is null order by EQUIV, id"), {}};
    return {QStringLiteral("select * from tblClues order by EQUIV, id"), {}};
}

int DeleteUsedClues(TClueDatabase& db, const QStringList& usedClues)
{
    TSqliteDb& con = db.Con();
    TSqliteTransaction tr(con);
    TSqliteStmt st = con.Prepare(QStringLiteral("delete from tblClues where word = ? and clue = ?"));
    int deleted = 0;
    for (const QString& line : usedClues) {
        if (SplitClueCSVLine(line).size() < 2)
            continue;
        TClueData d;
        d.SetCSVText(line);
        st.Reset();
        st.Bind(1, d.Word).Bind(2, d.Clue);
        st.Exec();
        // Counts rows, not lines: one line can delete several equal rows, and a repeated line then
        // adds 0.
        deleted += con.Changes();
    }
    tr.Commit();
    return deleted;
}

void ReplaceClues(TClueDatabase& db, TEquivSetting mode, const TClueDataList& records)
{
    // Read before anything changes, since the catch block needs the earlier mode.
    const TEquivSetting old = db.Indexing();
    TSqliteDb& con = db.Con();
    try {
        // Declared inside the try block so that unwinding destroys it, and rolls back, before the
        // catch block runs.
        TSqliteTransaction tr(con);
        db.Empty();
        db.SetMapping(mode, true, false);
        db.MergeClues(records, cmaNewCopy, false);
        tr.Commit();
    } catch (...) {
        // The stored mode came back with the rollback; the keys follow it.
        db.SetMapping(old, false, false);
        throw;
    }
}

QByteArray ExtractWordsAndClues(const TGrid& grid)
{
    QByteArray out;
    for (int i = 0; i < grid.xmaxymax(); ++i) {
        const TSquare* sq = grid.Square(i);
        if (!sq)
            continue;
        for (const bool across : {true, false}) {
            if (!sq->HasWordStart(across))
                continue;
            const TClue* clue = sq->Clue(across);
            if (clue && clue->Links)
                continue;
            const QString answer = grid.GetWordFromW(sq->Pos(), across, false);
            const QString line
                = TClue::HasClue(clue) ? ClueToCSVLine(grid, answer, *clue, QDateTime(), clue->Citation) : answer;
            // An empty answer would otherwise leave a blank line in the output.
            if (!line.isEmpty())
                out += line.toUtf8() + '\n';
        }
    }
    return out;
}

} // namespace qlx
