/*
 * Lets a test drive a real TGrid through its key and mouse handlers and then see what came of it.
 * EditGrid owns the grid together with the fakes it is wired to. Calls such as Key or Click go
 * into the grid, and what the grid asks of its surroundings lands in the fakes, which log the
 * request and return an answer held in a public field. A test therefore sets the answers first,
 * acts, and then reads the squares and the logs.
 */
#pragma once
// Fakes for the editing rules: edit services that record what the grid
// asked of later parts, and a grid fixture with screen geometry.

#include "GridFakes.h"

#include "grid/History.h"

#include <QString>

#include <memory>
#include <vector>

namespace qlx::test {

class FakeEditServices : public IGridEditServices {
public:
    bool CheckEditView(TGrid& g) override
    {
        // True means that the edit must be refused. That is the answer unless the edit view is on
        // and neither of the other two views is, and each refusal is counted.
        if (g.ViewState().EditView && !g.ViewState().FPuzView && !g.ViewState().SolutionView)
            return false;
        ++editViewRefusals;
        return true;
    }
    bool RemoveFromDefaultWordList(TGrid&, const QString& word) override
    {
        removedWords.push_back(word);
        return hasDefaultList;
    }

    int editViewRefusals = 0;
    std::vector<QString> removedWords;
    bool hasDefaultList = true;
};

class FakeDialogs : public IGridDialogs {
public:
    std::unique_ptr<TPropSquare> SquareProperties(TGrid&, const TSquare&, const TPropMixed& mixed,
                                                  bool multiLetter) override
    {
        // Logs just the kind of dialog asked for, so the list gives both the number of openings
        // and their order: {false} is one opening with multiLetter off.
        calls.push_back(multiLetter);
        propMixed.push_back(mixed);
        return propAnswer ? std::move(propAnswer) : nullptr;
    }
    bool HasWordSearchDialogs() const override { return wordSearchDialogs; }
    TAutoFindResult AutoFindMatch(TGrid&, const TAutoFindRequest& request) override
    {
        autoFinds.push_back(request);
        return autoFindAnswer;
    }
    void ShowWordFind(TGrid&, const TWordFindRequest& request) override { wordFinds.push_back(request); }
    std::optional<TSudokuFillChoice> SudokuFillSettings(TGrid&, int choices) override
    {
        sudokuChoices.push_back(choices);
        return sudokuAnswer;
    }
    void RunWithWait(TGrid&, const QString& text, const std::function<void(const std::atomic<bool>&)>& work) override
    {
        waits.push_back(text);
        // The work runs here, before the call returns, and the flag keeps one value throughout.
        // With cancelWaits set, the work finds itself cancelled at its first look.
        const std::atomic<bool> flag{cancelWaits};
        work(flag);
    }
    std::vector<bool> calls;
    std::vector<TPropMixed> propMixed;
    // The dialog's answer for the next call (consumed); null: cancelled.
    std::unique_ptr<TPropSquare> propAnswer;
    std::vector<TAutoFindRequest> autoFinds;
    TAutoFindResult autoFindAnswer;
    bool wordSearchDialogs = true;
    std::vector<TWordFindRequest> wordFinds;
    std::vector<int> sudokuChoices;
    std::optional<TSudokuFillChoice> sudokuAnswer;
    std::vector<QString> waits;
    bool cancelWaits = false;
};

// A grid on screen: 20-pixel cells, 1-pixel lines, 3-pixel bars, a 2-pixel
// border; every port installed.
struct EditGrid {
    static constexpr int Cell = 20;
    FakeGridHost host;
    FakeView view;
    FakeEditServices services;
    FakeDialogs dialogs;
    FakeChecker checker;
    // Declared last and so destroyed first, while the fakes it points to still exist. It holds
    // their addresses, so an EditGrid must stay where it was built.
    std::unique_ptr<TGrid> grid;

    EditGrid(int rows, int cols, const std::vector<QString>& pattern = {})
    {
        grid = std::make_unique<TGrid>(rows, cols, &host, &view);
        grid->Layout().CellSize = Cell;
        grid->Layout().LineWidth = 1;
        grid->Layout().BarWidth = 3;
        grid->Layout().BorderWidth = 2;
        grid->SetEditServices(&services);
        grid->SetDialogs(&dialogs);
        if (!pattern.empty())
            Paint(*grid, pattern);
        // Done after painting, so that Undo cannot take back the starting pattern and HasChanged
        // reports only the test's own edits.
        grid->HistList()->Clear();
        grid->SetHasChanged(false);
        grid->SetBackgroundFiller(&checker);
    }
    TGrid& operator*() { return *grid; }
    TGrid* operator->() { return grid.get(); }

    // The control pixel of a point inside a cell (dx, dy from its top-left).
    static QPoint Pixel(int col, int row, int dx = Cell / 2, int dy = Cell / 2)
    {
        // Columns and rows count from 1, and the 2 is the border. Pixel(2, 2, 19, 10) is (2 + 20 +
        // 19, 2 + 20 + 10) = (41, 32), the last pixel column of that cell.
        return QPoint(2 + (col - 1) * Cell + dx, 2 + (row - 1) * Cell + dy);
    }
    bool Key(TKeyCode key, TShiftState shift = {})
    {
        // KeyDown sets the key to 0 when it has dealt with it. It works on this function's own
        // copy, so callers can pass constants.
        grid->KeyDown(key, shift);
        return key == 0; // consumed
    }
    void Type(const QString& text)
    {
        for (QChar c : text) {
            QChar k = c;
            grid->GridKeyPress(k);
        }
    }
    void Click(int col, int row, TShiftState shift = {}, TMouseButton b = TMouseButton::mbLeft)
    {
        const QPoint p = Pixel(col, row);
        grid->MouseDown(b, shift, p.x(), p.y());
        grid->MouseUp(b, shift, p.x(), p.y());
    }
    // The kinds row by row: '#' block, '.' blank, '~' void, '*' clue square,
    // else the letter ('+' for a rebus).
    std::vector<QString> Rows() const
    {
        std::vector<QString> rows;
        for (int y = 1; y <= grid->ymax(); ++y) {
            QString row;
            for (int x = 1; x <= grid->xmax(); ++x) {
                const TSquare* sq = grid->GetSq(x, y);
                // Each square gives one character, so index x - 1 of a row is always column x,
                // even after a rebus. A picture void shows as 'P'.
                switch (sq->BlockType()) {
                case TBlock::Block: row += QLatin1Char('#'); break;
                case TBlock::Void: row += QLatin1Char('~'); break;
                case TBlock::ClueBlock: row += QLatin1Char('*'); break;
                case TBlock::PictureVoid: row += QLatin1Char('P'); break;
                case TBlock::NonBlock:
                    row += sq->IsBlank() ? QChar(u'.') : sq->IsRebus() ? QChar(u'+') : sq->WideLetter();
                    break;
                }
            }
            rows.push_back(row);
        }
        return rows;
    }
    // Undoes one operation (the first Undo may only show where it was).
    void UndoOp()
    {
        // An unchanged position after the first Undo means that it only showed the place, and the
        // second call does the work.
        const int pos = grid->HistList()->HistPos();
        grid->Undo();
        if (grid->HistList()->HistPos() == pos)
            grid->Undo();
    }
};

inline TShiftState Ctrl()
{
    return {TShiftItem::ssCtrl};
}
inline TShiftState Alt()
{
    return {TShiftItem::ssAlt};
}
inline TShiftState ShiftKey()
{
    return {TShiftItem::ssShift};
}

} // namespace qlx::test
