#pragma once
// Points, sizes and rectangles in the form the drawing and grid code uses.
//
// A TRect runs from Left/Top inclusive to Right/Bottom exclusive: a rectangle
// (0, 0, 10, 10) covers ten pixels in each direction. QRect's right() and
// bottom() are inclusive, which is why the drawing code keeps its own type and
// converts only at the edges (ToQRect, FromQRect).

#include <QPoint>
#include <QRect>
#include <QSize>

#include <algorithm>

namespace qlx {

// QRect's right and bottom are inclusive; these set them from exclusive
// ends, as TRect keeps them.
inline void SetRightSide(QRect& r, int v)
{
    r.setRight(v - 1);
}
inline void SetBottomSide(QRect& r, int v)
{
    r.setBottom(v - 1);
}

struct TPoint {
    int X = 0;
    int Y = 0;

    constexpr TPoint() = default;
    constexpr TPoint(int x, int y)
        : X(x)
        , Y(y)
    {
    }
    constexpr bool operator==(const TPoint&) const = default;
    QPoint ToQPoint() const { return {X, Y}; }
};

struct TSize {
    int cx = 0;
    int cy = 0;

    constexpr bool operator==(const TSize&) const = default;
};

struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0; // exclusive
    int Bottom = 0; // exclusive

    constexpr TRect() = default;
    constexpr TRect(int l, int t, int r, int b)
        : Left(l)
        , Top(t)
        , Right(r)
        , Bottom(b)
    {
    }
    constexpr bool operator==(const TRect&) const = default;

    constexpr int Width() const { return Right - Left; }
    constexpr int Height() const { return Bottom - Top; }
    constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    constexpr bool Contains(TPoint p) const { return p.X >= Left && p.X < Right && p.Y >= Top && p.Y < Bottom; }
    // The same rectangle with Left <= Right and Top <= Bottom (a rectangle
    // drawn on a target whose y axis points up has Top > Bottom).
    constexpr TRect Normalized() const
    {
        return {std::min(Left, Right), std::min(Top, Bottom), std::max(Left, Right), std::max(Top, Bottom)};
    }
    constexpr TRect Intersected(const TRect& o) const
    {
        TRect r{std::max(Left, o.Left), std::max(Top, o.Top), std::min(Right, o.Right), std::min(Bottom, o.Bottom)};
        if (r.IsEmpty())
            return {};
        return r;
    }
    constexpr TRect Translated(int dx, int dy) const { return {Left + dx, Top + dy, Right + dx, Bottom + dy}; }

    QRect ToQRect() const { return QRect(Left, Top, Right - Left, Bottom - Top); }
    static TRect FromQRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
};

} // namespace qlx
