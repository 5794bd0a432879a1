// The trim of the word-list backup folder: started 20 seconds after the last
// backup copy, run on the thread pool, cancelled and awaited before another
// starts and at exit.

#include "shell/Main.h"

#include "platform/Synchronize.h"
#include "wordlists/ListBackups.h"
#include "wordlists/WordListChange.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <utility>

namespace qlx {

struct TMain::TListBackupTrim {
    std::atomic<bool> Cancel{false};
    std::mutex Mutex;
    std::condition_variable Finished;
    bool Done = false;

    void Wait()
    {
        std::unique_lock lock(Mutex);
        Finished.wait(lock, [this] { return Done; });
    }
};

namespace {

constexpr int kListBackupTrimDelayMs = 20000;

} // namespace

void TMain::ListBackupsChanged()
{
    if (!ListBackupTimer) {
        ListBackupTimer = new QTimer(this);
        ListBackupTimer->setObjectName(QStringLiteral("ListBackupTimer"));
        ListBackupTimer->setSingleShot(true);
        ListBackupTimer->setInterval(kListBackupTrimDelayMs);
        connect(ListBackupTimer, &QTimer::timeout, this, &TMain::StartListBackupTrim);
    }
    ListBackupTimer->start();
}

void TMain::StartListBackupTrim()
{
    ListBackupTimerFree();
    TPruneListBackups request;
    request.Folder = ListBackupFolder();
    if (request.Folder.isEmpty())
        return;
    request.Limits.MaxSizeGB = S.ListAutoBackupOptions.MaxSizeGB;
    request.Limits.MaxAgeMonths = S.ListAutoBackupOptions.MaxAgeMonths;
    request.RefusedFolders = QStringList{S.ListDir, S.ThemeListDir};
    auto trim = std::make_shared<TListBackupTrim>();
    m_backupTrim = trim;
    QThreadPool::globalInstance()->start([trim, request] {
        PruneListBackups(request, trim->Cancel);
        {
            std::lock_guard lock(trim->Mutex);
            trim->Done = true;
        }
        trim->Finished.notify_all();
    });
}

void TMain::ListBackupTimerFree()
{
    if (ListBackupTimer)
        ListBackupTimer->stop();
    if (const std::shared_ptr<TListBackupTrim> trim = std::exchange(m_backupTrim, nullptr)) {
        trim->Cancel = true;
        trim->Wait();
    }
}

void InstallListBackupNotice()
{
    // Backups are made on the thread that changes the list; the timer lives
    // on the main thread.
    SetListBackupsChanged([] {
        const auto restart = [] {
            if (TMain* m = MainForm())
                m->ListBackupsChanged();
        };
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            restart();
        else
            Queue(restart);
    });
}

} // namespace qlx
