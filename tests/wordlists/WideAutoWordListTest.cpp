/*
 * Builds sorted lists of one word length from text lines, word lists and fake databases, and
 * checks what each query reads out of them. The queries rest on one layout: keys lie in ascending
 * order, so a first letter or a prefix is a half-open range of positions, and pattern searches
 * scan such a range. Written forms and byte scores travel with the keys. Random generators are
 * passed in by pointer with fixed seeds, which makes the shuffled results repeatable.
 */
#include "ListHelpers.h"
#include "TestSupport.h"

#include "wordlists/WideAutoWordList.h"

#include <gtest/gtest.h>

#include <set>

using namespace qlx;

namespace {

const QChar kOpen(kOpenLetter);

// Builds a search pattern from plain text by turning each question mark into the open-letter code,
// so "B?T" fixes the first and last letters and leaves the middle free.
QString Pat(const char* s)
{
    QString p = QString::fromLatin1(s);
    p.replace(u'?', kOpen);
    return p;
}

// Returns the keys in list order, unsorted by the helper, so a comparison with an expected list
// also checks the order.
QStringList Keys(const TWideAutoWordList& l)
{
    QStringList out;
    for (int i = 0; i < l.Count(); ++i)
        out << l.SList->Key(i);
    return out;
}

// Reads each fit through its letter pointer. The length has to be passed in, because the letters
// are taken by count and not up to a terminator.
QStringList FitKeys(const TTheFits& p, int len)
{
    QStringList out;
    for (int i = 0; i < p.NumFits; ++i)
        out << QString::fromUtf16(p.F[size_t(i)].WordPtr, len);
    return out;
}

// A clue database stand-in that records what it was asked.
struct FakeSource : IFillWordSource {
    QStringList words;
    // Grows by one entry per request, in step with askedNoForms, so the same index in both
    // describes the same call.
    std::vector<const TClueDateUsageOptions*> askedOptions;
    std::vector<bool> askedNoForms;

    // Ignores the requested length and uses each word as its own key, so a test must supply
    // upper-case words of exactly the length it will ask for. Each gets a lower-case form and the
    // score 60.
    std::unique_ptr<TWideStrListLen> GetWStrList(int len, int, bool noFormattedForms,
                                                 const TClueDateUsageOptions* clueDateOptions) override
    {
        askedOptions.push_back(clueDateOptions);
        askedNoForms.push_back(noFormattedForms);
        auto l = std::make_unique<TWideStrListLen>(1000, 1000, len, noFormattedForms);
        for (const QString& w : words)
            l->Add(w, w.toLower(), 60);
        // The words may be given in any order, as in OWL, BAT, ELK; sorting here hands over a list
        // in key order.
        l->Sort();
        return l;
    }
};

struct TClueDateStandIn {
    int days = 30;
};

TEST(WideAutoWordList, FromTextLines)
{
    // The text after the comma is cut off. "horse" has five letters and is dropped from a list of
    // length 3, and the second "cat" collapses into the first.
    auto l = TWideAutoWordList::CreateFromList(3, {"cat,a pet", "dog,another", "horse,too long", "cat,again", "emu"},
                                               true, false, eqCase, false);
    EXPECT_EQ(Keys(*l), (QStringList{"CAT", "DOG", "EMU"}));
    EXPECT_EQ(l->SList->Form(0), "cat");
    // The lines carry no score, so the entry gets 50.
    EXPECT_EQ(l->SList->Item(0).Score, 50);

    // Hyphens do not count as letters, so "c-a-f-e" fits length 4 and shares the key CAFE with
    // "cafe". Here the fourth argument is true and both stay. Folding case alone keeps the accent,
    // and É sorts after E.
    auto dups = TWideAutoWordList::CreateFromList(4, {"Café", "cafe", "c-a-f-e", "bear"}, false, true, eqCase, true);
    EXPECT_EQ(Keys(*dups), (QStringList{"BEAR", "CAFE", "CAFE", "CAFÉ"}));
    // With accents folded as well, both lines have the key CAFE, and without the duplicates flag
    // one entry remains.
    auto accents = TWideAutoWordList::CreateFromList(4, {"Café", "cafe"}, false, false, eqAccents, true);
    EXPECT_EQ(Keys(*accents), QStringList{"CAFE"});
    // Nothing is folded, so the keys keep their case and accent; "Café" comes first because a
    // capital C has a lower code than a small c.
    auto none = TWideAutoWordList::CreateFromList(4, {"Café", "cafe"}, false, false, eqNone, true);
    EXPECT_EQ(Keys(*none), (QStringList{"Café", "cafe"}));
}

TEST(WideAutoWordList, FirstLetterIndex)
{
    auto l = TWideAutoWordList::CreateFromList(3, {"ant", "bee", "bat", "dog"}, false, false, eqCase, true);
    // One entry for each of the 65536 code units, plus a closing one at index 65536.
    ASSERT_EQ(l->WordStarters.size(), 65537u);
    auto range = [&](char16_t c) {
        // Pos1 is the first position and Pos2 the one after the last. With ANT, BAT, BEE, DOG the
        // letter B covers positions 1 and 2, which gives (1, 3).
        return std::pair{l->WordStarters[c].Pos1, l->WordStarters[c].Pos2};
    };
    EXPECT_EQ(range(0), std::pair(0, 0));
    EXPECT_EQ(range(u'@'), std::pair(0, 0));
    EXPECT_EQ(range(u'A'), std::pair(0, 1));
    EXPECT_EQ(range(u'B'), std::pair(1, 3));
    // A letter without words gets an empty range at the place where its words would stand: C would
    // come after BEE, at 3.
    EXPECT_EQ(range(u'C'), std::pair(3, 3));
    EXPECT_EQ(range(u'D'), std::pair(3, 4));
    EXPECT_EQ(range(u'E'), std::pair(4, 4));
    EXPECT_EQ(range(0xFFFF), std::pair(4, 4));
    EXPECT_EQ(l->WordStarters[65536].Pos1, 4);
    EXPECT_EQ(l->WordStarters[65536].Pos2, 4);
    // Without words every range is empty.
    auto empty = TWideAutoWordList::CreateFromList(3, {"a"}, false, false, eqCase, true);
    // "a" has one letter and the list wants three, so nothing is taken in.
    ASSERT_EQ(empty->Count(), 0);
    empty->GetWordStarts();
    for (const int c : {0, int(u'A'), 0xFFFF, 65536})
        EXPECT_EQ(std::pair(empty->WordStarters[size_t(c)].Pos1, empty->WordStarters[size_t(c)].Pos2), std::pair(0, 0))
            << c;
}

TEST(WideAutoWordList, FindMatches)
{
    auto l
        = TWideAutoWordList::CreateFromList(3, {"ant", "bee", "bat", "bit", "dog", "cot"}, false, false, eqCase, true);
    TRandom rng(7);
    l->Rng = &rng;

    // A one-entry range always starts at that entry.
    TTheFits p;
    // The third argument comes back as the fit's NumLinks, and the fourth is the limit on the
    // number of fits.
    EXPECT_TRUE(l->FindMatches2(p, Pat("A??"), 3, 15));
    EXPECT_EQ(FitKeys(p, 3), QStringList{"ANT"});
    EXPECT_EQ(p.F[0].NumLinks, 3);
    EXPECT_EQ(p.F[0].Len, 3);

    // An empty range gives False and leaves the fits alone.
    EXPECT_FALSE(l->FindMatches2(p, Pat("E??"), 0, 15));
    // B has the words BAT, BEE and BIT, but none ends in Z. A scan without a hit returns false
    // just as an empty range does, and p keeps the one fit from the earlier search.
    EXPECT_FALSE(l->FindMatches2(p, Pat("B?Z"), 0, 15));
    EXPECT_EQ(p.NumFits, 1);

    // Only the last letter fixed: the whole list is scanned.
    TTheFits q;
    EXPECT_TRUE(l->FindMatches2(q, Pat("??T"), 0, 15));
    QStringList keys = FitKeys(q, 3);
    // Where the scan starts depends on the generator, so the fits are sorted before they are
    // compared.
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"ANT", "BAT", "BIT", "COT"}));

    // The caller's limit; a full P takes nothing more.
    TTheFits r;
    EXPECT_TRUE(l->FindMatches2(r, Pat("???"), 0, 2));
    EXPECT_EQ(r.NumFits, 2);
    // r already holds two fits, which is the limit passed, so the search adds none and returns
    // false although six words match.
    EXPECT_FALSE(l->FindMatches2(r, Pat("???"), 0, 2));
    // The limit of 15 leaves r room again, so it is the four-letter pattern against three-letter
    // words that makes this fail.
    EXPECT_FALSE(l->FindMatches2(r, Pat("????"), 0, 15)); // another length

    // A removed entry (first code unit 0) never fits.
    l->SList->MutableStore()[0] = 0;
    TTheFits s;
    EXPECT_FALSE(l->FindMatches2(s, Pat("?NT"), 0, 15));
    EXPECT_FALSE(l->HasWord(QString(QChar(u'\0')) + QStringLiteral("NT")));
}

TEST(WideAutoWordList, HasWordAndScore)
{
    auto l = TWideAutoWordList::CreateFromList(3, {"ant", "bee"}, false, false, eqCase, true);
    int score = 0;
    EXPECT_TRUE(l->HasWord(QStringLiteral("BEE"), score));
    EXPECT_EQ(score, 50);
    EXPECT_FALSE(l->HasWord(QStringLiteral("BEA"), score));
    // A miss overwrites the caller's score with -1, so the 50 from the previous lookup does not
    // linger.
    EXPECT_EQ(score, -1);
    EXPECT_FALSE(l->HasWord(QStringLiteral("BEES")));
}

TEST(WideAutoWordList, KeysAndPrefixesByBinarySearch)
{
    auto l = TWideAutoWordList::CreateFromList(4, {"bath", "bats", "cost", "ants", "zoom"}, false, false, eqCase, true);
    // Expected answers for one text: whether it is a whole key, and whether some key starts with
    // it. A whole key counts as its own prefix.
    struct Case {
        const char* text;
        bool key;
        bool prefix;
    };
    // The misses fall before the first key (AAAA), after the last (ZZZZ) and between two (BATT,
    // BB), the places where a binary search can run off an end. The empty text is not accepted as
    // a prefix, and BATHS is longer than any key.
    const Case cases[] = {
        {"ANTS", true, true},   {"BATS", true, true},   {"ZOOM", true, true}, // first, middle, last
        {"BATT", false, false}, {"AAAA", false, false}, {"ZZZZ", false, false},  {"BAT", false, true},
        {"B", false, true},     {"CO", false, true},    {"Z", false, true},      {"BB", false, false},
        {"A", false, true},     {"", false, false},     {"BATHS", false, false},
    };
    for (const Case& c : cases) {
        const QString t = QString::fromLatin1(c.text);
        EXPECT_EQ(l->HasKey(t), c.key) << c.text;
        EXPECT_EQ(l->HasKeyStartingWith(t), c.prefix) << c.text;
    }
    // Letter by letter, each range lies inside the last; the list is ANTS,
    // BATH, BATS, COST, ZOOM.
    int from = 0;
    // The range is half open, so the whole list runs from 0 to Count().
    int to = l->Count();
    const std::pair<const char*, std::pair<int, int>> steps[] = {
        {"B", {1, 3}},
        {"BA", {1, 3}},
        {"BAT", {1, 3}},
        {"BATS", {2, 3}},
    };
    for (const auto& [prefix, range] : steps) {
        // Both bounds are read and written: each call searches inside the range left by the
        // previous one. BATH and BATS share BAT, so the range shrinks from (1, 3) to (2, 3) when
        // the S arrives.
        EXPECT_TRUE(l->NarrowToPrefix(QString::fromLatin1(prefix), from, to)) << prefix;
        EXPECT_EQ(std::make_pair(from, to), range) << prefix;
    }
    EXPECT_FALSE(l->NarrowToPrefix(QStringLiteral("BATSX"), from, to));
    // The bounds still belong to the BATS search, so the new prefix has to start again from the
    // whole list.
    from = 0;
    to = l->Count();
    EXPECT_FALSE(l->NarrowToPrefix(QStringLiteral("BE"), from, to));
    // When no key has the prefix, the bounds meet, leaving an empty range.
    EXPECT_EQ(from, to);

    auto empty = TWideAutoWordList::CreateFromList(4, {}, false, false, eqCase, true);
    EXPECT_FALSE(empty->HasKeyStartingWith(QStringLiteral("A")));
}

TEST(WideAutoWordList, LettersAtACrossing)
{
    auto l = TWideAutoWordList::CreateFromList(3, {"bat", "bet", "bit", "but", "bus"}, false, false, eqCase, true);
    l->SList->Item(0).Score = 10; // BAT
    // Indexed directly by code unit, hence one element for every 16-bit value.
    TWideLetScoreArray scores(65536);
    auto bits = l->GetScoresAndIntersectLetterBits(Pat("B?T"), 1, scores, 0);
    for (char16_t c : {u'A', u'E', u'I', u'U'})
        EXPECT_TRUE(bits->GetBit(c)) << char(c);
    // No word has O in the middle. BUS has the U but fails the fixed T, so that U comes from BUT.
    EXPECT_FALSE(bits->GetBit(u'O'));
    EXPECT_EQ(scores[u'A'].NumWds, 1);
    // With a threshold of 0 the squares of the scores are added: 10 * 10 = 100 for BAT and 50 * 50
    // = 2500 for BET.
    EXPECT_EQ(scores[u'A'].TotScore, 100);
    EXPECT_EQ(scores[u'E'].TotScore, 2500);

    TWideLetScoreArray counted(65536);
    // No word reaches the threshold of 255, so no score is added, yet every matching word is still
    // counted and its letter bit set.
    auto all = l->GetScoresAndIntersectLetterBits(Pat("???"), 2, counted, 255);
    EXPECT_EQ(counted[u'T'].NumWds, 4);
    EXPECT_EQ(counted[u'S'].NumWds, 1);
    EXPECT_EQ(counted[u'T'].TotScore, 0);
    TWideLetScoreArray some(65536);
    l->GetScoresAndIntersectLetterBits(Pat("???"), 2, some, 20);
    // A threshold above 0 adds plain scores: BET, BIT and BUT give 3 * 50 = 150.
    EXPECT_EQ(some[u'T'].TotScore, 150); // BAT's 10 is below 20
}

TEST(WideAutoWordList, BitMatches)
{
    auto l = TWideAutoWordList::CreateFromList(3, {"bat", "bet", "bit", "bot", "cat"}, false, false, eqCase, false);
    TCharBits vowels(65536);
    for (char16_t c : {u'E', u'I', u'O'})
        vowels.SetBit(c, true);
    const TBitsArray pat{AllCharBits(), &vowels, AllCharBits()};
    TWideLetScoreArrayArr scores(3);
    scores[1].resize(65536);
    scores[1][u'I'].NumWds = 5;
    scores[1][u'O'].NumWds = 9;

    TFoundWords found;
    EXPECT_EQ(l->GetBitMatches(pat, Pat("B??"), found, 100, scores), 2);
    EXPECT_EQ(found.Words(), (QStringList{"bet", "bit", "bot"}));

    TFoundWords one;
    // The limit of 1 stops the search after "bet", so the better-scored words are not reached.
    EXPECT_EQ(l->GetBitMatches(pat, Pat("B??"), one, 1, scores), 0);
    EXPECT_EQ(one.Count(), 1);

    TFoundWords none;
    const TBitsArray open{AllCharBits(), AllCharBits(), AllCharBits()};
    // Without crossing scores the result stays 0, while all five words are still collected.
    EXPECT_EQ(l->GetBitMatches(open, Pat("???"), none, 100, {}), 0);
    EXPECT_EQ(none.Count(), 5);
}

TEST(WideAutoWordList, TalliesAndUsedMarks)
{
    auto l = TWideAutoWordList::CreateFromList(3, {"abc", "bca", "cab"}, false, false, eqCase, true);
    auto tally = std::make_unique<TCharTally>();
    // Cleared first because the list adds its letters to whatever the tally holds.
    tally->fill(0);
    l->AddLetterTallies(*tally);
    EXPECT_EQ((*tally)[u'A'], 3);
    EXPECT_EQ((*tally)[u'Z'], 0);

    TLastEnds ends;
    // "CA" lies inside "BCA" and "CAB"; the only "AC" runs across "BCA|CAB".
    l->MarkSubstringsUsed({"CA", "AC"}, ends);
    // A word containing one of the texts is marked by zeroing its last letter, wherever the match
    // lies: BCA loses its A and CAB its B, not the A that ends "CA".
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0].C, u'A');
    EXPECT_EQ(ends[1].C, u'B');
    EXPECT_EQ(l->SList->Key(1), QString(QStringLiteral("BC")) + QChar(u'\0'));
    // Each mark holds the address and the old letter, so writing them back restores the keys.
    for (const TLastEnd& e : ends)
        *e.P = e.C;
    EXPECT_EQ(Keys(*l), (QStringList{"ABC", "BCA", "CAB"}));
}

TEST(WideAutoWordList, CharBits)
{
    TCharBits b(40);
    b.SetBit(3, true);
    b.SetBit(39, true);
    b.SetBit(40, true); // outside: ignored
    EXPECT_TRUE(b.GetBit(3));
    // Reading outside the set gives false, matching the ignored write above.
    EXPECT_FALSE(b.GetBit(40));
    // Growing keeps the bits already set and makes the new ones false; shrinking keeps those that
    // still fit.
    b.SetSize(100);
    EXPECT_TRUE(b.GetBit(39));
    EXPECT_FALSE(b.GetBit(99));
    b.SetSize(8);
    EXPECT_TRUE(b.GetBit(3));
    EXPECT_TRUE(AllCharBits()->GetBit(0xFFFF));
    // Both calls return the same pointer, so the full set is shared and not built anew.
    EXPECT_EQ(AllCharBits(), AllCharBits());
}

// Two overlapping word lists on disk: "cat" is in both with different scores, and "cot" scores low
// enough to fall under the limit of 10 used by the tests.
class FromWordLists : public ::testing::Test {
protected:
    void SetUp() override
    {
        first = test::MakeList(test::TempDir() + QStringLiteral("/first.lst"), kCharsetUTF8,
                               {{"cat", 30}, {"cot", 3}, {"dog", 60}, {"emu", 50}});
        second
            = test::MakeList(test::TempDir() + QStringLiteral("/second.lst"), kCharsetUTF8, {{"cat", 80}, {"ant", 40}});
        lists.push_back(first.get());
        lists.push_back(second.get());
    }

    std::unique_ptr<TWordList> first;
    std::unique_ptr<TWordList> second;
    // Plain pointers to the lists owned above. The order matters: for a word found in both, the
    // second list wins.
    TWordListList lists;
};

TEST_F(FromWordLists, LaterListsWinAndFiltersApply)
{
    // The limit of 10 drops COT with its score of 3, and CAT takes 80 from the second list instead
    // of 30.
    auto l = TWideAutoWordList::CreateFromFillOptions(3, &lists, nullptr, 10, false, false, nullptr, nullptr, nullptr,
                                                      0, nullptr);
    EXPECT_EQ(Keys(*l), (QStringList{"ANT", "CAT", "DOG", "EMU"}));
    int score = 0;
    EXPECT_TRUE(l->HasWord(QStringLiteral("CAT"), score));
    EXPECT_EQ(score, 80);

    TRegEx filter(QStringLiteral("^D"));
    const QStringList black{"emu"};
    // The expression removes what it matches, here DOG. The lower-case black word "emu" removes
    // the key EMU.
    auto filtered = TWideAutoWordList::CreateFromFillOptions(3, &lists, nullptr, 10, false, false, nullptr, &black,
                                                             nullptr, 0, &filter);
    EXPECT_EQ(Keys(*filtered), (QStringList{"ANT", "CAT"}));

    auto one = TWideAutoWordList::Create(3, first.get(), 0, false, false);
    EXPECT_EQ(Keys(*one), (QStringList{"CAT", "COT", "DOG", "EMU"}));
    EXPECT_EQ(one->SList->Form(0), "cat");
}

TEST_F(FromWordLists, ThemeWordsCarryTheirMark)
{
    const QStringList theme{"cat", "yak"};
    auto l = TWideAutoWordList::CreateWithTheme(3, &lists, nullptr, nullptr, nullptr, &theme, 10, false, nullptr,
                                                nullptr, 0, nullptr);
    // YAK is in neither word list and still enters, because theme words are added as well as
    // marked.
    EXPECT_EQ(Keys(*l), (QStringList{"ANT", "CAT", "DOG", "EMU", "YAK"}));
    int score = 0;
    EXPECT_TRUE(l->HasWord(QStringLiteral("CAT"), score));
    // The theme mark is an offset of 101 on the score: 50 + 101 = 151. DOG is no theme word and
    // keeps its 60.
    EXPECT_EQ(score, 151);
    EXPECT_TRUE(l->HasWord(QStringLiteral("YAK"), score));
    EXPECT_EQ(score, 151);
    EXPECT_TRUE(l->HasWord(QStringLiteral("DOG"), score));
    EXPECT_EQ(score, 60);

    // Without theme words the theme list gives them, with its own scores.
    auto fromList = TWideAutoWordList::CreateWithTheme(3, &lists, second.get(), nullptr, nullptr, nullptr, 10, false,
                                                       nullptr, nullptr, 0, nullptr);
    EXPECT_TRUE(fromList->HasWord(QStringLiteral("ANT"), score));
    // ANT scores 40 in the theme list, so it becomes 40 + 101 = 141.
    EXPECT_EQ(score, 141);
}

TEST_F(FromWordLists, ThemeListsShuffleWithTheGivenGenerator)
{
    // Forty words of one first letter: the theme path shuffles within it.
    std::vector<TScoredWord> many;
    // Gives 40 different words from "aaa" to "abt": the second letter changes after twenty, the
    // third runs from a to t.
    for (int i = 0; i < 40; ++i)
        many.push_back({QStringLiteral("a%1%2").arg(QChar(u'a' + i / 20)).arg(QChar(u'a' + i % 20)), 50});
    auto big = test::MakeList(test::TempDir() + QStringLiteral("/many.lst"), kCharsetUTF8, many);
    TWordListList one{big.get()};
    const QStringList theme{"yak"};
    auto build = [&](uint32_t seed) {
        TRandom rng(seed);
        auto l = TWideAutoWordList::CreateWithTheme(3, &one, nullptr, nullptr, nullptr, &theme, 10, false, nullptr,
                                                    nullptr, 0, nullptr, &rng);
        EXPECT_EQ(l->SList->Rng, &rng);
        // Both objects hold plain pointers to the local generator, so they are detached before the
        // build ends.
        l->SList->Rng = nullptr;
        l->Rng = nullptr;
        return Keys(*l);
    };
    // The program's generator is neither drawn from nor able to change the order.
    const uint32_t before = GlobalRandom().Seed();
    const QStringList a = build(7);
    EXPECT_EQ(GlobalRandom().Seed(), before);
    // Moves the program's generator on between the two builds; if the order depended on it, b
    // could differ from a.
    GlobalRandom().Next();
    const QStringList b = build(7);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a.size(), 41);
    EXPECT_NE(a, build(8));
}

TEST(WideAutoWordListDatabase, WordsAndBlackListFromADatabase)
{
    FakeSource db;
    db.words = {"OWL", "BAT", "ELK"};
    FakeSource blackDb;
    blackDb.words = {"BAT"};
    TClueDateStandIn standIn;
    // The pointer serves as an identity to compare; the fake source stores it without reading
    // through it.
    const auto* options = reinterpret_cast<const TClueDateUsageOptions*>(&standIn);

    // With a black-list database the date options only select the black list.
    auto l = TWideAutoWordList::CreateFromFillOptions(3, nullptr, &db, 0, false, false, options, nullptr, &blackDb, 0,
                                                      nullptr);
    EXPECT_EQ(Keys(*l), (QStringList{"ELK", "OWL"}));
    ASSERT_EQ(db.askedOptions.size(), 1u);
    // The candidates are asked for without the options, while the black-list database receives
    // them and is asked for keys without forms.
    EXPECT_EQ(db.askedOptions[0], nullptr);
    ASSERT_EQ(blackDb.askedOptions.size(), 1u);
    EXPECT_EQ(blackDb.askedOptions[0], options);
    EXPECT_TRUE(blackDb.askedNoForms[0]);

    // With a string black list only, they reach the candidates.
    const QStringList black{"owl"};
    auto s = TWideAutoWordList::CreateFromFillOptions(3, nullptr, &db, 0, false, false, options, &black, nullptr, 0,
                                                      nullptr);
    EXPECT_EQ(Keys(*s), (QStringList{"BAT", "ELK"}));
    // The source still remembers the first call, so the newest entry is the one to check.
    EXPECT_EQ(db.askedOptions.back(), options);
}

} // namespace
