#pragma once
// A small RTF tokenizer shared by the readers of clue RTF: groups, control
// words (a name of letters only, an optional signed number and one delimiter
// space), control symbols, "\'xx" bytes and text characters. Characters
// below 32 in the source are its own line breaks and never text. The escaped
// characters \\ \{ \} and the symbols \~ (no-break space) and \_ (no-break
// hyphen) come as text; a backslash before a line break is the word "par".

#include <QString>
#include <QStringView>

namespace qlx {

struct TRTFToken {
    enum Kind { End, GroupOpen, GroupClose, Word, Symbol, Byte, Text };
    Kind kind = End;
    QStringView name; // Word: the name without the backslash
    bool hasParam = false;
    int param = 0; // Word: the number (clamped to the 32-bit range)
    QChar ch; // Symbol: the character after the backslash; Text: the character
    uint8_t byte = 0; // Byte: the value of "\'xx" (a pair that is not hexadecimal gives 0)
};

class TRTFLexer {
public:
    explicit TRTFLexer(QStringView text)
        : m_text(text)
    {
    }

    // The next token; End at the end of the text or when a control word or
    // "\'" escape is cut short by it.
    TRTFToken Next();
    // Skips the rest of the group whose opening brace was read last, up to
    // and including its closing brace (nested groups counted).
    void SkipGroup();
    qsizetype Pos() const { return m_pos; }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};

// The character a special-character word stands for (quotes and dashes),
// or a null character.
QChar RTFSpecialChar(QStringView word);

} // namespace qlx
