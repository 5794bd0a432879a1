/*
 * Spells text as RTF. MarkupToRTF splits tagged text into tags, which become control words, and
 * runs, which it decodes and passes to RTFEscapeText; that function picks a spelling for each
 * UTF-16 unit. The two document functions put a header in front of a fragment and do no escaping
 * themselves.
 */
#include "richtext/RTFUtils.h"

#include "base/CodePages.h"
#include "base/GeneralProcs.h"

namespace qlx {

namespace {

constexpr uint32_t kCodePageUTF8 = 65001;

void AppendHexByte(QString& out, uint8_t b)
{
    static const char kHex[] = "0123456789ABCDEF";
    out += QLatin1StringView("\\'");
    out += QLatin1Char(kHex[b >> 4]);
    out += QLatin1Char(kHex[b & 15]);
}

} // namespace

QString RTFEscapeText(const QString& text, uint32_t codePage, bool raw)
{
    QString out;
    out.reserve(text.size() + 8);
    QByteArray bytes;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        // With raw set these three characters fall to the next branch and go out as they are, so
        // raw input can carry its own control words.
        if (!raw && (u == u'{' || u == u'\\' || u == u'}')) {
            out += u'\\';
            out += c;
        } else if (u >= 32 && u <= 126) {
            out += c;
        } else if (u == u'\n') {
            out += QLatin1StringView("\\par ");
        } else if (u == u'\t') {
            out += QLatin1StringView("\\tab ");
        } else if (codePage != kCodePageUTF8 && !c.isSurrogate() && WideToAnsiCP(QString(c), codePage, bytes)) {
            for (char ch : std::as_const(bytes)) {
                const uint8_t b = uint8_t(ch);
                if (b < 32 || b > 126)
                    AppendHexByte(out, b);
                else
                    out += QLatin1Char(ch);
            }
        } else {
            // RTF readers take the number as a signed 16-bit value.
            out += QLatin1StringView("\\u") + QString::number(int16_t(u)) + u'?';
        }
    }
    return out;
}

QString MarkupToRTF(const QString& tagged, uint32_t codePage, bool textOnly)
{
    struct TagWord {
        const char* name;
        const char* open;
        const char* close;
    };
    // The space after each word ends it and is swallowed by RTF readers, so it does not show up in
    // the text.
    static const TagWord kTags[] = {{"U", "\\ul ", "\\ul0 "},
                                    {"I", "\\i ", "\\i0 "},
                                    {"B", "\\b ", "\\b0 "},
                                    {"SUP", "\\super ", "\\nosupersub "},
                                    {"SUB", "\\sub ", "\\nosupersub "}};
    QString out;
    bool converted = false;
    const qsizetype n = tagged.size();
    qsizetype i = 0;
    while (i < n) {
        if (tagged[i] == u'<') {
            const bool closing = i + 1 < n && tagged[i + 1] == u'/';
            const qsizetype nameStart = i + 1 + (closing ? 1 : 0);
            qsizetype j = nameStart;
            while (j < n && tagged[j] != u' ' && tagged[j] != u'/' && tagged[j] != u'>')
                ++j;
            // A name cut off by a space or by the end of the input is no tag, so "a < b" stays
            // text.
            if (j < n && tagged[j] != u' ') {
                const QString name = tagged.mid(nameStart, j - nameStart).toUpper();
                const TagWord* found = nullptr;
                for (const TagWord& t : kTags)
                    if (name == QLatin1StringView(t.name))
                        found = &t;
                if (found) {
                    if (!textOnly)
                        out += QLatin1StringView(closing ? found->close : found->open);
                    converted = true;
                    const qsizetype gt = tagged.indexOf(u'>', i);
                    i = gt < 0 ? n : gt + 1;
                    continue;
                }
            }
        }
        // The search starts behind position i, so a < that opens no known tag becomes part of the
        // run and the loop still moves on.
        qsizetype j = tagged.indexOf(u'<', i + 1);
        if (j < 0)
            j = n;
        const QString run = HTMLUnescape(tagged.mid(i, j - i));
        // RTFEscapeText would give CR an escape of its own beside the \par of its LF, so CR is
        // taken out first.
        if (textOnly)
            out += run;
        else
            out += RTFEscapeText(RemoveCR(run), codePage, false);
        i = j;
    }
    return converted ? out : tagged;
}

QString MarkupToRTFDocument(const QString& tagged)
{
    return QLatin1StringView("{\\rtf1\\ansi\\deff0{\\fonttbl}") + MarkupToRTF(tagged, 1252, false) + u'}';
}

// \fs counts half-points, so 12 points become \fs24.
QString RTFDocumentWithFont(const QString& fontName, int sizePoints, const QString& fragment)
{
    return QLatin1StringView("{\\rtf1\\ansi\\deff0\\deftab720{\\fonttbl{\\f0\\nil ") + fontName
        + QLatin1StringView(";}}\\viewkind4\\uc1\\pard\\f0\\fs") + QString::number(2 * sizePoints) + u' ' + fragment
        + u'}';
}

} // namespace qlx
