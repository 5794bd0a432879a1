#pragma once
// Enumerations, sets and small records shared by the grid, its files, the
// drawing code, the main window and the fill engine.
//
// The ordinals are part of the puzzle file and settings formats: each
// enumeration is stored as one byte holding its ordinal, and each set as a bit
// mask (bit n = the member with ordinal n; one byte for up to 8 members, two
// little-endian bytes for 9 to 16). Never reorder or renumber a member.

#include <QByteArray>
#include <QChar>
#include <QString>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <type_traits>

namespace qlx {

// ---------------------------------------------------------------- colours

// Colours are 0x00BBGGRR values, with two sentinels.
using TColor = uint32_t;
constexpr TColor clNone = 0x1FFFFFFF; // no colour of its own
constexpr TColor clDefault = 0x20000000; // use the grid's or the caller's default
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;

// ---------------------------------------------------------------- enumerations

enum class TPuzzleStyle : uint8_t { pzCrossword = 0, pzSudoku = 1, pzWordSearch = 2 };

enum class TColorDepth : uint8_t { cdMonochrome = 0, cd16 = 1, cd256 = 2, cd24bit = 3 };

enum class TFillState : uint8_t { NoFill = 0, Filling = 1, FillQuery = 2 };

enum class TSymmetry : uint8_t {
    NoSym = 0,
    NormSym = 1, // half-turn rotation
    DualSym = 2, // quarter-turn rotation (all four rotations)
    LeftRSym = 3, // left-right mirror
    TopBSym = 4, // top-bottom mirror
    DualMirrorSym = 5, // both mirrors (and so the half turn)
    MaxSym = 6, // all eight symmetries of the square
};

enum class TNumberingMethod : uint8_t { Normal = 0, Sequential = 1, ByLetter = 2, NoNumbers = 3 };

enum class TSideNumbering : uint8_t { SnNormal = 0, SnAlphabet = 1, SnRoman = 2 };

// Arrows of a clue square: the first letter says into which neighbour the
// arrow leads (Up, Right, Down, Left), the rest how the word runs there.
enum class TDirecClue : uint8_t {
    NoDirec = 0,
    ULeft = 1,
    UClue = 2,
    URight = 3,
    RUp = 4,
    RClue = 5,
    RDown = 6,
    DLeft = 7,
    DClue = 8,
    DRight = 9,
    LUp = 10,
    LClue = 11,
    LDown = 12,
    DiagArrows = 13, // the square also has diagonal arrows
};

// Diagonal arrows; of each pair the member that names the vertical part
// first leads to an across word, the other to a down word.
enum class TDiagClue : uint8_t {
    DiagUpRight = 0,
    DiagUpLeft = 1,
    DiagRightUp = 2,
    DiagLeftUp = 3,
    DiagDownRight = 4,
    DiagDownLeft = 5,
    DiagRightDown = 6,
    DiagLeftdown = 7,
    DiagReserved = 8, // never an arrow
};

enum class TDefaultDatClue : uint8_t { DcOldest = 0, DcNewest = 1, DcRandom = 2 };

enum class TMargin : uint8_t { TopMargin = 0, BottomMargin = 1, LeftMargin = 2, RightMargin = 3 };

enum class TRichFormat : uint8_t { RTF = 0, HTML = 1 };

enum class TClueNumbering : uint8_t {
    ClNormal = 0,
    ClByLetter = 1,
    ClByPosition = 2,
    ClNumberless = 3,
    ClRandomByDirec = 4,
};

enum class TUpperCaseAnswer : uint8_t { UpperReview = 0, UpperExport = 1, UpperFillin = 2, UpperClueSq = 3 };

enum class TClueNumAlign : uint8_t { numAlignNone = 0, numAlignRight = 1, numAlignLeft = 2, numAlignHide = 3 };

enum class TRemoveType : uint8_t { RemBlocks = 0, RemBars = 1, RemLetters = 2, RemVoids = 3 };

enum class TBlock : uint8_t { NonBlock = 0, Block = 1, Void = 2, ClueBlock = 3, PictureVoid = 4 };

// Members of the square property set (`TSquareProp`).
enum class TSquarePropItem : uint8_t {
    HorzClue = 0, // holds the clue of the across word starting here
    VertClue = 1, // holds the clue of the down word
    CustomDraw = 2, // own colours and styles
    PuzVis = 3, // letter shown in the puzzle
    DirecAcross = 4, // bend mark: the word continues across from the right neighbour
    DirecDown = 5, // bend mark: the word continues downward from the square below
};

// Members of `TDirSet`; they fix the direction numbering used everywhere:
// down is 0, across is 1, and arrays by direction hold down first.
enum class TDir : uint8_t { Down = 0, Across = 1 };

// Index of a direction given as a Boolean (True = across).
constexpr int DirIndex(bool across)
{
    return across ? 1 : 0;
}

// Number of members of each enumeration (the last ordinal + 1).
template <typename E> struct TEnumCount;
template <> struct TEnumCount<TPuzzleStyle> {
    static constexpr int value = 3;
};
template <> struct TEnumCount<TColorDepth> {
    static constexpr int value = 4;
};
template <> struct TEnumCount<TFillState> {
    static constexpr int value = 3;
};
template <> struct TEnumCount<TSymmetry> {
    static constexpr int value = 7;
};
template <> struct TEnumCount<TNumberingMethod> {
    static constexpr int value = 4;
};
template <> struct TEnumCount<TSideNumbering> {
    static constexpr int value = 3;
};
template <> struct TEnumCount<TDirecClue> {
    static constexpr int value = 14;
};
template <> struct TEnumCount<TDiagClue> {
    static constexpr int value = 9;
};
template <> struct TEnumCount<TDefaultDatClue> {
    static constexpr int value = 3;
};
template <> struct TEnumCount<TMargin> {
    static constexpr int value = 4;
};
template <> struct TEnumCount<TRichFormat> {
    static constexpr int value = 2;
};
template <> struct TEnumCount<TClueNumbering> {
    static constexpr int value = 5;
};
template <> struct TEnumCount<TUpperCaseAnswer> {
    static constexpr int value = 4;
};
template <> struct TEnumCount<TClueNumAlign> {
    static constexpr int value = 4;
};
template <> struct TEnumCount<TRemoveType> {
    static constexpr int value = 4;
};
template <> struct TEnumCount<TBlock> {
    static constexpr int value = 5;
};
template <> struct TEnumCount<TSquarePropItem> {
    static constexpr int value = 6;
};
template <> struct TEnumCount<TDir> {
    static constexpr int value = 2;
};

// The enumeration with the stored ordinal, or nothing when the byte is out of
// range (a damaged file or setting).
template <typename E> std::optional<E> EnumFromOrdinal(int ordinal)
{
    if (ordinal < 0 || ordinal >= TEnumCount<E>::value)
        return std::nullopt;
    return static_cast<E>(ordinal);
}

template <typename E> constexpr int Ord(E e)
{
    return static_cast<int>(e);
}

// ---------------------------------------------------------------- sets

// A set over an enumeration, stored as its bit mask.
template <typename E> class TSet {
public:
    static constexpr int Count = TEnumCount<E>::value;
    static_assert(Count <= 32, "sets have at most 32 members");
    using Mask = std::conditional_t<(Count <= 8), uint8_t, std::conditional_t<(Count <= 16), uint16_t, uint32_t>>;
    static constexpr int StoredSize = int(sizeof(Mask));
    static constexpr Mask FullMask = Mask(Count == 32 ? ~0u : (1u << Count) - 1u);

    constexpr TSet() = default;
    constexpr TSet(std::initializer_list<E> members)
    {
        for (E e : members)
            m_bits = Mask(m_bits | Bit(e));
    }
    static constexpr TSet All() { return FromMask(FullMask); }
    // Bits beyond the last member are dropped: they name no member.
    static constexpr TSet FromMask(unsigned mask)
    {
        TSet s;
        s.m_bits = Mask(mask & FullMask);
        return s;
    }

    constexpr Mask Bits() const { return m_bits; }
    constexpr bool Has(E e) const { return (m_bits & Bit(e)) != 0; }
    constexpr bool Empty() const { return m_bits == 0; }
    constexpr void Include(E e) { m_bits = Mask(m_bits | Bit(e)); }
    constexpr void Exclude(E e) { m_bits = Mask(m_bits & ~Bit(e)); }
    constexpr void Set(E e, bool on) { on ? Include(e) : Exclude(e); }

    constexpr TSet operator|(TSet o) const { return FromMask(m_bits | o.m_bits); }
    constexpr TSet operator&(TSet o) const { return FromMask(m_bits & o.m_bits); }
    constexpr TSet operator-(TSet o) const { return FromMask(m_bits & ~o.m_bits); }
    constexpr bool operator==(const TSet&) const = default;

    // The stored bytes, least significant first.
    QByteArray ToBytes() const
    {
        QByteArray b(StoredSize, '\0');
        for (int i = 0; i < StoredSize; ++i)
            b[i] = char((unsigned(m_bits) >> (8 * i)) & 0xFF);
        return b;
    }
    // Reads a stored set; nothing when fewer than StoredSize bytes are given.
    static std::optional<TSet> FromBytes(const QByteArray& b)
    {
        if (b.size() < StoredSize)
            return std::nullopt;
        unsigned v = 0;
        for (int i = 0; i < StoredSize; ++i)
            v |= unsigned(uint8_t(b[i])) << (8 * i);
        return FromMask(v);
    }

private:
    static constexpr Mask Bit(E e) { return Mask(1u << static_cast<unsigned>(e)); }
    Mask m_bits = 0;
};

using TSymmetrySet = TSet<TSymmetry>;
using DirSet = TSet<TDirecClue>;
using TDiagSet = TSet<TDiagClue>;
using TUpperCaseAnswers = TSet<TUpperCaseAnswer>;
using TRemoveSet = TSet<TRemoveType>;
using TSquareProp = TSet<TSquarePropItem>;
using TDirSet = TSet<TDir>;

// ---------------------------------------------------------------- symmetry

// The eight symmetries of a square grid, as bits of a mask.
enum TSymmetryOp : uint8_t {
    SymIdentity = 1 << 0,
    SymRotate90 = 1 << 1,
    SymRotate180 = 1 << 2,
    SymRotate270 = 1 << 3,
    SymMirrorLeftRight = 1 << 4,
    SymMirrorTopBottom = 1 << 5,
    SymMirrorDiagonal = 1 << 6, // main diagonal (transpose)
    SymMirrorAntiDiagonal = 1 << 7, // the other diagonal
};

// The group of symmetry operations a setting stands for (always with the
// identity): the partner squares of an edit are the images under them.
uint8_t SymmetryOps(TSymmetry sym);

// ---------------------------------------------------------------- records

// Little-endian helpers for the records stored as raw bytes.
void PutInt32LE(QByteArray& out, int32_t v);
int32_t GetInt32LE(const char* p);

// Sizes of the grid's parts in percent of the square size (16 raw bytes).
struct TGridSizeRec {
    int32_t Letter = 0;
    int32_t Lines = 0;
    int32_t Number = 0;
    int32_t Bars = 0;

    static constexpr int StoredSize = 16;
    QByteArray ToBytes() const;
    static std::optional<TGridSizeRec> FromBytes(const QByteArray& b);
    bool operator==(const TGridSizeRec&) const = default;

    // The range the grid's settings offer for each ratio (percent of a cell).
    struct TRange {
        int Min, Max;
    };
    static constexpr TRange LetterRange{10, 95};
    static constexpr TRange LinesRange{1, 20};
    static constexpr TRange NumberRange{10, 50};
    static constexpr TRange BarsRange{1, 45};
    // Each ratio brought into its range: a file's sizes draw no more than
    // the settings could ask for.
    TGridSizeRec Clamped() const;
};

// Options of HTML clue output (the 5-byte registry value "HTM Opts").
struct THTMLOpts {
    bool OneParaClues = false;
    bool IncludeFont = false;
    bool SmallSpace = false;
    bool Monochrome = false;
    uint8_t Bits = 0; // bit 0: clue-hint URLs; bit 1: a further web-export option

    static constexpr int StoredSize = 5;
    QByteArray ToBytes() const;
    static std::optional<THTMLOpts> FromBytes(const QByteArray& b);
    bool operator==(const THTMLOpts&) const = default;
};

// Font styles of the clue headings (bit 0 bold, bit 1 italic, bit 2 underlined).
enum THeadStyleBit : uint8_t { HeadBold = 1, HeadItalic = 2, HeadUnderline = 4 };

// Layout of clue lists, one per grid; stored with the puzzle field by field.
struct TCluePropRec {
    int32_t NumSpace = 0; // thousandths of a centimetre, 0..2000
    int32_t BetweenSpace = 0; // same unit and range
    bool NumBold = false;
    TClueNumAlign NumAlign = TClueNumAlign::numAlignNone;
    bool NumPeriod = false;
    uint8_t HeadStyle = 0; // THeadStyleBit mask
    bool HeadCentred = false;
    uint8_t PrintFormat = 0; // 0 no length, 1 always, 2 only for multi-part answers
    QString AcrossText;
    QString DownText;
    TClueNumbering ClueNumbering = TClueNumbering::ClNormal;
    QChar AText;
    QChar DText;
    QString SeeText;

    static constexpr int MaxSpace = 2000;
    // The direction letters must be given and must differ.
    bool DirectionLettersValid() const { return !AText.isNull() && !DText.isNull() && AText != DText; }
    bool operator==(const TCluePropRec&) const = default;
};

// Printout of clues with their answers (registry "Clue Gutter", "Clue Width",
// "Column Space").
struct TCluePrintoutRec {
    int32_t GutterRatio = 5;
    int32_t ClueWidthRatio = 50;
    int32_t ColumnSpace = 6;

    // Clue and gutter together must leave room for the answer.
    bool Valid() const { return GutterRatio + ClueWidthRatio < 96; }
    bool operator==(const TCluePrintoutRec&) const = default;
};

// Word-list usage limits (the 16-byte registry value "List Usage").
struct TListUsageRec {
    int32_t MinAnagramScore = 5;
    int32_t MaxWordsInAnag = 5;
    int32_t MaxFoundWords = 10000;
    int32_t MinFindWordScore = 5;

    static constexpr int StoredSize = 16;
    QByteArray ToBytes() const;
    static std::optional<TListUsageRec> FromBytes(const QByteArray& b);
    bool operator==(const TListUsageRec&) const = default;
};

// Spelling check options (the 12-byte registry value "Spell data", whose last
// two bytes are padding).
struct TSpellRec {
    int32_t MinSpellScore = 5;
    int32_t MinSpellLen = 2;
    bool IgnoreUpper = false;
    bool IgnoreCap = false;

    static constexpr int StoredSize = 12;
    QByteArray ToBytes() const;
    static std::optional<TSpellRec> FromBytes(const QByteArray& b);
    bool operator==(const TSpellRec&) const = default;
};

// Page margins in thousandths of a centimetre, indexed by TMargin.
using TPageSetup = std::array<int32_t, 4>;
constexpr int32_t MinPageMargin = -10000;
constexpr int32_t MaxPageMargin = 10000;
inline int32_t& Margin(TPageSetup& p, TMargin m)
{
    return p[size_t(m)];
}
inline int32_t Margin(const TPageSetup& p, TMargin m)
{
    return p[size_t(m)];
}

// ---------------------------------------------------------------- exports

// What an export, a copy or a rendering shows. Sets of it are 32-bit masks
// (bit n for ordinal n), as the saved export settings store them.
enum TExportWhat : uint8_t {
    ExpPuzzle = 0,
    ExpSolution = 1,
    ExpNumSolution = 2,
    ExpClues = 3,
    ExpFillIn = 4,
    ExpAnswers = 5,
    ExpCitations = 6,
    ExpLetterGrid = 7,
    ExpLetterGridSol = 8,
    ExpLetterGridVert = 9,
    ExpLetterGridSolVert = 10,
    ExpKeyWordGrid = 11,
    ExpKeyWordgridSol = 12,
    ExpWordList = 13,
    ExpSearchWords = 14,
    ExpData = 15,
    ExpInfo = 16,
};
constexpr int ExportWhatCount = 17;

template <> struct TEnumCount<TExportWhat> {
    static constexpr int value = ExportWhatCount;
};
using TExportWhats = TSet<TExportWhat>;

// The lists that go by the numbers of the grid's words: a puzzle without
// such numbers has none of them.
constexpr bool IsNumberedList(TExportWhat w)
{
    return w == ExpClues || w == ExpAnswers || w == ExpCitations;
}

// The encoding of an exported text file.
enum TExportCharset : uint8_t { ExportCharWindows = 0, ExportCharUTF8 = 1, ExportCharUnicode = 2 };

} // namespace qlx
