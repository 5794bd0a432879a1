#pragma once
// Neutral key codes, modifier states and mouse buttons. The model's keyboard
// and mouse rules speak these, so they run without a widget; the widget layer
// translates its toolkit's events into them. The codes are the classic
// virtual-key numbers; letters and digits are their upper-case character codes.

#include "base/PuzzleTypes.h"

#include <cstdint>

namespace qlx {

using TKeyCode = uint16_t;

constexpr TKeyCode VK_BACK = 0x08;
constexpr TKeyCode VK_TAB = 0x09;
constexpr TKeyCode VK_RETURN = 0x0D;
constexpr TKeyCode VK_SHIFT = 0x10;
constexpr TKeyCode VK_CONTROL = 0x11;
constexpr TKeyCode VK_MENU = 0x12; // Alt
constexpr TKeyCode VK_ESCAPE = 0x1B;
constexpr TKeyCode VK_SPACE = 0x20;
constexpr TKeyCode VK_PRIOR = 0x21; // Page Up
constexpr TKeyCode VK_NEXT = 0x22; // Page Down
constexpr TKeyCode VK_END = 0x23;
constexpr TKeyCode VK_HOME = 0x24;
constexpr TKeyCode VK_LEFT = 0x25;
constexpr TKeyCode VK_UP = 0x26;
constexpr TKeyCode VK_RIGHT = 0x27;
constexpr TKeyCode VK_DOWN = 0x28;
constexpr TKeyCode VK_INSERT = 0x2D;
constexpr TKeyCode VK_DELETE = 0x2E;
constexpr TKeyCode VK_F1 = 0x70;

// A letter key: 'A' .. 'Z'.
constexpr TKeyCode VK_Letter(char upper)
{
    return TKeyCode(upper);
}

enum class TShiftItem : uint8_t {
    ssShift = 0,
    ssAlt = 1,
    ssCtrl = 2,
    ssLeft = 3,
    ssRight = 4,
    ssMiddle = 5,
    ssDouble = 6
};
template <> struct TEnumCount<TShiftItem> {
    static constexpr int value = 7;
};
using TShiftState = TSet<TShiftItem>;

enum class TMouseButton : uint8_t { mbLeft = 0, mbRight = 1, mbMiddle = 2 };

} // namespace qlx
