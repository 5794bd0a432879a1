// The real setup programs on a home that cannot take what they write: a
// small file system that is full, and a home mounted read-only. Install,
// reinstall, repair and uninstall each end with status 0 or 1, a failure
// says why, and a failed first install leaves nothing behind; a wizard step
// that fails is told.

#include "FailingDisk.h"
#include "InstallFixture.h"
#include "TestSupport.h"
#include "base/Exceptions.h"
#include "base/Language.h"
#include "install/SetupStart.h"
#include "install/SetupState.h"
#include "install/ui/MainInstallDi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <optional>

#include <unistd.h>

using namespace qlx;
using namespace qlx::test;

namespace {

// How a script runs with mounts of its own, seeing only its own processes
// (the setup refuses to run beside a program named qlx): as the
// super-user, or in a user namespace of its own. Empty when the machine
// allows neither.
QStringList MountLauncher()
{
    const QList<QStringList> ways = {
        {QStringLiteral("unshare"), QStringLiteral("--mount"), QStringLiteral("--pid"), QStringLiteral("--fork"),
         QStringLiteral("--mount-proc")},
        {QStringLiteral("unshare"), QStringLiteral("--user"), QStringLiteral("--map-root-user"),
         QStringLiteral("--mount"), QStringLiteral("--pid"), QStringLiteral("--fork"), QStringLiteral("--mount-proc")},
    };
    const QString probe = TempDir() + QStringLiteral("/mountprobe");
    QDir().mkpath(probe);
    for (const QStringList& way : ways) {
        QProcess p;
        p.start(way.first(),
                way.mid(1)
                    + QStringList{QStringLiteral("sh"), QStringLiteral("-c"),
                                  QStringLiteral("mount -t tmpfs -o size=64k none \"$0\" && test ! -e "
                                                 "/proc/%1")
                                      .arg(::getpid()),
                                  probe});
        if (p.waitForFinished(qlx::test::kPatienceMs) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
            return way;
    }
    return {};
}

// The script a case runs in: the home is put on a small file system with
// FREE bytes left (a copy of the home as it was), or mounted read-only; the
// home's listing is taken before and after the program's run.
const char* const kLimitCaseScript = R"(set -e
home="$ROOT/home"
if [ "$LIMIT" = full ]; then
    rm -rf "$ROOT/home.img"
    cp -a "$home" "$ROOT/home.img"
    mount -t tmpfs -o size=16m none "$home"
    cp -a "$ROOT/home.img/." "$home/"
    avail=$(df --output=avail -B1 "$home" | tail -n 1)
    head -c $((avail - FREE)) /dev/zero > "$home/.filler" 2>/dev/null || true
else
    mount --bind "$home" "$home"
    mount -o remount,bind,ro "$home"
fi
list() { (cd "$ROOT" && find home opt ! -path home/.filler -printf '%p %s\n' | sort); }
list > "$ROOT/before.txt"
set +e
"$@" > "$ROOT/out.txt" 2>&1
echo $? > "$ROOT/code.txt"
list > "$ROOT/after.txt"
)";

enum class TLimitJob { Install, Reinstall, Repair, Uninstall };

struct TLimitCase {
    const char* name;
    TLimitJob job;
    const char* limit; // "full" or "readonly"
    long long free; // bytes left on the full disk
};

QString LimitFileText(const QString& file)
{
    return QString::fromUtf8(ReadTestFile(file));
}

} // namespace

TEST(SetupLimits, EverySetupProgramEndsWithAStatusAndAReason)
{
    const QStringList launcher = MountLauncher();
    if (launcher.isEmpty()) {
        if (!qEnvironmentVariableIsEmpty("CI"))
            FAIL() << "no private mount namespace is allowed: the setup cannot be tried on a full or read-only home";
        GTEST_SKIP() << "no private mount namespace is allowed here";
    }
    const QString setup = TestPath(QStringLiteral("setup"));
    ASSERT_TRUE(QFileInfo(setup).isExecutable());

    const TLimitCase cases[] = {
        // A first install: the disk full from the start, full inside the
        // main program, full inside the uninstaller (after the program).
        {"first install, no room", TLimitJob::Install, "full", 0},
        {"first install, room for the data", TLimitJob::Install, "full", 120000},
        {"first install, room for the program", TLimitJob::Install, "full", 600000},
        {"first install, read-only home", TLimitJob::Install, "readonly", 0},
        {"reinstall, no room", TLimitJob::Reinstall, "full", 0},
        {"reinstall, room for the data", TLimitJob::Reinstall, "full", 120000},
        {"reinstall, read-only home", TLimitJob::Reinstall, "readonly", 0},
        {"repair, no room", TLimitJob::Repair, "full", 0},
        {"repair, read-only home", TLimitJob::Repair, "readonly", 0},
        {"uninstall, no room", TLimitJob::Uninstall, "full", 0},
        {"uninstall, read-only home", TLimitJob::Uninstall, "readonly", 0},
    };
    for (const TLimitCase& c : cases) {
        SCOPED_TRACE(c.name);
        TSetupRoot r;
        // The real programs under both names, and a main program of a
        // program's size.
        for (const char* name : {"install", "uninstall"}) {
            QFile::remove(r.source + u'/' + QLatin1String(name));
            ASSERT_TRUE(QFile::copy(setup, r.source + u'/' + QLatin1String(name)));
        }
        WriteTestFile(r.source + QStringLiteral("/qlx"), "#!/bin/sh\n" + QByteArray(300000, '#') + "\nexit 0\n", true);

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("ROOT"), r.root);
        env.insert(QStringLiteral("LIMIT"), QString::fromLatin1(c.limit));
        env.insert(QStringLiteral("FREE"), QString::number(c.free));
        env.remove(QStringLiteral("sfxcmd"));
        const auto run = [&](const QStringList& command, bool limited) {
            QProcess p;
            QProcessEnvironment e = env;
            if (command.first().endsWith(QStringLiteral("/install")))
                e.insert(QStringLiteral("sfxcmd"), QStringLiteral("-s1"));
            p.setProcessEnvironment(e);
            if (limited)
                p.start(launcher.first(),
                        launcher.mid(1)
                            + QStringList{QStringLiteral("sh"), QStringLiteral("-c"),
                                          QString::fromLatin1(kLimitCaseScript), QStringLiteral("case")}
                            + command);
            else
                p.start(launcher.first(), launcher.mid(1) + command);
            EXPECT_TRUE(p.waitForFinished(qlx::test::kPatienceMs));
            return QString::fromUtf8(p.readAll());
        };

        // The state before: an install for all but the first.
        const QStringList install = {r.source + QStringLiteral("/install"), QStringLiteral("go")};
        if (c.job != TLimitJob::Install) {
            run(install, false);
            ASSERT_TRUE(QFileInfo(r.UserInstall() + QStringLiteral("/qlx")).isExecutable());
        }
        if (c.job == TLimitJob::Reinstall)
            WriteTestFile(r.source + QStringLiteral("/qlx"),
                          "#!/bin/sh\n# newer edition\n" + QByteArray(300000, '#') + "\nexit 0\n", true);
        if (c.job == TLimitJob::Repair)
            QFile::remove(r.UserInstall() + QStringLiteral("/qlx"));
        const QStringList command = c.job == TLimitJob::Uninstall
            ? QStringList{r.UserInstall() + QStringLiteral("/uninstall"), QStringLiteral("-s1")}
            : install;
        const QString scriptOut = run(command, true);

        bool number = false;
        const int code = LimitFileText(r.root + QStringLiteral("/code.txt")).trimmed().toInt(&number);
        ASSERT_TRUE(number) << scriptOut.toStdString();
        const QString out = LimitFileText(r.root + QStringLiteral("/out.txt"));
        EXPECT_TRUE(code == 0 || code == 1) << "exit " << code << "\n" << out.toStdString();
        EXPECT_FALSE(out.contains(QStringLiteral("terminate"))) << out.toStdString();
        // A silent run says why it failed on its error output, as a line
        // "caption: reason" under its own caption: the toolkit's warnings
        // (about XDG_RUNTIME_DIR, say) are no reason.
        if (code != 0) {
            bool own = false;
            for (const QString& line : out.split(u'\n'))
                own = own || line.startsWith(QStringLiteral("Instalar: "))
                    || line.startsWith(QStringLiteral("Desinstalar Quorlex: "))
                    || line.startsWith(QStringLiteral("Error: An error occurred copying "));
            EXPECT_TRUE(own) << out.toStdString();
        }
        const QString before = LimitFileText(r.root + QStringLiteral("/before.txt"));
        const QString after = LimitFileText(r.root + QStringLiteral("/after.txt"));
        if (QString::fromLatin1(c.limit) == QStringLiteral("readonly")) {
            EXPECT_EQ(code, 1) << out.toStdString();
            EXPECT_EQ(after, before);
        }
        if (c.job == TLimitJob::Install && code != 0) {
            EXPECT_EQ(after, before) << out.toStdString();
        }
        // A first install that went through left its uninstaller a record.
        if (c.job == TLimitJob::Install && code == 0) {
            EXPECT_TRUE(after.contains(QStringLiteral("home/.local/share/Quorlex/uninstall ")));
        }
    }
}

// The same first install in this process on the tests' failing disk, where
// no mount can be made: cut at the first byte, in the data files and at the
// programs, it fails and takes away all it wrote.
TEST(SetupLimits, AFailedFirstInstallTakesAwayWhatItWrote)
{
    for (const long long cut : {0LL, 30LL, 150LL}) {
        TSetupRoot r;
        const QStringList before = r.Snapshot();
        int code = 0;
        {
            TFailingDisk disk(r.home, cut);
            code = RunSetupAs(r.source + QStringLiteral("/install"), {}, QStringLiteral("-s1"));
            EXPECT_GT(disk.Disarm(), 0) << "cut at " << cut;
        }
        EXPECT_EQ(code, 1) << "cut at " << cut;
        EXPECT_EQ(r.Snapshot(), before) << "cut at " << cut;
        // With room again, the install goes through.
        EXPECT_EQ(RunSetupAs(r.source + QStringLiteral("/install"), {}, QStringLiteral("-s1")), 0);
    }
}

// A failure inside a step of the wizard (here the program that cannot be
// started at its end) is told in a box and ends the wizard with the run
// failed, instead of leaving the button's handler.
TEST(SetupLimits, AFailingWizardStepIsToldAndEndsTheRun)
{
    TSetupRoot r;
    const TProgramStarter old = SetProgramStarter([](const QString&) -> bool {
        throw SimpleMessageException(QStringLiteral("No se pudo iniciar el programa."));
    });
    SetSetupSilent(false);
    InitLanguageSettings(r.source);
    {
        TMainInstallDi wizard(r.source);
        wizard.show();
        auto* pages = wizard.findChild<QStackedWidget*>(QStringLiteral("Pages"));
        auto* ok = wizard.findChild<QPushButton*>(QStringLiteral("OKBtn"));
        ASSERT_TRUE(pages && ok);
        ok->click();
        ok->click();
        ASSERT_EQ(pages->currentWidget()->objectName(), QStringLiteral("DoneTab"));
        MsgBoxes().Clear();
        ok->click();
        ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
        EXPECT_EQ(MsgBoxes().Asked()[0].text, QStringLiteral("No se pudo iniciar el programa."));
        EXPECT_EQ(MsgBoxes().Asked()[0].caption, QStringLiteral("Instalar"));
        EXPECT_FALSE(wizard.isVisible());
        EXPECT_TRUE(SetupFailed());
    }
    SetProgramStarter(old);
}
