#pragma once
// Word-list updates run as one task on the thread pool while the main
// thread waits: it polls every 40 ms, shows the wait window only after
// 500 ms, and its Cancel raises every affected list's cancel flag.

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

namespace qlx {

class TWordList;

// The window side of an update: the wait window, the cursor and the events
// handled while waiting. The windows implement it; tests use a fake.
class IListUpdateUi {
public:
    virtual ~IListUpdateUi() = default;
    // Busy cursor on.
    virtual void Begin() = 0;
    // Shows the wait window (called at most once per update).
    virtual void ShowWait() = 0;
    // Handles pending events; until the wait window shows, never user input.
    virtual void Pump(bool waitShown) = 0;
    // The wait window's Cancel was pressed.
    virtual bool Cancelled() const = 0;
    // Cursor back; the wait window goes.
    virtual void End() = 0;
};

// Milliseconds from any fixed start.
using TListUpdateClock = std::function<int64_t()>;

constexpr int kListUpdatePollMs = 40;
constexpr int kListUpdateShowMs = 500;

// Runs proc on the thread pool and waits for it. lists are the lists whose
// cancel flags a Cancel raises (their flags are cleared first). Returns when
// the task has ended; a cancelled task returns quietly, any other failure
// of the task is raised again here. A second update while one runs is
// refused with a message.
void RunListUpdate(const std::function<void(const std::atomic<bool>& cancelled)>& proc,
                   const std::vector<TWordList*>& lists, IListUpdateUi& ui, TListUpdateClock clock = {});

// An update is running (the program does not close meanwhile).
bool ListUpdateRunning();

} // namespace qlx

namespace qlx {

struct TPastedWord {
    QString Word;
    int Score = 0;
    bool operator==(const TPastedWord&) const = default;
};

// The words of a pasted batch for the add-words dialog: one per line, an
// optional ";score" (kept within 0..100), each word once; lines that cannot
// be list words are skipped.
std::vector<TPastedWord> ParsePastedWords(const QString& text, int defaultScore, bool trimPunct);

} // namespace qlx
