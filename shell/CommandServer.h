#pragma once
// Commands sent to the running program: a macro of bracketed commands
// ("[OPEN("a.qlx")][PRINT()][CLOSE()]") that a second start or a script
// hands over. The parser and the executor are plain logic over a port to
// the windows; the server takes macros over a local socket that only this
// user can reach, one macro per connection, and answers with the outcome.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class QLocalServer;
class QLocalSocket;
class QLockFile;

namespace qlx {

struct TMacroCommand {
    enum Kind { Open, Close, Print, ExportDialog, ExportSetting, ExportCopy, ExportGroup, Quit };
    Kind kind = Open;
    QString first; // file to open, or setting or group name
    QString second; // template name, or target file
    int number = 0; // copy item of ExportCopy
    QString text; // as written, with its brackets
};

// One line of a macro, parsed. Commands that do nothing (unknown names, an
// export without its file) are left out, each with a note for the error
// output (notes). A command without its closing bracket, or a copy item
// that is no number, ends the macro there; the second is an error the user
// is told (error), the first is only described (cut).
struct TMacroLine {
    std::vector<TMacroCommand> commands;
    bool aborted = false;
    QString error;
    QString cut;
    QStringList notes;
};
TMacroLine ParseMacroLine(const QString& line);

// What running a macro asks of the program.
class IMacroWindows {
public:
    virtual ~IMacroWindows() = default;
    // The new-puzzle wizard is open; cancels it.
    virtual bool WizardOpen() = 0;
    virtual void CancelWizard() = 0;
    // A modal dialog is shown or the main window is disabled.
    virtual bool Busy() = 0;
    // Opens a puzzle, with a template's settings when one is named; false
    // when it failed (the user was told).
    virtual bool OpenFile(const QString& fileName, const QString& templateName) = 0;
    virtual bool HasPuzzle() = 0;
    virtual void ClosePuzzle() = 0;
    // Prints the active puzzle through the print dialog; false when nothing
    // was printed (the dialog cancelled or not shown, or a failure told).
    virtual bool PrintPuzzle() = 0;
    virtual void ExportDialog() = 0;
    // Exports the active puzzle with saved settings or a saved group; raise
    // on failure.
    virtual void ExportSetting(const QString& setting, const QString& fileName) = 0;
    virtual void ExportGroup(const QString& group, const QString& fileName) = 0;
    // The copy item of that tag, when the active puzzle offers it.
    virtual void CopyItem(int tag) = 0;
    virtual void Quit() = 0;
};

enum class TMacroResult { Ran, Busy, Failed };

// Runs the lines of a macro in order. A failed open, an error of a command
// (shown to the user) or a line cut short ends it with Failed; QUIT ends it
// with Ran. told receives, line by line, what a script's caller should read
// on its error output: the failure and the step it came at, the commands
// that did nothing.
TMacroResult ExecuteMacro(const QStringList& lines, IMacroWindows& windows, QStringList* told = nullptr);

// What a sender hands over: the lines of a macro, or files to open. File
// names travel as data beside the macro text, never inside it, so no name
// (quotes, brackets, a line break) can end a command or start another.
struct TCommandRequest {
    QStringList macroLines;
    QStringList openFiles;
};
// Opens the files in order (a failed open ends it, as in a macro), or runs
// the macro.
TMacroResult ExecuteRequest(const TCommandRequest& request, IMacroWindows& windows, QStringList* told = nullptr);

// The text of the busy answer.
QString ProgramBusyText();

// ---- transport --------------------------------------------------------------

// The largest macro a connection may carry, and how long a sender may take
// to hand it over.
constexpr int kMaxMacroBytes = 8 * 1024 * 1024;
constexpr int kMacroTimeoutMs = 5000;
// How long a start waits for the running program to run its request (which
// may open dialogs) before it gives up waiting.
constexpr int kSenderWaitMs = 10 * 60 * 1000;

// The user's folder for the program's sockets ($XDG_RUNTIME_DIR, else a
// folder of the temporary folder), made with access for the user alone;
// empty when that cannot be had.
QString CommandFolder();
// Where that folder is (whether or not it can be had).
QString CommandFolderPath();
// What a start says when it cannot listen for other starts.
QString CannotListenText();
// The server's name for the user hive in use: programs run with other
// settings do not meet.
QString CommandServerName();

// Sends a request to the program listening under name. Returns how it
// went, or NoServer when no program answered.
enum class TSendResult { NoServer, Ran, Busy, Failed };
struct TSendOptions {
    // How long to wait for the request's end; -1: as long as the program
    // is there.
    int timeoutMs = -1;
    // Receives what the program said of the request's run, or why it could
    // not be sent or waited for, line by line.
    QStringList* told = nullptr;
    // Called once a program has answered the connection.
    std::function<void()> connected;
};
TSendResult SendRequest(const QString& serverName, const TCommandRequest& request, const TSendOptions& options);
TSendResult SendRequest(const QString& serverName, const TCommandRequest& request, int timeoutMs = -1);
TSendResult SendMacro(const QString& serverName, const QString& macro, int timeoutMs = -1);
// Asks the running program to open these files, each name taken as it
// stands.
TSendResult SendOpenFiles(const QString& serverName, const QStringList& fileNames, int timeoutMs = -1);

class TCommandServer : public QObject {
    Q_OBJECT
public:
    // run executes one request; the server answers the sender with its
    // result and what run told of it.
    using TRun = std::function<TMacroResult(const TCommandRequest&, QStringList& told)>;
    TCommandServer(TRun run, QObject* parent = nullptr);
    TCommandServer(std::function<TMacroResult(const TCommandRequest&)> run, QObject* parent = nullptr);
    ~TCommandServer() override;
    // Listens under name, replacing a socket nobody answers on.
    bool Listen(const QString& name);
    void Close();
    QString FullServerName() const;

private:
    void NewConnection();
    void Read(QLocalSocket* socket);
    TRun m_run;
    QLocalServer* m_server = nullptr;
};

// The macro text of a sender split into lines (line feeds, with or
// without carriage returns).
QStringList MacroLines(const QString& macro);
// The lines of a macro given as arguments of a start: each argument may
// hold several lines.
QStringList MacroArgumentLines(const QStringList& arguments);

// A request as it travels, and back; a message that is no request reads as
// nothing.
QByteArray EncodeRequest(const TCommandRequest& request);
std::optional<TCommandRequest> DecodeRequest(const QByteArray& bytes);

} // namespace qlx
