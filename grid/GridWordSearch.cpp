// Word searches: the letters the grid shows under a keyword.

#include "grid/Grid.h"

#include <algorithm>
#include <cstdlib>

namespace qlx {

QString TGrid::KeyWordString(TKeyWord& k, bool gridString) const
{
    QString letters;
    auto add = [&](qint64 x, qint64 y) {
        const TSquare* sq = x >= 1 && x <= m_xmax && y >= 1 && y <= m_ymax ? GetSq(int(x), int(y)) : nullptr;
        if (!sq || !sq->IsLet())
            letters += QLatin1Char(' ');
        else if (sq->IsBlank())
            letters += QLatin1Char('?');
        else
            letters += sq->LetterText();
    };
    if (k.IsBent()) {
        const int n = std::min(k.Npoints, TKeyWord::MaxPoints);
        for (int i = 0; i < n; ++i)
            add(k.Points[size_t(i)].x(), k.Points[size_t(i)].y());
    } else {
        const qint64 dx = qint64(k.EndP.x()) - k.StartP.x();
        const qint64 dy = qint64(k.EndP.y()) - k.StartP.y();
        const qint64 sx = (dx > 0) - (dx < 0), sy = (dy > 0) - (dy < 0);
        // A keyword from a damaged file may name squares far off the grid;
        // no line through the grid is longer than its two sides together.
        const qint64 count = std::min(std::max(std::llabs(dx), std::llabs(dy)) + 1, qint64(m_xmax) + m_ymax);
        for (qint64 i = 0; i < count; ++i)
            add(k.StartP.x() + sx * i, k.StartP.y() + sy * i);
    }
    if (gridString || k.KWord.isEmpty())
        return letters;
    if (!k.GridString.isEmpty() && k.GridString == letters)
        return k.KWord;
    // The grid no longer spells the stored word.
    k.KWord.clear();
    k.GridString.clear();
    return letters;
}

} // namespace qlx
