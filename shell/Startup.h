#pragma once
// The program's entry: batch mode or the windowed start (language file,
// visual style, title, splash, main window, clue editor), the message loop,
// and after it the shut-down and the restart the theme dialog may ask for.

#include "shell/StartupPorts.h"

#include <QPointer>
#include <QWidget>
#include <QStringList>

#include <optional>

namespace qlx {

class TMain;

// "-c", exactly, as first argument (arguments without the program).
bool IsBatchStart(const QStringList& args);
// "-E" in any letter case as first argument: started for a shell command.
bool IsShellCommandStart(const QStringList& args);

// The arguments with every file name made absolute against the current
// folder (the flags stay as they are); a "-E" start's macro stays as given.
QStringList AbsoluteFileArgs(QStringList args);
// The program's arguments (without the program) as text; a file name that
// is not UTF-8 keeps its bytes (FileNameFromBytes).
QStringList ProgramArguments(int argc, char** argv);

// Loads the toolkit's translations for a language code of config.ini;
// false when there are none (English, or the package is missing).
bool InstallToolkitTranslations(const QString& languageCode);
// Makes the language of config.ini the default locale, so that the
// toolkit's widgets (file dialogs, date boxes, calendars) name months and
// days in the program's language; false for a code no locale knows.
bool ApplyProgramLocale(const QString& languageCode);
// The toolkit's file dialogs write their dates in the system locale, which
// it reads from the environment once: called before the application object
// exists, makes the language of config.ini that locale's time category
// (LC_TIME, the environment left as it was). False for a code no locale
// knows, when LC_ALL forces one locale for everything, or when the toolkit
// had already read its locale.
bool ApplyToolkitTimeLocale(const QString& languageCode);
// Writes the lines to the error output, where a script reads them.
void PrintToErrorOutput(const QStringList& lines);
// The exit code of the program when it is not the message loop's: a
// macro of the start that did not run through ends it with 1.
void SetStartExitCode(int code);
int StartExitCode();
// Asks for a restart once the message loop has ended.
void RequestRestart();
bool RestartRequested();
// Drops a restart that was asked for when the close it waited for was
// refused, so that a later exit does not restart.
void CancelRestart();

struct TStartupOptions {
    QString exeDir; // program folder; empty: the executable's folder
    int splashMinimumMs = 1200; // the splash stays at least this long
};

class TStartup {
public:
    TStartup(IStartupPorts& ports, QStringList args, TStartupOptions options = {});
    ~TStartup();

    // Entry steps up to the creation of the main window and the clue editor.
    // Returns an exit code when the program ends before the message loop
    // (not installed).
    std::optional<int> Begin();
    // After the message loop: the main window is destroyed (settings
    // written), then a requested restart is started.
    int End(int loopResult);

    TMain* Main() const { return m_main; }
    QWidget* Splash() const { return m_splash; }

private:
    IStartupPorts& m_ports;
    QStringList m_args;
    TStartupOptions m_options;
    TMain* m_main = nullptr;
    QPointer<QWidget> m_splash;
};

// The whole program: main() calls this.
int RunQlx(int argc, char** argv);

} // namespace qlx
