/*
 * Gives the clue-database windows an application to talk to. Constructing a TFakeClueDbHost
 * registers it through SetClueDbHost and destroying it registers null, so keep one at a time and
 * let it outlive the windows that use it. Windows borrow databases from its pool and leave their
 * settings in its maps, while a test sets and reads the public fields directly.
 */
#pragma once
// The main window as the clue-database windows see it: a pool of one object
// per file in a temporary folder, settings kept in memory, calls counted.

#include "clues/ClueDatabase.h"
#include "clues/ClueDatabasePool.h"
#include "clues/ui/ClueDbHost.h"

#include <QDir>
#include <QFileInfo>

#include <functional>
#include <map>
#include <memory>

namespace qlx::test {

class TFakeDbPool : public IClueDatabasePool {
public:
    explicit TFakeDbPool(QString dir)
        : m_dir(std::move(dir))
    {
    }
    QString FullDataFilename(const QString& name) const override
    {
        return QDir(m_dir).filePath(name + QStringLiteral(".cluedatabase"));
    }
    TClueDatabase* GetDatabase(const QString& file, bool, bool create) override
    {
        // A file already open is shared: RefCount goes up and the same object is returned. The
        // first loan leaves RefCount as the constructor set it.
        auto it = dbs.find(file);
        if (it != dbs.end()) {
            ++it->second->RefCount;
            return it->second.get();
        }
        // Without create, a missing file gives null and adds no entry to dbs. Past this check the
        // file either exists or may be made, so true is passed on in both cases.
        if (!create && !QFile::exists(file))
            return nullptr;
        return (dbs[file] = std::make_unique<TClueDatabase>(file, true)).get();
    }
    void FreeDatabase(TClueDatabase* db) override
    {
        // While RefCount is above 0, a return only lowers it. With RefCount at 1, the first return
        // brings it to 0 and the second destroys the object, after which db must not be used.
        if (db->RefCount > 0) {
            --db->RefCount;
            return;
        }
        ++freed;
        dbs.erase(db->FName());
    }
    QStringList GetDatabaseNames() const override
    {
        QStringList names;
        for (const QFileInfo& f : QDir(m_dir).entryInfoList({QStringLiteral("*.cluedatabase")}, QDir::Files))
            names << f.completeBaseName();
        // Sorted, so the result does not hang on the order in which the folder is listed.
        names.sort();
        return names;
    }
    QString DatabaseDisplayName(const QString& file) const override
    {
        // A file directly in the pool's folder shows as its bare name, main for main.cluedatabase;
        // one from elsewhere keeps its folder in front.
        return QFileInfo(file).absolutePath() == QFileInfo(m_dir).absoluteFilePath()
            ? QFileInfo(file).completeBaseName()
            : QFileInfo(file).absolutePath() + u'/' + QFileInfo(file).completeBaseName();
    }

    std::map<QString, std::unique_ptr<TClueDatabase>> dbs;
    int freed = 0; // databases closed for good

private:
    QString m_dir;
};

class TFakeClueDbHost : public IClueDbHost {
public:
    explicit TFakeClueDbHost(const QString& dir)
        : pool(dir)
        , dbDir(dir + u'/')
    {
        SetClueDbHost(this);
    }
    ~TFakeClueDbHost() override { SetClueDbHost(nullptr); }

    IClueDatabasePool* Pool() override { return &pool; }
    TClueGridOptions GridOptions() const override { return options; }
    void SetGridOptions(const TClueGridOptions& o) override { options = o; }
    TDefaultDatClue DefDatClue() const override { return rule; }
    int ClueSqMaxLength() const override { return maxLength; }
    void SetClueSqMaxLength(int length) override { maxLength = length; }
    QString DatabaseDir() const override { return dbDir; }
    void SetDatabaseDir(const QString& dir) override { dbDir = dir; }
    QString DefaultDatabaseDir() const override { return defaultDir; }
    QFont DatabaseFont() const override { return QFont(); }
    QStringList CiteText() const override { return cites; }
    bool ProcessFilesForClues(TClueDatabase* db, QWidget*) override
    {
        ++harvests;
        // With no harvest function set, the call reports success and leaves the database alone.
        return harvest ? harvest(db) : true;
    }
    void DatabasesChanged() override { ++changes; }
    // count comes first because ints[name] would add an unknown name with the value 0, and def
    // would be lost.
    int ReadInt(const QString& name, int def) override { return ints.count(name) ? ints[name] : def; }
    void WriteInt(const QString& name, int value) override { ints[name] = value; }
    // An unknown name reads as an empty array.
    QByteArray ReadBinary(const QString& name) override { return binaries[name]; }
    void WriteBinary(const QString& name, const QByteArray& value) override { binaries[name] = value; }

    TFakeDbPool pool;
    QString dbDir;
    QString defaultDir;
    TClueGridOptions options;
    TDefaultDatClue rule = TDefaultDatClue::DcOldest;
    int maxLength = 0;
    QStringList cites;
    int harvests = 0;
    // What a harvest does to the database (true: it stored clues).
    std::function<bool(TClueDatabase*)> harvest;
    int changes = 0;
    std::map<QString, int> ints;
    std::map<QString, QByteArray> binaries;
};

} // namespace qlx::test
