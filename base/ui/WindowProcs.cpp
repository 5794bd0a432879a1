#include "base/ui/WindowProcs.h"

#include "base/OSProcs.h"
#include "base/SettingFile.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>

#include <algorithm>
#include <optional>
#include <QWidget>
#include <QWindow>

namespace qlx {

namespace {

// The frame the window system last reported round the window. The widget
// keeps its own copy, taken when the window last moved or changed size: a
// window the window manager frames where it already stands (as it does
// when the program placed it) keeps a copy taken before the frame was there.
// A frame not yet known (no window, not yet framed, or a figure taken while
// the window manager was still reparenting it) is none.
std::optional<QMargins> ReportedFrame(const QWidget* w)
{
    const QWindow* handle = w->windowHandle();
    if (!handle || !handle->handle() || !w->isVisible() || w->windowType() == Qt::Popup)
        return std::nullopt;
    const QMargins m = handle->frameMargins();
    if (m.isNull() || m.left() < 0 || m.top() < 0 || m.right() < 0 || m.bottom() < 0)
        return std::nullopt;
    return m;
}

} // namespace

QMargins FrameMargins(const QWidget* form)
{
    if (const auto own = ReportedFrame(form))
        return *own;
    // Not yet framed: the window manager frames it as it frames the others.
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        if (w == form || type == Qt::ToolTip || type == Qt::SplashScreen)
            continue;
        if (const auto other = ReportedFrame(w))
            return *other;
    }
    return {};
}

QRect FrameGeometry(const QWidget* form)
{
    const QWidget* window = form->window();
    if (const auto frame = ReportedFrame(window))
        return window->geometry().marginsAdded(*frame);
    return window->frameGeometry();
}

void FitFormToMonitor(QWidget* form, QScreen* monitor)
{
    QScreen* screen = monitor ? monitor : form->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The frame too lies on the work area: its title bar and borders.
    const QMargins frame = form->isWindow() ? FrameMargins(form) : QMargins();
    const QRect fitted = FitRectToWorkArea(form->geometry().marginsAdded(frame), screen->availableGeometry());
    form->setGeometry(fitted.marginsRemoved(frame));
}

void CentreOnScreen(QWidget* form)
{
    QWidget* owner = form->parentWidget() ? form->parentWidget()->window() : nullptr;
    QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    QRect r(QPoint(0, 0), FrameGeometry(form).size().expandedTo(form->size()));
    r.moveCenter(area.center());
    form->move(r.topLeft());
    FitFormToMonitor(form, screen);
}

void PlaceBeside(QWidget* form, QWidget* owner, int top)
{
    QScreen* screen = owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect o = FrameGeometry(owner);
    const int width = form->geometry().marginsAdded(FrameMargins(form)).width();
    int left = o.right() + 1;
    if (left + width > area.right() + 1 && o.left() - width >= area.left())
        left = o.left() - width;
    form->move(left, top);
    FitFormToMonitor(form, screen);
}

namespace {

// A place for a window of the frame size given, on the work area and clear
// of the owner's frame o: beside it (right, then left), else below or above
// it; then the same narrowed or shortened, down to the window's minimum.
// Empty when there is none.
QRect ClearPlace(QSize size, QSize minimum, const QRect& o, const QRect& area)
{
    const auto along = [](int at, int length, int from, int to) {
        return std::max(from, std::min(at, to + 1 - length));
    };
    const int height = std::max(minimum.height(), std::min(size.height(), area.height()));
    const int width = std::max(minimum.width(), std::min(size.width(), area.width()));
    for (const bool shrunk : {false, true}) {
        for (const bool right : {true, false}) {
            const int room = right ? area.right() - o.right() : o.left() - area.left();
            const int w = shrunk ? std::min(width, room) : width;
            if (w > room || w < minimum.width() || height > area.height())
                continue;
            return QRect(right ? o.right() + 1 : o.left() - w, along(o.top(), height, area.top(), area.bottom()), w,
                         height);
        }
        for (const bool below : {true, false}) {
            const int room = below ? area.bottom() - o.bottom() : o.top() - area.top();
            const int h = shrunk ? std::min(height, room) : height;
            if (h > room || h < minimum.height() || width > area.width())
                continue;
            return QRect(along(o.left(), width, area.left(), area.right()), below ? o.bottom() + 1 : o.top() - h, width,
                         h);
        }
    }
    return {};
}

} // namespace

void KeepClearOf(QWidget* form, QWidget* owner)
{
    if (!owner || !owner->isVisible())
        return;
    const QMargins margins = FrameMargins(form);
    const QRect frame = form->geometry().marginsAdded(margins);
    QRect o = FrameGeometry(owner);
    if (form->isVisible() && !frame.intersects(o))
        return;
    QScreen* screen = owner->screen() ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QSize frameExtra(margins.left() + margins.right(), margins.top() + margins.bottom());
    const QSize minimum = form->minimumSizeHint().expandedTo(form->minimumSize()) + frameExtra;
    QRect place = ClearPlace(frame.size(), minimum, o, area);
    if (place.isEmpty() && o.width() + minimum.width() <= area.width()) {
        // No room round the owner where it stands: it moves to the work
        // area's left edge, leaving the room at its right.
        owner->move(owner->pos() + QPoint(area.left() - o.left(), 0));
        o = FrameGeometry(owner);
        place = ClearPlace(frame.size(), minimum, o, area);
    }
    if (place.isEmpty()) {
        PlaceBeside(form, owner, o.top());
        return;
    }
    form->setGeometry(place.marginsRemoved(margins));
}

bool ForceForeground(QWidget* window)
{
    QWidget* top = window->window();
    if (QApplication::activeWindow() == top)
        return false;
    top->raise();
    top->activateWindow();
    return true;
}

void ShowBesideModal(QWidget* window)
{
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window) {
        window->winId();
        modal->winId();
        if (QWindow* w = window->windowHandle())
            w->setTransientParent(modal->windowHandle());
    }
    window->show();
    window->raise();
    window->activateWindow();
}

void SaveSize(TSettingFile& settings, QWidget* form, const QString& name)
{
    settings.SaveSize(form->geometry(), name);
}

void GetSize(TSettingFile& settings, QWidget* form, const QString& name, const QString& widHi,
             const QList<QWidget*>& panels)
{
    const QString valueName = QStringLiteral("Sz ") + name;
    if (!settings.ValueExists(valueName))
        return;
    try {
        const std::optional<QRect> saved = settings.ReadRect(valueName);
        if (!saved)
            return;
        QRect r = *saved;
        if (widHi.contains(u'H'))
            r.setHeight(form->height());
        if (widHi.contains(u'W'))
            r.setWidth(form->width());
        form->setGeometry(r);
        for (int i = 0; i < panels.size(); ++i) {
            const QString panelName
                = i == 0 ? QStringLiteral("PP ") + name : QStringLiteral("PP%1 %2").arg(i).arg(name);
            try {
                if (const std::optional<QRect> pr = settings.ReadRect(panelName))
                    panels[i]->setGeometry(*pr);
            } catch (const std::exception&) {
                // One broken panel value leaves that panel as designed.
            }
        }
    } catch (const std::exception&) {
        return;
    }
    FitFormToMonitor(form);
}

namespace {

QList<QWidget*> PlacementPanels(QWidget* panel, QWidget* panel2)
{
    QList<QWidget*> panels;
    if (panel)
        panels.append(panel);
    if (panel && panel2)
        panels.append(panel2);
    return panels;
}

bool RestorePlacement(QWidget* form, const QString& name, const QString& widHi, const QList<QWidget*>& panels,
                      bool sizeOnly)
{
    const std::shared_ptr<IPlacementStore> store = PlacementStore();
    if (!store || !form)
        return false;
    const TStoredPlacement stored = ReadPlacement(*store, name, int(panels.size()), ScreenPixelsPerInch());
    if (!stored.Bounds)
        return false;
    QRect r = *stored.Bounds;
    if (sizeOnly) {
        // The window's own rule (centred on its owner, say) still places it.
        form->resize(r.size());
    } else {
        if (widHi.contains(u'H'))
            r.setHeight(form->height());
        if (widHi.contains(u'W'))
            r.setWidth(form->width());
        // setGeometry marks the window as placed, so it is not centred
        // again when it is shown.
        form->setGeometry(r);
    }
    for (int i = 0; i < panels.size() && i < stored.Panels.size(); ++i)
        if (stored.Panels[i])
            panels[i]->setGeometry(*stored.Panels[i]);
    if (form->isWindow()) {
        const QRect fitted = FitRectToMonitors(form->geometry(), CurrentMonitorAreas());
        if (sizeOnly && !form->isVisible())
            form->resize(fitted.size());
        else
            form->setGeometry(fitted);
    }
    return true;
}

} // namespace

QList<TMonitorArea> CurrentMonitorAreas()
{
    QList<TMonitorArea> monitors;
    for (const QScreen* screen : QGuiApplication::screens())
        monitors.append({screen->geometry(), screen->availableGeometry()});
    return monitors;
}

void SaveSize(QWidget* form, const QString& name, QWidget* panel, QWidget* panel2)
{
    const std::shared_ptr<IPlacementStore> store = PlacementStore();
    if (!store || !form)
        return;
    QList<QRect> panels;
    for (QWidget* p : PlacementPanels(panel, panel2))
        panels.append(p->geometry());
    SavePlacement(*store, name, form->geometry(), panels, ScreenPixelsPerInch());
}

bool GetSize(QWidget* form, const QString& name, const QString& widHi, QWidget* panel, QWidget* panel2)
{
    return RestorePlacement(form, name, widHi, PlacementPanels(panel, panel2), false);
}

bool GetSizeOnly(QWidget* form, const QString& name)
{
    return RestorePlacement(form, name, QString(), {}, true);
}

} // namespace qlx
