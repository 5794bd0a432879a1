#include "shell/Recovery.h"

#include "base/Exceptions.h"
#include "base/FileNameBytes.h"
#include "base/GeneralProcs.h"
#include "grid/Grid.h"
#include "platform/FileLock.h"
#include "platform/MsgBox.h"
#include "shell/CWWin.h"
#include "shell/Main.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <exception>
#include <sys/socket.h>
#include <sys/stat.h>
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

// While a copy is read, the reader's own error boxes are not shown: their
// text becomes the reason the one message of the restore gives for that
// copy. Other boxes go on to the responder that was installed.
class TReasonCollector : public IMsgBoxResponder {
public:
    TReasonCollector()
        : m_prev(SetMsgBoxResponder(this))
    {
    }
    ~TReasonCollector() override { SetMsgBoxResponder(m_prev); }
    TReasonCollector(const TReasonCollector&) = delete;
    TReasonCollector& operator=(const TReasonCollector&) = delete;
    int Answer(const MsgBoxRequest& r) override
    {
        if ((r.flags & 0xF0) != MB_ICONERROR)
            return m_prev ? m_prev->Answer(r) : MsgBoxDefaultButton(r.flags);
        if (Reason.isEmpty()) {
            // The copy's own name means nothing to the user: the text
            // before it, on one line.
            QString text = r.text;
            const qsizetype named = text.indexOf(QStringLiteral("\n\n«"));
            if (named > 0)
                text.truncate(named);
            Reason = text.simplified();
        }
        return MsgBoxDefaultButton(r.flags);
    }
    QString Reason;

private:
    IMsgBoxResponder* m_prev;
};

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
    if (Period() <= 0) {
        // Switched off while it ran: it stops rather than fire for nothing.
        if (m_timer)
            m_timer->stop();
        return;
    }
    // A period changed in the preferences holds from now on.
    if (m_timer && m_timer->interval() != AutoBackupIntervalMs(Period()))
        m_timer->setInterval(AutoBackupIntervalMs(Period()));
    if (double(Now() - LastBackupTime) > 1.5 * double(Period()) * 1000.0)
        Idle();
}

void TRecovery::ChangeMade()
{
    if (Period() != 0 && m_timer && !m_timer->isActive())
        StartTimer();
}

void TRecovery::PeriodChanged()
{
    if (!m_timer)
        return;
    if (Period() <= 0) {
        m_timer->stop();
        return;
    }
    if (m_timer->isActive() && m_timer->interval() != AutoBackupIntervalMs(Period()))
        StartTimer();
}

void TRecovery::StartTimer()
{
    if (!m_timer)
        return;
    // The period as the preferences give it now: a program started with
    // copies off has no interval of its own yet (an interval of 0 would
    // fire at every turn of the event loop).
    m_timer->setInterval(AutoBackupIntervalMs(Period()));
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
                StartTimer();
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
        TRecoveryEntry entry{w->TheGrid->FileState().FName, QString(), w->TheGrid->FileState().HasChangedCount,
                             w->SavedTime, w};
        const TRecoveryEntry* old = nullptr;
        for (const TRecoveryEntry& e : LastBackupFiles) {
            if (e.Window == w) {
                old = &e;
                break;
            }
        }
        if (old && old->Name == entry.Name && old->Count == entry.Count && old->SavedTime == entry.SavedTime
            && !old->CopyFile.isEmpty()) {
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

    const bool same = list.size() == LastBackupFiles.size()
        && std::equal(list.begin(), list.end(), LastBackupFiles.begin(),
                      [](const TRecoveryEntry& a, const TRecoveryEntry& b) {
                          return a == b && a.SavedTime == b.SavedTime;
                      });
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

namespace {

const QString kSaveFolders = QStringLiteral("saved_folders.~bak");
constexpr int kMaxSaveFolders = 100;

} // namespace

void TRecovery::NoteSaveFolder(const QString& folder)
{
    if (!m_saveFoldersRead) {
        m_saveFoldersRead = true;
        try {
            m_saveFolders = SaveFolders();
        } catch (const std::exception&) {
        }
    }
    const QString dir = QDir(folder).absolutePath();
    if (m_saveFolders.contains(dir))
        return;
    m_saveFolders.prepend(dir);
    while (m_saveFolders.size() > kMaxSaveFolders)
        m_saveFolders.removeLast();
    try {
        SaveTextFile(Folder() + kSaveFolders, m_saveFolders.join(u'\n') + u'\n', TEncoding::Utf8());
    } catch (const std::exception&) {
        // The save itself goes on; only a kill at its last step would then
        // leave its file for the user to find.
    }
}

QStringList TRecovery::SaveFolders() const
{
    QStringList folders;
    if (QFileInfo::exists(Folder() + kSaveFolders)) {
        try {
            for (const QString& line : LoadTextFile(Folder() + kSaveFolders, std::nullopt, true).split(u'\n'))
                if (!line.trimmed().isEmpty() && !folders.contains(line))
                    folders << line;
        } catch (const std::exception&) {
        }
    }
    const QStringList names = QDir(Folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : names) {
        if (name != ListName && !InstanceListPattern().match(name).hasMatch())
            continue;
        try {
            for (const TRecoveryEntry& e : ReadList(Folder() + name)) {
                if (IsUntitledName(e.Name))
                    continue;
                const QString dir = QFileInfo(e.Name).absolutePath();
                if (!folders.contains(dir))
                    folders << dir;
            }
        } catch (const std::exception&) {
        }
    }
    return folders;
}

void TRecovery::Saved(const TCWWin* window)
{
    const auto it = std::find_if(LastBackupFiles.begin(), LastBackupFiles.end(),
                                 [&](const TRecoveryEntry& e) { return e.Window == window; });
    if (it == LastBackupFiles.end())
        return;
    std::vector<TRecoveryEntry> list = LastBackupFiles;
    list.erase(list.begin() + (it - LastBackupFiles.begin()));
    try {
        if (list.empty()) {
            if (QFileInfo::exists(ListFile()) && !QFile::remove(ListFile()))
                return;
        } else {
            WriteList(list);
        }
    } catch (const std::exception&) {
        // The old list stays; a start still compares the copy's date with
        // the file's and does not offer it.
        return;
    }
    if (!it->CopyFile.isEmpty())
        QFile::remove(Folder() + it->CopyFile);
    LastBackupFiles = std::move(list);
}

void TRecovery::WriteList(const std::vector<TRecoveryEntry>& list) const
{
    QString text;
    for (const TRecoveryEntry& e : list) {
        text += e.Name + u'\t' + e.CopyFile;
        if (e.SavedTime.isValid())
            text += u'\t' + QString::number(e.SavedTime.toMSecsSinceEpoch());
        text += u'\n';
    }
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
        QString line = lines[i];
        TRecoveryEntry e;
        // A third field: the date of the puzzle's file in milliseconds.
        const qsizetype last = line.lastIndexOf(u'\t');
        if (last > 0) {
            bool isDate = false;
            const qint64 ms = line.mid(last + 1).toLongLong(&isDate);
            const qsizetype before = line.lastIndexOf(u'\t', last - 1);
            if (isDate && before >= 0 && CopyNamePattern().match(line.mid(before + 1, last - before - 1)).hasMatch()) {
                e.SavedTime = QDateTime::fromMSecsSinceEpoch(ms);
                line.truncate(last);
            }
        }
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
    QStringList unreadable;
    // This program's own list is that of the first program when it is gone.
    int opened = RestoreList(ListFile(), unreadable);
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
        opened += RestoreList(Folder() + name, unreadable);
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
    // The list on disk names what came back: a copy that could not be read
    // is not offered again at every start, and the passes that follow
    // compare with what the list really holds.
    if (!unreadable.isEmpty() || m_listStale) {
        m_listStale = false;
        try {
            if (LastBackupFiles.empty())
                QFile::remove(ListFile());
            else
                WriteList(LastBackupFiles);
        } catch (...) {
            // The old list stays; the next pass writes it anew.
        }
    }
    // Told once, about every list: what came back and what could not.
    if (opened > 0 || !unreadable.isEmpty())
        MsgBox(RecoveredMessage(LastBackupFiles, unreadable), QStringLiteral("Rompecabezas recuperados"),
               MB_OK | (unreadable.isEmpty() ? MB_ICONINFORMATION : MB_ICONWARNING));
    RemoveOrphanCopies();
    return opened;
}

namespace {

// The modification time of a file to the nanosecond (0: none).
int64_t ModifiedNs(const QString& file)
{
    struct stat st { };
    if (::stat(FileNameToBytes(file).constData(), &st) != 0)
        return 0;
    return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// The process number in the name of a copy this program wrote (0: none).
long CopyWriter(const QString& copyName)
{
    static const QRegularExpression own(QStringLiteral("^opened_files_r[0-9a-z]+_([0-9]+)_[0-9]+~\\.bak$"));
    const QRegularExpressionMatch m = own.match(copyName);
    return m.hasMatch() ? m.captured(1).toLong() : 0;
}

} // namespace

bool TRecovery::SavedSinceCopy(const QString& puzzle, const QString& copyName) const
{
    if (IsUntitledName(puzzle))
        return false;
    // A save the start finished was the last thing its program did.
    const long writer = CopyWriter(copyName);
    for (const TFinishedSave& f : FinishedSaves)
        if (writer != 0 && f.Pid == writer && QFileInfo(f.Target) == QFileInfo(puzzle))
            return true;
    const int64_t file = ModifiedNs(puzzle), copied = ModifiedNs(Folder() + copyName);
    return file != 0 && copied != 0 && file > copied;
}

int TRecovery::RestoreList(const QString& listFile, QStringList& unreadable)
{
    if (!QFileInfo::exists(listFile))
        return 0;
    std::vector<TRecoveryEntry> entries;
    try {
        entries = ReadList(listFile);
    } catch (const std::exception& e) {
        unreadable << QStringLiteral("%1 (%2)").arg(QDir::toNativeSeparators(listFile), ExceptionText(e));
        return 0;
    }
    int opened = 0;
    // Each copy on its own: one that cannot be read is told about, and the
    // copies after it still come back.
    for (TRecoveryEntry e : entries) {
        const QString copy = Folder() + e.CopyFile;
        const QString shown = IsUntitledName(e.Name) ? QFileInfo(e.Name).fileName() : QDir::toNativeSeparators(e.Name);
        TCWWin* form = nullptr;
        QString reason;
        if (!QFileInfo::exists(copy)) {
            reason = QStringLiteral("la copia ya no existe");
        } else if (SavedSinceCopy(e.Name, e.CopyFile)) {
            // The file was saved after the copy was made: the copy is an
            // older version, and the file on disk is the newest one.
            QFile::remove(copy);
            m_listStale = true;
            continue;
        } else {
            TReasonCollector told;
            try {
                m_main.OpenFile(copy, false, false, form);
                if (!form)
                    reason = QStringLiteral("la copia no se pudo leer");
            } catch (const EAbort&) {
                reason = QStringLiteral("la copia no se pudo leer");
            } catch (const std::exception& ex) {
                reason = ExceptionText(ex);
            } catch (...) {
                reason = QStringLiteral("la copia no se pudo leer");
            }
            if (!form && !told.Reason.isEmpty())
                reason = told.Reason;
        }
        if (!form) {
            unreadable << QStringLiteral("%1 (%2)").arg(shown, reason);
            continue;
        }
        // Two untitled puzzles of two programs may carry the same name.
        if (IsUntitledName(e.Name))
            e.Name = FreeUntitledName(e.Name, form);
        form->TheGrid->FileState().FName = e.Name;
        KeepUntitledNumber(e.Name);
        // A later save compares the puzzle file's date with the one the
        // window had read or saved, not with the copy's.
        form->SavedTime = IsUntitledName(e.Name) ? QDateTime() : e.SavedTime;
        form->TheGrid->SetHasChanged(true);
        form->UpdateCaption();
        m_main.RemoveRecentFile(e.Name);
        m_main.RemoveRecentFile(QFileInfo(copy).absoluteFilePath());
        e.Count = form->TheGrid->FileState().HasChangedCount;
        e.Window = form;
        LastBackupFiles.push_back(e);
        ++opened;
    }
    return opened;
}

QString TRecovery::FreeUntitledName(const QString& name, const TCWWin* self) const
{
    auto taken = [&](const QString& candidate) {
        for (TCWWin* w : m_main.PuzzleWindows())
            if (w != self && w->TheGrid && w->TheGrid->FileState().FName == candidate)
                return true;
        return false;
    };
    if (!taken(name))
        return name;
    int n = std::max(m_main.OpenNum, 1);
    QString candidate;
    do
        candidate = UntitledName() + QString::number(++n);
    while (taken(candidate));
    return candidate;
}

void TRecovery::RemoveOrphanCopies() const
{
    // Only what this program can prove it made: copies named with its own
    // prefix and the process number of their writer, whose process has
    // ended, and which no list on disk (of a running program or not) names.
    static const QRegularExpression own(QStringLiteral("^opened_files_r[0-9a-z]+_([0-9]+)_[0-9]+~\\.bak$"));
    QSet<QString> named;
    const QStringList files = QDir(Folder()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : files) {
        if (name != ListName && !InstanceListPattern().match(name).hasMatch())
            continue;
        try {
            for (const TRecoveryEntry& e : ReadList(Folder() + name))
                named.insert(e.CopyFile);
        } catch (...) {
            return; // a list that cannot be read may name any copy
        }
    }
    for (const TRecoveryEntry& e : LastBackupFiles)
        named.insert(e.CopyFile);
    for (const QString& name : files) {
        const QRegularExpressionMatch m = own.match(name);
        if (!m.hasMatch() || named.contains(name))
            continue;
        const qint64 pid = m.captured(1).toLongLong();
        if (pid <= 0 || pid == QCoreApplication::applicationPid())
            continue;
        // kill with no signal: ESRCH says no process has that number.
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH)
            continue;
        QFile::remove(Folder() + name);
    }
}

QString TRecovery::RecoveredMessage(const std::vector<TRecoveryEntry>& entries, const QStringList& unreadable)
{
    QStringList names;
    for (const TRecoveryEntry& e : entries)
        names << (IsUntitledName(e.Name) ? QFileInfo(e.Name).fileName() : QDir::toNativeSeparators(e.Name));
    QString text;
    if (!names.isEmpty())
        text = QStringLiteral("El programa se cerró sin guardar. Se recuperaron estos rompecabezas con los cambios de "
                              "su última copia:\n\n%1\n\nGuárdelos para conservar los cambios.")
                   .arg(names.join(u'\n'));
    if (!unreadable.isEmpty()) {
        if (!text.isEmpty())
            text += QStringLiteral("\n\n");
        text
            += QStringLiteral("No se pudo recuperar la copia de estos rompecabezas:\n\n%1").arg(unreadable.join(u'\n'));
    }
    return text;
}

// ---- SIGTERM, SIGHUP -----------------------------------------------------------------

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
        // A box or dialog waiting for an answer (an error box of the start)
        // would hold the end back for as long as no one answers: each one
        // shown is closed unanswered, and the session ends once none is left.
        auto* ending = new QTimer(&main);
        ending->setInterval(20);
        QObject::connect(ending, &QTimer::timeout, &main, [&main, ending] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
                else
                    modal->close();
                return;
            }
            ending->stop();
            ending->deleteLater();
            main.EndSessionBySignal();
        });
        ending->start();
    });
    g_termNotifier = notifier;
    struct sigaction sa = {};
    sa.sa_handler = OnTerm;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &sa, nullptr);
    // A program started to outlive its terminal (nohup) keeps doing so.
    struct sigaction hup = {};
    if (::sigaction(SIGHUP, nullptr, &hup) != 0 || hup.sa_handler != SIG_IGN)
        ::sigaction(SIGHUP, &sa, nullptr);
}

void ListenForTermination()
{
    if (!g_termNotifier)
        return;
    // Signals that came while the last one was handled are one request.
    char buf[16];
    while (::recv(g_termPipe[0], buf, sizeof buf, MSG_DONTWAIT) > 0) { }
    g_termNotifier->setEnabled(true);
}

} // namespace qlx
