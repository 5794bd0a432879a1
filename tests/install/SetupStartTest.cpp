// The setup's start: which job a command line asks for, and the refusal
// while the main program runs.

#include "InstallFixture.h"
#include "TestSupport.h"
#include "install/SetupStart.h"
#include "install/SetupState.h"
#include "install/ui/MainInstallDi.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

// One row of the routing table: the first three fields are handed to RouteSetup, the last three
// are compared with the route it returns. A folder of "" expects a route without a folder.
struct RouteCase {
    const char* program;
    QStringList args;
    const char* sfxcmd;
    TSetupJob job;
    bool silent;
    const char* folder;
};

// Puts the running check back after a test that replaced it.
struct RunningCheckGuard {
    // SetRunningCheck hands back the check it replaces, so this one initialiser both installs the
    // new check and saves the old one.
    explicit RunningCheckGuard(TRunningCheck check)
        : old(SetRunningCheck(std::move(check)))
    {
    }
    // The destructor also runs when an ASSERT returns early from the test, so a forced answer does
    // not leak into later tests of the same process.
    ~RunningCheckGuard() { SetRunningCheck(std::move(old)); }
    TRunningCheck old;
};

} // namespace

TEST(SetupRoute, EveryRowOfTheTable)
{
    const RouteCase cases[] = {
        // The uninstaller: bare or "-s1" launches, the restart switches remove.
        {"uninstall", {}, "", TSetupJob::UninstallLauncher, false, ""},
        {"uninstall", {QStringLiteral("   ")}, "", TSetupJob::UninstallLauncher, false, ""},
        {"uninstall", {QStringLiteral("-s1")}, "", TSetupJob::UninstallLauncher, true, ""},
        {"uninstall", {QStringLiteral(" -s1 ")}, "", TSetupJob::UninstallLauncher, true, ""},
        {"uninstall", {QStringLiteral("-S1")}, "", TSetupJob::Install, false, ""},
        {"uninstall",
         {QStringLiteral("-uninsttmp"), QStringLiteral("/opt/Q/")},
         "",
         TSetupJob::Uninstall,
         false,
         "/opt/Q/"},
        {"uninstall",
         {QStringLiteral("-uninstsilent"), QStringLiteral("/opt/Q/")},
         "",
         TSetupJob::Uninstall,
         true,
         "/opt/Q/"},
        {"uninstall", {QStringLiteral("-UNINSTTMP")}, "", TSetupJob::Install, false, ""},
        {"uninstall", {QStringLiteral("x")}, "-s1", TSetupJob::Install, true, ""},
        // The installer: bare or "-s1" installs, "-s1" and sfxcmd silently.
        {"install", {}, "", TSetupJob::Install, false, ""},
        {"install", {QStringLiteral("-s1")}, "", TSetupJob::Install, true, ""},
        {"install", {QStringLiteral("-S1")}, "", TSetupJob::Install, false, ""},
        {"install", {QStringLiteral("go")}, "/q -s1 /x", TSetupJob::Install, true, ""},
        {"install", {QStringLiteral("go")}, "/q", TSetupJob::Install, false, ""},
        {"install", {QStringLiteral("-uninsttmp"), QStringLiteral("/f/")}, "", TSetupJob::Uninstall, false, "/f/"},
    };
    // Switches are compared by letter case but with blanks trimmed: for uninstall, " -s1 " still
    // starts the launcher silently, while "-S1" and "-UNINSTTMP" fall through to a plain Install
    // that is not silent and has no folder.
    for (const RouteCase& c : cases) {
        const TSetupRoute r = RouteSetup(QString::fromLatin1(c.program), c.args, QString::fromLatin1(c.sfxcmd));
        // Names the row in a failure message. The checks are EXPECTs, so a wrong row does not stop
        // the ones after it.
        const std::string what = std::string(c.program) + " " + c.args.join(u' ').toStdString() + " sfx=" + c.sfxcmd;
        EXPECT_EQ(r.job, c.job) << what;
        EXPECT_EQ(r.silent, c.silent) << what;
        EXPECT_EQ(r.folder, QString::fromLatin1(c.folder)) << what;
    }
}

TEST(SetupRunning, FindsAProcessByItsExecutableName)
{
    // A process table of our own: links named as /proc has them.
    const QString proc = TempDir() + QStringLiteral("/proc");
    QDir().mkpath(proc + QStringLiteral("/100"));
    QDir().mkpath(proc + QStringLiteral("/200"));
    QDir().mkpath(proc + QStringLiteral("/self"));
    // A symbolic link can be made whether or not its target exists, so these entries need no
    // installed program; the target's file name is what counts.
    QFile::link(QStringLiteral("/usr/bin/sleep"), proc + QStringLiteral("/100/exe"));
    QFile::link(QStringLiteral("/opt/Quorlex/qlxtool"), proc + QStringLiteral("/200/exe"));
    // The name has to match as a whole: "qlxtool" begins with "qlx" and must not count.
    EXPECT_FALSE(QlxIsRunning(proc));
    QFile::link(QStringLiteral("/opt/Quorlex/qlx"), proc + QStringLiteral("/self/exe"));
    EXPECT_FALSE(QlxIsRunning(proc)) << "only numbered entries are processes";
    QDir().mkpath(proc + QStringLiteral("/300"));
    // With the other entries unchanged, this link alone turns the answer to true.
    QFile::link(QStringLiteral("/home/u/.local/share/Quorlex/qlx"), proc + QStringLiteral("/300/exe"));
    EXPECT_TRUE(QlxIsRunning(proc));
}

TEST(SetupRunning, SeesARealProcessNamedQlx)
{
    // A copy of sleep under the name qlx makes a harmless process whose executable carries that
    // name. The 30 seconds are an upper bound, since the test kills it as soon as it has its
    // answer.
    const QString fake = TempDir() + QStringLiteral("/qlx");
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), fake));
    QProcess p;
    p.start(fake, {QStringLiteral("30")});
    ASSERT_TRUE(p.waitForStarted());
    // Called without a folder, the check reads the system's own process table. The answer is kept
    // in a variable so that the process is killed and waited for before an expectation reports.
    const bool seen = qlx::test::WaitPatiently([] { return QlxIsRunning(); });
    p.kill();
    p.waitForFinished();
    EXPECT_TRUE(seen);
}

TEST(SetupRunning, EveryJobStopsWhileQlxRuns)
{
    TSetupRoot r;
    // Forces the answer to "running", so the refusal is tested without a real process, for as long
    // as the guard lives.
    RunningCheckGuard guard([] { return true; });
    const QString before = r.Snapshot().join(u'\n');
    const struct {
        const char* program;
        QStringList args;
    } runs[] = {
        {"install", {}},
        {"uninstall", {}},
        {"uninstall", {QStringLiteral("-uninsttmp"), r.UserInstall() + u'/'}},
    };
    for (const auto& run : runs) {
        // Empties the record of boxes, so that the count of one below belongs to this run and not
        // to the job before it.
        MsgBoxes().Clear();
        EXPECT_EQ(RunSetupAs(r.source + u'/' + QString::fromLatin1(run.program), run.args), 1);
        ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
        EXPECT_EQ(MsgBoxes().Asked()[0].text, QStringLiteral("Cerrar Quorlex antes de instalar"));
        EXPECT_EQ(MsgBoxes().Asked()[0].caption, QStringLiteral("Instalar"));
    }
    // One snapshot covers all three runs: a file added by a refused job would make the joined
    // listings differ.
    EXPECT_EQ(r.Snapshot().join(u'\n').toStdString(), before.toStdString()) << "nothing was written";
}

TEST(SetupRunning, ASilentRunShowsNoBox)
{
    TSetupRoot r;
    RunningCheckGuard guard([] { return true; });
    // The switch goes in apart from the program's own arguments, which stay empty. With no box to
    // show, the refusal is told by status 1 and the failed flag.
    EXPECT_EQ(RunSetupAs(r.source + QStringLiteral("/install"), {}, QStringLiteral("-s1")), 1);
    EXPECT_TRUE(MsgBoxes().Asked().empty());
    EXPECT_TRUE(SetupFailed());
}
