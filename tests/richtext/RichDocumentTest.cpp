// RTF into documents and back: the reader's attributes, the writer's form,
// and round trips from tagged text through a document to tagged text.

#include "richtext/RichDocument.h"
#include "richtext/RTFToHTML.h"
#include "richtext/RTFUtils.h"

#include <QTextBlock>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace qlx;

namespace {

// "text|b|i|u|sub|sup" per fragment, to compare formats compactly.
QString Describe(const QTextDocument& doc)
{
    // Fragments and paragraph marks are separate parts joined with '/', so bold "x" followed by
    // plain "y" gives "x|b/y". Font, size and colour are left out, so two documents that differ
    // only in those describe alike.
    QStringList parts;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        // The mark goes before every block except the first. An empty paragraph in the middle or
        // at the end therefore still shows as a mark with no text after it.
        if (b != doc.begin())
            parts << QStringLiteral("¶");
        // A fragment is a run of text with one character format. Neighbouring runs with equal
        // formats count as one part, however the RTF grouped them.
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            QString d = it.fragment().text();
            // Any weight from DemiBold up counts as bold, not just the exact Bold weight.
            if (f.fontWeight() >= QFont::DemiBold)
                d += QStringLiteral("|b");
            if (f.fontItalic())
                d += QStringLiteral("|i");
            if (f.fontUnderline())
                d += QStringLiteral("|u");
            if (f.fontStrikeOut())
                d += QStringLiteral("|s");
            if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
                d += QStringLiteral("|sub");
            if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
                d += QStringLiteral("|sup");
            parts << d;
        }
    }
    return parts.join(u'/');
}

QString Read(const QString& rtf)
{
    QTextDocument doc;
    SetDocumentRTF(doc, rtf);
    return Describe(doc);
}

TEST(RTFReader, Cases)
{
    struct Case {
        const char* name;
        QString rtf;
        QString described;
    } cases[] = {
        {"attributes and groups",
         QStringLiteral(
             "{\\rtf1\\ansi{\\fonttbl{\\f0\\fnil Arial;}}\\f0 a{\\b b{\\i c}}\\ul d\\ulnone e\\strike f\\strike0}"),
         QStringLiteral("a/b|b/c|b|i/d|u/e/f|s")},
        {"plain resets", QStringLiteral("\\b\\i x\\plain y"), QStringLiteral("x|b|i/y")},
        {"sub and super", QStringLiteral("H\\sub 2\\nosupersub O\\super n"), QStringLiteral("H/2|sub/O/n|sup")},
        {"paragraphs, lines and tabs", QStringLiteral("a\\par b\\line c\\tab d\\par\\par}"),
         QStringLiteral("a/¶/b\u2028c\td")},
        {"unicode and substitutes", QStringLiteral("\\u8212\\'97\\uc2\\u945??x{\\uc0\\u946 y}"),
         QStringLiteral("\u2014\u03B1x\u03B2y")},
        {"quote words", QStringLiteral("\\lquote a\\rquote,\\emdash"), QStringLiteral("\u2018a\u2019,\u2014")},
        {"starred and unknown destinations",
         QStringLiteral("{\\*\\generator x;}{\\stylesheet{\\s0 Normal;}}{\\info{\\title t}}a"), QStringLiteral("a")},
        {"table and picture keep text",
         QStringLiteral("\\trowd\\cellx100 a\\cell b\\cell\\row{\\pict\\pngblip 89504e47}c"),
         QStringLiteral("a\tb\t/¶/c")},
        {"field result kept", QStringLiteral("{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}"),
         QStringLiteral("link")},
        {"damaged words are ignored", QStringLiteral("a\\u\\lang\\deflang b"), QStringLiteral("ab")},
        {"escaped characters", QStringLiteral("\\{\\}\\\\\\~"), QStringLiteral("{}\\\u00A0")},
        {"code page of the font",
         QStringLiteral("{\\fonttbl{\\f0\\fcharset0 A;}{\\f1\\fcharset204 A;}}\\f1\\'e4\\f0\\'e4"),
         QStringLiteral("\u0434/\u00E4")},
        {"language code page for charset 0", QStringLiteral("\\lang1049\\'e9"), QStringLiteral("\u0439")},
    };
    // The code page rows show that one byte reads differently by font: \'e4 is U+0434 under
    // charset 204 and U+00E4 under charset 0. With \lang1049 and no font charset, \'e9 is read as
    // Cyrillic, U+0439.
    for (const Case& c : cases)
        EXPECT_EQ(Read(c.rtf), c.described) << c.name;
}

TEST(RTFReader, PlainText)
{
    // Both \par and \line become a newline, the font table adds no text, and the closing \par
    // leaves no newline at the end.
    EXPECT_EQ(RTFToPlainText(QStringLiteral("{\\rtf1{\\fonttbl{\\f0 A;}}\\b a\\b0\\par b\\line c\\par}")),
              QStringLiteral("a\nb\nc"));
    EXPECT_EQ(RTFToPlainText(QString()), QString());
}

TEST(RTFReader, FontsSizesAndColours)
{
    QTextDocument doc;
    // \fs counts half points, so 20 gives 10 pt and 31 gives 15.5 pt. The colour table opens with
    // an empty entry at index 0, which makes red the colour of \cf1.
    SetDocumentRTF(
        doc,
        QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}{\\f1\\fnil\\fcharset204 Times;}}"
                       "{\\colortbl ;\\red255\\green0\\blue0;}\\f0\\fs20 a\\f1\\fs31\\cf1 b}"));
    const QTextBlock b = doc.begin();
    // The two letters differ in font, size and colour, so they are two fragments and one step of
    // the iterator moves from a to b.
    auto it = b.begin();
    const QTextCharFormat a = it.fragment().charFormat();
    ++it;
    const QTextCharFormat f = it.fragment().charFormat();
    EXPECT_EQ(a.fontFamilies().toStringList(), QStringList{QStringLiteral("Arial")});
    EXPECT_DOUBLE_EQ(a.fontPointSize(), 10.0);
    // Text without a \cf word gets no foreground at all, which is different from being set to
    // black.
    EXPECT_FALSE(a.hasProperty(QTextFormat::ForegroundBrush));
    EXPECT_EQ(f.fontFamilies().toStringList(), QStringList{QStringLiteral("Times")});
    // The charset number of the font table entry travels with the text as a property of its
    // character format.
    EXPECT_EQ(f.intProperty(kCharsetProperty), 204);
    EXPECT_DOUBLE_EQ(f.fontPointSize(), 15.5);
    EXPECT_EQ(f.foreground().color(), QColor(255, 0, 0));
}

TEST(RTFWriter, WritesTheDocumentForm)
{
    QTextDocument doc;
    // The comparison below is of the whole string, so the default font is fixed here rather than
    // taken from the platform.
    doc.setDefaultFont(QFont(QStringLiteral("Arial"), 10));
    SetDocumentRTF(doc,
                   QStringLiteral("{\\rtf1{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}\\f0\\fs20 x \\b y\\b0 ; \\'e9}"));
    // Text without a colour is written with \cf1, the black entry. The accented letter comes back
    // as a code page escape with upper-case digits: \'e9 is read and \'E9 is written.
    EXPECT_EQ(
        DocumentToRTF(doc),
        QStringLiteral(
            "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}"
            "{\\colortbl ;\\red0\\green0\\blue0;}\\viewkind4\\uc1\\pard\\cf1\\f0\\fs20 x \\b y\\b0 ; \\'E9\\par}"));
    // A part of the document, with a line break and a colour of its own.
    QTextDocument two;
    two.setDefaultFont(QFont(QStringLiteral("Arial"), 12));
    SetDocumentRTF(two, QStringLiteral("{\\colortbl ;\\red1\\green2\\blue3;}ab\\line c\\cf1 d\\par e"));
    // The text holds a, b, line break, c, d, paragraph end, e at positions 0 to 6. The range 1 to
    // 6 takes b up to the paragraph end and leaves out e. The colour passed in takes index 1, so
    // the document's own colour moves to index 2, and 12 pt is written as \fs24.
    EXPECT_EQ(DocumentToRTF(two, 1, 6, Qt::black),
              QStringLiteral("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}}"
                             "{\\colortbl ;\\red0\\green0\\blue0;\\red1\\green2\\blue3;}\\viewkind4\\uc1\\pard"
                             "\\cf1\\f0\\fs24 b\\line c\\cf2 d\\par\r\n}"));
}

TEST(RTFRoundTrip, TaggedTextThroughADocument)
{
    // The closing space ends the \f0 word, so the fragment added later starts cleanly. The outer
    // group is left open and gets its brace where the fragment is appended.
    const QString cyrHead = QStringLiteral("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil\\fcharset204 Arial;}}\\f0 ");
    struct Case {
        QString tagged;
        uint32_t codePage;
        QString head;
    } cases[] = {
        {QStringLiteral("<b>bold</b> and <i>italic</i>"), 1252, {}},
        {QStringLiteral("<u><i><b>x</b></i></u> y <u><sup>z</sup></u>"), 1252, {}},
        {QStringLiteral("<b>a &amp; b</b> &lt;c&gt; &quot;q&quot;"), 1252, {}},
        {QStringLiteral("H<sub>2</sub>O x<sup>2</sup>"), 1252, {}},
        {QStringLiteral("<i>Hamlet</i>; x"), 1252, {}},
        {QStringLiteral("<i>a</i> {b} \\ c \u00E9"), 1252, {}},
        {QStringLiteral("<b>\u0434\u0430</b> \u043D\u0435\u0442"), 1251, cyrHead},
        {QStringLiteral("\u2605 <i>\u03B1</i> \u4E2D"), 1252, {}},
    };
    // The result must equal the input exactly, so the tags in the table are nested in the order
    // the writer of tagged text uses: u outside i, i outside b, and sup innermost.
    for (const Case& c : cases) {
        const QString fragment = MarkupToRTF(c.tagged, c.codePage, false);
        // The fragment has no header of its own. Rows without a head get a standard document in
        // Arial, while the Cyrillic row needs a font with charset 204 to match its code page 1251.
        const QString rtf
            = c.head.isEmpty() ? RTFDocumentWithFont(QStringLiteral("Arial"), 10, fragment) : c.head + fragment + u'}';
        QTextDocument doc;
        SetDocumentRTF(doc, rtf);
        const QString written = DocumentToRTF(doc);
        EXPECT_EQ(RTFToTaggedText(written, written, false), c.tagged) << written.toStdString();
        // Loading what was written gives the same document.
        QTextDocument again;
        SetDocumentRTF(again, written);
        // The descriptions are compared, not the RTF strings, so this checks text, paragraphs and
        // character attributes but not fonts or colours.
        EXPECT_EQ(Describe(again), Describe(doc)) << c.tagged.toStdString();
    }
}

} // namespace

TEST(RTFRoundTrip, ParagraphAlignment)
{
    QTextDocument doc;
    // \pard takes the second paragraph back to left, and \qr then applies without a \pard before
    // it. The last \par adds no fourth block.
    SetDocumentRTF(doc, QStringLiteral("{\\rtf1\\ansi \\pard\\qc Centro\\par\\pard Izquierda\\par\\qr Derecha\\par}"));
    ASSERT_EQ(doc.blockCount(), 3);
    EXPECT_EQ(doc.findBlockByNumber(0).blockFormat().alignment(), Qt::AlignHCenter);
    // The mask drops vertical flags, so only the horizontal part has to be left.
    EXPECT_EQ(doc.findBlockByNumber(1).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_EQ(doc.findBlockByNumber(2).blockFormat().alignment(), Qt::AlignRight);
    const QString rtf = DocumentToRTF(doc);
    // Gives the first position of the text, or -1 when it is absent. The trailing space in the
    // searched words keeps longer control words from matching.
    const auto at = [&](const char* s) {
        return rtf.indexOf(QLatin1String(s));
    };
    // Only the first position is tested against 0. Each later one must be greater than the one
    // before, so none of them can be -1. The left paragraph must carry an explicit \ql here,
    // because its neighbours are aligned otherwise.
    EXPECT_TRUE(at("\\qc ") >= 0 && at("\\qc ") < at("Centro") && at("Centro") < at("\\ql ")
                && at("\\ql ") < at("Izquierda") && at("Izquierda") < at("\\qr "))
        << rtf.toStdString();
    QTextDocument back;
    SetDocumentRTF(back, rtf);
    EXPECT_EQ(back.findBlockByNumber(2).blockFormat().alignment(), Qt::AlignRight);

    // A document without alignments is written without them.
    QTextDocument plain;
    SetDocumentRTF(plain, QStringLiteral("{\\rtf1 uno\\par dos}"));
    // With every paragraph left aligned no \ql is written, unlike the mixed document above.
    EXPECT_FALSE(DocumentToRTF(plain).contains(QStringLiteral("\\ql")));
}
