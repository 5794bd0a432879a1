// Letter maps of lists: letter length and key, comparisons, punctuation
// settings, word classes.

#include "ListHelpers.h"
#include "TestSupport.h"
#include "base/Exceptions.h"
#include "base/Random.h"
#include "wordlists/WordListList.h"

#include <QDir>
#include <QStringList>

#include <memory>
#include <set>

#include <gtest/gtest.h>

using namespace qlx;
using qlx::test::MakeList;

namespace {

using qlx::test::TempFile;

// Makes a list without words, for tests that need only its letter map. The file name is the same
// in each call, so don't count on the file of an earlier list keeping its settings once another
// one is made.
std::unique_ptr<TWordList> EmptyList(int charset, TEquivSetting equiv, TPunctOptions punc = {puncBasic, {}})
{
    return MakeList(TempFile(QStringLiteral("mapa.lst")), charset, {}, equiv, punc);
}

} // namespace

TEST(WordListLetters, LetterLengthAndKeyIgnoreBasicPunctuation)
{
    // Both charsets run through the same checks, because the map must give the same answers for
    // UTF-8 and single-byte lists.
    for (int charset : {kCharsetUTF8, 0}) {
        auto l = EmptyList(charset, eqCase);
        // Only letters count: rock, n and roll give 4 + 1 + 4 = 9.
        EXPECT_EQ(l->LetterLength(QStringLiteral("rock-'n'-roll")), 9);
        EXPECT_EQ(l->UnPunctEquiv(QStringLiteral("rock-'n'-roll")), QStringLiteral("ROCKNROLL"));
        // UnPunc only removes punctuation, the space included, and keeps the case; UnPunctEquiv
        // above also folds to capitals.
        EXPECT_EQ(l->UnPunc(QStringLiteral("rock-'n' roll")), QStringLiteral("rocknroll"));
        // The last character of a scored word holds its score, here 7, and must not end up in the
        // key.
        EXPECT_EQ(l->UnPunctEquivScored(QStringLiteral("ab") + QChar(7)), QStringLiteral("AB"));
    }
}

TEST(WordListLetters, SingleByteListRejectsCharactersOutsideItsCodePage)
{
    auto l = EmptyList(0, eqAccents);
    // A character that the code page lacks makes the whole length -1, so callers must test for it
    // before using the result as a length.
    EXPECT_EQ(l->LetterLength(QStringLiteral("жук")), -1);
    EXPECT_EQ(l->LetterLength(QStringLiteral("café")), 4);
    EXPECT_EQ(l->UnPunctEquiv(QStringLiteral("café")), QStringLiteral("CAFE"));
}

TEST(WordListLetters, EquivalenceSettings)
{
    struct Case {
        TEquivSetting equiv;
        const char16_t* word;
        const char16_t* key;
    };
    // One word with a capital, two accents and small letters separates the settings: eqAccents
    // folds both accents and case, eqCase only the case, and eqNone leaves the word as it is.
    const Case cases[] = {
        {eqAccents, u"Ñandú", u"NANDU"},
        {eqCase, u"Ñandú", u"ÑANDÚ"},
        {eqNone, u"Ñandú", u"Ñandú"},
    };
    for (const Case& c : cases) {
        for (int charset : {kCharsetUTF8, 0}) {
            auto l = EmptyList(charset, c.equiv);
            EXPECT_EQ(l->UnPunctEquiv(QString::fromUtf16(c.word)), QString::fromUtf16(c.key))
                << "setting " << c.equiv << " charset " << charset;
        }
    }
}

TEST(WordListLetters, CompareFunctions)
{
    auto l = EmptyList(kCharsetUTF8, eqCase);
    struct Case {
        const char* a;
        const char* b;
        // Only the sign is compared, since the size of a nonzero result is not fixed here.
        int equivSign; // sign of CompareEquiv
        bool sameCase;
        bool sameBasicPunc;
    };
    // The three comparisons look at different things. New York and new york have equal keys and
    // punctuation but not the same case; New-York and New York differ only in punctuation. Words
    // with different keys are expected to fail both of the other checks, even where, as with ABC
    // and ABD, neither case nor punctuation differs.
    const Case cases[] = {
        {"New York", "new york", 0, false, true}, {"New-York", "New York", 0, true, false},
        {"ABC", "ABD", -1, false, false},         {"ABD", "ABC", 1, false, false},
        {"AB", "ABC", -1, false, false},          {"ABC", "AB", 1, false, false},
        {"o'clock", "oclock", 0, true, false},    {"Rome", "ROME", 0, false, true},
    };
    for (const Case& c : cases) {
        const QString a = QString::fromUtf8(c.a), b = QString::fromUtf8(c.b);
        const int r = l->CompareEquiv(a, b, 0);
        // Reduces any result to -1, 0 or 1: for r = -5 it gives 0 - 1 = -1.
        EXPECT_EQ((r > 0) - (r < 0), c.equivSign) << c.a << " / " << c.b;
        EXPECT_EQ(l->CompareCase(a, b, 0), c.sameCase) << c.a << " / " << c.b;
        EXPECT_EQ(l->CompareBasicPunc(a, b, 0), c.sameBasicPunc) << c.a << " / " << c.b;
    }
    // The score character is left out with EndSkip 1.
    EXPECT_EQ(l->CompareEquiv(QStringLiteral("casa") + QChar(10), QStringLiteral("CASA") + QChar(90), 1), 0);
    // Nothing left after EndSkip: the difference of the lengths.
    EXPECT_EQ(l->CompareEquiv(QStringLiteral("a"), QStringLiteral("abc"), 1), -2);
    // EndSkip 1 removes the only character of each word, so two empty texts are compared and count
    // as equal.
    EXPECT_TRUE(l->CompareCase(QStringLiteral("a"), QStringLiteral("b"), 1));
    // Two words without any letter: the list is damaged.
    EXPECT_THROW(l->CompareEquiv(QStringLiteral("--"), QStringLiteral("' "), 0), SimpleMessageException);
    EXPECT_THROW(l->CompareCase(QStringLiteral("--"), QStringLiteral("-"), 0), SimpleMessageException);
    // One side without letters is no error: it sorts before a word that has some. Only two such
    // words together raise the message.
    EXPECT_EQ(l->CompareEquiv(QStringLiteral("-"), QStringLiteral("a"), 0), -1);
}

TEST(WordListLetters, PunctuationSettingIsReadBackFromTheMap)
{
    // The custom set is written in ascending character order, because the text read back is
    // compared exactly, order included.
    const TPunctOptions settings[] = {
        {puncBasic, {}},
        {puncAll, {}},
        {puncNonAlphanumeric, {}},
        {puncCustom, QStringLiteral("!'-.")},
    };
    for (int charset : {kCharsetUTF8, 0}) {
        for (const TPunctOptions& p : settings) {
            auto l = EmptyList(charset, eqAccents, p);
            // The setting is recovered from the letter map, so each kind must leave a map that can
            // be told from the others.
            const TPunctOptions back = l->GetPunctSetting();
            EXPECT_EQ(back.PunctSetting, p.PunctSetting) << "setting " << p.PunctSetting << " charset " << charset;
            // The characters are compared for these two kinds only. For puncBasic the text read
            // back is the apostrophe and hyphen, although the option went in with an empty Custom.
            if (p.PunctSetting == puncBasic || p.PunctSetting == puncCustom) {
                EXPECT_EQ(back.Custom, p.PunctSetting == puncBasic ? QStringLiteral("'-") : p.Custom);
            }
            // The setting survives the file.
            TWordList again(l->FileName);
            // Reopening by file name builds a second list from the stored bytes alone, so a
            // setting held only in memory would fail here.
            EXPECT_EQ(again.GetPunctSetting().PunctSetting, p.PunctSetting);
        }
    }
}

TEST(WordListLetters, EquivalentCharacters)
{
    auto l = EmptyList(kCharsetUTF8, eqAccents);
    // Under eqAccents the group of é holds the plain and accented forms in both cases, whichever
    // member is asked for.
    const QString e = l->GetEquivTo(QChar(u'é'));
    EXPECT_TRUE(e.contains(u'E'));
    EXPECT_TRUE(e.contains(u'e'));
    EXPECT_TRUE(e.contains(u'É'));
    EXPECT_FALSE(e.contains(u'A'));
    // Punctuation has no letter key, so it has no equivalents either.
    EXPECT_TRUE(l->GetEquivTo(QChar(u'-')).isEmpty());
    // With this flag set, the character after a backslash is left alone: a and c become capitals,
    // b stays small, and the backslash and hyphen stay in place.
    EXPECT_EQ(l->GetEquivEscaped(QStringLiteral("a\\b-c"), true), QStringLiteral("A\\b-C"));
    // The first byte is the length of the text in bytes: c, a, f and the two bytes of é make 5, so
    // the array has 6. The literal is split after the escape because c, a and f are hex digits and
    // would be read as part of it.
    EXPECT_EQ(l->GetEquivDecode(QByteArray("\x05"
                                           "caf\xc3\xa9",
                                           6),
                                kCharsetUTF8),
              QStringLiteral("CAFE"));
    // This list differs from l only in its equivalence setting, which MapAgrees accepts; a
    // different punctuation setting, as in the first check, is refused.
    auto strict = EmptyList(kCharsetUTF8, eqCase);
    EXPECT_FALSE(l->MapAgrees(*EmptyList(kCharsetUTF8, eqAccents, {puncAll, {}})));
    EXPECT_TRUE(l->MapAgrees(*strict));
}

TEST(WordListLetters, WordClasses)
{
    auto l = EmptyList(kCharsetUTF8, eqCase);
    // WordClasses takes a word with its score as the last character, so one is appended; without
    // it the last letter would be taken for the score.
    auto classes = [&](const char* w) {
        return l->WordClasses(QString::fromUtf8(w) + QChar(50));
    };
    struct Case {
        const char* word;
        std::vector<TFormatFilter> in;
        std::vector<TFormatFilter> out;
    };
    // Each row names the classes that must and must not be set; a class in neither list is not
    // checked. Hyphens at the edge and inside are told apart: -pre is only an affix, -a-b- is also
    // hyphenated. niño is not FormSel_AZEquiv because eqCase does not fold ñ to N.
    const Case cases[] = {
        {"casa",
         {FormSel_Lower, FormSel_SingeWord, FormSel_AZ, FormSel_AZEquiv, FormSel_Alphabetic},
         {FormSel_Upper, FormSel_Mixed, FormSel_MultiWord}},
        {"CASA", {FormSel_Upper}, {FormSel_Lower, FormSel_Capitalized}},
        {"Nueva York", {FormSel_Initial, FormSel_MultiWord}, {FormSel_Capitalized, FormSel_SingeWord}},
        {"Nueva york", {FormSel_Capitalized}, {FormSel_Initial}},
        {"McDonald", {FormSel_Mixed}, {FormSel_Lower, FormSel_Upper}},
        {"-pre", {Form_PrePostFix}, {FormSel_Hypenated}},
        {"-a-b-", {Form_PrePostFix, FormSel_Hypenated}, {}},
        {"o'clock", {FormSel_Apostrophe}, {FormSel_ExtraPunc}},
        {"R2D2",
         {FormSel_Number, FormSel_AlphaNumericEquiv, FormSel_Alphanumeric},
         {FormSel_AZEquiv, FormSel_Alphabetic}},
        {"niño", {FormSel_Alphabetic}, {FormSel_AZ, FormSel_AZEquiv}},
        {"дом", {FormSel_NonLatin}, {FormSel_AZ}},
        {"a.b", {FormSel_ExtraPunc}, {}},
    };
    for (const Case& c : cases) {
        const TFormatFilters f = classes(c.word);
        for (TFormatFilter k : c.in)
            EXPECT_TRUE(f[k]) << c.word << " class " << k;
        for (TFormatFilter k : c.out)
            EXPECT_FALSE(f[k]) << c.word << " class " << k;
    }
    // CASA is in the first of the two chosen classes but not in the second. That passes when one
    // match is enough, fails once FormatAnd asks for both, and passes again when FormatExclude
    // turns the result round.
    TListReadFilter filter;
    filter.FormatFilters.set(FormSel_Upper).set(FormSel_MultiWord);
    EXPECT_TRUE(l->PassesFormatFilter(QStringLiteral("CASA") + QChar(1), filter));
    filter.FormatAnd = true;
    EXPECT_FALSE(l->PassesFormatFilter(QStringLiteral("CASA") + QChar(1), filter));
    filter.FormatExclude = true;
    EXPECT_TRUE(l->PassesFormatFilter(QStringLiteral("CASA") + QChar(1), filter));
}

TEST(WordListLetters, SortingByKeysOrdersAsTheEquivalenceComparison)
{
    // Accents, capitals, punctuation and equal keys under each map, sorted
    // through keys and through the comparison itself.
    const QStringList words = {"éla", "Ela", "ela",  "e-la", "ELAN",  "élan",  "b",  "B",       "a'b",   "ab",
                               "ñu",  "nu",  "zeta", "Zeta", "Ábaco", "abaco", "ab", "o'neill", "oneil", "oneill"};
    for (TEquivSetting equiv : {eqAccents, eqCase, eqNone}) {
        auto l = EmptyList(kCharsetUTF8, equiv);
        TScoredEquivWordStringList byKeys, byComparison;
        for (TScoredEquivWordStringList* s : {&byKeys, &byComparison}) {
            s->TheList = l.get();
            // Needed because the words include ab twice, and both sorts must keep each copy.
            s->AllowDuplicates = true;
            for (const QString& w : words)
                s->AddWord(w + QChar(char16_t(10)));
        }
        byKeys.Sort();
        // The cast selects the Sort of the base class, which goes through the comparison; the call
        // above uses the sort by keys.
        static_cast<TScoredWordStringList&>(byComparison).Sort();
        // The arrays must match entry by entry, so words with equal keys, such as ela and e-la,
        // have to be placed in the same order by both sorts.
        EXPECT_EQ(byKeys.AsArray(), byComparison.AsArray()) << int(equiv);
    }
}

TEST(WordListLetters, LargeListsInAnyOrderSortAsTheComparison)
{
    // A list is read one length at a time, each length in its own order.
    // The same entries in such runs, in one random order and already sorted
    // come out as the comparison orders them (keys sharing their first
    // letters and keys of under four letters included).
    const QString letters = QStringLiteral("abcdeéñoóuAEÑ-'");
    // The fixed seed gives the same words and the same shuffle on each run, so a failure can be
    // repeated.
    TRandom r(77);
    QStringList words;
    // Holds the words without their scores, so a text drawn twice is skipped even if its second
    // score would differ. No two entries then have the same text.
    std::set<QString> seen;
    while (words.size() < 3000) {
        // The first character is a plain letter from a to e. Without it a word could consist of
        // hyphens and apostrophes alone, and comparing two of those raises the damaged-list
        // message.
        QString w(1, QChar(u'a' + char16_t(r.Below(5))));
        // Adds 1 to 9 characters. As these may all be punctuation, a word has between 1 and 10
        // letters, which are the lengths the runs below go through.
        const int len = 1 + int(r.Below(9));
        for (int i = 0; i < len; ++i)
            w += letters[int(r.Below(uint32_t(letters.size())))];
        if (seen.insert(w).second)
            words << w + QChar(char16_t(1 + r.Below(100)));
    }
    auto l = EmptyList(kCharsetUTF8, eqAccents);
    const auto listOf = [&](const QStringList& entries) {
        auto s = std::make_unique<TScoredEquivWordStringList>();
        s->TheList = l.get();
        s->AllowDuplicates = true;
        for (const QString& e : entries)
            s->AddWord(e);
        return s;
    };
    auto expected = listOf(words);
    // The base class sort supplies the reference order; every other sort in this test is measured
    // against it.
    static_cast<TScoredWordStringList&>(*expected).Sort();
    const QStringList want = expected->AsArray();

    // Runs by length, shortest first and then from the longest down.
    QStringList runs;
    // Each length from 1 to 10 must appear exactly once, or words would be lost or doubled in
    // runs. The words are taken from the sorted reference, so each run is in order by itself while
    // the whole is not.
    for (int len : {1, 2, 3, 10, 9, 8, 7, 6, 5, 4}) {
        auto run = listOf({});
        for (const QString& e : want)
            if (l->LetterLength(e, 1) == len)
                run->AddWord(e);
        runs << run->AsArray();
    }
    QStringList shuffled = words;
    // Walks down from the end and swaps each entry with one at or before it, so the shuffle only
    // moves entries and never loses or repeats one.
    for (qsizetype i = shuffled.size() - 1; i > 0; --i)
        shuffled.swapItemsAt(i, qsizetype(r.Below(uint32_t(i + 1))));
    for (const QStringList& input : {runs, shuffled, want}) {
        // Catches a length missing from the runs above before the order is compared.
        ASSERT_EQ(input.size(), want.size());
        auto s = listOf(input);
        s->Sort();
        EXPECT_EQ(s->AsArray(), want);
        // The compact form of the shown words orders them the same way.
        TScoredEquivEntries compact;
        // The list must be set before sorting, since its letter map supplies the keys.
        compact.TheList = l.get();
        for (const QString& e : input)
            compact.AddWord(e);
        compact.Sort();
        QStringList got;
        for (int i = 0; i < compact.Count(); ++i)
            got << compact[i];
        EXPECT_EQ(got, want);
    }
}

TEST(WordListLetters, CompactEntriesEditInPlaceAndCopiesStayApart)
{
    auto l = EmptyList(kCharsetUTF8, eqAccents);
    TScoredEquivEntries a;
    a.TheList = l.get();
    a.AddEntry(QStringLiteral("mesa"), 40);
    a.AddEntry(QStringLiteral("ábaco"), 0);
    a.AddWord(QStringLiteral("casa") + QChar(char16_t(7)));
    // Find expects sorted entries. The keys ABACO, CASA and MESA give the positions 0, 1 and 2
    // used below.
    a.Sort();
    const auto texts = [](const TScoredEquivEntries& e) {
        QStringList out;
        for (int i = 0; i < e.Count(); ++i)
            out << e[i];
        return out;
    };
    const QString abaco = QStringLiteral("ábaco") + QChar(char16_t(0));
    const QString casa = QStringLiteral("casa") + QChar(char16_t(7));
    const QString mesa = QStringLiteral("mesa") + QChar(char16_t(40));
    ASSERT_EQ(texts(a), (QStringList{abaco, casa, mesa})) << "a score of 0 is kept";

    int at = -1;
    EXPECT_TRUE(a.Find(casa, at));
    EXPECT_EQ(at, 1);
    // On a miss the position is still set: DADO falls between CASA and MESA, so it is 2, the index
    // at which an insertion keeps the order.
    EXPECT_FALSE(a.Find(QStringLiteral("dado") + QChar(char16_t(1)), at));
    EXPECT_EQ(at, 2) << "where it would go";

    // Taken before the edits, so each change below must leave this copy as it is, whether the
    // entry is overwritten in place or moved.
    const TScoredEquivEntries kept = a; // as the window keeps a list shown before
    a.Put(0, QStringLiteral("ab") + QChar(char16_t(3))); // shorter: in place
    a.Put(1, QStringLiteral("casona") + QChar(char16_t(9))); // longer: moved
    // The steps give ab, casona, mesa, then a second mesa from the entry at index 2. Deleting
    // index 0 leaves casona, mesa, mesa. The added entry must come out whole although its text is
    // taken from the list being extended.
    a.AddWord(a.View(2)); // an entry of the list itself
    a.Delete(0);
    EXPECT_EQ(texts(a), (QStringList{QStringLiteral("casona") + QChar(char16_t(9)), mesa, mesa}));
    EXPECT_EQ(texts(kept), (QStringList{abaco, casa, mesa})) << "the copy keeps its entries";

    // Three entries are left, so 3 is the first index past the end. Both reading and writing check
    // the range and throw.
    EXPECT_THROW(a.View(3), EListError);
    EXPECT_THROW(a.Put(-1, casa), EListError);
    // Clearing the edited list must not empty the copy either.
    a.Clear();
    EXPECT_EQ(a.Count(), 0);
    EXPECT_EQ(kept.Count(), 3);
}
