#pragma once
// Word slots of a fill and the search data of one thread. A slot keeps its
// squares, its crossings, its current candidates (narrowed as crossing words
// are placed) and the search depths that narrowed them. During the search a
// slot's candidates are a bit per record of its list: narrowing by a letter
// set works on 64 records at a time, from the list's bits of the records
// holding each letter, so its cost follows the span of the candidates, not
// their number times the crossings. Every narrowing first saves the old bits
// on the thread's trail, so going back to a trail mark restores every slot
// bit for bit.

#include "fill/AutoWordList.h"
#include "fill/FillMemory.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <unordered_map>
#include <vector>

namespace qlx {

// A set of the items a failure of the search depends on: a checked square
// (a square two open slots share, by the letter in it) or a slot's word
// (by the word it holds). A placed word narrows a crossing slot only
// through the letter it writes into the square they share, so a failure
// explained by squares holds for every word with the same letters there.
// Items are numbered per fill: the slots first (slot index), then the
// checked squares (see TFillThreadData::CellItem).
class TItemSet {
public:
    void Resize(int n) { m_words.assign(size_t((n + 63) / 64), 0); }
    void Add(int d) { m_words[size_t(d >> 6)] |= uint64_t(1) << (d & 63); }
    void Remove(int d) { m_words[size_t(d >> 6)] &= ~(uint64_t(1) << (d & 63)); }
    bool Has(int d) const { return (m_words[size_t(d >> 6)] >> (d & 63)) & 1u; }
    void Clear() { std::fill(m_words.begin(), m_words.end(), 0); }
    TItemSet& operator|=(const TItemSet& o)
    {
        for (size_t i = 0; i < m_words.size(); ++i)
            m_words[i] |= o.m_words[i];
        return *this;
    }
    // Whether the sets share a member.
    bool Intersects(const TItemSet& o) const
    {
        for (size_t i = 0; i < m_words.size(); ++i) {
            if (m_words[i] & o.m_words[i])
                return true;
        }
        return false;
    }
    // Removes the members of o.
    void RemoveAll(const TItemSet& o)
    {
        for (size_t i = 0; i < m_words.size(); ++i)
            m_words[i] &= ~o.m_words[i];
    }
    // Calls f(item) for every member, in ascending order.
    template <class F> void ForEach(F&& f) const
    {
        for (size_t i = 0; i < m_words.size(); ++i) {
            for (uint64_t b = m_words[i]; b; b &= b - 1)
                f(int(i * 64) + std::countr_zero(b));
        }
    }
    // The raw words, for saving and restoring without allocating.
    size_t WordCount() const { return m_words.size(); }
    const uint64_t* Data() const { return m_words.data(); }
    void Assign(const uint64_t* words) { std::copy_n(words, m_words.size(), m_words.begin()); }
    bool operator==(const TItemSet&) const = default;

private:
    std::vector<uint64_t> m_words;
};

struct TSlotCross {
    int Slot = -1; // index of the crossing slot, -1 unchecked square
    int Pos = -1; // 0-based position of the shared square in that slot
};

struct TWordSlot {
    int xx = 0, yy = 0; // 1-based column and row of the first square
    bool Horiz = true;
    int SlotLen = 0;
    std::vector<int> Cells; // grid index per position
    std::vector<TSlotCross> OrigIntersects; // per position
    TAutoWordList* Finder = nullptr;
    int MinWordSlotScore = 0;
    int Section = 0;

    // Search state.
    TWordArray Words;
    TItemSet Expl; // the items whose values narrowed Words
    int LinkedCount = 0;
    bool Filled = false;
    int FillNum = -1;
    int32_t WordP = -1;
    uint8_t LastChar = 0;
    uint8_t CurrentScore = 0;
    std::vector<int> InterSct; // positions with an open crossing while filled
    // How often a fill step failed at this slot or because this slot ran
    // out of candidates, and the count the slot order weighs it by (worked
    // out at each restart of the search; 0 before the first), with the
    // failures counted when it last was.
    uint32_t Fails = 0;
    uint32_t OrderWeight = 0;
    uint32_t FailsWeighed = 0;
    // Per position and letter code: 255 when that letter emptied the
    // crossing during the current fill step.
    std::vector<std::array<uint8_t, 128>> FailedLets;
    // The candidates during the search: a bit per record of the list, set
    // for a candidate; only the words [Lo, Hi) of Alive may be nonzero.
    // Words.NumFound and Words.LetPattern always follow them; Words.WordPs
    // only once EnsureList has listed them (Stale until then).
    std::vector<uint64_t> Alive;
    int Lo = 0, Hi = 0;
    mutable bool Stale = false;
    // Lists the candidates into Words.WordPs in the order of the slot's
    // scan: the records from its origin on, then those before it.
    void EnsureList() const;

    // The bytes the slot holds in its buffers.
    uint64_t MemoryBytes() const;

    // The same search state: the same candidates, letter sets and depths
    // (WordPs aside, which is only a listing of the candidates).
    bool operator==(const TWordSlot& o) const
    {
        return Alive == o.Alive && Lo == o.Lo && Hi == o.Hi && Words.NumFound == o.Words.NumFound
            && Words.LetPattern == o.Words.LetPattern && Words.StartIndex == o.Words.StartIndex && Expl == o.Expl
            && LinkedCount == o.LinkedCount && Filled == o.Filled;
    }
};

// Combinations of placed words that the search found to leave no fill: a
// depth that ran out of candidates blames the depths in its conflict set,
// so the words placed there, together, admit no fill whatever the other
// slots hold. Once recorded, the combination is refused as soon as its last
// word would be placed again, wherever the search meets it; without this
// the search proves the same dead end anew under every change of a slot
// that had no part in it.
class TDeadEnds {
public:
    // A placed word: its slot and its record in the slot's list.
    static uint64_t Key(int slot, int32_t rec) { return (uint64_t(uint32_t(slot)) << 32) | uint32_t(rec); }
    static int SlotOf(uint64_t key) { return int(key >> 32); }
    static int32_t RecOf(uint64_t key) { return int32_t(uint32_t(key)); }

    // Combinations of more words than this are not kept: they rarely recur
    // and cost the most to check.
    static constexpr int kMaxWords = 10;
    // The members kept in all; once reached nothing more is recorded.
    static constexpr size_t kMaxMembers = size_t(1) << 18;

    TDeadEnds() = default;
    ~TDeadEnds() { Clear(); }
    // Each search thread keeps its own: a copy of a thread's data (for a
    // helper) starts with none, rather than paying for the whole store, and
    // counts against the same fill's memory.
    TDeadEnds(const TDeadEnds& o)
        : m_memory(o.m_memory)
    {
    }
    TDeadEnds& operator=(const TDeadEnds& o)
    {
        if (this != &o) {
            Clear();
            m_memory = o.m_memory;
            m_gaveUp = false;
        }
        return *this;
    }
    TDeadEnds(TDeadEnds&& o) noexcept { *this = std::move(o); }
    TDeadEnds& operator=(TDeadEnds&& o) noexcept
    {
        if (this != &o) {
            Clear();
            m_members = std::move(o.m_members);
            m_starts = std::move(o.m_starts);
            m_index = std::move(o.m_index);
            m_memory = o.m_memory;
            m_charged = o.m_charged;
            m_gaveUp = o.m_gaveUp;
            o.m_members.clear();
            o.m_starts.clear();
            o.m_index.clear();
            o.m_charged = 0;
        }
        return *this;
    }

    // The fill's memory the store counts against (null: no cap).
    void SetMemory(TFillMemory* memory)
    {
        Clear();
        m_memory = memory;
        m_gaveUp = false;
    }
    // Drops every combination kept (and the memory they held).
    void Clear()
    {
        m_members = {};
        m_starts = {};
        m_index = {};
        if (m_memory && m_charged)
            m_memory->Give(m_charged);
        m_charged = 0;
    }
    size_t Count() const { return m_starts.size(); }
    // The store found no room in the fill's memory: it dropped what it held
    // and records nothing more.
    bool GaveUp() const { return m_gaveUp; }
    // Keeps the combination (n keys); false when it is too large, the store
    // is full or the fill's memory has no room for it.
    bool Add(const uint64_t* keys, int n);
    // Calls f(members, count) for each combination holding key, until f
    // answers true; answers whether one did.
    template <class F> bool AnyWith(uint64_t key, F f) const
    {
        // Asked for every candidate tried: most fills keep none.
        if (m_index.empty())
            return false;
        const auto it = m_index.find(key);
        if (it == m_index.end())
            return false;
        for (const uint32_t id : it->second) {
            const uint32_t b = m_starts[id];
            const uint32_t e = id + 1 < m_starts.size() ? m_starts[id + 1] : uint32_t(m_members.size());
            if (f(m_members.data() + b, int(e - b)))
                return true;
        }
        return false;
    }

private:
    std::vector<uint64_t> m_members;
    std::vector<uint32_t> m_starts;
    std::unordered_map<uint64_t, std::vector<uint32_t>> m_index;
    TFillMemory* m_memory = nullptr;
    uint64_t m_charged = 0; // bytes counted against m_memory
    bool m_gaveUp = false;
};

// The letters that candidates of one depth wrote into the squares their
// failure depended on. While the depths above keep their words, another
// candidate with the same letters in those squares fails for the same
// reasons: it is refused without narrowing its crossings again.
class TFailedLetters {
public:
    // The failure of word (a code per slot position) depended on the
    // squares at the positions of mask (bit p for position p); it was
    // counted against the slots of counted (see TWordSlot::Fails).
    void Add(uint64_t mask, const uint8_t* word, std::pair<int, int> counted);
    // Whether word has the letters of a recorded failure; if so, counted is
    // where that failure was counted.
    bool Fails(const uint8_t* word, std::pair<int, int>& counted) const;

private:
    // Failures that depended on more squares than this are not kept: they
    // seldom recur.
    static constexpr int kMaxSquares = 8;
    // The masks seen (at most 255, the key's index byte), and per failure
    // the mask's index with the letters at its positions, 7 bits each.
    std::vector<uint64_t> m_masks;
    std::unordered_map<uint64_t, std::pair<int, int>> m_keys;
    static uint64_t Key(size_t index, uint64_t mask, const uint8_t* word);
};

// What one search thread changes while it fills.
class TFillThreadData {
public:
    std::vector<TWordSlot> Slots;
    std::vector<int> FindOrder; // slot index per depth
    std::vector<uint8_t> CurrentGrid; // letter code per grid square (128 open, 0 none)
    int LastFailNum = 0;
    int UndoTo = -1;
    bool Exhaustive = false;
    int ThreadIndex = 0;
    int ThreadNum = 1;
    bool IsActive = true;
    // Candidates tried by this data's search (summed into the engine's
    // count when the search ends, so workers share no counter).
    int64_t Nodes = 0;
    // After a word is placed, narrowing goes on while letter sets change;
    // off, it ends with the crossings of its crossings.
    bool FullPropagation = false;
    // A long first-fill search starts again from the top once Nodes reaches
    // RestartAt, its slots now ordered by where it failed; Restarting is
    // set while the search unwinds for it.
    int64_t RestartAt = std::numeric_limits<int64_t>::max();
    int Restarts = 0;
    bool Restarting = false;

    // Every narrowing saves what it changes: the slot's candidate count,
    // its candidate bits from Lo to Hi (in TrailBits), its letter sets (in
    // TrailSets) and its depths (in TrailExpl). The saved values live in
    // three growing stacks, so a step of the search allocates nothing once
    // they are warm.
    struct TTrailItem {
        int Slot;
        int NumFound;
        int Lo, Hi;
        size_t BitsAt, SetsAt, ExplAt;
    };
    std::vector<TTrailItem> Trail;
    std::vector<uint64_t> TrailBits;
    std::vector<TLetterSet> TrailSets;
    std::vector<uint64_t> TrailExpl;
    // Room for the words in use a narrowing may take away, with the slot
    // holding each (see GatherHeld).
    std::vector<std::pair<uint32_t, uint32_t>> BlameHeld;
    // The slots the last failure of CheckCrossings or Propagate was
    // counted against.
    std::pair<int, int> FailCounted{-1, -1};
    // Per depth: the items to blame for a failure there.
    std::vector<TItemSet> FailConf;
    // The items of the fill: per grid square, its item when two open slots
    // share it (else -1); per checked square (item Slots.size() + q), its
    // square and the two slots sharing it with their positions there.
    int NumItems = 0;
    std::vector<int> CellItem;
    struct TSquareItem {
        int Cell;
        int Slot[2];
        int Pos[2];
    };
    std::vector<TSquareItem> Squares;
    // Per depth, while filled: the items whose values it sets, the identity
    // of its slot and the squares it writes first (its open crossings).
    std::vector<TItemSet> Own;
    // Numbers the checked squares of the slots (before a search).
    void SetUpItems(int cells);
    // Adds the items of every depth above level.
    void AddDepthsAbove(TItemSet& set, int level) const;
    // Per word length and record: the word is placed in this data's fill
    // (parallel workers mark here instead of in the shared lists).
    std::vector<std::vector<uint8_t>> InUse;
    // Per word length, the records marked in InUse, in no order (few: a
    // narrowing reads them one by one).
    std::vector<std::vector<uint32_t>> InUseRecs;
    // Marks the record of the length's list in use (on) or not, in InUse
    // and InUseRecs.
    void SetInUse(int len, uint32_t rec, bool on);
    // Dead ends this data's search recorded (see TDeadEnds).
    TDeadEnds DeadEnds;
    // A parallel helper's dead ends recorded since it last passed them on
    // to the other helpers (the members, and where each combination
    // starts); kept only while PassDeadEnds is set.
    bool PassDeadEnds = false;
    std::vector<uint64_t> NewDeadEnds;
    std::vector<uint32_t> NewDeadEndStarts;

    // The bytes this data holds in its buffers (what a copy costs).
    uint64_t MemoryBytes() const;
    // The bytes CloneInPieces copies.
    uint64_t PieceCopyBytes() const;

    // A deep copy for another thread (the lists stay shared).
    std::unique_ptr<TFillThreadData> Clone() const { return std::make_unique<TFillThreadData>(*this); }
    // The same search state taken a slot at a time, for a caller that may
    // give it up part way: goOn is asked before each slot with the bytes
    // copied so far, and the copy is dropped (null) as soon as it answers
    // false. This data is as it was either way. The slots' listings of
    // candidates are not copied: the copy lists them again as it needs them.
    std::unique_ptr<TFillThreadData> CloneInPieces(const std::function<bool(uint64_t copied)>& goOn);

    // ---- the fill-step operations of a slot
    // Marks the slot filled and counts it on its open crossings.
    void BeginFill(int slot, int depth);
    // Narrows every open crossing to the candidate's letter; false (and the
    // items to blame added to conflict) when a crossing runs out.
    bool CheckCrossings(int slot, int32_t rec, int depth, TItemSet& conflict);
    // Narrows the crossings of the narrowed crossings by their letter sets.
    bool Propagate(int slot, int depth, TItemSet& conflict);
    // Whether placing candidate rec in the slot completes a recorded dead
    // end; if so, the words of its other slots are added to conflict.
    bool CompletesDeadEnd(int slot, int32_t rec, TItemSet& conflict) const;
    // Records as a dead end the words that set the items of conflict: a
    // slot's word, and for a square the word that wrote it first.
    void RecordDeadEnd(const TItemSet& conflict);
    // Undoes every narrowing since the trail mark.
    void RestoreCrossings(size_t mark);
    // Forgets every saved narrowing.
    void ClearTrail()
    {
        Trail.clear();
        TrailBits.clear();
        TrailSets.clear();
        TrailExpl.clear();
    }
    // Narrows a slot's candidates, outside the search, to the letters its
    // crossings allow at the squares they share: 0 unchanged, 1 narrowed,
    // -1 none left. Nothing is saved for undo.
    int NarrowByCrossings(int slot);
    // The slot's letter sets as its crossings narrow them into pat; false
    // when they narrow none.
    bool CrossedPattern(int slot, TLetPattern& pat) const;
    // Gives every slot the bits of its listed candidates (before a
    // search; a slot whose list is stale keeps its bits).
    void InitCandidateBits();
    void EndFill(int slot);
    // Writes the word's codes (or the open code) into the grid copy.
    void WriteWord(int slot, const uint8_t* codes);
    void WriteOpen(int slot, const std::vector<uint8_t>& saved);

private:
    // One narrowing of a slot parallel to a placed word: by the letters
    // that a crossing of the word allows at a square they share.
    struct TNarrowing {
        int Slot, Pos, Cross;
        TLetterSet Allowed;
    };
    // The narrowings of a placed word's crossings to one of its letters,
    // kept while the candidates of one depth are tried in turn: every
    // candidate starts from the same crossings, so a crossing is narrowed
    // to a given letter once per depth and copied after that.
    struct TLetterMemo {
        uint64_t Stamp = 0; // of the depth's last BeginFill
        std::vector<uint64_t> KeyStamp; // per crossing and code: when stored
        std::vector<uint32_t> KeyEntry; // per crossing and code: the entry
        // The bits kept are those from the crossing's Lo to Hi before the
        // narrowing (OldLo, OldHi); Lo and Hi are its span after it.
        struct TEntry {
            uint32_t BitsAt, N, SetsAt, ExplAt;
            int OldLo, OldHi, Lo, Hi;
        };
        std::vector<TEntry> Entries;
        std::vector<uint64_t> Bits;
        std::vector<TLetterSet> Sets;
        std::vector<uint64_t> Expl;
    };
    std::vector<TLetterMemo> m_letterMemo; // per depth
    uint64_t MemoBytes() const;
    uint64_t m_memoStamp = 0;
    // Narrows crossing `cross` (the k-th open crossing of the slot filled at
    // depth) to code at pos, from the memo when it holds that narrowing.
    void NarrowCrossing(int depth, int k, int cross, int pos, uint8_t code);
    std::vector<TNarrowing> m_narrowings; // scratch of Propagate
    std::vector<int> m_sources, m_nextSources; // scratch of Propagate
    void Save(int slot);
    // Keeps the candidates of `slot` whose letter at pos is code, and
    // brings its letter sets up to date.
    void NarrowToLetter(int slot, int pos, uint8_t code);
    // What a narrowing asks of one position: the codes that may stay.
    struct TColumn {
        int Pos;
        TLetterSet Allowed;
    };
    // Keeps the candidates of the slot that every one of the m columns
    // allows; bit k of blamed is set when column k took away a candidate
    // that the columns before it let through. At the last position a word
    // in use reads 0 and is taken away with the others. True when a letter
    // set of the slot lost a code.
    bool Narrow(int slot, const TColumn* cols, int m, uint64_t& blamed);
    // The words in use among the slot's candidates, each with the first
    // slot holding it, into BlameHeld (sorted by word).
    void GatherHeld(const TWordSlot& s);
    // Per word length, the slots of that length in ascending order (made
    // with the candidate bits): a slot's list is the list of its length, and
    // a word in use is held by a slot of its own list, so GatherHeld looks
    // at those alone.
    std::vector<std::vector<int>> m_slotsOfLen;
    // Adds to the slot's depths those holding the words of BlameHeld that
    // are no longer its candidates.
    void BlameHeldGone(TWordSlot& s);
    // The in-use marks of a parallel worker at position pos of the slot:
    // only the last position reads them, null when the lists are marked.
    const uint8_t* InUseAt(const TWordSlot& s, int pos) const;
    // The letter sets after a narrowing took candidates away, from kept
    // (the candidates listed, NumFound of them) or else from their bits;
    // true when a set lost a code.
    bool UpdateLetters(TWordSlot& s, const uint32_t* kept);
    std::vector<uint64_t> m_mask; // scratch of Narrow: a bit per record
    std::vector<uint32_t> m_list; // scratch of Narrow: candidates listed
};

} // namespace qlx
