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
#include "fill/FillMemory.h"
#include "fill/FillThread.h"
#include "fill/FillTasks.h"
#include "fill/LetterMatcher.h"
#include "fill/ProSettings.h"
#include "fill/WordSlot.h"
#include "platform/Event.h"
#include "wordlists/WordRowModel.h"

#include <QByteArray>
#include <QPoint>
#include <QStringList>

#include <array>
#include <condition_variable>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace qlx {

class TAutoFill;
class TGrid;
class TCandidateSets;
class TWideStrListLen;
class TWordListList;
class TWordList;
class TRegEx;

struct TFillSlotDef {
    int x = 0, y = 0; // 1-based first square
    bool Horiz = true;
    std::vector<int> Cells; // grid index per position
    // How a message names the slot ("12 Horizontal"); empty: by its square.
    QString Name;
    // The slot holds a theme word of the puzzle.
    bool Theme = false;
};

// The grid as the engine reads it.
struct TFillGridDef {
    // An open square's text: empty, or the blank mark.
    static bool IsOpenText(const QString& t) { return t.isEmpty() || (t.size() == 1 && t[0] == QChar(BlankLetter)); }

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

// The words of one length for the fill. The start asks for its lengths on
// its threads, several at once: a source answers calls from any thread, and
// keeps the generator only for the list's later shuffles, drawing nothing
// from it while it reads, so that the lists do not turn on which thread
// read which length first.
using TFillWordsFn = std::function<std::unique_ptr<TWideStrListLen>(int len, TRandom& rng)>;

// Words of the given lists at or above minScore (each list is opened for
// reading while a length's records are read); with a theme list its words
// join as theme words (score + 101). The fill's own pattern filter is the
// engine's to apply.
TFillWordsFn ListFillWords(const TWordListList& lists, int minScore, TWordList* themeList = nullptr);
// Words given as "WORD" or "WORD;score" lines (score 50 when absent), keyed
// by their upper-cased letters; for tests and benchmarks.
TFillWordsFn LinesFillWords(const QStringList& lines, int minScore = 0);

struct TAutoFillOptions {
    TOptimise Optimise = OpWeak;
    bool Randomise = false; // seed from the clock instead of the fixed seed
    bool FillFromCursor = false;
    // Until a complete fill exists, keep the deepest partial fill and offer
    // it when the search runs out.
    bool ShowBestAttempt = false;
    bool BackJump = true; // off: every alternative is tried
    // Keep the combinations of words that left no fill (with back-jumping)
    // and refuse them when they recur.
    bool LearnDeadEnds = true;
    // A first-fill search that runs long starts again from the top, its
    // slots ordered by where it failed (the dead ends kept).
    bool Restarts = true;
    // A placed word narrows its crossings, theirs, and so on while letter
    // sets change; off, only the crossings of its crossings. The longer
    // narrowing costs more a step and saves far more steps where no fill
    // exists or few do (dense grids).
    bool FullPropagation = true;
    // Candidates tried before the first restart (each next run tries twice
    // as many).
    int64_t FirstRestartNodes = 2000;
    bool Silent = false; // no live drawing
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
    // workers start (most fills come sooner; tests start them at once), and
    // how long once its search keeps turning back (SearchTurnsBack: it is
    // after a proof or a hard fill), at most HelperStartMs.
    int HelperStartMs = 100;
    int HelperEarlyMs = 10;
    // The threads that get a fill ready before it searches: 0 takes the
    // processors the fill may use that are idle at that moment, each piece
    // of the work on as many of them as it pays for (tests choose a number,
    // which every piece then takes, to compare the results).
    int StartThreads = 0;
    // Refuse a candidate that repeats a run of SubStringLength letters of
    // another word of the fill or of the grid (a stored length below 2
    // counts the default run, SubStringRunLength).
    bool CheckSubStringDuplicates = false;
    int SubStringLength = 0;
    // The background checker: the start goes on after a slot fails and
    // leaves the crossing and distinct-word checks to the checker, which
    // reports every slot rather than the first.
    bool AllFails = false;
    // A slot's difficulty counts the logarithm of its candidates rather
    // than their number.
    bool LogScoring = false;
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

// Slots of one length that must each take a different word, cands[k] the
// usable candidates of slot k (all of them known): the first group of slots
// sharing words among which no choice of pairwise different words exists,
// as indices into cands in their order (empty when every group has one),
// and the slot to name for it: the first that either shares its single
// candidate with another slot of the group or without which the others
// could all be served; -1 when none is (two words or more are short).
// Slots with a word of their own are left out of every group, as they can
// always take it.
struct TRepeatConflict {
    std::vector<size_t> Group;
    int Named = -1;
};
TRepeatConflict FindRepeatConflict(const std::vector<std::vector<uint32_t>>& cands);
// How many search threads a fill of numToFill slots may use before memory is
// counted: one for a pangram fill or fewer than four slots; automatic: one
// for five slots or fewer or on battery below 20 %, else one fewer than the
// processors (at most 8 from 6 processors on); -1 every processor; n >= 1
// that many; else one. The battery is asked only when the automatic choice
// turns on it: reading it costs a walk through the system's power supplies.
int WorkerCount(int numToFill, bool pangram, int cpuOption, int processors,
                const std::function<bool()>& batteryBelow20);
// The workers that fit into the available memory when each needs a copy of
// cloneBytes plus 1,000,000 bytes of headroom; at least one. Both figures are
// 64-bit: a machine with more than 4 GiB in use still runs several workers.
int MemoryLimitedWorkers(int n, uint64_t available, uint64_t cloneBytes);
// The helpers (workers beside worker 0) that a machine of `processors`
// leaves room for while other programs keep othersBusy processors busy;
// between 0 and maxHelpers.
int HelpersForLoad(int processors, double othersBusy, int maxHelpers);
// The helpers whose copies of cloneBytes each fit into half of what one
// worker holds (residentBytes, the process's memory while it searches
// alone): all workers together hold at most one and a half times that.
// Unknown figures (0) do not limit. The copy the helpers start from counts
// among them: the last helper to start takes it as its own.
int HelpersForMemory(uint64_t residentBytes, uint64_t cloneBytes, int maxHelpers);
// How long worker 0 searches alone before the helpers are due, after a
// start copy given up triedAtMs into the search (at a rate of msPerMiB
// milliseconds a MiB; 0: unknown): at least helperStartMs, and
// kHelperStartCostTimes as long as taking the whole copy of copyBytes
// holds it up at that rate (on a fill found sooner, the copy would cost
// more than the helpers could give back); and at least twice triedAtMs, so
// that a rate read from a cheap start of the copy does not bring on many
// tries.
inline constexpr int kHelperStartCostTimes = 8;
// The priorities of a running fill, as the menu items carry them.
inline constexpr int kFillPriorityLow = 0;
inline constexpr int kFillPriorityNormal = 1;
inline constexpr int kFillPriorityHigh = 2;
// Whether worker 0, at depth after steps steps, has turned back more often
// than it went forward without turning back: a search proving its slots'
// candidates wrong one after another is after a proof or a hard fill, and
// its helpers are due sooner than those of a search still going forward
// (most fills come that way).
bool SearchTurnsBack(int64_t steps, int depth);
int64_t HelperDelayMs(int64_t helperStartMs, int64_t triedAtMs, uint64_t copyBytes, double msPerMiB);
// The first slot of the helpers' next epoch: the last epoch's (lastFirst)
// when that epoch searched at least an eighth (done) of the slot's
// candidates, else the one their failure counts put first (chosen).
// The candidates an epoch searched are dead ends the next one refuses at
// once, so going on from the same slot carries its progress over, whereas
// another slot first starts the proof over.
int EpochFirstSlot(int chosen, int lastFirst, size_t done, size_t candidates);

// The open squares of the slot that a crossing slot shares, in the data's
// grid copy.
int OpenCrossings(const TFillThreadData& d, const TWordSlot& s);

// The order in which repeated selection takes items of the given values:
// each step takes the highest value among those not yet taken (the first of
// equals) and swaps it with the item at the front. Returns the item indices
// in that order.
std::vector<uint32_t> SelectionOrder(const std::vector<int64_t>& value);

class TParallelFill;

// One row of the words of the shown fill: the depth of its slot (1-based,
// the row's caption), the word ("?" for an open square), its length and
// score text, and what the window's commands need of it.
struct TFilledWordRow {
    int Caption = 0;
    QString Word;
    int Length = 0;
    QString ScoreText; // empty: no score
    TFillWdData Data; // P: the word's record (null for an unfinished slot)
    int X = 0, Y = 0; // first square, 1-based
    bool Across = true;
};

// A depth of one helper's search whose untried candidates other helpers
// may take. The worker that shared it (the owner) goes on taking them too;
// a helper joins by placing the same words above the depth in its own copy
// of the search data. Every candidate is taken by exactly one worker. The
// owner's depth ends when every helper has left it; the failures the
// helpers met join the owner's, so it back-jumps as one thread would. A
// helper whose failure below does not depend on this depth ends the depth
// for all of them.
struct TSharedLevel {
    int Level = 0;
    // The owner's slot order (depths 0..Level are fixed while it is shared),
    // the words placed above the depth and the depth's candidates in the
    // owner's order.
    std::vector<int> FindOrder;
    // The owner's slot weights (after a restart, the order below follows
    // them).
    std::vector<uint32_t> Weights;
    std::vector<int32_t> Words;
    std::vector<uint32_t> Cands;
    std::atomic<size_t> Next{0}; // next candidate index to take
    // The candidates searched to their end (not those taken and left when
    // the search was cut short): how far the depth got.
    std::atomic<size_t> Done{0};
    std::atomic<bool> Jumped{false};
    // Guarded by M: the owner first, then the helpers inside; the items to
    // blame for the helpers' failures; set when a helper back-jumped (the
    // items of that failure) or left before it had searched all it took.
    std::mutex M;
    std::condition_variable Left;
    std::vector<TParallelFill*> Members;
    TItemSet Conf;
    TItemSet JumpConf;
    bool Incomplete = false;
    bool Closed = false;
};

// One search thread of a parallel fill. Worker 0 searches the engine's
// data as a single thread would, except that it also skips the dead ends
// the helpers proved: its fills are the ones shown (with helpers, not
// always the first fill one thread would find). The other workers (the
// helpers) only look for the proof that no fill exists: each copies the
// untouched data and takes first-slot candidates one at a time, and a busy
// helper shares a depth of its search with an idle one. A fill a helper
// meets proves the grid fillable: the helpers end and worker 0 goes on
// alone.
class TParallelFill {
public:
    // data: the engine's data (worker 0); otherwise null, and the worker
    // copies the engine's snapshot when it starts.
    TParallelFill(TAutoFill* owner, int index, TFillThreadData* data);
    ~TParallelFill();
    void Start();
    // Runs the worker on the calling thread (worker 0, on the engine's).
    void Run() { Execute(); }
    void Join();

    TAutoFill* Filler;
    const int Index;
    // Written by the worker's own thread before it searches; read by the
    // others only after Join.
    TFillThreadData* Data;
    // The helpers started together with this one (indexes, set before
    // Start): worker 0 starts the first, and helper i those at
    // first + 2 (i - first) + 1 and + 2, whose threads are set once this
    // one's has been joined.
    int BatchFirst = 0;
    int BatchLast = 0;
    std::unique_ptr<TFillThreadData> OwnedData; // null for the engine's own data
    bool Results = false;

    // ---- the worker's own thread only
    // Per depth of its search: the candidates the depth takes, the index of
    // the next one, whether a search below came back without jumping over
    // it, and the shared depth they come from once shared.
    struct TFrame {
        const std::vector<uint32_t>* Cands = nullptr;
        size_t Next = 0;
        bool Needed = false;
        std::shared_ptr<TSharedLevel> Shared;
    };
    std::vector<TFrame> Frames;
    // The shared depth a helper works in (-1 none): it owns no depth above.
    int JoinLevel = -1;
    // The dead ends passed on by the other helpers that this one has taken.
    size_t DeadEndsSeen = 0;
    // Set by other workers: the depths from this one down end at once (a
    // shared depth at it was back-jumped over or closed); INT_MAX none.
    std::atomic<int> AbortTo{std::numeric_limits<int>::max()};

private:
    void Execute();
    std::thread m_thread;
};

// The depth from..to of a helper's frames that it shares with an idle one
// (-1 none): the shallowest with untried candidates that is not shared yet
// and that a search below came back to without jumping over it (any such
// depth when jumps are off). When there is none, the shallowest with
// untried candidates: it may still be jumped over, but the helper asking
// would wait idle otherwise, and the dead ends it proves there hold
// wherever they were proved.
int DepthToShare(const std::vector<TParallelFill::TFrame>& frames, int from, int to, bool anyDepth);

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
    std::atomic<int32_t> BestPossibleScore{0};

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
    std::atomic<int64_t> Nodes{0};
    bool Suc = false;
    std::atomic<int32_t> TargetScore{-1};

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
    // The workers the last RunSearch used, and the most steps one of them
    // took (with one worker, all of Nodes).
    int LastWorkers = 1;
    int64_t MaxWorkerNodes = 0;
    // The memory of the search: its cap and what the growing stores hold.
    const TFillMemory& Memory() const { return m_memory; }
    // The helpers of a parallel search proved that no fill exists.
    bool ProvenByHelpers() const { return m_proven.load(); }
    // How much of the machine the search takes (the user's choice while the
    // fill runs; kFillPriorityNormal at the start). Low: worker 0 alone, the
    // helpers rest and none start, so the other processors stay with the
    // user's other work. Normal: helpers join a search that runs a while,
    // on the processors the machine leaves idle, below worker 0's priority.
    // High: every helper joins at once, whatever else the machine runs, at
    // worker 0's priority. Any thread may set it; worker 0 follows it at its
    // next steps.
    void SetPriority(int priority);
    int Priority() const { return m_priority.load(); }
    // The helpers started in all the searches of this engine.
    std::atomic<int> HelpersStarted{0};
    // The helpers still searching (0 once they ended).
    int RunningHelpers() const { return m_runningHelpers.load(); }
    // The data whose progress is drawn and whose fills are shown.
    TFillThreadData* ActiveData() const { return m_active.load(std::memory_order_acquire); }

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
    std::atomic<int> RefillRequest{-1};
    // The deepest partial fill is kept (entry 0) until a complete fill is
    // found; switched off by the first complete fill.
    std::atomic<bool> ShowBestAttempt{false};
    // Passes a command from the puzzle window (codes of TFillCommand);
    // ctrl: the Ctrl key was down with it. Returns false when the window
    // should do nothing further.
    void FillStateChange(int code, bool ctrl) override;
    void ShowWordsUsed() override
    {
        if (Host)
            Host->ShowFillWords();
    }
    // The letters of stored fill ix (1-based) as (grid index, text).
    std::vector<std::pair<int, QString>> FillLetters(int ix) const;
    // The raw score sum (theme words at list score + 101) of the placed
    // words of the data; pangram letter weights do not count.
    int32_t ScoreFill(const TFillThreadData& d) const;
    // The written form of record rec of length len.
    QString GetFormattedWord(int len, int32_t rec) const;
    // ---- the words of the shown fill (AutoFillWords.cpp; main thread)
    // The rows of the shown fill in search order: the search's own state
    // with midFill (read only while the engine waits; otherwise nothing),
    // else the stored fill on show, read under FillsMutex. withStars puts
    // "*" before a theme word.
    std::vector<TFilledWordRow> GetFilledWords(bool midFill, bool withStars) const;
    // The newest stored fill is shown: the search can go on from one of its
    // words.
    bool CanRefillFromShown() const;
    // The fill scores its words (not a pangram fill).
    bool HasScores() const { return !m_opts.Pangram; }
    // A word the user drops from the fill: up to two leading "*" go, the
    // word leaves the change lists and joins KillList (removed from the
    // lists at the end when the user agrees); with num >= 0 the word placed
    // at that depth can no longer be placed. Only while the engine waits.
    void KillWord(const QString& s, int num);
    // The record at p (a row's word) can no longer be placed, here or at
    // any depth that holds it now.
    void KillRecord(int len, const void* p);
    // The search goes on from that depth (-1: from the first) without the
    // dropped words.
    void KillWordResume(int num);
    // Takes a scored word (the word and a score character) out of ChangeList
    // and ThemeChangeList.
    void ChangeListsDelete(const QString& scored);
    // A word's new list score for the running search: the rebus score added
    // for a word across a multi-letter square, limited to 0..100, then 101
    // added for a theme word (it stays one). Only while the engine waits.
    void SetShownWordScore(const TFillWdData& row, int score);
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
    bool RepeatsSubString(const TFillThreadData& d, int slot, int32_t rec, int level, TItemSet& conf) const;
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
    // A record's index in the candidate list of its length from its address
    // (-1 when it is none of them).
    int RecordIndex(int len, const void* p) const;
    // The candidate words of every needed length, theme words joined; with
    // rebus keys the lengths they shorten are read too and every key is
    // rewritten to its code. False when the start must end (StartError set
    // on a filter error, or a command arrived).
    bool BuildSubstitutedLists(const std::array<bool, kMaxFillWordLen + 1>& needed, const TStartThreads& threads,
                               std::array<std::unique_ptr<TWideStrListLen>, kMaxFillWordLen + 1>& wide);
    // A length's words from the source, less those the pattern filter
    // matches, theme words joined.
    void FinishLength(int len, std::unique_ptr<TWideStrListLen>& w);
    int32_t ComputeBestPossibleScore() const;
    std::unique_ptr<TRegEx> m_patternFilter;
    bool Search(TFillThreadData& d, int level);
    // The end of a search depth that w shared or joined (early: it ended
    // before its candidates ran out); true when a helper's back-jump ends it.
    bool EndFrame(TParallelFill* w, TFillThreadData& d, int level, TItemSet& conf, bool early);
    // Moves the slot to fill next to depth level + 1: a slot decided on
    // every square with a single candidate at once, else the lowest
    // difficulty among the slots that placed words cross.
    void ChooseNextSlot(TFillThreadData& d, int level);
    // The slot of the first depth: the lowest rank among the slots with
    // open crossings.
    void ChooseFirstSlot(TFillThreadData& d);
    // The difficulty weighed by the failures at the slot before the last
    // restart.
    int64_t SlotRank(const TWordSlot& s, int blanks) const;
    // The search from the first depth, with its restarts.
    bool SearchFromTop(TFillThreadData& d);

    // How hard a slot with the given open crossed squares is to fill.
    int64_t SlotDifficulty(const TWordSlot& s, int blanks) const;
    void PlaceWord(TFillThreadData& d, int level);
    bool SetFilledState(TFillThreadData& d);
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
    // Frees what only the search needed and hands it back to the system.
    void EndSearchMemory();
    TFillMemory m_memory;
    uint64_t m_workersCharged = 0; // the helpers' copies
    // The stored fills as counted against the fill's memory; RecountFills
    // (FillsMutex held) brings the count up to date after a change.
    uint64_t m_fillsCharged = 0;
    void RecountFills();
    void BuildOutcome(bool accepted);
    // Why the fill found nothing, as the user reads it.
    QString FailureText() const;
    QString FailSlotName(const TWordSlot& s) const;
    // Narrows the slots' first candidates by their crossings until nothing
    // changes (setOf: each slot's set in sets, kept up to date), on up to
    // `threads` threads; false when a slot runs out.
    bool ConsistencyPass(TCandidateSets& sets, std::vector<int>& setOf, const TStartThreads& threads);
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
    // Per slot position (empty when none qualifies): at a square whose
    // crossing waits for no other square and still has a choice of words,
    // the best score of a crossing word with each letter there.
    std::vector<std::array<int, 128>> CompletionTable(const TFillThreadData& d, int si) const;
    // Each candidate's own score plus the completion table's entries for
    // its letters.
    std::vector<int64_t> CandidateValues(const TFillThreadData& d, int si, const std::vector<uint32_t>& cands) const;
    // The order of "Débil": the best valued candidate first, each pick
    // swapped with the candidate at the front.
    void ChooseCandidates(const TFillThreadData& d, int si, std::vector<uint32_t>& cands) const;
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
    // ---- sharing the proof among the helpers
    // The shared depths whose candidates helpers may still take, and the
    // helpers working in one (both guarded by m_openMutex).
    std::mutex m_openMutex;
    std::condition_variable m_openCond;
    std::vector<std::shared_ptr<TSharedLevel>> m_open;
    int m_busyHelpers = 0;
    // An idle helper asks the busy ones to share a depth.
    std::atomic<bool> m_wantWork{false};
    // The helpers end: a fill exists, the search is over or a command ends
    // the fill.
    std::atomic<bool> m_helpersStop{false};
    // Every candidate of the first slot was searched by the helpers without
    // a fill: worker 0 ends its search.
    std::atomic<bool> m_proven{false};
    std::atomic<int> m_runningHelpers{0};
    // The steps worker 0 has taken in this search. No helper takes more
    // steps than it: the helpers are there to end a search with no fill
    // sooner, and one that outran worker 0 would spend more work than the
    // one thread's whole search while worker 0 finds its fill alone.
    std::atomic<int64_t> m_leadNodes{0};
    // A helper that has caught up with worker 0's steps waits for it; false
    // when its search is to end instead (the helpers end, its depth ended,
    // or a command ends the fill).
    bool WaitForLead(const TParallelFill& w, const TFillThreadData& d, int level);
    // The grid letters before the search (a helper's data returns to them
    // between shared depths).
    std::vector<uint8_t> m_startGrid;
    // Shares the shallowest depth of w's search (up to level) that has
    // untried candidates; false when none has.
    bool ShareDepth(TParallelFill& w, TFillThreadData& d, int level);
    // The next candidate index that the depth's frame takes after `next`
    // (past the first, the candidate it took before was searched).
    size_t TakeCandidate(TParallelFill& w, int level, size_t next);
    // The end of a shared depth in its owner's frame: waits for the helpers
    // (normal end) and adds their failures to conf, or (early end) sends
    // them away. Returns true when a helper back-jumped: conf is then that
    // failure.
    bool EndSharedDepth(TParallelFill& w, TFillThreadData& d, int level, TItemSet& conf, bool early);
    // A helper leaves its shared depth, adding its failures (conf) unless
    // it left early.
    void LeaveSharedDepth(TParallelFill& w, TFillThreadData& d, const TItemSet& conf, bool early);
    // A failure below does not depend on the shared depth: it ends there
    // for every worker; false when the depth had already ended.
    bool JumpSharedDepth(TParallelFill& w, int level, const TItemSet& child);
    // Ends every worker's search in the depth from `level` down.
    static void AbortMembers(TSharedLevel& s, const TParallelFill* except);
    // A helper between shared depths: takes the shallowest one with
    // candidates left and searches it; with none left and no helper busy,
    // the proof is complete.
    void HelperLoop(TParallelFill& w);
    std::shared_ptr<TSharedLevel> TakeOpenDepth(TParallelFill& w);
    // The helpers' search restarts as one thread's does, all of them at
    // once: a run of their search (an epoch) ends once they have taken its
    // budget of steps together; the next starts from the top with the
    // slots where they failed first and twice the budget. Without restarts
    // a search that one thread proves in thousands of steps can take the
    // helpers millions. Guarded by m_openMutex unless atomic.
    bool m_helperEpochs = false;
    std::atomic<int64_t> m_epochBudget{0};
    std::atomic<int64_t> m_epochNodes{0};
    std::atomic<bool> m_epochEnd{false};
    // The first slot's depth of the epoch under way (how far the epoch got
    // through its candidates decides the next epoch's first slot).
    std::shared_ptr<TSharedLevel> m_epochRoot;
    // The helpers' failures per slot (the order of the next epoch).
    std::vector<uint32_t> m_helperFails;
    // The dead ends the helpers passed on to each other (members, where
    // each combination starts, and the helper that found it): a dead end
    // one helper proved is not proved again by the others.
    std::vector<uint64_t> m_passedDeadEnds;
    std::vector<uint32_t> m_passedStarts;
    std::vector<int> m_passedBy;
    // Passes w's new dead ends on and takes the others' it has not seen.
    void TradeDeadEnds(TParallelFill& w, TFillThreadData& d);
    // Adds worker `index`'s new dead ends to those passed on (under
    // m_openMutex).
    void PassOnDeadEnds(int index, TFillThreadData& d);
    // Trades w's dead ends once it has a few new ones or the others have
    // passed on some it has not taken.
    void TradeNewDeadEnds(TParallelFill& w, TFillThreadData& d);
    // How many dead ends have been passed on (written under m_openMutex):
    // a worker looks for new ones without the lock.
    std::atomic<size_t> m_passedCount{0};
    // The first depth of a search from the top in d's slot order: its
    // candidates for the helpers to take, the last first.
    std::shared_ptr<TSharedLevel> RootLevel(const TFillThreadData& d) const;
    // The last helper out of an ended epoch starts the next one (under
    // m_openMutex).
    void StartNextEpoch(TFillThreadData& d);
    // Places the words above the shared depth in a helper's data; false
    // when they do not fit (the data is then taken back to the start).
    bool Replay(TFillThreadData& d, const TSharedLevel& s);
    // The untouched search data from the engine's data, taken in pieces
    // (see TFillThreadData::CloneInPieces): null once goOn gave it up.
    std::unique_ptr<TFillThreadData> StartCopy(TFillThreadData& d,
                                               const std::function<bool(uint64_t copied)>& goOn) const;
    // Gives d a mark per word of each list, none set.
    void ClearMarks(TFillThreadData& d) const;
    // Worker 0 switches from marks in the shared lists to marks in its own
    // data (the words placed at depths above level keep theirs).
    void MarkInOwnData(TFillThreadData& d, int level);
    // Ends the helpers and waits for them (worker 0's thread).
    void StopHelpers();
    // Worker 0, between two steps at depth level, starts the helpers once
    // they are due, as many as the processors left idle meanwhile allow:
    // its marks move into its own data, the copy they start from is taken,
    // and they begin with the first slot's candidates.
    void StartHelpers(TFillThreadData& d, int level);
    // Worker 0, every kHelperRecheckMs once the helpers have started, reads
    // again what the rest of the machine leaves idle: helpers not started
    // yet start on processors that came free, and the helpers beyond what
    // the machine now leaves rest between two shared depths (they hold no
    // work then) until processors free up again.
    void RecheckHelpers();
    // Starts helpers up to `helpers` (those not started yet) and lets that
    // many search.
    void StartMoreHelpers(int helpers);
    static constexpr int64_t kHelperRecheckMs = 250;
    std::atomic<int> m_priority{kFillPriorityNormal};
    // Set by SetPriority: worker 0 weighs its helpers again at once.
    std::atomic<bool> m_priorityChanged{false};
    // How many helpers may search now (the others rest); read by the
    // helpers between shared depths.
    std::atomic<int> m_helperTarget{0};
    // The helpers started so far, and the most whose copies the memory
    // rule allows (worker 0's thread).
    int m_startedHelpers = 0;
    int m_memoryHelpers = std::numeric_limits<int>::max();
    // The process's own CPU time when m_cpuBefore was read, in the same
    // ticks: the machine's busy time less it is the other programs' load.
    uint64_t m_ownCpuBefore = 0;
    std::vector<std::unique_ptr<TParallelFill>> m_workers;
    // The untouched search data, copied by each helper but the one that
    // takes it as its own (m_snapshotTaker, the last helper that may
    // start), once the others' copies are taken (m_pendingCopies, guarded
    // by m_openMutex).
    std::unique_ptr<TFillThreadData> m_snapshot;
    int m_snapshotTaker = 0;
    int m_pendingCopies = 0;
    std::atomic<TFillThreadData*> m_active{nullptr};
    // This search may have helpers (set on worker 0's thread before any
    // other starts).
    bool m_parallelFill = false;
    // When (TickMs) worker 0 is to start the helpers or next read the
    // machine's load (the largest value when it will not), the processors'
    // busy and idle times at the last reading (empty: the helpers start
    // whatever the machine runs), and the bytes each helper's copy takes;
    // all on worker 0's thread.
    int64_t m_helpersDueMs = std::numeric_limits<int64_t>::max();
    std::vector<std::pair<uint64_t, uint64_t>> m_cpuBefore;
    uint64_t m_cloneBytes = 0;
    int64_t m_searchStartMs = 0;
    int64_t m_lastDraw = 0;
    // The letters of the drawing queued for the main thread and not yet
    // shown (shared with the queued call, which may run after the engine).
    // It also keeps the state last drawn, so that a stop keeps what the
    // user saw: the letter codes of the fill's squares and the word of each
    // slot (-1 none), waiting and drawn. Once the user stops the fill
    // (Frozen) nothing more is drawn.
    struct TPendingDraw {
        std::mutex M;
        std::vector<std::pair<int, QString>> Letters;
        QString Status; // the words tried, when due
        bool Queued = false;
        std::vector<uint8_t> Chars, ShownChars;
        std::vector<int32_t> Words, ShownWords;
        bool AnyShown = false;
        bool Frozen = false;
    };
    std::shared_ptr<TPendingDraw> m_pendingDraw = std::make_shared<TPendingDraw>();
    int64_t m_lastStatus = 0;
    bool m_drawnAny = false;
    int m_startSlot = -1;
    int m_complete = 0; // number of complete fills found
};

} // namespace qlx
