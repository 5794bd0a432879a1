#pragma once
// The program around a theme fit on the main thread: a steady clock, pending
// events let through between search steps with every input event dropped
// (a click must not reach the grid being searched), Escape as the request to
// stop, and the main window's no-orphaning setting through the caller.

#include "newpuzzle/ThemeFiller.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace qlx {

class TThemeFitHost : public QObject, public IThemeFitHost {
public:
    TThemeFitHost(std::function<bool()> noOrphaning, std::function<void(bool)> setNoOrphaning);
    ~TThemeFitHost() override;

    // Before each fit: the window whose grid is searched (placed words are
    // drawn when it shows) and no stop asked for yet.
    void Begin(QWidget* window);

    int64_t NowMs() override;
    void ProcessPendingMessages() override;
    bool CancelRequested() override { return m_cancel; }
    bool NoOrphaning() const override;
    void SetNoOrphaning(bool on) override;
    bool GridShown(const TGrid& grid) const override;

    // Input events dropped while pending events ran (for tests).
    int DroppedInput = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<bool()> m_noOrphaning;
    std::function<void(bool)> m_setNoOrphaning;
    QElapsedTimer m_clock;
    QPointer<QWidget> m_window;
    bool m_cancel = false;
};

} // namespace qlx
