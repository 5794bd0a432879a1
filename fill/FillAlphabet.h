#pragma once
// The fill alphabet: before a fill searches, every character that can stand
// in a square gets a one-byte letter code (1..127) so that the matcher works
// on bytes and on 128-bit letter sets. Code 0 marks a word in use (written
// over its last letter), code 128 an open square.

#include <QString>

#include <array>
#include <bit>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace qlx {

constexpr int kMaxLetterCodes = 127;
constexpr uint8_t kOpenCode = 128;
constexpr int kMaxFillWordLen = 50;

// A set of letter codes 0..127.
struct TLetterSet {
    uint64_t Lo = 0;
    uint64_t Hi = 0;

    void Add(int c) { (c < 64 ? Lo : Hi) |= uint64_t(1) << (c & 63); }
    void Remove(int c) { (c < 64 ? Lo : Hi) &= ~(uint64_t(1) << (c & 63)); }
    bool Has(int c) const { return c < 128 && (((c < 64 ? Lo : Hi) >> (c & 63)) & 1u); }
    bool Empty() const { return (Lo | Hi) == 0; }
    int Count() const { return std::popcount(Lo) + std::popcount(Hi); }
    void Clear() { Lo = Hi = 0; }
    // True when every member of this set is in o.
    bool SubsetOf(const TLetterSet& o) const { return (Lo & ~o.Lo) == 0 && (Hi & ~o.Hi) == 0; }
    // The members in ascending order.
    int Members(uint8_t* out) const;
    TLetterSet operator&(const TLetterSet& o) const { return {Lo & o.Lo, Hi & o.Hi}; }
    TLetterSet operator|(const TLetterSet& o) const { return {Lo | o.Lo, Hi | o.Hi}; }
    TLetterSet& operator|=(const TLetterSet& o)
    {
        Lo |= o.Lo;
        Hi |= o.Hi;
        return *this;
    }
    bool operator==(const TLetterSet&) const = default;

    static TLetterSet Single(int c)
    {
        TLetterSet s;
        s.Add(c);
        return s;
    }
    // Codes 1..n.
    static TLetterSet Codes(int n);
};

// One letter set per word position.
using TLetPattern = std::array<TLetterSet, kMaxFillWordLen>;

// How often each character occurs, in character order; characters that do
// not occur are absent.
using TKeyCharTally = std::vector<std::pair<char16_t, int64_t>>;

// Counts characters into a table of those below U+0800 (the letters of the
// alphabets lists are written in) and a map of the rest: no table of every
// code unit to allocate and clear for each fill.
class TKeyCharCounter {
public:
    void Add(char16_t c)
    {
        if (c < kTable)
            ++m_table[c];
        else
            ++m_rest[c];
    }
    TKeyCharTally Tally() const;

private:
    static constexpr char16_t kTable = 0x800;
    std::vector<int64_t> m_table = std::vector<int64_t>(kTable, 0);
    std::map<char16_t, int64_t> m_rest;
};

class TFillAlphabet {
public:
    // The character of each code; AlpS[c - 1] for c in 1..NumCodes, and the
    // open-square character #7 at index 127 (code 128).
    QString AlpS;
    int NumCodes = 0;
    // Characters that the lists hold but the alphabet left out (empty when
    // nothing was left out), a carriage return after every 60.
    QString LeftOut;

    // Chooses the alphabet from the tally of every character of the
    // candidates' letter keys. At most 127 characters fit:
    // with more, the grid's letters come first, then the rebusCount codes
    // of multi-letter texts (code units 10, 11, ...), then the most
    // frequent (the lowest code unit among equals); a pangram fill takes
    // only characters of pangramAlphabet.
    void Build(const TKeyCharTally& tally, const QString& gridLetters, bool pangram, const QString& pangramAlphabet,
               int rebusCount = 0);

    uint8_t Code(char16_t c) const { return m_map[c]; }
    char16_t Char(uint8_t code) const
    {
        return code == kOpenCode ? char16_t(7) : (code >= 1 && code <= NumCodes ? AlpS[code - 1].unicode() : 0);
    }

private:
    std::vector<uint8_t> m_map = std::vector<uint8_t>(65536, 0);
};

} // namespace qlx
