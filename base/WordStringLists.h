#pragma once
// String lists for word handling: lean lists of words (hundreds of thousands
// of entries) with their own order, lists of scored words, lists of word
// pairs (letter and equivalence maps), integer-keyed lists and a string set.
// None is thread-safe: each instance is used by one thread at a time.

#include <QCollator>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace qlx {

class TStringSet;

// A binary search of count ordered entries: compareAt(i) compares entry i
// with the one sought. True when found; index is where it is, or where it
// would go. Among equal entries it is the first only with firstOfEquals
// (a list that holds duplicates); otherwise any of them.
template <typename CompareAt>
bool FindInOrder(int count, const CompareAt& compareAt, int& index, bool firstOfEquals = false)
{
    int lo = 0;
    int hi = count - 1;
    bool found = false;
    while (lo <= hi) {
        const int mid = (lo + hi) >> 1;
        const int c = compareAt(mid);
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid - 1;
            if (c == 0) {
                found = true;
                if (!firstOfEquals) {
                    lo = mid;
                    break;
                }
            }
        }
    }
    index = lo;
    return found;
}

// A list of strings with a virtual order; indexes outside the list raise
// EListError.
class TWordStringList {
public:
    TWordStringList() = default;
    virtual ~TWordStringList() = default;
    TWordStringList(const TWordStringList&) = default;
    TWordStringList& operator=(const TWordStringList&) = default;
    // A list of hundreds of thousands of words is handed on, not copied;
    // the list moved from is left empty.
    TWordStringList(TWordStringList&& other) noexcept
        : Sorted(other.Sorted)
        , AllowDuplicates(other.AllowDuplicates)
        , m_count(std::exchange(other.m_count, 0))
        , m_list(std::move(other.m_list))
    {
        other.m_list.clear();
    }
    TWordStringList& operator=(TWordStringList&& other) noexcept
    {
        if (this == &other)
            return *this;
        Sorted = other.Sorted;
        AllowDuplicates = other.AllowDuplicates;
        m_count = std::exchange(other.m_count, 0);
        m_list = std::move(other.m_list);
        other.m_list.clear();
        return *this;
    }

    bool Sorted = false;
    bool AllowDuplicates = false;

    int Count() const { return m_count; }
    int Capacity() const { return int(m_list.size()); }
    const QString& Get(int index) const;
    const QString& operator[](int index) const { return Get(index); }
    void Put(int index, const QString& s);
    void SetCapacity(int capacity);

    int Add(const QString& s);
    // Appends without search (to fill a list that is sorted afterwards);
    // adds nothing to a list that is flagged sorted and not empty.
    void AddWord(const QString& s);
    void AddStrings(const TWordStringList& strings);
    void AddStrings(const QStringList& strings);
    void Clear();
    // A negative index does nothing.
    void Delete(int index);
    int IndexOf(const QString& s) const;
    // Not supported: raises EListError "insert not implemented".
    void Insert(int index, const QString& s);

    // The order of the list.
    virtual int CompareWords(const QString& a, const QString& b) const;
    void QuickSort(int l, int r);
    bool Find(const QString& s, int& index) const;

    void Sort();
    void RemoveDuplicates();
    int32_t GetStrsMem() const;
    std::unique_ptr<TStringSet> AsSet() const;
    QStringList AsArray() const;
    void Remove(const QString& s);
    // The list keeps no objects: i is not stored.
    int AddInt(const QString& s, int i);

protected:
    void CheckIndex(int index) const;
    void Grow();

    int m_count = 0;
    std::vector<QString> m_list; // its size is the capacity
};

// Case-insensitive order of the user's locale; ordinal on equality.
class TSortWordStringList : public TWordStringList {
public:
    TSortWordStringList();
    int CompareWords(const QString& a, const QString& b) const override;
    // Sets the count without touching the strings.
    void SetCount(int count);
    // Merges l (sorted the same way) into this list, moving its strings: l is
    // left empty. Equal strings all stay, l's first.
    void MergeInList(TWordStringList& l);

private:
    int CompareLoose(const QString& a, const QString& b) const;
    QCollator m_collator;
};

// Scored words: the word followed by one character whose code is the score;
// the score is never compared.
class TScoredWordStringList : public TWordStringList {
public:
    int CompareWords(const QString& a, const QString& b) const override;
    // The same order over any two entries' units.
    static int CompareEntries(QStringView a, QStringView b);
};

// Sorts a list as the sorted word lists are: the user's language, case
// aside (in Spanish "Ñ" comes after "N", not after "Z").
void SortInUserOrder(QStringList& list);

// "word<TAB>score" as a scored word; raises EConvertError when the score is
// not a decimal integer.
QString TabScoreToScored(const QString& text);

struct TStringRec {
    QString Comp; // the first word
    QString Form; // the second word
};

enum class TDuplicates { dupIgnore, dupAccept, dupError };

// A string list with ordinal (case-sensitive, locale-independent) order; each
// entry has a second string in its object slot.
class TNonAnsiStringList {
public:
    virtual ~TNonAnsiStringList() = default;

    int Count() const { return int(m_items.size()); }
    const QString& Get(int index) const;
    const QString& operator[](int index) const { return Get(index); }
    bool IsSorted() const { return m_sorted; }
    void SetSorted(bool sorted);
    TDuplicates Duplicates = TDuplicates::dupIgnore;

    int Add(const QString& s);
    void Insert(int index, const QString& s);
    virtual void Delete(int index);
    virtual void Clear();
    int IndexOf(const QString& s) const;
    bool Find(const QString& s, int& index) const;
    void Sort();
    QStringList Strings() const;

protected:
    void CheckIndex(int index) const;
    std::vector<TStringRec> m_items;
    bool m_sorted = false;
};

// Pairs of words: "ABC=D" lines of letter and equivalence maps.
class TTwoWordStringList : public TNonAnsiStringList {
public:
    int AddTwo(const QString& s, const QString& s2);
    void InsertTwo(const QString& s, const QString& s2, int index);
    TStringRec TwoWords(int index) const;
    TStringRec* TwoWordP(int index);
    void SetForm(int index, const QString& s);

    // Lines "first=second" joined by CR LF, no line break after the last.
    QString Text() const;
    // Replaces the pairs with those of a text; blank lines are skipped. A
    // line without a first word raises SimpleMessageException and leaves the
    // list unchanged.
    void SetText(const QString& text);
    // Writes the pairs as a text file in the system's ANSI code page.
    void SaveToMappingFile(const QString& fileName) const;
};

struct TIntItem {
    int32_t Key = 0;
    QString S;
    int32_t Obj = 0;
};

// An owning list of TIntItem; IndexOf needs the list sorted by key.
class TIntList {
public:
    bool Sorted = false;

    int Count() const { return int(m_items.size()); }
    TIntItem& Item(int index);
    const TIntItem& Item(int index) const;
    int Add(int32_t key, const QString& s, int32_t obj);
    int Add(std::unique_ptr<TIntItem> item);
    void SortKeys();
    int IndexOf(int32_t key) const;
    int IndexOfString(const QString& s) const;
    // Raise EArgumentOutOfRangeException outside the list.
    QString GetString(int index) const;
    void SetString(int index, const QString& value);

private:
    std::vector<std::unique_ptr<TIntItem>> m_items;
};

// A case-sensitive set of strings.
class TStringSet {
public:
    static std::unique_ptr<TStringSet> CreateFromFile(const QString& fileName);
    // Adds every line of a text file (byte-order mark recognised, otherwise
    // the system's ANSI code page); raises SimpleMessageException when the
    // file cannot be read.
    void AddFile(const QString& fileName);
    void Add(const QString& s) { m_set.insert(s); }
    bool Contains(const QString& s) const { return m_set.contains(s); }
    // The set holds s, or s lower-cased by the user's locale.
    bool ContainsOrLower(const QString& s) const;
    int Count() const { return int(m_set.size()); }
    void Reserve(qsizetype n) { m_set.reserve(n); }

private:
    QSet<QString> m_set;
};

// Ordinary string lists whose entries carry a count.
using TCountedStringList = std::vector<std::pair<QString, int>>;
// Adds s with the count 1, or counts the entry that matches it
// case-insensitively once more.
void AddOrCount(TCountedStringList& list, const QString& s);
void ClearStrings(QStringList& list);
// Deletes the entry that matches s case-insensitively, if any.
void DeleteString(QStringList& list, const QString& s);

} // namespace qlx
