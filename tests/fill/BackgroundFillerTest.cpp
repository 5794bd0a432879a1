// The background checker on a headless grid: its findings, section verdicts
// and forced letters, the cache, the time limit and the stop and end calls.

#include "tests/grid/EditFakes.h"

#include "TestSupport.h"

#include "fill/BackgroundFiller.h"
#include "platform/Synchronize.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <climits>
#include <cstdlib>

using namespace qlx;
using namespace qlx::test;

namespace {

// Serves the checker's main-thread calls until pred holds; a checker that
// never gets there fails the test and ends the program (no hang in CI).
void PumpOrDie(const std::function<bool()>& pred, int limitMs = qlx::test::kPatienceMs)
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

    explicit Checked(const std::vector<QString>& rows)
        : e(int(rows.size()), int(rows[0].size()), rows)
    {
    }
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

// A checker switched on with every other option as it comes: it reports
// repeated words and slots nothing fits, but neither words missing from
// the lists nor repeated runs of letters, and it stops counting a section's
// fills at the second without forcing letters.
TEST(BackgroundFiller, WhatTheDefaultOptionsCheck)
{
    struct Case {
        const char* name;
        std::vector<QString> rows;
        QStringList words;
        std::vector<QString> messages;
    };
    const Case cases[] = {
        {"repeated words", {"CAT", "###", "CAT"}, {"CAT"}, {kMsgDuplicate, kMsgDuplicate}},
        {"a slot without a fit", {"Q..", "###"}, {"CAT"}, {kMsgNoMatch}},
        {"words not in the list", {"CAT", "###", "DOG"}, {"DOG"}, {}},
        {"a repeated run of letters", {"CATSX", "#####", "SCATS"}, {"CATSX", "SCATS"}, {}},
    };
    TGridInsightOptions o;
    o.Enabled = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Checked k(c.rows);
        k.Make(c.words, o);
        k.Pass();
        EXPECT_EQ(k.Messages(), c.messages);
    }

    Checked k({"...", "###"});
    k.Make({"CAT", "COT", "CUT"}, o);
    EXPECT_TRUE(k.c->NotRunning) << "made, not started";
    k.Pass();
    const std::vector<TGridSection> sections = k.c->Sections();
    ASSERT_EQ(sections.size(), 1u);
    EXPECT_EQ(sections[0].FillCount, 2);
    EXPECT_EQ(k.ForcedRow(1), "...");
}

TEST(BackgroundFiller, TimeLimitIsClamped)
{
    const std::pair<int, int> cases[]
        = {{0, 1000}, {-5, 1000}, {1, 1000}, {4, 4000}, {3600, 3600000}, {3601, 3600000}, {INT_MAX, 3600000}};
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
        {"one fill forces every open letter", {"CAT"}, true, "CAT", 1},
        {"two fills force their common letters", {"CAT", "COT"}, true, "C.T", 2},
        {"three fills, forced letters on: all counted", {"CAT", "COT", "CUT"}, true, "C.T", 3},
        {"forced letters off: the search stops at the second", {"CAT", "COT", "CUT"}, false, "...", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Checked k({"...", "###"});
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
        {"repeated words", {"CAT", "###", "CAT"}, {"CAT"}, false, {kMsgDuplicate, kMsgDuplicate}, TFail::FUnknown},
        {"words not in the list", {"CAT", "###", "DOG"}, {"DOG"}, true, {kMsgNotInList}, TFail::FUnknown},
        {"a slot without a fit", {"Q..", "###"}, {"CAT"}, false, {kMsgNoMatch}, TFail::FNoFit},
        {"crossings whose letters never agree",
         {".X", "Y#"},
         {"AX", "BY"},
         false,
         {kMsgNoIntersection, kMsgNoIntersection},
         TFail::FNoFit},
        {"no fill for the section", {"..", ".."}, {"AB", "BA"}, false, {}, TFail::FNoFit},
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
    for (const size_t extra : {size_t(9999), size_t(10000)}) {
        SCOPED_TRACE(extra);
        Checked k({"...", "###"});
        k.Make({"CAT", "COT"}, Opts());
        k.Pass();
        ASSERT_EQ(k.ownCache.Size(), 1u);
        ASSERT_EQ(k.c->SearchedSections(), 1);
        // The section's stored verdict is changed so that a lookup shows.
        const QByteArray signature = k.c->Sections()[0].Signature;
        k.ownCache.Store(signature, {TFail::FNoFullFill, {}});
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
    Checked k({"...", "###"});
    const QStringList words = {"CAT;50", "COT;60"};
    for (const Case c : {Case{0, 1}, Case{0, 0}, Case{55, 1}, Case{55, 0}}) {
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
    Checked k({"...", "###"});
    k.Make({"CAT"}, Opts());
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
    for (const int command : {1, 2}) {
        std::atomic<int> q{command};
        TTimerThread::Tick(q);
        EXPECT_EQ(q.load(), command);
    }
    std::atomic<int> q{0};
    TTimerThread::Tick(q);
    EXPECT_EQ(q.load(), TBackgroundFiller::QuitTimeLimit);
    // The thread itself: expiry sets the limit; finishing first does not.
    std::atomic<int> expired{0};
    {
        TTimerThread t(expired, 1);
        PumpOrDie([&] { return expired.load() == TBackgroundFiller::QuitTimeLimit; });
        t.FinishThreadExecution();
    }
    std::atomic<int> finished{0};
    {
        TTimerThread t(finished, 3600000);
        t.FinishThreadExecution();
    }
    EXPECT_EQ(finished.load(), 0);
}

TEST(BackgroundFiller, GridFreedWhileItsCheckerRunsEndsItFirst)
{
    for (int k = 0; k < 20; ++k) {
        FakeGridHost host;
        host.namedList = reinterpret_cast<TWordList*>(&host); // only passed on to the factory
        host.insight = Opts();
        host.insight.GridSettings = false;
        host.insight.WordList = QStringLiteral("list");
        auto grid = std::make_unique<TGrid>(5, 5, &host);
        Paint(*grid, {"A....", ".....", ".....", ".....", "....."});
        grid->SetBackgroundFiller(nullptr);
        grid->SetBackgroundFillerFactory([](TGrid& g, int, const std::vector<TWordList*>&) {
            return std::make_unique<TBackgroundFiller>(g, g.Host()->GridInsightOptions(),
                                                       LinesFillWords({"ABCDE", "AEIOU", "BCDFG"}),
                                                       QStringLiteral("list"), 0);
        });
        grid->ReStartBackgroundFiller();
        ASSERT_NE(grid->BackgroundFiller(), nullptr);
        for (int i = 0; i < k; ++i)
            CheckSynchronize(0);
        grid.reset(); // ends the checker, serving its pending calls
    }
}

namespace {

// The squares of the findings with a given text, as "x,y" lists per finding.
std::vector<QString> FindingSquares(const Checked& k, const QString& msg)
{
    std::vector<QString> out;
    if (const TCheckerStatusList* l = k.e.grid->GridSlotStatus()) {
        for (const TCheckerStatus& s : l->Items) {
            if (s.Msg != msg)
                continue;
            QStringList sq;
            for (const QPoint& p : s.Slot.GridSquares)
                sq << QStringLiteral("%1,%2").arg(p.x()).arg(p.y());
            out.push_back(sq.join(u' '));
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

TGridInsightOptions SubstringOpts(int length, bool duplicateWords = true)
{
    TGridInsightOptions o = Opts();
    o.GridSettings = false;
    o.DuplicateSubStrings = true;
    o.SubStringLength = length;
    o.DuplicateWords = duplicateWords;
    return o;
}

} // namespace

TEST(BackgroundFiller, RepeatedSubstringsAreMarkedOnTheirSquares)
{
    struct Case {
        const char* name;
        std::vector<QString> rows;
        int length;
        bool duplicateWords;
        std::vector<QString> squares; // of the substring findings, sorted
    };
    const Case cases[] = {
        {"a run of three in two words", {"CATS", "####", "SCAT"}, 3, true, {"1,1 2,1 3,1", "2,3 3,3 4,3"}},
        {"overlapping runs make one stretch", {"CATS", "####", "SCAT"}, 2, true, {"1,1 2,1 3,1", "2,3 3,3 4,3"}},
        {"no run as long as asked", {"CATS", "####", "SCAT"}, 4, true, {}},
        {"no length stored: the default run of four",
         {"CATSX", "#####", "SCATS"},
         0,
         true,
         {"1,1 2,1 3,1 4,1", "2,3 3,3 4,3 5,3"}},
        {"equal words are repeated words, not repeated runs", {"CAT", "###", "CAT"}, 2, true, {}},
        {"unless repeated words are not reported", {"CAT", "###", "CAT"}, 2, false, {"1,1 2,1 3,1", "1,3 2,3 3,3"}},
        {"runs of a partial word count", {"CATS", "####", "CAT."}, 3, true, {"1,1 2,1 3,1", "1,3 2,3 3,3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Checked k(c.rows);
        k.Make({"CATS", "SCAT", "CAT", "CATSX", "SCATS"}, SubstringOpts(c.length, c.duplicateWords));
        k.Pass();
        EXPECT_EQ(FindingSquares(k, kMsgSubString), c.squares);
        for (const TCheckerStatus& s : k.e.grid->GridSlotStatus()->Items) {
            if (s.Msg == kMsgSubString) {
                EXPECT_EQ(s.Color, k.c->Options().Colors[3]);
            }
        }
    }
    // Off, nothing is reported.
    Checked k({"CATS", "####", "SCAT"});
    TGridInsightOptions o = SubstringOpts(3);
    o.DuplicateSubStrings = false;
    k.Make({"CATS", "SCAT"}, o);
    k.Pass();
    EXPECT_TRUE(FindingSquares(k, kMsgSubString).empty());
}

TEST(BackgroundFiller, SectionFillsAvoidRepeatedRunsAsTheSettingsSay)
{
    // The open row can take COT or ATE; ATE repeats "AT" of CAT.
    struct Case {
        const char* name;
        bool gridSettings;
        bool fillCheck; // the fill settings' own substring check
        bool duplicateSubStrings;
        QString forced; // forced letters of the open row
        bool checks;
    };
    const Case cases[] = {
        {"fixed settings, substrings on: only COT", false, false, true, "COT", true},
        {"fixed settings, substrings off: both", false, true, false, "...", false},
        {"puzzle settings with the fill's check: only COT", true, true, true, "COT", true},
        {"puzzle settings without it: both", true, false, true, "...", false},
        {"fill's check without the grid's runs: both", true, true, false, "...", true},
    };
    const TProFillSettings saved = ProSettings().ProFillSettings;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProSettings().ProFillSettings.FillFromOpts = c.fillCheck ? qlx::CheckSubStringDuplicates : 0;
        ProSettings().ProFillSettings.SubStringLength = 2;
        Checked k({"CAT", "###", "..."});
        TGridInsightOptions o = SubstringOpts(2);
        o.GridSettings = c.gridSettings;
        o.DuplicateSubStrings = c.duplicateSubStrings;
        k.Make({"CAT", "COT", "ATE"}, o);
        k.Pass();
        EXPECT_EQ(k.c->CheckSubStringDuplicates(), c.checks);
        EXPECT_EQ(k.ForcedRow(3), c.forced);
        EXPECT_EQ(k.c->GetStatus(), TFail::FOK);
    }
    ProSettings().ProFillSettings = saved;
}

TEST(BackgroundFiller, CrossingChecks)
{
    struct Case {
        const char* name;
        std::vector<QString> rows;
        QStringList words;
        bool noIntersects;
        std::vector<QString> reported; // squares of the crossing findings
        TFail verdict;
        QString forcedRow1, forcedRow2;
    };
    const Case cases[] = {
        // Each crossing of the top row agrees alone, but no word of it
        // starts with A and ends with D: the group fails in the first sweep,
        // and a section that cannot be filled forces no letters.
        {"a slot no word of which suits both crossings",
         {"...", "Q#Z"},
         {"ABC", "XBD", "AQ", "DZ"},
         true,
         {"1,1 2,1 3,1"},
         TFail::FNoFit,
         "...",
         "..."},
        {"reported only when asked",
         {"...", "Q#Z"},
         {"ABC", "XBD", "AQ", "DZ"},
         false,
         {},
         TFail::FNoFit,
         "...",
         "..."},
        // The bottom row outlives the first sweeps and fails only once the
        // down slots have narrowed to AXC and BXE: they fed the failure and
        // are the ones named.
        {"a failure after the first sweeps names the slots that fed it",
         {".QQ.", ".##.", "...."},
         {"AQQB", "CZZD", "EZZE", "AXC", "AYD", "BXE", "BYF"},
         true,
         {"1,1 1,2 1,3", "4,1 4,2 4,3"},
         TFail::FNoFit,
         "....",
         "...."},
        // Narrowing succeeds: AB across and down leave BC for the rest, and
        // the letters it leaves are shown as forced (four slots, three
        // words: no fill without a repeat).
        {"sweeps narrow to forced letters", {"A.", ".."}, {"AB", "BC", "CD"}, true, {}, TFail::FNoFit, ".B", "BC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Checked k(c.rows);
        TGridInsightOptions o = Opts();
        o.NoIntersects = c.noIntersects;
        k.Make(c.words, o);
        k.Pass();
        EXPECT_EQ(FindingSquares(k, kMsgNoIntersection), c.reported);
        EXPECT_TRUE(FindingSquares(k, kMsgNoMatch).empty());
        EXPECT_EQ(k.c->GetStatus(), c.verdict);
        EXPECT_EQ(k.ForcedRow(1), c.forcedRow1);
        EXPECT_EQ(k.ForcedRow(2), c.forcedRow2);
    }
}
