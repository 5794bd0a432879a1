/*
 * Turns the small settings records into fixed little-endian byte layouts and back, and maps each
 * symmetry setting to its mask of grid operations. Writers append fields in a set order and
 * readers fetch them at matching offsets, so both must change together. Readers refuse input that
 * is too short, ignore surplus bytes and leave numbers unchecked.
 */
#include "base/PuzzleTypes.h"

#include <algorithm>

namespace qlx {

uint8_t SymmetryOps(TSymmetry sym)
{
    switch (sym) {
    case TSymmetry::NoSym: return SymIdentity;
    case TSymmetry::NormSym: return SymIdentity | SymRotate180;
    case TSymmetry::DualSym: return SymIdentity | SymRotate90 | SymRotate180 | SymRotate270;
    case TSymmetry::LeftRSym: return SymIdentity | SymMirrorLeftRight;
    case TSymmetry::TopBSym: return SymIdentity | SymMirrorTopBottom;
    // Each mask must be closed under composition: two mirrors in a row make a half turn, so that
    // bit belongs here too.
    case TSymmetry::DualMirrorSym: return SymIdentity | SymMirrorLeftRight | SymMirrorTopBottom | SymRotate180;
    case TSymmetry::MaxSym: return 0xFF;
    }
    // Reached only by a value outside the enumeration, such as one cast from an unchecked byte.
    return SymIdentity;
}

void PutInt32LE(QByteArray& out, int32_t v)
{
    const uint32_t u = uint32_t(v);
    for (int i = 0; i < 4; ++i)
        out.append(char((u >> (8 * i)) & 0xFF));
}

int32_t GetInt32LE(const char* p)
{
    uint32_t u = 0;
    // The caller must provide four readable bytes. Going through uint8_t stops sign extension,
    // where a byte of 0x80 could otherwise set all the higher bits. The bytes C4 09 00 00 give
    // 0x09C4, which is 2500.
    for (int i = 0; i < 4; ++i)
        u |= uint32_t(uint8_t(p[i])) << (8 * i);
    return int32_t(u);
}

namespace {
void PutBool(QByteArray& out, bool b)
{
    out.append(char(b ? 1 : 0));
}
} // namespace

QByteArray TGridSizeRec::ToBytes() const
{
    QByteArray b;
    PutInt32LE(b, Letter);
    PutInt32LE(b, Lines);
    PutInt32LE(b, Number);
    PutInt32LE(b, Bars);
    return b;
}

std::optional<TGridSizeRec> TGridSizeRec::FromBytes(const QByteArray& b)
{
    if (b.size() < StoredSize)
        return std::nullopt;
    TGridSizeRec r;
    r.Letter = GetInt32LE(b.constData());
    r.Lines = GetInt32LE(b.constData() + 4);
    r.Number = GetInt32LE(b.constData() + 8);
    r.Bars = GetInt32LE(b.constData() + 12);
    return r;
}

TGridSizeRec TGridSizeRec::Clamped() const
{
    auto in = [](int32_t v, TRange r) {
        return std::clamp<int32_t>(v, r.Min, r.Max);
    };
    // Works on a copy, so the record keeps its own numbers: a Letter of 120 comes back as 95, and
    // an all-zero record as 10, 1, 10, 1.
    return TGridSizeRec{in(Letter, LetterRange), in(Lines, LinesRange), in(Number, NumberRange), in(Bars, BarsRange)};
}

QByteArray THTMLOpts::ToBytes() const
{
    QByteArray b;
    PutBool(b, OneParaClues);
    PutBool(b, IncludeFont);
    PutBool(b, SmallSpace);
    PutBool(b, Monochrome);
    b.append(char(Bits));
    return b;
}

std::optional<THTMLOpts> THTMLOpts::FromBytes(const QByteArray& b)
{
    if (b.size() < StoredSize)
        return std::nullopt;
    THTMLOpts o;
    // Any nonzero byte counts as true and is written back as 1, whereas Bits keeps its whole byte.
    o.OneParaClues = b[0] != 0;
    o.IncludeFont = b[1] != 0;
    o.SmallSpace = b[2] != 0;
    o.Monochrome = b[3] != 0;
    o.Bits = uint8_t(b[4]);
    return o;
}

QByteArray TListUsageRec::ToBytes() const
{
    QByteArray b;
    PutInt32LE(b, MinAnagramScore);
    PutInt32LE(b, MaxWordsInAnag);
    PutInt32LE(b, MaxFoundWords);
    PutInt32LE(b, MinFindWordScore);
    return b;
}

std::optional<TListUsageRec> TListUsageRec::FromBytes(const QByteArray& b)
{
    if (b.size() < StoredSize)
        return std::nullopt;
    TListUsageRec r;
    r.MinAnagramScore = GetInt32LE(b.constData());
    r.MaxWordsInAnag = GetInt32LE(b.constData() + 4);
    r.MaxFoundWords = GetInt32LE(b.constData() + 8);
    r.MinFindWordScore = GetInt32LE(b.constData() + 12);
    return r;
}

QByteArray TSpellRec::ToBytes() const
{
    QByteArray b;
    PutInt32LE(b, MinSpellScore);
    PutInt32LE(b, MinSpellLen);
    PutBool(b, IgnoreUpper);
    PutBool(b, IgnoreCap);
    // Without these two bytes the value would be 10 long, and FromBytes, which wants 12, would
    // refuse it.
    b.append(2, '\0'); // trailing padding, part of the stored value
    return b;
}

std::optional<TSpellRec> TSpellRec::FromBytes(const QByteArray& b)
{
    if (b.size() < StoredSize)
        return std::nullopt;
    TSpellRec r;
    r.MinSpellScore = GetInt32LE(b.constData());
    r.MinSpellLen = GetInt32LE(b.constData() + 4);
    r.IgnoreUpper = b[8] != 0;
    r.IgnoreCap = b[9] != 0;
    return r;
}

} // namespace qlx
