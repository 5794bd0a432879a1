#pragma once
// Reports of unexpected errors. An exception that escapes an event handler
// (the application's barrier) or a worker thread (RunGuarded) becomes a
// report the user sees: continue, send it ("report.zip" in the settings
// folder, readable by the user only) or restart. A fatal signal or an
// uncaught exception writes a short report file before the process ends.
//
// Secrets never enter a report: the values named "password" and
// "Web_password" of the settings read "<HIDDEN>".

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <exception>
#include <optional>
#include <functional>

namespace qlx {

// The progress code that long operations set at checkpoints, so that a
// report tells where an operation stopped.
void SetProgressCode(int code);
int ProgressCode();
// The seed of the last automatic fill that started, so that a report lets
// its search be repeated; none before the first fill.
void SetLastFillSeed(uint32_t seed);
std::optional<uint32_t> LastFillSeed();

// What the program adds to a report: the settings folder, system lines,
// the active puzzle (asked on the main thread only) and the restart.
class ICrashReportSource {
public:
    virtual ~ICrashReportSource() = default;
    virtual QString ReportFolder() = 0;
    // "name = value" lines and the exported settings (secrets still in).
    virtual QStringList SystemInfo() = 0;
    // The open puzzle as a native file; empty when none is open.
    virtual QByteArray ActivePuzzle() = 0;
    virtual void Restart() = 0;
};
void SetCrashReportSource(ICrashReportSource* source);
ICrashReportSource* CrashReportSource();

struct TCrashReport {
    QString Title;
    QString ErrorText; // "Ha ocurrido un error, código: " + build date + "-" + progress code
    QString Message; // what the box says
    QString Version; // the build date text
    int DebugNum = 0;
    std::optional<uint32_t> FillSeed; // the last fill's seed, when a fill ran
    QString N; // a random number below 0x100000
    QString H; // check value of version and n
    QString Detail; // the exception's own text
    QStringList SystemInfo;
    QByteArray Puzzle; // attached only for reports made on the main thread

    // The text of "qlx_debug_info.txt".
    QByteArray DebugInfo() const;
};

// The fixed text of the check value; the receiving service uses the same.
extern const char* const kReportCheckText;
QString ReportCheckValue(const QString& version, const QString& n);

// Replaces the data of the values "password" and "Web_password" of an
// exported settings text by "<HIDDEN>".
QString HideSecrets(const QString& exportedKey);

// Builds a report; the puzzle is asked for only when onMainThread is set.
TCrashReport MakeCrashReport(const QString& detail, bool onMainThread);

// Writes "report.zip" (qlx_debug_info.txt and, when present, the puzzle as
// qlx_debug_file.qlx) into folder with mode 0600; returns its path. Raises
// SimpleMessageException when it cannot be written.
QString WriteReportZip(const TCrashReport& report, const QString& folder);

// The box's buttons.
constexpr int kCrashContinue = 1;
constexpr int kCrashSend = 4;
constexpr int kCrashRestart = 3;

// Shows the report (main thread): "Continuar", "Enviar informe de errores"
// (writes the archive and says where) or "Reiniciar". Returns the button.
int ShowCrashReport(const TCrashReport& report);

// An exception that reached a barrier: on the main thread the report is shown
// at once (with the puzzle); on a worker it is made there and shown on the
// main thread later. Errors inside the reporting are swallowed.
void ReportException(const std::exception_ptr& error);
void ReportException(const QString& detail);

// Runs fn on a worker thread; what escapes it is reported, never lost.
void RunGuarded(const std::function<void()>& fn);

// Signal (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT) and terminate handlers:
// they write "crash_report.txt" into the folder (mode 0600) and end the
// process as the signal would.
void InstallCrashHandlers(const QString& folder);

} // namespace qlx
