// The background checker on a headless grid: its findings, section verdicts
// and forced letters, the cache, the time limit and the stop and end calls.

#include "tests/grid/EditFakes.h"

#include "TestSupport.h"

#include "fill/BackgroundFiller.h"
#include "platform/Synchronize.h"
#include "shell/MainSettings.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <climits>
#include <cstdlib>

using namespace qlx;
using namespace qlx::test;

namespace {

// Serves the checker's main-thread calls until pred holds; a checker that
// never gets there fails the test and ends the program (no hang in CI).
void PumpOrDie(const std::function<bool()>& pred, int limitMs = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > limitMs) {
            ADD_FAILURE() << "the checker did not get there within " << limitMs << " ms";
            std::_Exit(1);
        }
        CheckSynchronize(5);
    }
}

// A grid, its host's options and a checker over given words.
struct Checked {
    EditGrid e;
    TSectionCache ownCache;
    std::unique_ptr<TBackgroundFiller> c;
    bool started = false;

    explicit Checked(const std::vector<QString>& rows) : e(int(rows.size()), int(rows[0].size()), rows) {}
    ~Checked()
    {
        e->SetBackgroundFiller(nullptr);
        c.reset();
    }
    void Make(const QStringList& words, const TGridInsightOptions& o, int minScore = 0, TSectionCache* cache = nullptr)
    {
        e->SetBackgroundFiller(nullptr);
        c.reset();
        e.host.insight = o;
        c = std::make_unique<TBackgroundFiller>(*e.grid, o, LinesFillWords(words, minScore), QStringLiteral("test"),
            minScore, cache ? cache : &ownCache);
        e->SetBackgroundFiller(c.get());
        started = false;
    }
    // Runs one pass to its end.
    void Pass()
    {
        const int before = c->Passes();
        if (!started)
            c->Start();
        else
            c->ResumeEvent();
        started = true;
        PumpOrDie([&] { return c->Passes() > before && c->Idle(); });
    }
    std::vector<QString> Messages() const
    {
        std::vector<QString> out;
        if (const TCheckerStatusList* l = e.grid->GridSlotStatus())
            for (const TCheckerStatus& s : l->Items)
                out.push_back(s.Msg);
        return out;
    }
    QString ForcedRow(int y) const
    {
        QString s;
        const TCheckerStatusList* l = e.grid->GridSlotStatus();
        for (int x = 1; x <= e.grid->xmax(); ++x) {
            const char16_t ch = l ? l->ForcedAt(x, y) : 0;
            s += ch ? QChar(ch) : QChar(u'.');
        }
        return s;
    }
};

TGridInsightOptions Opts(bool forced = true)
{
    TGridInsightOptions o;
    o.Enabled = true;
    o.Forced = forced;
    return o;
}

} // namespace

TEST(BackgroundFiller, Defaults)
{
    const TGridInsightStored s;
    EXPECT_FALSE(s.Enabled);
    EXPECT_TRUE(s.DuplicateWords && s.Forced && s.NoFit && s.NoIntersect && s.NoIntersects && s.FullFill);
    EXPECT_FALSE(s.DuplicateSubStrings || s.Spelling);
    EXPECT_EQ(s.Timeout, 4);
    const TGridInsightOptions o;
    EXPECT_TRUE(o.GridSettings);
    EXPECT_TRUE(o.DuplicateWords && o.NoFit && o.NoIntersect && o.NoIntersects && o.FullFill);
    EXPECT_FALSE(o.DuplicateSubStrings || o.Spelling);
    EXPECT_EQ(o.Timeout, 4);
    Checked k({ "..." });
    k.Make({ "CAT" }, Opts(true));
    EXPECT_EQ(k.c->MaxFillCount(), 20);
    EXPECT_EQ(k.c->TimeoutMs(), 4000);
    EXPECT_TRUE(k.c->NotRunning);
    k.Make({ "CAT" }, Opts(false));
    EXPECT_EQ(k.c->MaxFillCount(), 2);
}

TEST(BackgroundFiller, TimeLimitIsClamped)
{
    const std::pair<int, int> cases[] = { { 0, 1000 }, { -5, 1000 }, { 1, 1000 }, { 4, 4000 }, { 3600, 3600000 },
        { 3601, 3600000 }, { INT_MAX, 3600000 } };
    for (const auto& [seconds, ms] : cases)
        EXPECT_EQ(CheckerTimeoutMs(seconds), ms) << seconds;
}

TEST(BackgroundFiller, SectionVerdictsAndForcedLetters)
{
    struct Case {
        const char* name;
        QStringList words;
        bool forced;
        QString row; // forced letters of the slot
        int fills;
    };
    const Case cases[] = {
        { "one fill forces every open letter", { "CAT" }, true, "CAT", 1 },
        { "two fills force their common letters", { "CAT", "COT" }, true, "C.T", 2 },
        { "three fills, forced letters on: all counted", { "CAT", "COT", "CUT" }, true, "C.T", 3 },
        { "forced letters off: the search stops at the second", { "CAT", "COT", "CUT" }, false, "...", 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Checked k({ "...", "###" });
        k.Make(c.words, Opts(c.forced));
        k.Pass();
        const std::vector<TGridSection> sections = k.c->Sections();
        ASSERT_EQ(sections.size(), 1u);
        EXPECT_EQ(sections[0].Status, TFail::FOK);
        EXPECT_EQ(sections[0].FillCount, c.fills);
        EXPECT_EQ(k.c->GetStatus(), TFail::FOK);
        EXPECT_EQ(k.ForcedRow(1), c.row);
        EXPECT_EQ(k.e->GetSq(2, 1)->FillStatus(), TFail::FOK);
    }
}

TEST(BackgroundFiller, Findings)
{
    struct Case {
        const char* name;
        std::vector<QString> rows;
        QStringList words;
        bool spelling;
        std::vector<QString> messages;
        TFail verdict;
    };
    const Case cases[] = {
        { "repeated words", { "CAT", "###", "CAT" }, { "CAT" }, false, { kMsgDuplicate, kMsgDuplicate }, TFail::FUnknown },
        { "words not in the list", { "CAT", "###", "DOG" }, { "DOG" }, true, { kMsgNotInList }, TFail::FUnknown },
        { "a slot without a fit", { "Q..", "###" }, { "CAT" }, false, { kMsgNoMatch }, TFail::FNoFit },
        { "crossings whose letters never agree", { ".X", "Y#" }, { "AX", "BY" }, false,
            { kMsgNoIntersection, kMsgNoIntersection }, TFail::FNoFit },
        { "no fill for the section", { "..", ".." }, { "AB", "BA" }, false, {}, TFail::FNoFit },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Checked k(c.rows);
        TGridInsightOptions o = Opts();
        o.Spelling = c.spelling;
        k.Make(c.words, o);
        k.Pass();
        EXPECT_EQ(k.Messages(), c.messages);
        EXPECT_EQ(k.c->GetStatus(), c.verdict);
    }
}

TEST(BackgroundFiller, CacheOfMoreThan10000IsEmptiedAfterTheLookup)
{
    for (const size_t extra : { size_t(9999), size_t(10000) }) {
        SCOPED_TRACE(extra);
        Checked k({ "...", "###" });
        k.Make({ "CAT", "COT" }, Opts());
        k.Pass();
        ASSERT_EQ(k.ownCache.Size(), 1u);
        ASSERT_EQ(k.c->SearchedSections(), 1);
        // The section's stored verdict is changed so that a lookup shows.
        const QByteArray signature = k.c->Sections()[0].Signature;
        k.ownCache.Store(signature, { TFail::FNoFullFill, {} });
        for (size_t i = 0; i < extra; ++i)
            k.ownCache.Store(QByteArray::number(qulonglong(i)), {});
        k.Pass();
        EXPECT_EQ(k.c->SearchedSections(), 1); // taken from the cache
        EXPECT_EQ(k.c->Sections()[0].Status, TFail::FNoFullFill);
        EXPECT_EQ(k.ownCache.Size(), extra + 1 > TSectionCache::MaxEntries ? 0u : extra + 1);
    }
}

TEST(BackgroundFiller, ChangedMinimumScoreOrListsSearchAgain)
{
    TSectionCache cache;
    struct Case {
        int minScore;
        int searched;
    };
    Checked k({ "...", "###" });
    const QStringList words = { "CAT;50", "COT;60" };
    for (const Case c : { Case{ 0, 1 }, Case{ 0, 0 }, Case{ 55, 1 }, Case{ 55, 0 } }) {
        k.Make(words, Opts(), c.minScore, &cache);
        k.Pass();
        EXPECT_EQ(k.c->SearchedSections(), c.searched) << c.minScore;
    }
    // The time limit is part of what the verdict depends on.
    TGridInsightOptions o = Opts();
    o.Timeout = 9;
    k.Make(words, o, 0, &cache);
    k.Pass();
    EXPECT_EQ(k.c->SearchedSections(), 1);
}

TEST(BackgroundFiller, StopAndEnd)
{
    Checked k({ "...", "###" });
    k.Make({ "CAT" }, Opts());
    k.c->WaitStop(); // never started: at once
    EXPECT_TRUE(k.c->NotRunning);
    k.Pass();
    const int passes = k.c->Passes();
    k.c->WaitStop(); // idle: at once, nothing runs
    EXPECT_EQ(k.c->Passes(), passes);
    EXPECT_TRUE(k.c->WaitEnd());
    EXPECT_FALSE(k.c->WaitEnd());
    EXPECT_EQ(k.c->WantingQuit.load(), TBackgroundFillerPort::QuitEnd);
}

TEST(BackgroundFiller, TimeLimitNeverOverwritesACommand)
{
    for (const int command : { 1, 2 }) {
        std::atomic<int> q{ command };
        TTimerThread::Tick(q);
        EXPECT_EQ(q.load(), command);
    }
    std::atomic<int> q{ 0 };
    TTimerThread::Tick(q);
    EXPECT_EQ(q.load(), TBackgroundFiller::QuitTimeLimit);
    // The thread itself: expiry sets the limit; finishing first does not.
    std::atomic<int> expired{ 0 };
    {
        TTimerThread t(expired, 1);
        PumpOrDie([&] { return expired.load() == TBackgroundFiller::QuitTimeLimit; });
        t.FinishThreadExecution();
    }
    std::atomic<int> finished{ 0 };
    {
        TTimerThread t(finished, 3600000);
        t.FinishThreadExecution();
    }
    EXPECT_EQ(finished.load(), 0);
}

TEST(BackgroundFiller, GridFreedWhileItsCheckerRunsEndsItFirst)
{
    struct ListHost : EditHost {
        TWordList* WordListNamed(const QString&) override { return reinterpret_cast<TWordList*>(this); }
    };
    for (int k = 0; k < 20; ++k) {
        ListHost host;
        host.insight = Opts();
        host.insight.GridSettings = false;
        host.insight.WordList = QStringLiteral("list");
        auto grid = std::make_unique<TGrid>(5, 5, &host);
        Paint(*grid, { "A....", ".....", ".....", ".....", "....." });
        grid->SetBackgroundFiller(nullptr);
        grid->SetBackgroundFillerFactory([](TGrid& g, int, const std::vector<TWordList*>&) {
            return std::make_unique<TBackgroundFiller>(g, g.Host()->GridInsightOptions(),
                LinesFillWords({ "ABCDE", "AEIOU", "BCDFG" }), QStringLiteral("list"), 0);
        });
        grid->ReStartBackgroundFiller();
        ASSERT_NE(grid->BackgroundFiller(), nullptr);
        for (int i = 0; i < k; ++i)
            CheckSynchronize(0);
        grid.reset(); // ends the checker, serving its pending calls
    }
}
