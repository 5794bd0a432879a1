// Repeated letter runs in a fill: with the check on, every fill the search
// finds is one in which no two words share a run of the stated length,
// except runs that the setter's own letters make in both; and the runs of
// the grid's words are mapped into letter codes as the check reads them.

#include "TestSupport.h"

#include "fill/AutoFill.h"
#include "tests/fill/HeadlessHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

using namespace qlx;

namespace {

// The letter of every square in one fill.
using TCells = std::vector<QString>;

// No two slots share a run of n letters unless both runs lie wholly on
// squares the grid already held.
bool NoRepeatedRuns(const TFillGridDef& g, const TCells& cells, int n)
{
    struct Run {
        size_t slot;
        bool fixed;
    };
    std::map<QString, std::vector<Run>> runs;
    for (size_t i = 0; i < g.Slots.size(); ++i) {
        const std::vector<int>& c = g.Slots[i].Cells;
        for (size_t q = 0; q + size_t(n) <= c.size(); ++q) {
            QString r;
            bool fixed = true;
            for (size_t k = q; k < q + size_t(n); ++k) {
                r += cells[size_t(c[k])];
                fixed = fixed && !g.Text[size_t(c[k])].isEmpty();
            }
            runs[r].push_back({i, fixed});
        }
    }
    for (const auto& [r, where] : runs) {
        for (size_t a = 0; a < where.size(); ++a)
            for (size_t b = a + 1; b < where.size(); ++b)
                if (where[a].slot != where[b].slot && !(where[a].fixed && where[b].fixed))
                    return false;
    }
    return true;
}

// Every fill of distinct words, by brute force, that passes the rule (n 0:
// no rule).
std::set<TCells> BruteFills(const TFillGridDef& g, const QStringList& words, int n)
{
    if (n == 0)
        return test::BruteFills(g, words);
    return test::BruteFills(g, words, [&](const TCells& cells) { return NoRepeatedRuns(g, cells, n); });
}

// Every fill the engine finds, silently and exhaustively.
std::set<TCells> EngineFills(const TFillGridDef& g, const QStringList& words, int n, bool backJump)
{
    std::set<TCells> out;
    TAutoFillOptions o;
    o.Silent = true;
    o.CPUOption = 1;
    o.BackJump = backJump;
    o.CheckSubStringDuplicates = n > 0;
    o.SubStringLength = n;
    o.OnFill = [&](const TAutoFill& e, const TFillThreadData& d) {
        TCells cells(g.Text.begin(), g.Text.end());
        for (size_t c = 0; c < cells.size(); ++c) {
            if (g.IsLetter[c] && cells[c].isEmpty())
                cells[c] = QChar(e.Alph.Char(d.CurrentGrid[c]));
        }
        EXPECT_TRUE(out.insert(cells).second) << "a fill found twice";
        return false;
    };
    TAutoFill f(nullptr, g, LinesFillWords(words), o);
    f.StartFilling();
    if (f.NothingToDo == TFail::FOK)
        f.RunSearch();
    return out;
}

using qlx::test::Words3;

} // namespace

TEST(SubStringFill, EveryFillFoundIsEveryFillWithoutRepeatedRuns)
{
    struct Case {
        QStringList rows;
        int n;
    };
    const QStringList words
        = Words3() + QStringList{"CART", "TEAR", "RATE", "NEAR", "EARN", "TONE", "NOTE", "CORE", "ACNE", "TARN"};
    const Case cases[] = {
        {{"...", ".#.", "..."}, 2},
        {{"...", ".#.", "..."}, 3},
        {{"C..", "...", "..#"}, 2},
        {{"...#", ".#..", "...."}, 3},
        {{"...#", ".#..", "...."}, 2},
        // A run the setter placed in the grid refuses it elsewhere.
        {{"CAT#", "####", "...."}, 2},
        {{"CAT#", "####", "...."}, 3},
    };
    bool someRefused = false;
    for (const Case& c : cases) {
        SCOPED_TRACE((c.rows.join(u'/') + QStringLiteral(" n=%1").arg(c.n)).toStdString());
        const TFillGridDef g = TFillGridDef::FromRows(c.rows);
        const std::set<TCells> want = BruteFills(g, words, c.n);
        someRefused = someRefused || want.size() < BruteFills(g, words, 0).size();
        EXPECT_EQ(EngineFills(g, words, c.n, true), want);
        EXPECT_EQ(EngineFills(g, words, c.n, false), want);
    }
    EXPECT_TRUE(someRefused); // the rule did take fills away
}

TEST(SubStringFill, CheckOffKeepsRepeatedRuns)
{
    const TFillGridDef g = TFillGridDef::FromRows({"CAT#", "####", "...."});
    const QStringList words = {"CAT", "CATS", "SCAT", "BOAT"};
    EXPECT_EQ(EngineFills(g, words, 0, true).size(), 3u);
    EXPECT_EQ(EngineFills(g, words, 3, true).size(), 1u); // only BOAT
}

TEST(SubStringFill, StoredLengthBelowTwoCountsTheDefaultRun)
{
    const std::pair<int, int> cases[] = {{0, 4}, {1, 4}, {-3, 4}, {2, 2}, {7, 7}, {99, kMaxFillWordLen}};
    for (const auto& [stored, run] : cases)
        EXPECT_EQ(SubStringRunLength(stored), run) << stored;
}

TEST(SubStringFill, MappedRunsOfPartialWords)
{
    TAutoFillOptions o;
    o.CheckSubStringDuplicates = true;
    o.SubStringLength = 3;
    TAutoFill f(nullptr, TFillGridDef::FromRows({"AB.CDE.FGHI", "###########"}), LinesFillWords({"ABXCDEYFGHI"}), o);
    f.StartFilling();
    ASSERT_EQ(f.SubStringLength, 3);
    ASSERT_EQ(f.GridStartSubstrings.size(), 1);
    EXPECT_EQ(f.GridStartSubstrings[0], QStringLiteral("AB\aCDE\aFGHI"));
    auto codes = [&](const QString& s) {
        QByteArray b;
        for (QChar ch : s)
            b += ch == u'|' ? char(0) : char(f.Alph.Code(ch.unicode()));
        return b;
    };
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("AB"), QString()}, // shorter than the run: nothing
        {QStringLiteral("ABC"), QStringLiteral("ABC|")},
        {QStringLiteral("AB\aCDE\aFGHI"), QStringLiteral("CDE|FGHI|")},
        {QStringLiteral("\a\aXYZ"), QString()}, // letters outside the alphabet end a run
    };
    for (const auto& [word, runs] : cases)
        EXPECT_EQ(f.MapSubstrings({word}), codes(runs)) << word.toStdString();
    EXPECT_EQ(f.MapSubstrings({QStringLiteral("ABC"), QStringLiteral("DEF")}), codes(QStringLiteral("ABC|DEF|")));
}
