#pragma once
// What the clue-database windows need of the main window: its database
// pool and folder, the clue grid's settings, the clue editor's citations,
// the harvest of puzzle files and the puzzles that lose a deleted database.
// The shell installs the one host; tests install a fake.

#include "base/PuzzleTypes.h"

#include <QFont>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace qlx {

class IClueDatabasePool;
class TClueDatabase;

// The look-up grid's settings.
struct TClueGridOptions {
    bool ShowHeaders = false;
    bool AllowEditing = true;
    bool AllowTips = true;
    QStringList ExtraColumns{QStringLiteral("Fecha")}; // display names
};

class IClueDbHost {
public:
    virtual ~IClueDbHost() = default;
    virtual IClueDatabasePool* Pool() = 0;
    // Kept by the main window and written to the product key.
    virtual TClueGridOptions GridOptions() const = 0;
    virtual void SetGridOptions(const TClueGridOptions& options) = 0;
    virtual TDefaultDatClue DefDatClue() const = 0;
    // The clue-square limit (0: none).
    virtual int ClueSqMaxLength() const = 0;
    virtual void SetClueSqMaxLength(int length) = 0;
    // The database folder with its final "/", the default one likewise.
    virtual QString DatabaseDir() const = 0;
    virtual void SetDatabaseDir(const QString& dir) = 0;
    virtual QString DefaultDatabaseDir() const = 0;
    virtual QFont DatabaseFont() const = 0;
    // The clue editor's citation suggestions.
    virtual QStringList CiteText() const = 0;
    // Harvests the clues of puzzle files into db; true when clues were added.
    virtual bool ProcessFilesForClues(TClueDatabase* db, QWidget* owner) = 0;
    // The set of database files changed: the clue editor reloads its list,
    // and puzzles whose database file is gone get none.
    virtual void DatabasesChanged() = 0;
    // Integer and binary values of the product key.
    virtual int ReadInt(const QString& name, int def) = 0;
    virtual void WriteInt(const QString& name, int value) = 0;
    virtual QByteArray ReadBinary(const QString& name) = 0;
    virtual void WriteBinary(const QString& name, const QByteArray& value) = 0;
};

IClueDbHost* ClueDbHost();
// Installs the host (null removes it); the caller keeps ownership.
void SetClueDbHost(IClueDbHost* host);

// Refreshes the manager window when it is open (the look-up grid calls it
// after its edits).
void RefreshClueManager();
// The open manager's refresh (an empty function when none is open).
void SetClueManagerRefresh(std::function<void()> refresh);

} // namespace qlx
