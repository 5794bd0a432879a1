#pragma once
// Candidate lists and candidate arrays of a fill. A TAutoWordList holds the
// words of one letter count as coded records (Len letter codes, then the
// score byte; scores above 100 mark theme words), ordered by first code, with
// per-position letter columns for the matcher, per-position letter counts and
// a score tally. A TWordArray is one slot's current candidates: record
// indices plus the letter sets that those candidates allow.

#include "fill/FillAlphabet.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>
#include <vector>

namespace qlx {

class TWideStrListLen;

class TAutoWordList {
public:
    int WordLen = 0;
    int Count = 0;
    // Records of RecLen() bytes each.
    std::vector<uint8_t> WordArr;
    // Per position, the letter code of every record, plus 15 spare bytes so
    // that a 16-byte read may start at any record.
    std::vector<std::vector<uint8_t>> Letters;
    // Per position and code, the number of records with that code there.
    std::vector<std::array<int32_t, 129>> LetCounts;
    std::array<int32_t, 256> ScoreTally{};
    int ScoreTallyMax = 0;
    // Records whose first code is c lie in [Starters[c], Starters[c + 1]).
    std::array<int32_t, 130> Starters{};
    // The codes that occur anywhere.
    TLetterSet AnyChar;
    // Per position and code (pos * 128 + code): a bit per record, set when
    // the record held that code there when the bits were made (empty when
    // none did). The search narrows by them; at the last position, where a
    // word in use reads 0 for a while, they hold for every record but those
    // of Moved.
    std::vector<std::vector<uint64_t>> PosBits;
    // The records whose last code is no longer the one PosBits gives them
    // (words in use, words taken out while the search runs), in no order.
    // Few: a narrowing reads them one by one.
    std::vector<uint32_t> Moved;
    // For the same: the 64-bit words [first, second) of PosBits outside
    // which its bits are all clear (the records are ordered by first code,
    // so at the first position that is one code's own run).
    std::vector<std::pair<int, int>> PosSpan;
    // The bits of the records holding code at pos, and the words of them
    // within [lo, hi) that may have any set (from <= wi < to).
    struct TCodeBits {
        const uint64_t* Bits;
        int From, To;
    };
    TCodeBits CodeBits(int pos, int code, int lo, int hi) const
    {
        const size_t k = size_t(pos) * 128u + size_t(code);
        return {PosBits[k].data(), std::max(lo, PosSpan[k].first), std::min(hi, PosSpan[k].second)};
    }
    // The 64-bit words of a bit per record.
    int BitWords() const { return (Count + 63) / 64; }
    // Builds PosBits once (before a search: the search's threads share it).
    void BuildPosBits();
    // The bytes PosBits holds.
    uint64_t PosBitsBytes() const;

    int RecLen() const { return WordLen + 1; }
    const uint8_t* Rec(int i) const { return WordArr.data() + size_t(i) * size_t(RecLen()); }
    uint8_t Score(int i) const { return Rec(i)[WordLen]; }
    uint8_t LastCode(int i) const { return Rec(i)[WordLen - 1]; }
    // Writes the record's last code (0 marks the word in use) in the record
    // and its column, and keeps Moved.
    void SetLastCode(int i, uint8_t code);
    // A record's new score byte (a word the user rescored while the fill
    // runs); it becomes the record's list score too.
    void SetScore(int i, uint8_t score);
    // The written form of a record (empty when the list gave none).
    QString Form(int i) const;
    // A theme word, whatever its score byte now holds (pangram weights
    // raise scores; they never move a word into or out of the theme band).
    bool IsTheme(int i) const { return m_theme[size_t(i)] != 0; }
    // The score the record came with, before any pangram weights.
    uint8_t ListScore(int i) const { return m_base[size_t(i)]; }

    // ---- pangram fills
    // The list serves a pangram fill.
    bool PanAlph = false;
    // Adds, per letter code, the number of its occurrences in the records.
    void TallyLetters(std::array<int64_t, 128>& tally) const;
    // Words with a letter outside `allowed` can no longer be placed (their
    // last code becomes 0).
    void RestrictToLetters(const TLetterSet& allowed);
    // The score of every record becomes its list score (0 for a normal
    // word, 101 for a theme word once cleared) plus the weights of its
    // distinct letters, saturated within its band: 0..100 for a normal word,
    // 101..255 for a theme word.
    void SetTallyScores(const std::array<int32_t, 128>& weights);
    void ClearTallyScores();

    // Codes every entry of the wide list through the alphabet; entries with
    // a character outside it are dropped. The wide list's order is kept.
    void BuildCodes(const TWideStrListLen& wide, const TFillAlphabet& alphabet);
    // Codes given directly (tests): each record Len codes and a score.
    void BuildFromRecords(int len, const std::vector<std::vector<uint8_t>>& codes, const std::vector<uint8_t>& scores,
                          const std::vector<QString>& forms = {});

private:
    void Finish();
    // The written forms in UTF-8, one after the other: record i's from
    // m_formAt[i] to m_formAt[i + 1]. A large list keeps them in one buffer
    // rather than a string each.
    std::vector<char> m_formBytes;
    std::vector<uint32_t> m_formAt;
    // Per record: the score it came with, and whether it is a theme word.
    std::vector<uint8_t> m_base;
    std::vector<uint8_t> m_theme;
    // The pangram weights start from 0 (101 for a theme word), not from the
    // list scores.
    bool m_cleared = false;
};

// One slot's candidates.
struct TWordArray {
    std::vector<uint32_t> WordPs; // record indices, NumFound of them in use
    int BufSize = 0;
    int NumFound = 0;
    // Scan state of the matcher: the scan's origin record and how many
    // records of the wrapped sequence it has looked at (-1: never scanned).
    int StartIndex = 0;
    int EndIndex = -1;
    bool MightHaveMore = false;
    int32_t Hardness = 0;
    // Per position the codes that the candidates hold there.
    TLetPattern LetPattern{};
    bool operator==(const TWordArray&) const = default;
};

// Keeps the candidates with `code` at position pos (0-based) of `from`, into
// `to`; returns their number.
int FilterWordArrayByLetter(const TAutoWordList& list, const TWordArray& from, TWordArray& to, int pos, uint8_t code);
// Words in use (their last code reads 0) in a filtering: none among the
// candidates, or taken away with those that do not fit.
enum class TInUse { Absent, Drop };
// The candidates of from whose letters lie in pat, in their order, with
// their letter sets, into to (which may be from itself); from's scan state
// goes with them. from's letter sets must hold every letter its candidates
// have at each position (a word in use's 0 aside). Returns their number.
int FilterWordArray(const TAutoWordList& list, const TLetPattern& pat, const TWordArray& from, TWordArray& to,
                    TInUse inUse);
// The letter sets of the candidates held.
void RecomputeLetPattern(const TAutoWordList& list, TWordArray& w);

} // namespace qlx
