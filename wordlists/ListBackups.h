#pragma once
// Word-list backups: which files of the backup folder are backup copies, the
// list each belongs to, and the trim that keeps the folder within its size
// and age limits (run on a pool thread after backups were made).

#include "base/OSProcs.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <atomic>
#include <vector>

namespace qlx {

// The limits of the backup folder, as the settings reader holds them to the
// history window's range (base/PreferenceRanges.h); a limit of nothing
// (not above 0, or no byte) means the default, never "keep nothing".
struct TListBackupLimits {
    double MaxSizeGB = 1; // units of 2^30 bytes
    double MaxAgeMonths = 6; // months of kBackupMonthDays days
};

constexpr double kBackupMonthDays = 30.437;

// The backup copies of a folder (file names only), in the folder's order.
QStringList ListBackupFiles(const QString& folder);

// The lists that have backups in the folder, each once, sorted without
// regard to letter case.
QStringList ListBackupNames(const QString& folder);

// One old version of a list.
struct TListBackupVersion {
    QString Path;
    QDateTime Date; // last write
    qint64 Size = 0;
};
// The backups of the list `name` (letter case ignored), newest first.
std::vector<TListBackupVersion> ListBackupVersions(const QString& folder, const QString& name);

// Whether the folder is one of the refused ones (the list and theme folders).
bool IsRefusedBackupFolder(const QString& folder, const QStringList& refusedFolders);

// Deletes every backup copy of the folder and nothing else; a refused
// folder is left alone. Returns the number of files deleted.
int DeleteAllListBackups(const QString& folder, const QStringList& refusedFolders);

struct TPruneListBackups {
    QString Folder; // the backup folder; empty: backups are off
    TListBackupLimits Limits;
    // Folders that are never trimmed even when set as the backup folder:
    // the word-list and theme-list folders hold real lists.
    QStringList RefusedFolders;
    QDateTime Now; // invalid: the current time
};

// Trims the backup folder: a backup as large as the whole limit goes at
// once; then backups older than the age limit, except the only backup of a
// list; then, while the folder is over its size limit, close versions of
// lists with several backups are thinned and the oldest backups deleted,
// those of lists with several backups first. Raising `cancel` ends the trim
// before its next file; any error ends it silently.
void PruneListBackups(const TPruneListBackups& request, const std::atomic<bool>& cancel);

} // namespace qlx
