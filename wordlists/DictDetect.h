#pragma once
// Finds the dictionary programs installed on this computer and rebuilds the
// registry list of dictionary entries: entries whose program has gone are
// dropped, and each program found on the PATH gets an entry named as its
// desktop entry names it. Nothing is written until everything is known, so
// a failure leaves the list as it was.

#include <QString>
#include <QStringList>

namespace qlx {

class TRegistry;
class TDictList;

// The registry is open at "Dicts" (for writing) and is left there.
void DetectInstalledDicts(TRegistry& reg);

// Adds an entry for every probed program found; used by
// DetectInstalledDicts and kept apart so its rules can be tested alone.
void AddDetectedDicts(TDictList& list);

// The display name of a program from the desktop entries in the XDG
// application folders (the localised Spanish name first), or empty.
QString DesktopEntryName(const QString& program);
// The icon its desktop entry gives the program (a theme name or a file), or
// empty.
QString DesktopEntryIcon(const QString& program);

} // namespace qlx
