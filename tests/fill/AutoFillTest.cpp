#include "TestSupport.h"

#include "fill/AutoFill.h"
#include "tests/fill/HeadlessHost.h"
#include "platform/Synchronize.h"
#include "wordlists/WideStrListLen.h"

#include <gtest/gtest.h>

#include <QSet>

#include <functional>
#include <set>

using namespace qlx;
using namespace qlx::test;

namespace {

QStringList Words3()
{
    return { "CAT", "CAR", "COT", "ACE", "ARE", "ATE", "TEA", "TEN", "EAR", "ERA", "RAT", "TAR", "OAT", "ORE", "TOE",
        "ART", "NET", "ANT", "RAN", "NOR", "ONE", "EON", "ROT", "TOR", "CAN", "CON", "NAT", "ACT", "ARC", "ORC" };
}

// Counts every fill the engine offers when the user keeps asking for the next.
int EngineCount(const QStringList& rows, const QStringList& words, bool backJump, int64_t* nodes = nullptr,
    int helperStartMs = TAutoFillOptions{}.HelperStartMs)
{
    HeadlessHost host;
    host.Answer = 0; // "show the last one?" - no
    TAutoFillOptions o;
    o.BackJump = backJump;
    o.HelperStartMs = helperStartMs;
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
    const QStringList rows = { "...", ".#.", "..." };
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

TEST(AutoFill, EveryFillOnceAgainstBruteForce)
{
    const std::vector<QStringList> grids = {
        { "...", ".#.", "..." },
        { "...", "...", "..." },
        { "C..", "...", "..#" },
        { "...#", ".#..", "...." },
    };
    QStringList words = Words3() + QStringList{ "CART", "TEAR", "RATE", "NEAR", "EARN", "TONE", "NOTE", "CORE", "ACNE" };
    for (const QStringList& rows : grids) {
        SCOPED_TRACE(rows.join(u'/').toStdString());
        const int want = BruteCount(TFillGridDef::FromRows(rows), words);
        EXPECT_EQ(EngineCount(rows, words, true), want);
        EXPECT_EQ(EngineCount(rows, words, false), want);
    }
}

// With every worker searching from the first step, a worker that finds a
// fill while another's is shown waits and shows it next: the user's "next"
// for the shown fill must not make it drop its own. The race is narrow, so
// the grid is filled many times.
TEST(AutoFill, EveryFillOnceWhenTheWorkersStartAtOnce)
{
    const QStringList rows = { "...", "...", "..." };
    QStringList words = Words3() + QStringList{ "CART", "TEAR", "RATE", "NEAR", "EARN", "TONE", "NOTE", "CORE", "ACNE" };
    const int want = BruteCount(TFillGridDef::FromRows(rows), words);
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(EngineCount(rows, words, round % 2 == 0, nullptr, 0), want);
    }
}

TEST(AutoFill, UnfillableGridEndsWithTheRefill)
{
    HeadlessHost host;
    TAutoFill f(&host, TFillGridDef::FromRows({ "QQQ", "...", "..." }), LinesFillWords(Words3()), {});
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
    TAutoFill f(&host, TFillGridDef::FromRows({ "...", ".#.", "..." }),
        LinesFillWords({ "AAA", "BBB" }), {});
    f.Start();
    f.WaitFor();
    EXPECT_EQ(f.NothingToDo, TFail::FNoFitWithoutRepeats);
    ASSERT_FALSE(host.Messages.empty());
    EXPECT_TRUE(host.Messages.back().startsWith(QStringLiteral("No hay suficientes palabras")));
}

TEST(AutoFill, MinimumScoreIsHonoured)
{
    HeadlessHost host;
    TAutoFill f(&host, TFillGridDef::FromRows({ "..." }), LinesFillWords({ "CAT;10", "DOG;80" }, 50), {});
    f.Start();
    ASSERT_TRUE(PumpUntil(f, [&] { return host.Querying; }));
    EXPECT_EQ(host.Row(TFillGridDef::FromRows({ "..." }), 0), QStringLiteral("DOG"));
    f.FillStateChange(fcAccept, false);
    f.WaitFor();
    EXPECT_EQ(host.Outcome.Words.at(0).Text, QStringLiteral("DOG"));
}

TEST(AutoFill, Commands)
{
    const QStringList rows = { "...", ".#.", "..." };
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
    f.FillStateChange(fcPrevious, false); // served by the main thread alone
    EXPECT_EQ(f.FillShowingNum.load(), 1);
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
    TAutoFill f(&host, TFillGridDef::FromRows({ "...", ".#.", "..." }), LinesFillWords(words), {});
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
    TAutoFill f(&host, TFillGridDef::FromRows({ "......", "......", "......", "......", "......", "......" }),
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
    for (const Case c : { Case{ fcNextLarge, false }, Case{ fcNextSmallBeginning, true },
             Case{ fcNextLargeBeginning, true }, Case{ fcBestSmall, false }, Case{ fcBestLarge, false },
             Case{ fcBestSmallBeginning, true } }) {
        SCOPED_TRACE(c.code);
        HeadlessHost host;
        host.Answer = 1; // show the last fill when the series runs out
        TAutoFillOptions o;
        o.RefillNumSmall = 3;
        o.RefillNumLarge = 5;
        TAutoFill f(&host, TFillGridDef::FromRows({ "...", ".#.", "..." }), LinesFillWords(Words3()), o);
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
    TAutoFill f(&host, TFillGridDef::FromRows({ "...", ".#.", "..." }), LinesFillWords(Words3()), {});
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
    } cases[] = { { { QStringLiteral("cat") }, "CAT" }, { { QStringLiteral("E-L-K") }, "ELK" }, { {}, "DOG" } };
    for (const auto& c : cases) {
        HeadlessHost host;
        TAutoFillOptions o;
        o.Optimise = OpTheme;
        o.ThemeWords = c.theme;
        TAutoFill f(&host, TFillGridDef::FromRows({ "..." }), LinesFillWords({ "CAT;10", "DOG;80" }), o);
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
    for (const QString& filter : { QStringLiteral("C*"), QStringLiteral("^C.+$") }) {
        SCOPED_TRACE(filter.toStdString());
        HeadlessHost host;
        TFillGridDef g = TFillGridDef::FromRows({ "..." });
        g.PatternFilter = filter;
        TAutoFill f(&host, g, LinesFillWords({ "CAT;90", "COT;80", "DOG;10" }), {});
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
    for (const Case& c : { Case{ QStringLiteral("(A+"), QStringLiteral("..."), QStringLiteral("no es válido") },
             // Catastrophic backtracking on the fixture word: the match limit ends it, never a hang.
             Case{ QStringLiteral("(A+)+$"), QString(31, u'.'), QStringLiteral("demasiado complejo") } }) {
        SCOPED_TRACE(c.filter.toStdString());
        HeadlessHost host;
        TFillGridDef g = TFillGridDef::FromRows({ c.row });
        g.PatternFilter = c.filter;
        TAutoFill f(&host, g, LinesFillWords({ "CAT", a30b }), {});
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
    TAutoFill f(&host, TFillGridDef::FromRows({ "...", ".#.", "..." }), broken, {});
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
    for (const Case& c : { Case{ { "...", "#.#", "#.#" }, { "CAT;10", "COT;60", "DOG;80", "TOT;40" }, 140 },
             Case{ { "..", ".." }, { "AB;30", "CD;20", "AC;5" }, 55 } }) {
        SCOPED_TRACE(c.rows.join(u'/').toStdString());
        TAutoFill f(nullptr, TFillGridDef::FromRows(c.rows), LinesFillWords(c.words), {});
        f.StartFilling();
        EXPECT_EQ(f.GetBestPossibleScore(), c.best);
    }
}
