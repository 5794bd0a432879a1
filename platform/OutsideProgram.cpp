#include "platform/OutsideProgram.h"

#include "base/FileNameBytes.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <QTimer>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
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

// Every process a run starts carries the run's mark in its environment,
// whatever session or group it moves to and whoever its parent becomes:
// "<this program's process>.<run>". A process that starts its children
// with an environment of its own is still found below its parent.
const char* const kRunMark = "QLX_OUTSIDE_RUN";

QByteArray ProgramMarkPrefix()
{
    return QByteArray(kRunMark) + '=' + QByteArray::number(qint64(::getpid())) + '.';
}

// One process as /proc shows it.
struct TProcessEntry {
    pid_t parent = 0;
    bool ended = false; // a zombie: ended, waiting to be read
    bool marked = false;
};

// Every process there is, with whether its environment holds mark (a whole
// "NAME=value" entry, or its beginning when prefix).
std::map<pid_t, TProcessEntry> ProcessTable(const QByteArray& mark, bool prefix)
{
    std::map<pid_t, TProcessEntry> table;
    const pid_t self = ::getpid();
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const pid_t pid = pid_t(name.toInt(&number));
        if (!number || pid <= 0 || pid == self)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold anything, so the
        // fields are read after its last parenthesis.
        const QByteArray text = stat.read(4096);
        const qsizetype close = text.lastIndexOf(')');
        if (close < 0)
            continue;
        const QList<QByteArray> fields = text.mid(close + 2).split(' ');
        if (fields.size() < 2)
            continue;
        TProcessEntry e;
        e.ended = fields[0] == "Z" || fields[0] == "X";
        e.parent = pid_t(fields[1].toInt());
        if (!e.ended) {
            QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
            if (environ.open(QIODevice::ReadOnly)) {
                // An environment is small; one that is not is read no further.
                const QByteArray all = environ.read(1 << 20);
                for (const QByteArray& entry : all.split('\0'))
                    if (prefix ? entry.startsWith(mark) : entry == mark) {
                        e.marked = true;
                        break;
                    }
            }
        }
        table.emplace(pid, e);
    }
    return table;
}

// The processes still running that carry the mark, the leader, and every
// process below any of them.
std::set<pid_t> MarkedProcesses(const QByteArray& mark, bool prefix, pid_t leader)
{
    const std::map<pid_t, TProcessEntry> table = ProcessTable(mark, prefix);
    std::set<pid_t> found;
    for (const auto& [pid, e] : table)
        if (e.marked || pid == leader)
            found.insert(pid);
    for (bool more = true; more;) {
        more = false;
        for (const auto& [pid, e] : table)
            if (!found.count(pid) && found.count(e.parent)) {
                found.insert(pid);
                more = true;
            }
    }
    std::set<pid_t> running;
    for (pid_t pid : found)
        if (!table.at(pid).ended)
            running.insert(pid);
    return running;
}

// Kills every process of the mark until none is left running: one that
// forks while it is killed leaves a child that the next look finds.
void KillMarked(const QByteArray& mark, bool prefix, pid_t leader)
{
    // A second at most: a killed process ends within microseconds.
    for (int round = 0; round < 1000; ++round) {
        const std::set<pid_t> left = MarkedProcesses(mark, prefix, leader);
        if (left.empty())
            return;
        for (pid_t pid : left)
            ::kill(pid, SIGKILL);
        QThread::usleep(round == 0 ? 0 : 1000);
    }
}

std::atomic<int> g_runs{0};

// Whatever any run started ends with the program.
void EndEveryOutsideRun()
{
    KillMarked(ProgramMarkPrefix(), true, 0);
}

void EndWithTheProgram()
{
    static std::once_flag once;
    std::call_once(once, [] {
        if (QCoreApplication::instance())
            qAddPostRoutine(EndEveryOutsideRun);
        std::atexit(EndEveryOutsideRun);
    });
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
    // The mark finds the run's processes that leave its group.
    m_mark = ProgramMarkPrefix() + QByteArray::number(++g_runs);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kRunMark), QString::fromLatin1(m_mark.mid(qstrlen(kRunMark) + 1)));
    m_process->setProcessEnvironment(environment);
    EndWithTheProgram();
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
    // Those that left the group, by their mark, and those below them; the
    // program itself only while it runs (once read, its number may be
    // another's).
    if (!m_mark.isEmpty())
        KillMarked(m_mark, false,
                   m_process && m_process->state() != QProcess::NotRunning ? pid_t(m_process->processId()) : 0);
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
    if (!ended) {
        // The loop was told to leave by the program's end: the run ends with
        // it, as if cancelled (it did start).
        program.Cancel();
        answer = TOutsideAnswer();
        answer.End = TOutsideAnswer::Cancelled;
        answer.TimeLimitMs = run.TimeLimitMs;
    }
    return answer;
}

TOutsideFile ReadOutsideFile(const QString& path, qint64 limit)
{
    TOutsideFile file;
    // Not through a link (the program could point it at any of the user's
    // files, or at a device), and without waiting for a pipe's writer.
    const int fd
        = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (errno == ELOOP)
            file.NotRegular = QStringLiteral("un enlace");
        return file;
    }
    struct stat st { };
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return file;
    }
    if (!S_ISREG(st.st_mode)) {
        file.NotRegular = NotRegularFileKind(st.st_mode);
        ::close(fd);
        return file;
    }
    file.Opened = true;
    file.Size = st.st_size;
    if (file.Size > limit) {
        file.TooLarge = true;
        ::close(fd);
        return file;
    }
    constexpr qint64 kPiece = 1 << 20;
    file.Bytes.reserve(qsizetype(file.Size));
    QByteArray piece(kPiece, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::read(fd, piece.data(), size_t(std::min(kPiece, limit + 1 - file.Bytes.size())));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        file.Bytes.append(piece.constData(), qsizetype(n));
        if (file.Bytes.size() > limit) {
            // It grew while read.
            struct stat now { };
            file.TooLarge = true;
            file.Size = ::fstat(fd, &now) == 0 ? std::max<qint64>(now.st_size, file.Bytes.size()) : file.Bytes.size();
            file.Bytes = QByteArray();
            ::close(fd);
            return file;
        }
    }
    ::close(fd);
    file.Size = file.Bytes.size();
    return file;
}

QString OutsideFileTooLargeText(const QString& who, qint64 size, qint64 limit)
{
    constexpr qint64 kMB = 1024 * 1024;
    const QLocale spanish(QLocale::Spanish, QLocale::Spain);
    // Whole MB, rounded down; where that would read as the limit itself,
    // the bytes.
    const QString found = size / kMB > limit / kMB ? spanish.toString(size / kMB) + QStringLiteral(" MB")
                                                   : spanish.toString(size) + QStringLiteral(" bytes");
    return QStringLiteral("%1 escribió un archivo de %2, más de los %3 MB que se admiten.")
        .arg(who, found, spanish.toString(limit / kMB));
}

QString OutsideFileNotRegularText(const QString& who, const QString& what)
{
    return QStringLiteral("%1 no escribió un archivo común: en su lugar hay %2.").arg(who, what);
}

} // namespace qlx
