#include "wordlists/WordListList.h"

#include "wordlists/WordList.h"

#include <QFileInfo>

#include <algorithm>
#include <numeric>

namespace qlx {

namespace {

QString CanonicalKey(const TWordList* l)
{
    const QFileInfo fi(l->FileName);
    const QString canonical = fi.canonicalFilePath();
    return canonical.isEmpty() ? fi.absoluteFilePath() : canonical;
}

} // namespace

std::vector<TWordList*> TWordListList::LockOrder() const
{
    std::vector<std::pair<QString, TWordList*>> keyed;
    keyed.reserve(size());
    for (TWordList* l : *this) {
        if (l)
            keyed.emplace_back(CanonicalKey(l), l);
    }
    // Two objects over one file still need a fixed order: their addresses.
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : std::less<TWordList*>()(a.second, b.second);
    });
    std::vector<TWordList*> order;
    for (const auto& [key, l] : keyed) {
        if (order.empty() || order.back() != l)
            order.push_back(l);
    }
    return order;
}

void TWordListList::OpenForRead()
{
    const std::vector<TWordList*> order = LockOrder();
    size_t opened = 0;
    try {
        for (; opened < order.size(); ++opened)
            order[opened]->OpenForRead(true);
    } catch (...) {
        while (opened > 0)
            order[--opened]->CloseForRead(false);
        throw;
    }
}

void TWordListList::CloseForRead()
{
    const std::vector<TWordList*> order = LockOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        (*it)->CloseForRead(false);
}

std::vector<int> TWordListList::ScoresForWord(const QString& s) const
{
    std::vector<int> scores;
    scores.reserve(size());
    for (TWordList* l : *this)
        scores.push_back(l && l->Status ? l->GetWordScore(s) : -1);
    return scores;
}

TWordList* TWordListList::TopScoringList(const QString& s, int& score) const
{
    const std::vector<int> scores = ScoresForWord(s);
    TWordList* best = nullptr;
    score = -1;
    for (size_t i = 0; i < scores.size(); ++i) {
        if (scores[i] > score) {
            score = scores[i];
            best = (*this)[i];
        }
    }
    return best;
}

int TWordListNameList::IndexOf(const QString& name) const
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

int TWordListNameList::Add(const QString& name, std::unique_ptr<TWordList> list)
{
    m_items.push_back(Item{name, std::move(list), 0});
    return int(m_items.size()) - 1;
}

int TWordListNameList::AddSorted(const QString& name, std::unique_ptr<TWordList> list)
{
    auto at = std::find_if(m_items.begin(), m_items.end(),
                           [&](const Item& it) { return it.Name.compare(name, Qt::CaseInsensitive) > 0; });
    at = m_items.insert(at, Item{name, std::move(list), 0});
    return int(at - m_items.begin());
}

void TWordListNameList::Delete(int index)
{
    if (index >= 0 && index < Count())
        m_items.erase(m_items.begin() + index);
}

TWordList* TWordListNameList::GetList(int index) const
{
    return m_items.at(size_t(index)).List.get();
}

TWordListList TWordListNameList::ListArray(const std::vector<int>& indices) const
{
    TWordListList r;
    r.reserve(indices.size());
    for (int i : indices)
        r.push_back(GetList(i));
    return r;
}

void TWordListNameList::Empty()
{
    // From the end, so that lists are released in reverse order of loading.
    while (!m_items.empty())
        m_items.pop_back();
}

void TWordListNameList::AddOrIncObject(const QString& s)
{
    const int i = IndexOf(s);
    if (i >= 0)
        ++m_items[size_t(i)].Count;
    else
        m_items.push_back(Item{s, nullptr, 1});
}

int TEquivWordStringList::CompareWords(const QString& a, const QString& b) const
{
    const int r = TheList ? TheList->CompareEquiv(a, b, 0) : 0;
    if (r != 0)
        return r;
    return a.compare(b);
}

void TEquivWordStringList::Empty()
{
    Clear();
    m_counts.clear();
}

void TEquivWordStringList::AddOrIncObject(const QString& s)
{
    for (auto& [word, count] : m_counts) {
        if (word.compare(s, Qt::CaseInsensitive) == 0) {
            ++count;
            return;
        }
    }
    m_counts.emplace_back(s, 1);
    Add(s);
}

int TEquivWordStringList::ObjectCount(const QString& s) const
{
    for (const auto& [word, count] : m_counts) {
        if (word.compare(s, Qt::CaseInsensitive) == 0)
            return count;
    }
    return 0;
}

void TScoredEquivWordStringList::Sort()
{
    if (Sorted || m_count < 2)
        return;
    if (!TheList)
        return TScoredWordStringList::Sort();
    // Each entry sorts by the first four units of its key (its letters
    // mapped, the score left out) held as one number beside it: most
    // comparisons end there without reading the entries. A list's words
    // come in the order of its file, which differs from this order wherever
    // the letter map joins letters, so the sort is a real one; it takes no
    // memory per entry beyond that number, as fresh memory for a list of
    // hundreds of thousands of words costs more than the sort itself.
    // Entries too short to compare, or two without letters (which cannot
    // be ordered and raise the list's error), take the general path.
    const char16_t* map = TheList->Map();
    const size_t n = size_t(m_count);
    struct TItem {
        uint64_t Head;
        uint32_t Index;
        uint32_t Rest; // where the key's fifth unit comes from in the entry
    };
    std::vector<TItem> order(n);
    int empty = 0;
    for (size_t i = 0; i < n; ++i) {
        const QString& e = m_list[i];
        if (e.size() <= 1)
            return TScoredWordStringList::Sort();
        const char16_t* u = reinterpret_cast<const char16_t*>(e.constData());
        const qsizetype end = e.size() - 1;
        uint64_t head = 0;
        int units = 0;
        qsizetype j = 0;
        for (; j < end && units < 4; ++j)
            if (const char16_t m = map[u[j]]) {
                head = (head << 16) | m;
                ++units;
            }
        if (units == 0 && ++empty > 1)
            return TScoredWordStringList::Sort();
        head <<= 16 * (4 - units);
        order[i] = TItem{head, uint32_t(i), uint32_t(j)};
    }
    // The keys past their first four units, compared as the key strings.
    const auto restCompare = [&](const TItem& a, const TItem& b) {
        const QString& ea = m_list[a.Index];
        const QString& eb = m_list[b.Index];
        const char16_t* ua = reinterpret_cast<const char16_t*>(ea.constData());
        const char16_t* ub = reinterpret_cast<const char16_t*>(eb.constData());
        qsizetype i = a.Rest, j = b.Rest;
        const qsizetype na = ea.size() - 1, nb = eb.size() - 1;
        for (;;) {
            char16_t ca = 0, cb = 0;
            while (i < na && (ca = map[ua[i]]) == 0)
                ++i;
            while (j < nb && (cb = map[ub[j]]) == 0)
                ++j;
            if (ca != cb)
                return int(ca) - int(cb);
            if (ca == 0)
                return 0;
            ++i;
            ++j;
        }
    };
    std::sort(order.begin(), order.end(), [&](const TItem& a, const TItem& b) {
        if (a.Head != b.Head)
            return a.Head < b.Head;
        const int c = restCompare(a, b);
        if (c != 0)
            return c < 0;
        return TScoredWordStringList::CompareWords(m_list[a.Index], m_list[b.Index]) < 0;
    });
    // The entries go to their places along the permutation's cycles.
    for (size_t i = 0; i < n; ++i) {
        if (order[i].Index == i)
            continue;
        QString held = std::move(m_list[i]);
        size_t at = i;
        for (;;) {
            const size_t from = order[at].Index;
            order[at].Index = uint32_t(at);
            if (from == i)
                break;
            m_list[at] = std::move(m_list[from]);
            at = from;
        }
        m_list[at] = std::move(held);
    }
}

int TScoredEquivWordStringList::CompareWords(const QString& a, const QString& b) const
{
    const int r = TheList ? TheList->CompareEquiv(a, b, 1) : 0;
    if (r != 0)
        return r;
    return TScoredWordStringList::CompareWords(a, b);
}

} // namespace qlx
