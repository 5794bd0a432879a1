#pragma once
// Per-test hives for the shell tests: each test gets fresh user and machine
// hive files, so a machine key written by one test never leaks into another.

#include "FreshHives.h"
#include "TestSupport.h"
#include "platform/Registry.h"

#include "grid/Grid.h"
#include "gridio/FileHeader.h"
#include "shell/Main.h"
#include "shell/Startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

namespace qlx::test {

inline const QString kProductKey = QStringLiteral("\\Software\\Quorlex\\11");

class HiveTest : public ::testing::Test {
protected:
    void SetUp() override { root = UseFreshHives(); }

    // Creates the user's product key (an installed, already started program).
    void MakeUserKey()
    {
        TRegistry reg(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(kProductKey, true));
    }

    QString Folder(const QString& name) const
    {
        const QString path = root + QLatin1Char('/') + name;
        QDir().mkpath(path);
        return path;
    }

    static void WriteFile(const QString& path, const QByteArray& content)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
    }

    static QByteArray ReadFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QString root;
};

// The native bytes of a puzzle.
inline QByteArray GridBytes(TGrid& g)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    WriteFileHeader(buf);
    g.FileState().Fileformat = kNativeFileVersion;
    g.Save(buf, true);
    return bytes;
}

// The native bytes of a w × h puzzle with letters on its first row.
inline QByteArray PuzzleBytes(int w, int h, const QString& letters, const QString& title = QString())
{
    TGrid g(h, w);
    for (int i = 0; i < letters.size() && i < w; ++i)
        g.PutChar(letters.mid(i, 1), g.GetSq(i + 1, 1));
    g.Texts().TitleText = title;
    return GridBytes(g);
}

// Starts the program with its arguments and waits for the deferred start.
inline TMain* StartMain(std::unique_ptr<TStartup>& startup, IStartupPorts& ports, const QStringList& args,
                        const QString& programDir)
{
    startup = std::make_unique<TStartup>(ports, args, TStartupOptions{programDir, 0});
    EXPECT_FALSE(startup->Begin().has_value());
    TMain* main = startup->Main();
    QElapsedTimer guard;
    guard.start();
    while (main && !main->Started() && guard.elapsed() < qlx::test::kPatienceMs)
        QCoreApplication::processEvents();
    return main;
}

// An installed user; Start runs the program as the desktop's shell command
// does ("-E") from a program folder of the test, with the test's ports,
// and waits for the deferred start. The working folder the program may
// change comes back after the test.
template <class Ports> class ShellCommandStartTest : public HiveTest {
protected:
    void SetUp() override
    {
        HiveTest::SetUp();
        MakeUserKey();
        savedCwd = QDir::currentPath();
    }
    void TearDown() override { QDir::setCurrent(savedCwd); }

    std::unique_ptr<TStartup> Start(const QString& prog)
    {
        std::unique_ptr<TStartup> startup;
        StartMain(startup, ports, {QStringLiteral("-E")}, prog);
        return startup;
    }

    Ports ports;
    QString savedCwd;
};

// An installed user with template, puzzle and settings folders and three
// 5 × 5 puzzles a, b and c; Start runs the program.
class StartedMainTest : public HiveTest {
protected:
    void SetUp() override
    {
        HiveTest::SetUp();
        templates = Folder("templates");
        puzzles = Folder("puzzles");
        data = Folder("data");
        WriteFile(templates + "/Default.ctm", PuzzleBytes(5, 5, QString()));
        TRegistry reg(HKEY_CURRENT_USER);
        ASSERT_TRUE(reg.OpenKey(kProductKey, true));
        reg.WriteString("List Dir", Folder("lists"));
        reg.WriteString("Settings File", data + "/settings.bin");
        reg.WriteString("Template Dir", templates);
        reg.WriteString("Puzzle Dir", puzzles);
        reg.WriteInteger("Use Count", 3);
        reg.WriteInteger("New at start up", 0);
        reg.WriteInteger("Auto Backup min", 1);
        savedCwd = QDir::currentPath();
        for (const char* n : {"a", "b", "c"})
            WriteFile(puzzles + "/" + n + ".qlx", PuzzleBytes(5, 5, QString::fromLatin1(n).toUpper()));
    }
    void TearDown() override
    {
        startup.reset();
        QDir::setCurrent(savedCwd);
    }
    TMain* Start(const QStringList& args = {}) { return StartMain(startup, ports, args, Folder("prog")); }

    IStartupPorts ports;
    std::unique_ptr<TStartup> startup;
    QString templates, puzzles, data, savedCwd;
};

// Lets deferred deletes and queued calls run.
inline void SettleEvents()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// The texts of the message boxes asked so far.
inline QStringList AskedTexts()
{
    QStringList t;
    for (const MsgBoxRequest& r : MsgBoxes().Asked())
        t << r.text;
    return t;
}

} // namespace qlx::test
