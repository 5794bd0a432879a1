/*
 * Writes and checks the fixed start of a puzzle file and builds the Spanish messages for opens
 * that fail. ReadFileHeader must run before ReadGridSize, because both take their integers from
 * the stream's current position. A failed check in either ends in Refuse, which adds the innermost
 * file registered by a TOpeningFileScope on this thread, shows the box and throws.
 */
#include "gridio/FileHeader.h"

#include "base/Exceptions.h"
#include "base/Streams.h"
#include "platform/MsgBox.h"

#include <QDir>
#include <QFileInfo>
#include <QIODevice>

#include <vector>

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

namespace {
struct TOpeningFile {
    QString file, kind;
};
// Innermost open last. Being per thread, an entry is seen only by messages built on the thread
// that made the scope.
thread_local std::vector<TOpeningFile> g_opening;
} // namespace

TOpeningFileScope::TOpeningFileScope(const QString& file, const QString& kind)
{
    g_opening.push_back({QDir::toNativeSeparators(file), kind});
}

TOpeningFileScope::~TOpeningFileScope()
{
    // Removes the last entry without checking whose it is, so scopes must end in reverse order of
    // creation, on the thread that created them.
    g_opening.pop_back();
}

QString OpeningFileText(const QString& message)
{
    if (g_opening.empty())
        return message;
    const TOpeningFile& f = g_opening.back();
    // The three-string arg() replaces all places in one pass, so a "%1" inside a file name stays
    // as it is.
    return QStringLiteral("%1\n\n«%2»: se esperaba %3.").arg(message, f.file, f.kind);
}

QString ExpectedFileKind(const QString& fileName)
{
    // Only the part after the last dot counts, in lower case: "a.b.QLX" gives "qlx".
    const QString ext = QFileInfo(fileName).suffix().toLower();
    if (ext.isEmpty() || ext == QLatin1String("qlx") || ext == QLatin1String("qx4") || ext == QLatin1String("bak"))
        return QStringLiteral("un rompecabezas de Quorlex");
    if (ext == QLatin1String("ctm"))
        return QStringLiteral("una plantilla de Quorlex");
    if (ext == QLatin1String("xml") || ext == QLatin1String("qlxx") || ext == QLatin1String("jpz")
        || ext == QLatin1String("js"))
        return QStringLiteral("un rompecabezas interactivo (.%1)").arg(ext);
    if (ext == QLatin1String("txt"))
        return QStringLiteral("un rompecabezas de texto (.txt)");
    return QStringLiteral("un archivo .%1").arg(ext);
}

QString GridSizeMessage(qint64 columns, qint64 rows)
{
    return GridSizeMessage(QString::number(columns), QString::number(rows));
}

QString GridSizeMessage(const QString& columns, const QString& rows)
{
    // A size the file gives well, only past what the program takes, is a
    // grid too large, not a damaged file.
    bool wideOk = false, tallOk = false;
    const qint64 wide = columns.toLongLong(&wideOk), tall = rows.toLongLong(&tallOk);
    // 60 × 20 is reported as too large; 0 × 60 fails the lower bound and gets the invalid-size
    // text below.
    if (wideOk && tallOk && wide >= 1 && tall >= 1 && (wide > kMaxGridSide || tall > kMaxGridSide))
        return QStringLiteral("La grilla del archivo (%1 × %2) es demasiado grande: se admiten de 1 a %3 casillas "
                              "por lado.")
            .arg(columns)
            .arg(rows)
            .arg(kMaxGridSide);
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
    MsgBox(OpeningFileText(text), OpenPuzzleCaption(), MB_OK | MB_ICONERROR);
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
    // Both numbers must exceed ours: version 12 with minimum 9 is still read, version 12 with
    // minimum 11 is refused.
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
    // Assigned only after the checks, so a refused size leaves the caller's variables untouched.
    columns = x;
    rows = y;
}

} // namespace qlx
