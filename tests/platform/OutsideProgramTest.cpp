// The one way outside programs run: the window's event loop turns while the
// program runs, "Cancelar" and a time-out end it with every process of its
// group, and what it writes is kept only up to its limits.

#include "platform/OutsideProgram.h"

#include "FakeOutsidePrograms.h"
#include "TestSupport.h"

#include "base/OSProcs.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

namespace qlx {
namespace {

using test::TFakeOutsideWait;
using test::TFakeProgram;

TEST(OutsideProgram, EveryFakeProgramEndsWithItsWholeGroupWhileTheEventLoopTurns)
{
    TFakeOutsideWait wait;
    const QString dir = test::TempDir();
    int n = 0;
    for (const TFakeProgram& p : test::FakePrograms()) {
        SCOPED_TRACE(p.name);
        // Waited for with the waiting window: its "Cancelar", pressed by a
        // timer of the event loop, ends the program and all its children.
        {
            const QString path = test::WriteFakeProgram(dir, QStringLiteral("wait%1").arg(n++), p);
            TOutsideRun run;
            run.Program = path;
            run.TimeLimitMs = 600000;
            wait.CancelWhenRunning(path, p.processes);
            const TOutsideAnswer a = RunOutsideProgram(run, QStringLiteral("Esperando a la prueba..."));
            EXPECT_EQ(a.End, TOutsideAnswer::Cancelled);
            EXPECT_GT(wait.Ticks, 0) << "the event loop turned during the wait";
            EXPECT_EQ(wait.Shown.value(wait.Shown.size() - 1), QStringLiteral("Esperando a la prueba..."));
            EXPECT_EQ(wait.Open, 0) << "the waiting window closes with the program";
            ASSERT_EQ(int(wait.Seen.size()), p.processes);
            EXPECT_TRUE(test::AllGone(wait.Seen)) << "no process of the group is left";
            EXPECT_TRUE(test::NoneLeft(wait.SeenPath)) << "nor any that left the group";
        }
        // The program that waits through the shared way too.
        {
            const QString path = test::WriteFakeProgram(dir, QStringLiteral("run%1").arg(n++), p);
            wait.CancelWhenRunning(path, p.processes);
            EXPECT_TRUE(RunProgram(path, {}, false, true));
            EXPECT_GT(wait.Ticks, 0);
            ASSERT_EQ(int(wait.Seen.size()), p.processes);
            EXPECT_TRUE(test::AllGone(wait.Seen));
            EXPECT_TRUE(test::NoneLeft(path));
        }
        // Run for its answer: a hang ends at the time limit (short here, as
        // only the hanging cases have it), an answer past its limit ends at
        // the limit; either way with its group, the streams kept bounded.
        {
            const QString path = test::WriteFakeProgram(dir, QStringLiteral("answer%1").arg(n++), p);
            TOutsideRun run;
            run.Program = path;
            run.TimeLimitMs = p.hangs ? 1500 : 600000;
            run.OutputLimit = 1 << 20;
            run.ErrorLimit = 4096;
            TOutsideProgram program;
            std::optional<TOutsideAnswer> answer;
            QObject::connect(&program, &TOutsideProgram::Ended, [&](const TOutsideAnswer& a) { answer = a; });
            program.Start(run);
            EXPECT_TRUE(program.Running());
            while (!answer)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            EXPECT_FALSE(program.Running());
            if (p.hangs) {
                EXPECT_EQ(answer->End, TOutsideAnswer::TimedOut);
                EXPECT_EQ(answer->TimeLimitMs, 1500);
            } else {
                EXPECT_EQ(answer->End, TOutsideAnswer::Finished);
                EXPECT_TRUE(answer->Cut);
                EXPECT_FALSE(answer->Crashed) << "a cut answer is no crash";
                EXPECT_EQ(answer->Output.size(), 1 << 20);
            }
            EXPECT_LE(answer->Errors.size(), 4096);
            EXPECT_TRUE(test::AllGone(test::FakeProgramProcesses(path)));
            EXPECT_TRUE(test::NoneLeft(path));
        }
    }
}

// Run by the test below as a child: starts the fake program with a runner
// that nobody ends and ends while it runs, as the program does when the
// user quits.
TEST(OutsideProgramQuitChild, Run)
{
    const auto job = test::QuitChildJob();
    if (!job)
        GTEST_SKIP() << "runs only as a child of the program-end test";
    auto* program = new TOutsideProgram;
    TOutsideRun run;
    run.Program = job->first;
    run.TimeLimitMs = 600000;
    program->Start(run);
    ASSERT_TRUE(test::WaitForFakeProgram(job->first, job->second));
}

TEST(OutsideProgram, WhatRunsWhenTheProgramEndsEndsWithIt)
{
    const QString dir = test::TempDir();
    int n = 0;
    for (const TFakeProgram& p : test::FakePrograms()) {
        SCOPED_TRACE(p.name);
        const QString path = test::WriteFakeProgram(dir, QStringLiteral("quit%1").arg(n++), p);
        ASSERT_TRUE(test::RunChildThatQuits("OutsideProgramQuitChild.Run", path, p.processes));
        const std::vector<pid_t> seen = test::FakeProgramProcesses(path);
        ASSERT_EQ(int(seen.size()), p.processes);
        EXPECT_TRUE(test::AllGone(seen));
        EXPECT_TRUE(test::NoneLeft(path));
    }
}

// Run by the test below as a child: a run waited for (as an export waits
// for its converter) while the program ends; the run stops with it, told as
// a cancel, never as a program that could not start.
TEST(OutsideProgramEndChild, Run)
{
    const auto job = test::QuitChildJob();
    if (!job)
        GTEST_SKIP() << "runs only as a child of the program-end test";
    TOutsideRun run;
    run.Program = job->first;
    run.TimeLimitMs = 600000;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (int(test::FakeProgramProcesses(job->first).size()) >= job->second)
            QCoreApplication::exit(0);
    });
    watch.start(20);
    const TOutsideAnswer a = RunOutsideProgram(run, QStringLiteral("Convirtiendo la imagen a EPS..."));
    ASSERT_EQ(a.End, TOutsideAnswer::Cancelled);
    ASSERT_TRUE(test::AllGone(test::FakeProgramProcesses(job->first)));
}

TEST(OutsideProgram, TheProgramsEndDuringAWaitedRunStopsItAsCancelled)
{
    const QString dir = test::TempDir();
    const TFakeProgram& p = test::FakePrograms().front();
    SCOPED_TRACE(p.name);
    const QString path = test::WriteFakeProgram(dir, QStringLiteral("ending"), p);
    ASSERT_TRUE(test::RunChildThatQuits("OutsideProgramEndChild.Run", path, p.processes));
    EXPECT_TRUE(test::AllGone(test::FakeProgramProcesses(path)));
    EXPECT_TRUE(test::NoneLeft(path));
}

TEST(OutsideProgram, AnEndItsOwnAProgramMissingAndAFailureAreToldAsTheyWere)
{
    const QString dir = test::TempDir();
    const struct {
        const char* name;
        QByteArray script;
        TOutsideAnswer::TEnd end;
        int code;
        bool crashed;
        QByteArray output;
    } cases[] = {
        {"ends", "#!/bin/sh\nprintf hola\n", TOutsideAnswer::Finished, 0, false, "hola"},
        {"fails", "#!/bin/sh\nprintf no >&2\nexit 3\n", TOutsideAnswer::Finished, 3, false, ""},
        {"crashes", "#!/bin/sh\nkill -SEGV $$\n", TOutsideAnswer::Finished, 0, true, ""},
        // Its child outlives it: the group ends with the program.
        {"leaves", "#!/bin/sh\nsleep 600 &\necho $! > \"$0.child\"\nprintf hecho\n", TOutsideAnswer::Finished, 0, false,
         "hecho"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = QDir(dir).filePath(QString::fromLatin1(c.name));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.script);
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
        TOutsideRun run;
        run.Program = path;
        run.TimeLimitMs = 600000;
        run.OutputLimit = 100;
        run.ErrorLimit = 100;
        const TOutsideAnswer a = RunOutsideProgram(run, QString());
        EXPECT_EQ(a.End, c.end);
        if (!c.crashed) {
            EXPECT_EQ(a.ExitCode, c.code);
        }
        EXPECT_EQ(a.Crashed, c.crashed);
        EXPECT_EQ(a.Output, c.output);
        QFile child(path + QStringLiteral(".child"));
        if (child.open(QIODevice::ReadOnly)) {
            EXPECT_TRUE(test::AllGone({pid_t(child.readAll().trimmed().toInt())}));
        }
    }
    TOutsideRun missing;
    missing.Program = QDir(dir).filePath(QStringLiteral("no-existe"));
    EXPECT_EQ(RunOutsideProgram(missing, QString()).End, TOutsideAnswer::NotStarted);
    EXPECT_FALSE(RunProgram(missing.Program, {}, false, true));
}

} // namespace
} // namespace qlx
