#pragma once
// Outside programs that misbehave, for every place that starts one: each
// writes its own process number and those of the children it starts into a
// list, so that a test can tell that none of them is left, and the waiting
// window the program shows is a fake whose "Cancelar" a timer presses once
// every process of the case runs; the timer can only fire while the
// window's event loop turns.

#include "TestSupport.h"

#include "platform/OutsideProgram.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <signal.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace qlx::test {

struct TFakeProgram {
    const char* name;
    // The script's body after its first line; PIDS stands for the list.
    const char* body;
    // How many processes the case writes into the list.
    int processes;
    // Whether it ends only by a time-out when it is run for its answer
    // (the others are cut at the answer's limit).
    bool hangs;
};

// A program that hangs, one whose child would outlive it, one that floods
// both its streams and then hangs, one that writes an answer far past any
// limit and then hangs, and one that leaves a child in a session of its
// own (outside its group) whose parent is gone.
inline const std::vector<TFakeProgram>& FakePrograms()
{
    static const std::vector<TFakeProgram> programs{
        {"hang", "echo $$ >> PIDS\nexec sleep 600\n", 1, true},
        {"child outlives its parent", "sleep 600 &\necho $! >> PIDS\necho $$ >> PIDS\nexec sleep 600\n", 2, true},
        {"flood", "yes eeeeeeeeeeeeeeee >&2 &\necho $! >> PIDS\necho $$ >> PIDS\nexec yes aaaaaaaaaaaaaaaaaaaaaaaa\n",
         2, false},
        {"cut answer", "echo $$ >> PIDS\nhead -c 3000000 /dev/zero | tr '\\0' 'n'\nexec sleep 600\n", 1, false},
        {"child leaves its session",
         "(setsid sh -c 'echo $$ >> PIDS; exec sleep 600' &)\necho $$ >> PIDS\nexec sleep 600\n", 2, true},
    };
    return programs;
}

// The program's search path with a folder in front, for one test: the
// fake programs there stand for the real ones.
class TPathInFront {
public:
    explicit TPathInFront(const QString& dir)
        : m_old(qgetenv("PATH"))
    {
        qputenv("PATH", QFile::encodeName(dir) + ':' + m_old);
    }
    ~TPathInFront() { qputenv("PATH", m_old); }

private:
    QByteArray m_old;
};

// Writes the case as an executable script named name in dir; its list is
// the file pids beside it.
inline QString WriteFakeProgram(const QString& dir, const QString& name, const TFakeProgram& p)
{
    const QString pids = QDir(dir).filePath(name + QStringLiteral(".pids"));
    QFile::remove(pids);
    // Every process the script starts carries its path in its environment:
    // what is left of it is found without trusting its list or its group.
    QByteArray body = QByteArray("#!/bin/sh\nexport QLX_FAKE_PROGRAM=PATH\n") + p.body;
    body.replace("PIDS", "'" + QFile::encodeName(pids) + "'");
    body.replace("=PATH", "='" + QFile::encodeName(QDir(dir).filePath(name)) + "'");
    const QString path = QDir(dir).filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    f.write(body);
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    return path;
}

// The process numbers the script at path wrote so far.
inline std::vector<pid_t> FakeProgramProcesses(const QString& path)
{
    std::vector<pid_t> out;
    QFile f(path + QStringLiteral(".pids"));
    if (f.open(QIODevice::ReadOnly))
        for (const QByteArray& line : f.readAll().split('\n'))
            if (line.trimmed().toInt() > 0)
                out.push_back(pid_t(line.trimmed().toInt()));
    return out;
}

// Whether the process is gone: no such process, or one that ended and
// waits only for its parent to read its end.
inline bool ProcessGone(pid_t pid)
{
    if (::kill(pid, 0) != 0)
        return true;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return close > 0 && text.mid(close + 2, 1) == "Z";
}

// The processes still running, found by walking /proc, that the fake
// program at path started (its script's children and all below them that
// kept its environment, whatever session, group or parent they have).
inline std::vector<pid_t> FakeProgramLeftovers(const QString& path)
{
    std::vector<pid_t> out;
    const QByteArray mark = "QLX_FAKE_PROGRAM=" + QFile::encodeName(path);
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const pid_t pid = pid_t(name.toInt(&number));
        if (!number || ProcessGone(pid))
            continue;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(mark))
            out.push_back(pid);
    }
    return out;
}

// Waits, turning the event loop, until every process is gone (a minute at
// most: far above what a loaded machine needs to end a killed process).
inline bool AllGone(const std::vector<pid_t>& pids)
{
    QElapsedTimer t;
    t.start();
    const auto gone = [&] {
        for (pid_t p : pids)
            if (!ProcessGone(p))
                return false;
        return true;
    };
    while (!gone() && t.elapsed() < qlx::test::kPatienceMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return gone();
}

// Waits as AllGone until no process of the fake program at path is left,
// as /proc shows them.
inline bool NoneLeft(const QString& path)
{
    QElapsedTimer t;
    t.start();
    while (!FakeProgramLeftovers(path).empty() && t.elapsed() < qlx::test::kPatienceMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return FakeProgramLeftovers(path).empty();
}

// The test executable run as a program that starts the fake program at path
// in the way its test filter names and ends while it runs: the child test
// finds the path and the number of processes to wait for in
// QLX_FAKE_QUIT ("processes|path"). True when the child ended by itself.
inline bool RunChildThatQuits(const char* filter, const QString& path, int processes)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QLX_FAKE_QUIT"), QString::number(processes) + u'|' + path);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.setStandardOutputFile(QProcess::nullDevice());
    child.start(qEnvironmentVariable("QLX_TEST_HELPER", QCoreApplication::applicationFilePath()),
                {QStringLiteral("--gtest_filter=") + QString::fromLatin1(filter)});
    return child.waitForFinished(kPatienceMs) && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
}

// In the child of RunChildThatQuits: the path of the fake program and the
// number of its processes, or nothing when run as a test of its own.
inline std::optional<std::pair<QString, int>> QuitChildJob()
{
    const QString job = qEnvironmentVariable("QLX_FAKE_QUIT");
    const qsizetype bar = job.indexOf(u'|');
    if (bar < 0)
        return std::nullopt;
    return std::make_pair(job.mid(bar + 1), job.left(bar).toInt());
}

// In the child: waits until the fake program at path wrote processes
// numbers; the child then ends with it running.
inline bool WaitForFakeProgram(const QString& path, int processes)
{
    QElapsedTimer t;
    t.start();
    while (int(FakeProgramProcesses(path).size()) < processes && t.elapsed() < kPatienceMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return int(FakeProgramProcesses(path).size()) >= processes;
}

// The waiting window of the outside programs, installed for one test: it
// records what it was shown with, and a timer of the window's event loop
// presses "Cancelar" once the program at path runs with all its processes.
class TFakeOutsideWait {
public:
    TFakeOutsideWait()
        : m_previous(SetOutsideWaitDisplay([this](const QString& text, std::function<void()> cancel) {
            Shown << text;
            m_cancel = std::move(cancel);
            return std::make_unique<TShown>(*this);
        }))
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            ++Ticks;
            if (m_cancel && m_processes > 0 && int(FakeProgramProcesses(m_path).size()) >= m_processes) {
                Seen = FakeProgramProcesses(m_path);
                SeenPath = m_path;
                auto cancel = std::exchange(m_cancel, nullptr);
                cancel();
            }
        });
    }
    ~TFakeOutsideWait() { SetOutsideWaitDisplay(std::move(m_previous)); }

    // Presses "Cancelar" once the script at path wrote processes numbers
    // (0: never), counting the timer's ticks from now.
    void CancelWhenRunning(const QString& path, int processes)
    {
        m_path = path;
        m_processes = processes;
        Ticks = 0;
        Seen.clear();
        m_timer.start();
    }

    QStringList Shown;
    int Open = 0;
    int Ticks = 0;
    std::vector<pid_t> Seen;
    // The program whose processes Seen holds.
    QString SeenPath;

private:
    struct TShown : IOutsideWait {
        explicit TShown(TFakeOutsideWait& w)
            : wait(w)
        {
            ++wait.Open;
        }
        ~TShown() override { --wait.Open; }
        TFakeOutsideWait& wait;
    };
    TOutsideWaitDisplay m_previous;
    std::function<void()> m_cancel;
    QTimer m_timer;
    QString m_path;
    int m_processes = 0;
};

} // namespace qlx::test
