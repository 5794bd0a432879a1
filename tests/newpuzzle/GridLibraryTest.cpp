// Grid-pattern libraries: the file's bytes, older files, damaged files, the
// pattern-name order, adding, deleting and applying patterns.

#include "FailingDisk.h"
#include "TestSupport.h"

#include "base/Exceptions.h"
#include "grid/Grid.h"
#include "newpuzzle/GridLibrary.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

// A file that cannot be opened gives an empty array, the same as an empty file, so a comparison
// with expected bytes fails instead of stopping the test.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// WriteOnly truncates, so a shorter file leaves no tail of the one written before it under the
// same name. A failed ASSERT_TRUE returns from this helper only; the calling test goes on.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray Hex(const char* hex)
{
    return QByteArray::fromHex(hex);
}

// Appends the low byte first whatever the host's byte order, so 4 becomes 04 00.
void PutU16(QByteArray& b, uint16_t v)
{
    char c[2];
    qToLittleEndian(v, c);
    b.append(c, 2);
}

void PutU32(QByteArray& b, uint32_t v)
{
    char c[4];
    qToLittleEndian(v, c);
    b.append(c, 4);
}

// A 3 x 3 grid: a block in the middle with a top bar, a clue square at the
// top left whose arrow points right, raise fractions 0.25 and 0.75.
std::unique_ptr<TGrid> ClueGrid()
{
    auto g = std::make_unique<TGrid>(3, 3);
    g->PutChar(QStringLiteral(" "), g->GetSq(2, 2));
    g->ChangeTopBar(false, g->GetSq(2, 2), nullptr);
    g->InsertClueSq(g->GetSq(1, 1));
    // static_cast checks nothing, so it relies on InsertClueSq having already made (1, 1) a clue
    // square.
    auto* c = static_cast<TClueSquare*>(g->GetSq(1, 1));
    c->SetDirecs({TDirecClue::RClue});
    c->SetRightRaiseFraction(0.25f);
    c->SetLeftRaiseFraction(0.75f);
    return g;
}

// Writes the grid row by row as one string so that two grids compare with a single EXPECT_EQ. Each
// square gives a kind character and then a mark for each bar, so a block with a top bar gives
// "#^".
QString CellKinds(const TGrid& g)
{
    QString s;
    for (int y = 1; y <= g.ymax(); ++y)
        for (int x = 1; x <= g.xmax(); ++x) {
            const TSquare* sq = g.GetSq(x, y);
            // The clue test comes first, so a clue square shows as C whatever IsBlock or BlockType
            // say about it.
            s += sq->IsClueSquare() ? u'C' : sq->IsBlock() ? u'#' : sq->BlockType() == TBlock::Void ? u'v' : u'.';
            if (sq->TopBar())
                s += u'^';
            if (sq->LeftBar())
                s += u'<';
        }
    return s;
}

class GridLibraryTest : public ::testing::Test {
protected:
    void SetUp() override { dir = TempDir(); }
    QString Path(const QString& name) const { return dir + QLatin1Char('/') + name; }
    QString dir;
};

} // namespace

TEST_F(GridLibraryTest, EmptyLibraryIsTenBytes)
{
    // Four signature bytes, a 32-bit count of 0 and a 16-bit template length of 0 make 4 + 4 + 2 =
    // 10 bytes.
    TGridLibrary lib(Path("empty.glb"));
    lib.SaveToFile();
    EXPECT_EQ(ReadAll(lib.F), Hex("758AC402000000000000"));
    TGridLibrary again(lib.F);
    again.LoadFromFile();
    EXPECT_EQ(again.Patterns.Count(), 0);
    // The flag says that the file had a template field, not that it held text. With the length at
    // 0, DefaultPattern falls back to the built-in template.
    EXPECT_TRUE(again.ReadDefaultNameTemplate);
    EXPECT_EQ(again.DefaultPattern(), DefaultNameTemplateText());
}

TEST_F(GridLibraryTest, ClueSquareMakesExtraDataAndRoundTripsByteForByte)
{
    TGridLibrary lib(Path("clue.glb"));
    TGrid plain(3, 3);
    ASSERT_TRUE(lib.Add(QStringLiteral("plain"), plain, true));
    EXPECT_FALSE(lib.HasExtra);
    auto g = ClueGrid();
    ASSERT_TRUE(lib.Add(QStringLiteral("clue"), *g, true));
    // The flag belongs to the whole library: one pattern with a clue square sets it, and the plain
    // pattern added before does not clear it.
    EXPECT_TRUE(lib.HasExtra);
    lib.DefaultNameTemplate = QStringLiteral("%W palabras");
    lib.SaveToFile();
    const QByteArray bytes = ReadAll(lib.F);

    // The signature starts with 76 where the empty library has 75, because this library holds
    // extra data. The count of 2 follows as a 32-bit number.
    QByteArray want = Hex("768AC40202000000");
    // Records in name order: "clue" before "plain".
    PutU16(want, 4);
    want += "clue";
    // Width and height take a byte each, then each square takes one. In a 3 x 3 grid the first
    // byte is the clue square at (1, 1) and the fifth is the barred block at (2, 2).
    want += Hex("0303")
        + Hex("230000"
              "008100"
              "000000");
    want += char(1);
    // The extra data is a 16-bit set of arrows with one bit per direction, then the right and left
    // fractions: 2 + 4 + 4 = 10 bytes, which is the length written in front of it.
    QByteArray rec;
    PutU16(rec, uint16_t(1u << unsigned(TDirecClue::RClue)));
    float fr[2] = {0.25f, 0.75f};
    for (float f : fr) {
        uint32_t bits;
        // Copying the bytes keeps the float's exact bit pattern, where a conversion would turn
        // 0.25 into 0. As bits, 0.25f is 3E800000, stored as 00 00 80 3E.
        memcpy(&bits, &f, 4);
        PutU32(rec, bits);
    }
    PutU32(want, uint32_t(rec.size()));
    want += rec;
    PutU16(want, 5);
    want += "plain";
    want += Hex("0303") + QByteArray(9, '\0') + char(1);
    // A pattern without extra data still gets a length field, here 0, in this format.
    PutU32(want, 0);
    // The template follows the last record: "%W" and a space are 3 characters and "palabras" is 8,
    // so the length is 11.
    PutU16(want, 11);
    want += "%W palabras";
    // Comparing as hex makes a mismatch readable in the test output.
    EXPECT_EQ(bytes.toHex(), want.toHex());

    TGridLibrary again(lib.F);
    again.LoadFromFile();
    ASSERT_EQ(again.Patterns.Names(), (QStringList{"clue", "plain"}));
    EXPECT_EQ(again.CustomPatternRead(), QStringLiteral("%W palabras"));
    // Saving what was just loaded has to give the same bytes, so a field that the reader dropped
    // or the writer reordered would show here.
    again.SaveToFile();
    EXPECT_EQ(ReadAll(lib.F), bytes);

    // Applied to a fresh grid, the pattern gives back kinds, bars and arrows.
    TGrid target(3, 3);
    // This letter lies where the pattern has an empty square; the last check of the test expects
    // UseItem to have cleared it.
    target.PutChar(QStringLiteral("A"), target.GetSq(3, 3));
    again.UseItem(target, 0, true);
    EXPECT_EQ(CellKinds(target), CellKinds(*g));
    const auto* c = static_cast<const TClueSquare*>(target.GetSq(1, 1));
    EXPECT_TRUE(c->Direcs().Has(TDirecClue::RClue));
    EXPECT_FLOAT_EQ(c->RightRaiseFraction(), 0.25f);
    EXPECT_FLOAT_EQ(c->LeftRaiseFraction(), 0.75f);
    EXPECT_TRUE(target.GetSq(3, 3)->IsBlank());
}

TEST_F(GridLibraryTest, OlderFormatLoadsCodedFractionsAndSavesAsNewFormatKeepingVersion0)
{
    // Format 4 with extra data: an 8-bit name in the ANSI code page
    // ("Año"), a 2 x 1 pattern with a clue square whose fractions are coded.
    QByteArray file = Hex("748AC40201000000");
    // In the ANSI code page the ñ is one byte, so the name is 3 bytes long; in UTF-8 it would be
    // 4.
    PutU16(file, 3);
    file += Hex("41F16F");
    // The squares are followed directly by the extra length; the newer record has one more byte
    // between them.
    file += Hex("0201") + Hex("2300");
    QByteArray rec;
    PutU16(rec, uint16_t(1u << unsigned(TDirecClue::RClue)));
    // Fractions are whole-number codes here, not float bits: -1 is stored as FF FF FF FF and has
    // to load as 0.25, while 1 has to load as 0.75.
    PutU32(rec, uint32_t(-1)); // right 0.25
    PutU32(rec, 1); // left 0.75
    PutU32(file, uint32_t(rec.size()));
    file += rec;
    WriteAll(Path("old.glb"), file);

    TGridLibrary lib(Path("old.glb"));
    lib.LoadFromFile();
    ASSERT_EQ(lib.Patterns.Count(), 1);
    EXPECT_EQ(lib.Patterns.Name(0), QStringLiteral("Año"));
    EXPECT_EQ(lib.GetPat(0)->ExtraVersion, 0);
    // The file ends with its last record and has no template field, so the flag stays false.
    EXPECT_FALSE(lib.ReadDefaultNameTemplate);
    // TGrid takes the height first, so this is 1 high and 2 wide, while the file stores the width
    // first as 02 01.
    TGrid g(1, 2);
    lib.UseItem(g, 0, true);
    const auto* c = static_cast<const TClueSquare*>(g.GetSq(1, 1));
    ASSERT_TRUE(c->IsClueSquare());
    EXPECT_FLOAT_EQ(c->RightRaiseFraction(), 0.25f);
    EXPECT_FLOAT_EQ(c->LeftRaiseFraction(), 0.75f);

    lib.SaveToFile();
    const QByteArray saved = ReadAll(lib.F);
    EXPECT_EQ(saved.left(4), Hex("768AC402"));
    TGridLibrary again(lib.F);
    again.LoadFromFile();
    ASSERT_EQ(again.Patterns.Count(), 1);
    EXPECT_EQ(again.Patterns.Name(0), QStringLiteral("Año"));
    // The extra bytes are saved with their codes unconverted, so the version has to stay 0 with
    // them. Read as float bits, the code 1 would be nowhere near 0.75.
    EXPECT_EQ(again.GetPat(0)->ExtraVersion, 0);
    EXPECT_EQ(again.GetPat(0)->Extra, rec);
}

TEST_F(GridLibraryTest, SizesAndSizeFilter)
{
    TGridLibrary lib(Path("sizes.glb"));
    TGrid a(15, 15), b(9, 9), c(15, 15);
    // Add refuses equal patterns here, so the same-sized grids must differ: c has a block where a
    // has none, and d and e have theirs on neighbouring squares.
    c.PutChar(QStringLiteral(" "), c.GetSq(1, 1));
    TGrid d(9, 9);
    d.PutChar(QStringLiteral(" "), d.GetSq(5, 5));
    TGrid e(9, 9);
    e.PutChar(QStringLiteral(" "), e.GetSq(4, 5));
    ASSERT_TRUE(lib.Add("a", a, true));
    ASSERT_TRUE(lib.Add("b", b, true));
    ASSERT_TRUE(lib.Add("c", c, true));
    ASSERT_TRUE(lib.Add("d", d, true));
    ASSERT_TRUE(lib.Add("e", e, true));
    lib.SaveToFile();

    // The stale entry shows that GetSizes replaces the list's contents and does not append to
    // them.
    std::vector<TGlbSize> sizes{{"stale", 1}};
    TGridLibrary reader(lib.F);
    reader.GetSizes(sizes);
    // One-digit sizes are padded with a space, and the smaller size comes first although the first
    // record, "a", is 15 x 15.
    EXPECT_EQ(sizes, (std::vector<TGlbSize>{{" 9x 9", 3}, {"15x15", 2}}));
    EXPECT_EQ(reader.Patterns.Count(), 0) << "sizes are read without building patterns";

    reader.LoadFromFile(QPoint(15, 15));
    EXPECT_EQ(reader.Patterns.Names(), (QStringList{"a", "c"}));
    // Loading again without a size replaces the two filtered patterns: the count is 5, not 7.
    reader.LoadFromFile();
    EXPECT_EQ(reader.Patterns.Count(), 5);

    // For a file that is not there the caller's list stays as it was, unlike the stale list above.
    std::vector<TGlbSize> untouched{{"kept", 7}};
    TGridLibrary(Path("missing.glb")).GetSizes(untouched);
    EXPECT_EQ(untouched, (std::vector<TGlbSize>{{"kept", 7}}));
}

TEST_F(GridLibraryTest, DuplicatesAreRefusedOrAskedOnce)
{
    TGridLibrary lib(Path("dups.glb"));
    TGrid g(5, 5);
    // The last argument picks what happens to an equal pattern: true refuses it silently, false
    // asks. Only the pattern is compared, so a new name does not help.
    ASSERT_TRUE(lib.Add("one", g, true));
    ASSERT_TRUE(lib.Add("zwei", g, false)); // the first question: default answer Yes
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(MsgBoxes().Asked()[0].caption, QStringLiteral("Biblioteca de grilla"));
    EXPECT_EQ(MsgBoxes().Asked()[0].text,
              QStringLiteral("El patrón de grilla ya está en la biblioteca. ¿Agregarlo también con este nombre?"));
    EXPECT_FALSE(lib.Add("three", g, true));
    EXPECT_EQ(MsgBoxes().Asked().size(), 1u) << "NoDups asks nothing";
    MsgBoxes().Queue(IDNO);
    EXPECT_FALSE(lib.Add("four", g, false));
    EXPECT_EQ(MsgBoxes().Asked().size(), 2u) << "asked once, at the first equal pattern";
    EXPECT_EQ(lib.Patterns.Names(), (QStringList{"one", "zwei"}));
}

TEST_F(GridLibraryTest, DeleteAndRenameActOnTheEntryWithThatNameAndPattern)
{
    TGridLibrary lib(Path("del.glb"));
    TGrid a(3, 3), b(3, 3);
    b.PutChar(QStringLiteral(" "), b.GetSq(2, 2));
    ASSERT_TRUE(lib.Add("Grid", a, true));
    // Two entries may share a name as long as their patterns differ, which is why Rename and
    // Delete take the pattern as well.
    ASSERT_TRUE(lib.Add("Grid", b, true));
    ASSERT_TRUE(lib.Add("Grid1", b, false));
    // This is a copy, because the calls below change the list while pb must go on holding the
    // pattern.
    TGridPattern pb = *lib.GetPat(1);
    lib.Rename("Grid", "Other", pb);
    // A renamed entry moves to its place in name order, here behind "Grid1".
    EXPECT_EQ(lib.Patterns.Names(), (QStringList{"Grid", "Grid1", "Other"}));
    lib.Delete("Grid", pb); // no entry "Grid" with b's pattern now
    EXPECT_EQ(lib.Patterns.Count(), 3);
    lib.Delete("Other", pb);
    EXPECT_EQ(lib.Patterns.Names(), (QStringList{"Grid", "Grid1"}));
}

TEST_F(GridLibraryTest, OtherLibrariesMergeAndSubtract)
{
    TGridLibrary mine(Path("mine.glb")), other(Path("other.glb"));
    TGrid a(3, 3), b(3, 3);
    b.PutChar(QStringLiteral(" "), b.GetSq(1, 1));
    ASSERT_TRUE(mine.Add("a", a, true));
    ASSERT_TRUE(other.Add("a2", a, true));
    ASSERT_TRUE(other.Add("b", b, true));
    TPatternList moved;
    // "a2" equals "a" under another name, so only "b" counts as new. It goes to moved, not into
    // mine.Patterns, and other is emptied of both its entries.
    mine.AddOtherLib(other, false, moved);
    EXPECT_EQ(moved.Names(), (QStringList{"b"}));
    EXPECT_EQ(other.Patterns.Count(), 0);

    TGridLibrary third(Path("third.glb"));
    ASSERT_TRUE(third.Add("x", a, true));
    // Removal goes by pattern, not by name: "x" takes "a" away, and the count of 0 also shows that
    // "b" was never put into mine.
    mine.RemoveOtherLib(third);
    EXPECT_EQ(mine.Patterns.Count(), 0);
}

TEST_F(GridLibraryTest, DamagedFilesLoadOrRaiseInvalidGridLibrary)
{
    TGridLibrary lib(Path("good.glb"));
    auto g = ClueGrid();
    ASSERT_TRUE(lib.Add("clue", *g, true));
    TGrid big(15, 15);
    ASSERT_TRUE(lib.Add("big", big, true));
    lib.DefaultNameTemplate = "t";
    lib.SaveToFile();
    const QByteArray good = ReadAll(lib.F);

    // Damage may still load, for instance a changed letter in a name, so both outcomes pass. An
    // error has to be EInOutError with the library's text and leave no patterns behind; any other
    // exception type escapes and fails the test.
    auto tryLoad = [&](const QByteArray& bytes) {
        WriteAll(Path("bad.glb"), bytes);
        TGridLibrary bad(Path("bad.glb"));
        try {
            bad.LoadFromFile();
            std::vector<TGlbSize> sizes;
            bad.GetSizes(sizes);
            bad.DefaultPattern();
        } catch (const EInOutError& e) {
            EXPECT_EQ(e.Message(), InvalidGridLibraryText());
            EXPECT_EQ(bad.Patterns.Count(), 0);
        }
    };
    // Cuts the file at every length, from no bytes at all to just the last one missing.
    for (qsizetype n = 0; n < good.size(); ++n)
        tryLoad(good.left(n));
    // The fixed seed gives the same 400 damaged files on each run, so a failure can be repeated.
    QRandomGenerator rng(20261213);
    for (int i = 0; i < 400; ++i) {
        QByteArray b = good;
        // bounded(3) gives 0 to 2, so one to three bytes are overwritten.
        const int flips = 1 + int(rng.bounded(3));
        for (int k = 0; k < flips; ++k)
            b[qsizetype(rng.bounded(quint32(b.size())))] = char(rng.bounded(256));
        tryLoad(b);
    }
    // Counts and sizes beyond the bytes are refused before anything is made.
    tryLoad(Hex("758AC402FFFFFF7F"));
    // One record with an empty name and a size of 255 x 255 calls for 65025 square bytes, and none
    // follow.
    tryLoad(Hex("758AC40201000000") + Hex("0000") + Hex("FFFF"));

    WriteAll(Path("magic.glb"), Hex("00000000") + QByteArray(6, '\0'));
    TGridLibrary magic(Path("magic.glb"));
    // tryLoad would accept a clean load, but a wrong signature must throw, even though the other
    // six bytes fit an empty library.
    EXPECT_THROW(magic.LoadFromFile(), EInOutError);
}

TEST_F(GridLibraryTest, FailedSaveLeavesTheFileAsItWas)
{
    TGridLibrary lib(Path("keep.glb"));
    TGrid g(3, 3);
    ASSERT_TRUE(lib.Add("a", g, true));
    lib.SaveToFile();
    const QByteArray before = ReadAll(lib.F);

    // A template too long for its 16-bit length is refused before writing.
    lib.DefaultNameTemplate = QString(MaxGlbNameBytes / 2 + 1, QChar(0xF1));
    // The limit counts bytes, not characters: ñ takes two in UTF-8, so with a limit of 10, 6
    // characters would already make 12 bytes.
    EXPECT_THROW(lib.SaveToFile(), SimpleMessageException);
    EXPECT_EQ(ReadAll(lib.F), before);
    // The same grid is already in the library as "a", so a duplicate check made first would return
    // false; the throw shows that the length is checked before it.
    EXPECT_THROW(lib.Add(QString(MaxGlbNameBytes + 1, u'a'), g, true), SimpleMessageException);

    // A folder that does not exist: the failure is reported.
    TGridLibrary nowhere(Path("no/such/folder/x.glb"));
    EXPECT_THROW(nowhere.SaveToFile(), EInOutError);
    EXPECT_FALSE(QFile::exists(nowhere.F));
}

TEST(PatternNameOrder, Table)
{
    // Runs of digits compare by value, so "x9" comes before "x10" and "007" equals "7". The rows
    // with some 40 digits go far beyond 64 bits and must still compare exactly.
    struct Case {
        const char* a;
        const char* b;
        int sign;
    } cases[] = {
        {"x9", "x10", -1},
        {"Grid", "Grid5", -1},
        {"Grid5", "Grid7", -1},
        {"Grid", "Grid", 0},
        {"a", "B", 1}, // ordinal, case-sensitive
        {"abc", "abd", -1},
        {"ab", "abc", -1},
        {"ab1", "abc", -1},
        {"1a", "a", -1},
        {"007", "7", 0},
        {"a0", "a00", 0},
        {"10x10", "9x9", 1},
        {"n1234567890123456789012345678901234567890", "n1234567890123456789012345678901234567891", -1},
        {"n99999999999999999999999999999999999999999", "n100000000000000000000000000000000000000000", -1},
        {"", "a", -1},
        {"", "", 0},
    };
    for (const Case& c : cases) {
        const QString a = QString::fromUtf8(c.a), b = QString::fromUtf8(c.b);
        // Only the sign of the result counts, so it is reduced to -1, 0 or 1, and each pair is
        // also tried the other way round to see it flip.
        auto sign = [](int v) {
            return v < 0 ? -1 : v > 0 ? 1 : 0;
        };
        EXPECT_EQ(sign(ComparePatternNames(a, b)), c.sign) << c.a << " vs " << c.b;
        EXPECT_EQ(sign(ComparePatternNames(b, a)), -c.sign) << c.b << " vs " << c.a;
    }
}

TEST(PatternNameOrder, RandomNamesSortAndAreFound)
{
    QRandomGenerator rng(33);
    const QString alphabet = QStringLiteral("ab 0123456789x-");
    for (int round = 0; round < 20; ++round) {
        TPatternList list;
        QStringList names;
        for (int i = 0; i < 200; ++i) {
            QString n;
            // Lengths run from 0 to 11 over an alphabet rich in digits, so empty names and names
            // that tie through leading zeros can turn up.
            const int len = int(rng.bounded(12));
            for (int k = 0; k < len; ++k)
                n += alphabet[qsizetype(rng.bounded(quint32(alphabet.size())))];
            names << n;
            list.Add(n, std::make_unique<TGridPattern>());
        }
        for (int i = 0; i + 1 < list.Count(); ++i)
            ASSERT_LE(ComparePatternNames(list.Name(i), list.Name(i + 1)), 0);
        // A strict weak order: comparisons agree three ways.
        for (int i = 0; i < 200; ++i) {
            const QString& a = names[i];
            // Fixed steps pick a varied triple for each i, such as 1, 10 and 18 for i = 1, in
            // place of all 8 million combinations.
            const QString& b = names[(i * 7 + 3) % 200];
            const QString& c = names[(i * 13 + 5) % 200];
            if (ComparePatternNames(a, b) < 0 && ComparePatternNames(b, c) < 0) {
                ASSERT_LT(ComparePatternNames(a, c), 0);
            }
            // Ties must carry over too: if "7" equals "07" and "07" equals "007", then "7" equals
            // "007".
            if (ComparePatternNames(a, b) == 0 && ComparePatternNames(b, c) == 0) {
                ASSERT_EQ(ComparePatternNames(a, c), 0);
            }
        }
        for (const QString& n : names) {
            // IndexOf has to give the first of several tying entries. Its spelling may differ from
            // n, so the checks below use the comparison and not string equality.
            const int i = list.IndexOf(n);
            ASSERT_GE(i, 0) << n.toStdString();
            ASSERT_EQ(ComparePatternNames(list.Name(i), n), 0);
            ASSERT_TRUE(i == 0 || ComparePatternNames(list.Name(i - 1), n) < 0);
        }
    }
}

// A library saved on a full disk stays as it was, and the error says why.
TEST_F(GridLibraryTest, AFullDiskKeepsTheLibrary)
{
    TGridLibrary lib(Path("full.glb"));
    TGrid plain(13, 13);
    ASSERT_TRUE(lib.Add(QStringLiteral("first"), plain, false));
    lib.SaveToFile();
    // The saved size sets the points tried below: nothing, half the file, and one byte short of
    // it.
    const long long size = QFileInfo(lib.F).size();
    ExpectFullDiskKeeps(lib.F,
                        [&] {
                            // The pattern is already there as "first"; with false, Add asks and
                            // the default answer Yes lets it in.
                            lib.Add(QStringLiteral("second"), plain, false);
                            try {
                                lib.SaveToFile();
                            } catch (const std::exception& e) {
                                // The lambda hands back the error as text, and an empty string
                                // means that the save went through.
                                return ExceptionText(e);
                            }
                            return QString();
                        },
                        {0, size / 2, size - 1});
}
