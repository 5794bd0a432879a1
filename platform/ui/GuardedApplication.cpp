/*
 * Wraps Qt's event delivery so that an exception from a handler is reported and the event counts
 * as not handled.
 */
#include "platform/ui/GuardedApplication.h"

#include "platform/CrashReport.h"

namespace qlx {

TGuardedApplication::TGuardedApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool TGuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ReportException(std::current_exception());
        return false;
    }
}

} // namespace qlx
