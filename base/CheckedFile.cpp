#include "base/CheckedFile.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <cerrno>
#include <csignal>

#include <unistd.h>

namespace qlx {

namespace {

struct TErrorText {
    int err;
    const char* text;
};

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

QString WriteErrorText(int err)
{
    if (err > 0)
        return SystemErrorText(err);
    return QStringLiteral("No se pudo escribir el archivo completo");
}

void IgnoreFileSizeSignal()
{
    // A handler the program installed stays; only the default (ending the
    // process) is replaced.
    struct sigaction current { };
    if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL)
        std::signal(SIGXFSZ, SIG_IGN);
}

TCheckedSaveFile::TCheckedSaveFile(const QString& fileName)
    : QSaveFile(fileName)
{
}

TCheckedSaveFile::~TCheckedSaveFile() = default;

bool TCheckedSaveFile::open(OpenMode mode)
{
    IgnoreFileSizeSignal();
    m_end = 0;
    m_error = 0;
    errno = 0;
    if (QSaveFile::open(mode))
        return true;
    const int err = errno;
    if (err > 0)
        setErrorString(WriteErrorText(err));
    return false;
}

qint64 TCheckedSaveFile::writeData(const char* data, qint64 len)
{
    if (m_error)
        return -1;
    errno = 0;
    const qint64 written = QSaveFile::writeData(data, len);
    // Qt reports a write that stopped part way (the disk filled during it)
    // as a short count without an error: either is a failure here.
    if (written != len) {
        Fail(errno);
        return -1;
    }
    m_end = std::max(m_end, pos() + written);
    return written;
}

void TCheckedSaveFile::Fail(int err)
{
    if (!m_error)
        m_error = err > 0 ? err : -1;
    cancelWriting();
    setErrorString(WriteErrorText(m_error));
}

bool TCheckedSaveFile::commit()
{
    if (!isOpen())
        return QSaveFile::commit();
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
        QSaveFile::commit(); // removes the temporary file, keeps the target
        setErrorString(WriteErrorText(m_error));
        return false;
    }
    errno = 0;
    if (QSaveFile::commit())
        return true;
    const int err = errno;
    if (err == ENOSPC || err == EDQUOT || err == EFBIG)
        setErrorString(WriteErrorText(err));
    return false;
}

bool WriteFileChecked(const QString& fileName, const QByteArray& bytes, QString* reason)
{
    TCheckedSaveFile f(fileName);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(bytes); // a failed write fails the commit
        if (f.commit())
            return true;
    }
    if (reason)
        *reason = SpanishReason(f.errorString());
    return false;
}

bool CopyFileChecked(const QString& source, const QString& target, QString* reason)
{
    auto fail = [reason](const QString& why) {
        if (reason)
            *reason = why;
        return false;
    };
    const QFileInfo from(source);
    if (from.exists() && from.canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return true;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return fail(SpanishReason(in.errorString()));
    TCheckedSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return fail(SpanishReason(out.errorString()));
    // The new file carries the source's permissions from the moment it
    // takes the target's name (a program stays a program).
    out.setPermissions(in.permissions());
    QByteArray block;
    while (!in.atEnd()) {
        block = in.read(1 << 20);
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

bool MoveFileOver(const QString& from, const QString& to, QString* reason)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    const int err = errno;
    if (err != EXDEV) {
        if (reason)
            *reason = WriteErrorText(err);
        return false;
    }
    if (!CopyFileChecked(from, to, reason))
        return false;
    QFile::remove(from);
    return true;
}

} // namespace qlx
