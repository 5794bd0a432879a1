#pragma once
// One puzzle: a rectangle of squares with everything that belongs to it.
//
// TGrid is the model only; its widget (grid/ui) forwards events to it and
// paints what the model asks for through IGridView. The operations of the
// class are spread over one source file per area: Grid.cpp holds the core
// (creation, the square array with its edge square, the cursor, the
// one-square edit and the start marks, the locks, the puzzle kinds);
// GridSlots.cpp the word slots, GridClues.cpp clue creation and re-attachment,
// GridNumbering.cpp the numbers, GridUndo.cpp the undo bookkeeping.
//
// Threads: only the main thread changes a grid. The background checker reads
// it from its own thread, so every change of a square's kind or letter first
// pauses the checker (TSquare's setters do it, whichever path changes them).
// Words are built in per-call locals: the grid keeps no scratch buffer that
// two threads could share.

#include "base/CodePages.h"
#include "base/Font.h"
#include "base/Geometry.h"
#include "base/PuzzleTypes.h"
#include "grid/GridFileTypes.h"
#include "grid/GridPattern.h"
#include "grid/GridXmlTypes.h"
#include "grid/GridPorts.h"
#include "grid/GridServices.h"
#include "grid/GridState.h"
#include "grid/Keywords.h"
#include "grid/Squares.h"

#include <QObject>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QHash>
#include <QStringList>

#include <cstdint>

#include "base/KeyCodes.h"

#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <vector>

class QIODevice;
class QMimeData;
class QTimer;
namespace pugi {
class xml_node;
}

namespace qlx {

class TCanvas;
class TRichEditBase;
class TScripter;
struct TFileReadState; // native file

class THistList;
struct TClueArrangement;
class TWordList;
class TFormattedOpts;
class TRTFOpts;
struct TPlainTextOpts;
class TPrintOptions;
class IPrintHost;

// What auto-find sends: the slot as it is (the suggestion dialog), or a
// search text for the word finder: any length from the letters typed,
// the longest run cut at the trailing blanks, from the cursor position.
enum class TAutoFindOpt : uint8_t { AutoFindFit = 0, AutoFindAny = 1, AutoFindAnyMax = 2, AutoFindAnyFromPos = 3 };

// A word fits a slot template (at least as long as the word): blanks match
// anything, letters compare in upper case, "@" matches a vowel and "#" any
// other letter; the template ends with the word or a blank follows it.
bool WordMatchesPattern(const QString& w, const QString& pattern, const QString& vowels);
// A list's character set fits the grid font's (-2: a Unicode list).
bool ListCharsetFits(int listCharset, int fontCharset);

// A diagonal arrow candidate of a clue square.
struct TArrowPair {
    TDiagClue D = TDiagClue::DiagUpRight;
    QString Word;
    QString SolutionWord;
    bool Used = false;
    bool SideUsed = false;
    bool OtherArrow = false;
};
using TArrowList = std::vector<TArrowPair>;

// What the grid shows of the user's place: the selected squares, the
// cursor and its direction. Work that marks squares of its own (the
// unclued words an export finds) takes it first and gives it back after.
struct TGridMarks {
    std::vector<bool> Selected; // by square index
    bool SomeSel = false;
    QPoint SelStart;
    QPoint Cursor;
    bool Across = true;
};

// A square and the direction of the word an arrow leads to.
struct TSlotTarget {
    QPoint Pos;
    bool Across = true;
};

// A grid picture as an enhanced metafile and its size in hundredths of a
// millimetre.
struct TEmfPicture {
    QByteArray Bytes;
    TSize SizeHmm;
};
// A grid picture as old-style metafile bits (without a placeable header) and
// its extents in hundredths of a millimetre (mapping mode anisotropic).
struct TOldMetaFile {
    QByteArray Bits;
    int XExt = 0;
    int YExt = 0;
};

class TGrid : public QObject {
    Q_OBJECT

public:
    // A grid of width × height squares; both must be at least 1. The host
    // and view may be installed here or later (the defaults they give at
    // creation then are: numbers shown, black grid colour).
    TGrid(int height, int width, IGridHost* host = nullptr, IGridView* view = nullptr, QObject* parent = nullptr);
    ~TGrid() override;

    // ---- ports
    void SetView(IGridView* view) { m_view = view; }
    void SetHost(IGridHost* host) { m_host = host; }
    void SetDialogs(IGridDialogs* dialogs) { m_dialogs = dialogs; }
    IGridView* View() const { return m_view; }
    IGridHost* Host() const { return m_host; }
    IGridDialogs* Dialogs() const { return m_dialogs; }
    // A checker the grid does not own (tests); the grid's own checkers come
    // from the factory.
    void SetBackgroundFiller(TBackgroundFillerPort* filler) { m_backgroundFiller = filler; }
    TBackgroundFillerPort* BackgroundFiller() const { return m_backgroundFiller; }
    void SetBackgroundFillerFactory(TBackgroundFillerFactory factory) { m_fillerFactory = std::move(factory); }

    // ---- size and squares
    int xmax() const { return m_xmax; }
    int ymax() const { return m_ymax; }
    int xmaxymax() const { return m_xmax * m_ymax; }
    int MaxDim() const { return std::max(m_xmax, m_ymax); }
    bool IsInGrid(int x, int y) const { return x >= 1 && x <= m_xmax && y >= 1 && y <= m_ymax; }
    bool IsInGrid(const QPoint& p) const { return IsInGrid(p.x(), p.y()); }
    // The square at (x, y); the read-only edge square outside the grid.
    TSquare* GetSq(int x, int y) const;
    TSquare* SqAt(const QPoint& p) const { return GetSq(p.x(), p.y()); }
    // The i-th square (from 0) in reading order of a direction.
    TSquare* SqDirec(int i, bool across) const;
    // The square at an array index (0 .. xmaxymax - 1).
    TSquare* Square(int index) const { return m_squares[size_t(index)].get(); }
    TSquare* EdgeSq() const { return m_edgeSq.get(); }
    static TGrid* GridOfSquare(const TSquare& sq) { return sq.Grid(); }
    // Squares replaced by clue squares or plain squares, kept for undo.
    const std::vector<std::unique_ptr<TSquare>>& DeletedSquares() const { return m_deletedSquares; }
    // Clue squares plus bend marks of the squares in the array.
    int ClueSqCount() const { return m_clueSqCount; }

    // ---- cursor
    QPoint CursorPos() const { return CPos; }
    void SetCursorPos(const QPoint& p);
    TSquare* CurSq() const { return GetSq(CPos.x(), CPos.y()); }
    bool CurDirec() const { return CurrentDirec; }
    void SetCurDirec(bool across);
    void ChangeDirec();
    void SetDirectionButton();
    void AdvanceCursor();
    void SetNonBlockCursorSquare();

    // ---- the one-square edit
    // text: a letter text, or " " for a block. Refused silently on a locked
    // square, and for a block or a non-letter square under a locked pattern.
    void PutChar(const QString& text, TSquare* sq);
    // An 8-bit character of the grid font's character set.
    void PutChar(uint8_t code, TSquare* sq);
    // Recomputes the start marks around a square whose kind or bars changed.
    void UpdateAttribs(const QPoint& p);
    // Whether a square starts a slot in a direction, from its neighbours.
    bool ComputeStart(int x, int y, bool across) const;

    // ---- replacing squares (clue squares and back)
    // Puts a new square of this grid in place of the one at its position;
    // the replaced square is kept in DeletedSquares for undo. Returns the new
    // square.
    TSquare* ReplaceSquare(std::unique_ptr<TSquare> sq);
    TSquare* MakePlainSquare(TSquare* sq);
    void UnRemoveSquare(TSquare* sq);

    // ---- redraw requests
    void SquareRedraw(const QPoint& p);
    // The same for a change of what the square shows inside its lines (its
    // letter, its colours), not of its kind, bars or lines.
    void SquareInsideRedraw(const QPoint& p);
    void RedrawAround(const QPoint& p);
    void RedrawSquareFully(const TSquare& sq);

    // ---- queries and selection
    TSquare* SquareWithNumber(const QString& text) const;
    void SelectSquare(TSquare* sq);
    void SelectAllType(TBlock kind, bool filled, bool unfilled);

    // ---- puzzle kinds
    void SetWordSearch();
    void SetSudoku();
    // Every square's letter shown in the puzzle view, or none.
    void AllVisibleInPuz(bool visible);

    // ---- locks
    void UnlockAll();
    void UpdateLockedIcon();
    bool HasLockedSquares() const;

    // ---- word slots
    QPoint GetWordStart(const QPoint& p, bool across) const;
    // The core walk into a caller's buffer of the given capacity (xmaxymax
    // with links, MaxDim without); returns the count. A chain of bends or
    // links that loops, leaves the grid or overfills the buffer raises
    // SimpleMessageException with the corrupt-link message.
    int GetWordSquares(const QPoint& p, bool across, TSquare** buffer, int capacity, bool withLinks,
                       bool noClueLinks) const;
    std::vector<TSquare*> GetWordSquares(const QPoint& p, bool across, bool withLinks, bool noClueLinks = false) const;
    std::vector<TSquare*> GetWordSquares(const TWordSlotId& id, bool withLinks) const;
    int GetSlotLen(const QPoint& p, bool across) const;
    int GetSlotLen(const TWordSlotId& id) const;
    bool CurrentWordDirec() const;
    std::vector<TSquare*> CurrentWordSquares(bool withLinks) const;
    QString GetWordFromW(const QPoint& p, bool across, bool withLinks) const;
    QString GetRebusWordFrom(const QPoint& p, bool across, bool withLinks) const;
    TWordSlotIds GetWordSlotList(bool allowLinks) const;
    void GetWordSlotsForClueSquares();
    TClueSquare* ClueSquareForSlot(const TWordSlotId* id) const;
    TClueSquare* ClueSquareDuplicate(const TWordSlotId* id, const TClueSquare* clueSq) const;
    std::optional<TSlotTarget> ArrowSlotStart(const QPoint& clueSqPos, TDirecClue arrow) const;
    std::optional<TSlotTarget> DiagArrowSlotStart(const QPoint& clueSqPos, TDiagClue arrow) const;
    // An arrow of a clue square at clueSqPos still leads to a fitting word
    // (bounds tested first). Drawing and slot resolution skip the arrows
    // that fail and the puzzle's files leave them out; the square keeps them,
    // so undoing the edit that broke an arrow brings it back.
    bool ArrowValid(const QPoint& clueSqPos, TDirecClue arrow) const;
    // The diagonal arrows the square's neighbourhood offers.
    TDiagSet DiagArrowCandidates(const QPoint& clueSqPos) const;
    // The square's arrow sets reduced to the valid arrows (DiagArrows stays
    // only while a diagonal remains; without it the diagonal set is kept).
    void ValidArrows(const TClueSquare& sq, DirSet& direcs, TDiagSet& diags) const;
    // The diagonal arrow candidates of a clue square with their words.
    TArrowList GetDiagArrowList(const QPoint& clueSqPos) const;
    static QPoint NextSquarePos(const QPoint& p, bool across) { return across ? p + QPoint(1, 0) : p + QPoint(0, 1); }
    // The word-boundary marks inside multi-word answers of a grid without
    // bars; a grid with bars is left without marks.
    void SetBarSeparators();

    // ---- grid strings and clues
    // The slot's letters following bends but not links: a multi-letter square
    // gives its text in upper case, a blank the code 7.
    QString GetGridString(const QPoint& p, bool across) const;
    std::unique_ptr<TClue> CreateClue(const TSquare& sq, bool across) const;
    // Removes the whole linked chain the slot belongs to and clears the
    // stored solutions of its clues.
    void ClearClueLinks(TSquare* sq, bool across);
    // Detaches clues whose slot no longer matches and re-attaches orphans.
    void FixupSolutionWords(bool noAdd, bool newNumbers);
    // Takes a slot's clue off its square: a linked chain falls apart first;
    // a clue with text goes to the orphans, any other is freed.
    void DetachClue(TSquare* sq, bool across);
    // Takes a slot's clue off its square as it is: a clue with text, or an
    // answer spelt otherwise than the letters (accents, a phrase), waits
    // among the orphans for letters that spell it again, remembering its
    // slot; any other is freed.
    void OrphanClue(TSquare* sq, bool across);
    std::vector<std::unique_ptr<TClue>>& OrphanClues() { return m_orphanClues; }
    // The letters under a keyword (" " off a letter square, "?" for a blank).
    // Without gridString a keyword with a stored word gives that word while
    // the grid still spells it, and otherwise forgets it.
    QString KeyWordString(TKeyWord& k, bool gridString) const;

    // ---- word insertion and answers (GridWords.cpp)
    // Writes a word from p: the grid string when given, else the word in
    // upper case without spaces, apostrophes and hyphens. Locked squares keep
    // their letters; a multi-letter square whose text the word spells at that
    // place is kept. A complete walk orphans a clue written for other letters
    // and stores the word as the slot's answer; a walk that runs off the grid
    // or into a non-letter square stops there with no clue bookkeeping.
    void InsertWordAt(QPoint p, bool across, const QString& s, bool draw, const QString& gridString, bool insertBlock,
                      bool themeWord);
    // From the start of the cursor's slot.
    void InsertWord(bool across, const QString& s, bool draw, const QString& gridString, bool insertBlock);
    // Stores s (as typed) as the answer of the slot's clue, creating the clue.
    void SetSlotSolution(const QPoint& p, bool across, bool themeWord, const QString& s);
    // The slot's answer: the stored answer while the grid still spells it,
    // else its letters in lower case (upper case with "?" when incomplete),
    // laid out by the clue's format.
    QString GetSolutionWord(const QPoint& pos, bool across, bool uppercase = false, bool fromGrid = false) const;
    // Some letter square is blank.
    bool HasBlanks() const;
    // Temporary letters (previews) and temporary bold marks.
    void ClearTempStatus(bool draw);
    void ClearTempBold();
    // The default word list: the main window's global one when the lists are
    // global, else the puzzle's own.
    QString GetDefaultList() const;
    void SetDefaultList(const QString& name);
    // c as a byte of the grid font's code page: "?" when the code page has
    // no such character.
    uint8_t GridChar(QChar c) const;

    // ---- auto-find (GridWords.cpp)
    // Finds a word for the slot at the cursor: the suggestion dialog for a
    // plain template, else the word finder with a search text built from it.
    void AutoFind(bool across, TAutoFindOpt varLength);
    // The word finder's preview of a match as temporary letters: null at the
    // start of a search, else the key forms of the selected matches.
    void FindWordMatchesClick(const QStringList* selectedKeys, bool fixedSelection);
    // The lists auto-find offers, resolved by name among the open lists;
    // refreshes WordLists (and UseAllLists) first.
    struct TAutoFindLists {
        QStringList Names;
        std::vector<TWordList*> Lists;
    };
    TAutoFindLists UpdateWordListsForAutoFind();
    // Up to 16 open lists that fit the grid font's character set.
    TAutoFindLists FillAutoFindLists();
    // The open list to show first for a character set (-1: the grid font's).
    int FirstWLIndexFromCharset(int charset) const;

    // ---- coded puzzles, hidden letters, accidental words (GridCodes.cpp)
    // A new random letter code, avoiding codes that spell a black-listed word.
    void GenerateWorkoutSolution();
    // The code as one letter per number; empty when it is not such a code.
    QString GetOldWorkoutSolution() const;
    void SetOldWorkoutSolution(const QString& s);
    // The sequential code: numbers in order of the letters' first appearance.
    void GetSeqCodeSolution(QStringList& w) const;
    // Those letters followed by the rest of the alphabet.
    QString GetSeqCodeWorkoutAlias() const;
    // The letters no keyword covers, in reading order (blanks as code 7), or
    // the hidden message as typed while the grid still spells it. DoSel
    // selects those squares, TempB marks them bold.
    QString GetHiddenLetters(bool doSel, bool tempB);
    QString GetHiddenLetters2() { return GetHiddenLetters(false, false); }
    // Writes a hidden message into the uncovered squares.
    void SetHiddenLetters(const QString& value);
    // The letter squares no keyword covers, in reading order.
    std::vector<TSquare*> UncoveredLetterSquares() const;
    // How many letter squares no keyword covers.
    int UnCircledSquares() const;
    // Runs of letters in the eight directions that are words of the black
    // list or of the open list named listName (scoring at most maxScore),
    // and in a word search second occurrences of keywords. False when none
    // was found or the list is not open (after a message). words may be null.
    struct TAccidentalWord {
        QString Word;
        QPoint StartP; // the run's first square
        QPoint EndP; // its last square
    };
    bool CalcAccidental(bool useBlacklist, const QString& listName, std::vector<TAccidentalWord>* words, int maxScore);
    // Switches a filled letter square between upper and lower case.
    void ToggleCase(TSquare* sq);
    // Toggles the theme mark of the slot at the cursor.
    void ToggleIsThemeWord();

    // ---- grid patterns (GridPatterns.cpp) and slot statistics (GridQueries.cpp)
    // Lays a stored pattern of this grid's size over the grid: blocks, bars,
    // voids and letters go, then each flagged square gets its bars, kind and
    // clue-square record; symmetry is off meanwhile and restored after.
    // A pattern of another size, cells missing or clue-square records too
    // short raise SimpleMessageException before anything changes.
    void UseGridPattern(const TPatternLayout& pattern);
    // A pattern name from a template: %W slots, %C letter squares, %N the
    // number given, %B blocks and clue squares, %Q clue squares, %L (or %L
    // and a digit d) the first 3 (d) word-length groups, every %X and digits
    // n the group of length n, %F the file name without folder and
    // extension. Text is substituted as it stands: other "%" stay. "%X"
    // without digits raises EConvertError.
    QString GridPatternStringFromFormat(const QString& format, int number) const;
    // Squares of kind ClueBlock; of kind Block or ClueBlock; letter squares
    // (with nonBlank only the filled ones).
    int NumClueSquares() const;
    int GetNumBlocks() const;
    int GetNumLetterSquares(bool nonBlank) const;
    // Index L (0 .. MaxDim): the number of slots of length L.
    std::vector<int> GetSlotLens() const;
    // With len 0 the groups "LxN" of every length from the longest down to
    // 2 that occurs, separated by blanks; otherwise the one group of len
    // (count 0 when none, and at once for a length beyond the grid).
    QString WordLengthsStr(int len) const;
    // Some letter square holds a letter; some square is a block; a void;
    // some square carries a bend mark across or down.
    bool HasNonBlanks() const;
    bool HasBlocks() const;
    bool HasVoids() const;
    bool HasDirectionLinks() const;
    // The selected slots longer than one square, in square order and across
    // before down (with onlyBlanks only those holding a blank); longest gets
    // the grid's longest slot.
    std::vector<TWordSlotId*> GetSlotStats(int& longest, bool onlyBlanks) const;

    // ---- the puzzle's words, the default list (GridLists.cpp)
    // The solution word of every slot (the keywords of a word search),
    // sorted, duplicates kept; with wholeOnly words still holding "?" are
    // left out. Each entry keeps its slot id (null for a keyword).
    std::vector<std::pair<QString, TWordSlotId*>> GetWordList(bool wholeOnly);
    // The words of GetWordList, trimmed, one a line.
    QString GetWordListString(bool wholeOnly);
    // The default list's object; when it is not open the user is told and
    // may choose the lists at once. Null when there is still none.
    TWordList* GetDefaultWordList();

    // ---- grid pictures (gridio/GridRender.cpp, gridio/GridBitmap.cpp)
    // A picture of copy (the grid itself, or its letter or keyword grid) at
    // Res dots per inch, or PixSize pixels wide when PixSize >= 1: 24-bit,
    // monochrome, or reduced to 16 or 256 colours. A picture that cannot be
    // allocated shows the memory message and raises EAbort; the grid's view
    // and cell size are restored on every path.
    QImage GetBitmap(TExportWhat ACopy, int Res, int PixSize = -1, bool AntiAlias = false,
                     TColorDepth Depth = TColorDepth::cd24bit);
    // The raster picture of copy drawn by this grid (RGB32); raises
    // EOutOfResources (gridio/GridRender.h) when it cannot be allocated.
    QImage GetPicture(TExportWhat ACopy, int PixSize, int Res, bool AntiAlias);
    // The cell size of a picture cols cells wide (labels included).
    int PictureCellSize(int cols, int sizeHmm, int Res, int PixSize) const;
    // The enhanced metafile of a picture this grid draws (100 units per
    // cell, header corrected to the picture's size), and of copy (letter and
    // keyword grids through their temporary grids).
    TEmfPicture GetMetafilePicture(TExportWhat ACopy);
    TEmfPicture GetMetaFile(TExportWhat ACopy);
    // The old-style metafile bits and extents (hundredths of a millimetre)
    // at the screen's resolution, likewise.
    TOldMetaFile GetOldMetaFilePicture(TExportWhat ACopy);
    TOldMetaFile GetOldMetaFile(TExportWhat ACopy);
    // The scalable picture of copy at 100 units per cell (SVG document).
    QByteArray GetSvgPicture(TExportWhat ACopy);
    // The grid needs an enhanced metafile: metafile or background pictures,
    // clue squares or a word search.
    bool HasEmf() const;
    // The clipboard forms of a picture, added to clip: image/svg+xml, and
    // image/png (false after a message when it cannot be made).
    void CopyMetafile(QMimeData& clip, TExportWhat ACopy);
    bool CopyBitmap(QMimeData& clip, TExportWhat ACopy, int Res, int PixSize, bool AntiAlias, TColorDepth Depth);
    // Replaces a picture by one of 16 or 256 colours chosen for it, with
    // error diffusion (gridio/GridColorDepth.cpp).
    static void ReduceColorDepth(QImage& image, TColorDepth depth);
    // The puzzle as a PDF file with the user's print settings ("Word Print"
    // and "Word Print2" of the product key), printed through the program's
    // print host (page margins, default headers) when one is given; a
    // target that cannot be replaced gives a message, stays as it was, and
    // raises EAbort.
    void GetPDFFile(const QString& FName, IPrintHost* host = nullptr);
    TPrintOptions PDFFileOptions() const;
    // The EPS picture of copy (gridio/GridEps.cpp) as Western 8-bit text,
    // also saved to F when given (EExportError when it cannot be written);
    // FontS is the PostScript font, "Helvetica" when empty or not a plain
    // name.
    QByteArray EPSText(TExportWhat A, const QString& F, const QString& FontS);
    // The EPS text of a picture this grid draws itself.
    QByteArray EPSPicture(TExportWhat A, const QString& title, const QString& fontName);
    // A preview that fills an image of height imageHeight (less a margin of
    // 6 pixels): clue squares shown grey as in the solution.
    QImage GetPreviewBitmap(int imageHeight);

    // ---- sudoku grids (GridSudoku.cpp)
    // The largest sudoku the solver takes (symbols per row).
    static constexpr int MaxSudokuSize = 32;
    // Clears a square grid and draws the bars of boxes sz_x wide and sz_y
    // high, as one undo step. Refused (nothing changes) for a grid that is
    // not square, a box side below 1 or a grid over MaxSudokuSize.
    void MakeSudokuGrid(int sz_x, int sz_y);
    // The box size read from the bars of row 1 and column 1; False when a
    // side has no bar (that side is then the whole grid).
    bool GetSudokuBoxSize(int& width, int& height) const;
    // Letter squares whose letter shows in the puzzle.
    int HintLetters() const;
    // A fill-in puzzle: a crossword without numbers, written clues or clue
    // squares.
    bool IsFillIn() const;
    // Checks that the sudoku has exactly one solution and rates it; every
    // outcome is told by a message box. The solver runs under a wait whose
    // Esc or Cancel ends the check quietly.
    void CheckSudoku();
    // The sudoku fill message: with fillSolution the solution of the present
    // state is written; otherwise the settings are asked and a random sudoku
    // is generated (a complete grid afresh, a partly filled one around its
    // letters).
    void WMRandomSudoku(bool fillSolution);
    // The same, after the current event (a queued call on the grid).
    void PostSudokuFill(bool fillSolution);
    // The symbol (from 0) of a square text: its place among SudokuStrings,
    // else in AlphabetW; -1 when the text is no symbol of this grid.
    int SudokuSymbol(const QString& text) const;
    QString SudokuSymbolText(int symbol) const;

    // ---- numbering
    void GetNewNumbers();
    void UpdateNumbers();
    void UpdateStatusBlocks(int blocks);
    const QHash<QString, QString>& BuildCodeLetterDict();
    // The number of a letter in the code built last, whatever its case.
    QString CodeOf(const QString& letter) const;
    bool HasCustomNumbers(bool select);
    void SetFileLoadedState();
    void UpdateThemeMarks();
    QString ClueNumberStr(int gridIndex) const;
    TSquare* SqOfNum(int num) const;
    int GetMaxClueNum() const;
    int GetNumClues(bool across, bool noLinkedSeeClues) const;
    int GetTotClues(bool noLinkedSeeClues) const;

    // ---- undo
    THistList* HistList() const { return m_histList.get(); }
    void AddHist(const TSquare& sq);
    void AddHistFilledSq(const TSquare& sq);
    // Records everything the square holds besides its kind and letters (its
    // look, numbers, a clue square's text and arrows), for edits that change
    // more than those. Recorded before AddHist, so that undo puts the kind
    // and letters back first and then the rest onto that square.
    void AddHistWholeSquare(const TSquare& sq);
    void InsertClueSq(TSquare* sq);
    void InsertClueSqUndo(TSquare* sq, const TSquare* replaced);
    // Replaces a square by a clue square with its properties.
    TClueSquare* MakeClueSquare(TSquare* sq);
    // A square made to take another's place (not placed yet) with its bars.
    static void KeepBars(TSquare& successor, const TSquare& sq);
    // Undo's own writes: they restore the recorded state whatever the locks.
    void RestoreLetterOrBlock(const QString& text, TSquare* sq);
    void RestoreVoid(TSquare* sq);
    void ToggleBarForUndo(TSquare* sq, bool top);
    void RestoreArrows(TSquare* sq, uint16_t arrows);
    void RestoreThinBorder();
    // The grid's own rules (the locks of the grid, its pattern and bars, and
    // its symmetry) recorded before a command changes them, and back from
    // the record.
    void AddHistRules();
    void RestoreRules(char16_t locks, char16_t symmetry);
    // A coded puzzle's code and alphabet as an undo entry keeps them, and
    // back from one.
    QString CodeForUndo() const;
    void RestoreCode(const QString& kept);
    void RestoreWholeSquare(TSquare* sq, const TSquare& kept);
    // A slot's clue as a HistClue entry kept it: its answer, theme mark,
    // format, tags and spelling back (its text stays as written since), or, when
    // the slot had none, the clue the edit made taken away (to the orphans
    // if a text was written into it since).
    void RestoreClueFields(TSquare* sq, bool across, const TClue* kept);
    // Where the clues stand, whether they still stand so, and back there:
    // a clue still held goes back as it is now (texts written since stay),
    // one freed since comes back as kept.
    std::shared_ptr<const TClueArrangement> CluesForUndo() const;
    bool CluesStandAs(const TClueArrangement& kept) const;
    void RestoreClues(const TClueArrangement& kept);

    // ---- change state
    bool HasChanged() const { return FHasChanged; }
    // Set by a change the undo list does not hold (the saved state is out of
    // its reach then), or cleared by a save (the list's position is the
    // saved one).
    void SetHasChanged(bool changed);
    // The mark alone, as the undo list sets it: by an edit it holds, or by
    // an undo that leaves the puzzle where it was saved or elsewhere.
    void SetChangedMark(bool changed);

    // Stops the background checker's pass before a square changes.
    void PauseBackgroundFiller();

    // --- background checker control (GridChecker.cpp) ---
    // The 400 ms wait after the last edit before the checker and the style
    // check run again.
    static constexpr int ChangeTimerMs = 400;
    QTimer* ChangeTimer() const { return m_changeTimer; }
    void PauseBackgroundTimer(bool pause);
    // After an edit: restarts the wait (and refreshes the review window
    // unless noClueUpdate).
    void GridChanged(bool noClueUpdate = false);
    // Asks an open review window to rebuild, unless a fill runs or the
    // grid's window is hidden.
    void RefreshReview();
    void ChangeTimerTimer();
    // Ends the checker; False when it is still ending (the reference stays).
    bool ClearBackgroundFiller(bool reset);
    void ReStartBackgroundFiller();
    void ReRunBackgroundFiller();
    // The checker's calls on the main thread.
    void BackgroundFillerUpdate();
    void BackgroundFillResultUpdate();
    void SetFillStatusIndicator(TFail verdict);
    void SetGridStatusForced();
    void ResetGridInsight();
    // Drops the checker's findings (the caller repaints).
    void ClearSlotStatus();
    // A checker runs and reports forced letters.
    bool ForcedLettersOn() const;
    void FillForcedLetters();
    // changed[(x - 1) * ymax + (y - 1)] marks a square to redraw.
    void RedrawChangedSquares(const std::vector<bool>& changed, bool full);
    const TCheckerStatusList* GridSlotStatus() const { return m_slotStatus.get(); }
    // The checker merges the forced letters of finished sections here.
    TCheckerStatusList* GridSlotStatus() { return m_slotStatus.get(); }
    // The word-list usage dialog at page; stores what it holds unless
    // cancelled (and restarts the checker when its lists changed). True
    // unless cancelled.
    bool ChangeListUsage(int page);
    bool FillRunning() const { return Fill().Filling || Fill().FillerState != TFillState::NoFill; }

    // --- grid checks and style check (GridChecks.cpp) ---
    void CheckStatusColors();
    // Region number per square (by grid index, 0 for non-letters); returns
    // the largest region's number when there are at least two, else 0.
    int GetRegions(std::vector<int>& regions) const;
    int NumOneLetSlots(int length) const;
    bool HasNonInterlocking() const;
    TSymmetrySet HasBlockSym() const;
    // Before saving or exporting; raises EAbort when the user goes back.
    void CheckDoneOK(bool alwaysShowMessages);
    bool CheckCharsetCompatible();
    bool HasClues() const;
    // Whether the puzzle's clues are lists under the numbers its grid shows:
    // an arrow word's clues stand in its clue squares, a coded puzzle's
    // numbers are letter codes, a sudoku and a word search have none.
    bool HasClueLists() const;
    bool HasClueURLs() const;
    bool HasCitations() const;
    bool HasRebus() const;
    bool HasLinkedClues() const;
    bool IsCoded() const { return ClueSettings().Numbering == TNumberingMethod::ByLetter; }
    QString UsedLetters(bool onlyIncomplete) const;
    QStringList UsedRebus(bool onlyIncomplete) const;
    QString CodeSolutionText() const;
    void UpdateNotepad(const QString& text);
    void ViewEditScores();

    // --- clue operations (GridClues.cpp) ---
    void EditClue();
    // The clue square whose editor stands for the puzzle's clues: the one at
    // the cursor, the one whose arrow leads into the cursor's word, else the
    // first in reading order; null without clue squares.
    TClueSquare* ClueSquareToEdit();
    int UnwrittenClues(bool noBlanks) const;
    // Answers grouped by length (key: length in squares).
    using TFillInArr = std::map<int, QStringList>;
    void SetFillIns(TFillInArr& wds, TExportCase aCase) const;
    QString GetFillInNumStr(int i, bool singular) const;
    // The puzzle's words with their slot ids (keywords of a word search).
    void GetPuzWdStrings(std::vector<std::pair<QString, const void*>>& list, bool unformatted, TExportCase aCase);
    void SetDefaultClueLinkTexts();
    void ChangeAcDownLink(bool across);
    void ChangeClueFormats(bool fromReview);
    void ApplyClueFormats(const TClueFormatData& d);
    void LinkClues();
    void DeleteAllClues(bool prompt);

    // --- clue lists as RTF and HTML (gridio/ClueLists.cpp) ---
    // The lists of one kind (clues, fill-in words, answers, citations). An
    // RTF result is a fragment for a document begun by GetRTFClueStart.
    QString GetFormattedClues(TExportWhat aCopy, const TFormattedOpts& opts);
    // The RTF document start for clue lists; fonIndex gets the clue font's
    // number in its font table.
    QString GetRTFClueStart(int& fonIndex) const;
    // The clue font's entry in ClueFontList (added when missing).
    int CurrentFontIndex();
    // Every rich clue's font sizes (and colour) follow the clue font.
    void FixClueFontSizes();
    bool HasFormattedClues() const;
    // Appends " (" + enumeration + ")" as the clue properties ask.
    void AddClueFormat(const TClue& clue, QString& text) const;
    // The RTF document of the wanted lists, as 8-bit RTF in the clue
    // font's code page (gridio/RTFDocument.cpp).
    QByteArray GetRTFText(TExportWhats whatToDo, const TRTFOpts& opts);
    // Rich clue RTF with its sizes set to the clue font's.
    QString ClueRTFWithFontSizes(const QString& rtf) const;

    // --- plain text, clue import and paste (gridio/PlainText.cpp) ---
    // Grids, clue lists and word lists as text with CR LF line ends. Bars
    // in an exported grid tell the user and raise EAbort.
    QString GetPlainText(TExportWhats copies, const TPlainTextOpts& opts);
    // One list (clues, answers, citations, fill-in words) as plain text.
    QString PlainTextClueList(TExportWhat aCopy, const TPlainTextOpts& opts, int numWidth);
    // The clue lists of a kind on the clipboard as RTF (beside any plain
    // text already there).
    void CopyClues(TExportWhat aCopy);
    // The RTF document of one list, as CopyClues puts it on the clipboard.
    QByteArray ClueListRTFDocument(TExportWhat aCopy);
    // Clues from text lines, across then down. Every line is checked
    // before anything changes; an error tells the user and raises EAbort
    // with the puzzle unchanged. The "?" letters written into blank squares
    // undo in one step.
    void ImportClues(QStringList lines);
    // A word from the text (empty: the clipboard's first line) into the
    // selection or the slot at the cursor; False when nothing was written.
    bool Paste(const QString& pasteString);

    // --- clue database (GridDatabase.cpp) ---
    // Attaches the database of a file (a bare name lies in the database
    // folder); creates it only when create is set.
    void SetDatabase(const QString& fileName, bool create);
    // A database's full file name: a bare name lies in the database folder.
    QString FullDataFilename(const QString& name) const;
    std::optional<TGridClueRow> ClueToClueData(const QString& answer, const TClue& clue, bool plain,
                                               const QDateTime& date) const;
    void UseCluesFromDatabase(const QString& fileName, bool silent, QStringList* usedClues,
                              const TClueDateUsageOptions* dateOptions);
    void UseCluesFromDatabase(IGridClueDatabase& db, bool silent, QStringList* usedClues,
                              const TClueDateUsageOptions* dateOptions);
    QString FormatSeeText(const QString& number, bool targetAcross, bool ownAcross) const;

    // --- editing ---
    // Keyboard and mouse rules (GridEdit.cpp) and blocks, bars, voids and
    // symmetry (GridBlocks.cpp). Keys and buttons are the neutral codes of
    // base/KeyCodes.h; pixel positions are relative to the control.

    // A square action applied by symmetry and by the block keys.
    using TChangeSqProc = void (TGrid::*)(TSquare*);
    void SetEditServices(IGridEditServices* services) { m_editServices = services; }
    IGridEditServices* EditServices() const { return m_editServices; }

    // Keys: a handled key is set to 0.
    void KeyDown(TKeyCode& key, TShiftState shift);
    void GridKeyPress(QChar& key);
    void KeyUp(TKeyCode& key, TShiftState shift);
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
    void MouseMove(TShiftState shift, int x, int y);
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
    void GridDblClick();
    // The cell under a control pixel, clamped into the grid.
    QPoint CellAtPoint(int x, int y) const;
    void JumpWordStart(bool across, bool forward);
    // Types a character as if it had been pressed (the character map).
    void InsertSymbol(QChar let);
    void Undo();

    // Selection.
    void UpdateSelectionRect(bool value, const QPoint& p1, const QPoint& p2);
    void ClearSelection();
    void DeselectSquare(TSquare* sq);
    void SelectWord(bool across, bool withLinks);
    void SelectWord(const TWordSlotId& id, bool withLinks);
    void SelectWordAt(const QPoint& p, bool across, bool withLinks);
    void SelectWordAtCursor();
    TGridMarks Marks() const;
    // Shows the marks taken before again; squares replaced or a grid
    // resized since keep what they show now.
    void RestoreMarks(const TGridMarks& marks);
    bool IsSlotSelected(const QPoint& p, bool across, bool onlyBlanks) const;
    std::vector<TSquare*> SelectedSquares(bool onlyCursor) const;
    std::vector<TSquare*> LetterSquares() const;
    std::vector<TSquare*> NonLetterSquares() const;
    // The text of a selected run of letter squares through p (empty when
    // there is none of at least three squares).
    QString SelectedWord(const QPoint& p, QPoint& startPos, bool& across) const;
    void SelectLetter(const QString& s);
    void SelectCodeHintLetters();
    void SelectKeyWord(const TKeyWord* k);
    void ToggleKeyWordPoint(const QPoint& p);
    void ForAll(TChangeSqProc m);
    void ForAllSelected(TChangeSqProc m);

    // Symmetry. DualSym and MaxSym need a square grid: on any other grid
    // they act as NormSym and DualMirrorSym.
    void SetSymmetry(TSymmetry sym);
    TSymmetry EffectiveSymmetry() const;
    // The partner cells of a cell, in the fixed order, inside the grid and
    // without repeats (the cell itself excluded).
    std::vector<QPoint> SymmetryPartners(const QPoint& p) const;
    // The same under the symmetry sym instead of the grid's own; it reads
    // only the grid's size.
    std::vector<QPoint> SymmetryPartners(const QPoint& p, TSymmetry sym) const;
    int SymmetryProc(TSquare* sq, TChangeSqProc action);
    void ChangeBarWithSymmetry(TSquare* sq, bool top);
    void ChangeLeftBar(bool redraw, TSquare* sq, const TSquare* notEq);
    void ChangeTopBar(bool redraw, TSquare* sq, const TSquare* notEq);

    // Square actions.
    void PutBlock(TSquare* sq);
    void DeleteSq(TSquare* sq);
    void DeleteNonBlockSq(TSquare* sq);
    void RemoveSquare(TSquare* sq);
    bool DefClueBlock() const { return ClueSettings().FDefClueBlock; }
    void SetDefClueBlock(bool clueFirst);

    // Bulk and deletion commands.
    void DeleteSelectedSquaresSym();
    void RemoveSelectedSquaresSym();
    void DeleteWord(bool fromList);
    void ClearLetters(TSquare* sq);
    void ClearNonThemeLetters(TSquare* sq);
    void ClearSquareAll(TSquare* sq);
    void DeleteLetters(bool nonTheme);
    void DeleteSet(TRemoveSet set);
    void DeleteAll();
    void RemoveBlanks(bool doBlocks);
    void RemoveAllBlocks();
    void RemoveAllVoids();
    void DeleteBars();
    void BarsRoundCluesSquares();
    void FlipPattern();
    bool HasEdgeVoids() const;
    void InsertSquare();
    void ForceChangeClueSqLines();
    void ShowProperties(bool multiLetter);

private:
    bool EditBlocked() const { return Fill().Filling || ViewState().FPuzView || ViewState().SolutionView; }
    // True (after the edit services' message) outside the edit view.
    bool EditViewRefused() { return m_editServices ? m_editServices->CheckEditView(*this) : !ViewState().EditView; }
    void ShowWordFinder(const QString& searchText, bool fixedSelection, int maxLen);
    void ExtendSelection(const QPoint& from, const QPoint& to);
    void MoveCursorBy(int dx, int dy);
    // The steps of KeyDown; those answering bool answer whether the key was
    // handled (a locked grid or square refuses it).
    void PressFillKey(TKeyCode key, bool alt);
    void PasteClipboardWord();
    void ClearSquareAtCursor();
    bool BackspaceKey(bool withShift);
    void ReturnKey(bool ctrl);
    bool BlockKey(bool ctrl);
    bool ArrowKey(TKeyCode key, bool alt, bool ctrl, bool withShift);
    void ToggleBarBesideCursor(bool horizontal, bool forward);
    void HomeEndKey(bool home, bool ctrl, bool withShift);
    // After a cursor move: the undo step ends and the selection follows
    // the cursor (extend) or goes.
    void EndCursorMove(const QPoint& old, bool extend);
    bool DeleteKey(bool alt, bool ctrl);
    void DeleteAtSelectionOrCursor(bool keepBlocks);
    void RemoveAtSelectionOrCursor();
    void Renumber() { UpdateNumbers(); }
    // Renumbering notifies without a clue update; an edit typed or clicked
    // at the grid also changes the answers that the review window shows.
    void RenumberAfterEdit();
    void NotifyChanged(bool noClueUpdate);
    void RedrawKeyWords();
    void ApplyBarGeometry(TSquare* sq, bool top);
    void ApplyVoidGeometry(TSquare* sq);
    // Flips a cell's top or left bar, with its undo record and redraw.
    void ToggleBar(TSquare* sq, bool top, bool redraw, const TSquare* notEq = nullptr);
    void SymBarPartner(int op, const QPoint& p, bool top, QPoint& out, bool& outTop) const;
    void ApplyEdgeRule(bool vertical);
    IGridEditServices* m_editServices = nullptr;

public:
    // --- end editing ---

    // ---- settings and state, one value struct per concern (GridState.h)
    TGridLook& Look() { return m_look; }
    const TGridLook& Look() const { return m_look; }
    TGridLayout& Layout() { return m_layout; }
    const TGridLayout& Layout() const { return m_layout; }
    TGridFillSettings& Fill() { return m_fill; }
    const TGridFillSettings& Fill() const { return m_fill; }
    TGridClueSettings& ClueSettings() { return m_clueSettings; }
    const TGridClueSettings& ClueSettings() const { return m_clueSettings; }
    TGridTexts& Texts() { return m_texts; }
    const TGridTexts& Texts() const { return m_texts; }
    TGridWordSearch& WordSearch() { return m_wordSearch; }
    const TGridWordSearch& WordSearch() const { return m_wordSearch; }
    TGridKind& Kind() { return m_kind; }
    const TGridKind& Kind() const { return m_kind; }
    TGridFileState& FileState() { return m_fileState; }
    const TGridFileState& FileState() const { return m_fileState; }
    TGridEditRules& EditRules() { return m_editRules; }
    const TGridEditRules& EditRules() const { return m_editRules; }
    TGridViewState& ViewState() { return m_viewState; }
    const TGridViewState& ViewState() const { return m_viewState; }
    TGridInputState& Input() { return m_input; }
    const TGridInputState& Input() const { return m_input; }

    // Rebuilds ClueStartRTF (and DefFonIndex) after ClueFontList changed.
    void ClueFontListChange();
    // The clue font as shown on screen: under a custom style (the palette's
    // text not black or its base not white) it takes the style's text colour.
    TFont GetScreenClueFont() const;

    // --- native file ---
    // The program's own puzzle file: a 12-byte header, then the body.
    // Writes the body (everything after the header) at version 10.
    void Save(QIODevice& S, bool AsBackup);
    // Reads the body into a grid that has the file's size and whose
    // Fileformat holds the file's version. FullRead False reads only the
    // puzzle-wide settings; NoSettings reads onto an open puzzle without its
    // settings; ForSolve blanks the answers.
    void Read(QIODevice& S, bool FullRead, bool NoSettings, bool ForSolve);
    // Header and body, as the puzzle window writes them.
    void SaveToStream(QIODevice& S, bool ForBackup);
    // Writes through a temporary file and a rename; the changed flag is
    // cleared only after that succeeded (never for a backup copy).
    void SaveToFile(const QString& fileName, bool ForBackup = false);
    // Reads a whole file (header and body) onto this grid. A file of another
    // size gives only its settings. Every failure has told the user by then
    // and ends in EAbort, with the grid as it was before.
    void LoadFromStream(QIODevice& S, bool NoSettings = false, bool ForSolve = false);
    void SetFileHost(IGridFileHost* host) { m_fileHost = host; }
    IGridFileHost* FileHost() const { return m_fileHost; }

    QByteArray GetKeyWordsData(int charset) const;
    void SetKeyWordsData(const QByteArray& data, int charset);
    QByteArray GetLinkTextsData(int charset) const;
    void SetLinkTextsData(const QByteArray& data, int charset);
    QByteArray GetCustomNumbersData() const;
    void SetCustomNumbersData(const QByteArray& data);
    QByteArray GetClueFlagsData() const;
    void SetClueFlagsData(const QByteArray& data);
    bool HasThemeOrTaggedClues() const;
    bool UsesVersion10Features() const;
    bool UsesVersion11Features() const;
    bool IsVersion10Compatible() const;
    bool HasPictureURLs() const;
    bool HasBackgroundPictures() const;
    // Whether a square's picture is drawn in that export of the grid: the
    // solution pictures in the solutions, the others in the puzzle.
    bool HasBackgroundPicturesShown(int what) const;
    bool IsWordSearch() const { return Kind().PuzzleStyle == TPuzzleStyle::pzWordSearch; }
    bool IsSudoku() const { return Kind().PuzzleStyle == TPuzzleStyle::pzSudoku; }

    std::vector<std::unique_ptr<TKeyWord>> KeyWords;
    // Pictures placed over cells, in their stacking order.
    std::vector<std::unique_ptr<TPasteImage>> PasteImages;
    // What decoding this puzzle's pictures may still cost.
    TPictureBudget& PictureBudget() const { return m_pictureBudget; }

private:
    void SaveSquare(QIODevice& S, const TSquare& sq, int charset) const;
    std::unique_ptr<TSquare> ReadSquare(QIODevice& S, int x, int y, TFileReadState& st);
    void PlaceReadSquares(std::vector<std::unique_ptr<TSquare>> squares, int pictureArrows);
    // The steps of Read, in the order of the file's fields. Those of the
    // settings are read only without NoSettings (or passed over by Skip...).
    // Fields 3 to 25: symmetry, colours, sizes and zoom, labels, fill
    // settings; the list names and alphabet wait in st for their code page.
    void ReadGridSettings(QIODevice& S, TFileReadState& st);
    // The letter and clue fonts; an older file's code pages come from them.
    void ReadFonts(QIODevice& S, TFileReadState& st);
    void ApplyListNamesAndAlphabet(const TFileReadState& st);
    // Fields 28 and 29: all word lists, or the chosen ones this host knows.
    void ReadWordListChoice(QIODevice& S, const TFileReadState& st);
    // Fields 30 to 32: clue-list spacing and headings.
    void ReadClueLayout(QIODevice& S, const TFileReadState& st);
    // Fields 33 to 35, in every mode.
    void ReadClueNumbering(QIODevice& S);
    // From the direction letters to the tagged section (or, in version 4,
    // the headers, block colours and locks).
    void SkipPuzzleTexts(QIODevice& S, TFileReadState& st);
    void ReadPuzzleTexts(QIODevice& S, TFileReadState& st);
    void ReadDirectionLetters(QIODevice& S, const TFileReadState& st);
    void TakeDatabaseNamed(const QString& stored);
    void ReadVersion4Extras(QIODevice& S, TFileReadState& st);
    // Field 43 of files before version 10.
    void ReadOldTitles(QIODevice& S, const TFileReadState& st);
    // A full read: the clue fonts, the letter code, every square and the
    // pictures, then put into the grid.
    void ReadSquaresAndPictures(QIODevice& S, TFileReadState& st);
    QString ReadLetterCodeField(QIODevice& S, const TFileReadState& st);
    std::vector<std::unique_ptr<TSquare>> ReadSquares(QIODevice& S, TFileReadState& st);
    // Slots, answers' grid strings and the section's data on the placed squares.
    void SettleReadSquares(const TFileReadState& st, const QString& seq);
    // Side labels, the screen cell size at the file's zoom and the cursor.
    void ApplyReadLayout();

public:
    // --- end native file ---

    // --- XML puzzle format (gridio/GridXmlRead.cpp, GridXmlWrite.cpp) ---
    // The file name's extension is ".XML" or ".QLXX" in any letter case.
    bool IsXMLFile() const;
    // Reads one "rectangular-puzzle" element into this grid, which already
    // has the document's size (a sudoku is rebuilt from its box size).
    // Shows its own message and raises EAbort for a document it cannot
    // read; conversion errors raise EConvertError.
    void LoadFromXML(const QString& xml);
    void LoadFromXML(const pugi::xml_node& puzzle);
    // Appends the "rectangular-puzzle" element to node. Err receives the
    // clue-square messages; SolList, when given, the answer lines.
    void GetXML(pugi::xml_node& node, TGridXMLOptions& options, QString& err, QStringList* solList = nullptr);
    // Forgets the squares' XML nodes of a read or write.
    void ClearXMLNodes();
    // The clues written in clue squares with their answers (empty without
    // clue squares).
    std::vector<TClueRow> GetClueSquareClues();

    // --- pieces the XML format uses from clue operations (GridClues.cpp,
    // GridChecks.cpp), grid services and grid queries ---
    // The last square of the word through p (p itself always belongs to it).
    QPoint GetWordEnd(const QPoint& p, bool across) const;
    bool HasBars() const;
    bool HasClueSquares() const;
    void SetOneLetterWords(bool allowed);
    // Squares and directions where a numbered, not continued slot starts
    // and its clue has text.
    int WrittenClues() const;
    // (first letter of the answer, square, across) per slot start, by the
    // whole answer when sorted.
    struct TClueListItem {
        QString Text;
        TSquare* Sq = nullptr;
        bool Across = true;
    };
    std::vector<TClueListItem> GetLetterClues(bool sorted, const bool* direc) const;
    // Letter labels in the puzzle's repeatable random order.
    std::vector<TClueListItem> GetUnnumberedClues(const bool* direc) const;

    // --- page headers (gridio/GridHeaders.cpp) ---
    // Fills the "%" fields of a header template in E for page PageNum (0:
    // no page number); a "%" before any other character stays as it is.
    void FixHeader(TRichEditBase& E, int PageNum) const;
    // The value of one field letter; markup tells that it is tagged rich text.
    bool HeaderFieldText(QChar letter, int PageNum, QString& value, bool& markup) const;
    // The fill state as the web puzzle reads it.
    QString GetJavaProgressString() const;

    bool NoSmallLetters() const { return ClueSettings().Numbering == TNumberingMethod::NoNumbers; }

    // --- views (GridViews.cpp) ---
    // 0 edit, 1 puzzle, 2 solution: the view flags, numbers and the picture.
    void ChangePuzView(int AView);
    // Numbers show in the puzzle view, and in the edit view when the main
    // window shows them, for a numbered grid or one with corner texts.
    void SetShowNumbers();
    // True (after a message) outside the edit view.
    bool CheckEditView();
    // The status bar for the cursor: its position, and the keywords or the
    // checker's findings through the cursor square.
    void UpdateStatus();
    // The puzzle's path without its extension (the default name while
    // untitled), and " (sin modificar)" for a saved puzzle without changes.
    QString BaseName() const;
    QString ModifiedTxt() const;
    // The statistics window at a page (refused outside the edit view), and
    // the puzzle's information dialog; owner null: the grid's window.
    void ShowStats(int page);
    void ShowInfo(QObject* owner = nullptr);

    // --- fill hooks (GridLists.cpp) ---
    // "Rellenar grilla...": the fill dialog and the start of a fill, from a
    // letter square in the edit view with a word list open; tryAgainTit: the
    // dialog comes back after a fill that found nothing.
    void FillGrid(bool tryAgainTit);
    // The index of the settings' base list among the open word lists as a
    // one-element array; empty when that list is not open.
    std::vector<int> FillListIndices(const TAutoFillRec& settings) const;
    // The lists a fill of this puzzle would use: FillListIndices, or, while
    // the puzzle has chosen no base list yet, the one the fill dialog offers
    // (the default list when open, else the first open list).
    std::vector<int> PuzzleFillListIndices() const;
    // The words of theme list themeListInd of the host's theme lists (the
    // lines that keep a character without separators, unchanged) and the
    // file they came from; null and an empty name for -1. A name that is
    // not a plain file name inside the theme-list folder, or a file that
    // cannot be read, raises EFileError.
    std::unique_ptr<QStringList> LoadFillThemeWords(int themeListInd, QString& themeListFile) const;

    // --- drawing and geometry (GridGeometry.cpp, gridio/GridDraw.cpp) ---
    // The smallest cell size: a size of 0 or less read from a file would
    // otherwise divide by zero when painting and clipping.
    static constexpr int MinCellSize = 4;
    // Sets CellSize (at least MinCellSize) and the line, bar and border
    // widths and square rectangles derived from it.
    void SetCellSize(int size);
    // The rectangle of one square from the grid's DrawRect, its bars and its
    // void neighbours.
    void LayoutSquareRect(TSquare& sq);
    // The screen zoom (property SqSize): cell size, control size, letter
    // font and copyright line, told to the view.
    void SetCellSizeForScreen(int size);
    int SqSize() const { return Layout().CellSize; }
    // The grid's picture size: the cells plus the lines and thick border.
    int GridPixelWidth() const { return m_xmax * Layout().CellSize + Layout().LineWidth + 2 * Layout().BorderWidth; }
    int GridPixelHeight() const { return m_ymax * Layout().CellSize + Layout().LineWidth + 2 * Layout().BorderWidth; }
    // How far grid coordinate 0 lies inside the picture's top-left corner.
    int DrawOriginOffset() const { return Layout().BorderWidth + Layout().LineWidth / 2; }
    // Moves the canvas's viewport origin so that the outer edge of the
    // border falls on the target's edge.
    void SetDrawOrigin(TCanvas& canvas) const;
    // The letter font height (negative: character height) for a cell size.
    int LetterFontHeight(int cellSize) const;
    // Whether every square's letters and numbers, as last drawn on screen,
    // stayed inside the square's own cell: a change of a square's letter
    // then changes no pixel outside it.
    bool TextInsideCells() const { return m_textOutsideCells == 0; }
    // The height that square drawing uses to centre a letter.
    int SafeTextHeight(const TCanvas& canvas) const;
    // The distance a number keeps from the cell edge.
    int GetBarOffset() const;
    // Holds GetBarOffset's answer while one pass draws the squares: the
    // answer looks at every square, and every number drawn asks for it.
    // Whether any clue is a theme word is looked up once as well, unless
    // the pass draws so few of the grid's squares (squaresDrawn) that each
    // of them looking at its own two words costs less.
    class TBarOffsetPass {
    public:
        explicit TBarOffsetPass(const TGrid& g, int squaresDrawn = -1)
            : m_grid(g)
            , m_outer(g.m_passBarOffset)
            , m_outerTheme(g.m_passThemeClues)
        {
            if (m_outer < 0) {
                g.m_passBarOffset = g.GetBarOffset();
                if (squaresDrawn < 0 || int64_t(squaresDrawn) * 32 >= int64_t(g.xmaxymax()))
                    g.m_passThemeClues = g.AnyThemeClue() ? 1 : 0;
            }
        }
        ~TBarOffsetPass()
        {
            m_grid.m_passBarOffset = m_outer;
            m_grid.m_passThemeClues = m_outerTheme;
        }
        TBarOffsetPass(const TBarOffsetPass&) = delete;
        TBarOffsetPass& operator=(const TBarOffsetPass&) = delete;

    private:
        const TGrid& m_grid;
        int m_outer;
        int m_outerTheme;
    };
    // False only while a drawing pass knows that no clue of the grid is a
    // theme word: its squares then skip looking for their words' clues.
    bool MayHaveThemeClues() const { return m_passThemeClues != 0; }
    bool AnyThemeClue() const;
    // The height reserved below the grid for the copyright line.
    int GetCopyrightBelowSpace(int cellSize) const;
    // The copyright font's character height at a cell size: shrinks while
    // the text is at least as wide as the grid, never below 3.
    int CopyrightFontHeight(int cellSize, TCanvas& measure) const;

    // Fills one rectangle (a canvas's FillRect, or a PostScript writer's).
    using TFillRectFn = std::function<void(const TRect&)>;
    // Grid lines and thick border; with a canvas its pen or brush is set.
    void Draw(TCanvas* canvas, const TFillRectFn& fillRect);
    void DrawSquares(TCanvas& canvas);
    // The screen layers on the control's canvas (origin set here). The
    // cursor is drawn when no fill runs and the cursor square is not
    // selected or the control has the focus.
    void Paint(TCanvas& canvas, bool focused);
    // Draws (positive) or erases the cursor on the control's canvas.
    void DrawCur(TCanvas& canvas, bool positive, bool clueSqArrows);
    // The five-cornered cursor frame of a square (six points, closed).
    std::vector<TPoint> CursorPolygon(int x, int y, bool across) const;
    QString SideNumber(bool direc, int num) const;
    void DrawSideNumbers(TCanvas& canvas, int x, int y);
    // The side labels of an EPS picture, through the PostScript writer.
    void DrawSideNumbersPS(TScripter& ps);
    void DrawCopyright(TCanvas& canvas);
    // Pictures off screen, layers in the order of each target: bitmaps and
    // metafiles (squares, then lines) or a printed page (lines, then
    // squares); with the origin moved back, the copyright line and labels.
    enum class TDrawTarget : uint8_t { Bitmap, PrintedPage };
    void DrawPicture(TCanvas& canvas, TDrawTarget target);
    // The EPS layers through a PostScript writer.
    void DrawPS(TScripter& ps);

    // --- pictures placed on cells (gridio/GridPictures.cpp) ---
    // Loads a picture (empty name: the clipboard's), shows the paste dialog
    // and places it on OK. A picture that cannot be read raises the load
    // error; nothing is placed.
    void PasteImage(const QString& name);
    // The dialog on a placed picture: OK moves and changes it, the delete
    // button deletes it (the picture may be freed on return).
    void EditImageProperties(TPasteImage* img);
    // Puts the dialog's values on a picture of PasteImages and turns the
    // squares under it into picture voids. False (nothing changed) when the
    // user declines to cover letters or clues.
    bool PlaceImage(const IGridDialogs::TPasteImageData& d, TPasteImage* img);
    // Removes a placed picture and gives its squares back.
    void DeleteImage(TPasteImage* img);
    void MoveCursorToFirstSquare();
    // A shape from a picture: everything deleted and every square made a
    // void; when the picture has one pixel per square, the squares under
    // its black pixels become blank letter squares.
    void SetPatternFromPicture(const QImage& picture);
    // The block of selected squares from the first selected one; false when
    // nothing is selected.
    bool GetSelectionBlock(QRect& block) const;
    void DrawPictBorder(TCanvas& canvas, const TPasteImage& img);
    // Every placed picture in its rectangle for the current cell size; a
    // solution rendering leaves out those not visible in the solution.
    void DrawImages(TCanvas& canvas);
    // The topmost picture under a pixel of the grid control; null when none.
    TPasteImage* PictureAt(int x, int y) const;
    // A picture void's number of further pictures covering it.
    static int PictureVoidCount(const TSquare& sq);
    // A press on a placed picture: the right button opens its properties
    // (a double-click opens them through EditImageProperties).
    void ImageMouseDown(TPasteImage* img, TMouseButton button);
    // One picture fewer on each square of the block (undo history cleared).
    void ReleaseImageSquares(const TPasteImage& img);

    // --- overlays (gridio/GridOverlays.cpp) ---
    // The drawing rectangle of a cell (computed for a cell outside the grid).
    TRect CellDrawRect(int x, int y) const;
    // Arrows of clue squares, bend marks and pictures with arrows, on a
    // canvas or (canvas null) through the PostScript writer; forSq limits
    // the clue squares to its neighbours. Invalid arrows are skipped.
    void DrawClueSquareArrows(TCanvas* canvas, TScripter* scripter, const TSquare* forSq);
    void DrawSquareArrows(const QPoint& pos, DirSet direcs, TDiagSet diags, float leftRaise, float rightRaise,
                          TArrowMetrics& M);
    // Keyword marks of the current view, then the keyword being drawn.
    void DrawCircledWords(TCanvas& canvas);
    // What a picture or a printed page draws over the squares: clue-square
    // arrows (unless the solution hides them), keyword marks, pictures.
    void DrawOverlayLayers(TCanvas& canvas);
    void DrawKeyWord(TCanvas& canvas, const TKeyWord& k);
    // A capsule (or, lined, a line) from cell s to cell e.
    void DrawCircledWord(TCanvas& canvas, const QPoint& s, const QPoint& e);
    void DrawBentKeyWord(TCanvas& canvas, const TKeyWord& k);
    void DrawKeyWordInProgress(TCanvas& canvas);
    TColor KeyWordColorUsed() const;
    bool KeyWordsShown() const;
    // After one square was repainted: the keyword and checker marks over it.
    void DrawSquareOverlays(TCanvas& canvas, const QPoint& p, bool grow);
    // The checker's slot lines that meet a block of cells (left 0: all).
    void DrawGridSlotStatus(TCanvas& canvas, const QRect& cells);
    // The canvas's clip in drawing coordinates when the overlays may be
    // limited to it (none: draw them all).
    std::optional<TRect> OverlayClip(const TCanvas& canvas) const;
    // The columns and rows (Left..Right, Top..Bottom inclusive) of the
    // squares whose overlays, reaching that far beyond their cells, may
    // meet the clip.
    TRect OverlayCellRange(const TRect& clip, int reach) const;
    // How far beyond its cell a square's arrows can reach.
    int ArrowReach(const TArrowMetrics& M) const;
    // A keyword mark's bounds in drawing coordinates.
    TRect KeyWordBounds(const TKeyWord& k) const;

    // Secondary grids for pictures, printing and export (owned by the
    // caller; GridSecondary.cpp): the coded puzzle's letter grid, h x 2 or
    // (vertical) 2 x h squares for the code's n entries, h = (n + 1) / 2; and
    // the grid of the first keyword's squares.
    std::unique_ptr<TGrid> GetLetterGrid(bool vertical) const;
    std::unique_ptr<TGrid> GetKeyWordGrid() const;

private:
    friend class TSquare;
    // Puts a square into the array at its own index and returns the one it
    // replaces; the clue-square count follows what enters and leaves.
    std::unique_ptr<TSquare> PlaceSquare(std::unique_ptr<TSquare> sq);
    static int ClueSqWeight(const TSquare& sq);
    bool IsPlaced(const TSquare& sq) const;
    // Called by TSquare when a placed square's bend mark changes.
    void BendMarkChanged(const TSquare& sq, int delta);
    // Called by TSquare when a square gains its first bar or loses its last.
    void BarsChanged(const TSquare& sq, int delta);
    void RefreshStartMark(int x, int y, bool across);
    void RemoveArrowsThrough(int x, int y);
    void ScrollToCursor();
    // The one-square edit without the lock checks.
    void PutCharUnchecked(const QString& text, TSquare* sq);
    const TSquare* FollowLink(const QPoint& pos, bool across) const;
    friend class THistList;

    IGridView* m_view = nullptr;
    IGridHost* m_host = nullptr;
    IGridDialogs* m_dialogs = nullptr;
    TBackgroundFillerPort* m_backgroundFiller = nullptr;
    IGridFileHost* m_fileHost = nullptr; // native file
    TBackgroundFillerFactory m_fillerFactory;
    std::unique_ptr<TBackgroundFillerPort> m_ownedFiller;
    QTimer* m_changeTimer = nullptr;
    std::unique_ptr<TCheckerStatusList> m_slotStatus;
    std::shared_ptr<struct TXMLNodeTable> m_xmlNodes; // XML read or write in progress

    int m_xmax = 0;
    int m_ymax = 0;
    mutable int m_passBarOffset = -1; // set while a TBarOffsetPass lasts
    mutable int m_passThemeClues = -1; // likewise: 0 none, 1 some
    mutable TPictureBudget m_pictureBudget;
    int m_textOutsideCells = 0; // squares whose text reached out of their cell on screen
    std::vector<std::unique_ptr<TSquare>> m_squares;
    std::unique_ptr<TSquare> m_edgeSq;
    std::vector<std::unique_ptr<TSquare>> m_deletedSquares;
    int m_clueSqCount = 0;
    // The placed squares with a bar on their left or top edge, kept as
    // squares are placed and bars set, so that a grid without bars (most of
    // them) answers GetBarOffset without looking at every square.
    int m_barredSqCount = 0;
    std::vector<std::unique_ptr<TClue>> m_orphanClues;
    QHash<QString, QString> FCodeLetterDict;
    // Letters the code took on since the last renumbering told the user.
    QStringList FCodeLettersAdded;
    std::unique_ptr<THistList> m_histList;
    bool FHasChanged = false;
    QPoint CPos{1, 1};
    bool CurrentDirec = true;
    TGridLook m_look;
    TGridLayout m_layout;
    TGridFillSettings m_fill;
    TGridClueSettings m_clueSettings;
    TGridTexts m_texts;
    TGridWordSearch m_wordSearch;
    TGridKind m_kind;
    TGridFileState m_fileState;
    TGridEditRules m_editRules;
    TGridViewState m_viewState;
    TGridInputState m_input;
};

// Writes a database row's clue into a clue: plain text, or the row's RTF in
// the clue's own RTF start with the font index and size.
void SetRTFClue(const TGridClueRow& row, TClue& clue, uint32_t codePage, int fontIndex, int fontSize);
// The clue font's entry in the grid's RTF font table of the clue fonts.
int ClueFontIndex(const TGrid& g);

// What the clue commands say on a coded puzzle, which has no clues.
QString CodedNoCluesMessage();
// What they say on an arrow word, whose clues stand in its clue squares.
QString ClueSquaresHoldCluesMessage();
// The label of the k-th entry (from 0) of a clue list without numbers:
// A … Z, then AA … ZZ, then AAA … (the default alphabet when empty).
QString LetterLabel(int k, const QString& alphabet);
// A link for a clue's hint: "http://" put in front of a text without a
// scheme; http and https links unchanged; any other scheme gives no link
// (an empty text).
QString AddHttpPrefix(const QString& url);

// "Sin título": the name of a puzzle that has no file yet.
QString UntitledName();
bool IsUntitledName(const QString& fileName);

} // namespace qlx
