#pragma once
// What start-up and shut-down call in parts of the program that are built
// elsewhere: the batch mode, the visual style, the clue editor, crash
// recovery, opening puzzles, the new-puzzle wizard, the word-list store and
// the restart. The program installs the real ones; tests install fakes.

#include <QString>
#include <QStringList>

#include <optional>

namespace qlx {

class TMain;

// Reported: the open failed and already told the user why.
enum class TOpenResult { Opened, Failed, NotAvailable, Reported };

class IStartupPorts {
public:
    virtual ~IStartupPorts() = default;

    // The batch mode ("-c"): runs and returns the process's exit code.
    virtual int RunBatch(const QStringList& args);
    // Applies the stored visual style (empty: the default style).
    virtual void ApplyTheme(const QString& theme);
    // Creates the clue editor window after the main window.
    virtual void CreateClueEditor(TMain& main);
    // Hides the clue editor's dictionary button and menu items.
    virtual void HideDictionaryCommands();
    // Reopens the crash-recovery copies; returns how many were opened.
    virtual int ReopenRecoveryCopies(TMain& main);
    // Writes the recovery copies at close (none are left after a normal close).
    virtual void SaveRecoveryFiles(TMain& main);
    // Asks every puzzle window whether it may close (running fills are
    // stopped, unsaved puzzles offered for saving); false keeps the program.
    virtual bool CloseQuery(TMain& main);
    // Asks every puzzle window in order whether the session may end without
    // save questions (a running fill is stopped); false at the first refusal.
    virtual bool CanTerminateApp(TMain& main);
    // Opens a puzzle file as a normal puzzle.
    virtual TOpenResult OpenFile(TMain& main, const QString& fileName);
    // Opens the default template as an untitled puzzle "Sin título".
    virtual TOpenResult OpenDefTemplate(TMain& main);
    // Shows the new-puzzle wizard.
    virtual void ShowStartWizard(TMain& main);
    // Brings the loaded word lists in line with the ".lst" files of listDir
    // and returns the display names of the loaded lists; raises when the
    // lists cannot be loaded.
    virtual QStringList LoadWordLists(const QString& listDir);
    // Frees the loaded word lists at shut-down.
    virtual void FreeWordLists();
    // Starts the program again, without arguments.
    virtual void Restart();
    // Hands the files or the "-E" macro of this start to the program that
    // already runs with the same settings: the exit code when one took
    // them, nothing when none runs (this start then goes on and listens).
    virtual std::optional<int> SendToRunningProgram(const QStringList& args);
    // Listens for the macros of later starts.
    virtual void StartCommandServer(TMain& main);
};

// The ports of the running program.
IStartupPorts& DefaultStartupPorts();

} // namespace qlx
