// The byte layout of list files: new lists, records, index, description, ids.

#include "ListHelpers.h"
#include "TestSupport.h"

#include "base/CodePages.h"
#include "base/Exceptions.h"
#include "wordlists/WordListFormat.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace qlx;
using qlx::test::FileBytes;
using qlx::test::MakeList;
using qlx::test::Words;
using qlx::test::WriteBytes;

namespace {

using qlx::test::TempFile;

// Builds the value byte by byte, low byte first, so the result does not depend on the byte order
// of the machine. The cast to uint8_t keeps bytes above 0x7F from being sign-extended. There is no
// range check: pos + 4 must lie within b.
uint32_t U32At(const QByteArray& b, qsizetype pos)
{
    const auto* p = reinterpret_cast<const uint8_t*>(b.constData() + pos);
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

} // namespace

// The size is the sum of the parts: three 4-byte header fields (12), a 256-byte description field,
// a 4-byte word count and 50 closing bytes, 12 + 256 + 4 + 50 = 322.
TEST(WordListFormat, NewListIsExactly322Bytes)
{
    struct Case {
        int charset;
        uint32_t id;
        uint32_t field;
    };
    // The header differs by charset: a UTF-8 list gets its own id and 0x400 in the second field,
    // while a single-byte list stores the charset number as it was passed, here 238.
    for (const Case c : {Case{kCharsetUTF8, lst::IdUtf8New, 0x400}, Case{238, lst::IdSingleNew, 238}}) {
        const QString path = TempFile(QStringLiteral("nueva.lst"));
        TWordList::MakeNew(path, QStringLiteral("Descripción"), c.charset);
        const QByteArray b = FileBytes(path);
        // Stops the test on a wrong size, since the reads below index up to byte 321 without a
        // check.
        ASSERT_EQ(b.size(), 322);
        EXPECT_EQ(U32At(b, 0), c.id);
        EXPECT_EQ(U32At(b, 4), c.field);
        EXPECT_EQ(U32At(b, 8), 12u);
        EXPECT_EQ(U32At(b, 12 + 256), 0u); // word count
        // mid without a length runs to the end, so this checks both the 50 zeros and that nothing
        // follows them.
        EXPECT_EQ(b.mid(12 + 256 + 4), QByteArray(50, '\0'));

        // An empty list must still open as usable: Status is true and only the words are missing.
        TWordList l(path);
        EXPECT_TRUE(l.Status);
        EXPECT_EQ(l.NumWords, 0u);
        EXPECT_EQ(l.ListInfo, QStringLiteral("Descripción"));
        EXPECT_FALSE(l.HasLen(3));
        EXPECT_TRUE(Words(l, 3).isEmpty());
    }
}

TEST(WordListFormat, SecondRecordKeepsTheSharedPrefix)
{
    // ABC then ABD in the 3-letter block of a single-byte list: 03 sc 44.
    const QString path = TempFile(QStringLiteral("abc.lst"));
    // The words are given in reverse order, so the result also shows that the block is written
    // sorted.
    auto l = MakeList(path, 0, {{QStringLiteral("ABD"), 70}, {QStringLiteral("ABC"), 60}});
    const QByteArray b = FileBytes(path);
    EXPECT_EQ(U32At(b, 0), lst::IdSingle);
    // The first byte is the shared prefix plus one. ABC shares nothing, so it is 01, then score
    // 0x3c = 60 and the letters. ABD shares AB, so it is 03, then 0x46 = 70 and only D. The
    // literal is split because a hex escape would otherwise swallow the letters A to D as further
    // digits.
    EXPECT_EQ(b.mid(12, 8),
              QByteArray("\x01\x3c"
                         "ABC"
                         "\x03\x46"
                         "D",
                         8));
    EXPECT_EQ(Words(*l, 3), (QStringList{"ABC\t60", "ABD\t70"}));
}

TEST(WordListFormat, AccentedCapitalsCarryTheirByteLength)
{
    // Three accented capitals are six UTF-8 bytes: bit 7 and N = 6.
    const QString path = TempFile(QStringLiteral("acentos.lst"));
    // eqCase keeps the accents in the stored form; with eqAccents the letters would fold to plain
    // ones of one byte each and no byte length would be needed.
    auto l = MakeList(path, kCharsetUTF8, {{QStringLiteral("ÉÖÜ"), 50}}, eqCase);
    const QByteArray b = FileBytes(path);
    EXPECT_EQ(U32At(b, 0), lst::IdUtf8);
    // 0x81 is prefix byte 1 with bit 7 set, 0x32 is score 50, and 06 counts the letter bytes that
    // start at offset 15.
    EXPECT_EQ(b.mid(12, 3), QByteArray("\x81\x32\x06", 3));
    EXPECT_EQ(b.mid(15, 6), QStringLiteral("ÉÖÜ").toUtf8());
    EXPECT_EQ(Words(*l, 3), QStringList{QStringLiteral("ÉÖÜ\t50")});
}

TEST(WordListFormat, UnknownIdGivesAnUnusableListWithoutError)
{
    const QString path = TempFile(QStringLiteral("otro.lst"));
    // The second content is shorter than the four bytes of an id, so it covers a file where not
    // even the id can be read.
    for (const QByteArray& content : {QByteArray("\x01\x02\x03\x04"
                                                 "resto del archivo"),
                                      QByteArray("ab")}) {
        WriteBytes(path, content);
        std::unique_ptr<TWordList> l;
        // The assertion ends the test on a throw, because l would still be null and is
        // dereferenced below.
        ASSERT_NO_THROW(l = std::make_unique<TWordList>(path));
        EXPECT_FALSE(l->Status);
        EXPECT_FALSE(l->HasLen(3));
        EXPECT_EQ(l->GetWordScore(QStringLiteral("ABC")), -1);
    }
}

TEST(WordListFormat, DamagedFilesRaiseAMessage)
{
    const QString path = TempFile(QStringLiteral("rota.lst"));
    auto l = MakeList(path, kCharsetUTF8, {{QStringLiteral("casa"), 50}, {QStringLiteral("perro"), 40}});
    // Destroys the list before its file is read back and overwritten, so no open list stands
    // behind the damaged bytes.
    l.reset();
    const QByteArray good = FileBytes(path);
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    QByteArray badOffset = good;
    // The offset is stored low byte first, so setting its two low bytes makes it at least 65535,
    // far more than this two-word file holds.
    badOffset[8] = char(0xFF); // info offset beyond the end
    badOffset[9] = char(0xFF);
    const Case cases[] = {
        {"cut inside the information block", good.left(good.size() - 1000)},
        {"cut inside the header", good.left(10)},
        {"info offset outside the file", badOffset},
    };
    for (const Case& c : cases) {
        WriteBytes(path, c.bytes);
        // The constructor itself has to throw, before any word is read. The braces matter:
        // TWordList(path) as a statement would declare a variable named path instead of opening
        // the file.
        EXPECT_THROW(TWordList{path}, SimpleMessageException) << c.what;
    }
}

TEST(WordListFormat, DescriptionIsCutAtACharacterBoundary)
{
    // 200 two-byte characters are 400 bytes; 255 would split the 128th.
    const QString info(200, QChar(0xE9));
    const QString path = TempFile(QStringLiteral("larga.lst"));
    auto l = MakeList(path, kCharsetUTF8, {{QStringLiteral("casa"), 50}}, eqAccents, {puncBasic, {}}, info);
    const QByteArray b = FileBytes(path);
    const uint32_t dataPos = U32At(b, 8);
    // The field starts with its length in bytes: 127 whole characters of two bytes make 254, and
    // the 255th byte stays unused.
    EXPECT_EQ(uint8_t(b[dataPos]), 254);
    EXPECT_EQ(l->ListInfo, QString(127, QChar(0xE9)));
    // With one-byte characters every position is a boundary, so the full 255 bytes are used.
    EXPECT_EQ(CutInfoText(QByteArray(300, 'a'), true).size(), 255);
}

TEST(WordListFormat, IdenticalWordStoresNoLetters)
{
    // Only an unordered old block can repeat a word: P = N + 1, no bytes.
    std::vector<TLstWord> words{{"CASA", u'C', 10}, {"CASA", u'C', 20}};
    std::vector<uint32_t> table;
    // The block is encoded as 4-letter words starting at file offset 12, and the table entries
    // below are file offsets counted from there.
    const QByteArray block = EncodeBlock(words, 4, 12, false, &table, nullptr);
    EXPECT_EQ(block,
              QByteArray("\x01\x0a"
                         "CASA"
                         "\x05\x14",
                         8));
    // The table is indexed by character code minus 32, and a letter's records run from its entry
    // to the next one. C covers 12 to 20, the 6 + 2 bytes of both records; D has no words, so its
    // entry is already the end.
    EXPECT_EQ(table[uint8_t('C') - 32], 12u);
    EXPECT_EQ(table[uint8_t('D') - 32], 20u);
    EXPECT_EQ(table[256 - 32], 20u); // the entry for 256 is the block end
}

TEST(WordListFormat, SharedPrefixIsCappedToFitSevenBits)
{
    // Two 200-byte forms that differ only at the end share 199 bytes; the
    // record may keep at most 126 of them.
    QByteArray a(200, 'A'), b(200, 'A');
    b[199] = 'B';
    std::vector<TLstWord> words{{a, u'A', 1}, {b, u'A', 2}};
    std::vector<uint32_t> table;
    // The word length is given as 50 while each form has 200 bytes, so the records must carry
    // their byte length, as they do for multibyte letters.
    const QByteArray block = EncodeBlock(words, 50, 12, false, &table, nullptr);
    const qsizetype second = 3 + 200; // first record: head, score, N, 200 bytes
    // The mask removes the flag for the byte length; the remaining 127 is the capped prefix of 126
    // plus one. Without the cap, 199 + 1 would run into bit 7.
    EXPECT_EQ(uint8_t(block[second]) & 0x7F, 127);
    std::vector<QByteArray> decoded;
    // The round trip shows that the cap loses nothing: the second form is rebuilt from 126 shared
    // bytes and 74 stored ones. The callback copies the bytes, so the result does not depend on
    // the decoder's buffer.
    ASSERT_TRUE(DecodeRecords(reinterpret_cast<const uint8_t*>(block.constData()), uint32_t(block.size()), 12, 50, {},
                              [&](const uint8_t* f, int n, uint8_t, uint32_t) {
                                  decoded.emplace_back(reinterpret_cast<const char*>(f), n);
                                  return true;
                              }));
    EXPECT_EQ(decoded, (std::vector<QByteArray>{a, b}));
}
