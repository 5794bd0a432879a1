#pragma once
// The start of the setup program: which job a command line asks for, and
// whether the main program runs, which stops every job.

#include <QString>
#include <QStringList>

#include <functional>

namespace qlx {

enum class TSetupJob { Install, UninstallLauncher, Uninstall };

struct TSetupRoute {
    TSetupJob job = TSetupJob::Install;
    bool silent = false;
    QString folder; // the install root of an uninstall run
};

// programName is the name the program was started under ("install" or
// "uninstall"), args the arguments after it, sfxcmd the environment's
// "sfxcmd". Arguments are compared exactly, letter case included.
TSetupRoute RouteSetup(const QString& programName, const QStringList& args, const QString& sfxcmd);

// Whether a process of this user runs an executable named "qlx" (procRoot
// is the process file system, "/proc").
bool QlxIsRunning(const QString& procRoot = QStringLiteral("/proc"));

// The check the setup's start makes (default: QlxIsRunning on "/proc");
// tests install their own. Returns the previous one.
using TRunningCheck = std::function<bool()>;
TRunningCheck SetRunningCheck(TRunningCheck check);
bool MainProgramRunning();

} // namespace qlx
