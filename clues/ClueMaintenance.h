#pragma once
// Changes of a clue database as a whole: custom columns added and removed,
// the rows of a view deleted, duplicates cleaned up. Each runs in one
// transaction and rolls back on any error; column names reach SQL only
// quoted.

#include <QString>
#include <QVariant>

namespace qlx {

class TClueDatabase;

// Adds a TEXT column of that name.
void AddCustomColumn(TClueDatabase& db, const QString& name);
// Removes a custom column, keeping every row, its id and its other values.
// False when the table has no custom column of that name.
bool DeleteCustomColumn(TClueDatabase& db, const QString& name);

struct TCleanupOptions {
    bool Compact = true;
    bool Duplicates = true; // rows equal in every column but id
    bool Similar = false; // equal in key and clue
    bool EarlierDate = false; // of equal clues only the latest date stays
    bool SimilarCase = false; // words that differ only in letter case
    bool PreferLower = true;
    bool TooLong = false; // keys outside 1..50 letters
};
void CleanupDatabase(TClueDatabase& db, const TCleanupOptions& options);

} // namespace qlx
