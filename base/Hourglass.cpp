/*
 * Pushes and pops Qt's override cursor; the active flag lets each TSavedCursor push at most once
 * and pop only what it pushed.
 */
#include "base/Hourglass.h"

#include <QCursor>
#include <QGuiApplication>

namespace qlx {

void BeginHourglass(TSavedCursor& saved)
{
    if (saved.active || !qGuiApp)
        return;
    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    saved.active = true;
}

void EndHourglass(TSavedCursor& saved)
{
    if (!saved.active || !qGuiApp)
        return;
    QGuiApplication::restoreOverrideCursor();
    saved.active = false;
}

void KeepHourglass(TSavedCursor& /*saved*/)
{
}

} // namespace qlx
