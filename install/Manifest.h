#pragma once
// The record of every file an install wrote: its path, its size and the
// digest of what was written, kept as "install_manifest.txt" in the install
// folder. A later install replaces, and the uninstaller deletes, only files
// that still hold what the record says; a file the user changed or made is
// never in it, or no longer matches it.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>

namespace qlx {

class TInstallManifest {
public:
    // The record's file name in the install folder.
    static QString FileName();

    // The older installs' record ("path=digest" lines, no sizes).
    static QString OlderFileName();

    // Reads the record of the install folder; an install that has none but
    // the older record is read from that one; an unreadable record gives an
    // empty one. Lines that cannot be read are left out.
    void Load(const QString& installFolder);
    // The record as text, one "size<TAB>digest<TAB>path" line per file;
    // files that no longer exist are left out.
    QByteArray Text() const;

    // Notes the file as written with this size and digest.
    void Record(const QString& path, int64_t size, const QString& digest);
    // Notes the file as it lies now; nothing when it cannot be read.
    void RecordAsIs(const QString& path);
    void Forget(const QString& path);

    // The folders the setup writes in (install, data and puzzle folders).
    // Once named, a file counts as unchanged only where both its path and
    // the place its path reaches with every link followed lie inside one of
    // them: a link in the program folder never leads a delete or a
    // replacement to a file elsewhere.
    void SetOwnFolders(const QStringList& folders);
    // Whether the path, and where it leads, lie inside an own folder.
    bool Inside(const QString& path) const;

    bool Contains(const QString& path) const;
    // The file is recorded and still holds what was written: same size and
    // digest, a file and no link.
    bool Unchanged(const QString& path) const;
    QStringList Paths() const;
    bool IsEmpty() const { return m_entries.empty(); }

private:
    void LoadOlderRecord(const QString& installFolder);
    static constexpr int64_t kSizeUnknown = -1; // an entry of the older record
    struct TEntry {
        int64_t size = 0;
        QString digest;
    };
    std::map<QString, TEntry> m_entries;
    QStringList m_own; // cleaned
};

} // namespace qlx
