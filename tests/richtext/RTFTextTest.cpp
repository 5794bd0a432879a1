// Clue RTF to HTML and tagged text, tagged text to RTF, and the HTML and XML
// helpers of clue text.

#include "richtext/RTFToHTML.h"
#include "richtext/RTFUtils.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <sstream>

using namespace qlx;

namespace {

// One row of the RTFToHTML table. The rtf, fontTable and join fields are the three arguments in
// that order, and html must match the result exactly, spaces and line breaks included. The name is
// only the failure label. A row with an empty fontTable depends on what its own rtf says about
// fonts.
struct HtmlCase {
    const char* name;
    QString rtf;
    QString fontTable;
    bool join;
    QString html;
};

// Font 0 has charset 0 and font 1 has charset 204, which is Cyrillic (code page 1251). The row
// that uses this table has no font table in its own RTF, so its \f1 and \f0 can only be resolved
// from here: bytes E4 E0 after \f1 read as U+0434 U+0430, and byte E9 after \f0 reads as é. The
// outer group is left open, as in the head of a longer document.
const QString kCyrillicTable = QStringLiteral(
    "{\\rtf1\\ansi\\deff0\\deftab720{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}{\\f1\\fnil\\fcharset204 Arial;}}");

// The rows fix how the scan reads control words and bytes. One space after a control word belongs
// to the word, so "\b0  text" with two spaces leaves one in the output. A \'xx byte depends on the
// current language or font charset: E9 is é at first, but U+0439 after \lang1049. Input that
// breaks off inside an escape or a starred group must still return the text read up to there.
TEST(RTFToHTML, Cases)
{
    const HtmlCase cases[] = {
        {"bold then text",
         QStringLiteral("{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil Arial;}}\\f0\\b Bold\\b0  text\\par}"),
         {},
         false,
         QStringLiteral("<b>Bold</b> text")},
        {"space moves behind the tag", QStringLiteral("\\b word \\b0"), {}, false, QStringLiteral("<b>word</b>")},
        {"byte in language 1033", QStringLiteral("\\'e9"), {}, false, QStringLiteral("é")},
        {"byte after lang 1049", QStringLiteral("\\lang1049\\'e9"), {}, false, QString(QChar(0x0439))},
        {"unicode with substitute", QStringLiteral("\\u8212?"), {}, false, QString(QChar(0x2014))},
        {"unicode with byte substitute", QStringLiteral("\\u8212\\'97x"), {}, false, QString(QChar(0x2014)) + u'x'},
        {"two substitute characters", QStringLiteral("\\uc2\\u8212??x"), {}, false, QString(QChar(0x2014)) + u'x'},
        {"no substitute with uc0", QStringLiteral("\\uc0\\u8212 x"), {}, false, QString(QChar(0x2014)) + u'x'},
        {"negative unicode", QStringLiteral("\\u-3?"), {}, false, QString(QChar(0xFFFD))},
        {"u without digits is ignored", QStringLiteral("a\\u b"), {}, false, QStringLiteral("ab")},
        {"lang without digits is ignored", QStringLiteral("a\\lang\\'e9"), {}, false, QStringLiteral("aé")},
        {"deflang without digits is ignored",
         QStringLiteral("\\b a\\deflang b"),
         {},
         false,
         QStringLiteral("<b>ab</b>")},
        {"escaped less-than", QStringLiteral("a<b"), {}, false, QStringLiteral("a&lt;b")},
        {"paragraph keeps a line break", QStringLiteral("a\\par b"), {}, false, QStringLiteral("a\r\nb")},
        {"paragraph joined", QStringLiteral("a\\par b"), {}, true, QStringLiteral("ab")},
        {"bold waits for the line break",
         QStringLiteral("\\b\\par text"),
         {},
         false,
         QStringLiteral("\r\n<b>text</b>")},
        {"joined paragraph reopens tags", QStringLiteral("\\b a\\par b"), {}, true, QStringLiteral("<b>a</b><b>b</b>")},
        {"semicolon after a word stays",
         QStringLiteral("\\i Hamlet\\i0; x"),
         {},
         false,
         QStringLiteral("<i>Hamlet</i>; x")},
        {"word name is letters only",
         QStringLiteral("\\rquote,x"),
         {},
         false,
         QString(QChar(0x2019)) + QStringLiteral(",x")},
        {"quote and dash words",
         QStringLiteral("\\lquote\\ldblquote\\endash\\emdash\\rdblquote"),
         {},
         false,
         QString(QChar(0x2018)) + QChar(0x201C) + QChar(0x2013) + QChar(0x2014) + QChar(0x201D)},
        {"tab is a space", QStringLiteral("a\\tab b"), {}, false, QStringLiteral("a b")},
        {"starred group skipped", QStringLiteral("{\\*\\generator Riched20;}x"), {}, false, QStringLiteral("x")},
        {"color table removed",
         QStringLiteral("{\\colortbl ;\\red0\\green0\\blue0;}\\cf1 x"),
         {},
         false,
         QStringLiteral("x")},
        {"escaped braces", QStringLiteral("\\{a\\}\\\\"), {}, false, QStringLiteral("{a}\\")},
        {"sub and super",
         QStringLiteral("H\\sub 2\\nosupersub O x\\super 2\\nosupersub"),
         {},
         false,
         QStringLiteral("H<sub>2</sub>O x<sup>2</sup>")},
        {"plain closes all", QStringLiteral("\\b\\i a\\plain b"), {}, false, QStringLiteral("<b><i>a</b></i>b")},
        {"ulnone closes underline", QStringLiteral("\\ul a\\ulnone b"), {}, false, QStringLiteral("<u>a</u>b")},
        {"unclosed tags are closed", QStringLiteral("\\b a"), {}, false, QStringLiteral("<b>a</b>")},
        {"font charset from the font table", QStringLiteral("{\\pard\\f1\\'e4\\'e0\\f0 \\'e9\\par"), kCyrillicTable,
         false, QString(QChar(0x0434)) + QChar(0x0430) + QStringLiteral("é")},
        {"font 1 is not font 10", QStringLiteral("\\f1\\'e9"),
         QStringLiteral("{\\fonttbl{\\f10\\fnil\\fcharset204 A;}{\\f1\\fnil\\fcharset0 B;}}"), false,
         QStringLiteral("é")},
        {"empty", QString(), {}, false, QString()},
        {"cut escape ends the scan", QStringLiteral("a\\'e"), {}, false, QStringLiteral("a")},
        {"unclosed starred group", QStringLiteral("a{\\*\\x b"), {}, false, QStringLiteral("a")},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch.
    for (const HtmlCase& c : cases)
        EXPECT_EQ(RTFToHTML(c.rtf, c.fontTable, c.join), c.html) << c.name;
}

// Here the text is cut into runs of equal formatting, and each run carries its full set of tags in
// a fixed nesting order, whatever order the RTF switched them on. "\b a\i b\b0 c\i0" has three
// runs: bold a, bold italic b, italic c. Tags therefore never overlap between runs.
TEST(RTFToTaggedText, Cases)
{
    // With keep set, \par becomes a line break inside the run, giving "<b>a\r\nb</b>". Without it
    // the paragraphs are joined with nothing between them, and each gets its own tags. A closing
    // \par adds no text in either mode.
    struct Case {
        const char* name;
        QString rtf;
        bool keep;
        QString tagged;
    } cases[] = {
        {"bold italic nests italic outside", QStringLiteral("\\b\\i text\\b0\\i0"), false,
         QStringLiteral("<i><b>text</b></i>")},
        {"unformatted keeps leading spaces", QStringLiteral("  a & b\\par"), false, QStringLiteral("  a &amp; b")},
        {"runs get complete tag sets", QStringLiteral("\\b a\\i b\\b0 c\\i0"), false,
         QStringLiteral("<b>a</b><i><b>b</b></i><i>c</i>")},
        {"joined paragraphs", QStringLiteral("\\b a\\par b\\b0"), false, QStringLiteral("<b>a</b><b>b</b>")},
        {"kept paragraphs", QStringLiteral("\\b a\\par b\\b0"), true, QStringLiteral("<b>a\r\nb</b>")},
        {"the closing paragraph mark adds nothing", QStringLiteral("\\b a\\par\r\n}"), true,
         QStringLiteral("<b>a</b>")},
        {"semicolon survives", QStringLiteral("\\i Hamlet\\i0 ; x"), false, QStringLiteral("<i>Hamlet</i>; x")},
        {"nesting order", QStringLiteral("\\ul\\super\\b x"), false, QStringLiteral("<u><sup><b>x</b></sup></u>")},
    };
    // Each row passes its RTF as both the first and the second argument, so the table says nothing
    // about calls where the two differ.
    for (const Case& c : cases)
        EXPECT_EQ(RTFToTaggedText(c.rtf, c.rtf, c.keep), c.tagged) << c.name;
}

// These helpers differ in small ways that callers can depend on, such as which entities they
// decode, and whether quotes are escaped.
TEST(HTMLHelpers, Cases)
{
    EXPECT_EQ(HTMLEscapeChar(u'"'), u"&quot;");
    // A tab has no HTML form here and gives an empty string; in the TextToHTML line below, the tab
    // after the less-than sign vanishes likewise.
    EXPECT_EQ(HTMLEscapeChar(u'\t'), QString());
    EXPECT_EQ(TextToHTML(QStringLiteral("a\r\nb<\t")), QStringLiteral("a<br />\r\nb&lt;"));
    EXPECT_EQ(StripMarkupTags(QStringLiteral("<b>A &amp; B</b>")), QStringLiteral("A & B"));
    // Entities are decoded once only: &AMP; becomes an ampersand, and the &quot; formed with the
    // following text stays as it is. Upper case is accepted here, unlike in HTMLUnescapeBasic on
    // the next line.
    EXPECT_EQ(StripMarkupTags(QStringLiteral("<span><s>x</s></span> &AMP;quot;")), QStringLiteral("x &quot;"));
    EXPECT_EQ(HTMLUnescapeBasic(QStringLiteral("&amp;lt; &AMP;")), QStringLiteral("&lt; &AMP;"));
    EXPECT_EQ(PointSizeToHTMLSize(16), 6);
    // Zero points gives the same size as 16 points, not the smallest one.
    EXPECT_EQ(PointSizeToHTMLSize(0), 6);
    EXPECT_EQ(PointSizeToHTMLSize(5), 1);
    EXPECT_EQ(PointSizeToHTMLSize(10), 3);
    EXPECT_EQ(PointSizeToHTMLSize(15), 5);
    // A negative size of -3 comes out as size 3, while the positive 12 below comes out as 4,
    // between the results for 10 and 15 points.
    EXPECT_EQ(GetHTMLFontTag(QStringLiteral("Arial"), -3),
              QStringLiteral("<font face=\"Arial,Helvetica,Sans Serif\" size=\"3\">"));
    EXPECT_EQ(GetHTMLFontTag(QStringLiteral("Times New Roman"), 12),
              QStringLiteral("<font face=\"Times New Roman,Times\" size=\"4\">"));
    EXPECT_EQ(GetWebFontName(QStringLiteral("arial")), QStringLiteral("arial"));
    // The flag decides only about the double quote, which needs escaping inside an attribute value
    // but not in element text.
    EXPECT_EQ(XMLEscapeText(QStringLiteral("a<\"&>"), false), QStringLiteral("a&lt;\"&amp;&gt;"));
    EXPECT_EQ(XMLEscapeText(QStringLiteral("\""), true), QStringLiteral("&quot;"));
    // Language identifiers map to Windows code pages. The pair 1049 and 1251 agrees with the
    // \lang1049 row of the RTFToHTML table, where byte E9 reads as U+0439.
    EXPECT_EQ(LangToCodePage(1049), 1251u);
    EXPECT_EQ(LangToCodePage(1045), 1250u);
    EXPECT_EQ(LangToCodePage(1032), 1253u);
    EXPECT_EQ(LangToCodePage(1055), 1254u);
    EXPECT_EQ(LangToCodePage(1062), 1257u);
    EXPECT_EQ(LangToCodePage(3082), 1252u);
}

TEST(RTFEscapeText, Cases)
{
    // With raw set, braces and backslashes pass through unescaped, for text that already holds
    // RTF.
    struct Case {
        QString text;
        uint32_t cp;
        bool raw;
        QString rtf;
    } cases[] = {
        {QStringLiteral("a{b}\\c"), 1252, false, QStringLiteral("a\\{b\\}\\\\c")},
        {QStringLiteral("a{b}\\c"), 1252, true, QStringLiteral("a{b}\\c")},
        {QStringLiteral("é"), 1252, false, QStringLiteral("\\'E9")},
        {QStringLiteral("\r"), 1252, false, QStringLiteral("\\'0D")},
        {QStringLiteral("ab\n\t"), 1252, false, QStringLiteral("ab\\par \\tab ")},
        {QString(QChar(0x03B1)), 1252, false, QStringLiteral("\\u945?")},
        {QString(QChar(0xFFFD)), 1252, false, QStringLiteral("\\u-3?")},
        {QString(QChar(0x0434)), 1251, false, QStringLiteral("\\'E4")},
        {QStringLiteral("é"), 65001, false, QStringLiteral("\\u233?")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RTFEscapeText(c.text, c.cp, c.raw), c.rtf) << c.text.toStdString();
}

// Text without a recognised tag comes back unchanged, entities included, even with textOnly: "a
// &amp;quot; <br>" stays whole. Once a tag is recognised, entities are decoded one level, and RTF
// escaping follows, so "&lt;{" in bold gives "<\{". The space after each control word ends it and
// is not text. A tag left open is not closed in the RTF.
TEST(MarkupToRTF, Cases)
{
    struct Case {
        QString tagged;
        bool textOnly;
        QString result;
    } cases[] = {
        {QStringLiteral("<B>Ab</B>"), false, QStringLiteral("\\b Ab\\b0 ")},
        {QStringLiteral("<b class=x>Ab</b>"), false, QStringLiteral("<b class=x>Ab\\b0 ")},
        {QStringLiteral("<i>Ab</i> &amp; c"), true, QStringLiteral("Ab & c")},
        {QStringLiteral("plain"), true, QStringLiteral("plain")},
        {QStringLiteral("a &amp; b"), false, QStringLiteral("a &amp; b")},
        {QStringLiteral("a &amp;quot; <br>"), true, QStringLiteral("a &amp;quot; <br>")},
        {QStringLiteral("<b>&amp;quot;</b>"), true, QStringLiteral("&quot;")},
        {QStringLiteral("<b>&lt;{</b>"), false, QStringLiteral("\\b <\\{\\b0 ")},
        {QStringLiteral("<sub>a</sub><sup>b</sup>"), false,
         QStringLiteral("\\sub a\\nosupersub \\super b\\nosupersub ")},
        {QStringLiteral("<sub>a</sup>"), false, QStringLiteral("\\sub a\\nosupersub ")},
        {QStringLiteral("<u>a\r\nb</u>"), false, QStringLiteral("\\ul a\\par b\\ul0 ")},
        {QStringLiteral("<i>x"), false, QStringLiteral("\\i x")},
        {QStringLiteral("<i"), false, QStringLiteral("<i")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MarkupToRTF(c.tagged, 1252, c.textOnly), c.result) << c.tagged.toStdString();
    EXPECT_EQ(MarkupToRTFDocument(QStringLiteral("x<b>y</b>")),
              QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl}x\\b y\\b0 }"));
    // \fs counts half points, so 10 points is written as \fs20.
    EXPECT_EQ(RTFDocumentWithFont(QStringLiteral("Arial"), 10, QStringLiteral("x")),
              QStringLiteral(
                  "{\\rtf1\\ansi\\deff0\\deftab720{\\fonttbl{\\f0\\nil Arial;}}\\viewkind4\\uc1\\pard\\f0\\fs20 x}"));
}

// Writes the tagged text under a clue element, serialises it, parses the string again and reads
// the tagged text back. The detour through a string shows what a parser loses, which reading the
// first document directly would hide. If xml is given, it receives the serialised form.
QString XmlRoundTrip(const QString& tagged, std::string* xml = nullptr)
{
    pugi::xml_document doc;
    pugi::xml_node clue = doc.append_child("clue");
    SetXMLNodeRichText(tagged, clue);
    std::ostringstream out;
    // Raw format adds no indentation or line breaks, so the XML can be compared as one exact
    // string.
    doc.save(out, "", pugi::format_raw | pugi::format_no_declaration);
    if (xml)
        *xml = out.str();
    // Default parsing drops text nodes of white space only. A blank run written on its own would
    // be lost here, so the space between bold a and italic b has to travel inside the bold text.
    pugi::xml_document back;
    // ASSERT needs a function returning void, so EXPECT is used and the function still returns a
    // value after a failed parse.
    EXPECT_TRUE(back.load_string(out.str().c_str()));
    return XMLNodeToTaggedText(back.child("clue"));
}

// Formatted runs become nested elements, and plain runs beside them go into span. The round trip
// keeps the formatting but not always the nesting: bold inside italic comes back as italic inside
// bold.
TEST(XMLRichText, WritesChainsAndReadsThemBack)
{
    std::string xml;
    EXPECT_EQ(XmlRoundTrip(QStringLiteral("plain <b>bold</b>"), &xml), QStringLiteral("plain <b>bold</b>"));
    EXPECT_EQ(xml, "<clue><span>plain </span><b>bold</b></clue>");
    EXPECT_EQ(XmlRoundTrip(QStringLiteral("<i><b>x</b></i>"), &xml), QStringLiteral("<b><i>x</i></b>"));
    EXPECT_EQ(xml, "<clue><b><i>x</i></b></clue>");
    for (const QString& tagged : {QStringLiteral("a &amp; b &lt;c&gt;"), QStringLiteral("<i>Hamlet</i>; x"),
                                  QStringLiteral("H<sub>2</sub>O and x<sup>2</sup>"), QStringLiteral("<u>&amp;</u>z")})
        EXPECT_EQ(XmlRoundTrip(tagged), tagged) << tagged.toStdString();
    // A blank run joins the text of the run before it.
    EXPECT_EQ(XmlRoundTrip(QStringLiteral("<b>a</b> <i>b</i>"), &xml), QStringLiteral("<b>a </b><i>b</i>"));
    // Text beside child elements is read in document order.
    pugi::xml_document mixed;
    ASSERT_TRUE(mixed.load_string("<clue>a <b>b</b> &amp; c</clue>", pugi::parse_default | pugi::parse_ws_pcdata));
    EXPECT_EQ(XMLNodeToTaggedText(mixed.child("clue")), QStringLiteral("a <b>b</b> &amp; c"));
    // Indentation between elements is no text.
    pugi::xml_document indented;
    // parse_ws_pcdata keeps the indentation as text nodes, so it is XMLNodeToTaggedText that must
    // skip them. The one space in the result comes from inside the span.
    ASSERT_TRUE(indented.load_string("<clue>\n  <span>a </span>\n  <b>b</b>\n</clue>",
                                     pugi::parse_default | pugi::parse_ws_pcdata));
    EXPECT_EQ(XMLNodeToTaggedText(indented.child("clue")), QStringLiteral("a <b>b</b>"));
}

} // namespace
