// The screen cell size a puzzle file gives: its printed size at its zoom on
// this screen, applied as a screen zoom.

#include "FileFixtures.h"

#include "base/Exceptions.h"
#include "base/Streams.h"
#include "tests/common/TestSupport.h"
#include "tests/grid/GridFakes.h"

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

class ZoomView : public FakeView {
public:
    void ZoomChanged() override { ++zooms; }
    int zooms = 0;
};

// Printed size, solution size and zoom follow the size ratios in the body.
constexpr int kPuzSizeOffset = 12 + 8 + 1 + 4 + 16;

QByteArray FileWith(int puzSize, int zoom)
{
    TGrid g(3, 3);
    g.Look().PuzSize = 700;
    g.Look().Zoom = 100;
    QByteArray file = SaveBytes(g);
    EXPECT_EQ(GetInt32LE(file.constData() + kPuzSizeOffset), 700);
    EXPECT_EQ(GetInt32LE(file.constData() + kPuzSizeOffset + 8), 100);
    QByteArray v;
    PutInt32LE(v, puzSize);
    file.replace(kPuzSizeOffset, 4, v);
    v.clear();
    PutInt32LE(v, zoom);
    file.replace(kPuzSizeOffset + 8, 4, v);
    return file;
}

std::unique_ptr<TGrid> Load(const QByteArray& file, FakeGridHost& host, ZoomView& view)
{
    FakeFileHost files;
    auto g = std::make_unique<TGrid>(3, 3, &host, &view);
    g->SetFileHost(&files);
    QByteArray copy = file;
    QBuffer buf(&copy);
    buf.open(QIODevice::ReadOnly);
    g->LoadFromStream(buf);
    g->SetFileHost(nullptr);
    return g;
}

} // namespace

TEST(NativeFileZoom, CellSizeIsTheRoundedScreenSizeOfThePrintedCell)
{
    struct Case {
        int puzSize, zoom, cell;
    };
    // 96 pixels per inch: 7 mm at 150 % is 39.69 pixels, rounded to 40.
    for (const Case& c : {Case{700, 100, 26}, Case{700, 150, 40}, Case{1000, 200, 76}}) {
        SCOPED_TRACE(c.zoom);
        FakeGridHost host;
        ZoomView view;
        const auto g = Load(FileWith(c.puzSize, c.zoom), host, view);
        EXPECT_EQ(g->Layout().CellSize, c.cell);
        // The widths and square rectangles follow, and the view resizes.
        EXPECT_EQ(g->Layout().BarWidth, c.cell * 20 / 100);
        EXPECT_EQ(g->GetSq(2, 2)->DrawRect().left(), g->Layout().DrawRect.left() + c.cell);
        EXPECT_EQ(view.zooms, 1);
    }
}

TEST(NativeFileZoom, ZeroSizesStillGiveAUsableCell)
{
    FakeGridHost host;
    ZoomView view;
    const auto g = Load(FileWith(0, 0), host, view);
    EXPECT_GE(g->Layout().CellSize, TGrid::MinCellSize);
    EXPECT_GE(g->Layout().LineWidth, 1);
    EXPECT_GT(g->GridPixelWidth(), 0);
}

TEST(NativeFileZoom, HiddenWindowsKeepTheirCellSize)
{
    FakeGridHost host;
    ZoomView view;
    host.hiddenMdi = true;
    auto g = std::make_unique<TGrid>(3, 3, &host, &view);
    g->SetCellSize(30);
    QByteArray file = FileWith(700, 150);
    QBuffer buf(&file);
    buf.open(QIODevice::ReadOnly);
    g->LoadFromStream(buf);
    EXPECT_EQ(g->Layout().CellSize, 30);
    EXPECT_EQ(view.zooms, 0);

    // A hidden grid not laid out yet takes the file's size, never none.
    const auto fresh = Load(file, host, view);
    EXPECT_EQ(fresh->Layout().CellSize, 40);
    EXPECT_EQ(fresh->Layout().BarWidth, 8);
    EXPECT_EQ(view.zooms, 0);
}

TEST(NativeFileZoom, FailedLoadKeepsTheScreenCellSize)
{
    FakeGridHost host;
    ZoomView view;
    TGrid g(3, 3, &host, &view);
    g.SetCellSizeForScreen(33);
    const int bar = g.Layout().BarWidth;
    QByteArray file = FileWith(700, 150);
    file.truncate(file.size() - 3);
    QBuffer buf(&file);
    buf.open(QIODevice::ReadOnly);
    EXPECT_THROW(g.LoadFromStream(buf), EAbort);
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(g.Layout().CellSize, 33);
    EXPECT_EQ(g.Layout().BarWidth, bar);
}
