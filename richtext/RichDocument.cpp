/*
 * Carries rich text between RTF and a QTextDocument. Reading runs through TDocReader, which pulls
 * tokens from the lexer, keeps one state per open group and inserts runs of equal format at a text
 * cursor. Writing works in three passes: the document is cut into pieces, the pieces into segments
 * of one charset, and then the text is put out, because the font and colour tables gathered from
 * the segments must stand before the body. Both directions use kCharsetProperty on the character
 * format: the reader stores a font's charset there and the writer prefers it when it chooses how
 * to encode a character.
 */
#include "richtext/RichDocument.h"

#include "base/CodePages.h"
#include "richtext/RTFLexer.h"
#include "richtext/RTFToHTML.h"
#include "richtext/RTFUtils.h"

#include <QMap>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <vector>

namespace qlx {

namespace {

// Destinations whose text is never document text.
bool IsSkippedDestination(QStringView w)
{
    // The match is exact and case-sensitive. A field's instruction ("fldinst") is listed but its
    // result ("fldrslt") is not, so the visible text of a field is still read.
    static const char* const kSkip[] = {"stylesheet",
                                        "info",
                                        "pict",
                                        "object",
                                        "header",
                                        "headerl",
                                        "headerr",
                                        "headerf",
                                        "footer",
                                        "footerl",
                                        "footerr",
                                        "footerf",
                                        "footnote",
                                        "annotation",
                                        "themedata",
                                        "colorschememapping",
                                        "latentstyles",
                                        "datastore",
                                        "xmlnstbl",
                                        "listtable",
                                        "listoverridetable",
                                        "revtbl",
                                        "rsidtbl",
                                        "generator",
                                        "filetbl",
                                        "pgdsctbl",
                                        "nonshppict",
                                        "shppict",
                                        "shp",
                                        "bkmkstart",
                                        "bkmkend",
                                        "fldinst",
                                        "userprops",
                                        "docvar",
                                        "template",
                                        "xe",
                                        "tc",
                                        "txe",
                                        "falt",
                                        "panose",
                                        "atnid",
                                        "atnauthor",
                                        "private",
                                        "mmathPr",
                                        "fchars",
                                        "lchars",
                                        "background",
                                        "sp",
                                        "sn",
                                        "sv",
                                        "blipuid",
                                        "wgrffmtfilter",
                                        "pnseclvl",
                                        "pntext",
                                        "listtext",
                                        "defchp",
                                        "defpap",
                                        "ftnsep",
                                        "ftnsepc",
                                        "aftnsep",
                                        "aftnsepc",
                                        "ftncn",
                                        "aftncn",
                                        "objdata",
                                        "objclass",
                                        "result",
                                        "comment",
                                        "company",
                                        "operator",
                                        "title",
                                        "author",
                                        "subject",
                                        "keywords",
                                        "doccomm",
                                        "creatim",
                                        "revtim",
                                        "printim",
                                        "buptim",
                                        "leveltext",
                                        "levelnumbers"};
    for (const char* s : kSkip)
        if (w == QLatin1StringView(s))
            return true;
    return false;
}

// The formatting of one RTF group. An opening brace pushes a copy of the current state and a
// closing brace drops it, so whatever a group changes ends with the group, the destination
// included.
struct TState {
    enum Dest { Text, FontTable, ColorTable };
    Dest dest = Text;
    bool bold = false, italic = false, underline = false, strike = false;
    int valign = 0; // 1 subscript, 2 superscript
    int font = -1; // -1: the default font
    int fs = 0; // half-points; 0: the document's size
    int cf = 0;
    int uc = 1;
    int lang = -1;
};

struct TFontEntry {
    QString name;
    int charset = 0;
};

// Reads one RTF text into the cursor's document. Characters wait in m_text as long as their format
// stays the same, and raw code page bytes wait in m_bytes until another kind of token comes; both
// must be flushed before the state they depend on changes. The cursor is held by reference, so it
// must outlive the reader.
class TDocReader {
public:
    TDocReader(QTextCursor& cursor, QStringView rtf)
        : m_cursor(cursor)
        , m_lex(rtf)
    {
        // Text that names no font or size takes those of the insertion point.
        QTextCursor first = cursor;
        // charFormat() describes the character before the position. Stepping over the first
        // selected character therefore yields the format of the text being replaced. This has to
        // happen here, on a copy, because Run deletes the selection.
        if (cursor.hasSelection()) {
            first.setPosition(cursor.selectionStart());
            first.movePosition(QTextCursor::NextCharacter);
        }
        m_base = first.charFormat();
    }
    void Run();

private:
    TState& S() { return m_stack.back(); }
    void Word(const TRTFToken& t);
    void AddChar(QChar c);
    // Paragraph marks are counted, and the blocks are made when the next character arrives.
    // "a\par\par b" inserts two blocks, while a \par with no text after it inserts none.
    void AddParagraph()
    {
        FlushText();
        ++m_pendingPars;
    }
    void FlushText();
    void FlushBytes();
    void Changed() { m_formatDirty = true; }
    QTextCharFormat Format();
    uint32_t CodePage();
    // Waiting bytes belong to the font of the group that closes, so they are decoded before its
    // state goes. The bottom state is kept, which leaves S() valid after a surplus closing brace.
    // Also called after SkipGroup, to drop the state that the skipped group's opening brace
    // pushed.
    void PopGroup()
    {
        FlushBytes();
        if (m_stack.size() > 1)
            m_stack.pop_back();
        m_skip = 0;
        Changed();
    }

    QTextCursor& m_cursor;
    TRTFLexer m_lex;
    std::vector<TState> m_stack{TState{}};
    QMap<int, TFontEntry> m_fonts;
    // The font table entry being filled: the number of the last \f seen inside the table.
    int m_tableFont = 0;
    // Indexed by the \cf number. Entry 0 is whatever stands before the first semicolon of the
    // table.
    QList<QColor> m_colors;
    // Components of the colour entry being read; -1 means that the entry has not named that
    // component.
    int m_red = -1, m_green = -1, m_blue = -1;
    int m_deff = 0;
    uint32_t m_ansiCodePage = 1252;
    QString m_text;
    QTextCharFormat m_format; // of the text waiting in m_text
    QTextCharFormat m_current; // of the reader's state
    QTextCharFormat m_base;
    // True when the state has changed since m_current was built. Whoever changes a field of TState
    // that Format reads must call Changed(), or the text goes on in the old format.
    bool m_formatDirty = true;
    int m_pendingPars = 0;
    // Paragraph alignment from \ql, \qc, \qr; documents that never name one
    // leave the paragraphs they are inserted into as they are.
    bool m_alignSeen = false;
    Qt::Alignment m_align = Qt::AlignLeft;
    QByteArray m_bytes;
    int m_skip = 0;
};

// Builds the format from the group state and caches it until Changed() is called. A font or size
// that the RTF leaves open comes from m_base, the format at the insertion point.
QTextCharFormat TDocReader::Format()
{
    if (!m_formatDirty)
        return m_current;
    const TState& s = S();
    QTextCharFormat f;
    f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(s.italic);
    f.setFontUnderline(s.underline);
    f.setFontStrikeOut(s.strike);
    f.setVerticalAlignment(s.valign == 1       ? QTextCharFormat::AlignSubScript
                               : s.valign == 2 ? QTextCharFormat::AlignSuperScript
                                               : QTextCharFormat::AlignNormal);
    // A font number missing from the table, or an entry without a name, falls through to the font
    // of the insertion point. This covers documents with an empty font table.
    const auto font = m_fonts.constFind(s.font >= 0 ? s.font : m_deff);
    if (font != m_fonts.constEnd() && !font->name.isEmpty()) {
        f.setFontFamilies(QStringList{font->name});
        f.setProperty(kCharsetProperty, font->charset);
    } else if (m_base.hasProperty(QTextFormat::FontFamilies)) {
        f.setProperty(QTextFormat::FontFamilies, m_base.property(QTextFormat::FontFamilies));
        if (m_base.hasProperty(kCharsetProperty))
            f.setProperty(kCharsetProperty, m_base.property(kCharsetProperty));
    }
    // \fs25 gives 12.5 points.
    if (s.fs > 0)
        f.setFontPointSize(s.fs / 2.0);
    else if (m_base.hasProperty(QTextFormat::FontPointSize))
        f.setFontPointSize(m_base.fontPointSize());
    // \cf0, numbers beyond the table and entries without components set no foreground, so the text
    // keeps the default colour of wherever it is shown.
    if (s.cf > 0 && s.cf < m_colors.size() && m_colors[s.cf].isValid())
        f.setForeground(m_colors[s.cf]);
    m_current = f;
    m_formatDirty = false;
    return f;
}

// The code page for raw bytes, in order of precedence: the font's charset unless it is 0, then the
// language of the group, then \ansicpg.
uint32_t TDocReader::CodePage()
{
    const TState& s = S();
    const auto font = m_fonts.constFind(s.font >= 0 ? s.font : m_deff);
    const int charset = font != m_fonts.constEnd() ? font->charset : 0;
    if (charset != 0)
        return FontCharsetToCodePage(charset);
    if (s.lang >= 0)
        return LangToCodePage(s.lang);
    return m_ansiCodePage;
}

void TDocReader::FlushText()
{
    if (m_text.isEmpty())
        return;
    m_cursor.insertText(m_text, m_format);
    m_text.clear();
}

void TDocReader::FlushBytes()
{
    if (m_bytes.isEmpty())
        return;
    const QByteArray bytes = m_bytes;
    m_bytes.clear();
    // The bytes are decoded together because a character can take several of them: in code page
    // 932, 82 A0 is a single character. Font names are decoded as 1252 whatever the current font.
    const QString s = AnsiToWideCP(bytes, S().dest == TState::FontTable ? 1252 : CodePage());
    for (QChar c : s)
        if (c.unicode() != 0)
            AddChar(c);
}

// Takes a decoded character to the destination of the current group: a font name, the end of a
// colour entry, or the document. Text is not inserted at once but joins m_text.
void TDocReader::AddChar(QChar c)
{
    TState& s = S();
    if (s.dest == TState::FontTable) {
        if (c == u';') {
            m_fonts[m_tableFont].name = m_fonts[m_tableFont].name.trimmed();
        } else {
            m_fonts[m_tableFont].name += c;
        }
        return;
    }
    if (s.dest == TState::ColorTable) {
        // An entry that names no component becomes an invalid colour, which Format ignores. If at
        // least one is named, the others count as 0: \red255; gives pure red.
        if (c == u';') {
            m_colors.append(
                m_red < 0 && m_green < 0 && m_blue < 0
                    ? QColor()
                    : QColor(std::clamp(m_red, 0, 255), std::clamp(m_green, 0, 255), std::clamp(m_blue, 0, 255)));
            m_red = m_green = m_blue = -1;
        }
        return;
    }
    // The block breaks held back by AddParagraph are made now that text follows them.
    if (m_pendingPars > 0) {
        FlushText();
        for (; m_pendingPars > 0; --m_pendingPars)
            m_cursor.insertBlock();
    }
    // The alignment is set when a character arrives, after the pending blocks exist, so it lands
    // on the paragraph the character belongs to. An alignment word in mid-paragraph realigns that
    // whole paragraph.
    if (m_alignSeen && m_cursor.blockFormat().alignment() != m_align) {
        FlushText();
        QTextBlockFormat block = m_cursor.blockFormat();
        block.setAlignment(m_align);
        m_cursor.setBlockFormat(block);
    }
    const QTextCharFormat f = Format();
    // m_text is inserted with m_format, so the waiting run has to leave before m_format takes the
    // new value.
    if (!m_text.isEmpty() && !(f == m_format))
        FlushText();
    m_format = f;
    m_text += c;
}

// Applies one control word. The skipped destinations are tested first, then the two table
// destinations, which swallow every other word, so formatting words inside a table never touch the
// text state.
void TDocReader::Word(const TRTFToken& t)
{
    const QStringView w = t.name;
    TState& s = S();
    // "\b" and "\b1" switch on, "\b0" switches off.
    const bool on = !t.hasParam || t.param != 0;
    // PopGroup shortens the stack that s refers into, so s must not be used after it.
    if (IsSkippedDestination(w)) {
        m_lex.SkipGroup();
        PopGroup();
        return;
    }
    if (s.dest == TState::FontTable) {
        // \f with a number starts a fresh entry, replacing an earlier one of the same number;
        // \fcharset then applies to that entry.
        if (w == u"f" && t.hasParam)
            m_fonts[m_tableFont = t.param] = TFontEntry{};
        else if (w == u"fcharset" && t.hasParam)
            m_fonts[m_tableFont].charset = t.param;
        return;
    }
    if (s.dest == TState::ColorTable) {
        if (w == u"red")
            m_red = t.param;
        else if (w == u"green")
            m_green = t.param;
        else if (w == u"blue")
            m_blue = t.param;
        return;
    }
    // The destination is set on the current group. The nested group of each font inherits it, and
    // it ends when the table's own group closes.
    if (w == u"fonttbl") {
        s.dest = TState::FontTable;
    } else if (w == u"colortbl") {
        s.dest = TState::ColorTable;
        m_red = m_green = m_blue = -1;
    } else if (w == u"ansicpg") {
        if (t.hasParam && t.param > 0)
            m_ansiCodePage = uint32_t(t.param);
    } else if (w == u"deff") {
        if (t.hasParam)
            m_deff = t.param;
    } else if (w == u"u") {
        if (!t.hasParam)
            return;
        // The parameter is a signed 16-bit number, so -10179 stands for 65536 - 10179 = 55357, the
        // code unit D83D. The next s.uc tokens are its substitute, which Run passes over.
        AddChar(QChar(char16_t(t.param < 0 ? t.param + 65536 : t.param)));
        m_skip = s.uc;
    } else if (w == u"uc") {
        if (t.hasParam && t.param >= 0)
            s.uc = t.param;
    } else if (w == u"par" || w == u"row" || w == u"nestrow" || w == u"page" || w == u"sect") {
        // Table rows end like paragraphs and cells further down become tabs, so a table turns into
        // lines of tab-separated text.
        AddParagraph();
    } else if (w == u"pard") {
        if (m_alignSeen)
            m_align = Qt::AlignLeft;
    } else if (w == u"ql" || w == u"qc" || w == u"qr" || w == u"qj") {
        // Justified text is read as left-aligned.
        m_alignSeen = true;
        m_align = w == u"qc" ? Qt::AlignHCenter : w == u"qr" ? Qt::AlignRight : Qt::AlignLeft;
    } else if (w == u"line") {
        // A line separator breaks the line without starting a new block, so the paragraph and its
        // alignment go on.
        AddChar(QChar::LineSeparator);
    } else if (w == u"tab" || w == u"cell" || w == u"nestcell") {
        AddChar(QChar(u'\t'));
    } else if (const QChar special = RTFSpecialChar(w); !special.isNull()) {
        AddChar(special);
    } else if (w == u"bullet") {
        AddChar(QChar(0x2022));
    } else if (w == u"emspace") {
        AddChar(QChar(0x2003));
    } else if (w == u"enspace") {
        AddChar(QChar(0x2002));
    } else if (w == u"plain") {
        s.bold = s.italic = s.underline = s.strike = false;
        s.valign = 0;
        s.font = -1;
        s.fs = 0;
        s.cf = 0;
        Changed();
    } else if (w == u"b") {
        s.bold = on;
        Changed();
    } else if (w == u"i") {
        s.italic = on;
        Changed();
    } else if (w == u"ulnone") {
        s.underline = false;
        Changed();
    } else if (w == u"ul" || (w.startsWith(u"ul") && w != u"ulc")) {
        s.underline = on;
        Changed();
    } else if (w == u"strike" || w == u"striked") {
        s.strike = on;
        Changed();
    } else if (w == u"sub") {
        s.valign = 1;
        Changed();
    } else if (w == u"super") {
        s.valign = 2;
        Changed();
    } else if (w == u"nosupersub") {
        s.valign = 0;
        Changed();
    } else if (w == u"f") {
        s.font = t.hasParam ? t.param : -1;
        Changed();
    } else if (w == u"fs") {
        // A missing size, or one outside 1 to 3199 half-points, becomes 0, which Format reads as
        // the size of the insertion point.
        s.fs = t.hasParam && t.param > 0 && t.param < 3200 ? t.param : 0;
        Changed();
    } else if (w == u"cf") {
        s.cf = t.hasParam ? t.param : 0;
        Changed();
    } else if (w == u"lang") {
        // No Changed() is needed, since the language affects CodePage and not the format.
        if (t.hasParam)
            s.lang = t.param;
    }
}

// Drives the lexer to its end. The edit block makes the removal of the selection and all
// insertions a single undo step.
void TDocReader::Run()
{
    m_cursor.beginEditBlock();
    m_cursor.removeSelectedText();
    for (;;) {
        const TRTFToken t = m_lex.Next();
        // Anything but a further byte may change the font, the language or the group, so the bytes
        // gathered so far are decoded under the state they were read in. This also covers the end
        // of the input.
        if (t.kind != TRTFToken::Byte)
            FlushBytes();
        if (t.kind == TRTFToken::End)
            break;
        switch (t.kind) {
        case TRTFToken::GroupOpen:
            m_stack.push_back(m_stack.back());
            m_skip = 0;
            continue;
        case TRTFToken::GroupClose: PopGroup(); continue;
        case TRTFToken::Symbol:
            // \* marks a destination that a reader may ignore. The whole group is dropped without
            // looking at its name.
            if (t.ch == u'*') {
                m_lex.SkipGroup();
                PopGroup();
                continue;
            }
            break;
        default: break;
        }
        if (m_skip > 0 && S().dest == TState::Text) {
            --m_skip; // the substitute of a \u character
            continue;
        }
        switch (t.kind) {
        case TRTFToken::Text: AddChar(t.ch); break;
        case TRTFToken::Byte:
            if (t.byte != 0)
                m_bytes.append(char(t.byte));
            break;
        case TRTFToken::Word: Word(t); break;
        default: break;
        }
    }
    // Paragraph marks still pending here are dropped, so the cursor stays in the last paragraph
    // that received text.
    FlushText();
    m_cursor.endEditBlock();
}

// ---- writer

struct TPiece {
    QString text;
    QTextCharFormat format;
    bool paragraph = false;
    int align = -1; // at a paragraph's start: 0 left, 1 centre, 2 right
};

// Justified blocks are written as left-aligned.
int BlockAlign(const QTextBlock& b)
{
    const Qt::Alignment a = b.blockFormat().alignment();
    if (a.testFlag(Qt::AlignHCenter))
        return 1;
    return a.testFlag(Qt::AlignRight) ? 2 : 0;
}

int PreferredCharset(const QTextCharFormat& f)
{
    return f.hasProperty(kCharsetProperty) ? f.intProperty(kCharsetProperty) : 0;
}

// The charset a character is written in; -1 for characters every charset
// writes alike.
int CharsetFor(QChar c, int preferred)
{
    // Neutral characters return -1 so that they never split a run; the caller leaves them with the
    // text around them.
    if (c.unicode() < 128 || c == QChar::LineSeparator)
        return -1;
    const QString s(c);
    // The preferred charset wins if it can hold the character, which keeps neighbouring text in
    // one font entry. Next comes 0, then whatever FindEncodableCharset offers.
    if (preferred != 0 && preferred != 1 && CanEncode(s, preferred))
        return preferred;
    if (CanEncode(s, 0))
        return 0;
    const int found = FindEncodableCharset(s, -99);
    return found == -99 ? 0 : found;
}

} // namespace

// Replaces the cursor's selection, if it has one, and leaves the cursor behind the inserted text.
void InsertRTF(QTextCursor& cursor, const QString& rtf)
{
    TDocReader reader(cursor, rtf);
    reader.Run();
}

void SetDocumentRTF(QTextDocument& doc, const QString& rtf)
{
    doc.clear();
    QTextCursor cursor(&doc);
    InsertRTF(cursor, rtf);
}

QString RTFToPlainText(const QString& rtf)
{
    QTextDocument doc;
    SetDocumentRTF(doc, rtf);
    return DocumentText(doc);
}

// Each separator is exchanged for one character, so an offset in the result is also a position in
// the document.
QString DocumentText(const QTextDocument& doc)
{
    QString text = doc.toRawText();
    for (QChar& c : text)
        if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator)
            c = u'\n';
    return text;
}

// Writes the positions from "from" up to but not including "to"; a negative "to" means the end of
// the document. Text without a foreground of its own is written in defaultColor.
QString DocumentToRTF(const QTextDocument& doc, int from, int to, const QColor& defaultColor)
{
    // A document holding "abc" has a characterCount of 4, which makes last 3; an empty one gives
    // 0.
    const int last = doc.characterCount() - 1; // without the final paragraph mark
    if (to < 0 || to > last)
        to = last;
    from = std::clamp(from, 0, to);
    const bool whole = from == 0 && to == last;

    std::vector<TPiece> pieces;
    bool aligned = false;
    // If every block in the range is left-aligned, no alignment word is written at all, and
    // reading the result back leaves the target paragraphs' alignment alone.
    for (QTextBlock b = doc.findBlock(from); b.isValid() && b.position() <= to; b = b.next())
        aligned = aligned || BlockAlign(b) != 0;
    for (QTextBlock b = doc.findBlock(from); b.isValid() && b.position() <= to; b = b.next()) {
        if (aligned)
            pieces.push_back({QString(), QTextCharFormat(), false, BlockAlign(b)});
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment frag = it.fragment();
            // Clips the fragment to the range: with a fragment at 10 of length 5 and a range of 12
            // to 14, s is 12, e is 14 and mid(2, 2) is taken.
            const int s = std::max(frag.position(), from);
            const int e = std::min(frag.position() + frag.length(), to);
            if (s < e)
                pieces.push_back({frag.text().mid(s - frag.position(), e - s), frag.charFormat(), false});
        }
        // The paragraph mark sits at the block's last position. For "abc" at 0 that is 3, so it is
        // included when "to" is 4 but not when it is 3.
        if (b.position() + b.length() - 1 < to)
            pieces.push_back({QString(), QTextCharFormat(), true});
    }

    const QFont defFont = doc.defaultFont();
    QList<QPair<QString, int>> fonts;
    QList<QRgb> colors;
    auto fontIndex = [&](const QString& family, int charset) {
        // The charset is part of the key, so one family used with two charsets gets two entries in
        // the font table.
        const QPair<QString, int> key(family, charset);
        qsizetype i = fonts.indexOf(key);
        if (i < 0) {
            fonts.append(key);
            i = fonts.size() - 1;
        }
        return int(i);
    };
    auto colorIndex = [&](const QColor& c) {
        const QRgb rgb = c.rgb() & 0xFFFFFF;
        qsizetype i = colors.indexOf(rgb);
        if (i < 0) {
            colors.append(rgb);
            i = colors.size() - 1;
        }
        // Numbers start at 1 because the colour table opens with an empty entry 0.
        return int(i) + 1;
    };

    // A run that shares one format and one charset. With paragraph set it is a paragraph end or,
    // if font is -2, an alignment mark that carries the alignment in valign.
    struct TSegment {
        QString text;
        int font, fs, color, charset;
        bool bold, italic, underline, strike;
        int valign;
        bool paragraph;
    };
    std::vector<TSegment> segments;
    for (const TPiece& p : pieces) {
        if (p.paragraph) {
            segments.push_back({QString(), 0, 0, 0, 0, false, false, false, false, 0, true});
            continue;
        }
        if (p.align >= 0) {
            segments.push_back({QString(), 0, 0, 0, 0, false, false, false, false, p.align, true});
            segments.back().font = -2; // marks an alignment, not a paragraph end
            continue;
        }
        const QTextCharFormat& f = p.format;
        const QStringList families = f.fontFamilies().toStringList();
        const QString family = families.isEmpty() || families[0].isEmpty() ? defFont.family() : families[0];
        const double points = f.hasProperty(QTextFormat::FontPointSize) && f.fontPointSize() > 0
            ? f.fontPointSize()
            : (defFont.pointSizeF() > 0 ? defFont.pointSizeF() : 12.0);
        // Rounds to the nearest half-point: 11.3 points give 23, which is 11.5 points.
        const int fs = int(points * 2 + 0.5);
        const QBrush fg = f.foreground();
        const int color = colorIndex(
            f.hasProperty(QTextFormat::ForegroundBrush) && fg.style() != Qt::NoBrush ? fg.color() : defaultColor);
        const int valign = f.verticalAlignment() == QTextCharFormat::AlignSubScript ? 1
            : f.verticalAlignment() == QTextCharFormat::AlignSuperScript            ? 2
                                                                                    : 0;
        const bool bold = f.fontWeight() >= QFont::DemiBold;
        const int preferred = PreferredCharset(f);
        // Split the run where its characters need another character set.
        int runCharset = -1;
        QString run;
        auto flush = [&] {
            if (run.isEmpty())
                return;
            // A run of neutral characters alone has runCharset -1 and takes the preferred charset,
            // with 1 written as 0.
            const int cs = runCharset < 0 ? (preferred == 1 ? 0 : preferred) : runCharset;
            segments.push_back({run, fontIndex(family, cs), fs, color, cs, bold, f.fontItalic(), f.fontUnderline(),
                                f.fontStrikeOut(), valign, false});
            run.clear();
        };
        for (QChar c : p.text) {
            // Stands for an embedded object such as an image, which is left out of the RTF.
            if (c == QChar::ObjectReplacementCharacter)
                continue;
            const int cs = CharsetFor(c, preferred);
            // The run is cut when a character needs another charset than the run already has.
            // Neutral characters stay with the run that is open, so they do not force a change of
            // font.
            if (cs >= 0 && runCharset >= 0 && cs != runCharset)
                flush();
            if (cs >= 0)
                runCharset = cs;
            run += c;
        }
        flush();
    }
    // Happens when the range holds no text. \deff0 in the header needs a font 0 to refer to.
    if (fonts.isEmpty())
        fontIndex(defFont.family(), 0);
    if (colors.isEmpty())
        colorIndex(defaultColor);

    QString out = QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl");
    // The position in the list is the number that \f uses in the body, so the order must not
    // change once the segments are built.
    for (qsizetype i = 0; i < fonts.size(); ++i)
        out += QStringLiteral("{\\f%1\\fnil\\fcharset%2 %3;}")
                   .arg(i)
                   .arg(fonts[i].second)
                   .arg(RTFEscapeText(fonts[i].first, 1252, false));
    out += QLatin1StringView("}{\\colortbl ;");
    for (QRgb c : std::as_const(colors))
        out += QStringLiteral("\\red%1\\green%2\\blue%3;").arg(qRed(c)).arg(qGreen(c)).arg(qBlue(c));
    out += QLatin1StringView("}\\viewkind4\\uc1\\pard");

    // The -1 values make the first run write its colour, font and size in full; after that a word
    // is written when its value changes.
    int font = -1, fs = -1, color = -1, valign = 0;
    bool bold = false, italic = false, underline = false, strike = false;
    int align = 0;
    for (const TSegment& s : segments) {
        if (s.paragraph && s.font == -2) {
            // No \pard follows in the body, so an alignment holds until the next word changes it.
            // The sequence left, centre, left writes nothing, \qc and \ql.
            if (s.valign != align)
                out += QLatin1StringView(s.valign == 1 ? "\\qc " : s.valign == 2 ? "\\qr " : "\\ql ");
            align = s.valign;
            continue;
        }
        if (s.paragraph) {
            // The line break ends the control word and is not text to an RTF reader.
            out += QLatin1StringView("\\par\r\n");
            continue;
        }
        // The words are strung together without spaces, as each backslash ends the word before it.
        // The one space added after the last keeps text such as "1" from being read as its
        // parameter.
        QString words;
        if (s.color != color)
            words += QLatin1StringView("\\cf") + QString::number(color = s.color);
        if (s.font != font)
            words += QLatin1StringView("\\f") + QString::number(font = s.font);
        if (s.fs != fs)
            words += QLatin1StringView("\\fs") + QString::number(fs = s.fs);
        auto toggle = [&](bool& cur, bool want, const char* onWord, const char* offWord) {
            if (cur != want)
                words += QLatin1StringView(want ? onWord : offWord);
            cur = want;
        };
        toggle(bold, s.bold, "\\b", "\\b0");
        toggle(italic, s.italic, "\\i", "\\i0");
        toggle(underline, s.underline, "\\ul", "\\ulnone");
        toggle(strike, s.strike, "\\strike", "\\strike0");
        if (s.valign != valign) {
            // Going from subscript to superscript writes \nosupersub\super.
            if (valign != 0)
                words += QLatin1StringView("\\nosupersub");
            if (s.valign == 1)
                words += QLatin1StringView("\\sub");
            else if (s.valign == 2)
                words += QLatin1StringView("\\super");
            valign = s.valign;
        }
        if (!words.isEmpty())
            out += words + u' ';
        // The same charset stands as \fcharset in the run's font entry, so a reader decodes the
        // bytes in the code page they were written in.
        const uint32_t cp = FontCharsetToCodePage(s.charset);
        qsizetype start = 0;
        // k runs one step past the last character so that the tail is written too. For "ab", a
        // line separator and "cd", k = 2 writes "ab" and \line, and k = 5 writes "cd".
        for (qsizetype k = 0; k <= s.text.size(); ++k) {
            if (k == s.text.size() || s.text[k] == QChar::LineSeparator) {
                out += RTFEscapeText(s.text.mid(start, k - start), cp, false);
                if (k < s.text.size())
                    out += QLatin1StringView("\\line ");
                start = k + 1;
            }
        }
    }
    // A whole document ends with its final paragraph mark, while a partial range does not.
    // TDocReader ignores a trailing \par, so reading the text back adds no empty paragraph.
    if (whole)
        out += QLatin1StringView("\\par");
    out += u'}';
    return out;
}

} // namespace qlx
