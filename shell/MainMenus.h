#pragma once
// What the main window's tool bar and fill panel show, as a function of the
// active puzzle's fill and grid, so that every state can be checked without
// windows; and the captions of the non-stop fill items.

#include "base/PuzzleTypes.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace qlx {

struct TToolBarInput {
    bool HasWindow = false; // a puzzle window is active
    TFillState F = TFillState::NoFill;
    // The running fill.
    bool Vocab = false;
    int FillShowingNum = 0;
    int MaxFillNum = 0; // INT32_MAX while still open-ended
    bool FixedShape = false;
    // The active grid.
    bool Changed = false;
    bool Sudoku = false;
    bool WordSearch = false;
    bool NumberedByLetter = false;
    bool CircleMode = false;
    int View = 0; // 0 edit view, 1 puzzle view, 2 solution view
    bool ShowTabPanel = false;
};

struct TToolBarState {
    QString AcceptCaption; // "Aceptar" or "Detener"
    bool FillPanelVisible = false;
    bool ActionsActive = false;
    // Fill panel (meaningful while it is visible).
    bool RefillAutoFillVisible = false;
    bool RefillAutoFillEnabled = false; // also the item "Rellenar desde el inicio"
    bool WordsUsedVisible = false;
    bool PrevVisible = false, PrevEnabled = false;
    bool NextVisible = false, NextEnabled = false;
    bool SizeChangeVisible = false;
    bool WordsUsedAutofillVisible = false;
    // Grid buttons (set only when a grid is active and nothing fills).
    bool GridButtonsSet = false;
    TColor SaveColor = 0;
    bool EditClueEnabled = false;
    bool ReviewEnabled = false;
    bool GridInsightVisible = false;
    bool FindVisible = false, FindEnabled = false;
    bool SudCheckVisible = false;
    bool RingDown = false, SelDown = false;
    bool CheckGridVisible = false;
    bool AutoFillDropDown = false;
    int ViewTab = 0;
    bool TabPanelVisible = false;
};

// The colours of the save button: changes to save, and nothing to save.
constexpr TColor kSaveChangedColor = 0xCC6600;
constexpr TColor kSaveCleanColor = 0x808080;

// No active window counts as no fill: the panel hides and the grid buttons
// are left to the enabling of the puzzle commands.
TToolBarState ToolBarState(const TToolBarInput& in);

// The caption pattern of a non-stop fill item ("100" becomes "%L", then
// "10" becomes "%S"), and the caption for the two counts.
QString RefillCaptionPattern(const QString& caption);
QString RefillCaption(const QString& pattern, int small, int large);

// The check marks of the refill menu for a non-stop run: N the fills it is
// after, fromBeginning and byScore its kind, small the smaller count.
struct TRefillChecks {
    bool Next10 = false, Next100 = false, Next10Beginning = false, Next100Beginning = false;
    bool Best10 = false, Best100 = false, Best10Beginning = false;
};
TRefillChecks RefillChecks(int N, bool fromBeginning, bool byScore, int small);

// What the "Copiar al portapapeles" items depend on.
struct TCopyMenuGrid {
    bool Sudoku = false;
    bool WordSearch = false;
    bool ByLetter = false;
    bool HasClues = false;
    bool HasCitations = false;
    bool ClueSquares = false; // an arrow word: its grid shows no numbers
    int KeyWords = 0;
    bool HasDescription = false;
    bool HasInstructions = false;
};
// Whether the copy item of that object name is offered for such a puzzle.
bool CopyItemVisible(const QString& item, const TCopyMenuGrid& g);

// The items of the "Formato de exportación" submenu: the saved groups, a
// separator unless there are none or they are nine or ten, then the saved
// settings; each list sorted, at most maxItems in all.
struct TExportMenuEntry {
    QString name;
    bool group = false;
    bool separator = false;
};
std::vector<TExportMenuEntry> ExportMenuEntries(QStringList groups, QStringList formats, int maxItems);

} // namespace qlx
