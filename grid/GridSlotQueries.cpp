// Slot and clue queries the XML format needs: word ends, answers, clue
// counts, letter and random clue orders, sudoku boxes, bars, the web
// puzzle's progress string.

#include "grid/Grid.h"

#include "base/Random.h"
#include "base/WordFormats.h"
#include "grid/History.h"

#include <algorithm>

namespace qlx {

QPoint TGrid::GetWordEnd(const QPoint& p, bool across) const
{
    QPoint cur = p;
    for (;;) {
        const QPoint next = NextSquarePos(cur, across);
        if (!IsInGrid(next) || GetSq(next.x(), next.y())->WordEnd(across))
            return cur;
        cur = next;
    }
}

QString TGrid::GetSolutionWord(const QPoint& pos, bool across, bool upperCase, bool fromGrid) const
{
    const QPoint start = GetWordStart(pos, across);
    const TClue* clue = GetSq(start.x(), start.y())->Clue(across);
    const QString word = GetRebusWordFrom(start, across, !fromGrid);
    QString result;
    if (clue && !clue->Solution.isEmpty() && !fromGrid && !word.contains(QChar(BlankLetter)) &&
        GetGridString(start, across) == clue->GridString) {
        result = clue->Solution;
    } else {
        result = BlanksToQuestionMarks(word.toLower());
        if (result.size() == 1)
            result = result.toUpper();
        if (clue && clue->Solution.isEmpty() && !clue->Format.isEmpty() && !fromGrid) {
            QString formatted;
            if (ApplyWordFormat(result, clue->Format, false, formatted))
                result = formatted;
        }
    }
    return upperCase ? result.toUpper() : result;
}

bool TGrid::HasBars() const
{
    return std::any_of(m_squares.begin(), m_squares.end(),
                       [](const auto& sq) { return sq->LeftBar() || sq->TopBar(); });
}

bool TGrid::HasClueSquares() const
{
    return std::any_of(m_squares.begin(), m_squares.end(), [](const auto& sq) { return sq->IsClueSquare(); });
}

void TGrid::SetOneLetterWords(bool allowed)
{
    const int want = allowed ? 1 : 2;
    if (MinWdLen == want)
        return;
    MinWdLen = want;
    for (int y = 1; y <= m_ymax; ++y)
        for (int x = 1; x <= m_xmax; ++x)
            UpdateAttribs(QPoint(x, y));
}

int TGrid::WrittenClues() const
{
    int n = 0;
    for (const auto& sq : m_squares)
        for (bool across : {true, false})
            if (sq->HasWordStart(across) && TClue::HasClue(sq->Clue(across)))
                ++n;
    return n;
}

std::vector<TGrid::TClueListItem> TGrid::GetLetterClues(bool sorted, const bool* direc) const
{
    std::vector<TClueListItem> items;
    for (const auto& sq : m_squares)
        for (bool across : {true, false}) {
            if (direc && *direc != across)
                continue;
            if (!sq->HasStart(across))
                continue;
            const TClue* clue = sq->Clue(across);
            if (clue && clue->Links && !clue->Links->IsHead())
                continue;
            items.push_back({GetRebusWordFrom(sq->Pos(), across, true), sq.get(), across});
        }
    if (sorted)
        std::stable_sort(items.begin(), items.end(), [](const TClueListItem& a, const TClueListItem& b) {
            return QString::compare(a.Text, b.Text, Qt::CaseInsensitive) < 0;
        });
    for (TClueListItem& it : items)
        it.Text = it.Text.left(1);
    return items;
}

std::vector<TGrid::TClueListItem> TGrid::GetUnnumberedClues(const bool* direc) const
{
    // The puzzle's own key seeds the order, so the same file always lists
    // its clues alike; down lists use the key plus 100.
    TRandom& rnd = GlobalRandom();
    const uint32_t saved = rnd.Seed();
    rnd.SetSeed(UnNumberedClueKey + (direc && !*direc ? 100u : 0u));
    std::vector<TClueListItem> left = GetLetterClues(false, direc);
    std::vector<TClueListItem> result;
    const QString a = AlphabetW.isEmpty() ? QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ") : AlphabetW;
    const int n = int(a.size());
    for (int k = 0; !left.empty(); ++k) {
        const size_t r = rnd.Below(uint32_t(left.size()));
        TClueListItem it = left[r];
        it.Text = k < n ? QString(a[k]) : QString(a[k / n - 1 < n ? k / n - 1 : n - 1]) + a[k % n];
        result.push_back(it);
        left.erase(left.begin() + std::ptrdiff_t(r));
    }
    rnd.SetSeed(saved);
    return result;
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
