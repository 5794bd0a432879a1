#pragma once
// The block-pattern generator: a worker that lays a new block pattern over a
// puzzle's grid under the setter's rules (symmetry, minimum word length,
// share of blocks, block clusters, edge runs, open letter areas, required
// word lengths), searching at random with backtracking under a budget that
// grows over at most ten attempts.
//
// Start takes a snapshot of the grid on the main thread; the worker reads
// only that snapshot and its own squares. The result is written into the
// grid on the main thread, inside a synchronous call, as one undo step, and
// the end of the run is reported through the host port (the dialog).

#include "base/PuzzleTypes.h"
#include "base/Random.h"

#include <QPoint>
#include <QRect>
#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>

class QThread;

namespace qlx {

class TGrid;

// What the generator tells the window that runs it; every call comes on the
// main thread, only for a run that was not stopped.
class IPatternGeneratorHost {
public:
    virtual ~IPatternGeneratorHost() = default;
    // The run ended: with success after its pattern went into the grid;
    // otherwise message says why (no pattern found, or starting letters that
    // the rules cannot keep), and the grid is unchanged.
    virtual void GeneratorReport(bool success, const QString& message) = 0;
};

// The texts of the generator's messages.
QString PatternNotFoundText();
QString PatternSetupErrorText();
QString PatternGeneratorCaption();

class TPatternGenerator {
public:
    static constexpr int RunOn = 0;
    static constexpr int BudgetUsed = 1;
    static constexpr int StopWanted = 2;

    TPatternGenerator();
    ~TPatternGenerator();
    TPatternGenerator(const TPatternGenerator&) = delete;
    TPatternGenerator& operator=(const TPatternGenerator&) = delete;

    // Settings, written before Start.
    bool CrypticQuick = false;
    int FillBlockIndex = 3; // base pattern of the cryptic style: 0 "1,1" .. 3 "2,2"
    int MinLen = 3;
    int MaxBlocks = 20; // percent of all squares
    int MinBlocks = 10;
    int LargestBlockSquare = 2;
    int LargestLetterSquare = 5;
    int LargestLetterArea = 25;
    bool Min2x2Square = true;
    int MaxEdgeConsecutive = 3;
    TSymmetry Symmetry = TSymmetry::NormSym;
    int MinLenPercent = 20;
    bool AllowCorners = true;
    int MaxFullLengthWords = 4;
    int MaxLength = 25;
    // Required counts by word length (index = length); empty: none.
    std::vector<int> MinLenCounts;

    // Main thread: snapshots the grid, seeds the generator's own random
    // numbers from the shared ones and starts the worker.
    void Start(TGrid& grid, IPatternGeneratorHost* host);
    // Runs the whole search on the calling thread (the apply and the report
    // happen at once); for tests and benchmarks.
    void RunHere(TGrid& grid, IPatternGeneratorHost* host);
    // Main thread: asks a running search to stop and waits for it, serving
    // its pending main-thread calls meanwhile. A stopped run changes nothing.
    void Stop();
    // Main thread: waits for the run to end, serving its main-thread calls.
    void Wait();

    // The run is going on (set by Start, cleared at the very end).
    bool Filling() const { return m_filling.load(); }
    // A pattern went into the grid.
    bool HasGenerated() const { return m_hasGenerated; }
    int WantQuit() const { return m_wantQuit.load(); }
    // Runs by length (index 0 .. the grid's larger side) of the last pattern.
    const std::vector<int>& Lens() const { return m_lens; }
    int UsedBlocks() const { return m_usedBlocks; }

private:
    // One square of the generator's own board. Every rule reads a square's
    // state through its class representative (Rep).
    struct TPatSquare {
        uint16_t Let = 7;
        int Rep = 0;
        int Multiplicity = 1;
        int SqID = -1;
        bool IsStartSquare = false;
        std::vector<int> EquivalentSquares; // on representatives: the class
    };
    // One possible position of a required word.
    struct TPatternSquareArray {
        bool Used = false;
        std::vector<int> Squares;
    };
    // A 128-bit digest of a set of start squares (order-free).
    struct TComboKey {
        uint64_t a = 0, b = 0;
        bool operator==(const TComboKey&) const = default;
    };
    struct TComboHash {
        size_t operator()(const TComboKey& k) const { return size_t(k.a ^ (k.b * 0x9E3779B97F4A7C15ull)); }
    };
    struct TSetupError {
        QString Message;
    };

    // The grid as the worker sees it, taken on the main thread.
    struct TSnapshot {
        int W = 0, H = 0;
        std::vector<uint16_t> Let; // 7 open (blank or block), 1 fixed, else a letter
        std::vector<std::vector<int>> Images; // symmetry images of each square
    };

    void TakeSnapshot(TGrid& grid);
    // What a run needs before it begins, on this thread or its own.
    void PrepareRun(TGrid& grid, IPatternGeneratorHost* host);
    void Execute();
    void Finish(bool success);
    void Apply();

    // Set-up.
    void Setup();
    std::vector<int> Candidates() const;
    bool InCornerZone(int x, int y) const;
    void MakeBlockInSetup(int i);
    void FillShortRuns(std::vector<int>* collected);
    void CountRuns(std::vector<int>& lens) const;
    bool SymLR() const;
    bool SymTB() const;
    void ShuffleStart(int last);

    // Rules and the block search.
    bool CanBeBlock(int s);
    bool EdgeRule(int x, int y) const;
    bool BlockClusterOK(int s) const;
    bool MinLenShareOK() const;
    bool Connected(int s) const;
    bool Accepted();
    bool LetterAreaOK();
    bool NearLargest(int t);
    bool BlockSearch();
    bool TrySquare(int s, int range);
    bool AddCombo(int id);
    void DropCombo(int id);
    void BudgetExhausted();

    // Required word lengths.
    void BuildSlots();
    bool SlotSearch();
    bool PlaceSlot(size_t i, int prev);

    // The board.
    int Idx(int x, int y) const { return (y - 1) * m_w + (x - 1); }
    int X(int i) const { return i % m_w + 1; }
    int Y(int i) const { return i / m_w + 1; }
    bool In(int x, int y) const { return x >= 1 && x <= m_w && y >= 1 && y <= m_h; }
    // The state of the square at (x, y) through its representative; the
    // outside of the grid is a fixed square.
    uint16_t St(int x, int y) const { return In(x, y) ? m_sq[size_t(m_sq[size_t(Idx(x, y))].Rep)].Let : 1; }
    int RepAt(int x, int y) const { return In(x, y) ? m_sq[size_t(Idx(x, y))].Rep : m_outside; }
    static bool BlockLike(uint16_t v) { return v < 2; }
    static bool LetterLike(uint16_t v) { return v >= 2; }

    TSnapshot m_snap;
    TGrid* m_grid = nullptr;
    IPatternGeneratorHost* m_host = nullptr;
    std::unique_ptr<QThread> m_thread;
    TRandom m_rand;

    std::atomic<int> m_wantQuit{RunOn};
    std::atomic<bool> m_filling{false};
    bool m_hasGenerated = false;

    int m_w = 0, m_h = 0, m_maxDim = 0;
    int m_outside = 0;
    std::vector<TPatSquare> m_sq; // the board, then the outside square
    std::vector<int> m_startSqs;
    int m_lastEmptyStartSq = -1;
    int m_startUsedBlocks = 0;
    int m_usedBlocks = 0;
    int m_maxNumBlock = 0;
    int m_minNumBlock = 0;
    std::vector<int> m_lens;
    int m_startMinLens = 0;
    bool m_asymmetricShape = false;
    TComboKey m_currentIds;
    std::vector<TComboKey> m_idDigest; // random digest part of each SqID
    std::unordered_set<TComboKey, TComboHash> m_usedCombos;
    int64_t m_maxUsedCombos = 10000;
    int64_t m_maxUsedCombosInc = 10000;
    int64_t m_slotFillTries = 0;
    std::vector<int> m_wordSlots;
    std::vector<std::vector<TPatternSquareArray>> m_slotLenPositions; // by length
    bool m_letterBlockFailed = false;
    QRect m_lastLargeRectangle;
    bool m_success = false;
    QString m_setupError;
};

// The pattern dialog's saved choices (registry value "Grid Generator"):
// name=value lines in a fixed order; numbers in decimal, Booleans as -1
// and 0. The base pattern is written only in the cryptic style.
struct TGridGeneratorSettings {
    int Symm = 1;
    bool American = true;
    int FillBlock = 3;
    int LargestBlock = 2;
    int MinLen = 3;
    int MaxBlocks = 20;
    int MaxEdge = 3;
    int MinLenPercent = 20;
    bool Corners = true;
    int MinBlocks = 10;
    int MaxLength = 25;
    int MaxFull = 4;
    int LargestLetter = 5;
    int LargestArea = 25;
    bool Min2x2 = true;

    QString ToText() const;
    // The values of text over the defaults: a missing or damaged entry
    // keeps its default.
    static TGridGeneratorSettings FromText(const QString& text);
    bool operator==(const TGridGeneratorSettings&) const = default;
};

// Copies the settings into a generator (the symmetry and the per-length
// counts are the caller's).
void ApplyGeneratorSettings(const TGridGeneratorSettings& s, TPatternGenerator& gen);

// With both mirrors (or all eight symmetries) on a square grid a long word
// must lie symmetrically: a length L of at least half the side needs side −
// L to be even.
bool LengthFitsSymmetry(int len, TSymmetry sym, int width, int height);
QString LengthSymmetryText();

// Which cryptic base patterns (0 "1,1" .. 3 "2,2") would put a block on a
// letter of the grid.
std::array<bool, 4> BasePatternsOnLetters(const TGrid& grid);

} // namespace qlx
