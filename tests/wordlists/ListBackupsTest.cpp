// Word-list backups: the names that count as backups and the trim of the
// backup folder by size and age (file times set by the test).

#include "TestSupport.h"

#include "wordlists/ListBackups.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

using namespace qlx;

namespace {

// Gives each test a backup folder, a fixed clock and a cancel flag. A test fills the folder with
// Put, trims it with Prune and compares what Left returns with the names that should survive.
// GoogleTest builds a new fixture object for each test, so a raised cancel flag does not carry
// over.
struct BackupFixture : ::testing::Test {
    void SetUp() override
    {
        // Left reports every file in here and the tests compare whole lists, so the folder has to
        // start without files.
        folder = test::TempDir() + QStringLiteral("/backups");
        ASSERT_TRUE(QDir().mkpath(folder));
        // Ages count back from this fixed moment, so the results do not depend on the day the
        // tests run.
        now = QDateTime(QDate(2026, 3, 1), QTime(12, 0));
    }
    // A file of `size` bytes, last written `ageDays` before now.
    void Put(const QString& name, qint64 size, double ageDays)
    {
        QFile f(folder + u'/' + name);
        // A failed ASSERT leaves only Put; the calling test goes on. Truncate lets a test put the
        // same name again.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(size, 'x'));
        ASSERT_TRUE(f.flush()); // no later write may touch the time
        // Fractions of a day count: 0.5 becomes 43,200,000 ms before now.
        ASSERT_TRUE(f.setFileTime(now.addMSecs(-qint64(ageDays * 86400000.0)), QFileDevice::FileModificationTime));
    }
    QStringList Left() const
    {
        // Sorted by name, so expected lists must be written in name order, not by age.
        QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
        return names;
    }
    // Limits in bytes and months.
    void Prune(qint64 maxBytes, double maxMonths, const QStringList& refused = {})
    {
        TPruneListBackups r;
        r.Folder = folder + u'/';
        // Dividing by a power of two loses nothing at these sizes, so a limit of 1000 bytes can be
        // met exactly.
        r.Limits.MaxSizeGB = double(maxBytes) / double(qint64(1) << 30);
        r.Limits.MaxAgeMonths = maxMonths;
        r.RefusedFolders = refused;
        r.Now = now;
        PruneListBackups(r, cancel);
    }
    QString folder;
    QDateTime now;
    std::atomic<bool> cancel{false};
};

} // namespace

TEST(ListBackupNames, RootsAndTheFormOfABackup)
{
    struct Case {
        const char* name;
        bool backup;
        // A rejected name can still have a root, as the month 13 row shows.
        const char* root;
    };
    const Case cases[] = {
        {"English.2024-05-01-2.lst", true, "English"},
        {"/x/y/Mis palabras.2026-12-31-99.lst", true, "Mis palabras"},
        {"a.b.2024-05-01-1.LST", true, "a.b"},
        {"notes.lst", false, ""},
        {"English.lst", false, ""},
        {"English.2024-13-01-1.lst", false, "English"}, // no such month
        {"English.2024-05-01-0.lst", false, "English"},
        {"English.2024-05-01-100.lst", false, "English"},
        {".2024-05-01-1.lst", false, ""},
        {"English.2024-05-01-1.txt", false, "English"},
    };
    for (const Case& c : cases) {
        const QString name = QString::fromUtf8(c.name);
        EXPECT_EQ(IsListBackupFile(QFileInfo(name).fileName()), c.backup) << c.name;
        // Rows that are no backup and have an empty root skip the root check.
        if (c.backup || *c.root) {
            EXPECT_EQ(BackupListName(name), QString::fromUtf8(c.root)) << c.name;
        }
    }
}

TEST_F(BackupFixture, ABackupAsLargeAsTheLimitGoesAtOnce)
{
    Put("Big.2026-02-28-1.lst", 1000, 0.5);
    Put("Small.2026-02-28-1.lst", 10, 0.5);
    // Big equals the limit and goes, although it is the only backup of its list.
    Prune(1000, 6);
    EXPECT_EQ(Left(), QStringList{"Small.2026-02-28-1.lst"});
}

TEST_F(BackupFixture, AgeSparesTheOnlyBackupOfAList)
{
    Put("Lone.2025-01-01-1.lst", 10, 400);
    Put("Many.2025-01-01-1.lst", 10, 400);
    Put("Many.2025-01-02-1.lst", 10, 399);
    Put("Many.2026-02-27-1.lst", 10, 2);
    // 1 MiB is far above the 40 bytes stored, so only age can delete here.
    Prune(1 << 20, 6);
    EXPECT_EQ(Left(), (QStringList{"Lone.2025-01-01-1.lst", "Many.2026-02-27-1.lst"}));
}

TEST_F(BackupFixture, ThinningDropsAVersionCloseToItsNeighbours)
{
    // Oldest first: 10 (kept, the oldest), 9.8 (thinned), 9.5, 2 (newest).
    Put("A.2026-02-19-1.lst", 100, 10);
    Put("A.2026-02-19-2.lst", 100, 9.8);
    Put("A.2026-02-19-3.lst", 100, 9.5);
    Put("A.2026-02-27-1.lst", 100, 2);
    // 400 bytes against 350: dropping one file leaves 300, which fits. The 1000 months keep age
    // out of it.
    Prune(350, 1000);
    EXPECT_EQ(Left(), (QStringList{"A.2026-02-19-1.lst", "A.2026-02-19-3.lst", "A.2026-02-27-1.lst"}));
}

TEST_F(BackupFixture, OverTheLimitListsWithSeveralBackupsGiveFirst)
{
    Put("Solo.2022-01-01-1.lst", 100, 50); // the oldest of all, but alone
    Put("Pair.2026-02-26-1.lst", 100, 3);
    Put("Pair.2026-02-27-1.lst", 100, 2);
    // 300 bytes against 250: the older Pair file goes, and 200 fits.
    Prune(250, 1000);
    EXPECT_EQ(Left(), (QStringList{"Pair.2026-02-27-1.lst", "Solo.2022-01-01-1.lst"}));

    // Still over once the pair is gone: the only backups of other lists go
    // next, oldest first.
    Put("Pair.2026-02-26-1.lst", 100, 3);
    Put("Other.2026-02-19-1.lst", 100, 10);
    // 400 bytes against 150: both Pair files go first, leaving 200, then Solo at 50 days, leaving
    // 100. Other stays although it is older than either Pair file.
    Prune(150, 1000);
    EXPECT_EQ(Left(), QStringList{"Other.2026-02-19-1.lst"});
}

TEST_F(BackupFixture, ACancelledTrimDeletesNothingMore)
{
    Put("Big.2026-02-28-1.lst", 1000, 0.5);
    Put("Old.2020-01-01-1.lst", 10, 2000);
    Put("Old.2020-01-02-1.lst", 10, 1999);
    // Raised before the trim starts, so neither Big, over the size limit, nor the Old files, over
    // the age limit, may go.
    cancel = true;
    Prune(100, 1);
    EXPECT_EQ(Left().size(), 3);
}

TEST_F(BackupFixture, RealListsAndRefusedFoldersAreNeverTouched)
{
    Put("notes.lst", 5000, 3000);
    Put("English.lst", 5000, 3000);
    Put("English.2026-02-28-1.lst", 5000, 1);
    Prune(100, 1);
    EXPECT_EQ(Left(), (QStringList{"English.lst", "notes.lst"}));

    // A backup folder set to the list folder trims nothing at all.
    Put("English.2026-02-28-1.lst", 5000, 1);
    // The refused folder has no trailing slash while Prune adds one to its own, so the match must
    // not depend on it.
    Prune(100, 1, {folder});
    EXPECT_EQ(Left().size(), 3);
}

TEST_F(BackupFixture, LimitsNotAboveZeroMeanTheDefaults)
{
    Put("A.2026-02-28-1.lst", 100, 1);
    Put("A.2026-02-28-2.lst", 100, 0.5);
    Put("A.2026-02-28-3.lst", 100, 0.1);
    // Taken literally, a limit of zero bytes would delete all three files.
    Prune(0, 0);
    EXPECT_EQ(Left().size(), 3);
    Prune(-5, -1);
    EXPECT_EQ(Left().size(), 3);
}

TEST_F(BackupFixture, BackupsOffTrimsNothing)
{
    Put("A.2020-01-01-1.lst", 100, 2000);
    Put("A.2020-01-02-1.lst", 100, 1999);
    // Built by hand because Prune would set Folder; here it keeps its initial value.
    TPruneListBackups r;
    r.Now = now;
    PruneListBackups(r, cancel);
    EXPECT_EQ(Left().size(), 2);
}

TEST_F(BackupFixture, HistoryListsVersionsNewestFirstAndDeletesOnlyBackups)
{
    Put("Spanish.2026-02-01-1.lst", 10, 28);
    Put("spanish.2026-02-20-1.lst", 20, 9);
    Put("Spanish.2026-02-20-2.lst", 30, 8.5);
    Put("English.2026-01-01-1.lst", 5, 59);
    Put("notes.lst", 7, 1);
    Put("Gone.2026-02-28-1.lst", 3, 1); // its list no longer exists: still listed

    // Spanish and spanish count as one list.
    EXPECT_EQ(ListBackupNames(folder), (QStringList{"English", "Gone", "Spanish"}));
    const std::vector<TListBackupVersion> v = ListBackupVersions(folder, QStringLiteral("SPANISH"));
    // Must stop the test on a wrong count, since the lines below index v.
    ASSERT_EQ(v.size(), 3u);
    EXPECT_TRUE(v[0].Path.endsWith("Spanish.2026-02-20-2.lst"));
    EXPECT_TRUE(v[1].Path.endsWith("spanish.2026-02-20-1.lst"));
    EXPECT_TRUE(v[2].Path.endsWith("Spanish.2026-02-01-1.lst"));
    EXPECT_EQ(v[0].Size, 30);
    EXPECT_TRUE(ListBackupVersions(QString(), QStringLiteral("Spanish")).empty());

    // A refused folder keeps everything; otherwise only backups go.
    EXPECT_EQ(DeleteAllListBackups(folder, {folder + "/"}), 0);
    EXPECT_EQ(Left().size(), 6);
    // An empty refused entry must not block the deletion. The result counts deleted files: five of
    // six, without notes.lst.
    EXPECT_EQ(DeleteAllListBackups(folder, {QString()}), 5);
    EXPECT_EQ(Left(), QStringList{"notes.lst"});
}
