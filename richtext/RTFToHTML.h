#pragma once
// Clue RTF to HTML and to tagged text, and the HTML and XML helpers of clue
// text. Tagged text is plain text with the tags <b>, <i>, <u>, <sub>, <sup>
// (and their closing forms) and the entities &amp; &lt; &gt; &quot;; the clue
// database, the XML puzzle files and the web pages keep clues in it.
//
// The reader understands the character formatting a clue can carry (bold,
// italic, underline, subscript, superscript), "\'xx" bytes in the code page
// of the font or language, "\uN" with "\ucN", paragraphs, tabs and the quote
// and dash words; everything else is skipped. No state is kept between calls.

#include <QString>

#include <cstdint>

namespace pugi {
class xml_node;
}

namespace qlx {

// The ANSI code page of a Windows language identifier.
uint32_t LangToCodePage(int langId);

// A character in HTML: control characters vanish, & < > " become entities.
QString HTMLEscapeChar(QChar ch);

// fontTable is the RTF head that holds the font table for a fragment (the
// grid's ClueStartRTF) or the same RTF again. With joinParagraphs a paragraph
// mark writes nothing (clue lists and web pages); otherwise it writes CR LF.
QString RTFToHTML(const QString& rtf, const QString& fontTable, bool joinParagraphs = false);
// Tagged text with a complete tag set around every run, nested from the
// outside in as u, sup, sub, i, b, and trimmed.
QString RTFToTaggedText(const QString& rtf, const QString& fontTable, bool keepParagraphs);

// Plain text as HTML: CR becomes "<br />" and a line break, LF vanishes.
QString TextToHTML(const QString& text);
QString GetWebFontName(const QString& fontName);
// size in points, or a negative HTML size (-3 is size 3).
QString GetHTMLFontTag(const QString& fontName, int size);
int PointSizeToHTMLSize(int points);
// Decodes every &gt; &lt; &quot; &amp; in that order (case-sensitive).
QString HTMLUnescapeBasic(const QString& text);
// Plain text of tagged text (also drops <s> and <span>).
QString StripMarkupTags(const QString& tagged);

// Writes tagged text into an element of the XML puzzle format as a chain of
// b/i/u/sub/sup elements per run ("span" for a run without formatting).
void SetXMLNodeRichText(const QString& tagged, pugi::xml_node element);
// Reads an element that SetXMLNodeRichText wrote back into tagged text; text
// beside child elements is read in document order.
QString XMLNodeToTaggedText(pugi::xml_node element);
QString XMLEscapeText(const QString& text, bool escapeQuotes);

} // namespace qlx
