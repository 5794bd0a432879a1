/*
 * Runs a TMain owned by the fixtures against real files in a temporary directory: the pool of open
 * clue databases, the naming of database files, the scans for word lists and theme lists, the
 * black list and the starting of other programs. Each fixture points a folder setting of TMain at
 * that directory before the test body runs. Pool tests borrow with GetDatabase and give back with
 * FreeDatabase, while list tests change files on disk and then scan again to see what TMain
 * noticed. RunSilent is static and needs no fixture.
 */
#include "clues/ClueDatabase.h"
#include "shell/Main.h"
#include "base/Exceptions.h"
#include "wordlists/WordList.h"

#include <QDateTime>
#include <QFileInfo>

#include "TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace qlx;

namespace {

struct PoolTest : ::testing::Test {
    void SetUp() override
    {
        dir = test::TempDir();
        // The folder carries its closing slash, the form in which ReadMainSettings delivers
        // DatabaseDir.
        main.S.DatabaseDir = dir + u'/';
    }
    QString dir;
    TMain main;
};

} // namespace

TEST_F(PoolTest, FullDataFilename)
{
    // An empty name stays empty instead of becoming the folder plus a bare extension.
    EXPECT_EQ(main.FullDataFilename(QString()), QString());
    EXPECT_EQ(main.FullDataFilename(QStringLiteral("Mine")), dir + QStringLiteral("/Mine.cluedatabase"));
    // An extension in capitals counts as present, so it is kept as typed and no second one is
    // added.
    EXPECT_EQ(main.FullDataFilename(QStringLiteral("Mine.CLUEDATABASE")), dir + QStringLiteral("/Mine.CLUEDATABASE"));
    // An absolute path keeps its own folder and gains only the extension.
    EXPECT_EQ(main.FullDataFilename(QStringLiteral("/x/y")), QStringLiteral("/x/y.cluedatabase"));
}

TEST_F(PoolTest, OneObjectPerFileCountedBorrows)
{
    const QString f = main.FullDataFilename(QStringLiteral("pool"));
    EXPECT_EQ(main.GetDatabase(f, true, false), nullptr); // missing, not created
    TClueDatabase* a = main.GetDatabase(f, true, true);
    ASSERT_NE(a, nullptr);
    // Another spelling of the same file is the same object; another letter
    // case is another file.
    EXPECT_EQ(main.GetDatabase(dir + QStringLiteral("/./pool.cluedatabase"), true, false), a);
    EXPECT_EQ(main.GetDatabase(f, true, false), a);
    // Three borrows have succeeded, yet the count is 2: RefCount holds the borrows beyond the
    // first.
    EXPECT_EQ(a->RefCount, 2);
    EXPECT_EQ(main.GetDatabase(dir + QStringLiteral("/POOL.cluedatabase"), true, false), nullptr);
    main.FreeDatabase(a);
    main.FreeDatabase(a);
    EXPECT_EQ(main.Databases.size(), 1u);
    main.FreeDatabase(a); // the third release frees it
    EXPECT_TRUE(main.Databases.empty());
    // Releasing null is accepted, so a caller may pass on a failed GetDatabase.
    main.FreeDatabase(nullptr);

    // A file that is no database is "not available".
    QFile junk(dir + QStringLiteral("/junk.cluedatabase"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'j'));
    junk.close();
    TClueDatabase* j = main.GetDatabase(junk.fileName(), true, false);
    ASSERT_NE(j, nullptr); // opening is lazy: the first use fails with a clear error
    EXPECT_THROW(j->ClueCount(), ESqliteError);
}

TEST_F(PoolTest, NamesAndDisplayNames)
{
    // Each temporary object is destroyed at the end of its statement, so only the new file remains
    // for the folder scan.
    for (const char* n : {"b", "A", "c"})
        TClueDatabase(main.FullDataFilename(QString::fromUtf8(n)), true);
    EXPECT_EQ(main.GetDatabaseNames(), (QStringList{"A", "b", "c"}));
    EXPECT_EQ(main.DatabaseDisplayName(main.FullDataFilename(QStringLiteral("b"))), "b");
    // Outside DatabaseDir the folder stays in the display name, and only the extension goes.
    EXPECT_EQ(main.DatabaseDisplayName(QStringLiteral("/else/where/x.cluedatabase")), "/else/where/x");
}

// ---- word lists and the black list

namespace {

struct ListsTest : ::testing::Test {
    void SetUp() override
    {
        dir = test::TempDir();
        main.S.ThemeListDir = dir + QStringLiteral("/themes");
        QDir().mkpath(main.S.ThemeListDir);
    }
    QString List(const QString& name) const { return dir + u'/' + name + QStringLiteral(".lst"); }
    QString dir;
    TMain main;
};

} // namespace

TEST_F(ListsTest, FollowTheFolder)
{
    for (const char* n : {"b", "A", "c"})
        TWordList::MakeNew(List(QString::fromLatin1(n)), QStringLiteral("info"), -2);
    QFile broken(List("broken"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write(QByteArray(300, 'x'));
    broken.close();

    EXPECT_TRUE(main.SyncWordLists(dir));
    EXPECT_EQ(main.WordLists, (QStringList{"A", "b", "c"})); // the broken one is skipped
    // The pointer is kept to prove later that a reload fills the same object, so that holders of a
    // list stay valid.
    TWordList* b = main.LoadedLists.GetList(main.LoadedLists.IndexOf("b"));
    EXPECT_FALSE(main.SyncWordLists(dir)); // nothing changed

    // A deleted file disappears, a touched one reloads (the same object).
    ASSERT_TRUE(QFile::remove(List("c")));
    QFile touched(List("b"));
    ASSERT_TRUE(touched.open(QIODevice::ReadWrite));
    // A minute ahead makes the change visible even where file times are coarse.
    ASSERT_TRUE(touched.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    touched.close();
    ASSERT_TRUE(b->FileModified());
    EXPECT_TRUE(main.SyncWordLists(dir));
    EXPECT_EQ(main.WordLists, (QStringList{"A", "b"}));
    EXPECT_EQ(main.LoadedLists.GetList(main.LoadedLists.IndexOf("b")), b);
    EXPECT_FALSE(b->FileModified());

    // A new file is added in its sorted place.
    TWordList::MakeNew(List("Aa"), QString(), -2);
    EXPECT_TRUE(main.SyncWordLists(dir));
    EXPECT_EQ(main.WordLists, (QStringList{"A", "Aa", "b"}));
}

TEST_F(ListsTest, ThemeListsAndBlackList)
{
    // Opening for writing creates an empty file, closed again when the temporary QFile goes.
    for (const char* n : {"Animales.txt", "BLACKLIST.txt", "Blacklist.TXT", "Colores.txt", "notes.doc"})
        QFile(main.S.ThemeListDir + u'/' + QString::fromLatin1(n)).open(QIODevice::WriteOnly);
    main.ReadThemeLists();
    // Both spellings of the black list are left out, and notes.doc fails on its extension.
    EXPECT_EQ(main.ThemeLists, (QStringList{"Animales", "Colores"}));

    QFile::remove(main.S.ThemeListDir + QStringLiteral("/BLACKLIST.txt"));
    QFile::remove(main.S.ThemeListDir + QStringLiteral("/Blacklist.TXT"));
    EXPECT_THROW(main.LoadBlackList(), SimpleMessageException);
    QFile black(main.BlackListFile());
    ASSERT_TRUE(black.open(QIODevice::WriteOnly));
    // Mixed line ends and a blank line: neither a carriage return nor an empty word may reach the
    // result.
    black.write("feo\r\n\r\nmalo\n");
    black.close();
    EXPECT_EQ(main.LoadBlackList(), (QStringList{"feo", "malo"}));
}

TEST(RunSilent, ArgumentsReachTheProgramAsTheyAre)
{
    const QString dir = test::TempDir();
    // A shell would run the second command; as one argument it is a name.
    const QString name = dir + QStringLiteral("/a b; touch pwned");
    EXPECT_TRUE(TMain::RunSilent(QStringLiteral("touch"), {name}));
    EXPECT_TRUE(QFileInfo::exists(name));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("pwned")));
    // The program ran but ended with code 3, and the result is still true: it tells of the start,
    // not of success.
    EXPECT_TRUE(TMain::RunSilent(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exit 3")}));
    EXPECT_FALSE(TMain::RunSilent(dir + QStringLiteral("/no-such-program"), {}));
}
