#pragma once
// TGrid's settings and state, grouped by concern into plain value structs.
// The grid owns one of each and hands it out through an accessor of the
// same name (g.Look().GridColor, g.Fill().FillSettings...); a struct copies
// as a whole, so a dialog or a template can take one concern at a time.

#include "base/Font.h"
#include "base/KeyCodes.h"
#include "base/PuzzleTypes.h"
#include "grid/GridFileTypes.h"
#include "grid/GridPorts.h"
#include "grid/GridServices.h"
#include "grid/Keywords.h"
#include "grid/Squares.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

namespace qlx {

class TGrid;

enum class TWordSearchLines : uint8_t { WdsCircled = 0, WdsLined = 1 };
enum class TSecondaryGridAlign : uint8_t { PrimaryGrid = 0, SecondaryBelow = 1, SecondaryBeside = 2 };

// How the puzzle looks: fonts, colours, line and block styles, picture
// sizes, side labels, the copyright line and clue-square drawing.
struct TGridLook {
    TFont Font;
    TColor GridColor = clBlack;
    TColor DefBlockCol = 0;
    TColor FDefClueBackCol = clNone;
    TColor NumFontColor = clDefault;
    bool DitherBlocks = false;
    bool ThickBorder = false;
    bool HideLines = false;
    bool DontDrawLines = false;
    bool UseLines = false;
    bool ItBlocks = false;
    int ItBlockFrac = 12;
    TGridSizeRec FSizeRatios{75, 4, 24, 20};
    int SolSize = 700;
    int PuzSize = 700;
    int Zoom = 100;
    bool NumberedSides = false;
    TSideNumbering ColumnNumbering = TSideNumbering::SnNormal;
    TSideNumbering RowNumbering = TSideNumbering::SnNormal;
    int CopyrightSize = 35;
    bool CopyrightSol = false;
    bool CopyrightBelowGrid = false;
    bool FullLengthClueDividers = false;
    int ClueSqDividerWidth = 2;
    int DefClueSqLines = 5;
    bool DefHalfLines = false;
    int HalfLinePercent = 30;
    bool EvenVerticalSpacing = false;
    bool ClueSquaresInSol = false;
    bool MustDrawClueBack = false;
    TArrowStyle ArrowStyle;
};

// The drawing geometry derived from the cell size and the target drawn on.
struct TGridLayout {
    int CellSize = 0;
    int LineWidth = 0;
    int BarWidth = 0;
    int BorderWidth = 0;
    QRect DrawRect; // cell (1, 1) on the canvas
    int AHeight = 0;
    int PrintSgn = 1;
    bool NoClip = false;
    bool IsWindow = true;
    // The screen has shown a copyright line (the label of the window).
    bool CopyrightLabelShown = false;
    // Its character height at the current zoom.
    int CopyrightLabelHeight = 0;
};

// The word lists and settings of the fill, the style check and the fill's
// running state.
struct TGridFillSettings {
    TAutoFillRec FillSettings;
    QString FDefaultList;
    bool UseAllLists = false;
    QStringList WordLists;
    QString LastFillList;
    int MinWdLen = 2; // 1 when one-letter words form slots
    TStyleCheck StyleCheck = TStyleCheck::Check_none;
    TStyleCheckSet StyleCheckSet;
    TFail CurrentFillStatus = TFail::FUnknown;
    bool Filling = false;
    // The puzzle window's fill state (no cursor while a fill runs or shows).
    TFillState FillerState = TFillState::NoFill;
};

// Clue properties, the clue font and its RTF start, numbering and the clue
// database.
struct TGridClueSettings {
    TCluePropRec ClueProps;
    TFont ClueFont;
    QStringList ClueFontList;
    QString ClueStartRTF;
    int DefFonIndex = -1;
    TNumberingMethod Numbering = TNumberingMethod::Normal;
    bool Numbered = true;
    uint32_t UnNumberedClueKey = 0;
    QString FillinFormat;
    IGridClueDatabase* Database = nullptr;
    bool FDefClueBlock = false;
};

// The puzzle's texts: title, author, copyright, notes and page headers.
struct TGridTexts {
    QString TitleText, AuthorText, CopyText, DescriptText;
    QStringList MetaData, CustomMetaData;
    QString Instructions;
    QString NotepadText;
    QStringList Headers;
};

// How a word search marks its words, and the hidden message.
struct TGridWordSearch {
    TWordSearchLines WordSearchLines = TWordSearchLines::WdsCircled;
    bool KeyWordsInSol = true;
    bool KeyWordsInPuz = false;
    TColor KeyWordColor = clDefault;
    bool DrawCircleMode = false;
    QString lastHiddenWord, LastHiddenLetters;
};

// The puzzle kind, with the symbols of a sudoku and the code of a coded
// puzzle.
struct TGridKind {
    TPuzzleStyle PuzzleStyle = TPuzzleStyle::pzCrossword;
    TSecondaryGridAlign IsSecondaryGrid = TSecondaryGridAlign::PrimaryGrid;
    QString AlphabetW;
    QStringList SudokuStrings;
    QStringList WorkoutSolution;
    bool SeqCode = false;
    QString CodeHintLetters;
};

// The file behind the puzzle.
struct TGridFileState {
    QString FName;
    QString DefFName;
    int Fileformat = 0;
    QString OrigTemplate;
    int HasChangedCount = 0;
    bool Destroying = false;
};

// What editing may change: symmetry, blocks and bars allowed, the locks.
struct TGridEditRules {
    TSymmetry Sym = TSymmetry::NoSym;
    bool NoBars = false;
    bool NoBlocks = false;
    bool LockedGrid = false;
    bool LockedBars = false;
    bool LockedGridPattern = false;
};

// Which view the puzzle shows.
struct TGridViewState {
    bool FPuzView = false;
    bool SolutionView = false;
    bool EditView = true;
};

// The keyboard and mouse state of the editing rules.
struct TGridInputState {
    // A square action applied by symmetry and by the block keys.
    using TChangeSqProc = void (TGrid::*)(TSquare*);
    bool SomeSel = false;
    QPoint SelStart;
    bool MouseJustDown = false;
    bool AltKeyUsed = false;
    QPoint MousePos;
    TShiftState MouseShiftState;
    bool FButtonDown = false;
    // The bent keyword being built, or the copy of a selected bent keyword.
    TKeyWord SelKeyWord;
    // The grid sets them to its block and clue-square actions.
    TChangeSqProc FirstBlockProc = nullptr;
    TChangeSqProc SecondBlockProc = nullptr;
};

} // namespace qlx
