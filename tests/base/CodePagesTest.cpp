/*
 * Checks the conversions between Qt strings and bytes in the code page a charset number selects,
 * and the casing, accent and clean-up helpers that work on such text. The tests mostly walk a
 * local table of cases and stream the failing key into the message, so one bad row does not hide
 * the rest. Some results depend on two shared settings, the system ANSI code page and the user's
 * language. A test that sets either holds a LocaleGuard first, so the tests can run in any order.
 */
#include "base/CodePages.h"
#include "platform/Locale.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace qlx;

namespace {

// Restores the locale settings a test changes.
struct LocaleGuard {
    // The old values are read when the guard is constructed, so it has to be declared before the
    // first Set call of a test.
    uint32_t cp = SystemAnsiCodePage();
    uint16_t lang = UserDefaultLangID();
    // Runs on an early return or an exception too, so a failing test cannot pass its locale on to
    // the next one.
    ~LocaleGuard()
    {
        SetSystemAnsiCodePage(cp);
        SetUserDefaultLangID(lang);
    }
};

// Takes one UTF-16 unit, so characters above U+FFFF, such as 𝄞, are written as string literals
// instead.
QString U(char16_t c)
{
    return QString(QChar(c));
}

} // namespace

TEST(CodePages, CharsetToCodePageTable)
{
    // Charsets 2, 130, 178 and 255 share page 1252 with charset 0, and 134 and 148 share 936, so
    // the mapping has no unique inverse.
    const struct {
        int charset;
        uint32_t codePage;
    } cases[] = {
        {0, 1252},   {2, 1252},   {128, 932},  {129, 949},  {130, 1252}, {134, 936},
        {136, 950},  {148, 936},  {161, 1253}, {162, 1254}, {163, 1258}, {177, 1255},
        {178, 1252}, {186, 1257}, {204, 1251}, {222, 874},  {238, 1250}, {255, 1252},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FontCharsetToCodePage(c.charset), c.codePage) << c.charset;
        // The table is indexed by the charset itself, so it needs an entry for 255 as well.
        EXPECT_EQ(CharsetCodePages()[c.charset], c.codePage) << c.charset;
    }
    // Charset 1 has no fixed page: it follows the current system setting, which is why it is
    // compared with the live value and not listed above.
    EXPECT_EQ(FontCharsetToCodePage(1), SystemAnsiCodePage());
}

TEST(CodePages, CodePageToCharsetAndAnsiResolution)
{
    // The way back is no mirror of the table above: 932 and 1255 give charset 0, although charsets
    // 128 and 177 lead to those pages.
    const struct {
        uint32_t codePage;
        int charset;
    } cases[] = {
        {1250, 238}, {1251, 204}, {1252, 0}, {1253, 161}, {1254, 162}, {1257, 186}, {932, 0}, {1255, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CodePageToCharset(c.codePage), c.charset) << c.codePage;

    LocaleGuard guard;
    // With 1251 as the system page the ANSI charset resolves to 204, and ж becomes the single byte
    // E6.
    SetSystemAnsiCodePage(1251);
    EXPECT_EQ(ResolveCharset(kCharsetAnsi), 204);
    EXPECT_EQ(StringToCharset(U(0x0436), kCharsetAnsi), QByteArray("\xE6"));
    // A Japanese system still writes charset -1 as code page 1252.
    SetSystemAnsiCodePage(932);
    EXPECT_EQ(ResolveCharset(kCharsetAnsi), 0);
    EXPECT_EQ(StringToCharset(U(0x00E9), kCharsetAnsi), QByteArray("\xE9"));
}

TEST(CodePages, DecodesBytesPerCharset)
{
    // Each row is used in three ways: byte to string, byte to character and character to byte, so
    // a row fits only where byte and character map one to one.
    const struct {
        int charset;
        uint8_t byte;
        char16_t expected;
    } cases[] = {
        {204, 0xE9, 0x0439}, // Cyrillic small short i
        {161, 0xE9, 0x03B9}, // Greek small iota
        {0, 0xE9, 0x00E9},   {238, 0xE9, 0x00E9}, {162, 0xDD, 0x0130}, {162, 0xFD, 0x0131}, {186, 0xE8, 0x010D},
        {0, 0x80, 0x20AC},   {238, 0x80, 0x20AC}, {0, 0x81, 0x0081}, // unassigned in 1252, kept as the C1 control
        {177, 0xE0, 0x05D0}, // Hebrew alef
        {222, 0xA1, 0x0E01}, // Thai ko kai
    };
    for (const auto& c : cases) {
        // The byte is streamed as an int because a uint8_t would print as a character.
        EXPECT_EQ(CharsetToString(QByteArray(1, char(c.byte)), c.charset), U(c.expected))
            << c.charset << " " << int(c.byte);
        EXPECT_EQ(CharsetCharToWide(c.byte, c.charset).unicode(), c.expected);
        EXPECT_EQ(WideCharToCharset(QChar(c.expected), c.charset), c.byte);
    }
}

TEST(CodePages, RoundTripsWhatTheCodePageHoldsAndSubstitutesTheRest)
{
    // Two byte literals are split because a hex escape takes in each hex digit that follows:
    // "\x80" before 5 and "\xDB" before d would run on. "\xF0ne" needs no split, as n is not a hex
    // digit.
    const struct {
        int charset;
        QString text;
        QByteArray bytes;
    } cases[] = {
        {0, QStringLiteral("Café €5"),
         QByteArray("Caf\xE9 \x80"
                    "5")},
        {238, QStringLiteral("Łódź"), QByteArray("\xA3\xF3\x64\x9F")},
        {204, QStringLiteral("Жизнь"), QByteArray("\xC6\xE8\xE7\xED\xFC")},
        {161, QStringLiteral("Ωμέγα"), QByteArray("\xD9\xEC\xDD\xE3\xE1")},
        {162, QStringLiteral("İğne"), QByteArray("\xDD\xF0ne")},
        {186, QStringLiteral("Ūdens"),
         QByteArray("\xDB"
                    "dens")},
        {kCharsetUTF8, QStringLiteral("é€𝄞"), QByteArray("\xC3\xA9\xE2\x82\xAC\xF0\x9D\x84\x9E")},
        {128, QStringLiteral("日本"), QByteArray("\x93\xFA\x96\x7B")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StringToCharset(c.text, c.charset), c.bytes) << c.charset;
        EXPECT_EQ(CharsetToString(c.bytes, c.charset), c.text) << c.charset;
        EXPECT_TRUE(CanEncode(c.text, c.charset)) << c.charset;
    }
    // What the code page cannot hold becomes "?", one per character.
    EXPECT_EQ(StringToCharset(QStringLiteral("aЖb"), 0), QByteArray("a?b"));
    // 𝄞 is a surrogate pair, two QChars, yet gives one "?": substitution counts characters, not
    // UTF-16 units.
    EXPECT_EQ(StringToCharset(QStringLiteral("x𝄞y"), 0), QByteArray("x?y"));
    EXPECT_EQ(StringToCharset(QStringLiteral("日"), 204), QByteArray("?"));
    EXPECT_FALSE(CanEncode(QStringLiteral("aЖb"), 0));
    EXPECT_TRUE(CanEncode(QString(), 204));
    EXPECT_TRUE(CanEncode(QStringLiteral("日"), kCharsetUTF8));
}

TEST(CodePages, ComposesBeforeEncodingAndAfterDecoding)
{
    // e + combining acute is written as the single byte of é.
    EXPECT_EQ(StringToCharset(QStringLiteral("e\u0301"), 0), QByteArray("\xE9"));
    // Vietnamese: the code page holds base letters and tone marks; the text
    // comes back precomposed.
    const QString viet = QStringLiteral("Việt");
    // Page 1258 has no single byte for ệ, so it has to be split into ê and a combining dot below
    // before it can be encoded.
    const QByteArray bytes = StringToCharset(viet, VIETNAMESE_CHARSET);
    EXPECT_FALSE(bytes.contains('?'));
    EXPECT_EQ(CharsetToString(bytes, VIETNAMESE_CHARSET), viet);
}

TEST(CodePages, ShortStrings)
{
    // Text over the limit gives an empty result, not a cut one. The limit of 255 counts encoded
    // bytes, not characters.
    EXPECT_TRUE(StringToShortString(QString(300, u'a'), 0).isEmpty());
    EXPECT_EQ(StringToShortString(QString(255, u'a'), 0).size(), 255);
    // 128 two-byte characters in UTF-8 are 256 bytes: too long.
    EXPECT_TRUE(StringToShortString(QString(128, QChar(0x00E9)), kCharsetUTF8).isEmpty());
    // The buffer has no terminator; the length argument of 2 ends the read, so z stays out of the
    // result.
    const QChar buf[] = {u'a', QChar(0x00E9), u'z'};
    EXPECT_EQ(WideBufToShortString(buf, 2, 0), QByteArray("a\xE9"));
    EXPECT_EQ(ShortStringToString(QByteArray("a\xE9"), 0), QStringLiteral("aé"));
    EXPECT_EQ(PAnsiCharToString("\xC3\xA9z", kCharsetUTF8), QStringLiteral("éz"));
    EXPECT_EQ(PAnsiCharToString(nullptr, 0), QString());
    // One byte cannot hold a double-byte character.
    EXPECT_EQ(WideCharToCharset(QChar(0x65E5), SHIFTJIS_CHARSET), uint8_t('?'));
    EXPECT_EQ(WideCharToCharset(QChar(u'A'), SHIFTJIS_CHARSET), uint8_t('A'));
}

TEST(CodePages, AnsiToWideAndAscii)
{
    // Takes a code page number where the other calls take a charset: E9 in 1251 is й.
    EXPECT_EQ(AnsiToWideCP(QByteArray("\xE9"), 1251), U(0x0439));
    // Starts as true so that the check below proves the call clears the flag when nothing was
    // replaced.
    bool substituted = true;
    EXPECT_EQ(WideToASCII(QStringLiteral("abc"), &substituted), QByteArray("abc"));
    EXPECT_FALSE(substituted);
    EXPECT_EQ(WideToASCII(QStringLiteral("año"), &substituted), QByteArray("a?o"));
    EXPECT_TRUE(substituted);
}

TEST(CodePages, FindEncodableCharset)
{
    // 77 is the fallback handed in by the caller. It comes back for 日本, although charset 128 can
    // hold that text, and for an empty string, which would fit anywhere.
    const struct {
        QString text;
        int expected;
    } cases[] = {
        {QStringLiteral("Straße"), 0},
        {QStringLiteral("dağ"), 162},
        {QStringLiteral("Erdős"), 238},
        {QStringLiteral("жук"), 204},
        {QStringLiteral("λόγος"), 161},
        {QStringLiteral("日本"), 77},
        {QString(), 77},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindEncodableCharset(c.text, 77), c.expected) << c.text.toStdString();
}

TEST(CodePages, CharsetToLangID)
{
    LocaleGuard guard;
    SetUserDefaultLangID(0x0C0A); // Spanish
    // For this user charsets 0 and 1 give 0x400, and the others a bare primary language number,
    // such as 8 for Greek.
    const struct {
        int charset;
        uint16_t expected;
    } spanish[] = {
        {0, 0x400}, {1, 0x400}, {161, 8}, {162, 31}, {204, 25}, {186, 38}, {238, 5}, {222, 9},
    };
    for (const auto& c : spanish)
        EXPECT_EQ(CharsetToLangID(c.charset), c.expected) << c.charset;
    SetUserDefaultLangID(0x0409);
    EXPECT_EQ(CharsetToLangID(0), 9);
    SetUserDefaultLangID(0x0427); // Lithuanian
    // A Lithuanian user gets the full ID 0x427 for charset 186, where the Spanish one above got
    // 38. Hungarian with charset 238, below, keeps just the primary part, 0x0E of 0x040E.
    EXPECT_EQ(CharsetToLangID(186), 0x400 + 0x27);
    SetUserDefaultLangID(0x040E); // Hungarian
    EXPECT_EQ(CharsetToLangID(238), 0x0E);
}

TEST(CodePages, ToASCIIChar)
{
    // ł and Ø have no canonical decomposition in Unicode, so stripping combining marks would not
    // be enough for them. Æ, œ and ß have no single-letter equivalent and are refused; the 0 in
    // refused rows is not compared.
    const struct {
        char16_t ch;
        bool ok;
        char ascii;
    } cases[] = {
        {u'a', true, 'a'},   {u'Z', true, 'Z'},   {u'5', true, '5'},   {u'-', true, '-'},   {0x00E9, true, 'e'},
        {0x00C9, true, 'E'}, {0x0119, true, 'e'}, {0x1EB9, true, 'e'}, {0x1EC7, true, 'e'}, {0x00F1, true, 'n'},
        {0x0142, true, 'l'}, {0x00D8, true, 'O'}, {0x00C6, false, 0},  {0x00E6, false, 0},  {0x0152, false, 0},
        {0x0153, false, 0},  {0x2122, false, 0},  {0x0436, false, 0},  {0x00DF, false, 0},  {0x20AC, false, 0},
    };
    for (const auto& c : cases) {
        char a = 0;
        EXPECT_EQ(ToASCIIChar(QChar(c.ch), a), c.ok) << std::hex << int(c.ch);
        if (c.ok) {
            EXPECT_EQ(a, c.ascii) << std::hex << int(c.ch);
        }
    }
}

TEST(CodePages, NonLatinLetters)
{
    EXPECT_TRUE(IsNonLatinLetter(QChar(0x0436)));
    // U+01C0 is a click letter that sits among the extended Latin letters, yet it counts as
    // non-Latin.
    EXPECT_TRUE(IsNonLatinLetter(QChar(0x01C0)));
    EXPECT_FALSE(IsNonLatinLetter(QChar(0x1EB9)));
    EXPECT_FALSE(IsNonLatinLetter(QChar(0x00E9)));
    EXPECT_FALSE(IsNonLatinLetter(QChar(0x2022)));
    EXPECT_TRUE(HasNonLatinLetters(QStringLiteral("abж"), 0));
    // With 1 as the second argument the final ж is not counted, even when it is the whole string,
    // as in the next check.
    EXPECT_FALSE(HasNonLatinLetters(QStringLiteral("abж"), 1));
    EXPECT_FALSE(HasNonLatinLetters(QStringLiteral("ж"), 1));
}

TEST(CodePages, NormalisationAndCleanUp)
{
    EXPECT_EQ(RemoveAccents(QStringLiteral("Crème brûlée")), QStringLiteral("Creme brulee"));
    EXPECT_EQ(NormalizeText(QString(), QString::NormalizationForm_C), QString());
    EXPECT_EQ(CleanPastedText(QStringLiteral("it\u2019s")), QStringLiteral("it's"));
    // The closing quotes stay curly here because the text also holds an opening one; the lone
    // U+2019 above became a straight apostrophe.
    EXPECT_EQ(CleanPastedText(QStringLiteral("\u2018it\u2019s\u2019")), QStringLiteral("\u2018it\u2019s\u2019"));
    EXPECT_EQ(CleanPastedText(QStringLiteral("ab\u00ADc\td")), QStringLiteral("abcd"));
    EXPECT_EQ(CleanPastedText(QStringLiteral("a\u00A0b\u2011c\u2212d")), QStringLiteral("a b-c-d"));
    // The ligature expands only with a character above U+20AC present and
    // when the result is no longer than the given text.
    EXPECT_EQ(CleanPastedText(QStringLiteral("\uFB01ne")), QStringLiteral("\uFB01ne"));
    // Dropping the soft hyphen makes room: five units go in, and "fine₹" is five. In the next
    // check "fi™" would be three units from two, so the ligature stays.
    EXPECT_EQ(CleanPastedText(QStringLiteral("\uFB01ne\u00AD\u20B9")), QStringLiteral("fine\u20B9"));
    EXPECT_EQ(CleanPastedText(QStringLiteral("\uFB01\u2122")), QStringLiteral("\uFB01\u2122"));
}

TEST(CodePages, Case)
{
    LocaleGuard guard;
    SetUserDefaultLangID(0x0C0A);
    EXPECT_EQ(ApplyExportCase(QStringLiteral("new york city"), ExpInitialCaps), QStringLiteral("New York City"));
    EXPECT_EQ(ApplyExportCase(QStringLiteral("new york city"), ExpInitialCap), QStringLiteral("New york city"));
    EXPECT_EQ(ApplyExportCase(QStringLiteral("Señor"), ExpUpper), QStringLiteral("SEÑOR"));
    EXPECT_EQ(ApplyExportCase(QStringLiteral("Señor"), ExpLower), QStringLiteral("señor"));
    EXPECT_EQ(ApplyExportCase(QStringLiteral("MiXed"), ExpDefault), QStringLiteral("MiXed"));
    EXPECT_EQ(ApplyExportCase(QString(), ExpUpper), QString());
    // Upper case keeps the length (no ß to SS).
    EXPECT_EQ(UserUpperCase(QStringLiteral("straße")), QStringLiteral("STRAßE"));
    // The language is changed in mid-test, so the case functions must follow the current setting:
    // Turkish pairs i with İ and ı with I.
    SetUserDefaultLangID(0x041F); // Turkish
    EXPECT_EQ(UserUpperCase(QStringLiteral("istanbul")), QStringLiteral("İSTANBUL"));
    EXPECT_EQ(UserLowerCase(QStringLiteral("ISPARTA")), QStringLiteral("ısparta"));
}

TEST(CodePages, TitleCase)
{
    // The skip count leaves that many characters at the end as they are: with 1 the X of "wordX"
    // survives, while with 0 PICARD is lowered to Picard. Small words such as "of" stay lower case
    // except at the start or after a full stop, and neither an apostrophe nor a hyphen starts a
    // new word.
    const struct {
        QString in;
        int skip;
        QString out;
    } cases[] = {
        {QStringLiteral("the lord of the rings"), 0, QStringLiteral("The Lord of the Rings")},
        {QStringLiteral("war and peace. and more"), 0, QStringLiteral("War and Peace. And More")},
        {QStringLiteral("o'neil"), 0, QStringLiteral("O'neil")},
        {QStringLiteral("jean-luc PICARD"), 0, QStringLiteral("Jean-luc Picard")},
        {QStringLiteral("gone with the wind"), 0, QStringLiteral("Gone with the Wind")},
        {QStringLiteral("wordX"), 1, QStringLiteral("WordX")},
        {QStringLiteral("a tale of twO"), 1, QStringLiteral("A Tale of TwO")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TitleCase(c.in, c.skip), c.out) << c.in.toStdString();
}

TEST(CodePages, ConvertersWorkFromManyThreads)
{
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                // Each round uses two code pages, 1251 and 932, so the threads keep switching
                // converters while the others are using them.
                if (CharsetToString(StringToCharset(QStringLiteral("Жизнь"), 204), 204) != QStringLiteral("Жизнь")
                    || CharsetToString(StringToCharset(QStringLiteral("日本"), 128), 128) != QStringLiteral("日本"))
                    ++failures;
            }
        });
    // Joining comes before the count is read, so all 8000 rounds are in it; destroying a thread
    // that is still joinable would also end the process.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
}
