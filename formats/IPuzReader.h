#pragma once
// The iPuz reader: the crossword and sudoku kinds of the published JSON
// puzzle format, written into a grid of the document's size.

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace qlx {

class TGrid;

// The kind identifiers of the two kinds read (any version after the "#").
inline constexpr const char* kIPuzCrosswordKind = "http://ipuz.org/crossword#";
inline constexpr const char* kIPuzSudokuKind = "http://ipuz.org/sudoku#";

// Writes the document into the grid: texts, metadata, sudoku boxes, cells in
// three passes, clue lists, continued clues, then tells the user about the
// member names it did not understand. Undo recording is the caller's.
void ReadIPuz(TGrid& grid, const QJsonObject& doc);

// HTML of the format's texts as plain text: line-break tags, character
// references (decimal, hexadecimal, the Latin-1 names; "?" for a reference
// to no character or to a control character); unknown names kept as
// written when keepUnknown, else "<", ">", "&", "\"" or "?".
QString IPuzHTMLToText(const QString& text, bool keepUnknown);
// The RTF body of a formatted clue in a code page.
QString IPuzHTMLToRTF(const QString& text, uint32_t codePage);
// Adds every member name met in objects and arrays under v that the reader
// does not know, sorted and without repeats.
void IPuzCollectUnknown(const QJsonValue& v, QStringList& unknown);
// A member that the format gives as text, also when the file wrote a number
// (as decimal text), without control characters but tab and line breaks; a
// null text for anything else.
QString IPuzText(const QJsonValue& v);

} // namespace qlx
