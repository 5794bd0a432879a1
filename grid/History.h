#pragma once
// The undo list of a grid: before a square changes, its previous state is
// recorded as a short code; commands mark where one user operation ends, so
// that one Undo restores one operation. There is no redo.

#include <QPoint>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace qlx {

class TClue;
class TGrid;
class TSquare;

// Where every clue of a grid stood (a slot's square and direction, or the
// orphans), with a copy of each for a clue freed since: an operation that
// changes where words start moves clues, and its undo puts them back.
struct TClueArrangement {
    struct TPlace {
        QPoint At; // (0, 0) for an orphan
        bool Across = false;
        quint64 Serial = 0;
        std::shared_ptr<const TClue> Copy;
    };
    std::vector<TPlace> Places;
};

// Codes of the previous state besides a letter text (empty = blank, " " =
// block).
constexpr char16_t HistClueSquare = 0x0001;
constexpr char16_t HistVoid = 0x0002;
constexpr char16_t HistTopBar = 0x0003;
constexpr char16_t HistLeftBar = 0x0004;
// Followed by one character holding a clue square's previous arrow set.
constexpr char16_t HistArrows = 0x0005;
constexpr char16_t HistFilledSq = 0x0007;
// Followed by a coded puzzle's alphabet and code as they were, before the
// edit brought a letter the code lacked.
constexpr char16_t HistCode = 0x0008;
// Followed by 'A' or 'D': what a slot's clue stored beside its text before
// an edit changed it (its answer, theme mark, format and spelling); the
// entry's `ClueKept` is a copy, or none when the slot had no clue.
constexpr char16_t HistClue = 0x0009;
// The grid's border was thin before the edit thickened it.
constexpr char16_t HistThinBorder = 0x000A;
// Followed by two characters: the grid's own locks as they were (the grid,
// its pattern, its bars: bits 1, 2, 4) and its symmetry.
constexpr char16_t HistRules = 0x000B;
// The whole square as it was (colours, circle, numbers, a clue square's
// lines and arrows...): its copy is the entry's `Kept`.
constexpr char16_t HistWholeSquare = 0x0006;

class THistList {
public:
    // Positions are 16-bit: grids are far smaller than that.
    struct THist {
        QString Ch;
        uint16_t X = 0;
        uint16_t Y = 0;
        bool EndOp = false;
        // A detached copy of the square, for HistWholeSquare.
        std::shared_ptr<const TSquare> Kept;
        // For HistClueSquare: the very clue square the edit took away, which
        // the grid keeps; another clue square made and taken away at the
        // same place since is not it.
        const TSquare* Replaced = nullptr;
        // On an operation's first entry: the clues as they stood before it
        // (dropped once the operation turns out to have moved none).
        std::shared_ptr<const TClueArrangement> Clues;
        // For HistClue: the slot's clue as it was.
        std::shared_ptr<const TClue> ClueKept;
    };

    static constexpr int MaxEntries = 12000;
    static constexpr int TrimCount = 300;

    explicit THistList(TGrid* grid);

    void AddItem(int x, int y, const QString& code, std::shared_ptr<const TSquare> kept = {},
                 const TSquare* replaced = nullptr);
    void ChangeTBar(const TSquare& sq);
    void ChangeLBar(const TSquare& sq);
    // Records a slot's clue before an edit changes its answer, theme mark
    // or format, or makes it.
    void KeepClue(const TSquare& sq, bool across);
    // Records the arrows a clue square had before an edit took some away.
    void ChangeArrows(const TSquare& sq, uint16_t previousArrows);
    // The closing mark of the newest entry (True for an empty list).
    bool EndOp() const;
    void SetEndOp(bool on);
    // Undoes the newest operation.
    void Undo();
    // Makes every entry recorded after the position `since` (a HistPos read
    // before a command) one operation, closed: a command made of several
    // closed edits undoes in one step.
    void JoinSince(int since);

    bool HistOn = true;
    int HistPos() const { return m_histPos; }
    const std::vector<THist>& HistItems() const { return m_items; }
    // Forgets every entry (after operations that cannot be undone).
    void Clear();
    // The saved file is the puzzle at this position: an undo back to it
    // clears the changed mark, an edit past it sets it again.
    void MarkSaved();
    // A change the list does not hold: no undo leads back to the saved file.
    void LoseSaved();
    bool AtSaved() const { return m_savedReachable && m_histPos == m_savedPos; }
    // Whether the newest operation only set the grid's own rules (locks,
    // symmetry): its undo is open while the grid is locked, as it may take
    // that lock back.
    bool NewestOnlyRules() const;
    // How many times the list was forgotten: an edit that cannot be undone
    // tells itself from one that left the list as it was.
    int ClearCount() const { return m_clearCount; }
    // Keeps the clues as they stand for the operation about to open, when
    // it moves some before its first square is recorded.
    void NoteClues();

private:
    void UndoEntry(const THist& entry);
    // Tells the grid's host that Undo has become possible or impossible.
    void EmptinessChanged();
    // Drops the clue arrangement of the newest operation when it left every
    // clue where it was.
    void SettleClues();

    TGrid* m_grid;
    std::vector<THist> m_items;
    int m_histPos = -1;
    std::shared_ptr<const TClueArrangement> m_pendingClues;
    int m_savedPos = -1;
    int m_clearCount = 0;
    bool m_savedReachable = true;
};

// Undo recording off for a scope (an import writes squares that no undo
// should take back); back as it was on every path out.
class THistOff {
public:
    explicit THistOff(THistList& hist)
        : m_hist(hist)
        , m_was(hist.HistOn)
    {
        hist.HistOn = false;
    }
    ~THistOff() { m_hist.HistOn = m_was; }
    THistOff(const THistOff&) = delete;
    THistOff& operator=(const THistOff&) = delete;

private:
    THistList& m_hist;
    bool m_was;
};

} // namespace qlx
