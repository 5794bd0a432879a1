// The anagram search on a fixture list, action by action: the exact lines
// and their order, a brute-force comparison on random small lists, a
// cancel after which no line arrives, and words that used to take
// exponential time.

#include "tests/wordlists/ListHelpers.h"
#include "TestSupport.h"

#include "base/LetterMaps.h"
#include "platform/Synchronize.h"
#include "wordlists/AnagFinder.h"

#include <QCoreApplication>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

using namespace qlx;
using qlx::test::MakeList;

namespace {

struct AnagLines : IAnagramOutput {
    QStringList lines;
    QStringList errors;
    int busy = 0;
    int cuts = 0;
    void ListCut() override { ++cuts; }
    int LineCount() const override { return int(lines.size()); }
    void AppendLines(const QStringList& l) override { lines << l; }
    void InsertLine(int index, const QString& line) override { lines.insert(index, line); }
    void SetBusy(bool b) override { busy += b ? 1 : -1; }
    void ShowError(const QString& text) override { errors << text; }
};

// Runs the calls the worker queued so far.
void DrainQueued()
{
    while (CheckSynchronize(0)) { }
    QCoreApplication::processEvents();
}

AnagLines RunSearch(TWordList& list, const QString& word, TAnagAction action, int maxWords = 5, int minScore = 0)
{
    AnagLines out;
    TAnagFinder finder(&list, &out, maxWords, minScore, word, action);
    while (!finder.wait(5))
        CheckSynchronize(0);
    DrainQueued();
    return out;
}

struct AnagFixture : ::testing::Test {
    std::unique_ptr<TWordList> list;
    void SetUp() override
    {
        list = MakeList(test::TempDir() + "/anag.lst", kCharsetUTF8,
                        {{"AMOR", 50},
                         {"amor", 50},
                         {"ROMA", 50},
                         {"MORA", 40},
                         {"RAMO", 50},
                         {"MARO", 50},
                         {"OMAR", 50},
                         {"MAR", 50},
                         {"AM", 50},
                         {"OR", 50},
                         {"RO", 50},
                         {"O", 50},
                         {"MI", 2}});
    }
};

TEST_F(AnagFixture, AnagramsListOneWordAnagramsThenCombinations)
{
    struct Case {
        const char* word;
        int maxWords;
        int minScore;
        QStringList lines;
    };
    const Case cases[] = {
        // The word itself and its letter-map variant "amor" are left out;
        // the pairs follow, longer words first.
        {"amor", 2, 0, {"MARO", "MORA", "OMAR", "RAMO", "ROMA", "MAR O", "AM OR", "AM RO"}},
        {"amor", 1, 0, {"MARO", "MORA", "OMAR", "RAMO", "ROMA"}},
        // The lowest score keeps MORA out.
        {"AMOR", 1, 45, {"MARO", "OMAR", "RAMO", "ROMA"}},
        // A word paired with itself.
        {"OROR", 2, 0, {"OR OR", "OR RO", "RO RO"}},
        // Three words: one word combined twice in a triple.
        {"OROOR", 3, 0, {"OR OR O", "OR RO O", "RO RO O"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunSearch(*list, c.word, AnagAnagram, c.maxWords, c.minScore).lines, c.lines)
            << c.word << " " << c.maxWords;
}

TEST_F(AnagFixture, PartsGiveTheLettersLeftInLowerCase)
{
    EXPECT_EQ(RunSearch(*list, "AMOR", AnagParts).lines,
              (QStringList{"MAR  (o)", "AM  (or)", "OR  (am)", "RO  (am)", "O  (amr)"}));
}

TEST_F(AnagFixture, ContainedWordsComeInterleavedInOrderThenTheRest)
{
    const AnagLines out = RunSearch(*list, "MA", AnagContained);
    EXPECT_TRUE(out.errors.isEmpty());
    // MORA and OMAR interleave M-A with O-R, MARO and ROMA with R-O (the
    // first group); the words holding M then A come next; then the other
    // pairs; then every long word with its remaining letters, the ones
    // holding M then A first.
    const QStringList interleaved{"MORA (OR)", "OMAR (OR)", "MARO (RO)", "ROMA (RO)"};
    const QStringList inOrder{"MARO (OR)", "ROMA (OR)", "MORA (RO)", "OMAR (RO)"};
    ASSERT_GE(out.lines.size(), 8);
    EXPECT_EQ(QStringList(out.lines.mid(0, 4)), interleaved);
    EXPECT_EQ(QStringList(out.lines.mid(4, 4)), inOrder);
    const QStringList rest = out.lines.mid(8);
    // The list orders its words by their written form, upper case first.
    const QStringList others{"AMOR (OR)", "RAMO (OR)", "amor (OR)", "AMOR (RO)", "RAMO (RO)", "amor (RO)"};
    ASSERT_GE(rest.size(), others.size());
    EXPECT_EQ(QStringList(rest.mid(0, others.size())), others);
    const QStringList group = rest.mid(others.size());
    EXPECT_EQ(group,
              (QStringList{"MAR (R)", "MARO (OR)", "MORA (OR)", "OMAR (OR)", "ROMA (OR)", "AMOR (OR)", "RAMO (OR)",
                           "amor (OR)"}));
}

// Every multiset of up to three list words whose letters are exactly the
// word's, as sorted word lists joined by spaces.
QStringList BruteForce(const std::vector<TScoredWord>& words, const QString& word)
{
    const QString target = SortLetters(word);
    std::set<QString> forms;
    for (const TScoredWord& w : words)
        forms.insert(w.Form);
    const std::vector<QString> all(forms.begin(), forms.end());
    QStringList out;
    const size_t n = all.size();
    for (size_t a = 0; a < n; ++a) {
        if (SortLetters(all[a]) == target && all[a] != word)
            out << all[a];
        for (size_t b = a; b < n; ++b) {
            if (all[a].size() + all[b].size() == word.size() && SortLetters(all[a] + all[b]) == target)
                out << QStringList{all[a], all[b]}.join(u' ');
            for (size_t c = b; c < n; ++c)
                if (all[a].size() + all[b].size() + all[c].size() == word.size()
                    && SortLetters(all[a] + all[b] + all[c]) == target)
                    out << QStringList{all[a], all[b], all[c]}.join(u' ');
        }
    }
    out.sort();
    return out;
}

QStringList Normalised(const QStringList& lines)
{
    QStringList out;
    for (const QString& l : lines) {
        QStringList parts = l.split(u' ');
        parts.sort();
        out << parts.join(u' ');
    }
    out.sort();
    return out;
}

TEST(AnagFinder, AgreesWithABruteForceSearchOnRandomLists)
{
    QRandomGenerator rng(62);
    for (int round = 0; round < 40; ++round) {
        std::vector<TScoredWord> words;
        std::set<QString> seen;
        const int count = 4 + int(rng.bounded(14));
        while (int(words.size()) < count) {
            QString w;
            const int len = 1 + int(rng.bounded(4));
            for (int i = 0; i < len; ++i)
                w += QChar(u'A' + char16_t(rng.bounded(3)));
            if (seen.insert(w).second)
                words.push_back({w, 50});
        }
        auto list = MakeList(test::TempDir() + "/rand.lst", kCharsetUTF8, words);
        QString word;
        const int len = 2 + int(rng.bounded(6));
        for (int i = 0; i < len; ++i)
            word += QChar(u'A' + char16_t(rng.bounded(3)));
        const QStringList found = RunSearch(*list, word, AnagAnagram, 3).lines;
        ASSERT_EQ(Normalised(found), BruteForce(words, word)) << "round " << round << " word " << word.toStdString();
    }
}

TEST(AnagFinder, ACancelledSearchSendsNoLineAfterwards)
{
    auto list = MakeList(test::TempDir() + "/big.lst", kCharsetUTF8, test::RandomWords(3000, 5, 6, 7));
    AnagLines out;
    auto finder
        = std::make_unique<TAnagFinder>(list.get(), &out, 10, 0, QStringLiteral("ABCDABCDABCDABCDABCD"), AnagAnagram);
    while (out.lines.isEmpty() && !finder->isFinished())
        CheckSynchronize(5);
    finder->Cancel();
    EXPECT_TRUE(finder->isFinished());
    const qsizetype seenLines = out.lines.size();
    for (int i = 0; i < 20; ++i) {
        CheckSynchronize(1);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(out.lines.size(), seenLines);
    finder.reset();
    DrainQueued();
    EXPECT_EQ(out.lines.size(), seenLines);
}

TEST(AnagFinder, RepeatedLettersEndAtOnce)
{
    auto list = MakeList(test::TempDir() + "/a.lst", kCharsetUTF8,
                         {{"A", 50}, {"AA", 50}, {"AAA", 50}, {QString(41, u'A'), 50}, {QString(45, u'A'), 50}});
    const QString forty(40, u'A');
    for (TAnagAction action : {AnagAnagram, AnagParts, AnagContained}) {
        const AnagLines out = RunSearch(*list, forty, action, 1000000);
        EXPECT_TRUE(out.errors.isEmpty());
        EXPECT_EQ(out.busy, 0);
        if (action == AnagContained) {
            EXPECT_EQ(
                out.lines,
                (QStringList{QString(41, u'A') + " (A)", QString(41, u'A') + " (A)", QString(45, u'A') + " (AAAAA)"}));
        }
        if (action == AnagParts) {
            EXPECT_EQ(out.lines.size(), 3);
        }
    }
    // The interleaving test is memoised: long runs of one letter decide at once.
    const QString as(30, u'A');
    EXPECT_FALSE(IsInterleaving(as, as + as + "B", as + "C"));
    EXPECT_TRUE(IsInterleaving(as + "B", as + "B" + as, as));
    struct Case {
        const char *a, *c, *b;
        bool result;
    };
    for (const Case& k : {Case{"MA", "MORA", "OR", true}, Case{"MA", "MORA", "RO", false}, Case{"", "", "", true},
                          Case{"AB", "ABC", "C", true}, Case{"AB", "ACB", "C", true}, Case{"AB", "BAC", "C", false}})
        EXPECT_EQ(IsInterleaving(k.a, k.c, k.b), k.result) << k.c;
    EXPECT_TRUE(LettersInOrder("MA", "ROMA"));
    EXPECT_FALSE(LettersInOrder("MA", "AMOR"));
}

TEST(AnagFinder, ADamagedListIsReportedNotSilent)
{
    auto list = MakeList(test::TempDir() + "/damaged.lst", kCharsetUTF8, {{"ROMA", 50}, {"AMOR", 50}});
    // The file is cut short after it was read: reading a block fails.
    QFile f(list->FileName);
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.resize(20));
    f.close();
    const AnagLines out = RunSearch(*list, "MORA", AnagAnagram);
    EXPECT_TRUE(out.lines.isEmpty());
    EXPECT_EQ(out.errors.size(), 1);
}

} // namespace

TEST(AnagFinder, AResultPastTheLimitEndsAtTheLimitAndSaysSo)
{
    // Words of up to five letters over six: a long word has far more
    // combinations of three and more words than the output keeps.
    auto list = MakeList(test::TempDir() + "/many.lst", kCharsetUTF8, test::RandomWords(3000, 5, 6, 11));
    for (TAnagAction action : {AnagAnagram, AnagContained}) {
        const AnagLines out = RunSearch(*list, QStringLiteral("ABCDEFABCDEF"), action, 4);
        if (action == AnagAnagram) {
            EXPECT_EQ(out.lines.size(), kMaxAnagLines);
            EXPECT_EQ(out.cuts, 1);
        } else {
            // The words that contain these letters are few: nothing is cut.
            EXPECT_LT(out.lines.size(), kMaxAnagLines);
            EXPECT_EQ(out.cuts, 0);
        }
    }
    EXPECT_EQ(RunSearch(*list, QStringLiteral("ABC"), AnagAnagram, 3).cuts, 0);
}
