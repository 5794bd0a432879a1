#pragma once
// RTF writing: plain text escaped for an RTF body in a code page, tagged
// text as an RTF fragment, and small RTF documents around fragments. The RTF
// written here is pure ASCII: every other character is an escape.

#include <QString>

#include <cstdint>

namespace qlx {

// Unless raw, { \ } get a backslash; LF is "\par ", TAB "\tab "; other
// characters outside 32..126 are "\'XX" bytes of the code page, or "\uN?"
// when the code page cannot hold them.
QString RTFEscapeText(const QString& text, uint32_t codePage, bool raw);
// Tagged text as an RTF fragment (textOnly: as plain text). Entities are
// decoded once, in the text runs. Text without a formatting tag comes back
// unchanged, so "result == input" tells that the text was plain.
QString MarkupToRTF(const QString& tagged, uint32_t codePage, bool textOnly);
// "{\rtf1\ansi\deff0{\fonttbl}" + fragment + "}".
QString MarkupToRTFDocument(const QString& tagged);
QString RTFDocumentWithFont(const QString& fontName, int sizePoints, const QString& fragment);

} // namespace qlx
