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
    EXPECT_EQ(l.GetWordScore(QStringLiteral("house")), 60);
    EXPECT_EQ(l.GetWordScore(QStringLiteral("house's")), -1);
    QString form;
    EXPECT_EQ(l.GetWordScore(QStringLiteral("ZEBRA"), true, form), 60);
    EXPECT_EQ(form, QStringLiteral("zebra"));
}

// The English scores follow the word files' frequency tiers: the smaller
// the file a word is in, the higher its score.
TEST(ShippedLists, EnglishScoresFollowTheTiers)
{
    const QString path = ShippedList("english.lst");
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    TWordList l(path);
    ASSERT_TRUE(l.Status);
    EXPECT_GT(l.NumWords, 150000u) << "the largest tier's words";
    EXPECT_EQ(l.GetWordScore(QStringLiteral("house")), 60); // in the smallest file
    EXPECT_EQ(l.GetWordScore(QStringLiteral("tintinnabulation")), 50); // in the standard one
    EXPECT_EQ(l.GetWordScore(QStringLiteral("zymurgy")), 35); // in the large one
    EXPECT_EQ(l.GetWordScore(QStringLiteral("aahed")), 20); // only in the largest
}

// Words a source marks as offensive are left out, with their forms: those
// the spelling dictionary flags, and those the lexical database glosses
// only as offensive terms or slurs. Words with other senses stay.
TEST(ShippedLists, EnglishLeavesOutOffensiveWords)
{
    const QString path = ShippedList("english.lst");
    ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
    TWordList l(path);
    ASSERT_TRUE(l.Status);
    for (const char* w : {"fuck", "fucking", "shits", "nigger", "kike", "wetback"})
        EXPECT_EQ(l.GetWordScore(QString::fromLatin1(w)), -1) << w;
    for (const char* w : {"shut", "queen", "tool", "bull", "house"})
        EXPECT_GT(l.GetWordScore(QString::fromLatin1(w)), 0) << w;
}

// Every word the reader hands out, decoded a few changed bytes at a time,
// equals a plain decode of its whole record: real lists, with their accents
// and their long words.
TEST(ShippedLists, EveryWordReadsAsAPlainDecode)
{
    for (const char* name : {"spanish.lst", "english.lst"}) {
        SCOPED_TRACE(name);
        const QString path = ShippedList(name);
        ASSERT_TRUE(QFileInfo::exists(path)) << path.toStdString();
        TWordList l(path);
        ASSERT_TRUE(l.Status);
        QStringList plain;
        l.OpenForRead(true);
        for (int len = 1; len <= lst::MaxLen; ++len) {
            const QByteArray data = l.GetForLen(len);
            ASSERT_TRUE(DecodeRecords(reinterpret_cast<const uint8_t*>(data.constData()), uint32_t(data.size()),
                                      l.LenRange(len).Pos1, len, {}, [&](const uint8_t* f, int n, uint8_t, uint32_t) {
                                          plain << l.Decode(f, n);
                                          return true;
                                      }));
        }
        l.CloseForRead(false);
        EXPECT_EQ(plain.size(), qsizetype(l.NumWords));
        EXPECT_EQ(l.GetStrings({}, 1, lst::MaxLen, 0), plain);
    }
}
