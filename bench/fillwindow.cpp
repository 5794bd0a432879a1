// How quickly the program's window answers while a large fill runs: a puzzle
// window of the grid given as a text file ('#' block, '.' open square) fills
// from the word list given (a .lst file), started from the fill menu item as
// a user starts it. Every 3 s the "Archivo" menu is asked to open as a key
// would ask it (a posted event); the time from the request until the menu
// shows is printed, with the resident memory at that moment. After the given
// seconds (default 120), or once a fill is offered, the fill is cancelled and
// the resident memory once the engine has gone is printed.
// Usage: bench_fillwindow GRID LIST.lst [seconds]

#include "grid/Grid.h"
#include "grid/History.h"
#include "platform/MsgBox.h"
#include "shell/CWWin.h"
#include "shell/Main.h"

#include "Resident.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMenu>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace qlx;

namespace {

// Every box the fill may ask is answered "no" / "cancel".
class NoResponder : public IMsgBoxResponder {
public:
    int Answer(const MsgBoxRequest& r) override { return (r.flags & 0xF) == MB_YESNO ? IDNO : IDCANCEL; }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: bench_fillwindow GRID LIST.lst [seconds]\n");
        return 2;
    }
    QStringList rows;
    {
        QFile f(args[1]);
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            std::fprintf(stderr, "cannot read the grid\n");
            return 2;
        }
        QTextStream in(&f);
        while (!in.atEnd()) {
            const QString line = in.readLine().trimmed();
            if (!line.isEmpty())
                rows << line;
        }
    }
    const QFileInfo list(args[2]);
    const int seconds = args.size() > 3 ? args[3].toInt() : 120;
    if (rows.isEmpty() || !list.isFile()) {
        std::fprintf(stderr, "cannot read the grid or the list\n");
        return 2;
    }
    NoResponder boxes;
    SetMsgBoxResponder(&boxes);

    TMain main;
    main.S.ListDir = list.absolutePath();
    main.SyncWordLists(list.absolutePath());
    main.S.GridInsightOptions.Enabled = false;
    main.resize(1200, 900);
    main.show();
    auto* w = new TCWWin(&main, int(rows[0].size()), int(rows.size()));
    main.MdiArea()->addSubWindow(w);
    w->showMaximized();
    main.MdiArea()->setActiveSubWindow(w);
    TGrid& g = *w->TheGrid;
    for (int y = 1; y <= int(rows.size()); ++y)
        for (int x = 1; x <= rows[y - 1].size(); ++x)
            if (rows[y - 1][x - 1] == QLatin1Char('#'))
                g.PutChar(QStringLiteral(" "), g.GetSq(x, y));
    g.SetCursorPos({1, 1});
    g.HistList()->Clear();
    g.Fill().FillSettings.BaseList = list.completeBaseName();
    // The window settles first (its checker looks at the new grid).
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 3000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);

    const long long before = qlx::bench::ResidentKb();
    std::printf("resident before the fill: %lld kB\n", before);
    QElapsedTimer clock;
    clock.start();
    w->MenuItem(QStringLiteral("AutoFillMenu"))->trigger();

    QMenu* menu = main.FileMenu;
    qint64 asked = -1;
    qint64 worst = 0;
    QObject::connect(menu, &QMenu::aboutToShow, [&] {
        if (asked < 0)
            return;
        const qint64 ms = clock.elapsed() - asked;
        worst = std::max(worst, ms);
        std::printf("%6.1f s  menu %5lld ms  resident %lld kB\n", double(clock.elapsed()) / 1000.0,
                    static_cast<long long>(ms), qlx::bench::ResidentKb());
        std::fflush(stdout);
        asked = -1;
        QTimer::singleShot(0, menu, [menu] { menu->hide(); });
    });
    // The request goes through the event queue, behind whatever the window
    // has still to do, as a key press would.
    QTimer sample;
    sample.setTimerType(Qt::PreciseTimer);
    QObject::connect(&sample, &QTimer::timeout, [&] {
        asked = clock.elapsed();
        QMetaObject::invokeMethod(
            menu, [menu, &main] { menu->popup(main.mapToGlobal(QPoint(10, 10))); }, Qt::QueuedConnection);
    });
    sample.start(3000);
    QTimer end;
    QObject::connect(&end, &QTimer::timeout, [&] {
        if (clock.elapsed() < qint64(seconds) * 1000 && w->FillerState != TFillState::FillQuery
            && w->FillerState != TFillState::NoFill)
            return;
        end.stop();
        sample.stop();
        std::printf("fill: %s after %.1f s\n",
                    w->FillerState == TFillState::FillQuery    ? "offered"
                        : w->FillerState == TFillState::NoFill ? "ended"
                                                               : "running",
                    double(clock.elapsed()) / 1000.0);
        if (w->Filler)
            w->FillStateChange(2, false); // cancel
        // Once the engine has gone, and again after the window had 5 s to
        // settle (its checker runs on the grid again after a fill).
        QTimer* gone = new QTimer(&main);
        QObject::connect(gone, &QTimer::timeout, [&, gone] {
            if (w->Filler)
                return;
            gone->stop();
            std::printf("slowest menu: %lld ms\nresident once the fill ended: %lld kB (before: %lld kB)\n",
                        static_cast<long long>(worst), qlx::bench::ResidentKb(), before);
            QTimer::singleShot(5000, &main, [&] {
                std::printf("resident 5 s later: %lld kB\n", qlx::bench::ResidentKb());
                app.quit();
            });
        });
        gone->start(100);
    });
    end.start(100);
    const int rc = app.exec();
    SetMsgBoxResponder(nullptr);
    return rc;
}
