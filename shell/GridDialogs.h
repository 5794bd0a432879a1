#pragma once
// The grid's dialogs port as the puzzle window installs it. The dialogs of
// other subsystems join it as they are built; what is not here behaves as
// cancelled (the port's defaults).

#include "grid/GridPorts.h"
#include "wordlists/WordScores.h"

#include <QPointer>
#include <QWidget>

namespace qlx {

// A puzzle as the word-score dialogs see it.
class TGridScorePuzzle : public IScorePuzzle {
public:
    explicit TGridScorePuzzle(TGrid& grid)
        : m_grid(grid)
    {
    }
    QStringList Answers(bool unformatted) const override;
    QString LastFillList() const override;
    QString DefaultList() const override;
    void SelectSlots(const std::vector<const void*>& ids) override;
    void SetAnswer(const void* slot, const QString& answer, const QString& format) override;

private:
    TGrid& m_grid;
};

class TGridDialogs : public IGridDialogs {
public:
    // parent: the window that owns the modal boxes (may be null).
    explicit TGridDialogs(QWidget* parent)
        : m_parent(parent)
    {
    }

    // A modal wait ("WaitDi") with a "Cancelar" button ("CancelBtn"): work
    // runs on a pool thread; Esc or Cancel sets the flag work reads, and the
    // wait returns once work has ended. An exception of work is raised here.
    void RunWithWait(TGrid& grid, const QString& text,
                     const std::function<void(const std::atomic<bool>& cancel)>& work) override;
    // The suggestion and find-word windows are there.
    bool HasWordSearchDialogs() const override { return true; }
    // The main window's suggestion window for the slot.
    TAutoFindResult AutoFindMatch(TGrid& grid, const TAutoFindRequest& request) override;
    // The main window's find-word window on this grid, searching at once.
    void ShowWordFind(TGrid& grid, const TWordFindRequest& request) override;
    // The program's one clue editor on the slot at the cursor.
    void ClueEditor(TGrid& grid) override;
    // "Editor de cuadrado de pista" on a clue square.
    std::optional<TClueSquareEdit> ClueSquareEditor(TGrid& grid, const TClueSquare& sq) override;
    // "Vincular Pistas" on the grid's selection.
    bool LinkClues(TGrid& grid) override;
    // "Prop. de la pista": from the review window it is owned by that
    // window and applies without closing.
    void ClueFormat(TGrid& grid, const TClueFormatData& values, bool fromReview,
                    const std::function<void(const TClueFormatData&)>& apply) override;
    // "Prop. de cuadrados" on the cursor square and the selection.
    std::unique_ptr<TPropSquare> SquareProperties(TGrid& grid, const TSquare& cursorSq, const TPropMixed& mixed,
                                                  bool multiLetter) override;
    // "TPasteDi" for placing or editing a picture on cells.
    TPasteImageResult PasteImageDialog(TGrid& grid, TPasteImageData& data) override;
    // "Uso de lista de palabras", filled from data and opened at page.
    std::optional<TListUsageData> ListUsage(TGrid& grid, const TListUsageData& data, int page) override;
    // "Información del rompecabezas"; the copyright box only when the
    // puzzle's own window owns it.
    bool PuzzleInformation(TGrid& grid, TPuzzleInfo& info, QObject* owner) override;
    // "Ver/Editar puntuaciones de palabras" on the puzzle's words.
    void WordScores(TGrid& grid, const TWordScoresData& data) override;
    // The program's one statistics window at page.
    void Statistics(TGrid& grid, int page) override;
    // "Rellenado Sudoku" with the first difficultyChoices difficulties.
    std::optional<TSudokuFillChoice> SudokuFillSettings(TGrid& grid, int difficultyChoices) override;

    // The dictionary program's look-up, for the word-score dialog.
    std::function<void(const QString&)> LookupWord;
    std::function<bool()> CanLookup;

private:
    QPointer<QWidget> m_parent;
};

} // namespace qlx
