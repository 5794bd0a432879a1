#include "fill/WordSlot.h"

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

void TFillThreadData::Save(int slot)
{
    const TWordSlot& s = Slots[size_t(slot)];
    Trail.push_back({ slot, s.Words, s.Expl });
}

void TFillThreadData::NarrowTo(int slot, int pos, const TLetterSet& allowed)
{
    TWordSlot& s = Slots[size_t(slot)];
    TWordArray& w = s.Words;
    const uint8_t* col = s.Finder->Letters[size_t(pos)].data();
    int n = 0;
    for (int i = 0; i < w.NumFound; ++i) {
        const uint32_t r = w.WordPs[size_t(i)];
        if (allowed.Has(col[r]))
            w.WordPs[size_t(n++)] = r;
    }
    w.NumFound = n;
    w.WordPs.resize(size_t(n));
    RecomputeLetPattern(*s.Finder, w);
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
}

bool TFillThreadData::CheckCrossings(int slot, int32_t rec, int depth, TDepthSet& conflict)
{
    TWordSlot& s = Slots[size_t(slot)];
    const uint8_t* word = s.Finder->Rec(rec);
    for (int i : s.InterSct) {
        const TSlotCross& c = s.OrigIntersects[size_t(i)];
        TWordSlot& cross = Slots[size_t(c.Slot)];
        const uint8_t x = word[i];
        if (s.FailedLets[size_t(i)][x & 127] == 255 || !cross.Words.LetPattern[size_t(c.Pos)].Has(x)) {
            s.FailedLets[size_t(i)][x & 127] = 255;
            conflict |= cross.Expl;
            return false;
        }
        if (!(cross.Words.LetPattern[size_t(c.Pos)] == TLetterSet::Single(x))) {
            Save(c.Slot);
            NarrowTo(c.Slot, c.Pos, TLetterSet::Single(x));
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
    TWordSlot& s = Slots[size_t(slot)];
    for (int i : s.InterSct) {
        const int ci = s.OrigIntersects[size_t(i)].Slot;
        TWordSlot& cross = Slots[size_t(ci)];
        for (int j = 0; j < cross.SlotLen; ++j) {
            const TSlotCross& d = cross.OrigIntersects[size_t(j)];
            if (d.Slot < 0 || d.Slot == slot || Slots[size_t(d.Slot)].Filled)
                continue;
            TWordSlot& second = Slots[size_t(d.Slot)];
            const TLetterSet allowed = cross.Words.LetPattern[size_t(j)];
            if (second.Words.LetPattern[size_t(d.Pos)].SubsetOf(allowed))
                continue;
            Save(d.Slot);
            NarrowTo(d.Slot, d.Pos, allowed);
            second.Expl |= cross.Expl;
            if (second.Words.NumFound == 0) {
                conflict |= second.Expl;
                return false;
            }
        }
    }
    return true;
}

void TFillThreadData::RestoreCrossings(size_t mark)
{
    while (Trail.size() > mark) {
        TTrailItem& t = Trail.back();
        TWordSlot& s = Slots[size_t(t.Slot)];
        s.Words = std::move(t.Words);
        s.Expl = std::move(t.Expl);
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

} // namespace qlx
