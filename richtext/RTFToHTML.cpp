/*
 * Converts between RTF, HTML-like tagged text and XML nodes. RTFToHTML runs a THTMLReader, which
 * pulls tokens from the lexer, keeps a state for each text attribute and writes tags only when a
 * character or a flush needs them. RTFToTaggedText takes that result and wraps every run in its
 * own properly nested tags. SetXMLNodeRichText and XMLNodeToTaggedText carry tagged text into an
 * XML element and back, sharing the tag walker and the sorted list of open formats. The remaining
 * functions are small helpers for escaping, unescaping and font tags.
 */
#include "richtext/RTFToHTML.h"

#include "base/CodePages.h"
#include "base/GeneralProcs.h"
#include "richtext/RTFLexer.h"

#include <QMap>
#include <QRegularExpression>

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <vector>

namespace qlx {

// Gives the code page for bytes whose font names no charset. An id that is not listed, such as the
// reader's initial 1033, gets 1252.
uint32_t LangToCodePage(int langId)
{
    switch (langId) {
    case 2057:
    case 10133: return 1252;
    case 1052:
    case 1050:
    case 1029:
    case 1038:
    case 1045:
    case 1048:
    case 2074:
    case 1051:
    case 1060: return 1250;
    case 2092:
    case 1059:
    case 1026:
    case 1071:
    case 1087:
    case 1088:
    case 1104:
    case 1049:
    case 3098:
    case 1092:
    case 1058:
    case 2115: return 1251;
    case 1032: return 1253;
    case 1068:
    case 1055:
    case 1091: return 1254;
    case 1061:
    case 1062:
    case 1063: return 1257;
    default: return 1252;
    }
}

QString HTMLEscapeChar(QChar ch)
{
    switch (ch.unicode()) {
    case u'"': return QStringLiteral("&quot;");
    case u'&': return QStringLiteral("&amp;");
    case u'<': return QStringLiteral("&lt;");
    case u'>': return QStringLiteral("&gt;");
    // Control characters vanish. The reader relies on this when it emits character 0 to write tags
    // without any text.
    default: return ch.unicode() < 32 ? QString() : QString(ch);
    }
}

namespace {

// The five attributes in their fixed order.
constexpr int kAttrs = 5;
const std::array<QLatin1StringView, kAttrs> kOpenTags
    = {QLatin1StringView("<b>"), QLatin1StringView("<i>"), QLatin1StringView("<u>"), QLatin1StringView("<sub>"),
       QLatin1StringView("<sup>")};
const std::array<QLatin1StringView, kAttrs> kCloseTags
    = {QLatin1StringView("</b>"), QLatin1StringView("</i>"), QLatin1StringView("</u>"), QLatin1StringView("</sub>"),
       QLatin1StringView("</sup>")};
enum { aBold, aItalic, aUnderline, aSub, aSuper };
// An attribute goes from Off to Opening when its word is read, to Open when its tag is written, to
// Closing when it is switched off, and back to Off once the closing tag is written. One switched
// off while still Opening returns to Off directly, so no empty pair of tags appears.
enum class TAttrState { Off, Opening, Open, Closing };

// Removes the first group that starts with marker, with its closing brace;
// a group that never closes stays.
void RemoveGroup(QString& text, QLatin1StringView marker)
{
    const qsizetype start = text.indexOf(marker);
    if (start < 0)
        return;
    // Counts the braces nested inside the group. The marker's own opening brace is not counted, so
    // the closing brace met at count 0 is the group's end.
    int count = 0;
    for (qsizetype i = start + marker.size(); i < text.size(); ++i) {
        const QChar c = text[i];
        const bool escaped = i > 0 && text[i - 1] == u'\\';
        if (c == u'{' && !escaped) {
            ++count;
        } else if (c == u'}' && !escaped) {
            if (count == 0) {
                text.remove(start, i - start + 1);
                return;
            }
            --count;
        }
    }
}

// Reads one RTF text, once: Run drives the loop, Word changes the state, and Emit is the one place
// that adds tags and characters to the output. The two source strings are held by reference and
// must outlive the reader.
class THTMLReader {
public:
    THTMLReader(const QString& rtf, const QString& fontTable, bool join)
        : m_rtf(rtf)
        , m_fontTable(fontTable)
        , m_join(join)
    {
    }

    QString Run();

private:
    void Emit(QChar ch);
    // Writes tags that are due without writing a character. Pending line breaks keep waiting, so a
    // closing tag lands before them: "\b a\par\b0 x" gives "<b>a</b>", then the break, then "x".
    void Flush()
    {
        m_applied = false;
        Emit(QChar(0));
    }
    void FlushBytes();
    int FontCharset(int font);
    void Word(const TRTFToken& t);

    const QString& m_rtf;
    const QString& m_fontTable;
    // The lexer and its token names are views into this string, so it must not change once
    // tokenizing has begun.
    QString m_left;
    bool m_join;
    QString m_out;
    std::array<TAttrState, kAttrs> m_state{};
    // False while some attribute may still have a tag to write; Emit looks at Opening and Closing
    // states only then.
    bool m_applied = false;
    // False after a paragraph end, which makes the next Emit go over the attributes that are still
    // open.
    bool m_refreshed = true;
    int m_defLang = 1033;
    int m_lang = 1033;
    int m_charset = 0;
    std::vector<int> m_uc{1};
    int m_skip = 0; // characters still to skip after \u
    int m_pendingBreaks = 0;
    QByteArray m_bytes;
    // Charsets already looked up by font number; 0 is stored as well when nothing was found, so
    // the search is not repeated.
    QMap<int, int> m_fontCharsets;
};

void THTMLReader::Emit(QChar ch)
{
    const bool lineBreak = ch == u'\r' && !m_join;
    QString written;
    if (!m_refreshed) {
        // When paragraphs are joined, open attributes are closed and opened again at the next
        // character: "\b a\par b" gives "<b>a</b><b>b". All closing tags come before the first
        // opening one.
        for (int a = 0; a < kAttrs; ++a) {
            if (m_state[a] == TAttrState::Open || m_state[a] == TAttrState::Closing) {
                written += kCloseTags[a];
                if (m_state[a] == TAttrState::Closing)
                    m_state[a] = TAttrState::Off;
            }
        }
        for (int a = 0; a < kAttrs; ++a)
            if (m_state[a] == TAttrState::Open)
                written += kOpenTags[a];
        m_refreshed = true;
    }
    if (!m_applied) {
        bool waiting = false;
        for (int a = 0; a < kAttrs; ++a) {
            if (m_state[a] == TAttrState::Opening) {
                // An attribute switched on before a line break opens with the
                // first character after it.
                if (lineBreak) {
                    waiting = true;
                } else {
                    written += kOpenTags[a];
                    m_state[a] = TAttrState::Open;
                }
            } else if (m_state[a] == TAttrState::Closing) {
                written += kCloseTags[a];
                m_state[a] = TAttrState::Off;
            }
        }
        // Attributes held back by a line break leave this false, so the next character tries them
        // again.
        m_applied = !waiting;
    }
    if (lineBreak) {
        // Written before the next character, so the paragraph mark that ends
        // every document adds no line break inside the closing tags.
        ++m_pendingBreaks;
        return;
    }
    if (ch.unicode() != 0) {
        // The breaks go out before the tags gathered in this call, so in "a\par\b x" the "<b>"
        // follows the line break.
        for (; m_pendingBreaks > 0; --m_pendingBreaks)
            m_out += QLatin1StringView("\r\n");
    }
    m_out += written;
    m_out += HTMLEscapeChar(ch);
}

// Bytes of "\'xx" escapes are decoded together, so a double-byte code page
// gets its lead and trail bytes as one character.
void THTMLReader::FlushBytes()
{
    if (m_bytes.isEmpty())
        return;
    // A font charset other than 0 decides the code page; otherwise the current language does.
    const uint32_t cp = m_charset != 0 ? FontCharsetToCodePage(m_charset) : LangToCodePage(m_lang);
    const QString s = AnsiToWideCP(m_bytes, cp);
    m_bytes.clear();
    for (QChar c : s)
        if (c.unicode() != 0)
            Emit(c);
}

int THTMLReader::FontCharset(int font)
{
    auto it = m_fontCharsets.constFind(font);
    if (it != m_fontCharsets.constEnd())
        return *it;
    int charset = 0;
    // The text itself is searched if it still holds a font table after Run has removed groups;
    // otherwise the table passed in by the caller is used. With neither, the charset is 0.
    const QString* text = m_left.contains(QLatin1StringView("\\fonttbl")) ? &m_left
        : m_fontTable.contains(QLatin1StringView("\\fonttbl"))            ? &m_fontTable
                                                                          : nullptr;
    if (text) {
        // The backslash after the number keeps a search for font 1 from stopping at font 10.
        const qsizetype p = text->indexOf(QLatin1StringView("\\f") + QString::number(font) + u'\\');
        const qsizetype q = p < 0 ? -1 : text->indexOf(QLatin1StringView("\\fcharset"), p);
        // Without a closing brace after it the entry counts as cut off, and the charset stays 0.
        if (q >= 0 && text->indexOf(u'}', q) >= 0) {
            qsizetype k = q + 9;
            int v = 0;
            while (k < text->size() && (*text)[k].isDigit() && v < 256)
                v = v * 10 + ((*text)[k++].unicode() - u'0');
            charset = v;
        }
    }
    m_fontCharsets.insert(font, charset);
    return charset;
}

void THTMLReader::Word(const TRTFToken& t)
{
    const QStringView w = t.name;
    // Switches an attribute off. An Open one still needs its closing tag and waits for a Flush;
    // one that never wrote its opening tag is simply forgotten.
    auto closeIfOpen = [&](int a) {
        if (m_state[a] == TAttrState::Open)
            m_state[a] = TAttrState::Closing;
        else if (m_state[a] == TAttrState::Opening)
            m_state[a] = TAttrState::Off;
    };
    if (w == u"u") {
        if (!t.hasParam)
            return; // a damaged word changes nothing
        Emit(QChar(char16_t(t.param < 0 ? t.param + 65536 : t.param)));
        m_skip = m_uc.back();
    } else if (w == u"uc") {
        if (t.hasParam && t.param >= 0)
            m_uc.back() = t.param;
    } else if (w == u"par") {
        m_refreshed = false;
        if (!m_join)
            Emit(QChar(u'\r'));
    } else if (w == u"plain") {
        // The language returns to the default along with the attributes. One Flush writes all the
        // closing tags, and none is made when nothing was open.
        for (int a = 0; a < kAttrs; ++a)
            closeIfOpen(a);
        m_lang = m_defLang;
        for (TAttrState s : m_state)
            if (s == TAttrState::Closing) {
                Flush();
                break;
            }
    } else if (w == u"tab") {
        Emit(QChar(u' '));
    } else if (const QChar special = RTFSpecialChar(w); !special.isNull()) {
        Emit(special);
    } else if (w == u"b" || w == u"i" || w == u"ul") {
        // No number or a nonzero one switches the attribute on, and 0 switches it off. Switching
        // on what is already on changes nothing, so a repeated "\b" writes one tag.
        const int a = w == u"b" ? aBold : w == u"i" ? aItalic : aUnderline;
        m_applied = false;
        if (t.hasParam && t.param == 0) {
            closeIfOpen(a);
            Flush();
        } else if (m_state[a] == TAttrState::Off) {
            m_state[a] = TAttrState::Opening;
        }
    } else if (w == u"ulnone") {
        closeIfOpen(aUnderline);
        Flush();
    } else if (w == u"sub" || w == u"super") {
        const int a = w == u"sub" ? aSub : aSuper;
        m_applied = false;
        if (m_state[a] == TAttrState::Off)
            m_state[a] = TAttrState::Opening;
    } else if (w == u"nosupersub") {
        closeIfOpen(aSub);
        closeIfOpen(aSuper);
        Flush();
    } else if (w == u"f") {
        m_charset = t.hasParam ? FontCharset(t.param) : 0;
    } else if (w == u"deflang") {
        if (!t.hasParam)
            return;
        m_state.fill(TAttrState::Off);
        m_applied = false;
        m_refreshed = false;
        m_charset = 0;
        m_defLang = m_lang = t.param;
    } else if (w == u"lang") {
        if (t.hasParam)
            m_lang = t.param;
    }
}

QString THTMLReader::Run()
{
    // The font lookups read the text that is left.
    m_left = m_rtf;
    // The contents of these groups would otherwise come out as document text. This has to happen
    // before the lexer is made, because it reads the shortened string.
    for (const char* marker : {"{\\fonttbl", "{\\colortbl", "{\\info", "\\horzdoc{", "{\\*\\lchars", "{\\*\\fchars"})
        RemoveGroup(m_left, QLatin1StringView(marker));

    TRTFLexer lex(m_left);
    for (;;) {
        const TRTFToken t = lex.Next();
        // Collected bytes are decoded before any other token takes effect, so they use the font
        // and language in force when they were read. Line breaks in the source give no token and
        // do not split a double-byte character.
        if (t.kind != TRTFToken::Byte)
            FlushBytes();
        if (t.kind == TRTFToken::End)
            break;
        if (t.kind == TRTFToken::GroupOpen) {
            m_skip = 0;
            m_uc.push_back(m_uc.back());
            continue;
        }
        if (t.kind == TRTFToken::GroupClose) {
            m_skip = 0;
            if (m_uc.size() > 1)
                m_uc.pop_back();
            continue;
        }
        if (t.kind == TRTFToken::Symbol && t.ch == u'*') {
            lex.SkipGroup();
            m_skip = 0;
            if (m_uc.size() > 1)
                m_uc.pop_back();
            continue;
        }
        // Any token other than a brace, "\*" or the end counts as one substitute, be it a
        // character, a byte or a control word.
        if (m_skip > 0) {
            // The substitute of a \u character: one RTF character per \uc.
            --m_skip;
            continue;
        }
        switch (t.kind) {
        case TRTFToken::Text: Emit(t.ch); break;
        case TRTFToken::Byte:
            if (t.byte != 0)
                m_bytes.append(char(t.byte));
            break;
        case TRTFToken::Word: Word(t); break;
        default: break;
        }
    }
    bool any = false;
    // Whatever is still open at the end gets its closing tag, while an attribute that never
    // reached a character is dropped.
    for (TAttrState& s : m_state) {
        if (s == TAttrState::Open)
            s = TAttrState::Closing;
        if (s == TAttrState::Opening)
            s = TAttrState::Off;
        any = any || s == TAttrState::Closing;
    }
    if (any)
        Flush();

    static const QRegularExpression spaceBeforeClose(QStringLiteral(" (</\\w+>)"));
    // Moves a space from inside a closing tag to behind it: "<b>a </b>b" becomes "<b>a</b> b".
    // Done before the trimming, so that a space moved to the very end is cut off as well.
    m_out.replace(spaceBeforeClose, QStringLiteral("\\1 "));
    qsizetype end = m_out.size();
    while (end > 0 && m_out[end - 1].unicode() <= 32)
        --end;
    m_out.truncate(end);
    return m_out;
}

// Adds name to a sorted list without duplicates.
void AddSorted(QStringList& list, const QString& name)
{
    // The list must already be sorted for the binary search. Having no duplicates means that one
    // closing tag ends a format, however often it was opened.
    auto it = std::lower_bound(list.begin(), list.end(), name);
    if (it == list.end() || *it != name)
        list.insert(it, name);
}

// Walks tagged text: calls run(text, openTags) for every text between tags
// (also empty ones) and tag(name, closing) for every tag.
template <typename RunFn, typename TagFn> void WalkTagged(const QString& text, RunFn run, TagFn tag)
{
    // The text "a<b>c</b>" produces run "a", tag b, run "c", closing tag b and an empty run. A '<'
    // without a '>' makes the rest of the text the last tag.
    qsizetype i = 0;
    for (;;) {
        const qsizetype lt = text.indexOf(u'<', i);
        run(text.mid(i, (lt < 0 ? text.size() : lt) - i));
        if (lt < 0)
            return;
        const qsizetype gt = text.indexOf(u'>', lt);
        const QString inner = text.mid(lt + 1, (gt < 0 ? text.size() : gt) - lt - 1);
        if (inner.startsWith(u'/'))
            tag(inner.mid(1), true);
        else
            tag(inner, false);
        if (gt < 0)
            return;
        i = gt + 1;
    }
}

QString TrimControls(const QString& s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].unicode() <= 32)
        ++b;
    while (e > b && s[e - 1].unicode() <= 32)
        --e;
    return s.mid(b, e - b);
}

} // namespace

QString RTFToHTML(const QString& rtf, const QString& fontTable, bool joinParagraphs)
{
    if (rtf.isEmpty())
        return {};
    THTMLReader reader(rtf, fontTable, joinParagraphs);
    return reader.Run();
}

QString RTFToTaggedText(const QString& rtf, const QString& fontTable, bool keepParagraphs)
{
    // Joining is the opposite of keeping paragraphs, hence the negation.
    const QString html = RTFToHTML(rtf, fontTable, !keepParagraphs);
    if (!html.contains(u'<'))
        return html;
    static const QStringList kKnown
        = {QStringLiteral("sup"), QStringLiteral("sub"), QStringLiteral("b"), QStringLiteral("u"), QStringLiteral("i")};
    QStringList open;
    QString result;
    WalkTagged(
        html,
        [&](const QString& run) {
            if (run.isEmpty())
                return;
            // Each run gets complete pairs of its own, opened in reverse list order and closed in
            // list order. Overlapping input such as "<b><i>x</b></i>" therefore becomes
            // "<i><b>x</b></i>".
            for (qsizetype k = open.size() - 1; k >= 0; --k)
                result += u'<' + open[k] + u'>';
            result += run;
            for (const QString& name : std::as_const(open))
                result += QLatin1StringView("</") + name + u'>';
        },
        [&](const QString& name, bool closing) {
            const QString lower = name.toLower();
            if (closing)
                open.removeAll(lower);
            else if (kKnown.contains(lower))
                AddSorted(open, lower);
        });
    // The text stays entity-escaped; only blanks and control characters at both ends are cut.
    return TrimControls(result);
}

QString TextToHTML(const QString& text)
{
    QString r;
    r.reserve(text.size());
    for (QChar c : text) {
        // The '\r' alone makes the break, so a "\r\n" pair gives one "<br />" and not two.
        if (c == u'\n')
            continue;
        if (c == u'\r')
            r += QLatin1StringView("<br />\r\n");
        else
            r += HTMLEscapeChar(c);
    }
    return r;
}

QString GetWebFontName(const QString& fontName)
{
    if (fontName == u"Arial")
        return fontName + QLatin1StringView(",Helvetica,Sans Serif");
    if (fontName == u"Times New Roman")
        return fontName + QLatin1StringView(",Times");
    if (fontName == u"Book Antiqua")
        return fontName + QLatin1StringView(",Palatino");
    return fontName;
}

QString GetHTMLFontTag(const QString& fontName, int size)
{
    // A negative size is already an HTML size: -4 gives 4, as does a point size of 12.
    const int htmlSize = size < 0 ? -size : PointSizeToHTMLSize(size);
    return QLatin1StringView("<font face=\"") + GetWebFontName(fontName) + QLatin1StringView("\" size=\"")
        + QString::number(htmlSize) + QLatin1StringView("\">");
}

int PointSizeToHTMLSize(int points)
{
    if (points >= 1 && points <= 5)
        return 1;
    if (points >= 6 && points <= 9)
        return 2;
    if (points == 10 || points == 11)
        return 3;
    if (points == 12 || points == 13)
        return 4;
    if (points == 14 || points == 15)
        return 5;
    return 6;
}

QString HTMLUnescapeBasic(const QString& text)
{
    QString r = text;
    r.replace(QLatin1StringView("&gt;"), QLatin1StringView(">"));
    r.replace(QLatin1StringView("&lt;"), QLatin1StringView("<"));
    r.replace(QLatin1StringView("&quot;"), QLatin1StringView("\""));
    // The ampersand comes last, so that text is unescaped just once: "&amp;lt;" becomes "&lt;" and
    // not "<".
    r.replace(QLatin1StringView("&amp;"), QLatin1StringView("&"));
    return r;
}

QString StripMarkupTags(const QString& tagged)
{
    QString r = tagged;
    // Tags are matched exactly, in lower case and without attributes. Unescaping waits until they
    // are gone, so an escaped "&lt;b&gt;" survives as the visible text "<b>".
    for (const char* name : {"b", "i", "u", "s", "sub", "sup", "span"}) {
        r.remove(u'<' + QLatin1StringView(name) + u'>');
        r.remove(QLatin1StringView("</") + QLatin1StringView(name) + u'>');
    }
    return HTMLUnescape(r);
}

void SetXMLNodeRichText(const QString& tagged, pugi::xml_node element)
{
    // Text without tags goes straight into the element with no child nodes; an empty text leaves
    // the element as it was.
    if (!tagged.contains(u'<')) {
        const QString text = HTMLUnescapeBasic(tagged);
        if (!text.isEmpty())
            element.text().set(text.toUtf8().constData());
        return;
    }
    QStringList open;
    pugi::xml_node last;
    WalkTagged(
        tagged,
        [&](const QString& run) {
            if (run.isEmpty())
                return;
            const bool blank = std::all_of(run.begin(), run.end(), [](QChar c) { return c.unicode() <= 32; });
            // White space between two runs joins the text before it instead of forming an element
            // of its own: "<b>a</b> <i>c</i>" stores "a " in the b element.
            if (blank && last) {
                const QByteArray joined = QByteArray(last.text().get()) + run.toUtf8();
                last.text().set(joined.constData());
                return;
            }
            pugi::xml_node chainTop;
            pugi::xml_node node = element;
            // A run without formats gets a span. Otherwise the open formats nest in sorted order
            // with the text in the innermost: "<u><b>x</b></u>" becomes a b element holding a u
            // element.
            if (open.isEmpty()) {
                node = chainTop = element.append_child("span");
            } else {
                for (const QString& name : std::as_const(open)) {
                    node = node.append_child(name.toUtf8().constData());
                    if (!chainTop)
                        chainTop = node;
                }
            }
            // Only a blank run with no run before it gets here; the attribute tells XML readers to
            // keep its white space.
            if (blank)
                chainTop.append_attribute("xml:space").set_value("preserve");
            node.text().set(HTMLUnescapeBasic(run).toUtf8().constData());
            last = node;
        },
        [&](const QString& name, bool closing) {
            // Only the formats the format knows become elements: any other
            // tag in the text (a text from a received file may hold one)
            // is left out, never written as an element of its name.
            static const QStringList kFormats = {QStringLiteral("b"), QStringLiteral("i"), QStringLiteral("u"),
                                                 QStringLiteral("sub"), QStringLiteral("sup")};
            const QString lower = name.toLower();
            if (!kFormats.contains(lower))
                return;
            if (closing)
                open.removeAll(lower);
            else
                AddSorted(open, lower);
        });
}

QString XMLNodeToTaggedText(pugi::xml_node element)
{
    bool hasElements = false;
    // Known before the text is read, since white space in front of the first element must be
    // judged by the same rule as that after it.
    for (pugi::xml_node child = element.first_child(); child && !hasElements; child = child.next_sibling())
        hasElements = child.type() == pugi::node_element;
    QString r;
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) {
            const QString text = WithoutInvisibleMarks(QString::fromUtf8(child.value()));
            // Between elements, white space alone is the file's indentation.
            if (!hasElements || !text.trimmed().isEmpty())
                r += XMLEscapeText(text, false);
        } else if (child.type() == pugi::node_element) {
            // The child returns its content with its own tags around it, if it is one of the five
            // formats; a span or any other element contributes only its content.
            r += XMLNodeToTaggedText(child);
        }
    }
    // Elements are matched by their local name, whatever their prefix.
    QString name = QString::fromUtf8(element.name());
    // Without a colon indexOf gives -1, so the whole name is kept; "x:b" becomes "b".
    name = name.mid(name.indexOf(u':') + 1);
    if (name == u"b" || name == u"i" || name == u"u" || name == u"sub" || name == u"sup")
        return u'<' + name + u'>' + r + QLatin1StringView("</") + name + u'>';
    return r;
}

QString XMLEscapeText(const QString& text, bool escapeQuotes)
{
    QString r;
    r.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case u'&': r += QLatin1StringView("&amp;"); break;
        case u'<': r += QLatin1StringView("&lt;"); break;
        case u'>': r += QLatin1StringView("&gt;"); break;
        case u'"':
            // Quotes need escaping inside attribute values but may stand as they are in element
            // text, so the caller chooses.
            if (escapeQuotes)
                r += QLatin1StringView("&quot;");
            else
                r += c;
            break;
        default:
            // Characters that XML does not allow are left out, since escaping would not make them
            // valid.
            if (IsXmlChar(c.unicode()))
                r += c;
        }
    }
    return r;
}

} // namespace qlx
