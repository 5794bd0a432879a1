#pragma once
// Runs one test of this test program as a child on a display of its own
// (Xvfb) under a real window manager (openbox), where focus changes and key
// events go as they go on a desktop. The child sees the flag given (by
// default QLX_KEYBOARD_WALK) set and runs on the xcb platform; the parent
// reads what it said.

#include "TestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <optional>

#include <gtest/gtest.h>

namespace qlx::test {

struct TChildRun {
    bool wmStarted = false;
    QByteArray wmSaid;
    int exitCode = -1;
    QByteArray said;
};

// Nothing without Xvfb or openbox; otherwise runs the child test named by
// filter on a screen of the size given and returns how it went.
inline std::optional<TChildRun> RunUnderWindowManager(const QString& filter,
                                                      const QString& screenSize = QStringLiteral("1024x768"),
                                                      const QString& flag = QStringLiteral("QLX_KEYBOARD_WALK"))
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    const QString touch = QStandardPaths::findExecutable(QStringLiteral("touch"));
    if (xvfb.isEmpty() || openbox.isEmpty() || touch.isEmpty())
        return std::nullopt;
    TChildRun run;
    QProcess server;
    server.start(xvfb, {"-displayfd", "1", "-screen", "0", screenSize + QStringLiteral("x24"), "-nolisten", "tcp"});
    if (!server.waitForReadyRead(qlx::test::kPatienceMs))
        return run;
    const QString display = QStringLiteral(":") + QString::fromLatin1(server.readLine()).trimmed();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    // The window manager says it is ready by touching a file once it runs.
    const QString ready = TempDir() + QStringLiteral("/wm-ready");
    QFile::remove(ready);
    QProcess wm;
    wm.setProcessEnvironment(env);
    wm.setProcessChannelMode(QProcess::MergedChannels);
    wm.start(openbox, {QStringLiteral("--startup"), touch + u' ' + ready});
    QElapsedTimer t;
    t.start();
    while (!QFile::exists(ready) && t.elapsed() < qlx::test::kPatienceMs && wm.state() != QProcess::NotRunning)
        wm.waitForReadyRead(100);
    run.wmStarted = QFile::exists(ready);
    if (run.wmStarted) {
        QProcessEnvironment childEnv = env;
        childEnv.insert(QStringLiteral("QLX_TEST_PLATFORM"), QStringLiteral("xcb"));
        childEnv.insert(flag, QStringLiteral("1"));
        const QString helper = qEnvironmentVariable("QLX_TEST_HELPER", QCoreApplication::applicationFilePath());
        QProcess child;
        child.setProcessEnvironment(childEnv);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(helper, {QStringLiteral("--gtest_filter=") + filter, QStringLiteral("--gtest_brief=1")});
        // Each wait of the child has the shared patience: the child has
        // twice that to end, so that one wait that runs out still says what
        // it saw.
        if (!child.waitForFinished(2 * qlx::test::kPatienceMs)) {
            child.kill();
            child.waitForFinished();
        }
        run.said = child.readAll();
        run.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    }
    wm.terminate();
    wm.waitForFinished(qlx::test::kPatienceMs);
    run.wmSaid = wm.readAll();
    server.terminate();
    server.waitForFinished(qlx::test::kPatienceMs);
    return run;
}

} // namespace qlx::test

// Runs the child test under the window manager (the arguments of
// RunUnderWindowManager) and checks it passed; skips the test (fails it on
// CI) without Xvfb or openbox.
#define QLX_RUN_UNDER_WINDOW_MANAGER(...)                                                                              \
    do {                                                                                                               \
        const auto run = qlx::test::RunUnderWindowManager(__VA_ARGS__);                                                \
        if (!run) {                                                                                                    \
            if (!qEnvironmentVariableIsEmpty("CI"))                                                                    \
                FAIL() << "Xvfb or openbox is not installed (scripts/setup installs them): the walk cannot run";       \
            GTEST_SKIP() << "Xvfb or openbox is not installed: the walk not run";                                      \
        }                                                                                                              \
        ASSERT_TRUE(run->wmStarted) << "openbox did not start: " << run->wmSaid.toStdString();                         \
        EXPECT_EQ(run->exitCode, 0) << run->said.toStdString();                                                        \
        EXPECT_TRUE(run->said.contains("[  PASSED  ] 1 test")) << run->said.toStdString();                             \
    } while (false)
