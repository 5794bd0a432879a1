// Slot queries the XML format needs: bars, the web puzzle's progress string.

#include "grid/Grid.h"

#include "grid/History.h"

#include <algorithm>

namespace qlx {

// Answers two read-only questions about the grid: whether any square carries a bar, and how the
// keywords or letters flatten into one string.
bool TGrid::HasBars() const
{
    return std::any_of(m_squares.begin(), m_squares.end(),
                       [](const auto& sq) { return sq->LeftBar() || sq->TopBar(); });
}

QString TGrid::GetJavaProgressString() const
{
    QString s;
    if (IsWordSearch()) {
        for (const auto& k : KeyWords) {
            if (k->Npoints != 0)
                continue;
            // Grid points are 1-based and the string is 0-based: a word from (1,1) to (4,1) gives
            // (0,0,3,0)+.
            s += QStringLiteral("(%1,%2,%3,%4)+")
                     .arg(k->StartP.x() - 1)
                     .arg(k->StartP.y() - 1)
                     .arg(k->EndP.x() - 1)
                     .arg(k->EndP.y() - 1);
        }
        // Drops the last '+'; if no word was written, chop leaves the empty string as it is.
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
