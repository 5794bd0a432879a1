// Writer then reader: the same words and scores per length, in the list's
// order; every run found through the index is exactly the block's words of
// that first character; old files with awkward runs stay readable.

#include "ListHelpers.h"
#include "TestSupport.h"

#include "base/CodePages.h"
#include "base/LetterMaps.h"
#include "base/Random.h"
#include "wordlists/WordListFormat.h"

#include <QDir>

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace qlx;
using qlx::test::MakeList;
using qlx::test::Words;

namespace {

using qlx::test::TempFile;

struct Generated {
    std::vector<TScoredWord> words;
    // Expected "form<TAB>score" per letter length, in the list's order.
    std::map<int, QStringList> byLen;
};

// Random words over an alphabet, built from shared stems so that prefixes
// repeat, with ignored marks (space, hyphen, apostrophe) inside.
Generated Generate(uint32_t seed, const QString& alphabet, int charset, int count)
{
    TRandom r(seed);
    auto letter = [&] {
        return alphabet[int(r.Below(uint32_t(alphabet.size())))];
    };
    std::vector<QString> stems;
    for (int i = 0; i < 40; ++i) {
        QString s;
        const int n = 1 + int(r.Below(i < 4 ? 46 : 8)); // a few stems are long
        for (int k = 0; k < n; ++k)
            s += letter();
        stems.push_back(s);
    }
    Generated g;
    std::map<int, std::vector<std::pair<QString, int>>> raw;
    std::set<QString> seen;
    for (int i = 0; i < count; ++i) {
        QString w = stems[r.Below(uint32_t(stems.size()))];
        const int tail = int(r.Below(5));
        for (int k = 0; k < tail; ++k) {
            if (r.Below(6) == 0 && !w.isEmpty())
                w += QStringLiteral(" -'")[int(r.Below(3))];
            w += letter();
        }
        int letters = 0;
        for (QChar c : w)
            letters += (c != u' ' && c != u'-' && c != u'\'') ? 1 : 0;
        if (letters > 50)
            continue;
        const int score = int(r.Below(101));
        g.words.push_back({w, score});
        if (seen.insert(w).second)
            raw[letters].emplace_back(w, score);
    }
    for (auto& [len, ws] : raw) {
        std::stable_sort(ws.begin(), ws.end(), [&](const auto& a, const auto& b) {
            if (charset == kCharsetUTF8)
                return a.first < b.first;
            const QByteArray x = StringToCharset(a.first, charset), y = StringToCharset(b.first, charset);
            return std::lexicographical_compare(reinterpret_cast<const uint8_t*>(x.constData()),
                                                reinterpret_cast<const uint8_t*>(x.constData()) + x.size(),
                                                reinterpret_cast<const uint8_t*>(y.constData()),
                                                reinterpret_cast<const uint8_t*>(y.constData()) + y.size());
        });
        for (const auto& [w, s] : ws)
            g.byLen[len] << w + u'\t' + QString::number(s);
    }
    return g;
}

// The words of a range decoded straight from the bytes the index gives,
// with no filtering by the reader.
QStringList RawRun(TWordList& l, int len, QChar c)
{
    QStringList out;
    const QByteArray data = l.GetForWordStart(len, c);
    const TStartEnd range = l.LetRange(len, c);
    const QByteArray prefill = l.IsUtf8() ? QString(c).toUtf8() : StringToCharset(QString(c), l.FontID);
    DecodeRecords(reinterpret_cast<const uint8_t*>(data.constData()), uint32_t(data.size()), range.Pos1, len, prefill,
                  [&](const uint8_t* f, int n, uint8_t score, uint32_t) {
                      out << l.Decode(f, n) + u'\t' + QString::number(score);
                      return true;
                  });
    return out;
}

void CheckList(TWordList& l, const Generated& g, const QString& alphabet)
{
    uint32_t total = 0;
    for (int len = 1; len <= 50; ++len) {
        const auto it = g.byLen.find(len);
        const QStringList expected = it == g.byLen.end() ? QStringList() : it->second;
        total += uint32_t(expected.size());
        const QStringList block = Words(l, len);
        ASSERT_EQ(block, expected) << "length " << len;
        // Every run of the index is the filter of the whole block.
        l.OpenForRead(true);
        for (QChar c : alphabet) {
            QStringList filtered;
            for (const QString& w : block) {
                if (w[0] == c)
                    filtered << w;
            }
            EXPECT_EQ(RawRun(l, len, c), filtered) << "length " << len << " letter " << int(c.unicode());
        }
        l.CloseForRead(false);
    }
    EXPECT_EQ(l.NumWords, total);
    // Every word's score is found by its exact form.
    std::set<QString> seen;
    l.OpenForRead(true);
    for (const TScoredWord& w : g.words) {
        if (seen.insert(w.Form).second) {
            ASSERT_EQ(l.GetWordScore(w.Form), w.Score) << qPrintable(w.Form);
        }
    }
    l.CloseForRead(false);
}

} // namespace

TEST(WordListRoundTrip, Utf8ListsKeepEveryWordAndScore)
{
    // É, Ö and À share their UTF-8 lead byte; あ is three bytes, so long
    // stems pass 127 bytes.
    const QString alphabet = QStringLiteral("ABCÉÖÀÑabcéöāあい");
    for (uint32_t seed : {1u, 2u, 3u}) {
        const Generated g = Generate(seed, alphabet, kCharsetUTF8, 3000);
        const QString path = TempFile(QStringLiteral("utf8.lst"));
        auto l = MakeList(path, kCharsetUTF8, g.words, eqNone);
        ASSERT_TRUE(l->Status);
        EXPECT_TRUE(l->isFixedSorting);
        CheckList(*l, g, alphabet);
        // The same again after the file is read from scratch.
        TWordList again(path);
        CheckList(again, g, alphabet);
    }
}

TEST(WordListRoundTrip, SingleByteListsOfOtherCharsetsFindWordsOfHighBytes)
{
    // Cyrillic code page: Ђ Ѓ Љ are 0x80, 0x81, 0x8A; Ё is 0xA8.
    const QString cyr = QStringLiteral("ABЂЃЉЁАБВяюђ");
    const Generated g1 = Generate(7, cyr, 204, 2000);
    const QString p1 = TempFile(QStringLiteral("cyr.lst"));
    auto l1 = MakeList(p1, 204, g1.words, eqCase);
    ASSERT_EQ(l1->FontID, 204);
    CheckList(*l1, g1, cyr);

    // Western code page: € Š œ are 0x80, 0x8A, 0x9C.
    const QString west = QStringLiteral("AB€ŠœÉéz");
    const Generated g2 = Generate(8, west, 0, 2000);
    const QString p2 = TempFile(QStringLiteral("west.lst"));
    auto l2 = MakeList(p2, 0, g2.words, eqNone);
    CheckList(*l2, g2, west);
}

TEST(WordListRoundTrip, WriterRejectsWhatAListCannotHold)
{
    const QString path = TempFile(QStringLiteral("rechazo.lst"));
    TWordList::MakeNew(path, QString(), 0);
    TWordList l(path);
    const TWordListWriteCounts c = l.WriteWords({
        {QStringLiteral("casa"), 50},
        {QStringLiteral("casa"), 90}, // duplicate: the first score stays
        {QStringLiteral("ж"), 50}, // not in code page 1252
        {QStringLiteral("--"), 50}, // no letters
        {QString(51, QChar(u'a')), 50}, // 51 letters
        {QStringLiteral("fin"), 250}, // score clamped to 100
    });
    EXPECT_EQ(c.Written, 2u);
    EXPECT_EQ(c.Duplicates, 1u);
    EXPECT_EQ(c.Rejected, 3u);
    EXPECT_EQ(l.GetWordScore(QStringLiteral("casa")), 50);
    EXPECT_EQ(l.GetWordScore(QStringLiteral("fin")), 100);
}

namespace {

// A file of one block, written by hand the way an older writer did.
void WriteOldFile(const QString& path, uint32_t id, int32_t field, int len, const std::vector<TLstWord>& words,
                  bool utf8, const TLstInfo& extra)
{
    TLstInfo info = extra;
    info.Id = id;
    info.CharsetOrLocale = field;
    info.Fixed = true;
    info.NumWords = uint32_t(words.size());
    info.Present[len] = true;
    const QByteArray block = EncodeBlock(words, len, 12, utf8, &info.Table[len], &info.Runs[len]);
    info.BlockEnd[len] = 12 + uint32_t(block.size());
    QByteArray bytes = EncodeHeader(id, field, 12 + uint32_t(block.size()));
    bytes += block;
    bytes += EncodeInfo(info);
    qlx::test::WriteBytes(path, bytes);
}

} // namespace

TEST(WordListRoundTrip, OldSingleByteOrderByWesternCharactersIsFound)
{
    // An older writer ordered a Cyrillic list by the Western characters of
    // its bytes: 0xC0 (À) before 0x80 (€), so the words of Ђ (0x80) came
    // after those of А (0xC0) and its first-byte table hid them.
    const QByteArray a = StringToCharset(QStringLiteral("АБ"), 204), dj = StringToCharset(QStringLiteral("ЂА"), 204);
    ASSERT_EQ(uint8_t(a[0]), 0xC0);
    ASSERT_EQ(uint8_t(dj[0]), 0x80);
    TLstInfo extra;
    TLetterMap map{};
    MakeCaseMap(map, 204, LCMAP_UPPERCASE);
    extra.Map8 = QByteArray(reinterpret_cast<const char*>(map.data()), 256);
    const QString path = TempFile(QStringLiteral("vieja.lst"));
    WriteOldFile(path, lst::IdSingle, 204, 2, {{a, 0xC0, 30}, {dj, 0x80, 40}}, false, extra);

    TWordList l(path);
    ASSERT_TRUE(l.Status);
    EXPECT_EQ(Words(l, 2, QChar(0x0402)), QStringList{QStringLiteral("ЂА\t40")});
    EXPECT_EQ(Words(l, 2, QChar(0x0410)), QStringList{QStringLiteral("АБ\t30")});
    l.OpenForRead(true);
    EXPECT_EQ(RawRun(l, 2, QChar(0x0402)), QStringList{QStringLiteral("ЂА\t40")});
    l.CloseForRead(false);
    EXPECT_EQ(l.GetWordScore(QStringLiteral("ЂА")), 40);
    // Stored again, the block is in byte order and its table finds both runs.
    l.SaveHeaders();
    TWordList again(path);
    EXPECT_EQ(Words(again, 2), (QStringList{QStringLiteral("ЂА\t40"), QStringLiteral("АБ\t30")}));
    again.OpenForRead(true);
    EXPECT_EQ(RawRun(again, 2, QChar(0x0402)), QStringList{QStringLiteral("ЂА\t40")});
    again.CloseForRead(false);
}

TEST(WordListRoundTrip, OldUtf8RunSharingTheLeadByteIsRead)
{
    // An older writer let the run of É keep the lead byte it shares with À
    // (P = 2); reading that run alone must still give É.
    const QByteArray block = QByteArray("\x81\x0a\x03", 3) + QStringLiteral("ÀB").toUtf8()
        + QByteArray("\x82\x14\x03", 3) + QStringLiteral("ÉA").toUtf8().mid(1);
    const QString path = TempFile(QStringLiteral("prefijo.lst"));
    qlx::test::WriteUtf8Block(path, 2, block, {{u'À', 0}, {u'É', 6}}, 2);

    TWordList l(path);
    ASSERT_TRUE(l.Status);
    EXPECT_EQ(Words(l, 2), (QStringList{QStringLiteral("ÀB\t10"), QStringLiteral("ÉA\t20")}));
    EXPECT_EQ(Words(l, 2, QChar(u'É')), QStringList{QStringLiteral("ÉA\t20")});
    EXPECT_EQ(l.GetWordScore(QStringLiteral("ÉA")), 20);
}

TEST(WordListRoundTrip, OldRunOfAFourByteCharacterStartsFromItsSharedBytes)
{
    // U+1D3FF and U+1D400 begin with different high halves but share the
    // bytes F0 9D: an older writer let the second run keep them (P = 3). A
    // read of that run alone starts from those two bytes, never from an
    // encoding of the lone high half.
    const QString a = QStringLiteral("\U0001D3FFA"), b = QStringLiteral("\U0001D400B");
    const QByteArray ab = a.toUtf8(), bb = b.toUtf8();
    ASSERT_EQ(ab.left(2), bb.left(2));
    ASSERT_NE(ab[2], bb[2]);
    const QByteArray block
        = QByteArray("\x81\x0a", 2) + char(ab.size()) + ab + QByteArray("\x83\x14", 2) + char(bb.size()) + bb.mid(2);
    const int len = LetterLength(BuildWideEquivMap(eqCase, {puncBasic, {}}).data(), b);
    ASSERT_GT(len, 0);
    const QString path = TempFile(QStringLiteral("astral.lst"));
    qlx::test::WriteUtf8Block(path, len, block, {{a[0].unicode(), 0}, {b[0].unicode(), uint32_t(3 + ab.size())}}, 2);

    TWordList l(path);
    ASSERT_TRUE(l.Status);
    EXPECT_EQ(Words(l, len), (QStringList{a + "\t10", b + "\t20"}));
    EXPECT_EQ(Words(l, len, b[0]), QStringList{b + "\t20"});
    EXPECT_EQ(Words(l, len, a[0]), QStringList{a + "\t10"});
    EXPECT_EQ(l.GetWordScore(b), 20);
    l.ChangeWordScore(b, 70);
    EXPECT_EQ(l.GetWordScore(b), 70);
    EXPECT_EQ(Words(l, len), (QStringList{a + "\t10", b + "\t70"}));
}

TEST(WordListRoundTrip, RunPrefixesAreTheBytesEveryWordOfTheRunBeginsWith)
{
    EXPECT_EQ(Utf8RunPrefix(u'A'), QByteArray("A"));
    EXPECT_EQ(Utf8RunPrefix(u'é'), QStringLiteral("é").toUtf8());
    EXPECT_EQ(Utf8RunPrefix(u'€'), QStringLiteral("€").toUtf8());
    EXPECT_TRUE(Utf8RunPrefix(char16_t(0xDC00)).isEmpty()); // a lone low half begins no word
    // Each high half: the bytes shared by its first and last characters,
    // which differ in the third.
    for (char16_t h = 0xD800; h <= 0xDBFF; ++h) {
        const QChar pair1[] = {QChar(h), QChar(char16_t(0xDC00))}, pair2[] = {QChar(h), QChar(char16_t(0xDFFF))};
        const QByteArray first = QString(pair1, 2).toUtf8(), last = QString(pair2, 2).toUtf8();
        ASSERT_EQ(Utf8RunPrefix(h), first.left(2)) << int(h);
        ASSERT_EQ(last.left(2), first.left(2)) << int(h);
        ASSERT_NE(last[2], first[2]) << int(h);
    }
}

namespace {

QByteArray U32s(std::initializer_list<uint32_t> values)
{
    QByteArray b;
    for (uint32_t v : values) {
        for (int i = 0; i < 4; ++i)
            b.append(char((v >> (8 * i)) & 0xFF));
    }
    return b;
}

// An old letters-only file with one 3-letter block and its 29-entry index.
void WriteLettersOnly(const QString& path, const QByteArray& block, const std::array<uint32_t, 29>& index, int words)
{
    const uint32_t dataPos = 12 + uint32_t(block.size());
    QByteArray b = U32s({lst::IdUnformatted, 0, dataPos}) + block;
    QByteArray info(256, '\0');
    b += info + U32s({uint32_t(words)});
    QByteArray present(50, '\0');
    present[2] = 1;
    b += present;
    for (uint32_t v : index)
        b += U32s({v});
    qlx::test::WriteBytes(path, b);
}

} // namespace

TEST(WordListRoundTrip, OldLettersOnlyFormat)
{
    // ABC, ABD, BCD: every record is P, score and L - P + 1 letters.
    const QByteArray block = QByteArray("\x01\x0a"
                                        "ABC"
                                        "\x03\x14"
                                        "D"
                                        "\x01\x1e"
                                        "BCD",
                                        13);
    const uint32_t a = 12, b = 12 + 8, end = 12 + 13;
    std::array<uint32_t, 29> index{};
    index[0] = a;
    index[1] = a;
    index[2] = b;
    for (int i = 3; i <= 28; ++i)
        index[i] = end;
    const QString path = TempFile(QStringLiteral("letras.lst"));
    WriteLettersOnly(path, block, index, 3);
    {
        TWordList l(path);
        ASSERT_TRUE(l.Status);
        EXPECT_TRUE(l.Unformatted);
        EXPECT_FALSE(l.isFixedSorting);
        EXPECT_EQ(Words(l, 3), (QStringList{"ABC\t10", "ABD\t20", "BCD\t30"}));
        EXPECT_EQ(Words(l, 3, QChar(u'B')), QStringList{"BCD\t30"});
        EXPECT_TRUE(Words(l, 3, QChar(u'C')).isEmpty());
    }
    // A word before A: the table cannot be derived and is read from the runs.
    const QByteArray block2 = QByteArray("\x01\x05"
                                         "9AB",
                                         5)
        + block;
    std::array<uint32_t, 29> index2{};
    index2[0] = 12;
    index2[1] = 12 + 5;
    index2[2] = 12 + 5 + 8;
    for (int i = 3; i <= 28; ++i)
        index2[i] = 12 + 5 + 13;
    WriteLettersOnly(path, block2, index2, 4);
    TWordList l(path);
    ASSERT_TRUE(l.Status);
    EXPECT_EQ(Words(l, 3, QChar(u'9')), QStringList{"9AB\t5"});
    EXPECT_EQ(Words(l, 3, QChar(u'A')), (QStringList{"ABC\t10", "ABD\t20"}));
    EXPECT_EQ(l.GetWordScore(QStringLiteral("BCD")), 30);
    // Stored again, the list is in the current single-byte format.
    l.SaveHeaders();
    TWordList again(path);
    EXPECT_EQ(again.ReadID, lst::IdSingle);
    EXPECT_EQ(Words(again, 3), (QStringList{"9AB\t5", "ABC\t10", "ABD\t20", "BCD\t30"}));
    EXPECT_EQ(Words(again, 3, QChar(u'B')), QStringList{"BCD\t30"});
}
