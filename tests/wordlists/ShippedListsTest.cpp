// The word lists the build makes from the system's word files.

#include "TestSupport.h"
#include "wordlists/WordList.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace qlx;

namespace {

QString ShippedList(const char* name)
{
    return QDir(qlx::test::BinaryFile(QStringLiteral("../data/lists"))).filePath(QString::fromLatin1(name));
}

} // namespace

TEST(ShippedLists, SpanishKeepsEnyeAndFoldsAccents)
{
    const QString path = ShippedList("spanish.lst");
    // The build makes the list before this test (scripts/setup installs the
    // word files it is made from).
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    TWordList l(path);
    ASSERT_TRUE(l.Status);
    EXPECT_GT(l.NumWords, 50000u);
    EXPECT_EQ(l.ListInfo, QStringLiteral("Español"));
    EXPECT_EQ(l.GetWordScore(QStringLiteral("niño")), 50);
    EXPECT_EQ(l.UnPunctEquiv(QStringLiteral("niño")), QStringLiteral("NIÑO"));
    EXPECT_EQ(l.UnPunctEquiv(QStringLiteral("camión")), QStringLiteral("CAMION"));
}

TEST(ShippedLists, EnglishHasNoPossessives)
{
    const QString path = ShippedList("english.lst");
    // The build makes the list before this test (scripts/setup installs the
    // word files it is made from).
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    TWordList l(path);
    ASSERT_TRUE(l.Status);
    EXPECT_GT(l.NumWords, 50000u);
    EXPECT_EQ(l.GetWordScore(QStringLiteral("house")), 50);
    EXPECT_EQ(l.GetWordScore(QStringLiteral("house's")), -1);
    QString form;
    EXPECT_EQ(l.GetWordScore(QStringLiteral("ZEBRA"), true, form), 50);
    EXPECT_EQ(form, QStringLiteral("zebra"));
}
