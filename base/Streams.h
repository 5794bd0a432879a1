#pragma once
// Binary stream primitives of the puzzle file and the word-list and
// clue-database side files: little-endian integers, length-prefixed byte
// strings, strings in a charset, string lists, the font record and the tagged
// entry table TSaveTable.
//
// Every reader checks each count and length against the bytes that remain
// before it allocates or reads: a short or lying stream raises EReadError and
// leaves the output argument as it was. Writers raise EWriteError when the
// stream refuses bytes.

#include "base/CodePages.h"
#include "base/Font.h"

#include <QBuffer>
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace qlx {

// The bytes left in a stream (for a sequential device, those buffered now).
qint64 RemainingBytes(const QIODevice& stream);

void WriteBytes(QIODevice& stream, const QByteArray& bytes);
void WriteByte(QIODevice& stream, uint8_t value);
void WriteInt32(QIODevice& stream, int32_t value);
// Exactly n bytes, or EReadError; what names the value in the message.
QByteArray ReadBytes(QIODevice& stream, qint64 n, const char* what = "data");
uint8_t ReadByte(QIODevice& stream, const char* what = "byte");
int32_t ReadInt32(QIODevice& stream, const char* what = "number");

void WriteAnsiString(QIODevice& stream, const QByteArray& s);
// A length of 0 or less gives empty bytes and reads nothing more.
void ReadAnsiString(QIODevice& stream, QByteArray& s);
QByteArray ReadAnsiString(QIODevice& stream);

void WriteStringCS(QIODevice& stream, const QString& text, int charset);
void ReadStringCS(QIODevice& stream, int charset, QString& text);

void WriteStringList(const QStringList& list, QIODevice& stream, int charset);
void ReadStringList(QStringList& list, QIODevice& stream, int charset);

// The font record: name (UTF-8, at most 255 bytes, cut between characters),
// style bits, colour, character set and size.
void WriteFontToStream(QIODevice& stream, const TFont& font);
void ReadFontFromStream(QIODevice& stream, TFont& font);
// The font record's fields as stored, for readers whose files give them
// another meaning (older puzzle files keep names in the ANSI code page).
struct TFontRecordFields {
    QByteArray Name;
    uint8_t Style = 0;
    int32_t Color = 0;
    int32_t Charset = 0;
    int32_t Size = 0;
};
TFontRecordFields ReadFontRecordFields(QIODevice& stream);
// A stored UTF-8 font name, a character cut at the 255-byte limit dropped.
QString FontNameFromUtf8(const QByteArray& name);

// Decodes a value stored as decimal digits in the system's ANSI charset;
// raises EConvertError "AnsiStrToInt error on digit N" (N 1-based).
int32_t AnsiStrToInt(const QByteArray& bytes);

struct TItemAnsi {
    int32_t ID = 0;
    QByteArray S;
};

// The tagged entry table: identifiers may repeat, order is insertion order.
class TSaveTable {
public:
    void AddEntry(const QByteArray& s, int32_t id);
    void AddEntry(char s, int32_t id);
    void AddEntry(bool s, int32_t id);
    void AddEntry(int32_t s, int32_t id);
    // Stored as UTF-8 without a byte-order mark.
    void AddEntry(const QString& s, int32_t id);
    // The whole content of the stream, whatever its position.
    void AddEntry(const QBuffer& s, int32_t id);
    // A string literal would otherwise become a Boolean.
    void AddEntry(const char* s, int32_t id) = delete;

    void WriteToStream(QIODevice& stream) const;

    const std::vector<TItemAnsi>& Items() const { return m_items; }
    int Count() const { return int(m_items.size()); }

private:
    std::vector<TItemAnsi> m_items;
};

} // namespace qlx
