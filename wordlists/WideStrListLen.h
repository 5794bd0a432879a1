#pragma once
// Word lists by length: the words of one letter count in memory, as the fill
// engines, the candidate lists and the suggestions use them. Each entry holds
// the word's letter key (exactly Len UTF-16 code units inside the list's one
// letter store), its written form (length-prefixed UTF-8, at most 255 bytes,
// owned by the entry) and its score byte (0..100; 101..201 marks a theme word
// whose score is the value minus 101). A key whose first code unit is 0 is a
// removed entry; a 0 in the last position marks a word in use during a fill;
// code units 10..31 stand for rebus and substitution codes.

#include "base/LetterMaps.h"
#include "base/Random.h"
#include "base/WordStringLists.h"
#include "wordlists/RegEx.h"

#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace qlx {

class TWordList;

// A written form: length byte, then that many UTF-8 bytes.
using TFormPtr = uint8_t*;

struct TUniStringRec2 {
    const char16_t* Comp = nullptr;
    TFormPtr Form = nullptr;
    uint8_t Score = 0;
};

enum TRemDupWord { RemNone, RemPreferLower, RemPreferUpper };

// A new length-prefixed form from text (UTF-8, cut to 255 bytes without
// splitting a character) or from another form; FreeForm takes nil.
TFormPtr MakeForm(const QString& s);
TFormPtr MakeForm(QStringView s);
TFormPtr CopyForm(const uint8_t* form);
void FreeForm(TFormPtr form);
QString FormText(const uint8_t* form);

class TWideStrListLen {
public:
    TWideStrListLen(int aSize, int aDelta, int aLen, bool noFormattedForms);
    ~TWideStrListLen();
    TWideStrListLen(const TWideStrListLen&) = delete;
    TWideStrListLen& operator=(const TWideStrListLen&) = delete;

    int FCount = 0;
    int Delta = 500;
    int Len = 1;
    bool NoForms = false;
    // The shuffles of RemoveDuplicates; the application's shared generator
    // when not set.
    TRandom* Rng = nullptr;

    int Count() const { return FCount; }
    int GetSize() const { return int(m_items.size()); }
    const char16_t* CompStore() const { return m_store.empty() ? nullptr : m_store.data(); }
    TUniStringRec2& Item(int i) { return m_items[size_t(i)]; }
    const TUniStringRec2& Item(int i) const { return m_items[size_t(i)]; }
    QString Key(int i) const { return QString::fromUtf16(m_items[size_t(i)].Comp, Len); }
    QString Form(int i) const { return FormText(m_items[size_t(i)].Form); }
    // Raw access for fills that mark words in use.
    char16_t* MutableStore() { return m_store.empty() ? nullptr : m_store.data(); }

    void Clear();
    // Appends an entry: Len code units at comp; the form is copied (unless
    // the list keeps no forms).
    void Add(const char16_t* comp, const uint8_t* form, uint8_t score);
    void Add(const char16_t* comp, const QString& form, uint8_t score);
    void Add(const char16_t* comp, QStringView form, uint8_t score);
    void Add(const QString& key, const QString& form, uint8_t score);

    // Orders the entries by key (equal keys in no defined order).
    void Sort();
    // The entry whose key lies at p, counted from the store's rebuilt layout.
    TUniStringRec2* ItemForP(const char16_t* p);
    QString FormattedWd(const char16_t* p);
    TFormPtr FormattedWdP(const char16_t* p);
    void ChangeWdFormat(const char16_t* p, const QString& newS);

    // Drops every entry whose key `addList` holds (both sorted).
    void DeleteList(const TWideStrListLen* addList);
    // Drops every entry whose key matches the expression anywhere.
    void DeletePattern(TRegEx& iReg);
    // Merges a sorted list into this sorted one; an equal key takes the added
    // entry, whose score is raised by scoreInc (modulo 256). The added list
    // keeps its keys but hands its forms over.
    void MergeList(TWideStrListLen* addList, uint8_t scoreInc);
    // One entry per key on a sorted list: the highest score wins; ties keep
    // the first entry or, by punctOpt, the form with more or fewer capitals.
    // With doRandom each first-letter group is shuffled.
    void RemoveDuplicates(bool doRandom, TRemDupWord punctOpt, bool itemsOnly);
    // Takes the entries (and their forms) over, then sorts, de-duplicates
    // with shuffling and rebuilds the store.
    void SetFromItems(const TUniStringRec2* inItems, int aCount);
    // Every code unit of the store replaced by its map entry, unless that is 0.
    void RemapLetters(const TWideLetterMap& letMap);
    // Lays the keys out again in entry order (capacity kept).
    void Rebuild() { RebuildStore(m_items.size()); }

private:
    uint32_t Random(uint32_t n);
    void RebuildStore(size_t capacity);
    // Drops the entries drop() names (asked in entry order), freeing their
    // forms; the others keep their order and the store is laid out again.
    void DropWhere(const std::function<bool(const TUniStringRec2&)>& drop);
    void EnsureRoom();
    // Room for one more entry, its key copied in and its score set; the
    // caller sets the form and counts the entry.
    TUniStringRec2& PutKey(const char16_t* comp, uint8_t score);

    std::vector<char16_t> m_store;
    std::vector<TUniStringRec2> m_items; // its size is the capacity
};

// The 8-bit twin for the fill's compact arrays: per word Len letter codes and
// one score byte, and the written form of each entry.
class TStrListLen {
public:
    TStrListLen(int aSize, int aDelta, int aLen, bool ownsForms);
    ~TStrListLen();
    TStrListLen(const TStrListLen&) = delete;
    TStrListLen& operator=(const TStrListLen&) = delete;

    int FCount = 0;
    int Size = 0;
    int Delta = 0;
    bool FOwnsForms = true;
    int Len = 1;

    uint8_t* CompStore() { return m_store.data(); }
    uint8_t* Entry(int i) { return m_store.data() + size_t(i) * size_t(Len + 1); }
    // Room for one more entry (grows by Delta); returns its index.
    int AddEntry();
    void SetForm(int i, TFormPtr form);

    QString FormattedWd(const uint8_t* p);
    TFormPtr FormattedWdP(const uint8_t* p);
    TFormPtr ChangeWdFormat(const uint8_t* p, const QString& newS);

private:
    int IndexOf(const uint8_t* p) const;

    std::vector<uint8_t> m_store;
    std::vector<TFormPtr> m_forms;
};

// Compares n code units: the difference of the first differing pair.
int CompareLetters(const char16_t* a, const char16_t* b, int n);
// Sum over the shorter form of (B's code unit - A's), spaces, apostrophes
// and hyphens left out: positive when A has more capitals.
int CompareWrittenForms(const uint8_t* a, const uint8_t* b);
// Code units 10..31 stand for the rebus and substitution codes 0..21.
bool IsMappedRebusChar(char16_t c, int& index);

// Replaces every match of the alternation by the replacement of the pair
// whose find text is the matched text.
QString MultiReplace(TRegEx& expr, const QString& text, const TTwoWordStringList& pairs);

// Rewrites the words of every list (lists[L] holds the words of L letters)
// by the find/replace pairs (letter keys; a replacement of one code unit
// 10..31 is a rebus code). Words move to the list of their new length when
// lengths[L] is set for it. Entries holding a rebus code gain rebusScore,
// kept inside their band (0..100, or 101..201 for theme words). A non-zero
// abort stops between lists.
void ApplyWordSubstitutions(std::array<TWideStrListLen*, 51>& lists, const std::array<bool, 51>& lengths,
                            const TTwoWordStringList& pairs, int8_t rebusScore, const std::atomic<int>& abort);

// The fill store of one length of a word list: keys under the list's letter
// map, forms as UTF-8 (none with noFormattedForms), words with a score of at
// least aMin (aMin >= 0) or at most -aMin (aMin < 0); sorted.
std::unique_ptr<TWideStrListLen> GetWStrList(TWordList& list, int len, int aMin, bool noFormattedForms);

} // namespace qlx
