/*
 * Names the look-up folder beside the templates and moves lists from the older folder into it, one
 * file at a time.
 */
#include "base/LookupFolder.h"
#include "base/CheckedFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace qlx {

QString LookupFolderName()
{
    return QStringLiteral("Custom lookup");
}

QString LookupFolderFor(const QString& templateDir)
{
    // cleanPath removes a trailing slash, so it is added last: "/data/Templates" gives
    // "/data/Custom lookup/".
    return QDir::cleanPath(templateDir + QStringLiteral("/../") + LookupFolderName()) + QLatin1Char('/');
}

QStringList MoveOldLookupFiles(const QString& templateDir)
{
    QStringList moved;
    if (templateDir.isEmpty())
        return moved;
    const QString old = QDir::cleanPath(templateDir + QStringLiteral("/../Búsqueda personalizada"));
    const QFileInfo oldInfo(old);
    // A linked folder is left alone, as its files live elsewhere.
    if (!oldInfo.isDir() || oldInfo.isSymLink())
        return moved;
    const QString folder = LookupFolderFor(templateDir);
    if (!QDir().mkpath(folder))
        return moved;
    const QFileInfoList files = QDir(old).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& fi : files) {
        const QString target = folder + fi.fileName();
        if (fi.isSymLink() || QFileInfo::exists(target))
            continue;
        if (MoveFileOver(fi.absoluteFilePath(), target))
            moved << fi.absoluteFilePath();
    }
    // rmdir removes only an empty folder, so lists that were skipped or failed to move keep it in
    // place.
    QDir().rmdir(old);
    return moved;
}

} // namespace qlx
