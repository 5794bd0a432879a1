#include "wordlists/WordListList.h"

#include "wordlists/WordList.h"

#include "base/Exceptions.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>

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

int TWordListNameList::IndexOfExact(const QString& name) const
{
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].Name == name)
            return int(i);
    }
    return -1;
}

int TWordListNameList::IndexOf(const QString& name) const
{
    if (const int exact = IndexOfExact(name); exact >= 0)
        return exact;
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

namespace {

// An entry's place in the order: the first four units of its key held as
// one number, its index and where the key's fifth unit comes from in it.
struct TEquivItem {
    uint64_t Head;
    uint32_t Index;
    uint32_t Rest;
};

// The order of n scored entries under a letter map (the score character
// left out), ties broken by the scored-word order: order[k].Index is the
// entry that goes k-th. entry(i) gives the units of entry i. Each entry sorts by the
// first four units of its key held as one number beside it: most
// comparisons end there without reading the entries. False when an entry is
// too short to compare or two have no letters (which cannot be ordered and
// raise the list's error): the caller takes the general path.
template <typename EntryOf>
bool EquivOrder(const char16_t* map, size_t n, const EntryOf& entry, std::vector<TEquivItem>& order)
{
    using TItem = TEquivItem;
    order.resize(n);
    int empty = 0;
    for (size_t i = 0; i < n; ++i) {
        const QStringView e = entry(i);
        if (e.size() <= 1)
            return false;
        const char16_t* u = e.utf16();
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
            return false;
        head <<= 16 * (4 - units);
        order[i] = TItem{head, uint32_t(i), uint32_t(j)};
    }
    // The keys past their first four units, compared as the key strings.
    const auto restCompare = [&](const TItem& a, const TItem& b) {
        const QStringView ea = entry(a.Index);
        const QStringView eb = entry(b.Index);
        const char16_t* ua = ea.utf16();
        const char16_t* ub = eb.utf16();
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
    const auto less = [&](const TItem& a, const TItem& b) {
        if (a.Head != b.Head)
            return a.Head < b.Head;
        const int c = restCompare(a, b);
        if (c != 0)
            return c < 0;
        return TScoredWordStringList::CompareEntries(entry(a.Index), entry(b.Index)) < 0;
    };
    // A list's words come length by length, each length in the order of
    // its file: where the letter map keeps that order, the entries are a
    // few ordered runs, and merging them costs far less than a sort.
    std::vector<size_t> runs{0};
    for (size_t i = 1; i < n && runs.size() <= 64; ++i)
        if (less(order[i], order[i - 1]))
            runs.push_back(i);
    if (runs.size() > 64) {
        std::sort(order.begin(), order.end(), less);
    } else {
        runs.push_back(n);
        while (runs.size() > 2) {
            std::vector<size_t> merged{0};
            for (size_t r = 0; r + 2 < runs.size(); r += 2) {
                std::inplace_merge(order.begin() + ptrdiff_t(runs[r]), order.begin() + ptrdiff_t(runs[r + 1]),
                                   order.begin() + ptrdiff_t(runs[r + 2]), less);
                merged.push_back(runs[r + 2]);
            }
            if (merged.back() != n)
                merged.push_back(n);
            runs = std::move(merged);
        }
    }
    return true;
}

// Puts the elements of v in the order found, in place along the
// permutation's cycles: no second copy of hundreds of thousands of entries.
// The order is used up.
template <typename T> void PutInOrder(std::vector<T>& v, std::vector<TEquivItem>& order)
{
    const size_t n = order.size();
    for (size_t i = 0; i < n; ++i) {
        if (order[i].Index == i)
            continue;
        T held = std::move(v[i]);
        size_t at = i;
        for (;;) {
            const size_t from = order[at].Index;
            order[at].Index = uint32_t(at);
            if (from == i)
                break;
            v[at] = std::move(v[from]);
            at = from;
        }
        v[at] = std::move(held);
    }
}

} // namespace

void TScoredEquivWordStringList::Sort()
{
    if (Sorted || m_count < 2)
        return;
    if (!TheList)
        return TScoredWordStringList::Sort();
    // The sort takes no memory per entry beyond its key number, as fresh
    // memory for a list of hundreds of thousands of words costs more than
    // the sort itself.
    std::vector<TEquivItem> order;
    if (!EquivOrder(
            TheList->Map(), size_t(m_count), [&](size_t i) { return QStringView(m_list[i]); }, order))
        return TScoredWordStringList::Sort();
    PutInOrder(m_list, order);
}

int TScoredEquivWordStringList::CompareWords(const QString& a, const QString& b) const
{
    return CompareEntries(TheList, a, b);
}

int TScoredEquivWordStringList::CompareEntries(const TWordList* list, const QString& a, const QString& b)
{
    const int r = list ? list->CompareEquiv(a, b, 1) : 0;
    if (r != 0)
        return r;
    return TScoredWordStringList::CompareEntries(a, b);
}

// ---------------------------------------------------------------- compact entries

void TScoredEquivEntries::CheckIndex(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError(QStringLiteral("Índice de lista fuera de los límites (%1)").arg(index));
}

TScoredEquivEntries::TData& TScoredEquivEntries::Own()
{
    if (!m_d)
        m_d = std::make_shared<TData>();
    else if (m_d.use_count() > 1)
        m_d = std::make_shared<TData>(*m_d);
    return *m_d;
}

QStringView TScoredEquivEntries::View(int index) const
{
    CheckIndex(index);
    const TEntry& e = m_d->Entries[size_t(index)];
    return QStringView(m_d->Text.data() + e.At, qsizetype(e.Size));
}

uint32_t TScoredEquivEntries::Append(QStringView s)
{
    std::vector<char16_t>& text = Own().Text;
    // s may be an entry of this list: its units are read before the text
    // grows (and may move).
    const bool own = !text.empty() && s.utf16() >= text.data() && s.utf16() < text.data() + text.size();
    const std::u16string copy = own ? std::u16string(s.utf16(), size_t(s.size())) : std::u16string();
    const QStringView from = own ? QStringView(copy) : s;
    const uint32_t at = uint32_t(text.size());
    text.insert(text.end(), from.utf16(), from.utf16() + from.size());
    return at;
}

void TScoredEquivEntries::Put(int index, QStringView s)
{
    CheckIndex(index);
    TData& d = Own();
    TEntry& e = d.Entries[size_t(index)];
    if (size_t(s.size()) <= e.Size) {
        // In place: the entry's old room holds it (the units may overlap).
        std::memmove(d.Text.data() + e.At, s.utf16(), size_t(s.size()) * sizeof(char16_t));
        e.Size = uint32_t(s.size());
        return;
    }
    const uint32_t at = Append(s);
    d.Entries[size_t(index)] = TEntry{at, uint32_t(s.size())};
}

void TScoredEquivEntries::Delete(int index)
{
    if (index < 0)
        return;
    CheckIndex(index);
    std::vector<TEntry>& entries = Own().Entries;
    entries.erase(entries.begin() + index);
}

void TScoredEquivEntries::AddWord(QStringView s)
{
    const uint32_t at = Append(s);
    m_d->Entries.push_back(TEntry{at, uint32_t(s.size())});
}

void TScoredEquivEntries::AddEntry(QStringView form, uint8_t score)
{
    TData& d = Own();
    const uint32_t at = uint32_t(d.Text.size());
    d.Text.insert(d.Text.end(), form.utf16(), form.utf16() + form.size());
    // A score of 0 stays 0: the score character carries the score as is.
    d.Text.push_back(char16_t(score));
    d.Entries.push_back(TEntry{at, uint32_t(form.size() + 1)});
}

void TScoredEquivEntries::Reserve(int entries, qsizetype units)
{
    TData& d = Own();
    d.Entries.reserve(size_t(std::max(entries, 0)));
    d.Text.reserve(size_t(std::max<qsizetype>(units, 0)));
}

void TScoredEquivEntries::Clear()
{
    m_d.reset();
}

void TScoredEquivEntries::Sort()
{
    const size_t n = size_t(Count());
    if (n < 2)
        return;
    std::vector<TEquivItem> order;
    if (TheList
        && EquivOrder(
            TheList->Map(), n, [&](size_t i) { return View(int(i)); }, order)) {
        PutInOrder(Own().Entries, order);
        return;
    }
    // Entries the fast order cannot take go the general way, which raises
    // the list's error where it must.
    TScoredEquivWordStringList all;
    all.TheList = TheList;
    all.SetCapacity(int(n));
    for (int i = 0; i < int(n); ++i)
        all.AddWord(Get(i));
    all.Sort();
    Clear();
    for (int i = 0; i < all.Count(); ++i)
        AddWord(all[i]);
}

bool TScoredEquivEntries::Find(const QString& s, int& index) const
{
    return FindInOrder(
        Count(), [&](int mid) { return TScoredEquivWordStringList::CompareEntries(TheList, Get(mid), s); }, index);
}

} // namespace qlx
