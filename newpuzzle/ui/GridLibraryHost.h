#pragma once
// What the grid-library manager asks of the main window: where the
// libraries are, a hidden puzzle window's grid to draw a pattern in, a new
// puzzle from a pattern, the bulk add of puzzle files, and the window's
// placement. The main window answers; tests answer with plain grids.

#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace qlx {

class TGrid;
struct TPatternLayout;

class IGridLibraryHost {
public:
    virtual ~IGridLibraryHost() = default;
    virtual QString LibraryFile(const QString& name) const = 0;
    virtual QStringList Libraries() const = 0;
    virtual QString LibraryFolder() const = 0;
    // Runs use on the grid of a hidden puzzle window of the size, made from
    // the template named like the library or the default one, undo off; the
    // window goes afterwards.
    virtual void WithPatternGrid(const QString& libName, QPoint size, const std::function<void(TGrid&)>& use) = 0;
    // A new puzzle window showing the pattern, unchanged and active.
    virtual void OpenPattern(const QString& libName, const TPatternLayout& pattern) = 0;
    // The bulk add of puzzle files' patterns; the library that received
    // some, empty when none did.
    virtual QString AddPatterns(const QString& libName, bool fromFolder) = 0;
    virtual void RestorePlacement(QWidget* window) = 0;
    virtual void SavePlacement(QWidget* window) = 0;
};

} // namespace qlx
