/*
 * Encodes and decodes binary data on a QIODevice: little-endian numbers, length-prefixed strings,
 * string lists, font records and tables of numbered byte strings. The larger forms are built from
 * the smaller ones, so writes end in WriteRaw and reads in ReadExact or ReadBytes, which raise on
 * a short transfer. The fields carry no type marks, so data must be read in the order in which it
 * was written.
 */
#include "base/Streams.h"

#include "base/CheckedFile.h"
#include "base/Exceptions.h"
#include "platform/Locale.h"

#include <QtEndian>

namespace qlx {

namespace {

// Sequential devices may deliver less than announced; their reads go in
// slices so a lying length never allocates more than the data that came.
constexpr qint64 kSlice = 1 << 16;

[[noreturn]] void Truncated(const char* what, qint64 wanted, qint64 remaining)
{
    // What was being read is a name of the code's, not the user's.
    Q_UNUSED(what);
    throw EReadError(
        QStringLiteral("El archivo está incompleto: faltaban %1 bytes y solo quedaban %2.").arg(wanted).arg(remaining));
}

// Replaces kCharsetAnsi by the charset of the system code page; other values pass unchanged.
int ResolveListCharset(int charset)
{
    return charset == kCharsetAnsi ? CodePageToCharset(SystemAnsiCodePage()) : charset;
}

// Older files cut long font names at byte 255 even inside a character; the
// broken tail is dropped rather than shown as a replacement character.
QByteArray WithoutCutCharacter(const QByteArray& utf8)
{
    // Steps back over at most three continuation bytes to the last lead byte. E2 82 has one
    // continuation where E2 needs two, so both bytes go; a complete E2 82 AC stays.
    qsizetype lead = utf8.size();
    int continuation = 0;
    while (lead > 0 && (uint8_t(utf8[lead - 1]) & 0xC0) == 0x80 && continuation < 3) {
        --lead;
        ++continuation;
    }
    if (lead == 0)
        return utf8;
    const uint8_t b = uint8_t(utf8[lead - 1]);
    // ASCII and invalid lead bytes give -1, which is never above the count, so such names are left
    // alone.
    const int needed = (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    if (needed > continuation)
        return utf8.left(lead - 1);
    return utf8;
}

} // namespace

qint64 RemainingBytes(const QIODevice& stream)
{
    if (stream.isSequential())
        return stream.bytesAvailable();
    return std::max<qint64>(stream.size() - stream.pos(), 0);
}

namespace {

void WriteRaw(QIODevice& stream, const char* data, qint64 n)
{
    if (stream.write(data, n) != n)
        throw EWriteError(
            QStringLiteral("No se pudo escribir en el flujo de datos: %1").arg(SpanishReason(stream.errorString())));
}

// Fixed-size fields (a byte, a number) are read into the caller's buffer:
// a puzzle file is mostly such fields, and an allocation for each one made
// reading it several times slower.
void ReadExact(QIODevice& stream, char* out, qint64 n, const char* what)
{
    qint64 got = 0;
    while (got < n) {
        const qint64 r = stream.read(out + got, n - got);
        // A read of 0 is the end for a file, but a sequential device gets another turn if more
        // data is ready without waiting.
        if (r < 0 || (r == 0 && (!stream.isSequential() || !stream.waitForReadyRead(0))))
            Truncated(what, n, got);
        got += r;
    }
}

} // namespace

void WriteBytes(QIODevice& stream, const QByteArray& bytes)
{
    if (!bytes.isEmpty())
        WriteRaw(stream, bytes.constData(), bytes.size());
}

void WriteByte(QIODevice& stream, uint8_t value)
{
    const char c = char(value);
    WriteRaw(stream, &c, 1);
}

void WriteInt32(QIODevice& stream, int32_t value)
{
    char b[4];
    qToLittleEndian<int32_t>(value, b);
    WriteRaw(stream, b, 4);
}

QByteArray ReadBytes(QIODevice& stream, qint64 n, const char* what)
{
    if (n <= 0)
        return {};
    if (!stream.isSequential()) {
        const qint64 remaining = RemainingBytes(stream);
        // Checked before reading, so a wrong length raises before memory is allocated for it.
        if (n > remaining)
            Truncated(what, n, remaining);
        QByteArray out = stream.read(n);
        if (out.size() != n)
            Truncated(what, n, out.size());
        return out;
    }
    QByteArray out;
    while (out.size() < n) {
        const QByteArray part = stream.read(std::min(n - out.size(), kSlice));
        if (part.isEmpty() && !stream.waitForReadyRead(0))
            Truncated(what, n, out.size());
        out += part;
    }
    return out;
}

uint8_t ReadByte(QIODevice& stream, const char* what)
{
    char c = 0;
    ReadExact(stream, &c, 1, what);
    return uint8_t(c);
}

int32_t ReadInt32(QIODevice& stream, const char* what)
{
    char b[4];
    ReadExact(stream, b, 4, what);
    return qFromLittleEndian<int32_t>(b);
}

void WriteAnsiString(QIODevice& stream, const QByteArray& s)
{
    WriteInt32(stream, int32_t(s.size()));
    WriteBytes(stream, s);
}

// Zero and negative lengths both give an empty string. If reading raises, s keeps its old content.
void ReadAnsiString(QIODevice& stream, QByteArray& s)
{
    const int32_t n = ReadInt32(stream, "a string length");
    s = n <= 0 ? QByteArray() : ReadBytes(stream, n, "a string");
}

QByteArray ReadAnsiString(QIODevice& stream)
{
    QByteArray s;
    ReadAnsiString(stream, s);
    return s;
}

void WriteStringCS(QIODevice& stream, const QString& text, int charset)
{
    WriteAnsiString(stream, StringToCharset(text, charset));
}

void ReadStringCS(QIODevice& stream, int charset, QString& text)
{
    const QByteArray bytes = ReadAnsiString(stream);
    text = bytes.isEmpty() ? QString() : CharsetToString(bytes, charset);
}

void WriteStringList(const QStringList& list, QIODevice& stream, int charset)
{
    const int cs = ResolveListCharset(charset);
    WriteInt32(stream, int32_t(list.size()));
    for (const QString& s : list)
        WriteStringCS(stream, s, cs);
}

void ReadStringList(QStringList& list, QIODevice& stream, int charset)
{
    const int cs = ResolveListCharset(charset);
    const int32_t count = ReadInt32(stream, "a list count");
    QStringList read;
    if (count > 0) {
        // Every string takes at least its four length bytes.
        const qint64 remaining = RemainingBytes(stream);
        // Computed in 64 bits because count * 4 can exceed an Int32. A count of 1000 needs at
        // least 4000 bytes.
        if (!stream.isSequential() && qint64(count) * 4 > remaining)
            Truncated("a list of strings", qint64(count) * 4, remaining);
        // A sequential device cannot confirm the count, so at most 1024 places are reserved and
        // the list grows as strings arrive.
        read.reserve(stream.isSequential() ? std::min<int32_t>(count, 1024) : count);
        for (int32_t i = 0; i < count; ++i) {
            QString s;
            ReadStringCS(stream, cs, s);
            read.append(s);
        }
    }
    // Filled aside and moved at the end, so list is unchanged when a read raises.
    list = std::move(read);
}

void WriteFontToStream(QIODevice& stream, const TFont& font)
{
    QByteArray name = font.Name().toUtf8();
    if (name.size() > 255) {
        // Cut before a continuation byte, so no character is split.
        qsizetype cut = 255;
        // name[255] is the first byte to be cut off. If a three-byte character fills positions 254
        // to 256, cut moves back to 254 and the whole character goes.
        while (cut > 0 && (uint8_t(name[cut]) & 0xC0) == 0x80)
            --cut;
        name.truncate(cut);
    }
    WriteByte(stream, uint8_t(name.size()));
    WriteBytes(stream, name);
    WriteByte(stream, font.Style());
    WriteInt32(stream, int32_t(font.Color()));
    WriteInt32(stream, int32_t(font.Charset()));
    WriteInt32(stream, int32_t(font.Size()));
}

// Keeps the fields raw; ReadFontFromStream does the range check and the conversions.
TFontRecordFields ReadFontRecordFields(QIODevice& stream)
{
    TFontRecordFields r;
    const uint8_t n = ReadByte(stream, "a font name length");
    r.Name = ReadBytes(stream, n, "a font name");
    r.Style = ReadByte(stream, "a font style");
    r.Color = ReadInt32(stream, "a font colour");
    r.Charset = ReadInt32(stream, "a font character set");
    r.Size = ReadInt32(stream, "a font size");
    return r;
}

QString FontNameFromUtf8(const QByteArray& name)
{
    return QString::fromUtf8(WithoutCutCharacter(name));
}

// Reads the whole record and checks the charset before touching font, so a failure there leaves it
// as it was. Without the check, the cast to uint8_t would turn 256 into 0.
void ReadFontFromStream(QIODevice& stream, TFont& font)
{
    const TFontRecordFields r = ReadFontRecordFields(stream);
    if (r.Charset < 0 || r.Charset > 255)
        throw EReadError(QStringLiteral("El conjunto de caracteres de fuente %1 no es válido.").arg(r.Charset));
    font.SetName(FontNameFromUtf8(r.Name));
    font.SetStyle(r.Style);
    font.SetColor(uint32_t(r.Color));
    font.SetSize(r.Size);
    font.SetCharset(uint8_t(r.Charset));
}

// Accepts leading spaces, one optional sign, then decimal digits to the very end. Anything else
// raises with the 1-based position of the offending character: "12x" fails on digit 3, and empty
// text on digit 1.
int32_t AnsiStrToInt(const QByteArray& bytes)
{
    const QString text = CharsetToString(bytes, CodePageToCharset(SystemAnsiCodePage()));
    auto fail = [](qsizetype pos) -> int32_t {
        throw EConvertError(QStringLiteral("AnsiStrToInt error on digit %1").arg(pos + 1));
    };
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i >= text.size())
        return fail(i);
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return fail(i);
        value = value * 10 + (c - u'0');
        // Testing after each digit keeps value far from the int64_t limit. The extra 1 admits
        // -2147483648, whose magnitude does not fit a positive Int32.
        if (value > int64_t(INT32_MAX) + (negative ? 1 : 0))
            return fail(i);
    }
    return int32_t(negative ? -value : value);
}

// Entries keep the order of adding, and repeated ids are not checked for.
void TSaveTable::AddEntry(const QByteArray& s, int32_t id)
{
    m_items.push_back({id, s});
}

void TSaveTable::AddEntry(char s, int32_t id)
{
    m_items.push_back({id, QByteArray(1, s)});
}

void TSaveTable::AddEntry(bool s, int32_t id)
{
    m_items.push_back({id, QByteArray(1, s ? '\1' : '\0')});
}

void TSaveTable::AddEntry(int32_t s, int32_t id)
{
    char b[4];
    qToLittleEndian<int32_t>(s, b);
    m_items.push_back({id, QByteArray(b, 4)});
}

void TSaveTable::AddEntry(const QString& s, int32_t id)
{
    m_items.push_back({id, s.toUtf8()});
}

// Takes the whole buffer, whatever its current position.
void TSaveTable::AddEntry(const QBuffer& s, int32_t id)
{
    m_items.push_back({id, s.data()});
}

// Writes the count, then the id, byte length and bytes of each entry. An Int32 entry thus takes 12
// bytes, and a reader can use the length to skip an id it does not know.
void TSaveTable::WriteToStream(QIODevice& stream) const
{
    WriteInt32(stream, int32_t(m_items.size()));
    for (const TItemAnsi& item : m_items) {
        WriteInt32(stream, item.ID);
        WriteAnsiString(stream, item.S);
    }
}

} // namespace qlx
