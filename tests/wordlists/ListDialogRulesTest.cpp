// The rules of the small list dialogs: letter-map text both ways, list
// names, and the statistics' rows and bars.

#include "wordlists/ListDialogRules.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <gtest/gtest.h>

using namespace qlx;

namespace {

// Builds a letter map in which each code stands for itself, so a test changes just the entries it
// checks. The callers use 256 entries for a single-byte list and 65536 for a wide one.
std::vector<char16_t> Identity(int size)
{
    std::vector<char16_t> m(static_cast<size_t>(size));
    for (int c = 0; c < size; ++c)
        m[size_t(c)] = char16_t(c);
    return m;
}

// Windows-1252 as a single-byte list's character set.
QChar Cp1252Char(int b)
{
    // One byte is decoded by a decoder made for this call, so nothing carries over between bytes.
    // An empty result comes back as a null QChar.
    const char byte = char(b);
    QStringDecoder decoder("windows-1252");
    const QString s = decoder.decode(QByteArrayView(&byte, 1));
    return s.isEmpty() ? QChar() : s[0];
}
int Cp1252Code(QChar c)
{
    // Windows-1252 agrees with ASCII below 0x80, so the code is returned as it is. Higher
    // characters are found by decoding each byte of the upper half until one matches: É is found
    // at 0xC9. A character outside the set gives -1, which the refused "Ж" case relies on.
    if (c.unicode() < 0x80)
        return c.unicode();
    for (int b = 0x80; b < 256; ++b)
        if (Cp1252Char(b) == c)
            return b;
    return -1;
}

} // namespace

TEST(LetMapText, WideMapRoundTrip)
{
    std::vector<char16_t> map = Identity(65536);
    // The loop runs over a string literal, whose closing zero is an element too. Without the test
    // for zero, map[0] would also become 'A' and add a source to the text.
    for (char16_t c : u"ÁÀÂ")
        if (c)
            map[c] = u'A';
    map[u'ñ'] = u'N';
    map[u'x'] = 0; // ignored in a wide map counts as itself
    const QString text = LetMapText(map, true, [](int c) { return QChar(char16_t(c)); });
    EXPECT_EQ(text, QStringLiteral("ÀÁÂ=A\nñ=N"));
    std::vector<char16_t> back;
    QString error;
    ASSERT_TRUE(ParseLetMapText(
        text, 65536, [](QChar c) { return int(c.unicode()); }, back, error));
    // The text has no line for x, so the parsed map holds x as itself. The expected map is put
    // back the same way before the two are compared.
    map[u'x'] = u'x';
    EXPECT_EQ(back, map);
}

TEST(LetMapText, SingleByteMapShownAndReadInTheListsCharacterSet)
{
    std::vector<char16_t> map = Identity(256);
    map[size_t(Cp1252Code(QChar(u'É')))] = u'E';
    map[size_t(Cp1252Code(QChar(u'Œ')))] = u'O';
    const QString text = LetMapText(map, false, Cp1252Char);
    // Œ is byte 0x8C and É is 0xC9, yet the line for É is first, so the lines do not follow the
    // byte order of the list's set.
    EXPECT_EQ(text, QStringLiteral("É=E\nŒ=O"));
    std::vector<char16_t> back;
    QString error;
    ASSERT_TRUE(ParseLetMapText(text, 256, Cp1252Code, back, error));
    EXPECT_EQ(back, map);
}

TEST(LetMapText, BadLinesAreRefused)
{
    struct Case {
        const char* text;
        const char* errorHas;
    };
    const Case cases[] = {
        {"ÁÀÂ = AB", "Cada línea"}, // two-letter target
        {"ÁÀÂ", "Cada línea"}, // no equals sign
        {"ÁÀ =", "Cada línea"},
        {"Ж = A", "\"Ж\""}, // not in the list's set: named, not made "?"
    };
    for (const Case& k : cases) {
        // The map is filled before the parse so that the last check can show that a refused text
        // leaves the caller's map unchanged.
        std::vector<char16_t> map = Identity(256);
        QString error;
        EXPECT_FALSE(ParseLetMapText(QString::fromUtf8(k.text), 256, Cp1252Code, map, error)) << k.text;
        EXPECT_TRUE(error.contains(QString::fromUtf8(k.errorHas))) << error.toStdString();
        EXPECT_EQ(map, Identity(256));
    }
    // Here the map starts empty, so the parser has to size it itself before the lookup at 0xC2
    // below is valid. Blank lines and spaces around the letters are accepted.
    std::vector<char16_t> map;
    QString error;
    ASSERT_TRUE(ParseLetMapText(QStringLiteral(" ÁÀÂ = A \n\n  "), 256, Cp1252Code, map, error));
    EXPECT_EQ(map[size_t(Cp1252Code(QChar(u'Â')))], u'A');
}

TEST(ListName, Rules)
{
    const QStringList names{QStringLiteral("ab"), QStringLiteral("otra")};
    struct Case {
        const char* name;
        const char* renaming;
        bool ok;
    };
    // Names are compared without case: "AB" clashes with "ab" unless it is "ab" that is being
    // renamed. Renaming "ab" to itself is refused, and so is "OTRA", which belongs to the other
    // list. Path parts, a leading dot and control characters are refused as well.
    const Case cases[] = {
        {"cd", "", true},    {"a", "", false},         {"AB", "", false},         {"AB", "ab", true},
        {"ab", "ab", false}, {"OTRA", "ab", false},    {"../x", "", false},       {".x", "", false},
        {"a/b", "", false},  {"tab\there", "", false}, {"nueva lista", "", true},
    };
    for (const Case& k : cases)
        EXPECT_EQ(ListNameAcceptable(QString::fromUtf8(k.name), names, QString::fromUtf8(k.renaming)), k.ok)
            << k.name << " renaming " << k.renaming;
}

TEST(ListStats, ChartsOfAFixture)
{
    // One slot for each score from 0 to 100. Just the three scores with a count become rows, so
    // Rows[1] is score 50.
    std::array<int, 101> tally{};
    tally[10] = 3;
    tally[50] = 12;
    tally[100] = 1;
    const TListChartStat scores = ScoreChart(tally);
    ASSERT_EQ(scores.Rows.size(), 3u);
    EXPECT_EQ(scores.Rows[1].Label, QStringLiteral("50"));
    EXPECT_EQ(scores.MaxValue, 12);
    EXPECT_EQ(scores.MaxLabel, 3);

    // Slots are word lengths from 0 to 50. Unlike the score chart, gaps are kept: the longest
    // length is 5, so there are rows for 1 to 5, and Rows[0] is length 1 with no words.
    std::array<int, 51> counts{};
    counts[3] = 4;
    counts[5] = 9;
    const TListChartStat lengths = LengthChart(counts);
    ASSERT_EQ(lengths.Rows.size(), 5u); // 1 to the longest, empty ones too
    EXPECT_EQ(lengths.Rows[0].Count, 0);
    EXPECT_EQ(lengths.MaxValue, 9);

    std::vector<int64_t> chars(65536, 0);
    chars[u'A'] = 10;
    chars[u'Á'] = 2;
    chars[u'B'] = 5;
    chars[u' '] = 1;
    chars[u'-'] = 3;
    // A zero target marks a character as no letter, which sends the blank and the hyphen to the
    // punctuation chart. A and Á share the target A, so their counts add up to 10 + 2 = 12, ahead
    // of B with 5. B shares its target with no other letter.
    std::vector<char16_t> map(65536, 0);
    map[u'A'] = u'A';
    map[u'Á'] = u'A';
    map[u'B'] = u'B';
    const TLetterCharts l = LetterCharts(chars, map);
    ASSERT_EQ(l.Punct.Rows.size(), 2u);
    EXPECT_EQ(l.Punct.Rows[0].Label, QStringLiteral("-")); // the larger count first
    EXPECT_EQ(l.Letters.Rows.size(), 3u);
    ASSERT_EQ(l.EquivLetters.Rows.size(), 2u);
    EXPECT_EQ(l.EquivLetters.Rows[0].Count, 12);
    ASSERT_EQ(l.UnmappedLets.Rows.size(), 1u);
    EXPECT_EQ(l.UnmappedLets.Rows[0].Label, QStringLiteral("B"));
}

TEST(ListStats, BarLengths)
{
    EXPECT_EQ(BarLength(300, 40, 60, 12, 12), 190); // 200 x 95 %
    EXPECT_EQ(BarLength(300, 40, 60, 6, 12), 95);
    EXPECT_EQ(BarLength(300, 40, 60, 0, 12), 0);
    // A maximum of zero gives a bar of length 0 instead of a division by zero.
    EXPECT_EQ(BarLength(300, 40, 60, 5, 0), 0);
}
