#pragma once
// The user's folders of one computer below a root, as backups and restores
// see them.

#include "shell/Backup.h"

#include <QDir>
#include <QString>

namespace qlx::test {

// The folders below root, made (the list-backup folder is left to the
// program, which makes it with the first backup).
inline TBackupFolders UserFoldersBelow(const QString& root)
{
    TBackupFolders f;
    f.ListDir = root + "/lists";
    f.ThemeListDir = f.ListDir + "/Themes";
    f.TemplateDir = root + "/user/Templates";
    f.ExportFormatDir = root + "/user/Exports";
    f.DatabaseDir = root + "/user/Clue Databases";
    f.SettingFile = root + "/user/settings.bin";
    f.ListBackupDir = root + "/listbackups";
    f.ExeDir = root + "/prog";
    for (const QString& d : {f.ListDir, f.ThemeListDir, f.TemplateDir, f.ExportFormatDir, f.DatabaseDir})
        QDir().mkpath(d);
    return f;
}

} // namespace qlx::test
