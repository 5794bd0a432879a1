/*
 * Keeps a record of files by path, with the size and digest each had when it was recorded, so that
 * a later run can tell an untouched file from one changed since. Load fills the entries from the
 * record in the install folder, Record and Forget change them in memory, and Text turns them back
 * into lines for the caller to write. Unchanged compares an entry with the file on disk, and also
 * with the folders given to SetOwnFolders when there are any, so set those before relying on its
 * answer or on Text.
 */
#include "install/Manifest.h"

#include "base/FileDigest.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace qlx {

namespace {

// Every lookup and store goes through this form, so "/opt/app/./a.txt" and "/opt/app/a.txt" share
// one entry. Letter case is kept.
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
    // The older record counts only while the newer file is absent. A newer file that exists but
    // cannot be opened leaves the entries empty, so every file is then unknown.
    if (!f.exists()) {
        LoadOlderRecord(installFolder);
        return;
    }
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QString text = QString::fromUtf8(f.readAll());
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList fields = line.split(u'\t');
        if (fields.size() != 3)
            continue;
        bool number = false;
        const int64_t size = fields[0].toLongLong(&number);
        // A bad line is skipped alone and the rest still load. If a path appears twice, the later
        // line wins.
        if (!number || size < 0 || fields[1].size() != 32 || !Recordable(fields[2]))
            continue;
        m_entries[Key(fields[2])] = {size, fields[1].toLower()};
    }
}

void TInstallManifest::LoadOlderRecord(const QString& installFolder)
{
    // Older installs kept "path=digest" lines, with no size: the digest
    // alone tells whether a file is still as written.
    QFile f(QDir(installFolder).filePath(OlderFileName()));
    if (!f.open(QIODevice::ReadOnly))
        return;
    QString text = QString::fromUtf8(f.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    static const QRegularExpression hex(QStringLiteral("^[0-9a-fA-F]{32}$"));
    for (const QString& raw : text.split(u'\n', Qt::SkipEmptyParts)) {
        QString line = raw;
        if (line.endsWith(u'\r'))
            line.chop(1);
        // The last "=" separates the digest, since a path may contain one itself: "/opt/a=b.txt="
        // plus the digest gives the path "/opt/a=b.txt".
        const qsizetype eq = line.lastIndexOf(u'=');
        if (eq <= 0)
            continue;
        const QString path = QDir::fromNativeSeparators(line.left(eq));
        const QString digest = line.mid(eq + 1).trimmed();
        if (!hex.match(digest).hasMatch() || !Recordable(path))
            continue;
        m_entries[Key(path)] = {kSizeUnknown, digest.toLower()};
    }
}

QString TInstallManifest::OlderFileName()
{
    return QStringLiteral("install_files.txt");
}

QByteArray TInstallManifest::Text() const
{
    QString text;
    for (const auto& [path, entry] : m_entries) {
        const QFileInfo info(path);
        // Files that are gone drop out of the text but stay in m_entries. exists() follows links,
        // so a dangling link needs the second test to keep its line.
        if (!info.exists() && !info.isSymLink())
            continue;
        // An entry of the older record gets its size as it lies, while it
        // is still as written.
        int64_t size = entry.size;
        if (size == kSizeUnknown) {
            if (!Unchanged(path))
                continue;
            size = info.size();
        }
        text += QString::number(size) + u'\t' + entry.digest + u'\t' + path + u'\n';
    }
    return text.toUtf8();
}

// Input that fails the test is ignored without a sign, and an earlier entry for the path then
// stays as it was.
void TInstallManifest::Record(const QString& path, int64_t size, const QString& digest)
{
    const QString key = Key(path);
    if (Recordable(key) && !digest.isEmpty() && size >= 0)
        m_entries[key] = {size, digest};
}

void TInstallManifest::RecordAsIs(const QString& path)
{
    const QFileInfo info(path);
    // isFile() follows links, so links are ruled out separately; otherwise the digest of the
    // link's target would be recorded under the link's name.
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

void TInstallManifest::SetOwnFolders(const QStringList& folders)
{
    m_own.clear();
    for (const QString& f : folders)
        if (!f.isEmpty() && QDir::isAbsolutePath(QDir::fromNativeSeparators(f)))
            m_own << Key(f);
}

bool TInstallManifest::Inside(const QString& path) const
{
    const QString key = Key(path);
    const auto under = [](const QString& p, const QString& folder) {
        // The added slash keeps "/opt/app2/x" from counting as under "/opt/app". The root already
        // ends in one.
        return p.startsWith(folder == QStringLiteral("/") ? folder : folder + u'/');
    };
    // Where the path leads: its folder with every link resolved (the file
    // itself must be no link, which Unchanged checks).
    const QFileInfo info(key);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    // The canonical path is empty when the folder does not exist, so nothing in a missing folder
    // is inside.
    if (folder.isEmpty())
        return false;
    const QString reached = folder + u'/' + info.fileName();
    for (const QString& own : m_own) {
        const QString ownReached = QFileInfo(own).canonicalFilePath();
        // The path must lie under the same folder both as written and as resolved. With
        // "/opt/app/data" linking to "/home/u", "/opt/app/data/x" passes the first test but
        // resolves to "/home/u/x" and fails the second.
        if (under(key, own) && !ownReached.isEmpty() && under(reached, ownReached))
            return true;
    }
    return false;
}

bool TInstallManifest::Unchanged(const QString& path) const
{
    const auto it = m_entries.find(Key(path));
    if (it == m_entries.end())
        return false;
    if (!m_own.isEmpty() && !Inside(it->first))
        return false;
    const QFileInfo info(it->first);
    // The cheap tests come first, so a file of another size is never read for its digest.
    return info.isFile() && !info.isSymLink() && (it->second.size == kSizeUnknown || info.size() == it->second.size)
        && FileMD5(it->first) == it->second.digest;
}

// Gives the paths in their normalized form, including those whose files are gone or changed.
QStringList TInstallManifest::Paths() const
{
    QStringList out;
    for (const auto& entry : m_entries)
        out << entry.first;
    return out;
}

} // namespace qlx
