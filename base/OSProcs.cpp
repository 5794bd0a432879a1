#include "base/OSProcs.h"

#include "platform/OutsideProgram.h"
#include "base/FileNameBytes.h"
#include "base/CheckedFile.h"

#include "base/Exceptions.h"
#include "base/FileDigest.h"
#include "base/GeneralProcs.h"
#include <QScreen>
#include <QGuiApplication>
#include "base/Language.h"
#include "platform/MsgBox.h"
#include "platform/Registry.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/types.h>
#include <malloc.h>
#include <map>
#include <mutex>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qlx {

namespace {

std::atomic<bool> g_noURLs{false};

QMutex g_lock; // guards the replaceable roots and the URL opener
QString g_powerRoot = QStringLiteral("/sys/class/power_supply");
QString g_memInfo = QStringLiteral("/proc/meminfo");
UrlOpener g_urlOpener;

QString WithSlash(const QString& folder)
{
    return folder.isEmpty() ? folder : AddBackslash(QDir::fromNativeSeparators(folder));
}

QString Standard(QStandardPaths::StandardLocation loc)
{
    return QStandardPaths::writableLocation(loc);
}

// A folder of the user's xdg-user-dirs file ("XDG_TEMPLATES_DIR=...").
QString UserDir(const char* key, const QString& fallback)
{
    QFile f(Standard(QStandardPaths::GenericConfigLocation) + QStringLiteral("/user-dirs.dirs"));
    if (f.open(QIODevice::ReadOnly)) {
        const QString prefix = QStringLiteral("XDG_%1_DIR=").arg(QLatin1StringView(key));
        for (const QString& raw : QString::fromUtf8(f.readAll()).split(u'\n')) {
            const QString line = raw.trimmed();
            if (!line.startsWith(prefix))
                continue;
            QString v = line.mid(prefix.size());
            if (v.startsWith(u'"') && v.endsWith(u'"') && v.size() >= 2)
                v = v.mid(1, v.size() - 2);
            v.replace(QStringLiteral("$HOME"), QDir::homePath());
            return v;
        }
    }
    return fallback;
}

QString ReadSmallFile(const QString& fileName)
{
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.read(4096)).trimmed();
}

QString PowerRoot()
{
    QMutexLocker lock(&g_lock);
    return g_powerRoot;
}

} // namespace

// ---- Folders, files and processes ------------------------------------------

QString GetSpecialFolder(int index)
{
    const QString home = QDir::homePath();
    const QString data = Standard(QStandardPaths::GenericDataLocation);
    QString folder;
    switch (index) {
    case 0: folder = Standard(QStandardPaths::DesktopLocation); break;
    case 1: folder = data; break;
    case 2: folder = UserDir("TEMPLATES", home + QStringLiteral("/Templates")); break;
    case 3: folder = data + QStringLiteral("/applications"); break;
    case 4: folder = Standard(QStandardPaths::DocumentsLocation); break;
    case 5: break; // favourites: no such folder here
    case 6: folder = Standard(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart"); break;
    case 7: break; // recent, send-to, history and cookies are no folders here
    case 8: break;
    case 9: folder = data + QStringLiteral("/applications"); break;
    case 10: folder = Standard(QStandardPaths::FontsLocation); break;
    case 11: break;
    case 12: break;
    case 13: folder = Standard(QStandardPaths::GenericCacheLocation); break;
    case 14: break;
    case 15: break;
    case 16: folder = QStringLiteral("/etc/xdg/autostart"); break;
    case 17:
    case 18: {
        // The programs of every user: the first shared data folder, where a
        // machine-wide install puts its entries.
        const QString dirs = qEnvironmentVariable("XDG_DATA_DIRS");
        QString first = dirs.section(u':', 0, 0, QString::SectionSkipEmpty);
        if (first.isEmpty())
            first = QStringLiteral("/usr/local/share");
        folder = QDir::cleanPath(first) + QStringLiteral("/applications");
        break;
    }
    case 19: folder = QStringLiteral("/opt"); break;
    case 20: folder = QFileInfo(QDir::tempPath()).canonicalFilePath(); break;
    case 21: break;
    case 22: break;
    case 23: folder = Standard(QStandardPaths::MusicLocation); break;
    case 24: {
        const QStringList all = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
        folder = all.size() > 1 ? all.at(1) : QStringLiteral("/usr/share");
        break;
    }
    default:
        throw SimpleMessageException(
            QStringLiteral("GetSpecialFolder: Error on ShGetSpecialFolderPath (%1)").arg(index));
    }
    return WithSlash(folder);
}

QString GetTempFile()
{
    QTemporaryFile f(QDir(QDir::tempPath()).filePath(QStringLiteral("tmpXXXXXX")));
    f.setAutoRemove(false);
    if (!f.open())
        throw SimpleMessageException(SpanishReason(f.errorString()));
    return f.fileName();
}

namespace {

const QString kTempMark = QStringLiteral(".quorlex-owner");

QMutex g_keptLock;
QStringList g_kept;

bool ProcessRuns(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

} // namespace

QString MakeKeptTempFolder()
{
    QTemporaryDir dir(QDir(QDir::tempPath()).filePath(QStringLiteral("Quorlex-XXXXXX")));
    if (!dir.isValid())
        return {};
    QFile mark(dir.filePath(kTempMark));
    if (!mark.open(QIODevice::WriteOnly) || mark.write(QByteArray::number(QCoreApplication::applicationPid())) <= 0) {
        return {};
    }
    mark.close();
    dir.setAutoRemove(false);
    QMutexLocker lock(&g_keptLock);
    g_kept << dir.path();
    return dir.path();
}

void RemoveKeptTempFolders()
{
    QStringList kept;
    {
        QMutexLocker lock(&g_keptLock);
        kept.swap(g_kept);
    }
    for (const QString& path : kept)
        QDir(path).removeRecursively();
}

int RemoveStaleTempFolders(const QString& root)
{
    const QDir base(root.isEmpty() ? QDir::tempPath() : root);
    int removed = 0;
    const QFileInfoList dirs
        = base.entryInfoList({QStringLiteral("Quorlex-*")}, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo& d : dirs) {
        // Only a folder of ours, of this user, whose program is gone.
        if (d.isSymLink() || d.ownerId() != ::getuid())
            continue;
        QFile mark(QDir(d.filePath()).filePath(kTempMark));
        if (!mark.open(QIODevice::ReadOnly))
            continue;
        bool ok = false;
        const qint64 pid = mark.read(32).trimmed().toLongLong(&ok);
        mark.close();
        if (!ok || ProcessRuns(pid))
            continue;
        if (QDir(d.filePath()).removeRecursively())
            ++removed;
    }
    return removed;
}

bool RunProgram(const QString& program, const QStringList& arguments, bool /*hidden*/, bool wait)
{
    if (program.isEmpty())
        return false;
    if (!wait)
        return QProcess::startDetached(program, arguments);
    TOutsideRun run;
    run.Program = program;
    run.Arguments = arguments;
    return RunOutsideProgram(run, QStringLiteral("Esperando a %1...").arg(QFileInfo(program).fileName())).End
        != TOutsideAnswer::NotStarted;
}

bool SafeFileExists(const QString& fileName, bool assumeOnOtherDrives)
{
    const QString path = QDir::fromNativeSeparators(fileName);
    // The volume of the nearest existing folder on the way to the file.
    QFileInfo probe(path);
    QString dir = probe.absolutePath();
    while (!dir.isEmpty() && !QFileInfo(dir).isDir()) {
        const QString up = QFileInfo(dir).absolutePath();
        if (up == dir)
            break;
        dir = up;
    }
    QStorageInfo volume(dir);
    if (!volume.isValid() || !volume.isReady())
        return assumeOnOtherDrives;
    const QByteArray type = volume.fileSystemType();
    if (type == "iso9660" || type == "udf")
        return assumeOnOtherDrives;
    // By its exact bytes: a name that is not UTF-8 still finds its file.
    return FileFacts(path).isFile;
}

bool ForceDeleteFile(const QString& fileName)
{
    QFile f(QDir::fromNativeSeparators(fileName));
    f.setPermissions(f.permissions() | QFileDevice::WriteOwner | QFileDevice::ReadOwner);
    return f.remove();
}

bool DeleteToRecycleBin(void* owner, const QString& path, bool noConfirm)
{
    const QString p = QDir::fromNativeSeparators(path);
    if (!QFileInfo::exists(p))
        return false;
    if (!noConfirm
        && MsgBoxWnd(owner, QStringLiteral("¿Desea mover «%1» a la papelera?").arg(QDir::toNativeSeparators(p)),
                     QStringLiteral("Eliminar"), MB_YESNO | MB_ICONQUESTION)
            != IDYES)
        return false;
    // The trash lives in the user's data folder, which may not exist yet on
    // a new account; without it the trash cannot be set up.
    QDir().mkpath(Standard(QStandardPaths::GenericDataLocation));
    return QFile::moveToTrash(p);
}

namespace {

bool CopyOne(const QString& from, const QString& to)
{
    if (QFileInfo(from).canonicalFilePath() == QFileInfo(to).canonicalFilePath())
        return true;
    // The file already there stays until the copy is whole.
    return CopyFileForce(from, to);
}

} // namespace

bool ShellCopy(const QString& source, const QString& destination)
{
    const QString src = QDir::fromNativeSeparators(source);
    const QString dest = QDir::fromNativeSeparators(destination);
    QStringList files;
    QString folder;
    if (src.contains(u'*') || src.contains(u'?')) {
        folder = QFileInfo(src).absolutePath();
        files = FilesByMask(src);
    } else {
        if (!QFileInfo(src).isFile())
            return false;
        folder = QFileInfo(src).absolutePath();
        files = {QFileInfo(src).fileName()};
    }
    const bool toFolder = QFileInfo(dest).isDir() || files.size() != 1;
    if (toFolder && !QFileInfo(dest).isDir() && !QDir().mkpath(dest))
        return false;
    bool ok = true;
    for (const QString& name : files) {
        const QString to = toFolder ? QDir(dest).filePath(name) : dest;
        ok = CopyOne(QDir(folder).filePath(name), to) && ok;
    }
    return ok;
}

bool CopyFilesByMask(const QString& mask, const QString& destFolder, bool move, bool skipExisting)
{
    const QString m = QDir::fromNativeSeparators(mask);
    const QString folder = QFileInfo(m).absolutePath();
    const QDir dest(QDir::fromNativeSeparators(destFolder));
    for (const QString& name : FilesByMask(m)) {
        const QString from = QDir(folder).filePath(name);
        const QString to = dest.filePath(name);
        if (skipExisting && QFileInfo::exists(to))
            continue;
        bool ok;
        if (move) {
            ok = MoveFileOver(from, to);
        } else {
            ok = CopyOne(from, to);
        }
        if (!ok)
            return false;
    }
    return true;
}

QString WordListTooLargeText(const QString& name)
{
    return QStringLiteral("La lista de palabras %1 pasa de %2 MB, el tamaño mayor que el programa puede usar; no se "
                          "extrajo.")
        .arg(name)
        .arg(kMaxWordListBytes >> 20);
}

QDateTime GetFileDate(const QString& fileName)
{
    const QFileInfo fi(QDir::fromNativeSeparators(fileName));
    if (!fi.exists())
        return {};
    return fi.lastModified();
}

int64_t GetDiskFree(const QString& folder)
{
    QStorageInfo volume(QDir::fromNativeSeparators(folder));
    if (!volume.isValid())
        return -1;
    return volume.bytesAvailable();
}

QDateTime GetBuildDate()
{
    const QString exe = QCoreApplication::applicationFilePath();
    if (!exe.isEmpty()) {
        const QFileInfo fi(exe);
        if (fi.exists())
            return fi.lastModified();
    }
    return QDateTime(QLocale::c().toDate(QStringLiteral(__DATE__).simplified(), QStringLiteral("MMM d yyyy")),
                     QTime::fromString(QStringLiteral(__TIME__), QStringLiteral("hh:mm:ss")));
}

const QRegularExpression& ListBackupNamePattern()
{
    static const QRegularExpression re(QStringLiteral(R"(^(.+)\.(\d{4})-(\d{2})-(\d{2})-(\d{1,2})\.lst$)"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

QString BackupListName(const QString& path)
{
    QString name = QFileInfo(QDir::fromNativeSeparators(path)).fileName();
    for (int i = 0; i < 2; ++i) {
        const qsizetype dot = name.lastIndexOf(u'.');
        if (dot < 0)
            break;
        name.truncate(dot);
    }
    return name;
}

bool IsListBackupFile(const QString& fileName)
{
    const QRegularExpressionMatch m = ListBackupNamePattern().match(fileName);
    if (!m.hasMatch())
        return false;
    const QDate d(m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt());
    const int n = m.captured(5).toInt();
    return d.isValid() && n >= 1 && n <= 99;
}

namespace {

// The digests of a backup folder's copies, kept in one file of the folder
// with each copy's size, time and inode: a version's digest is computed
// once, not again at every change of a list of the same size (score
// changes keep the size, so such backups pile up). An entry whose file
// no longer has that size, time and inode is computed again.
class TBackupDigests {
public:
    explicit TBackupDigests(const QString& folder)
        : m_folder(AddBackslash(folder))
    {
        QFile f(m_folder + FileName());
        if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxBytes)
            return;
        for (const QByteArray& line : f.readAll().split('\n')) {
            const QList<QByteArray> parts = line.split('\t');
            if (parts.size() < 5)
                continue;
            // The name is the rest of the line: it may hold tabs itself.
            const QByteArray name = line.mid(parts[0].size() + parts[1].size() + parts[2].size() + parts[3].size() + 4);
            TEntry e;
            bool ok1 = false, ok2 = false, ok3 = false;
            e.Digest = QString::fromLatin1(parts[0]);
            e.Stamp.Size = parts[1].toLongLong(&ok1);
            e.Stamp.MtimeNs = parts[2].toLongLong(&ok2);
            e.Stamp.Inode = parts[3].toULongLong(&ok3);
            static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{32}$"));
            if (ok1 && ok2 && ok3 && hex.match(e.Digest).hasMatch() && !name.isEmpty())
                m_entries[QString::fromUtf8(name)] = e;
        }
    }

    struct TStamp {
        qint64 Size = -1;
        qint64 MtimeNs = 0;
        quint64 Inode = 0;
        bool operator==(const TStamp&) const = default;
    };

    static std::optional<TStamp> StampOf(const QString& path)
    {
        struct stat st { };
        if (::stat(FileNameToBytes(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
            return std::nullopt;
        return TStamp{qint64(st.st_size), qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                      quint64(st.st_ino)};
    }

    // The digest of a copy of the folder (its file name): the recorded one
    // while the file is as recorded, else computed and recorded.
    QString Digest(const QString& name)
    {
        const std::optional<TStamp> stamp = StampOf(m_folder + name);
        if (!stamp)
            return {};
        const auto it = m_entries.find(name);
        if (it != m_entries.end() && it->second.Stamp == *stamp)
            return it->second.Digest;
        const QString digest = FileMD5(m_folder + name);
        Record(name, digest);
        return digest;
    }

    // Records the digest of a copy as the file now is.
    void Record(const QString& name, const QString& digest)
    {
        const std::optional<TStamp> stamp = StampOf(m_folder + name);
        if (!stamp || digest.isEmpty() || name.contains(u'\n')) {
            m_changed |= m_entries.erase(name) > 0;
            return;
        }
        m_entries[name] = {*stamp, digest};
        m_changed = true;
    }

    // Writes the record back when it changed, without the entries of copies
    // that are gone or changed. A folder that takes no file keeps none: the
    // digests are computed again next time.
    void Save()
    {
        if (!m_changed)
            return;
        QByteArray out;
        for (const auto& [name, e] : m_entries) {
            if (StampOf(m_folder + name) != std::optional<TStamp>(e.Stamp))
                continue;
            out += e.Digest.toLatin1() + '\t' + QByteArray::number(e.Stamp.Size) + '\t'
                + QByteArray::number(e.Stamp.MtimeNs) + '\t' + QByteArray::number(e.Stamp.Inode) + '\t' + name.toUtf8()
                + '\n';
        }
        // A record that cannot be written is only computed again next time.
        WriteFileChecked(m_folder + FileName(), out);
        m_changed = false;
    }

    static QString FileName() { return QStringLiteral(".backup-digests"); }

private:
    static constexpr qint64 kMaxBytes = qint64(16) << 20;
    struct TEntry {
        TStamp Stamp;
        QString Digest;
    };
    QString m_folder;
    std::map<QString, TEntry> m_entries;
    bool m_changed = false;
};

bool SameFolderPath(const QString& a, const QString& b)
{
    const QFileInfo fa(a), fb(b);
    const QString ca = fa.canonicalFilePath(), cb = fb.canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return QDir::cleanPath(fa.absoluteFilePath()) == QDir::cleanPath(fb.absoluteFilePath());
}

struct TBackupSlot {
    QString Path; // the backup that keeps the version, or the free name for its copy
    bool Kept = false; // Path holds the version already
    QString Digest; // the list's digest, when it was computed
    QString Failure; // why no name could be given (the folder cannot be made)
};

TBackupSlot FindListBackupSlot(const QString& backupFolder, const QString& listFile, TBackupDigests& digests)
{
    const QFileInfo list(QDir::fromNativeSeparators(listFile));
    const QString folder = AddBackslash(QDir::fromNativeSeparators(backupFolder));
    const QString name = list.completeBaseName();
    // Copies beside the list would be lists themselves.
    if (SameFolderPath(list.absolutePath(), folder))
        throw EAbort();
    TBackupSlot slot;
    if (!QDir().mkpath(folder)) {
        slot.Failure = QStringLiteral("No se puede crear la carpeta.");
        return slot;
    }
    // A backup is the old version itself: one that holds these very bytes
    // already keeps this version, whatever its date says. A copy's time
    // tells nothing, for a copy carries the time it was made.
    const QDir dir(folder);
    const qint64 size = list.size();
    for (const QString& f :
         dir.entryList(QStringList{QStringLiteral("*.lst")}, QDir::Files | QDir::Hidden, QDir::Name)) {
        if (!IsListBackupFile(f) || BackupListName(f).compare(name, Qt::CaseInsensitive) != 0
            || QFileInfo(dir.filePath(f)).size() != size)
            continue;
        if (slot.Digest.isEmpty())
            slot.Digest = FileMD5(list.filePath());
        if (!slot.Digest.isEmpty() && digests.Digest(f) == slot.Digest) {
            slot.Path = dir.filePath(f);
            slot.Kept = true;
            return slot;
        }
    }
    const QDateTime listDate = GetFileDate(list.filePath());
    const QString stem = folder + name + u'.' + DateToISOStr(listDate.date()) + u'-';
    QString oldest;
    QDateTime oldestDate;
    for (int n = 1; n <= 99; ++n) {
        const QString candidate = stem + QString::number(n) + QStringLiteral(".lst");
        const QDateTime d = GetFileDate(candidate);
        if (!d.isValid()) {
            slot.Path = candidate;
            return slot;
        }
        if (oldest.isEmpty() || d < oldestDate) {
            oldest = candidate;
            oldestDate = d;
        }
    }
    // Every number is taken: the oldest backup makes room for the new one.
    if (!RemoveProgramFile(oldest, TRemoveWhy::ListBackup)) {
        slot.Failure = QStringLiteral("No se puede eliminar %1.").arg(QDir::toNativeSeparators(oldest));
        return slot;
    }
    slot.Path = oldest;
    return slot;
}

} // namespace

QString GetListBackupName(const QString& backupFolder, const QString& listFile)
{
    TBackupDigests digests(backupFolder);
    const TBackupSlot slot = FindListBackupSlot(backupFolder, listFile, digests);
    digests.Save();
    if (!slot.Failure.isEmpty())
        throw EAbort();
    return slot.Path;
}

bool KeepListBackup(const QString& backupFolder, const QString& listFile, QString* reason)
{
    TBackupDigests digests(backupFolder);
    const TBackupSlot slot = FindListBackupSlot(backupFolder, listFile, digests);
    const QString fileName = QFileInfo(slot.Path).fileName();
    bool ok = slot.Failure.isEmpty();
    if (!ok) {
        if (reason)
            *reason = slot.Failure;
    } else if (slot.Kept) {
        // The version is kept already; it was in use until now, and the
        // age limit counts from then.
        const QString digest = digests.Digest(fileName);
        (void)::utimensat(AT_FDCWD, FileNameToBytes(slot.Path).constData(), nullptr, 0);
        digests.Record(fileName, digest);
    } else {
        ok = CopyFileChecked(listFile, slot.Path, reason);
        if (ok && !slot.Digest.isEmpty())
            digests.Record(fileName, slot.Digest);
    }
    digests.Save();
    return ok;
}

// ---- System state ----------------------------------------------------------

bool IsBatteryBelow(int percent)
{
    const QDir root(PowerRoot());
    if (!root.exists())
        return false;
    bool mainsKnown = false, mainsOnline = false, batteryFound = false, discharging = false;
    int capacity = 100;
    for (const QString& entry : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System, QDir::Name)) {
        const QString dir = root.filePath(entry);
        const QString type = ReadSmallFile(dir + QStringLiteral("/type"));
        if (type == QStringLiteral("Mains")) {
            mainsKnown = true;
            if (ReadSmallFile(dir + QStringLiteral("/online")) == QStringLiteral("1"))
                mainsOnline = true;
        } else if (type == QStringLiteral("Battery")) {
            bool ok = false;
            const int c = ReadSmallFile(dir + QStringLiteral("/capacity")).toInt(&ok);
            if (!ok)
                continue;
            if (!batteryFound || c < capacity)
                capacity = c;
            batteryFound = true;
            if (ReadSmallFile(dir + QStringLiteral("/status")) == QStringLiteral("Discharging"))
                discharging = true;
        }
    }
    if (!batteryFound)
        return false;
    const bool onBattery = mainsKnown ? !mainsOnline : discharging;
    return onBattery && capacity < percent;
}

void SetPowerSupplyRoot(const QString& folder)
{
    QMutexLocker lock(&g_lock);
    g_powerRoot = folder;
}

void SetMemInfoFile(const QString& fileName)
{
    QMutexLocker lock(&g_lock);
    g_memInfo = fileName;
}

bool IsWin10OrLater()
{
    return true;
}

bool SupportsPowerThrottling()
{
    return false;
}

void SetThreadPowerThrottling(bool /*enable*/, void* /*thread*/)
{
}

QString GetUserUILanguage()
{
    return LanguageSettings().LanguageCode;
}

bool CanWriteMachineKey()
{
    static std::once_flag once;
    static bool result = false;
    std::call_once(once, [] {
        // Asked of the system, not tried: a written test key would leave the
        // machine hive and its lock behind in the program folder of a
        // per-user setup run as root. The hive is replaced by a new file
        // made beside it, so its folder (or the nearest one that exists,
        // where the folders would be made) must take new files, and a hive
        // already there must be writable.
        const QString hive = HivePath(HKEY_LOCAL_MACHINE);
        QString folder = QFileInfo(hive).absolutePath();
        while (!QFileInfo(folder).isDir()) {
            const QString parent = QFileInfo(folder).absolutePath();
            if (parent == folder)
                return;
            folder = parent;
        }
        const bool folderWritable = ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) == 0;
        const bool hiveWritable = !QFileInfo::exists(hive) || ::access(QFile::encodeName(hive).constData(), W_OK) == 0;
        result = folderWritable && hiveWritable;
    });
    return result;
}

namespace {

// The values of the memory-information file in bytes, by field name.
std::map<QByteArray, uint64_t> ReadMemInfo()
{
    QString file;
    {
        QMutexLocker lock(&g_lock);
        file = g_memInfo;
    }
    std::map<QByteArray, uint64_t> values;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return values;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> parts = line.simplified().split(' ');
        if (parts.size() < 2)
            continue;
        bool ok = false;
        uint64_t v = parts[1].toULongLong(&ok);
        if (!ok)
            continue;
        if (parts.size() > 2 && parts[2] == "kB")
            v *= 1024;
        values[parts[0]] = v;
    }
    return values;
}

} // namespace

uint64_t GetAvailMemory()
{
    return std::min(GetAvailMemoryBytes(), kMemoryCap);
}

uint64_t GetAvailMemoryBytes()
{
    const std::map<QByteArray, uint64_t> info = ReadMemInfo();
    auto it = info.find("MemAvailable:");
    if (it == info.end())
        it = info.find("MemFree:");
    return it == info.end() ? 0 : it->second;
}

uint64_t GetResidentBytes()
{
    // The second field of statm: resident pages.
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f)
        return 0;
    unsigned long long size = 0, resident = 0;
    const int read = std::fscanf(f, "%llu %llu", &size, &resident);
    std::fclose(f);
    if (read != 2)
        return 0;
    return uint64_t(resident) * uint64_t(sysconf(_SC_PAGESIZE));
}

void ReturnFreedMemory()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void KeepFreedMemorySmall()
{
#if defined(__GLIBC__)
    // The allocator raises both thresholds after a large block is freed, and
    // then keeps up to 64 MB free at the top of each thread's arena, out of
    // reach of malloc_trim; fixed thresholds keep that at 1 MB.
    static std::once_flag once;
    std::call_once(once, [] {
        mallopt(M_MMAP_THRESHOLD, 1 << 20);
        mallopt(M_TRIM_THRESHOLD, 1 << 20);
    });
#endif
}

uint64_t GetTotalMemory()
{
    const std::map<QByteArray, uint64_t> info = ReadMemInfo();
    const auto it = info.find("MemTotal:");
    return it == info.end() ? 0 : it->second;
}

// ---- Windows ---------------------------------------------------------------

QRect FitRectToWorkArea(const QRect& rect, const QRect& workArea)
{
    const int width = std::min(rect.width(), workArea.width());
    const int height = std::min(rect.height(), workArea.height());
    const int workRight = workArea.x() + workArea.width();
    const int workBottom = workArea.y() + workArea.height();
    const int left = std::max(workArea.x(), std::min(rect.x(), workRight - width));
    const int top = std::max(workArea.y(), std::min(rect.y(), workBottom - height));
    return QRect(left, top, width, height);
}

// ---- Addresses ---------------------------------------------------------------

void SetNoURLs(bool on)
{
    g_noURLs.store(on, std::memory_order_relaxed);
}

bool NoURLs()
{
    return g_noURLs.load(std::memory_order_relaxed);
}

QUrl URLToOpen(const QString& url, bool addTag)
{
    const QString trimmed = url.trimmed();
    if (trimmed.isEmpty())
        return {};
    if (trimmed.startsWith(QStringLiteral("mailto:"), Qt::CaseInsensitive)) {
        const QUrl u(trimmed, QUrl::StrictMode);
        return u.isValid() && !u.path().isEmpty() ? u : QUrl();
    }
    QString s = AddURLScheme(trimmed, true);
    if (addTag) {
        const qsizetype sep = s.indexOf(QStringLiteral("://"));
        const qsizetype from = sep >= 0 ? sep + 4 : 3;
        if (s.indexOf(u'?', from) < 0)
            s += s.indexOf(u'/', from) < 0 ? QStringLiteral("/?QX") : QStringLiteral("?QX");
    }
    const QUrl u(s, QUrl::StrictMode);
    if (!u.isValid())
        return {};
    const QString scheme = u.scheme().toLower();
    if ((scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) || u.host().isEmpty())
        return {};
    return u;
}

namespace {

// Through the opener a test installed, else the desktop's.
bool OpenThroughOpener(const QUrl& u)
{
    UrlOpener opener;
    {
        QMutexLocker lock(&g_lock);
        opener = g_urlOpener;
    }
    if (opener)
        return opener(u);
    return QDesktopServices::openUrl(u);
}

} // namespace

bool OpenURL(const QString& url, bool addTag)
{
    if (NoURLs())
        return false;
    const QUrl u = URLToOpen(url, addTag);
    if (u.isEmpty())
        return false;
    return OpenThroughOpener(u);
}

bool OpenLocalFolder(const QString& folder)
{
    const QFileInfo fi(folder);
    if (folder.isEmpty() || !fi.isDir())
        return false;
    const QUrl u = QUrl::fromLocalFile(fi.absoluteFilePath());
    return OpenThroughOpener(u);
}

bool OpenLocalPage(const QString& fileName)
{
    const QFileInfo fi(fileName);
    if (fileName.isEmpty() || !fi.isFile())
        return false;
    const QUrl u = QUrl::fromLocalFile(fi.absoluteFilePath());
    return OpenThroughOpener(u);
}

UrlOpener SetUrlOpener(UrlOpener opener)
{
    QMutexLocker lock(&g_lock);
    UrlOpener old = std::move(g_urlOpener);
    g_urlOpener = std::move(opener);
    return old;
}

int ScreenPixelsPerInch(const QScreen* screen)
{
    if (!screen && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        screen = QGuiApplication::primaryScreen();
    return screen ? qRound(screen->logicalDotsPerInch()) : 96;
}

void DiscardOutput(QProcess& process)
{
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
}

} // namespace qlx
