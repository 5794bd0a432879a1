#pragma once
// The automatic grid filler: one thread per fill. It reads the grid as a
// TFillGridDef (taken on the main thread before the start), builds the
// candidate lists of the lengths it needs, proves what it can before
// searching, then searches slot by slot with forward checking, the most
// constrained slot next and back-jumping over depths that cannot have caused
// a failure. Each fill found is stored, shown through the host and the
// engine waits for the user's command.

#include "grid/Squares.h"
#include "base/Random.h"
#include "fill/FillAlphabet.h"
#include "fill/FillThread.h"
#include "fill/ProSettings.h"
#include "fill/WordSlot.h"

#include <QPoint>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>

namespace qlx {

class TGrid;
class TWideStrListLen;
class TWordListList;
class TRegEx;

struct TFillSlotDef {
    int x = 0, y = 0; // 1-based first square
    bool Horiz = true;
    std::vector<int> Cells; // grid index per position
};

// The grid as the engine reads it.
struct TFillGridDef {
    int W = 0, H = 0;
    // Per square: true for a square that holds letters.
    std::vector<bool> IsLetter;
    // Per square: its text; empty for an open square.
    std::vector<QString> Text;
    std::vector<TFillSlotDef> Slots;
    int CursorCell = -1;
    bool CursorAcross = true;

    // A grid from text rows: '#' block, '.' (or ' ', '_', '?') an open
    // square, any other character a fixed letter. Slots are the runs of two
    // or more letter squares.
    static TFillGridDef FromRows(const QStringList& rows);
    // The grid's letter squares, slots and cursor.
    static TFillGridDef FromGrid(const TGrid& grid);
};

// The words of one length for the fill (called on the engine thread).
using TFillWordsFn = std::function<std::unique_ptr<TWideStrListLen>(int len)>;

// Words of the given lists at or above minScore, minus those the pattern
// filter matches (the lists are opened for reading around each call).
TFillWordsFn ListFillWords(const TWordListList& lists, int minScore, TRegEx* patternFilter);
// Words given as "WORD" or "WORD;score" lines (score 50 when absent), keyed
// by their upper-cased letters; for tests and benchmarks.
TFillWordsFn LinesFillWords(const QStringList& lines, int minScore = 0);

struct TAutoFillOptions {
    TOptimise Optimise = OpWeak;
    bool Randomise = false;     // seed from the clock instead of the fixed seed
    bool FillFromCursor = false;
    bool BackJump = true;       // off: every alternative is tried
    bool Silent = false;        // no live drawing
    int RefillNumSmall = 10;
    int RefillNumLarge = 100;
    // The theme words (score + 101 when in the lists, else added at 50 + 101).
    QStringList ThemeWords;
};

class TAutoFill : public TFillThread {
public:
    TAutoFill(IFillHost* host, TFillGridDef grid, TFillWordsFn words, const TAutoFillOptions& options);
    ~TAutoFill() override;

    // ---- start-up results (valid after StartFilling)
    TFail NothingToDo = TFail::FUnknown;
    QString FailRepeatMsg;
    int NumToFill = 0;
    int EndFillingCell = -1;
    TFillAlphabet Alph;
    std::array<std::unique_ptr<TAutoWordList>, kMaxFillWordLen + 1> Wds;
    std::unique_ptr<TFillThreadData> FData;
    // The grid squares of the fill, in grid order.
    std::vector<int> FillCells;

    // Search counters (engine thread; read after the end).
    std::atomic<int64_t> Nodes{ 0 };
    bool Suc = false;
    std::atomic<int32_t> TargetScore{ -1 };

    // The start-up alone (tests and the benchmark call it directly).
    void StartFilling();
    // The search from depth 0 on the calling thread; true when it stopped
    // on an accept or a command.
    bool RunSearch();

    // ---- main thread, while the engine pauses on a shown fill
    void ChangeFillShown(bool next);
    void ChangeFillShownIndex(int ix);
    // Deletes the fill shown (command 15); false when none is left.
    bool DeleteFillShown();
    // Passes a command from the puzzle window (codes of TFillCommand);
    // ctrl: the Ctrl key was down with it. Returns false when the window
    // should do nothing further.
    void FillStateChange(int code, bool ctrl);
    // The letters of stored fill ix (1-based) as (grid index, text).
    std::vector<std::pair<int, QString>> FillLetters(int ix) const;
    // The raw score sum of the placed words of the data.
    int32_t ScoreFill(const TFillThreadData& d) const;
    // The written form of record rec of length len.
    QString GetFormattedWord(int len, int32_t rec) const;
    // Whether the fill found so far stays when the thread ended.
    TFillOutcome Outcome;
    // The fill restarts after it ended (command 10).
    bool RefillAfterEnd = false;

protected:
    void Execute() override;

private:
    bool Search(int level);
    void ChooseNextSlot(int level);
    void PlaceWord(int level);
    bool SetFilledState();
    void StoreFill(int32_t score);
    void FlushDraw(bool force);
    std::vector<std::pair<int, QString>> CurrentLetters() const;
    QString FillStatusText(int32_t score) const;
    void EndOfSearch();
    void BuildOutcome(bool accepted);
    bool ConsistencyPass();
    bool CheckDistinctWords();
    void ShowStartStatus();
    int DepthHolding(const TAutoWordList* list, int32_t rec, int below) const;

    TFillGridDef m_grid;
    TFillWordsFn m_words;
    TAutoFillOptions m_opts;
    TRandom m_rng;
    std::vector<TDepthSet> m_failConf; // per depth: the depths to blame
    int64_t m_lastDraw = 0;
    bool m_drawnAny = false;
    int m_startSlot = -1;
    int m_complete = 0; // number of complete fills found
};

} // namespace qlx
