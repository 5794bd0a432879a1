#pragma once
// Byte layout of word-list files (.lst): header, front-coded word blocks,
// information block with description, per-length index, letter map and
// order flag. This unit knows bytes only; TWordList turns them into words.

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <array>
#include <cstring>
#include <type_traits>
#include <cstdint>
#include <vector>

class QIODevice;

namespace qlx {

namespace lst {

constexpr uint32_t IdUnformatted = 0x0E47CFFD; // single byte, letters only (read only)
constexpr uint32_t IdSingleNew = 0x96F38C92; // single byte, no map stored
constexpr uint32_t IdSingle = 0x0DFC60B2; // single byte, map and order flag
constexpr uint32_t IdUtf8New = 0x0003DEC3; // UTF-8, no words, no map stored
constexpr uint32_t IdUtf8 = 0x00039C5C; // UTF-8, block ends, map and order flag

constexpr int MaxLen = 50; // letter lengths 1..50
constexpr int MaxFormBytes = 255; // encoded form of one word
constexpr int MaxSharedPrefix = 126; // P (prefix + 1) must fit in seven bits
constexpr int InfoTextBytes = 256; // length byte + up to 255 bytes
constexpr int SingleTableSize = 225; // byte values 32..256
constexpr uint32_t DefaultLocale = 0x400;
constexpr int HeaderSize = 12;

bool IsKnownId(uint32_t id);
bool IsUtf8Id(uint32_t id);

} // namespace lst

// File range of one block or run: [Pos1, Pos2).
struct TStartEnd {
    uint32_t Pos1 = 0;
    uint32_t Pos2 = 0;
    bool Empty() const { return Pos2 <= Pos1; }
    uint32_t Size() const { return Empty() ? 0 : Pos2 - Pos1; }
};

// One run of a UTF-8 block: the first UTF-16 code unit of its words and the
// offset of its first record.
struct TLetStartDetail {
    char16_t Letter = 0;
    uint32_t Offset = 0;
};

// One word as the writer stores it: the encoded form, the first UTF-16 code
// unit of its written form (runs are cut where it changes) and the score.
struct TLstWord {
    QByteArray Form;
    char16_t First = 0;
    uint8_t Score = 0;
};

// Everything the information block of a file holds, read or to be written.
struct TLstInfo {
    uint32_t Id = 0;
    int32_t CharsetOrLocale = 0; // header field at offset 4
    uint32_t DataPos = 0;
    QByteArray InfoText; // description bytes in the list's encoding
    uint32_t NumWords = 0;
    std::array<bool, lst::MaxLen + 1> Present{};
    // Single byte: per length the 225 offsets for the byte values 32..256.
    std::array<std::vector<uint32_t>, lst::MaxLen + 1> Table;
    // UTF-8: per length the runs and the block end.
    std::array<std::vector<TLetStartDetail>, lst::MaxLen + 1> Runs;
    std::array<uint32_t, lst::MaxLen + 1> BlockEnd{};
    bool HasMap = false;
    QByteArray Map8; // single byte: 256 entries
    std::vector<char16_t> WideMap; // UTF-8: 65,536 entries
    bool Fixed = false; // the order flag is "1"
};

// Reads header and information block. Returns false with a message in
// `error` when the file is cut short or its offsets point outside it; an
// unknown id is reported through `unknownId` (no error: the list is simply
// unusable).
bool ReadLstInfo(QIODevice& dev, TLstInfo& info, bool& unknownId, QString& error);

// The 225-entry table of the old letters-only format, from its 29 offsets
// when they allow it; otherwise an empty vector (the caller must scan).
std::vector<uint32_t> TableFromUnformatted(const std::array<uint32_t, 29>& e);

// Decodes the records of a block or run. `data` holds the bytes of the range,
// `base` its file offset; `L` the letter length (the starting byte length);
// `prefill` the encoded first character of a run (empty for a whole block),
// which makes runs whose first record shares bytes with a word before the
// range readable. For each word `fn(form, n, score, recordOffset)` is called
// with the file offset of the record's score byte; returning false stops.
// Returns false when the records are malformed (the words so far were
// delivered).
template <typename Fn>
bool DecodeRecords(const uint8_t* data, uint32_t size, uint32_t base, int L, const QByteArray& prefill, Fn&& fn)
{
    // Padded so that readers of the current word may load 16 bytes from any
    // byte of it at once.
    uint8_t buf[lst::MaxFormBytes + 1 + 16] = {};
    const int pre = std::min<int>(int(prefill.size()), lst::MaxFormBytes);
    std::memcpy(buf, prefill.constData(), size_t(pre));
    int n = L;
    // A cursor and the end rather than offsets: one value fewer to keep
    // while the caller's code runs for each word.
    const uint8_t* q = data;
    const uint8_t* const end = data + size;
    // A record has at least two bytes: stop before the range's last byte.
    while (end - q > 1) {
        const uint8_t head = q[0];
        const uint8_t score = q[1];
        const uint8_t* const scoreAt = q + 1;
        q += 2;
        if (head & 0x80) {
            if (q >= end)
                return false;
            n = *q++;
        }
        // 1 <= p <= n + 1, n >= 1.
        const int p = head & 0x7F;
        if (unsigned(p - 1) > unsigned(n) || n < 1) [[unlikely]]
            return false;
        const size_t count = size_t(n - p + 1);
        // Nearly every record stores a few bytes: one fixed 16-byte copy
        // where the range has them (the bytes past the word's end are never
        // part of a word).
        if (count <= 16 && end - q >= 16) [[likely]] {
            std::memcpy(buf + p - 1, q, 16);
        } else {
            if (count > size_t(end - q))
                return false;
            std::memcpy(buf + p - 1, q, count);
        }
        q += count;
        bool more;
        // Callers that decode runs word by word may also take the index of
        // the first byte that differs from the previous word.
        const uint32_t recordOffset = base + uint32_t(scoreAt - data);
        if constexpr (std::is_invocable_v<Fn&, const uint8_t*, int, uint8_t, uint32_t, int>)
            more = fn(static_cast<const uint8_t*>(buf), n, score, recordOffset, p - 1);
        else
            more = fn(static_cast<const uint8_t*>(buf), n, score, recordOffset);
        if (!more)
            return true;
    }
    return true;
}

// The bytes that every UTF-8 word whose first UTF-16 code unit is `first`
// begins with: the character's own bytes, or for the high half of a
// four-byte character the first two bytes (the third also carries bits of
// the low half); none for a lone low half. A run's first record may keep
// exactly these bytes from the word before the run.
QByteArray Utf8RunPrefix(char16_t first);

// Encodes one block. Words must be in the order of the list (runs of equal
// `First` contiguous). Offsets are file offsets given the block's `start`.
// `table` receives the 225 single-byte offsets (single byte) and `runs` the
// UTF-8 runs.
QByteArray EncodeBlock(const std::vector<TLstWord>& words, int L, uint32_t start, bool utf8,
                       std::vector<uint32_t>* table, std::vector<TLetStartDetail>* runs);

// Cuts a description to 255 bytes without splitting a UTF-8 character.
QByteArray CutInfoText(const QByteArray& bytes, bool utf8);

// The information block in the newest format of its encoding (the words and
// header are written by the caller; `info.Id` decides the encoding).
QByteArray EncodeInfo(const TLstInfo& info);

// The 12 header bytes.
QByteArray EncodeHeader(uint32_t id, int32_t charsetOrLocale, uint32_t dataPos);

// The bytes of a new empty list (322 bytes): UTF-8 when `utf8`.
QByteArray EncodeNewList(bool utf8, int32_t charset, const QByteArray& infoText);

} // namespace qlx
