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
#include "fill/LetterMatcher.h"
#include "fill/ProSettings.h"
#include "fill/WordSlot.h"
#include "platform/Event.h"

#include <QByteArray>
#include <QPoint>
#include <QStringList>

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace qlx {

class TAutoFill;
class TGrid;
class TWideStrListLen;
class TWordListList;
class TWordList;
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
    // The puzzle's pattern filter: a search pattern or a regular expression
    // whose matching candidates are left out; empty for none.
    QString PatternFilter;
    // The grid's alphabet: what a pangram fill must use up.
    QString Alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    // Added to the score of every candidate that holds a multi-letter text
    // (the grid's fill substitutions; 0 while the grid keeps none).
    int RebusScore = 0;

    // A grid from text rows: '#' block, '.' (or ' ', '_', '?') an open
    // square, any other character a fixed letter. Slots are the runs of two
    // or more letter squares.
    static TFillGridDef FromRows(const QStringList& rows);
    // The grid's letter squares, slots and cursor.
    static TFillGridDef FromGrid(const TGrid& grid);
};

// The words of one length for the fill (called on the engine thread).
using TFillWordsFn = std::function<std::unique_ptr<TWideStrListLen>(int len, TRandom& rng)>;

// Words of the given lists at or above minScore, minus those the pattern
// filter matches (the lists are opened for reading around each call); with
// a theme list its words join as theme words (score + 101).
TFillWordsFn ListFillWords(const TWordListList& lists, int minScore, TRegEx* patternFilter,
    TWordList* themeList = nullptr);
// Words given as "WORD" or "WORD;score" lines (score 50 when absent), keyed
// by their upper-cased letters; for tests and benchmarks.
TFillWordsFn LinesFillWords(const QStringList& lines, int minScore = 0);

struct TAutoFillOptions {
    TOptimise Optimise = OpWeak;
    bool Randomise = false;     // seed from the clock instead of the fixed seed
    bool FillFromCursor = false;
    // Until a complete fill exists, keep the deepest partial fill and offer
    // it when the search runs out.
    bool ShowBestAttempt = false;
    bool BackJump = true;       // off: every alternative is tried
    bool Silent = false;        // no live drawing
    int RefillNumSmall = 10;
    int RefillNumLarge = 100;
    // The theme words (score + 101 when in the lists, else added at 50 + 101).
    QStringList ThemeWords;
    // Workers of the search: -2 automatic, -1 every processor, n >= 1 that
    // many, else one.
    int CPUOption = -2;
    bool Pangram = false;
    // How strongly a theme fill favours its theme words: 0 without
    // lookahead, 1 with it, 2 also fills the slots with theme words first.
    int ThemeFillLevel = 1;
    // A silent run's own handling of each complete fill (the background
    // checker): true stops the search, false goes on, exhaustively.
    std::function<bool(const TAutoFill&, const TFillThreadData&)> OnFill;
    // A command field outside the engine that also ends the search when it
    // is not 0.
    const std::atomic<int>* StopFlag = nullptr;
    // A parallel fill: how long worker 0 searches alone before the other
    // workers start (most fills come sooner; tests start them at once).
    int HelperStartMs = 100;
    // Refuse a candidate that repeats a run of SubStringLength letters of
    // another word of the fill or of the grid (a stored length below 2
    // counts the default run, SubStringRunLength).
    bool CheckSubStringDuplicates = false;
    int SubStringLength = 0;
    // The background checker: the start goes on after a slot fails and
    // leaves the crossing and distinct-word checks to the checker, which
    // reports every slot rather than the first.
    bool AllFails = false;
    // A square of several letters stands for one letter of its own (a rebus
    // code) that list words spelling it out fit. Off (the background
    // checker), such a square reads as its first letter.
    bool RebusSquares = true;
};

// Code units 10..31 stand for the multi-letter texts of a fill: the first
// code and how many texts one fill can hold.
constexpr char16_t kFirstRebusCode = 10;
constexpr int kMaxRebusTexts = 22;

// The shortest run of letters that counts as a repeat: the stored length,
// or 4 letters when none (below 2) is stored.
int SubStringRunLength(int stored);

// How many search threads a fill of numToFill slots may use before memory is
// counted: one for a pangram fill or fewer than four slots; automatic: one
// for five slots or fewer or on battery below 20 %, else one fewer than the
// processors (at most 8 from 6 processors on); -1 every processor; n >= 1
// that many; else one.
int WorkerCount(int numToFill, bool pangram, int cpuOption, int processors, bool batteryBelow20);
// The workers that fit into the available memory when each needs a copy of
// cloneBytes plus 1,000,000 bytes of headroom; at least one. Both figures are
// 64-bit: a machine with more than 4 GiB in use still runs several workers.
int MemoryLimitedWorkers(int n, uint64_t available, uint64_t cloneBytes);
// With the first slot's candidates all known, no more workers than them;
// a single one does not bound them (the workers deal deeper).
int CandidateLimitedWorkers(int n, const TWordArray& first);

// The pause hand-shake of one search thread of a parallel fill: Paused is
// set while the thread waits (or once it has finished), Sync lets it go on.
// Sync counts generations, so a release that comes before the wait is never
// lost.
struct TWorkerSync {
    Event Paused;
    TPauseGate Sync;
    std::atomic<bool> Finishing{ false };
};

// One search thread of a parallel fill: it searches its own copy of the
// search data and takes every n-th candidate of the first slot. Worker 0
// searches the engine's data from the start; every other worker first makes
// its copy from the untouched snapshot on its own thread, so the copies
// never hold up worker 0.
class TParallelFill {
public:
    // data: the engine's data (worker 0); otherwise null, and the worker
    // copies snapshot for thread index `index` when it starts.
    TParallelFill(TAutoFill* owner, int index, TFillThreadData* data, const TFillThreadData* snapshot);
    ~TParallelFill();
    void Start();
    // Runs the worker on the calling thread (worker 0, on the engine's).
    void Run() { Execute(); }
    void Join();

    TAutoFill* Filler;
    const int Index;
    // Written by the worker's own thread before its first pause; read by the
    // others only after they waited for that pause (or after Join).
    TFillThreadData* Data;
    std::unique_ptr<TFillThreadData> OwnedData; // null for the engine's own data
    bool Results = false;
    TWorkerSync Sync;
    // Worker 0 starts at once, the others when worker 0 asks for them.
    std::atomic<bool> Started{ false };

private:
    void Execute();
    const TFillThreadData* m_snapshot;
    std::thread m_thread;
};

class TAutoFill : public TFillThread {
public:
    TAutoFill(IFillHost* host, TFillGridDef grid, TFillWordsFn words, const TAutoFillOptions& options);
    ~TAutoFill() override;

    // ---- start-up results (valid after StartFilling)
    TFail NothingToDo = TFail::FUnknown;
    // The fill slot whose candidates ran out at the start (-1 none), and
    // whether it ran out only by its crossings.
    int FailedSlot = -1;
    bool FailedOnCrossings = false;
    QString FailRepeatMsg;
    // Why the start could not run at all (the pattern filter does not
    // compile or gives up on a word); shown, and the fill ends quietly.
    QString StartError;
    int NumToFill = 0;
    int EndFillingCell = -1;
    TFillAlphabet Alph;
    std::array<std::unique_ptr<TAutoWordList>, kMaxFillWordLen + 1> Wds;
    std::unique_ptr<TFillThreadData> FData;
    // The grid squares of the fill, in grid order.
    std::vector<int> FillCells;

    // The highest raw score sum a fill can reach: per length, the best
    // scores of its list, one per slot (set by the start).
    int32_t GetBestPossibleScore() const { return BestPossibleScore.load(); }
    std::atomic<int32_t> BestPossibleScore{ 0 };

    // How the search orders each slot's candidates (set by the start from
    // the optimisation): all fitting words ranked by score and by what they
    // leave crossings that lack one letter, and within one score by the
    // room they leave every crossing.
    bool HasFoundBuf = false;
    bool DoLookahead = false;
    // A pangram fill: the grid's letters that every fill must use (the
    // alphabet kept after the user's answer), by character.
    QString PanAlphabet;
    const TAutoFillOptions& Options() const { return m_opts; }

    // Search counters (engine thread; read after the end).
    std::atomic<int64_t> Nodes{ 0 };
    bool Suc = false;
    std::atomic<int32_t> TargetScore{ -1 };

    // The start-up alone (tests and the benchmark call it directly).
    void StartFilling();

    // ---- multi-letter squares (set by StartFilling)
    // The letter keys of the grid's multi-letter texts: code unit
    // kFirstRebusCode + index stands for entry index in the candidates'
    // keys and in the fill alphabet.
    QStringList RebusEquivWords;
    // The key form of a text: its letters under the first list's letter
    // map, or upper-cased without the other characters when no list is open.
    QString WordKey(const QString& s) const;
    // The code unit a multi-letter text is read as: its rebus code, or the
    // text's first letter when it is no rebus key.
    char16_t RebusCode(const QString& s) const;
    // The text a code unit stands for: a rebus code gives its key, any
    // other code unit itself.
    QString RebusMappedChar(char16_t c) const;
    // s with every rebus code replaced by its text; *hasRebus (when given)
    // tells whether any was.
    QString MapRebusText(const QString& s, bool* hasRebus = nullptr) const;

    // ---- repeated letter runs (set by StartFilling when the check is on)
    // Every slot's letters as the grid had them, open squares as #7.
    QStringList GridStartSubstrings;
    // The run length counted as a repeat; 0 while the check is off.
    int SubStringLength = 0;
    // The runs of at least SubStringLength coded letters in the strings, as
    // letter codes, each run followed by a 0 byte.
    QByteArray MapSubstrings(const QStringList& list) const;
    // Repeats of the grid's own runs are no longer refused; repeats within
    // the fill still are.
    void ClearStartSubstrings();
    // Replaces the handling of complete fills (before the search starts).
    void SetFillHandler(std::function<bool(const TAutoFill&, const TFillThreadData&)> handler)
    {
        m_opts.OnFill = std::move(handler);
    }
    // The search from depth 0, on the calling thread or on WorkerCount()
    // workers; true when it stopped on an accept or a command. Afterwards
    // FData is the data of the fill shown.
    bool RunSearch();
    // The worker count before memory is counted (processors of this machine).
    int WorkerCount() const;
    // The workers the last RunSearch used.
    int LastWorkers = 1;
    // The pause flag: 1 while one worker pauses all others.
    std::atomic<int> IsPausing{ 0 };
    // Lets every paused worker go on.
    void RestartAllThreads();
    // The data whose progress is drawn and whose fills are shown.
    TFillThreadData* ActiveData() const { return m_active.load(std::memory_order_acquire); }
    // While a fill of a parallel search is shown: the worker that found it,
    // and per worker whether it waits (paused or finished).
    int ActiveWorker() const { return ActiveData() ? ActiveData()->ThreadIndex : 0; }
    std::vector<bool> WorkersWaiting() const;

    // ---- main thread, while the engine pauses on a shown fill
    void ChangeFillShown(bool next);
    void ChangeFillShownIndex(int ix);
    // Deletes the fill shown from the stored fills (FillShowingNum then
    // counts the fill before it); false when no stored fill is shown.
    bool DeleteFillShown();
    int StoredFills() const;
    // Goes back to that depth of the search and on with its next candidate
    // (0: refill from the beginning); a running search applies it itself.
    void RefillFrom(int depth);
    std::atomic<int> RefillRequest{ -1 };
    // The deepest partial fill is kept (entry 0) until a complete fill is
    // found; switched off by the first complete fill.
    std::atomic<bool> ShowBestAttempt{ false };
    // Passes a command from the puzzle window (codes of TFillCommand);
    // ctrl: the Ctrl key was down with it. Returns false when the window
    // should do nothing further.
    void FillStateChange(int code, bool ctrl);
    // The letters of stored fill ix (1-based) as (grid index, text).
    std::vector<std::pair<int, QString>> FillLetters(int ix) const;
    // The raw score sum (theme words at list score + 101) of the placed
    // words of the data; pangram letter weights do not count.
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
    friend class TParallelFill;
    friend class TBackgroundFiller;
    // The grid's runs of letters, by the grid slots that hold them.
    void BuildStartSubstrings(const std::vector<int>& gridSlotOfFillSlot);
    // The candidate repeats a run of the grid or of a word placed above
    // level (that depth joins the conflict).
    bool RepeatsSubString(const TFillThreadData& d, int slot, int32_t rec, int level, TDepthSet& conf) const;
    std::unordered_map<std::string, std::vector<int>> m_startWindows;
    std::vector<int> m_slotOwner; // grid slot of each fill slot
    // Compiles the grid's pattern filter into m_patternFilter.
    void CompilePatternFilter();
    // Collects RebusEquivWords from the grid's squares; false (with
    // StartError) when the grid holds more texts or characters than codes.
    bool CollectRebusKeys();
    // The code unit a square's text is read as.
    char16_t SquareChar(const QString& text) const;
    // The text of a letter code in a shown fill (empty for an open square).
    QString CodeText(uint8_t code) const;
    // The candidate words of every needed length, theme words joined; with
    // rebus keys the lengths they shorten are read too and every key is
    // rewritten to its code. False when the start must end (StartError set
    // on a filter error, or a command arrived).
    bool BuildSubstitutedLists(const std::array<bool, kMaxFillWordLen + 1>& needed,
        std::array<std::unique_ptr<TWideStrListLen>, kMaxFillWordLen + 1>& wide);
    std::unique_ptr<TWideStrListLen> LoadLength(int len);
    int32_t ComputeBestPossibleScore() const;
    // The words of one length, less those the pattern filter matches.
    std::unique_ptr<TWideStrListLen> LoadWords(int len);
    std::unique_ptr<TRegEx> m_patternFilter;
    bool Search(TFillThreadData& d, int level);
    void ChooseNextSlot(TFillThreadData& d, int level);
    void PlaceWord(TFillThreadData& d, int level);
    bool SetFilledState(TFillThreadData& d);
    // Takes the pause flag for d, pausing while another worker holds it;
    // false when a command that ends the fill arrived meanwhile.
    bool TakeActiveRole(TFillThreadData& d);
    // A worker pauses until released; false when the fill is ending.
    bool PauseThread(TFillThreadData& d);
    // The worker of d ran out of candidates (step after its search).
    void HandOverActive(TParallelFill& w);
    // Keeps the fill of d; false when a best-N run left it out or it is not
    // the best of the run.
    bool StoreFill(const TFillThreadData& d, int32_t score);
    // Shows the fill FillShowingNum (letters: also draws it) while the
    // search goes on.
    void ShowStoredWithoutWaiting(bool letters);
    void FlushDraw(bool force);
    std::vector<std::pair<int, QString>> CurrentLetters() const;
    QString FillStatusText(const TFillThreadData& d) const;
    void EndOfSearch();
    void BuildOutcome(bool accepted);
    bool ConsistencyPass();
    bool CheckDistinctWords();
    void ShowStartStatus();
    int DepthHolding(const TFillThreadData& d, const TAutoWordList* list, int32_t rec, int below) const;

    // The lookahead tallies of one level: per open crossing of the slot, the
    // slot position, the crossing slot and its candidates' letter tallies.
    struct TLookahead {
        std::vector<int> Pos;
        std::vector<int> Cross;
        std::vector<TLookaheadRow> Rows;
    };
    void BuildLookahead(const TFillThreadData& d, int si, TLookahead& la) const;
    // The crossing slot that has no candidate for the letter rec puts
    // there, or -1.
    int LookaheadBlocked(const TLookahead& la, const TAutoWordList& list, uint32_t rec) const;
    int64_t LookaheadFactor(int level, uint32_t rec) const;
    // Orders a slot's candidates for the chosen optimisation.
    void OrderCandidates(TFillThreadData& d, int si, int level, std::vector<uint32_t>& cands, const TLookahead* la);
    void OrderFoundBuffer(const TFillThreadData& d, int si, std::vector<uint32_t>& cands) const;
    // What a theme fill at its strongest level adds to a slot's difficulty:
    // a slot that can take a theme word goes first.
    int64_t ThemeBias(const TWordSlot& s) const;
    bool PangramSetUp(const QString& gridLetters);
    void UpdatePangramTallies(const TFillThreadData& d);
    bool PangramComplete(const TFillThreadData& d) const;
    bool m_themeFirst = false;
    std::array<bool, 128> m_startUsedLets{};
    std::array<int32_t, 128> m_panWeights{};
    std::array<int32_t, 128> m_curTally{};
    TLetterSet m_panCodes;

    TFillGridDef m_grid;
    TFillWordsFn m_words;
    TAutoFillOptions m_opts;
    TRandom m_rng;
    // Words in use are marked in the shared candidate lists only while one
    // thread searches; workers look them up in their own data instead.
    bool m_markUsed = true;
    // A parallel search without a window: the first fill is claimed.
    std::atomic<bool> m_headlessClaimed{ false };
    // The first slot's candidates in the order every worker deals them.
    std::vector<uint32_t> m_rootOrder;
    // The candidates dealt among the workers, fixed by the first worker at
    // the depth where they deal, and the index of the next one to take.
    std::mutex m_dealMutex;
    std::vector<uint32_t> m_dealOrder;
    bool m_dealFixed = false;
    // The index of the next candidate at the dealing depth that d's worker
    // takes, from index `from` on (count: none left). Until the helpers
    // start, worker 0 takes them all in turn (m_dealCursor: its current
    // one); from then on each worker every n-th from m_dealBase.
    size_t DealFrom(const TFillThreadData& d, size_t from, size_t count);
    int64_t m_dealCursor = -1;
    std::atomic<int64_t> m_dealBase{ -1 };
    // A depth-independent failure below the dealing depth: no worker takes
    // another candidate there.
    std::atomic<bool> m_dealDone{ false };
    std::vector<std::unique_ptr<TParallelFill>> m_workers;
    // The search data as it stood before worker 0 started, copied by the
    // other workers.
    std::unique_ptr<TFillThreadData> m_snapshot;
    std::atomic<TFillThreadData*> m_active{ nullptr };
    // The helpers' start: pending until worker 0 asks (start: true) or ends
    // without needing them (false).
    void RequestHelpers(bool start);
    std::atomic<bool> m_helpersPending{ false };
    std::thread m_helperStarter;
    int64_t m_searchStartMs = 0;
    int64_t m_lastDraw = 0;
    bool m_drawnAny = false;
    int m_startSlot = -1;
    int m_complete = 0; // number of complete fills found
};

} // namespace qlx
