#include "base/FileNameBytes.h"

#include "base/CheckedFile.h"
#include "base/Exceptions.h"

#include <QDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qlx {

namespace {

constexpr char16_t kRawFirst = 0xEF80; // the character of byte 0x80
constexpr char16_t kRawLast = 0xEFFF; // the character of byte 0xFF

bool IsRawChar(char16_t c)
{
    return c >= kRawFirst && c <= kRawLast;
}

bool Continuation(uchar b)
{
    return (b & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at p (of left bytes), with its
// code point; 0 when no valid sequence starts there (overlong forms,
// surrogates and values past U+10FFFF are not valid).
int ValidSequence(const uchar* p, qsizetype left, char32_t& cp)
{
    const uchar b = p[0];
    if (b < 0x80) {
        cp = b;
        return 1;
    }
    int n = 0;
    uchar lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF)
        n = 2;
    else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        if (b == 0xE0)
            lo = 0xA0;
        else if (b == 0xED)
            hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        if (b == 0xF0)
            lo = 0x90;
        else if (b == 0xF4)
            hi = 0x8F;
    } else
        return 0;
    if (left < n || p[1] < lo || p[1] > hi)
        return 0;
    for (int i = 2; i < n; ++i)
        if (!Continuation(p[i]))
            return 0;
    cp = char32_t(b) & (n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07);
    for (int i = 1; i < n; ++i)
        cp = (cp << 6) | (p[i] & 0x3F);
    return n;
}

} // namespace

QString FileNameFromBytes(QByteArrayView bytes)
{
    const auto* p = reinterpret_cast<const uchar*>(bytes.data());
    const qsizetype size = bytes.size();
    QString out;
    out.reserve(size);
    for (qsizetype i = 0; i < size;) {
        char32_t cp = 0;
        const int n = ValidSequence(p + i, size - i, cp);
        // A character of the private range that the bytes spell out is
        // kept as its bytes too, so that no text means two names.
        if (n > 0 && !(cp >= kRawFirst && cp <= kRawLast)) {
            if (cp < 0x10000) {
                out += QChar(char16_t(cp));
            } else {
                const char32_t ucs4[1] = {cp};
                out += QString::fromUcs4(ucs4, 1);
            }
            i += n;
            continue;
        }
        const int raw = n > 0 ? n : 1;
        for (int k = 0; k < raw; ++k)
            out += QChar(char16_t(kRawFirst + (p[i + k] - 0x80)));
        i += raw;
    }
    return out;
}

QByteArray FileNameToBytes(QStringView name)
{
    QByteArray out;
    qsizetype run = 0; // start of the text not yet encoded
    const auto flush = [&](qsizetype end) {
        if (end > run)
            out += QFile::encodeName(name.mid(run, end - run).toString());
    };
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        if (!IsRawChar(c))
            continue;
        flush(i);
        out += char(0x80 + (c - kRawFirst));
        run = i + 1;
    }
    flush(name.size());
    return out;
}

bool HoldsRawBytes(QStringView name)
{
    for (QChar c : name)
        if (IsRawChar(c.unicode()))
            return true;
    return false;
}

QString FileNameForDisplay(const QString& name)
{
    if (!HoldsRawBytes(name))
        return name;
    QString shown = name;
    for (QChar& c : shown)
        if (IsRawChar(c.unicode()))
            c = QChar(QChar::ReplacementCharacter);
    return shown;
}

QString AbsoluteFileName(const QString& name)
{
    if (name.isEmpty() || !QDir::isRelativePath(name))
        return QDir::cleanPath(name);
    QByteArray cwd(4096, '\0');
    while (!::getcwd(cwd.data(), size_t(cwd.size()))) {
        if (errno != ERANGE)
            return QDir::cleanPath(QDir::currentPath() + u'/' + name);
        cwd.resize(cwd.size() * 2);
    }
    cwd.truncate(qsizetype(qstrlen(cwd.constData())));
    return QDir::cleanPath(FileNameFromBytes(cwd) + u'/' + name);
}

TFileFacts FileFacts(const QString& name)
{
    TFileFacts facts;
    const QByteArray bytes = FileNameToBytes(name);
    struct stat st { };
    if (bytes.isEmpty() || ::stat(bytes.constData(), &st) != 0)
        return facts;
    facts.exists = true;
    facts.isFile = S_ISREG(st.st_mode);
    facts.isDir = S_ISDIR(st.st_mode);
    facts.writable = ::access(bytes.constData(), W_OK) == 0;
    facts.modified = QDateTime::fromMSecsSinceEpoch(qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000);
    return facts;
}

QString NotRegularFileKind(unsigned mode)
{
    return S_ISFIFO(mode)                ? QStringLiteral("una tubería")
        : S_ISDIR(mode)                  ? QStringLiteral("una carpeta")
        : S_ISCHR(mode) || S_ISBLK(mode) ? QStringLiteral("un dispositivo")
                                         : QStringLiteral("un archivo especial");
}

bool OpenFileForReading(QFile& file, const QString& name, QString* reason)
{
    // Links are followed (the user's own files may be reached through one),
    // but a pipe's writer is never waited for, and only a file is read: a
    // device or a pipe would be read without end or forever.
    const int fd = ::open(FileNameToBytes(name).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        if (reason)
            *reason = SystemErrorText(errno);
        return false;
    }
    struct stat st { };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = errno;
        const bool statted = S_ISREG(st.st_mode) || st.st_mode != 0;
        ::close(fd);
        if (reason)
            *reason = statted ? QStringLiteral("no es un archivo, sino %1").arg(NotRegularFileKind(st.st_mode))
                              : SystemErrorText(err);
        return false;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (reason)
            *reason = SpanishReason(file.errorString());
        return false;
    }
    return true;
}

void OpenPuzzleFileForReading(QFile& file, const QString& name)
{
    QString reason;
    if (!OpenFileForReading(file, name, &reason))
        throw EFOpenError(QStringLiteral("No se pudo abrir el archivo %1.\n\n(%2)")
                              .arg(QDir::toNativeSeparators(FileNameForDisplay(name)), reason));
}

} // namespace qlx
