#pragma once
// Plain text of grids, clue lists and word lists; the options of a text
// export or copy. The operations are TGrid's (gridio/PlainText.cpp).

#include "base/CodePages.h"
#include "base/GeneralProcs.h"
#include "base/PuzzleTypes.h"

#include <QChar>
#include <QString>

#include <optional>

namespace qlx {

class TGrid;

struct TPlainTextOpts {
    // Clue numbers right-aligned to a common width.
    bool AlignRight = false;
    QChar BlockCh = u'#'; // blocks, clue squares and picture voids
    QChar VoidCh = u'.';
    // Clues are followed by ClueNumTxt and the answer.
    bool WithAnswers = false;
    TExportCase AnswerCase = ExpDefault;
    // The encoding the caller writes the text in.
    TExportCharset CharSet = ExportCharUTF8;
    // After a clue number in place of the tab ("TB" in any case: a tab);
    // also the text before an answer.
    QString ClueNumTxt = QStringLiteral(" ");
    bool OnePara = false;
    QString OneParaClueSep;
    QString ClueLineSep;
};

// The encoding of a text export's file by its "Conjunto De Caracteres"
// choice: 1 UTF-8, 2 UTF-16 (each with its mark), anything else the
// system's code page.
TEncoding PlainTextFileEncoding(int charSetChoice);

// The text of a clue file for the clue import, its carriage returns and
// final line ends gone: in the encoding chosen, else the one its mark
// names, else UTF-8 when the bytes are valid UTF-8, else the system's code
// page.
QString ClueImportText(const QString& fileName, std::optional<TEncoding> chosen);
// The warning after a text export in encoding: characters it cannot hold
// (written as "?"), or code-page bytes that the clue import will read as
// other characters of UTF-8; empty when the file reads back as written.
QString PlainTextExportWarning(const QString& text, const TEncoding& encoding);

// The warning after a plain-text export of the clue lists: the styles the
// puzzle's clues carry beyond their font (bold, italic, underline,
// superscript, subscript), which plain text cannot hold, named; empty when
// no clue has any.
QString ClueStylesLostWarning(TGrid& grid);

// ClueNumTxt as written: "TB" in any letter case stands for a tab.
QString PlainTextSeparator(const QString& clueNumTxt);
// The text of an RTF list made plain: a tab at the very start and tabs
// after a line end are dropped, every other tab becomes the separator (a
// second tab right after it is skipped), and with numWidth above 0 the
// digits (and "/") before a tab are right-aligned to that width.
QString ExpandPlainTextTabs(const QString& text, const QString& clueNumTxt, int numWidth);
// A clue as a line of the plain-text clue list, so that the clue import
// reads it back the same: a backslash doubled, a line feed as "\n", a
// carriage return as "\r" and a tab as "\t"; a blank at either end, a
// leading "." or "/", a leading digit when leadingDigit (the number's
// separator ends in none), the "(" of what would read as the answer's
// enumeration and a clue that reads as the unwritten clue's text (noClueTxt)
// behind a backslash.
QString PlainTextClueEscaped(const QString& text, const QString& noClueTxt, bool leadingDigit = false);
// The clue of an escaped line: "\n" a line feed, "\r" a carriage return,
// "\t" a tab, a backslash before any other character that character.
QString PlainTextClueUnescaped(const QString& line);
// A clue-list heading: the line holds word (or the puzzle's own heading
// text), compared in upper case, with no digit before it; a clue line that
// merely contains the word after its number is no heading.
bool IsHeadingLine(const QString& line, const QString& word, const QString& ownText);
// The first line of a pasted text, trimmed, without control characters.
QString PastedWordText(const QString& text);

} // namespace qlx
