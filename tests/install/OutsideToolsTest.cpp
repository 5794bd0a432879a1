// The programs the setup waits for (the desktop's MIME and desktop-entry
// database tools, the uninstaller's own removal run), replaced by programs
// that misbehave: the setup window's event loop turns during the wait,
// "Cancelar" ends the program with every process of its group, and the
// setup goes on with what it has to do.

#include "FakeOutsidePrograms.h"
#include "InstallFixture.h"
#include "TestSupport.h"

#include "install/SetupState.h"
#include "install/Uninstall.h"
#include "install/XdgFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

TEST(SetupOutsideTools, EveryFakeProgramIsCancelledWithItsGroupWhileTheSetupGoesOn)
{
    TFakeOutsideWait wait;
    const QString dir = TempDir();
    const QString bin = dir + QStringLiteral("/bin");
    ASSERT_TRUE(QDir().mkpath(bin));
    TPathInFront path(bin);
    const TFakeProgram quick{"quick", "exit 0\n", 0, false};
    const auto cancelled = [&](const TFakeProgram& p, const char* place) {
        SCOPED_TRACE(place);
        EXPECT_GT(wait.Ticks, 0) << "the event loop turned during the wait";
        EXPECT_EQ(wait.Open, 0) << "the waiting window closes with the program";
        ASSERT_EQ(int(wait.Seen.size()), p.processes);
        EXPECT_TRUE(AllGone(wait.Seen)) << "no process of the group is left";
        EXPECT_TRUE(NoneLeft(wait.SeenPath)) << "nor any that left the group";
    };
    for (const TFakeProgram& p : FakePrograms()) {
        SCOPED_TRACE(p.name);
        // Each database tool in turn misbehaves while the other ends at
        // once; the registration is written whichever was cancelled.
        for (const char* tool : {"update-mime-database", "update-desktop-database"}) {
            SCOPED_TRACE(tool);
            const bool mime = QByteArray(tool) == "update-mime-database";
            const QString bad = WriteFakeProgram(bin, QString::fromLatin1(tool), p);
            WriteFakeProgram(bin, QStringLiteral("update-%1-database").arg(mime ? "desktop" : "mime"), quick);
            TXdgTarget target;
            target.dataFolder = dir + QStringLiteral("/data-") + QString::fromLatin1(tool);
            ASSERT_TRUE(QDir().mkpath(target.dataFolder + QStringLiteral("/applications")));
            ASSERT_TRUE(QDir().mkpath(target.dataFolder + QStringLiteral("/mime")));
            wait.CancelWhenRunning(bad, p.processes);
            RegisterFileTypes(target, QStringLiteral("ES"), dir + QStringLiteral("/qlx"));
            cancelled(p, "registration");
            EXPECT_TRUE(QFileInfo::exists(target.dataFolder + QStringLiteral("/mime/packages")))
                << "the MIME package was written";
            EXPECT_FALSE(QDir(target.dataFolder + QStringLiteral("/applications"))
                             .entryList({QStringLiteral("*.desktop")}, QDir::Files)
                             .isEmpty())
                << "the desktop entry was written";
        }

        // The uninstaller's removal run: its cancel is told as an abnormal
        // end (here silently) and nothing of it is left running.
        const QString removal = WriteFakeProgram(dir, QStringLiteral("uninstall"), p);
        SetSetupSilent(true);
        wait.CancelWhenRunning(removal, p.processes);
        EXPECT_EQ(StartUninstall(removal, true), 1);
        SetSetupSilent(false);
        cancelled(p, "removal");
    }
}
