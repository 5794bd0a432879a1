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

// Cryptic grids: blocks where row and column are both even, so every other
// letter of a word is checked, and blocks that split the odd rows and
// columns into words of 4 to 12 letters; half-turn symmetry.
const std::vector<std::vector<const char*>> kCryptic = {
    {".....#.......", ".#.#.#.#.#.#.", ".......#.....", ".#.#.#.#.#.#.", ".....#.......", "##.#.#.#####.",
     "......#......", ".#####.#.#.##", ".......#.....", ".#.#.#.#.#.#.", ".....#.......", ".#.#.#.#.#.#.",
     ".......#....."},
    {".....#.......", ".#.#.#.#.#.#.", ".....#.......", ".#.#.#.#.#.#.", ".......#.....", ".#####.#.#.##",
     "......#......", "##.#.#.#####.", ".....#.......", ".#.#.#.#.#.#.", ".......#.....", ".#.#.#.#.#.#.",
     ".......#....."},
    {".....#.......", ".#.#.#.#.#.#.", ".......#.....", ".#.#.#.#.#.#.", ".......#.....", "####.#.###.#.",
     "......#......", ".#.###.#.####", ".....#.......", ".#.#.#.#.#.#.", ".....#.......", ".#.#.#.#.#.#.",
     ".......#....."},
    {".....#.#.......", ".#.#.#.#.#.#.#.", ".....#.#.......", ".#.#.#.#.#.#.#.", ".........#.....", "##.###.###.###.",
     ".......#.......", ".#.###.#.###.#.", ".......#.......", ".###.###.###.##", ".....#.........", ".#.#.#.#.#.#.#.",
     ".......#.#.....", ".#.#.#.#.#.#.#.", ".......#.#....."},
    {".....#.........", ".#.#.#.#.#.#.#.", ".........#.....", ".#.#.#.#.#.#.#.", ".....#.#.......", ".#.###.###.###.",
     ".....#.#.......", "##.#.#####.#.##", ".......#.#.....", ".###.###.###.#.", ".......#.#.....", ".#.#.#.#.#.#.#.",
     ".....#.........", ".#.#.#.#.#.#.#.", ".........#....."},
    {".......#.......", ".#.#.#.#.#.#.#.", ".......#.......", ".#.#.#.#.#.#.#.", ".......#.......", ".#.#.###.#####.",
     ".....#.........", "##.#.#.#.#.#.##", ".........#.....", ".#####.###.#.#.", ".......#.......", ".#.#.#.#.#.#.#.",
     ".......#.......", ".#.#.#.#.#.#.#.", ".......#......."},
};

// Arrow-word grids ('C' a clue square): clue squares alternate with letters
// on the top row and the left column, and those inside keep every word
// between 2 and 7 letters with every letter inside in two words. A word
// that a bent arrow leads into from the top row has 3 letters at least:
// the grid drops such an arrow into a word of two.
const std::vector<QStringList> kArrowWords = {
    {"C.C.C.C.C.C", "......C....", "C.....C....", "...C.......", "C......C...", ".......C...", "CC..CC...CC",
     "..C.....C..", "C.....C....", "...C.......", "C..C......."},
    {"C.C.C.C.C.C", "......C....", "C.....C....", "...C.....CC", "C......C...", ".....C..C..", "CCC...C....",
     "....C......", "C..C.......", ".......C...", "C......C..."},
    {"C.C.C.C.C.C", "....C...C..", "C.......C..", ".......C...", "C......C...", "......CC...", "CCCC.....CC",
     ".....C..C..", "C...C......", "....C......", "C...C......"},
    {"C.C.C.C.C.C", "....C...C..", "C...C......", "....CC.....", "CCC....C...", "...C.......", "C.....C....",
     "....C....CC", "CC......C..", ".....C.....", "C....C....."},
    {"C.C.C.C.C.C", "....C......", "C...C......", "......C..CC", "CC...C..C..", ".......C...", "C..CC......",
     "..C..C.....", "CC.....C...", ".......C...", "C......C..."},
    {"C.C.C.C.C.C", "....C......", "C...C......", "....C......", "CC...CC....", "..C.....CCC", "C......C...",
     "...C...C...", "C...C......", "....C......", "C...C......"},
};

// Barred grids ('|' a bar on a square's left edge, '_' on its top edge,
// '+' both): words of 3 to 8 letters, a few letters checked one way only;
// half-turn symmetry.
const std::vector<std::vector<const char*>> kBarred = {
    {".......|.....", "......._||._.", "........|....", "_..|_....||..", "..._...|__|..", "......__||_._",
     "._..||..||.._", "_...||....._.", "_._|._+......", "...++...._|..", ".....|.._..._", "....||.......",
     "._..._|......"},
    {"......||.....", "....|+.......", "...|.....||..", ".....||......", ".......|.....", "__._.+|......",
     "____+._..|_..", ".._..._|+____", "......|_._.__", ".......||....", "...||.....|..", "........||...",
     "......|+....."},
    {".......|.....", "....||.......", "....|....||..", "._._..||.._..", ".....|__..._.", "_._..|._._...",
     ".._..|||+....", "...._...|._..", "..._._..|._._", "._..._+|.....", ".._||....+._.", "........||...",
     "......|......"},
    {".....|.......", ".....|._.._.|", "....||.......", "....|+..._...", "..._.._|.__._", "._..|._._._.|",
     "_|....|+....|", ".|..._...|.._", ".._._.+...._.", "_.__.._.|+...", "..._..._||...", ".|......|....",
     ".._.._..|...."},
    {"....|.......|", "...||...||...", ".|..|....||..", ".....||_..|._", ".___||._.._..", "._.._._||....",
     ".....+..|_.._", "_.._.||_.....", "......_.+|._.", ".._|._.||___.", "_..||_...|..|", "....||...||..",
     ".|.......|..."},
    {"........|..", "....||.....", ".....||....", "....|+..__.", "....._+_.__", "...||._||..", "...._|.....",
     "__.___||...", ".__..+|....", "......||...", "...|......."},
    {"....||.....", ".....+..._|", ".......|...", "...._.._|..", "_._._|._._.", "...|._..|..", "....._|....",
     "._.+.._._._", "..._|._....", ".|....|....", "._..._||..."},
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

// A barred grid from text rows, one character a square: '|' a bar on its
// left edge, '_' a bar on its top edge, '+' both, '.' none.
void AddBarred(TGridLibrary& lib, const std::vector<const char*>& rows)
{
    const int h = int(rows.size());
    const int w = int(strlen(rows[0]));
    TGrid g(h, w);
    g.EditRules().NoBlocks = true;
    g.EditRules().Sym = TSymmetry::NoSym;
    for (int y = 1; y <= h; ++y)
        for (int x = 1; x <= w; ++x) {
            const char c = rows[size_t(y - 1)][x - 1];
            if (c == '|' || c == '+')
                g.ChangeLeftBar(false, g.GetSq(x, y), nullptr);
            if (c == '_' || c == '+')
                g.ChangeTopBar(false, g.GetSq(x, y), nullptr);
        }
    g.GetNewNumbers();
    AddGrid(lib, g, QString());
}

// A shape: the squares outside it are voids. Inside, blocks where row and
// column are both even check every other letter, as in a cryptic grid, and
// a run longer than maxRun is split by a block near its middle, so the
// shape keeps its outline and fills.
void AddShape(TGridLibrary& lib, const QString& name, int n, const std::function<bool(int, int)>& inside,
              int maxRun = 9)
{
    TGrid g(n, n);
    std::vector<char> cell(size_t(n * n), '.');
    auto at = [&](int x, int y) -> char& {
        return cell[size_t((y - 1) * n + x - 1)];
    };
    for (int y = 1; y <= n; ++y)
        for (int x = 1; x <= n; ++x)
            at(x, y) = !inside(x, y) ? ' ' : x % 2 == 0 && y % 2 == 0 ? '#' : '.';
    // Split the long runs of the odd rows and columns at an even square
    // (whose other run is a single letter anyway).
    for (int pass = 0; pass < 2; ++pass)
        for (int a = 1; a <= n; a += 2) {
            int start = 0;
            for (int b = 1; b <= n + 1; ++b) {
                const bool letter = b <= n && (pass == 0 ? at(b, a) : at(a, b)) == '.';
                if (letter && start == 0)
                    start = b;
                if (!letter && start != 0) {
                    const int len = b - start;
                    if (len > maxRun) {
                        int mid = start + len / 2;
                        if (mid % 2 != 0)
                            ++mid;
                        (pass == 0 ? at(mid, a) : at(a, mid)) = '#';
                    }
                    start = 0;
                }
            }
        }
    // A letter left in no word (at a tip of the outline) becomes a block.
    auto letter = [&](int x, int y) {
        return x >= 1 && y >= 1 && x <= n && y <= n && at(x, y) == '.';
    };
    for (int y = 1; y <= n; ++y)
        for (int x = 1; x <= n; ++x)
            if (letter(x, y) && !letter(x - 1, y) && !letter(x + 1, y) && !letter(x, y - 1) && !letter(x, y + 1))
                at(x, y) = '#';
    for (int y = 1; y <= n; ++y)
        for (int x = 1; x <= n; ++x) {
            if (at(x, y) == ' ')
                g.RemoveSquare(g.GetSq(x, y));
            else if (at(x, y) == '#')
                g.PutChar(QStringLiteral(" "), g.GetSq(x, y));
        }
    g.GetNewNumbers();
    AddGrid(lib, g, name);
}

} // namespace

void LayArrowWords(TGrid& g, const QStringList& rows)
{
    using D = TDirecClue;
    const int h = int(rows.size()), w = int(rows[0].size());
    auto clue = [&](int x, int y) {
        return x >= 1 && y >= 1 && x <= w && y <= h && rows[y - 1][x - 1] == u'C';
    };
    auto letter = [&](int x, int y) {
        return x >= 1 && y >= 1 && x <= w && y <= h && !clue(x, y);
    };
    // A word starts at (x, y) when two letters run from there.
    auto across = [&](int x, int y) {
        return letter(x, y) && letter(x + 1, y) && !letter(x - 1, y);
    };
    auto down = [&](int x, int y) {
        return letter(x, y) && letter(x, y + 1) && !letter(x, y - 1);
    };
    std::vector<DirSet> arrows(size_t(w * h));
    auto add = [&](int x, int y, D d) {
        arrows[size_t((y - 1) * w + x - 1)].Include(d);
    };
    for (int y = 1; y <= h; ++y)
        for (int x = 1; x <= w; ++x) {
            if (across(x, y)) {
                if (clue(x - 1, y))
                    add(x - 1, y, D::RClue);
                else if (clue(x, y - 1))
                    add(x, y - 1, D::DRight);
                else if (clue(x, y + 1))
                    add(x, y + 1, D::URight);
            }
            if (down(x, y)) {
                if (clue(x, y - 1))
                    add(x, y - 1, D::DClue);
                else if (clue(x - 1, y))
                    add(x - 1, y, D::RDown);
                else if (clue(x + 1, y))
                    add(x + 1, y, D::LDown);
            }
        }
    for (int y = 1; y <= h; ++y)
        for (int x = 1; x <= w; ++x)
            if (clue(x, y))
                g.InsertClueSq(g.GetSq(x, y));
    for (int y = 1; y <= h; ++y)
        for (int x = 1; x <= w; ++x)
            if (clue(x, y))
                static_cast<TClueSquare*>(g.GetSq(x, y))->SetDirecs(arrows[size_t((y - 1) * w + x - 1)]);
    g.GetWordSlotsForClueSquares();
    g.GetNewNumbers();
}

QStringList ShippedLibraryNames()
{
    return {QStringLiteral("American"), QStringLiteral("Barred"), QStringLiteral("Clues in squares"),
            QStringLiteral("Shapes"), QStringLiteral("Standard")};
}

QString ShippedLibraryList(const QString& name)
{
    return name == QStringLiteral("American") ? QStringLiteral("english") : QStringLiteral("spanish");
}

QByteArray ShippedLibraryBytes(const QString& name)
{
    return ShippedLibrary(name)->ToBytes();
}

std::unique_ptr<TGridLibrary> ShippedLibrary(const QString& name)
{
    auto owned = std::make_unique<TGridLibrary>(QString{});
    TGridLibrary& lib = *owned;
    if (name == QStringLiteral("American")) {
        for (const auto& rows : kAmerican)
            AddRows(lib, rows);
    } else if (name == QStringLiteral("Standard")) {
        AddLattice(lib, 11, {});
        AddLattice(lib, 11, {{6, 1}, {1, 6}});
        for (const auto& rows : kCryptic)
            AddRows(lib, rows);
    } else if (name == QStringLiteral("Barred")) {
        for (const auto& rows : kBarred)
            AddBarred(lib, rows);
    } else if (name == QStringLiteral("Clues in squares")) {
        for (const QStringList& rows : kArrowWords) {
            TGrid g(int(rows.size()), int(rows[0].size()));
            LayArrowWords(g, rows);
            AddGrid(lib, g, QString());
        }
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
    return owned;
}

} // namespace qlx
