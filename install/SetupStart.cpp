/*
 * Decides which job a start of the setup program has and whether the main program is in use. The
 * routing depends only on its arguments and keeps no state. The running check goes through one
 * process-wide replaceable function; while that is empty, the process file system is scanned.
 */
#include "install/SetupStart.h"

#include "install/SetupState.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

namespace qlx {

namespace {

TRunningCheck& RunningCheck()
{
    static TRunningCheck check;
    return check;
}

} // namespace

TRunningCheck SetRunningCheck(TRunningCheck check)
{
    TRunningCheck old = std::move(RunningCheck());
    RunningCheck() = std::move(check);
    return old;
}

bool MainProgramRunning()
{
    return RunningCheck() ? RunningCheck()() : QlxIsRunning();
}

TSetupRoute RouteSetup(const QString& programName, const QStringList& args, const QString& sfxcmd)
{
    TSetupRoute r;
    const QString first = args.value(0);
    // StartUninstall passes these with the install folder as second argument. They are tested
    // before the program name, so the relaunched uninstaller does the removal instead of becoming
    // a launcher again.
    if (first == QStringLiteral("-uninstsilent") || first == QStringLiteral("-uninsttmp")) {
        r.job = TSetupJob::Uninstall;
        r.silent = first == QStringLiteral("-uninstsilent");
        r.folder = args.value(1);
        return r;
    }
    const QString trimmed = first.trimmed();
    const bool bare = trimmed.isEmpty() || trimmed == QStringLiteral("-s1");
    if (programName == UninstallProgramName() && bare) {
        r.job = TSetupJob::UninstallLauncher;
        r.silent = trimmed == QStringLiteral("-s1");
        return r;
    }
    r.job = TSetupJob::Install;
    r.silent = sfxcmd.contains(QStringLiteral("-s1"))
        || (programName != UninstallProgramName() && trimmed == QStringLiteral("-s1"));
    return r;
}

bool QlxIsRunning(const QString& procRoot)
{
    const uid_t me = ::getuid();
    const QDir proc(procRoot);
    for (const QString& entry : proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        entry.toLongLong(&number);
        if (!number)
            continue;
        const QString dir = proc.filePath(entry);
        struct stat st { };
        if (::stat(QFile::encodeName(dir).constData(), &st) != 0 || st.st_uid != me)
            continue;
        QString exe = QFileInfo(dir + QStringLiteral("/exe")).symLinkTarget();
        // The link could not be read, for instance because the process ended after the listing.
        if (exe.isEmpty())
            continue;
        // Linux adds these ten characters once the running file is unlinked: "/opt/qlx (deleted)"
        // still counts as "qlx".
        if (exe.endsWith(QStringLiteral(" (deleted)")))
            exe.chop(10);
        if (QFileInfo(exe).fileName() == MainProgramName())
            return true;
    }
    return false;
}

} // namespace qlx
