#pragma once
// Fakes of the ports the grid model calls, recording what it asked for.

#include "grid/Grid.h"
#include "tests/common/FakeGridHost.h"

#include <QString>

#include <functional>
#include <vector>

namespace qlx::test {

// A background checker that only counts the pauses it was asked for; the
// hook lets a test look at the grid at the moment of each pause.
class FakeChecker : public TBackgroundFillerPort {
public:
    void WaitStop() override
    {
        ++pauses;
        WantPause = true;
        WantingQuit = QuitStopPass;
        if (onPause)
            onPause();
    }
    bool WaitEnd() override
    {
        if (WantingQuit == QuitEnd)
            return false;
        WantingQuit = QuitEnd;
        return true;
    }
    TFail GetStatus() const override { return TFail::FUnknown; }

    int pauses = 0;
    std::function<void()> onPause;
};

class FakeView : public IGridView {
public:
    void RedrawCells(const QRect& cells) override { redrawn.push_back(cells); }
    void RedrawAll() override { ++fullRedraws; }
    void EraseCursor() override { ++erases; }
    void DrawCursor() override { ++draws; }
    bool ScrollState(const QRect& cellInGrid, TScrollState& state) override
    {
        if (!scrolling)
            return false;
        state = scroll;
        state.CellRect = cellInGrid.translated(scroll.Margin - scroll.HorzPos, scroll.Margin - scroll.VertPos);
        return true;
    }
    void SetScrollPos(Qt::Orientation o, int pos) override
    {
        (o == Qt::Vertical ? scroll.VertPos : scroll.HorzPos) = pos;
        scrolls.push_back({o, pos});
    }
    void MoveMouseTo(const QPoint& p) override { mouseMoves.push_back(p); }
    void ApplyZoom() override { ++zooms; }
    TColor WindowTextColor() const override { return 0x123456; }

    std::vector<QRect> redrawn;
    int fullRedraws = 0;
    int erases = 0;
    int draws = 0;
    bool scrolling = false;
    TScrollState scroll;
    std::vector<std::pair<Qt::Orientation, int>> scrolls;
    std::vector<QPoint> mouseMoves;
    int zooms = 0;
};

// Builds a grid from rows of text: '#' block, '.' blank letter square,
// '~' void, '*' clue square, any other character that letter.
inline void Paint(TGrid& g, const std::vector<QString>& rows)
{
    for (int y = 1; y <= int(rows.size()); ++y) {
        for (int x = 1; x <= rows[size_t(y - 1)].size(); ++x) {
            const QChar c = rows[size_t(y - 1)][x - 1];
            TSquare* sq = g.GetSq(x, y);
            if (c == QLatin1Char('#'))
                g.PutChar(QStringLiteral(" "), sq);
            else if (c == QLatin1Char('*')) {
                g.ReplaceSquare(std::make_unique<TClueSquare>(&g, 0, y, x));
                g.UpdateAttribs({x, y});
            } else if (c == QLatin1Char('~')) {
                sq->SetLetterText(QString());
                sq->SetBlockType(TBlock::Void);
                g.UpdateAttribs({x, y});
            } else if (c != QLatin1Char('.'))
                g.PutChar(QString(c), sq);
        }
    }
}

// The start marks of a grid, row by row: 'A' across, 'D' down, 'B' both,
// '-' none.
inline std::vector<QString> Marks(const TGrid& g)
{
    std::vector<QString> rows;
    for (int y = 1; y <= g.ymax(); ++y) {
        QString row;
        for (int x = 1; x <= g.xmax(); ++x) {
            const TSquare* sq = g.GetSq(x, y);
            const bool a = sq->HasStart(true), d = sq->HasStart(false);
            row += a && d ? QLatin1Char('B') : a ? QLatin1Char('A') : d ? QLatin1Char('D') : QLatin1Char('-');
        }
        rows.push_back(row);
    }
    return rows;
}

// One row of a grid as text: ':' void, '#' block, blank for an empty
// letter square, else its letters (a square of several letters between
// bars when markMultiLetter).
inline QString RowText(const TGrid& g, int y, QChar blank = u'.', bool markMultiLetter = false)
{
    QString s;
    for (int x = 1; x <= g.xmax(); ++x) {
        const TSquare* sq = g.GetSq(x, y);
        if (sq->BlockType() == TBlock::Void)
            s += u':';
        else if (sq->IsBlock())
            s += u'#';
        else if (sq->IsBlank())
            s += blank;
        else if (markMultiLetter && sq->LetterText().size() > 1)
            s += u'|' + sq->LetterText() + u'|';
        else
            s += sq->LetterText();
    }
    return s;
}

} // namespace qlx::test
