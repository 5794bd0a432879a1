#pragma once
// An advisory lock between processes: an exclusive flock on a side file
// (by habit "<file>.lock" beside the file it guards). The kernel ends the
// lock with its holder, so a program that dies never leaves a list or a
// settings file locked. The holder writes its program name and process id
// into the side file, so a program that has to wait can say for whom.

#include <QString>

#include <functional>
#include <memory>
#include <sys/types.h>

namespace qlx {

class TFileLock {
public:
    // removeOnUnlock: the side file goes when the lock is given up (it is
    // only debris between uses).
    explicit TFileLock(QString lockFile, mode_t mode = 0644, bool removeOnUnlock = true);
    ~TFileLock();
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;

    const QString& FileName() const { return m_name; }
    bool IsLocked() const { return m_fd >= 0; }

    // Takes the lock if nobody holds it; false when another holder does.
    // Raises SimpleMessageException when the side file cannot be made.
    bool TryLock();
    // Waits for the lock. While another holder has it, waiting(holder) is
    // called every pollMs milliseconds (holder: who has it, in words); the
    // wait ends without the lock when it returns false. Without waiting the
    // call blocks until the lock is free.
    bool Lock(const std::function<bool(const QString& holder)>& waiting = {}, int pollMs = 100);
    void Unlock();

    // Whether some open lock holds lockFile now (this process's included).
    static bool IsHeld(const QString& lockFile);
    // Who holds lockFile, in words ("qlx, proceso 1234"); empty when the
    // side file names nobody.
    static QString HolderOf(const QString& lockFile);

private:
    bool Acquire(bool wait);

    QString m_name;
    mode_t m_mode;
    bool m_remove;
    int m_fd = -1;
};

// The writers' lock of a file that programs change in turn (a word list, a
// clue database). While another program holds it, waiting(holder) is told
// who (in words; "otro programa" when the side file names nobody) about
// every pollMs milliseconds, so that a window can show it and its Cancel
// can work; once the lock is taken after a wait, waiting is told once more
// with an empty holder. A false from waiting ends the wait with EAbort.
// Null when no side file can be made beside the file (a read-only folder,
// where no other program can replace the file either).
std::unique_ptr<TFileLock> TakeWriteLock(const QString& lockFile,
                                         const std::function<bool(const QString& holder)>& waiting, int pollMs = 100);

} // namespace qlx
