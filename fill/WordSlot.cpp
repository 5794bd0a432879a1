#include "fill/WordSlot.h"

#include "fill/FillTasks.h"

#include <algorithm>
#include <bit>

namespace qlx {

int TDepthSet::Max() const
{
    for (size_t i = m_words.size(); i-- > 0;) {
        if (m_words[i])
            return int(i * 64) + 63 - std::countl_zero(m_words[i]);
    }
    return -1;
}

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

bool TFillThreadData::CompletesDeadEnd(int slot, int32_t rec, TDepthSet& conflict) const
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
                conflict.Add(Slots[size_t(TDeadEnds::SlotOf(m[i]))].FillNum);
        }
        return true;
    });
}

void TFillThreadData::RecordDeadEnd(const TDepthSet& conflict, int below)
{
    uint64_t keys[TDeadEnds::kMaxWords];
    int n = 0;
    for (int k = 0; k < below; ++k) {
        if (!conflict.Has(k))
            continue;
        if (n == TDeadEnds::kMaxWords)
            return;
        const int si = FindOrder[size_t(k)];
        const TWordSlot& s = Slots[size_t(si)];
        if (s.WordP < 0)
            return;
        keys[n++] = TDeadEnds::Key(si, s.WordP);
    }
    if (DeadEnds.Add(keys, n) && PassDeadEnds) {
        NewDeadEndStarts.push_back(uint32_t(NewDeadEnds.size()));
        NewDeadEnds.insert(NewDeadEnds.end(), keys, keys + n);
    }
}

void TFillThreadData::Save(int slot)
{
    const TWordSlot& s = Slots[size_t(slot)];
    const TWordArray& w = s.Words;
    Trail.push_back({slot, w.NumFound, TrailWords.size(), TrailSets.size(), TrailExpl.size()});
    TrailWords.insert(TrailWords.end(), w.WordPs.begin(), w.WordPs.begin() + w.NumFound);
    TrailSets.insert(TrailSets.end(), w.LetPattern.begin(), w.LetPattern.begin() + s.SlotLen);
    TrailExpl.insert(TrailExpl.end(), s.Expl.Data(), s.Expl.Data() + s.Expl.WordCount());
}

namespace {

// Whether the set holds two or more codes.
inline bool Several(const TLetterSet& s)
{
    return ((s.Lo & (s.Lo - 1)) | (s.Hi & (s.Hi - 1))) != 0 || (s.Lo != 0 && s.Hi != 0);
}

// The positions but the last whose letter set holds two or more codes.
int MultiPositions(const TLetPattern& sets, int len, int* out)
{
    int m = 0;
    for (int p = 0; p + 1 < len; ++p) {
        out[m] = p;
        m += Several(sets[size_t(p)]);
    }
    return m;
}

// Calls f(code) for every member of the set, in ascending order.
template <class F> inline void ForEachCode(const TLetterSet& s, F&& f)
{
    for (uint64_t b = s.Lo; b; b &= b - 1)
        f(std::countr_zero(b));
    for (uint64_t b = s.Hi; b; b &= b - 1)
        f(64 + std::countr_zero(b));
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

// Past the crossings of a placed word's crossings, a slot is narrowed only
// while it has at most this many candidates: a long candidate list costs a
// full scan and is seldom emptied, while short ones are where a dead end
// shows early (measured on dense grids and on 50 × 50 with 500,000 words).
constexpr int kDeepNarrowMax = 3000;

// A narrowing updates the counts from the candidates it took away when it
// kept at least this many times as many.
constexpr int kCountsRatio = 3;

} // namespace

void TFillThreadData::InitCounts(const std::vector<int>* sameAs, const TStartThreads& threads)
{
    const auto holdsOwn = [&](size_t i) {
        return !sameAs || (*sameAs)[i] < 0;
    };
    // The slots with candidates of their own are counted first, spread over
    // the threads; each slot's counts are its own whichever thread counts.
    size_t letters = 0;
    for (size_t i = 0; i < Slots.size(); ++i) {
        if (holdsOwn(i))
            letters += size_t(Slots[i].Words.NumFound) * size_t(std::max(0, Slots[i].SlotLen - 1));
    }
    RunTasks(Slots.size(), threads.For(double(letters) * TStartCost::CountLetter), [&](size_t i) {
        TWordSlot& s = Slots[i];
        s.CountsOk = true;
        if (!holdsOwn(i))
            return;
        s.Counts.assign(size_t(std::max(0, s.SlotLen - 1)) * 128u, 0);
        const TAutoWordList& list = *s.Finder;
        for (int k = 0; k < s.Words.NumFound; ++k) {
            const uint8_t* r = list.Rec(int(s.Words.WordPs[size_t(k)]));
            for (int p = 0; p + 1 < s.SlotLen; ++p)
                ++s.CountsAt(p)[r[p] & 127];
        }
    });
    for (size_t i = 0; i < Slots.size(); ++i) {
        if (!holdsOwn(i))
            Slots[i].Counts = Slots[size_t((*sameAs)[i])].Counts;
    }
}

// Narrowing keeps the candidates in their order at the front of the buffer
// and leaves the buffer's size alone: the trail puts back the front part,
// so a restored slot is the same bit for bit.
void TFillThreadData::BlameHolders(TWordSlot& s, const uint32_t* gone, int m)
{
    // The words in use of the slot's list are those that filled slots hold:
    // they are gathered first, and each candidate gone is looked up among
    // them, rather than among every slot. A word counts once, for the first
    // slot that holds it (a slot being filled still names the word it held
    // last, which may be in use elsewhere by now).
    const int last = s.SlotLen - 1;
    const uint8_t* col = s.Finder->Letters[size_t(last)].data();
    const uint8_t* used = InUseAt(s, last);
    std::vector<std::pair<uint32_t, uint32_t>>& held = BlameHeld;
    held.clear();
    for (size_t i = 0; i < Slots.size(); ++i) {
        const TWordSlot& h = Slots[i];
        const int32_t r = h.WordP;
        if (h.Filled && h.Finder == s.Finder && r >= 0 && (col[r] == 0 || (used && used[r])))
            held.push_back({uint32_t(r), uint32_t(i)});
    }
    if (held.empty())
        return;
    // The first holder of each word, in order of the words: a large grid
    // holds hundreds.
    std::sort(held.begin(), held.end());
    held.erase(std::unique(held.begin(), held.end(),
                           [](const std::pair<uint32_t, uint32_t>& a, const std::pair<uint32_t, uint32_t>& b) {
                               return a.first == b.first;
                           }),
               held.end());
    for (int i = 0; i < m; ++i) {
        const auto it
            = std::lower_bound(held.begin(), held.end(), gone[i],
                               [](const std::pair<uint32_t, uint32_t>& e, uint32_t r) { return e.first < r; });
        if (it != held.end() && it->first == gone[i])
            s.Expl.Add(Slots[it->second].FillNum);
    }
}

void TFillThreadData::TColumn::Allow(const TLetterSet& set)
{
    Allowed.fill(0);
    ForEachCode(set, [this](int c) { Allowed[size_t(c)] = 1; });
}

namespace {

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

} // namespace

bool TFillThreadData::Narrow(int slot, bool lastPos, const TColumn* cols, int mc, uint64_t& blamed)
{
    TWordSlot& s = Slots[size_t(slot)];
    TWordArray& w = s.Words;
    const int nOld = w.NumFound;
    const size_t removedAt = TrailRemoved.size();
    TrailRemoved.resize(removedAt + size_t(nOld));
    uint32_t* ws = w.WordPs.data();
    uint32_t* gone = TrailRemoved.data() + removedAt;
    // Column after column over the candidates still kept: a candidate is
    // taken away by the first column that refuses it, as narrowing by one
    // crossing after the other would.
    int n = nOld, m = 0;
    for (int k = 0; k < mc && n > 0; ++k) {
        const TColumn& c = cols[k];
        const int kept = KeepColumn(c.Col, c.Used, c.Allowed.data(), ws, n, gone, m);
        if (kept < n)
            blamed |= uint64_t(1) << k;
        n = kept;
    }
    w.NumFound = n;
    // A word placed elsewhere reads 0 at its last position, so a narrowing
    // there takes it away too: the depth holding it is to blame as well,
    // or a back-jump over that depth could pass over fills that use the
    // word here.
    if (lastPos && m > 0)
        BlameHolders(s, gone, m);
    return UpdateLetters(s, nOld, removedAt);
}

const uint8_t* TFillThreadData::InUseAt(const TWordSlot& s, int pos) const
{
    return pos == s.SlotLen - 1 && !InUse.empty() ? InUse[size_t(s.SlotLen)].data() : nullptr;
}

void TFillThreadData::NarrowToLetter(int slot, int pos, uint8_t code)
{
    // The code is a placed word's letter, never 0: a word in use reads 0
    // and goes.
    const TWordSlot& s = Slots[size_t(slot)];
    TColumn c{s.Finder->Letters[size_t(pos)].data(), InUseAt(s, pos), {}};
    c.Allowed.fill(0);
    c.Allowed[code & 127u] = 1;
    uint64_t blamed = 0;
    Narrow(slot, pos == s.SlotLen - 1, &c, 1, blamed);
}

bool TFillThreadData::UpdateLetters(TWordSlot& s, int nOld, size_t removedAt)
{
    TWordArray& w = s.Words;
    TTrailItem& t = Trail.back();
    const TAutoWordList& list = *s.Finder;
    const int len = s.SlotLen;
    const int kept = w.NumFound;
    const int removed = nOld - kept;
    t.RemovedAt = removedAt;
    t.RemovedN = 0;
    t.CountsOk = s.CountsOk;
    if (removed == 0) {
        TrailRemoved.resize(removedAt);
        return false;
    }
    if (kept == 0) {
        // The step fails and is undone at once.
        TrailRemoved.resize(removedAt);
        for (int p = 0; p < len; ++p)
            w.LetPattern[size_t(p)].Clear();
        return true;
    }
    bool changed = false;
    int multi[kMaxFillWordLen];
    int m = MultiPositions(w.LetPattern, len, multi);
    if (s.CountsOk && removed * kCountsRatio <= kept) {
        // Few taken away: their letters come off the counts, and a code
        // whose count reaches 0 leaves its set. Undoing adds them back.
        t.RemovedN = removed;
        TrailRemoved.resize(removedAt + size_t(removed));
        for (int i = 0; i < removed; ++i) {
            const uint8_t* r = list.Rec(int(TrailRemoved[removedAt + size_t(i)]));
            for (int k = 0; k < m; ++k) {
                const int p = multi[k];
                if (--s.CountsAt(p)[r[p]] == 0) {
                    w.LetPattern[size_t(p)].Remove(r[p]);
                    changed = true;
                }
            }
        }
    } else {
        // Many taken away: the sets are gathered again from the candidates
        // kept. The counts stay as they were, right again once this step
        // is undone; until then they are not used.
        TrailRemoved.resize(removedAt);
        s.CountsOk = false;
        for (int k = 0; k < m; ++k) {
            TLetterSet& set = w.LetPattern[size_t(multi[k])];
            const TLetterSet now = GatherCodes(list.Letters[size_t(multi[k])].data(), w.WordPs.data(), kept, set);
            changed = changed || !(now == set);
            set = now;
        }
    }
    // The last position reads the list itself: a word placed meanwhile
    // holds 0 there. Its set can only shrink, so the scan ends as soon as
    // it has found the old set again.
    const int last = len - 1;
    TLetterSet& lastSet = w.LetPattern[size_t(last)];
    TLetterSet now;
    if (const uint8_t* used = InUseAt(s, last))
        now = GatherLastCodes(list.Letters[size_t(last)].data(), used, w.WordPs.data(), kept, lastSet);
    else
        now = GatherCodes(list.Letters[size_t(last)].data(), w.WordPs.data(), kept, lastSet);
    now.Remove(0);
    changed = changed || !(now == lastSet);
    lastSet = now;
    return changed;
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
    // The crossings' narrowings of the last candidates tried at this depth
    // no longer hold.
    if (size_t(depth) >= m_letterMemo.size())
        m_letterMemo.resize(size_t(depth) + 1);
    TLetterMemo& memo = m_letterMemo[size_t(depth)];
    memo.Stamp = ++m_memoStamp;
    memo.Entries.clear();
    memo.Words.clear();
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
        std::copy_n(memo->Words.begin() + e.WordsAt, e.N, w.WordPs.begin());
        w.NumFound = int(e.N);
        std::copy_n(memo->Sets.begin() + e.SetsAt, c.SlotLen, w.LetPattern.begin());
        c.Expl.Assign(memo->Expl.data() + e.ExplAt);
        // As a narrowing that gathers its sets: the counts stay as they
        // were, right again once it is undone.
        TTrailItem& t = Trail.back();
        t.RemovedAt = TrailRemoved.size();
        t.RemovedN = 0;
        t.CountsOk = c.CountsOk;
        c.CountsOk = false;
        return;
    }
    NarrowToLetter(cross, pos, code);
    if (!memo || key >= memo->KeyStamp.size() || c.CountsOk)
        return;
    memo->KeyStamp[key] = memo->Stamp;
    memo->KeyEntry[key] = uint32_t(memo->Entries.size());
    memo->Entries.push_back(
        {uint32_t(memo->Words.size()), uint32_t(w.NumFound), uint32_t(memo->Sets.size()), uint32_t(memo->Expl.size())});
    memo->Words.insert(memo->Words.end(), w.WordPs.begin(), w.WordPs.begin() + w.NumFound);
    memo->Sets.insert(memo->Sets.end(), w.LetPattern.begin(), w.LetPattern.begin() + c.SlotLen);
    memo->Expl.insert(memo->Expl.end(), c.Expl.Data(), c.Expl.Data() + c.Expl.WordCount());
}

bool TFillThreadData::CheckCrossings(int slot, int32_t rec, int depth, TDepthSet& conflict)
{
    TWordSlot& s = Slots[size_t(slot)];
    const uint8_t* word = s.Finder->Rec(rec);
    for (size_t k = 0; k < s.InterSct.size(); ++k) {
        const int i = s.InterSct[k];
        const TSlotCross& c = s.OrigIntersects[size_t(i)];
        TWordSlot& cross = Slots[size_t(c.Slot)];
        const uint8_t x = word[i];
        if (s.FailedLets[size_t(i)][x & 127] == 255 || !cross.Words.LetPattern[size_t(c.Pos)].Has(x)) {
            s.FailedLets[size_t(i)][x & 127] = 255;
            conflict |= cross.Expl;
            ++s.Fails;
            ++cross.Fails;
            return false;
        }
        if (!(cross.Words.LetPattern[size_t(c.Pos)] == TLetterSet::Single(x))) {
            Save(c.Slot);
            NarrowCrossing(depth, int(k), c.Slot, c.Pos, x);
            cross.Expl.Add(depth);
        }
        // A crossing left with this very word could only repeat it.
        if (cross.Finder == s.Finder && cross.Words.NumFound == 1 && int32_t(cross.Words.WordPs[0]) == rec) {
            conflict |= cross.Expl;
            return false;
        }
    }
    return true;
}

bool TFillThreadData::Propagate(int slot, int depth, TDepthSet& conflict)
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
            bool lastPos = false;
            for (int b = a; b < n; ++b) {
                TNarrowing& e = found[size_t(b)];
                if (e.Slot != target)
                    continue;
                lastPos = lastPos || e.Pos == second.SlotLen - 1;
                TColumn& c = cols[m];
                c.Col = second.Finder->Letters[size_t(e.Pos)].data();
                c.Used = InUseAt(second, e.Pos);
                c.Allow(e.Allowed);
                crosses[m++] = e.Cross;
                if (b > a)
                    e.Slot = -1;
            }
            Save(target);
            // A crossing is to blame when it takes away a candidate that the
            // crossings before it let through, as narrowing by one after the
            // other would.
            uint64_t blamed = 0;
            const bool changed = Narrow(target, lastPos, cols, m, blamed);
            for (int k = 0; k < m; ++k) {
                if ((blamed >> k) & 1u)
                    second.Expl |= Slots[size_t(crosses[k])].Expl;
            }
            if (second.Words.NumFound == 0) {
                conflict |= second.Expl;
                // The crossing whose narrowing took the last candidates away.
                ++Slots[size_t(crosses[63 - std::countl_zero(blamed)])].Fails;
                ++second.Fails;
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
        std::copy(TrailWords.begin() + ptrdiff_t(t.WordsAt), TrailWords.end(), w.WordPs.begin());
        w.NumFound = t.NumFound;
        std::copy(TrailSets.begin() + ptrdiff_t(t.SetsAt), TrailSets.end(), w.LetPattern.begin());
        s.Expl.Assign(TrailExpl.data() + t.ExplAt);
        // The counts of the positions the narrowing counted at: those with
        // two or more codes in the letter sets just put back.
        int multi[kMaxFillWordLen];
        const int m = MultiPositions(w.LetPattern, s.SlotLen, multi);
        s.CountsOk = t.CountsOk;
        if (t.RemovedN > 0) {
            const TAutoWordList& list = *s.Finder;
            for (int i = 0; i < t.RemovedN; ++i) {
                const uint8_t* r = list.Rec(int(TrailRemoved[t.RemovedAt + size_t(i)]));
                for (int k = 0; k < m; ++k)
                    ++s.CountsAt(multi[k])[r[multi[k]]];
            }
        }
        TrailRemoved.resize(t.RemovedAt);
        TrailWords.resize(t.WordsAt);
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
