#pragma once
// One clue row in memory and its text forms, the options under which fills
// honour and record the dates of used clues, and the ordering of clue lists.

#include "grid/GridServices.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

namespace qlx {

class TClue;

class TClueData {
public:
    int64_t ID = 0; // the row's id; 0 for a record not read from a database
    QString Word;
    QString Clue; // tagged text or plain text
    QString Citation;
    QDate Date; // null: no date recorded
    // Values of further (custom) columns in column order; absent when none.
    std::optional<QStringList> OtherVals;

    // The word-format code of Word ("ice-cream cone" gives 3-5,4).
    QString Format() const;
    // Empty without a date, else the user's short date with a two-digit year.
    QString DisplayDate() const;
    // The record as one CSV line: word, clue[, date[, citation[, others...]]].
    QString CSVText() const;
    void SetCSVText(const QString& line);
    // The clue without its formatting tags.
    QString AsPlainText() const;
    // The record as the grid takes a clue row: a formatted clue also as an
    // RTF fragment, which keeps its bold, italic and the other marks.
    TGridClueRow GridRow() const;
    // Stores the clue into a puzzle clue: plain text, or the RTF fragment
    // in the clue font (its index in the grid's font table, its size).
    void SetRTFClue(TClue& clue, uint32_t codePage, int fontSize, int fontIndex) const;
};

using TClueDataList = std::vector<std::unique_ptr<TClueData>>;

// Ordinal comparison of word, then clue, then citation.
int CompareClueData(const TClueData& a, const TClueData& b);

// A clue with its quoted titles in italic tags: double-quoted parts after a
// space or at the start, or, when there are none, single-quoted parts
// between non-word characters, lose their quotes.
QString ItaliciseQuotedTitles(const QString& clue);
// True when the clue has more than one double or more than one single quote.
bool HasQuotedTitles(const QString& clue);

class TGrid;
// A slot's clue as a CSV line (word, clue, date, citation): empty while the
// answer has an unfilled square ("?") or the slot has no clue. A citation of
// a single space counts as none.
QString ClueToCSVLine(const TGrid& grid, const QString& answer, const TClue& clue, const QDateTime& date,
                      const QString& citation);

// Tagged clue text without its tags, entities decoded.
QString TaggedToPlainText(const QString& tagged);

// The records sorted and reduced to one per word, clue and citation, each
// keeping the latest date of its copies (undated counts as earliest).
void ReduceClueDuplicates(TClueDataList& list);

} // namespace qlx
