#pragma once
// The program's pictures on buttons and windows: the desktop's icon theme
// under the freedesktop names, and our own drawings (the program icon, the
// fill, clue and grid-analysis buttons, the puzzle styles) where no
// standard name fits.

#include <QIcon>
#include <QString>
#include <QStringList>

namespace qlx {

// The program's own icon: a grid with a letter.
QIcon ProgramIcon();

// One of our own drawings by its file name ("qlx-autofill.svg"), or a null
// icon when there is none of that name.
QIcon OwnIcon(const QString& fileName);

// The first of names that the icon theme has; otherwise our own drawing
// ownFile (when given), otherwise a null icon.
QIcon ThemedIcon(const QStringList& names, const QString& ownFile = {});

// Picks the icon theme: the desktop's own when it has the standard names and
// suits the colours; otherwise an installed theme that has them, in its dark
// variant for a dark palette. Returns the theme in use (empty when none has
// the names).
QString ChooseIconTheme(bool dark);

// The window icon of every top-level window and the icon theme for the
// application's palette, once the application object exists.
void SetUpProgramIcons();

} // namespace qlx
