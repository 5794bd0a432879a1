#include "shell/Recovery.h"

#include "base/Exceptions.h"
#include "base/GeneralProcs.h"
#include "grid/Grid.h"
#include "platform/FileLock.h"
#include "platform/MsgBox.h"
#include "shell/CWWin.h"
#include "shell/Main.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <exception>
#include <sys/socket.h>
#include <unistd.h>

namespace qlx {

const QString TRecovery::ListName = QStringLiteral("opened_files.~bak");

namespace {

// Names of copies written by this program: "opened_files_" + a token of
// letters, digits, "-" or "_" + "~.bak". Lists of older versions name
// "opened_files_" + n + "~.bak" by their line number instead.
const QRegularExpression& CopyNamePattern()
{
    static const QRegularExpression re(QStringLiteral("^opened_files_[0-9A-Za-z_-]+~\\.bak$"));
    return re;
}

QString NumberedCopyName(int n)
{
    return QStringLiteral("opened_files_%1~.bak").arg(n);
}

// The lock beside a list: "opened_files.~bak" → "opened_files.lock",
// "opened_files.<token>.~bak" → "opened_files.<token>.lock".
QString LockOfList(const QString& listFile)
{
    QString base = listFile;
    base.chop(int(QStringLiteral(".~bak").size()));
    return base + QStringLiteral(".lock");
}

// Lists of programs started beside the first one.
const QRegularExpression& InstanceListPattern()
{
    static const QRegularExpression re(QStringLiteral("^opened_files\\.[0-9A-Za-z_-]+\\.~bak$"));
    return re;
}

} // namespace

uint64_t SteadyTicks()
{
    return uint64_t(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

TRecovery::TRecovery(TMain& main, QTimer* timer, TTickClock clock)
    : QObject(&main)
    , m_main(main)
    , m_timer(timer)
    , m_clock(clock ? std::move(clock) : TTickClock(SteadyTicks))
{
    LastBackupTime = Now();
    if (m_timer)
        connect(m_timer, &QTimer::timeout, this, &TRecovery::TimerFired);
}

TRecovery::~TRecovery() = default;

QString TRecovery::Folder() const
{
    return m_main.AppDataPath();
}

void TRecovery::Claim() const
{
    if (m_lock)
        return;
    try {
        auto first = std::make_unique<TFileLock>(LockOfList(Folder() + ListName), 0600);
        if (first->TryLock()) {
            m_lock = std::move(first);
            m_listName = ListName;
            return;
        }
        for (;;) {
            const QString token = QStringLiteral("p%1_%2_%3")
                                      .arg(QCoreApplication::applicationPid())
                                      .arg(QDateTime::currentMSecsSinceEpoch(), 0, 36)
                                      .arg(++m_serial);
            const QString list = QStringLiteral("opened_files.%1.~bak").arg(token);
            if (QFileInfo::exists(Folder() + list))
                continue;
            auto own = std::make_unique<TFileLock>(LockOfList(Folder() + list), 0600);
            if (own->TryLock()) {
                m_lock = std::move(own);
                m_listName = list;
                return;
            }
        }
    } catch (const SimpleMessageException&) {
        // A folder where no lock can be made: the first list, as before.
        m_listName = ListName;
    }
}

QString TRecovery::ListFile() const
{
    Claim();
    return Folder() + m_listName;
}

int64_t TRecovery::Period() const
{
    return m_main.S.AutoBackUpSeconds;
}

void TRecovery::WatchIdle()
{
    if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance(thread()))
        connect(d, &QAbstractEventDispatcher::aboutToBlock, this, &TRecovery::Idle);
}

void TRecovery::Idle()
{
    if (Period() <= 0 || m_busy)
        return;
    const uint64_t now = Now();
    if (now - LastBackupTime <= uint64_t(Period()) * 1000)
        return;
    LastBackupTime = now;
    if (m_timer)
        m_timer->stop();
    m_busy = true;
    try {
        SaveRecoveryFiles();
        m_errorShown = false;
    } catch (const std::exception& e) {
        // Told once; the list on disk names only sound copies, and the next
        // pass tries the failed copy again.
        if (!m_errorShown) {
            m_errorShown = true;
            MsgBox(QStringLiteral("No se pudo guardar la copia de recuperación.\n\n") + QString::fromUtf8(e.what()),
                   QStringLiteral("Error"), MB_OK | MB_ICONERROR);
        }
    }
    m_busy = false;
}

void TRecovery::TimerFired()
{
    if (Period() <= 0)
        return;
    if (double(Now() - LastBackupTime) > 1.5 * double(Period()) * 1000.0)
        Idle();
}

void TRecovery::ChangeMade()
{
    if (Period() != 0 && m_timer && !m_timer->isActive())
        m_timer->start();
}

QString TRecovery::FreshCopyName() const
{
    // A token no file of the folder holds yet; the clock keeps names of
    // different runs apart, the serial those of one pass.
    const QString stamp = QString::number(QDateTime::currentMSecsSinceEpoch(), 36);
    for (;;) {
        const QString name = QStringLiteral("opened_files_r%1_%2_%3~.bak")
                                 .arg(stamp)
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(++m_serial);
        if (!QFileInfo::exists(Folder() + name))
            return name;
    }
}

void TRecovery::SaveRecoveryFiles()
{
    // Notes still in the notepad make their puzzle changed.
    m_main.HandOverNotes();
    const QList<TCWWin*> windows = m_main.PuzzleWindows();
    if (Period() != 0) {
        for (qsizetype i = windows.size() - 1; i >= 0; --i) {
            if (windows[i]->FillerState != TFillState::NoFill) {
                // Put off: due again two seconds from now.
                LastBackupTime = Now() - uint64_t(Period()) * 1000 + 2000;
                if (m_timer)
                    m_timer->start();
                return;
            }
        }
    }

    std::vector<TRecoveryEntry> list;
    std::exception_ptr failure;
    for (qsizetype i = windows.size() - 1; i >= 0; --i) {
        TCWWin* w = windows[i];
        if (w->IsTemporaryForm || !w->TheGrid || !w->TheGrid->HasChanged() || w->NoSaveConfirmed)
            continue;
        TRecoveryEntry entry{w->TheGrid->FileState().FName, QString(), w->TheGrid->FileState().HasChangedCount, w};
        const TRecoveryEntry* old = nullptr;
        for (const TRecoveryEntry& e : LastBackupFiles) {
            if (e.Window == w) {
                old = &e;
                break;
            }
        }
        if (old && old->Name == entry.Name && old->Count == entry.Count && !old->CopyFile.isEmpty()) {
            entry.CopyFile = old->CopyFile; // still current
        } else {
            const QString name = FreshCopyName();
            try {
                w->SaveTemporary(Folder() + name);
                entry.CopyFile = name;
            } catch (...) {
                if (!failure)
                    failure = std::current_exception();
                // The older copy of this puzzle (if any) still stands for it;
                // its count makes the next pass try again.
                if (!old || old->Name != entry.Name || old->CopyFile.isEmpty())
                    continue;
                entry.CopyFile = old->CopyFile;
                entry.Count = old->Count;
            }
        }
        list.push_back(entry);
    }

    const bool same
        = list.size() == LastBackupFiles.size() && std::equal(list.begin(), list.end(), LastBackupFiles.begin());
    const QString listFile = ListFile();
    bool committed = true;
    if (list.empty()) {
        if (QFileInfo::exists(listFile))
            committed = QFile::remove(listFile);
    } else if (!same || !QFileInfo::exists(listFile)) {
        try {
            WriteList(list);
        } catch (...) {
            committed = false;
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (committed) {
        // Copies that the list on disk no longer names are not needed.
        for (const TRecoveryEntry& e : LastBackupFiles) {
            const bool kept = std::any_of(list.begin(), list.end(),
                                          [&](const TRecoveryEntry& n) { return n.CopyFile == e.CopyFile; });
            if (!kept && !e.CopyFile.isEmpty())
                QFile::remove(Folder() + e.CopyFile);
        }
        LastBackupFiles = std::move(list);
    } else {
        // The old list still holds: remove the copies made for the new one.
        for (const TRecoveryEntry& e : list) {
            const bool old = std::any_of(LastBackupFiles.begin(), LastBackupFiles.end(),
                                         [&](const TRecoveryEntry& o) { return o.CopyFile == e.CopyFile; });
            if (!old)
                QFile::remove(Folder() + e.CopyFile);
        }
    }
    if (failure)
        std::rethrow_exception(failure);
}

void TRecovery::WriteList(const std::vector<TRecoveryEntry>& list) const
{
    QString text;
    for (const TRecoveryEntry& e : list)
        text += e.Name + u'\t' + e.CopyFile + u'\n';
    SaveTextFile(ListFile(), text, TEncoding::Utf8());
}

std::vector<TRecoveryEntry> TRecovery::ReadList(const QString& listFile)
{
    std::vector<TRecoveryEntry> result;
    QString text = LoadTextFile(listFile, std::nullopt, true);
    QStringList lines = text.split(u'\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        TRecoveryEntry e;
        const qsizetype tab = line.lastIndexOf(u'\t');
        if (tab >= 0 && CopyNamePattern().match(line.mid(tab + 1)).hasMatch()) {
            e.Name = line.left(tab);
            e.CopyFile = line.mid(tab + 1);
        } else {
            e.Name = line;
            e.CopyFile = NumberedCopyName(i + 1);
        }
        result.push_back(e);
    }
    return result;
}

void TRecovery::KeepUntitledNumber(const QString& name)
{
    // A restored untitled puzzle keeps its number: the next new puzzle
    // counts on from it rather than taking the same name again.
    if (!IsUntitledName(name))
        return;
    const QString file = QFileInfo(name).fileName();
    const QString digits = file.mid(file.indexOf(UntitledName()) + UntitledName().size());
    bool ok = false;
    const int n = digits.toInt(&ok);
    m_main.OpenNum = std::max(m_main.OpenNum, ok ? n : 1);
}

int TRecovery::Restore()
{
    LastBackupFiles.clear();
    // This program's own list is that of the first program when it is gone.
    int opened = RestoreList(ListFile());
    // Lists of other programs that are gone: taken over under their locks,
    // so that two starts never reopen the same copies.
    std::vector<std::unique_ptr<TFileLock>> taken;
    std::vector<QString> orphans;
    const QStringList names = QDir(Folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : names) {
        if (name == m_listName || !InstanceListPattern().match(name).hasMatch())
            continue;
        auto lock = std::make_unique<TFileLock>(LockOfList(Folder() + name), 0600);
        try {
            if (!lock->TryLock())
                continue; // its program still runs
        } catch (const SimpleMessageException&) {
            continue;
        }
        opened += RestoreList(Folder() + name);
        taken.push_back(std::move(lock));
        orphans.push_back(Folder() + name);
    }
    if (!orphans.empty()) {
        try {
            // The copies taken over are named by this program's list before
            // the other list goes.
            if (!LastBackupFiles.empty())
                WriteList(LastBackupFiles);
            for (const QString& orphan : orphans)
                QFile::remove(orphan);
        } catch (...) {
            // The other lists stay and are offered again at the next start.
        }
    }
    return opened;
}

int TRecovery::RestoreList(const QString& listFile)
{
    if (!QFileInfo::exists(listFile))
        return 0;
    int opened = 0;
    try {
        for (TRecoveryEntry e : ReadList(listFile)) {
            const QString copy = Folder() + e.CopyFile;
            if (!QFileInfo::exists(copy))
                break;
            TCWWin* form = nullptr;
            m_main.OpenFile(copy, false, false, form);
            if (!form)
                break;
            form->TheGrid->FileState().FName = e.Name;
            KeepUntitledNumber(e.Name);
            form->TheGrid->SetHasChanged(true);
            form->UpdateCaption();
            m_main.RemoveRecentFile(e.Name);
            m_main.RemoveRecentFile(QFileInfo(copy).absoluteFilePath());
            e.Count = form->TheGrid->FileState().HasChangedCount;
            e.Window = form;
            LastBackupFiles.push_back(e);
            ++opened;
        }
    } catch (...) {
        // Unreadable copies end the reopening quietly; those reopened stay.
    }
    return opened;
}

// ---- SIGTERM -----------------------------------------------------------------

namespace {
int g_termPipe[2] = {-1, -1};
QPointer<QSocketNotifier> g_termNotifier;

void OnTerm(int)
{
    const char c = 1;
    // Only an async-signal-safe write here; the main thread does the rest.
    [[maybe_unused]] const ssize_t n = ::write(g_termPipe[1], &c, 1);
}
} // namespace

void InstallTerminationHandler(TMain& main)
{
    if (g_termNotifier)
        return;
    if (g_termPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_termPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(qintptr(g_termPipe[0]), QSocketNotifier::Read, &main);
    QObject::connect(notifier, &QSocketNotifier::activated, &main, [&main, notifier] {
        notifier->setEnabled(false);
        char c = 0;
        [[maybe_unused]] const ssize_t n = ::read(g_termPipe[0], &c, 1);
        main.EndSessionBySignal();
    });
    g_termNotifier = notifier;
    struct sigaction sa = {};
    sa.sa_handler = OnTerm;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
}

} // namespace qlx
