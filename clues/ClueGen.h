#pragma once
// The clue generator's logic: the instructions sent to the assistant, the
// answers collected from a grid, and a reply matched to the answers.

#include <QString>
#include <QStringList>

#include <vector>

namespace qlx {

class TGrid;
class TWordSlotId;

struct TClueGenOptions {
    // The language box text (L), the style text (S) and the extra
    // instructions (X), all as typed.
    QString Language;
    QString Style;
    QString Extra;
    // The interface language code and name.
    QString InterfaceCode = QStringLiteral("EN");
    QString InterfaceName;
};

// The style choices, the first being the default.
QStringList ClueGenStyles();
// The language choices.
QStringList ClueGenLanguages();

// The system message for all answers of a puzzle, or (oneAnswer) for
// alternative clues of one answer.
QString ClueGenInstructions(const TClueGenOptions& o, bool oneAnswer);

// Blanks and ! " , - . : ; ? dropped, upper case.
QString NormaliseAnswer(const QString& s);

// A line of the service's text as the program keeps it: cleaned as all text
// from outside is (CleanOutsideText), on one line: line breaks, line or
// paragraph separators and tabs made blanks.
QString PlainServiceText(const QString& s);
// The same for each line of a text of several lines (line feeds kept).
QString PlainServiceLines(const QString& s);

// One answer of the generator's list.
struct TClueGenRow {
    QString Answer;
    QString Clue;
    bool Checked = false;
    // The slot it belongs to (null for rows made by hand in tests).
    TWordSlotId* Slot = nullptr;
};

// The complete answers in grid order, across then down, of slots that are
// no linked continuation, without a written clue unless withClued.
std::vector<TClueGenRow> CollectClueGenWords(TGrid& grid, bool withClued);

// Matches a reply's "answer: clue" lines to the rows. When regenerating,
// checked rows are kept as they are.
void MatchClueReply(std::vector<TClueGenRow>& rows, const QString& content, bool regenerating);

// Stores the checked rows' clues into their slots; the number stored.
int UseGeneratedClues(TGrid& grid, const std::vector<TClueGenRow>& rows);

// The theme-word generator's instructions for a number of words of at most
// maxLen letters.
QString ThemeWordInstructions(int wordNum, int maxLen);

} // namespace qlx
