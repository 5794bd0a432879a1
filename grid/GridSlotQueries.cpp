// Slot queries the XML format needs: sudoku boxes, bars, the web puzzle's
// progress string.

#include "grid/Grid.h"

#include "grid/History.h"

#include <algorithm>

namespace qlx {

bool TGrid::HasBars() const
{
    return std::any_of(m_squares.begin(), m_squares.end(),
                       [](const auto& sq) { return sq->LeftBar() || sq->TopBar(); });
}

void TGrid::MakeSudokuGrid(int szX, int szY)
{
    ClearSelection();
    m_histList->SetEndOp(true);
    if (szX <= 0 || szY <= 0 || m_xmax != m_ymax)
        return;
    const bool blanks = std::any_of(m_squares.begin(), m_squares.end(), [](const auto& sq) { return sq->IsBlank(); });
    if (blanks)
        DeleteSet(TRemoveSet{TRemoveType::RemBlocks, TRemoveType::RemBars, TRemoveType::RemVoids});
    else
        DeleteSet(TRemoveSet{TRemoveType::RemBlocks, TRemoveType::RemBars, TRemoveType::RemLetters,
                             TRemoveType::RemVoids});
    m_histList->SetEndOp(false);
    for (int a = 1; a < m_xmax / szX; ++a)
        for (int i = 1; i <= m_ymax; ++i)
            ChangeLeftBar(false, GetSq(szX * a + 1, i), nullptr);
    for (int b = 1; b < m_ymax / szY; ++b)
        for (int i = 1; i <= m_xmax; ++i)
            ChangeTopBar(false, GetSq(i, szY * b + 1), nullptr);
    m_histList->SetEndOp(true);
    if (m_view)
        m_view->RedrawAll();
}

void TGrid::GetSudokuBoxSize(int& width, int& height) const
{
    // Stops at the grid's edge: a grid without box bars is one box.
    width = m_xmax;
    for (int c = 2; c <= m_xmax; ++c)
        if (GetSq(c, 1)->LeftBar()) {
            width = c - 1;
            break;
        }
    height = m_ymax;
    for (int r = 2; r <= m_ymax; ++r)
        if (GetSq(1, r)->TopBar()) {
            height = r - 1;
            break;
        }
}

QString TGrid::GetJavaProgressString() const
{
    QString s;
    if (IsWordSearch()) {
        for (const auto& k : KeyWords) {
            if (k->Npoints != 0)
                continue;
            s += QStringLiteral("(%1,%2,%3,%4)+")
                     .arg(k->StartP.x() - 1)
                     .arg(k->StartP.y() - 1)
                     .arg(k->EndP.x() - 1)
                     .arg(k->EndP.y() - 1);
        }
        s.chop(1);
        return s;
    }
    for (const auto& sq : m_squares) {
        if (!sq->IsLet())
            continue;
        if (sq->IsBlank())
            s += QLatin1Char('-');
        else if (sq->IsRebus())
            s += QLatin1Char('|') + sq->LetterText() + QLatin1Char('|');
        else
            s += sq->LetterText();
    }
    return s;
}

} // namespace qlx
