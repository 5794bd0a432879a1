/*
 * Keeps the program alive during a theme fit: the search calls in between its steps, and pending
 * events run while an application-wide filter swallows user input. Escape seen by that filter sets
 * a flag that the search can poll, and the flag stays set until Begin clears it for the next fit.
 */
#include "newpuzzle/ui/ThemeFitHost.h"

#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

namespace qlx {

TThemeFitHost::TThemeFitHost(std::function<bool()> noOrphaning, std::function<void(bool)> setNoOrphaning)
    : m_noOrphaning(std::move(noOrphaning))
    , m_setNoOrphaning(std::move(setNoOrphaning))
{
    // Times count from construction, not from Begin, so only differences between two readings
    // matter.
    m_clock.start();
}

TThemeFitHost::~TThemeFitHost() = default;

void TThemeFitHost::Begin(QWidget* window)
{
    m_window = window;
    m_cancel = false;
}

int64_t TThemeFitHost::NowMs()
{
    return m_clock.elapsed();
}

void TThemeFitHost::ProcessPendingMessages()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // Installed on the application, the filter sees events before their receivers do, whichever
    // window they are meant for.
    app->installEventFilter(this);
    // Removed however the pending events end.
    struct TRemove {
        QCoreApplication* app;
        QObject* filter;
        ~TRemove() { app->removeEventFilter(filter); }
    } remove{app, this};
    QCoreApplication::processEvents();
}

bool TThemeFitHost::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            m_cancel = true;
        // Escape is dropped like other keys, so it cannot also close a dialog.
        [[fallthrough]];
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    // Returning true ends delivery; types not listed, such as paint and timer events, go through.
    case QEvent::Drop: ++DroppedInput; return true;
    default: return QObject::eventFilter(watched, event);
    }
}

bool TThemeFitHost::NoOrphaning() const
{
    // An empty callback reads as false.
    return m_noOrphaning && m_noOrphaning();
}

void TThemeFitHost::SetNoOrphaning(bool on)
{
    if (m_setNoOrphaning)
        m_setNoOrphaning(on);
}

bool TThemeFitHost::GridShown(const TGrid& /*grid*/) const
{
    // The guarded pointer turns null if the window is destroyed during a fit, which then counts as
    // not shown.
    return m_window && m_window->isVisible();
}

} // namespace qlx
