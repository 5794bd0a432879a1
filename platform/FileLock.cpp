/*
 * Takes an exclusive flock on a side file and keeps the descriptor open for as long as the lock is
 * held. Lock polls through Acquire and tells the waiter who the holder is, as read from the side
 * file; TakeWriteLock turns the outcome into a lock, null or EAbort. As unlocking can remove the
 * side file, a lock counts only when the path still leads to the locked file.
 */
#include "platform/FileLock.h"

#include "base/CheckedFile.h"
#include "base/Exceptions.h"

#include <QFile>
#include <QHostInfo>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qlx {

namespace {

int FlockRetry(int fd, int op)
{
    // Only an interrupting signal is retried; any other failure returns with errno intact for the
    // caller to examine.
    int r;
    do {
        r = ::flock(fd, op);
    } while (r != 0 && errno == EINTR);
    return r;
}

// "program pid host": what the holder writes into the side file.
QByteArray HolderLine()
{
    return QByteArray(program_invocation_short_name) + ' ' + QByteArray::number(qint64(::getpid())) + ' '
        + QHostInfo::localHostName().toUtf8() + '\n';
}

} // namespace

TFileLock::TFileLock(QString lockFile, mode_t mode, bool removeOnUnlock)
    : m_name(std::move(lockFile))
    , m_mode(mode)
    , m_remove(removeOnUnlock)
{
}

TFileLock::~TFileLock()
{
    Unlock();
}

bool TFileLock::Acquire(bool wait)
{
    // A second call on a held lock succeeds without nesting: one Unlock gives it up.
    if (m_fd >= 0)
        return true;
    const QByteArray path = QFile::encodeName(m_name);
    for (;;) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, m_mode);
        if (fd < 0)
            throw SimpleMessageException(
                QStringLiteral("No se puede bloquear el archivo %1: %2").arg(m_name, WriteErrorText(errno)));
        if (FlockRetry(fd, LOCK_EX | (wait ? 0 : LOCK_NB)) != 0) {
            // Saved first, since close may change errno.
            const int err = errno;
            ::close(fd);
            if (err == EWOULDBLOCK)
                return false;
            throw SimpleMessageException(
                QStringLiteral("No se puede bloquear el archivo %1: %2").arg(m_name, WriteErrorText(err)));
        }
        // The previous holder may have removed the side file between our
        // open and our lock: a lock on a file no longer there guards nothing.
        struct stat mine, named;
        // On a mismatch the loop closes this descriptor and opens the name again, creating it when
        // it is gone.
        if (::fstat(fd, &mine) == 0 && ::stat(path.constData(), &named) == 0 && mine.st_dev == named.st_dev
            && mine.st_ino == named.st_ino) {
            const QByteArray line = HolderLine();
            // The lock rests on flock alone, so a failure to write the name does not undo it.
            if (::ftruncate(fd, 0) == 0) {
                [[maybe_unused]] const ssize_t n = ::pwrite(fd, line.constData(), size_t(line.size()), 0);
            }
            m_fd = fd;
            return true;
        }
        ::close(fd);
    }
}

bool TFileLock::TryLock()
{
    return Acquire(false);
}

bool TFileLock::Lock(const std::function<bool(const QString& holder)>& waiting, int pollMs)
{
    if (!waiting)
        return Acquire(true);
    while (!Acquire(false)) {
        // The holder writes its name just after it took the lock: a moment
        // later the waiter can say who it is instead of "another program".
        QString holder = HolderOf(m_name);
        // With pollMs 100 this looks at most 20 times, 5 ms apart, and stops early once a name
        // appears or the lock is free.
        for (int waited = 0; holder.isEmpty() && waited < std::max(1, pollMs) && IsHeld(m_name); waited += 5) {
            QThread::msleep(5);
            holder = HolderOf(m_name);
        }
        if (!waiting(holder))
            return false;
        QThread::msleep(unsigned(std::max(1, pollMs)));
    }
    return true;
}

void TFileLock::Unlock()
{
    if (m_fd < 0)
        return;
    // Removed while still held: whoever opened it meanwhile finds on
    // locking that the name is gone and starts again.
    if (m_remove)
        ::unlink(QFile::encodeName(m_name).constData());
    ::close(m_fd);
    m_fd = -1;
}

bool TFileLock::IsHeld(const QString& lockFile)
{
    const int fd = ::open(QFile::encodeName(lockFile).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // A shared lock is refused while another descriptor holds the exclusive one; if granted, the
    // close below drops it again.
    const bool held = FlockRetry(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

QString TFileLock::HolderOf(const QString& lockFile)
{
    QFile f(lockFile);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    // "qlx 1234 host1" reads as "qlx, proceso 1234", with " en host1" added when that is not this
    // machine.
    const QStringList parts = QString::fromUtf8(f.readLine(512)).trimmed().split(u' ', Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return QString();
    QString text = QStringLiteral("%1, proceso %2").arg(parts[0], parts[1]);
    if (parts.size() > 2 && parts[2] != QHostInfo::localHostName())
        text += QStringLiteral(" en %1").arg(parts[2]);
    return text;
}

std::unique_ptr<TFileLock> TakeWriteLock(const QString& lockFile,
                                         const std::function<bool(const QString& holder)>& waiting, int pollMs)
{
    auto lock = std::make_unique<TFileLock>(lockFile);
    bool waited = false;
    bool got = true;
    try {
        got = lock->Lock(
            [&](const QString& holder) {
                waited = true;
                // An empty holder is replaced here because the empty string is kept for the
                // closing call below.
                return waiting(holder.isEmpty() ? QStringLiteral("otro programa") : holder);
            },
            pollMs);
    } catch (const SimpleMessageException&) {
        return nullptr;
    }
    // This closing call also comes when the wait was given up, before EAbort is thrown; its result
    // is ignored.
    if (waited)
        waiting(QString());
    if (!got)
        throw EAbort();
    return lock;
}

} // namespace qlx
