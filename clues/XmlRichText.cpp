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

} // namespace

QString RTFClueToTaggedText(const QByteArray& rtf, int charset)
{
    // The five attributes in their fixed order.
    static const char* const kTags[] = {"b", "i", "u", "sub", "sup"};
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
            stack.push_back(want);
            ++depth;
            ++i;
            // Destinations: tables and starred groups hold no clue text.
            const QByteArray ahead = rtf.mid(i, 12);
            if (skipDepth == 0 &&
                (ahead.startsWith("\\*") || ahead.startsWith("\\fonttbl") || ahead.startsWith("\\colortbl") ||
                 ahead.startsWith("\\stylesheet") || ahead.startsWith("\\info") || ahead.startsWith("\\pict")))
                skipDepth = depth;
            continue;
        }
        if (c == '}') {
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
        if (k < n && rtf[k] == ' ')
            ++k;
        i = k;
        if (skipDepth != 0)
            continue;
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
            appendText(QString(QChar(char16_t(param < 0 ? param + 65536 : param))));
            toSkip = ucSkip;
        } else if (word == "par" || word == "line") {
            appendText(QStringLiteral("\n"));
        } else if (word == "tab") {
            appendText(QStringLiteral("\t"));
        }
    }
    flushBytes();
    // Close whatever is open, then drop the final paragraph mark(s).
    for (int kk = 4; kk >= 0; --kk)
        if (shown[size_t(kk)])
            out += QStringLiteral("</%1>").arg(QLatin1String(kTags[kk]));
    while (out.endsWith(QLatin1Char('\n')))
        out.chop(1);
    // A mark followed only by closing tags.
    static const QRegularExpression kTrail(QStringLiteral("\\n((?:</[a-z]+>)+)$"));
    out.replace(kTrail, QStringLiteral("\\1"));
    return out;
}

} // namespace qlx
