#pragma once
// The file a save writes of a grid, and where two such files part: the
// tables that compare puzzles file for file share them.

#include "grid/Grid.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>

#include <string>

namespace qlx::test {

// The puzzle's file as a save writes it at this moment.
inline QByteArray FileBytes(TGrid& g)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    g.SaveToStream(buf, true);
    return bytes;
}

// Where two files part, with a few bytes of each from there; empty when
// they are the same.
inline std::string Differs(const QByteArray& a, const QByteArray& b)
{
    if (a == b)
        return {};
    qsizetype i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    return QStringLiteral("sizes %1/%2, first difference at %3: %4 / %5")
        .arg(a.size())
        .arg(b.size())
        .arg(i)
        .arg(QString::fromLatin1(a.mid(i, 24).toHex()), QString::fromLatin1(b.mid(i, 24).toHex()))
        .toStdString();
}

} // namespace qlx::test
