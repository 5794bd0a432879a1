#pragma once
// What the new-puzzle wizard asks of the main window that opens it: the
// templates, recent files and settings it shows, and the puzzle window it
// prepares. The main window answers; the wizard knows no window class of its
// own caller, so it builds and is tested below the main window.

#include <QPoint>
#include <QString>
#include <QStringList>

#include <cstdint>

class QObject;
class QWidget;

namespace qlx {

class TGrid;
class TTemplateList;

class IStartWizardHost {
public:
    virtual ~IStartWizardHost() = default;

    // The object the wizard's queued calls run on: it outlives the wizard.
    virtual QObject* Context() = 0;
    virtual void RepaintWorkspace() = 0;
    // "Abrir" of the main window, and a file of its recent-files list.
    virtual void OpenFile() = 0;
    // The recent files as the main window's menu shows them.
    virtual QStringList RecentFiles() const = 0;
    virtual void ReopenFile(int index) = 0;
    // Kept for this run and written to the settings.
    virtual void SetShowNewAtStart(bool on) = 0;
    virtual void SetShownHints(uint32_t mask) = 0;
    virtual QString ExeDir() const = 0;
    virtual TTemplateList& Templates() = 0;
    virtual QString DefaultTemplate() const = 0;
    virtual QString GridLibraryFile(const QString& name) const = 0;
    virtual QStringList GridLibraries() const = 0;
    virtual QString DefSudokuCharacters(int side) const = 0;

    // A new puzzle window from the template at the size; hidden unless
    // visible (then sized and made the active window). Null when none could
    // be made.
    virtual QWidget* NewForm(int temIndex, QPoint size, bool visible) = 0;
    virtual TGrid* FormGrid(QWidget* form) const = 0;
    virtual bool IsTemporaryForm(QWidget* form) const = 0;
    virtual void ActivateForm(QWidget* form) = 0;
    // Closes a prepared window the setter did not take.
    virtual void DiscardForm(QWidget* form) = 0;
    // The automatic fill of the window: at once, or through its dialog.
    virtual void FillForm(QWidget* form, bool throughDialog) = 0;
    // The window's block-pattern generator (generator) or block filler.
    virtual void BlockPatternCommand(QWidget* form, bool generator) = 0;
    // The main window's setting that keeps written clues on their squares;
    // theme fitting switches it off while it places words.
    virtual bool NoOrphaning() const = 0;
    virtual void SetNoOrphaning(bool on) = 0;
};

} // namespace qlx
