#include "fill/FillAlphabet.h"

#include <algorithm>

namespace qlx {

int TLetterSet::Members(uint8_t* out) const
{
    int n = 0;
    for (int half = 0; half < 2; ++half) {
        uint64_t b = half ? Hi : Lo;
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

void TFillAlphabet::Build(const std::vector<int64_t>& tally, const QString& gridLetters, bool pangram,
                          const QString& pangramAlphabet, int rebusCount)
{
    std::vector<char16_t> present;
    for (int c = 10; c < 65536; ++c) {
        if (tally[size_t(c)] > 0)
            present.push_back(char16_t(c));
    }
    QString alph;
    LeftOut.clear();
    if (int(present.size()) <= kMaxLetterCodes) {
        for (char16_t c : present)
            alph += QChar(c);
    } else {
        std::vector<int64_t> left = tally;
        for (QChar c : gridLetters) {
            if (c.unicode() >= 10 && !alph.contains(c) && alph.size() < kMaxLetterCodes) {
                alph += c;
                left[c.unicode()] = 0;
            }
        }
        for (int i = 0; i < rebusCount && alph.size() < kMaxLetterCodes; ++i) {
            const QChar c(char16_t(10 + i));
            if (!alph.contains(c))
                alph += c;
            left[c.unicode()] = 0;
        }
        while (alph.size() < kMaxLetterCodes) {
            int best = -1;
            for (int c = 10; c < 65536; ++c) {
                if (left[size_t(c)] <= 0)
                    continue;
                if (pangram && !pangramAlphabet.contains(QChar(char16_t(c))))
                    continue;
                if (best < 0 || left[size_t(c)] > left[size_t(best)])
                    best = c;
            }
            if (best < 0)
                break;
            alph += QChar(char16_t(best));
            left[size_t(best)] = 0;
        }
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
    std::fill(m_map.begin(), m_map.end(), uint8_t(0));
    NumCodes = int(alph.size());
    for (int i = 0; i < NumCodes; ++i)
        m_map[alph[i].unicode()] = uint8_t(i + 1);
    m_map[7] = kOpenCode;
    AlpS = alph;
    AlpS.resize(kOpenCode, QChar(u' '));
    AlpS[kOpenCode - 1] = QChar(char16_t(7));
}

} // namespace qlx
