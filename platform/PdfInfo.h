#pragma once
// The document information of a PDF file written by Qt's PDF writer, which
// has no author field and always names itself the producer.

#include <QByteArray>
#include <QString>

namespace qlx {

struct TPdfInfo {
    QString Title;
    QString Author;
    QString Creator;
    QString Producer;
};

// The PDF with an update appended whose information dictionary replaces the
// first one (readers take the last update). Empty fields are left out. A
// document without a readable trailer is returned unchanged.
QByteArray WithPdfInfo(const QByteArray& pdf, const TPdfInfo& info);

} // namespace qlx
