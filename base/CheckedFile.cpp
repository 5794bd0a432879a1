/*
 * Replaces files so that a failed write leaves the old content in place, and clears up after
 * processes that died while writing. TCheckedSaveFile::open creates a temporary file beside the
 * target, writeData records the first failure and the furthest byte written, and commit checks
 * both before it renames; WriteWhole and CopyFileChecked are built on that sequence, and
 * MoveFileOver and AddSecondName fall back on the copy. The temporary names carry the process
 * number, which is read back so that FinishInterruptedSaves can ask ProcessEnded before it touches
 * a file. Failures travel as errno values and become Spanish text through WriteErrorText and
 * SpanishReason.
 */
#include "base/CheckedFile.h"

#include "base/FileNameBytes.h"
#include "base/OSProcs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cstdio>
#include <cerrno>
#include <climits>
#include <csignal>
#include <limits>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qlx {

namespace {

struct TErrorText {
    int err;
    const char* text;
};

// Searched by number in SystemErrorText and by the system's wording in SpanishReason, so a row
// added here serves both. Different numbers may share one text, as EACCES and EPERM do.
const TErrorText kErrorTexts[] = {
    {ENOSPC, "No queda espacio en el disco"},
    {EDQUOT, "Se ha superado la cuota de disco"},
    {EFBIG, "El archivo es demasiado grande"},
    {ENOENT, "No existe el archivo o la carpeta"},
    {EACCES, "Permiso denegado"},
    {EPERM, "Permiso denegado"},
    {EROFS, "El sistema de archivos es de solo lectura"},
    {EISDIR, "Es una carpeta"},
    {ENOTDIR, "Una parte de la ruta no es una carpeta"},
    {EEXIST, "El archivo ya existe"},
    {EIO, "Error de entrada/salida"},
    {EBUSY, "El archivo está en uso"},
    {ETXTBSY, "El archivo está en uso"},
    {EMFILE, "Hay demasiados archivos abiertos"},
    {ENFILE, "Hay demasiados archivos abiertos"},
    {ENAMETOOLONG, "El nombre del archivo es demasiado largo"},
    {ELOOP, "Hay demasiados niveles de enlaces simbólicos"},
    {ENOMEM, "No hay memoria suficiente"},
    {EINVAL, "Argumento no válido"},
    {EXDEV, "El enlace cruza dispositivos"},
    {ENOTEMPTY, "La carpeta no está vacía"},
    {ENXIO, "No existe el dispositivo o la dirección"},
    {ENODEV, "No existe el dispositivo"},
    {ESTALE, "El archivo de red ya no está disponible"},
    {ECANCELED, "Operación cancelada"},
    {EBADF, "El archivo no está abierto"},
};

} // namespace

// The program speaks Spanish whatever the system's language: the causes a
// file operation meets are named here, the rare rest as the system names
// them.
QString SystemErrorText(int err)
{
    for (const TErrorText& t : kErrorTexts)
        if (t.err == err)
            return QString::fromUtf8(t.text);
    return qt_error_string(err);
}

// Works backwards from a message: it is compared with the system's own text for each number in the
// table, then with Qt's English texts. A text that is already Spanish matches no row and comes
// back as it was, so callers may pass a reason through here twice.
QString SpanishReason(const QString& reason)
{
    for (const TErrorText& t : kErrorTexts)
        if (reason.compare(qt_error_string(t.err), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(t.text);
    // Qt's own texts for failures without an error number.
    static const struct {
        const char* qt;
        const char* es;
    } kQtTexts[] = {
        {"Unknown error", "Error desconocido"},
        {"No file engine available or engine does not support UnMapExtension", "El archivo no se puede leer"},
        {"Writing canceled by application", "La escritura se canceló"},
        {"Partial write. Partition full?", "No queda espacio en el disco"},
        {"File is empty", "El archivo está vacío"},
        {"No such file or directory", "No existe el archivo o la carpeta"},
        {"Permission denied", "Permiso denegado"},
    };
    for (const auto& t : kQtTexts)
        if (reason.compare(QLatin1String(t.qt), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(t.es);
    return reason;
}

// Zero and negative values mean that no error number is known, such as the -1 that Fail stores
// after a short write without errno; they get the general text.
QString WriteErrorText(int err)
{
    if (err > 0)
        return SystemErrorText(err);
    return QStringLiteral("No se pudo escribir el archivo completo");
}

// With the signal ignored, the write itself returns EFBIG, which writeData can record. A second
// call finds SIG_IGN in place of SIG_DFL and changes nothing.
void IgnoreFileSizeSignal()
{
    // A handler the program installed stays; only the default (ending the
    // process) is replaced.
    struct sigaction current { };
    if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
        std::signal(SIGXFSZ, SIG_IGN);
}

// A missing file is no obstacle, so a failed stat of the file goes on to the folder. The folder is
// tested even when the file itself is writable, because replacing it means creating and renaming
// an entry there.
QString WhyNotReplaceable(const QString& fileName)
{
    const QFileInfo fi(AbsoluteFileName(fileName));
    const QByteArray file = FileNameToBytes(fi.absoluteFilePath());
    const QByteArray folder = FileNameToBytes(fi.absolutePath());
    struct stat st { };
    if (::stat(file.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return WriteErrorText(EISDIR);
        if (::access(file.constData(), W_OK) != 0)
            return WriteErrorText(errno);
    }
    if (::stat(folder.constData(), &st) != 0)
        return WriteErrorText(errno);
    if (!S_ISDIR(st.st_mode))
        return WriteErrorText(ENOTDIR);
    // Adding or renaming an entry in a folder needs both write and search permission.
    if (::access(folder.constData(), W_OK | X_OK) != 0)
        return WriteErrorText(errno);
    return QString();
}

QString CannotWriteMessage(const QString& reason)
{
    if (reason.isEmpty())
        return QStringLiteral("No puede escribir en el archivo - puede que esté abierto en otro programa.");
    return QStringLiteral("No puede escribir en el archivo: %1.").arg(reason);
}

QString OwnTempPrefix()
{
    return QStringLiteral(".qlxtmp-%1-").arg(::getpid());
}

// A tail should start with a dot, as in ".txt": OwnTempOwner accepts nothing else after the six
// characters, and a name it does not recognise is not found as a leftover.
QString OwnTempTemplate(const QString& folder, const QString& tail)
{
    return folder + u'/' + OwnTempPrefix() + QStringLiteral("XXXXXX") + tail;
}

namespace {

// Overwrites the six characters from at on, so name must reach at least to at + 6. The size of
// kChars less one leaves out the terminating zero, which gives indexes 0 to 61.
QString WithRandomPart(QString name, qsizetype at)
{
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (qsizetype i = at; i < at + 6; ++i)
        name[i] = QLatin1Char(kChars[QRandomGenerator::global()->bounded(int(sizeof kChars - 1))]);
    return name;
}

} // namespace

QString NewOwnTempName(const QString& folder, const QString& tail)
{
    const QString pattern = OwnTempTemplate(folder, tail);
    // For folder "/d", process 4711 and tail ".txt" the pattern "/d/.qlxtmp-4711-XXXXXX.txt" has
    // 26 characters, and 26 - 4 - 6 = 16 is the first X.
    const qsizetype at = pattern.size() - tail.size() - 6;
    for (;;) {
        const QString name = WithRandomPart(pattern, at);
        // exists() follows links and is false for a link whose target is gone, so the link itself
        // is asked about too.
        if (!QFileInfo::exists(name) && !QFileInfo(name).isSymLink())
            return name;
    }
}

// ".qlxtmp-4711-Ab3xYz.txt" gives 4711. A leading zero, more than ten digits or a random part of
// another length makes the name a user's file.
std::optional<long> OwnTempOwner(const QString& fileName)
{
    static const QRegularExpression own(QStringLiteral("^\\.qlxtmp-([1-9]\\d{0,9})-[A-Za-z0-9]{6}(\\..*)?$"));
    const auto m = own.match(fileName);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1).toLong();
}

// Names starting with ".qlxdone-" are not reported here: they may hold a complete save, and
// FinishInterruptedSaves decides whether to use or remove them.
std::optional<long> LeftoverOwner(const QString& fileName)
{
    if (const auto own = OwnTempOwner(fileName))
        return own;
    static const QRegularExpression restoreStaged(QStringLiteral("^\\.qlxrestore-([1-9]\\d{0,9})-[A-Za-z0-9]{6}$"));
    static const QRegularExpression restoreAside(QStringLiteral("^\\.qlxold-([1-9]\\d{0,9})-\\d+-.+$"));
    static const QRegularExpression setupStaged(QStringLiteral("^\\.qlxsetup-([1-9]\\d{0,9})-.+$"));
    for (const QRegularExpression* re : {&restoreStaged, &restoreAside, &setupStaged})
        if (const auto m = re->match(fileName); m.hasMatch())
            return m.captured(1).toLong();
    return std::nullopt;
}

// Looser than OwnTempOwner: after the process number and its dash, one character of any kind is
// enough. A ".qlxsetup-" name does not match, so RemoveProgramFile refuses it as OwnTemporary.
bool IsOwnTempName(const QString& fileName)
{
    static const QRegularExpression own(QStringLiteral("^\\.qlx(tmp|done|restore|old)-[1-9]\\d{0,9}-."));
    return own.match(fileName).hasMatch();
}

// The name is checked against the reason before anything is touched. ListBackup also demands an
// existing regular file, so a backup that is already gone gives false, while for the other reasons
// a missing file counts as removed.
bool RemoveProgramFile(const QString& path, TRemoveWhy why)
{
    const QFileInfo fi(path);
    const QString name = fi.fileName();
    switch (why) {
    case TRemoveWhy::ListBackup:
        if (!IsListBackupFile(name) || !fi.isFile())
            return false;
        break;
    case TRemoveWhy::OwnTemporary:
        if (!IsOwnTempName(name))
            return false;
        break;
    case TRemoveWhy::UserChoice: break;
    }
    // Only a folder with one of the program's own temporary names is deleted with its content; a
    // folder given as UserChoice is refused. A link to a folder is not treated as a folder, so the
    // folder it points to is not emptied.
    if (fi.isDir() && !fi.isSymLink())
        return why == TRemoveWhy::OwnTemporary && QDir(path).removeRecursively();
    if (why != TRemoveWhy::UserChoice)
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
    return QFile::remove(path) || !QFileInfo::exists(path);
}

bool ProcessEnded(long pid)
{
    // kill() gives zero and negative numbers a meaning of their own, as process groups. The upper
    // limit matters because the names allow ten digits: 9999999999 would be cut to some other
    // number by the cast to pid_t.
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max())
        return false;
    // Signal 0 delivers nothing and only tests for the process. EPERM means that it exists under
    // another user, so only ESRCH counts as ended.
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

namespace {

std::function<void(const QString&)>& FinishableObserver()
{
    static std::function<void(const QString&)> observer;
    return observer;
}

} // namespace

void SetFinishableSaveObserver(std::function<void(const QString& stage)> observer)
{
    FinishableObserver() = std::move(observer);
}

std::vector<TFinishedSave> FinishInterruptedSaves(const QStringList& folders)
{
    // In ".qlxdone-4711-Ab3xYz.list.txt" the first group is 4711 and the second "list.txt":
    // everything after the first dot behind the random part is the target's name.
    static const QRegularExpression done(QStringLiteral("^\\.qlxdone-([1-9]\\d{0,9})-[A-Za-z0-9]{6}\\.(.+)$"));
    std::vector<TFinishedSave> finished;
    QSet<QString> seen;
    for (const QString& folder : folders) {
        if (folder.isEmpty())
            continue;
        const QString dir = QDir(folder).absolutePath();
        if (seen.contains(dir) || !QFileInfo(dir).isDir())
            continue;
        seen.insert(dir);
        const QFileInfoList files = QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QFileInfo& fi : files) {
            const QRegularExpressionMatch m = done.match(fi.fileName());
            // A staged file is used only when it is a real file of the current user and its
            // process has ended; one that a running program is about to rename is left alone.
            if (!m.hasMatch() || fi.isSymLink() || fi.ownerId() != ::getuid() || !ProcessEnded(m.captured(1).toLong()))
                continue;
            const QString stage = fi.absoluteFilePath();
            const QString target = dir + u'/' + m.captured(2);
            // Read anew for each staged file, because an earlier one in this loop may just have
            // been renamed over the same target.
            const TFileFacts now = FileFacts(target);
            const TFileFacts staged = FileFacts(stage);
            // The save the user asked for is finished, unless the file
            // changed after it was staged.
            if (!now.isDir && (!now.exists || staged.modified >= now.modified)
                && ::rename(FileNameToBytes(stage).constData(), FileNameToBytes(target).constData()) == 0) {
                finished.push_back({target, m.captured(1).toLong()});
                continue;
            }
            RemoveProgramFile(stage, TRemoveWhy::OwnTemporary);
        }
    }
    return finished;
}

TCheckedSaveFile::TCheckedSaveFile(const QString& fileName)
    : m_target(fileName)
{
}

// After a successful commit the file is closed and m_temp is empty, so nothing is removed here.
TCheckedSaveFile::~TCheckedSaveFile()
{
    Discard();
}

// Can be called in any state and more than once. m_error is kept, but closing resets the error
// text, so a caller that wants to report a cause sets it afterwards.
void TCheckedSaveFile::Discard()
{
    if (isOpen())
        QFile::close();
    if (!m_temp.isEmpty())
        ::unlink(FileNameToBytes(m_temp).constData());
    m_temp.clear();
}

// Opening again drops an unfinished temporary file and clears the earlier failure. Nothing is
// written to the target here; on success the device writes to the file in m_temp, and m_target
// holds the resolved path that commit renames over.
bool TCheckedSaveFile::open(OpenMode mode)
{
    IgnoreFileSizeSignal();
    Discard();
    m_end = 0;
    m_error = 0;
    unsetError();
    if (m_target.isEmpty() || !(mode & WriteOnly)) {
        setErrorString(WriteErrorText(EINVAL));
        return false;
    }
    // A link is followed: the file it names is replaced, the link stays.
    // The target is looked at by its exact bytes, so that a name that is
    // not UTF-8 is replaced where it is instead of written beside it.
    QString target = AbsoluteFileName(m_target);
    {
        const QByteArray bytes = FileNameToBytes(target);
        struct stat link { };
        if (::lstat(bytes.constData(), &link) == 0 && S_ISLNK(link.st_mode)) {
            // A link may report size 0, so 4095 bytes are assumed then. The extra byte reveals a
            // truncated answer: when readlink fills the whole buffer the text may be cut, and it
            // is not used.
            QByteArray linked(qsizetype(link.st_size > 0 ? link.st_size : 4095) + 1, '\0');
            const ssize_t n = ::readlink(bytes.constData(), linked.data(), size_t(linked.size()));
            if (n > 0 && n < linked.size()) {
                linked.truncate(n);
                const QString to = FileNameFromBytes(linked);
                // A relative link counts from the folder of the link: "/a/b.txt" pointing to
                // "../c/d.txt" becomes "/c/d.txt".
                target = QDir::isRelativePath(to) ? QDir::cleanPath(QFileInfo(target).absolutePath() + u'/' + to)
                                                  : QDir::cleanPath(to);
            }
        }
    }
    const QByteArray targetBytes = FileNameToBytes(target);
    struct stat st { };
    std::optional<mode_t> keep;
    if (::stat(targetBytes.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            setErrorString(WriteErrorText(EISDIR));
            return false;
        }
        // The later rename needs permission on the folder only and would replace a write-protected
        // file without complaint, so the file's own permission is asked here.
        if (::access(targetBytes.constData(), W_OK) != 0) {
            setErrorString(WriteErrorText(EACCES));
            return false;
        }
        keep = st.st_mode & 07777;
    }
    m_target = target;
    const QString folder = QFileInfo(target).absolutePath();
    const QString pattern = OwnTempTemplate(folder);
    const int access = (mode & ReadOnly) ? O_RDWR : O_WRONLY;
    // Only a name collision is worth another try with new random characters. Any other error ends
    // the loop at once, with errno still holding the cause for the message below.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name = WithRandomPart(pattern, pattern.size() - 6);
        // A new file only: an existing name is never written over. Until it
        // has the old file's permissions, only its owner may open it.
        const int fd = ::open(FileNameToBytes(name).constData(), access | O_CREAT | O_EXCL | O_CLOEXEC,
                              m_private || keep ? 0600 : 0666);
        if (fd < 0) {
            if (errno != EEXIST)
                break;
            continue;
        }
        if (keep && !m_private)
            (void)::fchmod(fd, *keep);
        if (!QFile::open(fd, mode, AutoCloseHandle)) {
            // The descriptor belongs to QFile only once its open has succeeded, so it is closed by
            // hand here. Closing and unlinking may change errno, hence the copy.
            const int err = errno;
            ::close(fd);
            ::unlink(FileNameToBytes(name).constData());
            errno = err;
            break;
        }
        m_temp = name;
        return true;
    }
    const int err = errno;
    setErrorString(err > 0 ? WriteErrorText(err) : SpanishReason(errorString()));
    return false;
}

qint64 TCheckedSaveFile::writeData(const char* data, qint64 len)
{
    // After the first failure nothing more is accepted, so a later write that happens to succeed
    // cannot hide a gap.
    if (m_error)
        return -1;
    errno = 0;
    const qint64 written = QFile::writeData(data, len);
    // Qt reports a write that stopped part way (the disk filled during it)
    // as a short count without an error: either is a failure here.
    if (written != len) {
        Fail(errno);
        return -1;
    }
    // The furthest end counts, not the sum of the writes. Writing 100 bytes, seeking to 0 and
    // rewriting 4 leaves max(100, 4) = 100, which is the size commit expects.
    m_end = std::max(m_end, pos() + written);
    return written;
}

void TCheckedSaveFile::Fail(int err)
{
    // The first cause is kept, since later errors are often only its consequences.
    if (!m_error)
        m_error = err > 0 ? err : -1;
    setErrorString(WriteErrorText(m_error));
}

// The file stays open and the temporary file stays on disk until commit or the destructor removes
// it. An earlier write error remains the reported cause.
void TCheckedSaveFile::cancelWriting()
{
    if (isOpen())
        Fail(ECANCELED);
}

// The order matters: flush, compare the size, sync, close, rename. Each check is skipped once a
// failure is recorded, and the target is touched only by the last rename. EINVAL from fdatasync is
// tolerated because it means that the descriptor does not support syncing.
bool TCheckedSaveFile::commit()
{
    if (!isOpen() || m_temp.isEmpty()) {
        if (errorString().isEmpty() || error() == NoError)
            setErrorString(WriteErrorText(EBADF));
        return false;
    }
    if (!m_error) {
        // The last block may still be in Qt's buffer: a failure to write it
        // shows only here.
        errno = 0;
        if (!flush())
            Fail(errno);
    }
    if (!m_error) {
        errno = 0;
        if (size() != m_end)
            Fail(errno);
    }
    // Some file systems report a full disk only when the data is synced.
    if (!m_error && handle() >= 0 && ::fdatasync(handle()) != 0 && errno != EINVAL)
        Fail(errno);
    if (m_error) {
        const int err = m_error;
        Discard(); // the target stays as it was
        setErrorString(WriteErrorText(err));
        return false;
    }
    QFile::close();
    if (m_finishable) {
        // ".qlxtmp-PID-XXXXXX" → ".qlxdone-PID-XXXXXX.<target>": complete,
        // and naming where it goes. A name too long for the folder keeps
        // the first name.
        const QFileInfo temp(m_temp);
        const QString done = temp.path() + QStringLiteral("/.qlxdone") + temp.fileName().mid(7) + u'.'
            + QFileInfo(m_target).fileName();
        // NAME_MAX counts bytes, not characters. With process 4711 the part before the target's
        // name takes 21 bytes, so where the limit is 255 a target name of up to 234 bytes fits.
        if (FileNameToBytes(QFileInfo(done).fileName()).size() <= NAME_MAX
            && ::rename(FileNameToBytes(m_temp).constData(), FileNameToBytes(done).constData()) == 0) {
            // From here on the second name is the temporary file, both for the final rename and
            // for Discard if that rename fails.
            m_temp = done;
            if (FinishableObserver())
                FinishableObserver()(m_temp);
        }
    }
    errno = 0;
    if (::rename(FileNameToBytes(m_temp).constData(), FileNameToBytes(m_target).constData()) != 0) {
        const int err = errno;
        Discard();
        setErrorString(WriteErrorText(err));
        return false;
    }
    // The file now lives under the target's name; the empty m_temp keeps the destructor from
    // unlinking anything.
    m_temp.clear();
    return true;
}

namespace {

bool WriteWhole(const QString& fileName, const QByteArray& bytes, QString* reason, bool priv)
{
    TCheckedSaveFile f(fileName);
    f.SetPrivate(priv);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(bytes); // a failed write fails the commit
        if (f.commit())
            return true;
    }
    if (reason)
        *reason = SpanishReason(f.errorString());
    return false;
}

} // namespace

bool WriteFileChecked(const QString& fileName, const QByteArray& bytes, QString* reason)
{
    return WriteWhole(fileName, bytes, reason, false);
}

bool WritePrivateFileChecked(const QString& fileName, const QByteArray& bytes, QString* reason)
{
    return WriteWhole(fileName, bytes, reason, true);
}

// Both names are compared by device and inode, so a hard link or a symbolic link to the source
// also counts as the source, and the call succeeds without writing.
bool CopyFileChecked(const QString& source, const QString& target, QString* reason)
{
    auto fail = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    struct stat a {
    }, b{};
    if (::stat(FileNameToBytes(source).constData(), &a) == 0 && ::stat(FileNameToBytes(target).constData(), &b) == 0
        && a.st_dev == b.st_dev && a.st_ino == b.st_ino)
        return true;
    QFile in;
    QString why;
    if (!OpenFileForReading(in, source, &why))
        return fail(why);
    TCheckedSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return fail(SpanishReason(out.errorString()));
    // The new file carries the source's permissions from the moment it
    // takes the target's name (a program stays a program).
    struct stat mode { };
    // Taken from the open source file, not from its path. This replaces the permissions that
    // open() copied from the old target; the set-id and sticky bits are not carried over.
    if (::fstat(in.handle(), &mode) == 0)
        (void)::fchmod(out.handle(), mode.st_mode & 0777);
    QByteArray block;
    while (!in.atEnd()) {
        block = in.read(1 << 20);
        // An empty block alone is not an error. After a real read error the commit serves only to
        // discard the temporary file, and the read's reason is the one returned.
        if (block.isEmpty() && in.error() != QFileDevice::NoError) {
            out.cancelWriting();
            out.commit();
            return fail(SpanishReason(in.errorString()));
        }
        if (out.write(block) != block.size())
            break; // the commit names the cause
    }
    if (!out.commit())
        return fail(SpanishReason(out.errorString()));
    return true;
}

// Only EXDEV, a move between file systems, leads to the copy; every other error is reported as it
// is. The source is unlinked after the copy has been committed.
bool MoveFileOver(const QString& from, const QString& to, QString* reason)
{
    if (std::rename(FileNameToBytes(from).constData(), FileNameToBytes(to).constData()) == 0)
        return true;
    const int err = errno;
    if (err != EXDEV) {
        if (reason)
            *reason = WriteErrorText(err);
        return false;
    }
    if (!CopyFileChecked(from, to, reason))
        return false;
    ::unlink(FileNameToBytes(from).constData());
    return true;
}

bool AddSecondName(const QString& existing, const QString& newName, QString* reason)
{
    if (::link(FileNameToBytes(existing).constData(), FileNameToBytes(newName).constData()) == 0)
        return true;
    const int err = errno;
    // Only a file system without links gets a copy; a name already taken
    // or a missing file is a failure as it stands.
    if (err != EPERM && err != EXDEV && err != ENOTSUP && err != ENOSYS && err != EMLINK) {
        if (reason)
            *reason = WriteErrorText(err);
        return false;
    }
    // link() refuses a name that is taken, but CopyFileChecked would replace it, so the copy needs
    // this test of its own.
    if (QFileInfo::exists(newName)) {
        if (reason)
            *reason = WriteErrorText(EEXIST);
        return false;
    }
    return CopyFileChecked(existing, newName, reason);
}

} // namespace qlx
