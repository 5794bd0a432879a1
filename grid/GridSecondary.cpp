// The secondary grids that pictures, printouts and exports draw beside the
// puzzle: the letter grid of a coded puzzle and the keyword grid.

#include "grid/Grid.h"

#include <cstdlib>

namespace qlx {

namespace {

// The settings a secondary grid takes from its puzzle.
std::unique_ptr<TGrid> MakeSecondary(const TGrid& from, int height, int width, TSecondaryGridAlign align,
                                     TNumberingMethod numbering)
{
    // Only settings are carried over here; the callers fill the squares. The size goes height
    // first, so the upright letter grid passes h, 2 and the flat one 2, h.
    auto g = std::make_unique<TGrid>(height, width, from.Host());
    g->Look().ThickBorder = from.Look().ThickBorder;
    g->Look().GridColor = from.Look().GridColor;
    g->Look().NumFontColor = from.Look().NumFontColor;
    g->Look().DefBlockCol = from.Look().DefBlockCol;
    g->Look().FSizeRatios = from.Look().FSizeRatios;
    g->ClueSettings().ClueProps = from.ClueSettings().ClueProps;
    g->Look().Font = from.Look().Font;
    g->Look().PuzSize = from.Look().PuzSize;
    g->Look().SolSize = from.Look().SolSize;
    g->Kind().IsSecondaryGrid = align;
    g->ClueSettings().Numbering = numbering;
    g->SetCellSize(from.Layout().CellSize);
    return g;
}

} // namespace

std::unique_ptr<TGrid> TGrid::GetLetterGrid(bool vertical) const
{
    const int n = int(Kind().WorkoutSolution.size());
    // Rounds up so that two columns or rows hold all entries: 25 entries give 13, hence 26
    // squares. The minimum of 1 still gives a grid of two squares when the solution is empty.
    const int h = std::max(1, (n + 1) / 2);
    auto g = vertical ? MakeSecondary(*this, h, 2, TSecondaryGridAlign::SecondaryBeside, TNumberingMethod::Sequential)
                      : MakeSecondary(*this, 2, h, TSecondaryGridAlign::SecondaryBelow, TNumberingMethod::Sequential);
    for (int i = 0; i < n; ++i) {
        const QString& line = Kind().WorkoutSolution[i];
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        const QString number = eq < 0 ? line : line.left(eq);
        const QString letter = eq < 0 ? QString() : line.mid(eq + 1);
        // Upright, the first column fills before the second: with h = 13, entry 13 lands in column
        // 2, row 1.
        TSquare* sq = vertical ? g->GetSq(i / h + 1, i % h + 1) : g->Square(i);
        bool used = false;
        for (const auto& own : m_squares)
            if (own->IsNonBlankLetter() && own->LetterText() == letter) {
                used = true;
                break;
            }
        // A letter found in none of the puzzle's filled squares is left out, but its number is
        // still set below.
        if (used && !letter.isEmpty()) {
            sq->SetLetterText(letter);
            sq->SetPuzVisible(Kind().CodeHintLetters.contains(letter));
        }
        sq->SetTopLeftNumber(number);
        sq->SetCustomNumber(true);
    }
    // An odd count leaves the last square without an entry, so it gets an empty custom number.
    if (n % 2 == 1) {
        TSquare* spare = g->Square(g->xmaxymax() - 1);
        spare->SetTopLeftNumber(QString());
        spare->SetCustomNumber(true);
    }
    g->GetNewNumbers();
    return g;
}

std::unique_ptr<TGrid> TGrid::GetKeyWordGrid() const
{
    if (KeyWords.empty())
        return nullptr;
    const TKeyWord& k = *KeyWords.front();
    int m, width, rows;
    if (k.Npoints > 0) {
        m = std::min(k.Npoints, TKeyWord::MaxPoints);
        width = std::min(m_xmax, m);
        // Rounds up to whole rows: 20 points in a puzzle 15 wide give a width of 15 and 2 rows.
        rows = (m - 1) / width + 1;
    } else {
        // The longer axis plus one counts both ends: (3, 5) to (3, 9) gives max(0, 4) + 1 = 5. The
        // result is one row even when the word runs down.
        m = std::max(std::abs(k.EndP.x() - k.StartP.x()), std::abs(k.EndP.y() - k.StartP.y())) + 1;
        width = m;
        rows = 1;
    }
    auto g = MakeSecondary(*this, rows, width, TSecondaryGridAlign::SecondaryBelow, TNumberingMethod::NoNumbers);
    if (k.Npoints > 0) {
        for (int j = 0; j < m; ++j) {
            const TSquare* own = SqAt(k.Points[size_t(j)]);
            g->Square(j)->SetLetterText(own->IsLet() ? own->LetterText() : QString());
        }
    } else {
        // Each component is the sign of the difference, -1, 0 or 1, so the walk also follows words
        // that run backwards or diagonally.
        const QPoint step((k.EndP.x() > k.StartP.x()) - (k.EndP.x() < k.StartP.x()),
                          (k.EndP.y() > k.StartP.y()) - (k.EndP.y() < k.StartP.y()));
        QPoint p = k.StartP;
        for (int j = 0; j < m; ++j, p += step) {
            const TSquare* own = SqAt(p);
            g->Square(j)->SetLetterText(own->IsLet() ? own->LetterText() : QString());
        }
    }
    // The last row may outrun the word: 20 letters in 2 rows of 15 leave squares 20 to 29 to
    // remove.
    for (int j = g->xmaxymax() - 1; j >= m; --j)
        g->RemoveSquare(g->Square(j));
    g->GetNewNumbers();
    return g;
}

} // namespace qlx
