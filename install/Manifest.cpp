#include "install/Manifest.h"

#include "base/FileDigest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qlx {

namespace {

QString Key(const QString& path)
{
    return QDir::cleanPath(QDir::fromNativeSeparators(path));
}

// A name that would break a line of the record is never recorded: such a
// file counts as unknown and is left alone.
bool Recordable(const QString& path)
{
    return !path.isEmpty() && !path.contains(u'\n') && !path.contains(u'\r') && !path.contains(u'\t')
        && QDir::isAbsolutePath(path);
}

} // namespace

QString TInstallManifest::FileName()
{
    return QStringLiteral("install_manifest.txt");
}

void TInstallManifest::Load(const QString& installFolder)
{
    m_entries.clear();
    QFile f(QDir(installFolder).filePath(FileName()));
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QString text = QString::fromUtf8(f.readAll());
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(u'\t');
        if (fields.size() != 3)
            continue;
        bool number = false;
        const int64_t size = fields[0].toLongLong(&number);
        if (!number || size < 0 || fields[1].size() != 32 || !Recordable(fields[2]))
            continue;
        m_entries[Key(fields[2])] = {size, fields[1].toLower()};
    }
}

QByteArray TInstallManifest::Text() const
{
    QString text;
    for (const auto& [path, entry] : m_entries) {
        const QFileInfo info(path);
        if (!info.exists() && !info.isSymLink())
            continue;
        text += QString::number(entry.size) + u'\t' + entry.digest + u'\t' + path + u'\n';
    }
    return text.toUtf8();
}

void TInstallManifest::Record(const QString& path, int64_t size, const QString& digest)
{
    const QString key = Key(path);
    if (Recordable(key) && !digest.isEmpty() && size >= 0)
        m_entries[key] = {size, digest};
}

void TInstallManifest::RecordAsIs(const QString& path)
{
    const QFileInfo info(path);
    if (info.isFile() && !info.isSymLink())
        Record(path, GetFileSize(path), FileMD5(path));
}

void TInstallManifest::Forget(const QString& path)
{
    m_entries.erase(Key(path));
}

bool TInstallManifest::Contains(const QString& path) const
{
    return m_entries.count(Key(path)) > 0;
}

bool TInstallManifest::Unchanged(const QString& path) const
{
    const auto it = m_entries.find(Key(path));
    if (it == m_entries.end())
        return false;
    const QFileInfo info(it->first);
    return info.isFile() && !info.isSymLink() && info.size() == it->second.size
        && FileMD5(it->first) == it->second.digest;
}

QStringList TInstallManifest::Paths() const
{
    QStringList out;
    for (const auto& entry : m_entries)
        out << entry.first;
    return out;
}

} // namespace qlx
