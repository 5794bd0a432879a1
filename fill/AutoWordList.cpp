#include "fill/AutoWordList.h"

#include "wordlists/WideStrListLen.h"

#include <algorithm>

namespace qlx {

void TAutoWordList::SetLastCode(int i, uint8_t code)
{
    WordArr[size_t(i) * size_t(RecLen()) + size_t(WordLen - 1)] = code;
    Letters[size_t(WordLen - 1)][size_t(i)] = code;
}

void TAutoWordList::SetScore(int i, uint8_t score)
{
    WordArr[size_t(i) * size_t(RecLen()) + size_t(WordLen)] = score;
    m_base[size_t(i)] = score;
}

void TAutoWordList::BuildCodes(const TWideStrListLen& wide, const TFillAlphabet& alphabet)
{
    WordLen = wide.Len;
    WordArr.clear();
    m_forms.clear();
    WordArr.reserve(size_t(wide.FCount) * size_t(RecLen()));
    std::vector<uint8_t> rec(static_cast<size_t>(RecLen()));
    for (int i = 0; i < wide.FCount; ++i) {
        const TUniStringRec2& item = wide.Item(i);
        if (!item.Comp || item.Comp[0] == 0)
            continue;
        bool ok = true;
        for (int p = 0; p < WordLen && ok; ++p) {
            const uint8_t c = alphabet.Code(item.Comp[p]);
            if (c == 0 || c == kOpenCode)
                ok = false;
            rec[size_t(p)] = c;
        }
        if (!ok)
            continue;
        rec[size_t(WordLen)] = item.Score;
        WordArr.insert(WordArr.end(), rec.begin(), rec.end());
        m_forms.push_back(item.Form ? FormText(item.Form) : QString());
    }
    Count = int(m_forms.size());
    Finish();
}

void TAutoWordList::BuildFromRecords(int len, const std::vector<std::vector<uint8_t>>& codes,
                                     const std::vector<uint8_t>& scores, const std::vector<QString>& forms)
{
    WordLen = len;
    Count = int(codes.size());
    WordArr.clear();
    m_forms.assign(size_t(Count), QString());
    for (int i = 0; i < Count; ++i) {
        WordArr.insert(WordArr.end(), codes[size_t(i)].begin(), codes[size_t(i)].end());
        WordArr.push_back(scores[size_t(i)]);
        if (size_t(i) < forms.size())
            m_forms[size_t(i)] = forms[size_t(i)];
    }
    Finish();
}

void TAutoWordList::Finish()
{
    // Records ordered by first code (stable: the list's order stays within
    // one first letter), as the first-letter runs of the matcher need.
    std::vector<int> order(static_cast<size_t>(Count));
    for (int i = 0; i < Count; ++i)
        order[size_t(i)] = i;
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        return WordArr[size_t(a) * size_t(RecLen())] < WordArr[size_t(b) * size_t(RecLen())];
    });
    if (!std::is_sorted(order.begin(), order.end())) {
        std::vector<uint8_t> arr(WordArr.size());
        std::vector<QString> forms(m_forms.size());
        for (int i = 0; i < Count; ++i) {
            std::copy_n(WordArr.begin() + ptrdiff_t(order[size_t(i)]) * RecLen(), RecLen(),
                        arr.begin() + ptrdiff_t(i) * RecLen());
            forms[size_t(i)] = std::move(m_forms[size_t(order[size_t(i)])]);
        }
        WordArr.swap(arr);
        m_forms.swap(forms);
    }
    Letters.assign(size_t(WordLen), std::vector<uint8_t>(size_t(Count) + 15, 0));
    LetCounts.assign(size_t(WordLen), std::array<int32_t, 129>{});
    ScoreTally.fill(0);
    ScoreTallyMax = 0;
    AnyChar.Clear();
    for (int i = 0; i < Count; ++i) {
        const uint8_t* r = Rec(i);
        for (int p = 0; p < WordLen; ++p) {
            Letters[size_t(p)][size_t(i)] = r[p];
            ++LetCounts[size_t(p)][r[p]];
            AnyChar.Add(r[p]);
        }
        ++ScoreTally[r[WordLen]];
        ScoreTallyMax = std::max<int>(ScoreTallyMax, r[WordLen]);
    }
    m_cleared = false;
    m_base.resize(size_t(Count));
    m_theme.resize(size_t(Count));
    for (int i = 0; i < Count; ++i) {
        m_base[size_t(i)] = Score(i);
        m_theme[size_t(i)] = Score(i) > 100;
    }
    Starters.fill(0);
    int c = 0;
    for (int i = 0; i <= Count; ++i) {
        const int first = i < Count ? Rec(i)[0] : 129;
        while (c <= first && c < 130)
            Starters[size_t(c++)] = i;
    }
    while (c < 130)
        Starters[size_t(c++)] = Count;
}

void TAutoWordList::TallyLetters(std::array<int64_t, 128>& tally) const
{
    for (int i = 0; i < Count; ++i) {
        const uint8_t* r = Rec(i);
        for (int p = 0; p < WordLen; ++p)
            ++tally[r[p] & 127];
    }
}

void TAutoWordList::RestrictToLetters(const TLetterSet& allowed)
{
    for (int i = 0; i < Count; ++i) {
        const uint8_t* r = Rec(i);
        for (int p = 0; p < WordLen; ++p) {
            if (r[p] != 0 && !allowed.Has(r[p])) {
                SetLastCode(i, 0);
                break;
            }
        }
    }
}

void TAutoWordList::SetTallyScores(const std::array<int32_t, 128>& weights)
{
    const size_t rl = size_t(RecLen());
    for (int i = 0; i < Count; ++i) {
        const uint8_t* r = Rec(i);
        TLetterSet seen;
        int64_t add = 0;
        for (int p = 0; p < WordLen; ++p) {
            const uint8_t c = r[p] & 127;
            if (c == 0 || seen.Has(c))
                continue;
            seen.Add(c);
            add += weights[c];
        }
        const bool theme = m_theme[size_t(i)] != 0;
        const int64_t base = m_cleared ? (theme ? 101 : 0) : m_base[size_t(i)];
        const int64_t v = base + add;
        WordArr[size_t(i) * rl + size_t(WordLen)]
            = uint8_t(theme ? std::clamp<int64_t>(v, 101, 255) : std::clamp<int64_t>(v, 0, 100));
    }
}

void TAutoWordList::ClearTallyScores()
{
    m_cleared = true;
    SetTallyScores({});
}

int FilterWordArrayByLetter(const TAutoWordList& list, const TWordArray& from, TWordArray& to, int pos, uint8_t code)
{
    to.WordPs.resize(from.WordPs.size());
    int n = 0;
    const uint8_t* col = list.Letters[size_t(pos)].data();
    for (int i = 0; i < from.NumFound; ++i) {
        const uint32_t r = from.WordPs[size_t(i)];
        if (col[r] == code)
            to.WordPs[size_t(n++)] = r;
    }
    to.NumFound = n;
    to.WordPs.resize(size_t(n));
    to.BufSize = from.BufSize;
    to.StartIndex = from.StartIndex;
    to.EndIndex = from.EndIndex;
    to.MightHaveMore = from.MightHaveMore;
    to.Hardness = from.Hardness;
    RecomputeLetPattern(list, to);
    return n;
}

int FilterWordArray(const TAutoWordList& list, const TLetPattern& pat, TWordArray& w)
{
    int n = 0;
    for (int i = 0; i < w.NumFound; ++i) {
        const uint8_t* r = list.Rec(int(w.WordPs[size_t(i)]));
        bool ok = true;
        for (int p = 0; p < list.WordLen && ok; ++p)
            ok = pat[size_t(p)].Has(r[p]);
        if (ok)
            w.WordPs[size_t(n++)] = w.WordPs[size_t(i)];
    }
    w.NumFound = n;
    RecomputeLetPattern(list, w);
    return n;
}

void RecomputeLetPattern(const TAutoWordList& list, TWordArray& w)
{
    for (int p = 0; p < list.WordLen; ++p) {
        TLetterSet s;
        const uint8_t* col = list.Letters[size_t(p)].data();
        for (int i = 0; i < w.NumFound; ++i)
            s.Add(col[w.WordPs[size_t(i)]]);
        s.Remove(0);
        w.LetPattern[size_t(p)] = s;
    }
    for (int p = list.WordLen; p < kMaxFillWordLen; ++p)
        w.LetPattern[size_t(p)].Clear();
}

} // namespace qlx
