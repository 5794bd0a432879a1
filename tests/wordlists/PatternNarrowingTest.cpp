// A search reads only the runs of first characters its expression can start
// with. Whatever it skips must be exactly what a scan of every word rejects:
// for each length, the matches and the words an inverted search (which reads
// every word) returns must split that length's words between them.

#include "ListHelpers.h"
#include "TestSupport.h"

#include "wordlists/PatternSearch.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qlx;
using qlx::test::MakeList;

namespace {

std::vector<TScoredWord> NarrowingWords()
{
    return {
        {"sing", 50},    {"Sing", 40},      {"SING", 30},    {"string", 50},
        {"saying", 50},  {"swing", 50},     {"sting", 50},   {"ring", 50},
        {"éclair", 50},  {"Éclat", 50},     {"eclat", 50},   {"esprit", 50},
        {"ésprit", 50},  {"Über", 50},      {"uber", 50},    {"ursa", 50},
        {"ostrich", 50}, {"astir", 50},     {"istle", 50},   {"review", 50},
        {"redder", 50},  {"reader", 50},    {"undoer", 50},  {"unfed", 50},
        {"unread", 50},  {"refed", 50},     {"'tis", 50},    {"-ing", 50},
        {"O'Neil", 50},  {"ice cream", 50}, {"T-shirt", 50}, {"ñandu", 50},
        {"nandu", 50},   {"Åsa", 50},       {"asa", 50},     {QString::fromUtf8("\xF0\x9D\x94\xB8ING"), 50},
        {"zing", 50},    {"acting", 50},    {"aring", 50},
    };
}

QStringList Sorted(QStringList l)
{
    std::sort(l.begin(), l.end());
    return l;
}

// Checks every length of the list for one pattern; returns the match count.
int CheckPattern(TWordList& list, const QString& pattern)
{
    TWordFinder wf;
    wf.InitFinder(&list, pattern, QStringLiteral("[AEIOU]"));
    int total = 0;
    for (int len = 1; len <= 12; ++len) {
        QStringList all;
        for (const QString& w : test::Words(list, len))
            all << w.section(u'\t', 0, 0);
        TFoundWords hits;
        TFoundWords misses;
        list.OpenForRead(true);
        wf.Finder->GetPatternOfLen(hits, len, false, 0, {});
        wf.Finder->GetPatternOfLen(misses, len, true, 0, {});
        list.CloseForRead(false);
        EXPECT_EQ(Sorted(hits.Words() + misses.Words()), Sorted(all))
            << "pattern " << pattern.toStdString() << ", length " << len;
        total += hits.Count();
    }
    return total;
}

struct NarrowCase {
    const char* pattern;
    int expectedMin; // at least this many matches (the pattern is not vacuous)
};

const NarrowCase kCases[] = {
    {"S*ING", 5}, // first letter fixed
    {"s*ing", 5}, // the same in lower case
    {":S*", 1}, // as written: only the capital
    {"[AEIOU]?[RST]*", 3}, // a set of first letters
    {"[ÉU]*", 2}, // a set with an accented letter
    {"É*", 4}, // an accented letter, equal to E
    {":É*", 1}, // an accented letter as written
    {"Ñ*", 2}, // ñ and n under accent folding
    {"@*", 10}, // the vowel class
    {"#*", 10}, // the consonant class
    {"^S*", 10}, // any first letter but one
    {"[^S]*", 10}, // a negated set
    {"*ING", 10}, // a leading wildcard
    {"?A*", 2}, // a leading any-letter
    {"TIS", 1}, // a word starting with an apostrophe
    {"ING", 1}, // a word starting with a hyphen
    {";'T*", 1}, // punctuation counts
    {";-*", 1}, // punctuation counts, hyphen first
    {"O'*", 1}, // punctuation in the pattern
    {"^(RE|UN).*(ED|ER)$", 4}, // expression with alternation
    {"^(?i)sing$", 3}, // inline caseless option
    {"(ING)$", 5}, // an unanchored expression
    {"^\\x{1D538}ING", 1}, // a character outside the basic plane
    {"^.?ING$", 3}, // an optional first letter
    {"^\\w{4}$", 5}, // a class of letters
};

} // namespace

TEST(PatternNarrowing, SkippedRunsHoldOnlyNonMatches)
{
    for (TEquivSetting equiv : {eqAccents, eqCase, eqNone}) {
        auto list = MakeList(test::TempDir() + QStringLiteral("/narrow%1.lst").arg(int(equiv)), kCharsetUTF8,
                             NarrowingWords(), equiv);
        for (const NarrowCase& c : kCases) {
            const int found = CheckPattern(*list, QString::fromUtf8(c.pattern));
            if (equiv == eqAccents) {
                EXPECT_GE(found, c.expectedMin) << c.pattern;
            }
        }
    }
}

TEST(PatternNarrowing, SearchResultsMatchTheFullScanOnASingleByteList)
{
    // Single-byte lists are always read whole; the same check holds there.
    auto list = MakeList(test::TempDir() + QStringLiteral("/narrow-sb.lst"), 0,
                         {{"sing", 50}, {"string", 50}, {"eclat", 50}, {"unfed", 50}, {"refed", 50}});
    EXPECT_EQ(CheckPattern(*list, "S*ING"), 2);
    EXPECT_EQ(CheckPattern(*list, "^(RE|UN).*(ED|ER)$"), 2);
}
