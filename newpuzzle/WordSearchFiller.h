#pragma once
// The fill engine of word searches. It lays as many words as it can along
// straight lines of the grid's letter squares (two, four or eight
// directions, crossing or overlapping as allowed), keeps the letters the grid
// already holds, and shows every layout that holds more words than the best
// so far. The unused squares then take either the letters of a hidden phrase,
// in reading order, or random letters of the grid's alphabet; optionally no
// black-listed word, and no second copy of a placed word, may appear by
// accident. Placed words become the grid's keywords.
//
// The engine shares the vocabulary engine's fill history, its end of fill and
// its words-used window, but keeps its own letter grid and word store. The
// grid and the windows are touched only inside synchronous calls to the main
// thread.

#include "newpuzzle/VocabFiller.h"

#include <QPoint>
#include <QSet>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <functional>
#include <atomic>
#include <memory>
#include <utility>
#include <vector>

namespace qlx {

class TWordList;

// Directions, in this order; opposite directions differ by 4.
enum TDirection : int { northEast, east, southEast, south, southWest, west, northWest, north };
// The step (column, row) of a direction; rows grow downwards.
QPoint DirectionStep(TDirection d);

// Cell codes of the letter grid.
constexpr char16_t kWSEmpty = 0;
constexpr char16_t kWSBlocked = 1;

// The letter grid of a word search: codes by 0-based column, then row.
class TGridDF {
public:
    void gridCreate(QPoint P);
    // Size, cells and counters of G (not its shared-cell counts).
    void copyGrid(const TGridDF& G);
    void putGridChar(char16_t c, QPoint P);
    char16_t getChar(QPoint P) const { return Grid[size_t(P.x() * dim.y() + P.y())]; }
    int getNumOfChar() const { return numOfChar; }
    int getNumOfWords() const { return words; }
    int getDimensionX() const { return dim.x(); }
    int getDimensionY() const { return dim.y(); }
    int getNumOfLinks() const { return links; }
    void removeChar(QPoint P);
    bool Inside(QPoint P) const { return P.x() >= 0 && P.y() >= 0 && P.x() < dim.x() && P.y() < dim.y(); }
    bool canFit(const QString& word, QPoint P, TDirection dir) const;
    void putWord(const QString& word, QPoint P, TDirection dir);
    void removeWord(const QString& word, QPoint P, TDirection dir);
    // The word with its letter number shift (0-based) on P; raise "Wrong
    // shift!" when shift is not below the word's length.
    bool canFitShift(const QString& word, QPoint P, TDirection dir, int shift) const;
    QPoint putShiftWord(const QString& word, QPoint P, TDirection dir, int shift);
    QPoint getStartPointShift(const QString& word, QPoint P, TDirection dir, int shift) const;
    // Cell number (ix + offset) mod the number of squares, row by row.
    QPoint PointAt(int ix, int offset) const;
    void addLink(QPoint P);
    void removeLink(QPoint P);
    bool isLinked(QPoint P) const { return linkList[size_t(P.x() * dim.y() + P.y())] > 0; }
    int numSquares = 0;
    // The letter cells that are not blocked.
    int EmptyCells() const;

    QPoint dim;
    std::vector<char16_t> Grid;
    int words = 0;
    int numOfChar = 0;
    int links = 0;
    // Per cell: how many words beyond the first use it.
    std::vector<int> linkList;
};

// The keys of the accidental-word check (3 to 7 letters), keyed like the
// words, looked up as runs of grid letters read either way: packed into
// numbers (one small code per letter) in an open-addressing table while the
// keys use few enough letters, else hashed as strings. Built once when the
// list is given; the look-ups build no string.
class TRunSet {
public:
    void Assign(const QStringList& keys);
    bool IsEmpty() const { return m_count == 0; }
    // The longest key (0 when empty).
    int MaxLen() const { return m_maxLen; }
    // The len letters from p, read forwards or backwards, are a key.
    bool HoldsEitherWay(const char16_t* p, int len) const;
    // The word of len letters just written in g from start along dir made
    // a run of a key, read either way, through a square the word wrote
    // itself (one no earlier word or given letter holds); runs inside the
    // word on its own line are no accident. A run of placed letters is
    // whole once the last of its squares is written, by the word that goes
    // in then, so checking each placement this way finds every accidental
    // run of placed letters (the letters given before the fill aside).
    bool NewRunAt(const TGridDF& g, QPoint start, TDirection dir, int len) const;
    // Some run of line[0, n) through line[here] is a key read either way,
    // other than one lying within line[ownFirst, ownLast].
    bool RunThrough(const char16_t* line, int n, int here, int ownFirst = -1, int ownLast = -1) const;
    // The letters of a grid of dim cells (stored column by column) on the
    // line through P along step, at most reach on either side of P, up to
    // the first square that holds none; returns their number and sets here
    // to P's place among them.
    static int LettersThrough(const char16_t* cells, QPoint dim, QPoint P, QPoint step, int reach, char16_t* line,
                              int& here);

private:
    uint64_t Pack(const char16_t* p, int len, bool backwards) const;
    static constexpr uint64_t kMix = 0x9E3779B97F4A7C15ull;
    bool HoldsPacked(uint64_t v) const
    {
        const uint64_t h = v * kMix;
        if (v == 0 || !Bit(m_bloom, size_t(h >> 40) & m_bloomMask) || !Bit(m_bloom, size_t(h >> 16) & m_bloomMask))
            return false;
        for (size_t i = size_t(h >> 20) & (m_slots.size() - 1); m_slots[i] != 0; i = (i + 1) & (m_slots.size() - 1)) {
            if (m_slots[i] == v)
                return true;
        }
        return false;
    }
    size_t StartOf(uint8_t a, uint8_t b, uint8_t c) const
    {
        const size_t n = size_t(m_codes + 1);
        return (size_t(a) * n + b) * n + c;
    }
    // Up to this many letters the first three letters of the keys are
    // kept as bits (64 KB at most).
    static constexpr int kMaxStartCodes = 63;
    int m_count = 0, m_maxLen = 0, m_codes = 0;
    bool m_packed = true;
    // The letters' codes (0: in no key): most by UTF-16 unit, the others
    // sorted.
    std::array<uint8_t, 256> m_lowCode{};
    std::vector<std::pair<char16_t, uint8_t>> m_highCodes;
    uint8_t CodeOf(char16_t u) const
    {
        if (u < m_lowCode.size())
            return m_lowCode[u];
        const auto at = std::lower_bound(m_highCodes.begin(), m_highCodes.end(), std::pair(u, uint8_t(0)));
        return at != m_highCodes.end() && at->first == u ? at->second : 0;
    }
    std::vector<uint64_t> m_slots; // packed keys and their reverses
    std::vector<uint64_t> m_bloom; // bits of m_slots' entries
    size_t m_bloomMask = 0;
    // Two bits by StartOf: an entry of m_slots of three letters is so
    // (kThree); one of more letters begins so (kLonger).
    static constexpr unsigned kThree = 1, kLonger = 2;
    std::vector<uint64_t> m_starts;
    unsigned StartKinds(size_t t) const { return unsigned(m_starts[t / 32] >> (2 * (t % 32))) & 3; }
    static bool Bit(const std::vector<uint64_t>& bits, size_t i) { return (bits[i / 64] >> (i % 64)) & 1; }
    QSet<QString> m_strings; // the keys and their reverses, when not packed
};

// One placed word: its first and last cells (0-based) and its index in the
// engine's word store.
struct TKwdDF {
    QPoint startPoint, endPoint;
    int word = -1;
};

class TKwdList {
public:
    // Needs the word store to read a keyword's letters.
    explicit TKwdList(const std::vector<QString>* keys = nullptr)
        : m_keys(keys)
    {
    }
    void clearList() { list.clear(); }
    void copy(const TKwdList& L) { list = L.list; }
    int getLength() const { return int(list.size()); }
    void add(const TKwdDF& K) { list.push_back(K); }
    void removeKwd(const TKwdDF& K);
    const TKwdDF& getKwd(int i) const { return list[size_t(i)]; }
    bool hasWord(const QString& w) const;
    // Raises "Wrong points passed, possibly two points with same value!"
    // when the entry's ends are equal.
    TDirection getWordDirection(int i) const;
    QPoint getCharacterPoint(int i, int a) const;
    // A run of L cells from P along dir lies inside a keyword on that line.
    bool isContainedInDirection(int L, QPoint P, TDirection dir) const;
    // A word of L cells from P along dir shares cells with a keyword on that
    // line.
    bool isInOverlapDirection(int L, QPoint P, TDirection dir) const;

    std::vector<TKwdDF> list;

private:
    // The entry's line holds the cells of P along dir; its span as the
    // positions along dir of its two ends, and P's position.
    bool OnLine(const TKwdDF& k, QPoint P, TDirection dir, int& a, int& b, int& p) const;
    // Whether the span of a run of L cells from P along dir (p to e) and
    // that of a keyword on its line (a to b) meet as meets says, for some
    // keyword.
    bool AnyOnLine(int L, QPoint P, TDirection dir, bool (*meets)(int a, int b, int p, int e)) const;
    const std::vector<QString>* m_keys;
};

// One stored layout: a character per grid square in row-major order (0 a
// square left alone, 7 a blank letter square, else the letter), its words
// and its status text.
struct TWordSearchPreviousFill {
    QString Chars;
    struct Word {
        QPoint Start, End; // 0-based cells
        QString Key, Form;
    };
    std::vector<Word> KeyWords;
    int NumFills = 0;
    QString StatusText;
};

// What the puzzle window hands to a new engine.
struct TWordSearchOptions {
    QStringList Strings; // typed words, when no list is given
    std::shared_ptr<TWordList> List;
    int MinScore = 0;
    int MinLen = 2;
    TEquivSetting Equiv = eqCase;
    QStringList* FilledWords = nullptr;
    // The generator's start: the clock when 0 (fills are not repeatable).
    uint32_t Seed = 0;
};

class TWordSearchFiller : public TVocabFiller {
public:
    TWordSearchFiller(IFillHost* host, TGrid* grid, TWordSearchOptions options);
    ~TWordSearchFiller() override;

    // ---- set by the window before the start
    QString UnusedTarget; // the phrase's letters, upper-cased, no separators
    QString FormattedHiddenWord;
    bool CheckLeftovers = false;
    int MinUnused = 0;
    bool bDiagonal = true, bBackward = false, bOverlap = false, LinkedWords = false;
    int WordLimit = 100;
    bool CheckAccidentBlacklist = false, CheckAccidentRepeat = false;
    bool CheckSubWords = false;
    bool CheckSubStringDuplicates = true;
    int SubStringLength = 4;
    // A main word list as the black list: its words of 3 to 6 letters with a
    // score of at most maxScore; false when the list cannot be read (the
    // message is shown and the check goes off).
    bool SetCheckList(TWordList& list, int maxScore);
    // The clock of the short-phrase hint, in milliseconds (tests set it;
    // empty: the system's).
    std::function<int64_t()> Clock;
    // The lines of the black-list file, keyed like the words.
    void SetBlackList(const QStringList& lines);

    // ---- the window's commands (main thread)
    void ChangeFillShown(bool Next) override;
    void ShowWordsUsed() override;

    // ---- read by the main thread and the tests
    const std::vector<TWordSearchPreviousFill>& StoredWSFills() const { return m_wsFills; }
    int StartKeyWordCount = 0;
    int MaxCheckLen = 0;
    // Layouts tried (an attempt ends after MaxToTryNum placements).
    std::atomic<int64_t> Attempts{0};
    // The working grid with its unused cells filled, as last checked.
    const std::vector<char16_t>& CheckedGrid() const { return Checkedgrid; }
    const TGridDF& WorkGrid() const { return Grid; }
    const std::vector<QString>& Keys() const { return wordStrs; }

    // ---- the search, open to the benchmarks and tests
    // Loads the words (main thread or the engine's start).
    void LoadWords();
    // One attempt from depth 0: shuffle, then the search.
    void RunAttempt();
    // The words of the current layout.
    const TKwdList& Placed() const { return WordList; }
    bool HasAccidentalWords();
    void SetAllowedDirections();

protected:
    void Execute() override;
    void ShowFill() override;
    void ClearFill() override;
    void DeleteShownFill() override;
    int StoredFillCount() const override { return int(m_wsFills.size()); }
    void AddFilledWords() override;

private:
    bool generate(int depth);
    bool PlaceAndRecurse(int depth, int wi, QPoint start, TDirection dir, bool unlinked, bool& result);
    bool PassesDuplicateChecks(const QString& key) const;
    void ShuffleWords();
    void NewBestFill(int NumWords);
    void ApplyResets();
    bool Pending() const { return WantingQuit.load() != fcNone; }
    TRunSet m_blackRuns;
    // The black list holds the run, read either way.
    bool BlackRun(const char16_t* p, int len) const
    {
        return CheckAccidentBlacklist && m_blackRuns.HoldsEitherWay(p, len);
    }
    bool CellMakesWord(int x, int y);
    QString KeyedLetters(const QString& letters) const;
    // The keys of m_alphabet and of UnusedTarget, letter by letter.
    QString m_alphabetKeys, m_targetKeys;
    void ShowHardTargetHint();
    void NoWordsFitMessage();
    void DrawStoredFill(const TWordSearchPreviousFill& f, bool withStatus);
    void ShowWordsUsedNow(bool onlyIfVisible);
    void SetGridKeyWords(const std::vector<TWordSearchPreviousFill::Word>& words);
    QString KeyOf(const QString& line) const;
    uint32_t Rnd(uint32_t n) { return m_wsRng.Below(n); }

    TGrid* m_grid = nullptr;
    TWordSearchOptions m_wso;
    TGridDF Grid, mainGrid;
    std::vector<QString> wordStrs, FormStrs;
    TKwdList WordList{&wordStrs};
    std::vector<int> words; // indices into wordStrs, placed words first
    int maxWords = 0;
    int MaxToTryNum = 50;
    int Tries = 0;
    int64_t WSStartTime = 0;
    bool WarnedHardTarget = false;
    int64_t m_hintRetryAt = 0; // the hint was not seen: asked again from then
    int64_t NowMs() const;
    std::vector<char16_t> Checkedgrid;
    std::vector<char16_t> m_checkedKeys; // Checkedgrid's letters keyed
    bool m_checkedFilled = false;
    int max_direction = 1;
    std::array<TDirection, 8> direction{};
    bool m_givenLetters = false;
    QStringList m_sourceLines;
    // The grid strings of the keywords the grid held before, keyed.
    QStringList m_earlierKeys;
    TRandom m_wsRng;
    int m_wsFillTry = 0, m_wsLastFillTry = -1;
    TBestFill m_wsBest;
    std::atomic<bool> m_wsReset{false};
    std::vector<TWordSearchPreviousFill> m_wsFills;
    // The letters of the alphabet for unused squares.
    QString m_alphabet;
};

} // namespace qlx
