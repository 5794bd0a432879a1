#pragma once
// The desktop's side of an install: desktop entries (file-type handler and
// shortcuts), the MIME package of the puzzle files and the default
// applications, written in the user's data folder or, for all users, in the
// first shared data folder, and removed again by the uninstaller.

#include <QString>
#include <QStringList>

namespace qlx {

// A string value of a desktop entry, escaped ("\\", "\n", "\t", "\r").
QString DesktopValue(const QString& value);
// One argument of an Exec key, quoted and escaped so that a desktop reads it
// back as the same argument (quotes, "`", "$" and "\" escaped inside the
// quotes, then the string escapes, "%" doubled). Raises
// SimpleMessageException for a control character, which no Exec key can
// carry.
QString DesktopExecArg(const QString& argument);

// Text escaped for XML character data and attribute values.
QString XmlEscape(const QString& text);

// Where the file types of an install go.
struct TXdgTarget {
    QString dataFolder; // $XDG_DATA_HOME, or the first $XDG_DATA_DIRS folder for all users
    bool allUsers = false;
};
TXdgTarget XdgTargetFor(bool allUsers);

// The names an install of the language edition writes.
QString FileTypeId(const QString& languageCode); // "Quorlex.11." + code
QString PuzzleMimeType(); // *.qlx
QString OldPuzzleMimeType(); // *.qx4
QString OwnJpzMimeType(); // *.jpz when the system knows no type for it

// Registers the puzzle file types for the main program: the MIME package
// (".jpz" only when the system has no type for it), the hidden desktop
// entry that opens them, and the default applications (".jpz" only when it
// has none), then refreshes the MIME and desktop databases where their
// tools are installed. Raises SimpleMessageException when a file cannot be
// written.
void RegisterFileTypes(const TXdgTarget& target, const QString& languageCode, const QString& mainProgram);

// Removes what RegisterFileTypes wrote: the package, the entry, our lines of
// the default applications; refreshes the databases, and removes their
// generated files and our folders when nothing else is left in them.
void RemoveFileTypes(const TXdgTarget& target, const QString& languageCode);

// The program icon in the desktop's icon theme (hicolor, scalable), where
// the desktop entries and the puzzle file type find it by name.
QString ProgramIconFile(const TXdgTarget& target);
// Writes it; raises SimpleMessageException when it cannot be written.
void InstallProgramIcon(const TXdgTarget& target);
// Removes it and the theme folders it leaves empty.
void RemoveProgramIcon(const TXdgTarget& target);

// A launcher entry named name + ".desktop" in folder, starting program,
// with the program icon.
bool WriteShortcut(const QString& folder, const QString& name, const QString& program);

// The default application of a MIME type in the default-application lists
// that a desktop reads (user and shared ones, or shared ones only), or empty.
QString DefaultApplicationFor(const QString& mimeType, bool sharedOnly);

} // namespace qlx
