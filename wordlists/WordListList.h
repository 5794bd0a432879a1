#pragma once
// Groups of word lists: the set of open lists one operation works on, the
// main window's catalogue of lists by display name, and string lists sorted
// by the letter equivalence of one list.

#include "base/WordStringLists.h"

#include <QString>

#include <memory>
#include <vector>

namespace qlx {

class TWordList;

// The lists of one operation (a fill, a search, a merge). It does not own
// them. Opening takes their locks in one order shared by every collection
// (by canonical file path), so two collections that hold the same lists in
// different orders never wait for each other in a circle.
class TWordListList : public std::vector<TWordList*> {
public:
    using std::vector<TWordList*>::vector;

    void OpenForRead();
    void CloseForRead();
    // Per list, in order, the score of the exact written form, -1 when absent.
    std::vector<int> ScoresForWord(const QString& s) const;
    // The first list that gives s its highest score; nullptr and -1 when none.
    TWordList* TopScoringList(const QString& s, int& score) const;

private:
    // The distinct lists in locking order.
    std::vector<TWordList*> LockOrder() const;
};

// The main window's word lists or theme lists: display names with the lists,
// which it owns.
class TWordListNameList {
public:
    struct Item {
        QString Name;
        std::unique_ptr<TWordList> List;
        int Count = 0; // the count of AddOrIncObject
    };

    int Count() const { return int(m_items.size()); }
    const QString& Name(int index) const { return m_items.at(size_t(index)).Name; }
    int IndexOf(const QString& name) const;
    int Add(const QString& name, std::unique_ptr<TWordList> list);
    // Adds before the first name that sorts after it without regard to case.
    int AddSorted(const QString& name, std::unique_ptr<TWordList> list);
    void Delete(int index);
    TWordList* GetList(int index) const;
    // The lists at the given indices, in the given order.
    TWordListList ListArray(const std::vector<int>& indices) const;
    void Empty();
    // Adds s with the count 1, or counts the entry whose name matches it
    // without regard to case once more.
    void AddOrIncObject(const QString& s);
    int ObjectCount(int index) const { return m_items.at(size_t(index)).Count; }

private:
    std::vector<Item> m_items;
};

// Strings ordered by the letter equivalence of TheList, ties broken by
// ordinal order.
class TEquivWordStringList : public TWordStringList {
public:
    TWordList* TheList = nullptr;

    int CompareWords(const QString& a, const QString& b) const override;
    void Empty();
    void AddOrIncObject(const QString& s);
    int ObjectCount(const QString& s) const;

private:
    std::vector<std::pair<QString, int>> m_counts;
};

// Scored words ordered by the letter equivalence of TheList (score character
// left out), ties broken by the scored-word order.
class TScoredEquivWordStringList : public TScoredWordStringList {
public:
    TWordList* TheList = nullptr;

    int CompareWords(const QString& a, const QString& b) const override;
    // The same order as CompareWords, each entry's letters mapped once
    // rather than once per comparison.
    void Sort();
};

} // namespace qlx
