/*
 * Runs one word-list change at a time on the global thread pool while the calling thread polls for
 * its end, pumps window events and passes a cancel on. The task and the waiting thread share one
 * state block with the finish event, the cancel flag and the task's exception. A process-wide flag
 * refuses a second update until the first has left. Pasted text is parsed into scored words
 * separately, without that state.
 */
#include "wordlists/ListUpdate.h"

#include "base/CodePages.h"
#include "base/Exceptions.h"
#include "base/LetterMaps.h"
#include "platform/Event.h"
#include "wordlists/WordList.h"
#include "wordlists/WordListLetterMaps.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSet>
#include <QThreadPool>

#include <algorithm>
#include <exception>
#include <memory>

namespace qlx {

namespace {

std::atomic<bool> g_running{false};

// Owned jointly by the worker and the waiting thread, so the block outlives whichever of them lets
// go first.
struct TTaskState {
    Event Done;
    std::atomic<bool> Cancelled{false};
    // Written before Done is set and read only after the wait, so the event orders the two
    // accesses.
    std::exception_ptr Error;
};

} // namespace

bool ListUpdateRunning()
{
    return g_running.load();
}

void RunListUpdate(const std::function<void(const std::atomic<bool>& cancelled)>& proc,
                   const std::vector<TWordList*>& lists, IListUpdateUi& ui, TListUpdateClock clock)
{
    bool expected = false;
    if (!g_running.compare_exchange_strong(expected, true))
        throw SimpleMessageException(QStringLiteral("Ya se están actualizando listas de palabras."));
    // Declared only after the flag is won: a refused call must not clear the flag of the update
    // that is running.
    struct Running {
        ~Running() { g_running = false; }
    } running;
    if (!clock) {
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        clock = [timer] {
            return timer->elapsed();
        };
    }
    const int64_t start = clock();
    // Cleared before the task starts, since a later clear could wipe out a cancel meant for this
    // run.
    for (TWordList* l : lists)
        l->ClearCancel();
    ui.Begin();
    auto state = std::make_shared<TTaskState>();
    QThreadPool::globalInstance()->start([state, proc] {
        try {
            proc(state->Cancelled);
        } catch (...) {
            state->Error = std::current_exception();
        }
        state->Done.Set();
    });
    bool shown = false;
    try {
        // The task runs to its end: a cancel only makes it stop sooner.
        while (!state->Done.WaitFor(kListUpdatePollMs)) {
            if (!shown && clock() - start > kListUpdateShowMs) {
                ui.ShowWait();
                shown = true;
            }
            ui.Pump(shown);
            if (ui.Cancelled() && !state->Cancelled) {
                for (TWordList* l : lists)
                    l->CancelChange();
                state->Cancelled = true;
            }
        }
    } catch (...) {
        // The pump failed: the task still holds the lists; wait for it.
        for (TWordList* l : lists)
            l->CancelChange();
        state->Cancelled = true;
        state->Done.Wait();
        ui.End();
        throw;
    }
    ui.End();
    if (state->Error && !state->Cancelled)
        std::rethrow_exception(state->Error);
}

std::vector<TPastedWord> ParsePastedWords(const QString& text, int defaultScore, bool trimPunct)
{
    std::vector<TPastedWord> out;
    QSet<QString> seen;
    const QStringList lines = text.trimmed().split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QString& raw : lines) {
        QString line
            = CleanPastedText(raw).trimmed().replace(u'_', u' ').replace(QStringLiteral("  "), QStringLiteral(" "));
        int score = defaultScore;
        const qsizetype semi = line.indexOf(u';');
        if (semi >= 0 && semi == line.size() - 1) {
            line.chop(1);
        } else if (semi >= 0) {
            bool ok = false;
            const int v = line.mid(semi + 1).trimmed().toInt(&ok);
            // "casa;150" gives casa with score 100; "casa;x" holds no score, so at this step the
            // text stays whole, semicolon included, with the default score.
            if (ok) {
                // A score outside the list's range would read as a theme mark.
                score = std::clamp(v, 0, 100);
                line = line.left(semi).trimmed();
            }
        }
        qsizetype count = StripWordSeparators(line).size();
        if (trimPunct) {
            line = CleanListWord(line);
            count = line.size();
        }
        const qsizetype q = line.indexOf(u'?');
        // A "?" may only be the last character. Duplicates are tested on the cleaned form, so the
        // first of two equal words keeps its score.
        if (line.isEmpty() || count < 1 || count >= 50 || (q >= 0 && q != line.size() - 1) || line.contains(u'*')
            || seen.contains(line))
            continue;
        seen.insert(line);
        out.push_back({line, std::clamp(score, 0, 100)});
    }
    return out;
}

} // namespace qlx
