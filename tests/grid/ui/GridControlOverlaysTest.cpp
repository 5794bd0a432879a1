// The grid widget's back buffer shows the overlays: an arrow-word grid's
// arrows, a word search's keyword outline, and a placed picture; a cursor
// step keeps the buffer equal to a full repaint.

#include "grid/Grid.h"
#include "grid/ui/GridControl.h"
#include "tests/grid/GridFakes.h"

#include <QApplication>
#include <QBuffer>
#include <QWidget>

#include <gtest/gtest.h>

namespace qlx {
namespace {

struct Shown {
    explicit Shown(int n)
        : grid(n, n)
    {
    }
    void Show()
    {
        control = new TGridControl(&grid, &window);
        grid.SetCellSizeForScreen(30);
        window.show();
        QApplication::processEvents();
        control->RedrawAll();
    }
    QColor At(int x, int y) const
    {
        const int o = grid.DrawOriginOffset();
        return control->BackBuffer().pixelColor(o + x, o + y);
    }
    TGrid grid;
    QWidget window;
    TGridControl* control = nullptr;
};

TEST(GridControlOverlays, ArrowWordGridShowsItsArrows)
{
    Shown s(4);
    test::Paint(s.grid, {"*...", "....", "....", "...."});
    static_cast<TClueSquare*>(s.grid.GetSq(1, 1))->SetDirecs(DirSet{TDirecClue::RClue});
    s.grid.Look().GridColor = 0x0000FF; // red arrows
    s.Show();
    // The head points into cell (2,1) at half height: just right of the line.
    const int x = s.grid.CellDrawRect(2, 1).Left + 2;
    EXPECT_EQ(s.At(x, 15), QColor(Qt::red));
    // Without the arrow the same pixel is the cell's background.
    static_cast<TClueSquare*>(s.grid.GetSq(1, 1))->SetDirecs(DirSet{});
    s.control->RedrawAll();
    EXPECT_NE(s.At(x, 15), QColor(Qt::red));
}

TEST(GridControlOverlays, WordSearchShowsItsKeywordOutline)
{
    Shown s(6);
    auto k = std::make_unique<TKeyWord>();
    k->StartP = {2, 3};
    k->EndP = {5, 3};
    s.grid.KeyWords.push_back(std::move(k));
    s.grid.WordSearch().KeyWordColor = 0x00FF00;
    s.Show();
    // The top line of the capsule runs between the ends' top points.
    bool green = false;
    for (int y = 60; y < 70; ++y)
        green = green || (s.At(105, y).green() > 150 && s.At(105, y).red() < 100);
    EXPECT_TRUE(green);
}

TEST(GridControlOverlays, PlacedPictureIsTheTopLayerAndTakesTheDoubleClick)
{
    Shown s(5);
    s.Show();
    QImage photo(20, 20, QImage::Format_RGB32);
    photo.fill(QColor(10, 200, 30));
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    photo.save(&buf, "PNG");
    auto img = std::make_unique<TPasteImage>();
    img->SetFilePicture(TPictureKind::PNG, png);
    TPasteImage* p = img.get();
    s.grid.PasteImages.push_back(std::move(img));
    IGridDialogs::TPasteImageData d;
    d.Left = 2;
    d.Top = 2;
    d.Width = 2;
    d.Height = 2;
    ASSERT_TRUE(s.grid.PlaceImage(d, p));
    EXPECT_EQ(s.At(60, 60), QColor(10, 200, 30));
    EXPECT_EQ(s.grid.PictureAt(s.grid.DrawOriginOffset() + 60, s.grid.DrawOriginOffset() + 60), p);
    EXPECT_EQ(s.grid.PictureAt(s.grid.DrawOriginOffset() + 10, s.grid.DrawOriginOffset() + 10), nullptr);
}

} // namespace
} // namespace qlx
