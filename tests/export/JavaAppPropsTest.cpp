// The interactive web puzzle's settings: the template settings file byte for
// byte, short and malformed files, the registry values and their groups, and
// the plain template names that choose a settings file.

#include "export/JavaAppProps.h"

#include "base/Exceptions.h"
#include "platform/Registry.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace qlx::test {
namespace {

// The spaces in a literal only mark field borders and are removed before decoding, so "02 01
// c8000000" gives six bytes. Four-byte numbers have to be spelled low byte first, as the file
// stores them: c8000000 is 200.
QByteArray Hex(const char* h)
{
    return QByteArray::fromHex(QByteArray(h).replace(' ', ""));
}

// The pieces of a known settings file, in file order.
struct TSetPieces {
    // Two one-byte enumerations, Layout 2 and Font 1, then four 32-bit values: ClueWidth 200 and
    // three colours, so ffff0000 is GridSqCol 0xFFFF. The range test overwrites the first two
    // bytes by index, so their places matter.
    QByteArray item1 = Hex("02 01 c8000000 c0c0c000 ffff0000 ff000000");
    // Each string is a 32-bit length followed by its bytes. The length counts UTF-8 bytes, not
    // characters: "¡Bien!" has six characters but length 7, because "¡" takes two bytes. An empty
    // string is just a zero length.
    QByteArray strings = Hex("09000000 687474703a2f2f612f" // CodeBase "http://a/"
                             "01000000 73" // SaveURL "s"
                             "00000000" // SubmitURL
                             "07000000 c2a14269656e21" // "¡Bien!"
                             "01000000 52 01000000 43 00000000 00000000 00000000 00000000 00000000"
                             "00000000"); // FinishedURL
    // The size in bytes of the block that follows, here 26. The two must change together, as the
    // short-block test does, or everything after the block is read at the wrong place.
    QByteArray count = Hex("1a000000");
    QByteArray block = Hex("01 ff000000 0000ff00 00000000 56341200 00 03000000 01 01 00 00");
    QByteArray item10 = Hex("01000000 54 00000000 06000000 4cc3a170697a");
    QByteArray item11 = Hex("05000000 ffffff00 01 00 00 00 01 01 00 01 01 00"
                            "01000000 0f010000 19000000 0a000000 09000000 01000000 00000000 0001010002");
    QByteArray tail = Hex("01 58020000 f4010000 00 01 40404000 eeeeee00 03000000 00ff0000");
    QByteArray All() const { return item1 + strings + count + block + item10 + item11 + tail; }
};

// The record that the pieces above encode, field for field. Fields not set here keep the
// constructor's values, which the golden bytes must also hold, so a change to one side needs the
// same change to the other.
TJavaAppProps KnownRecord()
{
    TJavaAppProps p;
    p.Layout = 2;
    p.Font = 1;
    p.ClueWidth = 200;
    p.GridWordCol = 0xC0C0C0;
    p.GridSqCol = 0xFFFF;
    p.ClueSelCol = 0xFF;
    p.CodeBase = QStringLiteral("http://a/");
    p.SaveURL = QStringLiteral("s");
    p.CompletionMessage = QStringLiteral("¡Bien!");
    p.ButCapts[0] = QStringLiteral("R");
    p.ButCapts[1] = QStringLiteral("C");
    p.ButCapts[7] = QStringLiteral("Lápiz");
    p.TitleTem = QStringLiteral("T");
    // The same number as the block's count, 0x1a. Reading the golden bytes must give it back for
    // the records to compare equal.
    p.Reserved = 26;
    p.ShowWrongLets = true;
    p.ShowWrongCol = 0xFF;
    p.URLCol = 0xFF0000;
    p.ClueCol = 0x123456;
    p.MaxCheats = 3;
    p.GraphicalButtons = true;
    p.LoadTimer = true;
    p.ClueGutter = 5;
    p.AppBackCol = 0xFFFFFF;
    p.BarSeparators = true;
    p.ShowAlphabet = true;
    p.NumVisible = true;
    p.JavaIncSol = true;
    p.IntClues = true;
    p.JavaButtonLayout = 1;
    p.Buttons = 0x10F;
    p.SqSize = 25;
    p.ClueSize = 10;
    p.Opts2 = 9;
    p.ClueOpts = 1;
    p.HTMOpts.IncludeFont = true;
    p.HTMOpts.SmallSpace = true;
    p.HTMOpts.Bits = 2;
    p.UseScrollers = true;
    p.ScrollWidth = 600;
    p.ScrollHeight = 500;
    p.SkipExisting = true;
    p.ClueSolvedCol = 0x404040;
    p.ClueFloatBackgroundCol = 0xEEEEEE;
    p.PencilColor = 0x00FF00;
    return p;
}

TEST(JavaSetFile, KnownRecordGivesGoldenBytesAndReadsBack)
{
    const TJavaAppProps p = KnownRecord();
    const QByteArray golden = TSetPieces().All();
    // Compared as hex text so that a failure prints readable bytes.
    EXPECT_EQ(JavaSetFileBytes(p).toHex(), golden.toHex());
    TJavaAppProps back;
    ReadJavaSetFile(golden, back);
    EXPECT_EQ(back, p);

    const QString file = TempDir() + QStringLiteral("/Mine.set");
    WriteJavaSetFile(file, p);
    TJavaAppProps fromFile;
    ASSERT_TRUE(LoadJavaSetFile(file, fromFile));
    EXPECT_EQ(fromFile, p);
    // A file that does not exist is reported by the result, not by an exception.
    EXPECT_FALSE(LoadJavaSetFile(TempDir() + QStringLiteral("/None.set"), fromFile));
}

TEST(JavaSetFile, ShortBlockHasNoTitleCopyrightOrPencil)
{
    TSetPieces s;
    // 0x18 is 24, matching the block after two bytes are cut from its end. Item 10 is left out of
    // the bytes below as well, since a reader that still expected it would take item 11's first
    // bytes for a string length.
    s.count = Hex("18000000");
    s.block.chop(2);
    TJavaAppProps p;
    ReadJavaSetFile(s.item1 + s.strings + s.count + s.block + s.item11 + s.tail, p);
    EXPECT_TRUE(p.TitleTem.isEmpty());
    EXPECT_TRUE(p.CopyrightTem.isEmpty());
    EXPECT_TRUE(p.ButCapts[7].isEmpty());
    EXPECT_TRUE(p.LoadTimer); // the 24th byte
    EXPECT_FALSE(p.NoPause);
    EXPECT_EQ(p.SqSize, 25); // what follows is read at its place
    EXPECT_EQ(p.PencilColor, 0x00FF00u);
}

TEST(JavaSetFile, FileEndingAfterItem11KeepsResetValues)
{
    TSetPieces s;
    TJavaAppProps p;
    ReadJavaSetFile(s.item1 + s.strings + s.count + s.block + s.item10 + s.item11, p);
    // These are the values of a reset record, not the registry defaults: the scroll width is 0
    // here, while a fresh user's settings give 600.
    EXPECT_FALSE(p.UseScrollers);
    EXPECT_EQ(p.ScrollWidth, 0);
    EXPECT_EQ(p.ClueSolvedCol, 0x808080u);
    EXPECT_EQ(p.ClueFloatBackgroundCol, 0xFFFFCCu);
    EXPECT_EQ(p.PencilColor, 0xFF0000u);
    EXPECT_EQ(p.SqSize, 25);
}

TEST(JavaSetFile, EveryTruncationReadsWholeValuesOrNone)
{
    const QByteArray golden = TSetPieces().All();
    const TJavaAppProps full = KnownRecord();
    // Stops one byte short of the whole file. The pencil colour is the last four bytes, so every
    // prefix tried here lacks at least part of it and must leave the reset colour.
    for (qsizetype len = 0; len < golden.size(); ++len) {
        SCOPED_TRACE(len);
        TJavaAppProps p;
        ASSERT_NO_THROW(ReadJavaSetFile(golden.left(len), p));
        for (const auto& [got, want] : {std::pair{p.CodeBase, full.CodeBase},
                                        {p.SaveURL, full.SaveURL},
                                        {p.CompletionMessage, full.CompletionMessage},
                                        {p.TitleTem, full.TitleTem},
                                        {p.ButCapts[7], full.ButCapts[7]}})
            EXPECT_TRUE(got.isEmpty() || got == want) << got.toStdString();
        // Items 12 to 18 are optional: partly present ones keep reset values.
        EXPECT_EQ(p.PencilColor, 0xFF0000u);
        // The pieces before the tail take 185 bytes. The scroller flag, width and height add 1 + 4
        // + 4, so 194 is the first length that holds all three. With fewer bytes the flag must
        // stay off even when its own byte is present.
        if (len < 194) {
            EXPECT_FALSE(p.UseScrollers);
        }
    }
}

TEST(JavaSetFile, MalformedFiles)
{
    TSetPieces s;
    struct Case {
        const char* name;
        QByteArray bytes;
        bool refused;
    };
    // The count and the block agree at 27 bytes, so the refusal can only come from the size itself
    // and not from data running out.
    TSetPieces big = s;
    big.count = Hex("1b000000");
    big.block += Hex("00");
    TSetPieces huge = s;
    huge.count = Hex("ffffff7f");
    const std::vector<Case> cases = {
        {"block of 27 bytes", big.All(), true},
        {"block of 2^31-1 bytes", huge.All(), true},
        {"string length past the end", s.item1 + Hex("ffffff7f 41 42"), false},
        {"negative string length", s.item1 + Hex("feffffff 41"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from a filled record so that leftovers show. A refused file must leave every
        // field as it was, while an accepted one must replace the old CodeBase and SaveURL with
        // empty strings.
        TJavaAppProps p = KnownRecord();
        const TJavaAppProps before = p;
        if (c.refused) {
            EXPECT_THROW(ReadJavaSetFile(c.bytes, p), SimpleMessageException);
            EXPECT_EQ(p, before);
        } else {
            ReadJavaSetFile(c.bytes, p);
            EXPECT_TRUE(p.CodeBase.isEmpty());
            EXPECT_TRUE(p.SaveURL.isEmpty());
            EXPECT_EQ(p.Layout, 2);
        }
    }
}

TEST(JavaSetFile, EnumerationsOutOfRangeTakeDefaults)
{
    TSetPieces s;
    s.item1[0] = 7; // Layout
    s.item1[1] = 9; // Font
    // Offset 18 is past two 32-bit values and ten single bytes. Four bytes replace four, so the
    // fields behind keep their places. Unlike Layout and Font, this field falls back to 1, not 0.
    s.item11.replace(18, 4, Hex("05000000")); // JavaButtonLayout
    TJavaAppProps p;
    ReadJavaSetFile(s.All(), p);
    EXPECT_EQ(p.Layout, 0);
    EXPECT_EQ(p.Font, 0);
    EXPECT_EQ(p.JavaButtonLayout, 1);
}

// ---- registry

class JavaRegistry : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test works under a key with its own name, emptied first, so values left by an
        // earlier run cannot pass for defaults.
        key = QStringLiteral("\\Software\\QlxWebTest\\")
            + QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name());
        reg.DeleteKey(key);
        src.PuzSize = 700;
        src.Columns = src.Rows = 15;
        src.ClueFontSize = 11;
        src.DefaultTemplate = QStringLiteral("Default");
    }
    TRegistry reg;
    QString key;
    TJavaDefaultsSource src;
};

TEST_F(JavaRegistry, FreshUserGetsAllDefaults)
{
    TJavaAppProps p;
    TJavaExportChoices c;
    LoadJavaSettings(reg, key, p, c, src, false);
    EXPECT_FALSE(p.UseScrollers);
    EXPECT_EQ(p.ScrollWidth, 600);
    EXPECT_EQ(p.ScrollHeight, 500);
    EXPECT_EQ(p.Buttons, 0);
    EXPECT_EQ(p.Opts2, 9);
    EXPECT_EQ(p.ClueOpts, 1);
    EXPECT_TRUE(p.IntClues);
    EXPECT_TRUE(p.NumVisible);
    EXPECT_TRUE(p.JavaIncSol);
    EXPECT_EQ(p.CompletionMessage, QStringLiteral("¡Felicitaciones, ha completado el rompecabezas!"));
    EXPECT_EQ(p.ButCapts[0], QStringLiteral("Revelar"));
    EXPECT_EQ(p.ButCapts[1], QStringLiteral("Comprobación"));
    EXPECT_EQ(p.ButCapts[7], QStringLiteral("Lápiz"));
    EXPECT_EQ(p.SqSize, 25); // 700 × 92 div 2540
    EXPECT_EQ(p.ClueSize, 11);
    EXPECT_EQ(c.Template, QStringLiteral("Default"));
    EXPECT_EQ(p.HTMOpts.Bits, 2);
    EXPECT_TRUE(p.HTMOpts.IncludeFont);
    // Each missing value's own fallback, not black.
    EXPECT_EQ(p.ClueSolvedCol, 0x808080u);
    EXPECT_EQ(p.ClueFloatBackgroundCol, 0xFFFFCCu);
    EXPECT_EQ(p.PencilColor, 0xFF0000u);
    EXPECT_EQ(p.URLCol, 0xFF0000u);
    EXPECT_TRUE(p.GraphicalButtons);
}

TEST(JavaDefaults, SquareSize)
{
    struct Case {
        int puzSize, cols, rows, want;
    };
    // The first and last cases are the plain conversion: 1000 × 92 div 2540 is 36. A size of 200
    // would give 7, but 12 is expected as the smallest square. With 18 columns or 21 rows, 21 is
    // expected where the conversion alone gives 25.
    for (const Case& c : std::vector<Case>{
             {700, 15, 15, 25}, {700, 18, 15, 21}, {700, 15, 21, 21}, {200, 15, 15, 12}, {1000, 15, 15, 36}}) {
        TJavaDefaultsSource s;
        s.PuzSize = c.puzSize;
        s.Columns = c.cols;
        s.Rows = c.rows;
        EXPECT_EQ(DefaultJavaSquareSize(s), c.want) << c.puzSize << " " << c.cols << "x" << c.rows;
    }
}

TEST_F(JavaRegistry, SavedRecordReadsBack)
{
    TJavaAppProps p = KnownRecord();
    // The known record leaves these fields at their initial values, where a value that was never
    // saved would go unnoticed.
    p.FinishedURL = QStringLiteral("https://example.org/fin");
    p.FinishedGotoURL = true;
    p.CopyrightTem = QStringLiteral("© Yo");
    // With captions 0, 1 and 7 already set, all eight are now different and not empty, so a lost
    // or swapped caption shows in the comparison.
    for (int i = 2; i < 7; ++i)
        p.ButCapts[size_t(i)] = QStringLiteral("B%1").arg(i);
    TJavaExportChoices c;
    c.Template = QStringLiteral("Mi plantilla");
    c.AlsoExportXML = true;
    c.OnlyJS = true;
    SaveJavaSettings(reg, key, p, c, false);
    TJavaAppProps back;
    TJavaExportChoices cb;
    LoadJavaSettings(reg, key, back, cb, src, false);
    // Only what the registry carries comes back; the dialog derives these.
    p.Reserved = back.Reserved;
    p.LoadTimer = back.LoadTimer;
    p.NoPause = back.NoPause;
    p.JavaPDF = back.JavaPDF;
    p.TxtClues = back.TxtClues;
    p.ReservedI = back.ReservedI;
    EXPECT_EQ(back, p);
    EXPECT_EQ(cb.Template, c.Template);
    EXPECT_TRUE(cb.AlsoExportXML);
    EXPECT_TRUE(cb.OnlyJS);
}

TEST_F(JavaRegistry, MissingValuesFallBackByGroup)
{
    TJavaAppProps p = KnownRecord();
    // An empty eighth caption must come back as "Pencil", whereas a load that takes all the
    // defaults gives "Lápiz". The two results tell the fallbacks apart.
    p.ButCapts[7].clear();
    TJavaExportChoices c;
    SaveJavaSettings(reg, key, p, c, false);
    ASSERT_TRUE(reg.OpenKey(key + QStringLiteral("\\JavaExport"), false));

    // Seven captions: the eighth becomes "Pencil".
    TJavaAppProps a;
    LoadJavaSettings(reg, key, a, c, src, false);
    EXPECT_EQ(a.ButCapts[0], QStringLiteral("R"));
    EXPECT_EQ(a.ButCapts[7], QStringLiteral("Pencil"));

    // Group B: one value missing gives the group's defaults.
    ASSERT_TRUE(reg.OpenKey(key + QStringLiteral("\\JavaExport"), false));
    // Both values are present and differ from the defaults, so finding 0xFFFFFF and false after
    // the load proves that one absent member discards the whole group.
    reg.WriteInteger(QStringLiteral("Back color"), 0x123);
    reg.WriteInteger(QStringLiteral("End goto URL"), 1);
    reg.DeleteValue(QStringLiteral("Wide buttons"));
    // Group A: the values present are kept, the solution is included.
    reg.WriteInteger(QStringLiteral("Correct complete"), 1);
    reg.DeleteValue(QStringLiteral("No Sol Include"));
    TJavaAppProps b;
    // Set to false beforehand, so only the load itself can make it true.
    b.JavaIncSol = false;
    LoadJavaSettings(reg, key, b, c, src, false);
    EXPECT_EQ(b.AppBackCol, 0xFFFFFFu);
    EXPECT_FALSE(b.FinishedGotoURL);
    EXPECT_TRUE(b.JavaCompleteIfCorrect);
    EXPECT_TRUE(b.JavaIncSol);

    // An older key without "Bar punctuation": all defaults, while what was
    // read before and is not among them stays.
    ASSERT_TRUE(reg.OpenKey(key + QStringLiteral("\\JavaExport"), false));
    // This deletion has to come last: without this value the load falls back to all defaults,
    // which would hide the group rules checked above.
    reg.DeleteValue(QStringLiteral("Bar punctuation"));
    reg.WriteInteger(QStringLiteral("Scroll Color"), 0x42);
    // Present in the key but must be ignored, so 0 is expected below. The scroll colour, written
    // just before it, must survive.
    reg.WriteInteger(QStringLiteral("Buttons"), 3);
    TJavaAppProps d;
    LoadJavaSettings(reg, key, d, c, src, false);
    EXPECT_EQ(d.Buttons, 0);
    EXPECT_EQ(d.Opts2, 9);
    EXPECT_EQ(d.ScrollWidth, 600);
    EXPECT_EQ(d.ScrollCol, 0x42u); // read before, not a default
    EXPECT_EQ(d.CompletionMessage, kJavaCompletionMessage);
    EXPECT_EQ(d.ButCapts[7], QStringLiteral("Lápiz"));
}

// ---- names

TEST(JavaSetFile, SetFileOnlyForListedTemplatesInOneFolder)
{
    const QString dir = TempDir();
    // Folder and file are created in a different letter case from the one asked for. The results
    // must carry the names as they are on disk, which matters where file names are case-sensitive.
    ASSERT_TRUE(QDir().mkpath(dir + QStringLiteral("/JAVA")));
    QFile f(dir + QStringLiteral("/JAVA/Mine.SET"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QStringList listed{QStringLiteral("Mine"), QStringLiteral("Other")};
    EXPECT_EQ(TemplateSubFolder(dir, QStringLiteral("Java")), dir + QStringLiteral("/JAVA"));
    EXPECT_EQ(JavaSetFileName(dir, QStringLiteral("Mine"), listed), dir + QStringLiteral("/JAVA/Mine.SET"));
    // Listed but with no file yet: the name is still given, with the extension in lower case.
    EXPECT_EQ(JavaSetFileName(dir, QStringLiteral("Other"), listed), dir + QStringLiteral("/JAVA/Other.set"));
    // Only an exact entry of the list gives a name, so a path leading out of the folder yields an
    // empty string just as an unlisted name does.
    EXPECT_TRUE(JavaSetFileName(dir, QStringLiteral("../Mine"), listed).isEmpty());
    EXPECT_TRUE(JavaSetFileName(dir, QStringLiteral("Unlisted"), listed).isEmpty());
}

} // namespace
// The fuzzer's seeds and the inputs it found faults with (a string length
// running past the end of the file): each reads or is refused with the
// program's own message, and what reads writes back to a record that reads
// the same.
TEST(JavaSetFile, FuzzCorpusReadsOrIsRefusedAndRewritesStably)
{
    const QDir dir(DataFile(QStringLiteral("../fuzz/corpus/JavaSet")));
    const QStringList files = dir.entryList(QDir::Files);
    // A folder that cannot be found lists no files, and the loop would then pass without testing
    // anything.
    ASSERT_GE(files.size(), 2);
    for (const QString& name : files) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        TJavaAppProps p;
        try {
            // Only the program's own message counts as a refusal; any other exception escapes and
            // fails the test.
            ReadJavaSetFile(f.readAll(), p);
        } catch (const SimpleMessageException&) {
            continue;
        }
        // The rewritten bytes may differ from the input, since short files are completed and
        // out-of-range values replaced. So the first rewrite is compared with the second, not with
        // the seed. Reading it back is outside the try: bytes the program wrote itself must never
        // be refused.
        const QByteArray once = JavaSetFileBytes(p);
        TJavaAppProps again;
        ReadJavaSetFile(once, again);
        EXPECT_EQ(JavaSetFileBytes(again), once) << name.toStdString();
    }
}

} // namespace qlx::test
