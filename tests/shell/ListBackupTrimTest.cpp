// The main window's trim of the word-list backup folder: a backup copy made
// by a list change restarts the 20-second timer; its expiry trims the folder
// on the thread pool; freeing the timer stops both.

#include "TestSupport.h"

#include "base/CodePages.h"
#include "base/WordStringLists.h"
#include "shell/Main.h"
#include "wordlists/WordList.h"
#include "wordlists/WordListChange.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

using namespace qlx;

namespace {

struct ListBackupTrim : ::testing::Test {
    void SetUp() override
    {
        dir = test::TempDir();
        ASSERT_TRUE(QDir().mkpath(dir + "/lists"));
        ASSERT_TRUE(QDir().mkpath(dir + "/backups"));
        main.S.ListDir = dir + "/lists";
        main.S.ThemeListDir = dir + "/lists/Themes";
        SetListBackupFolder(dir + "/backups/");
    }
    void TearDown() override { SetListBackupFolder(QString()); }
    void PutBackup(const QString& name, qint64 size)
    {
        QFile f(dir + "/backups/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, 'x'));
    }
    QStringList Backups() const { return QDir(dir + "/backups").entryList(QDir::Files, QDir::Name); }
    QString dir;
    TMain main;
};

bool PumpUntil(const std::function<bool()>& done)
{
    return qlx::test::PumpPatiently(done);
}

} // namespace

TEST_F(ListBackupTrim, AListChangeStartsTheTimerWhoseExpiryTrimsTheFolder)
{
    const QString path = dir + "/lists/mia.lst";
    TWordList::MakeNew(path, QStringLiteral("prueba"), kCharsetUTF8);
    TWordList list(path);
    list.WriteWords({{"casa", 50}});
    TScoredWordStringList add;
    add.AddWord(QStringLiteral("cosa") + QChar(char16_t(10)));
    add.Sort();
    list.ChangeList(&add, nullptr, true, false, false, false);

    // The copy's notice reaches the main thread and starts the timer.
    ASSERT_TRUE(PumpUntil([&] { return main.findChild<QTimer*>("ListBackupTimer") != nullptr; }));
    QTimer* timer = main.findChild<QTimer*>("ListBackupTimer");
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 20000);
    EXPECT_TRUE(timer->isSingleShot());
    ASSERT_EQ(Backups().size(), 1);

    // A limit the new copy keeps within; an older copy over the whole of it.
    const qint64 copySize = QFileInfo(dir + "/backups/" + Backups().front()).size();
    main.S.ListAutoBackupOptions.MaxSizeGB = double(copySize + 500) / double(1 << 30);
    PutBackup("Old.2020-01-01-1.lst", copySize + 1000);
    ASSERT_EQ(Backups().size(), 2);

    timer->start(1); // the 20 seconds, shortened
    ASSERT_TRUE(PumpUntil([&] { return Backups().size() == 1; }));
    main.ListBackupTimerFree();
    ASSERT_EQ(Backups().size(), 1);
    EXPECT_TRUE(Backups().front().startsWith("mia.")) << Backups().front().toStdString();
    EXPECT_FALSE(timer->isActive());
}

TEST_F(ListBackupTrim, FreeingStopsAPendingTrimAndTheListFolderIsNeverTrimmed)
{
    PutBackup("Old.2020-01-01-1.lst", 4000);
    main.S.ListAutoBackupOptions.MaxSizeGB = 3000.0 / double(1 << 30);
    main.ListBackupsChanged();
    main.ListBackupTimerFree();
    QCoreApplication::processEvents();
    EXPECT_EQ(Backups().size(), 1) << "no trim after the timer was freed";

    // Backups set to the list folder itself: its files stay.
    SetListBackupFolder(dir + "/lists/");
    QFile::copy(dir + "/backups/Old.2020-01-01-1.lst", dir + "/lists/Old.2020-01-01-1.lst");
    main.ListBackupsChanged();
    QTimer* timer = main.findChild<QTimer*>("ListBackupTimer");
    timer->start(1);
    PumpUntil([&] { return !timer->isActive(); });
    main.ListBackupTimerFree();
    EXPECT_TRUE(QFile::exists(dir + "/lists/Old.2020-01-01-1.lst"));
}
