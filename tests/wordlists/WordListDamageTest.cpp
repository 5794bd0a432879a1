// Word lists come from outside: a cut or flipped file is either read whole
// or refused with the list's message, never a crash or a huge allocation.

#include "ListHelpers.h"
#include "TestSupport.h"

#include "base/CodePages.h"
#include "base/Exceptions.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace qlx;
using qlx::test::FileBytes;
using qlx::test::MakeList;
using qlx::test::WriteBytes;

namespace {

const QString kDamaged = QStringLiteral("La lista de palabras está incompleta o dañada.");

// Opens the bytes as a list and reads all of it: every word, a score, a
// score change. Returns false when the list refused the file.
bool ReadWhole(const QString& path, const QByteArray& bytes, const char* what, qsizetype at)
{
    WriteBytes(path, bytes);
    try {
        TWordList l(path);
        if (!l.Status)
            return true; // not a list of ours: unusable, no error
        // The count read from the file sizes allocations: it cannot exceed
        // what the file could hold.
        EXPECT_LE(qint64(l.NumWords), bytes.size()) << what << " " << at;
        const QStringList all = l.GetStrings(TScoreSet().set(), 1, 50, 0);
        EXPECT_LE(all.size(), bytes.size()) << what << " " << at;
        l.GetWordScore(QStringLiteral("CASA"));
        l.ChangeWordScore(QStringLiteral("COSA"), 70);
        return true;
    } catch (const SimpleMessageException& e) {
        EXPECT_TRUE(e.Message().startsWith(kDamaged)) << what << " " << at << ": " << e.Message().toStdString();
        return false;
    } catch (const std::exception& e) {
        ADD_FAILURE() << what << " " << at << ": " << e.what();
        return false;
    }
}

} // namespace

TEST(WordListDamage, EveryCutAndAFlipAtEveryOffset)
{
    const QString path = QDir(qlx::test::TempDir()).filePath(QStringLiteral("dañada.lst"));
    // A single-byte list of two lengths keeps the file small enough to try
    // every offset.
    MakeList(path, 0,
             {{QStringLiteral("casa"), 50},
              {QStringLiteral("cosa"), 40},
              {QStringLiteral("pera"), 20},
              {QStringLiteral("río"), 90},
              {QStringLiteral("ola"), 10},
              {QStringLiteral("año"), 0}});
    const QByteArray good = FileBytes(path);
    ASSERT_GT(good.size(), 100);

    int refused = 0;
    for (qsizetype n = 0; n < good.size(); ++n)
        refused += ReadWhole(path, good.left(n), "cut", n) ? 0 : 1;
    EXPECT_GT(refused, 0);

    uint32_t seed = 0x5EED;
    auto next = [&] {
        seed = seed * 0x08088405u + 1;
        return seed;
    };
    refused = 0;
    for (qsizetype at = 0; at < good.size(); ++at) {
        QByteArray bad = good;
        // Never the same byte back: xor with a non-zero value.
        bad[at] = char(uint8_t(bad[at]) ^ uint8_t(1 + next() % 255));
        refused += ReadWhole(path, bad, "flip", at) ? 0 : 1;
    }
    EXPECT_GT(refused, 0);
}

TEST(WordListDamage, AWordCountBeyondTheFileIsRefused)
{
    const QString path = QDir(qlx::test::TempDir()).filePath(QStringLiteral("cuenta.lst"));
    MakeList(path, kCharsetUTF8, {{QStringLiteral("casa"), 50}, {QStringLiteral("perro"), 40}});
    QByteArray bytes = FileBytes(path);
    // The word count follows the info text field at the info offset.
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData() + 8);
    const uint32_t info = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
    const qsizetype countAt = qsizetype(info) + 256;
    ASSERT_EQ(uint8_t(bytes[countAt]), 2);
    bytes[countAt + 3] = char(0x0F); // one flipped byte: about 250 million words
    EXPECT_FALSE(ReadWhole(path, bytes, "count", countAt));
}
