// "Copiar al portapapeles" for pictures: which items the submenu shows for a
// puzzle, and the copy of the puzzle as PNG and SVG in one clipboard entry.

#include "grid/Grid.h"
#include "shell/CWWin.h"
#include "shell/Main.h"
#include "tests/grid/GridFakes.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMdiArea>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QSvgRenderer>

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

class ClipboardPictures : public ::testing::Test {
protected:
    void SetUp() override
    {
        MsgBoxes().Clear();
        main.show();
    }

    TCWWin* Open(const std::vector<QString>& rows)
    {
        auto* w = new TCWWin(&main, int(rows[0].size()), int(rows.size()));
        main.MdiArea()->addSubWindow(w);
        w->show();
        main.MdiArea()->setActiveSubWindow(w);
        Paint(*w->TheGrid, rows);
        w->TheGrid->UpdateNumbers();
        QApplication::processEvents();
        return w;
    }

    QAction* Item(const char* name)
    {
        for (QAction* a : main.CopyMenu->actions())
            if (a->objectName() == QLatin1String(name))
                return a;
        ADD_FAILURE() << name;
        return nullptr;
    }

    bool Visible(const char* name)
    {
        main.Copytoclipboard1Click();
        return Item(name)->isVisible();
    }

    TMain main;
};

TEST_F(ClipboardPictures, PictureItemsFollowThePuzzle)
{
    TCWWin* w = Open({"CAT#.", "A#O..", "RAT#S", ".#...", "DOG.."});
    TGrid& g = *w->TheGrid;
    EXPECT_TRUE(Visible("Puzzle1"));
    EXPECT_TRUE(Visible("Solution1"));
    EXPECT_TRUE(Visible("NumberedSolution1"));
    EXPECT_FALSE(Visible("LetterGridMen"));
    EXPECT_FALSE(Visible("KeyWordGrid1"));
    g.Numbering = TNumberingMethod::ByLetter;
    for (const char* name : {"LetterGridMen", "LetterGridSolMen", "LetterGridMenVert", "LetterGridSolMenVert"})
        EXPECT_TRUE(Visible(name)) << name;
    g.PuzzleStyle = TPuzzleStyle::pzWordSearch;
    EXPECT_FALSE(Visible("NumberedSolution1"));
}

TEST_F(ClipboardPictures, PuzzleGoesAsPngAndSvgTogether)
{
    TCWWin* w = Open({"CAT#.", "A#O..", "RAT#S", ".#...", "DOG.."});
    const int cellBefore = w->TheGrid->CellSize;
    QApplication::clipboard()->setText(QStringLiteral("old"));
    main.Copytoclipboard1Click();
    Item("Puzzle1")->trigger();
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_FALSE(data->hasText()) << "the clipboard was emptied first";
    ASSERT_TRUE(data->hasFormat("image/png"));
    ASSERT_TRUE(data->hasFormat("image/svg+xml"));
    const QImage png = QImage::fromData(data->data("image/png"), "PNG");
    ASSERT_FALSE(png.isNull());
    // At the screen's resolution: 7 mm cells; the block at (4, 1) is dark.
    const int a = png.width() / 5;
    EXPECT_LT(qGray(png.pixel(3 * a + a / 2, a / 2)), 64);
    EXPECT_GT(qGray(png.pixel(4 * a + a / 2, a / 2)), 192);
    QSvgRenderer svg(data->data("image/svg+xml"));
    ASSERT_TRUE(svg.isValid());
    QImage drawn(200, 200, QImage::Format_RGB32);
    drawn.fill(Qt::white);
    {
        QPainter p(&drawn);
        svg.render(&p);
    }
    EXPECT_LT(qGray(drawn.pixel(140, 20)), 64);
    EXPECT_EQ(w->TheGrid->CellSize, cellBefore);
}

} // namespace
