#pragma once
// The insert-character window's logic: the upper half of a font's 8-bit
// character set as characters, the character sets it offers, and where the
// arrow keys move among its 128 buttons.

#include <QChar>
#include <QString>

#include <array>
#include <cstdint>

namespace qlx {

// The character sets offered, in order, with their captions.
struct TCharMapCharset {
    const char16_t* Caption;
    uint8_t Charset;
};
inline constexpr std::array<TCharMapCharset, 6> kCharMapCharsets{{
    {u"Occidental", 0},
    {u"Báltico", 186},
    {u"Europeo oriental", 238},
    {u"griego", 161},
    {u"ruso", 204},
    {u"Turco", 162},
}};

// The index of a character set among those offered; -1 when it is none.
int CharMapCharsetIndex(int charset);

// The characters of byte codes 128 to 255 in the code page of a character
// set (index 0 is code 128). The Western page shows the two digraph letters
// at 129 and 130, where it has no character of its own. A byte the code
// page leaves undefined is a null character.
std::array<QChar, 128> CharMapLetters(int charset);

enum class TCharMapMove : uint8_t { Up, Down, Left, Right };
// The code the focus moves to from a button code (128 to 255); -1 when it
// stays.
int CharMapMoveCode(int code, TCharMapMove move);

} // namespace qlx
