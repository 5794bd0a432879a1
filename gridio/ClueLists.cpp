// Clue lists as RTF fragments and HTML: headings, numbers, clue texts (plain
// or rich), enumerations and answers, and the lists of answers, citations
// and fill-in words. Every text that comes from a file or a setting enters
// RTF only escaped and HTML only as entities; patterns are filled by
// concatenation, so a "%" in a text is never read as a placeholder.

#include "gridio/ClueLists.h"

#include "gridio/PlainText.h"

#include "base/CodePages.h"
#include "base/Exceptions.h"
#include "grid/ClueRichEdit.h"
#include "grid/LinkWords.h"
#include "richtext/RTFLexer.h"
#include "richtext/RTFToHTML.h"
#include "richtext/RTFUtils.h"
#include "grid/Grid.h"

#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <optional>

namespace qlx {

// ---------------------------------------------------------------- helpers

bool IsAllDigits(const QString& text)
{
    // Only the ASCII digits count, and an empty text passes too, so the callers here test for an
    // empty clue format first.
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// Drops the characters that could end a font table entry (backslash, braces, semicolon) or an HTML
// attribute (quotes, angle brackets, ampersand), as the same name goes into both. A name made up
// of nothing else comes back empty.
QString SafeFontName(const QString& name)
{
    QString r;
    r.reserve(name.size());
    for (QChar c : name) {
        if (c.unicode() < 32 || QStringView(u"\\{};\"<>&").contains(c))
            continue;
        r += c;
    }
    return r.trimmed();
}

// Turns a citation into the text of an href attribute, or gives an empty string when it makes no
// link; ClueBody then writes no hint. A space inside the trimmed text rules it out, so an ordinary
// phrase never becomes a link: "./page" is kept as a relative path, "page" gives nothing.
QString HintLinkTarget(const QString& citation)
{
    const QString c = citation.trimmed();
    if (c.isEmpty())
        return {};
    for (QChar ch : c)
        if (ch.isSpace() || ch.unicode() < 32 || ch == u'"' || ch == u'<' || ch == u'>' || ch == u'\\')
            return {};
    QString target;
    // A text starting with "//" names a host and not a path, so it has to pass the test for a dot
    // or a scheme below.
    const bool relative = c.startsWith(u'/') && !c.startsWith(QStringLiteral("//"));
    if (relative || c.startsWith(QStringLiteral("./")) || c.startsWith(QStringLiteral("../"))) {
        target = c;
    } else {
        // An address needs a host with a dot, or a scheme: a plain word is
        // no address.
        static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]*:"));
        const bool hasScheme = scheme.match(c).hasMatch();
        if (!hasScheme && !c.contains(u'.'))
            return {};
        target = AddHttpPrefix(c);
    }
    QString escaped;
    for (QChar ch : target)
        escaped += HTMLEscapeChar(ch);
    return escaped;
}

// Breaks lines after the last blank outside a tag once a line grows past width; a longer word
// stays whole. With width 5, "ab cd ef" breaks when "e" arrives: the line is then 7 long and the
// last blank ended at 6, which gives "ab cd ", a line break and "ef".
QString WrapHTMLText(const QString& text, int width)
{
    QString out;
    out.reserve(text.size() + 8);
    qsizetype lineStart = 0; // index in out where the current line starts
    qsizetype breakAt = -1; // index in out after the last space or tab of the line
    bool inTag = false;
    for (QChar c : text) {
        out += c;
        if (c == u'\n') {
            lineStart = out.size();
            breakAt = -1;
            continue;
        }
        if (c == u'<')
            inTag = true;
        else if (c == u'>')
            inTag = false;
        else if (!inTag && (c == u' ' || c == u'\t'))
            breakAt = out.size();
        // The last test keeps a blank that has just been added from causing a break with nothing
        // behind it.
        if (out.size() - lineStart > width && breakAt > lineStart && breakAt < out.size()) {
            out.insert(breakAt, QStringLiteral("\r\n"));
            // The characters after the break already belong to the new line, which starts behind
            // the two inserted ones.
            lineStart = breakAt + 2;
            breakAt = -1;
        }
    }
    return out;
}

// Decides whether RichRTF may pass a stored clue on as RTF: it takes only the control words listed
// here, the symbol "\-" and balanced braces. One foreign word is enough to fail the whole clue, so
// a word added to the list reaches the output unfiltered.
bool IsClueRTFDialect(const QString& rtf)
{
    static const QStringList kWords = {
        QStringLiteral("b"),         QStringLiteral("i"),      QStringLiteral("ul"),     QStringLiteral("ulnone"),
        QStringLiteral("strike"),    QStringLiteral("sub"),    QStringLiteral("super"),  QStringLiteral("nosupersub"),
        QStringLiteral("plain"),     QStringLiteral("pard"),   QStringLiteral("f"),      QStringLiteral("fs"),
        QStringLiteral("cf"),        QStringLiteral("cb"),     QStringLiteral("lang"),   QStringLiteral("par"),
        QStringLiteral("line"),      QStringLiteral("tab"),    QStringLiteral("u"),      QStringLiteral("uc"),
        QStringLiteral("viewkind"),  QStringLiteral("lquote"), QStringLiteral("rquote"), QStringLiteral("ldblquote"),
        QStringLiteral("rdblquote"), QStringLiteral("emdash"), QStringLiteral("endash"), QStringLiteral("ql"),
        QStringLiteral("qc"),        QStringLiteral("qr"),     QStringLiteral("qj"),     QStringLiteral("widctlpar"),
    };
    TRTFLexer lex(rtf);
    int depth = 0;
    for (;;) {
        const TRTFToken t = lex.Next();
        switch (t.kind) {
        // A lexer that stops before the end of the text also fails the clue, as the rest would go
        // unexamined.
        case TRTFToken::End: return depth == 0 && lex.Pos() >= rtf.size();
        case TRTFToken::GroupOpen: ++depth; break;
        case TRTFToken::GroupClose:
            // A closing brace without its opening one would close the group that the list itself
            // has around the entry.
            if (--depth < 0)
                return false;
            break;
        case TRTFToken::Word:
            if (!kWords.contains(t.name.toString()))
                return false;
            break;
        case TRTFToken::Symbol:
            if (t.ch != u'-')
                return false;
            break;
        default: break;
        }
    }
}

namespace {

// Converts hundredths of a millimetre to twips: an inch is 2540 of the first and 1440 of the
// second, and 1440/2540 is 72/127. The division drops the fraction, so 100 gives 56.
int Twips(int64_t hiMetric)
{
    return int(hiMetric * 72 / 127);
}

QString HtmlEscape(const QString& s)
{
    QString r;
    r.reserve(s.size());
    for (QChar c : s)
        r += c == u'\t' ? QStringLiteral(" ") : HTMLEscapeChar(c);
    return r;
}

// A pattern around one text.
struct TPat {
    QString pre, post;
    QString Fill(const QString& s) const { return pre + s + post; }
    // Each further pair goes outside the earlier ones: "<b>" and then "<i>" gives "<i><b>", the
    // text, "</b></i>", so the tags stay properly nested.
    void Wrap(const char* open, const char* close)
    {
        pre = QLatin1StringView(open) + pre;
        post += QLatin1StringView(close);
    }
};

// The text ends in ".", "!" or "?" (trailing spaces, braces and tags
// ignored).
bool EndsWithStop(const QString& s)
{
    // Walks back from the end, over blanks, closing braces and whole tags in turn. For "Fin.</b> "
    // it skips the space, jumps to the "<" of the tag and then finds the period.
    qsizetype e = s.size();
    for (;;) {
        while (e > 0 && (s[e - 1] == u' ' || s[e - 1] == u'}' || s[e - 1] == u'\r' || s[e - 1] == u'\n'))
            --e;
        if (e > 0 && s[e - 1] == u'>') {
            // A ">" without a "<" before it is no tag but text, and ends the walk.
            const qsizetype lt = s.lastIndexOf(u'<', e - 1);
            if (lt >= 0) {
                e = lt;
                continue;
            }
        }
        break;
    }
    return e > 0 && (s[e - 1] == u'.' || s[e - 1] == u'!' || s[e - 1] == u'?');
}

// Walks the control words of RTF (escaped characters skipped): fn gets the
// word's name, its parameter text and its span including a delimiting
// space; it returns the replacement, or nothing to keep the word.
using TWordRewrite = std::function<std::optional<QString>(QStringView name, QStringView param, const QString& before,
                                                          bool& dropSpace)>;

// Copies rtf and lets fn replace single control words; everything else goes through unchanged. fn
// also gets the output written so far, so that it can see what its replacement will follow. A
// replacement swallows the delimiting space unless fn clears dropSpace.
QString RewriteWords(const QString& rtf, const TWordRewrite& fn)
{
    QString out;
    out.reserve(rtf.size());
    qsizetype i = 0;
    const qsizetype n = rtf.size();
    while (i < n) {
        const QChar c = rtf[i];
        if (c != u'\\' || i + 1 >= n) {
            out += c;
            ++i;
            continue;
        }
        const QChar d = rtf[i + 1];
        // Copying both characters at once keeps the second backslash of an escaped one from
        // starting a word: in "\\fs20" the "fs20" is text and must stay.
        if (!(d >= u'a' && d <= u'z')) {
            // A control symbol or an escaped character: two characters.
            out += c;
            out += d;
            i += 2;
            continue;
        }
        qsizetype j = i + 1;
        while (j < n && rtf[j] >= u'a' && rtf[j] <= u'z')
            ++j;
        const QStringView name = QStringView(rtf).mid(i + 1, j - i - 1);
        const qsizetype p0 = j;
        if (j < n && rtf[j] == u'-')
            ++j;
        while (j < n && rtf[j].isDigit())
            ++j;
        const QStringView param = QStringView(rtf).mid(p0, j - p0);
        const bool space = j < n && rtf[j] == u' ';
        bool dropSpace = true;
        const std::optional<QString> rep = fn(name, param, out, dropSpace);
        if (!rep) {
            out += QStringView(rtf).mid(i, j - i + (space ? 1 : 0));
        } else {
            out += *rep;
            if (space && !dropSpace)
                out += u' ';
        }
        i = j + (space ? 1 : 0);
    }
    return out;
}

// Removes the first group that opens with marker, up to its matching brace
// (braces after a backslash do not count).
void RemoveRTFGroup(QString& text, QLatin1StringView marker)
{
    // The scan starts behind the marker's own brace, so the closing brace met at count 0 is its
    // match. In "{\info{\author x}}b" the inner pair takes the count to 1 and back, the next brace
    // ends the group, and "b" is left. Without a matching brace the text stays as it is.
    const qsizetype start = text.indexOf(marker);
    if (start < 0)
        return;
    int count = 0;
    for (qsizetype i = start + 1; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\\') {
            ++i;
            continue;
        }
        if (c == u'{') {
            ++count;
        } else if (c == u'}') {
            if (count == 0) {
                text.remove(start, i - start + 1);
                return;
            }
            --count;
        }
    }
}

// The internal mark of a one-paragraph separator; no escaped text holds it.
const QChar kClueSepMark(0x0001);

// Writes one list for one set of options. The constructor settles the format, the flags and the
// text patterns, then Run appends headings and entries to out, and EndBlock mends the tail of out
// once the last entry is known. Grid and options are held by reference and must outlive the
// writer.
class TClueListWriter {
public:
    TClueListWriter(TGrid& g, TExportWhat copy, const TFormattedOpts& o);
    QString Run();

private:
    QString Conv(const QString& s) const { return html ? HtmlEscape(s) : RTFEscapeText(s, cp, false); }
    QString Heading(const QString& text) const;
    void StartBlock(bool headed);
    void EndBlock(bool across, bool markDown);
    QString Answer(const TSquare& sq, bool across, bool afterPrefix) const;
    void Entry(TSquare* sq, bool across, QString label, const QString* sepOverride, bool periodAdd);
    QString ClueBody(TClue* clue, const TSquare& sq, bool across, QString sep, bool periodAdd);
    QString RichRTF(const QString& rtf, const QString& enumeration, const QString& sep) const;
    QString EnumerationText(const TClue& clue) const;
    void FillIn();
    void ByPosition(bool across);

    TGrid& g;
    const TFormattedOpts& o;
    TExportWhat copy;
    const TCluePropRec& props;
    bool html;
    uint32_t cp;
    int size;
    bool clueBold, clueItalic, clueUl, coloured;
    // Answers and citations run on in one paragraph: their entries end in ", " whatever the
    // separator, and they never get a number column.
    bool answersList;
    // Numbers stand in a column of their own: table cells in HTML, tab stops with a hanging indent
    // in RTF.
    bool aligned = false;
    bool rightAligned = false;
    QString period;
    // groupStartTrim ends in a control word, so more control words can follow it; groupStart adds
    // the space that ends that word and is followed by text. Both leave a brace open for the entry
    // to close.
    QString groupStart, groupStartTrim, paraStart, paraEnd, entrySep, numGap, fontTag, fontEnd, tableOpen;
    // numPatWide serves labels of three or more characters. It differs from numPat only in
    // unaligned RTF, where an ordinary space takes the place of the non-breaking one.
    TPat numPat, numPatWide, cluePat, headPat;
    bool upperExport;
    QString out;
    // Where the last written entry starts, for leaving out neighbouring parts of one link chain.
    // Column 0 means that there is no entry yet, as grid positions count from 1.
    QPoint prevPos{0, 0};
    bool prevDirec = true;
};

// Search words are handled as fill-in words from here on. The HTML patterns are complete at the
// early return; what follows it sets up RTF only.
TClueListWriter::TClueListWriter(TGrid& grid, TExportWhat aCopy, const TFormattedOpts& opts)
    : g(grid)
    , o(opts)
    , copy(aCopy == ExpSearchWords ? ExpFillIn : aCopy)
    , props(grid.ClueSettings().ClueProps)
{
    html = o.AFormat == TRichFormat::HTML;
    cp = CharsetCodePage(g.ClueSettings().ClueFont.Charset());
    // Keeps the font size and the tab widths worked out from it above zero.
    size = std::max(1, g.ClueSettings().ClueFont.Size());
    const uint8_t style = g.ClueSettings().ClueFont.Style();
    clueBold = style & fsBold;
    clueItalic = style & fsItalic;
    clueUl = style & fsUnderline;
    // Black needs no colour word. For other colours "\cf1" names the entry that GetRTFClueStart
    // puts into the colour table under the same test.
    coloured = (g.ClueSettings().ClueFont.Color() & 0xFFFFFF) != 0;
    answersList = copy == ExpAnswers || copy == ExpCitations;
    upperExport = g.Host() && g.Host()->UppercaseAnswers().Has(TUpperCaseAnswer::UpperExport);

    // Fill-in words and clues run on in one paragraph have no number column, and hidden numbers
    // need none, so all three count as unaligned.
    TClueNumAlign align = props.NumAlign;
    if (copy == ExpFillIn || (copy == ExpClues && o.NoPara) || align == TClueNumAlign::numAlignHide)
        align = TClueNumAlign::numAlignNone;
    aligned = !answersList && (align == TClueNumAlign::numAlignRight || align == TClueNumAlign::numAlignLeft);
    rightAligned = aligned && align == TClueNumAlign::numAlignRight;
    period = props.NumPeriod ? QStringLiteral(".") : QString();
    // RTF fill-in words are left out here because FillIn ends each of them with its own "\par" and
    // does not use entrySep.
    const bool oneParaSep = (copy == ExpClues || (html && copy == ExpFillIn)) && o.NoPara;

    if (html) {
        paraEnd = QStringLiteral("<p />\r\n");
        // In HTML an index of 1 turns the font tags on; in RTF the same option is the font number
        // written after "\f".
        if (o.FonIndex == 1) {
            fontTag = GetHTMLFontTag(SafeFontName(g.ClueSettings().ClueFont.Name()), g.ClueSettings().ClueFont.Size());
            fontEnd = QStringLiteral("</font>");
        }
        entrySep = oneParaSep ? Conv(o.ClueSep)
            : aligned         ? QStringLiteral("\r\n")
            : o.SmallSpaces   ? QStringLiteral("<br />\r\n")
                              : paraEnd;
        // The non-breaking space keeps a number on the same line as the start of its clue; in a
        // table the empty middle cell makes the gap instead.
        numPat = {QString(), period + (aligned ? QString() : QStringLiteral("&nbsp;"))};
        if (props.NumBold)
            numPat.Wrap("<b>", "</b>");
        if (clueItalic)
            numPat.Wrap("<i>", "</i>");
        if (clueUl)
            numPat.Wrap("<u>", "</u>");
        numPatWide = numPat;
        if (clueBold)
            cluePat.Wrap("<b>", "</b>");
        if (clueItalic)
            cluePat.Wrap("<i>", "</i>");
        if (clueUl)
            cluePat.Wrap("<u>", "</u>");
        if (props.HeadStyle & HeadBold)
            headPat.Wrap("<b>", "</b>");
        if (props.HeadStyle & HeadItalic)
            headPat.Wrap("<i>", "</i>");
        if (props.HeadStyle & HeadUnderline)
            headPat.Wrap("<u>", "</u>");
        tableOpen = QStringLiteral("<table cellspacing=\"0\" border=\"0\" cellpadding=\"0\" class=\"Clues\">");
        return;
    }

    paraEnd = QStringLiteral("\\par");
    // The mark in front lets EndBlock tell the last separator from clue text that happens to end
    // in the same characters. EndBlock removes all marks from the finished text, so none may be
    // added after it has run.
    entrySep = oneParaSep ? QString(kClueSepMark) + Conv(o.ClueSep) : QStringLiteral("\\par");
    // "\fs" counts in half points, so a 10 point font is written as "\fs20".
    groupStartTrim
        = QStringLiteral("{\\f") + QString::number(o.FonIndex) + QStringLiteral("\\fs") + QString::number(2 * size);
    if (coloured)
        groupStartTrim += QStringLiteral("\\cf1");
    if (clueBold)
        groupStartTrim += QStringLiteral("\\b");
    if (clueItalic)
        groupStartTrim += QStringLiteral("\\i");
    if (clueUl)
        groupStartTrim += QStringLiteral("\\ul");
    groupStart = groupStartTrim + u' ';
    paraStart = QStringLiteral("\\widctlpar\\sa") + QString::number(Twips(props.BetweenSpace)) + u' ';
    if (aligned) {
        const bool roman = props.ClueNumbering == TClueNumbering::ClByPosition
            && (g.Look().RowNumbering == TSideNumbering::SnRoman
                || g.Look().ColumnNumbering == TSideNumbering::SnRoman);
        // The column width in twips for a 12 point font, scaled by size/12 below. Numbers from 100
        // on and Roman numerals get the wider one.
        const int w = g.GetMaxClueNum() > 99 || roman ? 540 : 360;
        // The scaled width goes into hundredths of a millimetre so that NumSpace can be added, and
        // then back to twips. For size 10 and width 360 that is 529, which gives 299 twips; a
        // NumSpace of 100 makes it 629 and 356.
        const QString t = QString::number(Twips(int64_t(w) * 127 * size / 864 + props.NumSpace));
        // The left indent and the equal negative first-line indent let the number hang at the
        // margin while later lines of the clue align with its text.
        const QString indent = QStringLiteral(" \\li") + t + QStringLiteral(" \\fi-") + t + u' ';
        // Two stops are needed here: a right-aligned one where the numbers end and a left one
        // where the text starts. The number pattern opens with a "\tab" for the first, and numGap
        // supplies the tab for the second.
        if (rightAligned)
            paraStart += QStringLiteral("\\ql \\tqr\\tx") + QString::number(size * w / 12) + QStringLiteral(" \\tx") + t
                + indent;
        else
            paraStart += QStringLiteral("\\ql \\tx") + t + indent;
        numGap = QStringLiteral("\\tab ");
    }
    // groupStartTrim already sets the weight of the clue font, so a switch is written only where
    // the number differs from it.
    QString boldSwitch;
    if (props.NumBold && !clueBold)
        boldSwitch = QStringLiteral("\\b");
    else if (clueBold && !props.NumBold)
        boldSwitch = QStringLiteral("\\b0");
    numPat.pre = groupStartTrim + boldSwitch;
    if (rightAligned)
        numPat.pre += (boldSwitch.isEmpty() ? QString() : QStringLiteral(" ")) + QStringLiteral("\\tab");
    numPat.pre += u' ';
    numPatWide = numPat;
    numPat.post = period + (aligned ? QStringLiteral("}") : QStringLiteral("\\~}"));
    numPatWide.post = period + (aligned ? QStringLiteral("}") : QStringLiteral(" }"));

    // The heading too starts from the clue style and switches only what differs. "\keepn" keeps it
    // on the page of the paragraph that follows. For answers and citations it ends in ": " instead
    // of "\par", so the list goes on in the same line.
    QString h = groupStart;
    auto sw = [&h](bool want, bool have, const char* on, const char* off) {
        if (want && !have)
            h += QLatin1StringView(on);
        else if (!want && have)
            h += QLatin1StringView(off);
    };
    sw(props.HeadStyle & HeadItalic, clueItalic, "\\i", "\\i0");
    sw(props.HeadStyle & HeadBold, clueBold, "\\b", "\\b0");
    h += QStringLiteral("\\keepn");
    sw(props.HeadStyle & HeadUnderline, clueUl, "\\ul", "\\ul0");
    if (props.HeadCentred && !answersList)
        h += QStringLiteral("\\qc");
    headPat.pre = h + u' ';
    headPat.post = answersList ? QStringLiteral(": }") : QStringLiteral("\\par}");
}

// In HTML this also opens the font tag and, for aligned numbers, the table that EndBlock closes.
// StartBlock therefore opens them only for a block without a heading, and a headed block must call
// Heading first.
QString TClueListWriter::Heading(const QString& text) const
{
    const QString hp = headPat.Fill(Conv(text));
    if (!html)
        return hp;
    if (answersList)
        return fontTag + hp + QStringLiteral(": ");
    return QStringLiteral("<p>")
        + (props.HeadCentred ? QStringLiteral("<center>") + hp + QStringLiteral("</center>") : hp)
        + QStringLiteral("</p>") + fontTag + (aligned ? tableOpen : QString());
}

void TClueListWriter::StartBlock(bool headed)
{
    if (html) {
        if (!headed)
            out += fontTag + (aligned ? tableOpen : QString());
        return;
    }
    // This brace holds the paragraph settings inside the block; each branch for RTF in EndBlock
    // has to close it.
    out += u'{' + paraStart;
}

// Closes what Heading and StartBlock opened and turns the last entry's separator into a proper
// ending. It works on the tail of out, so it must run straight after the last entry.
void TClueListWriter::EndBlock(bool across, bool markDown)
{
    // The last paragraph of the across list gets twice the usual space after it, which sets the
    // down list apart. The text ends in "\par}" and so also closes a group.
    const QString gap
        = QStringLiteral("\\sa") + QString::number(2 * Twips(props.BetweenSpace)) + QStringLiteral("\\par}");
    if (answersList) {
        if (html) {
            // The last comma becomes the final period: "uno, dos, " ends as "uno, dos.". A list
            // without entries does not end in a comma and is left alone.
            if (out.endsWith(QStringLiteral(", ")))
                out.replace(out.size() - 2, 2, QStringLiteral("."));
            out += paraEnd + fontEnd;
        } else {
            if (out.endsWith(QStringLiteral(", }")))
                out.replace(out.size() - 3, 3, QStringLiteral(".}"));
            out += paraEnd + u'}';
        }
    } else if (copy == ExpClues && o.NoPara) {
        if (html) {
            if (out.endsWith(entrySep))
                out.chop(entrySep.size());
            if (!EndsWithStop(out))
                out += u'.';
            out += paraEnd + fontEnd;
        } else {
            // The last entry ends in its separator and "}".
            if (out.endsWith(entrySep + u'}'))
                out.remove(out.size() - 1 - entrySep.size(), entrySep.size());
            out.remove(kClueSepMark);
            if (!EndsWithStop(out)) {
                // The period goes in before the closing braces, so it falls inside the last
                // entry's group and takes its formatting.
                qsizetype e = out.size();
                while (e > 0 && (out[e - 1] == u'}' || out[e - 1] == u' '))
                    --e;
                out.insert(e, u'.');
            }
            out += across ? gap : QStringLiteral("}");
        }
    } else if (html) {
        out += (aligned ? QStringLiteral("</table>") : QString()) + fontEnd;
    } else {
        // The replacement ends in "\par}" itself, so the braces stay balanced and the block's own
        // brace still follows.
        if (across && out.endsWith(QStringLiteral("\\par}")))
            out.replace(out.size() - 5, 5, gap);
        out += u'}';
    }
    // The comment tag marks the place where the down list begins; Run asks for it only after an
    // across list when both directions are written.
    if (html && markDown)
        out += paraEnd + QStringLiteral("\r\n<!--DOWN-->");
}

// With text options their letter case decides, and ExpDefault becomes upper case if the host sets
// UpperExport. Without them, an answer that follows the WithAnswerStr text is put in upper case
// whatever the host says.
QString TClueListWriter::Answer(const TSquare& sq, bool across, bool afterPrefix) const
{
    const QString sol = g.GetSolutionWord(sq.Pos(), across, false, false);
    if (o.TextOpts) {
        TExportCase c = o.TextOpts->AnswerCase;
        if (c == ExpDefault && upperExport)
            c = ExpUpper;
        return ApplyExportCase(sol, c);
    }
    if (afterPrefix || upperExport)
        return UserUpperCase(sol);
    return UpperFirst(sol);
}

// Gives the clue's format in brackets with a leading space, or nothing. With PrintFormat 2 a
// format of digits alone is left out: "5" gives nothing, "3,4" gives " (3,4)". Lists numbered by
// position show none at all.
QString TClueListWriter::EnumerationText(const TClue& clue) const
{
    if (props.PrintFormat == 0 || props.ClueNumbering == TClueNumbering::ClByPosition || clue.Format.isEmpty())
        return {};
    if (props.PrintFormat == 2 && IsAllDigits(clue.Format))
        return {};
    return QStringLiteral(" (") + clue.Format + u')';
}

// Writes one entry as number, gap and body. Each body ends in its separator, even for the last
// entry, because only EndBlock knows where the list ends. sepOverride replaces entrySep, which
// ByPosition uses inside a row or column.
void TClueListWriter::Entry(TSquare* sq, bool across, QString label, const QString* sepOverride, bool periodAdd)
{
    TClue* clue = sq->Clue(across);
    // This also ensures that the citation branch further down has a clue to read.
    if (copy == ExpCitations && (!clue || clue->Citation.trimmed().isEmpty()))
        return;
    if (props.NumAlign == TClueNumAlign::numAlignHide)
        label.clear();
    const QString sep = sepOverride ? *sepOverride : entrySep;
    QString number;
    QString body;
    if (!answersList && clue && clue->IsContinuation()) {
        // Parts of one chain that follow each other share a single reference. prevPos stays
        // unchanged on this return, so the next part is again compared with the entry that was
        // written.
        if (prevPos.x() != 0 && IsInLinkChain(g, prevDirec, *clue->Links, prevPos))
            return;
        prevPos = sq->Pos();
        prevDirec = across;
        QString text = clue->Links->LinkText;
        // Without a text of its own the reference is built from the number and direction of the
        // clue at the start of the chain.
        if (text.isEmpty()) {
            bool firstDirec = across;
            QPoint first;
            try {
                FindLinkChainStart(g, *clue->Links, firstDirec, first);
            } catch (const SimpleMessageException&) {
                // Position (0, 0) lies outside a grid that counts from 1, so a chain whose start
                // cannot be found leaves the text empty and the list goes on.
                first = QPoint(0, 0);
            }
            if (g.IsInGrid(first))
                text = g.FormatSeeText(g.ClueNumberStr(g.SqAt(first)->GridIndex()), firstDirec, across);
        }
        if (!label.isEmpty())
            number = (label.size() >= 3 ? numPatWide : numPat).Fill(Conv(label));
        body = html ? cluePat.Fill(Conv(text)) + sep : groupStart + Conv(text) + sep + QStringLiteral(" }");
    } else {
        if (!label.isEmpty())
            number = (label.size() >= 3 ? numPatWide : numPat).Fill(Conv(label));
        prevPos = sq->Pos();
        prevDirec = across;
        if (copy == ExpClues) {
            body = ClueBody(clue, *sq, across, sep, periodAdd);
        } else if (copy == ExpAnswers) {
            const QString a = Conv(Answer(*sq, across, false));
            body = html ? a + QStringLiteral(", ") : groupStart + a + QStringLiteral(", }");
        } else {
            const QString c = Conv(clue->Citation.trimmed());
            body = html ? c + QStringLiteral(", ") : groupStart + c + QStringLiteral(", }");
        }
    }
    if (html && aligned) {
        const QString alignName = rightAligned ? QStringLiteral("RIGHT") : QStringLiteral("LEFT");
        // The row carries the entry; its separator follows the row.
        QString clueCell = body;
        // The separator is taken out of the cell here and written again after the row, so that it
        // falls between the rows.
        if (clueCell.endsWith(sep))
            clueCell.chop(sep.size());
        out += QStringLiteral("<tr><td align=\"") + alignName + QStringLiteral("\" valign=\"top\" class=\"ClueNum\">")
            + fontTag + number + fontEnd + QStringLiteral("</td><td width=\"6\"></td><td class=\"Clue\">") + fontTag
            + clueCell + fontEnd + QStringLiteral("</td></tr>") + sep;
        return;
    }
    out += number;
    // Entries without a label, such as the later ones in a row under numbering by position, get no
    // tab and continue the running line.
    if (!number.isEmpty())
        out += numGap;
    out += body;
}

// Fits a stored clue, a small RTF document, into the list: it strips the document parts, carries
// over the language, sets the font size, checks the dialect and last swaps the closing paragraph
// mark for the separator. The result is one balanced group. enumeration must come in already
// escaped.
QString TClueListWriter::RichRTF(const QString& stored, const QString& enumeration, const QString& sep) const
{
    QString r = stored;
    // "\pard" resets the paragraph and would undo the spacing, tabs and indents that StartBlock
    // wrote. The test for a letter spares longer words that merely begin the same way.
    const qsizetype pard = r.indexOf(QStringLiteral("\\pard"));
    if (pard >= 0 && !(pard + 5 < r.size() && r[pard + 5].isLetter()))
        r.remove(pard, 5);
    RemoveRTFGroup(r, QLatin1StringView("{\\info"));
    // Once the clue's own colour table is gone, its colour numbers would point into the table of
    // the whole list, so the colour words go as well.
    if (r.contains(QStringLiteral("{\\colortbl"))) {
        RemoveRTFGroup(r, QLatin1StringView("{\\colortbl"));
        r = RewriteWords(
            r, [](QStringView name, QStringView, const QString& before, bool& dropSpace) -> std::optional<QString> {
                if (name != u"cf" && name != u"cb")
                    return std::nullopt;
                // Looks back for what the removed word follows. In "\b\cf2 x" that is the word
                // "\b", so the space has to stay and gives "\b x"; without it the text would read
                // as a word "\bx". In "{\cf2 x" the space goes too.
                qsizetype k = before.size() - 1;
                while (k >= 0 && before[k] != u' ' && before[k] != u'{' && before[k] != u'}' && before[k] != u'\\')
                    --k;
                // After another control word the space still ends that word.
                dropSpace = k < 0 || before[k] != u'\\';
                return QString();
            });
    }
    // A default language belongs to a whole document, so inside the list it becomes an ordinary
    // "\lang".
    QString defLang;
    r = RewriteWords(
        r, [&defLang](QStringView name, QStringView param, const QString&, bool& dropSpace) -> std::optional<QString> {
            if (name == u"deflang" && !param.isEmpty()) {
                defLang = param.toString();
                dropSpace = false;
                return QStringLiteral("\\lang") + defLang;
            }
            return std::nullopt;
        });
    // "\plain" falls back to the default language, which is now that of the surrounding document,
    // so the clue's own language is set again after each one.
    if (!defLang.isEmpty())
        r = RewriteWords(
            r, [&defLang](QStringView name, QStringView, const QString&, bool& dropSpace) -> std::optional<QString> {
                if (name != u"plain")
                    return std::nullopt;
                dropSpace = false;
                return QStringLiteral("\\plain\\lang") + defLang;
            });
    r = g.ClueRTFWithFontSizes(r);
    r.remove(u'\r');
    r.remove(u'\n');
    r.replace(QStringLiteral("\\par }"), QStringLiteral("\\par}"));

    // Stored clues come from files: anything beyond the clue dialect goes
    // through the RTF reader first and comes back as plain formatting.
    if (!IsClueRTFDialect(r)) {
        const QString tagged = RTFToTaggedText(r, g.ClueSettings().ClueStartRTF, false);
        const QString markup = MarkupToRTF(tagged, cp, false);
        // An unchanged result means that MarkupToRTF found nothing to convert, and the text still
        // needs its entities resolved and its RTF escapes put in. A changed result is already RTF
        // and must not be escaped again.
        const QString text = markup == tagged ? RTFEscapeText(HTMLUnescapeBasic(tagged), cp, false) : markup;
        r = QStringLiteral("{") + text + QStringLiteral("\\par}");
    }

    // The final paragraph mark gives way to the separator; without one the
    // separator goes before the closing brace.
    static const QRegularExpression finalPar(QStringLiteral("\\\\par\\s*\\}\\s*$"));
    QString head = r;
    const QRegularExpressionMatch m = finalPar.match(r);
    // A backslash before the match means an escaped backslash followed by the text "par", which is
    // no paragraph mark.
    if (m.hasMatch() && !(m.capturedStart() > 0 && r[m.capturedStart() - 1] == u'\\')) {
        head = r.left(m.capturedStart());
    } else {
        head = r.trimmed();
        if (head.endsWith(u'}'))
            head.chop(1);
    }
    // From here the clue's outer group is open, and the last brace added closes it. With the
    // separator "\par" and the enumeration " (3)", "{\b Sol\par}" becomes "{\b Sol{\f0\fs20
    // (3)}\par}"; the first of the two spaces only ends the control word.
    QString result = head;
    if (!enumeration.isEmpty())
        result += groupStart + enumeration + QStringLiteral("} ");
    // The empty group ends a control word left at the end of the clue, which would otherwise
    // swallow a space at the start of the separator.
    if (o.NoPara)
        result += QStringLiteral("{}");
    result += sep + u'}';
    result.replace(QStringLiteral(" \\par}"), QStringLiteral("\\par}"));
    return result;
}

// Chooses between three forms: the host's text for a missing clue, plain text, and rich text
// through RTFToHTML or RichRTF. The enumeration and the answer follow the clue, and the separator
// comes last in each form, where Entry and EndBlock look for it.
QString TClueListWriter::ClueBody(TClue* clue, const TSquare& sq, bool across, QString sep, bool periodAdd)
{
    QString plain = clue && TClue::HasClue(clue) ? GetCluePlainText(*clue, g) : QString();
    const bool hasText = clue && TClue::HasClue(clue);
    const QString answerPart = o.WithAnswerStr.isEmpty() ? QString() : o.WithAnswerStr + Answer(sq, across, true);
    // The period goes in front of the separator, so it remains when EndBlock cuts the last
    // separator off. Clues that already end in a stop get no second one.
    if (periodAdd && (!hasText || !EndsWithStop(plain)))
        sep = QStringLiteral(".") + sep;
    if (!hasText) {
        const QString text = Conv(g.Host() ? g.Host()->NoClueTxt() : QString()) + Conv(answerPart);
        return html ? cluePat.Fill(text) + sep : groupStart + text + sep + u'}';
    }
    const bool removePeriod = o.CluePeriod == TCluePeriodOpt::cluePeriodRemove;
    const QString enumeration = EnumerationText(*clue);
    // A text file has one clue a line, formatting or none: the clue import
    // reads it back.
    if (clue->PlainText || o.TextOpts) {
        QString text = clue->PlainText ? clue->TextClue : plain;
        // Only a single final period goes: "Fin." becomes "Fin", while an ellipsis written as dots
        // stays whole.
        if (removePeriod && text.endsWith(u'.') && !text.endsWith(QStringLiteral("..")))
            text.chop(1);
        if (o.TextOpts) {
            // After a number with nothing or a digit behind it, a digit
            // would read as part of the number.
            const QString numSep = PlainTextSeparator(o.TextOpts->ClueNumTxt);
            text = PlainTextClueEscaped(text, g.Host() ? g.Host()->NoClueTxt() : QString(),
                                        numSep.isEmpty() || numSep.back().isDigit());
        }
        if (html) {
            QString h = WrapHTMLText(Conv(text), 35) + Conv(enumeration + answerPart);
            if (o.HTMOpts && (o.HTMOpts->Bits & HTMLHintLinksBit)) {
                const QString target = HintLinkTarget(clue->Citation);
                if (!target.isEmpty())
                    h += QStringLiteral(" <a href=\"") + target
                        + QStringLiteral("\" target=\"_blank\" class=\"ClueHint\">[?]</a>");
            }
            return cluePat.Fill(h) + sep;
        }
        return groupStart + Conv(text) + Conv(enumeration + answerPart) + sep + u'}';
    }
    // Latin-1 maps each stored byte to one character, so the RTF can be edited as text and written
    // back byte for byte, as FixClueFontSizes does.
    QString rtf = QString::fromLatin1(clue->RTFClue);
    if (removePeriod) {
        // The last "." before the final control words and braces.
        static const QRegularExpression tail(QStringLiteral("(?<![.\\\\])\\.((?:\\\\[a-z]+-?\\d* ?|[{} ])*)$"));
        // In "{\b Fin.\par}" the match starts at the period and runs over "\par}", but only the
        // period is removed. Two periods in a row do not match, nor does one behind a backslash.
        const QRegularExpressionMatch m = tail.match(rtf);
        if (m.hasMatch())
            rtf.remove(m.capturedStart(), 1);
    }
    if (html) {
        QString h
            = WrapHTMLText(RTFToHTML(rtf, g.ClueSettings().ClueStartRTF, true), 35) + Conv(enumeration + answerPart);
        if (o.HTMOpts && (o.HTMOpts->Bits & HTMLHintLinksBit)) {
            const QString target = HintLinkTarget(clue->Citation);
            if (!target.isEmpty())
                h += QStringLiteral(" <a href=\"") + target
                    + QStringLiteral("\" target=\"_blank\" class=\"ClueHint\">[?]</a>");
        }
        return cluePat.Fill(h) + sep;
    }
    return RichRTF(rtf, Conv(enumeration + answerPart), sep);
}

// Writes the words in groups by length, each under its own heading. It does without StartBlock and
// EndBlock, so it has to open and close the font tag itself.
void TClueListWriter::FillIn()
{
    TExportCase aCase = o.TextOpts ? o.TextOpts->AnswerCase : ExpDefault;
    // A letter case chosen in the text options wins; the host's setting for fill-in words only
    // replaces ExpDefault.
    if (aCase == ExpDefault && g.Host() && g.Host()->UppercaseAnswers().Has(TUpperCaseAnswer::UpperFillin))
        aCase = ExpUpper;
    TGrid::TFillInArr wds;
    g.SetFillIns(wds, aCase);
    int groups = 0;
    for (const auto& [len, words] : wds) {
        if (words.isEmpty())
            continue;
        // Only groups that hold words count towards the limit, as empty ones were skipped before.
        if (++groups > 50)
            break;
        if (!html && !out.isEmpty())
            out += QStringLiteral("{\\fs10 \\par}");
        // A word search has no headings by length. Heading is also what opens the font tag in
        // HTML, so without it the tag is written here to match the fontEnd below.
        if (!g.IsWordSearch())
            out += Heading(g.GetFillInNumStr(len, words.size() == 1));
        else if (html)
            out += fontTag;
        QString group;
        for (const QString& w : words) {
            if (html)
                group += cluePat.Fill(Conv(w)) + entrySep;
            else
                group += groupStartTrim + u' ' + Conv(w) + QStringLiteral("\\par}");
        }
        if (html) {
            // The paragraph end takes the place of the last separator.
            if (o.NoPara && group.endsWith(entrySep))
                group.chop(entrySep.size());
            group += paraEnd + fontEnd;
        }
        out += group;
    }
}

// Goes through the rows for across and the columns for down. The line's number stands only before
// its first clue, and the clues of a line are joined by lineSep. With two clues in row 3, the
// first gets the label and lineSep, the second no label and entrySep.
void TClueListWriter::ByPosition(bool across)
{
    const int lines = across ? g.ymax() : g.xmax();
    const int len = across ? g.xmax() : g.ymax();
    const QString lineSep = Conv(o.ClueLineSeparator);
    const bool periodAdd = o.CluePeriod == TCluePeriodOpt::cluePeriodAdd;
    for (int l = 1; l <= lines; ++l) {
        std::vector<TSquare*> starts;
        for (int k = 1; k <= len; ++k) {
            TSquare* sq = across ? g.GetSq(k, l) : g.GetSq(l, k);
            if (sq->HasClueStartDirec(across))
                starts.push_back(sq);
        }
        // A line without a citation is passed over as a whole.
        if (copy == ExpCitations && std::none_of(starts.begin(), starts.end(), [across](TSquare* s) {
                return s->Clue(across) && !s->Clue(across)->Citation.trimmed().isEmpty();
            }))
            continue;
        for (size_t k = 0; k < starts.size(); ++k) {
            const QString label = k == 0 ? g.SideNumber(!across, l) : QString();
            const bool more = k + 1 < starts.size();
            Entry(starts[k], across, label, more ? &lineSep : nullptr, periodAdd && copy == ExpClues);
        }
    }
}

QString TClueListWriter::Run()
{
    if (copy == ExpFillIn) {
        FillIn();
        return out;
    }
    const TClueNumbering numbering = props.ClueNumbering;
    if (numbering == TClueNumbering::ClByLetter || numbering == TClueNumbering::ClNumberless) {
        const std::vector<TGrid::TClueListItem> items
            = numbering == TClueNumbering::ClByLetter ? g.GetLetterClues(true, nullptr) : g.GetUnnumberedClues(nullptr);
        // Letter and numberless lists mix both directions, so they form a single block without a
        // heading.
        StartBlock(false);
        for (const TGrid::TClueListItem& item : items)
            Entry(item.Sq, item.Across, numbering == TClueNumbering::ClByLetter ? item.Text.left(1) : item.Text,
                  nullptr, false);
        EndBlock(false, false);
        return out;
    }
    // 1 means across only, 0 down only and -1 both. With both asked for, a direction without clues
    // is dropped together with its heading.
    int only = o.OnlyDirec;
    if (only == -1) {
        if (g.GetNumClues(false, false) == 0)
            only = 1;
        else if (g.GetNumClues(true, false) == 0)
            only = 0;
    }
    for (bool across : {true, false}) {
        if ((only == 1 && !across) || (only == 0 && across))
            continue;
        // A small spacer paragraph parts the two lists, and "\pard" clears its paragraph settings
        // before the down heading.
        if (!across && !html && !out.isEmpty())
            out += QStringLiteral("{\\fs10 \\par}\\pard");
        out += Heading(across ? props.AcrossText : props.DownText);
        StartBlock(true);
        if (numbering == TClueNumbering::ClByPosition) {
            ByPosition(across);
        } else if (numbering == TClueNumbering::ClRandomByDirec) {
            for (const TGrid::TClueListItem& item : g.GetUnnumberedClues(&across))
                Entry(item.Sq, item.Across, item.Text, nullptr, false);
        } else {
            // Counts each square that starts a clue in either direction, so both lists share one
            // numbering. If the first such square starts both ways and the second only down,
            // across shows 1 and down shows 1 and 2.
            int count = 0;
            for (int i = 0; i < g.xmaxymax(); ++i) {
                TSquare* sq = g.Square(i);
                if (sq->HasAClueStart())
                    ++count;
                if (sq->HasClueStartDirec(across))
                    Entry(sq, across, sq->NumberString(across, QString::number(count)), nullptr, false);
            }
        }
        EndBlock(across, across && only == -1);
    }
    return out;
}

} // namespace

// ---------------------------------------------------------------- the grid's operations

QString TGrid::GetFormattedClues(TExportWhat aCopy, const TFormattedOpts& opts)
{
    // Without clue lists a numbered list gives an empty text, not a heading with nothing below it.
    if (IsNumberedList(aCopy) && !HasClueLists())
        return QString();
    TClueListWriter writer(*this, aCopy, opts);
    return writer.Run();
}

// Builds the opening of an RTF document in the clue font and returns the font number through
// fonIndex. The document's group is still open at the end, so the caller has to add the contents
// and the closing brace.
QString TGrid::GetRTFClueStart(int& fonIndex) const
{
    fonIndex = ClueSettings().DefFonIndex;
    const int cs = ClueSettings().ClueFont.Charset();
    const QString charsetPart
        = cs == 0 || cs == 1 ? QStringLiteral(" ") : QStringLiteral("\\fcharset") + QString::number(cs) + u' ';
    QString start;
    if (ClueSettings().DefFonIndex == -1) {
        // Taking off the last character reopens the font table, on the condition that the stored
        // start ends with that table's brace. The ";}}" below closes the new entry and then the
        // table.
        const QString base = ClueSettings().ClueStartRTF.isEmpty()
            ? QStringLiteral("{\\rtf1\\ansi\\deff0\\deftab720{\\fonttbl")
            : ClueSettings().ClueStartRTF.chopped(1);
        start = base + QStringLiteral("{\\f") + QString::number(ClueSettings().ClueFontList.size())
            + QStringLiteral("\\nil") + charsetPart + SafeFontName(ClueSettings().ClueFont.Name())
            + QStringLiteral(";}}");
        // The font numbers count from 0, so the size of the list is the next free one.
        fonIndex = int(ClueSettings().ClueFontList.size());
    } else {
        start = ClueSettings().ClueStartRTF;
    }
    start += QStringLiteral("\\pard\\f") + QString::number(fonIndex) + QStringLiteral("\\fs")
        + QString::number(2 * std::max(1, ClueSettings().ClueFont.Size()));
    const uint32_t c = ClueSettings().ClueFont.Color() & 0xFFFFFF;
    if (c != 0) {
        // The colour holds red in its lowest byte: 0xFF8000 gives red 0, green 128, blue 255. The
        // lone semicolon takes up entry 0, the default colour, which makes this one number 1.
        const QString table = QStringLiteral("{\\colortbl ;\\red") + QString::number(c & 0xFF)
            + QStringLiteral("\\green") + QString::number((c >> 8) & 0xFF) + QStringLiteral("\\blue")
            + QString::number((c >> 16) & 0xFF) + QStringLiteral(";}");
        const qsizetype at = start.indexOf(QStringLiteral("{\\fonttbl"));
        if (at >= 0)
            start.insert(at, table);
        start += QStringLiteral("\\cf1");
    }
    return start;
}

// Looks the clue font up in the font list and adds it if it is new, so a call can change the
// settings. ClueFontListChange runs only after an addition, with the new entry already in the
// list.
int TGrid::CurrentFontIndex()
{
    const QString entry = QStringLiteral("fnil ") + SafeFontName(ClueSettings().ClueFont.Name()) + u';';
    qsizetype i = ClueSettings().ClueFontList.indexOf(entry);
    if (i < 0) {
        ClueSettings().ClueFontList << entry;
        ClueFontListChange();
        i = ClueSettings().ClueFontList.size() - 1;
    }
    return int(i);
}

// Gives every "\fs" that has a number the size of the clue font, and the clue colour if that is
// not black. For a 12 point black font "\fs20 Sol" becomes "\fs24 Sol"; the space is kept because
// it ends the new control word.
QString TGrid::ClueRTFWithFontSizes(const QString& rtf) const
{
    const QString size = QString::number(2 * std::max(1, ClueSettings().ClueFont.Size()));
    const bool coloured = (ClueSettings().ClueFont.Color() & 0xFFFFFF) != 0;
    return RewriteWords(
        rtf, [&](QStringView name, QStringView param, const QString&, bool& dropSpace) -> std::optional<QString> {
            if (name != u"fs" || param.isEmpty())
                return std::nullopt;
            dropSpace = false;
            return QStringLiteral("\\fs") + size + (coloured ? QStringLiteral("\\cf1") : QString());
        });
}

// Rewrites the stored rich clues themselves, unlike RichRTF, which changes the sizes only in its
// own copy. Plain clues hold no font sizes and are skipped.
void TGrid::FixClueFontSizes()
{
    for (int i = 0; i < xmaxymax(); ++i)
        for (bool across : {false, true}) {
            TClue* clue = Square(i)->Clue(across);
            if (!clue || clue->PlainText || clue->RTFClue.isEmpty())
                continue;
            clue->RTFClue = ClueRTFWithFontSizes(QString::fromLatin1(clue->RTFClue)).toLatin1();
        }
}

bool TGrid::HasFormattedClues() const
{
    // The first rich clue with content settles the answer; an empty one does not count.
    for (int i = 0; i < xmaxymax(); ++i)
        for (bool across : {false, true}) {
            const TClue* clue = Square(i)->Clue(across);
            if (clue && !clue->PlainText && TClue::HasClue(clue))
                return true;
        }
    return false;
}

// Appends the format under the same PrintFormat rules as the list writer's EnumerationText, but
// without its exception for numbering by position. The text is not escaped here.
void TGrid::AddClueFormat(const TClue& clue, QString& text) const
{
    if (ClueSettings().ClueProps.PrintFormat == 0 || clue.Format.isEmpty())
        return;
    if (ClueSettings().ClueProps.PrintFormat == 2 && IsAllDigits(clue.Format))
        return;
    text += QStringLiteral(" (") + clue.Format + u')';
}

} // namespace qlx
