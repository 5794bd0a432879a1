// The grid as the engine reads it (TFillGridDef): from rows of text, as the
// tests and the benchmarks give it, or from a puzzle's grid, taken on the
// main thread before a fill starts.

#include "fill/AutoFill.h"

#include "grid/Clue.h"
#include "grid/Grid.h"

#include <algorithm>

namespace qlx {

// Squares missing from a short row count as blocks: rows "AB" and "C" give a 2 by 2 grid whose
// last square is a block. A dot, space, underscore or question mark is an open square without
// text.
TFillGridDef TFillGridDef::FromRows(const QStringList& rows)
{
    TFillGridDef g;
    g.H = int(rows.size());
    for (const QString& r : rows)
        g.W = std::max(g.W, int(r.size()));
    g.IsLetter.assign(size_t(g.W * g.H), false);
    g.Text.assign(size_t(g.W * g.H), QString());
    for (int y = 0; y < g.H; ++y) {
        for (int x = 0; x < g.W; ++x) {
            const QChar c = x < rows[y].size() ? rows[y][x] : QChar(u'#');
            const size_t i = size_t(y * g.W + x);
            if (c == u'#')
                continue;
            g.IsLetter[i] = true;
            if (c != u'.' && c != u' ' && c != u'_' && c != u'?')
                g.Text[i] = QString(c.toUpper());
        }
    }
    // Down lenSlots then across, square by square, as the grid lists them.
    for (int x = 0; x < g.W; ++x) {
        for (int y = 0; y < g.H; ++y) {
            for (int dir = 0; dir < 2; ++dir) {
                const bool across = dir == 1;
                const int px = across ? x - 1 : x, py = across ? y : y - 1;
                auto letter = [&](int cx, int cy) {
                    return cx >= 0 && cy >= 0 && cx < g.W && cy < g.H && g.IsLetter[size_t(cy * g.W + cx)];
                };
                // A slot starts only where the square before it is a block or the edge, so each
                // run is taken once, from its first square.
                if (!letter(x, y) || letter(px, py))
                    continue;
                TFillSlotDef s;
                // Slot positions count from 1 but Cells from 0: with W = 5, x = 2 and y = 1 give
                // position (3, 2) and cell 7.
                s.x = x + 1;
                s.y = y + 1;
                s.Horiz = across;
                for (int cx = x, cy = y; letter(cx, cy); across ? ++cx : ++cy)
                    s.Cells.push_back(cy * g.W + cx);
                if (s.Cells.size() >= 2)
                    g.Slots.push_back(std::move(s));
            }
        }
    }
    // The cursor goes to the first open square in row order; with none, CursorCell keeps its
    // default.
    for (size_t i = 0; i < g.Text.size(); ++i) {
        if (g.IsLetter[i] && g.Text[i].isEmpty()) {
            g.CursorCell = int(i);
            break;
        }
    }
    return g;
}

// Copies texts, flags and indices out of the grid, so the result holds no pointer to its squares
// or clues.
TFillGridDef TFillGridDef::FromGrid(const TGrid& grid)
{
    TFillGridDef g;
    g.W = grid.xmax();
    g.H = grid.ymax();
    g.IsLetter.assign(size_t(g.W * g.H), false);
    g.Text.assign(size_t(g.W * g.H), QString());
    // Here i has to be the same row-by-row index that Cells uses below, because both index
    // IsLetter and Text.
    for (int i = 0; i < g.W * g.H; ++i) {
        const TSquare* sq = grid.Square(i);
        if (!sq || !sq->IsLet())
            continue;
        g.IsLetter[size_t(i)] = true;
        // An empty text marks the square as open, just as in FromRows.
        g.Text[size_t(i)] = sq->IsBlank() ? QString() : sq->LetterText();
    }
    for (const TWordSlotId* id : grid.GetWordSlotList(false)) {
        const std::vector<TSquare*> squares = grid.GetWordSquares(*id, false);
        if (squares.size() < 2)
            continue;
        TFillSlotDef s;
        s.x = squares.front()->Pos().x();
        s.y = squares.front()->Pos().y();
        s.Horiz = id->Direc();
        // A slot without a number gets an empty name, not a bare direction.
        const QString number = SlotDefaultNumber(*id);
        const QString direction = s.Horiz ? QStringLiteral("Horizontal") : QStringLiteral("Vertical");
        s.Name = number.isEmpty() ? QString() : number + u' ' + direction;
        if (const TClue* clue = squares.front()->Clue(s.Horiz))
            s.Theme = clue->IsTheme;
        // Pos() counts from 1, so with W = 5 position (3, 2) becomes 1 * 5 + 3 - 1 = 7.
        for (const TSquare* sq : squares)
            s.Cells.push_back((sq->Pos().y() - 1) * g.W + sq->Pos().x() - 1);
        g.Slots.push_back(std::move(s));
    }
    const QPoint c = grid.CursorPos();
    g.CursorCell = (c.y() - 1) * g.W + c.x() - 1;
    g.CursorAcross = grid.CurDirec();
    // simplified() turns tabs and line breaks into spaces, which remove() then drops. A blank
    // setting leaves the default alphabet in place.
    const QString alphabet = grid.Kind().AlphabetW.simplified().remove(u' ');
    if (!alphabet.isEmpty())
        g.Alphabet = alphabet.toUpper();
    return g;
}

} // namespace qlx
