#include "base/ui/WindowProcs.h"

#include "base/OSProcs.h"
#include "base/SettingFile.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>

#include <algorithm>
#include <QWidget>
#include <QWindow>

namespace qlx {

QMargins FrameMargins(const QWidget* form)
{
    const auto margins = [](const QWidget* w) {
        const QRect frame = w->frameGeometry(), client = w->geometry();
        return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                        frame.bottom() - client.bottom());
    };
    if (form->frameGeometry() != form->geometry())
        return margins(form);
    // Not yet framed: the window manager frames it as it frames the others.
    for (const QWidget* w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        if (w != form && w->isVisible() && type != Qt::Popup && type != Qt::ToolTip && type != Qt::SplashScreen
            && w->frameGeometry() != w->geometry())
            return margins(w);
    }
    return {};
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
    QRect r(QPoint(0, 0), form->frameGeometry().size().expandedTo(form->size()));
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
    const QRect o = owner->frameGeometry();
    const int width = form->geometry().marginsAdded(FrameMargins(form)).width();
    int left = o.right() + 1;
    if (left + width > area.right() + 1 && o.left() - width >= area.left())
        left = o.left() - width;
    form->move(left, top);
    FitFormToMonitor(form, screen);
}

void KeepClearOf(QWidget* form, QWidget* owner)
{
    if (!owner || !owner->isVisible())
        return;
    const QRect frame = form->geometry().marginsAdded(FrameMargins(form));
    if (form->isVisible() && !frame.intersects(owner->frameGeometry()))
        return;
    PlaceBeside(form, owner, owner->frameGeometry().top());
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
