#include "newpuzzle/ShippedLibraries.h"

#include "grid/Grid.h"
#include "newpuzzle/GridLibrary.h"

#include <cmath>
#include <functional>

namespace qlx {

namespace {

// American grids: every letter checked, no word shorter than three, half-turn
// symmetry ("#" a block).
const std::vector<std::vector<const char*>> kAmerican = {
    {"....#...#......", "........#......", "........#......", ".........##....", "....##...#.....", "#....##.....###",
     "......#....#...", "......###......", "...#....#......", "###.....##....#", ".....#...##....", "....##.........",
     "......#........", "......#........", "......#...#...."},
    {"...#.....##...#", "...#.....##....", ".........#.....", "......#........", "........#......", "........#....##",
     "....##......###", "...#...#...#...", "###......##....", "##....#........", "......#........", "........#......",
     ".....#.........", "....##.....#...", "#...##.....#..."},
    {".......#.......", ".......#.......", ".......#.......", "#...#...#.....#", "....#.....##...", "......#...##...",
     ".........#.....", "###.........###", ".....#.........", "...##...#......", "...##.....#....", "#.....#...#...#",
     ".......#.......", ".......#.......", ".......#......."},
    {"#.....##.....", "......#......", "......#......", "...#.....#...", "#......#.....", "###....##....",
     "......#......", "....##....###", ".....#......#", "...#.....#...", "......#......", "......#......",
     ".....##.....#"},
    {"#....#.....", ".....#.....", ".....#.....", ".......#...", "....#......", "###.....###", "......#....",
     "...#.......", ".....#.....", ".....#.....", ".....#....#"},
    {"#.......##....#......", "#........#...........", ".........#...........", "...#.......#.....#...",
     ".....#......#....#...", "....#.....#....#.....", "....#...##.....##....", ".......#.....#.......",
     "...#.......##.......#", "#.....#.....#.......#", "###...#.......#...###", "#.......#.....#.....#",
     "#.......##.......#...", ".......#.....#.......", "....##.....##...#....", ".....#....#.....#....",
     "...#....#......#.....", "...#.....#.......#...", "...........#.........", "...........#........#",
     "......#....##.......#"},
};

void AddGrid(TGridLibrary& lib, TGrid& g, const QString& name)
{
    lib.Add(name.isEmpty() ? g.GridPatternStringFromFormat(DefaultNameTemplateText(), lib.Patterns.Count() + 1) : name,
            g, true);
}

void AddRows(TGridLibrary& lib, const std::vector<const char*>& rows)
{
    const int h = int(rows.size()), w = int(strlen(rows[0]));
    TGrid g(h, w);
    for (int y = 1; y <= h; ++y)
        for (int x = 1; x <= w; ++x)
            if (rows[size_t(y - 1)][x - 1] == '#')
                g.PutChar(QStringLiteral(" "), g.GetSq(x, y));
    g.GetNewNumbers();
    AddGrid(lib, g, QString());
}

// A lattice: blocks where row and column are both even, plus the extra
// blocks given (each with its half-turn partner).
void AddLattice(TGridLibrary& lib, int n, const std::vector<QPoint>& extra)
{
    TGrid g(n, n);
    auto block = [&](int x, int y) {
        g.PutChar(QStringLiteral(" "), g.GetSq(x, y));
    };
    for (int y = 2; y <= n; y += 2)
        for (int x = 2; x <= n; x += 2)
            block(x, y);
    for (const QPoint& p : extra) {
        block(p.x(), p.y());
        block(n + 1 - p.x(), n + 1 - p.y());
    }
    g.GetNewNumbers();
    AddGrid(lib, g, QString());
}

// A shape: the squares outside it are voids.
void AddShape(TGridLibrary& lib, const QString& name, int n, const std::function<bool(int, int)>& inside)
{
    TGrid g(n, n);
    for (int y = 1; y <= n; ++y)
        for (int x = 1; x <= n; ++x)
            if (!inside(x, y))
                g.RemoveSquare(g.GetSq(x, y));
    g.GetNewNumbers();
    AddGrid(lib, g, name);
}

} // namespace

QStringList ShippedLibraryNames()
{
    return {QStringLiteral("American"), QStringLiteral("Shapes"), QStringLiteral("Standard")};
}

QByteArray ShippedLibraryBytes(const QString& name)
{
    TGridLibrary lib(QString{});
    if (name == QStringLiteral("American")) {
        for (const auto& rows : kAmerican)
            AddRows(lib, rows);
    } else if (name == QStringLiteral("Standard")) {
        AddLattice(lib, 15, {});
        AddLattice(lib, 15, {{8, 1}, {1, 8}});
        AddLattice(lib, 15, {{4, 3}, {8, 5}, {6, 7}, {1, 9}});
        AddLattice(lib, 13, {});
        AddLattice(lib, 13, {{7, 1}, {1, 7}});
        AddLattice(lib, 11, {});
        AddLattice(lib, 11, {{6, 1}, {1, 6}});
    } else if (name == QStringLiteral("Shapes")) {
        const int n = 15, c = 8;
        AddShape(lib, QStringLiteral("Diamante"), n,
                 [&](int x, int y) { return std::abs(x - c) + std::abs(y - c) <= 7; });
        AddShape(lib, QStringLiteral("Círculo"), n,
                 [&](int x, int y) { return (x - c) * (x - c) + (y - c) * (y - c) <= 56; });
        AddShape(lib, QStringLiteral("Cruz"), n,
                 [&](int x, int y) { return std::abs(x - c) <= 2 || std::abs(y - c) <= 2; });
        AddShape(lib, QStringLiteral("Triángulo"), n, [&](int x, int y) { return std::abs(x - c) <= (y - 1) / 2 + 1; });
        AddShape(lib, QStringLiteral("Corazón"), n, [&](int x, int y) {
            // Two round lobes over a point.
            const double u = (x - c) / 7.0, v = (c - y) / 7.0 + 0.15;
            const double a = u * u + v * v - 0.55;
            return a * a * a - u * u * v * v * v <= 0.0;
        });
    }
    return lib.ToBytes();
}

} // namespace qlx
