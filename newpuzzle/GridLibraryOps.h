#pragma once
// What the grid-library commands do to libraries, apart from their windows:
// checking a typed library name, renaming a library file, renaming patterns
// by a name template, merging and subtracting libraries, finding puzzle
// files in a folder tree and adding the patterns of many puzzle files to a
// library. Grids come from a maker the caller gives (a plain TGrid in tests,
// a hidden puzzle window's grid in the program).

#include "newpuzzle/GridLibrary.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace qlx {

class TGrid;

// The message for a library name already taken.
QString LibraryNameExistsText();

// The library names that cannot be deleted or renamed: the American and
// standard names of the configuration and "Barred".
QStringList ProtectedLibraryNames(const QString& americanName, const QString& standardName);
// The names of the program's language settings.
QStringList ProtectedLibraryNames();
// Library files are matched in any case, so are the protected names.
bool IsProtectedLibrary(const QString& name, const QStringList& protectedNames);
bool LibraryNameTaken(const QString& name, const QStringList& existing);

// A name typed for a new library (new, copy, rename): trimmed, it must be a
// plain file name and neither an existing library's nor a protected name in
// any case. Raises SimpleMessageException with the message to show; returns
// the trimmed name.
QString CheckNewLibraryName(const QString& typed, const QStringList& existing, const QStringList& protectedNames);

// Moves the library's file to newPath; the library takes the new path only
// when the move succeeded. False (nothing changed) when it failed.
bool RenameLibraryFile(TGridLibrary& lib, const QString& newPath);

// A grid of the given size in which patterns are applied to be named.
using TGridMaker = std::function<std::unique_ptr<TGrid>(int w, int h)>;
std::unique_ptr<TGrid> MakePlainGrid(int w, int h);

// Every pattern of lib gets the name tmpl expands to on a grid showing it
// (number 1); the template becomes the library's. All names are made before
// any changes: a template that cannot be expanded raises and leaves the
// library as it was. The library is not saved here.
void RenamePatternsByTemplate(TGridLibrary& lib, const QString& tmpl, const TGridMaker& makeGrid);

// Adds the patterns of sources to target (with dups off, those equal to
// none in target or taken from an earlier source); with a non-empty
// renameTemplate each added pattern is named by it. The sources are emptied.
// Returns the number of patterns added. Not saved here.
int MergeLibraries(TGridLibrary& target, const std::vector<TGridLibrary*>& sources, bool dups,
                   const QString& renameTemplate, const TGridMaker& makeGrid);
// Deletes from target every pattern equal to one of the sources'.
void SubtractLibraries(TGridLibrary& target, const std::vector<const TGridLibrary*>& sources);

// The masks of the puzzle files whose patterns can be harvested.
QStringList PuzzleFileMasks();
// The files of folder and its sub-folders matching one of masks (in any
// case), mask after mask; symbolic links are not followed and not taken.
QStringList ScanPuzzleFolder(const QString& folder, const QStringList& masks);

// Opens a puzzle file, hands its grid to use and closes it again; an error
// while opening raises.
using TPuzzleOpener = std::function<void(const QString& file, const std::function<void(TGrid&)>& use)>;

// Adds the pattern of each file to lib under the name tmpl expands to on the
// file's grid (number n, 1 for the first pattern added, %F the file's name);
// progress(n) after each added pattern. The template is stored and the
// library saved after the last file; an error on the way raises before
// anything is saved. Returns the number of patterns added.
int BulkAddPatterns(TGridLibrary& lib, const QStringList& files, const QString& tmpl, bool noDups,
                    const TPuzzleOpener& open, const std::function<void(int)>& progress);

} // namespace qlx
