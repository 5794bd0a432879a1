#include "clues/ClueDatabase.h"
#include "shell/Main.h"

#include "TestSupport.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace qlx;

namespace {

struct PoolTest : ::testing::Test {
    void SetUp() override
    {
        dir = test::TempDir();
        main.S.DatabaseDir = dir + u'/';
    }
    QString dir;
    TMain main;
};

} // namespace

TEST_F(PoolTest, FullDataFilename)
{
    EXPECT_EQ(main.FullDataFilename(QString()), QString());
    EXPECT_EQ(main.FullDataFilename(QStringLiteral("Mine")), dir + QStringLiteral("/Mine.cluedatabase"));
    EXPECT_EQ(main.FullDataFilename(QStringLiteral("Mine.CLUEDATABASE")), dir + QStringLiteral("/Mine.CLUEDATABASE"));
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
    EXPECT_EQ(a->RefCount, 2);
    EXPECT_EQ(main.GetDatabase(dir + QStringLiteral("/POOL.cluedatabase"), true, false), nullptr);
    main.FreeDatabase(a);
    main.FreeDatabase(a);
    EXPECT_EQ(main.Databases.size(), 1u);
    main.FreeDatabase(a); // the third release frees it
    EXPECT_TRUE(main.Databases.empty());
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
    for (const char* n : {"b", "A", "c"})
        TClueDatabase(main.FullDataFilename(QString::fromUtf8(n)), true);
    EXPECT_EQ(main.GetDatabaseNames(), (QStringList{"A", "b", "c"}));
    EXPECT_EQ(main.DatabaseDisplayName(main.FullDataFilename(QStringLiteral("b"))), "b");
    EXPECT_EQ(main.DatabaseDisplayName(QStringLiteral("/else/where/x.cluedatabase")), "/else/where/x");
}
