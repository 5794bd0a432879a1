/*
 * Gives the characters of the candidate words the one-byte codes the matcher works on. The
 * counter's tally comes out in character order, and Build needs that order for its binary search
 * and its choice among equals. Build then fills both directions, character to code and code to
 * character, from one string, so the two agree.
 */
#include "fill/FillAlphabet.h"

#include <algorithm>

namespace qlx {

int TLetterSet::Members(uint8_t* out) const
{
    int n = 0;
    for (int half = 0; half < 2; ++half) {
        uint64_t b = half ? Hi : Lo;
        // Clearing the lowest set bit each round gives one round per member, in ascending order:
        // bits 1 and 3 of Lo yield 1, then 3. The caller's buffer needs room for Count() entries.
        while (b) {
            const int bit = std::countr_zero(b);
            out[n++] = uint8_t(half * 64 + bit);
            b &= b - 1;
        }
    }
    return n;
}

TLetterSet TLetterSet::Codes(int n)
{
    TLetterSet s;
    for (int c = 1; c <= n && c < 128; ++c)
        s.Add(c);
    return s;
}

TKeyCharTally TKeyCharCounter::Tally() const
{
    TKeyCharTally out;
    for (char16_t c = 0; c < kTable; ++c) {
        if (m_table[c] > 0)
            out.emplace_back(c, m_table[c]);
    }
    // Keys here start at kTable, so appending them after the table keeps the tally sorted.
    for (const auto& [c, n] : m_rest) {
        if (n > 0)
            out.emplace_back(c, n);
    }
    return out;
}

void TFillAlphabet::Build(const TKeyCharTally& tally, const QString& gridLetters, bool pangram,
                          const QString& pangramAlphabet, int rebusCount)
{
    std::vector<char16_t> present;
    for (const auto& [c, n] : tally) {
        if (c >= 10 && n > 0)
            present.push_back(c);
    }
    QString alph;
    LeftOut.clear();
    if (int(present.size()) <= kMaxLetterCodes) {
        for (char16_t c : present)
            alph += QChar(c);
    } else {
        TKeyCharTally left = tally;
        // Zeroes the count instead of erasing the entry, so left stays sorted and the character is
        // not picked again.
        const auto take = [&](char16_t c) {
            const auto at
                = std::lower_bound(left.begin(), left.end(), c, [](const auto& e, char16_t x) { return e.first < x; });
            if (at != left.end() && at->first == c)
                at->second = 0;
        };
        for (QChar c : gridLetters) {
            if (c.unicode() >= 10 && !alph.contains(c) && alph.size() < kMaxLetterCodes) {
                alph += c;
                take(c.unicode());
            }
        }
        // These codes get a place even when the tally lacks them, as long as there is room.
        for (int i = 0; i < rebusCount && alph.size() < kMaxLetterCodes; ++i) {
            const QChar c(char16_t(10 + i));
            if (!alph.contains(c))
                alph += c;
            take(c.unicode());
        }
        while (alph.size() < kMaxLetterCodes) {
            // The most frequent left, the lowest character among equals.
            const std::pair<char16_t, int64_t>* best = nullptr;
            for (const auto& e : left) {
                if (e.first < 10 || e.second <= 0)
                    continue;
                if (pangram && !pangramAlphabet.contains(QChar(e.first)))
                    continue;
                // The strict comparison keeps the earlier entry on a tie, which is the lower
                // character.
                if (!best || e.second > best->second)
                    best = &e;
            }
            if (!best)
                break;
            alph += QChar(best->first);
            take(best->first);
        }
        // Codes then ascend with the characters, as they do when everything fits.
        std::sort(alph.begin(), alph.end());
        int run = 0;
        for (char16_t c : present) {
            if (alph.contains(QChar(c)))
                continue;
            LeftOut += QChar(c);
            if (++run % 60 == 0)
                LeftOut += u'\r';
        }
    }
    // Clears the codes of an earlier Build; 0 then means that a character is not in the alphabet.
    std::fill(m_map.begin(), m_map.end(), uint8_t(0));
    NumCodes = int(alph.size());
    for (int i = 0; i < NumCodes; ++i)
        m_map[alph[i].unicode()] = uint8_t(i + 1);
    m_map[7] = kOpenCode;
    AlpS = alph;
    // NumCodes was taken before this padding, so Char() returns 0 for the unused codes.
    AlpS.resize(kOpenCode, QChar(u' '));
    AlpS[kOpenCode - 1] = QChar(char16_t(7));
}

} // namespace qlx
