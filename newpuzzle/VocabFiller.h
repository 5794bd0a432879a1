#pragma once
// The fill engine of vocabulary puzzles. It lays as many words of a set as
// it can into a grid of the window's size as a linked crossword (every word
// after the first crosses one already placed), and hands each better layout
// to the main thread, where the user browses the layouts found, asks for
// more, accepts one or cancels. Free form: only the layout's bounding box is
// limited to the grid; squares without a letter become blocks or voids.
// Fixed shape: the grid's shape and letters stay, words go into the
// remaining letter squares.
//
// The search runs on a board twice the grid's size in each direction, so the
// first word, always laid across from (0, 0), leaves room on every side. Each
// board square keeps up to 15 ready candidate words per direction that start
// there and cross a placed letter; only the squares whose line changed are
// looked at again, and taking a word back restores from a log the fits its
// placement changed.
//
// The main-thread side (drawing and storing fills, browsing them, the end of
// a fill, the words-used lists) is in VocabFillDisplay.cpp; everything there
// runs inside a synchronous call or on the main thread itself.

#include "fill/FillThread.h"
#include "wordlists/WideAutoWordList.h"
#include "wordlists/WordListLetterMaps.h"

#include <QPoint>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace qlx {

class IGridClueDatabase;
struct TClueDateUsageOptions;

// Board codes: 7 empty; 8..19 a stop (8: the frame or a square beside the
// end of one word, each further word end adds one; 14: a non-letter square
// of a fixed shape); 20 and above a letter (its key code).
constexpr char16_t kVocabEmpty = 7;
constexpr char16_t kVocabStop = 8;
constexpr char16_t kVocabShapeStop = 14;
constexpr char16_t kVocabFirstLetter = 20;

// A board square's fits; its code is kept apart (TVocabFiller::Ch), so that
// the walks along rows and columns read a small array.
struct TFillSq {
    char16_t OrigCh = 0; // fixed shape: the letter the grid held (0 none)
    std::array<TTheFits, 2> Fits{}; // 0 down, 1 across
};

struct TInsertedRec {
    char16_t* W = nullptr; // the word's letters in its candidate list
    QPoint Pt;
    int L = 0;
    bool Direc = true; // across
    QPoint PrevMax, PrevMin;
    char16_t LastChar = 0; // the first letter while the word is marked used
    std::u16string OldStr; // board codes under the word before it came
    std::u16string CurStr; // the word
    int32_t Tries = 0;
    // Entries of the must-cross list before the placement.
    int32_t NumMustFills = 0;
    // The squares before and after the word took a word end from it.
    std::array<bool, 2> EndInc{};
    // Where the word's entries in the fit log begin.
    size_t FitLogStart = 0;
};

// The fits a square held before a placement changed them: their count and
// where they are kept in the fit log's records.
struct TFitUndo {
    uint32_t Index = 0; // board square
    uint8_t Dir = 0; // 0 down, 1 across
    uint8_t NumFits = 0;
    uint32_t First = 0;
};

// A slot of a fixed shape: its first square (0-based) and length.
struct TFixedSlot {
    int X = 0, Y = 0;
    bool Across = true;
    int Len = 0;
};

struct TPointAndDirec {
    QPoint P;
    bool Direc = true;
};

struct TBestFill {
    int32_t NumWords = 0;
    int32_t NumLinks = 0;
};

// One stored layout: a character per grid square in row-major order (0 the
// square is left alone, 7 no letter, else the letter), its words and its
// status text ("%u" stands for the fill's number).
struct TVocabPrevFill {
    QString Chars;
    struct Word {
        int Col = 1, Row = 1; // 1-based grid position
        bool Across = true;
        QString Form; // the written form
    };
    std::vector<Word> Fills;
    int NumFills = 0;
    QString StatusText;
};

// What the puzzle window hands to a new engine.
struct TVocabFillOptions {
    // Typed words, or clue lines "word,clue,..." when IsDatabase is set.
    QStringList Strings;
    // The words of word lists or a clue database instead (when given).
    std::vector<std::shared_ptr<TWordList>> Lists;
    IFillWordSource* Database = nullptr;
    IGridClueDatabase* ClueDatabase = nullptr;
    const TClueDateUsageOptions* ClueDateOptions = nullptr;
    int MinScore = 0;
    int MinLen = 2;
    bool IsDatabase = false;
    bool FixedShape = false;
    bool AllowDups = false;
    bool AllowMustFill = false; // adjacent parallel words allowed
    bool UseVoids = false;
    TEquivSetting Equiv = eqCase;
    // Words used in earlier vocabulary puzzles: an accepted fill adds its
    // words. Used clue lines: the clues an accepted fill took.
    QStringList* FilledWords = nullptr;
    QStringList* UsedClues = nullptr;
    // The name of the first word list, for the grid's last fill list.
    QString FirstListName;
    uint32_t Seed = kFillSeed;
    bool CheckSubStringDuplicates = false;
    int SubStringLength = 4;
    bool CheckSubWords = false;
};

class TVocabFiller : public TFillThread {
public:
    // The engine for a grid of the window: grid is read while it is made
    // (its size, and in a fixed shape its squares) and written only on the
    // main thread.
    TVocabFiller(IFillHost* host, TGrid* grid, TVocabFillOptions options);
    ~TVocabFiller() override;

    // ---- the window's commands (main thread)
    void FillStateChange(int code, bool ctrl) override;
    void ShowWordsUsed() override;
    // Shows the previous (Next false) or next stored fill; next on the
    // latest makes the engine search on from an empty best.
    virtual void ChangeFillShown(bool Next);
    // Drops the fill shown (its number moves back by one).
    virtual void DeleteShownFill();
    // Set by the window when the user asked for a new size: the cancel that
    // follows does not reopen the set-up dialog.
    std::atomic<bool> ChangingSize{false};

    // ---- what the main thread reads
    const std::vector<TVocabPrevFill>& StoredFills() const { return m_fills; }
    int TotWords = 0;
    bool DrawFlipped = false;
    bool UseVoids = false;
    int MinLen = 2;
    int MaxHasLen = 0;
    int BestPosNumLinks = 0;

    // ---- the search, open to the benchmarks
    // The board square (x, y); x in 1 - xmax .. xmax, y in -ymax .. ymax.
    TFillSq& Sq(int x, int y) { return m_squares[SqIndex(x, y)]; }
    // The code of the board square (x, y).
    char16_t& Ch(int x, int y) { return m_ch[SqIndex(x, y)]; }
    // Places a word (Len letters at W, a candidate entry) across (Direc) or
    // down from (X, Y) as the word of search depth Depth. 0 on success (the
    // caller then checks NoFits), else the 1-based offset of the square that
    // refused it.
    int InsertWord(bool Direc, int X, int Depth, char16_t* W, int Len, int Y);
    void UnInsertWord(int Depth);
    // The candidate list of a length (never null for 2..50).
    TWideAutoWordList* Words(int len) { return m_wds[size_t(len)].get(); }
    // Builds the candidate lists and the board, ready for a search.
    void Prepare();
    bool NoFits = false;
    int xmax = 0, ymax = 0;

protected:
    void Execute() override;
    // ---- main thread (VocabFillDisplay.cpp); the word-search engine has
    // its own layouts and history
    virtual void ShowFill();
    virtual void ClearFill();
    virtual int StoredFillCount() const { return int(m_fills.size()); }
    virtual void AddFilledWords();
    void EndFill();
    // The stored-fill history both engines keep (main thread). Steps the
    // shown number by one and gives the fill to draw; stepping past the
    // newest sets searchOn (the engine applies it where it stands), wakes
    // the engine and gives null.
    template <class Fill>
    const Fill* StepFillShown(const std::vector<Fill>& fills, std::atomic<bool>& searchOn, bool Next)
    {
        if (fills.empty())
            return nullptr;
        const int shown = FillShowingNum.load();
        if (Next && shown >= int(fills.size())) {
            searchOn = true;
            MaxFillNum.store(shown);
            if (Host)
                Host->FillHistoryChanged();
            ResumeEvent();
            return nullptr;
        }
        const int k = std::clamp(shown + (Next ? 1 : -1), 1, int(fills.size()));
        FillShowingNum.store(k);
        return &fills[size_t(k - 1)];
    }
    // Drops the fill shown; the number shown moves back by one.
    template <class Fill> void EraseShownFill(std::vector<Fill>& fills)
    {
        const int k = FillShowingNum.load();
        if (k < 1 || k > int(fills.size()))
            return;
        FillShowingNum.store(k - 1);
        fills.erase(fills.begin() + (k - 1));
        if (MaxFillNum.load() != INT32_MAX)
            MaxFillNum.store(int(fills.size()));
    }
    TBestFill BestFill;
    int LastNumLets = 0;

private:
    friend class TVocabFillerAccess;
    // ---- engine thread
    void LoadWordLists();
    void SetUpBoard();
    bool FreeFormFill();
    bool FixedShapeFill();
    bool FillFrom(int Depth);
    bool TryFitsFromMustFill(int Depth);
    bool TryFreeSquares(int Depth, bool acrossFirst);
    void UpdateFits(int X, int Y, bool OnlyHere, bool Direc);
    // Keeps the fits of a square and direction in the fit log while a word
    // is being placed, so that taking the word back restores them as they
    // were instead of looking them up again.
    void LogFits(int x, int y, int d);
    void ClearFits(int x, int y, int d);
    // The fits of direction D (true across) of the start square (X, Y);
    // pos: the square along D they should cover, e its code. True when one
    // of them covers it.
    bool FindFitsFrom(int X, int Y, bool D, int pos, char16_t e, bool onlyStart);
    bool FindFitsFromStart(int X, int Y, bool D, int pos, char16_t e, bool onlyStart);
    // The code of a square; outside the board a stop.
    [[gnu::always_inline]] char16_t ChAt(int x, int y) const
    {
        return InBoard(x, y) ? m_ch[SqIndex(x, y)] : kVocabStop;
    }
    size_t SqIndex(int x, int y) const { return size_t((y + ymax) * 2 * xmax + x + xmax - 1); }
    // Which squares hold fits, a bit per square and direction, so that the
    // searches over the board visit only those, and the links of each
    // square's first fit: kept with every change of a square's fits.
    void NoteFits(size_t index, int d);
    // One square of TryFreeSquares: 0 go on, 1 the fill succeeded, 2 stop.
    int TryFreeSquare(int x, int y, int t, int Depth, bool acrossFirst);
    int CountMustFills(int Depth, const QPoint& mustPoint);
    // A square of the free-square search that holds fits, and the most
    // links the first fit of either direction promises.
    struct TScanSq {
        int16_t X = 0, Y = 0;
        uint8_t Links = 0;
    };
    // The largest link count among the usable fits; with squares, it also
    // appends the non-stop squares that hold fits, row by row.
    int BestLinksAvailable(std::vector<TScanSq>* squares = nullptr);
    // The most links the first fit of either direction promises.
    uint8_t FirstFitLinks(size_t index) const;
    bool Refused(const char16_t* w, int len, int depth) const;
    bool WaitForUser();
    void StartTry();
    void NewBestFill(int NumWords);
    void ApplyPendingRequests();
    bool CommandPending() const { return WantingQuit.load() != fcNone && WantingQuit.load() != fcTimeLimit; }
    // The given-up mark goes only over "no command", never over the user's.
    void GiveUpTry();
    void ClearGiveUp();
    bool IsLetter(char16_t c) const { return c >= kVocabFirstLetter; }
    bool IsStop(char16_t c) const { return c >= kVocabStop && c < kVocabFirstLetter; }
    bool InBoard(int x, int y) const { return x >= 1 - xmax && x <= xmax && y >= -ymax && y <= ymax; }
    uint32_t Random(uint32_t n) { return m_rng.Below(n); }
    QString KeyOf(const QString& word) const;
    void NoWordsMessage();

    // ---- main thread (VocabFillDisplay.cpp)
    void DrawChars(const QString& chars, bool redrawBlocks);
    void AcceptFill();
    QStringList UsedWordForms() const;
    void ShowWordsUsedNow(bool onlyIfVisible);
    QString GetFormattedWord(int Len, const char16_t* P);

    TGrid* TheGrid = nullptr;
    TVocabFillOptions m_opts;
    int xmaxymax = 0;
    int MaxDim = 0;
    std::array<std::unique_ptr<TWideAutoWordList>, 51> m_wds;
    std::vector<TFillSq> m_squares;
    std::vector<char16_t> m_ch;
    // The look-up pattern of each length (FindFitsFromStart).
    std::array<QString, 51> m_patterns;
    std::array<std::vector<uint64_t>, 2> m_fitBits;
    // By direction and board square: the links of the first fit (0 none).
    std::array<std::vector<uint8_t>, 2> m_firstLinks;
    std::vector<TFitUndo> m_fitLog;
    std::vector<TFitRec> m_fitLogRecs;
    // The squares of the free-square searches under way, deepest last.
    // Every placement tried is taken back, so a search's squares keep their
    // fits, except where a square's fits were looked up again outside a
    // placement: those are counted.
    std::vector<TScanSq> m_scan;
    uint64_t m_refits = 0;
    bool m_logFits = false;
    int m_rowWords = 1;
    QPoint Max, Min, MinPos, MaxPos;
    std::vector<TInsertedRec> InsertedWords;
    std::vector<TPointAndDirec> MustFillList;
    int TotLinks = 0;
    int MustFilled = 0;
    bool AfterFirstAllowMustFill = false;
    bool AllowMustFill = false;
    int MustAdded = 0;
    int FillTry = -1;
    int LastFillTry = -1;
    int MaxToTryNum = 100;
    int MaxToTryPoor = 40;
    // Runs of letters a fixed shape already holds, placed as fixed words.
    std::deque<std::u16string> m_fixedRuns;
    std::vector<TVocabPrevFill::Word> m_fixedWords;
    // A fixed shape as read from the grid (per square 7, 14 or a letter
    // key) and its slots, across before down square by square.
    std::vector<char16_t> m_shape;
    std::vector<TFixedSlot> m_slots;
    TRandom m_rng;
    bool m_prepared = false;
    // Requests of the main thread that the engine applies where it stands:
    // an empty best after "next" on the latest fill, and the words-used
    // window (which reads the candidate lists the engine marks).
    std::atomic<bool> m_resetBest{false};
    std::atomic<bool> m_wordsUsedWanted{false};
    // The stored fills (main thread only).
    std::vector<TVocabPrevFill> m_fills;
};

} // namespace qlx
