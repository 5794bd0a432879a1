#pragma once
// Fill candidate lists: the words of one letter count that a fill or the
// suggestions may use, drawn from word lists or a clue database, minus
// black-listed words and words matching the grid's pattern filter, plus
// theme words (scores 101..201), sorted by key and indexed by first letter.
// Pattern queries take a string of the word's length in which the code
// unit 7 stands for any letter.

#include "base/LetterMaps.h"
#include "base/Random.h"
#include "wordlists/PatternSearch.h"
#include "wordlists/RegEx.h"
#include "wordlists/WideStrListLen.h"
#include "wordlists/WordListLetterMaps.h"
#include "wordlists/WordListList.h"

#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace qlx {

class TWordList;
struct TClueDateUsageOptions;

// The open-square code of candidate patterns.
constexpr char16_t kOpenLetter = 7;

// A clue database as a source of fill words: the answers of one key length
// under the given date options (null: none), as a sorted fill store.
class IFillWordSource {
public:
    virtual ~IFillWordSource() = default;
    virtual std::unique_ptr<TWideStrListLen> GetWStrList(int len, int maxDataClueLength, bool noFormattedForms,
                                                         const TClueDateUsageOptions* clueDateOptions)
        = 0;
};

// A set of bits over UTF-16 code units.
class TCharBits {
public:
    TCharBits() { SetSize(65536); }
    explicit TCharBits(int size) { SetSize(size); }

    int Size() const { return m_size; }
    // A new size keeps the bits both sizes hold; new bits are clear.
    void SetSize(int size);
    void SetAll();
    void SetBit(int index, bool value);
    bool GetBit(int index) const;

private:
    int m_size = 0;
    std::vector<uint32_t> m_bits;
};

// The shared instance with every bit set: "no restriction", compared by identity.
const TCharBits* AllCharBits();

struct TArrRange {
    int32_t Pos1 = 0;
    int32_t Pos2 = 0;
};
using TArrRanges = std::vector<TArrRange>; // 65,537 entries

struct TFitRec {
    const char16_t* WordPtr = nullptr;
    uint8_t Len = 0;
    uint8_t NumLinks = 0;
};
struct TTheFits {
    int32_t NumFits = 0;
    std::array<TFitRec, 15> F{};
};

struct TPosInfoRec {
    int32_t TotScore = 0;
    int32_t NumWds = 0;
};
using TWideLetScoreArray = std::vector<TPosInfoRec>; // by code unit
using TWideLetScoreArrayArr = std::vector<TWideLetScoreArray>; // by word position
using TBitsArray = std::vector<const TCharBits*>; // by word position
using TCharTally = std::array<int32_t, 65536>;

struct TLastEnd {
    char16_t* P = nullptr;
    char16_t C = 0;
};
using TLastEnds = std::vector<TLastEnd>;

class TWideAutoWordList {
public:
    virtual ~TWideAutoWordList() = default;
    TWideAutoWordList(const TWideAutoWordList&) = delete;
    TWideAutoWordList& operator=(const TWideAutoWordList&) = delete;

    // Without the first-letter index. The words come from the database when
    // one is given, else from the lists (a later list's entry wins).
    static std::unique_ptr<TWideAutoWordList>
    CreateUnIndexed(int len, const TWordListList* lists, IFillWordSource* database, int minScore, bool doRandom,
                    bool noFormattedForms, const TClueDateUsageOptions* clueDateOptions, TWideStrListLen* blackList,
                    int maxDataClueLength, TRegEx* patternFilter, TRandom* rng = nullptr);
    // The fill engines' constructor.
    static std::unique_ptr<TWideAutoWordList>
    CreateFromFillOptions(int len, const TWordListList* lists, IFillWordSource* database, int minScore, bool doRandom,
                          bool noFormattedForms, const TClueDateUsageOptions* clueDateOptions,
                          const QStringList* blackList, IFillWordSource* blackListDatabase, int maxDataClueLength,
                          TRegEx* patternFilter, TRandom* rng = nullptr);
    // One word list, no database, no filters. everySpelling keeps each
    // written form of a key (for suggestions the user picks from) rather
    // than the best-scored one a fill takes.
    static std::unique_ptr<TWideAutoWordList> Create(int len, TWordList* list, int minScore, bool doRandom,
                                                     bool noFormattedForms, bool everySpelling = false);
    // Words given as lines (with dataList, the text before the first comma).
    static std::unique_ptr<TWideAutoWordList> CreateFromList(int len, const QStringList& lines, bool dataList,
                                                             bool allowDups, TEquivSetting equiv,
                                                             bool noFormattedForms);
    // Candidates plus theme words (from the strings, else from the theme list).
    static std::unique_ptr<TWideAutoWordList>
    CreateWithTheme(int len, const TWordListList* lists, TWordList* themeList, IFillWordSource* database,
                    const TClueDateUsageOptions* clueDateOptions, const QStringList* themeWords, int minScore,
                    bool noFormattedForms, const QStringList* blackList, IFillWordSource* blackListDatabase,
                    int maxDataClueLength, TRegEx* patternFilter, TRandom* rng = nullptr);

    const TWordListList* FWordLists = nullptr;
    bool DoRandomize = false;
    TArrRanges WordStarters;
    std::unique_ptr<TWideStrListLen> SList;
    int WordLen = 0;
    // The random starts of FindMatches2; the application's shared generator
    // when not set.
    TRandom* Rng = nullptr;

    int Count() const { return SList ? SList->FCount : 0; }

    bool FindMatches2(TTheFits& p, const QString& s, int totSet, int maxFind);
    bool HasWord(const QString& s);
    bool HasWord(const QString& s, int& score);
    // Binary searches over the keys of a freshly built list that was not
    // randomised (its entries are in key order): the key itself, and whether
    // any key starts with the given letters.
    bool HasKey(const QString& key) const;
    bool HasKeyStartingWith(const QString& prefix) const;
    // Narrows [from, to), entries known to start with a shorter part of the
    // prefix (or the whole list), to those starting with all of it; false
    // when none is left. A run read letter by letter searches ever smaller
    // ranges this way.
    bool NarrowToPrefix(const QString& prefix, int& from, int& to) const;
    std::unique_ptr<TCharBits> GetScoresAndIntersectLetterBits(const QString& s, int crossPos,
                                                               TWideLetScoreArray& intScores, int minScoreToConsider);
    int GetBitMatches(const TBitsArray& intersectPat, const QString& s, TFoundWords& list, int maxWords,
                      const TWideLetScoreArrayArr& scores);
    virtual void GetWordStarts();
    void AddLetterTallies(TCharTally& t) const;
    void MarkSubstringsUsed(const QStringList& l, TLastEnds& lastEnds);

protected:
    TWideAutoWordList() = default;

private:
    // The entries [from, to) that may fit s; false when none.
    bool RangeFor(const QString& s, int& from, int& to) const;
    // Index of the entry at the key pointer.
    int IndexOfKey(const char16_t* p) const;
};

} // namespace qlx
