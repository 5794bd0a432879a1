#pragma once
// External dictionaries: one entry (TDict) per dictionary program or web
// dictionary, kept under the product key's "Dicts", and the look-up of a
// word in one of them. A look-up opens a web address, runs a command line
// (its standard output is the answer for an entry with "Dict answer"), or
// finds or starts the program's window and types a key script into it. The
// look-up reaches windows, keys, programs and the clock through a port, so
// waiting for a starting program is a chain of timer steps, never a nested
// event loop.

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace qlx {

class TRegistry;

// How a program run for its answer ended. Every stream read from it is
// bounded: its output to kDictAnswerMaxBytes (cut on a character's end),
// its error output to kDictErrorMaxBytes (the rest is read and dropped).
struct TProgramAnswer {
    enum TEnd {
        Finished, // ended by itself (or cut off at the output's limit)
        NotStarted,
        TimedOut, // still running at the time limit: what it wrote is no answer
    };
    TEnd End = Finished;
    // The time limit the program ran under (told with a time-out).
    int TimeLimitMs = 0;
    int ExitCode = 0;
    bool Crashed = false;
    // Its standard output as text.
    QString Output;
    // The output went past its limit: what came before it.
    bool Cut = false;
    // The start of its error output.
    QString ErrorOutput;
};
constexpr qint64 kDictAnswerMaxBytes = 1 << 20;
constexpr qint64 kDictErrorMaxBytes = 4096;
constexpr int kDictAnswerTimeoutMs = 10000;

// What a look-up needs of the desktop.
class IDictLookupPort {
public:
    using TWindow = quintptr;
    virtual ~IDictLookupPort() = default;
    virtual void OpenURL(const QString& url) = 0;
    // Opens an existing document of this computer in its usual program;
    // false when it is no regular file or nothing takes it.
    virtual bool OpenLocalFile(const QString& fileName) = 0;
    // Key scripts can be typed (an X display with the key extension).
    virtual bool CanType() const = 0;
    virtual TWindow FindWindow(const QString& title, bool visibleOnly) = 0;
    // Restores, raises and focuses the window.
    virtual void RestoreWindow(TWindow w) = 0;
    // Types the script into w; every key only while w holds the focus.
    virtual void TypeKeys(TWindow w, const QString& script) = 0;
    virtual void SetClipboard(const QString& text) = 0;
    // Starts a program on its own; false when it does not start.
    virtual bool StartProgram(const QString& program, const QStringList& args, const QString& folder) = 0;
    // Runs a program and hands how it ended, with its output, to done.
    virtual void RunForAnswer(const QString& program, const QStringList& args, const QString& folder,
                              std::function<void(const TProgramAnswer& answer)> done)
        = 0;
    // Calls fn after ms milliseconds.
    virtual void After(int ms, std::function<void()> fn) = 0;
    virtual void ShowError(const QString& text) = 0;
};

// The desktop port: X11 windows and XTest keys when there is a display,
// the system clipboard, started programs and a QTimer clock.
IDictLookupPort& DesktopDictPort();
// A port of its own on the named X display, giving a program run for its
// answer answerTimeoutMs before it counts as hung.
std::unique_ptr<IDictLookupPort> NewDesktopDictPort(const QString& displayName,
                                                    int answerTimeoutMs = kDictAnswerTimeoutMs);

class TDict {
public:
    TDict() = default;
    TDict(const QString& name, const QString& fileName, const QString& comStr);

    QString Name;
    QString FileName;
    QString ComStr;
    QString DDEService, DDETopic, DDECommand;
    QString Keys;
    QString RegKey;
    // The command's standard output is the answer (shown in the clue
    // editor) instead of a program window.
    bool DictAnswer = false;

    // State of the last look-up.
    bool HasLooked = false;
    QString CurrWord;
    IDictLookupPort::TWindow H = 0;
    bool isRunning = false;

    // Reads and writes the values of the open key; index >= 0 is appended
    // to every value name.
    void ReadFromReg(TRegistry& reg, int index = -1);
    void WriteToReg(TRegistry& reg, int index = -1) const;
    // The subkey name: Name when none is set, a "\" (which would nest a
    // key) made "_".
    QString GetRegKey();

    // The command without its start folder, and that folder.
    QString Command() const;
    QString StartFolder() const;
    // A web address, or a relative page of an entry without a program file.
    bool IsWeb() const;
    // Reached only through a conversation this system has no partner for.
    bool IsDDEOnly() const { return !DDEService.isEmpty() && !DictAnswer; }
    // Types a key script into a window.
    bool IsKeyScript() const;

    // Looks word up. True when a program look-up was attempted; false for a
    // web look-up, a refused word, and when updateOnly finds no window.
    // onAnswer receives the answer of a "Dict answer" entry.
    bool Lookup(const QString& word, bool updateOnly, IDictLookupPort& port,
                std::function<void(const QString& answer)> onAnswer = {});
};

class TDictList {
public:
    std::vector<std::unique_ptr<TDict>> Items;

    int Count() const { return int(Items.size()); }
    TDict* operator[](int i) const { return Items[size_t(i)].get(); }
    // The registry is open at "Dicts" and is left there.
    void ReadFromReg(TRegistry& reg);
    void WriteToReg(TRegistry& reg);
};

// Removes an entry of the same name and appends entry.
void AddOrReplaceDict(std::unique_ptr<TDict> entry, TDictList& list);

// The word for a command line: refused (empty result) with control
// characters or a leading "-".
bool DictWordAllowed(const QString& word);
// The program and arguments of a command template with word in place of
// every "%s" (inside its argument); empty program when it cannot be split.
QStringList DictCommandLine(const QString& command, const QString& word);
// The key script with word in place of "%s", its "+^@~{}" braced.
QString DictKeyScript(const QString& keys, const QString& word);
// Ends every look-up still waiting for a program (Escape, the editor hid).
void CancelDictLookups();

// What the user is told of a program run for its answer that gave none;
// empty when it answered.
QString ProgramAnswerFailure(const QString& name, const TProgramAnswer& answer);
// What a user is told of an answer cut at its limit before it is shown.
QString ProgramAnswerCutText(const QString& name);

} // namespace qlx
