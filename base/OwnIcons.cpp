/*
 * Finds and loads the program's own drawings from the resources built into it; a name that is not
 * there gives an empty result.
 */
#include "base/OwnIcons.h"

#include <QFile>
#include <QFileInfo>

namespace qlx {

QString ProgramIconName()
{
    return QStringLiteral("quorlex");
}

QString OwnIconPath(const QString& fileName)
{
    const QString path = QStringLiteral(":/icons/") + fileName;
    return QFileInfo::exists(path) ? path : QString();
}

QByteArray ProgramIconSvg()
{
    QFile f(QStringLiteral(":/icons/quorlex.svg"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace qlx
