// A word list whose rewrite meets a full disk: the list on disk stays byte
// for byte and still reads, and the error names the cause.

#include "FailingDisk.h"
#include "ListHelpers.h"
#include "TestSupport.h"
#include "base/Exceptions.h"

#include <QFileInfo>

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

// count distinct words of six letters.
std::vector<TScoredWord> SixLetterWords(int count)
{
    std::vector<TScoredWord> words;
    for (int i = 0; i < count; ++i) {
        QString w;
        for (int n = i, k = 0; k < 6; ++k, n /= 26)
            w.prepend(QChar(u'a' + n % 26));
        words.push_back({w, 10 + i % 90});
    }
    return words;
}

} // namespace

// Lists below and above the 16 KiB a rewrite keeps in its write buffer.
TEST(WordListWriteFailure, HeaderAndWordRewritesKeepTheList)
{
    for (const int count : {6, 5000}) {
        const QString path = TempFile(QStringLiteral("lista%1.lst").arg(count));
        const std::vector<TScoredWord> words = SixLetterWords(count);
        auto l = MakeList(path, kCharsetUTF8, words);
        const long long size = QFileInfo(path).size();
        if (count == 5000) {
            ASSERT_GT(size, 16384);
        }
        const std::vector<long long> cuts{0, size / 2, size - 1};

        ExpectFullDiskKeeps(
            path,
            [&] {
                l->ListInfo = QStringLiteral("Otra descripción");
                return MessageOf([&] { l->SaveInfo(); });
            },
            cuts);
        ExpectFullDiskKeeps(
            path, [&] { return MessageOf([&] { l->WriteWords(SixLetterWords(count + 10)); }); }, cuts);

        TWordList again(path);
        EXPECT_EQ(again.ListInfo, QStringLiteral("prueba"));
        EXPECT_EQ(again.GetWordScore(words.back().Form), words.back().Score);
        EXPECT_EQ(again.GetWordScore(SixLetterWords(count + 1).back().Form), -1) << "the failed change is not there";
    }
}
