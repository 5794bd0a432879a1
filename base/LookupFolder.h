#pragma once
// The custom look-up lists live in one folder, "Custom lookup", beside the
// templates folder: in the user's data folder, and beside the machine's
// templates for the lists a first start copies. Every part that reads,
// writes, installs or removes them takes the name from here.

#include <QString>
#include <QStringList>

namespace qlx {

QString LookupFolderName();
// The look-up folder of a templates folder, with a trailing "/".
QString LookupFolderFor(const QString& templateDir);
// Older versions restored the lists into "Búsqueda personalizada" beside
// the templates: they move into the look-up folder (a list already there is
// kept) and the old folder goes when empty. Returns the lists moved, by
// their old full names.
QStringList MoveOldLookupFiles(const QString& templateDir);

} // namespace qlx
