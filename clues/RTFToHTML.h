#pragma once
// The RTF reader of clue texts: rich clue fragments into tagged text
// (<b>, <i>, <u>, <sub>, <sup> around runs, & < > " as entities) and tagged
// text into plain text.

#include <QString>

namespace qlx {

// fontTable is the RTF head that holds the font table for a fragment (the
// grid's ClueStartRTF) or the same RTF again.
QString RTFToTaggedText(const QString& rtf, const QString& fontTable, bool keepParagraphs);
// Plain text of tagged text (also drops <s> and <span>).
QString StripMarkupTags(const QString& tagged);

} // namespace qlx
