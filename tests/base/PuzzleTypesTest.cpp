/*
 * Checks that enums, sets and records keep the exact ordinals and bytes under which they are
 * stored. Sets are built from enum ordinals, so a moved enum member would also change the meaning
 * of stored set bytes. Values travel out through ToBytes and back through FromBytes, which returns
 * an empty result when there are too few bytes. The remaining tests cover the symmetry masks and
 * the validity checks of two clue records.
 */
#include "base/PuzzleTypes.h"

#include <gtest/gtest.h>

using namespace qlx;

// The ordinals are stored in files and settings: a table pins every member
// whose position could drift when someone edits the declarations.
TEST(PuzzleTypes, OrdinalsAreTheStoredValues)
{
    // The name serves only the failure message, so that a wrong ordinal can be traced to its
    // member.
    struct Case {
        const char* name;
        int ordinal;
        int expected;
    };
    const Case cases[] = {
        {"pzWordSearch", Ord(TPuzzleStyle::pzWordSearch), 2},
        {"cd24bit", Ord(TColorDepth::cd24bit), 3},
        {"FillQuery", Ord(TFillState::FillQuery), 2},
        {"LeftRSym", Ord(TSymmetry::LeftRSym), 3},
        {"MaxSym", Ord(TSymmetry::MaxSym), 6},
        {"NoNumbers", Ord(TNumberingMethod::NoNumbers), 3},
        {"SnRoman", Ord(TSideNumbering::SnRoman), 2},
        {"URight", Ord(TDirecClue::URight), 3},
        {"RDown", Ord(TDirecClue::RDown), 6},
        {"DLeft", Ord(TDirecClue::DLeft), 7},
        {"LClue", Ord(TDirecClue::LClue), 11},
        {"DiagArrows", Ord(TDirecClue::DiagArrows), 13},
        {"DiagUpLeft", Ord(TDiagClue::DiagUpLeft), 1},
        {"DiagRightUp", Ord(TDiagClue::DiagRightUp), 2},
        {"DiagDownLeft", Ord(TDiagClue::DiagDownLeft), 5},
        {"DiagLeftdown", Ord(TDiagClue::DiagLeftdown), 7},
        {"DiagReserved", Ord(TDiagClue::DiagReserved), 8},
        {"DcRandom", Ord(TDefaultDatClue::DcRandom), 2},
        {"RightMargin", Ord(TMargin::RightMargin), 3},
        {"HTML", Ord(TRichFormat::HTML), 1},
        {"ClRandomByDirec", Ord(TClueNumbering::ClRandomByDirec), 4},
        {"UpperClueSq", Ord(TUpperCaseAnswer::UpperClueSq), 3},
        {"numAlignHide", Ord(TClueNumAlign::numAlignHide), 3},
        {"RemVoids", Ord(TRemoveType::RemVoids), 3},
        {"ClueBlock", Ord(TBlock::ClueBlock), 3},
        {"PictureVoid", Ord(TBlock::PictureVoid), 4},
        {"DirecAcross", Ord(TSquarePropItem::DirecAcross), 4},
        {"DirecDown", Ord(TSquarePropItem::DirecDown), 5},
        {"Down", Ord(TDir::Down), 0},
        {"Across", Ord(TDir::Across), 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.ordinal, c.expected) << c.name;
    // The boolean means "across", so the index agrees with TDir: Down is 0 and Across is 1.
    EXPECT_EQ(DirIndex(false), 0);
    EXPECT_EQ(DirIndex(true), 1);
}

TEST(PuzzleTypes, StoredOrdinalsOutOfRangeAreRejected)
{
    // TBlock ends at 4, so 4 is the last ordinal accepted and 5 the first refused. A negative
    // ordinal is refused as well.
    EXPECT_EQ(EnumFromOrdinal<TBlock>(4), TBlock::PictureVoid);
    EXPECT_FALSE(EnumFromOrdinal<TBlock>(5).has_value());
    EXPECT_FALSE(EnumFromOrdinal<TSymmetry>(7).has_value());
    EXPECT_FALSE(EnumFromOrdinal<TDirecClue>(-1).has_value());
    EXPECT_EQ(EnumFromOrdinal<TDirecClue>(13), TDirecClue::DiagArrows);
}

TEST(PuzzleTypes, SetSizesFollowTheMemberCount)
{
    // The size is the member count divided by eight, rounded up: the 7 of TSymmetry fit in one
    // byte, the 14 of TDirecClue need two.
    EXPECT_EQ(TSymmetrySet::StoredSize, 1);
    EXPECT_EQ(DirSet::StoredSize, 2);
    // Nine members, so two bytes although only eight are ever arrows.
    EXPECT_EQ(TDiagSet::StoredSize, 2);
    EXPECT_EQ(TUpperCaseAnswers::StoredSize, 1);
    EXPECT_EQ(TRemoveSet::StoredSize, 1);
    EXPECT_EQ(TSquareProp::StoredSize, 1);
    EXPECT_EQ(TDirSet::StoredSize, 1);
}

TEST(PuzzleTypes, SetBytesPutBitNForOrdinalN)
{
    // The low byte comes first. ULeft is 1, giving 0x02 in the first byte; DiagArrows is 13, which
    // is bit 5 of the second byte, 0x20.
    const DirSet arrows{TDirecClue::DiagArrows, TDirecClue::ULeft};
    EXPECT_EQ(arrows.ToBytes(), QByteArray("\x02\x20", 2));

    // DiagReserved is 8, the lowest bit of the second byte.
    const TDiagSet reserved{TDiagClue::DiagReserved, TDiagClue::DiagUpRight};
    EXPECT_EQ(reserved.ToBytes(), QByteArray("\x01\x01", 2));

    // Bits 1 and 5 together give 0x02 + 0x20 = 0x22.
    const TSquareProp prop{TSquarePropItem::VertClue, TSquarePropItem::DirecDown};
    EXPECT_EQ(prop.ToBytes(), QByteArray("\x22", 1));

    const TDirSet att{TDir::Across};
    EXPECT_EQ(att.ToBytes(), QByteArray("\x02", 1));

    const TUpperCaseAnswers upper{TUpperCaseAnswer::UpperFillin};
    EXPECT_EQ(upper.Bits(), 4);
}

TEST(PuzzleTypes, SetsReadBackAndDropUnknownBits)
{
    auto arrows = DirSet::FromBytes(QByteArray("\x02\x20", 2));
    ASSERT_TRUE(arrows);
    EXPECT_TRUE(arrows->Has(TDirecClue::ULeft));
    EXPECT_TRUE(arrows->Has(TDirecClue::DiagArrows));
    EXPECT_FALSE(arrows->Has(TDirecClue::NoDirec));

    // Bits 14 and 15 name no arrow.
    auto high = DirSet::FromBytes(QByteArray("\x00\xC0", 2));
    ASSERT_TRUE(high);
    EXPECT_TRUE(high->Empty());

    // A two-byte set cannot be read from one byte.
    EXPECT_FALSE(TDiagSet::FromBytes(QByteArray("\x01", 1)));
    EXPECT_FALSE(TSquareProp::FromBytes(QByteArray()));

    // PuzVis has ordinal 3, so only bit 3, the value 8, is left once CustomDraw is taken out
    // again.
    TSquareProp p;
    p.Include(TSquarePropItem::PuzVis);
    p.Include(TSquarePropItem::CustomDraw);
    p.Exclude(TSquarePropItem::CustomDraw);
    EXPECT_EQ(p.Bits(), 8);
}

TEST(PuzzleTypes, SymmetrySettingsStandForTheirGroups)
{
    // All eight operations, one bit each, fill the byte.
    EXPECT_EQ(SymmetryOps(TSymmetry::MaxSym), 0xFF);
    // The set has to be closed: one mirror followed by the other is a half turn, so SymRotate180
    // belongs to it.
    EXPECT_EQ(SymmetryOps(TSymmetry::DualMirrorSym),
              SymIdentity | SymMirrorLeftRight | SymMirrorTopBottom | SymRotate180);
    const uint8_t mirrors = SymmetryOps(*EnumFromOrdinal<TSymmetry>(5));
    EXPECT_FALSE(mirrors & (SymRotate90 | SymRotate270 | SymMirrorDiagonal | SymMirrorAntiDiagonal));
    EXPECT_EQ(SymmetryOps(TSymmetry::DualSym), SymIdentity | SymRotate90 | SymRotate180 | SymRotate270);
    EXPECT_EQ(SymmetryOps(TSymmetry::NormSym), SymIdentity | SymRotate180);
    EXPECT_EQ(SymmetryOps(TSymmetry::NoSym), SymIdentity);
}

TEST(PuzzleTypes, RawRecordsHaveTheirStoredSizes)
{
    TSpellRec spell;
    spell.MinSpellScore = 7;
    spell.IgnoreCap = true;
    const QByteArray s = spell.ToBytes();
    ASSERT_EQ(s.size(), 12);
    // Two little-endian numbers of four bytes, 7 and the default 2, then two flags of one byte, of
    // which IgnoreCap is the second, and two zero bytes that fill the record up to 12.
    EXPECT_EQ(s, QByteArray("\x07\0\0\0\x02\0\0\0\x00\x01\0\0", 12));
    EXPECT_EQ(*TSpellRec::FromBytes(s), spell);

    TListUsageRec usage;
    EXPECT_EQ(usage.ToBytes().size(), 16);
    EXPECT_EQ(*TListUsageRec::FromBytes(usage.ToBytes()), usage);
    EXPECT_EQ(usage.MaxFoundWords, 10000);

    TGridSizeRec sizes{75, 4, 24, -20};
    const QByteArray g = sizes.ToBytes();
    ASSERT_EQ(g.size(), 16);
    // The fourth number starts at byte 12; -20 is 0xFFFFFFEC, stored with its lowest byte first.
    EXPECT_EQ(g.mid(12), QByteArray("\xEC\xFF\xFF\xFF", 4));
    EXPECT_EQ(*TGridSizeRec::FromBytes(g), sizes);

    THTMLOpts html{true, false, true, false, 3};
    // Single bytes without filling: four flags, then the number 3.
    EXPECT_EQ(html.ToBytes(), QByteArray("\x01\x00\x01\x00\x03", 5));
    EXPECT_EQ(*THTMLOpts::FromBytes(html.ToBytes()), html);
}

TEST(PuzzleTypes, ShortRecordValuesAreRejected)
{
    // Each value is shorter than its record: 10 of 12 bytes, 15 of 16, 4 of 16 and 4 of 5. Zeros
    // would be readable content, so the length alone causes the refusal.
    EXPECT_FALSE(TSpellRec::FromBytes(QByteArray(10, '\0')));
    EXPECT_FALSE(TListUsageRec::FromBytes(QByteArray(15, '\0')));
    EXPECT_FALSE(TGridSizeRec::FromBytes(QByteArray(4, '\0')));
    EXPECT_FALSE(THTMLOpts::FromBytes(QByteArray(4, '\0')));
}

TEST(PuzzleTypes, ClueRecordChecks)
{
    TCluePropRec props;
    // A new record has no usable pair of letters. The two must also differ, since equal ones could
    // not tell across from down.
    EXPECT_FALSE(props.DirectionLettersValid());
    props.AText = QLatin1Char('H');
    props.DText = QLatin1Char('H');
    EXPECT_FALSE(props.DirectionLettersValid());
    props.DText = QLatin1Char('V');
    EXPECT_TRUE(props.DirectionLettersValid());

    TCluePrintoutRec printout;
    EXPECT_TRUE(printout.Valid());
    // The default ratio passes and 91 does not, so the upper limit lies below 91.
    printout.ClueWidthRatio = 91;
    EXPECT_FALSE(printout.Valid());
}
