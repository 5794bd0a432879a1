// Start marks kept by the local updates must equal a recomputation of the
// whole grid from its runs, whatever sequence of edits produced it.

#include "GridFakes.h"

#include "base/Random.h"
#include "grid/Grid.h"

#include <gtest/gtest.h>

using namespace qlx;
using qlx::test::Marks;

namespace {

// Independent of the grid's own rule: walk every row and column, cut it into
// runs of letter squares at non-letters and bars, and mark the first square
// of each run of at least minLen squares.
std::vector<QString> MarksFromScratch(const TGrid& g, int minLen)
{
    std::vector<std::vector<int>> marks(size_t(g.ymax()), std::vector<int>(size_t(g.xmax()), 0));
    auto walk = [&](bool across) {
        const int lines = across ? g.ymax() : g.xmax();
        const int len = across ? g.xmax() : g.ymax();
        for (int line = 1; line <= lines; ++line) {
            int runStart = 0, runLen = 0;
            auto close = [&] {
                if (runLen >= minLen) {
                    const int x = across ? runStart : line, y = across ? line : runStart;
                    marks[size_t(y - 1)][size_t(x - 1)] |= across ? 1 : 2;
                }
                runLen = 0;
            };
            for (int i = 1; i <= len; ++i) {
                const TSquare* sq = across ? g.GetSq(i, line) : g.GetSq(line, i);
                const bool bar = across ? sq->LeftBar() : sq->TopBar();
                if (!sq->IsLet()) {
                    close();
                    continue;
                }
                if (bar || runLen == 0) {
                    close();
                    runStart = i;
                }
                ++runLen;
            }
            close();
        }
    };
    walk(true);
    walk(false);
    std::vector<QString> rows;
    for (const auto& r : marks) {
        QString row;
        for (int m : r)
            row += m == 3 ? 'B' : m == 1 ? 'A' : m == 2 ? 'D' : '-';
        rows.push_back(row);
    }
    return rows;
}

int RecountClueSquares(const TGrid& g)
{
    int n = 0;
    for (int i = 0; i < g.xmaxymax(); ++i) {
        const TSquare* sq = g.Square(i);
        n += (sq->IsClueSquare() ? 1 : 0) + (sq->GetLinkedDirec(true) ? 1 : 0) + (sq->GetLinkedDirec(false) ? 1 : 0);
    }
    return n;
}

void RandomEdits(TGrid& g, TRandom& rnd, int count)
{
    for (int k = 0; k < count; ++k) {
        const int x = int(rnd.Below(uint32_t(g.xmax()))) + 1;
        const int y = int(rnd.Below(uint32_t(g.ymax()))) + 1;
        TSquare* sq = g.GetSq(x, y);
        switch (rnd.Below(9)) {
        case 0:
        case 1: g.PutChar(QStringLiteral(" "), sq); break;
        case 2:
        case 3: g.PutChar(QString(QChar(u'A' + char16_t(rnd.Below(26)))), sq); break;
        case 4:
            sq->SetLeftBar(!sq->LeftBar());
            g.UpdateAttribs({x, y});
            break;
        case 5:
            sq->SetTopBar(!sq->TopBar());
            g.UpdateAttribs({x, y});
            break;
        case 6:
            if (!sq->IsClueSquare()) {
                sq->SetLetterText(QString());
                sq->SetBlockType(TBlock::Void);
                g.UpdateAttribs({x, y});
            }
            break;
        case 7:
            if (!sq->IsClueSquare()) {
                g.ReplaceSquare(std::make_unique<TClueSquare>(&g, 0, y, x));
                g.UpdateAttribs({x, y});
            }
            break;
        case 8: {
            const bool across = rnd.Below(2) == 1;
            sq->SetLinkedDirec(across, !sq->GetLinkedDirec(across));
            break;
        }
        }
    }
}

} // namespace

TEST(StartMarksProperty, LocalUpdatesEqualARecomputation)
{
    TRandom rnd(12345);
    for (int minLen : {2, 1}) {
        for (int round = 0; round < 40; ++round) {
            const int w = int(rnd.Below(7)) + 1, h = int(rnd.Below(7)) + 1;
            TGrid g(h, w);
            g.Fill().MinWdLen = minLen;
            // A new grid's marks are those of MinWdLen 2; with one-letter
            // words, every square that begins a run also starts a slot, so
            // bring the fresh grid in line square by square first.
            for (int y = 1; y <= h; ++y)
                for (int x = 1; x <= w; ++x)
                    g.UpdateAttribs({x, y});
            ASSERT_EQ(Marks(g), MarksFromScratch(g, minLen)) << "fresh " << w << "x" << h;
            RandomEdits(g, rnd, 60);
            ASSERT_EQ(Marks(g), MarksFromScratch(g, minLen))
                << "one-letter words " << (minLen == 1 ? "on" : "off") << ", round " << round << ", " << w << "x" << h;
            EXPECT_EQ(g.ClueSqCount(), RecountClueSquares(g));
        }
    }
}

TEST(StartMarksProperty, NewGridsMatchTheRecomputation)
{
    for (int w = 1; w <= 4; ++w)
        for (int h = 1; h <= 4; ++h) {
            TGrid g(h, w);
            EXPECT_EQ(Marks(g), MarksFromScratch(g, 2)) << w << "x" << h;
        }
}
