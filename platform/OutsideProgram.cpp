#include "platform/OutsideProgram.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <signal.h>
#include <unistd.h>

#include <utility>

namespace qlx {

namespace {

TOutsideWaitDisplay& WaitDisplay()
{
    static TOutsideWaitDisplay display;
    return display;
}

// Appends what still fits under limit; true when more came than fitted.
bool AppendBounded(QByteArray& to, const QByteArray& more, qint64 limit)
{
    const qint64 room = std::max<qint64>(0, limit - to.size());
    to.append(more.left(room));
    return more.size() > room;
}

} // namespace

TOutsideWaitDisplay SetOutsideWaitDisplay(TOutsideWaitDisplay display)
{
    return std::exchange(WaitDisplay(), std::move(display));
}

TOutsideProgram::TOutsideProgram(QObject* parent)
    : QObject(parent)
{
}

TOutsideProgram::~TOutsideProgram()
{
    if (m_process) {
        m_process->disconnect(this);
        KillGroup();
    }
}

bool TOutsideProgram::Running() const
{
    return !m_done;
}

void TOutsideProgram::Start(const TOutsideRun& run)
{
    m_run = run;
    m_cut = false;
    m_done = false;
    m_stopped = TOutsideAnswer::Finished;
    m_output.clear();
    m_errors.clear();
    m_group = 0;
    delete m_process;
    m_process = new QProcess(this);
    // A session of its own makes the program the leader of a new process
    // group, which takes every child it starts: ending the group ends them
    // all, also those that would outlive it.
    m_process->setChildProcessModifier([] { ::setsid(); });
    if (!run.Folder.isEmpty())
        m_process->setWorkingDirectory(run.Folder);
    m_process->setStandardInputFile(QProcess::nullDevice());
    // A stream not wanted goes nowhere; a wanted one is read as it comes,
    // so that neither grows in the toolkit's buffers.
    if (run.OutputLimit <= 0)
        m_process->setStandardOutputFile(QProcess::nullDevice());
    if (run.ErrorLimit <= 0)
        m_process->setStandardErrorFile(QProcess::nullDevice());
    connect(m_process, &QProcess::readyReadStandardOutput, this, &TOutsideProgram::ReadOutput);
    connect(m_process, &QProcess::readyReadStandardError, this, &TOutsideProgram::ReadErrors);
    connect(m_process, &QProcess::finished, this,
            [this](int code, QProcess::ExitStatus status) { Finish(code, status != QProcess::NormalExit); });
    connect(m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError e) {
        if (e == QProcess::FailedToStart && !m_done) {
            m_stopped = TOutsideAnswer::NotStarted;
            Finish(0, false);
        }
    });
    if (!m_timer) {
        m_timer = new QTimer(this);
        m_timer->setSingleShot(true);
        connect(m_timer, &QTimer::timeout, this, [this] { Stop(TOutsideAnswer::TimedOut); });
    }
    m_process->start(run.Program, run.Arguments);
    if (!m_done && m_process->state() != QProcess::NotRunning)
        m_group = m_process->processId();
    if (!m_done && run.TimeLimitMs > 0)
        m_timer->start(run.TimeLimitMs);
}

void TOutsideProgram::Cancel()
{
    Stop(TOutsideAnswer::Cancelled);
}

void TOutsideProgram::Stop(TOutsideAnswer::TEnd why)
{
    if (m_done)
        return;
    if (m_stopped == TOutsideAnswer::Finished)
        m_stopped = why;
    KillGroup();
}

void TOutsideProgram::KillGroup()
{
    if (m_group > 0)
        ::kill(-pid_t(m_group), SIGKILL);
    // Not started as a group leader yet: the process alone.
    if (m_process && m_process->state() != QProcess::NotRunning)
        m_process->kill();
}

void TOutsideProgram::ReadOutput()
{
    // A stream sent nowhere has nothing to read.
    if (m_run.OutputLimit <= 0)
        return;
    const QByteArray more = m_process->readAllStandardOutput();
    if (m_cut)
        return;
    if (AppendBounded(m_output, more, m_run.OutputLimit)) {
        m_cut = true;
        KillGroup();
    }
}

void TOutsideProgram::ReadErrors()
{
    if (m_run.ErrorLimit <= 0)
        return;
    AppendBounded(m_errors, m_process->readAllStandardError(), m_run.ErrorLimit);
}

void TOutsideProgram::Finish(int code, bool crashed)
{
    if (m_done)
        return;
    m_timer->stop();
    if (m_stopped != TOutsideAnswer::NotStarted) {
        ReadOutput();
        ReadErrors();
    }
    // What the program left running in its group ends with it.
    KillGroup();
    m_done = true;
    TOutsideAnswer a;
    a.TimeLimitMs = m_run.TimeLimitMs;
    a.End = m_stopped;
    a.ExitCode = code;
    a.Cut = m_cut;
    a.Crashed = crashed && !m_cut && m_stopped == TOutsideAnswer::Finished;
    a.Output = std::exchange(m_output, {});
    a.Errors = std::exchange(m_errors, {});
    m_group = 0;
    emit Ended(a);
}

TOutsideAnswer RunOutsideProgram(const TOutsideRun& run, const QString& text)
{
    TOutsideProgram program;
    TOutsideAnswer answer;
    bool ended = false;
    QEventLoop loop;
    QObject::connect(&program, &TOutsideProgram::Ended, &loop, [&](const TOutsideAnswer& a) {
        answer = a;
        ended = true;
        loop.quit();
    });
    program.Start(run);
    std::unique_ptr<IOutsideWait> shown;
    if (!ended && WaitDisplay())
        shown = WaitDisplay()(text, [&program] { program.Cancel(); });
    if (!ended)
        loop.exec();
    return answer;
}

} // namespace qlx
