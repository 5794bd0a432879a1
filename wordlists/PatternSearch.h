#pragma once
// Pattern search over a word list: the words that fit C?T, *ING, [AEIOU]##,
// @@* or a regular expression. Wildcard patterns become anchored regular
// expressions over the words' letter keys; one compiled expression is run
// on the words of each searched length block. When the expression is
// anchored at the start, only the runs of first characters it can start
// with are read (UTF-8 lists, where each run holds one first character).
//
// Pattern language: a letter or digit is that letter; "?" and "." any one
// letter; "*" any number of letters; "#" a consonant and "@" a vowel of the
// caller's vowel class; "[...]" one letter of the set, "[^...]" or "^[...]"
// one letter not in it; "^x" any letter but x; space, hyphen and apostrophe
// are matched as written. A leading ":" compares letters as written, a
// leading ";" makes the words' spaces, hyphens and apostrophes count. A
// pattern with "\", "(", "+", "{", "$" or "|" is a regular expression used as
// it stands (a leading backslash removed).

#include "base/Exceptions.h"
#include "wordlists/RegEx.h"
#include "wordlists/WordList.h"

#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <memory>
#include <unordered_map>
#include <vector>

namespace qlx {

// The lowest score a search takes when the caller asks for the default
// (a minimum score of -1).
extern std::atomic<int> DefaultFindMinScore;

// A search reached the number of matches it was asked for.
class EMaxAdded : public Exception {
public:
    EMaxAdded()
        : Exception(QStringLiteral("Enough words found"))
    {
    }
};

// The words a search found, each with its score.
struct TFoundWord {
    QString Word;
    int Score = 0;
};

class TFoundWords {
public:
    std::vector<TFoundWord> Items;
    // When set, sorting orders by this list's letter equivalence.
    TWordList* EquivList = nullptr;

    int Count() const { return int(Items.size()); }
    const QString& Word(int i) const { return Items.at(size_t(i)).Word; }
    int Score(int i) const { return Items.at(size_t(i)).Score; }
    void Add(const QString& word, int score) { Items.push_back({word, score}); }
    // Case-insensitive, as the find window's lists compare.
    bool Contains(const QString& word) const;
    QStringList Words() const;
    void Clear() { Items.clear(); }
    // Alphabetical without regard to case (or by EquivList's equivalence).
    void Sort();
    void AppendFrom(TFoundWords& other);
};

// True when s is a regular expression rather than a wildcard pattern. A
// pattern whose only mark is "[^" is the wildcard "one letter not in the set".
bool IsRegExPattern(const QString& s);
// The anchored expression of a wildcard pattern.
QString WildcardToRegEx(const QString& s, bool punctSensitive);
// Compiles an expression, "@" and "#" replaced by the vowel class and the
// consonant class when a vowel class ("[AEIOU]") is given; raises ERegExError.
std::unique_ptr<TRegEx> MakePatternRegEx(const QString& pattern, const QString& vowels, bool caseSensitive);
// The key form of a pattern under a letter map: letters replaced by the
// letters they compare under, operators kept. In a regular expression the
// character after a backslash (and a \p{..}, \x{..} group or an option group
// "(?i)") is not a letter of the word and stays as written.
QString PatternKeyForm(const char16_t* map, const QString& pattern, bool regEx);
// Checks a pattern; shows "Search pattern is invalid" or "Search is too
// vague" in a box captioned "Find Words" and raises EAbort. Returns the
// number of spaces, hyphens and apostrophes of a wildcard pattern, 0 for a
// regular expression (which must compile: ERegExError otherwise).
int ValidateSearchPattern(const QString& s, void* owner, bool checkVague);
// A search pattern for a slot from its squares' texts (empty: open square).
// Texts with pattern or expression characters are matched literally.
QString SquaresToPattern(const QStringList& squareTexts);

class TFinder {
public:
    TFinder(const QString& pattern, TWordList* list, bool withPunct, bool caseSensitive, const QString& vowels);

    TFoundWords* AddList = nullptr;
    bool PunctSensitive = false;
    bool CaseSensitive = false;
    int ExtChs = 0;
    std::array<QStringList, lst::MaxLen + 1> CustomList; // by letter length
    bool CheckDups = false;
    bool SetPunctSensitive = false;
    std::unique_ptr<TRegEx> IReg;
    bool IsFixedLength = false;
    TWordList* WordList = nullptr;
    QString SearchStr;
    int MinLen = 0;
    bool Pat = false;
    int FoundSum = 0;
    int MaxToAdd = INT32_MAX;
    bool ScoredFind = false;

    // Files each word under its letter length (the score character of a
    // scored word left out); words of no letter or over 50 letters dropped.
    void SetCustomList(const QStringList& cl);
    void ClearCustomList();

    // Matches of the letter lengths minLen..maxLen into target. A minScore
    // of -1 means DefaultFindMinScore; an empty score set tests no set.
    // Reaching MaxToAdd or a cancel of the list ends the search quietly with
    // the matches so far; other errors reach the caller.
    void GetPatternMatches(TFoundWords& target, int minLen, int maxLen, bool invert, int minScore,
                           const TScoreSet& scores, bool sortByLen);
    // One letter length; the caller holds the list open for reading.
    void GetPatternOfLen(TFoundWords& target, int len, bool invert, int minScore, const TScoreSet& scores);

private:
    void AddMatch(const QString& word, int score);
    bool Test(const char16_t* chars, int n);
    // False when no word whose first code unit is c can match.
    bool FirstUnitMayMatch(char16_t c);

    std::vector<char16_t> m_subject;
    int m_baseCount = 0; // matches already handed on, in a search by length
    // The expression is anchored: words can be chosen by first character.
    bool m_anchored = false;
    std::unordered_map<char16_t, bool> m_firstUnitOk;
};

class TWordFinder {
public:
    std::unique_ptr<TFinder> Finder;

    // Reads the ":" and ";" prefixes and creates the finder.
    void InitFinder(TWordList* list, const QString& searchSt, const QString& vowels);
    // The matches of the lengths min..max, sorted alphabetically or, with
    // sortByLen, length by length. A non-zero maxToFind limits the count.
    void GetSortedMatches(TWordList* list, TFoundWords& sortList, int min, int max, const QStringList* customList,
                          int maxToFind, bool sortByLen);
    bool ListHasMatches(TWordList* list, int min, int max, const QStringList* customList);
};

// One-call search with scored results (word followed by its score character).
void FindPatternWords(TWordList* list, const QString& pattern, TFoundWords& target, bool invert, int minScore,
                      const TScoreSet& scores, const QStringList* cl, const QString& vowels, int maxLen, int minLen);

} // namespace qlx
