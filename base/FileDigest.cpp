/*
 * Measures, digests, compares and copies files. The comparison builds on the first two: sizes are
 * checked before any content is read, and digests only when they agree. A size of -1 or an empty
 * digest marks failure, and the comparison turns either into false.
 */
#include "base/FileDigest.h"

#include "base/CheckedFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qlx {

int64_t GetFileSize(const QString& fileName)
{
    const QFileInfo info(QDir::fromNativeSeparators(fileName));
    // A folder gives -1 like a missing file; 0 means an empty file.
    if (!info.isFile())
        return -1;
    return info.size();
}

QString FileMD5(const QString& fileName)
{
    QFile f(QDir::fromNativeSeparators(fileName));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Md5);
    // False after a read error, so a digest of partial content is not returned.
    if (!hash.addData(&f))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

bool FilesEqual(const QString& a, const QString& b)
{
    const int64_t sizeA = GetFileSize(a);
    if (sizeA < 0 || sizeA != GetFileSize(b))
        return false;
    const QString digest = FileMD5(a);
    // Without the empty check, two failed digests would compare as equal.
    return !digest.isEmpty() && digest == FileMD5(b);
}

bool CopyFileForce(const QString& source, const QString& target, QString* reason)
{
    const QString from = QDir::fromNativeSeparators(source);
    const QString to = QDir::fromNativeSeparators(target);
    const QFileDevice::Permissions writable = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // The old file stays in place until the new one is whole: only its
    // write protection is lifted (and put back when the copy fails).
    const bool existed = QFileInfo(to).isFile();
    const QFileDevice::Permissions before = existed ? QFile::permissions(to) : QFileDevice::Permissions();
    if (existed)
        QFile::setPermissions(to, before | writable);
    if (!CopyFileChecked(from, to, reason)) {
        if (existed)
            QFile::setPermissions(to, before);
        return false;
    }
    // Permissions are read afresh because a new target has none saved in before.
    QFile::setPermissions(to, QFile::permissions(to) | writable);
    return true;
}

} // namespace qlx
