#pragma once
// Crash recovery: while the user works, a copy of every changed puzzle and a
// list naming them are kept in the settings folder; the next start reopens
// them as changed puzzles under their own names. Copies are written at idle
// time once the auto-backup period has passed (a timer forces the write when
// no idle time comes) and put off while a puzzle is being filled.
//
// Every copy gets a name no list has used yet, and the list is replaced in
// one step after its copies are complete: a crash at any moment leaves the
// old list naming old, complete copies, so a puzzle never comes back under
// another puzzle's name.
//
// The copies belong to the running program that writes them: it holds a lock
// on its list for as long as it runs. The first program on a settings folder
// keeps "opened_files.~bak"; one started beside it keeps a list of its own.
// A start reopens only the lists of programs that are gone.

#include "base/CheckedFile.h"

#include <QObject>
#include <QDateTime>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QTimer;

namespace qlx {

class TMain;
class TCWWin;
class TFileLock;

// Milliseconds of a monotonic clock.
using TTickClock = std::function<uint64_t()>;
uint64_t SteadyTicks();

// One line of the recovery list.
struct TRecoveryEntry {
    QString Name; // the puzzle's file name (its untitled name when it has none)
    QString CopyFile; // the copy's file name, inside the settings folder
    int Count = 0; // the grid's change count when the copy was made
    // The date of the puzzle's file as the window last read or saved it
    // (invalid for an untitled puzzle): a save after the restore warns when
    // the file changed since, not because the copy is newer.
    QDateTime SavedTime;
    QPointer<TCWWin> Window;

    bool operator==(const TRecoveryEntry& o) const { return Name == o.Name && CopyFile == o.CopyFile; }
};

class TRecovery : public QObject {
    Q_OBJECT
public:
    // timer: the main window's auto-backup timer (its interval is set by the
    // owner); clock: empty for the system's monotonic clock.
    TRecovery(TMain& main, QTimer* timer, TTickClock clock = {});
    ~TRecovery() override;

    static const QString ListName; // "opened_files.~bak"

    QString Folder() const;
    // This program's own list (claimed on first use).
    QString ListFile() const;

    // The application is about to wait for events.
    void Idle();
    // The auto-backup timer fired.
    void TimerFired();
    // A grid was marked changed: the timer runs (when the period is not 0).
    void ChangeMade();
    // The period was changed (in the preferences): a running timer takes
    // the new period at once, and stops when copies were switched off.
    void PeriodChanged();
    // Writes the copies that are out of date and the list; raises the first
    // copy error after the list of the copies that are sound was written.
    void SaveRecoveryFiles();
    // A puzzle is about to be saved in the folder: the folder is noted
    // (once) in "saved_folders.~bak", so that a start after a save killed
    // at its last step looks there (FinishInterruptedSaves).
    void NoteSaveFolder(const QString& folder);
    // The folders noted, and those of the puzzles the recovery lists name.
    QStringList SaveFolders() const;
    // The puzzle of the window was saved: its copy leaves the list (on disk
    // at once) and is removed.
    void Saved(const TCWWin* window);
    // Reopens the copies of the lists of programs that are gone as changed
    // puzzles; returns how many. Every copy that reads is reopened; the
    // user is told once about the puzzles brought back and those whose copy
    // could not be read. Copies taken over from another program's list
    // join this program's list. Copies that no list names and whose program
    // has ended are removed.
    int Restore();
    // What the user is told after a restore: the puzzles brought back and
    // those whose copy could not be read (with the reason).
    static QString RecoveredMessage(const std::vector<TRecoveryEntry>& entries, const QStringList& unreadable = {});
    // Tests drive the recovery on a clock of their own.
    void SetClock(TTickClock clock) { m_clock = std::move(clock); }
    // Calls Idle whenever the main thread's event loop is about to block.
    void WatchIdle();

    // The lines of a list file: new lines name their copy; lines of older
    // lists hold only the puzzle's name and stand for copy number n.
    static std::vector<TRecoveryEntry> ReadList(const QString& listFile);

    // Saves the start finished for programs killed at their last step: a
    // copy the same program made of the same puzzle is older than the save.
    std::vector<TFinishedSave> FinishedSaves;

    uint64_t LastBackupTime = 0;
    std::vector<TRecoveryEntry> LastBackupFiles;

private:
    int64_t Period() const;
    QString FreshCopyName() const;
    // Takes this program's list: the first list when no running program
    // holds it, else one of its own.
    void Claim() const;
    int RestoreList(const QString& listFile, QStringList& unreadable);
    // Whether the puzzle's file was saved after the copy was made.
    bool SavedSinceCopy(const QString& puzzle, const QString& copyName) const;
    // A name for a restored untitled puzzle that no open window has.
    QString FreeUntitledName(const QString& name, const TCWWin* self) const;
    // Removes copies of ended programs that no list on disk names.
    void RemoveOrphanCopies() const;
    // Starts the timer with the period as the settings now give it.
    void StartTimer();
    void WriteList(const std::vector<TRecoveryEntry>& list) const;
    void KeepUntitledNumber(const QString& name);
    uint64_t Now() const { return m_clock(); }

    TMain& m_main;
    QTimer* m_timer;
    TTickClock m_clock;
    bool m_busy = false;
    bool m_listStale = false; // a restore left out copies its list names
    bool m_errorShown = false; // a failing copy is reported once until a pass succeeds
    mutable uint32_t m_serial = 0;
    mutable std::unique_ptr<TFileLock> m_lock;
    mutable QString m_listName;
    QStringList m_saveFolders; // as in "saved_folders.~bak"
    bool m_saveFoldersRead = false;
};

// SIGTERM and SIGHUP (the terminal that started the program closed) end the
// session as a log-off does: copies written, no questions.
void InstallTerminationHandler(TMain& main);
// After a refused end: the next end signal is heard again.
void ListenForTermination();

} // namespace qlx
