#include "base/ui/WindowProcs.h"

#include "base/OSProcs.h"
#include "base/SettingFile.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace qlx {

void FitFormToMonitor(QWidget* form, QScreen* monitor)
{
    QScreen* screen = monitor ? monitor : form->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    form->setGeometry(FitRectToWorkArea(form->geometry(), screen->availableGeometry()));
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

} // namespace qlx
