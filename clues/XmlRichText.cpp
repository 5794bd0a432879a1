// Rich clue text between tagged text, XML elements and clue RTF.

#include "clues/XmlRichText.h"

#include "base/CodePages.h"

#include <QRegularExpression>

#include <array>
#include <cctype>
#include <cstring>
#include <vector>
#include <set>
#include <string>

namespace qlx {

namespace {

// The ampersand is resolved last, so that "&amp;lt;" becomes the text "&lt;" and is not unescaped
// twice.
QString UnescapeBasic(QString s)
{
    s.replace(QLatin1String("&gt;"), QLatin1String(">"));
    s.replace(QLatin1String("&lt;"), QLatin1String("<"));
    s.replace(QLatin1String("&quot;"), QLatin1String("\""));
    s.replace(QLatin1String("&amp;"), QLatin1String("&"));
    return s;
}

QString EscapeText(const QString& s)
{
    QString out;
    out.reserve(s.size());
    for (const QChar c : s) {
        if (c == QLatin1Char('&'))
            out += QLatin1String("&amp;");
        else if (c == QLatin1Char('<'))
            out += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            out += QLatin1String("&gt;");
        else
            out += c;
    }
    return out;
}

// Covers the space and the control characters below it; a no-break space (160) counts as text.
bool OnlyLowCodes(const QString& run)
{
    for (const QChar c : run)
        if (c.unicode() > 32)
            return false;
    return true;
}

} // namespace

void SetXMLNodeRichText(const QString& tagged, pugi::xml_node element)
{
    // Without a tag the text goes straight into the element, with no span around it; empty text
    // adds no node.
    if (!tagged.contains(QLatin1Char('<'))) {
        const QString text = UnescapeBasic(tagged);
        if (!text.isEmpty())
            element.append_child(pugi::node_pcdata).set_value(text.toUtf8().constData());
        return;
    }
    // Because the set is sorted, nesting follows the names and not the order of opening: "<i><b>x"
    // and "<b><i>x" both give an i element inside a b element.
    std::set<QString> open; // sorted, case-sensitive, no duplicates
    pugi::xml_node last;
    auto addRun = [&](const QString& run) {
        if (run.isEmpty())
            return;
        // Needs an earlier run to join; white space at the very start has none and becomes an
        // element of its own. The raw run is tested, so an entity counts as text.
        if (OnlyLowCodes(run) && last) {
            // White space between formatted runs joins the run before it.
            pugi::xml_node text = last.last_child();
            if (text.type() == pugi::node_pcdata)
                text.set_value((QString::fromUtf8(text.value()) + run).toUtf8().constData());
            else
                last.append_child(pugi::node_pcdata).set_value(run.toUtf8().constData());
            return;
        }
        // Entities are resolved only now, after the split at "<", so an escaped "&lt;" cannot be
        // taken for a tag.
        const QString text = UnescapeBasic(run);
        pugi::xml_node node = element;
        if (open.empty()) {
            // Unformatted text is wrapped because XMLNodeToTaggedText ignores text standing beside
            // child elements. "a<b>c</b>" becomes a span with "a" and a b with "c", and the span
            // disappears again on reading.
            node = node.append_child("span");
        } else {
            // Each run builds its own chain from the element downwards; chains of neighbouring
            // runs are not merged.
            for (const QString& name : open)
                node = node.append_child(name.toUtf8().constData());
        }
        if (text.trimmed().isEmpty()) {
            // The chain was just appended, so the element's last child is its outermost node,
            // which gets the attribute. It tells XML readers to keep text that consists of blanks
            // only.
            pugi::xml_node outer = open.empty() ? node : element.last_child();
            outer.append_attribute("xml:space").set_value("preserve");
        }
        node.append_child(pugi::node_pcdata).set_value(text.toUtf8().constData());
        last = node;
    };
    qsizetype i = 0;
    const qsizetype n = tagged.size();
    while (i < n) {
        if (tagged[i] == QLatin1Char('<')) {
            const qsizetype close = tagged.indexOf(QLatin1Char('>'), i + 1);
            if (close < 0) {
                // A "<" that is never closed is text, together with all that follows it.
                addRun(tagged.mid(i));
                break;
            }
            // The name is taken as written. Closing tags may come in any order, and one without an
            // opening tag changes nothing; a tag opened twice is held once, so a single closing
            // tag ends it.
            const QString tag = tagged.mid(i + 1, close - i - 1);
            if (tag.startsWith(QLatin1Char('/')))
                open.erase(tag.mid(1));
            else if (!tag.isEmpty())
                open.insert(tag);
            i = close + 1;
            continue;
        }
        qsizetype next = tagged.indexOf(QLatin1Char('<'), i);
        if (next < 0)
            next = n;
        addRun(tagged.mid(i, next - i));
        i = next;
    }
}

// Recursive: an element without child elements yields its escaped text, any other the joined
// results of its children. Text between child elements, such as indentation, is dropped.
QString XMLNodeToTaggedText(const pugi::xml_node& element)
{
    QString result;
    bool textOnly = true;
    for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element)
            textOnly = false;
    if (textOnly) {
        // The pieces are joined as UTF-8 bytes and decoded in one go.
        QByteArray bytes;
        for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata)
                bytes += c.value();
        result = EscapeText(QString::fromUtf8(bytes));
    }
    for (pugi::xml_node c = element.first_child(); c; c = c.next_sibling())
        if (c.type() == pugi::node_element)
            result += XMLNodeToTaggedText(c);
    const char* name = element.name();
    // A namespace prefix is cut off, so "x:b" is kept as b.
    if (const char* colon = std::strchr(name, ':'))
        name = colon + 1;
    static const char* const kKept[] = {"b", "i", "u", "sub", "sup"};
    for (const char* k : kKept)
        if (std::strcmp(name, k) == 0)
            return QStringLiteral("<%1>").arg(QLatin1String(k)) + result + QStringLiteral("</%1>").arg(QLatin1String(k));
    return result;
}

// ---------------------------------------------------------------- clue RTF

QString RTFClueToTaggedText(const QByteArray& rtf, int charset)
{
    // The five attributes in their fixed order.
    static const char* const kTags[] = {"b", "i", "u", "sub", "sup"};
    // Control words change only want; shown follows when text is about to be written. Formatting
    // switched on and off with no text between therefore leaves no empty tags.
    std::array<bool, 5> want{};  // as the RTF sets them
    std::array<bool, 5> shown{}; // as the tags written so far
    QString out;
    QByteArray pendingBytes; // 8-bit text waiting for its code page
    auto flushBytes = [&] {
        if (!pendingBytes.isEmpty()) {
            out += EscapeText(CharsetToString(pendingBytes, charset));
            pendingBytes.clear();
        }
    };
    // Keeps the tags properly nested. With b and i open and only i wanted, first is 0: "</i></b>"
    // is written and then "<i>". The early return also guarantees that the search for the first
    // difference ends.
    auto applyTags = [&] {
        if (want == shown)
            return;
        flushBytes();
        // Close from the innermost changed tag outwards, then reopen.
        int first = 0;
        while (want[size_t(first)] == shown[size_t(first)])
            ++first;
        for (int k = 4; k >= first; --k)
            if (shown[size_t(k)]) {
                out += QStringLiteral("</%1>").arg(QLatin1String(kTags[k]));
                shown[size_t(k)] = false;
            }
        for (int k = first; k < 5; ++k)
            if (want[size_t(k)]) {
                out += QStringLiteral("<%1>").arg(QLatin1String(kTags[k]));
                shown[size_t(k)] = true;
            }
    };
    // For text that is already Unicode. applyTags returns without flushing when nothing changed,
    // so the explicit flush is needed to keep earlier bytes in front of s.
    auto appendText = [&](const QString& s) {
        applyTags();
        flushBytes();
        out += EscapeText(s);
    };

    std::vector<std::array<bool, 5>> stack;
    int skipDepth = 0; // inside a destination that holds no text
    int depth = 0;
    int ucSkip = 1;
    int toSkip = 0;
    const qsizetype n = rtf.size();
    qsizetype i = 0;
    while (i < n) {
        const char c = rtf[i];
        if (c == '{') {
            // The formatting is saved at each brace, since changes inside a group end with it.
            stack.push_back(want);
            ++depth;
            ++i;
            // Destinations: tables and starred groups hold no clue text.
            const QByteArray ahead = rtf.mid(i, 12);
            // Twelve bytes suffice for the longest name tested. Inside a skipped group nothing is
            // noted, so skipDepth keeps the outer group's depth, which is at least 1; 0 means that
            // nothing is skipped.
            if (skipDepth == 0 &&
                (ahead.startsWith("\\*") || ahead.startsWith("\\fonttbl") || ahead.startsWith("\\colortbl") ||
                 ahead.startsWith("\\stylesheet") || ahead.startsWith("\\info") || ahead.startsWith("\\pict")))
                skipDepth = depth;
            continue;
        }
        if (c == '}') {
            // A closing brace without a partner leaves the formatting as it is.
            if (!stack.empty()) {
                want = stack.back();
                stack.pop_back();
            }
            if (skipDepth == depth)
                skipDepth = 0;
            --depth;
            ++i;
            continue;
        }
        if (c == '\r' || c == '\n') {
            ++i;
            continue;
        }
        if (c != '\\') {
            if (skipDepth == 0) {
                if (toSkip > 0) {
                    --toSkip;
                } else {
                    applyTags();
                    // Ordinary characters wait along with \'hh bytes, because in a double-byte
                    // charset the second byte of a character can be a plain ASCII one.
                    pendingBytes += c;
                }
            }
            ++i;
            continue;
        }
        // A control symbol or word.
        ++i;
        if (i >= n)
            break;
        const char s = rtf[i];
        if (s == '\\' || s == '{' || s == '}') {
            if (skipDepth == 0) {
                applyTags();
                pendingBytes += s;
            }
            ++i;
            continue;
        }
        if (s == '\'') {
            // Here i stands on the apostrophe with the two hex digits behind it: \'e9 adds the
            // byte 0xE9. The three positions are passed over below in skipped groups as well.
            if (i + 2 < n && skipDepth == 0) {
                bool ok = false;
                const int byte = rtf.mid(i + 1, 2).toInt(&ok, 16);
                if (ok) {
                    if (toSkip > 0) {
                        --toSkip;
                    } else {
                        applyTags();
                        pendingBytes += char(byte);
                    }
                }
            }
            i += 3;
            continue;
        }
        if (!std::isalpha(static_cast<unsigned char>(s))) {
            ++i; // \~, \-, \_ and the like
            continue;
        }
        qsizetype j = i;
        while (j < n && std::isalpha(static_cast<unsigned char>(rtf[j])))
            ++j;
        const QByteArray word = rtf.mid(i, j - i);
        bool hasParam = false;
        int param = 0;
        qsizetype k = j;
        if (k < n && (rtf[k] == '-' || std::isdigit(static_cast<unsigned char>(rtf[k])))) {
            qsizetype e = k + 1;
            while (e < n && std::isdigit(static_cast<unsigned char>(rtf[e])))
                ++e;
            param = rtf.mid(k, e - k).toInt();
            hasParam = true;
            k = e;
        }
        // A single space belongs to the control word as its end mark; further ones are text.
        if (k < n && rtf[k] == ' ')
            ++k;
        i = k;
        if (skipDepth != 0)
            continue;
        // A missing parameter means on: \b and \b1 start bold, \b0 ends it.
        const bool on = !hasParam || param != 0;
        if (word == "b")
            want[0] = on;
        else if (word == "i")
            want[1] = on;
        else if (word == "ul")
            want[2] = on;
        else if (word == "ulnone")
            want[2] = false;
        else if (word == "sub") {
            // Subscript and superscript exclude each other, so the later one replaces the earlier.
            want[3] = true;
            want[4] = false;
        } else if (word == "super") {
            want[4] = true;
            want[3] = false;
        } else if (word == "nosupersub") {
            want[3] = want[4] = false;
        } else if (word == "plain") {
            want = {};
        } else if (word == "uc") {
            ucSkip = std::max(0, param);
        } else if (word == "u") {
            // Negative codes stand for the upper half of the 16-bit range: -10179 becomes 55357
            // and -8704 becomes 56832. Written one after the other, these two form a surrogate
            // pair, a single character.
            appendText(QString(QChar(char16_t(param < 0 ? param + 65536 : param))));
            toSkip = ucSkip;
        } else if (word == "par" || word == "line") {
            appendText(QStringLiteral("\n"));
        } else if (word == "tab") {
            appendText(QStringLiteral("\t"));
        }
    }
    // Must precede the closing tags, so that the last bytes stay inside them.
    flushBytes();
    // Close whatever is open, then drop the final paragraph mark(s).
    for (int kk = 4; kk >= 0; --kk)
        if (shown[size_t(kk)])
            out += QStringLiteral("</%1>").arg(QLatin1String(kTags[kk]));
    // Handles breaks at the bare end of the text; one that stands before closing tags, as in
    // "<b>abc\n</b>", is left to the expression below, which keeps the tags and drops the break.
    while (out.endsWith(QLatin1Char('\n')))
        out.chop(1);
    // A mark followed only by closing tags.
    static const QRegularExpression kTrail(QStringLiteral("\\n((?:</[a-z]+>)+)$"));
    out.replace(kTrail, QStringLiteral("\\1"));
    return out;
}

} // namespace qlx
