#pragma once
// What the grid model needs of the fill engine and the clue database, as
// declarations the grid compiles against. Their subsystems provide the real
// classes; tests use fakes.

#include "grid/Squares.h"

#include <QDateTime>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace qlx {

class TClueDatabase; // the attached clue database (owned by the main window's pool)
class TGrid;
class TWordList;

// One clue row as the grid exchanges it with a clue database. Clue is the
// row's plain text; RTF, when not empty, is the clue's formatted text as an
// 8-bit RTF fragment (without the document start).
struct TGridClueRow {
    QString ID;
    QString Word;
    QString Clue;
    QByteArray RTF;
    QString Citation;
    QDateTime Date; // invalid: never used
    QString CSVText; // the row as one CSV line
};

// What the grid asks of an attached clue database; the clue database class of
// the clue subsystem implements it. Databases are lent and given back through
// the main window's pool (IGridFileHost).
class IGridClueDatabase {
public:
    virtual ~IGridClueDatabase() = default;
    // The database's full file name.
    virtual QString GetFName() const = 0;
    // The rows whose index key equals the word's, in the order the main
    // window's settings ask for; with preferThisForm and rows spelled exactly
    // like the word, only those. Returns the number of rows.
    virtual int GetClues(const QString& word, std::vector<TGridClueRow>& rows, bool preferThisForm) = 0;
    // Sets the date of the rows with these IDs.
    virtual void ChangeClueDates(const QStringList& ids, const QDateTime& date) = 0;
};

// Which recently used clues a fill from a database avoids, and whether the
// chosen ones are marked as used.
struct TClueDateUsageOptions {
    bool TagUsedClues = false;
    QDateTime TagUsedDate;
    bool AvoidUsed = false;
    QDateTime AvoidUsedDate; // invalid: every dated row is avoided
    // The answer list is wanted as an exclusion list: the answers used on or
    // after AvoidUsedDate.
    bool Exclude = false;
    // One clue used on or after AvoidUsedDate is enough to avoid an answer.
    bool AvoidAny = false;
};

// The database clue a fill picks among several (stored ordinals).
enum class TDefDatClue : int32_t { DcOldest = 0, DcNewest = 1, DcRandom = 2 };

// The puzzle's stored fill choices.
struct TAutoFillRec {
    int32_t MinScore = 0;
    uint8_t OptType = 0; // optimisation; OpThemeWords = theme words
    uint8_t ThemeFillLevel = 0;
    uint8_t FillOpt = 0; // FillOptPangram | FillOptThemeListFile
    QString BaseList;
    QString ThemeList;
    QString MultiLists;
    QString Database;

    static constexpr uint8_t OpThemeWords = 3;
    static constexpr uint8_t FillOptPangram = 1;
    static constexpr uint8_t FillOptThemeListFile = 4;

    bool operator==(const TAutoFillRec&) const = default;
};

struct TCheckerStatusList;

// The background checker as the grid drives it. It runs in its own thread and
// reads the grid; the main thread asks it to stop a pass before any change of
// a square's kind or letter. The fields below are shared between the two
// threads and therefore atomic.
class TBackgroundFillerPort {
public:
    virtual ~TBackgroundFillerPort() = default;

    static constexpr int QuitStopPass = 1; // stop this pass
    static constexpr int QuitEnd = 2; // end the thread

    std::atomic<bool> WantPause{false};
    std::atomic<int> WantingQuit{0};
    std::atomic<bool> NotRunning{true};

    // Asks the running checker to stop its pass (WantPause := True,
    // WantingQuit := 1) and waits until it has, serving its pending
    // main-thread calls meanwhile.
    virtual void WaitStop() = 0;
    // Ends the checker; False when it is already ending.
    virtual bool WaitEnd() = 0;
    // The checker's overall verdict on the grid.
    virtual TFail GetStatus() const = 0;

    // Starts the thread of a newly created checker.
    virtual void Start() { }
    // The checker waits on its pause event between passes.
    virtual bool GetEventSuspended() const { return false; }
    // Releases the pause event: the checker starts a new pass.
    virtual void ResumeEvent() { }
    // The newest findings, handed over to the grid (which then owns them).
    virtual std::unique_ptr<TCheckerStatusList> TakeFindings() { return nullptr; }

    // The lists the checker searches, and its theme list (or none).
    std::vector<TWordList*> TheLists;
    TWordList* ThemeList = nullptr;
};

// The slot of one finding: start column and row (1-based), direction, length
// and squares.
struct TCheckerSlot {
    int xx = 0;
    int yy = 0;
    bool Horiz = true;
    int SlotLen = 0;
    std::vector<QPoint> GridSquares;

    bool SameSlot(const TCheckerSlot& o) const
    {
        return xx == o.xx && yy == o.yy && Horiz == o.Horiz && SlotLen == o.SlotLen;
    }
    // The slot's rectangle in cells, columns and rows inclusive.
    QRect SlotRect() const
    {
        const int n = SlotLen > 1 ? SlotLen : 1;
        return Horiz ? QRect(QPoint(xx, yy), QPoint(xx + n - 1, yy)) : QRect(QPoint(xx, yy), QPoint(xx, yy + n - 1));
    }
};

// One finding of the background checker.
struct TCheckerStatus {
    TCheckerSlot Slot;
    QString Msg;
    TColor Color = 0;

    bool SameAs(const TCheckerStatus& o) const { return Slot.SameSlot(o.Slot) && Color == o.Color && Msg == o.Msg; }
};

// The checker's findings and its forced letters: Forced[column - 1][row - 1]
// is the letter forced on a square (0 = none); empty = none at all.
struct TCheckerStatusList {
    std::vector<TCheckerStatus> Items;
    std::vector<std::vector<char16_t>> Forced;
    QString LastStatusMsg;

    char16_t ForcedAt(int x, int y) const
    {
        if (x < 1 || size_t(x) > Forced.size() || y < 1 || size_t(y) > Forced[size_t(x - 1)].size())
            return 0;
        return Forced[size_t(x - 1)][size_t(y - 1)];
    }
};

// Makes a checker over a grid with the minimum score and the lists; it reads
// the grid-insight options itself. The puzzle window installs the factory of
// the fill subsystem on its grid; without one no checker runs.
using TBackgroundFillerFactory = std::function<std::unique_ptr<TBackgroundFillerPort>(
    TGrid& grid, int minScore, const std::vector<TWordList*>& lists)>;

// The factory that new puzzle windows install on their grids; the fill
// subsystem registers it at start (none: no checker runs).
const TBackgroundFillerFactory& BackgroundFillerFactory();
void SetBackgroundFillerFactory(TBackgroundFillerFactory factory);

// The background checker's choices, as the grid reads them.
struct TGridInsightOptions {
    bool Enabled = false;
    bool Forced = false; // report forced letters
    bool GridSettings = true; // use the puzzle's fill settings
    QString WordList; // else this list
    int MinScore = 0; // and this minimum score
    // The checks the checker runs.
    bool DuplicateWords = true;
    bool DuplicateSubStrings = false;
    bool Spelling = false; // complete words not in the lists
    bool NoFit = true;
    bool NoIntersect = true; // crossing pairs that cannot agree
    bool NoIntersects = true; // groups of crossings that cannot agree
    bool FullFill = true; // every section tested for a complete fill
    int Timeout = 4; // seconds of the full-fill test
    int SubStringLength = 0;
    // Colours of repeated words, words not in the lists, slots without a
    // fit and repeated substrings.
    std::array<TColor, 4> Colors{0x0000FF, 0xFF0000, 0xFF00FF, 0x008080};
};

// How a generated sudoku places its givens.
enum class TSudOpt : uint8_t { SudNoHints = 0, SudNonSymm = 1, SudSymm = 2 };

// The sudoku solver and generator as the grid drives it. Cells are held by
// column and row: cell (c, r), both 1-based, is at index (c - 1) * Size + r - 1.
// Symbols are numbered from 0; the grid maps them to square texts.
class TSudoku {
public:
    struct TStateRec {
        int32_t Count = 0; // symbols still possible
        uint32_t Bits = 0; // the possible symbols, bit k for symbol k
        bool Hint = false; // the cell is a given
    };

    virtual ~TSudoku() = default;

    int Size = 0; // symbols per row, at most 32
    uint32_t AllLets = 0;
    std::vector<TStateRec> ThisState;
    // Keep searching after the first fill (up to two).
    bool CheckUnique = false;
    // The logic techniques RemoveExtra may rely on: value 2 sector
    // elimination, value 1 multi-symbol subsets.
    uint8_t Methods = 7;
    // Results.
    int FillCount = 0;
    int Branches = 0;
    int SubSets = 0;
    int Sectors = 0;
    std::vector<int> ThisFill; // the symbol of each cell, -1 for none
    std::vector<bool> AddHints; // the cell is a given of the generated puzzle
    // Set from another thread to end a search early (the user's Esc).
    const std::atomic<bool>* Cancel = nullptr;

    // Searches complete fills from ThisState; True when exactly one resulted.
    virtual bool RandomFill() = 0;
    virtual void RandomHintsExisting(TSudOpt opt) = 0;
    virtual bool RemoveExtra(TSudOpt opt) = 0;
    // ThisFill from the determined cells; AddHints from the givens.
    virtual void SetFill() = 0;
    virtual void SetHints() = 0;

    int Index(int column, int row) const { return (column - 1) * Size + row - 1; }
};

// Makes a solver for a grid of size symbols with boxes ax wide and ay high;
// installed by the subsystem that provides it (null: sudokus cannot be
// checked or generated).
using TSudokuFactory = std::function<std::unique_ptr<TSudoku>(int size, int ax, int ay)>;
void SetSudokuFactory(TSudokuFactory factory);
const TSudokuFactory& SudokuFactory();

} // namespace qlx
