// The word-list manager's logic: pending edits, case and punctuation
// changes, which words a letter load shows, charset and export-encoding
// rules, and the theme-list text tools and files.

#include "ListHelpers.h"
#include "TestSupport.h"

#include "base/CodePages.h"
#include "platform/Locale.h"
#include "wordlists/ListManager.h"

#include <gtest/gtest.h>

using namespace qlx;
using qlx::test::FileBytes;
using qlx::test::TempFile;
using qlx::test::WriteBytes;

TEST(ListManagerWords, ChangeWordCaseKinds)
{
    // The kind picks the change, and skipTail is the number of characters at the end that must
    // stay untouched.
    struct Case {
        const char* in;
        int kind;
        int skipTail;
        const char* out;
    };
    // Kind 0 raises the first letter and leaves the rest, so YORK stays. Kind 1 also lowers the
    // rest of each word, 2 raises everything, 3 lowers everything, and 4 keeps small words such as
    // "of" low except at the start. An unknown kind, here 9, returns the text unchanged.
    const Case cases[] = {
        {"new YORK city", 0, 0, "New YORK city"},
        {"new YORK city", 1, 0, "New York City"},
        {"new YORK city", 2, 0, "NEW YORK CITY"},
        {"New YORK City", 3, 0, "new york city"},
        {"the lord of the rings", 4, 0, "The Lord of the Rings"},
        {"new york", 9, 0, "new york"},
        {"", 0, 0, ""},
        // With a score character kept as it is (here "a").
        {"caña a", 2, 1, "CAÑA a"},
        {"ÁRBOL XA", 3, 1, "árbol xA"},
        {"el niñoa", 1, 1, "El Niñoa"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChangeWordCase(QString::fromUtf8(c.in), c.kind, c.skipTail), QString::fromUtf8(c.out))
            << c.in << " kind " << c.kind;
}

TEST(ListManagerWords, ToggleDecorationAddsOrRemoves)
{
    struct Case {
        const char* in;
        int kind;
        const char* out;
    };
    // Kind 0 adds straight quotes and -1 curly ones, but either removes whatever pair it finds,
    // even a mixed one. Kinds 1 and 2 toggle a closing mark. Kind 3 adds an ellipsis after a
    // single blank and removes it together with that blank, and it takes three plain dots for an
    // ellipsis too. An unknown kind changes nothing.
    const Case cases[] = {
        {"hola", 0, "\"hola\""},  {"\"hola\"", 0, "hola"}, {"hola", -1, "“hola”"},   {"“hola”", 0, "hola"},
        {"\"hola”", -1, "hola"},  {"\"", 0, "\"\"\""}, // one quote is no pair
        {"qué", 1, "qué?"},       {"qué?", 1, "qué"},      {"ya", 2, "ya!"},         {"ya!", 2, "ya"},
        {"y así ", 3, "y así …"}, {"y así …", 3, "y así"}, {"y así...", 3, "y así"}, {"hola", 7, "hola"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToggleDecoration(QString::fromUtf8(c.in), c.kind), QString::fromUtf8(c.out))
            << c.in << " kind " << c.kind;
}

TEST(ListManagerWords, PendingEditsKeepOneEntryPerChange)
{
    TPendingWordEdits p;
    EXPECT_FALSE(p.Any());
    // An entry is the word followed by one character whose code is the score. This one is a score
    // with no word before it.
    p.MarkRemoved(QString(QChar(50))); // no word: nothing
    EXPECT_FALSE(p.Any());

    // A rescored word: its old entry removed, the new one added; the
    // addition cancels the removal of the same word.
    p.MarkRemoved(ScoredEntry("casa", 10));
    // Entries are matched by word and not by score: adding casa with 60 cancels the removal
    // recorded with 10.
    p.MarkAdded(ScoredEntry("casa", 60));
    EXPECT_EQ(p.Removing.Count(), 0);
    ASSERT_EQ(p.Adding.Count(), 1);
    EXPECT_EQ(EntryScore(p.Adding[0]), 60);

    // Marking the same addition twice keeps one.
    p.MarkAdded(ScoredEntry("casa", 70));
    ASSERT_EQ(p.Adding.Count(), 1);
    // The later score replaces the earlier one, so 70 is kept and not 60.
    EXPECT_EQ(EntryScore(p.Adding[0]), 70);

    // Removing a pending addition takes it back.
    p.MarkRemoved(ScoredEntry("casa", 70));
    EXPECT_EQ(p.Adding.Count(), 0);
    // This is not the mirror of the cancelling above: the addition is dropped, but the removal is
    // still recorded, so something remains pending.
    EXPECT_EQ(p.Removing.Count(), 1);
    EXPECT_TRUE(p.Any());
    p.Clear();
    EXPECT_FALSE(p.Any());
}

TEST(ListManagerWords, LetterLoads)
{
    // A null QChar stands for no letter, both as an argument and as the answer that means all
    // words.
    const QChar none;
    EXPECT_EQ(LetterToLoad(u'c', u'a', u'a', 10), QChar(u'c')); // typed text wins
    // A chosen letter is used whatever the word count; the count matters when neither of the first
    // two arguments gives a letter.
    EXPECT_EQ(LetterToLoad(none, u'b', u'a', 900000), QChar(u'b'));
    EXPECT_EQ(LetterToLoad(none, none, u'a', 500000), none); // all words
    // The limit is inclusive: 500000 words are still loaded together, and one more falls back to
    // the third argument.
    EXPECT_EQ(LetterToLoad(none, none, u'a', 500001), QChar(u'a'));

    // The state starts as not loaded, with no letter and an empty score filter. After Loaded is
    // set, each check below differs from it in one respect, so a failure points at the condition
    // that was missed.
    TLetterLoadState last;
    const std::bitset<101> all;
    std::bitset<101> fifty;
    fifty.set(50);
    EXPECT_TRUE(NeedsLetterReload(last, false, none, all, false)) << "never loaded";
    last.Loaded = true;
    EXPECT_FALSE(NeedsLetterReload(last, false, none, all, false));
    EXPECT_TRUE(NeedsLetterReload(last, true, none, all, false)) << "view emptied";
    EXPECT_TRUE(NeedsLetterReload(last, false, u'b', all, false)) << "another letter";
    EXPECT_TRUE(NeedsLetterReload(last, false, none, fifty, false)) << "another score filter";
    EXPECT_TRUE(NeedsLetterReload(last, false, none, all, true)) << "a pattern was shown";
}

TEST(ListManagerCharsets, CompatibleCharsets)
{
    struct Case {
        int a, b;
        bool ok;
    };
    // Charsets 0 and 1 count as the same in either order. Any other value here is compatible just
    // with itself, so 1 and 238 are not.
    for (const Case& c : {Case{0, 0, true}, Case{0, 1, true}, Case{1, 0, true}, Case{-2, -2, true}, Case{161, 0, false},
                          Case{-2, 0, false}, Case{238, 238, true}, Case{1, 238, false}})
        EXPECT_EQ(CharsetsCompatible(c.a, c.b), c.ok) << c.a << " " << c.b;
}

TEST(ListManagerCharsets, MergeAsksWhenTheTargetMayLoseLetters)
{
    struct Case {
        int target, source;
        bool asks;
    };
    // The order of target and source matters. A UTF-8 target can hold the letters of any source,
    // so it does not ask, while a UTF-8 source going into charset 0 does. Charsets 0 and 1 again
    // pass as equal.
    for (const Case& c :
         {Case{0, 0, false}, Case{238, 238, false}, Case{1, 0, false}, Case{kCharsetUTF8, 161, false},
          Case{kCharsetUTF8, 0, false}, Case{0, 161, true}, Case{0, kCharsetUTF8, true}, Case{238, 0, true}})
        EXPECT_EQ(MergeAsksCharset(c.target, c.source), c.asks) << c.target << " " << c.source;
}

TEST(ListManagerCharsets, ExportEncodings)
{
    // The system code page is shared by the whole process, so it is saved here and put back at the
    // end; otherwise later tests would run with 1251.
    const uint32_t ansi = SystemAnsiCodePage();
    // 1251 belongs to neither list charset used below (238 gives 1250 and 161 gives 1253), so the
    // Windows case can get it from the system setting alone.
    SetSystemAnsiCodePage(1251);
    EXPECT_EQ(ExportEncoding(TExportCharSet::Utf8, 238), TEncoding::Utf8());
    EXPECT_EQ(ExportEncoding(TExportCharSet::Unicode, kCharsetUTF8), TEncoding::Utf16LE());
    EXPECT_EQ(ExportEncoding(TExportCharSet::OfList, kCharsetUTF8), TEncoding::Utf8());
    EXPECT_EQ(ExportEncoding(TExportCharSet::OfList, 238), TEncoding::FromCodePage(1250));
    EXPECT_EQ(ExportEncoding(TExportCharSet::OfList, 161), TEncoding::FromCodePage(1253));
    EXPECT_EQ(ExportEncoding(TExportCharSet::Windows, 238), TEncoding::FromCodePage(1251));
    SetSystemAnsiCodePage(ansi);
}

TEST(ListManagerThemes, LengthQuestionAndNames)
{
    // The question starts at 20000 itself, not above it.
    EXPECT_FALSE(ThemeListTooLong(19999));
    EXPECT_TRUE(ThemeListTooLong(20000));
    EXPECT_EQ(ThemeListPath("/t/Themes", "Animales"), QStringLiteral("/t/Themes/Animales.txt"));
    EXPECT_EQ(ThemeListPath("/t/Themes/", "Mar"), QStringLiteral("/t/Themes/Mar.txt"));
    // A refused name yields a result that tests false, so callers must check it before using it as
    // a path.
    EXPECT_FALSE(ThemeListPath("/t/Themes", ".oculta"));
    struct Case {
        const char* name;
        bool ok;
    };
    // Names become file names, so both kinds of slash, a leading dot and control characters are
    // refused. A blank is allowed inside a name but not in front.
    for (const Case& c : {Case{"Animales", true}, Case{"Mis palabras 2", true}, Case{"", false}, Case{".oculta", false},
                          Case{"..", false}, Case{"../fuera", false}, Case{"a/b", false}, Case{"a\\b", false},
                          Case{"tab\tname", false}, Case{"bell\x07", false}, Case{" espacio", false}})
        EXPECT_EQ(IsPlainListName(QString::fromUtf8(c.name)), c.ok) << c.name;
}

TEST(ListManagerThemes, TextTools)
{
    // Sorting trims, ignores case and drops blank lines.
    EXPECT_EQ(SortThemeText("  pera\n\nManzana\n\nbanana  \n"), QStringLiteral("banana\nManzana\npera"));
    // Duplicates go only when equal in case too (and next to each other
    // after the sort, which keeps the order of lines equal but for case).
    EXPECT_EQ(RemoveDuplicateThemeLines("sol\nSol\n luna\nluna\n\nsol "), QStringLiteral("luna\nsol\nSol\nsol"));
    // Sorting brings the two separate b lines together, so one goes. A and a differ in case, so
    // both stay.
    EXPECT_EQ(RemoveDuplicateThemeLines("b\nA\nb\na\na"), QStringLiteral("A\na\nb"));
    // Case changes leave the rest of a line alone (kind 0) and keep spaces.
    EXPECT_EQ(ChangeThemeCase("el PERRO\n gato", 0), QStringLiteral("El PERRO\n gato"));
    EXPECT_EQ(ChangeThemeCase("el PERRO\ngato", 1), QStringLiteral("El Perro\nGato"));
    EXPECT_EQ(ThemeLineCount(""), 0);
    EXPECT_EQ(ThemeLineCount("a\nb"), 2);
    // A closing line break ends the second line and does not begin a third.
    EXPECT_EQ(ThemeLineCount("a\nb\n"), 2);
}

TEST(ListManagerThemes, FilesReadByTheirBytesAndSavedAsUtf8)
{
    const uint32_t ansi = SystemAnsiCodePage();
    // The last case depends on this setting: byte 0xF3 is ó in 1252.
    SetSystemAnsiCodePage(1252);
    const QString path = TempFile("tema.txt");
    struct Case {
        QByteArray bytes;
        const char* text;
    };
    // A lone 0xF3 followed by n is not valid UTF-8, which is what sends the third text to the
    // system code page. The CRLF of the first comes back as a plain line break. The preamble is a
    // separate literal because the c of "canci" is a hex digit and would be taken into the \xBF
    // escape.
    const Case cases[] = {
        {QByteArray("\xEF\xBB\xBF"
                    "canci\xC3\xB3n\r\nle\xC3\xB3n"),
         "canción\nleón"}, // with preamble
        {QByteArray("canci\xC3\xB3n\nle\xC3\xB3n"), "canción\nleón"}, // valid UTF-8 without one
        {QByteArray("canci\xF3n\nle\xF3n"), "canción\nleón"}, // ANSI
    };
    for (const Case& c : cases) {
        WriteBytes(path, c.bytes);
        EXPECT_EQ(ReadThemeText(path), QString::fromUtf8(c.text)) << c.bytes.toHex().toStdString();
    }
    // Blanks and empty lines at the ends are cut, and no line break closes the file. The preamble
    // written in front lets the next read know the encoding without guessing.
    SaveThemeText(path, QStringLiteral("  león\nñu \n\n"));
    EXPECT_EQ(FileBytes(path),
              QByteArray("\xEF\xBB\xBF"
                         "le\xC3\xB3n\n\xC3\xB1u"));
    EXPECT_EQ(ReadThemeText(path), QStringLiteral("león\nñu"));
    // A missing file throws, so it cannot be mistaken for an empty list.
    EXPECT_THROW(ReadThemeText(TempFile("missing.txt")), std::exception);
    SetSystemAnsiCodePage(ansi);
}
