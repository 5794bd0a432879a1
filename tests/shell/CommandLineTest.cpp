// The program as scripts and a second start meet it: the real executable
// with hives, folders and a runtime folder of its own, without a display.

#include "platform/Registry.h"
#include "tests/grid/GridFakes.h"
#include "tests/shell/ShellFixture.h"

#include "TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = TempDir();
        const QString runtime = QFileInfo(TestPath(QStringLiteral("app"))).absolutePath() + QStringLiteral("/runtime");
        if (!QFile::exists(runtime + QStringLiteral("/machine.reg")))
            GTEST_SKIP() << "no working installation in " << runtime.toStdString();
        // The machine key as the build lays it out; the user's own starts
        // here.
        ASSERT_TRUE(QFile::copy(runtime + QStringLiteral("/machine.reg"), root + QStringLiteral("/machine.reg")));
        QDir().mkpath(root + QStringLiteral("/run"));
        QFile::setPermissions(root + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env = QProcessEnvironment::systemEnvironment();
        env.insert("QLX_MACHINE_HIVE", root + "/machine.reg");
        env.insert("QLX_USER_HIVE", root + "/user.reg");
        env.insert("XDG_CONFIG_HOME", root + "/config");
        env.insert("XDG_DATA_HOME", root + "/data");
        env.insert("XDG_RUNTIME_DIR", root + "/run");
        env.insert("HOME", root + "/home");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        QDir().mkpath(root + "/home");
        puzzle = root + QStringLiteral("/mi puzzle.qlx");
        QFile f(puzzle);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        TGrid g(3, 3);
        Paint(g, {QStringLiteral("CAT"), QStringLiteral("A#O"), QStringLiteral("BOW")});
        g.GetNewNumbers();
        g.GetSq(1, 1)->GetMakeClue(true)->TextClue = QStringLiteral("Felino");
        g.GetSq(1, 3)->GetMakeClue(true)->TextClue = QStringLiteral("Arco");
        g.GetSq(1, 1)->GetMakeClue(false)->TextClue = QStringLiteral("Coche");
        g.GetSq(3, 1)->GetMakeClue(false)->TextClue = QStringLiteral("Remolcar");
        f.write(GridBytes(g));
    }
    void TearDown() override
    {
        if (running.state() != QProcess::NotRunning) {
            running.kill();
            running.waitForFinished(5000);
        }
    }

    // Runs a start to its end; its exit code (-1 when it hung).
    int Run(const QStringList& args, QByteArray* err = nullptr)
    {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(TestPath(QStringLiteral("app")), args);
        const bool ended = p.waitForFinished(60000);
        if (err)
            *err = p.readAllStandardError();
        if (!ended) {
            p.kill();
            p.waitForFinished(5000);
            return -1;
        }
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }

    // Starts the program that stays, and waits until it listens.
    bool StartRunning()
    {
        running.setProcessEnvironment(env);
        running.start(TestPath(QStringLiteral("app")), {});
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 60000 && running.state() != QProcess::NotRunning) {
            const QStringList sockets = QDir(root + "/run/quorlex").entryList({"qlx-*"}, QDir::System);
            for (const QString& s : sockets)
                if (!s.endsWith(".lock"))
                    return true;
            QThread::msleep(50);
        }
        return false;
    }

    QString root, puzzle;
    QProcessEnvironment env;
    QProcess running;
};

} // namespace

TEST_F(CommandLineTest, ASecondStartHandsItsFileToTheRunningProgram)
{
    ASSERT_TRUE(StartRunning()) << running.readAllStandardError().toStdString();
    EXPECT_EQ(Run({puzzle}), 0);
    QByteArray err;
    EXPECT_EQ(Run({root + "/no existe.qlx"}, &err), 1);
    EXPECT_EQ(Run({"-E", "[CLOSE()]", "[QUIT()]"}), 0);
    ASSERT_TRUE(running.waitForFinished(30000));
    EXPECT_EQ(running.exitCode(), 0);
    const QByteArray said = running.readAllStandardError();
    EXPECT_TRUE(said.contains("No se pudo abrir " + QFile::encodeName(root) + "/no existe.qlx")) << said.constData();
    // The socket went with the program: a new start finds nobody.
    EXPECT_TRUE(QDir(root + "/run/quorlex")
                    .entryList({"qlx-*"}, QDir::System)
                    .filter(QRegularExpression("^qlx-[0-9a-f]+$"))
                    .isEmpty());
}

TEST_F(CommandLineTest, AScriptExportsAndEndsWithItsResult)
{
    // The first start lays out the user's folders; the saved export
    // settings go beside the settings file.
    ASSERT_EQ(Run({"-E", "[QUIT()]"}), 0);
    qputenv("QLX_USER_HIVE", QFile::encodeName(root + "/user.reg"));
    QString settingsFile;
    {
        TRegistry reg(HKEY_CURRENT_USER, KEY_READ);
        ASSERT_TRUE(reg.OpenKeyReadOnly(QStringLiteral("\\Software\\Quorlex\\11")));
        settingsFile = reg.ReadString(QStringLiteral("Settings File"));
    }
    ASSERT_FALSE(settingsFile.isEmpty());
    const QString exports = QFileInfo(settingsFile).absolutePath() + QStringLiteral("/Exports/");
    QDir().mkpath(exports);
    auto setting = [&](const QString& name, const QByteArray& lines) {
        QFile f(exports + name + ".exp");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(lines);
    };
    setting("Pistas PDF", "format=PDF\nfilter=PDF|*.pdf\nPuzzle=1\nPistas=1\n");
    setting("Across", "format=Across Lite (puz)\nfilter=Across Lite|*.puz\nSolución=1\n");
    const QString pdf = root + "/out.pdf";
    const QString puz = root + "/out.puz";
    QByteArray err;
    EXPECT_EQ(Run({"-E",
                   QStringLiteral("[OPEN(\"%1\")][EXPORT(\"Pistas PDF\",\"%2\")][EXPORT(\"Across\", \"%3\")][QUIT()]")
                       .arg(puzzle, pdf, puz)},
                  &err),
              0)
        << err.constData();
    const QString text = RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    for (const char* clue : {"Felino", "Arco", "Coche", "Remolcar"})
        EXPECT_TRUE(text.contains(QLatin1String(clue))) << clue << "\n" << text.toStdString();
    EXPECT_TRUE(QFileInfo(puz).size() > 0);
    // The .puz opens again as a puzzle with its letters.
    EXPECT_EQ(Run({"-E", QStringLiteral("[OPEN(\"%1\")][QUIT()]").arg(puz)}, &err), 0) << err.constData();

    // A file that will not open ends the script with 1, without waiting.
    EXPECT_EQ(Run({"-E", QStringLiteral("[OPEN(\"%1/nada.qlx\")][QUIT()]").arg(root)}, &err), 1);
    EXPECT_TRUE(err.contains("No se pudo abrir")) << err.constData();
}
