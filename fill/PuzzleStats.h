#pragma once
// The figures of one puzzle as the statistics window shows them: counts of
// words, squares, letters, bars, clue characters, word lengths, clue tags
// and repeats, the letters used and unused, and the grid-word rows that
// the similar-words and spelling checks work on. Plain results: the window
// only writes them into its controls.

#include <QPoint>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

namespace qlx {

class TGrid;

// The order of the letter rows (the registry integer "Freq sort order").
enum class TLetterSortOrder { LetSortAlph = 0, LetSortAsc = 1, LetSortDesc = 2 };

// The longest word the length table counts one by one; longer words (a
// grid side above 50) share one row.
constexpr int kStatMaxLen = 50;

// A row of a bar list: its label and its count.
struct TStatBarRow {
    QString Text;
    int Count = 0;
};

// One grid word of the "Palabras" page: a slot, or a keyword of a word
// search. Positions rather than pointers, so a row never outlives its square.
struct TStatWordRow {
    QString Text; // the listed text ("?" for blanks in a keyword)
    QString Letters; // one character per square, blanks as code 7; multi-letter squares as written
    QPoint Pos; // the slot's start square (a keyword's start)
    bool Across = true;
    int KeyIndex = -1; // the keyword's index in a word search
    int Length = 0; // squares
    QStringList Tags; // of the slot's clue
    bool Theme = false; // the slot's clue is marked as theme
    QString ClueText; // the clue's plain text, trimmed (empty without text)
    bool ClueLinked = false; // the clue takes part in a link chain
    bool HasBlank() const;
};

struct TPuzzleStats {
    bool IsWordSearch = false;
    bool IsSudoku = false;
    // The puzzle's clues are lists under the grid's numbers; an arrow word's
    // are its clue squares' texts; a coded puzzle, a sudoku and a word search
    // have neither, and no clue figures.
    bool ClueLists = false;
    bool ClueSquareClues = false;

    int Across = 0, Down = 0, Total = 0;
    int Bars = 0, Blocks = 0, LetterSquares = 0, BlankLetters = 0, Voids = 0, ClueSquares = 0;
    int Given = 0, Incomplete = 0, Unwritten = 0, Checked = 0, Unchecked = 0;
    int TwoLetter = 0, Repeats = 0, Theme = 0;
    int ClueCharsAcross = 0, ClueCharsDown = 0;
    int TotalLength = 0;
    int ScrabbleLetters = 0, ScrabbleSum = 0;
    // Words by length: index 1 … 50, and those longer than 50.
    std::array<int, kStatMaxLen + 1> LengthCounts{};
    int LongerCount = 0;
    int MinWordLen = 1;

    std::vector<TStatBarRow> LengthRows; // "> 50" last when some word is longer
    std::vector<TStatBarRow> TagRows; // "Tema" first when theme words exist
    std::vector<TStatBarRow> MultiLetterRows; // by count ascending
    std::vector<TStatBarRow> LetterRows; // in the chosen order
    int MaxTagLen = 0;
    int MaxLetterLength = 0;

    QString UsedLetters; // in code order
    QString UnusedLetters; // the alphabet's letters the grid does not use
    QStringList UnusedLines; // the same in lines of 13
    bool Pangram = false;
    QString Summary; // the used-letters hint, wrapped at 45 characters

    std::vector<TStatWordRow> Words; // the "Palabras" rows, in grid order

    // The formatted figures of the "General" page.
    QString BlockedText; // "16.00%"
    bool BlockedRed = false;
    QString MeanLength; // empty when there are no words
    QString Scrabble; // empty when no letter counted
    QString ClueChars; // "Pista de caracteres:"
    QString ThemeText; // "Palabras temáticas:", empty without theme words
    int PlainTextLength = 0; // the clue lists alone, as plain text
};

// The listed text of a shown fill's word at a slot: the engine's formatted
// form, or an empty text to keep the grid's answer.
using TShownFillWord = std::function<QString(const QPoint& start, bool across, int length)>;

// Every figure of the grid (re-attaching its clues first). shownWord, when
// set, gives the words of the fill on show.
TPuzzleStats GetStats(TGrid& g, TLetterSortOrder order, const TShownFillWord& shownWord = {});

// The grid's squares a selection in a list stands for.
std::vector<QPoint> SlotSquares(TGrid& g, const TStatWordRow& row);
// Every row of a length (0: those longer than 50).
std::vector<const TStatWordRow*> RowsOfLength(const TPuzzleStats& s, int length);
// Every row whose clue carries the tag; "Tema" the theme rows (not in a
// word search).
std::vector<const TStatWordRow*> RowsWithTag(const TPuzzleStats& s, const QString& tag);
// Every letter square whose text equals text.
std::vector<QPoint> SquaresWithLetter(const TGrid& g, const QString& text);

// Breaks text into lines of at most width characters at a tab, space or
// hyphen (a longer word stays whole).
QString WrapStatText(const QString& text, int width);

} // namespace qlx
