#pragma once
// Candidate sets shared by the slots of a fill's start. Slots of one length
// with the same fixed letters hold the same candidates, each slot in the
// order of a scan from its own origin record: the set is found once, in list
// order, and every slot takes it turned to begin at its origin, exactly as
// its own scan would have found it. A narrowing by letter sets keeps the
// order, so slots narrowed alike share the narrowed set as well, and the
// letter counts of a set serve every slot that holds it.

#include "fill/AutoWordList.h"
#include "fill/FillTasks.h"

#include <string>
#include <unordered_map>
#include <vector>

namespace qlx {

class TCandidateSets {
public:
    // The set of the records of list that fit pat (a fresh scan from the
    // first record with no minimum score), found by the next Scan; the same
    // list and pattern answer the same set.
    int Match(const TAutoWordList& list, const TLetPattern& pat);
    // Finds the sets of Match and Filter not found yet, spread over threads.
    void Scan(const TStartThreads& threads);
    // The set of the records of set (found) that fit pat, in the set's
    // order, found by the next Scan.
    int Filter(int set, const TLetPattern& pat);
    size_t Count() const { return m_sets.size(); }
    const TWordArray& Set(int set) const { return m_sets[size_t(set)].Words; }
    const TAutoWordList& List(int set) const { return *m_sets[size_t(set)].List; }
    // The slot's first candidates from a set of Match: a fresh scan from
    // origin (0 <= origin < the list's count, or 0 for an empty list) with a
    // buffer of bufSize (at least the list's count).
    void StartSlot(int set, int origin, int bufSize, TWordArray& w) const;
    // The candidates of w become those of set, in the order of w's origin;
    // w's scan state stays as it was.
    void Place(int set, TWordArray& w) const;

private:
    struct TSet {
        const TAutoWordList* List = nullptr;
        TLetPattern Pattern{};
        TWordArray Words; // in list order
        int From = -1; // the set it narrows, -1 for a scan of the list
        bool Found = false;
    };
    std::vector<TSet> m_sets;
    std::unordered_map<std::string, int> m_index;
    // A key for the list (or set) and the pattern's positions.
    static std::string Key(const void* owner, int set, const TLetPattern& pat, int len);
};

} // namespace qlx
