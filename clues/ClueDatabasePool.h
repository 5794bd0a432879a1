#pragma once
// The main window's shared clue databases as the clue windows borrow them:
// one object per database file, lent with a use count.

#include <QString>
#include <QStringList>

namespace qlx {

class TClueDatabase;

class IClueDatabasePool {
public:
    virtual ~IClueDatabasePool() = default;
    // A bare name becomes a file of the database folder with the database
    // extension.
    virtual QString FullDataFilename(const QString& fileName) const = 0;
    // The open database of that file (one more borrower), else a new one
    // when create is set or the file exists; null when not available.
    virtual TClueDatabase* GetDatabase(const QString& fileName, bool noExceptions, bool create) = 0;
    // Gives one borrow back; the last one frees the database.
    virtual void FreeDatabase(TClueDatabase* db) = 0;
    // The databases of the database folder, names without extension, sorted.
    virtual QStringList GetDatabaseNames() const = 0;
    // The bare name of a database of the folder, else its path without extension.
    virtual QString DatabaseDisplayName(const QString& fileName) const = 0;
};

} // namespace qlx
