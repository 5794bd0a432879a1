#include "fill/WordSlot.h"

#include <algorithm>
#include <bit>

namespace qlx {

bool TDeadEnds::Add(const uint64_t* keys, int n)
{
    if (m_gaveUp || n <= 0 || n > kMaxWords || m_members.size() + size_t(n) > kMaxMembers)
        return false;
    const size_t keysBefore = m_index.size();
    const uint32_t id = uint32_t(m_starts.size());
    m_starts.push_back(uint32_t(m_members.size()));
    m_members.insert(m_members.end(), keys, keys + n);
    for (int i = 0; i < n; ++i)
        m_index[keys[i]].push_back(id);
    if (m_memory) {
        // What the combination costs: its members, its start, an index
        // entry per member and, per word new to the index, the entry's node,
        // bucket and list (about 96 bytes with the allocator's overhead).
        const uint64_t bytes = uint64_t(n) * (sizeof(uint64_t) + sizeof(uint32_t)) + sizeof(uint32_t)
            + uint64_t(m_index.size() - keysBefore) * 96;
        if (!m_memory->Take(bytes)) {
            // No room left in the fill's memory: the store gives up what it
            // learnt rather than grow; the search proves those dead ends
            // again when it meets them.
            Clear();
            m_gaveUp = true;
            m_memory->SetDegraded();
            return false;
        }
        m_charged += bytes;
    }
    return true;
}

uint64_t TFailedLetters::Key(size_t index, uint64_t mask, const uint8_t* word)
{
    uint64_t key = uint64_t(index) << 56;
    int shift = 0;
    for (uint64_t b = mask; b; b &= b - 1, shift += 7)
        key |= uint64_t(word[std::countr_zero(b)] & 127u) << shift;
    return key;
}

void TFailedLetters::Add(uint64_t mask, const uint8_t* word, std::pair<int, int> counted)
{
    if (std::popcount(mask) > kMaxSquares)
        return;
    size_t index = size_t(std::find(m_masks.begin(), m_masks.end(), mask) - m_masks.begin());
    if (index == m_masks.size()) {
        if (index == 255)
            return;
        m_masks.push_back(mask);
    }
    m_keys.emplace(Key(index, mask, word), counted);
}

bool TFailedLetters::Fails(const uint8_t* word, std::pair<int, int>& counted) const
{
    for (size_t i = 0; i < m_masks.size(); ++i) {
        const auto it = m_keys.find(Key(i, m_masks[i], word));
        if (it != m_keys.end()) {
            counted = it->second;
            return true;
        }
    }
    return false;
}

void TFillThreadData::SetUpItems(int cells)
{
    CellItem.assign(size_t(cells), -1);
    Squares.clear();
    const int numSlots = int(Slots.size());
    for (int si = 0; si < numSlots; ++si) {
        const TWordSlot& s = Slots[size_t(si)];
        for (int p = 0; p < s.SlotLen; ++p) {
            const TSlotCross& c = s.OrigIntersects[size_t(p)];
            const int cell = s.Cells[size_t(p)];
            if (c.Slot < 0 || CellItem[size_t(cell)] >= 0)
                continue;
            CellItem[size_t(cell)] = numSlots + int(Squares.size());
            Squares.push_back({cell, {si, c.Slot}, {p, c.Pos}});
        }
    }
    NumItems = numSlots + int(Squares.size());
    Own.assign(size_t(numSlots) + 1, TItemSet{});
    for (TItemSet& o : Own)
        o.Resize(NumItems);
}

void TFillThreadData::AddDepthsAbove(TItemSet& set, int level) const
{
    for (int k = 0; k < level; ++k)
        set |= Own[size_t(k)];
}

bool TFillThreadData::CompletesDeadEnd(int slot, int32_t rec, TItemSet& conflict) const
{
    const uint64_t key = TDeadEnds::Key(slot, rec);
    return DeadEnds.AnyWith(key, [&](const uint64_t* m, int n) {
        for (int i = 0; i < n; ++i) {
            if (m[i] == key)
                continue;
            const TWordSlot& s = Slots[size_t(TDeadEnds::SlotOf(m[i]))];
            if (!s.Filled || s.WordP != TDeadEnds::RecOf(m[i]))
                return false;
        }
        for (int i = 0; i < n; ++i) {
            if (m[i] != key)
                conflict.Add(TDeadEnds::SlotOf(m[i]));
        }
        return true;
    });
}

void TFillThreadData::RecordDeadEnd(const TItemSet& conflict)
{
    // The slots whose words set the items, each once.
    uint64_t keys[TDeadEnds::kMaxWords];
    int n = 0;
    const int numSlots = int(Slots.size());
    bool ok = true;
    conflict.ForEach([&](int item) {
        int si = item;
        if (item >= numSlots) {
            // The square's letter came from the earlier filled of its slots.
            const TSquareItem& q = Squares[size_t(item - numSlots)];
            const TWordSlot& a = Slots[size_t(q.Slot[0])];
            const TWordSlot& b = Slots[size_t(q.Slot[1])];
            si = !b.Filled || (a.Filled && a.FillNum < b.FillNum) ? q.Slot[0] : q.Slot[1];
        }
        const TWordSlot& s = Slots[size_t(si)];
        if (!ok || !s.Filled || s.WordP < 0) {
            ok = false;
            return;
        }
        const uint64_t key = TDeadEnds::Key(si, s.WordP);
        if (std::find(keys, keys + n, key) != keys + n)
            return;
        if (n == TDeadEnds::kMaxWords) {
            ok = false;
            return;
        }
        keys[n++] = key;
    });
    if (ok && DeadEnds.Add(keys, n) && PassDeadEnds) {
        NewDeadEndStarts.push_back(uint32_t(NewDeadEnds.size()));
        NewDeadEnds.insert(NewDeadEnds.end(), keys, keys + n);
    }
}

void TFillThreadData::Save(int slot)
{
    const TWordSlot& s = Slots[size_t(slot)];
    const TWordArray& w = s.Words;
    Trail.push_back({slot, w.NumFound, s.Lo, s.Hi, TrailBits.size(), TrailSets.size(), TrailExpl.size()});
    TrailBits.insert(TrailBits.end(), s.Alive.begin() + s.Lo, s.Alive.begin() + s.Hi);
    TrailSets.insert(TrailSets.end(), w.LetPattern.begin(), w.LetPattern.begin() + s.SlotLen);
    TrailExpl.insert(TrailExpl.end(), s.Expl.Data(), s.Expl.Data() + s.Expl.WordCount());
}

namespace {

// Whether the set holds two or more codes.
inline bool Several(const TLetterSet& s)
{
    return ((s.Lo & (s.Lo - 1)) | (s.Hi & (s.Hi - 1))) != 0 || (s.Lo != 0 && s.Hi != 0);
}

// Calls f(code) for every member of the set, in ascending order.
template <class F> inline void ForEachCode(const TLetterSet& s, F&& f)
{
    for (uint64_t b = s.Lo; b; b &= b - 1)
        f(std::countr_zero(b));
    for (uint64_t b = s.Hi; b; b &= b - 1)
        f(64 + std::countr_zero(b));
}

// Calls f(record) for every bit set in the words [lo, hi) of bits, in
// ascending order.
template <class F> inline void ForEachRecord(const uint64_t* bits, int lo, int hi, F&& f)
{
    for (int wi = lo; wi < hi; ++wi) {
        for (uint64_t b = bits[wi]; b; b &= b - 1)
            f(wi * 64 + std::countr_zero(b));
    }
}

// Whether a and b share a bit within the words [from, to). A code that no
// candidate holds any more is looked for through its whole span, so the
// words go four at a time, with one branch per four.
inline bool AnyCommon(const uint64_t* a, const uint64_t* b, int from, int to)
{
    int wi = from;
    for (; wi + 4 <= to; wi += 4) {
        if (((a[wi] & b[wi]) | (a[wi + 1] & b[wi + 1]) | (a[wi + 2] & b[wi + 2]) | (a[wi + 3] & b[wi + 3])) != 0)
            return true;
    }
    for (; wi < to; ++wi) {
        if (a[wi] & b[wi])
            return true;
    }
    return false;
}

// The bits set in the words [lo, hi). Counted by shifts and adds, which
// the compiler can do on several words at once: a build for any x86-64
// processor has no count instruction, and a library call per word cost a
// dense grid's search a few percent.
inline int CountBits(const uint64_t* bits, int lo, int hi)
{
    uint64_t n = 0;
    for (int wi = lo; wi < hi; ++wi) {
        uint64_t x = bits[wi];
        x -= (x >> 1) & 0x5555555555555555u;
        x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
        x = (x + (x >> 4)) & 0x0f0f0f0f0f0f0f0fu;
        x += x >> 8;
        x += x >> 16;
        x += x >> 32;
        n += x & 0x7f;
    }
    return int(n);
}

inline bool HasBit(const std::vector<uint64_t>& bits, uint32_t r)
{
    return ((bits[r >> 6] >> (r & 63)) & 1u) != 0;
}

// The codes that column col holds for the n records of ws, knowing that
// they all lie in old, plus 0 (a word in use) when it occurs. The scan ends
// as soon as it has found every code of old.
TLetterSet GatherCodes(const uint8_t* col, const uint32_t* ws, int n, const TLetterSet& old)
{
    if (old.Hi == 0) {
        // Codes below 64 (the usual alphabets): one word, two chains.
        const uint64_t want = old.Lo & ~uint64_t(1);
        uint64_t a = 0, b = 0;
        int i = 0;
        while (i < n) {
            const int end = std::min(n, i + 32);
            for (; i + 1 < end; i += 2) {
                a |= uint64_t(1) << (col[ws[i]] & 63);
                b |= uint64_t(1) << (col[ws[i + 1]] & 63);
            }
            if (i < end) {
                a |= uint64_t(1) << (col[ws[i]] & 63);
                ++i;
            }
            if (((a | b) & want) == want)
                break;
        }
        return {(a | b) & (old.Lo | 1u), 0};
    }
    TLetterSet out;
    for (int i = 0; i < n; ++i) {
        out.Add(col[ws[i]]);
        if ((i & 15) == 15 && old.SubsetOf(out))
            break;
    }
    return out;
}

// The same for the last position of a parallel worker's slot, where a word
// the worker placed (used[r] set) reads 0. A worker narrows this position at
// every step, so it takes the same quick path as the lists' own marks.
TLetterSet GatherLastCodes(const uint8_t* col, const uint8_t* used, const uint32_t* ws, int n, const TLetterSet& old)
{
    if (old.Hi == 0) {
        // A placed word sets no bit: code 0 leaves the set afterwards anyway.
        const uint64_t want = old.Lo & ~uint64_t(1);
        uint64_t a = 0, b = 0;
        int i = 0;
        while (i < n) {
            const int end = std::min(n, i + 32);
            for (; i + 1 < end; i += 2) {
                const uint32_t r0 = ws[i], r1 = ws[i + 1];
                a |= uint64_t(used[r0] == 0) << (col[r0] & 63);
                b |= uint64_t(used[r1] == 0) << (col[r1] & 63);
            }
            if (i < end) {
                a |= uint64_t(used[ws[i]] == 0) << (col[ws[i]] & 63);
                ++i;
            }
            if (((a | b) & want) == want)
                break;
        }
        return {(a | b) & old.Lo, 0};
    }
    TLetterSet out;
    for (int i = 0; i < n; ++i) {
        const uint32_t r = ws[i];
        out.Add(used[r] ? 0 : col[r]);
        if ((i & 15) == 15 && old.SubsetOf(out))
            break;
    }
    return out;
}

// Keeps, in order at the front of ws, the n candidates that column c
// allows, and appends the others to gone (m of them so far); answers how
// many it kept. Without branches on the letters: which candidates a column
// keeps follows no pattern the processor could guess.
int KeepColumn(const uint8_t* col, const uint8_t* used, const uint8_t* allowed, uint32_t* ws, int n, uint32_t* gone,
               int& m)
{
    int kept = 0, g = m;
    if (used) {
        for (int i = 0; i < n; ++i) {
            const uint32_t r = ws[i];
            const bool k = allowed[used[r] ? 0 : col[r] & 127] != 0;
            ws[kept] = r;
            gone[g] = r;
            kept += k;
            g += !k;
        }
    } else {
        for (int i = 0; i < n; ++i) {
            const uint32_t r = ws[i];
            const bool k = allowed[col[r] & 127] != 0;
            ws[kept] = r;
            gone[g] = r;
            kept += k;
            g += !k;
        }
    }
    m = g;
    return kept;
}

// ORs into the words [lo, hi) of mask the bits of the records holding a
// code of set at pos, each code's bits only where it has any.
void OrCodeBits(const TAutoWordList& list, int pos, const TLetterSet& set, uint64_t* mask, int lo, int hi)
{
    ForEachCode(set, [&](int x) {
        const TAutoWordList::TCodeBits c = list.CodeBits(pos, x, lo, hi);
        for (int wi = c.From; wi < c.To; ++wi)
            mask[wi] |= c.Bits[wi];
    });
}

// Past the crossings of a placed word's crossings, a slot is narrowed only
// while it has at most this many candidates: a long candidate list costs a
// full scan and is seldom emptied, while short ones are where a dead end
// shows early (measured on dense grids and on 50 × 50 with 500,000 words).
constexpr int kDeepNarrowMax = 3000;

// Per code, 1 where set allows it; never for 0, which a word in use reads
// at the last position.
std::array<uint8_t, 128> AllowedCodes(const TLetterSet& set)
{
    std::array<uint8_t, 128> ok{};
    ForEachCode(set, [&](int x) { ok[size_t(x)] = 1; });
    ok[0] = 0;
    return ok;
}

// A slot with fewer candidates than this many per 64-bit word of its span
// is narrowed candidate by candidate: a letter's bits would cost more to
// go through than its candidates do (measured on dense American grids,
// open 5 × 5 and 50 × 50 with 500,000 words).
constexpr int kSparsePerWord = 16;

} // namespace

void TWordSlot::EnsureList() const
{
    if (!Stale)
        return;
    // Narrowing only takes candidates away, so the buffer holds them all;
    // a start copy's (which starts with none) grows as narrowings undone
    // bring candidates back.
    TWordArray& w = const_cast<TWordArray&>(Words);
    if (w.WordPs.size() < size_t(w.NumFound))
        w.WordPs.resize(std::max(size_t(w.NumFound), std::min(2 * w.WordPs.size(), size_t(Finder->Count))));
    const int count = Finder->Count;
    const int origin = std::clamp(w.StartIndex, 0, count);
    int n = 0;
    const auto list = [&](int from, int to) {
        ForEachRecord(Alive.data(), std::max(Lo, from >> 6), std::min(Hi, (to + 63) >> 6), [&](int r) {
            if (r >= from && r < to)
                w.WordPs[size_t(n++)] = uint32_t(r);
        });
    };
    list(origin, count);
    list(0, origin);
    Stale = false;
}

void TFillThreadData::InitCandidateBits()
{
    size_t words = 0;
    for (TWordSlot& s : Slots) {
        TAutoWordList& list = *s.Finder;
        list.BuildPosBits();
        words = std::max(words, size_t(list.BitWords()));
        if (s.Stale && s.Alive.size() == size_t(list.BitWords()))
            continue; // the bits are the newer
        if (s.Words.NumFound == list.Count && list.Count > 0) {
            // Every record of the list (an open slot before any narrowing,
            // most slots of a large empty grid): whole words of bits rather
            // than a bit per candidate.
            s.Alive.assign(size_t(list.BitWords()), ~uint64_t(0));
            if (list.Count % 64 != 0)
                s.Alive.back() = (uint64_t(1) << (list.Count % 64)) - 1;
            s.Lo = 0;
            s.Hi = list.BitWords();
            s.Stale = false;
            continue;
        }
        s.Alive.assign(size_t(list.BitWords()), 0);
        int lo = int(s.Alive.size()), hi = 0;
        for (int k = 0; k < s.Words.NumFound; ++k) {
            const uint32_t r = s.Words.WordPs[size_t(k)];
            s.Alive[r >> 6] |= uint64_t(1) << (r & 63);
            lo = std::min(lo, int(r >> 6));
            hi = std::max(hi, int(r >> 6) + 1);
        }
        s.Lo = std::min(lo, hi);
        s.Hi = hi;
        s.Stale = false;
    }
    m_mask.assign(words, 0);
    m_slotsOfLen.assign(size_t(kMaxFillWordLen) + 1, {});
    for (size_t i = 0; i < Slots.size(); ++i)
        m_slotsOfLen[size_t(Slots[i].SlotLen)].push_back(int(i));
}

void TFillThreadData::SetInUse(int len, uint32_t rec, bool on)
{
    uint8_t& mark = InUse[size_t(len)][rec];
    std::vector<uint32_t>& recs = InUseRecs[size_t(len)];
    if (on && !mark) {
        recs.push_back(rec);
    } else if (!on && mark) {
        const auto at = std::find(recs.begin(), recs.end(), rec);
        *at = recs.back();
        recs.pop_back();
    }
    mark = on ? 1 : 0;
}

const uint8_t* TFillThreadData::InUseAt(const TWordSlot& s, int pos) const
{
    return pos == s.SlotLen - 1 && !InUse.empty() ? InUse[size_t(s.SlotLen)].data() : nullptr;
}

void TFillThreadData::GatherHeld(const TWordSlot& s)
{
    // The words in use of the slot's list are those that filled slots hold.
    // A word counts once, for the first slot that holds it (a slot being
    // filled still names the word it held last, which may be in use
    // elsewhere by now).
    const int last = s.SlotLen - 1;
    const uint8_t* col = s.Finder->Letters[size_t(last)].data();
    const uint8_t* used = InUseAt(s, last);
    std::vector<std::pair<uint32_t, uint32_t>>& held = BlameHeld;
    held.clear();
    for (const int i : m_slotsOfLen[size_t(s.SlotLen)]) {
        const TWordSlot& h = Slots[size_t(i)];
        const int32_t r = h.WordP;
        if (h.Filled && r >= 0 && (col[r] == 0 || (used && used[r])) && HasBit(s.Alive, uint32_t(r)))
            held.push_back({uint32_t(r), uint32_t(i)});
    }
    std::sort(held.begin(), held.end());
    held.erase(std::unique(held.begin(), held.end(),
                           [](const std::pair<uint32_t, uint32_t>& a, const std::pair<uint32_t, uint32_t>& b) {
                               return a.first == b.first;
                           }),
               held.end());
}

void TFillThreadData::BlameHeldGone(TWordSlot& s)
{
    for (const auto& [r, i] : BlameHeld) {
        if (!HasBit(s.Alive, r))
            s.Expl.Add(int(i));
    }
}

bool TFillThreadData::Narrow(int slot, const TColumn* cols, int mc, uint64_t& blamed)
{
    TWordSlot& s = Slots[size_t(slot)];
    TWordArray& w = s.Words;
    const TAutoWordList& list = *s.Finder;
    const int last = s.SlotLen - 1;
    const int nOld = w.NumFound;
    uint64_t* al = s.Alive.data();
    uint64_t* mask = m_mask.data();
    const int lo = s.Lo, hi = s.Hi;
    s.Stale = true;
    // A word placed elsewhere reads 0 at its last position, so a narrowing
    // there takes it away too: the depth holding it is to blame as well,
    // or a back-jump over that depth could pass over fills that use the
    // word here.
    bool lastPos = false;
    for (int k = 0; k < mc; ++k)
        lastPos = lastPos || cols[k].Pos == last;
    if (lastPos)
        GatherHeld(s);
    // Column after column: a candidate is taken away by the first column
    // that refuses it, as narrowing by one crossing after the other would.
    const bool sparse = nOld < kSparsePerWord * (hi - lo);
    int n = 0;
    if (sparse) {
        // Few candidates: listed once, narrowed column by column over the
        // list, reading the list's letters (where a word in use holds 0 at
        // the last position), then their bits cleared.
        m_list.resize(size_t(2 * nOld));
        uint32_t* ws = m_list.data();
        uint32_t* gone = ws + nOld;
        ForEachRecord(al, lo, hi, [&](int r) { ws[n++] = uint32_t(r); });
        int m = 0;
        for (int k = 0; k < mc && n > 0; ++k) {
            const std::array<uint8_t, 128> ok = AllowedCodes(cols[k].Allowed);
            const int kept = KeepColumn(list.Letters[size_t(cols[k].Pos)].data(), InUseAt(s, cols[k].Pos), ok.data(),
                                        ws, n, gone, m);
            if (kept < n)
                blamed |= uint64_t(1) << k;
            n = kept;
        }
        for (int i = 0; i < m; ++i)
            al[gone[i] >> 6] &= ~(uint64_t(1) << (gone[i] & 63));
    }
    for (int k = 0; k < mc && !sparse; ++k) {
        const TColumn& c = cols[k];
        uint64_t gone = 0;
        if (c.Pos == last) {
            // The last position reads the list itself, where a word in use
            // holds 0. A record reads the code its bits give it, but for the
            // few whose last code changed since the bits were made (the
            // list's Moved, this data's marks): the bits take away the others
            // (with those that read 0 then), and those few go by what they
            // read now.
            const std::array<uint8_t, 128> ok = AllowedCodes(c.Allowed);
            const uint8_t* col = list.Letters[size_t(c.Pos)].data();
            const uint8_t* used = InUseAt(s, c.Pos);
            const TLetterSet had = w.LetPattern[size_t(c.Pos)];
            TLetterSet leave{had.Lo & ~c.Allowed.Lo, had.Hi & ~c.Allowed.Hi};
            leave.Add(0);
            std::fill(mask + lo, mask + hi, 0);
            OrCodeBits(list, c.Pos, leave, mask, lo, hi);
            const auto readNow = [&](const std::vector<uint32_t>& recs) {
                for (const uint32_t r : recs) {
                    const int wi = int(r >> 6);
                    if (wi < lo || wi >= hi)
                        continue;
                    const uint8_t code = used && used[r] ? 0 : col[r] & 127u;
                    const uint64_t bit = uint64_t(1) << (r & 63);
                    mask[wi] = ok[code] ? mask[wi] & ~bit : mask[wi] | bit;
                }
            };
            readNow(list.Moved);
            if (used)
                readNow(InUseRecs[size_t(s.SlotLen)]);
            for (int wi = lo; wi < hi; ++wi) {
                gone |= al[wi] & mask[wi];
                al[wi] &= ~mask[wi];
            }
        } else {
            const TLetterSet had = w.LetPattern[size_t(c.Pos)];
            const TLetterSet stay = had & c.Allowed;
            const TLetterSet leave{had.Lo & ~c.Allowed.Lo, had.Hi & ~c.Allowed.Hi};
            if (leave.Empty())
                continue;
            const bool byLeave = leave.Count() <= stay.Count();
            std::fill(mask + lo, mask + hi, 0);
            OrCodeBits(list, c.Pos, byLeave ? leave : stay, mask, lo, hi);
            if (!byLeave) {
                for (int wi = lo; wi < hi; ++wi)
                    mask[wi] = ~mask[wi];
            }
            for (int wi = lo; wi < hi; ++wi) {
                gone |= al[wi] & mask[wi];
                al[wi] &= ~mask[wi];
            }
        }
        if (gone)
            blamed |= uint64_t(1) << k;
    }
    if (!sparse)
        n = CountBits(al, lo, hi);
    int nlo = lo, nhi = hi;
    while (nlo < nhi && al[nlo] == 0)
        ++nlo;
    while (nhi > nlo && al[nhi - 1] == 0)
        --nhi;
    s.Lo = nlo;
    s.Hi = nhi;
    w.NumFound = n;
    if (lastPos && !BlameHeld.empty())
        BlameHeldGone(s);
    if (n >= nOld)
        return false;
    // A narrowed position keeps only the codes its columns allow: those sets
    // are cut here, so that the look for the codes still held does not go
    // through every candidate in vain for each code just taken away.
    bool cut = false;
    for (int k = 0; k < mc && n > 0; ++k) {
        TLetterSet& set = w.LetPattern[size_t(cols[k].Pos)];
        const TLetterSet now = set & cols[k].Allowed;
        cut = cut || !(now == set);
        set = now;
    }
    const bool changed = UpdateLetters(s, sparse ? m_list.data() : nullptr);
    return changed || cut;
}

bool TFillThreadData::UpdateLetters(TWordSlot& s, const uint32_t* kept)
{
    TWordArray& w = s.Words;
    const int len = s.SlotLen;
    if (w.NumFound == 0) {
        // The step fails and is undone at once.
        for (int p = 0; p < len; ++p)
            w.LetPattern[size_t(p)].Clear();
        return true;
    }
    const TAutoWordList& list = *s.Finder;
    const uint64_t* al = s.Alive.data();
    const int lo = s.Lo, hi = s.Hi;
    const int last = len - 1;
    const uint8_t* used = InUseAt(s, last);
    if (kept) {
        // Few candidates, listed: their letters read from the list, until
        // every code of the old set has turned up again (the sets only
        // shrink).
        const int n = w.NumFound;
        bool changed = false;
        for (int p = 0; p < len; ++p) {
            TLetterSet& set = w.LetPattern[size_t(p)];
            if (p < last && !Several(set))
                continue;
            const uint8_t* col = list.Letters[size_t(p)].data();
            TLetterSet now
                = p == last && used ? GatherLastCodes(col, used, kept, n, set) : GatherCodes(col, kept, n, set);
            now.Remove(0);
            changed = changed || !(now == set);
            set = now;
        }
        return changed;
    }
    bool changed = false;
    // A code stays at a position while some candidate holds it there (a
    // position with one code keeps it: every candidate holds it).
    for (int p = 0; p < last; ++p) {
        TLetterSet& set = w.LetPattern[size_t(p)];
        if (!Several(set))
            continue;
        TLetterSet now;
        ForEachCode(
            set, [&](int x) __attribute__((always_inline)) {
                const TAutoWordList::TCodeBits c = list.CodeBits(p, x, lo, hi);
                if (AnyCommon(al, c.Bits, c.From, c.To))
                    now.Add(x);
            });
        changed = changed || !(now == set);
        set = now;
    }
    // The last position reads the list itself, where a word placed
    // meanwhile holds 0: a code stays while a candidate that the bits give
    // it still reads it there. A record reads either the code it had when
    // the bits were made or 0, and one that read 0 then (its bit with code
    // 0) may read any code now.
    TLetterSet& lastSet = w.LetPattern[size_t(last)];
    const uint8_t* col = list.Letters[size_t(last)].data();
    const auto reads = [&](int bitsOf, int x) {
        const TAutoWordList::TCodeBits c = list.CodeBits(last, bitsOf, lo, hi);
        for (int wi = c.From; wi < c.To; ++wi) {
            for (uint64_t h = al[wi] & c.Bits[wi]; h; h &= h - 1) {
                const int r = wi * 64 + std::countr_zero(h);
                if (col[r] == x && !(used && used[r]))
                    return true;
            }
        }
        return false;
    };
    TLetterSet now;
    ForEachCode(lastSet, [&](int x) {
        if (x != 0 && (reads(x, x) || reads(0, x)))
            now.Add(x);
    });
    changed = changed || !(now == lastSet);
    lastSet = now;
    return changed;
}

void TFillThreadData::NarrowToLetter(int slot, int pos, uint8_t code)
{
    // The code is a placed word's letter, never 0: a word in use reads 0
    // and goes.
    const TColumn c{pos, TLetterSet::Single(code & 127u)};
    uint64_t blamed = 0;
    Narrow(slot, &c, 1, blamed);
}

void TFillThreadData::BeginFill(int slot, int depth)
{
    TWordSlot& s = Slots[size_t(slot)];
    s.InterSct.clear();
    for (int i = 0; i < s.SlotLen; ++i) {
        const TSlotCross& c = s.OrigIntersects[size_t(i)];
        if (c.Slot < 0 || Slots[size_t(c.Slot)].Filled)
            continue;
        s.InterSct.push_back(i);
        ++Slots[size_t(c.Slot)].LinkedCount;
        s.FailedLets[size_t(i)].fill(0);
    }
    s.Filled = true;
    s.FillNum = depth;
    if (size_t(depth) < Own.size()) {
        TItemSet& own = Own[size_t(depth)];
        own.Clear();
        own.Add(slot);
        for (const int i : s.InterSct)
            own.Add(CellItem[size_t(s.Cells[size_t(i)])]);
    }
    // The crossings' narrowings of the last candidates tried at this depth
    // no longer hold.
    if (size_t(depth) >= m_letterMemo.size())
        m_letterMemo.resize(size_t(depth) + 1);
    TLetterMemo& memo = m_letterMemo[size_t(depth)];
    memo.Stamp = ++m_memoStamp;
    memo.Entries.clear();
    memo.Bits.clear();
    memo.Sets.clear();
    memo.Expl.clear();
    if (memo.KeyStamp.size() < s.InterSct.size() * 128u) {
        memo.KeyStamp.resize(s.InterSct.size() * 128u, 0);
        memo.KeyEntry.resize(s.InterSct.size() * 128u, 0);
    }
}

void TFillThreadData::NarrowCrossing(int depth, int k, int cross, int pos, uint8_t code)
{
    TWordSlot& c = Slots[size_t(cross)];
    TWordArray& w = c.Words;
    TLetterMemo* memo = depth >= 0 && size_t(depth) < m_letterMemo.size() ? &m_letterMemo[size_t(depth)] : nullptr;
    const size_t key = size_t(k) * 128u + (code & 127u);
    if (memo && key < memo->KeyStamp.size() && memo->KeyStamp[key] == memo->Stamp) {
        const TLetterMemo::TEntry& e = memo->Entries[memo->KeyEntry[key]];
        std::copy_n(memo->Bits.begin() + e.BitsAt, e.OldHi - e.OldLo, c.Alive.begin() + e.OldLo);
        c.Lo = e.Lo;
        c.Hi = e.Hi;
        c.Stale = true;
        w.NumFound = int(e.N);
        std::copy_n(memo->Sets.begin() + e.SetsAt, c.SlotLen, w.LetPattern.begin());
        c.Expl.Assign(memo->Expl.data() + e.ExplAt);
        return;
    }
    const int oldLo = c.Lo, oldHi = c.Hi;
    NarrowToLetter(cross, pos, code);
    if (!memo || key >= memo->KeyStamp.size())
        return;
    memo->KeyStamp[key] = memo->Stamp;
    memo->KeyEntry[key] = uint32_t(memo->Entries.size());
    memo->Entries.push_back({uint32_t(memo->Bits.size()), uint32_t(w.NumFound), uint32_t(memo->Sets.size()),
                             uint32_t(memo->Expl.size()), oldLo, oldHi, c.Lo, c.Hi});
    memo->Bits.insert(memo->Bits.end(), c.Alive.begin() + oldLo, c.Alive.begin() + oldHi);
    memo->Sets.insert(memo->Sets.end(), w.LetPattern.begin(), w.LetPattern.begin() + c.SlotLen);
    memo->Expl.insert(memo->Expl.end(), c.Expl.Data(), c.Expl.Data() + c.Expl.WordCount());
}

bool TFillThreadData::CheckCrossings(int slot, int32_t rec, int depth, TItemSet& conflict)
{
    TWordSlot& s = Slots[size_t(slot)];
    const uint8_t* word = s.Finder->Rec(rec);
    for (size_t k = 0; k < s.InterSct.size(); ++k) {
        const int i = s.InterSct[k];
        const TSlotCross& c = s.OrigIntersects[size_t(i)];
        TWordSlot& cross = Slots[size_t(c.Slot)];
        const uint8_t x = word[i];
        const int square = CellItem[size_t(s.Cells[size_t(i)])];
        if (s.FailedLets[size_t(i)][x & 127] == 255 || !cross.Words.LetPattern[size_t(c.Pos)].Has(x)) {
            s.FailedLets[size_t(i)][x & 127] = 255;
            // The crossing has no word with this letter here.
            conflict |= cross.Expl;
            conflict.Add(square);
            ++s.Fails;
            ++cross.Fails;
            FailCounted = {slot, c.Slot};
            return false;
        }
        if (!(cross.Words.LetPattern[size_t(c.Pos)] == TLetterSet::Single(x))) {
            Save(c.Slot);
            NarrowCrossing(depth, int(k), c.Slot, c.Pos, x);
            cross.Expl.Add(square);
        }
        // A crossing left with this very word could only repeat it: the
        // word itself is to blame, not only its letters.
        if (cross.Finder == s.Finder && cross.Words.NumFound == 1
            && ((cross.Alive[size_t(rec >> 6)] >> (rec & 63)) & 1u) != 0) {
            conflict |= cross.Expl;
            conflict.Add(slot);
            return false;
        }
    }
    return true;
}

bool TFillThreadData::Propagate(int slot, int depth, TItemSet& conflict)
{
    (void)depth;
    // Each slot parallel to the placed word is narrowed by the letter sets
    // of every crossing it shares with the word's crossings. A slot met
    // through several crossings (a stack of long words) is narrowed in one
    // pass over its candidates by all of them, and saved once, rather than
    // once per crossing. The slots whose letter sets this changed narrow
    // their own crossings in turn (those with few candidates left) while
    // FullPropagation holds.
    std::vector<TNarrowing>& found = m_narrowings;
    std::vector<int>& sources = m_sources;
    std::vector<int>& next = m_nextSources;
    sources.clear();
    {
        const TWordSlot& s = Slots[size_t(slot)];
        for (int i : s.InterSct)
            sources.push_back(s.OrigIntersects[size_t(i)].Slot);
    }
    for (int round = 0; !sources.empty() && (FullPropagation || round == 0); ++round) {
        found.clear();
        next.clear();
        for (int ci : sources) {
            TWordSlot& cross = Slots[size_t(ci)];
            for (int j = 0; j < cross.SlotLen; ++j) {
                const TSlotCross& d = cross.OrigIntersects[size_t(j)];
                if (d.Slot < 0 || d.Slot == slot || Slots[size_t(d.Slot)].Filled)
                    continue;
                const TLetterSet allowed = cross.Words.LetPattern[size_t(j)];
                if (Slots[size_t(d.Slot)].Words.LetPattern[size_t(d.Pos)].SubsetOf(allowed))
                    continue;
                found.push_back({d.Slot, d.Pos, ci, allowed});
            }
        }
        const int n = int(found.size());
        for (int a = 0; a < n; ++a) {
            const int target = found[size_t(a)].Slot;
            if (target < 0)
                continue; // narrowed with an earlier one
            TWordSlot& second = Slots[size_t(target)];
            if (round > 0 && second.Words.NumFound > kDeepNarrowMax)
                continue;
            // This slot's narrowings: the columns and sets its candidates must
            // match, the crossings to blame.
            TColumn cols[kMaxFillWordLen];
            int crosses[kMaxFillWordLen];
            int m = 0;
            for (int b = a; b < n; ++b) {
                TNarrowing& e = found[size_t(b)];
                if (e.Slot != target)
                    continue;
                cols[m] = {e.Pos, e.Allowed};
                crosses[m++] = e.Cross;
                if (b > a)
                    e.Slot = -1;
            }
            Save(target);
            // A crossing is to blame when it takes away a candidate that the
            // crossings before it let through, as narrowing by one after the
            // other would.
            uint64_t blamed = 0;
            const bool changed = Narrow(target, cols, m, blamed);
            for (int k = 0; k < m; ++k) {
                if ((blamed >> k) & 1u)
                    second.Expl |= Slots[size_t(crosses[k])].Expl;
            }
            if (second.Words.NumFound == 0) {
                conflict |= second.Expl;
                // The crossing whose narrowing took the last candidates away.
                const int by = crosses[63 - std::countl_zero(blamed)];
                ++Slots[size_t(by)].Fails;
                ++second.Fails;
                FailCounted = {by, target};
                return false;
            }
            if (changed)
                next.push_back(target);
        }
        sources.swap(next);
    }
    return true;
}

void TFillThreadData::RestoreCrossings(size_t mark)
{
    while (Trail.size() > mark) {
        const TTrailItem& t = Trail.back();
        TWordSlot& s = Slots[size_t(t.Slot)];
        TWordArray& w = s.Words;
        std::copy(TrailBits.begin() + ptrdiff_t(t.BitsAt), TrailBits.end(), s.Alive.begin() + t.Lo);
        s.Lo = t.Lo;
        s.Hi = t.Hi;
        s.Stale = true;
        w.NumFound = t.NumFound;
        std::copy(TrailSets.begin() + ptrdiff_t(t.SetsAt), TrailSets.end(), w.LetPattern.begin());
        s.Expl.Assign(TrailExpl.data() + t.ExplAt);
        TrailBits.resize(t.BitsAt);
        TrailSets.resize(t.SetsAt);
        TrailExpl.resize(t.ExplAt);
        Trail.pop_back();
    }
}

void TFillThreadData::EndFill(int slot)
{
    TWordSlot& s = Slots[size_t(slot)];
    for (int i : s.InterSct)
        --Slots[size_t(s.OrigIntersects[size_t(i)].Slot)].LinkedCount;
    s.InterSct.clear();
    s.Filled = false;
}

void TFillThreadData::WriteWord(int slot, const uint8_t* codes)
{
    const TWordSlot& s = Slots[size_t(slot)];
    for (int p = 0; p < s.SlotLen; ++p)
        CurrentGrid[size_t(s.Cells[size_t(p)])] = codes[p];
}

void TFillThreadData::WriteOpen(int slot, const std::vector<uint8_t>& saved)
{
    const TWordSlot& s = Slots[size_t(slot)];
    for (int p = 0; p < s.SlotLen; ++p)
        CurrentGrid[size_t(s.Cells[size_t(p)])] = saved[size_t(p)];
}

bool TFillThreadData::CrossedPattern(int slot, TLetPattern& pat) const
{
    const TWordSlot& s = Slots[size_t(slot)];
    pat = s.Words.LetPattern;
    bool narrowed = false;
    for (int p = 0; p < s.SlotLen; ++p) {
        const TSlotCross& c = s.OrigIntersects[size_t(p)];
        if (c.Slot < 0)
            continue;
        const TLetterSet a = pat[size_t(p)] & Slots[size_t(c.Slot)].Words.LetPattern[size_t(c.Pos)];
        if (!(a == pat[size_t(p)])) {
            pat[size_t(p)] = a;
            narrowed = true;
        }
    }
    return narrowed;
}

int TFillThreadData::NarrowByCrossings(int slot)
{
    TWordSlot& s = Slots[size_t(slot)];
    TLetPattern pat;
    if (!CrossedPattern(slot, pat))
        return 0;
    return FilterWordArray(*s.Finder, pat, s.Words, s.Words, TInUse::Drop) == 0 ? -1 : 1;
}

} // namespace qlx
