/*
 * Turns word lists into coded records and narrows the candidates of a slot against them.
 * BuildCodes or BuildFromRecords writes the records and forms, and both end in Finish, which sorts
 * them by first code and derives the columns, counts and starters. BuildPosBits comes after that,
 * since Finish throws the bits away. From then on a record keeps its index: a word is taken out by
 * setting its last code to 0 through SetLastCode, not by removing the record. The filter functions
 * at the end read the letter columns and write the surviving indices and their letter sets into a
 * TWordArray.
 */
#include "fill/AutoWordList.h"

#include "wordlists/WideStrListLen.h"

#include <algorithm>
#include <array>

namespace qlx {

// The last code stands in the record and in its column, and both must change together. With
// PosBits built, a record belongs in Moved exactly when its last code differs from the one its bit
// was made from, so putting the old code back takes the record out of Moved again.
void TAutoWordList::SetLastCode(int i, uint8_t code)
{
    WordArr[size_t(i) * size_t(RecLen()) + size_t(WordLen - 1)] = code;
    Letters[size_t(WordLen - 1)][size_t(i)] = code;
    if (PosBits.empty())
        return;
    const std::vector<uint64_t>& b = PosBits[size_t(WordLen - 1) * 128u + (code & 127u)];
    const bool asBits = !b.empty() && ((b[size_t(i >> 6)] >> (i & 63)) & 1u) != 0;
    const auto at = std::find(Moved.begin(), Moved.end(), uint32_t(i));
    // Moved has no order, so the last entry fills the gap and nothing is shifted.
    if (asBits && at != Moved.end()) {
        *at = Moved.back();
        Moved.pop_back();
    } else if (!asBits && at == Moved.end()) {
        Moved.push_back(uint32_t(i));
    }
}

void TAutoWordList::SetScore(int i, uint8_t score)
{
    WordArr[size_t(i) * size_t(RecLen()) + size_t(WordLen)] = score;
    // SetTallyScores starts from m_base, so without this line the next weighting would bring the
    // old score back.
    m_base[size_t(i)] = score;
}

QString TAutoWordList::Form(int i) const
{
    // m_formAt holds one offset more than there are records, so i + 1 is valid for the last record
    // too; two equal offsets give an empty form.
    const uint32_t from = m_formAt[size_t(i)];
    return QString::fromUtf8(m_formBytes.data() + from, qsizetype(m_formAt[size_t(i) + 1] - from));
}

void TAutoWordList::BuildCodes(const TWideStrListLen& wide, const TFillAlphabet& alphabet)
{
    WordLen = wide.Len;
    const size_t rl = size_t(RecLen());
    // Room for the whole wide list; the array is cut to the n records kept at the end.
    WordArr.resize(size_t(wide.FCount) * rl);
    m_formBytes.clear();
    m_formAt.clear();
    m_formAt.reserve(size_t(wide.FCount) + 1);
    m_formAt.push_back(0);
    size_t n = 0;
    for (int i = 0; i < wide.FCount; ++i) {
        const TUniStringRec2& item = wide.Item(i);
        if (!item.Comp || item.Comp[0] == 0)
            continue;
        uint8_t* rec = WordArr.data() + n * rl;
        bool ok = true;
        for (int p = 0; p < WordLen && ok; ++p) {
            const uint8_t c = alphabet.Code(item.Comp[p]);
            ok = c != 0 && c != kOpenCode;
            rec[p] = c;
        }
        // n does not advance, so the next entry overwrites this half-written record.
        if (!ok)
            continue;
        rec[WordLen] = item.Score;
        // The first element of Form is the length of the text after it.
        if (item.Form)
            m_formBytes.insert(m_formBytes.end(), item.Form + 1, item.Form + 1 + item.Form[0]);
        // Pushed for a record without a form as well, or the offsets of the later records would
        // shift by one.
        m_formAt.push_back(uint32_t(m_formBytes.size()));
        ++n;
    }
    WordArr.resize(n * rl);
    Count = int(n);
    Finish();
}

void TAutoWordList::BuildFromRecords(int len, const std::vector<std::vector<uint8_t>>& codes,
                                     const std::vector<uint8_t>& scores, const std::vector<QString>& forms)
{
    // Each entry of codes must hold len codes and scores must be as long as codes, since the
    // records are laid end to end; forms may be shorter, and the rest then get empty forms.
    WordLen = len;
    Count = int(codes.size());
    WordArr.clear();
    m_formBytes.clear();
    m_formAt.assign(1, 0);
    for (int i = 0; i < Count; ++i) {
        WordArr.insert(WordArr.end(), codes[size_t(i)].begin(), codes[size_t(i)].end());
        WordArr.push_back(scores[size_t(i)]);
        if (size_t(i) < forms.size()) {
            const QByteArray form = forms[size_t(i)].toUtf8();
            m_formBytes.insert(m_formBytes.end(), form.begin(), form.end());
        }
        m_formAt.push_back(uint32_t(m_formBytes.size()));
    }
    Finish();
}

void TAutoWordList::Finish()
{
    PosBits.clear();
    PosSpan.clear();
    Moved.clear();
    // Records ordered by first code (stable: the list's order stays within
    // one first letter), as the first-letter runs of the matcher need: a
    // counting sort, the codes being bytes.
    const size_t rl = size_t(RecLen());
    // Counts are kept one place up, so the running sums give the start of each code. First codes
    // 2, 1, 2 give the starts 0 for code 1 and 1 for code 2, and the records go to places 1, 0 and
    // 2.
    std::array<size_t, 257> at{};
    bool sorted = true;
    for (int i = 0; i < Count; ++i) {
        const uint8_t first = WordArr[size_t(i) * rl];
        ++at[size_t(first) + 1];
        sorted = sorted && (i == 0 || WordArr[size_t(i - 1) * rl] <= first);
    }
    if (!sorted) {
        for (size_t c = 1; c < at.size(); ++c)
            at[c] += at[c - 1];
        std::vector<uint8_t> arr(WordArr.size());
        std::vector<uint32_t> to(static_cast<size_t>(Count));
        for (int i = 0; i < Count; ++i) {
            const size_t k = at[WordArr[size_t(i) * rl]]++;
            to[size_t(i)] = uint32_t(k);
            std::copy_n(WordArr.begin() + ptrdiff_t(size_t(i) * rl), rl, arr.begin() + ptrdiff_t(k * rl));
        }
        WordArr.swap(arr);
        // The forms follow their records.
        std::vector<uint32_t> len(static_cast<size_t>(Count));
        // len is indexed by the new place of a record, so its running sum gives the offsets in the
        // new order.
        for (int i = 0; i < Count; ++i)
            len[to[size_t(i)]] = m_formAt[size_t(i) + 1] - m_formAt[size_t(i)];
        std::vector<uint32_t> formAt(size_t(Count) + 1, 0);
        for (int k = 0; k < Count; ++k)
            formAt[size_t(k) + 1] = formAt[size_t(k)] + len[size_t(k)];
        std::vector<char> bytes(m_formBytes.size());
        for (int i = 0; i < Count; ++i)
            std::copy_n(m_formBytes.begin() + m_formAt[size_t(i)], len[to[size_t(i)]],
                        bytes.begin() + formAt[to[size_t(i)]]);
        m_formBytes.swap(bytes);
        m_formAt.swap(formAt);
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
    // Each code gets the index of the first record whose first code is not below it. First codes
    // 1, 1, 3 give Starters[1] = 0, Starters[2] = 2, Starters[3] = 2 and Starters[4] = 3, so code
    // 2 has the empty range from 2 to 2.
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

void TAutoWordList::BuildPosBits()
{
    // A second call keeps the bits as they are, with the Moved entries that belong to them.
    if (!PosBits.empty() || WordLen < 1)
        return;
    PosBits.assign(size_t(WordLen) * 128u, {});
    for (int p = 0; p < WordLen; ++p) {
        const uint8_t* col = Letters[size_t(p)].data();
        for (int i = 0; i < Count; ++i) {
            std::vector<uint64_t>& b = PosBits[size_t(p) * 128u + (col[i] & 127u)];
            // Codes that no record has at p keep an empty vector and cost no bits.
            if (b.empty())
                b.assign(size_t(BitWords()), 0);
            b[size_t(i >> 6)] |= uint64_t(1) << (i & 63);
        }
    }
    // The span leaves out the zero words at both ends; an empty vector gets the span 0 to 0, so
    // CodeBits yields nothing to read for it.
    PosSpan.assign(PosBits.size(), {0, 0});
    for (size_t k = 0; k < PosBits.size(); ++k) {
        const std::vector<uint64_t>& b = PosBits[k];
        int first = 0, end = int(b.size());
        while (first < end && b[size_t(first)] == 0)
            ++first;
        while (end > first && b[size_t(end - 1)] == 0)
            --end;
        PosSpan[k] = {first, end};
    }
    Moved.clear();
}

uint64_t TAutoWordList::PosBitsBytes() const
{
    uint64_t n = PosBits.capacity() * sizeof(PosBits[0]) + PosSpan.capacity() * sizeof(PosSpan[0])
        + Moved.capacity() * sizeof(uint32_t);
    for (const std::vector<uint64_t>& b : PosBits)
        n += b.capacity() * sizeof(uint64_t);
    return n;
}

void TAutoWordList::TallyLetters(std::array<int64_t, 128>& tally) const
{
    // Adds to what tally already holds, so several lists can be summed into one array.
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
            // A 0 marks a word already out or in use and is not a letter to test.
            if (r[p] != 0 && !allowed.Has(r[p])) {
                SetLastCode(i, 0);
                break;
            }
        }
    }
}

// Works from the list score, not from the present score byte, so repeated calls do not pile up.
// With a base of 40 and weights A = 10 and B = 5, the word ABA gets 55, its second A adding
// nothing. The sum is kept in 64 bits and then clamped to the word's band.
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
    // m_cleared stays set until Finish runs again, so later weights build on 0 or 101 and not on
    // the list scores.
    m_cleared = true;
    SetTallyScores({});
}

namespace {

// to takes from's scan state and room for from's candidates.
void TakeScanState(const TWordArray& from, TWordArray& to)
{
    if (&to == &from)
        return;
    // The loops write to.WordPs by index, so it needs room for the case where every candidate
    // stays.
    to.WordPs.resize(size_t(from.NumFound));
    to.BufSize = from.BufSize;
    to.StartIndex = from.StartIndex;
    to.EndIndex = from.EndIndex;
    to.MightHaveMore = from.MightHaveMore;
    to.Hardness = from.Hardness;
}

} // namespace

int FilterWordArrayByLetter(const TAutoWordList& list, const TWordArray& from, TWordArray& to, int pos, uint8_t code)
{
    TakeScanState(from, to);
    int n = 0;
    const uint8_t* col = list.Letters[size_t(pos)].data();
    for (int i = 0; i < from.NumFound; ++i) {
        const uint32_t r = from.WordPs[size_t(i)];
        // In place this is still correct, as n does not pass i. At the last position a word in use
        // reads 0 and fails a test for a letter.
        if (col[r] == code)
            to.WordPs[size_t(n++)] = r;
    }
    to.NumFound = n;
    to.WordPs.resize(size_t(n));
    RecomputeLetPattern(list, to);
    return n;
}

int FilterWordArray(const TAutoWordList& list, const TLetPattern& pat, const TWordArray& from, TWordArray& to,
                    TInUse inUse)
{
    // from's letter sets hold every letter of its candidates (a word in
    // use aside), so only the positions where pat leaves some out need a
    // look, and the last one when words in use go; a position's new letters
    // are found once they reach every letter both allow.
    const int len = list.WordLen;
    const int last = len - 1;
    const uint8_t* col[kMaxFillWordLen];
    TLetterSet want[kMaxFillWordLen];
    TLetterSet all[kMaxFillWordLen];
    int m = 0;
    for (int p = 0; p < len; ++p) {
        // The most that can remain at p; the scan for the new letters stops once it has found this
        // much.
        all[p] = from.LetPattern[size_t(p)] & pat[size_t(p)];
        const bool dropHere = inUse == TInUse::Drop && p == last;
        if (!dropHere && from.LetPattern[size_t(p)].SubsetOf(pat[size_t(p)]))
            continue;
        col[m] = list.Letters[size_t(p)].data();
        want[m] = pat[size_t(p)];
        // Without code 0 in the wanted set, a word in use fails at its last letter.
        if (dropHere)
            want[m].Remove(0);
        ++m;
    }
    TakeScanState(from, to);
    int n = 0;
    for (int i = 0; i < from.NumFound; ++i) {
        const uint32_t r = from.WordPs[size_t(i)];
        bool keep = true;
        for (int k = 0; k < m && keep; ++k)
            keep = want[k].Has(col[k][r]);
        // In place, n never passes i.
        to.WordPs[size_t(n)] = r;
        // The index is written first and n moves on for a kept record, so the next one overwrites
        // a rejected record without a branch.
        n += keep;
    }
    to.NumFound = n;
    to.WordPs.resize(size_t(n));
    for (int p = 0; p < len; ++p) {
        const uint8_t* c = list.Letters[size_t(p)].data();
        TLetterSet found;
        for (int i = 0; i < n && !(found == all[p]); ++i)
            found.Add(c[to.WordPs[size_t(i)]]);
        // A word in use among the candidates adds its 0, which is no letter and must not enter the
        // set.
        found.Remove(0);
        to.LetPattern[size_t(p)] = found;
    }
    // to may hold sets from an earlier, longer use, and the comparison of two TWordArray looks at
    // these positions too.
    for (int p = len; p < kMaxFillWordLen; ++p)
        to.LetPattern[size_t(p)].Clear();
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
