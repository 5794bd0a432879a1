/*
 * Appends an incremental update to a finished PDF, so its metadata is replaced while the existing
 * bytes, and the offsets that point into them, stay as they were. The last trailer supplies the
 * object count, the root reference and the previous table's offset; a new information object, a
 * one-entry table and a trailer chained to the old one follow. Input lacking any of these, such as
 * a PDF without a classic trailer, is returned unchanged.
 */
#include "platform/PdfInfo.h"

#include <QDateTime>
#include <QRegularExpression>

namespace qlx {

namespace {

// A text string in UTF-16 with its byte-order mark, written in hexadecimal
// so that no character needs escaping.
QByteArray PdfText(const QString& s)
{
    QByteArray out = "<FEFF";
    // Works on UTF-16 units, so a surrogate pair becomes two groups of four digits; "A" gives
    // <FEFF0041>.
    for (const QChar c : s)
        out += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return out + '>';
}

} // namespace

QByteArray WithPdfInfo(const QByteArray& pdf, const TPdfInfo& info)
{
    const qsizetype startxref = pdf.lastIndexOf("startxref");
    const qsizetype trailerAt = startxref < 0 ? -1 : pdf.lastIndexOf("trailer", startxref);
    if (trailerAt < 0)
        return pdf;
    const QString trailer = QString::fromLatin1(pdf.mid(trailerAt, startxref - trailerAt));
    static const QRegularExpression sizeRe(QStringLiteral("/Size\\s+(\\d+)"));
    static const QRegularExpression rootRe(QStringLiteral("/Root\\s+(\\d+\\s+\\d+)\\s+R"));
    static const QRegularExpression prevRe(QStringLiteral("^startxref\\s+(\\d+)"));
    const auto size = sizeRe.match(trailer);
    const auto root = rootRe.match(trailer);
    const auto prev = prevRe.match(QString::fromLatin1(pdf.mid(startxref, 40)));
    if (!size.hasMatch() || !root.hasMatch() || !prev.hasMatch())
        return pdf;
    // /Size is one above the highest object number, hence the first free one: with /Size 12 the
    // new object is 12 and the new trailer says 13.
    const QByteArray n = size.captured(1).toLatin1();

    QByteArray out = pdf;
    if (!out.endsWith('\n'))
        out += '\n';
    // Taken after the newline is added, since the table needs the exact byte where the object
    // starts.
    const qsizetype objectAt = out.size();
    out += n + " 0 obj\n<<";
    const std::pair<const char*, const QString*> fields[]
        = {{"Title", &info.Title}, {"Author", &info.Author}, {"Creator", &info.Creator}, {"Producer", &info.Producer}};
    for (const auto& [key, value] : fields)
        if (!value->isEmpty())
            out += QByteArray("\n/") + key + ' ' + PdfText(*value);
    out += "\n/CreationDate (D:" + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toLatin1()
        + "Z)\n>>\nendobj\n";
    const qsizetype xrefAt = out.size();
    // Each entry of the cross-reference table is exactly 20 bytes.
    out += "xref\n" + n + " 1\n" + QByteArray::number(objectAt).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<<\n/Size " + QByteArray::number(n.toLongLong() + 1) + "\n/Info " + n + " 0 R\n/Root "
        + root.captured(1).toLatin1() + " R\n/Prev " + prev.captured(1).toLatin1() + "\n>>\nstartxref\n"
        + QByteArray::number(xrefAt) + "\n%%EOF\n";
    return out;
}

} // namespace qlx
