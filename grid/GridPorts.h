#pragma once
// Ports through which the grid model reaches the layers above it. The upper
// layer installs them (the puzzle window and the grid widget); off-screen
// grids and tests run with none installed or with fakes, so every call site in
// the model checks for null.

#include "base/PuzzleTypes.h"
#include "grid/GridServices.h"
#include "grid/PropSquare.h"
#include "grid/PuzzleInfo.h"

#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qlx {

class TSquare;
class TGrid;
class TKeyWord;
class TClueSquare;
class TWordListNameList;
class TWordList;

// The main window's word settings that word insertion, auto-find and the
// default list read.
struct TGridWordSettings {
    bool AutofindAlternatives = false; // complete words: search with only locked letters
    bool CheckIntersections = false; // the suggestion dialog checks crossings
    QString Vowels; // the vowels of the "@" wildcard
    bool GlobalListUsage = false; // one set of lists for every puzzle
    QStringList GlobalAutoFindLists;
    QString GlobalDefaultList;
};

// The program's word-list usage settings that the usage dialog shows and
// changes (the puzzle's own searched lists are the grid's WordLists).
struct TListUsageSettings {
    QStringList AllLists; // every word list of the list folder
    bool GlobalListUsage = false;
    QStringList GlobalAutoFindLists;
    QString AnagramList;
    QString SpellList;
    TListUsageRec ListUsages;
    TSpellRec SpellRec;
    bool CheckIntersections = false;
    bool AutoFindShowScores = false;
    bool GridInsightAutoFill = true; // the checker follows the puzzle's fill settings
    QString GridInsightList;
    int GridInsightMinScore = 0;
    int GridInsightSubStringLength = 0;
};

// What the grid's widget does for the model: repaint, scroll, zoom and the
// screen's colours.
class IGridView {
public:
    virtual ~IGridView() = default;

    // Repaints the cells in the inclusive cell range (1-based columns and rows).
    virtual void RedrawCells(const QRect& cells) = 0;
    // Repaints one cell whose inside changed (a letter typed, new colours)
    // while its kind, bars and the lines around it stayed: a view may leave
    // out the lines and the neighbours' edges.
    virtual void RedrawInside(const QPoint& cell) { RedrawCells(QRect(cell, cell)); }
    // Repaints the whole grid (lines, squares and overlays).
    virtual void RedrawAll() = 0;
    // Hides / shows the cursor at the model's cursor square.
    virtual void EraseCursor() = 0;
    virtual void DrawCursor() = 0;
    // One edit's redraws (a letter typed and the cursor moved on) come
    // between these: a view may collect them and paint each square once
    // when the outermost edit ends, before the model's call returns.
    virtual void BeginRedraws() { }
    virtual void EndRedraws() { }

    // Scrolling of the parent puzzle window, in its client pixels. False when
    // the grid is not inside a scrolling window (nothing to scroll).
    struct TScrollState {
        QRect CellRect; // the cursor cell in the parent's client coordinates
        int ClientWidth = 0;
        int ClientHeight = 0;
        int Margin = 0; // the puzzle window's margin around the grid
        int HorzPos = 0; // current scroll positions
        int VertPos = 0;
    };
    virtual bool ScrollState(const QRect& cellInGrid, TScrollState& state) = 0;
    virtual void SetScrollPos(Qt::Orientation orientation, int pos) = 0;
    // Moves the mouse pointer to a point of the grid and lets pending input be
    // processed (after a scroll caused by a mouse press).
    virtual void MoveMouseTo(const QPoint& gridPoint) = 0;

    // Re-applies the window's zoom after a change of the puzzle kind.
    virtual void ApplyZoom() = 0;
    // The grid took a new screen cell size: the control takes the grid's
    // picture size (TGrid::GridPixelWidth/Height) and the window shows or
    // hides the copyright line (the grid's Layout().CopyrightLabelShown).
    virtual void ZoomChanged() { }
    // The screen's window-text colour (the default grid colour).
    virtual TColor WindowTextColor() const = 0;
    // Page Up / Page Down on the grid scroll the puzzle window by a page.
    virtual void ScrollPage(bool /*down*/) { }
};

// Groups a view's redraws for the length of one edit.
class TRedrawGroup {
public:
    explicit TRedrawGroup(IGridView* view)
        : m_view(view)
    {
        if (m_view)
            m_view->BeginRedraws();
    }
    ~TRedrawGroup()
    {
        // A picture that cannot be painted now (no memory for it) keeps the
        // old one; the edit itself stands.
        try {
            if (m_view)
                m_view->EndRedraws();
        } catch (...) {
        }
    }
    TRedrawGroup(const TRedrawGroup&) = delete;
    TRedrawGroup& operator=(const TRedrawGroup&) = delete;

private:
    IGridView* m_view;
};

// Services of the main window and the puzzle window that the model uses.
class IGridHost {
public:
    virtual ~IGridHost() = default;

    // The main window's default for showing square numbers.
    virtual bool DefShowNumbers() const = 0;
    // Puzzle windows are being made hidden, only to be exported, converted
    // or previewed: the screen zoom is left alone.
    virtual bool MakeHiddenMDI() const { return false; }
    // Caption of the main window's direction button.
    virtual void SetDirectionButton(const QString& caption) = 0;
    // The grid-checker panel of the status bar: a lock glyph in a font, or an
    // empty text to clear it.
    virtual void SetLockPanel(const QString& text, const QString& fontName, int pointSize) = 0;
    // The cursor moved: the status bar shows the square under it.
    virtual void CursorStatusChanged() = 0;
    // The puzzle window hides its clue menu (puzzles without clues).
    virtual void HideClueMenu() = 0;
    // A text in the main window's status bar.
    virtual void StatusMsg(const QString& text) = 0;
    // The grid was marked changed (the main window's auto-backup timer runs).
    virtual void GridMarkedChanged() { }
    // The one-time hint dialog: shown unless the user chose not to see the
    // hint with this key again.
    virtual void ShowHintOnce(const QString& caption, const QString& text, const QString& hintKey, int helpTopic) = 0;
    // The one-time hint switched off by a bit of the stored hint mask.
    virtual void ShowHintOnceBit(const QString& caption, const QString& text, int32_t hintBit, int helpTopic)
    {
        ShowHintOnce(caption, text, QString::number(hintBit), helpTopic);
    }
    // The main window's setting that keeps written clues on their squares
    // when the letters change.
    virtual bool NoOrphaning() const = 0;
    // The puzzle window's running fill engine is a vocabulary filler.
    virtual bool VocabFillRunning() const = 0;

    // The fill buttons of the main window, pressed from the grid's keys while
    // a fill runs.
    enum class TFillButton : uint8_t { Previous, Next, Cancel, Accept, RefillFromStart };
    virtual void PressFillButton(TFillButton /*button*/) { }
    // The running fill engine's status text (shown when the grid is clicked
    // during a fill).
    virtual QString FillEngineStatus() const { return QString(); }
    // The main window's setting: Right with the direction down (and Down with
    // it across) switches the direction instead of moving.
    virtual bool RightDownToggle() const { return false; }
    // The puzzle window's keyword command, run on a keyword just drawn.
    virtual void KeywordCommand(TKeyWord* /*keyword*/) { }
    // Brings the main window to the front (a symbol the grid did not take).
    virtual void ShowMainWindow() { }

    // The main window's word settings.
    virtual TGridWordSettings WordSettings() const { return {}; }
    virtual void SetGlobalDefaultList(const QString& /*name*/) { }
    // The open list offered to a puzzle that names no open list: the one
    // saved as the automatic-fill choice, else the list of the program's
    // language; empty when neither is open.
    virtual QString OfferedListName() const { return {}; }
    // The main window's open word lists (names with their lists); null when
    // none are loaded.
    virtual const TWordListNameList* OpenWordLists() const { return nullptr; }
    // The entries of the word black list; nothing when its file does not exist.
    virtual std::optional<QStringList> LoadBlackList() const { return std::nullopt; }
    // ---- style check, background checker, statistics
    // The colour of squares that break the style rules.
    virtual TColor StyleCheckCol() const { return 0xFF00FF; }
    // The text the status bar's message panel shows now.
    virtual QString StatusText() const { return QString(); }
    // The background checker's options (global, from the main settings).
    virtual TGridInsightOptions GridInsightOptions() const { return {}; }
    // The word lists of the puzzle's fill settings, and a list by name.
    virtual std::vector<TWordList*> PuzzleFillLists(const TGrid& /*grid*/) { return {}; }
    virtual TWordList* WordListNamed(const QString& /*name*/) { return nullptr; }
    // ---- the automatic fill
    // The names of the main window's word lists (sorted) and of its theme
    // lists, and the folder of the theme lists.
    virtual QStringList FillWordListNames() const { return {}; }
    virtual QStringList ThemeListNames() const { return {}; }
    virtual QString ThemeListFolder() const { return {}; }
    // The fill dialog for this grid and, on OK, the start of its fill;
    // tryAgain: the dialog comes back after a fill that found nothing.
    virtual void FillDialog(TGrid& /*grid*/, bool /*tryAgain*/) { }
    // The word-list usage settings; none when the host keeps no lists.
    virtual std::optional<TListUsageSettings> ListUsageSettings() const { return std::nullopt; }
    // Stores changed usage settings; with saveDefault also as the program's
    // defaults.
    virtual void SetListUsageSettings(const TListUsageSettings& /*s*/, bool /*saveDefault*/) { }
    // The font colour of the grid-checker button (green, grey or maroon).
    virtual void SetCheckerButtonColor(TColor /*color*/) { }
    // The grid's puzzle window is shown (edits of hidden copies start nothing).
    virtual bool GridWindowVisible() const { return true; }
    // Refreshes the clue review window, when it is open, for this grid.
    virtual void ReviewChanged(TGrid& /*grid*/) { }
    // Opens the clue review window for this grid.
    virtual void ShowReview(TGrid& /*grid*/) { }
    // Refreshes the statistics window, when it is open.
    virtual void UpdateStatistics(TGrid& /*grid*/) { }
    // The status bar's position panel (the cursor's column and row).
    virtual void SetPositionPanel(const QString& /*text*/) { }
    // The puzzle's changed mark flipped: the recent-files list and the
    // window captions show it.
    virtual void ChangedMarkToggled() { }
    // The undo list became empty, or holds a first step again.
    virtual void UndoListChanged() { }

    // ---- clues
    // The main window's choice of database clue (oldest, newest, random),
    // its newest-first order, whether database answers keep their own
    // format, and whether fill-in answers are upper-cased.
    virtual TDefDatClue DefDatClue() const { return TDefDatClue::DcOldest; }
    virtual bool ShowRecentCluesFirst() const { return false; }
    virtual bool UseDatabaseWordFormat() const { return false; }
    virtual bool UppercaseFillIns() const { return false; }
    // The text written for a clue that has none, and the answer kinds the
    // main window writes in upper case.
    virtual QString NoClueTxt() const { return QString(); }
    virtual TUpperCaseAnswers UppercaseAnswers() const { return {}; }
    // The dictionary library's clue command (when the library is loaded).
    virtual void DictionaryClueCommand() { }
    // The main window's clue printout layout, and storing a new one (also as
    // the default when asked).
    virtual TCluePrintoutRec CluePrintout() const { return {}; }
    virtual void SetCluePrintout(const TCluePrintoutRec& /*rec*/, bool /*saveAsDefault*/) { }
};

// The clue-square editor's result: the lines, the layout, the arrows with
// the side arrows' heights, and where to go on (+1 next clue square, -1
// previous, 0 stay).
struct TClueSquareEdit {
    QStringList Lines;
    int MaxLines = 5;
    bool HalfLines = false;
    DirSet Direcs;
    TDiagSet DiagDirecs;
    float LeftRaiseFraction = 0.5f;
    float RightRaiseFraction = 0.5f;
    int NextDirec = 0;
};

// The values of the clue-format dialog.
struct TClueFormatData {
    double NumSpace = 0; // of the clue number, as shown (thousandths / 1000)
    double BetweenSpace = 0;
    bool BoldNum = false;
    bool RightNum = false;
    bool AlignLeft = false;
    bool PeriodNum = false;
    bool HideNum = false;
    bool OneLets = false;
    QString AcText, DnText;
    bool Bold = false, Italic = false, Underlined = false;
    bool Centred = false;
    TClueNumbering NumberMethod = TClueNumbering::ClNormal;
    bool PrintSolLen = false;
    bool IfNum = false;
    bool IfNumEnabled = true;
    QString ATxt, DTxt;
    QString LinkTxt;
    QString AlphabetTxt;
    QString FillInText;
    int ColumnSpace = 6, ClueWidth = 50, GutterWidth = 5;
    bool SaveAsDefault = false;
};

class TWordSlotId;

// The word-score dialog's content: list names, the one to choose, and the
// puzzle's whole words with their slots (null for a word-search key word).
struct TWordScoresData {
    QStringList Lists;
    int SelectedList = -1;
    std::vector<std::pair<QString, TWordSlotId*>> Words;
};

// One call per dialog that a grid operation opens; each returns plain data.
// Operations that open dialogs add their calls here; with no dialogs port
// installed such an operation behaves as if the dialog was cancelled.
class IGridDialogs {
public:
    virtual ~IGridDialogs() = default;

    // The square-properties dialog filled from the cursor square, with the
    // controls on which the selection disagrees shown mixed. On OK it returns
    // the model square with its change flags; the grid applies it. Null when
    // cancelled.
    virtual std::unique_ptr<TPropSquare> SquareProperties(TGrid& /*grid*/, const TSquare& /*cursorSq*/,
                                                          const TPropMixed& /*mixed*/, bool /*multiLetter*/)
    {
        return nullptr;
    }

    // Whether the suggestion dialog and the word finder below are installed.
    // Until they are, a right click on a letter square only places the
    // cursor: the click asks for no search that nobody would show.
    virtual bool HasWordSearchDialogs() const { return false; }

    // The live suggestion dialog for one slot.
    struct TAutoFindRequest {
        // One character per letter of the slot, BlankLetter for a blank; a
        // multi-letter square gives its whole text.
        QString Template;
        // One entry per template character: for a blank with a crossing slot,
        // that slot's text (BlankLetter for blanks) and the 1-based position
        // of this square in it; otherwise an empty text and 0.
        struct TInterlock {
            QString Text;
            int Pos = 0;
        };
        std::vector<TInterlock> Interlocks;
        QStringList ListNames; // one tab per list, in order
        std::vector<TWordList*> Lists;
        int DefIndex = -1; // the tab shown first
        bool CrossButton = false; // check the crossing words
        QString SolWd; // the slot's answer when it is complete
    };
    struct TAutoFindResult {
        QString Word; // the chosen word as the list writes it; empty: none
        TWordList* List = nullptr; // the list it came from
        bool ListsChanged = false; // the user changed the lists in the dialog
        bool DoFindWord = false; // the user asked for a pattern search
        QString SearchText; // the dialog's search text for that search
    };
    virtual TAutoFindResult AutoFindMatch(TGrid& /*grid*/, const TAutoFindRequest& /*request*/) { return {}; }

    // The modeless word finder, retargeted to this grid: it shows, runs the
    // search for the text and calls TGrid::FindWordMatchesClick (null at the
    // start of each search, the selected key forms when a match is clicked).
    // It holds the grid by a guarded pointer. A text that begins with a
    // backslash is a regular expression.
    struct TWordFindRequest {
        QString SearchText;
        bool FixedSelection = false; // previews go into the selected run
        int OnShowTabIndex = -1; // the list shown first
        int MaxWordLen = 0;
    };
    virtual void ShowWordFind(TGrid& /*grid*/, const TWordFindRequest& /*request*/) { }

    // The sudoku settings for a random sudoku: difficultyChoices (2 to 4)
    // choices are offered. Nothing when cancelled.
    struct TSudokuFillChoice {
        bool FillOnly = false; // "Sólo relleno aleatorio"
        bool Symmetric = true; // givens placed point-symmetrically
        int Difficulty = 1; // 0 very easy .. 3 hard
    };
    virtual std::optional<TSudokuFillChoice> SudokuFillSettings(TGrid& /*grid*/, int /*difficultyChoices*/)
    {
        return std::nullopt;
    }

    // Runs work off the main thread under a modal wait whose Esc or Cancel
    // sets the flag that work reads; returns when work has ended. Without a
    // dialogs port the work runs at once on the calling thread.
    virtual void RunWithWait(TGrid& /*grid*/, const QString& /*text*/,
                             const std::function<void(const std::atomic<bool>& cancel)>& work)
    {
        const std::atomic<bool> never{false};
        work(never);
    }
    // The clue editor for the slot at the grid's cursor; it changes the
    // grid's clues itself.
    virtual void ClueEditor(TGrid& /*grid*/) { }
    // The clue-square editor on a clue square; none when cancelled.
    virtual std::optional<TClueSquareEdit> ClueSquareEditor(TGrid& /*grid*/, const TClueSquare& /*sq*/)
    {
        return std::nullopt;
    }
    // The clue-format dialog with the grid's values; apply is called each
    // time the user applies (from the review window the dialog stays open).
    virtual void ClueFormat(TGrid& /*grid*/, const TClueFormatData& /*values*/, bool /*fromReview*/,
                            const std::function<void(const TClueFormatData&)>& /*apply*/)
    {
    }
    // The link-clues dialog; True when it changed the grid.
    virtual bool LinkClues(TGrid& /*grid*/) { return false; }
    // The word-score dialog.
    virtual void WordScores(TGrid& /*grid*/, const TWordScoresData& /*data*/) { }

    // The paste-picture dialog, for placing a picture and for editing one:
    // the block of cells, border, visibility in the solution, the arrow
    // (list item 0 none, 1..12 the arrows, 13..20 the diagonals) and its
    // cell, the link. The dialog keeps its own limits and rules; Delete is
    // the editing dialog's delete button.
    struct TPasteImageData {
        QString Caption;
        bool Editing = false; // delete and export buttons shown
        int Left = 1, Top = 1, Width = 1, Height = 1;
        int MaxLeft = 1, MaxTop = 1, MaxWidth = 1, MaxHeight = 1;
        bool Border = false;
        bool ShowInSol = false;
        int ArrowItem = 0;
        int GridX = 1, GridY = 1;
        QString Link;
        // The loaded picture: its kind and bytes, for the export button.
        int PictureKind = 0;
        QByteArray PictureData;
    };
    enum class TPasteImageResult : uint8_t { Cancel, OK, Delete };
    virtual TPasteImageResult PasteImageDialog(TGrid& /*grid*/, TPasteImageData& /*data*/)
    {
        return TPasteImageResult::Cancel;
    }
    // The word-list usage dialog, opened at page (0 suggestions, 1 word
    // finding, 2 grid checker, 3 grid fill, 4 anagrams, 5 spelling).
    struct TListUsageData {
        TListUsageSettings Settings;
        QStringList Searched; // the lists the suggestions search
        bool UseAll = false;
        QString DefaultList;
        bool SaveDefault = false;
    };
    virtual std::optional<TListUsageData> ListUsage(TGrid& /*grid*/, const TListUsageData& /*data*/, int /*page*/)
    {
        return std::nullopt;
    }
    // The puzzle information dialog owned by owner (null: the grid's
    // window), filled from info; True on OK with info holding the answer.
    virtual bool PuzzleInformation(TGrid& /*grid*/, TPuzzleInfo& /*info*/, QObject* /*owner*/) { return false; }
    // The program's one statistics window, shown without waiting at page
    // for this grid.
    virtual void Statistics(TGrid& /*grid*/, int /*page*/) { }
};

// Operations that the editing rules call but that belong to other parts of
// the model or to other subsystems: word insertion, the auto-find suggestion, word-list changes and the keyword
// texts. The puzzle window installs the implementation; with none installed
// the calls do nothing (CheckEditView then refuses outside the edit view
// without a message).
class IGridEditServices {
public:
    virtual ~IGridEditServices() = default;

    // Outside the edit view: tells the user and returns True.
    virtual bool CheckEditView(TGrid& grid) = 0;
    // Removes a word from the default word list; False when there is no
    // default list (nothing else then happens).
    virtual bool RemoveFromDefaultWordList(TGrid& grid, const QString& word) = 0;
};

} // namespace qlx
