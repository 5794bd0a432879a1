// The program's own puzzle file: golden bytes, round trips, the older
// layouts, the header checks and the notices, and damaged files.

#include "FileFixtures.h"
#include "TestSupport.h"

#include "base/Exceptions.h"
#include "gridio/FileHeader.h"
#include "gridio/GridFileTags.h"
#include "gridio/GridPictures.h"
#include "tests/grid/EditFakes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace qlx;
using namespace qlx::test;

namespace {

QByteArray Hex(const char* h)
{
    return QByteArray::fromHex(h);
}

// The tail of a 1 × 1 file: the square record and the picture count.
QByteArray OneSquareTail(const QString& letter)
{
    TGrid g(1, 1);
    g.PutChar(letter, g.GetSq(1, 1));
    const QByteArray file = SaveBytes(g);
    // Counted back from the end of the file: 16 bytes for a square without tags, and 10 more for a
    // two-letter rebus, whose tag adds a 4-byte ID, a 4-byte length and 2 letter bytes. A longer
    // text would need another count.
    return file.mid(DatabaseFieldOffset(file)).right(letter.size() > 1 ? 26 : 16);
}

std::unique_ptr<TGrid> ExpectLoads(const QByteArray& file, IGridFileHost* fileHost = nullptr)
{
    // A load that throws is recorded as a failure and leaves null to return, so the test goes on
    // and the result needs a check before it is dereferenced.
    std::unique_ptr<TGrid> g;
    EXPECT_NO_THROW(g = LoadBytes(file, nullptr, fileHost));
    return g;
}

} // namespace

TEST(NativeFileGolden, HeaderAndSizeAtFixedOffsets)
{
    // The constructor takes rows before columns, while GetSq takes x before y. The unequal sides
    // show the file's order: 13 columns (0D) come first, then 7 rows.
    TGrid g(7, 13);
    const QByteArray file = SaveBytes(g);
    // Four magic bytes, then the file's version and the lowest version able to read it, both a
    // little-endian 32-bit 10. The header test changes these same fields at offsets 4 and 8.
    EXPECT_EQ(file.left(12), Hex("A544EF010A0000000A000000"));
    EXPECT_EQ(file.mid(12, 8), Hex("0D00000007000000"));
}

TEST(NativeFileGolden, LettersOfSquares)
{
    // Empty: letter 07 00, no square tags (4 zero bytes), no pictures.
    EXPECT_EQ(OneSquareTail(QString()).mid(2),
              Hex("0700"
                  "00"
                  "0000"
                  "00"
                  "00000000"
                  "00000000"));
    // "TH": the rebus mark 21 00 and square tag 1 with its UTF-8 bytes.
    EXPECT_EQ(OneSquareTail(QStringLiteral("TH")).mid(2),
              Hex("2100"
                  "00"
                  "0000"
                  "00"
                  "01000000"
                  "01000000"
                  "02000000"
                  "5448"
                  "00000000"));
}

TEST(NativeFileGolden, ThemeLevelDatabaseFieldAndLists)
{
    TGrid g(3, 3);
    g.Fill().FillSettings.ThemeFillLevel = 0;
    QByteArray file = SaveBytes(g);
    // The byte is a code and not the level itself: level 0 is written as 01 and level 3 as 02.
    EXPECT_EQ(uint8_t(file[81]), 0x01);
    // With no clue database the name is a bare zero length. The database test replaces exactly
    // these 4 bytes with a longer stored name.
    EXPECT_EQ(file.mid(DatabaseFieldOffset(file), 4), Hex("00000000"));
    g.Fill().FillSettings.ThemeFillLevel = 3;
    file = SaveBytes(g);
    EXPECT_EQ(uint8_t(file[81]), 0x02);
}

TEST(NativeFileGolden, CustomNumbersAndClueFlags)
{
    TGrid g(5, 5);
    // The block at (2, 2) makes (3, 2) the start of an across word, which gives the custom number
    // a clue to sit on.
    g.PutChar(QStringLiteral(" "), g.GetSq(2, 2));
    g.GetNewNumbers();
    ASSERT_TRUE(g.GetSq(3, 2)->HasClueStartDirec(true));
    g.GetSq(3, 2)->GetMakeClue(true)->CustomNumber = QStringLiteral("7a");
    // An entry is x, y, a direction byte (1 for across), a text length and the text. Here that is
    // (3, 2), across, 2 bytes, and 37 61 for "7a".
    EXPECT_EQ(g.GetCustomNumbersData(),
              Hex("03000000"
                  "02000000"
                  "01"
                  "02000000"
                  "3761"));

    TClue* theme = g.GetSq(1, 1)->GetMakeClue(true);
    theme->IsTheme = true;
    TClue* tagged = g.GetSq(1, 1)->GetMakeClue(false);
    tagged->Tags = QStringList{QStringLiteral("a"), QStringLiteral("b")};
    // After x, y and direction come 16 flag bits: 1 for a theme clue, 2 for tags. A length and the
    // tags joined by commas follow when bit 2 is set, so the across entry ends after its flags.
    // The clue at (3, 2) has neither and is left out.
    EXPECT_EQ(g.GetClueFlagsData(),
              Hex("01000000"
                  "01000000"
                  "01"
                  "0100"
                  "01000000"
                  "01000000"
                  "00"
                  "0200"
                  "03000000"
                  "612C62"));
    tagged->IsTheme = true;
    EXPECT_EQ(g.GetClueFlagsData().mid(13 + 9, 2), Hex("0300"));
}

TEST(NativeFileGolden, StyleCheckCustomAndDefaultsLeftOut)
{
    TGrid g(3, 3);
    auto items = SectionOf(SaveBytes(g));
    EXPECT_FALSE(Entry(items, 5)); // 5 clue lines
    EXPECT_FALSE(Entry(items, 45)); // divider width 2
    EXPECT_FALSE(Entry(items, 38));
    // IDs in these ranges act as notices on reading: 1500 makes an open fail and 2500 shows a
    // message in the notices test. The program's own files must not contain them.
    for (const auto& it : items)
        EXPECT_FALSE((it.ID >= 1008 && it.ID <= 1999) || (it.ID >= 2002 && it.ID <= 2999)) << it.ID;

    g.Fill().StyleCheck = TStyleCheck::Check_Custom;
    g.Fill().StyleCheckSet = TStyleCheckSet{TStyleCheckItem::CkUnchecked, TStyleCheckItem::CkIsolated};
    const QByteArray file = SaveBytes(g);
    items = SectionOf(file);
    // A custom check is written as 0 in entry 2, and the chosen items travel in entry 38 as a bit
    // mask: 09 is 1 + 8 for the two items set here.
    EXPECT_EQ(*Entry(items, 2), Hex("00"));
    EXPECT_EQ(*Entry(items, 38), Hex("09000000"));
    auto back = ExpectLoads(file);
    EXPECT_EQ(back->Fill().StyleCheck, TStyleCheck::Check_Custom);
    EXPECT_EQ(back->Fill().StyleCheckSet, g.Fill().StyleCheckSet);
}

TEST(NativeFileRoundTrip, RichGridKeepsEverythingAndRewritesIdentically)
{
    // The hosts are declared before the grids that are given them, so they outlive those grids
    // when the test ends.
    FakeGridHost host;
    FakeFileHost files;
    auto g = MakeRichGrid(&host);
    const QByteArray first = SaveBytes(*g);
    auto back = ExpectLoads(first, &files);
    ASSERT_TRUE(back);
    const QByteArray second = SaveBytes(*back);
    EXPECT_EQ(first, second);
    // The comparison above says that the files differ; this loop says where. It stops at the
    // shorter length, so a file that merely has extra bytes at its end is reported by the
    // comparison alone.
    for (qsizetype i = 0; i < std::min(first.size(), second.size()); ++i)
        if (first[i] != second[i]) {
            ADD_FAILURE() << "first difference at " << i << " of " << first.size() << " / " << second.size();
            break;
        }

    EXPECT_EQ(back->Texts().TitleText, g->Texts().TitleText);
    EXPECT_EQ(back->Texts().MetaData, g->Texts().MetaData);
    EXPECT_EQ(back->Look().Font.Name(), QStringLiteral("Fuente Ñ Ü"));
    EXPECT_EQ(back->Look().NumFontColor, 0x445566u);
    EXPECT_EQ(back->EditRules().Sym, TSymmetry::MaxSym);
    EXPECT_EQ(back->Look().ArrowStyle, g->Look().ArrowStyle);
    EXPECT_EQ(back->Look().ClueSqDividerWidth, 3);
    EXPECT_EQ(back->Look().DefClueSqLines, 4);
    EXPECT_EQ(back->Fill().MinWdLen, 1);
    EXPECT_EQ(back->GetSq(2, 1)->LetterText(), QStringLiteral("TH"));
    // A character beyond U+FFFF takes two QString units, so this fails if any step of the round
    // trip keeps a single QChar per square.
    EXPECT_EQ(back->GetSq(1, 2)->LetterText(), QString::fromUcs4(U"\U0001D538"));
    EXPECT_EQ(back->GetSq(1, 3)->LetterText(), QStringLiteral("É"));
    EXPECT_TRUE(back->GetSq(3, 1)->IsBlock());
    EXPECT_TRUE(back->GetSq(5, 2)->LeftBar());
    EXPECT_EQ(back->GetSq(4, 4)->BackgroundShape(), TBackgroundShape::shpCircle);
    EXPECT_EQ(back->GetSq(4, 4)->CircleCol(), 0x00FF00u);
    EXPECT_EQ(back->GetSq(4, 4)->BackColor(), clNone);
    EXPECT_TRUE(back->GetSq(5, 5)->Locked());
    EXPECT_EQ(back->GetSq(5, 5)->BackColor(), 0x0000FFu);
    EXPECT_EQ(back->GetSq(5, 5)->TopRightNumber(), QStringLiteral("7"));

    ASSERT_TRUE(back->GetSq(9, 8)->IsClueSquare());
    const auto* cs = static_cast<const TClueSquare*>(back->GetSq(9, 8));
    EXPECT_EQ(cs->ClueLines().size(), 3);
    EXPECT_TRUE(cs->Direcs().Has(TDirecClue::DiagArrows));
    EXPECT_EQ(cs->DiagDirecs(), TDiagSet{TDiagClue::DiagUpLeft});
    EXPECT_FLOAT_EQ(cs->RightRaiseFraction(), 0.3f);
    EXPECT_EQ(cs->MaxLines(), 3);
    EXPECT_TRUE(cs->HalfLines());

    const TClue* a = back->GetSq(1, 1)->Clue(false);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->TextClue, QStringLiteral("Primera pista"));
    EXPECT_EQ(a->CustomNumber, QStringLiteral("1a"));
    EXPECT_TRUE(a->IsTheme);
    EXPECT_EQ(a->Tags, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    ASSERT_TRUE(back->GetSq(4, 1)->Clue(true));
    EXPECT_EQ(back->GetSq(4, 1)->Clue(true)->RTFClue, QByteArray("{\\rtf1 \\b negrita}"));

    ASSERT_EQ(back->KeyWords.size(), 2u);
    EXPECT_EQ(back->KeyWords[1]->Npoints, 3);
    EXPECT_EQ(back->KeyWords[1]->Points[2], QPoint(3, 3));
    // Saving re-checks keywords against the grid: a typed word still spelled
    // by the grid is kept.
    EXPECT_EQ(back->KeyWords[0]->KWord, QStringLiteral("AÉ"));
    // The typed word and the text read from the squares are kept as two separate strings, and they
    // may differ as they do here.
    EXPECT_EQ(back->KeyWords[0]->GridString,
              QStringLiteral("A") + QString::fromUcs4(U"\U0001D538") + QStringLiteral("É"));

    // The square's WebP stays WebP inside its exact container.
    ASSERT_TRUE(back->GetSq(7, 7)->BackgroundImage());
    EXPECT_EQ(back->GetSq(7, 7)->BackgroundImage()->FilePicture(), g->GetSq(7, 7)->BackgroundImage()->FilePicture());
    // Pasted pictures: a WebP before others becomes PNG with the same pixels;
    // the icon, last of the file, keeps its own format.
    ASSERT_EQ(back->PasteImages.size(), g->PasteImages.size());
    EXPECT_EQ(back->PasteImages[0]->FilePicture().Kind, TPictureKind::PNG);
    // Both sides are converted to RGB32 so that the pixels are compared, whatever format each
    // decoder hands back.
    EXPECT_EQ(DecodePicture(back->PasteImages[0]->FilePicture()).convertToFormat(QImage::Format_RGB32),
              DecodePicture(g->PasteImages[0]->FilePicture()).convertToFormat(QImage::Format_RGB32));
    for (size_t i = 1; i < g->PasteImages.size(); ++i)
        EXPECT_EQ(back->PasteImages[i]->FilePicture(), g->PasteImages[i]->FilePicture()) << i;
    EXPECT_EQ(back->PasteImages[5]->URL, QStringLiteral("https://example.org/ñ"));
    EXPECT_EQ(back->PasteImages[5]->DiagArrow, TDiagClue::DiagLeftUp);
    EXPECT_TRUE(back->PasteImages[0]->Stretch);
}

TEST(NativeFileArrows, StaleArrowsAreLeftOutOfTheFileAndKeptInTheGrid)
{
    // The clue square's RClue target became a block; its diagonal points
    // into the middle of an across word.
    TGrid g(3, 4);
    auto* cs = g.MakeClueSquare(g.GetSq(1, 1));
    g.UpdateAttribs(QPoint(1, 1));
    // This block is the edit that the single Undo below takes back. The arrows are set on the clue
    // square afterwards and outlast that step, which lets one grid show both states.
    g.PutChar(QStringLiteral(" "), g.GetSq(2, 1));
    cs->SetDirecs(DirSet{TDirecClue::RClue, TDirecClue::DClue, TDirecClue::DiagArrows});
    cs->SetDiagDirecs(TDiagSet{TDiagClue::DiagDownRight});
    auto back = ExpectLoads(SaveBytes(g));
    ASSERT_TRUE(back);
    const auto* read = static_cast<const TClueSquare*>(back->GetSq(1, 1));
    // With its one diagonal dropped, DiagArrows itself goes too, and DClue is all that is left to
    // write.
    EXPECT_EQ(read->Direcs(), DirSet{TDirecClue::DClue});
    EXPECT_EQ(cs->Direcs(), (DirSet{TDirecClue::RClue, TDirecClue::DClue, TDirecClue::DiagArrows}));
    EXPECT_EQ(cs->DiagDirecs(), TDiagSet{TDiagClue::DiagDownRight});

    // Once the edit is undone the arrows lead to words again and are written.
    g.Undo();
    back = ExpectLoads(SaveBytes(g));
    // The diagonal stays out even now: (2, 2) still lies inside the across word of row 2, which
    // starts at (1, 2).
    EXPECT_EQ(static_cast<const TClueSquare*>(back->GetSq(1, 1))->Direcs(),
              (DirSet{TDirecClue::RClue, TDirecClue::DClue}));
}

TEST(NativeFilePictures, LengthlessKindsBeforeOthersReadByTheirOwnLength)
{
    // Written by hand: a WebP and an icon, each followed by another picture.
    const QByteArray webp = EncodeImage(TestImage(5, 5, qRgb(0, 0, 200)), "webp");
    const QByteArray ico = EncodeImage(TestImage(16, 16, qRgb(1, 2, 3)), "ico");
    const QByteArray png = EncodeImage(TestImage(2, 2, qRgb(9, 9, 9)), "png");
    // The test makes sense only if both pictures state their own length, so it stops here when an
    // encoder produced something that cannot be measured.
    ASSERT_GT(RiffFileLength(webp), 0);
    ASSERT_EQ(IcoFileLength(ico), ico.size());
    Bytes b;
    // The records are a kind number (6, 0, 3) and bare bytes, with no length between them. If a
    // read stopped a byte early or late, the next kind number would be read from the wrong place.
    b.I32(6).Raw(webp).I32(0).Raw(ico).I32(3).Raw(png);
    QBuffer buf(&b.b);
    buf.open(QIODevice::ReadOnly);
    TGridImage one, two, three;
    ReadImage(buf, one);
    ReadImage(buf, two);
    ReadImage(buf, three);
    EXPECT_EQ(one.FilePicture().Data, webp);
    EXPECT_EQ(two.FilePicture().Data, ico);
    EXPECT_EQ(three.FilePicture().Data, png);
    EXPECT_TRUE(buf.atEnd());
}

TEST(NativeFilePictures, UnknownKindAndLyingLengthsFail)
{
    // Kind 7 is unknown, kind 1 claims 2,147,483,647 bytes (FFFFFF7F) where one follows, and kind
    // 3 brings three bytes that do not begin a PNG.
    for (const QByteArray& bytes : {Hex("07000000"), Hex("01000000FFFFFF7F00"), Hex("03000000894E47")}) {
        QByteArray copy = bytes;
        QBuffer buf(&copy);
        buf.open(QIODevice::ReadOnly);
        TGridImage img;
        EXPECT_ANY_THROW(ReadImage(buf, img)) << bytes.toHex().constData();
    }
}

TEST(NativeFilePictures, ReadingDecodesNoPictureNotEvenOneClaimingMillionsOfRows)
{
    FakeGridHost host;
    auto rich = MakeRichGrid(&host);
    QByteArray file = SaveBytes(*rich);
    // The 3 × 3 bitmap of the rich grid claims 7,471,107 rows instead (the
    // third byte of its height damaged, as in a seeded damage round).
    const QByteArray bmp = EncodeImage(TestImage(3, 3, qRgb(9, 9, 9)), "bmp");
    const qsizetype at = file.indexOf(bmp);
    ASSERT_GE(at, 0);
    // A BMP keeps its height at offset 22: 14 bytes of file header, then 4 for the size of the
    // info header and 4 for the width.
    ASSERT_EQ(GetInt32LE(file.constData() + at + 22), 3);
    // The third byte of a little-endian number counts 65,536s: 0x72 × 65,536 + 3 = 7,471,107. The
    // file keeps its length, so whatever follows the picture is still found.
    file[at + 24] = char(0x72);
    ASSERT_EQ(GetInt32LE(file.constData() + at + 22), 7471107);

    const auto g = LoadBytes(file, &host);
    // Opening the file sets the screen cell size but leaves every picture
    // to be decoded and rescaled where it is drawn; the damaged one is kept
    // as it came.
    ASSERT_EQ(g->PasteImages.size(), 7u);
    for (const auto& p : g->PasteImages)
        EXPECT_TRUE(p->ImgRect.isNull()) << int(p->FilePicture().Kind);
    // The expected bytes are taken from the altered file and not from bmp, so the false height has
    // to come through unchanged.
    EXPECT_EQ(g->PasteImages[2]->FilePicture().Data, file.mid(at, bmp.size()));
}

TEST(NativeFileLegacy, Version9Fixture)
{
    LegacyOptions o;
    o.version = 9;
    // A section with a notice for older readers and nothing else.
    Bytes sec;
    sec.I32(1).I32(1000).Str("one");
    o.section = sec.b;
    Bytes f;
    // The fixture helper takes the width before the height, the reverse of the TGrid constructor:
    // this is a grid of two squares in one row.
    f.Raw(LegacyHeaderAndSettings(2, 1, o));
    // Square 1: letter É in code page 1252, with an across clue.
    f.U8(0x01).U8(0).U8(0xC9).U8(0).U8(0).U8(0).U8(0x02);
    // The leading 1 makes it the across clue, read back below with Clue(true). The last text is
    // the solution, the field that a version 4 clue lacks.
    f.U8(1).Cp(QStringLiteral("Café")).Cp(QStringLiteral("(4)")).Cp(QString()).U8(0).Cp(QStringLiteral("ÉX"));
    f.I32(0);
    // Square 2: a clue square with coded fractions, the exact ones in tag 8.
    f.U8(0).U8(0).U8(7).U8(3).U8(0).U8(0).U8(0);
    Bytes fractions;
    // Tag 8 holds two floats, the right fraction before the left. They are copied as they lie in
    // memory, so the fixture has the byte order of the machine that runs the test.
    float r = 0.6f, l = 0.2f;
    fractions.Raw(QByteArray(reinterpret_cast<const char*>(&r), 4))
        .Raw(QByteArray(reinterpret_cast<const char*>(&l), 4));
    f.I32(1).I32(8).Str(fractions.b);
    // The same values without tag 8 read as 0.25 and 0.75 in the next test, so the 0.6 and 0.2
    // expected below can come from the tag alone.
    f.U16(1 << 5).I32(-1).I32(1);
    f.I32(1).Cp(QStringLiteral("Pista"));
    f.I32(0); // pictures
    auto g = ExpectLoads(f.b);
    ASSERT_TRUE(g);
    EXPECT_EQ(g->GetSq(1, 1)->LetterText(), QStringLiteral("É"));
    ASSERT_TRUE(g->GetSq(1, 1)->Clue(true));
    EXPECT_EQ(g->GetSq(1, 1)->Clue(true)->TextClue, QStringLiteral("Café"));
    EXPECT_EQ(g->GetSq(1, 1)->Clue(true)->Solution, QStringLiteral("ÉX"));
    ASSERT_TRUE(g->GetSq(2, 1)->IsClueSquare());
    const auto* cs = static_cast<const TClueSquare*>(g->GetSq(2, 1));
    EXPECT_FLOAT_EQ(cs->RightRaiseFraction(), 0.6f);
    EXPECT_FLOAT_EQ(cs->LeftRaiseFraction(), 0.2f);
    EXPECT_EQ(cs->ClueLines(), QStringList{QStringLiteral("Pista")});
    // The titles, fonts and fill settings checked from here on come from LegacyHeaderAndSettings;
    // the bytes added in this test hold just the squares and pictures.
    EXPECT_EQ(g->Texts().TitleText, QStringLiteral("Título"));
    EXPECT_EQ(g->ClueSettings().ClueProps.AText, QChar(u'H'));
    EXPECT_EQ(g->ClueSettings().ClueFont.Name(), QStringLiteral("Tahomaé"));
    EXPECT_EQ(g->Fill().MinWdLen, 1);
    EXPECT_TRUE(g->EditRules().LockedGrid);
    EXPECT_EQ(g->Fill().FillSettings.ThemeFillLevel, 3);
    EXPECT_EQ(g->Texts().Headers, QStringList{QStringLiteral("Cabecera")});
    // Written again it is a version 10 file that reads the same.
    auto again = ExpectLoads(SaveBytes(*g));
    EXPECT_EQ(again->GetSq(1, 1)->Clue(true)->TextClue, QStringLiteral("Café"));
}

TEST(NativeFileLegacy, Version9CodedFractionsWithoutTag8)
{
    LegacyOptions o;
    // A section with a count of zero: the settings it could carry are absent, and the file must
    // still read.
    o.section = Bytes().I32(0).b;
    Bytes f;
    f.Raw(LegacyHeaderAndSettings(1, 1, o));
    f.U8(0).U8(0).U8(7).U8(3).U8(0).U8(0).U8(0).I32(0);
    f.U16(1 << 5).I32(-1).I32(1).I32(0);
    f.I32(0);
    auto g = ExpectLoads(f.b);
    const auto* cs = static_cast<const TClueSquare*>(g->GetSq(1, 1));
    // The fractions come from the coded fields of the square's record, since its tag count above
    // is zero.
    EXPECT_FLOAT_EQ(cs->RightRaiseFraction(), 0.25f);
    EXPECT_FLOAT_EQ(cs->LeftRaiseFraction(), 0.75f);
}

TEST(NativeFileLegacy, Version4Fixture)
{
    LegacyOptions o;
    o.version = 4;
    Bytes f;
    f.Raw(LegacyHeaderAndSettings(3, 1, o));
    // Two custom-formatted blocks take the colours in order; a letter square
    // with a clue that has no solution field.
    auto block = [&](int bg) {
        // Fixed parts of a block record: flag 04 for custom formatting, 7 where a letter would
        // stand and block kind 1. The format fields follow, with bg as the one value that differs
        // between the two blocks.
        f.U8(0x04).U8(0).U8(7).U8(1).U8(0).U8(0).U8(0);
        f.U8(1).U8(0).Zeros(3).I32(bg).I32(0x010203).U8(0);
    };
    block(0x111111);
    block(0x222222);
    f.U8(0x01).U8(0).U8('Z').U8(0).U8(0).U8(0).U8(0x02);
    f.U8(1).Cp(QStringLiteral("Pista")).Cp(QString()).Cp(QString()).U8(0);
    // One zero ends the file as the picture count. The squares of the version 9 fixture each carry
    // a tag count as well; those of version 4 have none.
    f.I32(0);
    auto g = ExpectLoads(f.b);
    ASSERT_TRUE(g);
    // The block colours do not come from the 0x111111 and 0x222222 stored with the squares. They
    // are taken in turn from the colours in the settings, so the order in which blocks are met
    // decides which one each gets.
    EXPECT_EQ(g->GetSq(1, 1)->BlockColor(), 0x0000AAu);
    EXPECT_EQ(g->GetSq(2, 1)->BlockColor(), 0x00BB00u);
    EXPECT_TRUE(g->GetSq(1, 1)->Italic());
    EXPECT_EQ(g->GetSq(3, 1)->LetterText(), QStringLiteral("Z"));
    EXPECT_EQ(g->GetSq(3, 1)->Clue(true)->TextClue, QStringLiteral("Pista"));
    EXPECT_TRUE(g->GetSq(3, 1)->Clue(true)->Solution.isEmpty());
    EXPECT_EQ(g->Texts().Headers, QStringList{QStringLiteral("Cabecera")});
    EXPECT_EQ(g->Texts().AuthorText, QStringLiteral("Autor"));
}

TEST(NativeFileHeader, VersionsAndMagic)
{
    TGrid src(2, 2);
    QByteArray file = SaveBytes(src);
    // Version 11 that version 10 can read.
    file[4] = 11;
    EXPECT_TRUE(ExpectLoads(file));
    EXPECT_TRUE(MsgBoxes().Asked().empty());

    struct Case {
        int version, min;
        QByteArray magic;
        QString message;
    } cases[] = {
        {11, 11, Hex("A544EF01"), NeedsNewerVersionMessage()},
        {10, 10, Hex("A544EF02"), InvalidFileMessage()},
    };
    for (const Case& c : cases) {
        MsgBoxes().Clear();
        QByteArray bad = file;
        bad.replace(0, 4, c.magic);
        bad[4] = char(c.version);
        bad[8] = char(c.min);
        EXPECT_THROW(LoadBytes(bad), EAbort);
        // A refused header shows this one message. A refused notice, tested below, is followed by
        // the open-failed message as a second one.
        ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
        EXPECT_EQ(MsgBoxes().Asked()[0].text, c.message);
        EXPECT_EQ(MsgBoxes().Asked()[0].flags & MB_ICONMASK, MB_ICONERROR);
    }
}

namespace {

// A written file with one more entry appended to its section.
QByteArray WithSectionEntry(TGrid& g, int32_t id, const QByteArray& value)
{
    QByteArray file = SaveBytes(g);
    QByteArray copy = file;
    // Positions are read from an untouched copy while file itself is altered further down.
    QBuffer s(&copy);
    s.open(QIODevice::ReadOnly);
    s.seek(DatabaseFieldOffset(file));
    // The fields before the section vary in length, so the program's own readers step over them:
    // two strings, a string list and a number. If the writer gains a field here, this walk has to
    // follow, or the count is taken from the wrong place.
    ReadAnsiString(s);
    ReadAnsiString(s);
    QStringList l;
    ReadStringList(l, s, kCharsetUTF8);
    ReadInt32(s);
    const qint64 countAt = s.pos();
    const int32_t count = GetInt32LE(file.constData() + countAt);
    QByteArray newCount;
    PutInt32LE(newCount, count + 1);
    // The count is replaced by one of the same size, so countAt + 4 is still the start of the
    // first entry when the new one is put in there.
    file.replace(countAt, 4, newCount);
    Bytes e;
    e.I32(id).Str(value);
    file.insert(countAt + 4, e.b);
    return file;
}

} // namespace

TEST(NativeFileNotices, NewerNoticeRefusesOtherNoticeInformsUnknownSkipped)
{
    TGrid g(2, 2);
    MsgBoxes().Clear();
    // An ID from the 1000s with no meaning to this reader shows the stored text as an error and
    // ends the open, which then reports its own failure.
    EXPECT_THROW(LoadBytes(WithSectionEntry(g, 1500, "Abc")), EAbort);
    ASSERT_EQ(MsgBoxes().Asked().size(), 2u);
    EXPECT_EQ(MsgBoxes().Asked()[0].text, QStringLiteral("Abc"));
    EXPECT_EQ(MsgBoxes().Asked()[0].caption, QStringLiteral("Abrir rompecabezas"));
    EXPECT_EQ(MsgBoxes().Asked()[0].flags & MB_ICONMASK, MB_ICONERROR);
    EXPECT_EQ(MsgBoxes().Asked()[1].text, OpenFailedMessage(QStringLiteral("Operación abortada")));

    MsgBoxes().Clear();
    // An ID from the 2000s shows its text as information, and the file still loads.
    EXPECT_NO_THROW(LoadBytes(WithSectionEntry(g, 2500, "Abc")));
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(MsgBoxes().Asked()[0].flags & MB_ICONMASK, MB_ICONINFORMATION);

    MsgBoxes().Clear();
    // 100, 3000 and -5 lie outside both notice ranges. 1003 and 2001 lie inside them, but not
    // among the IDs that the defaults test bars from written files, and they are passed over in
    // silence.
    for (int32_t id : {100, 3000, -5, 1003, 2001})
        EXPECT_NO_THROW(LoadBytes(WithSectionEntry(g, id, "zz"))) << id;
    EXPECT_TRUE(MsgBoxes().Asked().empty());
}

TEST(NativeFileNotices, VersionNoticeChoiceAndOneLetterWords)
{
    TGrid g(4, 4);
    // A word length of one is what calls for notice 1000, which carries its text in UTF-8 for a
    // reader to show.
    g.Fill().MinWdLen = 1;
    auto items = SectionOf(SaveBytes(g));
    EXPECT_EQ(*Entry(items, 1000), VersionNoticeText(1000).toUtf8());
    EXPECT_EQ(items[3].ID, 1000); // right after tag 3
    // A custom number takes the notice slot; one-letter words still travel.
    g.GetSq(2, 2)->SetTopRightNumber(QStringLiteral("9"));
    const QByteArray file = SaveBytes(g);
    items = SectionOf(file);
    EXPECT_TRUE(Entry(items, 1001));
    EXPECT_FALSE(Entry(items, 1000));
    EXPECT_EQ(ExpectLoads(file)->Fill().MinWdLen, 1);
    // Settings-loss notices.
    g.EditRules().LockedBars = true;
    EXPECT_EQ(*Entry(SectionOf(SaveBytes(g)), 2000), SettingsLossText(QStringLiteral("10")).toUtf8());
    // The settings-loss notices share one slot as well: with locked bars and this symmetry both
    // set, 2001 is written and 2000 is not.
    g.EditRules().Sym = TSymmetry::DualMirrorSym;
    items = SectionOf(SaveBytes(g));
    EXPECT_TRUE(Entry(items, 2001));
    EXPECT_FALSE(Entry(items, 2000));
}

TEST(NativeFileSquares, TooManySquareTagsAbortsTheOpen)
{
    TGrid g(1, 1);
    QByteArray file = SaveBytes(g);
    // The square's tag count sits 8 bytes before the end.
    QByteArray count;
    PutInt32LE(count, 1001);
    // A square without tags ends in its tag count, and the picture count takes the last 4 bytes,
    // so the tag count starts at size - 8. No tags follow the false count: the number itself has
    // to stop the read.
    file.replace(file.size() - 8, 4, count);
    MsgBoxes().Clear();
    EXPECT_THROW(LoadBytes(file), EAbort);
    ASSERT_FALSE(MsgBoxes().Asked().empty());
    EXPECT_EQ(MsgBoxes().Asked().back().text, OpenFailedMessage(QStringLiteral("Operación abortada")));
}

TEST(NativeFileModes, ForSolveBlanksAnswers)
{
    FakeGridHost host;
    auto g = MakeRichGrid(&host);
    // The answers are in the file: a normal read keeps them.
    auto normal = LoadBytes(SaveBytes(*g));
    ASSERT_TRUE(normal->GetSq(1, 1)->Clue(false));
    EXPECT_EQ(normal->GetSq(1, 1)->Clue(false)->Citation, QStringLiteral("cita"));
    EXPECT_EQ(normal->GetSq(1, 1)->Clue(false)->Solution, QStringLiteral("SOLUCIÓN"));
    // The fourth argument asks for the puzzle as a solver gets it. The bytes are the same as for
    // the normal read above, so what is missing was removed while reading.
    auto solve = LoadBytes(SaveBytes(*g), nullptr, nullptr, true);
    ASSERT_TRUE(solve->GetSq(1, 1)->Clue(false));
    for (int i = 0; i < solve->xmaxymax(); ++i) {
        const TSquare* sq = solve->Square(i);
        if (sq->IsLet()) {
            EXPECT_EQ(sq->LetterText(), QStringLiteral("?"));
        }
        // Both directions are looked up on all squares, and a square without a clue gives null and
        // is passed over.
        for (bool across : {false, true})
            if (const TClue* c = sq->Clue(across)) {
                EXPECT_TRUE(c->Citation.isEmpty());
                EXPECT_TRUE(c->Solution.isEmpty());
            }
    }
}

TEST(NativeFileModes, OverlayTakesTitlesNotSettings)
{
    FakeGridHost host;
    auto src = MakeRichGrid(&host);
    const QByteArray file = SaveBytes(*src);
    // Eight rows of nine columns match the rich grid, so the squares are read too. The next test
    // shows what a different size does.
    TGrid target(8, 9);
    target.Texts().TitleText = QStringLiteral("Viejo");
    target.Look().ClueSqDividerWidth = 5;
    QByteArray copy = file;
    QBuffer buf(&copy);
    buf.open(QIODevice::ReadOnly);
    target.LoadFromStream(buf, true, false);
    EXPECT_EQ(target.Texts().TitleText, src->Texts().TitleText);
    EXPECT_EQ(target.Texts().NotepadText, src->Texts().NotepadText);
    // The rich grid's file holds 3, so a 5 here shows that the target kept its own setting.
    EXPECT_EQ(target.Look().ClueSqDividerWidth, 5);
    EXPECT_NE(target.EditRules().Sym, TSymmetry::MaxSym);
    EXPECT_EQ(target.GetSq(2, 1)->LetterText(), QStringLiteral("TH"));
}

TEST(NativeFileModes, OtherSizeReadsSettingsOnly)
{
    FakeGridHost host;
    auto src = MakeRichGrid(&host);
    TGrid target(3, 3);
    QByteArray copy = SaveBytes(*src);
    QBuffer buf(&copy);
    buf.open(QIODevice::ReadOnly);
    // LoadFromStream fills the grid it is called on and does not resize it. With other dimensions
    // in the file the settings are taken, while squares and keywords stay as they were, and no
    // exception is thrown.
    target.LoadFromStream(buf);
    EXPECT_EQ(target.xmax(), 3);
    EXPECT_EQ(target.EditRules().Sym, TSymmetry::MaxSym);
    EXPECT_TRUE(target.GetSq(1, 1)->IsBlank());
    EXPECT_TRUE(target.KeyWords.empty());
}

TEST(NativeFileSettings, DividerWidthAndAbsentValuesReset)
{
    TGrid g(2, 2);
    const QByteArray plain = SaveBytes(g);
    TGrid target(2, 2);
    // Both values differ from the defaults, and the file has no entry for either because defaults
    // are left out. The read must therefore set 2 and 5 itself, or values of the puzzle opened
    // before would show up in this one.
    target.Look().ClueSqDividerWidth = 6;
    target.Look().DefClueSqLines = 2;
    QByteArray copy = plain;
    QBuffer buf(&copy);
    buf.open(QIODevice::ReadOnly);
    target.LoadFromStream(buf);
    EXPECT_EQ(target.Look().ClueSqDividerWidth, 2);
    EXPECT_EQ(target.Look().DefClueSqLines, 5);
}

TEST(NativeFileSettings, ZeroCellSizesAreClamped)
{
    TGrid g(2, 2);
    QByteArray file = SaveBytes(g);
    // Three 32-bit numbers stand in a row from byte 41. Twelve bytes replace twelve, so nothing
    // after them moves.
    file.replace(41, 12, QByteArray(12, '\0')); // PuzSize, SolSize, Zoom
    auto back = ExpectLoads(file);
    EXPECT_GT(back->Look().PuzSize, 0);
    EXPECT_GT(back->Look().SolSize, 0);
    EXPECT_GT(back->Look().Zoom, 0);
    EXPECT_GT(back->Layout().CellSize, 0);
}

TEST(NativeFileSettings, SizeRatiosAreClampedToWhatTheSettingsOffer)
{
    // Written by hand into a file, sizes past the settings' ranges overflowed
    // the letter height and asked an export for more memory than exists.
    struct Case {
        // In field order the upper limits are 95, 20, 50 and 45. The second row also reaches the
        // lower limits of the last three fields, 1, 10 and 1, and the third row lies within the
        // ranges and is read unchanged.
        TGridSizeRec stored, read;
    } cases[] = {
        {{1'000'000, 1'000'000, 1'000'000, 1'000'000}, {95, 20, 50, 45}},
        {{INT32_MAX, INT32_MIN, -1, 0}, {95, 1, 10, 1}},
        {{75, 4, 24, 20}, {75, 4, 24, 20}},
    };
    for (const Case& c : cases) {
        TGrid g(3, 3);
        g.Look().FSizeRatios = c.stored;
        auto back = ExpectLoads(SaveBytes(g));
        ASSERT_TRUE(back);
        EXPECT_EQ(back->Look().FSizeRatios, c.read) << c.stored.Letter << " " << c.stored.Lines;
    }
}

TEST(NativeFileSettings, TheSpaceBarMakesTheBlockKindTheFileAsksFor)
{
    // An arrow-word template makes clue squares with the space bar; a grid
    // that read it must too, and a plain file turns that off again.
    struct Case {
        bool inFile, before;
    };
    for (const Case& c : {Case{true, false}, Case{false, true}}) {
        TGrid src(3, 3);
        src.SetDefClueBlock(c.inFile);
        QByteArray file = SaveBytes(src);
        EditGrid e(3, 3);
        // The grid starts with the opposite of what the file holds, so a read that left the
        // setting alone would fail in both rows.
        e->SetDefClueBlock(c.before);
        QBuffer buf(&file);
        buf.open(QIODevice::ReadOnly);
        e->LoadFromStream(buf);
        EXPECT_EQ(e->DefClueBlock(), c.inFile);
        // The key acts on the square under the cursor, so the cursor is placed first, and after
        // the load.
        e->SetCursorPos({2, 2});
        e.Key(VK_SPACE);
        EXPECT_EQ(e->GetSq(2, 2)->IsClueSquare(), c.inFile) << c.inFile;
        EXPECT_EQ(e->GetSq(2, 2)->BlockType() == TBlock::Block, !c.inFile) << c.inFile;
    }
}

TEST(NativeFileSettings, RomanLabelsOfWideGridsAndTemplateNames)
{
    // Two rows and 17 columns: the Roman labels are given up on the long side alone, and the two
    // rows keep theirs.
    TGrid g(2, 17);
    g.Look().ColumnNumbering = TSideNumbering::SnRoman;
    g.Look().RowNumbering = TSideNumbering::SnRoman;
    g.FileState().OrigTemplate = QStringLiteral("Mi SUDOKU grande");
    QByteArray file = SaveBytes(g);
    auto back = ExpectLoads(file);
    EXPECT_EQ(back->Look().ColumnNumbering, TSideNumbering::SnNormal);
    EXPECT_EQ(back->Look().RowNumbering, TSideNumbering::SnRoman);
    // Tag 23 (the style) follows tag 7 and wins; without it the name decides.
    EXPECT_EQ(back->Kind().PuzzleStyle, TPuzzleStyle::pzCrossword);
}

TEST(NativeFileSettings, WordListsDatabaseAndDefaultList)
{
    const QString dir = TempDir();
    FakeFileHost files;
    files.dbDir = dir;
    auto* db = reinterpret_cast<IGridClueDatabase*>(&files); // an identity only
    files.databases[QDir(dir).filePath(QStringLiteral("pistas.cluedatabase"))] = db;
    // Creates an empty file, so that the name stored in the puzzle has a database on disk to be
    // matched with.
    QFile(QDir(dir).filePath(QStringLiteral("pistas.cluedatabase"))).open(QIODevice::WriteOnly);

    TGrid g(2, 2);
    g.SetFileHost(&files);
    g.Fill().UseAllLists = false;
    // The fake host knows a list called English and none called Gone, so the second name has to
    // drop out on reading.
    g.Fill().WordLists = QStringList{QStringLiteral("English"), QStringLiteral("Gone")};
    g.ClueSettings().Database = db;
    const QByteArray file = SaveBytes(g);
    QByteArray copy = file;
    QBuffer s(&copy);
    s.open(QIODevice::ReadOnly);
    s.seek(DatabaseFieldOffset(file));
    // The puzzle stores the bare name with the ending csv, without the folder. Reading turns it
    // back into the cluedatabase file in the host's own folder.
    EXPECT_EQ(ReadAnsiString(s), QByteArray("pistas.csv"));

    auto back = ExpectLoads(file, &files);
    EXPECT_EQ(back->Fill().WordLists, QStringList{QStringLiteral("English")});
    EXPECT_EQ(back->ClueSettings().Database, db);

    // Only a bare name inside the database folder is followed.
    g.ClueSettings().Database = nullptr;
    g.Fill().WordLists = QStringList{QStringLiteral("Gone")};
    for (const QString& stored :
         {QStringLiteral("../x.csv"), QStringLiteral("/etc/passwd"), QStringLiteral("sub/../../y.csv")}) {
        const QByteArray f0 = SaveBytes(g);
        const qint64 at = DatabaseFieldOffset(f0);
        Bytes name;
        name.Str(stored.toUtf8());
        QByteArray f1 = f0;
        // Without a database the field is 4 zero bytes, the length of an empty name. They give way
        // to a length and the path under test, and the rest of the file moves along.
        f1.replace(at, 4, name.b);
        files.requested.clear();
        auto r = ExpectLoads(f1, &files);
        EXPECT_EQ(r->ClueSettings().Database, nullptr) << stored.toStdString();
        // The host must not even be asked for such a name, so an empty result from the host is not
        // enough to pass.
        EXPECT_TRUE(files.requested.empty()) << stored.toStdString();
        // No list known: the choice stays empty rather than taking one.
        EXPECT_TRUE(r->Fill().WordLists.isEmpty());
    }
}

TEST(NativeFileSave, FileSaveClearsTheFlagOnlyAfterTheRename)
{
    const QString dir = TempDir();
    TGrid g(2, 2);
    g.SetHasChanged(true);
    const QString name = QDir(dir).filePath(QStringLiteral("p.qlx"));
    g.SaveToFile(name, true);
    // The second argument marks a backup copy. The user's own file is still behind the grid at
    // this point, so the changes count as unsaved.
    EXPECT_TRUE(g.HasChanged()); // a backup copy keeps the flag
    g.SaveToFile(name);
    EXPECT_FALSE(g.HasChanged());
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), SaveBytes(g));

    g.SetHasChanged(true);
    // The folder does not exist, so the save fails. The flag has to survive that, since it is what
    // still tells that the changes are not on disk.
    EXPECT_THROW(g.SaveToFile(QDir(dir).filePath(QStringLiteral("missing/folder/p.qlx"))), SimpleMessageException);
    EXPECT_TRUE(g.HasChanged());
}

TEST(NativeFileDamage, SeededFlipsAndCutsNeverCrashAndLeaveTheGridAsItWas)
{
    FakeGridHost host;
    auto rich = MakeRichGrid(&host);
    // Small pictures keep the run short; the structure around them matters.
    const QByteArray valid = SaveBytes(*rich);
    // The baseline is what a freshly loaded grid writes, which is the state that each round's grid
    // starts from.
    auto baseGrid = LoadBytes(valid);
    const QByteArray baseline = SaveBytes(*baseGrid);

    uint32_t seed = 12345;
    // A fixed seed and wrapping unsigned arithmetic give the same damage on each run, so the round
    // number in a failure is enough to repeat it.
    auto next = [&] {
        seed = seed * 0x08088405u + 1;
        return seed;
    };
    int failures = 0, loads = 0;
    for (int round = 0; round < 3000; ++round) {
        QByteArray bad = valid;
        // One round in four, roughly, cuts the file by at least one byte. In the others, how is 1
        // to 3 and the loop overwrites how + 1 bytes, two to four of them.
        const uint32_t how = next() % 4;
        if (how == 0) {
            bad.truncate(qsizetype(next() % uint32_t(valid.size())));
        } else {
            for (uint32_t k = 0; k <= how; ++k)
                bad[qsizetype(next() % uint32_t(bad.size()))] = char(next() & 0xFF);
        }
        MsgBoxes().Clear();
        // A damaged file that still loads changes the grid, so each round needs a fresh one to
        // compare with the baseline.
        auto g = LoadBytes(valid);
        QBuffer buf(&bad);
        buf.open(QIODevice::ReadOnly);
        try {
            g->LoadFromStream(buf);
            ++loads;
        } catch (const EAbort&) {
            ++failures;
            ASSERT_FALSE(MsgBoxes().Asked().empty()) << round;
            ASSERT_EQ(SaveBytes(*g), baseline) << round;
        }
    }
    // Both outcomes must occur among the 3000 rounds; without failures the check of the unchanged
    // grid would not have run.
    EXPECT_GT(failures, 1000);
    EXPECT_GT(loads, 0);
}

TEST(NativeFileCodes, LetterCodeInSequenceFieldOrSection)
{
    struct Case {
        QStringList code;
        bool inSection;
    };
    QStringList longCode;
    for (int i = 1; i <= 200; ++i)
        longCode << QStringLiteral("%1=Ж").arg(i); // 400 bytes: more than the field holds
    // The first code gives one letter per number and fits the sequence field. "AB" puts two
    // letters on a number and the long code has too many bytes, so both go to entry 41.
    const Case cases[] = {
        {{QStringLiteral("1=Ñ"), QStringLiteral("2=A")}, false},
        {{QStringLiteral("1=AB"), QStringLiteral("2=C")}, true},
        {longCode, true},
    };
    for (const Case& c : cases) {
        TGrid g(3, 3);
        g.ClueSettings().Numbering = TNumberingMethod::ByLetter;
        g.Kind().AlphabetW = QStringLiteral("AÑ");
        g.Kind().WorkoutSolution = c.code;
        const QByteArray file = SaveBytes(g);
        const auto items = SectionOf(file);
        EXPECT_EQ(bool(Entry(items, 41)), c.inSection);
        // Notice 1004 goes along with entry 41 and is absent when the field itself holds the code.
        EXPECT_EQ(bool(Entry(items, 1004)), c.inSection);
        auto back = ExpectLoads(file);
        EXPECT_EQ(back->Kind().WorkoutSolution, c.code);
    }
}

TEST(NativeFileCodes, SequenceFieldHoldsTheWholeAlphabetInCodeOrder)
{
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    struct Case {
        bool seqCode;
        QString code; // the code of a random puzzle
        QString field;
    };
    // In sequence mode the letters of the grid come first in the order they are met, C, A, T, and
    // the rest of the alphabet follows. Otherwise the puzzle's stored code is written as it
    // stands.
    const Case cases[] = {
        {true, QString(), QStringLiteral("CATBDEFGHIJKLMNOPQRSUVWXYZ")},
        {false, QStringLiteral("QWERTYUIOPASDFGHJKLZXCVBNM"), QStringLiteral("QWERTYUIOPASDFGHJKLZXCVBNM")},
    };
    for (const Case& c : cases) {
        TGrid g(1, 3);
        g.PutChar(QStringLiteral("C"), g.GetSq(1, 1));
        g.PutChar(QStringLiteral("A"), g.GetSq(2, 1));
        g.PutChar(QStringLiteral("T"), g.GetSq(3, 1));
        g.ClueSettings().Numbering = TNumberingMethod::ByLetter;
        g.Kind().AlphabetW = alphabet;
        g.Kind().SeqCode = c.seqCode;
        if (!c.seqCode)
            g.SetOldWorkoutSolution(c.code);
        const QByteArray file = SaveBytes(g);
        // The field is 256 bytes: a length byte of 26, the 26 letters and zeros to the end.
        // Comparing it whole also shows that nothing is left behind the letters.
        QByteArray field(1, char(26));
        field += c.field.toLatin1();
        field += QByteArray(256 - field.size(), '\0');
        EXPECT_TRUE(file.contains(field)) << c.seqCode;
        EXPECT_FALSE(bool(Entry(SectionOf(file), 41)));
        FakeFileHost files;
        auto back = ExpectLoads(file, &files);
        EXPECT_EQ(back->Kind().SeqCode, c.seqCode);
        EXPECT_EQ(c.seqCode ? back->GetSeqCodeWorkoutAlias() : back->GetOldWorkoutSolution(), c.field);
        // The grid that was read is saved once more, so an order lost in reading shows even where
        // the getter above returns the right letters.
        EXPECT_TRUE(SaveBytes(*back).contains(field)) << c.seqCode;
    }
}

TEST(NativeFileCodes, EncodedListsTakeOnlyCompleteEntries)
{
    TGrid g(5, 5);
    g.GetNewNumbers();
    TClue* c = g.GetSq(1, 1)->GetMakeClue(true);
    TClue* d = g.GetSq(1, 1)->GetMakeClue(false);
    // One complete entry, then one whose text is cut short.
    const QByteArray numbers = Hex("01000000"
                                   "01000000"
                                   "01"
                                   "01000000"
                                   "39"
                                   "01000000"
                                   "01000000"
                                   "00"
                                   "05000000"
                                   "3132");
    g.SetCustomNumbersData(numbers);
    EXPECT_EQ(c->CustomNumber, QStringLiteral("9"));
    // The second entry promises 5 bytes of text and has 2. It is dropped whole, so the clue does
    // not get a number of "12", and the entry before it still counts.
    EXPECT_TRUE(d->CustomNumber.isEmpty());
    // A direction byte other than 0 or 1 and a slot outside the grid change nothing.
    g.SetClueFlagsData(Hex("01000000"
                           "01000000"
                           "07"
                           "0100"
                           "63000000"
                           "01000000"
                           "01"
                           "0100"
                           "01000000"
                           "01000000"
                           "00"
                           "03"));
    EXPECT_FALSE(c->IsTheme);
    // The third entry does name this down clue, but the data ends after one of its two flag bytes,
    // so it sets nothing either.
    EXPECT_FALSE(d->IsTheme);
    // Flags 3 is theme (1) plus tags (2), so a length of 3 and the text "a,b" follow. The same
    // clue that refused the cut entry takes this one.
    g.SetClueFlagsData(Hex("01000000"
                           "01000000"
                           "00"
                           "0300"
                           "03000000"
                           "612C62"));
    EXPECT_TRUE(d->IsTheme);
    EXPECT_EQ(d->Tags, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

TEST(NativeFileSettings, LongWordListNameLookedUpByItsFirst50Bytes)
{
    FakeFileHost files;
    const QString name50 = QString(50, u'L');
    files.lists = QStringList{name50};
    TGrid g(2, 2);
    g.Fill().UseAllLists = false;
    // The name has 60 bytes, and its first 50 are the one list the host knows. The grid ends up
    // with the host's name and not with the longer one.
    g.Fill().WordLists = QStringList{name50 + QString(10, u'x')};
    auto back = ExpectLoads(SaveBytes(g), &files);
    EXPECT_EQ(back->Fill().WordLists, QStringList{name50});
}

// A writer elsewhere may cut a font name at its byte limit inside a
// character: the name reads without the broken character, as every other
// font record does.
TEST(NativeFileSettings, FontNameCutInsideACharacterDropsIt)
{
    FakeGridHost host;
    TGrid g(3, 3, &host);
    g.Look().Font.SetName(QStringLiteral("Fuenteé"));
    QByteArray file = SaveBytes(g);
    // Six plain letters and a two-byte é make 8 bytes, the size given for the replacement below,
    // so the length stored before the name stays true.
    const QByteArray whole = QStringLiteral("Fuenteé").toUtf8();
    const qsizetype at = file.indexOf(whole);
    ASSERT_GE(at, 0);
    // Same length: "Fuentex" and the first byte of a two-byte character.
    file.replace(at, whole.size(), QByteArray("Fuentex\xC3", 8));
    auto back = LoadBytes(file);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Look().Font.Name(), QStringLiteral("Fuentex"));
}

// The files the fuzzer found faults with, and its seeds: each reads whole or
// is refused with the program's own message, and what reads writes a file
// that reads back to the same bytes. A font size of a damaged record is held
// to a font's size (its pixel height once overflowed).
TEST(NativeFileFuzzCorpus, EveryInputReadsOrIsRefusedAndWhatReadsRewritesStably)
{
    const QDir dir(DataFile(QStringLiteral("../fuzz/corpus/NativeFile")));
    const QStringList files = dir.entryList(QDir::Files);
    // An empty or misplaced folder would let the loop pass without testing anything, so the test
    // stops here instead.
    ASSERT_GE(files.size(), 3);
    int read = 0;
    for (const QString& name : files) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
        std::unique_ptr<TGrid> g;
        try {
            g = LoadBytes(f.readAll());
        } catch (const Exception&) {
            continue;
        }
        ++read;
        // The size is widened to 64 bits before abs, because the lowest 32-bit value has no
        // positive counterpart in 32 bits.
        for (const TFont* font : {&g->Look().Font, &g->ClueSettings().ClueFont})
            EXPECT_LE(std::abs(int64_t(font->Size())), TFont::kMaxFontSize) << name.toStdString();
        // The comparison starts from the first rewrite and not from the input, since a damaged
        // file or one in an older layout need not match what the program writes today.
        const QByteArray once = SaveBytes(*g);
        EXPECT_EQ(SaveBytes(*LoadBytes(once)), once) << name.toStdString();
    }
    EXPECT_GE(read, 3) << "the seeds the program wrote read";
}
