#pragma once
// Plain text of a clue stored as rich text.

#include <QByteArray>
#include <QString>

namespace qlx {

// The text of a clue's 8-bit RTF fragment (read in the given character set)
// without its formatting; documentStart is the grid's RTF start with the
// font table of the clue fonts.
QString ClueRTFToPlainText(const QByteArray& rtf, int charset, const QString& documentStart);

} // namespace qlx
