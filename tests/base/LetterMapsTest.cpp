/*
 * Checks the tables that turn letters into upper case, fold accents and drop what isn't a letter,
 * first for single-byte charsets and then for 16-bit characters. In the wide maps an entry of 0
 * means that the character is left out, and from this follow both the key of a word, used for
 * comparing, and its length in letters. The later tests cover helpers for loose comparison, search
 * patterns and cleaning of list words. Expected values are mostly codes, since one byte stands for
 * different letters in different charsets.
 */
#include "base/LetterMaps.h"
#include "platform/Locale.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace qlx;

// Turkish has two letters i, with and without a dot, and each keeps its dot or lack of it when the
// case changes. Plain ASCII rules would join i with I, which are different letters here.
TEST(LetterMaps, CaseMapOfTurkishCharset)
{
    TLetterMap upper{};
    MakeCaseMap(upper, TURKISH_CHARSET, LCMAP_UPPERCASE);
    EXPECT_EQ(upper['i'], 0xDD); // dotted capital I
    EXPECT_EQ(upper[0xFD], 'I'); // dotless i
    EXPECT_EQ(upper['a'], 'A');
    EXPECT_EQ(upper[0xE7], 0xC7); // ç
    TLetterMap lower{};
    MakeCaseMap(lower, TURKISH_CHARSET, LCMAP_LOWERCASE);
    EXPECT_EQ(lower[0xDD], 'i');
    EXPECT_EQ(lower['I'], 0xFD);
}

TEST(LetterMaps, CaseMapKeepsCodesWithoutASingleByteCounterpart)
{
    TLetterMap upper{};
    MakeCaseMap(upper, 0, LCMAP_UPPERCASE);
    EXPECT_EQ(upper[0xFF], 0x9F); // ÿ to Ÿ
    // A table entry holds one byte, so a capital outside the code page can't be stored and the
    // letter maps to itself. The same goes for ß, which has no single capital in the code page.
    EXPECT_EQ(upper[0xB5], 0xB5); // µ: its capital is not in code page 1252
    EXPECT_EQ(upper[0xDF], 0xDF); // ß
    EXPECT_EQ(upper['7'], '7');
}

// The result is a capital without its accent: é and É both become E. Ligatures and ð are letters
// of their own and only change case, as E6 to C6 shows. The two y's differ: ÿ becomes plain Y, but
// ý (FD) becomes Ý (DD) and keeps its accent.
TEST(LetterMaps, AccentFoldMap)
{
    TLetterMap map{};
    MakeAccentFoldMap(map, 0);
    const struct {
        uint8_t code;
        uint8_t expected;
    } cases[] = {
        {0xE9, 'E'},  {0xC9, 'E'},  {0xC0, 'A'},  {0xE5, 'A'},  {0xF1, 'N'},  {0xE7, 'C'},
        {0xD8, 'O'},  {0x9A, 'S'},  {0x9E, 'Z'},  {0xFF, 'Y'},  {'e', 'E'},   {0xC6, 0xC6},
        {0xE6, 0xC6}, {0xDF, 0xDF}, {0x9C, 0x8C}, {0xFD, 0xDD}, {0xF0, 0xD0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(map[c.code], c.expected) << int(c.code);
    // Other charsets only fold case.
    MakeAccentFoldMap(map, RUSSIAN_CHARSET);
    // The map still held the Western entries, where E9 was E, so building it anew must overwrite
    // them.
    EXPECT_EQ(map[0xE9], 0xC9); // й to Й
}

TEST(LetterMaps, CtrlCharsAndEightBitTables)
{
    TLetterMap map;
    // The filler shows which entries are written: codes 0 to 32 map to themselves, and from 33 on
    // the table stays as it was. The caller has to fill in the rest.
    map.fill(0xAA);
    InitCtrlCharMap(map);
    EXPECT_EQ(map[0], 0);
    EXPECT_EQ(map[32], 32);
    EXPECT_EQ(map[33], 0xAA);
    TLetterMapToWide wide{};
    MakeLetterMapToWide(wide, RUSSIAN_CHARSET);
    EXPECT_EQ(wide[0xE9], 0x0439);
    TLetterMapToUTF8 utf8{};
    MakeLetterMapToUTF8(utf8, 0);
    EXPECT_EQ(utf8['A'].length, 1);
    EXPECT_EQ(utf8[0xE9].length, 2);
    // A byte can need up to three bytes in UTF-8, as € does here, so each entry carries its length
    // and readers must go by that.
    EXPECT_EQ(QByteArray(utf8[0x80].bytes, utf8[0x80].length), QByteArray("\xE2\x82\xAC"));
}

TEST(LetterMaps, WideLetterMapInit)
{
    const TWideLetterMap all = InitWideLetterMap(false);
    // The blank is left out even when punctuation is kept. The letters-only map below also drops
    // hyphen, apostrophe, dot, the no-break space and the soft hyphen.
    EXPECT_EQ(all[u' '], 0);
    EXPECT_EQ(all[u'-'], u'-');
    EXPECT_EQ(all[u'a'], u'a');
    const TWideLetterMap letters = InitWideLetterMap(true);
    for (char16_t c : {u'-', u'\'', u'.', char16_t(0x00A0), char16_t(0x00AD), char16_t(0x2019), char16_t(0x0085)})
        EXPECT_EQ(letters[c], 0) << int(c);
    // Digits, the plus sign and combining accents count as letters here, so they take part in keys
    // and lengths.
    for (char16_t c : {u'a', u'7', u'+', char16_t(0x0301)})
        EXPECT_EQ(letters[c], c) << int(c);
}

TEST(LetterMaps, WideCaseMap)
{
    const TWideLetterMap upper = MakeWideCaseMap(0, LCMAP_UPPERCASE, false);
    EXPECT_EQ(upper[u'a'], u'A');
    EXPECT_EQ(upper[u'-'], u'-');
    // Unlike the map from InitWideLetterMap(false), this one keeps the blank, so whole phrases can
    // be converted without losing their gaps.
    EXPECT_EQ(upper[u' '], u' '); // 0..32 stay without letters-only
    EXPECT_EQ(upper[0x0436], 0x0416);
    const TWideLetterMap lettersOnly = MakeWideCaseMap(0, LCMAP_UPPERCASE, true);
    EXPECT_EQ(lettersOnly[u' '], 0);
    EXPECT_EQ(lettersOnly[u'-'], 0);
    EXPECT_EQ(lettersOnly[u'b'], u'B');
    // The linguistic flag is what asks for the language's own casing rules; it is passed along
    // with the Turkish charset.
    const TWideLetterMap turkish = MakeWideCaseMap(TURKISH_CHARSET, LCMAP_UPPERCASE | LCMAP_LINGUISTIC_CASING, false);
    EXPECT_EQ(turkish[u'i'], 0x0130);
    EXPECT_EQ(turkish[0x0131], u'I');
}

TEST(LetterMaps, WideFoldMap)
{
    // Folding goes beyond accents that can be split off: ł has no decomposition in Unicode, yet it
    // becomes L. Æ and ß stay whole, and Cyrillic ж only changes case.
    const TWideLetterMap fold = MakeWideFoldMap(true);
    const struct {
        char16_t from;
        char16_t to;
    } cases[] = {
        {0x00E9, u'E'},   {0x0119, u'E'}, {0x1EB9, u'E'},   {0x00C9, u'E'},   {u'e', u'E'},
        {0x00F1, u'N'},   {0x0142, u'L'}, {0x00C6, 0x00C6}, {0x00E6, 0x00C6}, {0x0436, 0x0416},
        {0x00DF, 0x00DF}, {u'-', 0},      {u' ', 0},        {u'5', u'5'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fold[c.from], c.to) << std::hex << int(c.from);
    // Above U+1FFF only the case mapping applies.
    EXPECT_EQ(fold[0xFF41], 0xFF21);
}

TEST(LetterMaps, WordKeysAndLetterLengths)
{
    // The length is that of the key, not of the word: "Café au lait" has 12 characters, loses its
    // two blanks and counts 10. A word made of separators alone has an empty key and length 0.
    const TWideLetterMap fold = MakeWideFoldMap(true);
    const struct {
        QString word;
        QString key;
        int length;
    } cases[] = {
        {QStringLiteral("Café au lait"), QStringLiteral("CAFEAULAIT"), 10},
        {QStringLiteral("o'clock"), QStringLiteral("OCLOCK"), 6},
        {QStringLiteral("Ærø-Øresund"), QStringLiteral("ÆROORESUND"), 10},
        {QStringLiteral("жук"), QStringLiteral("ЖУК"), 3},
        {QStringLiteral(" - "), QString(), 0},
        {QString(), QString(), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fold.Key(c.word), c.key) << c.word.toStdString();
        EXPECT_EQ(fold.LetterLength(c.word), c.length) << c.word.toStdString();
    }
    // An edited copy leaves the original as it was.
    TWideLetterMap::Table table = fold.Data();
    // Both cases have to be set: the small letter maps straight to its final value and isn't
    // looked up a second time. With them, año and ano get different keys.
    table[u'Ñ'] = u'Ñ';
    table[u'ñ'] = u'Ñ';
    const TWideLetterMap spanish(table);
    EXPECT_EQ(spanish.Key(QStringLiteral("año")), QStringLiteral("AÑO"));
    EXPECT_EQ(fold.Key(QStringLiteral("año")), QStringLiteral("ANO"));
}

TEST(LetterMaps, OneMapReadFromManyThreads)
{
    const TWideLetterMap fold = MakeWideFoldMap(true);
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    // Each thread has its own map object and its own key buffer; only the error counter is shared,
    // and it is atomic. The buffer is used 10000 times, so KeyInto must replace its contents and
    // not append to them.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, copy = fold] {
            QString key;
            for (int i = 0; i < 10000; ++i) {
                copy.KeyInto(u"crème brûlée", key);
                if (key != QStringLiteral("CREMEBRULEE"))
                    ++wrong;
            }
        });
    // The threads refer to local variables, so they have to finish before the count is read and
    // the test returns.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(LetterMaps, TextHelpers)
{
    EXPECT_EQ(LCMapForCharset(QStringLiteral("ißlam"), 0, LCMAP_UPPERCASE), QStringLiteral("IßLAM"));
    EXPECT_EQ(StripSpaceAndPunctuation(QStringLiteral("rock 'n' roll!\t")), QStringLiteral("rocknroll"));
    EXPECT_EQ(StripSeparators(QStringLiteral("o'clock")), QStringLiteral("oclock"));
    // Only certain separators go: the semicolon stays, whereas the blank, tab, underscore, hyphen
    // and the other marks in this row are removed.
    EXPECT_EQ(StripSeparators(QStringLiteral("a_b c!d?e,f.g-h\ti;j")), QStringLiteral("abcdefghi;j"));
    EXPECT_EQ(SortLetters(QStringLiteral("listen")), QStringLiteral("eilnst"));
    EXPECT_EQ(SortLetters(QStringLiteral("x")), QStringLiteral("x"));
}

// Case, accents, blanks and hyphens don't count, but digits do, so a1 and a2 differ. Æ isn't taken
// for A, which keeps "Æble" and "able" apart.
TEST(LetterMaps, SameWordLoose)
{
    const struct {
        QString a;
        QString b;
        bool same;
    } cases[] = {
        {QStringLiteral("Café au lait"), QStringLiteral("CAFE-AU-LAIT"), true},
        {QStringLiteral("cafe"), QStringLiteral("cafes"), false},
        {QStringLiteral("Łódź"), QStringLiteral("lodz"), true},
        {QStringLiteral("Æble"), QStringLiteral("able"), false},
        {QStringLiteral("a1"), QStringLiteral("a2"), false},
        {QStringLiteral("naïve"), QStringLiteral("NAIVE"), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SameWordLoose(c.a, c.b), c.same) << c.a.toStdString() << " / " << c.b.toStdString();
}

// A lone # or @ is taken as plain text, while # beside a letter makes a pattern. The * and ? are
// wildcards even on their own, and an empty word is no pattern.
TEST(LetterMaps, IsSearchPattern)
{
    const struct {
        QString word;
        bool pattern;
    } cases[] = {
        {QStringLiteral("#"), false},
        {QStringLiteral("#a"), true},
        {QStringLiteral("*"), true},
        {QStringLiteral("?"), true},
        {QStringLiteral("@"), false},
        {QStringLiteral("c?t"), true},
        {QStringLiteral("a[bc]"), true},
        {QStringLiteral("x\\y"), true},
        {QStringLiteral("ab^"), true},
        {QStringLiteral("cat"), false},
        {QString(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSearchPattern(c.word), c.pattern) << c.word.toStdString();
}

TEST(LetterMaps, CleanListWord)
{
    const struct {
        QString in;
        // The number of characters at the end that are kept untouched, whatever they are. With 1,
        // "cat.!" keeps its exclamation mark but loses the dot before it and becomes "cat!"; in
        // "word 2" the blank before the kept 2 counts as trailing and goes.
        int keepLast;
        QString out;
    } cases[] = {
        {QStringLiteral("ab\tcd"), 0, QStringLiteral("abcd")},
        {QStringLiteral("rock  'n' roll"), 0, QStringLiteral("rock 'n' roll")},
        {QStringLiteral("  lead and trail  "), 0, QStringLiteral("lead and trail")},
        {QStringLiteral("it\u2019s\u00A0ok"), 0, QStringLiteral("it's ok")},
        {QStringLiteral("\u2018q\u2019"), 0, QStringLiteral("q")}, // curly quotes are punctuation
        {QStringLiteral("non\u2011stop!"), 0, QStringLiteral("non-stop")},
        {QStringLiteral("cat.") + QChar(char16_t(0x21)), 1, QStringLiteral("cat") + QChar(char16_t(0x21))},
        {QStringLiteral("word ") + QChar(char16_t(50)), 1, QStringLiteral("word") + QChar(char16_t(50))},
        {QStringLiteral(" .,"), 0, QString()},
    };
    // Typographic forms are replaced before the ends are trimmed: a curly apostrophe inside a word
    // becomes a straight one, a no-break blank a normal one. Runs of blanks shrink to one, but a
    // tab disappears without leaving a gap, and a word of punctuation alone ends up empty.
    for (const auto& c : cases)
        EXPECT_EQ(CleanListWord(c.in, c.keepLast), c.out) << c.in.toStdString();
}
