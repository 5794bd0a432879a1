/*
 * Pins the binary formats byte for byte and checks how the readers treat damaged input. Written
 * captures what a writer produces, Reader plays bytes back, and ExpectEveryCutRaises repeats a
 * read on each shortened copy of a valid record. Integers are four bytes, little-endian, and
 * strings carry a length or count in front, so many cases store a false length to show that it
 * raises instead of being believed. Where a read fails, several tests also check that the caller's
 * object keeps its old value.
 */
#include "base/Exceptions.h"
#include "base/Streams.h"
#include "platform/Locale.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <functional>

using namespace qlx;

namespace {

QByteArray Written(const std::function<void(QIODevice&)>& write)
{
    QBuffer buf;
    buf.open(QIODevice::WriteOnly);
    write(buf);
    return buf.data();
}

// A stream over fixed bytes, positioned at the start.
struct Reader {
    explicit Reader(const QByteArray& bytes)
        : data(bytes)
    {
        // QBuffer keeps a pointer to the array, not a copy, so the bytes must be a member living
        // as long as the buffer.
        buf.setBuffer(&data);
        buf.open(QIODevice::ReadOnly);
    }
    // Declared before the buffer so that it is destroyed after it.
    QByteArray data;
    QBuffer buf;
};

// Reads a tagged entry table as the formats' readers do.
std::vector<TItemAnsi> ReadTable(QIODevice& s)
{
    // The table is a count, then for each entry an identifier and a length-prefixed string.
    const int32_t count = ReadInt32(s);
    std::vector<TItemAnsi> items;
    for (int32_t i = 0; i < count; ++i) {
        TItemAnsi item;
        item.ID = ReadInt32(s);
        ReadAnsiString(s, item.S);
        items.push_back(item);
    }
    return items;
}

// Every proper prefix of a valid stream must raise EReadError and never read
// past the data.
void ExpectEveryCutRaises(const QByteArray& valid, const std::function<void(QIODevice&)>& read)
{
    for (qsizetype cut = 0; cut < valid.size(); ++cut) {
        Reader r(valid.left(cut));
        EXPECT_THROW(read(r.buf), EReadError) << "cut at " << cut;
        EXPECT_LE(r.buf.pos(), cut);
    }
    // The uncut bytes must be consumed exactly, so the callback has to read the complete record
    // and nothing less.
    Reader whole(valid);
    EXPECT_NO_THROW(read(whole.buf));
    EXPECT_TRUE(whole.buf.atEnd());
}

} // namespace

TEST(SaveTable, EmptyTableIsFourZeroBytes)
{
    TSaveTable t;
    // The explicit length is needed: without it the byte array would end at the first zero.
    EXPECT_EQ(Written([&](QIODevice& s) { t.WriteToStream(s); }), QByteArray("\0\0\0\0", 4));
}

TEST(SaveTable, EntryLayoutsOfEveryOverload)
{
    TSaveTable t;
    t.AddEntry(int32_t(1), 5);
    // Count 1, identifier 5, length 4 and value 1, at four bytes each, make 16.
    EXPECT_EQ(Written([&](QIODevice& s) { t.WriteToStream(s); }),
              QByteArray("\x01\0\0\0"
                         "\x05\0\0\0"
                         "\x04\0\0\0"
                         "\x01\0\0\0",
                         16));

    QBuffer mem;
    mem.open(QIODevice::ReadWrite);
    mem.write("xyz");
    mem.seek(1); // the whole content counts, whatever the position
    TSaveTable all;
    all.AddEntry(QByteArray("raw"), 1);
    // The argument's type decides the layout: a char or a bool takes one byte, an int32_t four.
    // Hence the casts on integer literals, and -2 becoming FE FF FF FF.
    all.AddEntry('Q', 2);
    all.AddEntry(true, 3);
    all.AddEntry(int32_t(-2), 4);
    all.AddEntry(QStringLiteral("é"), 5);
    all.AddEntry(mem, 6);
    all.AddEntry(false, 3); // identifiers may repeat
    const std::vector<std::pair<int32_t, QByteArray>> expected = {
        {1, "raw"},      {2, "Q"},   {3, QByteArray("\x01", 1)}, {4, QByteArray("\xFE\xFF\xFF\xFF", 4)},
        {5, "\xC3\xA9"}, {6, "xyz"}, {3, QByteArray("\0", 1)},
    };
    const QByteArray bytes = Written([&](QIODevice& s) { all.WriteToStream(s); });
    EXPECT_EQ(all.Count(), 7); // writing leaves the entries in place
    Reader r(bytes);
    const auto items = ReadTable(r.buf);
    ASSERT_EQ(items.size(), expected.size());
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].ID, expected[i].first);
        EXPECT_EQ(items[i].S, expected[i].second);
    }
    EXPECT_EQ(UTF8BytesToString(items[4].S), QStringLiteral("é"));
    ExpectEveryCutRaises(bytes, [](QIODevice& s) { ReadTable(s); });
}

TEST(Streams, AnsiStringsAndLyingLengths)
{
    const QByteArray bytes = Written([](QIODevice& s) { WriteAnsiString(s, "abc"); });
    EXPECT_EQ(bytes, QByteArray("\x03\0\0\0abc", 7));
    EXPECT_EQ(Written([](QIODevice& s) { WriteAnsiString(s, QByteArray()); }), QByteArray("\0\0\0\0", 4));
    ExpectEveryCutRaises(bytes, [](QIODevice& s) { ReadAnsiString(s); });

    // A length far beyond the data raises before anything is allocated, and
    // the output keeps its value.
    Reader lying(QByteArray("\xFF\xFF\xFF\x7F"
                            "abc",
                            7));
    // The stored length is 0x7FFFFFFF with three bytes behind it.
    QByteArray out = "kept";
    EXPECT_THROW(ReadAnsiString(lying.buf, out), EReadError);
    EXPECT_EQ(out, QByteArray("kept"));

    // Zero or negative lengths read nothing more.
    Reader negative(QByteArray("\xFF\xFF\xFF\xFF"
                               "abc",
                               7));
    // The length here is -1. Only the four length bytes are consumed, so a following field would
    // start at "abc".
    EXPECT_EQ(ReadAnsiString(negative.buf), QByteArray());
    EXPECT_EQ(negative.buf.pos(), 4);
}

TEST(Streams, CharsetStrings)
{
    const QByteArray utf8 = Written([](QIODevice& s) { WriteStringCS(s, QStringLiteral("Café"), kCharsetUTF8); });
    // The length counts encoded bytes, not characters: "Café" has four characters but takes five
    // bytes in UTF-8.
    EXPECT_EQ(utf8,
              QByteArray("\x05\0\0\0"
                         "Caf\xC3\xA9",
                         9));
    const QByteArray ansi = Written([](QIODevice& s) { WriteStringCS(s, QStringLiteral("Жук"), RUSSIAN_CHARSET); });
    // The Russian charset uses Windows code page 1251, with one byte for each letter.
    EXPECT_EQ(ansi,
              QByteArray("\x03\0\0\0"
                         "\xC6\xF3\xEA",
                         7));
    Reader r(ansi);
    QString text;
    ReadStringCS(r.buf, RUSSIAN_CHARSET, text);
    EXPECT_EQ(text, QStringLiteral("Жук"));

    Reader zero(QByteArray("\0\0\0\0"
                           "rest",
                           8));
    // Old text shows that a zero length clears the output instead of leaving it untouched.
    text = QStringLiteral("old");
    ReadStringCS(zero.buf, 0, text);
    EXPECT_TRUE(text.isEmpty());
    EXPECT_EQ(zero.buf.pos(), 4);
    ExpectEveryCutRaises(utf8, [](QIODevice& s) {
        QString t;
        ReadStringCS(s, kCharsetUTF8, t);
    });
}

TEST(Streams, StringLists)
{
    EXPECT_EQ(Written([](QIODevice& s) { WriteStringList({}, s, 0); }), QByteArray("\0\0\0\0", 4));
    const QStringList list = {QStringLiteral("uno"), QString(), QStringLiteral("três")};
    const QByteArray bytes = Written([&](QIODevice& s) { WriteStringList(list, s, kCharsetUTF8); });
    // An empty string still takes its four length bytes, so it keeps its place in the list: 4 + 7
    // + 4 + 9 = 24.
    EXPECT_EQ(bytes,
              QByteArray("\x03\0\0\0"
                         "\x03\0\0\0uno"
                         "\0\0\0\0"
                         "\x05\0\0\0tr\xC3\xAAs",
                         24));
    Reader r(bytes);
    QStringList read = {QStringLiteral("cleared")};
    ReadStringList(read, r.buf, kCharsetUTF8);
    EXPECT_EQ(read, list);
    ExpectEveryCutRaises(bytes, [](QIODevice& s) {
        QStringList l;
        ReadStringList(l, s, kCharsetUTF8);
    });

    // A count that the remaining bytes cannot hold raises at once; the list
    // keeps its strings.
    Reader lying(QByteArray("\x00\x00\x00\x10"
                            "\0\0\0\0",
                            8));
    QStringList kept = {QStringLiteral("kept")};
    // The count is 0x10000000, but four bytes remain, and each string needs at least four for its
    // length. One string is the most that could fit.
    EXPECT_THROW(ReadStringList(kept, lying.buf, 0), EReadError);
    EXPECT_EQ(kept, QStringList{QStringLiteral("kept")});
    Reader negative(QByteArray("\xFF\xFF\xFF\xFF", 4));
    // A negative count is read as an empty list, so unlike the oversized count it does clear the
    // strings.
    ReadStringList(kept, negative.buf, 0);
    EXPECT_TRUE(kept.isEmpty());
}

TEST(Streams, StringListCharsetAnsiUsesTheSystemCodePage)
{
    const uint32_t saved = SystemAnsiCodePage();
    SetSystemAnsiCodePage(1250);
    const QByteArray bytes = Written([](QIODevice& s) { WriteStringList({QStringLiteral("Łódź")}, s, kCharsetAnsi); });
    // The code page is process-wide, so it is restored before the check. The bytes were already
    // encoded with 1250, where each letter of "Łódź" takes one byte.
    SetSystemAnsiCodePage(saved);
    EXPECT_EQ(bytes,
              QByteArray("\x01\0\0\0"
                         "\x04\0\0\0"
                         "\xA3\xF3\x64\x9F",
                         12));
}

TEST(Streams, FontRecords)
{
    TFont font(QStringLiteral("DejaVu Sans"), 12, fsBold | fsUnderline);
    font.SetColor(0x00112233);
    font.SetCharset(238);
    const QByteArray bytes = Written([&](QIODevice& s) { WriteFontToStream(s, font); });
    // One length byte, 11 name bytes, a style byte (bold 1 plus underline 4), then colour, charset
    // and size at four bytes each: 25. The literal is split after \x0B because the D of "DejaVu"
    // would otherwise be taken as a hex digit.
    EXPECT_EQ(bytes,
              QByteArray("\x0B"
                         "DejaVu Sans"
                         "\x05"
                         "\x33\x22\x11\x00"
                         "\xEE\0\0\0"
                         "\x0C\0\0\0",
                         25));
    Reader r(bytes);
    TFont read;
    ReadFontFromStream(r.buf, read);
    EXPECT_EQ(read.Name(), font.Name());
    EXPECT_EQ(read.Style(), font.Style());
    EXPECT_EQ(read.Color(), font.Color());
    EXPECT_EQ(read.Charset(), 238);
    EXPECT_EQ(read.Size(), 12);
    ExpectEveryCutRaises(bytes, [](QIODevice& s) {
        TFont f;
        ReadFontFromStream(s, f);
    });

    // A truncated record leaves the font as it was.
    Reader cut(bytes.left(20));
    // Twenty bytes hold the name, style and colour whole and end inside the charset. The reader
    // must therefore collect all fields before it changes the font.
    TFont untouched(QStringLiteral("Kept"), 9);
    EXPECT_THROW(ReadFontFromStream(cut.buf, untouched), EReadError);
    EXPECT_EQ(untouched.Name(), QStringLiteral("Kept"));
}

TEST(Streams, FontSizesOfDamagedRecordsAreHeldToAFontsSize)
{
    // Sizes beyond the limit are clamped with their sign kept, 0 becomes 10, and ordinary sizes of
    // either sign pass unchanged.
    const struct {
        int32_t stored;
        int size;
    } cases[] = {{INT32_MIN, -TFont::kMaxFontSize},
                 {INT32_MAX, TFont::kMaxFontSize},
                 {-5000, -TFont::kMaxFontSize},
                 {0, 10},
                 {-12, -12},
                 {72, 72}};
    for (const auto& c : cases) {
        // Everything before the size: 1 + 4 name bytes, a style byte, colour and charset, 14 in
        // all.
        QByteArray bytes("\x04Sans\x00\0\0\0\0\0\0\0\0", 14);
        bytes.append(reinterpret_cast<const char*>(&c.stored), 4);
        Reader r(bytes);
        TFont read;
        ReadFontFromStream(r.buf, read);
        EXPECT_EQ(read.Size(), c.size) << c.stored;
        // The height must be positive for negative sizes too. The bound below is points times dpi
        // over 72, with one pixel for rounding.
        EXPECT_GT(read.Height(96), 0) << c.stored;
        EXPECT_LE(read.Height(600), TFont::kMaxFontSize * 600 / 72 + 1) << c.stored;
    }
}

TEST(Streams, LongFontNamesAreCutBetweenCharacters)
{
    // 254 ASCII bytes and then "é": byte 255 would fall inside the é.
    const QString name = QString(254, u'x') + QStringLiteral("éé");
    TFont font(name, 10);
    const QByteArray bytes = Written([&](QIODevice& s) { WriteFontToStream(s, font); });
    // The name needs 258 bytes in UTF-8 and the length byte allows 255. Cutting there would keep
    // half of the "é", so the cut moves back to 254.
    EXPECT_EQ(uint8_t(bytes[0]), 254);
    Reader r(bytes);
    TFont read;
    ReadFontFromStream(r.buf, read);
    EXPECT_EQ(read.Name(), QString(254, u'x'));

    const QString ascii(300, u'y');
    TFont longAscii(ascii, 10);
    const QByteArray b2 = Written([&](QIODevice& s) { WriteFontToStream(s, longAscii); });
    // ASCII has no multi-byte characters to split, so the full 255 bytes are used.
    EXPECT_EQ(uint8_t(b2[0]), 255);
}

TEST(Streams, FontNamesCutInsideACharacterByOlderFilesLoseTheBrokenTail)
{
    QByteArray bytes("\x04"
                     "ab\xC3\xA9"
                     "\0"
                     "\0\0\0\0"
                     "\0\0\0\0"
                     "\x0A\0\0\0",
                     18);
    bytes[0] = 3; // "ab" and the first byte of "é"
    // Index 4 is the second byte of "é". With the length set to 3, the name ends in a lone C3 and
    // the remaining fields still line up.
    bytes.remove(4, 1);
    Reader r(bytes);
    TFont f;
    ReadFontFromStream(r.buf, f);
    EXPECT_EQ(f.Name(), QStringLiteral("ab"));
    Reader whole(QByteArray("\x04"
                            "ab\xC3\xA9"
                            "\0"
                            "\0\0\0\0"
                            "\0\0\0\0"
                            "\x0A\0\0\0",
                            18));
    ReadFontFromStream(whole.buf, f);
    EXPECT_EQ(f.Name(), QStringLiteral("abé"));
}

TEST(Streams, FontRecordWithImpossibleCharsetIsRejected)
{
    QByteArray bytes("\x01"
                     "A"
                     "\x00"
                     "\0\0\0\0"
                     "\x00\x01\0\0"
                     "\x0A\0\0\0",
                     15);
    Reader r(bytes);
    TFont f;
    // The charset bytes 00 01 00 00 are 256, one more than a byte can hold.
    EXPECT_THROW(ReadFontFromStream(r.buf, f), EReadError);
}

TEST(Streams, AnsiStrToInt)
{
    const struct {
        const char* in;
        int32_t value;
    } good[] = {
        {"0", 0}, {"42", 42}, {"  -17", -17}, {"+8", 8}, {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
    };
    for (const auto& c : good)
        EXPECT_EQ(AnsiStrToInt(c.in), c.value) << c.in;
    // Positions count from 1 and include leading blanks, so " 1 2" fails at 3. Input that ends too
    // soon reports one past its end: "-" gives 2. Overflow is reported at the digit that causes
    // it, here the tenth.
    const struct {
        const char* in;
        int position;
    } bad[] = {
        {"", 1}, {"12a", 3}, {"x", 1}, {" 1 2", 3}, {"-", 2}, {"2147483648", 10},
    };
    for (const auto& c : bad) {
        // Caught by hand because the message, not just the exception type, is checked.
        try {
            AnsiStrToInt(c.in);
            ADD_FAILURE() << c.in;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("AnsiStrToInt error on digit %1").arg(c.position)) << c.in;
        }
    }
}

TEST(Streams, WritesToAClosedStreamRaise)
{
    QBuffer closed;
    // The buffer was never opened, so the write fails, and this must reach the caller as an
    // exception.
    EXPECT_THROW(WriteInt32(closed, 1), EWriteError);
}

namespace {

// A pipe-like stream: sequential, with no size known in advance.
class PipeDevice : public QIODevice {
public:
    explicit PipeDevice(const QByteArray& data)
        : m_data(data)
    {
        open(QIODevice::ReadOnly);
    }
    bool isSequential() const override { return true; }
    // The base class may already hold bytes in its own read buffer, so they are added to those not
    // yet handed out.
    qint64 bytesAvailable() const override { return m_data.size() - m_pos + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* out, qint64 max) override
    {
        // At the end this gives 0 instead of an error, so a reader has to notice the end by the
        // bytes it did not get.
        const qint64 n = std::min<qint64>(max, m_data.size() - m_pos);
        if (n > 0)
            memcpy(out, m_data.constData() + m_pos, size_t(n));
        m_pos += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_data;
    qint64 m_pos = 0;
};

} // namespace

TEST(Streams, SequentialStreamsThatEndEarlyRaise)
{
    PipeDevice whole(QByteArray("\x03\0\0\0abc", 7));
    EXPECT_EQ(ReadAnsiString(whole), QByteArray("abc"));
    PipeDevice lying(QByteArray("\xFF\xFF\xFF\x7F"
                                "abc",
                                7));
    // A sequential device has no total size to check the length against, so the error has to come
    // from the data running out.
    EXPECT_THROW(ReadAnsiString(lying), EReadError);
    PipeDevice shortCount(QByteArray("\x10\0\0\0"
                                     "\x01\0\0\0x",
                                     9));
    QStringList l;
    // Sixteen strings are announced and one is present. That one reads correctly, but the list
    // must still be empty after the failure.
    EXPECT_THROW(ReadStringList(l, shortCount, kCharsetUTF8), EReadError);
    EXPECT_TRUE(l.isEmpty());
}
