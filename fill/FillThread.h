#pragma once
// The frame every fill engine shares: the command field through which the
// main thread steers a running engine, the pause on a shown fill, the
// history of fills found, and the port to the puzzle window (IFillHost).
// The engine never touches a window: every grid or status change goes to the
// main thread through the host, by a synchronous or a queued call.

#include "base/WordStringLists.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qlx {

class TGrid;
class TWordList;

// Command codes of the field WantingQuit.
enum TFillCommand : int32_t {
    fcNone = 0,
    fcAccept = 1,
    fcCancel = 2,
    fcTimeLimit = 3,
    fcNewOptions = 10,
    fcPrevious = 11,
    fcNext = 12,
    fcRefillFrom = 13,
    fcHigherScore = 14,
    fcDeleteFill = 15,
    fcNextSmall = 16,
    fcNextLarge = 17,
    fcNextSmallBeginning = 18,
    fcNextLargeBeginning = 19,
    fcBestSmall = 30,
    fcBestLarge = 31,
    fcBestSmallBeginning = 32,
};

// A pause the engine takes on a shown fill. The engine announces the pause
// before it hands the fill to the main thread (BeginPause) and then waits for
// a resume newer than its announcement (WaitResume); a resume that lands in
// between, or even before the announcement was seen, is never lost, because
// every resume advances a generation counter under the mutex.
class TPauseGate {
public:
    // Marks the engine as pausing; returns the generation to wait past.
    uint64_t BeginPause();
    void WaitResume(uint64_t token);
    // The engine is announced as pausing and not yet resumed.
    bool Paused() const;
    void Resume();
    uint64_t Generation() const;

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_cond;
    uint64_t m_generation = 0;
    bool m_paused = false;
};

// One fill kept for browsing: the letter code of every square of the fill
// (grid order of the cells the fill covers), the words by slot, the raw
// score sum and the status text.
struct TPreviousFill {
    std::vector<uint8_t> Chars;
    std::vector<int32_t> Words; // record per slot index; -1 empty
    std::vector<int> Order; // slot index per depth of the search that found it
    int NumFills = 0;
    int32_t Score = 0;
    QString StatusText;
};

// What an ended fill leaves to the window: the squares and their letters
// (empty to restore), and the words of the slots.
struct TFillOutcome {
    bool Accepted = false;
    bool Cancelled = false;
    std::vector<std::pair<int, QString>> Letters; // grid index, text
    struct Word {
        int x = 0, y = 0;
        bool Across = true;
        QString Text; // the written form
        bool Theme = false; // a theme word
    };
    std::vector<Word> Words;
    int EndFillingCell = -1; // grid index where the cursor goes; -1 none
    // Why a fill found nothing, for the user; empty when it did not fail.
    QString FailText;
};

// The puzzle window as a fill engine sees it. Every method runs on the main
// thread (the engine reaches it through Synchronize or Queue).
class IFillHost {
public:
    virtual ~IFillHost() = default;
    // The status text of the running fill.
    virtual void FillStatus(const QString& text) = 0;
    // Draws letters into squares (grid index, text; "\a" = open square).
    virtual void ShowFillLetters(const std::vector<std::pair<int, QString>>& cells) = 0;
    // A fill is shown and the engine waits for a command (state FillQuery).
    virtual void ShowFillFound(const QString& status) = 0;
    // The engine searches again (state Filling).
    virtual void ResumeFillingDisplay(const QString& status) = 0;
    // A message box with caption "AutoRellenado"; buttons 0 OK, 1 OK and
    // Cancel, 2 Yes and No; icon 1 information, 2 question, 3 error, 4
    // warning. Returns 1 for OK or Yes, else 0.
    virtual int FillMessage(const QString& text, int buttons, int icon) = 0;
    // The end of the fill: writes or restores the squares, ends the state.
    virtual void FinishFilling(const TFillOutcome& outcome) = 0;
    // The window's fill clock in seconds.
    virtual int FillSeconds() const { return 0; }
    virtual void Beep() { }
    // The fill found nothing: offer the fill dialog again.
    virtual void PostRefill(bool tryAgain) { (void)tryAgain; }
    // An unexpected error of the engine thread.
    virtual void FillError(const QString& text) { (void)text; }
    // The start-up has ended (the busy cursor goes), and the search begins.
    virtual void FillStartDone() { }
    virtual void FillSearchStarts() { }

    // ---- free-form fills (vocabulary and word search)
    // The puzzle window is the main window's active one.
    virtual bool FillWindowActive() const { return true; }
    // A fill was stored or the shown fill moved: the fill panel's buttons
    // follow the history.
    virtual void FillHistoryChanged() { }
    // Whether the words-used window is on screen: a refresh of a hidden
    // one is skipped before its lists are made.
    virtual bool WordsUsedWindowShown() const { return true; }
    // The words-used window with the words of the shown fill and, when
    // given, the candidates left out; onlyIfVisible: a refresh that leaves a
    // hidden window hidden.
    virtual void ShowWordsUsedWindow(const QStringList& used, const QStringList* unused, bool onlyIfVisible)
    {
        (void)used;
        (void)unused;
        (void)onlyIfVisible;
    }
    // The statistics window, when shown, reads the grid again.
    virtual void RefreshFillStats() { }
    // The fill on show changed: an open words-of-the-fill window lists it.
    virtual void RefreshWordsUsed() { }
    // The words-of-the-fill window of an automatic fill: made when missing,
    // then listing the fill on show.
    virtual void ShowFillWords() { }
    // The end of a free-form fill: the window leaves its fill state; with
    // reopenSetup the set-up dialog of the fill is offered again.
    virtual void FreeFormFillEnded(bool reopenSetup) { (void)reopenSetup; }
};

class TFillThread {
    // Declared first, so gone last: once an engine whose search held much
    // memory has freed everything (its lists too), the memory goes back to
    // the system instead of staying with the allocator.
    struct TReturnMemory {
        bool Wanted = false;
        ~TReturnMemory();
    };

protected:
    TReturnMemory m_returnMemory;

public:
    explicit TFillThread(IFillHost* host);
    virtual ~TFillThread();
    TFillThread(const TFillThread&) = delete;
    TFillThread& operator=(const TFillThread&) = delete;

    // Starts the thread; Finished() turns true after Execute returned and
    // the end-of-fill call ran.
    void Start();
    // Waits for the thread to end (main thread: serves the engine's pending
    // main-thread calls meanwhile, never user input).
    void WaitFor();
    bool Finished() const { return m_finished.load(std::memory_order_acquire); }
    bool Running() const { return m_thread.joinable() && !Finished(); }

    // ---- the command field and the pause
    std::atomic<int32_t> WantingQuit{0};
    TPauseGate Pause;
    bool EventSuspended() const { return Pause.Paused(); }
    void ResumeEvent() { Pause.Resume(); }
    // Writes a command and wakes the engine.
    void Command(int32_t code);
    // A command of the puzzle window's fill panel (codes of TFillCommand);
    // ctrl: the Ctrl key was down with it.
    virtual void FillStateChange(int code, bool ctrl) { (void)ctrl, Command(code); }
    // The words-used window for the fill shown.
    virtual void ShowWordsUsed() { }
    // A vocabulary or word-search engine, and whether it keeps the grid's
    // shape.
    bool Vocab = false;
    bool FixedShape = false;

    // ---- history (written by the engine, read by the main thread only
    // while the engine pauses or waits in a synchronous call)
    std::vector<TPreviousFill> PreviousFills;
    // Guards PreviousFills where the main thread may delete an entry.
    mutable std::mutex FillsMutex;
    std::atomic<int> FillShowingNum{0};
    std::atomic<int> MaxFillNum{INT32_MAX};
    std::atomic<int> TargetRepeatFill{0};
    std::atomic<bool> TargetRepeatFillBeginning{false};
    std::atomic<bool> TargetByScore{false};
    std::atomic<int> TargetByScoreStartIndex{0};
    // The Ctrl key as it was when the main thread gave the next-fill command.
    std::atomic<bool> CtrlWithNext{false};
    QString StatusText;

    QString GetPanelStatusText() const;

    // The seed the engine's generator started from (for error reports).
    uint32_t Seed = 0;

    // ---- word-list changes made while the fill ran, saved when it ends
    // (scored words: the written form and one character whose code is the
    // score). Written only while the engine waits for a command.
    TScoredWordStringList KillList, ChangeList, ThemeChangeList;
    // The lists the words come from, and the theme list among them.
    std::vector<std::shared_ptr<TWordList>> TheLists;
    std::shared_ptr<TWordList> ThemeList;
    // The theme word file of the fill: a list name of the theme-list folder.
    QString ThemeListTextFile;

    // ---- clues of the fill shown (main thread)
    // Receives every clue line AssignCluesFromList used, when set.
    QStringList* FUsedClues = nullptr;
    // Gives each slot of the fill shown its clue from clue lines
    // ("word,clue[,date[,citation...]]") sorted so that the lines of one
    // word follow each other: the run of lines that start with the slot's
    // solution word and a comma (exact case), one of them chosen by the
    // main window's choice of database clue (oldest: the first; newest: the
    // last; random: any, from the shared generator). A slot without a line
    // keeps its clue.
    void AssignCluesFromList(TGrid& grid, const std::vector<TFillOutcome::Word>& shownSlots, const QStringList& lines);

protected:
    virtual void Execute() = 0;
    IFillHost* Host = nullptr;

private:
    void Run();
    std::thread m_thread;
    std::atomic<bool> m_finished{false};
};

} // namespace qlx
