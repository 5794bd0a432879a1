#include "TestSupport.h"

#include "fill/AutoFill.h"
#include "tests/fill/HeadlessHost.h"
#include "tests/wordlists/ListHelpers.h"
#include "platform/CrashReport.h"
#include "platform/Synchronize.h"
#include "wordlists/WideStrListLen.h"
#include "wordlists/WordListList.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <set>
#include <thread>
#include <vector>

using namespace qlx;
using namespace qlx::test;

namespace {

using qlx::test::Words3;

// Counts every fill the engine offers when the user keeps asking for the next.
int EngineCount(const QStringList& rows, const QStringList& words, bool backJump, int64_t* nodes = nullptr,
                int helperStartMs = TAutoFillOptions{}.HelperStartMs, bool logScoring = false)
{
    HeadlessHost host;
    host.Answer = 0; // "show the last one?" - no
    TAutoFillOptions o;
    o.BackJump = backJump;
    o.HelperStartMs = helperStartMs;
    o.LogScoring = logScoring;
    TAutoFill f(&host, TFillGridDef::FromRows(rows), LinesFillWords(words), o);
    f.Start();
    int fills = 0;
    while (PumpUntil(f, [&] { return host.Querying || host.Finished; }) && !host.Finished) {
        ++fills;
        host.Querying = false;
        f.FillStateChange(fcNext, false);
    }
    f.WaitFor();
    if (nodes)
        *nodes = f.Nodes;
    return fills;
}

} // namespace

TEST(AutoFill, FirstFillIsRepeatableGolden)
{
    const QStringList rows = {"...", ".#.", "..."};
    HeadlessHost host;
    TAutoFill f(&host, TFillGridDef::FromRows(rows), LinesFillWords(Words3()), {});
    f.Start();
    ASSERT_TRUE(PumpUntil(f, [&] { return host.Querying; }));
    const TFillGridDef g = TFillGridDef::FromRows(rows);
    const QString fill = host.Row(g, 0) + "/" + host.Row(g, 1) + "/" + host.Row(g, 2);
    EXPECT_EQ(host.Status, QStringLiteral("Rellenado no: 1.  Puntaje medio: 50.00"));
    f.FillStateChange(fcAccept, false);
    f.WaitFor();
    ASSERT_TRUE(host.Finished);
    EXPECT_TRUE(host.Outcome.Accepted);
    EXPECT_EQ(host.Outcome.Words.size(), 4u);
    // The same fill and node count on every run.
    EXPECT_EQ(fill, QStringLiteral("NOR/A#A/TEN"));
    EXPECT_EQ(f.Nodes.load(), 4);
}

// A fill marks where it is for an error report (created, searching, fill
// on show, ending, freed) and the report names the fill's seed, so that the
// failing search can be repeated.
TEST(AutoFill, ProgressCodesAndTheSeedReachTheErrorReport)
{
    const QStringList rows = {"...", ".#.", "..."};
    struct THost : HeadlessHost {
        int atFinish = 0;
        void FinishFilling(const TFillOutcome& o) override
        {
            atFinish = ProgressCode();
            HeadlessHost::FinishFilling(o);
        }
    } host;
    for (bool randomise : {false, true}) {
        SCOPED_TRACE(randomise);
        TAutoFillOptions o;
        o.Randomise = randomise;
        auto f = std::make_unique<TAutoFill>(&host, TFillGridDef::FromRows(rows), LinesFillWords(Words3()), o);
        EXPECT_EQ(ProgressCode(), 100);
        f->Start();
        ASSERT_TRUE(PumpUntil(*f, [&] { return host.Querying; }));
        EXPECT_EQ(ProgressCode(), 120) << "a fill on show is in its search";
        ASSERT_TRUE(LastFillSeed().has_value());
        EXPECT_EQ(*LastFillSeed(), f->Seed);
        const QByteArray info = MakeCrashReport(QStringLiteral("prueba"), false).DebugInfo();
        EXPECT_TRUE(info.contains("FillSeed = " + QByteArray::number(f->Seed))) << info.toStdString();
        f->FillStateChange(fcAccept, false);
        f->WaitFor();
        EXPECT_EQ(host.atFinish, 300);
        EXPECT_EQ(ProgressCode(), 301);
        f.reset();
        EXPECT_EQ(ProgressCode(), 101);
    }
}

TEST(AutoFill, FirstFillOfALargerGridIsRepeatableGolden)
{
    // 400 scored words over six letters for an open 5×5: few enough that the
    // search goes back (37 nodes for 10 slots), so the slot order, the
    // candidate order and back-jumping all shape the first fill.
    const QStringList rows = {".....", ".....", ".....", ".....", "....."};
    const QStringList words = GeneratedWords5(11, 400, true);
    HeadlessHost host;
    TAutoFillOptions o;
    o.CPUOption = 1; // one search thread, however slow the machine
    TAutoFill f(&host, TFillGridDef::FromRows(rows), LinesFillWords(words), o);
    f.Start();
    ASSERT_TRUE(PumpUntil(f, [&] { return host.Querying; }));
    const TFillGridDef g = TFillGridDef::FromRows(rows);
    QStringList fill;
    for (int y = 0; y < 5; ++y)
        fill << host.Row(g, y);
    f.FillStateChange(fcAccept, false);
    f.WaitFor();
    ASSERT_TRUE(host.Outcome.Accepted);
    EXPECT_EQ(fill.join(u'/'), QStringLiteral("FBBBD/ABFDD/CDFFE/BABCC/ABDAB"));
    EXPECT_EQ(f.Nodes.load(), 37);
}

TEST(AutoFill, EveryFillOnceAgainstBruteForce)
{
    const std::vector<QStringList> grids = {
        {"...", ".#.", "..."},
        {"...", "...", "..."},
        {"C..", "...", "..#"},
        {"...#", ".#..", "...."},
    };
    QStringList words = Words3() + QStringList{"CART", "TEAR", "RATE", "NEAR", "EARN", "TONE", "NOTE", "CORE", "ACNE"};
    for (const QStringList& rows : grids) {
        SCOPED_TRACE(rows.join(u'/').toStdString());
        const int want = BruteCount(TFillGridDef::FromRows(rows), words);
        EXPECT_EQ(EngineCount(rows, words, true), want);
        EXPECT_EQ(EngineCount(rows, words, false), want);
        // Slots chosen by the logarithm of their candidates (a slot with a
        // single candidate has difficulty 0) still give every fill once.
        EXPECT_EQ(EngineCount(rows, words, true, nullptr, TAutoFillOptions{}.HelperStartMs, true), want);
    }
}

// With every worker searching from the first step, a worker that finds a
// fill while another's is shown waits and shows it next: the user's "next"
// for the shown fill must not make it drop its own. The race is narrow, so
// the grid is filled many times.
TEST(AutoFill, EveryFillOnceWhenTheWorkersStartAtOnce)
{
    const QStringList rows = {"...", "...", "..."};
    QStringList words = Words3() + QStringList{"CART", "TEAR", "RATE", "NEAR", "EARN", "TONE", "NOTE", "CORE", "ACNE"};
    const int want = BruteCount(TFillGridDef::FromRows(rows), words);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(EngineCount(rows, words, round % 2 == 0, nullptr, 0), want);
    }
}

TEST(AutoFill, UnfillableGridEndsWithTheRefill)
{
    HeadlessHost host;
    TAutoFill f(&host, TFillGridDef::FromRows({"QQQ", "...", "..."}), LinesFillWords(Words3()), {});
    f.Start();
    f.WaitFor();
    EXPECT_TRUE(host.Finished);
    EXPECT_FALSE(host.Outcome.Accepted);
    EXPECT_TRUE(host.Refill);
    EXPECT_EQ(f.NothingToDo, TFail::FNoFit);
}

TEST(AutoFill, RepeatedWordsAreRefusedBeforeTheSearch)
{
    HeadlessHost host;
    TAutoFill f(&host, TFillGridDef::FromRows({"...", ".#.", "..."}), LinesFillWords({"AAA", "BBB"}), {});
    f.Start();
    f.WaitFor();
    EXPECT_EQ(f.NothingToDo, TFail::FNoFitWithoutRepeats);
    ASSERT_FALSE(host.Messages.empty());
    EXPECT_TRUE(host.Messages.back().startsWith(QStringLiteral("No hay suficientes palabras")));
}

// Slots of one length that must all take different words: the groups among
// which no choice of different words exists, and the slot to name, whatever
// the group's size.
TEST(AutoFill, RepeatConflictsAreFoundInGroupsOfAnySize)
{
    const auto same = [](size_t n, std::vector<uint32_t> words) {
        return std::vector<std::vector<uint32_t>>(n, words);
    };
    const auto range = [](uint32_t from, uint32_t to) {
        std::vector<uint32_t> w;
        for (uint32_t i = from; i < to; ++i)
            w.push_back(i);
        return w;
    };
    const auto all = [](size_t n) {
        std::vector<size_t> g(n);
        std::iota(g.begin(), g.end(), size_t(0));
        return g;
    };
    struct Case {
        const char* what;
        std::vector<std::vector<uint32_t>> cands;
        std::vector<size_t> group; // empty: every slot gets a word of its own
        int named;
    };
    const std::vector<Case> cases = {
        {"two slots, one word", {{7}, {7}}, {0, 1}, 0},
        {"40 slots, 40 words", same(40, range(0, 40)), {}, -1},
        // Any slot could be the one left out: the first is named.
        {"40 slots, 39 words", same(40, range(0, 39)), all(40), 0},
        // No slot alone is to blame.
        {"40 slots, 38 words", same(40, range(0, 38)), all(40), -1},
        // Slot 0 can always take word 9: only slots 1 and 2 are in conflict.
        {"a slot with a word of its own", {{7, 9}, {7}, {7}}, {1, 2}, 1},
        // Slot 0 takes 1 only when slot 1 takes 2, which slot 2 needs.
        {"a chain of slots", {{1}, {1, 2}, {2}}, {0, 1, 2}, 0},
        {"the second group fails", {{1, 2}, {1, 2}, {5}, {5}}, {2, 3}, 2},
        // Two words short, but slots 2 and 3 both need word 1.
        {"a single word twice", {{1, 2}, {2, 1}, {1}, {1}}, {0, 1, 2, 3}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TRepeatConflict r = FindRepeatConflict(c.cands);
        EXPECT_EQ(r.Group, c.group);
        if (!c.group.empty()) {
            EXPECT_EQ(r.Named, c.named);
        }
    }
}

namespace {

// A staircase of `n` three-letter slots, each crossing the next at its
// last square, with the middle squares given in `middles` (slot index to
// letter).
QStringList Staircase(int n, const std::map<int, QChar>& middles)
{
    const int size = n + 2;
    QStringList rows(size, QString(size, u'#'));
    int x = 0, y = 0;
    for (int i = 0; i < n; ++i) {
        const bool across = i % 2 == 0;
        for (int k = 0; k < 3; ++k) {
            const int cx = across ? x + k : x, cy = across ? y : y + k;
            QChar c = u'.';
            if (k == 1 && middles.count(i))
                c = middles.at(i);
            rows[cy][cx] = c;
        }
        (across ? x : y) += 2;
    }
    return rows;
}

} // namespace

// More than sixteen slots of one length whose words must all differ are
// checked before the search as a few are: the start names the word that two
// of them need, or the length when no single word is to blame, and a group
// that can be served goes on to a fill.
TEST(AutoFill, LargeGroupsOfSlotsAreCheckedForRepeatsBeforeTheSearch)
{
    // The words that fit the staircase's inner squares: A?A. Words from Q to
    // X fit nowhere, but count for the list's size.
    const auto words = [](int aWords) {
        QStringList w;
        for (int i = 0; i < aWords; ++i)
            w << QStringLiteral("A%1A").arg(QChar(char16_t(u'B' + i)));
        for (const char* d : {"QBX", "QCX", "QDX", "QEX", "QFX"})
            w << QString::fromLatin1(d);
        return w;
    };
    struct Case {
        const char* what;
        int n;
        int aWords;
        std::map<int, QChar> middles;
        QString message; // empty: a fill
        int namedSlot; // the slot the cursor goes to (-1 none)
    };
    const QString named = QStringLiteral("No es posible rellenar sin usar \"ABA\" más de una vez. Si desea repetir "
                                         "una palabra, introdúzcala manualmente antes de rellenar alrededor.");
    const std::vector<Case> cases = {
        {"two of 18 slots need ABA", 18, 17, {{5, u'B'}, {11, u'B'}}, named, 5},
        {"18 slots, 18 words", 18, 18, {}, QString(), -1},
        {"20 slots, 20 words, one given", 20, 20, {{3, u'C'}}, QString(), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList rows = Staircase(c.n, c.middles);
        const TFillGridDef g = TFillGridDef::FromRows(rows);
        HeadlessHost host;
        TAutoFillOptions o;
        o.CPUOption = 1;
        TAutoFill f(&host, g, LinesFillWords(words(c.aWords)), o);
        f.Start();
        if (c.message.isEmpty()) {
            ASSERT_TRUE(PumpUntil(f, [&] { return host.Querying; }));
            f.FillStateChange(fcAccept, false);
            f.WaitFor();
            ASSERT_TRUE(host.Outcome.Accepted);
            QSet<QString> placed;
            for (const auto& w : host.Outcome.Words)
                placed.insert(w.Text);
            EXPECT_EQ(placed.size(), qsizetype(host.Outcome.Words.size())) << "every word once";
            continue;
        }
        f.WaitFor();
        EXPECT_EQ(f.NothingToDo, TFail::FNoFitWithoutRepeats);
        EXPECT_EQ(f.Nodes.load(), 0) << "refused before the search";
        ASSERT_FALSE(host.Messages.empty());
        EXPECT_EQ(host.Messages.back(), c.message);
        // The cursor goes to the first square of the slot named.
        const int x = c.namedSlot / 2 * 2 + (c.namedSlot % 2 == 0 ? 0 : 2);
        const int y = (c.namedSlot + 1) / 2 * 2 - (c.namedSlot % 2 == 0 ? 0 : 2);
        EXPECT_EQ(f.EndFillingCell, y * g.W + x);
    }
}

TEST(AutoFill, MinimumScoreIsHonoured)
{
    HeadlessHost host;
    TAutoFill f(&host, TFillGridDef::FromRows({"..."}), LinesFillWords({"CAT;10", "DOG;80"}, 50), {});
    f.Start();
    ASSERT_TRUE(PumpUntil(f, [&] { return host.Querying; }));
    EXPECT_EQ(host.Row(TFillGridDef::FromRows({"..."}), 0), QStringLiteral("DOG"));
    f.FillStateChange(fcAccept, false);
    f.WaitFor();
    EXPECT_EQ(host.Outcome.Words.at(0).Text, QStringLiteral("DOG"));
}

// A source asked for its lengths on several threads at once gives each
// length as a source asked for it alone does: the same words in the same
// order, with the same forms and scores, duplicates across the whole list
// settled alike (the list is long enough to be sorted in several blocks).
TEST(AutoFill, LineWordsAskedOnManyThreadsAreTheWordsAskedAlone)
{
    QStringList lines;
    TRandom gen(11);
    for (int i = 0; i < 20000; ++i) {
        const int len = 2 + int(gen.Below(7));
        QString w;
        for (int k = 0; k < len; ++k)
            w += QChar(char16_t(u'a' + gen.Below(4)));
        // Mixed case, punctuation and scores, so that one key comes in
        // several forms and scores from lines far apart.
        if (gen.Below(3) == 0)
            w = w.toUpper();
        if (gen.Below(5) == 0)
            w.insert(1, u'-');
        lines << (gen.Below(2) == 0 ? w : w + QStringLiteral(";%1").arg(gen.Below(120)));
    }
    lines << QStringLiteral("toolongbyfar") << QString() << QStringLiteral("x");
    const auto words = [](const TWideStrListLen& w) {
        QStringList out;
        for (int i = 0; i < w.FCount; ++i)
            out << w.Key(i) + u' ' + w.Form(i) + u' ' + QString::number(w.Item(i).Score);
        return out;
    };
    std::array<QStringList, 11> alone;
    {
        const TFillWordsFn source = LinesFillWords(lines, 20);
        TRandom rng(1);
        for (int len = 1; len <= 10; ++len)
            alone[size_t(len)] = words(*source(len, rng));
    }
    ASSERT_FALSE(alone[5].isEmpty());
    ASSERT_TRUE(alone[9].isEmpty());
    const TFillWordsFn source = LinesFillWords(lines, 20);
    std::array<QStringList, 11> together;
    std::vector<std::thread> threads;
    for (int len = 10; len >= 1; --len) {
        threads.emplace_back([&, len] {
            TRandom rng(1);
            together[size_t(len)] = words(*source(len, rng));
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (int len = 1; len <= 10; ++len)
        EXPECT_EQ(together[size_t(len)], alone[size_t(len)]) << len;
}

// The program's source over word-list files, asked for every length at once
// on as many threads, gives each length what one thread asking alone gets:
// the same keys, forms and scores in the same order, from a UTF-8 list with
// accents and a single-byte one whose words overlap.
TEST(AutoFill, ListWordsAskedOnManyThreadsAreTheWordsAskedAlone)
{
    TRandom gen(5);
    const QString letters = QStringLiteral("abcdeé");
    std::vector<TScoredWord> wide, narrow;
    std::set<QString> seenWide, seenNarrow;
    for (int i = 0; i < 12000; ++i) {
        QString w;
        const int len = 1 + int(gen.Below(10));
        for (int k = 0; k < len; ++k)
            w += letters[int(gen.Below(uint32_t(letters.size())))];
        if (gen.Below(4) == 0)
            w = w.toUpper();
        if (gen.Below(5) == 0)
            w.insert(1, u'-');
        const int score = int(gen.Below(101));
        if (gen.Below(2) == 0 && seenWide.insert(w).second)
            wide.push_back({w, score});
        else if (!w.contains(u'é') && !w.contains(u'É') && seenNarrow.insert(w).second)
            narrow.push_back({w, score});
    }
    auto a = test::MakeList(test::TempFile(QStringLiteral("wide.lst")), kCharsetUTF8, wide);
    auto b = test::MakeList(test::TempFile(QStringLiteral("narrow.lst")), 0, narrow);
    const TWordListList lists{a.get(), b.get()};
    const auto words = [](const TWideStrListLen& w) {
        QStringList out;
        for (int i = 0; i < w.FCount; ++i)
            out << w.Key(i) + u' ' + w.Form(i) + u' ' + QString::number(w.Item(i).Score);
        return out;
    };
    constexpr int kLens = 12;
    std::array<QStringList, kLens + 1> alone;
    {
        const TFillWordsFn source = ListFillWords(lists, 20);
        TRandom rng(1);
        for (int len = 1; len <= kLens; ++len)
            alone[size_t(len)] = words(*source(len, rng));
    }
    ASSERT_FALSE(alone[4].isEmpty());
    ASSERT_TRUE(alone[kLens].isEmpty());
    const TFillWordsFn source = ListFillWords(lists, 20);
    std::array<QStringList, kLens + 1> together;
    std::vector<std::thread> threads;
    for (int len = kLens; len >= 1; --len) {
        threads.emplace_back([&, len] {
            TRandom rng(1);
            together[size_t(len)] = words(*source(len, rng));
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (int len = 1; len <= kLens; ++len)
        EXPECT_EQ(together[size_t(len)], alone[size_t(len)]) << len;
}

// With a theme list each length's words of one score come shuffled: a
// length asked for comes out the same whichever lengths were asked before
// it from the same generator, or asked on several threads at once (as a
// start asks them), so a fill from a fixed seed repeats; and a length of
// several tied words is shuffled at all.
TEST(AutoFill, ThemeListWordsDoNotTurnOnTheOrderTheLengthsAreAskedIn)
{
    TRandom gen(7);
    std::vector<TScoredWord> main, theme;
    std::set<QString> seen;
    for (int i = 0; i < 3000; ++i) {
        QString w;
        const int len = 3 + int(gen.Below(6));
        for (int k = 0; k < len; ++k)
            w += QChar(u'a' + char16_t(gen.Below(26)));
        if (!seen.insert(w).second)
            continue;
        // Few scores: many words tie, and ties are what a theme shuffles.
        (i % 10 == 0 ? theme : main).push_back({w, 10 * int(gen.Below(3)) + 50});
    }
    auto l = test::MakeList(test::TempFile(QStringLiteral("main.lst")), kCharsetUTF8, main);
    auto t = test::MakeList(test::TempFile(QStringLiteral("theme.lst")), kCharsetUTF8, theme);
    const TWordListList lists{l.get()};
    const auto keys = [](const TWideStrListLen& w) {
        QStringList out;
        for (int i = 0; i < w.FCount; ++i)
            out << w.Key(i) + u' ' + QString::number(w.Item(i).Score);
        return out;
    };
    const TFillWordsFn source = ListFillWords(lists, 0, t.get());
    std::array<QStringList, 9> upward, downward;
    TRandom up(kFillSeed), down(kFillSeed);
    for (int len = 3; len <= 8; ++len)
        upward[size_t(len)] = keys(*source(len, up));
    for (int len = 8; len >= 3; --len)
        downward[size_t(len)] = keys(*source(len, down));
    for (int len = 3; len <= 8; ++len) {
        ASSERT_GT(upward[size_t(len)].size(), 20) << len;
        EXPECT_EQ(downward[size_t(len)], upward[size_t(len)]) << len;
    }
    // Asked on several threads at once, as a start asks them.
    std::array<QStringList, 9> together;
    std::vector<std::thread> threads;
    for (int len = 8; len >= 3; --len) {
        threads.emplace_back([&, len] {
            TRandom rng(kFillSeed);
            together[size_t(len)] = keys(*source(len, rng));
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (int len = 3; len <= 8; ++len)
        EXPECT_EQ(together[size_t(len)], upward[size_t(len)]) << len;
    // Another seed, another order of the tied words.
    TRandom other(kFillSeed + 1);
    EXPECT_NE(keys(*source(6, other)), upward[6]);
}

// A list file gone since it was opened fails every call that reads it, on
// several threads at once as on one, with the message the list gives.
TEST(AutoFill, ListWordsOfAListGoneFailOnEveryThread)
{
    const QString path = test::TempFile(QStringLiteral("gone.lst"));
    auto l = test::MakeList(path, kCharsetUTF8, {{"cat", 50}, {"dog", 60}, {"bird", 70}});
    const TWordListList lists{l.get()};
    const TFillWordsFn source = ListFillWords(lists, 0);
    {
        TRandom rng(1);
        ASSERT_EQ(source(3, rng)->FCount, 2);
    }
    ASSERT_TRUE(QFile::remove(path));
    QString aloneMessage;
    try {
        TRandom rng(1);
        source(3, rng);
    } catch (const SimpleMessageException& e) {
        aloneMessage = e.Message();
    }
    ASSERT_FALSE(aloneMessage.isEmpty());
    std::array<QString, 6> messages;
    std::vector<std::thread> threads;
    for (size_t k = 0; k < messages.size(); ++k) {
        threads.emplace_back([&, k] {
            TRandom rng(1);
            try {
                source(3 + int(k % 2), rng);
            } catch (const SimpleMessageException& e) {
                messages[k] = e.Message();
            }
        });
    }
    for (std::thread& t : threads)
        t.join();
    for (const QString& m : messages)
        EXPECT_EQ(m, aloneMessage);
}

TEST(AutoFill, Commands)
{
    const QStringList rows = {"...", ".#.", "..."};
    const QStringList words = Words3();
    // Next, previous, delete, higher score, cancel.
    HeadlessHost host;
    TAutoFill f(&host, TFillGridDef::FromRows(rows), LinesFillWords(words), {});
    f.Start();
    ASSERT_TRUE(PumpUntil(f, [&] { return host.Querying; }));
    host.Querying = false;
    f.FillStateChange(fcNext, false);
    ASSERT_TRUE(PumpUntil(f, [&] { return host.Querying; }));
    EXPECT_EQ(f.PreviousFills.size(), 2u);
    EXPECT_EQ(f.FillShowingNum.load(), 2);
    const int refreshes = host.StatsRefreshes;
    f.FillStateChange(fcPrevious, false); // served by the main thread alone
    EXPECT_EQ(f.FillShowingNum.load(), 1);
    EXPECT_EQ(host.StatsRefreshes, refreshes + 1); // the statistics follow the fill shown
    EXPECT_TRUE(f.EventSuspended());
    f.FillStateChange(fcNext, false); // an earlier fill shown: just browse
    EXPECT_EQ(f.FillShowingNum.load(), 2);
    f.FillStateChange(fcDeleteFill, false);
    EXPECT_EQ(f.PreviousFills.size(), 1u);
    EXPECT_EQ(f.FillShowingNum.load(), 1);
    // Next with Ctrl deletes the shown fill first.
    host.Querying = false;
    f.FillStateChange(fcNext, true);
    ASSERT_TRUE(PumpUntil(f, [&] { return host.Querying; }));
    EXPECT_EQ(f.PreviousFills.size(), 1u);
    // A series of the next 10 runs without stopping.
    host.Querying = false;
    const int before = host.FoundCount;
    f.FillStateChange(fcNextSmall, false);
    ASSERT_TRUE(PumpUntil(f, [&] { return host.Querying || host.Finished; }));
    EXPECT_EQ(host.FoundCount, before + 1);
    EXPECT_GE(f.PreviousFills.size(), 2u);
    // A better score: every fill offered beats the one shown.
    host.Querying = false;
    f.FillStateChange(fcCancel, false);
    f.WaitFor();
    EXPECT_TRUE(host.Outcome.Cancelled);
    for (const auto& [cell, text] : host.Outcome.Letters)
        EXPECT_TRUE(text.isEmpty()) << cell;
}

TEST(AutoFill, HigherScoreOffersOnlyBetterFills)
{
    QStringList words;
    int s = 5;
    for (const QString& w : Words3())
        words << QStringLiteral("%1;%2").arg(w).arg((s = (s * 37) % 100));
    HeadlessHost host;
    TAutoFill f(&host, TFillGridDef::FromRows({"...", ".#.", "..."}), LinesFillWords(words), {});
    f.Start();
    ASSERT_TRUE(PumpUntil(f, [&] { return host.Querying; }));
    int last = f.PreviousFills.back().Score;
    for (int k = 0; k < 3; ++k) {
        host.Querying = false;
        const size_t stored = f.PreviousFills.size();
        f.FillStateChange(fcHigherScore, false);
        if (!PumpUntil(f, [&] { return host.Querying || host.Finished; }) || host.Finished
            || f.PreviousFills.size() == stored)
            break; // no better fill exists
        EXPECT_GT(f.PreviousFills.back().Score, last);
        last = f.PreviousFills.back().Score;
    }
    f.FillStateChange(fcCancel, false);
    f.WaitFor();
}

TEST(AutoFill, CancelDuringTheSearchEndsQuietly)
{
    HeadlessHost host;
    TAutoFill f(&host, TFillGridDef::FromRows({"......", "......", "......", "......", "......", "......"}),
                LinesFillWords(Words3()), {});
    f.FillStateChange(fcCancel, false);
    f.Start();
    f.WaitFor();
    EXPECT_TRUE(host.Finished);
    EXPECT_FALSE(host.Refill);
    EXPECT_FALSE(host.Outcome.Accepted);
}

TEST(AutoFill, SeriesAndNewOptionsCommands)
{
    struct Case {
        int code;
        bool beginning;
    };
    for (const Case c : {Case{fcNextLarge, false}, Case{fcNextSmallBeginning, true}, Case{fcNextLargeBeginning, true},
                         Case{fcBestSmall, false}, Case{fcBestLarge, false}, Case{fcBestSmallBeginning, true}}) {
        SCOPED_TRACE(c.code);
        HeadlessHost host;
        host.Answer = 1; // show the last fill when the series runs out
        TAutoFillOptions o;
        o.RefillNumSmall = 3;
        o.RefillNumLarge = 5;
        TAutoFill f(&host, TFillGridDef::FromRows({"...", ".#.", "..."}), LinesFillWords(Words3()), o);
        f.Start();
        ASSERT_TRUE(PumpUntil(f, [&] { return host.Querying; }));
        host.Querying = false;
        const int shown = host.FoundCount;
        f.FillStateChange(c.code, false);
        EXPECT_EQ(f.TargetRepeatFillBeginning.load(), c.beginning);
        ASSERT_TRUE(PumpUntil(f, [&] { return host.Querying || host.Finished; }));
        // The series ran without stopping and then showed one fill.
        EXPECT_EQ(host.FoundCount, shown + 1);
        EXPECT_GE(f.PreviousFills.size(), 2u);
        f.FillStateChange(fcAccept, false);
        f.WaitFor();
        EXPECT_TRUE(host.Outcome.Accepted);
    }
    // New options: the fill ends as cancelled and the dialog is offered again.
    HeadlessHost host;
    TAutoFill f(&host, TFillGridDef::FromRows({"...", ".#.", "..."}), LinesFillWords(Words3()), {});
    f.Start();
    ASSERT_TRUE(PumpUntil(f, [&] { return host.Querying; }));
    f.FillStateChange(fcNewOptions, false);
    f.WaitFor();
    EXPECT_TRUE(host.Outcome.Cancelled);
    EXPECT_TRUE(host.Refill);
}

TEST(AutoFill, ThemeWordsArePlacedFirstWithTheirOwnScore)
{
    // The theme word has a low score in the list and one the list lacks;
    // both join as theme records (score + 101) and win over DOG.
    const struct {
        QStringList theme;
        const char* want;
    } cases[] = {{{QStringLiteral("cat")}, "CAT"}, {{QStringLiteral("E-L-K")}, "ELK"}, {{}, "DOG"}};
    for (const auto& c : cases) {
        HeadlessHost host;
        TAutoFillOptions o;
        o.Optimise = OpTheme;
        o.ThemeWords = c.theme;
        TAutoFill f(&host, TFillGridDef::FromRows({"..."}), LinesFillWords({"CAT;10", "DOG;80"}), o);
        f.Start();
        ASSERT_TRUE(PumpUntil(f, [&] { return host.Querying; }));
        f.FillStateChange(fcAccept, false);
        f.WaitFor();
        ASSERT_EQ(host.Outcome.Words.size(), 1u);
        EXPECT_EQ(host.Outcome.Words[0].Text.toUpper().remove(u'-'), QString::fromUtf8(c.want));
        EXPECT_EQ(host.Outcome.Words[0].Theme, !c.theme.isEmpty());
    }
}

TEST(AutoFill, PatternFilterLeavesOutWhatItMatches)
{
    // A wildcard pattern and a raw expression of the same meaning.
    for (const QString& filter : {QStringLiteral("C*"), QStringLiteral("^C.+$")}) {
        SCOPED_TRACE(filter.toStdString());
        HeadlessHost host;
        TFillGridDef g = TFillGridDef::FromRows({"..."});
        g.PatternFilter = filter;
        TAutoFill f(&host, g, LinesFillWords({"CAT;90", "COT;80", "DOG;10"}), {});
        f.Start();
        ASSERT_TRUE(PumpUntil(f, [&] { return host.Querying; }));
        EXPECT_EQ(host.Row(g, 0), QStringLiteral("DOG"));
        f.FillStateChange(fcAccept, false);
        f.WaitFor();
        EXPECT_TRUE(f.StartError.isEmpty());
    }
}

TEST(AutoFill, BrokenPatternFilterEndsTheStartWithItsReason)
{
    struct Case {
        QString filter;
        QString row;
        QString message;
    };
    const QString a30b = QString(30, u'A') + u'B';
    for (const Case& c : {Case{QStringLiteral("(A+"), QStringLiteral("..."), QStringLiteral("no es válido")},
                          // Catastrophic backtracking on the fixture word: the match limit ends it, never a hang.
                          Case{QStringLiteral("(A+)+$"), QString(31, u'.'), QStringLiteral("demasiado complejo")}}) {
        SCOPED_TRACE(c.filter.toStdString());
        HeadlessHost host;
        TFillGridDef g = TFillGridDef::FromRows({c.row});
        g.PatternFilter = c.filter;
        TAutoFill f(&host, g, LinesFillWords({"CAT", a30b}), {});
        f.Start();
        f.WaitFor();
        ASSERT_TRUE(host.Finished);
        EXPECT_FALSE(host.Outcome.Accepted);
        // Not a "no fit": the fill dialog is not offered again.
        EXPECT_NE(f.NothingToDo, TFail::FNoFit);
        EXPECT_FALSE(host.Refill);
        EXPECT_EQ(host.FoundCount, 0);
        ASSERT_EQ(host.Messages.size(), 1u);
        EXPECT_TRUE(host.Messages.front().contains(c.message)) << host.Messages.front().toStdString();
        EXPECT_EQ(f.StartError, host.Messages.front());
    }
}

TEST(AutoFill, AnErrorInTheEngineStillEndsTheFill)
{
    HeadlessHost host;
    const TFillWordsFn broken = [](int, TRandom&) -> std::unique_ptr<TWideStrListLen> {
        throw std::runtime_error("list unreadable");
    };
    TAutoFill f(&host, TFillGridDef::FromRows({"...", ".#.", "..."}), broken, {});
    f.Start();
    f.WaitFor();
    // The window leaves its fill state with its squares restored, and the
    // error is reported once.
    ASSERT_TRUE(host.Finished);
    EXPECT_FALSE(host.Outcome.Accepted);
    EXPECT_FALSE(host.Refill);
    ASSERT_EQ(host.Errors.size(), 1u);
    EXPECT_TRUE(host.Errors.front().contains(QStringLiteral("list unreadable")));
}

TEST(AutoFill, BestPossibleScoreTakesEachLengthsBestScores)
{
    struct Case {
        QStringList rows;
        QStringList words;
        int best;
    };
    // Two 3-letter slots take 80 and 60; the 2-letter slots of the second
    // grid, more of them than words, take every word's score.
    for (const Case& c : {Case{{"...", "#.#", "#.#"}, {"CAT;10", "COT;60", "DOG;80", "TOT;40"}, 140},
                          Case{{"..", ".."}, {"AB;30", "CD;20", "AC;5"}, 55}}) {
        SCOPED_TRACE(c.rows.join(u'/').toStdString());
        TAutoFill f(nullptr, TFillGridDef::FromRows(c.rows), LinesFillWords(c.words), {});
        f.StartFilling();
        EXPECT_EQ(f.GetBestPossibleScore(), c.best);
    }
}

namespace {

// Words3 with scores spread over 1..99, so that fills differ in score.
QStringList ScoredWords3()
{
    QStringList words;
    int s = 5;
    for (const QString& w : Words3())
        words << QStringLiteral("%1;%2").arg(w).arg((s = (s * 37) % 100) == 0 ? 1 : s);
    return words;
}

// The raw score sum of every fill of the grid, by brute force.
std::vector<int32_t> BruteScores(const TFillGridDef& g, const QStringList& scored)
{
    QStringList words;
    QHash<QString, int> score;
    for (const QString& l : scored) {
        const QStringList p = l.split(u';');
        words << p[0];
        score[p[0]] = p.value(1, QStringLiteral("50")).toInt();
    }
    std::vector<int32_t> out;
    for (const std::vector<QString>& cells : BruteFills(g, words)) {
        int32_t sum = 0;
        for (const TFillSlotDef& s : g.Slots) {
            QString w;
            for (int c : s.Cells)
                w += cells[size_t(c)];
            sum += score.value(w);
        }
        out.push_back(sum);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<uint8_t> StoredChars(const TAutoFill& f, int ix)
{
    std::lock_guard<std::mutex> lock(f.FillsMutex);
    return f.PreviousFills.at(size_t(ix - 1)).Chars;
}

// A fill engine on the ring grid whose first fill is shown and waited on.
struct ShownFill {
    HeadlessHost host;
    TAutoFill f;
    explicit ShownFill(const QStringList& words, TAutoFillOptions o = {},
                       const QStringList& rows = {"...", ".#.", "..."})
        : f(&host, TFillGridDef::FromRows(rows), LinesFillWords(words), o)
    {
        f.Start();
        EXPECT_TRUE(PumpUntil(f, [&] { return host.Querying; }));
    }
    // Asks for the next fill and waits until it is shown.
    void Next()
    {
        host.Querying = false;
        f.FillStateChange(fcNext, false);
        EXPECT_TRUE(PumpUntil(f, [&] { return host.Querying; }));
    }
    ~ShownFill()
    {
        f.FillStateChange(fcCancel, false);
        f.WaitFor();
    }
};

} // namespace

TEST(AutoFill, BrowsingWithCtrlDeletesTheShownFill)
{
    ShownFill s(Words3());
    s.Next();
    s.Next();
    ASSERT_EQ(s.f.StoredFills(), 3);
    const auto second = StoredChars(s.f, 2);
    const auto third = StoredChars(s.f, 3);
    s.f.FillStateChange(fcPrevious, false);
    s.f.FillStateChange(fcPrevious, false);
    ASSERT_EQ(s.f.FillShowingNum.load(), 1);
    // Previous on the first fill does nothing.
    s.f.FillStateChange(fcPrevious, true);
    EXPECT_EQ(s.f.FillShowingNum.load(), 1);
    EXPECT_EQ(s.f.StoredFills(), 3);

    // Ctrl+next on an earlier fill deletes it and shows the following one,
    // without searching.
    s.f.FillStateChange(fcNext, true);
    EXPECT_EQ(s.f.StoredFills(), 2);
    EXPECT_EQ(s.f.FillShowingNum.load(), 1);
    EXPECT_EQ(StoredChars(s.f, 1), second);
    EXPECT_TRUE(s.f.EventSuspended());
    EXPECT_TRUE(s.host.Querying);

    // Ctrl+previous deletes the shown fill and shows the one before it.
    s.f.FillStateChange(fcNext, false);
    ASSERT_EQ(s.f.FillShowingNum.load(), 2);
    ASSERT_EQ(StoredChars(s.f, 2), third);
    s.f.FillStateChange(fcPrevious, true);
    EXPECT_EQ(s.f.StoredFills(), 1);
    EXPECT_EQ(s.f.FillShowingNum.load(), 1);
    EXPECT_EQ(StoredChars(s.f, 1), second);
    EXPECT_TRUE(s.f.EventSuspended());

    // Ctrl+next on the newest fill searches on without it.
    s.host.Querying = false;
    s.f.FillStateChange(fcNext, true);
    ASSERT_TRUE(PumpUntil(s.f, [&] { return s.host.Querying; }));
    EXPECT_EQ(s.f.StoredFills(), 1);
    EXPECT_NE(StoredChars(s.f, 1), second);
}

TEST(AutoFill, DeletingAfterTheSearchRanOutLowersTheLastFill)
{
    // Two fills in all; the user asks past the second and is shown it again.
    HeadlessHost host;
    host.Answer = 1;
    TAutoFill f(&host, TFillGridDef::FromRows({"..."}), LinesFillWords({"CAT;10", "DOG;80"}), {});
    f.Start();
    ASSERT_TRUE(PumpUntil(f, [&] { return host.Querying; }));
    EXPECT_EQ(f.MaxFillNum.load(), INT32_MAX);
    for (int k = 0; k < 2; ++k) {
        host.Querying = false;
        f.FillStateChange(fcNext, false);
        ASSERT_TRUE(PumpUntil(f, [&] { return host.Querying; }));
    }
    ASSERT_EQ(host.Messages.size(), 1u);
    EXPECT_EQ(host.Messages[0], QStringLiteral("No se encontraron más rellenos. ¿Mostrar el último encontrado?"));
    EXPECT_EQ(f.MaxFillNum.load(), 2);
    EXPECT_EQ(f.FillShowingNum.load(), 2);
    f.FillStateChange(fcDeleteFill, false);
    EXPECT_EQ(f.MaxFillNum.load(), 1);
    EXPECT_EQ(f.FillShowingNum.load(), 1);
    EXPECT_EQ(host.Row(TFillGridDef::FromRows({"..."}), 0), QStringLiteral("DOG"));
    f.FillStateChange(fcAccept, false);
    f.WaitFor();
    ASSERT_EQ(host.Outcome.Words.size(), 1u);
    EXPECT_EQ(host.Outcome.Words[0].Text, QStringLiteral("DOG"));
}

TEST(AutoFill, SeriesClickedTwiceStopsAtTheNextFill)
{
    TAutoFillOptions o;
    o.RefillNumLarge = 1000;
    ShownFill s(Words3(), o);
    s.host.Querying = false;
    const int shown = s.host.FoundCount;
    // The engine takes the command and waits for the window to show that
    // it searches again (nothing is served yet), so the run is still on
    // when the same item is clicked again.
    s.f.FillStateChange(fcNextLarge, false);
    EXPECT_EQ(s.f.TargetRepeatFill.load(), 999);
    s.f.FillStateChange(fcNextLarge, false);
    EXPECT_EQ(s.f.TargetRepeatFill.load(), 0);
    ASSERT_TRUE(PumpUntil(s.f, [&] { return s.host.Querying || s.host.Finished; }));
    EXPECT_EQ(s.host.FoundCount, shown + 1);
    EXPECT_EQ(s.f.StoredFills(), 2);
}

TEST(AutoFill, SeriesStoresEachFillAndWaitsOnTheLast)
{
    TAutoFillOptions o;
    o.RefillNumSmall = 4;
    ShownFill s(Words3(), o);
    s.host.Querying = false;
    s.f.FillStateChange(fcNextSmall, false);
    ASSERT_TRUE(PumpUntil(s.f, [&] { return s.host.Querying || s.host.Finished; }));
    // Three fills without waiting, the fourth waited on.
    EXPECT_EQ(s.host.FoundCount, 2);
    EXPECT_EQ(s.f.StoredFills(), 5);
    EXPECT_EQ(s.f.FillShowingNum.load(), 5);
    EXPECT_TRUE(s.host.Messages.empty());
}

TEST(AutoFill, BestRunKeepsTheBestFillsInScoreOrder)
{
    const QStringList rows = {"...", ".#.", "..."};
    const QStringList words = ScoredWords3();
    const std::vector<int32_t> all = BruteScores(TFillGridDef::FromRows(rows), words);
    ASSERT_GE(all.size(), 6u);
    for (const int code : {int(fcBestSmall), int(fcBestSmallBeginning)}) {
        SCOPED_TRACE(code);
        TAutoFillOptions o;
        o.RefillNumSmall = 4;
        ShownFill s(words, o, rows);
        s.host.Querying = false;
        s.f.FillStateChange(code, false);
        EXPECT_TRUE(s.f.TargetByScore.load());
        EXPECT_EQ(s.f.TargetByScoreStartIndex.load(), 0);
        ASSERT_TRUE(PumpUntil(s.f, [&] { return s.host.Querying || s.host.Finished; }));
        ASSERT_FALSE(s.host.Finished);
        // The run ran out of fills: its best is shown without a question.
        EXPECT_TRUE(s.host.Messages.empty());
        EXPECT_FALSE(s.f.TargetByScore.load());
        std::vector<int32_t> kept;
        for (int i = 1; i <= s.f.StoredFills(); ++i)
            kept.push_back(s.f.PreviousFills[size_t(i - 1)].Score);
        EXPECT_TRUE(std::is_sorted(kept.begin(), kept.end()));
        EXPECT_EQ(s.f.FillShowingNum.load(), int(kept.size()));
        if (code == fcBestSmall) {
            // Every fill was seen: the four kept are the four best.
            EXPECT_EQ(kept, std::vector<int32_t>(all.end() - 4, all.end()));
        } else {
            EXPECT_LE(kept.size(), 4u);
            EXPECT_GE(kept.size(), 2u);
        }
        const int32_t best = kept.back();
        s.f.FillStateChange(fcAccept, false);
        s.f.WaitFor();
        ASSERT_TRUE(s.host.Outcome.Accepted);
        EXPECT_EQ(s.f.PreviousFills[size_t(s.f.FillShowingNum - 1)].Score, best);
    }
}

TEST(AutoFill, BestRunEndsWhenNoBetterFillCanExist)
{
    // Every word scores 50: every fill has the best possible score, so the
    // run ends once it keeps its count and waits on the fill shown.
    TAutoFillOptions o;
    o.RefillNumSmall = 3;
    ShownFill s(Words3(), o);
    s.host.Querying = false;
    s.f.FillStateChange(fcBestSmall, false);
    ASSERT_TRUE(PumpUntil(s.f, [&] { return s.host.Querying || s.host.Finished; }));
    EXPECT_FALSE(s.host.Finished);
    EXPECT_EQ(s.f.StoredFills(), 3);
    EXPECT_EQ(s.f.TargetRepeatFill.load(), 0);
    EXPECT_FALSE(s.f.TargetByScore.load());
    EXPECT_TRUE(s.host.Messages.empty());
    EXPECT_TRUE(s.f.EventSuspended());
}

TEST(AutoFill, RefillFromTheBeginningTakesTheNextFirstWord)
{
    ShownFill s(Words3());
    s.host.Querying = false;
    s.f.RefillFrom(0);
    ASSERT_TRUE(PumpUntil(s.f, [&] { return s.host.Querying; }));
    ASSERT_EQ(s.f.StoredFills(), 2);
    const int first = s.f.FData->FindOrder[0];
    EXPECT_NE(s.f.PreviousFills[0].Words[size_t(first)], s.f.PreviousFills[1].Words[size_t(first)]);
}

TEST(AutoFill, StopDuringTheSearchShowsTheFillAndWaits)
{
    // "Detener" is pressed as soon as the window shows that the engine
    // searches for the next fill.
    struct StopHost : HeadlessHost {
        TAutoFill* f = nullptr;
        void ResumeFillingDisplay(const QString& status) override
        {
            HeadlessHost::ResumeFillingDisplay(status);
            f->FillStateChange(fcAccept, false);
        }
    } host;
    TAutoFill f(&host, TFillGridDef::FromRows({"...", ".#.", "..."}), LinesFillWords(Words3()), {});
    host.f = &f;
    f.Start();
    ASSERT_TRUE(PumpUntil(f, [&] { return host.Querying; }));
    const auto first = StoredChars(f, 1);
    host.Querying = false;
    f.FillStateChange(fcNext, false);
    ASSERT_TRUE(PumpUntil(f, [&] { return host.Querying || host.Finished; }));
    // The fill kept is shown again and waits for accept or cancel.
    ASSERT_FALSE(host.Finished);
    EXPECT_EQ(host.FoundCount, 2);
    EXPECT_EQ(f.StoredFills(), 1);
    EXPECT_EQ(f.FillShowingNum.load(), 1);
    EXPECT_EQ(f.MaxFillNum.load(), 1);
    f.FillStateChange(fcAccept, false);
    f.WaitFor();
    ASSERT_TRUE(host.Outcome.Accepted);
    std::vector<uint8_t> accepted;
    for (size_t k = 0; k < f.FillCells.size(); ++k)
        accepted.push_back(uint8_t(f.Alph.Code(host.Outcome.Letters.at(k).second.at(0).unicode())));
    EXPECT_EQ(accepted, first);
}

TEST(AutoFill, StopWithNothingCompleteKeepsWhatTheScreenShowed)
{
    // A search that runs a while and completes nothing: random six-letter
    // words over four letters in an open 6 x 6 grid, no fill counting as
    // complete.
    QStringList words;
    uint32_t r = 12345;
    while (words.size() < 700) {
        QString w;
        for (int i = 0; i < 6; ++i) {
            r = r * 0x08088405u + 1;
            w += QChar(u'A' + int((r >> 24) % 4));
        }
        if (!words.contains(w))
            words << w;
    }
    // "Detener" is pressed while the first drawing is on the screen; the
    // search has gone on meanwhile.
    struct StopHost : HeadlessHost {
        TAutoFill* f = nullptr;
        int drawings = 0;
        std::map<int, QString> seen;
        void ShowFillLetters(const std::vector<std::pair<int, QString>>& cells) override
        {
            HeadlessHost::ShowFillLetters(cells);
            if (++drawings == 1) {
                seen = Letters;
                f->FillStateChange(fcAccept, false);
            }
        }
    } host;
    const QStringList rows(6, QStringLiteral("......"));
    TAutoFillOptions o;
    o.OnFill = [](const TAutoFill&, const TFillThreadData&) {
        return false;
    };
    TAutoFill f(&host, TFillGridDef::FromRows(rows), LinesFillWords(words), o);
    host.f = &f;
    f.Start();
    QElapsedTimer guard;
    guard.start();
    while (!host.Finished && guard.elapsed() < qlx::test::kPatienceMs)
        CheckSynchronize(5);
    ASSERT_TRUE(host.Finished) << host.drawings << " drawings, querying " << host.Querying;
    f.WaitFor();
    ASSERT_GE(host.drawings, 1) << "the search ended before the stop";
    ASSERT_TRUE(host.Outcome.Accepted);
    // Nothing is drawn after the stop, and the grid keeps the letters seen.
    EXPECT_EQ(host.drawings, 1);
    std::map<int, QString> kept;
    for (const auto& [i, t] : host.Outcome.Letters)
        kept[i] = t;
    for (const auto& [i, t] : host.seen)
        EXPECT_EQ(kept[i], t) << "square " << i;
    for (const auto& [i, t] : kept)
        EXPECT_EQ(host.seen.count(i) ? host.seen.at(i) : QString(), t) << "square " << i;
    // The words kept are those complete on the screen.
    for (const TFillOutcome::Word& w : host.Outcome.Words) {
        QString onScreen;
        for (int k = 0; k < 6; ++k)
            onScreen += host.seen[w.Across ? (w.y - 1) * 6 + w.x - 1 + k : (w.y - 1 + k) * 6 + w.x - 1];
        EXPECT_EQ(onScreen, w.Text);
    }
}

TEST(AutoFill, AFillThatFindsNothingSaysWhy)
{
    struct Case {
        const char* name;
        QStringList rows;
        bool themeAcross; // the first across slot holds a theme word
        QString start; // how the reason begins
        QString also; // and what else it says
        int cursor; // the square the cursor goes to
    };
    const std::vector<Case> cases = {
        {"a slot no word fits",
         {"..Z", ".#.", "..."},
         false,
         QStringLiteral("Ninguna palabra de la lista cabe en "),
         QStringLiteral("(?\?Z)"),
         0},
        {"a theme word no crossing allows",
         {"ZEN", ".#.", "..."},
         true,
         QStringLiteral("La palabra temática ZEN no admite cruces: ninguna palabra de la lista cabe en "),
         QStringLiteral("(Z?\?)"),
         0},
        {"no word of the length",
         {"....", ".#.#", "...."},
         false,
         QStringLiteral("La lista no tiene palabras de 4 letras"),
         QString(),
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFillGridDef g = TFillGridDef::FromRows(c.rows);
        for (TFillSlotDef& sd : g.Slots) {
            sd.Name = QStringLiteral("%1 %2").arg(sd.x).arg(sd.Horiz ? QStringLiteral("Horizontal")
                                                                     : QStringLiteral("Vertical"));
            if (c.themeAcross && sd.Horiz && sd.y == 1)
                sd.Theme = true;
        }
        HeadlessHost host;
        TAutoFill f(&host, g, LinesFillWords(Words3()), {});
        f.Start();
        ASSERT_TRUE(PumpUntil(f, [&] { return host.Finished; }));
        f.WaitFor();
        EXPECT_TRUE(host.Refill);
        EXPECT_TRUE(host.Outcome.FailText.startsWith(c.start)) << host.Outcome.FailText.toStdString();
        EXPECT_TRUE(host.Outcome.FailText.contains(c.also)) << host.Outcome.FailText.toStdString();
        EXPECT_TRUE(host.Outcome.FailText.contains(QRegularExpression(QStringLiteral("\\d (Horizontal|Vertical)"))))
            << host.Outcome.FailText.toStdString();
        EXPECT_GE(host.Outcome.EndFillingCell, 0);
    }
}

TEST(AutoFill, BestAttemptIsOfferedWhenNoFillIsComplete)
{
    // Every slot has words and every letter a crossing word, but the four
    // words of a fill would repeat one: only a partial fill exists.
    const QStringList words = {"AB", "BA", "AA", "BB"};
    for (const bool best : {true, false}) {
        SCOPED_TRACE(best);
        HeadlessHost host;
        host.Answer = 1;
        TAutoFillOptions o;
        o.ShowBestAttempt = best;
        TAutoFill f(&host, TFillGridDef::FromRows({"..", ".."}), LinesFillWords(words), o);
        f.Start();
        ASSERT_TRUE(PumpUntil(f, [&] { return host.Querying || host.Finished; }));
        if (!best) {
            EXPECT_TRUE(host.Finished);
            EXPECT_TRUE(host.Refill);
            EXPECT_TRUE(host.Messages.empty());
            // Every slot has words: the search ran out.
            EXPECT_TRUE(host.Outcome.FailText.startsWith(QStringLiteral("Se probaron todas las combinaciones")))
                << host.Outcome.FailText.toStdString();
            continue;
        }
        ASSERT_FALSE(host.Finished);
        ASSERT_EQ(host.Messages.size(), 1u);
        EXPECT_EQ(host.Messages[0], QStringLiteral("No se encontró relleno completo. ¿Mostrar mejor esfuerzo?"));
        ASSERT_EQ(f.StoredFills(), 1);
        EXPECT_GT(f.PreviousFills[0].NumFills, 0);
        EXPECT_LT(f.PreviousFills[0].NumFills, 4);
        f.FillStateChange(fcAccept, false);
        f.WaitFor();
        EXPECT_TRUE(host.Outcome.Accepted);
        EXPECT_EQ(int(host.Outcome.Words.size()), f.PreviousFills[0].NumFills);
    }
}

TEST(AutoFill, BestAttemptGivesWayToTheFirstCompleteFill)
{
    TAutoFillOptions o;
    o.ShowBestAttempt = true;
    ShownFill s(Words3(), o);
    EXPECT_EQ(s.f.StoredFills(), 1);
    EXPECT_EQ(s.f.PreviousFills[0].NumFills, 4);
    EXPECT_FALSE(s.f.ShowBestAttempt.load());
}
