/*
 * Pins down the string, path, text file, URL, unit, date and scrambling helpers by comparing their
 * results with fixed expected values. Many tests loop over a table of rows and print the failing
 * input, so a new case is usually one more row. The file tests work in temporary folders or on
 * fixtures, and kSample is the text those encoding fixtures hold: loading must turn their bytes
 * into it, and saving must turn it back into the same bytes. The only process-wide setting changed
 * here is the default locale, which its test puts back.
 */
#include "base/Exceptions.h"
#include "base/GeneralProcs.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLocale>

#include <gtest/gtest.h>

using namespace qlx;

namespace {

// Uses EXPECT because the ASSERT macros return without a value and would not compile in a function
// that returns one. If the file can't be opened, the failure is recorded and the result is an
// empty array.
QByteArray ReadBytes(const QString& file)
{
    QFile f(file);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

// Replaces what the file held before. The failing ASSERT leaves only this helper, so the calling
// test goes on; the QFile closes on return, and by then the bytes can be read back through another
// handle.
void WriteBytes(const QString& file, const QByteArray& bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Chosen to tell the encodings apart: é and í take one byte in code page 1252 and two in UTF-8,
// while € is the byte 0x80 in the former and three bytes in the latter. The final line break
// matters too, since one loading mode drops it.
const QString kSample = QStringLiteral("Café €\r\nlínea 2\r\n");

} // namespace

// ---- Strings ------------------------------------------------------------------

TEST(GeneralProcs, ReplaceAllHonoursMatchCase)
{
    // Only the search ignores case here: all three spellings match when matchCase is false, and
    // just the middle one when it is true. An empty search text matches nothing and returns the
    // input as it was.
    EXPECT_EQ(ReplaceAll("Abc abc ABC", "abc", "x", false), "x x x");
    EXPECT_EQ(ReplaceAll("Abc abc ABC", "abc", "x", true), "Abc x ABC");
    EXPECT_EQ(ReplaceAll("abc", "", "x", false), "abc");
}

// The search goes on behind each match, so "aaaa" holds "aa" at offsets 0 and 2 and becomes "bb".
// Without case matching, the byte E9 still doesn't match C9, its capital in code page 1252,
// because only A to Z fold.
TEST(GeneralProcs, AnsiReplaceAllFoldsOnlyAsciiAndDoesNotOverlap)
{
    struct Case {
        QByteArray s, oldT, newT;
        bool matchCase;
        QByteArray expected;
    } cases[] = {
        {"aaaa", "aa", "b", true, "bb"}, // no overlap
        {"xAbyabz", "ab", "CD", false, "xCDyCDz"}, // same length, in place
        {"xAbyabz", "ab", "Q", true, "xAbyQz"}, // shorter result
        {"\xe9t\xc9", "\xe9", "e", false, "et\xc9"}, // non-ASCII letters do not fold
        {"", "a", "b", false, ""},
        {"abc", "", "x", false, "abc"},
        {"a.b.c", ".", "--", false, "a--b--c"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AnsiReplaceAll(c.s, c.oldT, c.newT, c.matchCase), c.expected) << c.s.constData();
}

TEST(GeneralProcs, CharacterPositionsAreOneBased)
{
    // In "banana" the positions run from 1 to 6, with n at 3 and 5 and a at 2, 4 and 6. Zero is
    // therefore free to mean "not found", and callers must subtract one before using a result as a
    // Qt index.
    EXPECT_EQ(CountChar(u'a', "banana"), 3);
    EXPECT_EQ(CharPos(u'n', "banana"), 3);
    EXPECT_EQ(CharPos(u'z', "banana"), 0);
    EXPECT_EQ(CharPosFrom(u'n', "banana", 4), 5);
    // A start position past the end is allowed and simply finds nothing; the same holds for the
    // byte version below.
    EXPECT_EQ(CharPosFrom(u'n', "banana", 7), 0);
    EXPECT_EQ(LastCharPos(u'a', "banana"), 6);
    EXPECT_EQ(LastCharPos(u'z', "banana"), 0);
    EXPECT_EQ(AnsiCharPos('n', "banana"), 3);
    EXPECT_EQ(AnsiCharPosFrom('a', "banana", 3), 4);
    EXPECT_EQ(AnsiCharPosFrom('a', "banana", 9), 0);
}

TEST(GeneralProcs, LineBreakHelpers)
{
    EXPECT_EQ(RemoveLineBreaks("a\r\nb\nc\rd"), "abcd");
    // Only the carriage returns go, so a CR LF pair shrinks to LF, whereas RemoveLineBreaks leaves
    // neither.
    EXPECT_EQ(RemoveCR("a\r\nb\r"), "a\nb");
    // A CR LF pair counts as one break, and a lone CR or LF as one each: the three breaks in the
    // input give three in the result, not four.
    EXPECT_EQ(SetLineBreaks("a\r\nb\rc\nd", "\r\n"), "a\r\nb\r\nc\r\nd");
    EXPECT_EQ(SetLineBreaks("a\r\nb", "|"), "a|b");
}

TEST(GeneralProcs, RemoveAdjacentDuplicatesKeepsTheFirstAndItsObject)
{
    // The comparison is case-sensitive and looks at neighbours only. "A" therefore stays beside
    // "a", and the last "a" survives because the b entries separate it from the first ones; a list
    // must be sorted first if it is to end up without duplicates.
    QStringList l{"a", "a", "A", "b", "b", "a"};
    RemoveAdjacentDuplicates(l);
    EXPECT_EQ(l, QStringList({"a", "A", "b", "a"}));

    // Pairs are compared by their text alone. The entries x/1 and x/2 count as duplicates although
    // their numbers differ, and the number of the first one is kept.
    std::vector<std::pair<QString, int>> withObjects{{"x", 1}, {"x", 2}, {"y", 3}};
    RemoveAdjacentDuplicates(withObjects);
    ASSERT_EQ(withObjects.size(), 2u);
    EXPECT_EQ(withObjects[0].second, 1);
    EXPECT_EQ(withObjects[1].second, 3);
}

TEST(GeneralProcs, RtfEscapeAndHex)
{
    EXPECT_EQ(RTFEscape("{a}\\b"), "\\{a\\}\\\\b");
    // The length is passed because the data starts with a zero byte, which would otherwise end the
    // array before its first byte.
    EXPECT_EQ(BytesToHex(QByteArray("\x00\xab\x7f", 3)), "00AB7F");
    // One trailing h is accepted as a hex suffix, so "ffh" is 255. Text that isn't hex gives 0, as
    // does "H", which has no digit before its suffix; a caller can't tell such input from a real
    // zero.
    struct {
        const char* text;
        int64_t value;
    } cases[] = {{"ffh", 255}, {"1G", 0}, {"", 0}, {"7FFFFFFFFFFFFFFF", INT64_MAX}, {"10", 16}, {"H", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(HexToInt64(c.text), c.value) << c.text;
}

TEST(GeneralProcs, CsvQuoteQuotesEverythingThatWouldBreakTheField)
{
    // A comma, a quote, a line break, or a blank at either end calls for quotes, and quotes inside
    // are doubled. A blank between letters doesn't, and an empty field stays empty instead of
    // turning into a pair of quotes.
    struct {
        const char* field;
        const char* quoted;
    } cases[] = {
        {"plain", "plain"},
        {"say \"hi\", bye", "\"say \"\"hi\"\", bye\""},
        {"a,b", "\"a,b\""},
        {"two\nlines", "\"two\nlines\""},
        {"cr\rhere", "\"cr\rhere\""},
        {" lead", "\" lead\""},
        {"trail ", "\"trail \""},
        {"in side", "in side"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CSVQuote(c.field), c.quoted) << c.field;
        // Unquoting must give the field back whether or not quotes were added, so it has to leave
        // unquoted text alone.
        EXPECT_EQ(CSVUnquote(CSVQuote(c.field)), c.field) << c.field;
    }
}

TEST(GeneralProcs, CsvUnquoteNeedsQuotesAtBothEnds)
{
    EXPECT_EQ(CSVUnquote("\"abc"), "\"abc");
    // A single quote character is both the first and the last one, yet it is no quoted field: at
    // least two characters are needed, as in the empty field of the next row.
    EXPECT_EQ(CSVUnquote("\""), "\"");
    EXPECT_EQ(CSVUnquote("\"\""), "");
    EXPECT_EQ(CSVUnquote("\"a\"\"b\""), "a\"b");
    EXPECT_EQ(CSVUnquote("abc\""), "abc\"");
}

TEST(GeneralProcs, CommaTextReadsBlanksAsEachCallerStoredThem)
{
    // The puzzle file's letter codes split at blanks; the settings keep them.
    struct {
        // The rows that are easiest to break: empty text gives no items, but a pair of quotes
        // gives one empty item; a trailing comma adds an empty item; an unclosed quote runs to the
        // end of the text. Letters right behind a closing quote join the same item, so "a"b c
        // reads as ab and c when blanks split, and as the single item ab c when they are kept.
        const char* text;
        // Under Split, blanks and tabs next to a comma belong to the separator. In "a, ,b" the
        // middle item is therefore empty, whereas Keep returns it as one blank.
        QStringList split;
        QStringList keep;
    } cases[] = {
        {"", {}, {}},
        {"   ", {}, {"   "}},
        {"a,b,,c", {"a", "b", "", "c"}, {"a", "b", "", "c"}},
        {"a b,c", {"a", "b", "c"}, {"a b", "c"}},
        {"1=C 2=A", {"1=C", "2=A"}, {"1=C 2=A"}},
        {" a , b ", {"a", "b"}, {" a ", " b "}},
        {"a, ,b", {"a", "", "b"}, {"a", " ", "b"}},
        {"a,\tb", {"a", "b"}, {"a", "\tb"}},
        {"a,", {"a", ""}, {"a", ""}},
        {",", {"", ""}, {"", ""}},
        {"\"\"", {""}, {""}},
        {"\"x, y\",z", {"x, y", "z"}, {"x, y", "z"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}, {"say \"hi\""}},
        {"\"a\"b c", {"ab", "c"}, {"ab c"}},
        {"\"open", {"open"}, {"open"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitCommaText(c.text, TCommaBlanks::Split), c.split) << c.text;
        EXPECT_EQ(SplitCommaText(c.text, TCommaBlanks::Keep), c.keep) << c.text;
    }
}

TEST(GeneralProcs, CommaTextJoinQuotesWhatItsReadingWouldLose)
{
    // Only "in side" is written differently by the two modes: a reader that splits at blanks would
    // break it in two, so Split has to quote it and Keep needn't. The other items need quotes in
    // both modes, apart from "plain".
    const QStringList items = {"plain", "with, comma", "with \"quote\"", " padded ", "in side", ""};
    EXPECT_EQ(JoinCommaText(items, TCommaBlanks::Split),
              "plain,\"with, comma\",\"with \"\"quote\"\"\",\" padded \",\"in side\",\"\"");
    EXPECT_EQ(JoinCommaText(items, TCommaBlanks::Keep),
              "plain,\"with, comma\",\"with \"\"quote\"\"\",\" padded \",in side,\"\"");
    // The same mode must be used for writing and reading; each is checked against itself.
    for (TCommaBlanks b : {TCommaBlanks::Split, TCommaBlanks::Keep})
        EXPECT_EQ(SplitCommaText(JoinCommaText(items, b), b), items);
    // An empty list and a list with one empty item stay distinct, because the empty item is
    // written as a pair of quotes.
    EXPECT_TRUE(JoinCommaText({}, TCommaBlanks::Keep).isEmpty());
}

TEST(GeneralProcs, CommaTextSplitAndJoinAreInverse)
{
    const QStringList items = {"plain", "with, comma", "with \"quote\"", " padded "};
    EXPECT_EQ(SplitCommaText(JoinCommaText(items, TCommaBlanks::Keep), TCommaBlanks::Keep), items);
    EXPECT_EQ(SplitCommaText("a,b,,c", TCommaBlanks::Keep), (QStringList{"a", "b", "", "c"}));
    EXPECT_TRUE(SplitCommaText("", TCommaBlanks::Keep).isEmpty());
}

TEST(GeneralProcs, HtmlUnescapeDecodesOnce)
{
    EXPECT_EQ(HTMLUnescape("&lt;b&gt; &AMP; &Quot;x&quot;"), "<b> & \"x\"");
    // Decoded text isn't scanned again. The leading &amp; gives a lone ampersand, and the quot;
    // behind it stays plain text; a second pass would turn the whole into a quote character.
    EXPECT_EQ(HTMLUnescape("&amp;quot;"), "&quot;");
    EXPECT_EQ(HTMLUnescape("&amp;lt;"), "&lt;");
    // An ampersand that starts no complete entity stays as it is, including &amp without its
    // semicolon. Entity names are matched without regard to case, as the first row shows.
    EXPECT_EQ(HTMLUnescape("a & b &amp"), "a & b &amp");
}

TEST(GeneralProcs, UrlEncodeKeepsOnlyUnreservedCharacters)
{
    // The dot is encoded too, and the hex digits are lower case. Letters, digits, the hyphen and
    // the underscore pass through.
    EXPECT_EQ(URLEncode("a b.c"), "a%20b%2ec");
    EXPECT_EQ(URLEncode("A-z_09"), "A-z_09");
    // The encoder works on bytes, so the caller chooses the encoding first: é is C3 A9 in UTF-8
    // and takes six characters in the result.
    EXPECT_EQ(URLEncode(QString("é").toUtf8()), "%c3%a9");
}

TEST(GeneralProcs, StrToFloatInvIgnoresTheLocale)
{
    const QLocale old;
    // German writes a decimal comma, so a parser that followed the default locale would accept
    // "1,5" and trip over "1.5". The default applies to the whole process and has to be put back
    // at the end for the tests that run later.
    QLocale::setDefault(QLocale(QLocale::German));
    EXPECT_DOUBLE_EQ(StrToFloatInv("1.5"), 1.5);
    EXPECT_DOUBLE_EQ(StrToFloatInv("-2e3"), -2000.0);
    EXPECT_THROW(StrToFloatInv("1,5"), EConvertError);
    EXPECT_THROW(StrToFloatInv("abc"), EConvertError);
    QLocale::setDefault(old);
}

// ---- Paths --------------------------------------------------------------------

TEST(GeneralProcs, PathHelpers)
{
    // A slash is added only if the path ends in neither kind of separator. The empty path stays
    // empty; with a slash it would name the root folder.
    EXPECT_EQ(AddBackslash("/a/b"), "/a/b/");
    EXPECT_EQ(AddBackslash("/a/b/"), "/a/b/");
    EXPECT_EQ(AddBackslash("C:\\x\\"), "C:\\x\\");
    EXPECT_EQ(AddBackslash(""), "");
    EXPECT_EQ(RemoveBackslash("/a/b/"), "/a/b");
    EXPECT_EQ(RemoveBackslash("a\\"), "a");
    EXPECT_EQ(RemoveBackslash("a"), "a");
    EXPECT_TRUE(IsValidFileName("list 1.lst"));
    EXPECT_FALSE(IsValidFileName(""));
    // Appended to a valid letter, so that the character under test is the only reason for the
    // refusal.
    for (QChar c : QStringLiteral("<>|\"\\/:*?"))
        EXPECT_FALSE(IsValidFileName(QStringLiteral("a") + c)) << int(c.unicode());
    // Folder names and control characters are no file names; other dots are.
    for (const char* name : {".", "..", "a\nb", "tab\there"})
        EXPECT_FALSE(IsValidFileName(QString::fromUtf8(name))) << name;
    // Built from pieces because a zero inside a C string literal would end the name early and
    // leave just the valid "a".
    EXPECT_FALSE(IsValidFileName(QStringLiteral("a") + QChar(0) + QStringLiteral("b")));
    for (const char* name : {"...", ".hidden", "v1.2", "a..b"})
        EXPECT_TRUE(IsValidFileName(QString::fromUtf8(name))) << name;
}

TEST(GeneralProcs, CreateDirIfMissingMakesOneLevelOnly)
{
    const QString root = test::TempDir();
    EXPECT_TRUE(CreateDirIfMissing(root + "/one"));
    EXPECT_TRUE(QDir(root + "/one").exists());
    // A folder that already exists counts as success, so callers needn't check beforehand.
    EXPECT_TRUE(CreateDirIfMissing(root + "/one"));
    // The parent folder "two" doesn't exist and isn't created along the way, which makes the call
    // fail.
    EXPECT_FALSE(CreateDirIfMissing(root + "/two/three"));
}

TEST(GeneralProcs, FilesByMaskListsMatchingFilesSorted)
{
    const QString root = test::TempDir();
    for (const char* n : {"b.lst", "A.lst", "c.txt", "ro.lst"})
        WriteBytes(root + "/" + n, "x");
    // Being read-only must not hide a file from the list. The folder made next fits the mask by
    // its name, but must stay out because it is no file.
    QFile(root + "/ro.lst").setPermissions(QFileDevice::ReadOwner);
    QDir(root).mkdir("sub.lst");
    EXPECT_EQ(FilesByMask(root + "/*.lst"), QStringList({"A.lst", "b.lst", "ro.lst"}));
    // The number passed in is stored beside each name that is added, and the names come without
    // their folder.
    std::vector<std::pair<QString, int>> list;
    EXPECT_TRUE(AddFilesByMask(list, root + "/*.txt", 7));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].first, "c.txt");
    EXPECT_EQ(list[0].second, 7);
}

// ---- Text files -----------------------------------------------------------------

TEST(GeneralProcs, LoadTextFileDetectsTheByteOrderMark)
{
    struct {
        const char* file;
        TEncoding::Kind kind;
        int preamble;
    } cases[] = {
        {"base/utf8_bom.txt", TEncoding::UTF8, 3},
        {"base/utf16le_bom.txt", TEncoding::UTF16LE, 2},
        {"base/utf16be_bom.txt", TEncoding::UTF16BE, 2},
        {"base/ansi1252.txt", TEncoding::Ansi, 0},
    };
    for (const auto& c : cases) {
        // Starts at an impossible length, so the 0 expected for the file without a mark must
        // really have been written by the call.
        int len = -1;
        EXPECT_EQ(DetectFileEncoding(test::DataFile(c.file), len).kind, c.kind) << c.file;
        EXPECT_EQ(len, c.preamble) << c.file;
        // The four files differ in their bytes but hold one text, and the mark itself must not
        // turn up as a first character.
        EXPECT_EQ(LoadTextFile(test::DataFile(c.file)), kSample) << c.file;
    }
    // Without a mark, bytes that are valid UTF-8 (what Linux editors write)
    // are UTF-8; the rest is read in the ANSI code page (the 1252 file above).
    EXPECT_EQ(LoadTextFile(test::DataFile("base/utf8_nobom.txt")), kSample);
    // E9 announces a three-byte sequence in UTF-8, but a blank follows. The text is therefore not
    // valid UTF-8 and is read in the ANSI code page, where E9 is é and 80 is €.
    EXPECT_EQ(DecodeText(QByteArray("Caf\xe9 \x80")), QStringLiteral("Café €"));
    EXPECT_EQ(DecodeText(QByteArray("plain")), QStringLiteral("plain"));
}

TEST(GeneralProcs, LoadTextFileWithAGivenEncoding)
{
    // Naming UTF-8 works with and without the mark, and the mark is left out of the text in both
    // calls.
    EXPECT_EQ(LoadTextFile(test::DataFile("base/utf8_nobom.txt"), TEncoding::Utf8()), kSample);
    EXPECT_EQ(LoadTextFile(test::DataFile("base/utf8_bom.txt"), TEncoding::Utf8()), kSample);
    // With the last argument set, CR LF becomes LF and the final line break is dropped: two lines
    // give one break.
    EXPECT_EQ(LoadTextFile(test::DataFile("base/ansi1252.txt"), TEncoding::FromCodePage(1252), true),
              QStringLiteral("Café €\nlínea 2"));
    // Code page 1251 reads the byte 0xE9 as the Cyrillic short i.
    const QString dir = test::TempDir();
    WriteBytes(dir + "/cyr.txt", "\xe9");
    EXPECT_EQ(LoadTextFile(dir + "/cyr.txt", TEncoding::FromCodePage(1251)), QString(QChar(0x0439)));
    // A file that can't be read raises an exception, so an empty result isn't used to report
    // failure.
    EXPECT_THROW(LoadTextFile(dir + "/missing.txt"), SimpleMessageException);
}

TEST(GeneralProcs, SaveTextFileWritesPreambleAndEncoding)
{
    const QString dir = test::TempDir();
    struct {
        TEncoding enc;
        const char* fixture;
    } cases[] = {
        {TEncoding::Utf8(), "base/utf8_bom.txt"},
        {TEncoding::Utf16LE(), "base/utf16le_bom.txt"},
        {TEncoding::Utf16BE(), "base/utf16be_bom.txt"},
        {TEncoding::AnsiEnc(), "base/ansi1252.txt"},
    };
    // All rows save to one name, so each save has to replace the earlier file entirely. The ANSI
    // result is shorter than the UTF-16 one before it, and any bytes left behind would show in the
    // comparison.
    for (const auto& c : cases) {
        const QString f = dir + "/out.txt";
        SaveTextFile(f, kSample, c.enc);
        EXPECT_EQ(ReadBytes(f), ReadBytes(test::DataFile(c.fixture))) << c.fixture;
    }
    // Characters outside the code page become "?".
    SaveTextFile(dir + "/q.txt", QStringLiteral("a\u0436b"));
    // ж isn't in the code page and is replaced by one question mark, so saving in an ANSI encoding
    // can lose text without raising an error.
    EXPECT_EQ(ReadBytes(dir + "/q.txt"), "a?b");
}

// Covers two ways a save can fail, a missing folder and a folder without write permission. The
// second matters more, since a file with contents worth keeping is already there.
TEST(GeneralProcs, FailedSaveLeavesTheOldFileAndRaises)
{
    const QString dir = test::TempDir();
    EXPECT_THROW(SaveTextFile(dir + "/no/such/folder/x.txt", "abc"), SimpleMessageException);
    EXPECT_THROW(SaveAnsiFile(dir + "/no/such/folder/x.txt", "abc"), SimpleMessageException);

    // A read-only folder refuses the temporary file: the old file stays whole.
    const QString sub = dir + "/ro";
    QDir().mkdir(sub);
    WriteBytes(sub + "/keep.txt", "old contents");
    // Reading and entering the folder stay allowed, so the old file can still be checked, but no
    // new file can be created in it.
    QFile(sub).setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Tries whether the permissions have any effect. A superuser can create the probe anyway; the
    // save would then succeed, so the two checks are left out.
    if (QFile f(sub + "/probe"); f.open(QIODevice::WriteOnly)) {
        f.remove(); // running with rights that ignore permissions
    } else {
        EXPECT_THROW(SaveAnsiFile(sub + "/keep.txt", "new"), SimpleMessageException);
        EXPECT_EQ(ReadBytes(sub + "/keep.txt"), "old contents");
    }
    // Write permission has to return before the save below, which needs to create its temporary
    // file here.
    QFile(sub).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // Ansi files are written byte for byte, zero bytes included; hence the explicit lengths on
    // both sides.
    SaveAnsiFile(sub + "/keep.txt", QByteArray("\x00\xff", 2));
    EXPECT_EQ(ReadBytes(sub + "/keep.txt"), QByteArray("\x00\xff", 2));
}

// The file must be smaller than the limit to be examined: "plain ascii" has 11 bytes, so a limit
// of 100 accepts it and a limit of 11 doesn't. A UTF-8 mark settles the question whatever the
// size, which is why the marked file passes with a limit of 1. Pure ASCII counts as UTF-8, while
// an E9 at the very end is an incomplete sequence and doesn't.
TEST(GeneralProcs, IsUTF8File)
{
    const QString dir = test::TempDir();
    WriteBytes(dir + "/ascii.txt", "plain ascii");
    WriteBytes(dir + "/bad.txt", "caf\xe9");
    EXPECT_TRUE(IsUTF8File(dir + "/ascii.txt", 100));
    EXPECT_FALSE(IsUTF8File(dir + "/ascii.txt", 11)); // at the limit
    EXPECT_FALSE(IsUTF8File(dir + "/bad.txt", 100));
    EXPECT_TRUE(IsUTF8File(test::DataFile("base/utf8_bom.txt"), 1));
    EXPECT_TRUE(IsUTF8File(test::DataFile("base/utf8_nobom.txt"), 1000));
    EXPECT_FALSE(IsUTF8File(test::DataFile("base/utf16le_bom.txt"), 1000));
}

// ---- URLs, units, dates ------------------------------------------------------------

TEST(GeneralProcs, UrlTests)
{
    for (const char* s : {"www.x.org", "http://x", "HTTPS://x", "ftp:x", "file:///a"})
        EXPECT_TRUE(IsURL(s)) << s;
    for (const char* s : {"ww.x", "mailto:a@b", "x.org"})
        EXPECT_FALSE(IsURL(s)) << s;
    // A relative path is recognised by its start, a dot or a separator, with both kinds of slash.
    // "a/b" has neither and is refused.
    for (const char* s : {"./a", ".\\a", "/a", "\\a", "../a", "..\\a"})
        EXPECT_TRUE(IsURLOrRelativePath(s)) << s;
    EXPECT_FALSE(IsURLOrRelativePath("a/b"));
    // A program with its arguments is no page; a page file is one.
    EXPECT_FALSE(IsURLOrRelativePath("/bin/sh %s"));
    EXPECT_FALSE(IsURLOrRelativePath("/bin/sh"));
    // The answer depends on the disk: a program that doesn't exist can't be recognised as one, so
    // the text passes as a path. The next row names a file that exists but can't be run. Both rows
    // and the two above rely on a Unix system.
    EXPECT_TRUE(IsURLOrRelativePath("/bin/no-such-program %s"));
    EXPECT_TRUE(IsURLOrRelativePath("/etc/passwd"));
}

TEST(GeneralProcs, AddURLScheme)
{
    // The flag only chooses between http and https for text without a scheme. Anything that
    // already has a scheme, or starts like a relative, absolute or network path, comes back
    // unchanged, as does empty text.
    EXPECT_EQ(AddURLScheme("example.com", false), "http://example.com");
    EXPECT_EQ(AddURLScheme("example.com", true), "https://example.com");
    EXPECT_EQ(AddURLScheme("ftp://x", true), "ftp://x");
    EXPECT_EQ(AddURLScheme("./page.htm", true), "./page.htm");
    EXPECT_EQ(AddURLScheme("\\\\server\\share", true), "\\\\server\\share");
    EXPECT_EQ(AddURLScheme("/tmp/a", true), "/tmp/a");
    EXPECT_EQ(AddURLScheme("", true), "");
}

TEST(GeneralProcs, UnitConversionsTruncateTowardZero)
{
    // One inch is 2540 hundredths of a millimetre or 1440 twips, a factor of 72/127. So 1 gives
    // 0.57 and is cut to 0, and -1000 gives -566.9 and is cut to -566; rounding down would give
    // -567.
    EXPECT_EQ(MM100ToTwips(2540), 1440);
    EXPECT_EQ(MM100ToTwips(1), 0);
    EXPECT_EQ(MM100ToTwips(-1000), -566);
    EXPECT_EQ(TwipsToMM100(1440), 2540);
    // The product 2000000000 * 72 needs 64 bits, although the result, 1133858267, fits an int
    // again.
    EXPECT_EQ(MM100ToTwips(2000000000), int(2000000000LL * 72 / 127)); // no 32-bit overflow
    EXPECT_EQ(MM100ToPixels(2540, 96), 96);
    EXPECT_EQ(MM100ToPixels(2540, 144), 144);
    EXPECT_EQ(PointsToMM100(1.0), 35);
    // The inputs are 2.5 and 3.5 steps of 0.0285 points. Rounding halves to the even neighbour
    // gives 2 and 4, where rounding them up would give 3 and 4, so this row is the one that tells
    // the two apart.
    EXPECT_EQ(PointsToMM100(0.0285 * 2.5), 2); // half to even
    EXPECT_EQ(PointsToMM100(0.0285 * 3.5), 4);
}

TEST(GeneralProcs, IsoDates)
{
    EXPECT_EQ(DateToISOStr(QDate(2024, 3, 5)), "2024-03-05");
    // An invalid date becomes empty text, but the way back is stricter: the calls below raise an
    // error for a day that doesn't exist, a letter among the digits, and text that is too short.
    EXPECT_EQ(DateToISOStr(QDate()), "");
    EXPECT_EQ(ISOStrToDate("2024-03-05"), QDate(2024, 3, 5));
    EXPECT_EQ(ISOStrToDate("2024/03/05"), QDate(2024, 3, 5)); // separators not checked
    EXPECT_THROW(ISOStrToDate("2024-02-30"), EConvertError);
    EXPECT_THROW(ISOStrToDate("20x4-01-01"), EConvertError);
    EXPECT_THROW(ISOStrToDate("2024"), EConvertError);
}

TEST(GeneralProcs, ScramblerRoundTripsOnlyWithTheSameKey)
{
    for (const QString& text : {QString("secret"), QString("contraseña €"), QString()}) {
        const QString hex = ScrambleText(text, 0x1234);
        // Two hex digits stand for each UTF-8 byte, not for each character: "contraseña €" has 12
        // characters but 15 bytes, which makes 30 digits.
        EXPECT_EQ(hex.size(), text.toUtf8().size() * 2);
        EXPECT_EQ(hex, hex.toUpper());
        EXPECT_EQ(UnscrambleText(hex, 0x1234), text);
        EXPECT_EQ(UnscrambleText(hex.toLower(), 0x1234), text);
        // Empty text scrambles to empty text under either key, so the wrong key can't be told
        // apart there.
        if (!text.isEmpty()) {
            EXPECT_NE(UnscrambleText(hex, 0x4321), text);
        }
    }
    const QString hex = ScrambleText("abc", 7);
    EXPECT_EQ(UnscrambleText(hex + "F", 7), "abc"); // trailing odd digit ignored
    EXPECT_EQ(UnscrambleText("ZZ" + hex, 7), ""); // a bad pair empties the result
    // The key changes from byte to byte, so equal letters must not give equal pairs. A fixed key
    // would turn "aaaa" into one pair repeated four times.
    EXPECT_NE(ScrambleText("aaaa", 7).left(2), ScrambleText("aaaa", 7).mid(2, 2)); // running key
}

// Covers cleaning for plain text and for XML. In the serialised form at the end, references count
// as well as raw bytes: &#27; and &#x1B; name a forbidden character and go, &#9; and &#10; are
// allowed and stay. In &amp;#27; the ampersand is itself escaped, so this is ordinary text and
// must survive.
TEST(GeneralProcs, OutsideTextAndXmlLoseTheirControlCharacters)
{
    const struct {
        const char16_t* in;
        // With breaks kept, tabs stay, CR LF and CR become LF, and other control characters
        // vanish. Without them, a tab, a break or another control character turns into a blank,
        // one for a CR LF pair, so that words don't run together; direction marks and U+FFFE leave
        // no blank in either mode.
        bool keepBreaks;
        const char16_t* out;
    } cleaned[] = {
        {u"\x1b[1mcasa\x1b[0m\x07", true, u"[1mcasa[0m"},
        {u"a\tb\r\nc\rd\ne", true, u"a\tb\nc\nd\ne"},
        {u"a\tb\r\nc\rd\ne", false, u"a b c d e"},
        {u"a\u0007b\u001B[1mc\u0085d\uFFFEe", false, u"a b [1mc de"},
        // Line and paragraph separators are line breaks; the marks that turn
        // the text's direction go, each of them.
        {u"a\u2028b\u2029c", true, u"a\nb\nc"},
        {u"a\u2028b\u2029c", false, u"a b c"},
        {u"\u202Aa\u202Bb\u202Cc\u202Dd\u202Ee\u2066f\u2067g\u2068h\u2069i\u200Ej\u200Fk\u061Cl", true,
         u"abcdefghijkl"},
        {u"\u202Eorej\u202C \u05E9\u05DC\u05D5\u05DD \u0645\u0631\u062D\u0628\u0627", false,
         u"orej \u05E9\u05DC\u05D5\u05DD \u0645\u0631\u062D\u0628\u0627"},
        {u"del\x7f c1\x85\x9b fin\xfffe\xffff", true, u"del c1 fin"},
        {u"ñandú 𝄞", true, u"ñandú 𝄞"},
    };
    for (const auto& c : cleaned)
        EXPECT_EQ(CleanOutsideText(QString::fromUtf16(c.in), c.keepBreaks), QString::fromUtf16(c.out));
    // XML allows tab, line feed and 7F, so these stay, unlike in the cleaning above. The clef lies
    // beyond U+FFFF and is stored as two surrogates, which must be kept as a pair.
    EXPECT_EQ(RemoveXmlForbidden(QString::fromUtf16(u"a\x01\tb\x1f\nc\x7f 𝄞\xfffe")),
              QString::fromUtf16(u"a\tb\nc\x7f 𝄞"));
    // A lone surrogate half goes too.
    QString lone = QStringLiteral("x");
    lone += QChar(0xD800);
    EXPECT_EQ(RemoveXmlForbidden(lone), QStringLiteral("x"));
    // Serialised documents: raw bytes and references of forbidden characters.
    EXPECT_EQ(RemoveXmlForbiddenUtf8("<a b=\"&#27;x&#9;\">&#x1B;&#1;y\x02&#233;&amp;#27;&#10;\xef\xbf\xbe</a>"),
              QByteArray("<a b=\"x&#9;\">y&#233;&amp;#27;&#10;</a>"));
}
