// Reading words and scores: filters by score, exact and equivalent look-ups,
// score changes in place, tallies.

#include "ListHelpers.h"
#include "TestSupport.h"
#include "base/Random.h"

#include <QDir>
#include <QSet>

#include <algorithm>

#include <gtest/gtest.h>

using namespace qlx;
using qlx::test::MakeList;
using qlx::test::Words;

namespace {

using qlx::test::TempFile;

std::unique_ptr<TWordList> Sample(int charset = kCharsetUTF8)
{
    return MakeList(TempFile(QStringLiteral("muestra.lst")), charset,
                    {
                        {QStringLiteral("Roma"), 40},
                        {QStringLiteral("ROMA"), 70},
                        {QStringLiteral("rama"), 0},
                        {QStringLiteral("remo"), 20},
                        {QStringLiteral("sol"), 100},
                        {QStringLiteral("Niño"), 55},
                    },
                    eqCase);
}

QStringList Collect(TWordList& l, int len, TScoreType type, int minScore, const TScoreSet& scores = {})
{
    QStringList out;
    l.OpenForRead(true);
    l.GetAllWords([&](const QString& w) { out << w; }, len, QChar(), type, minScore, scores);
    l.CloseForRead(false);
    return out;
}

} // namespace

TEST(WordListRead, ScoreTypesAndAZeroScore)
{
    auto l = Sample();
    const QStringList atEnd = Collect(*l, 4, AtEnd, 0);
    // A score of 0 stays 0 in the scored form.
    EXPECT_TRUE(atEnd.contains(QStringLiteral("rama") + QChar(0)));
    EXPECT_TRUE(atEnd.contains(QStringLiteral("ROMA") + QChar(70)));
    EXPECT_EQ(Collect(*l, 3, EndSemiColon, 0), QStringList{"sol;100"});
    EXPECT_EQ(Collect(*l, 3, NoScore, 0), QStringList{"sol"});
}

TEST(WordListRead, ScoreFilters)
{
    auto l = Sample();
    EXPECT_EQ(Collect(*l, 4, NoScore, 40), (QStringList{"Niño", "ROMA", "Roma"}));
    TScoreSet set;
    set.set(0).set(20);
    EXPECT_EQ(Collect(*l, 4, NoScore, 0, set), (QStringList{"rama", "remo"}));
    EXPECT_EQ(l->GetStrings({}, 1, 50, 50), (QStringList{"sol", "Niño", "ROMA"}));
    EXPECT_EQ(l->GetStrings({}, 4, 4, 0).size(), 5);
}

TEST(WordListRead, LengthAndFirstCharacter)
{
    auto l = Sample();
    EXPECT_FALSE(l->HasLen(51));
    EXPECT_FALSE(l->HasLen(2));
    EXPECT_TRUE(l->HasLen(4));
    l->OpenForRead(true);
    EXPECT_TRUE(l->GetForLen(2).isEmpty());
    EXPECT_TRUE(l->GetForWordStart(4, QChar(u'x')).isEmpty());
    l->CloseForRead(false);
    EXPECT_EQ(Words(*l, 4, QChar(u'r')), (QStringList{"rama\t0", "remo\t20"}));
    EXPECT_TRUE(l->HasStartLet(QChar(u'N')));
    EXPECT_FALSE(l->HasStartLet(QChar(u'n')));
}

TEST(WordListRead, ScoresOfWords)
{
    for (int charset : {kCharsetUTF8, 0}) {
        auto l = Sample(charset);
        EXPECT_EQ(l->GetWordScore(QStringLiteral("Roma")), 40);
        EXPECT_EQ(l->GetWordScore(QStringLiteral("rama")), 0);
        EXPECT_EQ(l->GetWordScore(QStringLiteral("roma")), -1);
        QString form;
        EXPECT_EQ(l->GetWordScore(QStringLiteral("roma"), true, form), 70);
        EXPECT_EQ(form, QStringLiteral("ROMA"));
        EXPECT_EQ(l->GetWordScore(QStringLiteral("Roma"), true, form), 40); // the exact form wins
        EXPECT_EQ(l->GetWordScore(QStringLiteral("жук")), -1);
        // A first character the code page cannot hold has no words.
        EXPECT_TRUE(Words(*l, 4, QChar(0x0436)).isEmpty());
        EXPECT_EQ(l->GetWordScore(QString()), -1);
    }
}

TEST(WordListRead, ScoreChangedInPlace)
{
    for (int charset : {kCharsetUTF8, 0}) {
        auto l = Sample(charset);
        const qint64 size = QFileInfo(l->FileName).size();
        l->ChangeWordScore(QStringLiteral("remo"), 85);
        l->ChangeWordScore(QStringLiteral("Niño"), 0);
        l->ChangeWordScore(QStringLiteral("sol"), 300);
        EXPECT_FALSE(l->ChangeWordScore(QStringLiteral("nada"), 10)); // absent: nothing happens
        EXPECT_TRUE(l->HasChangedScore);
        EXPECT_EQ(QFileInfo(l->FileName).size(), size);
        TWordList again(l->FileName);
        EXPECT_EQ(again.GetWordScore(QStringLiteral("remo")), 85);
        EXPECT_EQ(again.GetWordScore(QStringLiteral("Niño")), 0);
        EXPECT_EQ(again.GetWordScore(QStringLiteral("sol")), 100);
        EXPECT_EQ(again.NumWords, 6u);
    }
}

TEST(WordListRead, TallyAndAllListOrder)
{
    auto l = MakeList(TempFile(QStringLiteral("orden.lst")), kCharsetUTF8,
                      {{QStringLiteral("a"), 10},
                       {QStringLiteral("abcdef"), 10},
                       {QStringLiteral("abcdefg"), 30},
                       {QStringLiteral("abcde"), 30}});
    std::array<int, 101> tally{};
    std::array<int, 51> counts{};
    l->GetScoreTally(tally, counts);
    EXPECT_EQ(tally[10], 2);
    EXPECT_EQ(tally[30], 2);
    EXPECT_EQ(counts[1], 1);
    EXPECT_EQ(counts[7], 1);
    // Lengths 1 to 5, then 50 down to 6.
    QStringList order;
    l->OpenForRead(true);
    for (int len : {1, 5, 7, 6})
        l->GetAllWords([&](const QString& w) { order << w; }, len, QChar(), NoScore, 0);
    l->CloseForRead(false);
    EXPECT_EQ(order, (QStringList{"a", "abcde", "abcdefg", "abcdef"}));
}

TEST(WordListRead, EnumerationStopsQuietly)
{
    auto l = Sample();
    int seen = 0;
    l->OpenForRead(true);
    EXPECT_NO_THROW(l->GetAllWords(
        [&](const QString&) {
            if (++seen == 2)
                throw EStopAdding();
        },
        4, QChar(), NoScore, 0));
    l->CloseForRead(false);
    EXPECT_EQ(seen, 2);
}

TEST(WordListRead, DescriptionAndSettingsSurviveSaveHeaders)
{
    auto l = Sample(0);
    l->ListInfo = QStringLiteral("Otra descripción");
    l->SaveInfo();
    TWordList again(l->FileName);
    EXPECT_EQ(again.ListInfo, QStringLiteral("Otra descripción"));
    EXPECT_EQ(again.GetWordScore(QStringLiteral("ROMA")), 70);
    EXPECT_EQ(again.ReadID, lst::IdSingle);
}

TEST(WordListRead, ReadOnlyFileAsksBeforeAChange)
{
    auto l = Sample();
    QFile::setPermissions(l->FileName, QFileDevice::ReadOwner);
    qlx::test::MsgBoxes().Queue(IDCANCEL);
    EXPECT_THROW(l->QueryModify(), EAbort);
    EXPECT_FALSE(QFile::permissions(l->FileName) & QFileDevice::WriteOwner);
    qlx::test::MsgBoxes().Queue(IDOK);
    l->QueryModify();
    EXPECT_TRUE(QFile::permissions(l->FileName) & QFileDevice::WriteOwner);
}

// Records keep only the bytes that differ from the word before, and those may
// start inside a character ("caña" and "caño" share half of "ñ"): every word
// reads back whole, in UTF-8 and single-byte lists, also for a caller that
// keeps each string.
TEST(WordListRead, WordsSharingPartOfACharacterReadWhole)
{
    const QStringList words{QStringLiteral("caña"), QStringLiteral("caño"), QStringLiteral("cañón"),
                            QStringLiteral("caé"),  QStringLiteral("caá"),  QStringLiteral("cab"),
                            QStringLiteral("zzzz"), QStringLiteral("über"), QStringLiteral("ü")};
    struct Case {
        int charset;
        QStringList extra;
    };
    const Case cases[] = {
        {kCharsetUTF8, {QStringLiteral("a\U0001F600b"), QStringLiteral("a\U0001F601b"), QStringLiteral("a€c")}},
        {0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.charset);
        std::vector<TScoredWord> scored;
        QStringList all = words + c.extra;
        for (const QString& w : all)
            scored.push_back({w, 50});
        auto l = MakeList(TempFile(QStringLiteral("partial.lst")), c.charset, scored, eqNone);
        QStringList got = l->GetStrings({}, 1, 50, 0);
        got.sort();
        all.sort();
        EXPECT_EQ(got, all);
    }
}

// The reader decodes only what changed from the word before, ASCII many bytes
// at a time: its words must equal a plain decode of every record, for words
// that mix ASCII with two-, three- and four-byte characters, change inside a
// character, and cross the 16-byte steps (1 to 50 letters).
TEST(WordListRead, ChangedBytesDecodeAsAPlainDecode)
{
    const QStringList pieces{QStringLiteral("a"),         QStringLiteral("b"), QStringLiteral("z"),
                             QStringLiteral("é"),         QStringLiteral("è"), QStringLiteral("ñ"),
                             QStringLiteral("€"),         QStringLiteral("₭"), QStringLiteral("\U0001F600"),
                             QStringLiteral("\U0001F601")};
    TRandom r(2024);
    std::vector<TScoredWord> scored;
    for (int len = 1; len <= 50; ++len) {
        // Stems shared by several words so that records keep long prefixes;
        // mostly ASCII, as lists are.
        for (int stem = 0; stem < 6; ++stem) {
            QString base;
            while (base.size() < len) {
                const QString p = r.Below(4) == 0 ? pieces[int(r.Below(uint32_t(pieces.size())))]
                                                  : QString(QChar(u'a' + int(r.Below(26))));
                if (base.size() + p.size() <= len)
                    base += p;
            }
            for (int v = 0; v < 8; ++v) {
                QString w = base;
                const int at = int(r.Below(uint32_t(w.size())));
                if (w[at].isHighSurrogate() || w[at].isLowSurrogate())
                    continue;
                w[at] = pieces[int(r.Below(8))][0];
                scored.push_back({w, int(r.Below(101))});
            }
        }
    }
    auto l = MakeList(TempFile(QStringLiteral("mezcla.lst")), kCharsetUTF8, scored, eqNone);
    l->OpenForRead(true);
    for (int len = 1; len <= 50; ++len) {
        SCOPED_TRACE(len);
        QStringList plain;
        QSet<QChar> firsts;
        const QByteArray data = l->GetForLen(len);
        ASSERT_TRUE(DecodeRecords(reinterpret_cast<const uint8_t*>(data.constData()), uint32_t(data.size()),
                                  l->LenRange(len).Pos1, len, {}, [&](const uint8_t* f, int n, uint8_t, uint32_t) {
                                      plain << l->Decode(f, n);
                                      if (!plain.back()[0].isSurrogate())
                                          firsts.insert(plain.back()[0]);
                                      return true;
                                  }));
        // A caller that keeps each word and one that only looks at it.
        QStringList kept, looked;
        l->GetAllWords([&](const QString& w) { kept << w; }, len, QChar(), NoScore, 0);
        l->GetAllWords([&](const QString& w) { looked << QString(w.constData(), w.size()); }, len, QChar(), NoScore, 0);
        EXPECT_EQ(kept, plain);
        EXPECT_EQ(looked, plain);
        // Run by run, each starting from its first character.
        QStringList byRun;
        plain.removeIf([](const QString& w) { return w[0].isSurrogate(); });
        QList<QChar> sorted(firsts.begin(), firsts.end());
        std::sort(sorted.begin(), sorted.end());
        for (QChar c : sorted)
            l->GetAllWords([&](const QString& w) { byRun << QString(w.constData(), w.size()); }, len, c, NoScore, 0);
        std::sort(byRun.begin(), byRun.end());
        std::sort(plain.begin(), plain.end());
        EXPECT_EQ(byRun, plain);
    }
    l->CloseForRead(false);
}

// Records in the order given (not the writer's), bytes as given, also bytes
// that are not UTF-8: each path of the decoder (ASCII to the end, a change
// after or inside a two-, three- or four-byte character, ASCII beyond 16
// bytes, a word that ends in the lead byte of a character while the next
// record's bytes follow it, a malformed word and the word after it) must
// give what a plain decode of the whole record gives.
TEST(WordListRead, EveryDecodingPathGivesAPlainDecode)
{
    const std::vector<std::vector<QByteArray>> sequences = {
        {"abc", "ab\xc3\xb1",
         "ab\xc3\xb1"
         "d",
         "ab\xc3\xb1"
         "e",
         "xyz"},
        {"\xc3\xb1"
         "aaa",
         "\xc3\xb1"
         "aab",
         "\xc3\xb1"
         "b",
         "o"},
        {"aaaaaaaaaaaaaaaaaaaa\xc3\xb1",
         "aaaaaaaaaaaaaaaaaaaa\xc3\xb1"
         "b",
         "aaaaaaaaaaaaaaaaaaaa\xc3\xb3", "aaaaaaaaaaaaaaaaaaab", "aaaaaaaaaaaaaaaaaaabcdefghijklmnopq\xc3\xa9"},
        {"a\xc3\xb1\xe2\x82\xac"
         "x",
         "a\xc3\xb1\xe2\x82\xac"
         "y",
         "a\xc3\xb1\xf0\x9f\x98\x80",
         "a\xc3\xb1\xf0\x9f\x98\x80"
         "z",
         "a\xc3\xb1\xf0\x9f\x98\x81", "a\xc3\xb1\xf0\x9f\x98\x81"},
        {"ab\xc3", "ab\xc3\xb1", "ab\xc3\x84",
         "ab\xc3\x84"
         "cdefghijklmnopq",
         "ab\xc3\x84"
         "cdefghijklmnopr"},
        {"a\xff"
         "b",
         "a\xff"
         "c",
         "ab", "a\xed\xa0\x80",
         "a\xed\xa0\x80"
         "b",
         "ac"},
        // Two-byte characters filling 16 bytes and more, one whose lead byte
        // ends a 16-byte step, and letters beyond Latin-1.
        {"\xc3\xb1\xc3\xb1\xc3\xb1\xc3\xb1\xc3\xb1\xc3\xb1\xc3\xb1\xc3\xb1\xc3\xb1"
         "a",
         "\xc3\xb1\xc3\xb1\xc3\xb1\xc3\xb1\xc3\xb1\xc3\xb1\xc3\xb1\xc3\xb1\xc3\xa9"
         "b",
         "\xc3\xb1"
         "aaaaaaaaaaaaa\xc3\xa9"
         "b",
         "\xc3\xb1"
         "aaaaaaaaaaaaa\xc3\xa9\xc3\xb1",
         "\xd0\xb4\xd0\xbe\xd0\xbc", "\xd0\xb4\xd1\x8b\xd0\xbc",
         "\xce\xb1\xce\xb2\xc4\x8d"
         "a\xc5\x82"},
        // A change after a lead byte that the new bytes do not complete, a
        // continuation byte with no lead, the overlong C0 and C1.
        {"ab\xc3\xb1",
         "ab\xc3"
         "x",
         "ab\xc3\xb1"
         "c",
         "ab\x80"
         "cd",
         "ab\xc0\x80", "ab\xc1\xbf", "abc"},
    };
    int seq = 0;
    for (const auto& words : sequences) {
        SCOPED_TRACE(seq);
        std::vector<TLstWord> records;
        QStringList plain;
        for (const QByteArray& bytes : words) {
            plain << QString::fromUtf8(bytes);
            records.push_back({bytes, char16_t('a'), 50});
        }
        std::vector<TLetStartDetail> runs;
        const QByteArray block = EncodeBlock(records, 3, 0, true, nullptr, &runs);
        const QString path = TempFile(QStringLiteral("caminos%1.lst").arg(seq++));
        qlx::test::WriteUtf8Block(path, 3, block, runs, uint32_t(records.size()));
        TWordList l(path);
        ASSERT_TRUE(l.Status);
        // Callers that keep every word, none, or every other one.
        QStringList kept, looked, someKept;
        l.OpenForRead(true);
        l.GetAllWords([&](const QString& w) { kept << w; }, 3, QChar(), NoScore, 0);
        l.GetAllWords([&](const QString& w) { looked << QString(w.constData(), w.size()); }, 3, QChar(), NoScore, 0);
        l.GetAllWords(
            [&](const QString& w) {
                if (someKept.size() % 2 == 0)
                    someKept << w;
                else
                    someKept << QString(w.constData(), w.size());
            },
            3, QChar(), NoScore, 0);
        l.CloseForRead(false);
        EXPECT_EQ(kept, plain);
        EXPECT_EQ(looked, plain);
        EXPECT_EQ(someKept, plain);
        EXPECT_EQ(l.GetStrings({}, 1, 50, 0), plain);
    }
}

// Runs long enough to have many restart points: every word, exact and in
// capitals, against a search through all of them; forms absent before,
// between and after the stored ones; the same after the list is rewritten.
TEST(WordListRead, LongRunsLookUpLikeAFullSearch)
{
    TRandom r(7);
    const QString letters = QStringLiteral("abcdeñóz-");
    std::vector<TScoredWord> words;
    QSet<QString> seen;
    while (words.size() < 700) {
        QString w = QStringLiteral("c");
        for (int i = 0; i < 4; ++i)
            w += letters[int(r.Below(uint32_t(letters.size())))];
        if (w.endsWith(u'-') || w.count(u'-') > 1 || seen.contains(w))
            continue;
        seen.insert(w);
        words.push_back({w, int(r.Below(101))});
    }
    auto l = MakeList(TempFile(QStringLiteral("largo.lst")), kCharsetUTF8, words, eqAccents);
    const auto check = [&](int bump) {
        for (const TScoredWord& w : words) {
            ASSERT_EQ(l->GetWordScore(w.Form), std::min(w.Score + bump, 100)) << w.Form.toStdString();
            // The best score among the forms of the same letters.
            const QString key = l->UnPunctEquiv(w.Form);
            int best = -1;
            for (const TScoredWord& o : words)
                if (l->UnPunctEquiv(o.Form) == key)
                    best = std::max(best, std::min(o.Score + bump, 100));
            QString form;
            const QString caps = w.Form.toUpper(); // never stored: the list has no capitals
            ASSERT_EQ(l->GetWordScore(caps, true, form), best) << caps.toStdString();
            EXPECT_EQ(l->UnPunctEquiv(form), key);
        }
        for (const char* absent : {"caaaa", "c-aaa", "cbbbq", "czzzz", "czzzzz", "cñzzó", "cá", "b"}) {
            const QString a = QString::fromUtf8(absent);
            if (seen.contains(a))
                continue;
            QString form;
            EXPECT_EQ(l->GetWordScore(a), -1) << absent;
            EXPECT_EQ(l->GetWordScore(QStringLiteral("CQ") + a.mid(2), true, form), -1) << absent;
        }
    };
    check(0);
    l->ChangeScores(true, 5, -1, 1, 1.0);
    check(5);
}
