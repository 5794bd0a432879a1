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
    // Entries too short to compare, or two without letters (which cannot
    // be ordered and raise the list's error), take the general path.
    std::vector<QString> keys(static_cast<size_t>(m_count));
    int empty = 0;
    for (int i = 0; i < m_count; ++i) {
        const QString& e = m_list[size_t(i)];
        if (!TheList || e.size() <= 1)
            return TScoredWordStringList::Sort();
        keys[size_t(i)] = TheList->EquivKey(e, 1);
        if (keys[size_t(i)].isEmpty() && ++empty > 1)
            return TScoredWordStringList::Sort();
    }
    std::vector<int> order(static_cast<size_t>(m_count));
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const int c = QString::compare(keys[size_t(a)], keys[size_t(b)], Qt::CaseSensitive);
        if (c != 0)
            return c < 0;
        return TScoredWordStringList::CompareWords(m_list[size_t(a)], m_list[size_t(b)]) < 0;
    });
    std::vector<QString> sorted(m_list.size());
    for (int i = 0; i < m_count; ++i)
        sorted[size_t(i)] = std::move(m_list[size_t(order[size_t(i)])]);
    m_list = std::move(sorted);
}

int TScoredEquivWordStringList::CompareWords(const QString& a, const QString& b) const
{
    const int r = TheList ? TheList->CompareEquiv(a, b, 1) : 0;
    if (r != 0)
        return r;
    return TScoredWordStringList::CompareWords(a, b);
}

} // namespace qlx
