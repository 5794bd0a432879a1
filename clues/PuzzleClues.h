#pragma once
// The clues of a puzzle as clue records: what a puzzle contributes when its
// clues are stored in a clue database.

#include "clues/ClueData.h"

#include <QByteArray>
#include <QPoint>

#include <functional>
#include <vector>

namespace qlx {

class TClue;
class TGrid;

// One written clue of a slot: where it starts and what it says.
struct TPuzzleClue {
    QPoint Pos;
    bool Across = true;
    QString Word; // the whole answer, multi-letter squares in full
    QString Clue; // tagged text, or plain text when asked for
    QString Citation; // the puzzle clue's own citation
    bool ClueSquare = false; // written in a clue square: no slot clue of its own
};

// Formatted clue text (the clue's RTF fragment and the grid's RTF start) as
// tagged text, or as plain text with plain set. Without a converter of the
// caller's, the rich-text conversions of clues/ serve.
using TClueRtfConverter = std::function<QString(const QByteArray& rtf, const QString& clueStartRtf, bool plain)>;
void SetClueRtfConverter(TClueRtfConverter converter);
// The plain text of an RTF document on one line: paragraphs and line breaks
// become spaces, runs of blanks one space.
QString PlainTextOfRtf(const QByteArray& rtf);

// For every square, across before down, each slot starting there with a
// written clue that does not continue a linked answer; answers with an empty
// square are left out.
std::vector<TPuzzleClue> CollectPuzzleClues(const TGrid& grid, bool plainText);

// The clues written in clue squares with their answers, in the order the
// squares are read (arrow-word puzzles; none without clue squares).
std::vector<TPuzzleClue> CollectClueSquareClues(TGrid& grid);
// What a puzzle stores: the slots' clues, then the clue squares' clues.
std::vector<TPuzzleClue> CollectAllPuzzleClues(TGrid& grid, bool plainText);

// Records of the clues with the date and citation rule of a harvest: with
// setCitation the citation becomes citationValue (empty when blank).
TClueDataList PuzzleClueRecords(const std::vector<TPuzzleClue>& clues, const QDate& date, bool setCitation,
                                const QString& citationValue);

} // namespace qlx
