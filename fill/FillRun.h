#pragma once
// Running the fill engine to the end from the calling thread, as the
// pattern check and the fill benchmark do: a time limit that stops the fill,
// and the grid as the fill left it.

#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace qlx {

class TAutoFill;
struct TFillGridDef;

// Asks the fill to stop (as the fill window's Stop does) once the limit has
// passed. The watch ends as soon as the fill does, so a quick fill never
// waits out the limit.
class TFillWatch {
public:
    TFillWatch(TAutoFill& fill, std::chrono::milliseconds limit);
    ~TFillWatch();
    TFillWatch(const TFillWatch&) = delete;
    TFillWatch& operator=(const TFillWatch&) = delete;

    // Ends the watch: the fill has ended. A second call does nothing.
    void Stop();

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    bool m_done = false;
    std::thread m_thread;
};

// The grid of def as the fill left it, one row a line: '#' for a square
// without letters, '.' for one still open, else its letter.
QStringList FilledRows(const TAutoFill& fill, const TFillGridDef& def);

} // namespace qlx
