// The block-pattern generator's run: the snapshot, the set-up of its own
// board, the attempts under a growing budget, and the apply step.

#include "newpuzzle/PatternGenerator.h"

#include "grid/Grid.h"
#include "grid/GridPorts.h"
#include "grid/History.h"
#include "platform/Synchronize.h"

#include <QThread>

#include <QStringList>

#include <algorithm>
#include <map>

namespace qlx {

QString PatternNotFoundText()
{
    return QStringLiteral("No se encontró un patrón de grilla posible");
}
QString PatternSetupErrorText()
{
    return QStringLiteral("Colocación inicial no consistente con la simetría elegida");
}
QString PatternGeneratorCaption()
{
    return QStringLiteral("Generador de patrones de grilla");
}

namespace {

// The worker's stack: the block search recurses once per placed block, up to
// a few thousand levels on a 50 × 50 grid.
constexpr uint32_t kPatternStackSize = 64u * 1024u * 1024u;

} // namespace

TPatternGenerator::TPatternGenerator() = default;

// The worker's closure holds this object's pointer, so a running thread must be stopped and joined
// before the members are destroyed.
TPatternGenerator::~TPatternGenerator()
{
    if (m_thread)
        Stop();
}

// Squares are coded row by row from index 0, the numbering Idx uses later. Blank and block both
// become 7, so an existing pattern does not restrict the new one. Letters are raised to at least
// 8, which keeps "above 7" a sufficient test for a letter, and everything else is fixed as 1.
void TPatternGenerator::TakeSnapshot(TGrid& grid)
{
    m_snap.W = grid.xmax();
    m_snap.H = grid.ymax();
    const int n = m_snap.W * m_snap.H;
    m_snap.Let.assign(size_t(n), 7);
    m_snap.Images.assign(size_t(n), {});
    std::vector<bool> picture(size_t(n), false);
    for (int y = 1; y <= m_snap.H; ++y) {
        for (int x = 1; x <= m_snap.W; ++x) {
            const TSquare* sq = grid.GetSq(x, y);
            const size_t i = size_t((y - 1) * m_snap.W + x - 1);
            if (sq->IsBlank() || sq->IsBlock())
                m_snap.Let[i] = 7;
            else if (sq->IsNonBlankLetter())
                m_snap.Let[i] = uint16_t(std::max<int>(8, sq->WideLetter().unicode()));
            else
                m_snap.Let[i] = 1;
            picture[i] = sq->BlockType() == TBlock::PictureVoid;
        }
    }
    // Needs a second pass: a partner may lie later in the grid, so its picture mark must already
    // be known. The images are worked out here because the worker may not ask the grid.
    for (int y = 1; y <= m_snap.H; ++y) {
        for (int x = 1; x <= m_snap.W; ++x) {
            auto& images = m_snap.Images[size_t((y - 1) * m_snap.W + x - 1)];
            for (const QPoint& q : grid.SymmetryPartners(QPoint(x, y), Symmetry)) {
                const int j = (q.y() - 1) * m_snap.W + q.x() - 1;
                if (!picture[size_t(j)])
                    images.push_back(j);
            }
        }
    }
}

// An earlier worker is joined first, since it uses the same snapshot, board and flags that are
// rewritten here. The stop flag is reset only after that join, or the old run could miss its stop.
void TPatternGenerator::PrepareRun(TGrid& grid, IPatternGeneratorHost* host)
{
    Stop();
    m_grid = &grid;
    m_host = host;
    TakeSnapshot(grid);
    m_rand.SetSeed(GlobalRandom().Next());
    m_wantQuit = RunOn;
    // Set before the worker exists, so Filling() cannot report false between Start and the
    // worker's first step.
    m_filling = true;
}

void TPatternGenerator::Start(TGrid& grid, IPatternGeneratorHost* host)
{
    PrepareRun(grid, host);
    m_thread.reset(QThread::create([this] { Execute(); }));
    // Takes effect only for a thread that has not started yet.
    m_thread->setStackSize(kPatternStackSize);
    m_thread->start();
}

void TPatternGenerator::RunHere(TGrid& grid, IPatternGeneratorHost* host)
{
    PrepareRun(grid, host);
    Execute();
}

// Raises the flag, then waits until the worker has noticed it. Without a thread the flag is left
// alone. StopWanted then stays set until the next PrepareRun, which is how calls still queued from
// the worker learn that they must do nothing.
void TPatternGenerator::Stop()
{
    if (!m_thread)
        return;
    m_wantQuit = StopWanted;
    Wait();
}

void TPatternGenerator::Wait()
{
    if (!m_thread)
        return;
    // The worker may be waiting in a main-thread call: serve those calls
    // while waiting, or neither side would move.
    while (!m_thread->wait(QDeadlineTimer(5)))
        CheckSynchronize(5);
    // Serves what is still queued after the thread has ended, before its object goes.
    while (CheckSynchronize(0)) { }
    m_thread.reset();
}

// Builds the board, then runs attempts until one succeeds, the search gives up with budget left,
// or a stop arrives. Finish delivers the outcome, except for a set-up error, which is reported
// here and ends the run before any search.
void TPatternGenerator::Execute()
{
    m_success = false;
    m_slotFillTries = 0;
    m_usedCombos.clear();
    m_currentIds = {};
    try {
        Setup();
    } catch (const TSetupError& e) {
        m_setupError = e.Message;
        // The stop flag is read inside the call, on the main thread. Stop also runs there, so it
        // cannot slip in between the test and the report.
        Synchronize([this] {
            if (m_wantQuit.load() != StopWanted && m_host)
                m_host->GeneratorReport(false, m_setupError);
        });
        m_filling = false;
        return;
    }
    m_usedBlocks = m_startUsedBlocks;
    m_maxUsedCombos = 10000;
    m_maxUsedCombosInc = 10000;
    const int all = m_w * m_h;
    // Percentages become whole squares, rounded down: on 15 × 15 = 225 squares, 20 percent gives
    // at most 45 blocks and 10 percent at least 22. The floors of 2 and 1 keep very small grids
    // from getting a limit of 0.
    m_maxNumBlock = std::max(2, MaxBlocks * all / 100);
    m_minNumBlock = std::max(1, MinBlocks * all / 100);
    for (int attempt = 0; attempt < 10 && !m_success; ++attempt) {
        m_letterBlockFailed = false;
        if (m_wantQuit.load() != RunOn)
            break;
        // BuildSlots is called only when word lengths are required, so an empty slot list means a
        // plain block search.
        m_success = m_wordSlots.empty() ? BlockSearch() : SlotSearch();
        if (m_success)
            break;
        // Budget used up: the next attempt gets a larger one. A stop that
        // came meanwhile stays.
        int expected = BudgetUsed;
        // Only BudgetUsed is turned back into RunOn; a plain store could wipe out a stop. If the
        // flag is still RunOn, the search failed without using up its budget, so a larger one is
        // not tried. The reset also matters after the last attempt, because Finish reports only
        // under RunOn.
        if (!m_wantQuit.compare_exchange_strong(expected, RunOn))
            break;
        m_currentIds = {};
        m_usedCombos.clear();
        // The step grows as well as the limit: 10000, then 40000, 90000, 160000 and so on, up to
        // 1000000 in the tenth attempt.
        m_maxUsedCombosInc += 20000;
        m_maxUsedCombos += m_maxUsedCombosInc;
    }
    Finish(m_success);
}

// Applies the pattern before reporting, so the host sees the finished grid. Each part tests the
// flag before queuing its call and again inside it. A stop arriving before Apply therefore
// suppresses both the change and the success message.
void TPatternGenerator::Finish(bool success)
{
    m_usedCombos = {};
    if (success && m_wantQuit.load() == RunOn)
        Synchronize([this] {
            // A stop that arrived since changes nothing.
            if (m_wantQuit.load() == RunOn)
                Apply();
        });
    if (m_wantQuit.load() == RunOn)
        Synchronize([this, success] {
            if (m_wantQuit.load() == RunOn && m_host)
                m_host->GeneratorReport(success, success ? QString() : PatternNotFoundText());
        });
    // Cleared last, so Filling() is still true while the host handles its report.
    m_filling = false;
}

// Runs while the worker is blocked in Synchronize, so the board can be read without a lock. Only
// differences are written: a blank square that should be a block, or a block that should be open.
// Letters and fixed squares are left as they are.
void TPatternGenerator::Apply()
{
    TGrid& g = *m_grid;
    CountRuns(m_lens);
    g.SetSymmetry(Symmetry);
    // Only the UK and US checks are exchanged to match the chosen style; any other setting of the
    // check is kept.
    TStyleCheck& check = g.Fill().StyleCheck;
    if (CrypticQuick && check == TStyleCheck::Check_US)
        check = TStyleCheck::Check_UK;
    else if (!CrypticQuick && check == TStyleCheck::Check_UK)
        check = TStyleCheck::Check_US;
    // Closes whatever operation came before, so that undoing the pattern does not take earlier
    // edits with it. The second mark after the loop closes the pattern's own step.
    g.HistList()->SetEndOp(true);
    for (int y = 1; y <= m_h; ++y) {
        for (int x = 1; x <= m_w; ++x) {
            TSquare* sq = g.GetSq(x, y);
            const uint16_t st = St(x, y);
            if (sq->IsBlank() && st == 0)
                g.PutChar(QStringLiteral(" "), sq);
            else if (sq->IsBlock() && LetterLike(st))
                g.PutChar(QString(QChar(BlankLetter)), sq);
        }
    }
    g.HistList()->SetEndOp(true);
    if (g.View())
        g.View()->RedrawAll();
    g.UpdateNumbers();
    g.UpdateStatusBlocks(m_usedBlocks);
    g.SetHasChanged(true);
    m_hasGenerated = true;
}

// ---------------------------------------------------------------- set-up

bool TPatternGenerator::SymLR() const
{
    // Tells whether columns x and w + 1 − x hold runs of the same lengths, so that scanning half
    // the columns is enough. A half turn gives this as well as a mirror does. Once a fixed square
    // has broken a class, the halves may differ and all columns must be scanned.
    if (m_asymmetricShape)
        return false;
    switch (Symmetry) {
    case TSymmetry::NormSym:
    case TSymmetry::DualSym:
    case TSymmetry::LeftRSym:
    case TSymmetry::DualMirrorSym:
    case TSymmetry::MaxSym: return true;
    default: return false;
    }
}

bool TPatternGenerator::SymTB() const
{
    // The same question for rows y and h + 1 − y; here the top-bottom mirror counts and the
    // left-right one does not.
    if (m_asymmetricShape)
        return false;
    switch (Symmetry) {
    case TSymmetry::NormSym:
    case TSymmetry::DualSym:
    case TSymmetry::TopBSym:
    case TSymmetry::DualMirrorSym:
    case TSymmetry::MaxSym: return true;
    default: return false;
    }
}

bool TPatternGenerator::InCornerZone(int x, int y) const
{
    // With a minimum length of 3 on a 15 × 15 grid, columns and rows 1–3 and 13–15 count, which
    // gives four corners of 3 × 3 squares. In the cryptic style only the four corner squares
    // themselves remain.
    const int m = CrypticQuick ? 1 : MinLen;
    return (x <= m || x >= m_w - m + 1) && (y <= m || y >= m_h - m + 1);
}

// The fundamental domain of the symmetry, column by column.
std::vector<int> TPatternGenerator::Candidates() const
{
    const int c = (m_w + 1) / 2;
    const int r = (m_h + 1) / 2;
    std::vector<int> out;
    for (int x = 1; x <= m_w; ++x) {
        for (int y = 1; y <= m_h; ++y) {
            bool take = false;
            switch (Symmetry) {
            case TSymmetry::NoSym: take = true; break;
            case TSymmetry::NormSym: take = x < c || (x == c && y <= r); break;
            case TSymmetry::LeftRSym: take = x <= c; break;
            case TSymmetry::TopBSym: take = y <= r; break;
            // A quarter of the grid without overlap: on 15 × 15, 7 × 7 squares plus 8 in the
            // middle column make 57, that is 56 classes of four and the centre alone.
            case TSymmetry::DualSym: take = (x < c && y <= m_h / 2) || (x == c && y <= r); break;
            case TSymmetry::DualMirrorSym: take = x <= c && y <= r; break;
            // The diagonal halves the quarter again: on 15 × 15 this leaves 36 squares.
            case TSymmetry::MaxSym: take = x <= c && y <= r && y <= x; break;
            }
            // Squares left out here never become start squares, so MakeBlockInSetup also refuses a
            // block on them.
            if (take && !AllowCorners && InCornerZone(x, y))
                take = false;
            if (take)
                out.push_back(Idx(x, y));
        }
    }
    return out;
}

// Changes the representative, which turns the whole symmetry class into blocks at once. A square
// that is already a block or fixed closes a word just as well and is left alone. A letter, or a
// square without a complete class, cannot be made a block and ends the set-up.
void TPatternGenerator::MakeBlockInSetup(int i)
{
    TPatSquare& rep = m_sq[size_t(m_sq[size_t(i)].Rep)];
    if (rep.Let < 2)
        return;
    if (rep.Let > 7 || !rep.IsStartSquare)
        throw TSetupError{PatternSetupErrorText()};
    rep.Let = 0;
}

// The order matters: classes come first because all later steps write through representatives;
// then the base pattern, the ends of written words and the short runs place the forced blocks.
// Only after that are runs counted, slots built and the open start squares sorted out.
void TPatternGenerator::Setup()
{
    m_w = m_snap.W;
    m_h = m_snap.H;
    m_maxDim = std::max(m_w, m_h);
    m_asymmetricShape = false;
    const int n = m_w * m_h;
    // One extra fixed square follows the board. RepAt returns it for coordinates off the grid, so
    // its result can index m_sq without a bounds test.
    m_outside = n;
    m_sq.assign(size_t(n + 1), TPatSquare{});
    for (int i = 0; i <= n; ++i) {
        m_sq[size_t(i)].Rep = i;
        m_sq[size_t(i)].Let = i < n ? m_snap.Let[size_t(i)] : 1;
    }
    bool hasLetters = false;
    for (int i = 0; i < n; ++i)
        hasLetters = hasLetters || m_sq[size_t(i)].Let > 7;

    // Classes of symmetric squares, each represented by its first square.
    m_startSqs.clear();
    int nextId = 0;
    for (int i : Candidates()) {
        TPatSquare& rep = m_sq[size_t(i)];
        // Skips squares that are not open and those already taken as an image of an earlier
        // candidate.
        if (rep.Let != 7 || rep.Rep != i)
            continue;
        rep.EquivalentSquares = {i};
        bool complete = true;
        for (int j : m_snap.Images[size_t(i)]) {
            TPatSquare& image = m_sq[size_t(j)];
            // An image that is not open, or belongs to another class, spoils the whole class. The
            // links made so far are undone below and the square stands alone, without becoming a
            // start square.
            if (image.Let != 7 || image.Rep != j) {
                if (image.Let == 1)
                    m_asymmetricShape = true;
                complete = false;
                break;
            }
            image.Rep = i;
            rep.EquivalentSquares.push_back(j);
        }
        if (!complete) {
            for (int j : rep.EquivalentSquares)
                m_sq[size_t(j)].Rep = j;
            rep.EquivalentSquares = {i};
            rep.Multiplicity = 1;
            continue;
        }
        rep.Multiplicity = int(rep.EquivalentSquares.size());
        // Only complete classes get a number, so the numbers run without gaps and can index
        // m_idDigest.
        rep.SqID = nextId++;
        rep.IsStartSquare = true;
        m_startSqs.push_back(i);
    }
    for (int i = 0; i < n; ++i)
        if (m_sq[size_t(i)].EquivalentSquares.empty())
            m_sq[size_t(i)].EquivalentSquares = {m_sq[size_t(i)].Rep};

    // The digest parts of the start squares' identities.
    m_idDigest.resize(size_t(nextId));
    // A local generator with a fixed seed: the digests are the same in each run and take nothing
    // from m_rand's sequence.
    TRandom digest(0x5EEDu);
    for (TComboKey& k : m_idDigest) {
        k.a = (uint64_t(digest.Next()) << 32) | digest.Next();
        k.b = (uint64_t(digest.Next()) << 32) | digest.Next();
    }

    if (CrypticQuick) {
        // Index 0 starts at column 1, row 1; index 1 at column 1, row 2; index 2 at column 2, row
        // 1; index 3 at column 2, row 2. From there every second column and row gets a block,
        // except where the class is not open.
        const int x0 = FillBlockIndex == 0 || FillBlockIndex == 1 ? 1 : 2;
        const int y0 = FillBlockIndex == 0 || FillBlockIndex == 2 ? 1 : 2;
        for (int x = x0; x <= m_w; x += 2)
            for (int y = y0; y <= m_h; y += 2)
                if (m_sq[size_t(m_sq[size_t(Idx(x, y))].Rep)].Let == 7)
                    m_sq[size_t(m_sq[size_t(Idx(x, y))].Rep)].Let = 0;
    }

    if (hasLetters) {
        // Words already written get blocks (or the edge) at both ends.
        for (int pass = 0; pass < 2; ++pass) {
            const int lines = pass == 0 ? m_w : m_h;
            const int len = pass == 0 ? m_h : m_w;
            for (int a = 1; a <= lines; ++a) {
                int run = 0;
                // Goes one step past the end so that a word touching the edge is closed too.
                for (int b = 1; b <= len + 1; ++b) {
                    const int x = pass == 0 ? a : b;
                    const int y = pass == 0 ? b : a;
                    if (b <= len && St(x, y) > 7) {
                        ++run;
                        continue;
                    }
                    if (run >= 3) {
                        // The square before the word: for letters in 3 to 6 the loop stands at 7
                        // with a run of 4, and 7 − 4 − 1 = 2. Blocks then go to 2 and 7.
                        const int bx = pass == 0 ? a : b - run - 1;
                        const int by = pass == 0 ? b - run - 1 : a;
                        if (In(bx, by))
                            MakeBlockInSetup(Idx(bx, by));
                        if (In(x, y))
                            MakeBlockInSetup(Idx(x, y));
                    }
                    run = 0;
                }
            }
        }
    }

    FillShortRuns(nullptr);
    CountRuns(m_lens);
    // The number of runs of exactly the minimum length before the search. The test covers a
    // minimum length greater than the grid's larger side, for which there is no entry.
    m_startMinLens = MinLen < int(m_lens.size()) ? m_lens[size_t(MinLen)] : 0;

    m_wordSlots.clear();
    m_slotLenPositions.clear();
    if (!MinLenCounts.empty())
        BuildSlots();

    // Start squares that are blocks already go behind the open ones.
    m_startUsedBlocks = 0;
    int last = int(m_startSqs.size()) - 1;
    // Going downwards is what makes the swap sound: the square brought in from position last has
    // already been found open. From open, block, open, block the two open ones end up in front and
    // last is 1. If all are blocks, last is -1 and the shuffle does nothing.
    for (int k = last; k >= 0; --k) {
        const TPatSquare& s = m_sq[size_t(m_startSqs[size_t(k)])];
        if (s.Let == 0) {
            m_startUsedBlocks += s.Multiplicity;
            std::swap(m_startSqs[size_t(k)], m_startSqs[size_t(last)]);
            --last;
        }
    }
    m_lastEmptyStartSq = last;
    ShuffleStart(last);
}

// A Fisher-Yates shuffle of positions 0 to last, so each run tries the open squares in a different
// order. The blocks behind them keep their places.
void TPatternGenerator::ShuffleStart(int last)
{
    for (int i = last; i >= 1; --i)
        std::swap(m_startSqs[size_t(i)], m_startSqs[size_t(m_rand.Below(uint32_t(i + 1)))]);
}

// Runs shorter than the minimum word length become blocks; in the cryptic
// style a lone square may stay an unchecked square.
void TPatternGenerator::FillShortRuns(std::vector<int>* collected)
{
    // A block that closes a short column run can cut a row run below the minimum, and the reverse,
    // so both directions are scanned until nothing changes. It must end, because squares only turn
    // into blocks here and never back.
    for (bool changed = true; changed;) {
        changed = false;
        for (int pass = 0; pass < 2; ++pass) {
            const bool columns = pass == 0;
            // With a symmetric board the first half of the lines is enough, since blocking a
            // representative changes the other half too.
            const int lines = columns ? (SymLR() ? (m_w + 1) / 2 : m_w) : (SymTB() ? (m_h + 1) / 2 : m_h);
            const int len = columns ? m_h : m_w;
            for (int a = 1; a <= lines; ++a) {
                int start = 1;
                for (int b = 1; b <= len + 1; ++b) {
                    const int x = columns ? a : b;
                    const int y = columns ? b : a;
                    if (b <= len && LetterLike(St(x, y)))
                        continue;
                    const int run = b - start;
                    if (run > 0 && run < MinLen) {
                        bool block = true;
                        // A lone square may stay if it belongs to a word in the other direction.
                        // It is blocked when it has no letter neighbour there, or when such a
                        // neighbour is also a lone square, which would put two unchecked squares
                        // side by side in that word.
                        if (CrypticQuick && run == 1) {
                            // Across the run's direction: the neighbours on
                            // both sides of the lone square.
                            const int sx = columns ? a : start;
                            const int sy = columns ? start : a;
                            const auto unchecked = [&](int nx, int ny) {
                                if (!LetterLike(St(nx, ny)))
                                    return false;
                                return columns ? !LetterLike(St(nx, ny - 1)) && !LetterLike(St(nx, ny + 1))
                                               : !LetterLike(St(nx - 1, ny)) && !LetterLike(St(nx + 1, ny));
                            };
                            const int ax = columns ? sx - 1 : sx, ay = columns ? sy : sy - 1;
                            const int bx2 = columns ? sx + 1 : sx, by2 = columns ? sy : sy + 1;
                            const bool twoUnchecked = unchecked(ax, ay) || unchecked(bx2, by2);
                            const bool alone = !LetterLike(St(ax, ay)) && !LetterLike(St(bx2, by2));
                            block = twoUnchecked || alone;
                        }
                        if (block) {
                            for (int k = start; k < b; ++k) {
                                const int kx = columns ? a : k;
                                const int ky = columns ? k : a;
                                TPatSquare& rep = m_sq[size_t(RepAt(kx, ky))];
                                // Two squares of one run can share a representative, so the second
                                // may find it already turned into a block.
                                if (rep.Let < 2)
                                    continue;
                                // With a list given, the edge rule must hold as well. On a throw
                                // the blocks made so far stay on the board, and their
                                // representatives are already in collected, so a caller can take
                                // them back.
                                if (rep.Let > 7 || (collected && !EdgeRule(kx, ky)))
                                    throw TSetupError{PatternSetupErrorText()};
                                rep.Let = 0;
                                changed = true;
                                if (collected)
                                    collected->push_back(RepAt(kx, ky));
                            }
                        }
                    }
                    start = b + 1;
                }
            }
        }
    }
}

// Runs by length in both directions, each symmetric half counted twice.
void TPatternGenerator::CountRuns(std::vector<int>& lens) const
{
    // Index 0 collects the empty runs between adjacent blocks or next to the edge, and no run
    // exceeds the larger side, so the indexing stays in range.
    lens.assign(size_t(m_maxDim + 1), 0);
    for (int pass = 0; pass < 2; ++pass) {
        const bool columns = pass == 0;
        const int lines = columns ? m_w : m_h;
        const int len = columns ? m_h : m_w;
        const bool halve = columns ? SymLR() : SymTB();
        for (int a = 1; a <= (halve ? (lines + 1) / 2 : lines); ++a) {
            // The middle line of an odd number has no twin and counts once: for 15 columns, 7 × 2
            // + 1 = 15.
            const int weight = halve && !(lines % 2 == 1 && a == (lines + 1) / 2) ? 2 : 1;
            int run = 0;
            for (int b = 1; b <= len; ++b) {
                const int x = columns ? a : b;
                const int y = columns ? b : a;
                if (BlockLike(St(x, y))) {
                    lens[size_t(run)] += weight;
                    run = 0;
                } else {
                    ++run;
                }
            }
            // The last run ends at the edge, without a block to close it.
            lens[size_t(run)] += weight;
        }
    }
}

// ---------------------------------------------------------------- settings

namespace {

// Exactly one of the two member pointers is set, and it decides whether the entry is written and
// read as a number or a Boolean. One table serves both directions, so ToText and FromText cannot
// drift apart.
struct TGenSettingField {
    const char* Name;
    int TGridGeneratorSettings::*Number;
    bool TGridGeneratorSettings::*Flag;
};

// The saved order after "Symm", "American" and "FillBlock".
const TGenSettingField kGenSettingFields[] = {
    {"LargestBlock", &TGridGeneratorSettings::LargestBlock, nullptr},
    {"MinLen", &TGridGeneratorSettings::MinLen, nullptr},
    {"MaxBlocks", &TGridGeneratorSettings::MaxBlocks, nullptr},
    {"MaxEdge", &TGridGeneratorSettings::MaxEdge, nullptr},
    {"MinLenPercent", &TGridGeneratorSettings::MinLenPercent, nullptr},
    {"Corners", nullptr, &TGridGeneratorSettings::Corners},
    {"MinBlocks", &TGridGeneratorSettings::MinBlocks, nullptr},
    {"MaxLength", &TGridGeneratorSettings::MaxLength, nullptr},
    {"MaxFull", &TGridGeneratorSettings::MaxFull, nullptr},
    {"LargestLetter", &TGridGeneratorSettings::LargestLetter, nullptr},
    {"LargestArea", &TGridGeneratorSettings::LargestArea, nullptr},
    {"Min2x2", nullptr, &TGridGeneratorSettings::Min2x2},
};

QString GenBoolText(bool b)
{
    return b ? QStringLiteral("-1") : QStringLiteral("0");
}

} // namespace

QString TGridGeneratorSettings::ToText() const
{
    QStringList lines;
    lines << QStringLiteral("Symm=%1").arg(Symm) << QStringLiteral("American=") + GenBoolText(American);
    if (!American)
        lines << QStringLiteral("FillBlock=%1").arg(FillBlock);
    for (const TGenSettingField& f : kGenSettingFields)
        lines << QString::fromLatin1(f.Name) + QLatin1Char('=')
                + (f.Number ? QString::number(this->*f.Number) : GenBoolText(this->*f.Flag));
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

// The lines are gathered by name first, so their order does not matter and a repeated name takes
// its last value. Trimming removes the carriage return that ToText writes, and a line without a
// name before the equals sign is dropped.
TGridGeneratorSettings TGridGeneratorSettings::FromText(const QString& text)
{
    TGridGeneratorSettings s;
    std::map<QString, QString> values;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0)
            values[line.left(eq)] = line.mid(eq + 1);
    }
    // A missing entry or text that is not a number leaves ok false, so out keeps the default it
    // came with.
    const auto number = [&](const char* name, int& out) {
        const auto it = values.find(QString::fromLatin1(name));
        bool ok = false;
        const int v = it == values.end() ? 0 : it->second.toInt(&ok);
        if (ok)
            out = v;
    };
    const auto flag = [&](const char* name, bool& out) {
        const auto it = values.find(QString::fromLatin1(name));
        if (it != values.end() && (it->second == QLatin1String("-1") || it->second == QLatin1String("0")))
            out = it->second == QLatin1String("-1");
    };
    number("Symm", s.Symm);
    // Must be read before the base pattern, which counts only when this is false.
    flag("American", s.American);
    if (!s.American)
        number("FillBlock", s.FillBlock);
    if (s.FillBlock < 0 || s.FillBlock > 3)
        s.FillBlock = TGridGeneratorSettings().FillBlock;
    for (const TGenSettingField& f : kGenSettingFields) {
        if (f.Number)
            number(f.Name, s.*f.Number);
        else
            flag(f.Name, s.*f.Flag);
    }
    return s;
}

// The saved style is the reverse of the generator's flag: American set means CrypticQuick clear.
// The 2 × 2 rule is passed on only in the American style, even if it is saved as set.
void ApplyGeneratorSettings(const TGridGeneratorSettings& s, TPatternGenerator& gen)
{
    gen.CrypticQuick = !s.American;
    gen.FillBlockIndex = s.FillBlock;
    gen.LargestBlockSquare = s.LargestBlock;
    gen.MinLen = s.MinLen;
    gen.MaxBlocks = s.MaxBlocks;
    gen.MinBlocks = s.MinBlocks;
    gen.MaxEdgeConsecutive = s.MaxEdge;
    gen.MinLenPercent = s.MinLenPercent;
    gen.AllowCorners = s.Corners;
    gen.MaxLength = s.MaxLength;
    gen.MaxFullLengthWords = s.MaxFull;
    gen.LargestLetterSquare = s.LargestLetter;
    gen.LargestLetterArea = s.LargestArea;
    gen.Min2x2Square = s.American && s.Min2x2;
}

bool LengthFitsSymmetry(int len, TSymmetry sym, int width, int height)
{
    if (width != height || (sym != TSymmetry::DualMirrorSym && sym != TSymmetry::MaxSym))
        return true;
    // A word this long reaches the centre line, so its mirror image must be the word itself, with
    // equal margins on both sides. On side 15, lengths up to 7 fit anywhere, 9 leaves 3 + 3 and
    // fits, and 10 leaves 5, which cannot be halved.
    return len < (width + 1) / 2 || (width - len) % 2 == 0;
}

QString LengthSymmetryText()
{
    return QStringLiteral(
        "La longitud de la palabra no es compatible con el tamaño de la grilla y la simetría seleccionada");
}

std::array<bool, 4> BasePatternsOnLetters(const TGrid& grid)
{
    std::array<bool, 4> marked{};
    for (int y = 1; y <= grid.ymax(); ++y) {
        for (int x = 1; x <= grid.xmax(); ++x) {
            if (!grid.GetSq(x, y)->IsNonBlankLetter())
                continue;
            const bool oddCol = x % 2 == 1, oddRow = y % 2 == 1;
            // Uses the same numbering as the base pattern in Setup: a letter in column 4, row 7
            // lies on an even column and an odd row and marks pattern 2.
            marked[size_t(oddCol ? (oddRow ? 0 : 1) : (oddRow ? 2 : 3))] = true;
        }
    }
    return marked;
}

} // namespace qlx
