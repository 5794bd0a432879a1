/*
 * Cuts RTF source into tokens, one per call of Next, moving a single position forward through a
 * text it does not own. SkipGroup moves the same position past a whole group, so a reader can drop
 * content between two calls of Next. RTFSpecialChar is a separate lookup for words that stand for
 * one character.
 */
#include "richtext/RTFLexer.h"

#include <algorithm>
#include <climits>

namespace qlx {

namespace {

bool IsAsciiLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

bool IsDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

int HexValue(QChar c)
{
    if (IsDigit(c))
        return c.unicode() - u'0';
    if (c >= u'a' && c <= u'f')
        return c.unicode() - u'a' + 10;
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    return -1;
}

} // namespace

TRTFToken TRTFLexer::Next()
{
    TRTFToken t;
    const qsizetype n = m_text.size();
    // Only control characters before a token are passed over here; one right after a backslash
    // reaches the switch below and becomes "par".
    while (m_pos < n && m_text[m_pos].unicode() < 32)
        ++m_pos;
    if (m_pos >= n)
        return t;
    const QChar c = m_text[m_pos++];
    if (c == u'{') {
        t.kind = TRTFToken::GroupOpen;
        return t;
    }
    if (c == u'}') {
        t.kind = TRTFToken::GroupClose;
        return t;
    }
    if (c != u'\\') {
        t.kind = TRTFToken::Text;
        t.ch = c;
        return t;
    }
    if (m_pos >= n)
        return t;
    const QChar d = m_text[m_pos];
    if (d == u'\'') {
        // Moving to the end makes further calls return End too, instead of reading the remainder
        // as text.
        if (m_pos + 2 >= n) { // the escape is cut short
            m_pos = n;
            return t;
        }
        const int hi = HexValue(m_text[m_pos + 1]);
        const int lo = HexValue(m_text[m_pos + 2]);
        m_pos += 3;
        t.kind = TRTFToken::Byte;
        // For example, "\'e9" gives 14 * 16 + 9 = 233.
        t.byte = (hi < 0 || lo < 0) ? 0 : uint8_t(hi * 16 + lo);
        return t;
    }
    if (!IsAsciiLetter(d)) {
        ++m_pos;
        switch (d.unicode()) {
        case u'\\':
        case u'{':
        case u'}':
            t.kind = TRTFToken::Text;
            t.ch = d;
            break;
        case u'~':
            t.kind = TRTFToken::Text;
            t.ch = QChar(0x00A0);
            break;
        case u'_':
            t.kind = TRTFToken::Text;
            t.ch = QChar(0x2011);
            break;
        // For a backslash before "\r\n", only the '\r' is taken here; the next call passes over
        // the '\n', so one "par" results.
        case u'\r':
        case u'\n':
            t.kind = TRTFToken::Word;
            t.name = u"par";
            break;
        default: t.kind = TRTFToken::Symbol; t.ch = d;
        }
        return t;
    }
    const qsizetype start = m_pos;
    while (m_pos < n && IsAsciiLetter(m_text[m_pos]))
        ++m_pos;
    t.kind = TRTFToken::Word;
    // The name is a view into the source, so a token must not outlive the text.
    t.name = m_text.mid(start, m_pos - start);
    bool negative = false;
    // A minus sign belongs to the word only when a digit follows; otherwise it stays behind as
    // text.
    if (m_pos < n && m_text[m_pos] == u'-' && m_pos + 1 < n && IsDigit(m_text[m_pos + 1])) {
        negative = true;
        ++m_pos;
    }
    if (m_pos < n && IsDigit(m_text[m_pos])) {
        long long v = 0;
        while (m_pos < n && IsDigit(m_text[m_pos])) {
            // Growth stops once the value reaches INT_MAX, which keeps it well within long long,
            // while the remaining digits are still consumed: 9999999999 ends as 2147483647.
            if (v < INT_MAX)
                v = v * 10 + (m_text[m_pos].unicode() - u'0');
            ++m_pos;
        }
        v = std::min<long long>(v, INT_MAX);
        t.hasParam = true;
        t.param = int(negative ? -v : v);
    }
    // Just one space is the delimiter; a second one comes out as text.
    if (m_pos < n && m_text[m_pos] == u' ')
        ++m_pos;
    return t;
}

void TRTFLexer::SkipGroup()
{
    // Depth 0 is the group the caller is already in, so the first unmatched closing brace ends the
    // skip. A group that never closes is skipped to the end of the text.
    int depth = 0;
    const qsizetype n = m_text.size();
    while (m_pos < n) {
        const QChar c = m_text[m_pos++];
        if (c == u'\\') {
            ++m_pos; // an escaped brace or backslash is no group mark
        } else if (c == u'{') {
            ++depth;
        } else if (c == u'}') {
            if (depth == 0)
                return;
            --depth;
        }
    }
}

QChar RTFSpecialChar(QStringView word)
{
    static const struct {
        const char16_t* word;
        char16_t ch;
    } kWords[] = {{u"endash", 0x2013}, {u"emdash", 0x2014},    {u"lquote", 0x2018},
                  {u"rquote", 0x2019}, {u"ldblquote", 0x201C}, {u"rdblquote", 0x201D}};
    for (const auto& w : kWords)
        if (word == QStringView(w.word))
            return QChar(w.ch);
    return QChar();
}

} // namespace qlx
