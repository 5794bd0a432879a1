#pragma once
// The one way the program runs another program and waits for it: in a
// process group of its own (a session), read through signals so that the
// window's thread keeps turning, its output bounded as it arrives, and on a
// time-out, a cancel or its end every process it started killed, so that
// no child it started outlives it: those that left its group (a session of
// their own, a parent that ended) are found by a mark in their environment.
// Whatever still runs when the program ends ends with it.

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QProcess;
class QTimer;

namespace qlx {

struct TOutsideRun {
    QString Program;
    QStringList Arguments;
    // The working folder; empty: the program's own.
    QString Folder;
    // Milliseconds before it counts as hung and is ended; 0: no limit.
    int TimeLimitMs = 0;
    // Bytes of each stream kept; 0: the stream is read and dropped. Output
    // past its limit ends the program (what came before it is kept).
    qint64 OutputLimit = 0;
    qint64 ErrorLimit = 0;
};

struct TOutsideAnswer {
    enum TEnd {
        Finished, // ended by itself, or cut off at the output's limit
        NotStarted,
        TimedOut,
        Cancelled,
    };
    TEnd End = NotStarted;
    int ExitCode = 0;
    bool Crashed = false;
    // The output went past its limit: what came before it.
    bool Cut = false;
    QByteArray Output, Errors;
    // The time limit it ran under.
    int TimeLimitMs = 0;
};

class TOutsideProgram : public QObject {
    Q_OBJECT
public:
    explicit TOutsideProgram(QObject* parent = nullptr);
    // A program still running is ended with its group.
    ~TOutsideProgram() override;
    // Starts the program; Ended follows once, also when it cannot start.
    void Start(const TOutsideRun& run);
    // Ends the program and its group; Ended tells Cancelled.
    void Cancel();
    bool Running() const;
    // The process group (the leader's id) while it runs; 0 otherwise.
    qint64 Group() const { return m_group; }

signals:
    void Ended(const qlx::TOutsideAnswer& answer);

private:
    void ReadOutput();
    void ReadErrors();
    void Stop(TOutsideAnswer::TEnd why);
    void Finish(int code, bool crashed);
    void KillGroup();

    TOutsideRun m_run;
    QProcess* m_process = nullptr;
    QTimer* m_timer = nullptr;
    qint64 m_group = 0;
    // The run's mark in its processes' environment ("NAME=value").
    QByteArray m_mark;
    bool m_cut = false;
    bool m_done = true;
    TOutsideAnswer::TEnd m_stopped = TOutsideAnswer::Finished;
    QByteArray m_output, m_errors;
};

// What a user sees while a program runs that they wait for: a window that
// says what runs and offers "Cancelar". Installed by the windows' layer;
// without one (tests, the command line) nothing is shown.
class IOutsideWait {
public:
    virtual ~IOutsideWait() = default;
};
using TOutsideWaitDisplay
    = std::function<std::unique_ptr<IOutsideWait>(const QString& text, std::function<void()> cancel)>;
// Installs the display and returns the one before it.
TOutsideWaitDisplay SetOutsideWaitDisplay(TOutsideWaitDisplay display);

// A file an outside program wrote for the program: opened only as a regular
// file (never through a link, never waiting on a pipe or a device), its size
// checked before a byte of it is read, and read in pieces, never past limit
// (a program that still writes to it cannot make it grow in memory).
struct TOutsideFile {
    bool Opened = false;
    // Something else stands at the path: what it is ("una tubería", "un
    // enlace", "una carpeta", "un dispositivo", "un archivo especial");
    // empty when it is a regular file or nothing.
    QString NotRegular;
    bool TooLarge = false;
    // Its size as found (past limit: the size that was refused).
    qint64 Size = 0;
    QByteArray Bytes;
};
TOutsideFile ReadOutsideFile(const QString& path, qint64 limit);
// The most a file that an outside program writes for the program may hold:
// far above a page's PDF or a puzzle's EPS.
constexpr qint64 kOutsideFileMaxBytes = 64 * 1024 * 1024;
// "<who> escribió un archivo de N MB, más de los M MB que se admiten.": N is
// never rounded up to pass the limit; near it the bytes are counted.
QString OutsideFileTooLargeText(const QString& who, qint64 size, qint64 limit);
// "<who> no escribió un archivo común: en su lugar hay <what>."
QString OutsideFileNotRegularText(const QString& who, const QString& what);

// Runs a program and returns at its end; meanwhile the window's events go
// on (timers fire, windows repaint) and the waiting display shows text
// with "Cancelar". Never blocks the thread in a wait for the process.
TOutsideAnswer RunOutsideProgram(const TOutsideRun& run, const QString& text);

} // namespace qlx
