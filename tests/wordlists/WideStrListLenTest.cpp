/*
 * Exercises the list of keys, forms and scores for one word length, the moves between lists of
 * different lengths when letters are substituted, and the filling of such a list from a word list
 * file. Many tests build a small list, change it and compare a text dump, so a key paired with the
 * wrong form or score shows up. Merging and deleting work on sorted lists, and scores are single
 * bytes in which theme words occupy a band above 100. The lookups by position rely on the keys
 * lying back to back in one store.
 */
#include "ListHelpers.h"
#include "TestSupport.h"

#include "wordlists/WideStrListLen.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using namespace qlx;

namespace {

// A sorted list of the given (key, form, score) entries.
std::unique_ptr<TWideStrListLen> ListOf(int len, const std::vector<std::tuple<QString, QString, int>>& entries,
                                        bool sort = true)
{
    // Adds the entries in the given order and sorts only on request, since the duplicate tests
    // need to control which entry comes first.
    auto l = std::make_unique<TWideStrListLen>(2, 3, len, false);
    for (const auto& [key, form, score] : entries)
        l->Add(key, form, uint8_t(score));
    if (sort)
        l->Sort();
    return l;
}

// Joins key, form and score into one text per entry, so one comparison checks the order and the
// pairing together.
QStringList Dump(const TWideStrListLen& l)
{
    QStringList out;
    for (int i = 0; i < l.Count(); ++i)
        out << l.Key(i) + u'/' + l.Form(i) + u'/' + QString::number(l.Item(i).Score);
    return out;
}

TEST(WideStrListLen, GrowingKeepsKeysWithTheirForms)
{
    auto l = ListOf(3, {{"CAT", "cat", 1}, {"ANT", "ant", 2}, {"BEE", "bee", 3}});
    // Growth after a sort must not pair a key with another entry's form.
    for (int i = 0; i < 10; ++i)
        l->Add(QStringLiteral("Z%1").arg(i).leftJustified(3, u'Z'), QStringLiteral("z%1").arg(i), uint8_t(i));
    EXPECT_EQ(l->Count(), 13);
    // The sorted entries stay in front; later additions go to the end in the order they were
    // added.
    EXPECT_EQ(Dump(*l).mid(0, 3), (QStringList{"ANT/ant/2", "BEE/bee/3", "CAT/cat/1"}));
    // "Z0" is padded to three letters for the key, while the form stays "z0".
    EXPECT_EQ(l->Key(3), "Z0Z");
    EXPECT_EQ(l->Form(3), "z0");
}

TEST(WideStrListLen, MergeTakesAddedEntriesWithTheirRaisedScores)
{
    auto empty = ListOf(3, {});
    auto add = ListOf(3, {{"CAT", "cat", 40}, {"DOG", "dog", 90}});
    // The second argument is added to each incoming score: 40 + 101 = 141 and 90 + 101 = 191.
    empty->MergeList(add.get(), 101);
    EXPECT_EQ(Dump(*empty), (QStringList{"CAT/cat/141", "DOG/dog/191"}));
    // The forms moved; the added list kept its keys.
    EXPECT_EQ(add->Form(0), QString());
    EXPECT_EQ(add->Key(0), "CAT");

    auto own = ListOf(3, {{"ANT", "ant", 10}, {"CAT", "Cat", 20}, {"EMU", "emu", 30}});
    auto more = ListOf(3, {{"BEE", "bee", 5}, {"CAT", "cat", 60}, {"FOX", "fox", 7}});
    // For a key in both lists the incoming entry wins with its form and raised score, even over
    // the list's own: Cat/20 becomes cat/61. Entries without a counterpart keep their scores.
    own->MergeList(more.get(), 1);
    EXPECT_EQ(Dump(*own), (QStringList{"ANT/ant/10", "BEE/bee/6", "CAT/cat/61", "EMU/emu/30", "FOX/fox/8"}));
    // Byte addition wraps.
    auto high = ListOf(3, {{"AAA", "a", 200}});
    auto base = ListOf(3, {});
    base->MergeList(high.get(), 101);
    // 200 + 101 = 301 does not fit in a byte, and 301 - 256 leaves 45.
    EXPECT_EQ(base->Item(0).Score, uint8_t(45));
}

TEST(WideStrListLen, RemoveDuplicatesKeepsTheBestScoreAndPreferredCase)
{
    auto l = ListOf(3, {{"CAT", "first", 40}, {"CAT", "second", 60}, {"CAT", "third", 60}}, false);
    // Two entries tie at 60. Without a case preference the earlier of them stays, so "second"
    // beats "third".
    l->RemoveDuplicates(false, RemNone, false);
    EXPECT_EQ(Dump(*l), QStringList{"CAT/second/60"});

    // Both orders are tried so that the result must come from the preference and not from the
    // position.
    for (const auto& order : {std::pair{"Paris", "paris"}, std::pair{"paris", "Paris"}}) {
        auto upper = ListOf(5, {{"PARIS", order.first, 50}, {"PARIS", order.second, 50}}, false);
        upper->RemoveDuplicates(false, RemPreferUpper, false);
        EXPECT_EQ(Dump(*upper), QStringList{"PARIS/Paris/50"});
        auto lower = ListOf(5, {{"PARIS", order.first, 50}, {"PARIS", order.second, 50}}, false);
        lower->RemoveDuplicates(false, RemPreferLower, false);
        EXPECT_EQ(Dump(*lower), QStringList{"PARIS/paris/50"});
    }
}

TEST(WideStrListLen, ShufflingStaysInsideFirstLetterGroups)
{
    std::vector<std::tuple<QString, QString, int>> entries;
    for (QChar first : {u'A', u'B', u'C'})
        for (int i = 0; i < 8; ++i)
            entries.emplace_back(QString(first) + QChar(u'A' + i), QString(first).toLower() + QString::number(i), i);
    auto l = ListOf(2, entries);
    TRandom rng(12345);
    l->Rng = &rng;
    const QStringList before = Dump(*l);
    // The first argument asks for the shuffle, which draws from the generator set above.
    l->RemoveDuplicates(true, RemNone, false);
    const QStringList after = Dump(*l);
    ASSERT_EQ(after.size(), 24);
    for (int g = 0; g < 3; ++g) {
        const QStringList b = before.mid(g * 8, 8);
        const QStringList a = after.mid(g * 8, 8);
        // Compared as sets: each block of eight must hold the same entries as before, so nothing
        // crossed from one first letter to another.
        EXPECT_EQ(std::set<QString>(a.begin(), a.end()), std::set<QString>(b.begin(), b.end())) << g;
        EXPECT_NE(a, b) << "group " << g << " was not shuffled";
    }
    // The store was rebuilt in the new order.
    for (int i = 0; i < l->Count(); ++i)
        EXPECT_EQ(l->Item(i).Comp, l->CompStore() + i * 2);
}

TEST(WideStrListLen, DeleteListRemovesEveryRepetition)
{
    auto l = ListOf(3, {{"ANT", "a", 1}, {"CAT", "c1", 2}, {"CAT", "c2", 3}, {"DOG", "d", 4}});
    auto black = ListOf(3, {{"BEE", "", 0}, {"CAT", "", 0}});
    // BEE is missing from the list and is passed over; both CAT entries go although the black list
    // names the key once.
    l->DeleteList(black.get());
    EXPECT_EQ(Dump(*l), (QStringList{"ANT/a/1", "DOG/d/4"}));
    // A null black list is allowed and changes nothing.
    l->DeleteList(nullptr);
    EXPECT_EQ(l->Count(), 2);
}

TEST(WideStrListLen, DeletePatternDropsMatchingKeys)
{
    auto l = ListOf(3, {{"ANT", "a", 1}, {"CAT", "c", 2}, {"COT", "o", 3}});
    TRegEx re(QStringLiteral("^C.T"));
    l->DeletePattern(re);
    EXPECT_EQ(Dump(*l), QStringList{"ANT/a/1"});
}

TEST(WideStrListLen, RemapLettersKeepsUnmappedLetters)
{
    auto l = ListOf(2, {{"AB", "ab", 1}});
    auto table = std::make_unique<TWideLetterMap::Table>();
    // Zero in the table means "no mapping", so B stays as it is and only A changes.
    table->fill(0);
    (*table)[u'A'] = u'X';
    // The table's ownership moves into the map.
    l->RemapLetters(TWideLetterMap::Adopt(std::move(table)));
    EXPECT_EQ(l->Key(0), "XB");
}

TEST(WideStrListLen, PositionsOutsideTheListGiveNothing)
{
    auto l = ListOf(3, {{"ANT", "ant", 1}, {"CAT", "cat", 2}});
    // Packs the keys in entry order, so that with three letters each, entry 1 starts at store + 3.
    l->Rebuild();
    const char16_t* store = l->CompStore();
    EXPECT_EQ(l->FormattedWd(store + 3), "cat");
    // Two entries of three letters end at store + 6, so this is the first position past the list.
    EXPECT_EQ(l->ItemForP(store + 6), nullptr);
    EXPECT_EQ(l->FormattedWd(store + 6), QString());
    EXPECT_EQ(l->FormattedWdP(nullptr), nullptr);
    l->ChangeWdFormat(store + 3, QStringLiteral("Cat!"));
    EXPECT_EQ(l->Form(1), "Cat!");
    l->ChangeWdFormat(store + 9, QStringLiteral("x"));
    // Forms are cut to 255 bytes without splitting a character.
    l->ChangeWdFormat(store, QString(200, QChar(u'é')));
    // The first byte of a form is its length. The letter é takes two bytes in UTF-8, so 127 of
    // them fill 254 and the next would pass 255.
    EXPECT_EQ(l->Item(0).Form[0], 254);
}

TEST(WideStrListLen, Helpers)
{
    EXPECT_LT(CompareLetters(u"ABC", u"ABD", 3), 0);
    // Only the first two letters are compared, so the differing third does not count.
    EXPECT_EQ(CompareLetters(u"ABC", u"ABD", 2), 0);
    TFormPtr upper = MakeForm(QStringLiteral("O'Brien"));
    TFormPtr lower = MakeForm(QStringLiteral("obrien"));
    EXPECT_GT(CompareWrittenForms(upper, lower), 0);
    EXPECT_LT(CompareWrittenForms(lower, upper), 0);
    // MakeForm hands over forms that the caller has to release, which these do as no list took
    // them.
    FreeForm(upper);
    FreeForm(lower);
    int index = -1;
    EXPECT_TRUE(IsMappedRebusChar(10, index));
    // The codes 10 to 31 map to the indexes 0 to 21, code minus 10; the codes on either side, 9
    // and 32, are refused.
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(IsMappedRebusChar(31, index));
    EXPECT_EQ(index, 21);
    EXPECT_FALSE(IsMappedRebusChar(32, index));
    EXPECT_FALSE(IsMappedRebusChar(9, index));
}

TEST(WideStrListLen, MultiReplaceUsesThePairOfTheMatchedText)
{
    TTwoWordStringList pairs;
    pairs.AddTwo(QStringLiteral("QU"), QStringLiteral("K"));
    pairs.AddTwo(QStringLiteral("PH"), QStringLiteral("F"));
    TRegEx re(QStringLiteral("(?:QU|PH)"));
    // The expression finds a match and the pair with that text supplies the replacement: QU, I,
    // PH, QU becomes K, I, F, K.
    EXPECT_EQ(MultiReplace(re, QStringLiteral("QUIPHQU"), pairs), "KIFK");
    EXPECT_EQ(MultiReplace(re, QStringLiteral("ABC"), pairs), "ABC");
}

// One slot per word length up to 50, with the length as the index. The tests mark the lengths to
// process in lengths, and a nonzero abort stops the work.
struct Substitution : ::testing::Test {
    std::array<std::unique_ptr<TWideStrListLen>, 51> owned;
    // Plain pointers to the lists in owned, null where no list was made; this is the array handed
    // to the substitution.
    std::array<TWideStrListLen*, 51> lists{};
    std::array<bool, 51> lengths{};
    std::atomic<int> abort{0};

    // Creates the list for a length on first use and enters it in both arrays, which must stay in
    // step.
    TWideStrListLen& L(int len)
    {
        if (!owned[size_t(len)]) {
            owned[size_t(len)] = std::make_unique<TWideStrListLen>(4, 4, len, false);
            lists[size_t(len)] = owned[size_t(len)].get();
        }
        return *owned[size_t(len)];
    }
};

TEST_F(Substitution, RebusWordsMoveToTheirNewLengthWithTheRebusScore)
{
    L(6).Add(QStringLiteral("QUARTZ"), QStringLiteral("quartz"), 50);
    L(6).Add(QStringLiteral("PLANET"), QStringLiteral("planet"), 40);
    L(5).Add(QStringLiteral("QUEEN"), QStringLiteral("queen"), 30);
    L(4).Add(QStringLiteral("ABCD"), QStringLiteral("abcd"), 20);
    L(5).Sort();
    L(6).Sort();
    lengths[4] = lengths[5] = lengths[6] = true;
    TTwoWordStringList pairs;
    // Code 10 is the first of the mapped rebus characters, so QU shrinks to a single letter and
    // the word becomes one shorter.
    pairs.AddTwo(QStringLiteral("QU"), QString(QChar(char16_t(10))));
    ApplyWordSubstitutions(lists, lengths, pairs, 5, abort);
    EXPECT_EQ(Dump(L(6)), QStringList{"PLANET/planet/40"});
    // QUARTZ has moved from six letters to five and gained the rebus score: 50 + 5 = 55. PLANET
    // had nothing to replace and keeps both its length and its score.
    EXPECT_EQ(Dump(L(5)), QStringList{QString(QChar(char16_t(10))) + "ARTZ/quartz/55"});
    // The rebus code is lower than any capital letter, so the moved word sorts before ABCD.
    EXPECT_EQ(Dump(L(4)), (QStringList{QString(QChar(char16_t(10))) + "EEN/queen/35", "ABCD/abcd/20"}));
}

TEST_F(Substitution, RebusScoreStaysInsideTheWordsBand)
{
    const QString code(QChar(char16_t(11)));
    L(3).Add(QStringLiteral("AXB"), QStringLiteral("ordinary"), 95);
    L(3).Add(QStringLiteral("CXD"), QStringLiteral("theme"), 195);
    L(3).Add(QStringLiteral("EXF"), QStringLiteral("low"), 3);
    L(3).Add(QStringLiteral("GXH"), QStringLiteral("lowtheme"), 104);
    L(3).Sort();
    lengths[3] = true;
    TTwoWordStringList pairs;
    pairs.AddTwo(QStringLiteral("X"), code);
    ApplyWordSubstitutions(lists, lengths, pairs, 20, abort);
    std::map<QString, int> scores;
    for (int i = 0; i < L(3).Count(); ++i)
        scores[L(3).Form(i)] = L(3).Item(i).Score;
    // 95 + 20 = 115 would enter the theme band, so it stops at 100; 195 + 20 = 215 stops at 201,
    // the top of that band.
    EXPECT_EQ(scores["ordinary"], 100); // never a theme word
    EXPECT_EQ(scores["theme"], 201);
    ApplyWordSubstitutions(lists, lengths, TTwoWordStringList(), -50, abort);
    TTwoWordStringList again;
    // Replacing the code by itself leaves the keys alone but still counts as a rebus replacement,
    // so the score change applies.
    again.AddTwo(code, code);
    ApplyWordSubstitutions(lists, lengths, again, -50, abort);
    for (int i = 0; i < L(3).Count(); ++i)
        scores[L(3).Form(i)] = L(3).Item(i).Score;
    // From 3 the first run made 23, and taking 50 off stops at 0. The theme word went from 104 to
    // 124 and stops at 101, the bottom of its band.
    EXPECT_EQ(scores["low"], 0);
    EXPECT_EQ(scores["lowtheme"], 101); // stays a theme word
}

TEST_F(Substitution, FindTextsAreQuoted)
{
    // Two plain pairs make the rewrite use one expression; "C+" must be
    // the two characters, not "one or more C".
    L(4).Add(QStringLiteral("CCAT"), QStringLiteral("ccat"), 50);
    L(4).Add(QStringLiteral("PHAX"), QStringLiteral("phax"), 50);
    L(4).Sort();
    // Creates the empty list for length 3, where PHAX goes once it is FAX.
    L(3);
    lengths[3] = lengths[4] = true;
    TTwoWordStringList pairs;
    pairs.AddTwo(QStringLiteral("C+"), QStringLiteral("K"));
    pairs.AddTwo(QStringLiteral("PH"), QStringLiteral("F"));
    ApplyWordSubstitutions(lists, lengths, pairs, 0, abort);
    // Read as an expression, "C+" would have matched the CC and moved the word away as KAT.
    EXPECT_EQ(Dump(L(4)), QStringList{"CCAT/ccat/50"});
    EXPECT_EQ(Dump(L(3)), QStringList{"FAX/phax/50"});
}

TEST_F(Substitution, SinglePlainPairAndAbort)
{
    L(4).Add(QStringLiteral("ABAB"), QStringLiteral("abab"), 50);
    lengths[4] = true;
    TTwoWordStringList pairs;
    pairs.AddTwo(QStringLiteral("A"), QStringLiteral("E"));
    abort = 1;
    ApplyWordSubstitutions(lists, lengths, pairs, 0, abort);
    // With the abort flag set beforehand, the list is left as it was.
    EXPECT_EQ(L(4).Key(0), "ABAB");
    abort = 0;
    ApplyWordSubstitutions(lists, lengths, pairs, 0, abort);
    // Both occurrences are replaced, and the word stays in its list because the replacement has
    // the same length.
    EXPECT_EQ(L(4).Key(0), "EBEB");
}

TEST(WideStrListLen, FillStoreFromAWordList)
{
    auto l = test::MakeList(test::TempDir() + QStringLiteral("/store.lst"), kCharsetUTF8,
                            {{"café", 50}, {"Cast", 10}, {"O'Neil", 70}, {"oneil", 20}, {"dog", 90}});
    // A positive limit is a minimum: "café" with 50 passes and "Cast" with 10 does not. "dog" has
    // the wrong length.
    auto s = GetWStrList(*l, 4, 20, false);
    EXPECT_EQ(Dump(*s), QStringList{"CAFE/café/50"});
    // A negative limit turns the test round and takes the low scores, so 20 lets "Cast" in and
    // keeps "café" out. The last argument leaves the forms null.
    auto low = GetWStrList(*l, 4, -20, true);
    EXPECT_EQ(low->Count(), 1);
    EXPECT_EQ(low->Key(0), "CAST");
    EXPECT_EQ(low->Item(0).Form, nullptr);
    auto five = GetWStrList(*l, 5, 0, false);
    QStringList fives = Dump(*five);
    // Both entries have the key ONEIL, as the apostrophe is not counted, and their order among
    // themselves is not part of the check.
    fives.sort();
    EXPECT_EQ(fives, (QStringList{"ONEIL/O'Neil/70", "ONEIL/oneil/20"}));
    EXPECT_EQ(GetWStrList(*l, 7, 0, false)->Count(), 0);
    // Each fill must close the list file again, including the one that found no words.
    EXPECT_EQ(l->OpenDepth(), 0);

    // A single-byte list gives the same keys and UTF-8 forms.
    auto ansi = test::MakeList(test::TempDir() + QStringLiteral("/ansi.lst"), 0, {{"café", 50}});
    auto a = GetWStrList(*ansi, 4, 0, false);
    EXPECT_EQ(Dump(*a), QStringList{"CAFE/café/50"});
}

TEST(StrListLen, FormsByEntryPosition)
{
    TStrListLen l(1, 2, 3, true);
    const int a = l.AddEntry();
    const int b = l.AddEntry();
    EXPECT_EQ(b, 1);
    l.SetForm(a, MakeForm(QStringLiteral("uno")));
    // Any position inside an entry names that entry, not just its start; here it is two units in.
    TFormPtr f = l.ChangeWdFormat(l.Entry(b) + 2, QStringLiteral("dos"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(l.FormattedWd(l.Entry(0)), "uno");
    EXPECT_EQ(l.FormattedWd(l.Entry(1) + 3), "dos");
    // Entry 1 still answers at offset 3, while 8 units from the start is past the end: each of the
    // two entries takes four units for its three letters.
    EXPECT_EQ(l.FormattedWdP(l.Entry(0) + 8), nullptr);
}

} // namespace
