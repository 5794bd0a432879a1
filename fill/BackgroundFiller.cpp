/*
 * Examines a grid on its own thread and reports faulty words, slots that cannot be filled and
 * letters that are forced. A pass copies the grid on the main thread, checks the complete words,
 * joins the unfinished slots into sections and narrows each section's candidates with a fill
 * engine. It publishes these findings first, then searches the sections not found in the cache in
 * parallel and delivers each result as it comes. WantingQuit is the one command word: it stops a
 * pass, ends the thread or signals the time limit, and the engines watch it too. m_mutex guards
 * the sections, the findings and the replacement of the grid copy.
 */
#include "fill/BackgroundFiller.h"

#include "fill/FillTasks.h"
#include "grid/Grid.h"
#include "grid/GridPorts.h"
#include "platform/Synchronize.h"
#include "wordlists/WideAutoWordList.h"
#include "wordlists/WideStrListLen.h"
#include "wordlists/WordList.h"
#include "wordlists/WordListList.h"

#include <QCryptographicHash>
#include <QSet>

#include <algorithm>
#include <functional>
#include <set>
#include <system_error>
#include <thread>

namespace qlx {

const QString kMsgNotInList = QStringLiteral("Palabra no en la lista");
const QString kMsgDuplicate = QStringLiteral("Palabra duplicada");
const QString kMsgNoMatch = QStringLiteral("No se encontraron coincidencias");
const QString kMsgNoIntersection = QStringLiteral("No hay palabras consistentes con las intersecciones");
const QString kMsgSubString = QStringLiteral("Subcadena duplicada");

// The order matches the indices into the Colors option: 0 repeated words, 1 words not in the
// lists, 2 slots without a fill, 3 repeated runs.
const QStringList& GridInsightColorNames()
{
    static const QStringList names
        = {QStringLiteral("Palabras duplicadas"), QStringLiteral("No está en la lista de ortografía"),
           QStringLiteral("Sin relleno"), QStringLiteral("Subcadena duplicada")};
    return names;
}

int CheckerTimeoutMs(int seconds)
{
    // The seconds are limited before the multiplication, so 0 gives 1000 ms and 5000 gives
    // 3,600,000 ms.
    return std::clamp(seconds, 1, 3600) * 1000;
}

namespace {

bool IsOpen(const QString& t)
{
    return t.isEmpty() || (t.size() == 1 && t[0] == QChar(BlankLetter));
}

} // namespace

// The candidate words of each length, read from the lists once per checker
// and copied for each section engine.
class TCheckerWords {
public:
    explicit TCheckerWords(TFillWordsFn source)
        : m_source(std::move(source))
    {
    }

    // The reference stays good after the lock is released, because a list is made once and not
    // replaced while the store lives.
    const TWideStrListLen& Get(int len)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return GetLocked(len);
    }
    // Gives the caller a list of its own, so engines running at the same time share no word list.
    std::unique_ptr<TWideStrListLen> Copy(int len)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const TWideStrListLen& w = GetLocked(len);
        auto out = std::make_unique<TWideStrListLen>(std::max(1, w.FCount), 500, len, false);
        for (int i = 0; i < w.FCount; ++i)
            out->Add(w.Item(i).Comp, w.Item(i).Form, w.Item(i).Score);
        return out;
    }
    bool Contains(const QString& key)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const int len = int(key.size());
        // The length is tested before it serves as an index; a key outside the range counts as not
        // in the lists.
        if (len < 1 || len > kMaxFillWordLen)
            return false;
        QSet<QString>& keys = m_keys[size_t(len)];
        // The set of keys is made at the first question about a length and reused for later ones.
        if (!m_keysMade[size_t(len)]) {
            const TWideStrListLen& w = GetLocked(len);
            for (int i = 0; i < w.FCount; ++i)
                keys.insert(w.Key(i));
            m_keysMade[size_t(len)] = true;
        }
        return keys.contains(key);
    }

private:
    // The caller must hold m_mutex. Taking it here would block, as Copy and Contains call this
    // with the lock already held and std::mutex is not recursive.
    const TWideStrListLen& GetLocked(int len)
    {
        auto& slot = m_lists[size_t(std::clamp(len, 0, kMaxFillWordLen))];
        if (!slot) {
            slot = m_source(len, m_rng);
            // A source without words for this length leaves an empty list, so callers need no null
            // test and the source is not asked again.
            if (!slot)
                slot = std::make_unique<TWideStrListLen>(1, 500, len, false);
        }
        return *slot;
    }

    TFillWordsFn m_source;
    // The shared lists are built under the lock with the checker's own
    // generator, never the program's.
    TRandom m_rng{kFillSeed};
    // Guards the generator, the lists and the key sets, which several section engines may ask for
    // at once.
    std::mutex m_mutex;
    std::array<std::unique_ptr<TWideStrListLen>, kMaxFillWordLen + 1> m_lists;
    std::array<QSet<QString>, kMaxFillWordLen + 1> m_keys;
    std::array<bool, kMaxFillWordLen + 1> m_keysMade{};
};

namespace {

// The per-slot facts of one pass.
struct TSlotFacts {
    QString Key; // the letters, upper-cased; open squares as '.'
    bool Complete = false;
    // Stays -1 for a complete slot, which has no open square to join it to a section.
    int Section = -1;
    TFail Status = TFail::FUnknown;
    // Empty until MarkSlotsWithoutFit has looked at the slot; too long a slot keeps it empty.
    std::vector<QSet<QChar>> Letters; // letters the candidates allow, per position
};

TCheckerStatus MakeFinding(const TFillGridDef& g, const TFillSlotDef& s, const QString& msg, TColor color)
{
    TCheckerStatus f;
    f.Slot.xx = s.x;
    f.Slot.yy = s.y;
    f.Slot.Horiz = s.Horiz;
    f.Slot.SlotLen = int(s.Cells.size());
    // Cells are numbered by rows from 0, while findings count columns and rows from 1. With W =
    // 15, cell 32 becomes column 3, row 3.
    for (int c : s.Cells)
        f.Slot.GridSquares.push_back(QPoint(c % g.W + 1, c / g.W + 1));
    f.Msg = msg;
    f.Color = color;
    return f;
}

// Runs of n letters that two slots hold: each slot's squares covered by
// such runs, one finding per stretch. Two equal complete words share every
// run; when repeated words are reported already, such a pair alone is not
// reported again.
void ReportRepeatedRuns(const TFillGridDef& g, const std::vector<TSlotFacts>& facts, int n, bool wordsReported,
                        TColor color, TCheckerStatusList& out)
{
    std::map<QString, std::vector<std::pair<size_t, int>>> at; // run -> (slot, position)
    for (size_t i = 0; i < g.Slots.size(); ++i) {
        const std::vector<int>& cells = g.Slots[i].Cells;
        QString letters;
        for (int c : cells) {
            const QString& t = g.Text[size_t(c)];
            // Open squares and squares of several letters end a run.
            letters += t.size() == 1 && t[0] != QChar(BlankLetter) ? t[0].toUpper() : QChar(0);
        }
        // A window slides by one square: CASAS with n = 3 gives CAS, ASA and SAS at positions 0, 1
        // and 2.
        for (int q = 0; q + n <= int(cells.size()); ++q) {
            const QString run = letters.mid(q, n);
            if (!run.contains(QChar(0)))
                at[run].push_back({i, q});
        }
    }
    std::vector<std::vector<bool>> covered(g.Slots.size());
    for (const auto& [run, where] : at) {
        // A set of slots, so a run that occurs twice inside one slot still has one holder and is
        // not reported.
        std::set<size_t> holders;
        std::set<QString> words;
        bool allComplete = true;
        for (const auto& occurrence : where) {
            const size_t i = occurrence.first;
            holders.insert(i);
            words.insert(facts[i].Key);
            allComplete = allComplete && facts[i].Complete;
        }
        if (holders.size() < 2 || (wordsReported && allComplete && words.size() == 1))
            continue;
        for (const auto& [i, q] : where) {
            if (covered[i].empty())
                covered[i].assign(g.Slots[i].Cells.size(), false);
            for (int k = q; k < q + n; ++k)
                covered[i][size_t(k)] = true;
        }
    }
    for (size_t i = 0; i < g.Slots.size(); ++i) {
        const std::vector<bool>& cov = covered[i];
        // Overlapping runs merge here: with n = 4, runs at positions 0 and 1 cover five squares
        // and make one finding.
        for (size_t p = 0; p < cov.size();) {
            if (!cov[p]) {
                ++p;
                continue;
            }
            size_t e = p;
            while (e < cov.size() && cov[e])
                ++e;
            // Copied from the slot to keep its direction; the cells are then cut to the stretch,
            // and the start moves to its first square.
            TFillSlotDef stretch = g.Slots[i];
            stretch.Cells.assign(g.Slots[i].Cells.begin() + long(p), g.Slots[i].Cells.begin() + long(e));
            stretch.x = stretch.Cells.front() % g.W + 1;
            stretch.y = stretch.Cells.front() / g.W + 1;
            out.Items.push_back(MakeFinding(g, stretch, kMsgSubString, color));
            p = e;
        }
    }
}

// The crossing check of one section (the engine's slots): first crossing
// pairs whose letter sets share nothing, then up to 20 sweeps that narrow
// the across slots and the down slots in turn by their crossings. An across
// sweep and the down sweep after it narrow against the same earlier state,
// so when a sweep fails, the slots whose narrowing of the sweep before fed
// the failure are the ones to blame. status (per engine slot) receives
// FNoIntersect for a failing pair, FNoIntersects for a group; true when
// nothing failed, the candidates then narrowed.
bool CrossingCheck(TFillThreadData& d, std::vector<TFail>& status, const std::function<bool()>& stopped)
{
    std::vector<TWordSlot>& S = d.Slots;
    const size_t n = S.size();
    status.assign(n, TFail::FUnknown);
    // Looks from the across slots alone, since each crossing has one across side. It marks both
    // slots of a pair whose letter sets share nothing and, if asked, lists the pair with the
    // across slot first.
    auto pairTest = [&](TFail mark, std::vector<std::pair<size_t, size_t>>* failed) {
        bool ok = true;
        for (size_t a = 0; a < n; ++a) {
            if (!S[a].Horiz)
                continue;
            for (int p = 0; p < S[a].SlotLen; ++p) {
                const TSlotCross& c = S[a].OrigIntersects[size_t(p)];
                if (c.Slot < 0
                    || !(S[a].Words.LetPattern[size_t(p)] & S[size_t(c.Slot)].Words.LetPattern[size_t(c.Pos)]).Empty())
                    continue;
                status[a] = status[size_t(c.Slot)] = mark;
                ok = false;
                if (failed)
                    failed->push_back({a, size_t(c.Slot)});
            }
        }
        return ok;
    };
    auto crosses = [&](size_t a, size_t b) {
        return std::any_of(S[a].OrigIntersects.begin(), S[a].OrigIntersects.end(),
                           [&](const TSlotCross& c) { return c.Slot == int(b); });
    };
    // The candidates are still untouched here, so nothing has to be put back.
    if (!pairTest(TFail::FNoIntersect, nullptr))
        return false;
    // The last four sweeps: the candidates before each, what each changed
    // and where it failed.
    std::array<std::vector<TWordArray>, 4> saved;
    // Both arrays, like saved, are rings indexed by r % 4: the sweep number picks the place, and
    // blame can look back three sweeps.
    std::array<std::vector<char>, 4> changed, failed;
    std::vector<TWordArray> held(n);
    std::vector<char> isHeld(n, 0);
    bool acrossFailed = false, acrossChanged = false;
    for (int r = 0; r < 20 && !stopped(); ++r) {
        // Even sweeps narrow the across slots and odd ones the down slots, so a round ends after
        // an odd sweep.
        const bool across = r % 2 == 0;
        std::vector<TWordArray>& sv = saved[size_t(r % 4)];
        std::vector<char>& ch = changed[size_t(r % 4)];
        std::vector<char>& fl = failed[size_t(r % 4)];
        sv.resize(n);
        for (size_t i = 0; i < n; ++i)
            sv[i] = S[i].Words;
        ch.assign(n, 0);
        fl.assign(n, 0);
        bool anyFail = false, anyChange = false;
        for (size_t i = 0; i < n; ++i) {
            if (S[i].Horiz != across)
                continue;
            const int res = d.NarrowByCrossings(int(i));
            // A result of 0 means the slot did not change, and a negative one that it failed.
            if (res == 0)
                continue;
            ch[i] = 1;
            anyChange = true;
            if (res < 0) {
                fl[i] = 1;
                anyFail = true;
                // In the first two sweeps no earlier narrowing can be blamed, so the failing slot
                // itself is marked.
                if (r < 2)
                    status[i] = TFail::FNoIntersects;
            }
        }
        if (across) {
            // Held back until the down sweep has narrowed against the
            // state before this sweep.
            for (size_t i = 0; i < n; ++i) {
                if (!ch[i])
                    continue;
                // The narrowed candidates wait in held while the slot shows its earlier ones. The
                // down sweep thus sees the state from before the across sweep.
                held[i] = std::move(S[i].Words);
                S[i].Words = sv[i];
                isHeld[i] = 1;
            }
            acrossFailed = anyFail;
            acrossChanged = anyChange;
            continue;
        }
        if (anyFail) {
            // The down slots go back to their candidates from before this sweep; the across
            // results are still in held and are simply not taken over.
            for (size_t i = 0; i < n; ++i) {
                if (ch[i])
                    S[i].Words = sv[i];
            }
        }
        if (anyFail || acrossFailed) {
            if (r >= 3) {
                // Marks the slots that changed in one sweep and cross a slot that failed in the
                // other, and gives them back the candidates they had before they changed.
                auto blame = [&](int changedIn, int failedIn) {
                    const std::vector<char>& c = changed[size_t(changedIn % 4)];
                    const std::vector<char>& f = failed[size_t(failedIn % 4)];
                    for (size_t i = 0; i < n; ++i) {
                        if (!c[i])
                            continue;
                        for (size_t j = 0; j < n; ++j) {
                            if (f[j] && crosses(i, j)) {
                                status[i] = TFail::FNoIntersects;
                                S[i].Words = saved[size_t(changedIn % 4)][i];
                                break;
                            }
                        }
                    }
                };
                // With r = 5, a failure in across sweep 4 is laid to the down slots changed in
                // sweep 3. A failure in down sweep 5 is laid to the across slots changed in sweep
                // 2, because sweep 5 did not see the results of sweep 4.
                blame(r - 2, r - 1);
                blame(r - 3, r);
            }
            return false;
        }
        // Both sweeps passed, so the across results now take effect beside the down results.
        for (size_t i = 0; i < n; ++i) {
            if (isHeld[i]) {
                S[i].Words = std::move(held[i]);
                isHeld[i] = 0;
            }
        }
        // Neither direction changed anything, so further sweeps would give the same state.
        if (!anyChange && !acrossChanged)
            return true;
        // The two sweeps narrowed without seeing each other, so their joint result may leave a
        // crossing with no common letter. The slots of such a pair go back to the candidates from
        // before their own sweep.
        std::vector<std::pair<size_t, size_t>> pairs;
        if (!pairTest(TFail::FNoIntersects, &pairs)) {
            for (const auto& [a, b] : pairs) {
                S[a].Words = saved[size_t((r - 1) % 4)][a];
                S[b].Words = saved[size_t(r % 4)][b];
            }
            return false;
        }
    }
    // Reached after 20 sweeps, or when stopped. After a stop the result says nothing about the
    // section, so the caller has to ask again whether the pass was stopped.
    return true;
}

} // namespace

// ---- cache -------------------------------------------------------------------

bool TSectionCache::Find(const QByteArray& signature, Entry& out) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_entries.find(signature);
    if (it == m_entries.end())
        return false;
    // Copied out under the lock, since a reference into the map would not outlive a Clear or a
    // trim from another thread.
    out = it->second;
    return true;
}

void TSectionCache::Store(const QByteArray& signature, const Entry& e)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries[signature] = e;
}

size_t TSectionCache::Size() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries.size();
}

void TSectionCache::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_entries.clear();
}

bool TSectionCache::TrimIfFull()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Exactly MaxEntries may stay; one more empties the whole cache, as the entries carry no age
    // to choose by.
    if (m_entries.size() <= MaxEntries)
        return false;
    m_entries.clear();
    return true;
}

TSectionCache& SharedSectionCache()
{
    // Shared by the checkers that are given no cache of their own, so verdicts outlive a single
    // checker. The language makes the first initialization safe between threads.
    static TSectionCache cache;
    return cache;
}

// ---- time limit ----------------------------------------------------------------

TTimerThread::TTimerThread(std::atomic<int>& command, int timeoutMs)
    : m_command(command)
{
    m_thread = std::thread([this, timeoutMs] {
        // Either the event is set in time and the thread ends at once, or the limit passes, the
        // command is given and the thread waits for FinishThreadExecution.
        if (!m_tick.WaitFor(timeoutMs)) {
            Tick(m_command);
            m_tick.Wait();
        }
    });
}

TTimerThread::~TTimerThread()
{
    FinishThreadExecution();
}

void TTimerThread::Tick(std::atomic<int>& command)
{
    int idle = 0;
    // The limit is written over 0 alone; a stop or an end already asked for keeps its place.
    command.compare_exchange_strong(idle, TBackgroundFiller::QuitTimeLimit);
}

void TTimerThread::FinishThreadExecution()
{
    // The event must be set before the join, or the thread would go on waiting. A second call, as
    // from the destructor, finds nothing to join.
    m_tick.Set();
    if (m_thread.joinable())
        m_thread.join();
}

// ---- the checker -------------------------------------------------------------

TBackgroundFiller::TBackgroundFiller(TGrid& grid, const TGridInsightOptions& options, TFillWordsFn words,
                                     const QString& listsKey, int minScore, TSectionCache* cache)
    : m_grid(grid)
    , m_opts(options)
    , m_listsKey(listsKey)
    , m_minScore(minScore)
    , m_cache(cache ? cache : &SharedSectionCache())
{
    // SearchSection gives up at this number of fills. Two are enough to see that a fill exists and
    // is not the only one; forced letters need more fills to compare.
    m_maxFillCount = m_opts.Forced ? 20 : 2;
    m_timeoutMs = CheckerTimeoutMs(m_opts.Timeout);
    TakeSubStringOptions(ProSettings().ProFillSettings);
    // Shared between m_store, which answers the spelling check, and the function handed to the
    // engines.
    auto store = std::make_shared<TCheckerWords>(std::move(words));
    m_store = store;
    // The generator passed in is not used; the lists come from the store, which has its own.
    m_words = [store](int len, TRandom&) {
        return store->Copy(len);
    };
    NotRunning = true;
}

TBackgroundFiller::~TBackgroundFiller()
{
    if (m_thread.joinable()) {
        if (!WaitEnd()) {
            // WaitEnd returned false, so an end was asked for earlier and the thread may still be
            // paused or inside a pass. It is woken, and its Synchronize calls are served until it
            // is idle.
            m_resume.Resume();
            while (!m_idle.IsSet())
                CheckSynchronize(10);
        }
        if (m_thread.joinable())
            m_thread.join();
    }
}

void TBackgroundFiller::Start()
{
    // The exchange lets one caller through, so a second Start does not replace a running thread.
    if (m_started.exchange(true))
        return;
    m_thread = std::thread([this] { Run(); });
}

// Runs one pass per turn and then pauses until ResumeEvent. A pass that was stopped without
// WantPause is followed by a new pass at once. Whichever way the loop is left, NotRunning and
// m_idle are set at the end, so that a waiting caller is released.
void TBackgroundFiller::Run()
{
    for (;;) {
        // A new pass; an end asked meanwhile is never overwritten.
        int q = WantingQuit.load();
        // A failed exchange loads the present command into q, so an end that arrives in between is
        // seen by the loop test.
        while (q != QuitEnd && !WantingQuit.compare_exchange_weak(q, 0)) { }
        if (q == QuitEnd)
            break;
        NotRunning = false;
        m_idle.Reset();
        // An exception leaving the thread function would terminate the program.
        try {
            Pass();
        } catch (...) {
            // The grid runs without its checker until it is started again.
            NotRunning = true;
            break;
        }
        ++m_passes;
        // The generation is read before NotRunning turns true. A caller who sees the checker
        // suspended and resumes it does so after this reading, so the pause below can tell that
        // the call has come.
        const uint64_t token = m_resume.Generation();
        NotRunning = true;
        q = WantingQuit.load();
        if (q == QuitEnd)
            break;
        // q is 0 when the pass ran to its end. WaitStop also wants a pause although its stop
        // command is still set, and WantPause tells that case from a plain restart.
        if (q == 0 || WantPause) {
            WantPause = false;
            m_resume.BeginPause();
            m_idle.Set();
            m_resume.WaitResume(token);
            // WaitEnd wakes the thread as well, so the command is looked at again before another
            // pass.
            if (WantingQuit.load() == QuitEnd)
                break;
        }
        // Otherwise a new pass was asked for while this one ran.
    }
    NotRunning = true;
    m_idle.Set();
}

bool TBackgroundFiller::GetEventSuspended() const
{
    return NotRunning.load();
}

void TBackgroundFiller::ResumeEvent()
{
    // Wakes the thread from its pause; Run then starts a whole new pass with the grid as it is by
    // then.
    m_resume.Resume();
}

void TBackgroundFiller::WaitIdle()
{
    // The queued calls are served while waiting, since a pass held in Synchronize would otherwise
    // not come to its end. Before Start there is no thread and nothing to wait for.
    while (m_started && !m_idle.IsSet())
        CheckSynchronize(10);
}

void TBackgroundFiller::WaitStop()
{
    if (NotRunning)
        return;
    // Set before the command: if Run saw the stop without WantPause, it would begin a new pass
    // instead of pausing.
    WantPause = true;
    WantingQuit = QuitStopPass;
    WaitIdle();
}

// Ends the thread for good and returns true, or returns false when an end was asked for before.
// The command comes first, then the wait for the pass to finish, then the wake-up from the pause,
// and the join last.
bool TBackgroundFiller::WaitEnd()
{
    if (WantingQuit.load() == QuitEnd)
        return false;
    WantingQuit = QuitEnd;
    WaitIdle();
    m_resume.Resume();
    if (m_thread.joinable())
        m_thread.join();
    // Calls the thread queued before it ended.
    while (CheckSynchronize(0)) { }
    return true;
}

std::unique_ptr<TCheckerStatusList> TBackgroundFiller::TakeFindings()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The findings are handed over, so a second call gives null until a pass publishes again.
    return std::move(m_findings);
}

std::vector<TGridSection> TBackgroundFiller::Sections() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sections;
}

TFail TBackgroundFiller::GetStatus() const
{
    // Held to the end, since the marking below reads m_sections and m_def together. One bad
    // section makes the verdict FNoFit, even beside unknown ones; with none bad, one unknown
    // section makes it FUnknown.
    std::lock_guard<std::mutex> lock(m_mutex);
    bool anyUnknown = false, anyBad = false;
    for (const TGridSection& s : m_sections) {
        if (s.Status == TFail::FUnknown)
            anyUnknown = true;
        else if (s.Status != TFail::FOK)
            anyBad = true;
    }
    const TFail verdict = m_sections.empty() ? TFail::FUnknown
        : anyBad                             ? TFail::FNoFit
        : anyUnknown                         ? TFail::FUnknown
                                             : TFail::FOK;
    // Each square shows its section's verdict; a square two disagreeing
    // sections share stays unknown.
    if (m_grid.FileState().Destroying || m_def.W != m_grid.xmax() || m_def.H != m_grid.ymax())
        return verdict;
    // The sizes agree from here on, so the cell numbers of m_def can address the squares of the
    // grid.
    const int cells = m_def.W * m_def.H;
    std::vector<TFail> mark(size_t(cells), TFail::FUnknown);
    std::vector<bool> conflict(size_t(cells), false);
    for (const TGridSection& s : m_sections) {
        for (int si : s.Slots) {
            for (int c : m_def.Slots[size_t(si)].Cells) {
                if (mark[size_t(c)] == TFail::FUnknown && !conflict[size_t(c)])
                    mark[size_t(c)] = s.Status;
                else if (mark[size_t(c)] != s.Status) {
                    // The flag keeps a third section from marking the square again, which FUnknown
                    // alone would allow.
                    conflict[size_t(c)] = true;
                    mark[size_t(c)] = TFail::FUnknown;
                }
            }
        }
    }
    for (int c = 0; c < cells; ++c) {
        if (TSquare* sq = m_grid.Square(c))
            sq->SetFillStatus(mark[size_t(c)]);
    }
    return verdict;
}

QByteArray TBackgroundFiller::Signature(const TGridSection& s) const
{
    // Everything the verdict depends on: the section's shape and letters,
    // the complete words of its lengths elsewhere (they are in use), the
    // lists, the minimum score, the substring options and the time limit.
    QString text;
    // Counts the section's slots that start at each square: 0, 1 or 2, written below as a digit
    // for every square of the grid.
    std::vector<int> starts(size_t(m_def.W * m_def.H), 0);
    std::set<int> lengths;
    for (int si : s.Slots) {
        const TFillSlotDef& d = m_def.Slots[size_t(si)];
        ++starts[size_t(d.Cells.front())];
        lengths.insert(int(d.Cells.size()));
    }
    for (int n : starts)
        text += QChar(char16_t(n + 48));
    for (int si : s.Slots) {
        for (int c : m_def.Slots[size_t(si)].Cells) {
            const QString& t = m_def.Text[size_t(c)];
            text += IsOpen(t) ? QString(QChar(7)) : t.toUpper();
        }
    }
    text += u'\n';
    // TakeSectionSubstrings must have filled MappedSubstrings before the signature is made.
    if (m_checkSub)
        text += QString::fromLatin1(s.MappedSubstrings) + u'\n';
    // With the repeated-run check on, a complete word of any length can matter; otherwise the
    // words of the section's own lengths are enough, as those can be in use.
    for (const TFillSlotDef& d : m_def.Slots) {
        if (!m_opts.DuplicateSubStrings && !lengths.count(int(d.Cells.size())))
            continue;
        QString w;
        bool complete = true;
        for (int c : d.Cells) {
            if (IsOpen(m_def.Text[size_t(c)])) {
                complete = false;
                break;
            }
            w += m_def.Text[size_t(c)].toUpper();
        }
        if (complete)
            text += w + u'\n';
    }
    // The fill limit stands for the forced option, since it decides how far the forced letters are
    // compared.
    text += QStringLiteral("lists=%1;min=%2;sub=%3,%4;limit=%5;forced=%6")
                .arg(m_listsKey)
                .arg(m_minScore)
                .arg((m_opts.DuplicateSubStrings ? 1 : 0) + (m_checkSub ? 2 : 0))
                .arg(m_subLength)
                .arg(m_timeoutMs)
                .arg(m_maxFillCount);
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex();
}

std::unique_ptr<TAutoFill> TBackgroundFiller::SectionEngine(const TGridSection& s, bool* ready)
{
    // The engine gets the whole grid. The cursor on the first open square of the section's first
    // slot is what sets one section's engine apart from another's.
    TFillGridDef def = m_def;
    const TFillSlotDef& first = def.Slots[size_t(s.Slots.front())];
    def.CursorAcross = first.Horiz;
    def.CursorCell = first.Cells.front();
    for (int c : first.Cells) {
        if (IsOpen(def.Text[size_t(c)])) {
            def.CursorCell = c;
            break;
        }
    }
    TAutoFillOptions o;
    o.Silent = true;
    o.CPUOption = 1;
    // The engine keeps a pointer to the checker's command word, so it must not outlive the
    // checker.
    o.StopFlag = &WantingQuit;
    o.AllFails = true;
    // The checker keeps to the grid's own substitutions: a square's text of
    // several letters reads as its first letter.
    o.RebusSquares = false;
    o.CheckSubStringDuplicates = m_checkSub;
    o.SubStringLength = m_subLength;
    auto engine = std::make_unique<TAutoFill>(nullptr, std::move(def), m_words, o);
    // The start-up runs here and its outcome is read from NothingToDo; an engine that is not ready
    // serves only to tell why.
    engine->StartFilling();
    *ready = engine->NothingToDo == TFail::FOK;
    return engine;
}

void TBackgroundFiller::TakeSubStringOptions(const TProFillSettings& pro)
{
    // Following the puzzle's settings, the fill's own substring choice
    // holds; fixed settings bring their own.
    if (m_opts.GridSettings) {
        m_checkSub = (pro.FillFromOpts & qlx::CheckSubStringDuplicates) != 0;
        m_subLength = pro.SubStringLength;
    } else {
        m_checkSub = m_opts.DuplicateSubStrings;
        m_subLength = m_opts.SubStringLength;
    }
}

namespace {

// The grid slot that an engine slot stands for; -1 when none does.
int GridSlotOf(const TFillGridDef& g, const TWordSlot& ws)
{
    // Engine slots have their own numbering, so a slot is recognized by its start square and
    // direction.
    for (size_t i = 0; i < g.Slots.size(); ++i) {
        if (g.Slots[i].x == ws.xx && g.Slots[i].y == ws.yy && g.Slots[i].Horiz == ws.Horiz)
            return int(i);
    }
    return -1;
}

// Each slot's letters (open squares as '.') and whether it is complete.
std::vector<TSlotFacts> SlotFacts(const TFillGridDef& g)
{
    std::vector<TSlotFacts> facts(g.Slots.size());
    for (size_t i = 0; i < g.Slots.size(); ++i) {
        TSlotFacts& f = facts[i];
        f.Complete = true;
        for (int c : g.Slots[i].Cells) {
            const QString& t = g.Text[size_t(c)];
            if (IsOpen(t)) {
                f.Complete = false;
                f.Key += u'.';
            } else {
                // A square of several letters adds all of them, so Key can be longer than the slot
                // has squares; Contains looks it up by the key's own length.
                f.Key += t.toUpper();
            }
        }
    }
    return facts;
}

} // namespace

// What one pass knows of the grid while it examines it.
struct TBackgroundFiller::TPass {
    explicit TPass(const TFillGridDef& grid)
        : Grid(grid)
    {
    }

    // Refers to m_def, which stays as it is until the next TakeGridState.
    const TFillGridDef& Grid;
    std::vector<TSlotFacts> Facts;
    // The grid slots through each square.
    std::vector<std::vector<int>> ByCell;
    // PublishFindings moves these into m_sections; after that the search works on m_sections.
    std::vector<TGridSection> Sections;
    // Per section: its engine, while the section is still open after the
    // engine's start-up.
    std::vector<std::unique_ptr<TAutoFill>> Engines;
    // The letter each square is forced to (0 none), per grid index.
    std::vector<char16_t> Forced;
    // Without it an empty forced grid would be published.
    bool AnyForced = false;
    std::unique_ptr<TCheckerStatusList> Findings = std::make_unique<TCheckerStatusList>();
};

bool TBackgroundFiller::PassStopped() const
{
    // The time limit counts as a stop here too, which is why FullFillTest takes it back at its
    // end.
    return WantingQuit.load() != 0;
}

bool TBackgroundFiller::TakeGridState()
{
    TFillGridDef def;
    bool gone = false;
    TGridInsightOptions opts = m_opts;
    TProFillSettings pro;
    // The grid belongs to the main thread, so it is read there into locals that the lambda holds
    // by reference.
    Synchronize([&] {
        gone = m_grid.FileState().Destroying;
        if (gone)
            return;
        def = TFillGridDef::FromGrid(m_grid);
        pro = ProSettings().ProFillSettings;
        // The checks and the time limit as they stand now; the lists and
        // the minimum score stay those the checker was made with.
        if (m_grid.Host()) {
            const TGridInsightOptions now = m_grid.Host()->GridInsightOptions();
            // The options now in force are taken whole, and then the three that go with the
            // checker's lists are put back.
            opts = now;
            opts.GridSettings = m_opts.GridSettings;
            opts.WordList = m_opts.WordList;
            opts.MinScore = m_opts.MinScore;
        }
    });
    if (gone)
        return false;
    m_opts = opts;
    m_maxFillCount = m_opts.Forced ? 20 : 2;
    m_timeoutMs = CheckerTimeoutMs(m_opts.Timeout);
    TakeSubStringOptions(pro);
    {
        // The main thread reads the grid's shape with the sections.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_def = std::move(def);
        m_sections.clear(); // they belong to the grid as it was
    }
    return true;
}

void TBackgroundFiller::ReportWordFindings(TPass& pass) const
{
    const TFillGridDef& g = pass.Grid;
    const std::vector<TSlotFacts>& facts = pass.Facts;
    TCheckerStatusList& findings = *pass.Findings;
    // Words not in the lists.
    if (m_opts.Spelling && !PassStopped()) {
        for (size_t i = 0; i < g.Slots.size(); ++i) {
            // A key longer than kMaxFillWordLen is passed over, as Contains would answer false for
            // it whatever the word.
            if (facts[i].Complete && facts[i].Key.size() <= kMaxFillWordLen && !m_store->Contains(facts[i].Key)) {
                TCheckerStatus f = MakeFinding(g, g.Slots[i], kMsgNotInList, m_opts.Colors[1]);
                findings.Items.push_back(std::move(f));
            }
        }
    }
    // Repeated complete words: every word of each group.
    if (m_opts.DuplicateWords && !PassStopped()) {
        // Keyed by the letters, so three slots with the same word give three findings, not one per
        // pair.
        std::map<QString, std::vector<size_t>> byWord;
        for (size_t i = 0; i < g.Slots.size(); ++i) {
            if (facts[i].Complete)
                byWord[facts[i].Key].push_back(i);
        }
        for (const auto& [word, where] : byWord) {
            if (where.size() < 2)
                continue;
            for (size_t i : where)
                findings.Items.push_back(MakeFinding(g, g.Slots[i], kMsgDuplicate, m_opts.Colors[0]));
        }
    }
    if (m_opts.DuplicateSubStrings && !PassStopped())
        ReportRepeatedRuns(g, facts, SubStringRunLength(m_subLength), m_opts.DuplicateWords, m_opts.Colors[3],
                           findings);
}

void TBackgroundFiller::FindSections(TPass& pass) const
{
    const TFillGridDef& g = pass.Grid;
    std::vector<TSlotFacts>& facts = pass.Facts;
    std::vector<std::vector<int>>& byCell = pass.ByCell;
    std::vector<TGridSection>& sections = pass.Sections;
    // The slots through each square, lettered or open; MarkDisjointCrossings uses the table again.
    byCell.assign(size_t(g.W * g.H), {});
    for (size_t i = 0; i < g.Slots.size(); ++i) {
        for (int c : g.Slots[i].Cells)
            byCell[size_t(c)].push_back(int(i));
    }
    for (size_t i = 0; i < g.Slots.size(); ++i) {
        // Starts a section at an unfinished slot that no earlier section has reached.
        if (facts[i].Complete || facts[i].Section >= 0)
            continue;
        TGridSection s;
        const int id = int(sections.size());
        facts[i].Section = id;
        s.Slots.push_back(int(i));
        std::set<int> open;
        // s.Slots grows while it is walked, so the loop goes by index and reads the size anew. If
        // slot 0 shares an open square with slot 5, and 5 with 7, the section becomes 0, 5, 7.
        // Slots that meet in a lettered square are not joined by it.
        for (size_t k = 0; k < s.Slots.size(); ++k) {
            for (int c : g.Slots[size_t(s.Slots[k])].Cells) {
                if (!IsOpen(g.Text[size_t(c)]))
                    continue;
                open.insert(c);
                // A slot is marked as it is added, so it is not added twice when it shares several
                // open squares with the section.
                for (int other : byCell[size_t(c)]) {
                    if (facts[size_t(other)].Section < 0) {
                        facts[size_t(other)].Section = id;
                        s.Slots.push_back(other);
                    }
                }
            }
        }
        s.OpenCells.assign(open.begin(), open.end());
        sections.push_back(std::move(s));
    }
}

void TBackgroundFiller::MarkSlotsWithoutFit(TPass& pass) const
{
    const TFillGridDef& g = pass.Grid;
    std::vector<TSlotFacts>& facts = pass.Facts;
    std::vector<TGridSection>& sections = pass.Sections;
    for (size_t i = 0; i < g.Slots.size() && !PassStopped(); ++i) {
        TSlotFacts& f = facts[i];
        if (f.Section < 0)
            continue;
        const int len = int(g.Slots[i].Cells.size());
        // Such a slot has no word list; its section gets the same mark and no engine is started
        // for it.
        if (len > kMaxFillWordLen) {
            f.Status = TFail::FLongWords;
            sections[size_t(f.Section)].Status = TFail::FLongWords;
            continue;
        }
        const TWideStrListLen& w = m_store->Get(len);
        f.Letters.assign(size_t(len), {});
        int fits = 0;
        for (int k = 0; k < w.FCount; ++k) {
            const char16_t* key = w.Item(k).Comp;
            bool ok = true;
            // An open square accepts whatever the word has there. The key C.SA fits CASA and COSA,
            // so its second position then allows A and O.
            for (int p = 0; p < len && ok; ++p)
                ok = f.Key[p] == u'.' || f.Key[p] == QChar(key[p]);
            if (!ok)
                continue;
            ++fits;
            for (int p = 0; p < len; ++p)
                f.Letters[size_t(p)].insert(QChar(key[p]));
        }
        // One slot without a word decides the whole section, so it is not searched.
        if (fits == 0) {
            f.Status = TFail::FNoFit;
            sections[size_t(f.Section)].Status = TFail::FNoFit;
        }
    }
}

void TBackgroundFiller::MarkDisjointCrossings(TPass& pass) const
{
    const TFillGridDef& g = pass.Grid;
    const std::vector<std::vector<int>>& byCell = pass.ByCell;
    for (size_t c = 0; c < byCell.size() && !PassStopped(); ++c) {
        // Only an open square with a slot in both directions can have letter sets that disagree.
        if (byCell[c].size() != 2 || !IsOpen(g.Text[c]))
            continue;
        const int a = byCell[c][0], b = byCell[c][1];
        TSlotFacts& fa = pass.Facts[size_t(a)];
        TSlotFacts& fb = pass.Facts[size_t(b)];
        // Empty letter sets mean the slot was not examined, and a slot without a fit has been
        // marked already with the stronger reason.
        if (fa.Section < 0 || fa.Letters.empty() || fb.Letters.empty() || fa.Status == TFail::FNoFit
            || fb.Status == TFail::FNoFit)
            continue;
        const auto& cellsA = g.Slots[size_t(a)].Cells;
        const auto& cellsB = g.Slots[size_t(b)].Cells;
        const size_t pa = size_t(std::find(cellsA.begin(), cellsA.end(), int(c)) - cellsA.begin());
        const size_t pb = size_t(std::find(cellsB.begin(), cellsB.end(), int(c)) - cellsB.begin());
        if (!fa.Letters[pa].intersects(fb.Letters[pb])) {
            fa.Status = fb.Status = TFail::FNoIntersect;
            // Two slots that share an open square belong to the same section, so marking one
            // section covers both.
            pass.Sections[size_t(fa.Section)].Status = TFail::FNoIntersect;
        }
    }
}

void TBackgroundFiller::StartSectionEngines(TPass& pass)
{
    pass.Engines.resize(pass.Sections.size());
    pass.Forced.assign(size_t(pass.Grid.W * pass.Grid.H), 0);
    // When none of these checks is wanted, no engine is made and no section remains to be
    // searched.
    const bool deeper = m_opts.Forced || m_opts.FullFill || m_opts.NoIntersect || m_opts.NoIntersects;
    for (size_t si = 0; si < pass.Sections.size() && deeper && !PassStopped(); ++si) {
        TGridSection& s = pass.Sections[si];
        if (s.Status != TFail::FUnknown)
            continue;
        bool ready = false;
        pass.Engines[si] = SectionEngine(s, &ready);
        TAutoFill& e = *pass.Engines[si];
        if (!ready) {
            RecordStartFailure(pass, s, e);
            pass.Engines[si].reset();
            continue;
        }
        // Done before LookUpCachedSections makes the signature, which takes in the mapped runs.
        if (m_checkSub)
            TakeSectionSubstrings(s, e);
        ApplyCrossingCheck(pass, s, e);
        // A section whose crossings cannot agree has no fill to force a
        // letter.
        if (m_opts.Forced && s.Status == TFail::FUnknown)
            CollectForcedLetters(pass, e);
    }
}

// Turns the reason for a failed start into a verdict. Too few distinct words means no full fill; a
// slot the engine names is marked in the grid along with its section. For the rest, a section
// without gaps is fine and anything else counts as no fit.
void TBackgroundFiller::RecordStartFailure(TPass& pass, TGridSection& s, const TAutoFill& e) const
{
    if (e.NothingToDo == TFail::FNoFitWithoutRepeats) {
        s.Status = TFail::FNoFullFill;
    } else if (e.FailedSlot >= 0 && e.FData) {
        const int i = GridSlotOf(pass.Grid, e.FData->Slots[size_t(e.FailedSlot)]);
        if (i >= 0)
            pass.Facts[size_t(i)].Status = e.FailedOnCrossings ? TFail::FNoIntersects : TFail::FNoFit;
        s.Status = e.FailedOnCrossings ? TFail::FNoIntersects : TFail::FNoFit;
    } else {
        s.Status = e.NothingToDo == TFail::FNoGaps ? TFail::FOK : TFail::FNoFit;
    }
}

void TBackgroundFiller::TakeSectionSubstrings(TGridSection& s, TAutoFill& e) const
{
    QStringList partial;
    // The strings are indexed by grid slot, and they must be read before ClearStartSubstrings
    // empties them below.
    for (int gi : s.Slots) {
        if (gi < e.GridStartSubstrings.size())
            partial << e.GridStartSubstrings[gi];
    }
    s.MappedSubstrings = e.MapSubstrings(partial);
    // Without the repeated-substring check the grid's own runs do
    // not bind the section's fills; repeats within them still do.
    if (!m_opts.DuplicateSubStrings)
        e.ClearStartSubstrings();
}

void TBackgroundFiller::ApplyCrossingCheck(TPass& pass, TGridSection& s, TAutoFill& e) const
{
    // The crossing check: its marks go to the grid's slots.
    std::vector<TFail> crossing;
    // The check works on the engine's own candidates, so what it narrows is what the later search
    // starts from.
    if (!CrossingCheck(*e.FData, crossing, [this] { return PassStopped(); })) {
        for (size_t k = 0; k < crossing.size(); ++k) {
            if (crossing[k] == TFail::FUnknown)
                continue;
            const int i = GridSlotOf(pass.Grid, e.FData->Slots[k]);
            if (i >= 0) {
                pass.Facts[size_t(i)].Status = crossing[k];
                // The first slot marked gives the section its verdict.
                if (s.Status == TFail::FUnknown)
                    s.Status = crossing[k];
            }
        }
        // A late failure can leave no slot marked, yet the section still has no fill.
        if (s.Status == TFail::FUnknown)
            s.Status = TFail::FNoIntersects;
    } else if (!PassStopped()) {
        // The most constrained slot of the narrowed section goes first.
        std::vector<int>& order = e.FData->FindOrder;
        auto best = std::min_element(order.begin(), order.end(), [&](int a, int b) {
            return e.FData->Slots[size_t(a)].Words.NumFound < e.FData->Slots[size_t(b)].Words.NumFound;
        });
        // Moves the best slot to the front and keeps the order of the others: 4, 2, 7 with 7 as
        // the best becomes 7, 4, 2.
        std::rotate(order.begin(), best, best + 1);
    }
}

void TBackgroundFiller::CollectForcedLetters(TPass& pass, const TAutoFill& e) const
{
    for (const TWordSlot& ws : e.FData->Slots) {
        for (int p = 0; p < ws.SlotLen; ++p) {
            const int c = ws.Cells[size_t(p)];
            // A square is forced when it is still open and the candidates of one of its slots
            // agree on a single letter there. This relies on the narrowing done just before.
            if (e.FData->CurrentGrid[size_t(c)] != kOpenCode || ws.Words.LetPattern[size_t(p)].Count() != 1)
                continue;
            // The set holds one code, so the first hit is the letter; 0 is not a letter code and
            // is left out.
            for (int code = 1; code < 128; ++code) {
                if (ws.Words.LetPattern[size_t(p)].Has(code)) {
                    pass.Forced[size_t(c)] = e.Alph.Char(uint8_t(code));
                    pass.AnyForced = true;
                    break;
                }
            }
        }
    }
}

void TBackgroundFiller::ReportUnfitSlots(TPass& pass) const
{
    const TFillGridDef& g = pass.Grid;
    for (size_t i = 0; i < g.Slots.size(); ++i) {
        // Other marks, such as that for slots too long for the lists, give no finding. Each of the
        // three reasons has its own option.
        const TFail st = pass.Facts[i].Status;
        const bool report = (st == TFail::FNoFit && m_opts.NoFit) || (st == TFail::FNoIntersect && m_opts.NoIntersect)
            || (st == TFail::FNoIntersects && m_opts.NoIntersects);
        if (report)
            pass.Findings->Items.push_back(
                MakeFinding(g, g.Slots[i], st == TFail::FNoFit ? kMsgNoMatch : kMsgNoIntersection, m_opts.Colors[2]));
    }
}

// Fills in the known verdicts and returns the indices of the sections still to be searched. It
// must run after the crossing check, which may already have decided a section.
std::vector<int> TBackgroundFiller::LookUpCachedSections(TPass& pass) const
{
    std::vector<int> todo;
    for (size_t si = 0; si < pass.Sections.size(); ++si) {
        TGridSection& s = pass.Sections[si];
        if (s.Status != TFail::FUnknown || !pass.Engines[si])
            continue;
        s.Signature = Signature(s);
        TSectionCache::Entry e;
        if (m_cache->Find(s.Signature, e)) {
            // The forced letters can be wanted without the verdict, so the two are taken over
            // separately.
            if (m_opts.FullFill)
                s.Status = e.Status;
            if (m_opts.Forced && !e.Forced.empty()) {
                for (size_t c = 0; c < e.Forced.size() && c < pass.Forced.size(); ++c) {
                    if (e.Forced[c]) {
                        pass.Forced[c] = e.Forced[c];
                        pass.AnyForced = true;
                    }
                }
            }
            s.Forced = e.Forced;
            s.Finished = true;
            s.Cached = true;
            // A known section needs no search, so its engine and word lists are released now.
            pass.Engines[si].reset();
        } else {
            todo.push_back(int(si));
        }
    }
    return todo;
}

void TBackgroundFiller::PublishFindings(TPass& pass)
{
    const TFillGridDef& g = pass.Grid;
    std::unique_ptr<TCheckerStatusList>& findings = pass.Findings;
    if (pass.AnyForced) {
        findings->Forced.assign(size_t(g.W), std::vector<char16_t>(size_t(g.H), 0));
        // Turns the row-by-row numbering into columns of rows: with W = 15, cell 32 goes to
        // Forced[2][2].
        for (int c = 0; c < g.W * g.H; ++c)
            findings->Forced[size_t(c % g.W)][size_t(c / g.W)] = pass.Forced[size_t(c)];
    }
    // Longer stretches come first; among equal lengths the order in which the checks added them
    // stays.
    std::stable_sort(findings->Items.begin(), findings->Items.end(),
                     [](const TCheckerStatus& a, const TCheckerStatus& b) { return a.Slot.SlotLen > b.Slot.SlotLen; });
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sections = std::move(pass.Sections);
        m_findings = std::move(findings);
        m_forced = pass.Forced;
    }
    // The lock is released by now. The main thread may call TakeFindings, Sections or GetStatus
    // from here, which take it, while this thread waits.
    Synchronize([this] {
        if (!m_grid.FileState().Destroying)
            m_grid.BackgroundFillerUpdate();
    });
}

void TBackgroundFiller::SearchOpenSections(TPass& pass, const std::vector<int>& todo)
{
    std::vector<std::unique_ptr<TAutoFill>> run;
    for (int si : todo)
        run.push_back(std::move(pass.Engines[size_t(si)]));
    pass.Engines.clear();
    m_pending = std::move(run);
    FullFillTest(todo);
    m_pending.clear();
}

void TBackgroundFiller::Pass()
{
    if (!TakeGridState())
        return;
    // Made after TakeGridState, since it refers to the grid copy taken there.
    TPass pass(m_def);
    // Slot facts and complete words.
    pass.Facts = SlotFacts(pass.Grid);
    ReportWordFindings(pass);
    // Sections: the slots joined through open squares.
    FindSections(pass);
    // Slots without a fit, and the letters each slot's candidates allow;
    // crossing pairs whose letter sets have nothing in common.
    MarkSlotsWithoutFit(pass);
    MarkDisjointCrossings(pass);
    // Sections still open: the engine's start-up (candidates narrowed by
    // their crossings, enough distinct words) and the letters it forces.
    StartSectionEngines(pass);
    // The slots that have no fit or whose crossings cannot agree.
    ReportUnfitSlots(pass);
    // Known sections come from the cache; the others are to do.
    const std::vector<int> todo = LookUpCachedSections(pass);
    PublishFindings(pass);
    // An overfull cache is emptied after this pass has looked its sections up.
    m_cache->TrimIfFull();

    if (!PassStopped() && !todo.empty() && m_opts.FullFill)
        SearchOpenSections(pass, todo);
}

void TBackgroundFiller::FullFillTest(std::vector<int> todo)
{
    // One limit for all the sections together, not one for each.
    TTimerThread timer(WantingQuit, m_timeoutMs);
    // hardware_concurrency may return 0 when the number is not known, so at least one worker is
    // asked for.
    RunTasks(todo.size(), std::max(1u, std::thread::hardware_concurrency()), [this, &todo](size_t k) {
        try {
            SearchSection(*m_pending[k], todo[k]);
        } catch (...) {
            // A section that cannot be searched stays unknown.
        }
    });
    // The timer must be finished before the command is cleared, or it could still set the limit
    // afterwards and spoil the next pass.
    timer.FinishThreadExecution();
    int limit = QuitTimeLimit;
    // Takes back the time limit alone; a stop or an end stays for Run to see.
    WantingQuit.compare_exchange_strong(limit, 0);
}

void TBackgroundFiller::SearchSection(TAutoFill& engine, int index)
{
    // Sections whose turn comes after a stop or the limit stay unknown and are not cached.
    if (WantingQuit.load() != 0)
        return;
    ++m_searched;
    bool handlerStopped = false;
    // Copied once under the lock, so the handler can walk the open squares without touching the
    // shared list.
    const std::vector<int> open = [&] {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_sections[size_t(index)].OpenCells;
    }();
    // Called for a fill the engine has found; returning true asks it to stop. The first fill makes
    // the section FOK and gives its letters as forced, and each later one clears the squares where
    // it differs. CASA followed by COSA leaves C, S and A and clears the second square.
    engine.SetFillHandler([this, index, &open, &handlerStopped](const TAutoFill& e, const TFillThreadData& d) {
        std::lock_guard<std::mutex> lock(m_mutex);
        TGridSection& s = m_sections[size_t(index)];
        ++s.FillCount;
        if (s.Status == TFail::FUnknown) {
            s.Status = TFail::FOK;
            s.Forced.assign(size_t(m_def.W * m_def.H), 0);
            for (int c : open)
                s.Forced[size_t(c)] = e.Alph.Char(d.CurrentGrid[size_t(c)]);
            return false;
        }
        // Too many fills were found to compare them all, so the letters left are not proven and
        // are dropped.
        if (s.FillCount >= m_maxFillCount) {
            s.Forced.clear();
            handlerStopped = true;
            return true;
        }
        s.Status = TFail::FFullNotUnique;
        for (int c : open) {
            if (!s.Forced.empty() && s.Forced[size_t(c)] != e.Alph.Char(d.CurrentGrid[size_t(c)]))
                s.Forced[size_t(c)] = 0;
        }
        return false;
    });
    // Too few distinct words for the section's slots: no fill without a
    // repeat, whatever the search would try.
    const bool distinct = engine.CheckDistinctWords();
    if (distinct)
        engine.RunSearch();
    const int cmd = WantingQuit.load();
    if (cmd == QuitStopPass || cmd == QuitEnd)
        return; // the pass stops: nothing is known
    const bool timeLimit = cmd == QuitTimeLimit;
    TSectionCache::Entry entry;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        TGridSection& s = m_sections[size_t(index)];
        // A verdict is final only if the search ran to its end. Without a fill, an ended search
        // means FNoFullFill, while a search cut by the limit stays unknown. Letters are kept as
        // forced only when neither the limit nor the handler cut the comparison short.
        if (!distinct) {
            s.Status = TFail::FNoFullFill;
            s.Forced.clear();
        } else if (timeLimit && s.Status == TFail::FUnknown) {
            // Nothing found in the time: still unknown.
        } else if (s.Status == TFail::FFullNotUnique) {
            // FFullNotUnique is a working state while fills are compared; outside, the section
            // simply has a fill.
            s.Status = TFail::FOK;
            if (timeLimit)
                s.Forced.clear();
        } else if (s.Status == TFail::FOK && !timeLimit && !handlerStopped) {
            // A unique fill: every open letter is forced.
        } else if (s.Status == TFail::FUnknown) {
            s.Status = TFail::FNoFullFill;
        } else {
            // One fill is known, but the search did not rule out others, so its letters are not
            // forced.
            s.Forced.clear();
        }
        if (std::all_of(s.Forced.begin(), s.Forced.end(), [](char16_t c) { return c == 0; }))
            s.Forced.clear();
        s.Finished = true;
        // An unknown result after the limit is stored as well. The limit is part of the signature,
        // so a different limit leads to a new search.
        entry.Status = s.Status;
        entry.Forced = s.Forced;
    }
    const QByteArray signature = [&] {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_sections[size_t(index)].Signature;
    }();
    Synchronize([this, signature, entry] {
        // Stored before the test below, so the work is kept even when the grid has gone or has
        // another checker by now.
        m_cache->Store(signature, entry);
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            // Sections with the same signature share the entry, so all of them count as cached.
            for (TGridSection& s : m_sections) {
                if (s.Signature == signature)
                    s.Cached = true;
            }
        }
        if (m_grid.FileState().Destroying || m_grid.BackgroundFiller() != this)
            return;
        if (m_opts.Forced && !entry.Forced.empty()) {
            TCheckerStatusList* status = m_grid.GridSlotStatus();
            if (status) {
                const int w = m_def.W, h = m_def.H;
                if (status->Forced.empty())
                    status->Forced.assign(size_t(w), std::vector<char16_t>(size_t(h), 0));
                bool changed = false;
                for (int c = 0; c < w * h && c < int(entry.Forced.size()); ++c) {
                    const char16_t l = entry.Forced[size_t(c)];
                    // Squares without a forced letter are skipped, so letters from other sections
                    // stay. The grid's status may have other dimensions than this copy, hence the
                    // range tests before the access.
                    if (!l || size_t(c % w) >= status->Forced.size() || size_t(c / w) >= status->Forced[0].size())
                        continue;
                    char16_t& cell = status->Forced[size_t(c % w)][size_t(c / w)];
                    if (cell != l) {
                        cell = l;
                        changed = true;
                    }
                }
                // The grid is told about forced letters only when one of them really changed.
                if (changed)
                    m_grid.SetGridStatusForced();
            }
        }
        m_grid.BackgroundFillResultUpdate();
    });
}

namespace {

// The theme the puzzle's fill settings name, when they ask for theme words:
// a list of the theme-list folder (its words as text) or a word list.
struct TCheckerTheme {
    // Either List or Words is filled, according to the kind of theme; with no theme both stay
    // empty, and so does Key.
    TWordList* List = nullptr;
    QStringList Words;
    QString Key; // joins the lists' key in the section signatures
};

TCheckerTheme FindTheme(const TGrid& grid)
{
    TCheckerTheme t;
    IGridHost* host = grid.Host();
    const TAutoFillRec& fs = grid.Fill().FillSettings;
    // Without a host, or when the puzzle does not ask for theme words, the empty theme is
    // returned.
    if (!host || fs.OptType != TAutoFillRec::OpThemeWords || fs.ThemeList.isEmpty())
        return t;
    if (fs.FillOpt & TAutoFillRec::FillOptThemeListFile) {
        const QStringList names = host->ThemeListNames();
        for (int i = 0; i < names.size(); ++i) {
            // Names are compared without regard to case, and the search ends at the first match
            // even if its file gave no words.
            if (names[i].compare(fs.ThemeList, Qt::CaseInsensitive) != 0)
                continue;
            try {
                QString file;
                if (auto words = grid.LoadFillThemeWords(i, file)) {
                    t.Words = *words;
                    t.Key = QStringLiteral("themefile:") + file;
                }
            } catch (const std::exception&) {
                // A theme file that cannot be read: checked without it.
            }
            break;
        }
    } else if (TWordList* l = host->WordListNamed(fs.ThemeList)) {
        t.List = l;
        t.Key = QStringLiteral("theme:") + l->FileName;
    }
    return t;
}

} // namespace

TBackgroundFillerFactory MakeBackgroundFillerFactory()
{
    return
        [](TGrid& grid, int minScore, const std::vector<TWordList*>& lists) -> std::unique_ptr<TBackgroundFillerPort> {
            // A grid without a host is checked with the default options.
            const TGridInsightOptions opts = grid.Host() ? grid.Host()->GridInsightOptions() : TGridInsightOptions{};
            TWordListList l;
            QStringList names;
            for (TWordList* w : lists) {
                if (!w)
                    continue;
                l.push_back(w);
                // The file names become the lists' part of the section signatures, so a checker
                // with other lists does not take over these verdicts.
                names << w->FileName;
            }
            // Following the puzzle's fill settings, its theme words count as
            // words of the lists, as they do in its fills.
            TCheckerTheme theme;
            if (opts.GridSettings)
                theme = FindTheme(grid);
            // A theme list that is already among the lists is dropped together with its key, or
            // its words would be taken twice.
            if (theme.List && std::find(lists.begin(), lists.end(), theme.List) != lists.end())
                theme = {};
            TFillWordsFn words = ListFillWords(l, minScore, theme.List);
            if (!theme.Words.isEmpty()) {
                // Wraps the list source: for each length the theme words of that length are merged
                // in with score 101, the lowest of the theme band. The words are captured by
                // value, as the function outlives this call.
                words = [base = std::move(words), themeWords = theme.Words](int len, TRandom& rng) {
                    std::unique_ptr<TWideStrListLen> w = base(len, rng);
                    if (!w)
                        w = std::make_unique<TWideStrListLen>(1, 500, len, false);
                    auto t = TWideAutoWordList::CreateFromList(len, themeWords, false, false, eqCase, false);
                    if (t && t->SList)
                        w->MergeList(t->SList.get(), 101);
                    return w;
                };
            }
            // The theme changes which words are allowed, so it has to be part of the key too.
            if (!theme.Key.isEmpty())
                names << theme.Key;
            auto c = std::make_unique<TBackgroundFiller>(grid, opts, std::move(words), names.join(u'|'), minScore);
            c->TheLists = lists;
            c->ThemeList = theme.List;
            return c;
        };
}

} // namespace qlx
