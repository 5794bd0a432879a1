#pragma once
// Rich clue text in the XML puzzle format.
//
// Tagged text is plain text with the tags <b>, <i>, <u>, <sub>, <sup> and
// the entities &amp; &lt; &gt; &quot;. In XML a formatted clue is a run of
// child elements: an unformatted run is a "span", a formatted run the chain
// of its tag elements (outermost first, in name order) around its text.

#include <QByteArray>
#include <QString>

#include <pugixml.hpp>

namespace qlx {

// Writes tagged text as the content of an element.
void SetXMLNodeRichText(const QString& tagged, pugi::xml_node element);
// The tagged text of an element's content: b, i, u, sub and sup are kept,
// every other element is unwrapped.
QString XMLNodeToTaggedText(const pugi::xml_node& element);

// The tagged text of a clue's RTF fragment: the character formatting a clue
// carries (bold, italic, underline, subscript, superscript), its text
// decoded from the code page of the fragment's character set (8-bit bytes
// and \'hh escapes) or from \u escapes. Font and colour tables and other
// destinations are skipped; a final paragraph mark is dropped, inner ones
// become line feeds.
QString RTFClueToTaggedText(const QByteArray& rtf, int charset);

} // namespace qlx
