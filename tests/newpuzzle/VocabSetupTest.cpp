// The vocabulary set-up without its window: the typed word list, the
// sub-word warning, the stored "Vocab Fill" values, the used-word files and
// the theme-list names.

#include "TestSupport.h"

#include "newpuzzle/VocabSetup.h"
#include "platform/Locale.h"
#include "platform/Registry.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

// Reads the raw bytes, so a byte-order mark and CR LF line ends can be compared exactly. A file
// that cannot be opened gives the same empty array as an empty file.
QByteArray ReadBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The name becomes the end of the test's name through the generator below, so it has to be unique
// in its table and made of letters, digits and underscores.
struct TWordListCase {
    const char* name;
    QStringList lines;
    int limit;
    QStringList expected;
};

class MakeWordListTable : public ::testing::TestWithParam<TWordListCase> { };

TEST_P(MakeWordListTable, KeepsTheLinesAsTyped)
{
    const TWordListCase& c = GetParam();
    EXPECT_EQ(MakeWordList(c.lines, c.limit), c.expected);
}

// A line needs at least two counting characters and at most the limit. With limit 5, "ab" and
// "abcde" stay while "a" and "abcdef" go; with limit 3, "ab-c" stays because its hyphen is not
// counted. Blanks at the ends are cut, so "x" with a next-line character is one letter and goes,
// but a no-break space between two letters is kept.
INSTANTIATE_TEST_SUITE_P(
    Lines, MakeWordListTable,
    ::testing::Values(TWordListCase{"soft_hyphen_does_not_count",
                                    {QStringLiteral("a\u00ADb"), QStringLiteral("a\u00AD")},
                                    15,
                                    {QStringLiteral("a\u00ADb")}},
                      TWordListCase{
                          "next_line_and_nbsp_are_space",
                          {QStringLiteral("x\u0085"), QStringLiteral("y\u00A0z"), QStringLiteral("\u00A0q\u00A0")},
                          15,
                          {QStringLiteral("y\u00A0z")}},
                      TWordListCase{"limits", {"ab", "abcde", "abcdef", "a"}, 5, {"ab", "abcde"}},
                      TWordListCase{"sorted_case_insensitive_ties_by_case",
                                    {"beta", "Alfa", "alfa", "Beta"},
                                    15,
                                    {"Alfa", "alfa", "Beta", "beta"}},
                      TWordListCase{"equal_neighbours_go", {"gato", "perro", "gato"}, 15, {"gato", "perro"}},
                      TWordListCase{"punctuation_counts_nothing", {"a-b", "--", "ab-c"}, 3, {"a-b", "ab-c"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MakeWordList, TextIsTrimmedAndSplitIntoLines)
{
    EXPECT_EQ(MakeWordList(QStringLiteral("\n  gato\r\nperro\n\noso  \n"), 15), QStringList({"gato", "oso", "perro"}));
}

struct TSubWordCase {
    const char* name;
    QStringList words;
    int equiv;
    // Shorter word first, in the form in which the two were compared; nullopt when no pair is to
    // be reported.
    std::optional<std::pair<QString, QString>> expected;
};

class SubWords : public ::testing::TestWithParam<TSubWordCase> { };

TEST_P(SubWords, FirstPairThatCounts)
{
    const TSubWordCase& c = GetParam();
    EXPECT_EQ(FindSubWordPair(c.words, c.equiv), c.expected);
}

QStringList HundredWords()
{
    QStringList l{"gato", "gatos"};
    // The list starts with two words, so i runs from 0 to 97 and it ends at exactly 100. Zeros
    // become q, as in "wqq7x" for 7. These 98 words differ and are equally long, so none contains
    // another and gato/gatos stays the only candidate.
    for (int i = 0; l.size() < 100; ++i)
        l << QStringLiteral("w%1x").arg(i, 3, 10, QLatin1Char('0')).replace(u'0', u'q');
    return l;
}

// Containment alone is not enough: SOL counts in SOLA (3 of 4 letters) but not in SOLDADO (3 of
// 7). Equiv 0 strips accents, 1 keeps them, and 2 keeps case too, so "Gato" is not found in
// "gatos". At a hundred words not even gato/gatos is reported.
INSTANTIATE_TEST_SUITE_P(
    Pairs, SubWords,
    ::testing::Values(
        TSubWordCase{"gato_gatos", {"perro", "gatos", "gato"}, 1, std::make_pair(QString("GATO"), QString("GATOS"))},
        TSubWordCase{"bretana",
                     {"Bretaña", "Gran Bretaña", "Francia"},
                     1,
                     std::make_pair(QString("BRETAÑA"), QString("GRANBRETAÑA"))},
        TSubWordCase{"bretana_without_accents",
                     {"Bretaña", "Gran Bretaña"},
                     0,
                     std::make_pair(QString("BRETANA"), QString("GRANBRETANA"))},
        TSubWordCase{"three_in_four", {"sol", "sola", "mar"}, 1, std::make_pair(QString("SOL"), QString("SOLA"))},
        TSubWordCase{"three_in_seven", {"sol", "soldado", "mar"}, 1, std::nullopt},
        TSubWordCase{"case_kept_differs", {"Gato", "gatos"}, 2, std::nullopt},
        TSubWordCase{"none_at_a_hundred_words", HundredWords(), 1, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- "Vocab Fill"

class VocabFillValues : public ::testing::Test {
protected:
    void SetUp() override { qputenv("QLX_USER_HIVE", (TempDir() + "/user.reg").toUtf8()); }
    // The parent key: load and save take it as it is, while tests that write values by hand add
    // the "Vocab Fill" subkey themselves.
    const QString key = QStringLiteral("\\Software\\Quorlex\\11");
};

TEST_F(VocabFillValues, RoundTripKeepsEveryValue)
{
    TVocabFillValues v;
    v.UseList = 2 | 4;
    v.WordList = QStringLiteral("Default");
    v.UseBlocks = 1;
    v.AllowAdjacents = 2;
    v.VocabSubWords = 0;
    v.MinLength = 3;
    v.MinScore = 40;
    // The black-list bit and the two substring bits have to be set here, because the accidental
    // list and score and the two substring lengths are read back only with them.
    v.WordPlacement = wpBack | wpBlackListList | wpWSCheckSubStrings | wpVocabCheckSubstrings | wpLaterThan;
    v.VocabSubstring = 6;
    v.WSSubstring = 7;
    v.VocabEquiv = 2;
    v.WSAlphabet = QStringLiteral("ABCÑ");
    v.AccidentalList = QStringLiteral("Negra");
    v.AccidentalScore = 30;
    v.MaxWords = 250;
    TRegistry reg;
    SaveVocabFillValues(reg, key, v);
    TVocabFillValues r;
    ASSERT_TRUE(LoadVocabFillValues(reg, key, r));
    EXPECT_EQ(r.UseList, 6);
    EXPECT_EQ(r.UseBlocks, 1);
    EXPECT_EQ(r.AllowAdjacents, 2);
    EXPECT_EQ(r.VocabSubWords, 0);
    EXPECT_EQ(r.MinLength, 3);
    EXPECT_EQ(r.MinScore, 40);
    EXPECT_EQ(r.WordPlacement, v.WordPlacement);
    EXPECT_EQ(r.VocabSubstring, 6);
    EXPECT_EQ(r.WSSubstring, 7);
    EXPECT_EQ(r.VocabEquiv, 2);
    EXPECT_EQ(r.WSAlphabet, v.WSAlphabet);
    EXPECT_EQ(r.AccidentalList, v.AccidentalList);
    EXPECT_EQ(r.AccidentalScore, 30);
    EXPECT_EQ(r.MaxWords, 250);
}

TEST_F(VocabFillValues, ConditionalValuesAreReadOnlyWithTheirBits)
{
    TVocabFillValues v;
    v.WordPlacement = wpDiag; // no substring checks, no list as black list
    v.VocabSubstring = 9;
    v.WSSubstring = 8;
    v.WSAlphabet = QStringLiteral("AB");
    v.AccidentalList = QStringLiteral("Negra");
    v.AccidentalScore = 30;
    TRegistry reg;
    SaveVocabFillValues(reg, key, v);
    TVocabFillValues r;
    ASSERT_TRUE(LoadVocabFillValues(reg, key, r));
    // The saved 9 and 8 do not come back, since the placement word lacks the bits that belong to
    // them.
    EXPECT_EQ(r.VocabSubstring, 4);
    EXPECT_EQ(r.WSSubstring, 4);
    EXPECT_FALSE(r.AccidentalList);
    EXPECT_FALSE(r.AccidentalScore);
}

TEST_F(VocabFillValues, MissingRequiredValueMeansNoRestore)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(key + "\\Vocab Fill", true));
    reg.WriteInteger("Use List", 1);
    reg.CloseKey();
    TVocabFillValues r;
    // A marker: if a failed load changed its output before it met the gap, the 77 would be lost.
    r.MinScore = 77;
    EXPECT_FALSE(LoadVocabFillValues(reg, key, r));
    EXPECT_EQ(r.MinScore, 77);
}

TEST_F(VocabFillValues, FirstMissingLaterValueEndsTheReading)
{
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(key + "\\Vocab Fill", true));
    for (const char* n : {"Use List", "Use Blocks", "Allow Adjacents", "Min Length", "Min Score"})
        reg.WriteInteger(n, 1);
    reg.WriteInteger("Word placement", int(wpBack));
    reg.WriteInteger("Vocab Equiv", 2); // after the missing "WS Alphabet": not read
    reg.CloseKey();
    TVocabFillValues r;
    ASSERT_TRUE(LoadVocabFillValues(reg, key, r));
    EXPECT_EQ(r.WordPlacement, uint32_t(wpBack));
    EXPECT_EQ(r.VocabEquiv, 1);
    EXPECT_EQ(r.VocabSubWords, 0) << "a missing value counts as 0";
}

// ---- used-word files

TEST(UsedWordFile, OldEncodingKeptWhileEveryWordFits)
{
    const QString path = TempDir() + "/FilledWords.txt";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("CAF\xC9\r\nGATO\r\n"); // Windows-1252, no byte-order mark
    }
    // Set before the load, because bytes without a mark are read in the system code page; in 1252
    // the byte C9 is É.
    SetSystemAnsiCodePage(1252);
    TUsedWordFile u = LoadUsedWordFile(path);
    EXPECT_EQ(u.Words, QStringList({QStringLiteral("CAFÉ"), "GATO"}));
    u.Add(QStringLiteral("ÑANDÚ"));
    SaveUsedWordFile(path, u);
    // The two old lines come back byte for byte and the new word follows in the same encoding. The
    // literal is split after \xD1 because the A of "AND" is a hexadecimal digit and would be taken
    // into the escape.
    EXPECT_EQ(ReadBytes(path),
              QByteArray("CAF\xC9\r\nGATO\r\n\xD1"
                         "AND\xDA\r\n"));
    // A word the old encoding cannot hold: UTF-8 with a byte-order mark.
    u.Add(QStringLiteral("ŁÓDŹ"));
    // The whole file changes encoding, not just the new line, so CAFÉ is looked for in UTF-8 as
    // well.
    SaveUsedWordFile(path, u);
    const QByteArray bytes = ReadBytes(path);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_TRUE(bytes.contains(QStringLiteral("ŁÓDŹ").toUtf8()));
    EXPECT_TRUE(bytes.contains(QStringLiteral("CAFÉ").toUtf8()));
    EXPECT_EQ(LoadUsedWordFile(path).Words.size(), 4);
}

TEST(UsedWordFile, MissingFileIsEmptyAndAnEmptyListIsNotWritten)
{
    const QString path = TempDir() + "/none.used";
    TUsedWordFile u = LoadUsedWordFile(path);
    EXPECT_TRUE(u.Words.isEmpty());
    SaveUsedWordFile(path, u);
    EXPECT_FALSE(QFile::exists(path));
}

TEST(UsedWordFile, DuplicatesInAnyCaseAreKeptOnce)
{
    TUsedWordFile u;
    u.Add("GATO");
    u.Add("gato");
    u.Add("Perro");
    // The first spelling added is the one that stays.
    EXPECT_EQ(u.Words, QStringList({"GATO", "Perro"}));
    EXPECT_TRUE(u.Contains("PERRO"));
}

TEST(ThemeListPath, OnlyPlainNamesInTheFolder)
{
    const QString dir = TempDir();
    EXPECT_EQ(ThemeListPath(dir, "Animales"), QDir(dir).filePath("Animales.txt"));
    // Names that climb out of the folder, hold a separator, or are empty are refused, and so are a
    // leading blank and the characters ":" and "*".
    for (const char* bad : {"../fuera", "a/b", "a\\b", "..", "", " sp", "x:y", "a*b"})
        EXPECT_FALSE(ThemeListPath(dir, QString::fromUtf8(bad))) << bad;
    EXPECT_EQ(UsedWordsFileOf(QDir(dir).filePath("Animales.txt")), QDir(dir).filePath("Animales.used"));
}

} // namespace
