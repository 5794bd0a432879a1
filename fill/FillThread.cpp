/*
 * Runs a fill engine on its own thread and lets the main thread steer it. Start launches Run,
 * which calls the engine's Execute, turns an exception into a message or a report, and then marks
 * the thread finished. Commands travel through WantingQuit, while the pause gate holds the engine
 * on a shown fill until a newer generation appears. A separate helper picks clues for the shown
 * words out of sorted lines.
 */
#include "fill/FillThread.h"

#include "platform/CrashReport.h"

#include "base/CodePages.h"
#include "base/Exceptions.h"
#include "base/OSProcs.h"
#include "base/Random.h"
#include "clues/ClueData.h"
#include "grid/Clue.h"
#include "grid/Grid.h"
#include "grid/GridPorts.h"
#include "platform/Synchronize.h"

#include <algorithm>

namespace qlx {

uint64_t TPauseGate::BeginPause()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_paused = true;
    return m_generation;
}

void TPauseGate::WaitResume(uint64_t token)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The generation is compared rather than m_paused: with token 4, a Resume that came before
    // this wait has already made it 5, so the engine goes on at once.
    m_cond.wait(lock, [&] { return m_generation != token; });
    m_paused = false;
}

bool TPauseGate::Paused() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_paused;
}

void TPauseGate::Resume()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_generation;
        m_paused = false;
    }
    m_cond.notify_all();
}

uint64_t TPauseGate::Generation() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_generation;
}

TFillThread::TFillThread(IFillHost* host)
    : Host(host)
{
    SetProgressCode(100);
    // Sorted: a word is found whatever score it carries.
    KillList.Sorted = ChangeList.Sorted = ThemeChangeList.Sorted = true;
}

TFillThread::~TFillThread()
{
    if (m_thread.joinable()) {
        WantingQuit = fcCancel;
        Pause.Resume();
        WaitFor();
    }
    SetProgressCode(101);
}

TFillThread::TReturnMemory::~TReturnMemory()
{
    if (Wanted)
        ReturnFreedMemory();
}

void TFillThread::Start()
{
    m_thread = std::thread([this] { Run(); });
}

void TFillThread::Run()
{
    // A report made while this fill runs, or after it, names its seed.
    SetLastFillSeed(Seed);
    try {
        Execute();
    } catch (const std::exception& e) {
        // The error goes to the window; the engine still ends normally.
        const QString text = ExceptionText(e);
        // The queued call captures the host and the text by value, not this, so it does not depend
        // on the engine object when it runs.
        IFillHost* host = Host;
        if (host)
            Queue([host, text] { host->FillError(text); });
    } catch (...) {
        // Nothing the engine knows: a report the user can send.
        ReportException(std::current_exception());
    }
    // Reached after a caught exception too, or WaitFor would loop for ever. The release pairs with
    // the acquire in Finished: whoever reads true also sees what the engine wrote before.
    m_finished.store(true, std::memory_order_release);
}

void TFillThread::WaitFor()
{
    if (!m_thread.joinable())
        return;
    // A plain join could deadlock: the engine may be blocked in a synchronous call that this
    // thread has to serve before the engine can end.
    while (!Finished())
        CheckSynchronize(20);
    m_thread.join();
    // Calls the engine queued before it ended.
    while (CheckSynchronize(0)) { }
}

void TFillThread::Command(int32_t code)
{
    // The command is stored before the resume, so an engine woken from its pause finds it.
    WantingQuit = code;
    Pause.Resume();
}

void TFillThread::AssignCluesFromList(TGrid& grid, const std::vector<TFillOutcome::Word>& shownSlots,
                                      const QStringList& lines)
{
    const uint32_t codePage = FontCharsetToCodePage(grid.ClueSettings().ClueFont.Charset());
    const int fontIndex = ClueFontIndex(grid);
    const TDefDatClue choice = grid.Host() ? grid.Host()->DefDatClue() : TDefDatClue::DcOldest;
    for (const TFillOutcome::Word& s : shownSlots) {
        const QPoint pos(s.x, s.y);
        TSquare* sq = grid.IsInGrid(pos) ? grid.GetSq(s.x, s.y) : nullptr;
        if (!sq)
            continue;
        // The comma belongs to the prefix, so "SOL" does not match a line that begins with
        // "SOLAR,".
        const QString prefix = grid.GetSolutionWord(pos, s.Across) + u',';
        const auto first
            = std::find_if(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(prefix); });
        if (first == lines.end())
            continue;
        // Extends the run to the last neighbouring line with the same prefix; lines of the word
        // that stood elsewhere in an unsorted list would be missed.
        auto last = first;
        while (last + 1 != lines.end() && (last + 1)->startsWith(prefix))
            ++last;
        const uint32_t run = uint32_t(last - first) + 1;
        const QString& line = choice == TDefDatClue::DcNewest ? *last
            : choice == TDefDatClue::DcRandom                 ? first[GlobalRandom().Below(run)]
                                                              : *first;
        TClueData record;
        record.SetCSVText(line);
        if (FUsedClues)
            FUsedClues->append(line);
        TClue* clue = sq->GetMakeClue(s.Across);
        if (!clue)
            continue;
        // A format already present is kept; an empty one becomes the length of the word in the
        // grid, such as "5".
        if (clue->Format.isEmpty())
            clue->Format = QString::number(grid.GetGridString(pos, s.Across).size());
        record.SetRTFClue(*clue, codePage, grid.ClueSettings().ClueFont.Size(), fontIndex);
        clue->Citation = record.Citation;
    }
}

QString TFillThread::GetPanelStatusText() const
{
    QString s = StatusText;
    return s.replace(QStringLiteral("%u"), QString::number(FillShowingNum.load()));
}

} // namespace qlx
