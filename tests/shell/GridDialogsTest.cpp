// The modal wait of the grid's dialogs port: work off the main thread, ended
// early by Cancel or Esc through the flag it reads.

#include "grid/Grid.h"
#include "fill/ui/ListUsageDi.h"
#include "shell/GridDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QKeyEvent>
#include <QListWidget>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

using namespace qlx;

namespace {

// Tests two blocking calls of TGridDialogs, the wait around a piece of work and the list-usage
// dialog. Since such a call holds the main thread until its dialog ends, a test that must act
// meanwhile sets a single-shot timer beforehand, which fires inside the dialog's event loop. The
// wait dialog is found by its object name among the visible top-level windows, and a null answer
// also serves to show that it has gone.
QDialog* OpenWait()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("WaitDi") && w->isVisible())
            return qobject_cast<QDialog*>(w);
    return nullptr;
}

// Work that runs until the flag is set.
bool SpinUntilCancelled(const std::atomic<bool>& cancel)
{
    // Sleeps a millisecond between looks at the flag, so the worker doesn't keep a processor busy.
    return qlx::test::WaitPatiently([&] { return cancel.load(); }, [] { QThread::msleep(1); });
}

} // namespace

TEST(GridWait, WorkRunsOffTheMainThreadAndTheWaitEnds)
{
    TGrid grid(3, 3);
    TGridDialogs dialogs(nullptr);
    QThread* worker = nullptr;
    dialogs.RunWithWait(grid, QStringLiteral("Crear"), [&](const std::atomic<bool>& cancel) {
        // The pointer is kept only to be compared later, never followed, as the thread may be gone
        // by then.
        worker = QThread::currentThread();
        EXPECT_FALSE(cancel.load());
    });
    EXPECT_NE(worker, nullptr);
    EXPECT_NE(worker, QThread::currentThread());
    EXPECT_EQ(OpenWait(), nullptr);
}

TEST(GridWait, CancelAndEscSetTheFlag)
{
    for (bool esc : {false, true}) {
        TGrid grid(3, 3);
        TGridDialogs dialogs(nullptr);
        // Must be set before RunWithWait blocks; the 30 milliseconds give the dialog time to
        // appear.
        QTimer::singleShot(30, [esc] {
            QDialog* wait = OpenWait();
            ASSERT_NE(wait, nullptr);
            if (esc) {
                QKeyEvent key(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(wait, &key);
            } else
                wait->findChild<QPushButton*>(QStringLiteral("CancelBtn"))->click();
        });
        bool seen = false;
        dialogs.RunWithWait(grid, QStringLiteral("Crear"),
                            [&](const std::atomic<bool>& cancel) { seen = SpinUntilCancelled(cancel); });
        EXPECT_TRUE(seen) << esc;
    }
}

TEST(GridWait, AnErrorOfTheWorkReachesTheCaller)
{
    TGrid grid(3, 3);
    TGridDialogs dialogs(nullptr);
    // The exception starts on the worker thread, where leaving the thread function would end the
    // program, so it has to be carried over to the caller with its type intact.
    EXPECT_THROW(dialogs.RunWithWait(grid, QString(), [](const std::atomic<bool>&) { throw std::runtime_error("x"); }),
                 std::runtime_error);
}

TEST(GridListUsage, EveryListOfThirtyShowsTheFirst25ChosenAndTheRestLastFirst)
{
    TGrid grid(3, 3);
    TGridDialogs dialogs(nullptr);
    IGridDialogs::TListUsageData data;
    for (int i = 1; i <= 30; ++i)
        data.Settings.AllLists << QStringLiteral("L%1").arg(i);
    data.UseAll = true;
    QStringList chosen, free;
    QTimer::singleShot(0, [&] {
        auto* d = qobject_cast<TListUsageDi*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        // The rows are copied while the dialog is open, because it can't be relied on once
        // ListUsage returns.
        for (int i = 0; i < d->DstList->count(); ++i)
            chosen << d->DstList->item(i)->text();
        for (int i = 0; i < d->SrcList->count(); ++i)
            free << d->SrcList->item(i)->text();
        d->reject();
    });
    // A rejected dialog gives an empty optional, not the unchanged data.
    EXPECT_FALSE(dialogs.ListUsage(grid, data, 0).has_value());
    EXPECT_EQ(chosen, data.Settings.AllLists.mid(0, 25));
    // Thirty lists less the 25 chosen leave L26 to L30, shown in reverse order.
    EXPECT_EQ(free, (QStringList{"L30", "L29", "L28", "L27", "L26"}));
}
