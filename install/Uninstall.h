#pragma once
// The uninstaller: the launcher started from the uninstall entry, and the
// removal it starts, which deletes the files the installs wrote while they
// are still as written (by their record), the product key, the uninstall
// entry, the file types and the shortcuts. What the user made or changed
// goes only after a question naming it (his word lists, puzzles and clue
// databases); everything else of his stays, and the removal names it.

#include "platform/Registry.h"

#include <QString>

namespace qlx {

// Deletes the files of folder matching mask (letter case ignored); with
// recursive, every sub-folder is handled alike and removed when empty.
// Links are deleted as links, never followed.
void DeleteTree(const QString& folder, const QString& mask, bool recursive);
// Deletes every file matching the mask ("folder/*.lst", letter case
// ignored); true when every delete succeeded, also when none matched.
bool DeleteFilesByMask(const QString& mask);
// Deletes the files of folder, then the folder when empty.
void RemoveFolderFiles(const QString& folder);
// Deletes the key with every key below it.
void DeleteRegKeyTree(TRegistry& reg, const QString& key);

// Removes a hive file that holds no key, with its lock file and its folder
// when that is then empty (the probe of the machine hive leaves such a file).
void RemoveHiveIfEmpty(HKEY root);

// The launcher: unless silent it asks first; then it starts the program
// itself again with "-uninsttmp" ("-uninstsilent" when silent) and its own
// folder, waits, passes on what that run wrote on its error output, and
// returns its exit status (0 or 1; a run that could not start or ended
// otherwise is told and gives 1).
int StartUninstall(const QString& programPath, bool silent);

// The removal of the installation whose install root is folder; ownFolder is
// the folder of the running uninstaller. Nothing is deleted unless the
// product key's "InstallRoot" is an absolute path naming that same folder.
// Returns the exit status: 0 when the installation was removed.
int Uninstall(const QString& folder, const QString& ownFolder);

} // namespace qlx
