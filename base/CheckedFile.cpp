#include "base/CheckedFile.h"

#include <algorithm>
#include <cerrno>
#include <csignal>

#include <unistd.h>

namespace qlx {

QString WriteErrorText(int err)
{
    // The program speaks Spanish whatever the system's language: the causes
    // a write meets are named here, the rare rest as the system names them.
    switch (err) {
    case ENOSPC: return QStringLiteral("No queda espacio en el disco");
    case EDQUOT: return QStringLiteral("Se ha superado la cuota de disco");
    case EFBIG: return QStringLiteral("El archivo es demasiado grande");
    case EACCES:
    case EPERM: return QStringLiteral("Permiso denegado");
    case EROFS: return QStringLiteral("El sistema de archivos es de solo lectura");
    case EIO: return QStringLiteral("Error de entrada/salida");
    case ENOENT: return QStringLiteral("No existe el archivo o la carpeta");
    case ENOTDIR: return QStringLiteral("Una parte de la ruta no es una carpeta");
    case EISDIR: return QStringLiteral("Es una carpeta");
    case ENAMETOOLONG: return QStringLiteral("El nombre del archivo es demasiado largo");
    case EMFILE:
    case ENFILE: return QStringLiteral("Hay demasiados archivos abiertos");
    case EBUSY:
    case ETXTBSY: return QStringLiteral("El archivo está en uso");
    default: break;
    }
    if (err > 0)
        return qt_error_string(err);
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
        *reason = f.errorString();
    return false;
}

} // namespace qlx
