#pragma once
// Our own drawings that travel inside the programs: the program icon (a
// grid with a letter), the puzzle styles' pictures and the buttons' that no
// icon-theme name fits.

#include <QByteArray>
#include <QString>

namespace qlx {

// The name under which the program icon is installed in the desktop's icon
// theme and named by the desktop entries and the puzzle file type.
QString ProgramIconName();
// The program icon's SVG source.
QByteArray ProgramIconSvg();
// The resource path of one of our drawings by its file name
// ("qlx-autofill.svg"), or empty when there is none of that name.
QString OwnIconPath(const QString& fileName);

} // namespace qlx
