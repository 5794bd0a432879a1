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

// Tagged clue text without its tags, entities decoded.
QString TaggedToPlainText(const QString& tagged);

// The records sorted and reduced to one per word, clue and citation, each
// keeping the latest date of its copies (undated counts as earliest).
void ReduceClueDuplicates(TClueDataList& list);

} // namespace qlx
