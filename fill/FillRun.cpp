/*
 * Bounds a fill's running time with a watcher thread that sleeps until the limit passes or Stop
 * wakes it, and turns the fill's current grid into text rows.
 */
#include "fill/FillRun.h"

#include "fill/AutoFill.h"

namespace qlx {

TFillWatch::TFillWatch(TAutoFill& fill, std::chrono::milliseconds limit)
{
    m_thread = std::thread([this, &fill, limit] {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate is tested under the mutex, so a Stop that comes before the wait begins
        // still ends it; false means the limit passed with m_done unset.
        if (!m_cond.wait_for(lock, limit, [this] { return m_done; }))
            fill.WantingQuit = fcCancel;
    });
}

TFillWatch::~TFillWatch()
{
    Stop();
}

void TFillWatch::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_done = true;
    }
    m_cond.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

QStringList FilledRows(const TAutoFill& fill, const TFillGridDef& def)
{
    QStringList rows;
    for (int y = 0; y < def.H; ++y) {
        QString line;
        for (int x = 0; x < def.W; ++x) {
            const int i = y * def.W + x;
            const uint8_t c = fill.FData->CurrentGrid[size_t(i)];
            line += !def.IsLetter[size_t(i)] ? QChar(u'#')
                : c == kOpenCode || c == 0   ? QChar(u'.')
                                             : QChar(fill.Alph.Char(c));
        }
        rows << line;
    }
    return rows;
}

} // namespace qlx
