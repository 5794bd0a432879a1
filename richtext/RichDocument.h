#pragma once
// The bridge between RTF and QTextDocument: RTF enters and leaves a document
// only through these two functions. The reader keeps text, paragraphs, line
// breaks, tabs, fonts with their character sets, sizes, colours and the
// character attributes (bold, italic, underline, strike-out, subscript,
// superscript); tables become tabs and paragraphs; pictures, objects and
// destinations it does not know are skipped.

#include <QColor>
#include <QString>
#include <QTextCharFormat>

class QTextCursor;
class QTextDocument;

namespace qlx {

// The font character set a run was read with; the writer prefers it.
constexpr int kCharsetProperty = QTextFormat::UserProperty + 1;

// Inserts RTF at the cursor, replacing its selection. Reading never fails:
// damaged RTF gives what could be read.
void InsertRTF(QTextCursor& cursor, const QString& rtf);
// Replaces the whole document by the RTF.
void SetDocumentRTF(QTextDocument& doc, const QString& rtf);

// The text of an RTF document: paragraphs and line breaks as "\n".
QString RTFToPlainText(const QString& rtf);
// The document's text with "\n" for paragraphs and line breaks; positions
// match the document's.
QString DocumentText(const QTextDocument& doc);

// The document, or the characters [from, to) of it, as RTF in the form
// "{\rtf1\ansi\ansicpg1252\deff0{\fonttbl...}{\colortbl ;...}\viewkind4\uc1\pard...\par}".
// Text without a colour of its own is written in defaultColor. to = -1 means
// the end of the document.
QString DocumentToRTF(const QTextDocument& doc, int from = 0, int to = -1, const QColor& defaultColor = Qt::black);

} // namespace qlx
