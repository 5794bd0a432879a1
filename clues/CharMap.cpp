#include "clues/CharMap.h"

#include "base/CodePages.h"

namespace qlx {

int CharMapCharsetIndex(int charset)
{
    for (size_t i = 0; i < kCharMapCharsets.size(); ++i)
        if (kCharMapCharsets[i].Charset == charset)
            return int(i);
    return -1;
}

std::array<QChar, 128> CharMapLetters(int charset)
{
    std::array<QChar, 128> out;
    for (int code = 128; code <= 255; ++code) {
        const QChar c = CharsetCharToWide(uint8_t(code), charset);
        // A byte the code page leaves undefined decodes to a replacement
        // mark or a control character; typing it would put either into the
        // puzzle.
        const bool undefined = c == QChar(0xFFFD) || c == u'?' || c.category() == QChar::Other_Control;
        out[size_t(code - 128)] = undefined ? QChar() : c;
    }
    if (CharsetCodePage(charset) == 1252) {
        out[129 - 128] = QChar(0x0132);
        out[130 - 128] = QChar(0x0133);
    }
    return out;
}

int CharMapMoveCode(int code, TCharMapMove move)
{
    switch (move) {
    case TCharMapMove::Down: return code + 16 <= 255 ? code + 16 : -1;
    case TCharMapMove::Up: return code - 16 > 127 ? code - 16 : -1;
    case TCharMapMove::Left: return code >= 129 ? code - 1 : -1;
    case TCharMapMove::Right: return code <= 254 ? code + 1 : -1;
    }
    return -1;
}

} // namespace qlx
