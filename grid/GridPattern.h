#pragma once
// The layout of a grid without its letters, as grid-pattern libraries store
// it: one cell byte per square and the arrow records of its clue squares.

#include <QByteArray>

#include <cstdint>

namespace qlx {

// Cell byte: the square kind in the low five bits, then flags.
constexpr uint8_t PatKindMask = 0x1F;
constexpr uint8_t PatKindLetter = 0;
constexpr uint8_t PatKindBlock = 1;
constexpr uint8_t PatKindVoid = 2;
constexpr uint8_t PatKindClue = 3;
constexpr uint8_t PatHasExtra = 0x20; // a clue-square record follows in Extra
constexpr uint8_t PatLeftBar = 0x40;
constexpr uint8_t PatTopBar = 0x80;

// The largest side a stored pattern may have.
constexpr int MaxPatternSide = 50;

struct TPatternLayout {
    // 0: the clue-square records hold coded raise fractions (older files);
    // any other value: 32-bit floats.
    uint8_t ExtraVersion = 1;
    uint8_t W = 0;
    uint8_t H = 0;
    QByteArray Data; // W × H cell bytes, row by row from the top left
    QByteArray Extra; // the clue-square records in square order; empty: none
};

// The byte length of the clue-square record at the start of bytes (arrows,
// diagonal arrows when flagged, two raise fractions); -1 when it does not
// fit in the bytes given.
int PatternExtraRecordSize(const char* bytes, qint64 available);

} // namespace qlx
