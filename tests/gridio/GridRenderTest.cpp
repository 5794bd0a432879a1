// Grid pictures: cell sizes from a resolution or a pixel width, antialiased
// pictures of the asked size, colour depths, letter and keyword grids, the
// scalable clipboard picture, and the grid's state after success, an error
// and the memory message.

#include "grid/Grid.h"
#include "gridio/GridRender.h"
#include "platform/MsgBox.h"
#include "tests/common/TestSupport.h"
#include "tests/grid/GridFakes.h"

#include <QImage>
#include <QMimeData>
#include <QSet>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <QPainter>

#include <gtest/gtest.h>

#include <tuple>

namespace qlx {
namespace {

// The grid fields a renderer changes, for comparing before and after.
auto State(const TGrid& g)
{
    return std::make_tuple(g.Layout().CellSize, g.Layout().LineWidth, g.Layout().BorderWidth, g.ViewState().FPuzView,
                           g.ViewState().SolutionView, g.ViewState().EditView, g.ClueSettings().Numbered,
                           g.Look().NumberedSides, g.Layout().IsWindow, g.Layout().NoClip, g.Layout().PrintSgn,
                           g.Look().FSizeRatios.Lines, g.Look().Font.Style(), g.Layout().CopyrightLabelShown);
}

void Fill5(TGrid& g)
{
    test::Paint(g, {"CAT#.", "A#O..", "RAT#S", ".#...", "DOG.."});
    g.UpdateNumbers();
    g.SetCellSize(26);
}

TEST(GridPicture, CellSizeFromResolutionOrPixelWidth)
{
    struct Case {
        int cols, sizeHmm, res, pix, lines, cell;
    } cases[] = {
        {15, 700, 300, -1, 4, 83}, // 300 x 700 / 2540 = 82.68, rounded
        {15, 700, 96, -1, 4, 26}, // the screen
        {15, 700, 0, 400, 4, 26}, // b = 1, (400 - 1) div 15
        {15, 700, 0, 4000, 4, 266}, // b = 266 x 4 div 100 = 10
        {15, 700, 1, -1, 4, 1}, // never below one pixel
    };
    for (const Case& c : cases) {
        TGrid g(c.cols, c.cols);
        g.Look().FSizeRatios.Lines = c.lines;
        EXPECT_EQ(g.PictureCellSize(c.cols, c.sizeHmm, c.res, c.pix), c.cell) << c.res << " " << c.pix;
    }
    TGrid g(15, 15);
    g.Look().PuzSize = 700;
    const QImage image = g.GetBitmap(ExpPuzzle, 300);
    EXPECT_EQ(image.width(), 15 * 83 + 83 * 4 / 100);
    EXPECT_EQ(image.format(), QImage::Format_RGB888);
    EXPECT_EQ(g.GetBitmap(ExpPuzzle, 0, 400).width(), 15 * 26 + 1);
}

TEST(GridPicture, AntialiasedPictureHasTheAskedSizeAndShades)
{
    TGrid g(5, 5);
    Fill5(g);
    const QImage plain = g.GetBitmap(ExpSolution, 200);
    const QImage smooth = g.GetBitmap(ExpSolution, 200, -1, true);
    EXPECT_EQ(smooth.size(), plain.size());
    const QImage wide = g.GetBitmap(ExpSolution, 0, 400, true);
    EXPECT_EQ(wide.width(), 400);
    EXPECT_NEAR(wide.height(), 400, 1); // a square grid stays square
    auto shades = [](const QImage& img) {
        QSet<QRgb> s;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                s.insert(img.pixel(x, y));
        return s.size();
    };
    // Letters antialias in both; the scaled-down lines add many more shades.
    EXPECT_GT(shades(smooth), shades(plain));
}

// The selection marks squares for the user on screen; a writer may leave
// squares selected (the XML writer marks unclued words), and pictures,
// prints and PDFs made then show the puzzle without it. The squares stay
// selected on screen.
TEST(GridPicture, PicturesLeaveOutTheSelection)
{
    TGrid g(5, 5);
    Fill5(g);
    const QImage clean = g.GetBitmap(ExpSolution, 96);
    for (const QPoint p : {QPoint(1, 1), QPoint(4, 1), QPoint(5, 1), QPoint(1, 4)}) // letter, block, blank, void
        g.GetSq(p.x(), p.y())->SetSelected(true);
    g.Input().SomeSel = true;
    for (TExportWhat what : {ExpSolution, ExpNumSolution, ExpPuzzle}) {
        const QImage withSelection = g.GetBitmap(what, 96);
        g.ClearSelection();
        const QImage without = g.GetBitmap(what, 96);
        EXPECT_TRUE(withSelection == without) << int(what);
        for (const QPoint p : {QPoint(1, 1), QPoint(4, 1), QPoint(5, 1), QPoint(1, 4)})
            g.GetSq(p.x(), p.y())->SetSelected(true);
        g.Input().SomeSel = true;
        EXPECT_TRUE(g.GetSq(1, 1)->Selected() && g.GetSq(4, 1)->Selected());
    }
    EXPECT_TRUE(g.GetBitmap(ExpSolution, 96) == clean);
}

TEST(GridPicture, ColourDepths)
{
    TGrid g(5, 5);
    Fill5(g);
    g.Look().DefBlockCol = 0x0000C0; // a red block among black and white
    const QImage mono = g.GetBitmap(ExpSolution, 100, -1, true, TColorDepth::cdMonochrome);
    EXPECT_EQ(mono.format(), QImage::Format_Mono);
    const QImage c16 = g.GetBitmap(ExpSolution, 100, -1, true, TColorDepth::cd16);
    const QImage c256 = g.GetBitmap(ExpSolution, 100, -1, true, TColorDepth::cd256);
    const QImage full = g.GetBitmap(ExpSolution, 100, -1, true, TColorDepth::cd24bit);
    EXPECT_EQ(c16.format(), QImage::Format_Indexed8);
    EXPECT_LE(c16.colorCount(), 16);
    EXPECT_EQ(c256.format(), QImage::Format_Indexed8);
    EXPECT_LE(c256.colorCount(), 256);
    EXPECT_GT(c256.colorCount(), 16);
    ASSERT_EQ(c16.size(), full.size());
    // The reduced picture keeps the block's colour and the white cells.
    const int cs = 100 * 700 / 2540, o = 2;
    const QPoint block(o + 3 * cs + cs / 2, o + cs / 2);
    const QPoint white(o + 4 * cs + cs / 2, o + cs / 2);
    EXPECT_EQ(c16.pixel(block) & 0xFFFFFF, full.pixel(block) & 0xFFFFFF);
    EXPECT_GE(qGray(c256.pixel(white)), 250);
    EXPECT_EQ(mono.pixelIndex(white), mono.color(0) == qRgb(255, 255, 255) ? 0 : 1);
}

TEST(GridPicture, StateIsRestoredAfterSuccessErrorAndMemoryMessage)
{
    TGrid g(5, 5);
    Fill5(g);
    g.Look().UseLines = true;
    g.Look().NumberedSides = true;
    g.Texts().CopyText = "(c) Q";
    g.Look().CopyrightBelowGrid = true;
    const auto before = State(g);
    EXPECT_FALSE(g.GetBitmap(ExpPuzzle, 300, -1, true).isNull());
    EXPECT_EQ(State(g), before);

    // A keyword grid of a puzzle without keywords cannot be drawn.
    EXPECT_THROW(g.GetBitmap(ExpKeyWordGrid, 96), EExportError);
    EXPECT_EQ(State(g), before);

    // Far too large: the message comes after the grid is back in its state.
    test::MsgBoxes().Clear();
    bool restoredWhenAsked = false;
    test::MsgBoxes().decide = [&](const MsgBoxRequest&) {
        restoredWhenAsked = State(g) == before;
        return IDOK;
    };
    EXPECT_THROW(g.GetBitmap(ExpPuzzle, 200000, -1, true), EAbort);
    test::MsgBoxes().decide = nullptr;
    ASSERT_EQ(test::MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(test::MsgBoxes().Asked()[0].caption, "Exportar");
    EXPECT_EQ(test::MsgBoxes().Asked()[0].text, NoMemoryText());
    EXPECT_TRUE(restoredWhenAsked);
    EXPECT_EQ(State(g), before);
}

TEST(GridPicture, SideLabelsAndCopyrightEnlargeThePuzzleOnly)
{
    TGrid g(5, 5);
    Fill5(g);
    g.Look().NumberedSides = true;
    g.Texts().CopyText = "(c) Q";
    g.Look().CopyrightBelowGrid = true;
    const int a = 26; // 96 dpi, 7 mm
    const QImage puzzle = g.GetBitmap(ExpPuzzle, 96);
    const QImage solution = g.GetBitmap(ExpSolution, 96);
    EXPECT_EQ(solution.width(), 5 * a + 1);
    EXPECT_EQ(solution.height(), 5 * a + 1);
    EXPECT_EQ(puzzle.width(), 6 * a + 1);
    EXPECT_EQ(puzzle.height(), 6 * a + 1 + g.GetCopyrightBelowSpace(a));
}

TEST(GridPicture, LetterAndKeywordGridsAreDrawnByTheirOwnGrids)
{
    TGrid g(5, 5);
    Fill5(g);
    g.ClueSettings().Numbering = TNumberingMethod::ByLetter;
    g.Kind().WorkoutSolution = QStringList{"1=C", "2=A", "3=T", "4=R", "5=O"};
    const int a = 26;
    const QImage across = g.GetBitmap(ExpLetterGrid, 96);
    EXPECT_EQ(across.width(), 3 * a + 1);
    EXPECT_EQ(across.height(), 2 * a + 1);
    const QImage down = g.GetBitmap(ExpLetterGridSolVert, 96);
    EXPECT_EQ(down.width(), 2 * a + 1);
    EXPECT_EQ(down.height(), 3 * a + 1);
}

TEST(GridPicture, ScalablePictureAtOneHundredUnitsPerCell)
{
    TGrid g(5, 5);
    Fill5(g);
    const auto before = State(g);
    QMimeData clip;
    g.CopyMetafile(clip, ExpSolution);
    EXPECT_EQ(State(g), before);
    QSvgRenderer svg(clip.data("image/svg+xml"));
    ASSERT_TRUE(svg.isValid());
    EXPECT_EQ(svg.viewBox().width(), 5 * 100 + 4);
    QImage img(504, 504, QImage::Format_RGB32);
    img.fill(Qt::white);
    {
        QPainter p(&img);
        svg.render(&p);
    }
    // The block at (4, 1) is black, the blank square at (5, 1) white.
    EXPECT_LT(qGray(img.pixel(350, 50)), 64);
    EXPECT_GT(qGray(img.pixel(470, 30)), 192);
}

// The title goes into the picture's markup as text: a reader takes the
// picture and reads the title back whole, and markup in it stays letters.
TEST(GridPicture, ScalablePictureKeepsItsTitleAsText)
{
    for (const QString& title : {QStringLiteral("Sal & Pimienta <3"), QStringLiteral("<script>alert(1)</script>"),
                                 QStringLiteral("\"a\" 'b' ]]>")}) {
        SCOPED_TRACE(title.toStdString());
        TGrid g(3, 3);
        g.Texts().TitleText = title;
        QMimeData clip;
        g.CopyMetafile(clip, ExpSolution);
        QXmlStreamReader xml(clip.data("image/svg+xml"));
        QString read;
        bool script = false;
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            script = script || xml.name() == QLatin1String("script");
            if (xml.name() == QLatin1String("title"))
                read = xml.readElementText();
        }
        EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
        EXPECT_FALSE(script);
        EXPECT_EQ(read, title);
    }
}

TEST(GridPicture, NeedForAnEnhancedMetafile)
{
    TGrid plain(3, 3);
    EXPECT_FALSE(plain.HasEmf());
    TGrid clue(3, 3);
    test::Paint(clue, {"*..", "...", "..."});
    EXPECT_TRUE(clue.HasEmf());
    TGrid search(3, 3);
    search.Kind().PuzzleStyle = TPuzzleStyle::pzWordSearch;
    EXPECT_TRUE(search.HasEmf());
}

} // namespace
} // namespace qlx
