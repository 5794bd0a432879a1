/*
 * Reads cabinets through libmspack, whose file access is routed to QFile by the CabSys functions,
 * so that a failed open leaves its errno behind. ExtractFiles opens the first cabinet, joins the
 * following ones of the set to it, checks the names it is going to extract, and only then writes
 * the files one by one, with callbacks that may redirect, skip or abort. EnumFilesEntries lets
 * libmspack confirm the format but then reads the entries from the raw header itself. Failures
 * surface as ESTCabinet, which pairs a TFDIERROR code with an optional errno.
 */
#include "base/CabReader.h"
#include "base/CheckedFile.h"

#include "base/CheckedFile.h"
#include "base/CodePages.h"
#include "platform/Locale.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QtEndian>

#include <mspack.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

namespace qlx {

namespace {

// Longest name of an entry, in bytes, that a cabinet may hold.
constexpr int kCabMaxNameBytes = 256;

// Indexed directly by TFDIERROR value in CabErrorText, so the order must follow the enum: code 4,
// FDIERROR_CORRUPT_CABINET, picks "Cabinet file is corrupt".
const char* const kFdiErrorTexts[] = {
    "No error",
    "Cabinet not found",
    "Cabinet file does not have the correct format",
    "Cabinet file has an unknown version number",
    "Cabinet file is corrupt",
    "Could not allocate enough memory",
    "Unknown compression type in a cabinet folder",
    "Failure decompressing data from a cabinet file",
    "Failure writing to target file",
    "Cabinets in a set do not have the same RESERVE sizes",
    "Cabinet returned on fdintNEXT_CABINET is incorrect",
    "Backup aborted",
};

// Several libmspack codes fall together here. The OPEN case matters beyond its text: OpenCabinet
// attaches the saved errno only when the result is FDIERROR_CABINET_NOT_FOUND.
int CabErrorFromMspack(int error)
{
    switch (error) {
    case MSPACK_ERR_OK: return FDIERROR_NONE;
    case MSPACK_ERR_OPEN: return FDIERROR_CABINET_NOT_FOUND;
    case MSPACK_ERR_SIGNATURE: return FDIERROR_NOT_A_CABINET;
    case MSPACK_ERR_NOMEMORY: return FDIERROR_ALLOC_FAIL;
    case MSPACK_ERR_WRITE: return FDIERROR_TARGET_FILE;
    case MSPACK_ERR_DECRUNCH:
    case MSPACK_ERR_CRUNCH: return FDIERROR_MDI_FAIL;
    default:
        // Reads past the end, bad offsets, bad checksums, broken headers.
        return FDIERROR_CORRUPT_CABINET;
    }
}

// ---- the file functions libmspack reads and writes through ----------------

struct TCabSysFile {
    QFile File;
};

struct TCabSystem {
    mspack_system Sys; // first: libmspack hands this pointer back
    // Filled by CabSysOpen, because libmspack itself reports only that an open failed. Callers set
    // it to 0 before a libmspack call so that an earlier failure is not reported again.
    int LastErrno = 0;
};

// The self pointer is the Sys member of a TCabSystem. The cast back to the whole struct works only
// while Sys stays its first member.
mspack_file* CabSysOpen(mspack_system* self, const char* filename, int mode)
{
    auto* sys = reinterpret_cast<TCabSystem*>(self);
    auto* f = new TCabSysFile;
    // Undoes the QFile::encodeName that the callers apply before handing a name to libmspack.
    f->File.setFileName(QFile::decodeName(filename));
    QIODevice::OpenMode m = QIODevice::ReadOnly;
    switch (mode) {
    case MSPACK_SYS_OPEN_WRITE: m = QIODevice::WriteOnly | QIODevice::Truncate; break;
    case MSPACK_SYS_OPEN_UPDATE: m = QIODevice::ReadWrite; break;
    case MSPACK_SYS_OPEN_APPEND: m = QIODevice::WriteOnly | QIODevice::Append; break;
    default: break;
    }
    // QFile can fail without touching errno, so it is cleared first; if it is still 0 after a
    // failure, ENOENT is recorded instead.
    errno = 0;
    if (!f->File.open(m)) {
        sys->LastErrno = errno ? errno : ENOENT;
        delete f;
        return nullptr;
    }
    // mspack_file is an opaque type to libmspack, so the pointer serves purely as a handle that
    // the other CabSys functions cast back. CabSysClose ends its life.
    return reinterpret_cast<mspack_file*>(f);
}

void CabSysClose(mspack_file* file)
{
    // The QFile destructor closes the file.
    delete reinterpret_cast<TCabSysFile*>(file);
}

int CabSysRead(mspack_file* file, void* buffer, int bytes)
{
    const qint64 n = reinterpret_cast<TCabSysFile*>(file)->File.read(static_cast<char*>(buffer), bytes);
    return n < 0 ? -1 : int(n);
}

int CabSysWrite(mspack_file* file, void* buffer, int bytes)
{
    const qint64 n = reinterpret_cast<TCabSysFile*>(file)->File.write(static_cast<const char*>(buffer), bytes);
    return n < 0 ? -1 : int(n);
}

// QFile seeks only to absolute positions, so the mode is first turned into a base. With a file of
// 100 bytes, offset -36 from the end gives 100 - 36 = 64. A target before the start is refused
// with -1; success is 0.
int CabSysSeek(mspack_file* file, off_t offset, int mode)
{
    QFile& f = reinterpret_cast<TCabSysFile*>(file)->File;
    qint64 base = 0;
    if (mode == MSPACK_SYS_SEEK_CUR)
        base = f.pos();
    else if (mode == MSPACK_SYS_SEEK_END)
        base = f.size();
    const qint64 to = base + qint64(offset);
    if (to < 0)
        return -1;
    return f.seek(to) ? 0 : -1;
}

off_t CabSysTell(mspack_file* file)
{
    return off_t(reinterpret_cast<TCabSysFile*>(file)->File.pos());
}

void CabSysMessage(mspack_file*, const char*, ...)
{
    // Problems come back as error codes.
}

void* CabSysAlloc(mspack_system*, size_t bytes)
{
    return std::malloc(bytes);
}

void CabSysFree(void* ptr)
{
    std::free(ptr);
}

// The source comes first here, the reverse of memmove's argument order.
void CabSysCopy(void* src, void* dest, size_t bytes)
{
    std::memmove(dest, src, bytes);
}

// ---- names and paths --------------------------------------------------------

QString CabEntryName(const mscabd_file* f)
{
    // The choice of encoding is made per entry: one cabinet may mix UTF-8 names with names in the
    // ANSI code page.
    const QByteArray bytes(f->filename);
    if (f->attribs & MSCAB_ATTRIB_UTF_NAME)
        return QString::fromUtf8(bytes);
    return AnsiToWideCP(bytes, SystemAnsiCodePage());
}

QString CabHeaderName(const char* name)
{
    return name ? AnsiToWideCP(QByteArray(name), SystemAnsiCodePage()) : QString();
}

// Non-empty parts joined by exactly one "/".
QString JoinCabPath(const QString& a, const QString& b)
{
    // An empty side returns the other unchanged. Otherwise the slashes at the joint collapse:
    // "/a//" and "/b" give "/a/b". The size test keeps a lone "/" from being chopped to nothing,
    // so "/" and "b" give "/b".
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    QString left = a;
    while (left.endsWith(u'/') && left.size() > 1)
        left.chop(1);
    QString right = b;
    while (right.startsWith(u'/'))
        right.remove(0, 1);
    return left == QStringLiteral("/") ? left + right : left + u'/' + right;
}

// A name that stays below the destination: no "..", not absolute, no drive.
bool CabNameIsSafe(const QString& name)
{
    if (name.isEmpty() || name.startsWith(u'/') || name.startsWith(u'\\'))
        return false;
    if (name.size() >= 2 && name[1] == u':')
        return false;
    // Both kinds of slash count as separators, as ExtractFiles later turns backslashes into
    // slashes. Only a whole part equal to ".." is refused: "a\..\b" fails, "a..b" passes.
    QString n = name;
    n.replace(u'\\', u'/');
    for (const QString& part : n.split(u'/'))
        if (part == QStringLiteral(".."))
            return false;
    return true;
}

// The slash added to the folder stops "/out2/x" from counting as inside "/out". The folder itself
// does not count as inside. This compares text alone and does not follow links, so ExtractFiles
// repeats the test on canonical paths.
bool PathIsInside(const QString& path, const QString& folder)
{
    const QString f = QDir::cleanPath(folder);
    const QString p = QDir::cleanPath(path);
    return p.startsWith(f.endsWith(u'/') ? f : f + u'/');
}

// Packs years since 1980 into the top 7 bits, then 4 bits of month and 5 of day. 15 March 2024
// becomes 44 << 9 | 3 << 5 | 15 = 0x586F.
uint16_t CabDosDate(const mscabd_file* f)
{
    return uint16_t(((f->date_y - 1980) & 0x7F) << 9 | (f->date_m & 0x0F) << 5 | (f->date_d & 0x1F));
}

// Five bits hold the seconds, so they are stored halved and an odd second is lost: 13:45:31
// becomes 13 << 11 | 45 << 5 | 15 = 0x6DAF.
uint16_t CabDosTime(const mscabd_file* f)
{
    return uint16_t((f->time_h & 0x1F) << 11 | (f->time_m & 0x3F) << 5 | ((f->time_s / 2) & 0x1F));
}

// Fields that form no real date or time, such as month 0, give an invalid QDateTime, and
// ExtractFiles then leaves the file's time alone.
QDateTime CabFileTime(const mscabd_file* f)
{
    const QDate date(f->date_y, f->date_m, f->date_d);
    const QTime time(f->time_h, f->time_m, f->time_s);
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time, Qt::LocalTime);
}

} // namespace

QString CabErrorText(int code)
{
    if (code >= 0 && code < int(std::size(kFdiErrorTexts)))
        return QString::fromLatin1(kFdiErrorTexts[code]);
    return QStringLiteral("Unknown extract error");
}

// A detail text replaces the built message entirely, though both codes are still stored. Without
// one, codes 1 and 2 give "Cabinet not found [0x0001].", a new line, then the system's text and
// "[0x0002].". The readable text comes from Message(); what() is just "cabinet error".
ESTCabinet::ESTCabinet(int cabError, int sysError, const QString& detail)
    : std::runtime_error("cabinet error")
    , FCabError(cabError)
    , FWinError(sysError)
    , FErrorPresent(cabError != FDIERROR_NONE)
{
    if (!detail.isEmpty()) {
        m_message = detail;
        return;
    }
    if (FErrorPresent)
        m_message = CabErrorText(cabError) + QStringLiteral(" [0x%1]").arg(cabError, 4, 16, QLatin1Char('0'));
    else
        m_message = QStringLiteral("Unknown extract error");
    if (FErrorPresent && sysError != 0)
        m_message += QStringLiteral(".\n") + QString::fromLocal8Bit(std::strerror(sysError))
            + QStringLiteral(" [0x%1].").arg(sysError, 4, 16, QLatin1Char('0'));
}

QString ESTCabinet::Message() const
{
    return m_message;
}

struct TSTCabReader::Impl {
    TCabSystem System;
    // Created by Decompressor on first use, so it stays null in a reader that never opened a
    // cabinet.
    mscab_decompressor* Cabd = nullptr;
    // The cabinets CloseAll has to close. One that was joined to another must not stay here, since
    // closing the first of a set frees the rest and it would be freed twice.
    std::vector<mscabd_cabinet*> Open;
    // libmspack keeps the name it was given for as long as the cabinet is
    // open (it opens the file again to extract).
    std::deque<QByteArray> OpenNames;

    Impl()
    {
        mspack_system& s = System.Sys;
        s.open = CabSysOpen;
        s.close = CabSysClose;
        s.read = CabSysRead;
        s.write = CabSysWrite;
        s.seek = CabSysSeek;
        s.tell = CabSysTell;
        s.message = CabSysMessage;
        s.alloc = CabSysAlloc;
        s.free = CabSysFree;
        s.copy = CabSysCopy;
        s.null_ptr = nullptr;
    }
    // Cabinets are closed through the decompressor, so they have to go before it is destroyed.
    ~Impl()
    {
        CloseAll();
        if (Cabd)
            mspack_destroy_cab_decompressor(Cabd);
    }
    mscab_decompressor* Decompressor()
    {
        if (!Cabd) {
            // libmspack keeps this pointer and calls through it later, so System must stay at the
            // same address as long as Cabd exists.
            Cabd = mspack_create_cab_decompressor(&System.Sys);
            if (!Cabd)
                throw ESTCabinet(FDIERROR_ALLOC_FAIL);
        }
        return Cabd;
    }
    // May be called at any time, also twice: without a decompressor Open is empty and the loop
    // never touches Cabd. The names go last because open cabinets still refer to them.
    void CloseAll()
    {
        for (mscabd_cabinet* c : Open)
            Cabd->close(Cabd, c);
        Open.clear();
        OpenNames.clear();
    }
    // Opens a cabinet or raises the reason it cannot be read.
    mscabd_cabinet* OpenCabinet(const QString& fileName)
    {
        mscab_decompressor* cabd = Decompressor();
        System.LastErrno = 0;
        // Stored before the open so that libmspack gets a pointer to the lasting copy; push_back
        // on a deque leaves the earlier names where they are.
        OpenNames.push_back(QFile::encodeName(fileName));
        mscabd_cabinet* cab = cabd->open(cabd, OpenNames.back().constData());
        if (!cab) {
            const int code = CabErrorFromMspack(cabd->last_error(cabd));
            throw ESTCabinet(code, code == FDIERROR_CABINET_NOT_FOUND ? System.LastErrno : 0);
        }
        Open.push_back(cab);
        return cab;
    }
};

TSTCabReader::TSTCabReader()
    : d(new Impl)
{
}

TSTCabReader::~TSTCabReader()
{
    delete d;
}

// Separates two failures: a file that cannot be opened raises an error, while one that libmspack
// cannot read as a cabinet gives false and leaves info untouched.
bool TSTCabReader::IsCabinet(const QString& fileName, TFDICABINETINFO& info)
{
    {
        QFile probe(fileName);
        errno = 0;
        if (!probe.open(QIODevice::ReadOnly))
            throw ESTCabinet(FDIERROR_CABINET_NOT_FOUND, errno ? errno : ENOENT);
    }
    mscab_decompressor* cabd = d->Decompressor();
    const QByteArray encoded = QFile::encodeName(fileName);
    mscabd_cabinet* cab = cabd->open(cabd, encoded.constData());
    if (!cab)
        return false;
    info = TFDICABINETINFO();
    info.cbCabinet = int32_t(cab->length);
    // The counts come from walking libmspack's lists, not from the count fields of the header.
    for (const mscabd_folder* f = cab->folders; f; f = f->next)
        ++info.cFolders;
    for (const mscabd_file* f = cab->files; f; f = f->next)
        ++info.cFiles;
    info.setID = cab->set_id;
    info.iCabinet = cab->set_index;
    info.fReserve = (cab->flags & MSCAB_HDR_RESV) != 0;
    info.hasprev = (cab->flags & MSCAB_HDR_PREVCAB) != 0;
    info.hasnext = (cab->flags & MSCAB_HDR_NEXTCAB) != 0;
    // This cabinet never enters d->Open, so CloseAll would not close it. Closing it here also
    // comes before the local name in encoded is destroyed.
    cabd->close(cabd, cab);
    return true;
}

// Runs in three passes: join the set, check the names, write the files. An error or abort in the
// first two leaves the destination unwritten; one in the third keeps the files finished before it.
void TSTCabReader::ExtractFiles(const QString& fileName, const QString& dstPath, uint32_t options)
{
    FFileName = QFileInfo(fileName).absoluteFilePath();
    FDstPath = QDir(dstPath).absolutePath();
    if (!FDstPath.endsWith(u'/'))
        FDstPath += u'/';
    // Closes the cabinets on every way out, including the exceptions thrown below.
    struct TCloser {
        Impl* d;
        ~TCloser() { d->CloseAll(); }
    } closer{d};
    d->CloseAll();
    const bool oneVolume = options & cefsoProcessOnlyOneVolume;

    mscabd_cabinet* first = d->OpenCabinet(FFileName);
    // The first cabinet's own files, before the set is joined to it: they
    // stay the first ones of the joined list.
    int firstCount = 0;
    for (const mscabd_file* f = first->files; f; f = f->next)
        ++firstCount;

    // The set: each cabinet that the previous one names, read once (a
    // cabinet naming itself, or a loop, ends the set).
    QSet<QString> seen{QFileInfo(FFileName).canonicalFilePath().toLower()};
    mscabd_cabinet* cur = first;
    QString curPath = FFileName;
    for (;;) {
        // The next cabinet is looked for beside the current one, not beside the first, so a set
        // may move on to another folder through OnNextCabinet.
        const QString cabDir = QFileInfo(curPath).absolutePath();
        const bool hasNext = (cur->flags & MSCAB_HDR_NEXTCAB) && cur->nextname;
        QString nextName = hasNext ? JoinCabPath(cabDir, CabHeaderName(cur->nextname)) : QString();
        const QString nextDisk = hasNext ? CabHeaderName(cur->nextinfo) : QString();
        bool abort = false;
        // Also called for the last cabinet, with an empty next name.
        if (OnCabinetInfo)
            OnCabinetInfo(nextName, nextDisk, cabDir, cur->set_id, cur->set_index, abort);
        if (abort)
            throw ESTCabinet(FDIERROR_USER_ABORT);
        if (nextName.isEmpty())
            break;
        // The callback gets one chance to name another folder. If the cabinet is not there either,
        // the set ends without an error and what was joined so far is extracted.
        if (!QFileInfo::exists(nextName) && OnNextCabinet) {
            QString path = cabDir;
            OnNextCabinet(CabHeaderName(cur->nextname), nextDisk, path, FDIERROR_CABINET_NOT_FOUND, abort);
            if (abort)
                throw ESTCabinet(FDIERROR_USER_ABORT);
            nextName = JoinCabPath(path, CabHeaderName(cur->nextname));
        }
        // The canonical path makes two routes to the same file equal, and lower case also treats
        // names differing only in case as one cabinet.
        const QString key = QFileInfo(nextName).canonicalFilePath().toLower();
        if (!QFileInfo::exists(nextName) || seen.contains(key))
            break;
        seen.insert(key);
        mscabd_cabinet* next = d->OpenCabinet(nextName);
        mscab_decompressor* cabd = d->Decompressor();
        if (cabd->append(cabd, cur, next) != MSPACK_ERR_OK)
            throw ESTCabinet(FDIERROR_WRONG_CABINET);
        // Joined: closing the first cabinet frees the whole set.
        d->Open.pop_back();
        cur = next;
        curPath = nextName;
        // One volume: the next cabinet is only there for a file that
        // continues into it.
        if (oneVolume)
            break;
    }

    // Every name is checked before anything is written.
    std::vector<const mscabd_file*> files;
    int index = 0;
    for (const mscabd_file* f = first->files; f; f = f->next, ++index) {
        // Joining has made first->files the list of the whole set, so the count taken earlier
        // marks where the first cabinet's own files end.
        if (oneVolume && index >= firstCount)
            break;
        const QString name = CabEntryName(f);
        if (qstrlen(f->filename) > uint(kCabMaxNameBytes) || !CabNameIsSafe(name))
            throw ESTCabinet(FDIERROR_CORRUPT_CABINET, 0,
                             QStringLiteral("Cabinet file has an unsafe file name: %1").arg(name));
        files.push_back(f);
    }

    const QString dstRoot = QDir::cleanPath(FDstPath);
    mscab_decompressor* cabd = d->Decompressor();
    for (const mscabd_file* f : files) {
        const QString name = CabEntryName(f);
        QString relative = name;
        relative.replace(u'\\', u'/');
        QString dst = JoinCabPath(dstRoot, relative);
        int folderNo = 0;
        // The folder number is the entry's position in the joined folder list, counted from 0.
        for (const mscabd_folder* fo = first->folders; fo && fo != f->folder; fo = fo->next)
            ++folderNo;
        const uint16_t date = CabDosDate(f);
        const uint16_t time = CabDosTime(f);
        const uint16_t attrs = uint16_t(f->attribs);
        bool abort = false;
        if (OnCopyFile)
            OnCopyFile(name, f->length, date, time, attrs, folderNo, dst, abort);
        if (abort)
            throw ESTCabinet(FDIERROR_USER_ABORT);
        if (dst.isEmpty())
            continue;
        // The callback may have set any path, even a relative one, so the result is made absolute
        // and tested against the destination again.
        dst = QFileInfo(dst).absoluteFilePath();
        if (!PathIsInside(dst, dstRoot))
            throw ESTCabinet(FDIERROR_TARGET_FILE, 0,
                             QStringLiteral("Cabinet file would write outside its folder: %1").arg(name));
        const QFileInfo target(dst);
        if (!QDir().mkpath(target.absolutePath()))
            throw ESTCabinet(FDIERROR_TARGET_FILE, EACCES);
        // Links inside the destination must not lead out of it.
        const QString realParent = QFileInfo(target.absolutePath()).canonicalFilePath();
        const QString realRoot = QFileInfo(dstRoot).canonicalFilePath();
        // Equality is tested separately because PathIsInside says no for the root itself, which is
        // the parent of every file extracted directly into it.
        if (target.isSymLink() || (realParent != realRoot && !PathIsInside(realParent, realRoot)))
            throw ESTCabinet(FDIERROR_TARGET_FILE, 0,
                             QStringLiteral("Cabinet file would write outside its folder: %1").arg(name));
        if (target.exists() && !(target.permissions() & QFileDevice::WriteOwner)) {
            // Read-only by its permissions, also for a program run as root.
            if (FOptions & croDontOverwriteReadOnlyFiles)
                continue;
            QFile::setPermissions(dst, QFile::permissions(dst) | QFileDevice::WriteOwner);
        }
        // Written beside and renamed when complete: a failure leaves the
        // file that was there.
        const QString part = NewOwnTempName(QFileInfo(dst).absolutePath());
        d->System.LastErrno = 0;
        // The const_cast is needed because libmspack's extract takes a non-const entry.
        const int err = cabd->extract(cabd, const_cast<mscabd_file*>(f), QFile::encodeName(part).constData());
        if (err != MSPACK_ERR_OK) {
            RemoveProgramFile(part, TRemoveWhy::OwnTemporary);
            throw ESTCabinet(CabErrorFromMspack(err),
                             err == MSPACK_ERR_OPEN || err == MSPACK_ERR_WRITE ? d->System.LastErrno : 0);
        }
        // The extracted file replaces the one there in one step.
        if (!MoveFileOver(part, dst)) {
            RemoveProgramFile(part, TRemoveWhy::OwnTemporary);
            throw ESTCabinet(FDIERROR_TARGET_FILE, EACCES);
        }
        const QDateTime when = CabFileTime(f);
        if (when.isValid()) {
            QFile out(dst);
            if (out.open(QIODevice::ReadWrite))
                out.setFileTime(when, QFileDevice::FileModificationTime);
        }
        // Has to follow the setting of the time, which opens the file for writing and could fail
        // once the write permissions are gone.
        if (f->attribs & MSCAB_ATTRIB_RDONLY)
            QFile::setPermissions(dst,
                                  QFile::permissions(dst)
                                      & ~(QFileDevice::WriteOwner | QFileDevice::WriteUser | QFileDevice::WriteGroup
                                          | QFileDevice::WriteOther));
        if (OnCloseFile)
            OnCloseFile(name, date, time, attrs, folderNo, dst, abort);
        // An abort at this point keeps the file just written; nothing is rolled back.
        if (abort)
            throw ESTCabinet(FDIERROR_USER_ABORT);
    }
}

// Lists the entries of this one cabinet in their stored order, without following the set or
// unpacking anything.
bool TSTCabReader::EnumFilesEntries(
    const QString& fileName,
    const std::function<void(const QString&, uint32_t, uint16_t, uint16_t, uint16_t, uint16_t, bool&)>& callback)
{
    TFDICABINETINFO info;
    if (!IsCabinet(fileName, info))
        return false;
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        throw ESTCabinet(FDIERROR_CABINET_NOT_FOUND, ENOENT);
    // The fixed part of the header is 36 bytes. The offset of the first file entry is at byte 16
    // and the number of entries at byte 28, both little-endian.
    const QByteArray header = f.read(36);
    if (header.size() < 36 || !header.startsWith("MSCF"))
        throw ESTCabinet(FDIERROR_NOT_A_CABINET);
    const uint32_t filesOffset = qFromLittleEndian<uint32_t>(header.constData() + 16);
    const uint16_t count = qFromLittleEndian<uint16_t>(header.constData() + 28);
    if (qint64(filesOffset) > f.size() || !f.seek(filesOffset))
        throw ESTCabinet(FDIERROR_CORRUPT_CABINET, 0, QStringLiteral("Failure setting file stream position"));
    for (int i = 0; i < count; ++i) {
        // Each entry is 16 fixed bytes followed by its name and a zero byte, so the next entry can
        // be found only by reading the name through.
        const QByteArray entry = f.read(16);
        if (entry.size() < 16)
            throw ESTCabinet(FDIERROR_CORRUPT_CABINET);
        QByteArray name;
        char c = 0;
        while (f.getChar(&c) && c != 0 && name.size() <= kCabMaxNameBytes)
            name.append(c);
        // The closing zero leaves c at 0. A name that runs past the limit or is cut off by the end
        // of the file leaves its last byte read in c.
        if (c != 0)
            throw ESTCabinet(FDIERROR_CORRUPT_CABINET);
        const uint16_t attrs = qFromLittleEndian<uint16_t>(entry.constData() + 14);
        const QString text
            = (attrs & MSCAB_ATTRIB_UTF_NAME) ? QString::fromUtf8(name) : AnsiToWideCP(name, SystemAnsiCodePage());
        bool abort = false;
        // Size is at byte 0 of the entry, folder index at 8, date at 10, time at 12 and attributes
        // at 14; bytes 4 to 7 are not passed on.
        callback(text, qFromLittleEndian<uint32_t>(entry.constData()),
                 qFromLittleEndian<uint16_t>(entry.constData() + 8),
                 qFromLittleEndian<uint16_t>(entry.constData() + 10),
                 qFromLittleEndian<uint16_t>(entry.constData() + 12), attrs, abort);
        // Stopping early is not an error: the result is still true.
        if (abort)
            break;
    }
    return true;
}

} // namespace qlx
