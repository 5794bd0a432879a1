#pragma once
// What the clue-square editor decides without widgets: which arrow buttons a
// clue square offers, how pressed buttons and corner arrows become the
// square's arrow sets, the side arrows' heights, the words the arrows lead
// to, and the clue text: its stored form, its line count, the lines-per-
// square choices and the fitting of the text into the square, measured on a
// QTextDocument (its size change stands for the edit box's resize request).

#include "base/PuzzleTypes.h"
#include "grid/Grid.h"
#include "grid/GridProperties.h"

#include <QFont>
#include <QPoint>
#include <QString>
#include <QStringList>

class QTextDocument;

namespace qlx {

class TClueSquare;

// ---------------------------------------------------------------- arrows

// The buttons of one side, by their Tag 1, 2, 3.
struct TSideArrows {
    TDirecClue First, Middle, Last;
};
constexpr TSideArrows kTopArrows{TDirecClue::URight, TDirecClue::UClue, TDirecClue::ULeft};
constexpr TSideArrows kRightArrows{TDirecClue::RDown, TDirecClue::RClue, TDirecClue::RUp};
constexpr TSideArrows kBottomArrows{TDirecClue::DRight, TDirecClue::DClue, TDirecClue::DLeft};
constexpr TSideArrows kLeftArrows{TDirecClue::LDown, TDirecClue::LClue, TDirecClue::LUp};

// The arrow buttons shown for the clue square at pos (1-based).
DirSet ShownArrowButtons(const TGrid& grid, const QPoint& pos);

// The square an arrow leads into and the direction of its answer.
TSlotTarget ArrowNeighbour(const QPoint& pos, TDirecClue arrow);

// The arrow sets OK writes: one top and one bottom arrow by priority, every
// pressed side arrow, and DiagArrows with the corners when any is shown.
void ComposeArrows(DirSet pressed, TDiagSet corners, DirSet& direcs, TDiagSet& diags);

// A side arrow's height: the up-down position (10 to 90, step 5) of a raise
// fraction (0.1 to 0.9 from the top); a fraction out of range opens at the
// nearest end, NaN in the middle.
int RaisePosition(float fraction);
// The fraction written back: the one read when the position did not move.
float RaiseFraction(int position, float readFraction);
// The position a drag ends at: the button's centre within the square,
// rounded to 5 and kept within 10 to 90.
int DragPosition(int centre, int squareTop, int squareHeight);

// The diagonal candidates' Used and SideUsed for the corners shown and the
// top and bottom straight arrows pressed.
void UpdateUsedArrows(TArrowList& list, TDiagSet shown, bool topDown, bool bottomDown);

// The answer an arrow label shows: the word through the neighbour in the
// answer's direction ("?" for blanks), its solution and whether another
// clue square already points at it.
struct TArrowWord {
    QString Word;
    QString Solution;
    bool OtherArrow = false;
};
TArrowWord ArrowWord(const TGrid& grid, const TClueSquare& self, const TSlotTarget& target);
// A label text too wide for its room cut into pieces of equal length.
QString SplitLabelText(const QString& text, int textWidth, int available);

// ---------------------------------------------------------------- text

// The placeholder of a new clue square.
inline const QString kNewClueText = TClueSquare::PlaceholderText();

// The end mark of a divider shown with half lines: the hair space when it is
// narrower than a space in the font, else the degree sign.
QChar DividerSpecial(const QFont& font);
// A divider line: the end mark followed by "_", or exactly "-".
bool IsDividerLine(const QString& line, QChar special);
// The divider shown with half lines, n underscores between two end marks,
// for a box of that width.
QString DividerText(const QFont& font, QChar special, int boxWidth, bool fullLength);

// The box's lines as the square stores them: dividers to "-", lines that
// start with U+0000 and a blank last line dropped, lines trimmed, trailing
// blank lines removed.
QStringList StoredClueLines(const QStringList& boxLines, bool halfLines, QChar special);
// The square's lines as the box loads them.
QString DisplayTextOf(const QStringList& lines);

// The text lines of a square not shown yet: its lines less the dividers
// when half lines are off, at least 1.
int CountStoredClueLines(const TClueSquare& sq, bool halfLines);
// The text lines in the box: every line without half lines; with them the
// lines that are not dividers and not empty, or empty with the caret
// elsewhere than at their start (caretLine -1: no caret).
int CountBoxClueLines(const QStringList& boxLines, bool halfLines, QChar special, int caretLine);

// Lines per square as the editor opens them: 1 to 10, 10 without half.
TClueSqLines ClampedClueSqLines(int maxLines, bool halfLines);

// ---------------------------------------------------------------- fitting

// A font of a pixel height (cell height) and its point size.
void SetFontPixelHeight(QFont& font, int pixels);
int FontPixelHeight(const QFont& font);
int FontPointSize(const QFont& font, int dpi);

// The visual lines of a laid-out document.
int DocumentLineCount(QTextDocument& doc);
// The document's lines as laid out: a paragraph that wraps gives one line
// per line it shows.
QStringList DocumentShownLines(QTextDocument& doc);

// The full-size layout: the font height for the lines per square in a panel
// of that height, and the width of the square text block.
struct TFullSizeLayout {
    int FontHeight = 0;
    int FittingWidth = 0;
    int TextHeight = 0; // of the test text at the final height
};
TFullSizeLayout FitDisplayFont(const QFont& font, int panelHeight, int maxLines, bool halfLines, int halfPercent);

// The fitting of a text of n lines into widths up to maxWidth: while the
// text shows more than n lines it widens by 4 pixels, and at the widest its
// font shrinks one pixel at a time until the point size changes. It stops
// when the font is at 2 points and the box at its widest, with that layout.
// A word longer than the box is split as the edit box splits it. Returns
// the font height reached and sets width to the box width.
int FitTextLines(QTextDocument& doc, QFont font, int& width, int maxWidth, int lines, int dpi);
// The font fitted anew from the full size for the fitting text.
int ShrinkTestFont(QTextDocument& measure, const QFont& font, int fittingFontHeight, int fittingWidth, int maxWidth,
                   const QStringList& fittingLines, int dpi);

// A line broken inside a word (it ends at an automatic wrap with a letter
// or digit on both sides).
bool HasSplitWord(QTextDocument& doc);
// Turns the automatic breaks after spaces and punctuation into hard ones
// (a space becomes the break); True when the text changed.
bool BreakWrappedLines(QTextDocument& doc);

// The grid's own shrinking of a square's text, in percent of the full-size
// font: measured at a cell of 1000 pixels (the grid's size is restored).
int GetFontScale(TGrid& grid, const QPoint& pos, const QStringList& lines, int maxLines, bool halfLines);

} // namespace qlx
