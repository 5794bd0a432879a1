#pragma once
// The puzzle window as the vocabulary engine sees it, and a run of the
// engine to its end with the user's answer at its first pause.

#include "newpuzzle/VocabFiller.h"
#include "platform/Synchronize.h"

#include <QStringList>

#include <functional>

namespace qlx::test {

class TVocabHost : public IFillHost {
public:
    QString Status;
    int HistoryChanges = 0;
    bool Ended = false;
    bool Reopen = false;
    QStringList Used, Unused;
    bool UnusedShown = false;
    int WordsUsedCalls = 0;
    // The words-used window on screen, and the refreshes it was sent.
    bool WordsUsedShown = true;
    int WordsUsedRefreshes = 0;

    void FillStatus(const QString& text) override { Status = text; }
    void ShowFillLetters(const std::vector<std::pair<int, QString>>&) override { }
    void ShowFillFound(const QString&) override { }
    void ResumeFillingDisplay(const QString&) override { }
    int FillMessage(const QString&, int, int) override { return 1; }
    void FinishFilling(const TFillOutcome&) override { }
    void FillHistoryChanged() override
    {
        ++HistoryChanges;
        if (OnHistory)
            OnHistory();
    }
    // Runs on the main thread while the engine waits in its call.
    std::function<void()> OnHistory;
    bool WordsUsedWindowShown() const override { return WordsUsedShown; }
    void ShowWordsUsedWindow(const QStringList& used, const QStringList* unused, bool onlyIfVisible) override
    {
        if (onlyIfVisible) {
            ++WordsUsedRefreshes;
            return;
        }
        ++WordsUsedCalls;
        Used = used;
        UnusedShown = unused != nullptr;
        Unused = unused ? *unused : QStringList();
    }
    void FreeFormFillEnded(bool reopenSetup) override
    {
        Ended = true;
        Reopen = reopenSetup;
    }
};

enum class VocabFillStop { AcceptAtPause, CancelAtPause };

// Runs the engine, serving its main-thread calls, until it ends. The user
// answers at the engine's first pause, or as soon as `fills` fills are
// stored (from inside the call that stored the last of them, so that the
// engine goes no further).
inline void RunVocabFill(TVocabFiller& f, TVocabHost& host, VocabFillStop stop, int fills = 3)
{
    bool sent = false;
    const int code = stop == VocabFillStop::CancelAtPause ? fcCancel : fcAccept;
    host.OnHistory = [&] {
        if (!sent && int(f.StoredFills().size()) >= fills) {
            sent = true;
            f.FillStateChange(code, false);
        }
    };
    f.Start();
    while (!f.Finished()) {
        CheckSynchronize(5);
        if (!sent && f.EventSuspended()) {
            sent = true;
            f.FillStateChange(code, false);
        }
    }
    f.WaitFor();
    host.OnHistory = nullptr;
}

} // namespace qlx::test
