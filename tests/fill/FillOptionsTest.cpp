// The fill's optimisation choices, theme levels and pangram fills, through a
// headless host, and the lookahead and pangram-score arithmetic beneath them.

#include "TestSupport.h"

#include "fill/AutoFill.h"
#include "fill/LetterMatcher.h"
#include "platform/Synchronize.h"
#include "tests/fill/HeadlessHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <set>

using namespace qlx;
using namespace qlx::test;

namespace {

// The grid's rows as shown, joined by "/".
QString Picture(const HeadlessHost& host, const TFillGridDef& g)
{
    QStringList rows;
    for (int y = 0; y < g.H; ++y)
        rows << host.Row(g, y);
    return rows.join(u'/');
}

// The first fill the engine offers ("" when it ends without one); the fill
// is then cancelled.
QString FirstFill(const TFillGridDef& g, const QStringList& words, const TAutoFillOptions& o,
                  HeadlessHost* out = nullptr)
{
    HeadlessHost local;
    HeadlessHost& host = out ? *out : local;
    TAutoFill f(&host, g, LinesFillWords(words), o);
    f.Start();
    const bool found = PumpUntil(f, [&] { return host.Querying || host.Finished; }) && host.Querying;
    const QString pic = found ? Picture(host, g) : QString();
    if (found)
        f.FillStateChange(fcCancel, false);
    f.WaitFor();
    while (CheckSynchronize(0)) { }
    return pic;
}

TAutoFillOptions Opts(TOptimise opt, bool pangram = false, int themeLevel = 1)
{
    TAutoFillOptions o;
    o.Optimise = opt;
    o.Pangram = pangram;
    o.ThemeFillLevel = themeLevel;
    o.CPUOption = 1;
    return o;
}

// Every fill the engine offers when the user keeps asking for the next.
std::vector<QString> AllFills(const TFillGridDef& g, const QStringList& words, const TAutoFillOptions& o)
{
    HeadlessHost host;
    host.Answer = 0; // "show the last one?" - no
    TAutoFill f(&host, g, LinesFillWords(words), o);
    f.Start();
    std::vector<QString> fills;
    while (PumpUntil(f, [&] { return host.Querying || host.Finished; }) && !host.Finished) {
        fills.push_back(Picture(host, g));
        host.Querying = false;
        f.FillStateChange(fcNext, false);
    }
    f.WaitFor();
    return fills;
}

} // namespace

TEST(Lookahead, ScoresPerOptimisation)
{
    // One crossing whose letter 1 has 3 words (totals 0 and 7,500), one
    // whose letter 2 has 70,000 (more than 16 bits hold).
    std::vector<TLookaheadRow> rows(2);
    rows[0][1] = {7500, 3};
    rows[1][2] = {0, 70000};
    const uint8_t letters[] = {1, 2};
    const uint8_t blocked[] = {1, 3};
    const struct {
        TOptimise opt;
        int64_t want;
    } cases[] = {
        // smallest count 3; the second smallest stays at its cap of 10,000
        {OpReliability, 3070006},
        // 100 x 0 (the smaller total) x 7,500 / 10^6 = 0, raised to 1
        {OpScore, 1},
        // 75,000 + 70,003 + 1 x 10^6 + 1
        {OpTheme, 1145004},
        {OpWeak, 1145004},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.opt));
        int zero = 7;
        EXPECT_EQ(LookaheadScore(rows, letters, c.opt, 100, 0, &zero), c.want);
        EXPECT_EQ(zero, -1);
        EXPECT_EQ(LookaheadScore(rows, blocked, c.opt, 100, 0, &zero), 0);
        EXPECT_EQ(zero, 1);
    }
    // No open crossing: every usable candidate scores 1, so the order stays.
    for (TOptimise opt : {OpReliability, OpScore, OpTheme})
        EXPECT_EQ(LookaheadScore({}, letters, opt, 104, 0, nullptr), 1);
    // Totals of squared scores beyond 32 bits, and the rounding of MulDiv.
    rows[1][2].Total = int64_t(70000) * 100 * 100;
    EXPECT_EQ(LookaheadScore(rows, letters, OpScore, 100, 0, nullptr), 525005625);
    EXPECT_EQ(MulDiv64(5, 1, 2), 3);
    EXPECT_EQ(MulDiv64(-5, 1, 2), -3);
    EXPECT_EQ(MulDiv64(4, 1, 3), 1);
    EXPECT_EQ(MulDiv64(INT64_MAX / 2, 1000, 1000), INT64_MAX / 2);
}

TEST(Lookahead, CrossingWithMoreThan65535WordsStillScoresAndIsPlaced)
{
    // The 2-letter slot goes first; its crossing holds exactly 65,536 words
    // with its letter A, a count that 16 bits would hold as 0.
    QStringList words = {QStringLiteral("AX"), QStringLiteral("AY")};
    const QString letters = QStringLiteral("BCDEFGHIJKLMNOPQ");
    for (int i = 0; i < 65536; ++i) {
        QString w = QStringLiteral("A");
        for (int k = 0, v = i; k < 4; ++k, v /= 16)
            w += letters[v % 16];
        words << w + QStringLiteral(";60");
    }
    const TFillGridDef g = TFillGridDef::FromRows({".....", ".####"});
    for (TOptimise opt : {OpReliability, OpScore, OpTheme}) {
        SCOPED_TRACE(int(opt));
        const QString fill = FirstFill(g, words, Opts(opt));
        ASSERT_EQ(fill.size(), 11) << fill.toStdString();
        EXPECT_TRUE(fill.startsWith(u'A'));
        EXPECT_TRUE(fill.endsWith(QStringLiteral("X####")) || fill.endsWith(QStringLiteral("Y####")));
    }
}

TEST(Lookahead, CandidateLeavingItsCrossingMoreRoomGoesFirst)
{
    // Both 2-letter words score the same; the crossing holds many words for
    // one first letter and a single one for the other.
    const TFillGridDef g = TFillGridDef::FromRows({"...", ".##"});
    const struct {
        const char* many;
        const char* want;
    } cases[] = {{"A", "AZ"}, {"C", "CZ"}};
    for (const auto& c : cases) {
        const QString many = QString::fromLatin1(c.many),
                      few = many == u'A' ? QStringLiteral("C") : QStringLiteral("A");
        QStringList words = {QStringLiteral("AZ"), QStringLiteral("CZ"), few + QStringLiteral("QQ")};
        for (QChar a : QStringLiteral("BDEFGHIJ"))
            for (QChar b : QStringLiteral("BDEFGHIJ"))
                words << many + a + b;
        for (TOptimise opt : {OpScore, OpTheme}) {
            SCOPED_TRACE(std::string(c.many) + " " + std::to_string(int(opt)));
            const QString fill = FirstFill(g, words, Opts(opt));
            ASSERT_EQ(fill.size(), 7);
            EXPECT_EQ(QString(fill[0]) + fill[4], QString::fromLatin1(c.want));
        }
    }
}

TEST(FillOptions, FoundBufferRanksByTheCrossingsTheCandidateCompletes)
{
    // The across slot's last square is the crossing's only open square:
    // ABX scores 20 but completes XQ (90); ABY scores 60 and completes YQ
    // (10). Ranking by score alone would take ABY; every optimisation but
    // "Ninguno" values a candidate by the crossings it completes and takes
    // ABX ("Débil" by its own choice, the others by their ranked buffer).
    const TFillGridDef g = TFillGridDef::FromRows({"AB.", "##Q"});
    const QStringList words = {"ABX;20", "ABY;60", "XQ;90", "YQ;10"};
    const struct {
        TOptimise opt;
        const char* want;
    } cases[] = {
        {OpWeak, "ABX/##Q"},  {OpStrong, "ABX/##Q"},      {OpScore, "ABX/##Q"},
        {OpTheme, "ABX/##Q"}, {OpReliability, "ABX/##Q"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.opt));
        EXPECT_EQ(FirstFill(g, words, Opts(c.opt)), QString::fromLatin1(c.want));
    }
}

// "Débil" takes the best valued candidate first and swaps it with the one
// at the front; the order worked out at once must be what taking them one
// by one gives, ties and all.
TEST(FillOptions, WeakOrderIsRepeatedSelectionWithSwaps)
{
    auto oneByOne = [](std::vector<int64_t> v) {
        std::vector<uint32_t> ix(v.size());
        std::iota(ix.begin(), ix.end(), 0u);
        for (size_t p = 0; p < v.size(); ++p) {
            size_t best = p;
            for (size_t i = p + 1; i < v.size(); ++i) {
                if (v[i] > v[best])
                    best = i;
            }
            std::swap(v[p], v[best]);
            std::swap(ix[p], ix[best]);
        }
        return ix;
    };
    const std::vector<std::vector<int64_t>> fixed
        = {{}, {7}, {0, 0, 0}, {1, 3, 3, 2, 3, 1}, {50, 50, 140, 50, 140, 90}};
    for (const auto& v : fixed)
        EXPECT_EQ(SelectionOrder(v), oneByOne(v));
    TRandom rng(7);
    for (int round = 0; round < 200; ++round) {
        std::vector<int64_t> v(size_t(1 + rng.Below(40)));
        for (int64_t& x : v)
            x = int64_t(rng.Below(5)) * 50;
        ASSERT_EQ(SelectionOrder(v), oneByOne(v)) << round;
    }
}

TEST(FillOptions, EachOptimisationSetsItsOrdering)
{
    const struct {
        TOptimise opt;
        bool pangram;
        int level;
        bool foundBuf, lookahead;
    } cases[] = {
        {OpWeak, false, 1, false, false}, {OpStrong, false, 1, true, false}, {OpScore, false, 1, true, true},
        {OpTheme, false, 0, true, false}, {OpTheme, false, 1, true, true},   {OpReliability, false, 1, true, true},
        {OpNone, false, 1, false, false}, {OpNone, true, 1, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.opt));
        TAutoFill f(nullptr, TFillGridDef::FromRows({"..."}), LinesFillWords({"CAT", "DOG"}),
                    Opts(c.opt, c.pangram, c.level));
        f.StartFilling();
        EXPECT_EQ(f.HasFoundBuf, c.foundBuf);
        EXPECT_EQ(f.DoLookahead, c.lookahead);
    }
}

TEST(FillOptions, NoOptimisationTakesTheWordsInTheOrderFound)
{
    // Without any ranking the word the scan finds first is placed first,
    // whatever its score; the default ranks by score.
    const TFillGridDef g = TFillGridDef::FromRows({"..."});
    const QStringList words = {"CAT;1", "DOG;99", "EMU;50"};
    TAutoFill probe(nullptr, g, LinesFillWords(words), Opts(OpNone));
    probe.StartFilling();
    const TWordSlot& s = probe.FData->Slots[0];
    ASSERT_EQ(s.Words.NumFound, 3);
    EXPECT_EQ(FirstFill(g, words, Opts(OpNone)), probe.GetFormattedWord(3, int32_t(s.Words.WordPs[0])));
    EXPECT_EQ(FirstFill(g, words, Opts(OpWeak)), QStringLiteral("DOG"));
}

TEST(FillOptions, ThemeLevelMaximumFillsTheThemeSlotFirst)
{
    // The down slot has one candidate, the across slot three, one of them a
    // theme word: only the strongest theme level starts with the theme slot.
    const TFillGridDef g = TFillGridDef::FromRows({"...", ".##"});
    const struct {
        int level;
        bool themeFirst;
        bool lookahead;
    } cases[] = {{0, false, false}, {1, false, true}, {2, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        TAutoFillOptions o = Opts(OpTheme, false, c.level);
        o.ThemeWords = {QStringLiteral("EMU")};
        TAutoFill f(nullptr, g, LinesFillWords({"CAT;90", "COW;80", "EZ;50", "CZ;50"}), o);
        f.StartFilling();
        ASSERT_EQ(f.NothingToDo, TFail::FOK);
        const TWordSlot& first = f.FData->Slots[size_t(f.FData->FindOrder[0])];
        EXPECT_EQ(first.Horiz, c.themeFirst);
        EXPECT_EQ(f.DoLookahead, c.lookahead);
    }
}

TEST(PangramFill, EveryFillUsesTheWholeAlphabet)
{
    TFillGridDef g = TFillGridDef::FromRows({"..."});
    g.Alphabet = QStringLiteral("ABC");
    const QStringList words = {"AAB;90", "ABC;10", "CAB;50", "ABD;99"};
    EXPECT_EQ(FirstFill(g, words, Opts(OpStrong)), QStringLiteral("ABD"));
    // ABD has a letter outside the grid's alphabet, AAB lacks C.
    HeadlessHost host;
    EXPECT_EQ(FirstFill(g, words, Opts(OpStrong, true), &host), QStringLiteral("CAB"));
    EXPECT_TRUE(host.Messages.empty());
}

TEST(PangramFill, AgreesWithBruteForceWithAndWithoutBackJumping)
{
    const QStringList words
        = {"CAT", "CAR", "COT", "ACE", "ARE", "ATE", "TEA", "TEN", "EAR", "ERA", "RAT", "TAR", "OAT", "ORE", "TOE",
           "ART", "NET", "ANT", "RAN", "NOR", "ONE", "EON", "ROT", "TOR", "CAN", "CON", "NAT", "ACT", "ARC", "ORC"};
    TFillGridDef g = TFillGridDef::FromRows({"...", ".#.", "..."});
    g.Alphabet = QStringLiteral("ACENORT");
    const int want = BruteCount(g, words, g.Alphabet);
    ASSERT_GT(want, 0);
    for (bool backJump : {true, false}) {
        for (TOptimise opt : {OpStrong, OpNone}) {
            SCOPED_TRACE(std::to_string(backJump) + " " + std::to_string(int(opt)));
            TAutoFillOptions o = Opts(opt, true);
            o.BackJump = backJump;
            const std::vector<QString> fills = AllFills(g, words, o);
            for (const QString& fill : fills) {
                EXPECT_TRUE(std::all_of(g.Alphabet.begin(), g.Alphabet.end(), [&](QChar ch) {
                    return fill.contains(ch);
                })) << fill.toStdString();
            }
            EXPECT_EQ(int(fills.size()), want);
        }
    }
}

TEST(PangramFill, MissingLettersAreAskedAbout)
{
    TFillGridDef g = TFillGridDef::FromRows({"..."});
    g.Alphabet = QStringLiteral("ABCZ");
    const QStringList words = {"AAB;90", "CAB;50"};
    const QString ask = QStringLiteral("La lista de palabras no contiene todas las letras necesarias\npara un relleno "
                                       "pangramático, faltan estas letras: Z.\n\n¿Continuar usando el alfabeto "
                                       "reducido ABC?");
    // Cancel: no search, a quiet end without the refill.
    HeadlessHost no;
    no.Answer = 0;
    EXPECT_EQ(FirstFill(g, words, Opts(OpStrong, true), &no), QString());
    ASSERT_EQ(no.Messages.size(), 1u);
    EXPECT_EQ(no.Messages[0], ask);
    EXPECT_TRUE(no.Finished);
    EXPECT_FALSE(no.Outcome.Accepted);
    EXPECT_FALSE(no.Refill);
    // OK: the fill goes on with the letters the list has.
    HeadlessHost yes;
    EXPECT_EQ(FirstFill(g, words, Opts(OpStrong, true), &yes), QStringLiteral("CAB"));
    ASSERT_EQ(yes.Messages.size(), 1u);
}

TEST(PangramFill, TalliesSaturateAndKeepTheThemeBand)
{
    // Normal words at 99 and 100, theme words (list score + 101) at 150,
    // 250 and 255, and a word at 0; weights 3 and 4 for codes 1 and 2, added
    // once per distinct letter.
    TAutoWordList l;
    l.BuildFromRecords(2, {{1, 2}, {1, 1}, {1, 3}, {1, 2}, {2, 3}, {3, 3}}, {99, 100, 150, 250, 255, 0});
    std::array<int32_t, 128> w{};
    w[1] = 3;
    w[2] = 4;
    l.SetTallyScores(w);
    const std::vector<int> want = {100, 100, 153, 255, 255, 0};
    const std::vector<bool> theme = {false, false, true, true, true, false};
    for (int i = 0; i < l.Count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(l.Score(i), want[size_t(i)]);
        EXPECT_EQ(l.IsTheme(i), theme[size_t(i)]);
    }
    // Large weights never carry a normal word into the theme band.
    w[3] = 1000;
    l.SetTallyScores(w);
    EXPECT_EQ(l.Score(5), 100);
    EXPECT_EQ(l.Score(2), 255);
    // Cleared scores keep the theme band: theme words at 101 plus weights.
    l.ClearTallyScores();
    w[3] = 0;
    l.SetTallyScores(w);
    const std::vector<int> cleared = {7, 3, 104, 108, 105, 0};
    for (int i = 0; i < l.Count; ++i)
        EXPECT_EQ(l.Score(i), cleared[size_t(i)]) << i;
}

TEST(FillOptions, EveryOptimisationOffersEachFillOnceWithOneOrSeveralWorkers)
{
    const QStringList words = {"CAT",  "CAR",  "COT",  "ACE",  "ARE",  "ATE",  "TEA",  "TEN",  "EAR",  "ERA",  "RAT",
                               "TAR",  "OAT",  "ORE",  "TOE",  "ART",  "NET",  "ANT",  "RAN",  "NOR",  "ONE",  "EON",
                               "ROT",  "TOR",  "CAN",  "CON",  "NAT",  "ACT",  "ARC",  "ORC",  "CART", "TEAR", "RATE",
                               "NEAR", "EARN", "TONE", "NOTE", "CORE", "ACNE", "ONCE", "CONE", "TACO"};
    const TFillGridDef g = TFillGridDef::FromRows({"...", ".#.", "..."});
    const int want = BruteCount(g, words);
    ASSERT_GT(want, 1);
    const struct {
        TOptimise opt;
        int level;
    } cases[] = {{OpStrong, 1}, {OpScore, 1}, {OpTheme, 2}, {OpReliability, 1}, {OpNone, 1}};
    for (const auto& c : cases) {
        for (int workers : {1, 2, 4}) {
            SCOPED_TRACE(std::to_string(int(c.opt)) + " " + std::to_string(workers));
            TAutoFillOptions o = Opts(c.opt, false, c.level);
            o.CPUOption = workers;
            const std::vector<QString> fills = AllFills(g, words, o);
            EXPECT_EQ(std::set<QString>(fills.begin(), fills.end()).size(), fills.size());
            EXPECT_EQ(int(fills.size()), want);
        }
    }
}
