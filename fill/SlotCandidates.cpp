/*
 * Keeps word candidate sets that slots with the same list and pattern can share, so the list is
 * matched once per distinct request. Match and Filter register a request and return its index
 * without searching; Scan then fills the pending sets in parallel. StartSlot and Place copy a
 * filled set into a slot's own word array, reordered for that slot's origin, so they must come
 * after the Scan.
 */
#include "fill/SlotCandidates.h"

#include "fill/FillMemory.h"
#include "fill/FillTasks.h"
#include "fill/LetterMatcher.h"

#include <algorithm>
#include <cstring>

namespace qlx {

std::string TCandidateSets::Key(const void* owner, int set, const TLetPattern& pat, int len)
{
    // Raw bytes serve as the key: owner, set index, then the first len letter sets, so pattern
    // entries past the word length make no difference.
    std::string key(sizeof owner + sizeof set + size_t(len) * sizeof(TLetterSet), '\0');
    char* out = key.data();
    std::memcpy(out, &owner, sizeof owner);
    std::memcpy(out + sizeof owner, &set, sizeof set);
    std::memcpy(out + sizeof owner + sizeof set, pat.data(), size_t(len) * sizeof(TLetterSet));
    return key;
}

int TCandidateSets::Match(const TAutoWordList& list, const TLetPattern& pat)
{
    // Set -1 keeps these keys apart from Filter's, which carry a null owner and a real index.
    const auto [it, added] = m_index.try_emplace(Key(&list, -1, pat, list.WordLen), int(m_sets.size()));
    if (!added)
        return it->second;
    TSet s;
    s.List = &list;
    s.Pattern = pat;
    m_sets.push_back(std::move(s));
    return it->second;
}

void TCandidateSets::Scan(const TStartThreads& threads)
{
    std::vector<size_t> todo;
    size_t visits = 0;
    for (size_t i = 0; i < m_sets.size(); ++i) {
        if (m_sets[i].Found)
            continue;
        todo.push_back(i);
        const TSet& s = m_sets[i];
        // The work estimate counts the parent's words for a narrowing and the whole list for a
        // fresh match. A parent still pending here would count, and later yield, nothing reliable,
        // so it needs an earlier Scan.
        visits += size_t(s.From >= 0 ? m_sets[size_t(s.From)].Words.NumFound : s.List->Count);
    }
    // A set narrows a set found before this scan; a set holds no word in
    // use.
    RunTasks(todo.size(), threads.For(double(visits) * TStartCost::ScanRecord), [this, &todo](size_t k) {
        TSet& s = m_sets[todo[k]];
        if (s.From >= 0) {
            FilterWordArray(*s.List, s.Pattern, m_sets[size_t(s.From)].Words, s.Words, TInUse::Absent);
        } else {
            s.Words.BufSize = std::max(1, s.List->Count);
            s.Words.StartIndex = 0;
            MatchWords(*s.List, s.Words, s.Pattern, 0, TMatchMode::Fresh);
            s.Words.WordPs.resize(size_t(s.Words.NumFound));
        }
    });
    // Marked after the tasks end; later scans skip these sets.
    for (size_t i : todo)
        m_sets[i].Found = true;
}

int TCandidateSets::Filter(int set, const TLetPattern& pat)
{
    const TAutoWordList& list = *m_sets[size_t(set)].List;
    const auto [it, added] = m_index.try_emplace(Key(nullptr, set, pat, list.WordLen), int(m_sets.size()));
    if (!added)
        return it->second;
    TSet s;
    s.List = &list;
    s.Pattern = pat;
    s.From = set;
    m_sets.push_back(std::move(s));
    return it->second;
}

void TCandidateSets::StartSlot(int set, int origin, int bufSize, TWordArray& w) const
{
    const TWordArray& from = m_sets[size_t(set)].Words;
    // A scan of every record ends at the list's end whatever its origin,
    // with nothing more to find.
    w.BufSize = bufSize;
    // Set before Place, which reads the origin from here.
    w.StartIndex = origin;
    w.EndIndex = from.EndIndex;
    w.MightHaveMore = from.MightHaveMore;
    w.Hardness = from.Hardness;
    Place(set, w);
}

void TCandidateSets::Place(int set, TWordArray& w) const
{
    const TWordArray& from = m_sets[size_t(set)].Words;
    const auto first = from.WordPs.begin();
    const auto last = first + from.NumFound;
    // The scan from the origin meets the records at or after it first,
    // then wraps around to those before it.
    const auto split = std::lower_bound(first, last, uint32_t(std::max(0, w.StartIndex)));
    if (w.WordPs.capacity() < size_t(from.NumFound)) {
        // A new buffer, its pages asked for at once.
        std::vector<uint32_t>().swap(w.WordPs);
        w.WordPs.reserve(size_t(from.NumFound));
        PrefaultForWrite(w.WordPs.data(), size_t(from.NumFound) * sizeof(uint32_t));
    }
    w.WordPs.resize(size_t(from.NumFound));
    // The inner copy runs first and returns where the outer one continues: records 2, 5, 9 with
    // origin 6 become 9, 2, 5.
    std::copy(first, split, std::copy(split, last, w.WordPs.begin()));
    w.NumFound = from.NumFound;
    w.LetPattern = from.LetPattern;
}

} // namespace qlx
