/*
 * Reads and writes the binary form of a word list: a header, then the word blocks, then at DataPos
 * the info section with the text, the word count and an index for each word length. ReadLstInfo
 * checks header and info section against the file size and hands back the index without reading
 * the words themselves. For writing, EncodeBlock packs the words of one length and yields the
 * index offsets that EncodeInfo later stores, so blocks have to be encoded before the info
 * section. EncodeHeader needs the final DataPos, which is known once the blocks' total size is.
 * Numbers are little-endian throughout.
 */
#include "wordlists/WordListFormat.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>

namespace qlx {

namespace lst {

bool IsKnownId(uint32_t id)
{
    return id == IdUnformatted || id == IdSingleNew || id == IdSingle || id == IdUtf8New || id == IdUtf8;
}

// Decides the shape of the index: UTF-8 lists store runs of letter and offset, the other formats a
// table of offsets by first byte.
bool IsUtf8Id(uint32_t id)
{
    return id == IdUtf8New || id == IdUtf8;
}

} // namespace lst

namespace {

// Bounds-checked little-endian reader over bytes held in memory.
class Cursor {
public:
    // Keeps a reference, so the byte array must outlive the cursor. A read that does not fit
    // returns false and leaves both the position and the output as they were.
    Cursor(const QByteArray& b)
        : m_b(b)
    {
    }
    bool Has(qint64 n) const { return n >= 0 && m_pos + n <= m_b.size(); }
    qint64 Pos() const { return m_pos; }
    bool U8(uint8_t& v)
    {
        if (!Has(1))
            return false;
        v = uint8_t(m_b[m_pos++]);
        return true;
    }
    bool U16(uint16_t& v)
    {
        if (!Has(2))
            return false;
        // The casts to uint8_t matter where char is signed: a byte such as 0xE9 would otherwise be
        // sign-extended and spoil the upper half.
        v = uint16_t(uint8_t(m_b[m_pos]) | (uint8_t(m_b[m_pos + 1]) << 8));
        m_pos += 2;
        return true;
    }
    bool U32(uint32_t& v)
    {
        if (!Has(4))
            return false;
        const auto* p = reinterpret_cast<const uint8_t*>(m_b.constData() + m_pos);
        v = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
        m_pos += 4;
        return true;
    }
    bool Bytes(qint64 n, QByteArray& out)
    {
        if (!Has(n))
            return false;
        out = m_b.mid(m_pos, n);
        m_pos += n;
        return true;
    }
    bool Skip(qint64 n)
    {
        if (!Has(n))
            return false;
        m_pos += n;
        return true;
    }

private:
    const QByteArray& m_b;
    qint64 m_pos = 0;
};

void PutU16(QByteArray& b, uint16_t v)
{
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}

void PutU32(QByteArray& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

QString Truncated()
{
    return QStringLiteral("La lista de palabras está incompleta o dañada.");
}

} // namespace

// Returns false with a message when the list is damaged. An unknown id is not such a failure: the
// result is true with unknownId set, so callers must test both before using info. After a failure
// info may be partly filled.
bool ReadLstInfo(QIODevice& dev, TLstInfo& info, bool& unknownId, QString& error)
{
    info = TLstInfo();
    unknownId = false;
    const qint64 fileSize = dev.size();
    if (!dev.seek(0)) {
        error = Truncated();
        return false;
    }
    const QByteArray head = dev.read(lst::HeaderSize);
    if (head.size() < 4) {
        // Too short to carry an id at all: as unusable as an unknown one.
        unknownId = true;
        return true;
    }
    Cursor h(head);
    uint32_t id = 0, field = 0, dataPos = 0;
    h.U32(id);
    info.Id = id;
    if (!lst::IsKnownId(id)) {
        unknownId = true;
        return true;
    }
    // DataPos may equal HeaderSize, which is a list without word blocks, but may not point into
    // the header or past the end of the file.
    if (!h.U32(field) || !h.U32(dataPos) || dataPos < lst::HeaderSize || qint64(dataPos) > fileSize) {
        error = Truncated();
        return false;
    }
    info.CharsetOrLocale = int32_t(field);
    info.DataPos = dataPos;
    if (!dev.seek(dataPos)) {
        error = Truncated();
        return false;
    }
    const QByteArray body = dev.read(fileSize - dataPos);
    Cursor c(body);
    uint8_t infoLen = 0;
    QByteArray infoField;
    if (!c.Bytes(lst::InfoTextBytes, infoField)) {
        error = Truncated();
        return false;
    }
    // The field starts with a length byte, read as unsigned so that texts of 128 to 255 bytes keep
    // their length; the rest of the field is padding.
    infoLen = uint8_t(infoField[0]);
    info.InfoText = infoField.mid(1, infoLen);
    uint32_t numWords = 0;
    if (!c.U32(numWords)) {
        error = Truncated();
        return false;
    }
    // Every word takes a record of at least two bytes in the word blocks:
    // a larger count is damage, and must never size an allocation.
    if (numWords > (dataPos - lst::HeaderSize) / 2) {
        error = Truncated();
        return false;
    }
    info.NumWords = numWords;
    for (int len = 1; len <= lst::MaxLen; ++len) {
        uint8_t b = 0;
        if (!c.U8(b)) {
            error = Truncated();
            return false;
        }
        info.Present[len] = b != 0;
    }
    const bool utf8 = lst::IsUtf8Id(id);
    // Every offset of the index must lie inside the word blocks.
    auto inBlocks = [&](uint32_t off) {
        // An offset equal to DataPos is allowed because the end of the last block falls exactly
        // there.
        return off >= lst::HeaderSize && off <= dataPos;
    };
    for (int len = 1; len <= lst::MaxLen; ++len) {
        if (!info.Present[len])
            continue;
        if (utf8) {
            uint16_t n = 0;
            // A run takes 6 bytes, 2 for the letter and 4 for the offset. Checking them together
            // here is why the two reads in the loop below can go untested.
            if (!c.U16(n) || !c.Has(qint64(n) * 6)) {
                error = Truncated();
                return false;
            }
            auto& runs = info.Runs[len];
            runs.resize(n);
            for (auto& r : runs) {
                uint16_t letter = 0;
                c.U16(letter);
                c.U32(r.Offset);
                r.Letter = char16_t(letter);
                if (!inBlocks(r.Offset)) {
                    error = Truncated();
                    return false;
                }
            }
        } else if (id == lst::IdUnformatted) {
            std::array<uint32_t, 29> e{};
            for (auto& v : e) {
                if (!c.U32(v) || !inBlocks(v)) {
                    error = Truncated();
                    return false;
                }
            }
            info.Table[len] = TableFromUnformatted(e);
            if (info.Table[len].empty()) {
                // Marked for a scan by the caller: keep block start and end.
                info.Table[len] = {e[0], e[28]};
            }
        } else {
            auto& t = info.Table[len];
            t.resize(lst::SingleTableSize);
            for (auto& v : t) {
                if (!c.U32(v) || !inBlocks(v)) {
                    error = Truncated();
                    return false;
                }
            }
        }
    }
    if (id == lst::IdUtf8) {
        for (int len = 1; len <= lst::MaxLen; ++len) {
            uint32_t end = 0;
            // Zero is accepted as an end because EncodeInfo writes it for lengths that have no
            // words.
            if (!c.U32(end) || (end != 0 && !inBlocks(end))) {
                error = Truncated();
                return false;
            }
            info.BlockEnd[len] = end;
        }
        QByteArray map;
        // The map holds one 16-bit value for each of the 65536 UTF-16 units, low byte first.
        if (!c.Bytes(65536 * 2, map)) {
            error = Truncated();
            return false;
        }
        info.WideMap.resize(65536);
        const auto* p = reinterpret_cast<const uint8_t*>(map.constData());
        for (int i = 0; i < 65536; ++i)
            info.WideMap[i] = char16_t(p[2 * i] | (p[2 * i + 1] << 8));
        info.HasMap = true;
    } else if (id == lst::IdSingle) {
        if (!c.Bytes(256, info.Map8)) {
            error = Truncated();
            return false;
        }
        info.HasMap = true;
    }
    if (id == lst::IdUtf8 || id == lst::IdSingle) {
        // The flag is stored as text with a length in front: length 1 and the character '1' mean
        // fixed, length 0 means not.
        uint32_t flagLen = 0;
        QByteArray flag;
        if (!c.U32(flagLen) || !c.Bytes(flagLen, flag)) {
            error = Truncated();
            return false;
        }
        info.Fixed = !flag.isEmpty() && flag[0] == '1';
    } else {
        // The new formats are written ordered; the old letters-only one is not.
        info.Fixed = id != lst::IdUnformatted;
    }
    // Runs and block ends of a UTF-8 length must ascend inside the block.
    if (utf8) {
        for (int len = 1; len <= lst::MaxLen; ++len) {
            if (!info.Present[len])
                continue;
            const auto& runs = info.Runs[len];
            uint32_t prev = 0;
            for (const auto& r : runs) {
                // Equal neighbouring offsets pass; a step backwards or past the block end is
                // damage, since a run is taken to reach up to the next one.
                if (r.Offset < prev || r.Offset > info.BlockEnd[len]) {
                    error = Truncated();
                    return false;
                }
                prev = r.Offset;
            }
        }
    }
    return true;
}

// Widens the 29 offsets of the letters-only format to the table by byte value, where entry c - 32
// is the start for byte c and the next entry its end. Entries 1 to 26 belong to A to Z, so 'B'
// (66) takes e[2]. Words before A or after Z, seen as e[0] != e[1] or e[27] != e[28], cannot be
// assigned to a byte, and the result is then empty.
std::vector<uint32_t> TableFromUnformatted(const std::array<uint32_t, 29>& e)
{
    if (e[0] != e[1] || e[27] != e[28])
        return {};
    std::vector<uint32_t> t(lst::SingleTableSize);
    for (int c = 32; c <= 256; ++c) {
        uint32_t v;
        if (c < 65)
            v = e[0];
        else if (c <= 90)
            v = e[c - 64];
        else
            v = e[27];
        if (c == 256)
            v = e[28];
        t[c - 32] = v;
    }
    return t;
}

// Packs words as records: a prefix byte p (shared bytes plus 1, top bit set if a length follows),
// the score, perhaps the length, then the bytes not shared. With L = 3 and start 12, "car" takes 5
// bytes at 12, "cat" is p = 3, score and 't' at 17, and "dog" starts a run at 20 with its length
// written, ending at 26. Words must come grouped by First and, for the table, in ascending order
// of first byte. L is the length assumed for the first record, and n has to fit in one byte.
QByteArray EncodeBlock(const std::vector<TLstWord>& words, int L, uint32_t start, bool utf8,
                       std::vector<uint32_t>* table, std::vector<TLetStartDetail>* runs)
{
    QByteArray out;
    out.reserve(qsizetype(words.size()) * (L + 4));
    if (table) {
        table->assign(lst::SingleTableSize, 0);
    }
    int nextEntry = 32; // next unassigned byte value of the single-byte table
    const QByteArray* prev = nullptr;
    char16_t prevFirst = 0;
    int prevN = L;
    for (size_t i = 0; i < words.size(); ++i) {
        const TLstWord& w = words[i];
        const int n = int(w.Form.size());
        const uint32_t offset = start + uint32_t(out.size());
        const bool firstChanged = i == 0 || w.First != prevFirst;
        int shared = 0;
        if (!firstChanged) {
            // Runs always start with P = 1, so a reader can start at any run.
            const int limit = std::min<int>(int(prev->size()), n);
            while (shared < limit && (*prev)[shared] == w.Form[shared])
                ++shared;
            // p shares its byte with the length flag in the top bit, so it must stay below 128.
            shared = std::min(shared, lst::MaxSharedPrefix);
        }
        // The first record can leave out its length when it equals L. Later runs always state
        // theirs, because a reader that jumps to one has not seen the previous length.
        const bool withLen = i == 0 ? n != L : (n != prevN || firstChanged);
        const int p = shared + 1;
        out.append(char(p | (withLen ? 0x80 : 0)));
        out.append(char(w.Score));
        if (withLen)
            out.append(char(n));
        // A word equal to the previous one, or a beginning of it, has p = n + 1 and adds no bytes
        // here.
        if (p <= n)
            out.append(w.Form.constData() + p - 1, n - p + 1);
        if (firstChanged) {
            if (utf8 && runs)
                runs->push_back({w.First, offset});
            if (!utf8 && table && n > 0) {
                const int b = uint8_t(w.Form[0]);
                // Bytes without words get the offset of the next word present, which makes their
                // range empty. With "car" at 12 and "dog" at 20, entries 32 to 'c' become 12 and
                // 'd' becomes 20. As nextEntry only moves up, a smaller first byte coming later
                // would get no entry.
                while (nextEntry <= b && nextEntry < 256)
                    (*table)[nextEntry++ - 32] = offset;
            }
        }
        prev = &w.Form;
        prevFirst = w.First;
        prevN = n;
    }
    if (table) {
        const uint32_t end = start + uint32_t(out.size());
        // The remaining entries, including the one for 256, point to the block end, so the last
        // byte value in use has an end too. An empty block gets start everywhere.
        while (nextEntry <= 256)
            (*table)[nextEntry++ - 32] = end;
    }
    return out;
}

// The UTF-8 bytes that the words of a run begin with, given the run's UTF-16 unit. A high
// surrogate settles just the first two of four bytes: 0xD83D gives 0x1F400 and so F0 9F. A low
// surrogate cannot begin a character and yields nothing.
QByteArray Utf8RunPrefix(char16_t first)
{
    if (first >= 0xDC00 && first <= 0xDFFF)
        return {};
    if (first >= 0xD800 && first <= 0xDBFF) {
        const char32_t u = 0x10000 + (char32_t(first - 0xD800) << 10);
        const char b[2] = {char(0xF0 | (u >> 18)), char(0x80 | ((u >> 12) & 0x3F))};
        return QByteArray(b, 2);
    }
    return QString(QChar(first)).toUtf8();
}

// Limits the text to 255 bytes, the most its one-byte length can state. If a two-byte letter sits
// at positions 254 and 255, the cut moves back to 254 and the letter is dropped whole.
QByteArray CutInfoText(const QByteArray& bytes, bool utf8)
{
    if (bytes.size() <= 255)
        return bytes;
    int cut = 255;
    if (utf8) {
        // Step back over continuation bytes to the start of the character
        // that would be split.
        while (cut > 0 && (uint8_t(bytes[cut]) & 0xC0) == 0x80)
            --cut;
    }
    return bytes.left(cut);
}

namespace {

QByteArray InfoField(const QByteArray& text, bool utf8)
{
    const QByteArray t = CutInfoText(text, utf8);
    QByteArray f(lst::InfoTextBytes, '\0');
    f[0] = char(t.size());
    std::memcpy(f.data() + 1, t.constData(), size_t(t.size()));
    return f;
}

} // namespace

// Writes the section in the order ReadLstInfo takes it for IdUtf8 and IdSingle, with map and flag
// included. Any change of order or width here must be made there as well.
QByteArray EncodeInfo(const TLstInfo& info)
{
    const bool utf8 = lst::IsUtf8Id(info.Id);
    QByteArray b = InfoField(info.InfoText, utf8);
    PutU32(b, info.NumWords);
    for (int len = 1; len <= lst::MaxLen; ++len)
        b.append(char(info.Present[len] ? 1 : 0));
    for (int len = 1; len <= lst::MaxLen; ++len) {
        if (!info.Present[len])
            continue;
        if (utf8) {
            PutU16(b, uint16_t(info.Runs[len].size()));
            for (const auto& r : info.Runs[len]) {
                PutU16(b, uint16_t(r.Letter));
                PutU32(b, r.Offset);
            }
        } else {
            // Short tables and maps are filled up with zeros, since the reader expects fixed sizes
            // and would misread everything after a shorter one.
            for (int i = 0; i < lst::SingleTableSize; ++i)
                PutU32(b, i < int(info.Table[len].size()) ? info.Table[len][i] : 0);
        }
    }
    if (utf8) {
        for (int len = 1; len <= lst::MaxLen; ++len)
            PutU32(b, info.Present[len] ? info.BlockEnd[len] : 0);
        for (int i = 0; i < 65536; ++i)
            PutU16(b, i < int(info.WideMap.size()) ? uint16_t(info.WideMap[i]) : 0);
    } else {
        QByteArray map = info.Map8.left(256);
        map.append(QByteArray(256 - map.size(), '\0'));
        b.append(map);
    }
    PutU32(b, info.Fixed ? 1 : 0);
    if (info.Fixed)
        b.append('1');
    return b;
}

QByteArray EncodeHeader(uint32_t id, int32_t charsetOrLocale, uint32_t dataPos)
{
    QByteArray b;
    PutU32(b, id);
    PutU32(b, uint32_t(charsetOrLocale));
    PutU32(b, dataPos);
    return b;
}

// Builds a complete file for an empty list. DataPos equals HeaderSize as there are no blocks, the
// count is 0 and all lengths are marked absent, so no index follows. The ids used here carry
// neither map nor flag, which is why the data can end at the presence bytes.
QByteArray EncodeNewList(bool utf8, int32_t charset, const QByteArray& infoText)
{
    QByteArray b = utf8 ? EncodeHeader(lst::IdUtf8New, int32_t(lst::DefaultLocale), lst::HeaderSize)
                        : EncodeHeader(lst::IdSingleNew, charset, lst::HeaderSize);
    b.append(InfoField(infoText, utf8));
    PutU32(b, 0);
    b.append(QByteArray(lst::MaxLen, '\0'));
    return b;
}

} // namespace qlx
