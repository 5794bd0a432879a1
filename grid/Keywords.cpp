/*
 * Answers which squares a hidden word covers, and copies and moves such words. A bent word is
 * tested and shifted through its first Npoints points, a straight one through StartP and EndP
 * alone.
 */
#include "grid/Keywords.h"

#include <cstdlib>

namespace qlx {

namespace {

int Sign(int v)
{
    return (v > 0) - (v < 0);
}

bool InRange(const QPoint& p, const QSize& size)
{
    return p.x() >= 1 && p.x() <= size.width() && p.y() >= 1 && p.y() <= size.height();
}

} // namespace

bool TKeyWord::HasSquareInRect(const QPoint& p) const
{
    if (IsBent()) {
        for (int i = 0; i < Npoints && i < MaxPoints; ++i)
            if (Points[size_t(i)] == p)
                return true;
        return false;
    }
    const int dx = p.x() - StartP.x(), dy = p.y() - StartP.y();
    const bool onLine = dx == 0 || dy == 0 || std::abs(dx) == std::abs(dy);
    const bool inX = p.x() >= std::min(StartP.x(), EndP.x()) && p.x() <= std::max(StartP.x(), EndP.x());
    const bool inY = p.y() >= std::min(StartP.y(), EndP.y()) && p.y() <= std::max(StartP.y(), EndP.y());
    return onLine && inX && inY;
}

bool TKeyWord::HasSquare(const QPoint& p) const
{
    if (IsBent())
        return HasSquareInRect(p);
    if (!HasSquareInRect(p))
        return false;
    if (p == StartP)
        return true;
    // The rectangle of a diagonal from (1,1) to (4,4) also holds (3,1), on the row through StartP;
    // its signs are (1,0) against (1,1), so it is rejected. StartP itself has signs (0,0) and
    // needs the test above.
    return Sign(p.x() - StartP.x()) == Sign(EndP.x() - StartP.x())
        && Sign(p.y() - StartP.y()) == Sign(EndP.y() - StartP.y());
}

// KeptWord and KeptGridString stay empty in the copy too.
std::unique_ptr<TKeyWord> TKeyWord::Copy() const
{
    auto k = std::make_unique<TKeyWord>();
    k->KWord = KWord;
    k->Points = Points;
    k->StartP = StartP;
    k->EndP = EndP;
    k->Npoints = Npoints;
    return k;
}

bool TKeyWord::FitsInGrid(const QSize& size) const
{
    if (IsBent()) {
        for (int i = 0; i < Npoints && i < MaxPoints; ++i)
            if (!InRange(Points[size_t(i)], size))
                return false;
        return true;
    }
    // Checking both ends is enough, as the squares between them lie in their rectangle.
    return InRange(StartP, size) && InRange(EndP, size);
}

void TKeyWord::Offset(int dx, int dy)
{
    const QPoint d(dx, dy);
    if (IsBent()) {
        for (int i = 0; i < Npoints && i < MaxPoints; ++i)
            Points[size_t(i)] += d;
        return;
    }
    StartP += d;
    EndP += d;
}

} // namespace qlx
