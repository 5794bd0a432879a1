// The RTF reader of clue texts: the character formatting a clue can carry
// (bold, italic, underline, subscript, superscript) as tags, everything else
// as text.

#include "clues/RTFToHTML.h"

#include "base/CodePages.h"

#include <QRegularExpression>

namespace qlx {

namespace {

QString EscapeTagged(QChar c)
{
    switch (c.unicode()) {
    case u'&': return QStringLiteral("&amp;");
    case u'<': return QStringLiteral("&lt;");
    case u'>': return QStringLiteral("&gt;");
    case u'"': return QStringLiteral("&quot;");
    default: return QString(c);
    }
}

// Groups whose text is not part of the clue.
bool IsSkippedDestination(const QString& word)
{
    static const QStringList skipped{QStringLiteral("fonttbl"), QStringLiteral("colortbl"), QStringLiteral("info"),
                                     QStringLiteral("stylesheet"), QStringLiteral("pict")};
    return skipped.contains(word);
}

} // namespace

QString RTFToTaggedText(const QString& rtf, const QString& fontTable, bool keepParagraphs)
{
    static const QRegularExpression cpg(QStringLiteral("\\\\ansicpg(\\d+)"));
    const QRegularExpressionMatch cp = cpg.match(fontTable);
    // Without an \ansicpg in the font table the \'hh bytes are read as code page 1252.
    const uint32_t codePage = cp.hasMatch() ? cp.captured(1).toUInt() : 1252;
    static const char* const kTags[] = {"b", "i", "u", "sub", "sup"};
    bool on[5] = {};
    QString out;
    QByteArray bytes; // pending \'hh bytes
    // Bytes are collected and decoded together because one character may take two of them in a
    // multi-byte code page. Whatever writes to out must flush first, or the waiting characters
    // would land after later text.
    auto flushBytes = [&] {
        if (bytes.isEmpty())
            return;
        for (QChar c : AnsiToWideCP(bytes, codePage))
            out += EscapeTagged(c);
        bytes.clear();
    };
    // Writes a tag only when the attribute really changes. The flush comes before the tag so that
    // waiting bytes keep the old formatting; a repeated \b returns early and leaves a byte run
    // unbroken.
    auto set = [&](int attr, bool value) {
        if (on[attr] == value)
            return;
        flushBytes();
        on[attr] = value;
        out += QLatin1Char('<') + QString(value ? QString() : QStringLiteral("/")) + QLatin1String(kTags[attr])
            + QLatin1Char('>');
    };
    int depth = 0;
    // Groups nested in a skipped one leave this value alone, so skipping lasts until the brace
    // that closes the outer group.
    int skipDepth = -1; // depth of a skipped group, -1 when none
    int skipChars = 0;  // characters after \uN
    bool groupStart = false;
    const qsizetype n = rtf.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = rtf[i];
        if (c == u'{') {
            ++depth;
            groupStart = true;
            continue;
        }
        if (c == u'}') {
            // The comparison must come before the decrement, since skipDepth was stored with the
            // group's own depth.
            if (skipDepth == depth)
                skipDepth = -1;
            --depth;
            groupStart = false;
            continue;
        }
        // True just for the token right after an opening brace; a destination word or \* counts as
        // one only there.
        const bool atGroupStart = groupStart;
        groupStart = false;
        if (c == u'\\' && i + 1 < n) {
            const QChar d = rtf[i + 1];
            if (d.isLetter()) {
                qsizetype j = i + 1;
                while (j < n && rtf[j].isLetter())
                    ++j;
                const QString word = rtf.mid(i + 1, j - i - 1);
                qsizetype k = j;
                if (k < n && (rtf[k] == u'-' || rtf[k].isDigit()))
                    ++k;
                while (k < n && rtf[k].isDigit())
                    ++k;
                const QString num = rtf.mid(j, k - j);
                // One space after a control word ends it and is not text; a second space would be.
                if (k < n && rtf[k] == u' ')
                    ++k;
                // The loop's own increment then lands on the first character after the control
                // word.
                i = k - 1;
                // Tested only after the word has been consumed, so that scanning resumes behind it
                // inside skipped groups too.
                if (skipDepth >= 0)
                    continue;
                if (atGroupStart && IsSkippedDestination(word)) {
                    skipDepth = depth;
                    continue;
                }
                // \b0 switches off, while \b and \b1 switch on.
                const bool off = num == QStringLiteral("0");
                if (word == QStringLiteral("b"))
                    set(0, !off);
                else if (word == QStringLiteral("i"))
                    set(1, !off);
                else if (word == QStringLiteral("ul"))
                    set(2, !off);
                else if (word == QStringLiteral("ulnone"))
                    set(2, false);
                else if (word == QStringLiteral("sub"))
                    set(3, true);
                else if (word == QStringLiteral("super"))
                    set(4, true);
                else if (word == QStringLiteral("nosupersub"))
                    set(3, false), set(4, false);
                else if (word == QStringLiteral("plain"))
                    for (int a = 0; a < 5; ++a)
                        set(a, false);
                else if (word == QStringLiteral("par") || word == QStringLiteral("line")) {
                    // \line breaks the line in either mode, whereas \par does so only with
                    // keepParagraphs and otherwise writes nothing, not even a space.
                    flushBytes();
                    if (keepParagraphs || word == QStringLiteral("line"))
                        out += QStringLiteral("\r\n");
                } else if (word == QStringLiteral("tab")) {
                    flushBytes();
                    out += QLatin1Char('\t');
                } else if (word == QStringLiteral("u")) {
                    flushBytes();
                    // RTF writes the code as a signed 16-bit number, and the cast wraps negative
                    // ones: -10179 becomes 55357 (0xD83D).
                    out += EscapeTagged(QChar(char16_t(num.toInt())));
                    skipChars = 1;
                }
                continue;
            }
            ++i;
            if (skipDepth >= 0)
                continue;
            if (d == u'*' && atGroupStart) {
                skipDepth = depth;
            } else if (d == u'\'' && i + 2 < n) {
                if (skipChars > 0) {
                    --skipChars;
                } else {
                    bool ok = false;
                    const int byte = rtf.mid(i + 1, 2).toInt(&ok, 16);
                    if (ok)
                        bytes.append(char(byte));
                }
                i += 2;
            } else if (d == u'~') {
                flushBytes();
                out += QChar(0xA0);
            } else if (d == u'\\' || d == u'{' || d == u'}') {
                flushBytes();
                out += d;
            }
            continue;
        }
        // Raw line ends in the RTF source are layout, not text; breaks come from \par and \line.
        if (skipDepth >= 0 || c.unicode() < 32)
            continue;
        if (skipChars > 0) {
            --skipChars;
            continue;
        }
        flushBytes();
        out += EscapeTagged(c);
    }
    // Waiting bytes must go out before the closing tags, or the last characters would fall outside
    // their formatting.
    flushBytes();
    for (int a = 4; a >= 0; --a)
        set(a, false);
    return out.trimmed();
}

// Tags go before the entities are resolved, so that an escaped "&lt;b&gt;" survives as the text
// "<b>". The ampersand comes last: "&amp;lt;" must end as "&lt;", not as "<". Only lower-case tags
// without attributes match.
QString StripMarkupTags(const QString& tagged)
{
    static const QRegularExpression tags(QStringLiteral("</?(b|i|u|s|sub|sup|span)>"));
    QString s = tagged;
    s.remove(tags);
    s.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    s.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    s.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    s.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return s;
}

} // namespace qlx
