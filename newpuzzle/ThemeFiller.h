#pragma once
// Fitting theme words into the slots of a grid pattern: each word takes a
// slot of its length so that crossing letters agree, and the fit is written
// into the grid as theme words. The search runs on the main thread, is
// limited to 1.5 seconds a call, and steps through alternative fits: the n-th
// complete fit under a seed repeats for the same seed and n.

#include "base/Random.h"

#include <QPoint>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace qlx {

class TGrid;
class TSquare;

// What the fitter needs of the program around it while it searches.
class IThemeFitHost {
public:
    virtual ~IThemeFitHost() = default;
    // A steady clock in milliseconds.
    virtual int64_t NowMs() = 0;
    // Lets pending events run between search steps; no input may reach the
    // searched grid meanwhile.
    virtual void ProcessPendingMessages() = 0;
    // The user asked to stop the search (Escape).
    virtual bool CancelRequested() = 0;
    // The main window's setting that keeps written clues on their squares
    // when letters change; off while words are placed.
    virtual bool NoOrphaning() const = 0;
    virtual void SetNoOrphaning(bool on) = 0;
    // The grid shows on screen: placed words are then drawn.
    virtual bool GridShown(const TGrid& grid) const = 0;
};

struct TFitThemeOpts {
    bool ThemeSym = false; // words in 180-degree symmetric pairs
    bool Ordered = false; // words in the given order along across slots
    bool NoLonger = false;
    int32_t TestFails = 0; // words allowed no slot when lengths are compared
    int32_t AllowFails = 0; // words allowed to stay out of the fit
    QString RebusLetters; // strings of one square, by commas, semicolons or spaces
};

// One word slot of the searched grid.
struct TSlot {
    QPoint Pos; // start square (1-based)
    bool D = false; // across
    bool Odd = false; // symmetric: its own 180-degree image
    int Order = 0; // index of the start square in the square array
    QPoint PairPos; // symmetric: start of the image slot
    int L = 0;
    int LastWordIx = 0; // ordered: highest word index it can take
    int FirstWordIx = 0; // ordered: lowest word index it can take
    bool MustPair = false; // symmetric ordered: a later word must take it
    std::vector<TSquare*> Squares; // its squares, start first
};

class TThemeFiller {
public:
    static constexpr int MaxSlotLen = 50;
    static constexpr int64_t TimeLimitMs = 1500;
    // The first character standing for a rebus string while words are
    // searched: private-use code points, never a letter, a control or a
    // character of a word.
    static constexpr char16_t RebusCodeBase = 0xE000;
    static constexpr int MaxRebusStrings = 0x1000;

    explicit TThemeFiller(IThemeFitHost* host, TFitThemeOpts opts = {});
    ~TThemeFiller();
    TThemeFiller(const TThemeFiller&) = delete;
    TThemeFiller& operator=(const TThemeFiller&) = delete;

    // Turns RebusLetters into RebusStrings; run after changing Opts.
    void InitOpts();

    // Fits the words of L into grid. lastSeed >= 0 reseeds the filler's own
    // generator first. fillNum = n asks for the n-th complete fit; 0 only
    // asks whether the words fit (the first fit, slots not shuffled).
    // minFill: the least number of words that must take part. True when a
    // fit was written into the grid; otherwise the grid, its style check,
    // undo list and the no-orphaning setting are as before the call.
    bool FitWords(TGrid& grid, const QStringList& L, int64_t lastSeed, int fillNum, int minFill);

    // The squares a word takes: separators left out, each rebus string one.
    int GridLength(const QString& s) const;

    TRandom& Random() { return m_random; }
    const QStringList& RebusStrings() const { return m_rebusStrings; }

    TFitThemeOpts Opts;
    int MaxFill = 0; // most words placed in any partial fit of the last call
    bool TimedOut = false;
    bool Cancelled = false; // the last call was stopped by the user

private:
    struct TWord {
        QString Coded; // rebus strings replaced by their codes
        QString Uncoded; // as cleaned, before coding
        QString Letters; // upper case, no separators: one character a square
        int Len = 0;
    };

    void Clear();
    void BuildSlots();
    QString Code(const QString& word) const;
    bool LettersFit(const TSlot& s, const QString& letters) const;
    void WriteLetters(TSlot& s, const QString& letters);
    QStringList SquareTexts(const TSlot& s) const;
    void RestoreTexts(TSlot& s, const QStringList& texts);
    void Insert(const TSlot& s, const TWord& w);
    bool DeadEnd();
    bool Stop() const { return TimedOut || Cancelled; }
    bool DoFill(int i, int j, int p, int a, bool pair, int& counter);
    bool OrderedBounds();
    bool DoOrdered(int d, int prevOrder, int& counter);
    void DecodeRebus();
    int ImageIndex(const std::vector<TSlot*>& list, const TSlot& s) const;

    IThemeFitHost* m_host;
    TRandom m_random{kFillSeed}; // the fill engines' fixed start
    QStringList m_rebusStrings;
    TGrid* m_grid = nullptr;
    std::array<std::vector<TSlot*>, MaxSlotLen + 1> m_slots; // by length
    std::array<bool, MaxSlotLen + 1> m_oddLen{};
    std::vector<std::unique_ptr<TSlot>> m_allSlots;
    std::vector<TSlot*> m_orderedSlots; // ordered mode: the slots shuffled
    std::vector<TWord> m_allWds;
    int m_needed = 0; // words that must be placed
    int m_mustPairCount = 0;
    int64_t m_fillStart = 0;
    int64_t m_deadEnds = 0; // kept across calls
    bool m_wantDraw = false;
};

} // namespace qlx
