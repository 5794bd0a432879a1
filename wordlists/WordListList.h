#pragma once
// Groups of word lists: the set of open lists one operation works on, the
// main window's catalogue of lists by display name, and string lists sorted
// by the letter equivalence of one list.

#include "base/WordStringLists.h"

#include <QString>

#include <cstdint>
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
    // The list of that name: spelt exactly so, else the first whose name
    // differs only in letter case (two files of such names are both listed,
    // and each is reached by its own spelling).
    int IndexOf(const QString& name) const;
    // The list spelt exactly so, or -1.
    int IndexOfExact(const QString& name) const;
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
    // CompareWords under the letter equivalence of list (none: the
    // scored-word order alone).
    static int CompareEntries(const TWordList* list, const QString& a, const QString& b);
};

// Scored entries in the order of TScoredEquivWordStringList, held as one
// block of text with a place per entry: a list of hundreds of thousands of
// words costs a few allocations instead of one per word, and an entry
// becomes a string only when it is read. Copies share the entries until
// one of them changes. Indexes outside the list raise EListError.
class TScoredEquivEntries {
public:
    TWordList* TheList = nullptr;

    int Count() const { return m_d ? int(m_d->Entries.size()) : 0; }
    // The entry's units; valid until the list next changes.
    QStringView View(int index) const;
    QString Get(int index) const { return View(index).toString(); }
    QString operator[](int index) const { return Get(index); }
    void Put(int index, QStringView s);
    void Delete(int index);
    // Appends without search (to fill a list that is sorted afterwards).
    void AddWord(QStringView s);
    // Appends form and its score character.
    void AddEntry(QStringView form, uint8_t score);
    void Reserve(int entries, qsizetype units);
    void Clear();
    void Sort();
    // Where s is, or would go, in the sorted list; true when it is there.
    bool Find(const QString& s, int& index) const;

private:
    struct TEntry {
        uint32_t At = 0; // its first unit in the text
        uint32_t Size = 0;
    };
    struct TData {
        std::vector<char16_t> Text;
        std::vector<TEntry> Entries;
    };
    void CheckIndex(int index) const;
    // The entries to change, no longer shared with a copy.
    TData& Own();
    // The units of s appended to the text; where they start.
    uint32_t Append(QStringView s);
    std::shared_ptr<TData> m_d;
};

} // namespace qlx
