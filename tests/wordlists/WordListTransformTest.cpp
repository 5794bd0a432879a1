// Whole-list score changes: the score rules, the rewrite that leaves the
// list as it was on any failure, and the scores of an installed English
// list per variant.

#include "tests/wordlists/ListHelpers.h"
#include "TestSupport.h"

#include "wordlists/WordListChange.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace qlx;
using qlx::test::FileBytes;
using qlx::test::MakeList;
using qlx::test::MsgBoxes;
using qlx::test::TempDir;
using qlx::test::TempFile;

TEST(ChangedScore, FollowsEachRule)
{
    struct Case {
        int s;
        bool change;
        int aVal, ofVal, round;
        double scale;
        int want;
    };
    const Case cases[] = {
        {15, true, -20, -1, 1, 1.0, 0}, // added, clamped at 0
        {95, true, 20, -1, 1, 1.0, 100}, // clamped at 100
        {50, false, 60, 50, 1, 1.0, 60}, // only the scores of OfVal
        {40, false, 60, 50, 1, 1.0, 40}, {40, false, 60, -1, 1, 1.0, 60}, // every score
        {30, false, 0, -1, 1, 1.5, 45}, // scaled
        {70, false, 0, -1, 1, 2.0, 100}, {50, false, 0, -1, 10, 0.5, 20}, // scaled in steps of ten, halves to even
        {70, false, 0, -1, 10, 0.5, 40}, {33, false, 0, -1, 0, 1.5, 50}, // a round of 0 is no rounding (49.5 to even)
        {33, false, 0, -1, 0, 1.0, 0}, // set to AVal 0
    };
    for (const Case& k : cases)
        EXPECT_EQ(ChangedScore(k.s, k.change, k.aVal, k.ofVal, k.round, k.scale), k.want)
            << k.s << " " << k.change << " " << k.aVal << " " << k.ofVal << " " << k.round << " " << k.scale;
}

TEST(InstallScore, MarksOfEachVariant)
{
    // Stored score -> United States, British, Canadian, Australian.
    const std::vector<std::pair<int, std::array<int, 4>>> cases = {
        {53, {50, 50, 50, 50}}, {58, {3, 50, 3, 50}}, {80, {3, 3, 3, 50}},
        {50, {50, 50, 50, 50}}, {29, {25, 2, 2, 2}}, // flags 1: United States only
        {7, {10, 10, 2, 10}}, // flags 3
    };
    for (const auto& [b, want] : cases)
        for (int v = 0; v < 4; ++v)
            EXPECT_EQ(InstallScore(b, v), want[size_t(v)]) << b << " variant " << v;
}

namespace {

std::unique_ptr<TWordList> Sample(const char* name)
{
    return MakeList(TempFile(QString::fromLatin1(name)), kCharsetUTF8,
                    {{"cat", 53}, {"colour", 58}, {"ute", 80}, {"sol", 15}, {"mar", 50}, {"casa", 50}});
}

QStringList Temporaries()
{
    QStringList found;
    for (const QString& f : QDir(TempDir()).entryList(QDir::Files))
        if (!f.endsWith(QStringLiteral(".lst")))
            found << f;
    return found;
}

} // namespace

TEST(ChangeScores, RewritesEveryScore)
{
    auto l = Sample("cs.lst");
    l->ChangeScores(true, -20, -1, 1, 1.0);
    EXPECT_EQ(l->GetWordScore(QStringLiteral("sol")), 0);
    EXPECT_EQ(l->GetWordScore(QStringLiteral("mar")), 30);
    l->ChangeScores(false, 60, 30, 1, 1.0);
    EXPECT_EQ(l->GetWordScore(QStringLiteral("mar")), 60);
    EXPECT_EQ(l->GetWordScore(QStringLiteral("casa")), 60);
    EXPECT_EQ(l->GetWordScore(QStringLiteral("cat")), 33);
    l->ChangeScores(false, 0, -1, 0, 1.5); // a round of 0 divides nothing
    EXPECT_EQ(l->GetWordScore(QStringLiteral("cat")), 50); // 49.5 to even
    EXPECT_EQ(l->NumWords, 6u);
    TWordList again(l->FileName);
    EXPECT_EQ(again.GetWordScore(QStringLiteral("casa")), 90);
}

TEST(ChangeScores, AFailureAtAnyStageLeavesTheFileAsItWas)
{
    for (TRewriteStage stage : {TRewriteStage::Block, TRewriteStage::Write, TRewriteStage::Rename}) {
        auto l = Sample("fail.lst");
        const QByteArray before = FileBytes(l->FileName);
        SetRewriteFaultHook([stage](TRewriteStage at, int) {
            if (at == stage)
                throw SimpleMessageException(QStringLiteral("fallo"));
        });
        EXPECT_THROW(l->ChangeScores(true, 10, -1, 1, 1.0), SimpleMessageException);
        EXPECT_FALSE(l->ChangeInstallScores(1));
        SetRewriteFaultHook({});
        EXPECT_EQ(FileBytes(l->FileName), before) << int(stage);
        EXPECT_TRUE(Temporaries().isEmpty()) << Temporaries().join(u' ').toStdString();
        EXPECT_EQ(l->GetWordScore(QStringLiteral("sol")), 15);
        QFile::remove(l->FileName);
    }
}

TEST(ChangeScores, ADeclinedReadOnlyListStaysAsItWas)
{
    auto l = Sample("ro.lst");
    QFile::setPermissions(l->FileName, QFileDevice::ReadOwner | QFileDevice::ReadUser);
    const QByteArray before = FileBytes(l->FileName);
    MsgBoxes().Queue(IDCANCEL);
    EXPECT_THROW(l->ChangeScores(true, 10, -1, 1, 1.0), EAbort);
    EXPECT_EQ(FileBytes(l->FileName), before);
    QFile::setPermissions(l->FileName, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

TEST(ChangeInstallScores, SetsTheVariantsScoresOnce)
{
    auto l = Sample("en.lst");
    EXPECT_TRUE(l->ChangeInstallScores(1)); // British
    EXPECT_EQ(l->GetWordScore(QStringLiteral("cat")), 50);
    EXPECT_EQ(l->GetWordScore(QStringLiteral("colour")), 50);
    EXPECT_EQ(l->GetWordScore(QStringLiteral("ute")), 3);
    EXPECT_EQ(l->GetWordScore(QStringLiteral("sol")), 2); // flags 5: not British
    EXPECT_EQ(l->NumWords, 6u);
}
