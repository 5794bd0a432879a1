/*
 * Runs the word search from pattern text to result list. The search tests write small lists to the
 * temporary folder, give a pattern to InitFinder and compare the words that come back with a
 * written-out list. The later tests call the helpers directly: the validator, whose message boxes
 * are recorded, and the functions that turn wildcards or filled squares into expressions. Two
 * things outlive a single search: DefaultFindMinScore, which the expected lists need at 5, and the
 * message box record, which has to be cleared before its entries are counted.
 */
#include "ListHelpers.h"
#include "TestSupport.h"

#include "wordlists/PatternSearch.h"

#include <gtest/gtest.h>

using namespace qlx;
using qlx::test::MakeList;

namespace {

// The expected lists for "@" and "#" take these five letters as the vowels: "#@#" finds cat, cot
// and cut, but neither act nor tea.
const QString kVowels = QStringLiteral("[AEIOU]");

// Changing a word or score here changes expected lists in many tests. "ace" scores 3 to fall below
// the usual minimum of 5, and the last word, 30 times "a" and then "c", is there for the runaway
// expression.
std::vector<TScoredWord> FixtureWords()
{
    return {
        {"cat", 50},    {"cot", 40},    {"cut", 30},       {"act", 50},     {"ant", 50},
        {"eat", 50},    {"tea", 50},    {"ace", 3},        {"cart", 50},    {"cast", 50},
        {"bake", 50},   {"cake", 50},   {"late", 50},      {"scotch", 50},  {"sing", 50},
        {"string", 50}, {"spring", 50}, {"singing", 50},   {"saying", 50},  {"auto", 50},
        {"café", 50},   {"O'Neil", 50}, {"ice cream", 50}, {"T-shirt", 50}, {QString(30, QChar(u'a')) + u'c', 50},
    };
}

// googletest builds a new fixture object for each test, so a flag set on the list in one test does
// not reach the next.
class PatternSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        list = MakeList(test::TempDir() + QStringLiteral("/fixture.lst"), kCharsetUTF8, FixtureWords());
    }

    // Exceptions from InitFinder and from the search pass straight through, which the tests for
    // vague, broken and runaway patterns rely on. A maxToFind of 0 sets no limit, and the default
    // range of 1 to 50 takes in the 31-letter word.
    QStringList Find(const QString& pattern, int maxToFind = 0, int min = 1, int max = 50)
    {
        TWordFinder wf;
        wf.InitFinder(list.get(), pattern, kVowels);
        TFoundWords found;
        wf.GetSortedMatches(list.get(), found, min, max, nullptr, maxToFind, false);
        return found.Words();
    }

    // Owned here and lent to each finder as a raw pointer, so it has to outlive them; the finders
    // are locals of Find or of a test body.
    std::unique_ptr<TWordList> list;
};

struct Case {
    const char* pattern;
    QStringList expected; // sorted without regard to case
};

TEST_F(PatternSearch, PatternLanguageTable)
{
    const std::vector<Case> cases = {
        {"C?T", {"cat", "cot", "cut"}},
        {"c?t", {"cat", "cot", "cut"}},
        {"C.T", {"cat", "cot", "cut"}},
        {"C*T", {"cart", "cast", "cat", "cot", "cut"}},
        {"S*ING", {"saying", "sing", "singing", "spring", "string"}},
        {"?A?E", {"bake", "café", "cake", "late"}},
        {"[AEIOU]##", {"act", "ant"}},
        {"@@*", {QString(30, QChar(u'a')) + u'c', "auto", "eat"}},
        {"#@#", {"cat", "cot", "cut"}},
        // "[^...]" alone is the anchored one-letter wildcard, not an expression.
        {"C[^A]T", {"cot", "cut"}},
        {"^[A]??", {"cat", "cot", "cut", "eat", "tea"}},
        {"C^AT", {"cot", "cut"}},
        {"CAFE", {"café"}},
        {"ONEIL", {"O'Neil"}},
        {"O'NEIL", {"O'Neil"}},
        {"ICE CREAM", {"ice cream"}},
        {"ICECREAM", {"ice cream"}},
        {"T-SHIRT", {"T-shirt"}},
        {";ICECREAM", {}},
        {";????????", {}},
        {";\?\?\?-\?\?\?\?\?", {}},
        // Regular expressions: used as they stand, letters folded, escapes kept.
        {"^S.*NG$", {"saying", "sing", "singing", "spring", "string"}},
        {"OTCH$", {"scotch"}},
        {"^c\\w\\w$", {"cat", "cot", "cut"}},
        {"^(CAT|COT)$", {"cat", "cot"}},
        {"\\C[AO]T", {"cat", "cot", "scotch"}},
        {"^[^\\WAEIOU]{2}", {"scotch", "spring", "string", "T-shirt"}},
        // Letters in lookarounds, in escapes and in named groups take the
        // key form; option letters, group and class names do not.
        {"^(?!c)...$", {"act", "ant", "eat", "tea"}},
        {"^(?=.*s)....$", {"cast", "sing"}},
        {"^...(?<=t)$", {"act", "ant", "cat", "cot", "cut", "eat"}},
        {"^..(?<!t)t$", {"act", "ant", "cat", "cot", "cut", "eat"}},
        {"^\\x{63}at$", {"cat"}},
        {"^caf\\x{e9}$", {"café"}},
        {"^caf\\xe9$", {"café"}},
        {"^\\Qcat\\E$", {"cat"}},
        // The backslash that marks an expression leaves an escape after it whole.
        {"\\\\x{63}at$", {"cat"}},
        {"^(?<c>c)(?:a|o)t$", {"cat", "cot"}},
        {"^(?i)cat$", {"cat"}},
        {"^[[:alpha:]]{3}$", {"act", "ant", "cat", "cot", "cut", "eat", "tea"}},
        // "." is one letter as "?" is, a blank or mark no more in the
        // punctuation-sensitive mode; runs of "*" are one.
        {";ICE.CREAM", {}},
        {";ICE CREAM", {"ice cream"}},
        {";T.SHIRT", {}},
        {"C**T", {"cart", "cast", "cat", "cot", "cut"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Find(QString::fromUtf8(c.pattern)), c.expected) << c.pattern;
}

// Where blanks and marks are matched as written, "one letter not in the
// set" and "any letter but x" are letters too: never a hyphen or a blank.
TEST(PatternSearchMarks, NegatedLettersAreNoMarks)
{
    auto l = MakeList(test::TempDir() + QStringLiteral("/marks.lst"), kCharsetUTF8,
                      {{"a-c d", 50}, {"axc d", 50}, {"abc d", 50}});
    // The three patterns say the same thing in different notations. All the words have five
    // characters, so length rules none out: "abc d" fails on the excluded B, "a-c d" because a
    // hyphen is not a letter, and "axc d" is left.
    for (const char* p : {"A^BC D", "A[^B]C D", "A^[B]C D"}) {
        TWordFinder wf;
        wf.InitFinder(l.get(), QString::fromUtf8(p), kVowels);
        TFoundWords found;
        wf.GetSortedMatches(l.get(), found, 1, 50, nullptr, 0, false);
        EXPECT_EQ(found.Words(), QStringList{"axc d"}) << p;
    }
}

TEST_F(PatternSearch, ScoresBelowTheDefaultMinimumAreLeftOut)
{
    // This variable is shared by all the tests, so the value is set before the first search and
    // put back to 5 at the end. Other tables count on it: "^[[:alpha:]]{3}$" would also list "ace"
    // with a minimum of 0.
    DefaultFindMinScore = 5;
    EXPECT_EQ(Find("A?E"), QStringList{}); // "ace" scores 3
    DefaultFindMinScore = 0;
    EXPECT_EQ(Find("A?E"), QStringList{"ace"});
    DefaultFindMinScore = 5;
}

TEST_F(PatternSearch, FixedLengthPatternsSearchOnlyTheirLength)
{
    TWordFinder wf;
    wf.InitFinder(list.get(), "C?T", kVowels);
    EXPECT_TRUE(wf.Finder->IsFixedLength);
    EXPECT_EQ(wf.Finder->MinLen, 3);
    TFoundWords found;
    // The pattern can only match words of length 3, and the range asked for starts at 4, so the
    // two do not meet and nothing is found.
    wf.GetSortedMatches(list.get(), found, 4, 50, nullptr, 0, false);
    EXPECT_EQ(found.Count(), 0);
}

TEST_F(PatternSearch, InvertGivesEveryOtherWordOfTheSearchedLengths)
{
    TWordFinder wf;
    wf.InitFinder(list.get(), "C?T", kVowels);
    TFoundWords found;
    // The fixture has eight three-letter words; C?T matches three and the inverted search returns
    // the other five. "ace" is among them in spite of its score of 3, because this call goes to
    // the Finder itself and not through GetSortedMatches.
    wf.Finder->GetPatternMatches(found, 3, 3, true, 0, {}, false);
    found.Sort();
    EXPECT_EQ(found.Words(), (QStringList{"ace", "act", "ant", "eat", "tea"}));
}

TEST_F(PatternSearch, MaxToFindStopsAtThatCount)
{
    // A bare "*" is searched here and not refused as vague, so the limit alone brings the result
    // down to one word.
    EXPECT_EQ(Find("*", 1).size(), 1);
    TWordFinder wf;
    wf.InitFinder(list.get(), "S*", kVowels);
    EXPECT_TRUE(wf.ListHasMatches(list.get(), 1, 50, nullptr));
    // The same TWordFinder takes a second pattern: InitFinder replaces the first, and no fixture
    // word starts with X.
    wf.InitFinder(list.get(), "X*", kVowels);
    EXPECT_FALSE(wf.ListHasMatches(list.get(), 1, 50, nullptr));
}

TEST_F(PatternSearch, SortByLengthAppendsLengthByLength)
{
    TWordFinder wf;
    wf.InitFinder(list.get(), "S*", kVowels);
    TFoundWords found;
    wf.GetSortedMatches(list.get(), found, 1, 50, nullptr, 0, true);
    // Length comes before the alphabet: "sing" has 4 letters, the next four words have 6 and
    // "singing" has 7. A purely alphabetical order would start with "saying".
    EXPECT_EQ(found.Words(), (QStringList{"sing", "saying", "scotch", "spring", "string", "singing"}));
}

TEST_F(PatternSearch, ScoredResultsAndCustomWords)
{
    TFoundWords found;
    // In the scored form a word's last character is its score, stored as a code unit: "cab"
    // followed by character 70 means a score of 70.
    const QStringList custom{QStringLiteral("cab") + QChar(char16_t(70)), QStringLiteral("cub") + QChar(char16_t(2)),
                             QStringLiteral("cat") + QChar(char16_t(90))};
    FindPatternWords(list.get(), "C??", found, false, 5, {}, &custom, kVowels, 50, 1);
    found.Sort();
    QStringList words;
    // Takes the score character off again and prints it as a number, so that a failure can be
    // read. "cat" stays in twice, with 50 from the list and 90 from the custom words.
    for (const TFoundWord& w : found.Items)
        words << w.Word.chopped(1) + u'/' + QString::number(w.Word.back().unicode());
    // "cub" scores below the minimum; the scored form carries its score.
    EXPECT_EQ(words, (QStringList{"cab/70", "cat/50", "cat/90", "cot/40", "cut/30"}));
}

TEST_F(PatternSearch, CustomWordsAlreadyFoundAreNotAddedTwice)
{
    TWordFinder wf;
    wf.InitFinder(list.get(), "C?T", kVowels);
    TFoundWords found;
    // "CAT" differs from the list's "cat" only in case and so counts as found already; "cit" is
    // new, fits the pattern and is added.
    const QStringList custom{"CAT", "cit"};
    wf.GetSortedMatches(list.get(), found, 1, 50, &custom, 0, false);
    EXPECT_EQ(found.Words(), (QStringList{"cat", "cit", "cot", "cut"}));
}

TEST(PatternSearchCase, ColonComparesAsWritten)
{
    auto l = MakeList(test::TempDir() + QStringLiteral("/case.lst"), kCharsetUTF8,
                      {{"Rome", 50}, {"ROME", 50}, {"roam", 50}}, eqCase);
    auto find = [&](const QString& p) {
        TWordFinder wf;
        wf.InitFinder(l.get(), p, kVowels);
        TFoundWords found;
        wf.GetSortedMatches(l.get(), found, 1, 50, nullptr, 0, false);
        return found.Words();
    };
    EXPECT_EQ(find(":Rome"), QStringList{"Rome"});
    EXPECT_EQ(find("rome").size(), 2);
    // After the colon the written letters keep their case, while "@" and "#" still accept small
    // letters: "Rome" fits, but "ROME" fails on its last letter, which is not a small e.
    EXPECT_EQ(find(":R@#e"), QStringList{"Rome"});
}

TEST(PatternSearchSingleByte, DecodesTheListsOwnCharacters)
{
    // A single-byte list's words are read through its byte table: accented
    // letters come back as written and match as their base letters.
    auto l = MakeList(test::TempDir() + QStringLiteral("/ansi.lst"), 0,
                      {{"café", 50}, {"cafe", 40}, {"cake", 50}, {"niño", 50}});
    auto find = [&](const QString& p) {
        TWordFinder wf;
        wf.InitFinder(l.get(), p, kVowels);
        TFoundWords found;
        wf.GetSortedMatches(l.get(), found, 1, 50, nullptr, 0, false);
        return found.Words();
    };
    // The results are compared in the list's own spelling, so a byte decoded to the wrong
    // character would fail the test even if the pattern had matched.
    EXPECT_EQ(find("CAF?"), (QStringList{"cafe", "café"}));
    EXPECT_EQ(find("?A?E"), (QStringList{"cafe", "café", "cake"}));
    EXPECT_EQ(find("NI?O"), QStringList{"niño"});
}

// The final "c" keeps "$" from ever matching, and the 30 letters before it can be divided between
// the two repeats in 2^29 ways, over 500 million.
TEST_F(PatternSearch, RunawayExpressionReachesTheCaller)
{
    // The 31-letter word makes this expression backtrack without end: the
    // match limit stops it and the search reports it instead of returning a
    // partial result.
    EXPECT_THROW(Find("^(A+)+$"), ERegExLimit);
}

TEST_F(PatternSearch, CancelEndsQuietly)
{
    // The flag is already set when the search begins, so the result is empty, and no exception
    // reaches the caller.
    list->WantsCancel = true;
    EXPECT_EQ(Find("*"), QStringList{});
    list->WantsCancel = false;
}

// Found by the generated queries: the punctuation-sensitive "*" (every
// word) is refused as too vague, not listed, whatever marks come first.
TEST_F(PatternSearch, EveryWordWithMarksIsRefusedAsTooVague)
{
    for (const char* p : {";*", ":;*", ";:*"}) {
        test::MsgBoxes().Clear();
        EXPECT_THROW(Find(QString::fromUtf8(p)), EAbort) << p;
        // An ASSERT and not an EXPECT, because the next line reads entry 0 and must not run when
        // no box was recorded.
        ASSERT_EQ(test::MsgBoxes().Asked().size(), 1u) << p;
        EXPECT_EQ(test::MsgBoxes().Asked()[0].text, QStringLiteral("Search is too vague"));
    }
}

TEST_F(PatternSearch, BadExpressionRaisesTheLibraryError)
{
    // The parenthesis makes this an expression, so the fault surfaces as ERegExError and not as
    // the EAbort that a bad wildcard pattern gives.
    EXPECT_THROW(Find("(CAT"), ERegExError);
}

TEST(PatternSearchRuns, ARunReadAloneStartsFromItsSharedBytes)
{
    // Runs of À, É and Ó, as an older writer stored them: É and Ó keep the
    // lead byte they share with the word before (P = 2). A pattern that can
    // only begin with one of them reads that run without the runs before it.
    auto tail = [](const char16_t* w) {
        // Drops the first UTF-8 byte, which À, É and Ó have in common: ÉA is C3 89 41, and 89 41
        // is what gets stored.
        return QString::fromUtf16(w).toUtf8().mid(1);
    };
    const QByteArray block = QByteArray("\x81\x32\x03", 3) + QStringLiteral("ÀB").toUtf8()
        + QByteArray("\x82\x32\x03", 3) + tail(u"ÉA") + QByteArray("\x82\x32\x03", 3) + tail(u"ÓC");
    const QString path = test::TempDir() + QStringLiteral("/runs.lst");
    // The offsets follow from the record sizes. The first record is 3 header bytes and the 3 bytes
    // of ÀB, so É starts at 6; the second is 3 and 2 bytes, so Ó starts at 11. Any change to the
    // block has to be carried into these numbers.
    test::WriteUtf8Block(path, 2, block, {{u'À', 0}, {u'É', 6}, {u'Ó', 11}}, 3);
    TWordList list(path);
    ASSERT_TRUE(list.Status);
    const struct {
        const char16_t* pattern;
        QStringList expected;
    } cases[] = {
        {u"É?", {QStringLiteral("ÉA")}},
        {u"Ó?", {QStringLiteral("ÓC")}},
        {u"??", {QStringLiteral("ÀB"), QStringLiteral("ÉA"), QStringLiteral("ÓC")}},
    };
    for (const auto& c : cases) {
        TWordFinder wf;
        wf.InitFinder(&list, QString::fromUtf16(c.pattern), kVowels);
        TFoundWords found;
        wf.GetSortedMatches(&list, found, 1, 50, nullptr, 0, false);
        EXPECT_EQ(found.Words(), c.expected) << QString::fromUtf16(c.pattern).toStdString();
    }
}

TEST(PatternValidation, InvalidAndVaguePatterns)
{
    struct V {
        const char* pattern;
        bool checkVague;
        const char* message; // nullptr: valid
    };
    // Sets may hold only letters, "^" needs a letter or a set after it, and two blanks or marks
    // may not stand side by side. "*" is well formed and fails only when checkVague is on.
    const std::vector<V> cases = {
        {"", false, "Search pattern is invalid"},
        {"*", true, "Search is too vague"},
        {"*", false, nullptr},
        {"[AB", false, "Search pattern is invalid"},
        {"AB^", false, "Search pattern is invalid"},
        {"A^*", false, "Search pattern is invalid"},
        {"A^?", false, "Search pattern is invalid"},
        {"A]", false, "Search pattern is invalid"},
        {"[A?]", false, "Search pattern is invalid"},
        {"[A^B]", false, "Search pattern is invalid"},
        {"[A B]", false, "Search pattern is invalid"},
        {"A  B", false, "Search pattern is invalid"},
        {"A-'B", false, "Search pattern is invalid"},
        {"[]A", false, "Search pattern is invalid"},
        {"C[^A]T", false, nullptr},
        {"^[AB]T", false, nullptr},
        {"ICE CREAM", false, nullptr},
    };
    for (const V& c : cases) {
        test::MsgBoxes().Clear();
        if (c.message) {
            EXPECT_THROW(ValidateSearchPattern(QString::fromUtf8(c.pattern), nullptr, c.checkVague), EAbort)
                << c.pattern;
            ASSERT_EQ(test::MsgBoxes().Asked().size(), 1u) << c.pattern;
            EXPECT_EQ(test::MsgBoxes().Asked()[0].text, QString::fromUtf8(c.message));
            EXPECT_EQ(test::MsgBoxes().Asked()[0].caption, QStringLiteral("Find Words"));
            // The flags also carry other settings, such as the buttons, so the mask cuts them down
            // to the icon before comparing.
            EXPECT_EQ(test::MsgBoxes().Asked()[0].flags & MB_ICONMASK, MB_ICONERROR);
        } else {
            EXPECT_NO_THROW(ValidateSearchPattern(QString::fromUtf8(c.pattern), nullptr, c.checkVague)) << c.pattern;
            EXPECT_TRUE(test::MsgBoxes().Asked().empty()) << c.pattern;
        }
    }
    // The first pattern has two marks, a blank and a hyphen, and gives 2; the expression below has
    // none and gives 0.
    EXPECT_EQ(ValidateSearchPattern("ICE CREAM-X", nullptr, true), 2);
    EXPECT_EQ(ValidateSearchPattern("^C(A|O)T$", nullptr, true), 0);
    EXPECT_THROW(ValidateSearchPattern("^C(A", nullptr, true), ERegExError);
}

TEST(PatternHelpers, ExpressionDetectionAndConversion)
{
    EXPECT_FALSE(IsRegExPattern("C[^A]T"));
    EXPECT_FALSE(IsRegExPattern("C?T*"));
    for (const char* p : {"\\w", "(A)", "A+", "A{2}", "A$", "A|B"})
        EXPECT_TRUE(IsRegExPattern(p)) << p;
    EXPECT_EQ(WildcardToRegEx("C?T*", false), "^C.T.*$");
    // With true, a wildcard stands for a letter only, so "." becomes a class that shuts out blank,
    // hyphen, apostrophe and period. "*" repeats that same class.
    EXPECT_EQ(WildcardToRegEx("C?T*", true), "^C[^ \\-'\\.]T[^ \\-'\\.]*$");
    // The wildcard "^" negates what follows it, so it has to move inside the brackets; left in
    // front, it would be an anchor in the expression.
    EXPECT_EQ(WildcardToRegEx("^[AB]C^D", false), "^[^AB]C[^D]$");
    EXPECT_EQ(WildcardToRegEx("T-SHIRT", false), "^T\\-SHIRT$");
    EXPECT_EQ(WildcardToRegEx("A****B", false), "^A.*B$");
    EXPECT_EQ(WildcardToRegEx("C.T", true), "^C[^ \\-'\\.]T$");
}

TEST(PatternHelpers, KeyFormOfAnExpressionKeepsEscapes)
{
    const TWideLetterMap fold = MakeWideFoldMap(true);
    // A raw pointer into the data of fold, which therefore has to stay in scope as long as map is
    // used.
    const char16_t* map = fold.Data().data();
    EXPECT_EQ(PatternKeyForm(map, "^c\\w\\d[a-z]+$", true), "^C\\w\\d[A-Z]+$");
    EXPECT_EQ(PatternKeyForm(map, "\\p{Lu}é(?i)x", true), "\\p{Lu}E(?i)X");
    // The pattern text is two backslashes and a w. The first backslash escapes the second, so the
    // w is an ordinary letter and is folded, unlike the one in "\w" above.
    EXPECT_EQ(PatternKeyForm(map, "\\\\w", true), "\\\\W");
    EXPECT_EQ(PatternKeyForm(map, "c?t*#@", false), "C?T*#@");
}

TEST_F(PatternSearch, SquareTextsAreMatchedLiterally)
{
    EXPECT_EQ(SquaresToPattern({"C", "", "T"}), "C?T");
    const QString literal = SquaresToPattern({"C", "*", ""});
    // A typed "*" cannot be written as a wildcard pattern, so the result becomes an anchored
    // expression: the star is escaped and the empty square turns from "?" into ".".
    EXPECT_EQ(literal, "^C\\*.$");
    // The "*" typed into a square is a letter of the slot, not a wildcard.
    EXPECT_EQ(Find(literal), QStringList{});
    // The bracket must be escaped as well. Taken as a wildcard pattern, "C?[" would have an
    // unclosed set and raise EAbort where an empty result is expected.
    EXPECT_EQ(Find(SquaresToPattern({"C", "", "["})), QStringList{});
    EXPECT_EQ(Find(SquaresToPattern({"C", "A", ""})), QStringList{"cat"});
}

} // namespace
