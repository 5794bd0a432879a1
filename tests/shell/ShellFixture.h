#pragma once
// Per-test hives for the shell tests: each test gets fresh user and machine
// hive files, so a machine key written by one test never leaks into another.

#include "TestSupport.h"
#include "platform/Registry.h"

#include "shell/Main.h"
#include "shell/Startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <gtest/gtest.h>

namespace qlx::test {

inline const QString kProductKey = QStringLiteral("\\Software\\Quorlex\\11");

class HiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = TempDir();
        qputenv("QLX_USER_HIVE", QFile::encodeName(root + QStringLiteral("/user.reg")));
        qputenv("QLX_MACHINE_HIVE", QFile::encodeName(root + QStringLiteral("/machine.reg")));
    }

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

// Starts the program with its arguments and waits for the deferred start.
inline TMain* StartMain(std::unique_ptr<TStartup>& startup, IStartupPorts& ports, const QStringList& args,
                        const QString& programDir)
{
    startup = std::make_unique<TStartup>(ports, args, TStartupOptions{programDir, 0});
    EXPECT_FALSE(startup->Begin().has_value());
    TMain* main = startup->Main();
    QElapsedTimer guard;
    guard.start();
    while (main && !main->Started() && guard.elapsed() < 5000)
        QCoreApplication::processEvents();
    return main;
}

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
