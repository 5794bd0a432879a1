#include "gridio/FileHeader.h"

#include "base/Exceptions.h"
#include "base/Streams.h"
#include "platform/MsgBox.h"

#include <QIODevice>

namespace qlx {

QString OpenPuzzleCaption()
{
    return QStringLiteral("Abrir rompecabezas");
}
QString InvalidFileMessage()
{
    return QStringLiteral("Archivo Quorlex no válido");
}
QString NeedsNewerVersionMessage()
{
    return QStringLiteral("El archivo necesita una versión superior del Quorlex");
}

QString OpenFailedMessage(const QString& reason)
{
    return QStringLiteral("No se pudo abrir el archivo.\n\n(%1)").arg(reason);
}

QString GridSizeMessage(qint64 columns, qint64 rows)
{
    return GridSizeMessage(QString::number(columns), QString::number(rows));
}

QString GridSizeMessage(const QString& columns, const QString& rows)
{
    return QStringLiteral("El archivo indica un tamaño de grilla no válido (%1 × %2); se admiten de 1 a %3 "
                          "casillas por lado.")
        .arg(columns)
        .arg(rows)
        .arg(kMaxGridSide);
}

void WriteFileHeader(QIODevice& S)
{
    WriteInt32(S, kNativeMagic);
    WriteInt32(S, kNativeFileVersion);
    WriteInt32(S, kNativeFileVersion);
}

namespace {

[[noreturn]] void Refuse(const QString& text)
{
    MsgBox(text, OpenPuzzleCaption(), MB_OK | MB_ICONERROR);
    throw EAbort();
}

} // namespace

TFileHeader ReadFileHeader(QIODevice& S)
{
    if (RemainingBytes(S) < 12)
        Refuse(InvalidFileMessage());
    TFileHeader h;
    const int32_t magic = ReadInt32(S);
    h.Version = ReadInt32(S);
    h.MinVersion = ReadInt32(S);
    if (magic != kNativeMagic)
        Refuse(InvalidFileMessage());
    if (h.Version > kNativeFileVersion && h.MinVersion > kNativeFileVersion)
        Refuse(NeedsNewerVersionMessage());
    return h;
}

void ReadGridSize(QIODevice& S, int& columns, int& rows)
{
    if (RemainingBytes(S) < 8)
        Refuse(OpenFailedMessage(QStringLiteral("El archivo está incompleto.")));
    const int32_t x = ReadInt32(S);
    const int32_t y = ReadInt32(S);
    if (x < 1 || y < 1 || x > kMaxGridSide || y > kMaxGridSide)
        Refuse(GridSizeMessage(x, y));
    columns = x;
    rows = y;
}

} // namespace qlx
