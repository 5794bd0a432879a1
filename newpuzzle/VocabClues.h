#pragma once
// Words with clues for vocabulary puzzles, without their window: the typed
// two-column grid read from and turned into CSV lines or clue records, the
// rows a clue database shows, and the database commands of the set-up
// dialog (used clues deleted, the typed clues stored as a database).

#include "base/GeneralProcs.h"
#include "clues/ClueData.h"
#include "wordlists/WordListLetterMaps.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>
#include <vector>

namespace qlx {

class TClueDatabase;
class TGrid;

// The largest clue text loaded straight into the grid.
inline constexpr qint64 kMaxClueTextBytes = 2000000;

// One row of the typed grid: the word cell and the clue cell (a clue,
// optionally followed by "\ " and a citation).
struct TClueGridRow {
    QString Word, Clue;
};

// The fields of a CSV line: only commas separate, double quotes enclose a
// field ("" inside one is a quote).
QStringList SplitClueCSVLine(const QString& line);

// The text of clue lines: decoded by the given encoding, else by the
// byte-order mark, else the ANSI code page; split into lines.
QStringList ClueTextLines(const QByteArray& bytes, const std::optional<TEncoding>& encoding);

// The grid rows of CSV lines: blank lines, lines of fewer than two fields
// and lines with an empty first field are skipped; the word is cleaned as
// pasted text, both fields trimmed.
std::vector<TClueGridRow> ClueGridRowsFromLines(const QStringList& lines);

// The key of a typed word: its letters without punctuation, white space
// and control characters.
QString ClueGridKey(const QString& word);

// The CSV line of a row: word,clue, or word,clue,,citation when the clue
// cell holds "\ " (clue and citation trimmed and quoted).
QString ClueGridLine(const QString& word, const QString& clueCell);

// Which typed words an earlier fill used (by key); none: no filter.
using TUsedKeyTest = std::function<bool(const QString& key)>;

// The usable rows as lines, sorted by ordinal comparison, without equal
// lines; rows whose key is empty or used are left out.
QStringList ClueGridLines(const std::vector<TClueGridRow>& rows, const TUsedKeyTest& used = {});
// The usable rows as records in grid order, the clue cell whole.
TClueDataList ClueGridRecords(const std::vector<TClueGridRow>& rows, const TUsedKeyTest& used = {});
// The lines whose word and clue match no used clue line.
QStringList WithoutUsedClues(const QStringList& lines, const QStringList& usedClues);

// The select of a clue database's rows for a vocabulary fill: all, only
// those without a date, or also those dated before a day.
struct TClueViewQuery {
    QString SQL;
    QVariantList Values;
};
TClueViewQuery ClueViewQuery(bool avoidUsed, bool laterThan, const QDate& laterThanDate);

// Deletes the rows whose word and clue match a used clue line (lines of
// fewer than two fields are passed over), all in one transaction: an error
// rolls every deletion back and is raised. Returns the rows deleted.
int DeleteUsedClues(TClueDatabase& db, const QStringList& usedClues);

// Replaces the database's clues by the records, keyed by the mode given:
// all in one transaction, so that a failure leaves the database and its
// mode as they were (the error is raised).
void ReplaceClues(TClueDatabase& db, TEquivSetting mode, const TClueDataList& records);

// The words and clues of a filled puzzle, to make a new one of them: per
// square in array order the across and then the down slot starting there
// (slots of linked clues passed over), the clue's CSV line, or the answer
// alone when it has no clue; UTF-8, a line feed after each line.
QByteArray ExtractWordsAndClues(const TGrid& grid);

} // namespace qlx
