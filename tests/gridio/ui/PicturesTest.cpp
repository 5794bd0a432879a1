// Pictures placed on cells: placing, editing and deleting with the picture
// void counts, the arrow count, the pasted size, the picture rectangle and
// border, renderings, the base64 codec, colour reduction, the bitmap
// helpers and the paste dialog's rules.

#include "base/Exceptions.h"
#include "grid/Grid.h"
#include "grid/History.h"
#include "gridio/GridPictures.h"
#include "gridio/ui/PasteDi.h"
#include "platform/BitmapProcs.h"
#include "platform/RecordingCanvas.h"
#include "tests/common/TestSupport.h"
#include "tests/grid/GridFakes.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImageWriter>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace qlx {
namespace {

// The buffer writes straight into out, so the bytes are there without closing it. If Qt has no
// writer for the format, the result is an empty array and not an error, so a caller that depends
// on a codec has to check for that.
QByteArray Encoded(const QImage& img, const char* format)
{
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    QImageWriter(&buf, format).write(img);
    return out;
}

// Red rises from 0 to 255 across the width, green does so down the height, and blue stays at 90.
// The divisor is at least 1, so an image one pixel wide or high does not divide by zero.
QImage Gradient(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x * 255 / std::max(1, w - 1), y * 255 / std::max(1, h - 1), 90));
    return img;
}

// Stands in for the paste dialog: it notes what the grid proposed, lets a test alter the data as a
// user would, and returns a preset answer. A test must keep it alive as long as the grid may ask.
class Dialogs : public IGridDialogs {
public:
    TPasteImageResult PasteImageDialog(TGrid&, TPasteImageData& data) override
    {
        // Copied before change runs, so asked holds the grid's own proposal and not the edited
        // values.
        asked.push_back(data);
        if (change)
            change(data);
        return answer;
    }
    std::vector<TPasteImageData> asked;
    // May stay empty, in which case the proposal is returned unaltered.
    std::function<void(TPasteImageData&)> change;
    TPasteImageResult answer = TPasteImageResult::OK;
};

// Describes a block in 1-based cells. The arrow cell starts out as the top left cell, so a test
// that wants the arrow on another edge must move GridX or GridY afterwards.
IGridDialogs::TPasteImageData Block(int left, int top, int w, int h, int arrow = 0)
{
    IGridDialogs::TPasteImageData d;
    d.Left = left;
    d.Top = top;
    d.Width = w;
    d.Height = h;
    d.ArrowItem = arrow;
    d.GridX = left;
    d.GridY = top;
    return d;
}

// Puts the picture into the grid's list first and then places it, since PlaceImage takes one that
// is already there. The grid owns it; the returned pointer is valid until the picture is deleted.
// The placement must succeed, so blocks over letters need a queued answer or their own code.
TPasteImage* Place(TGrid& g, const IGridDialogs::TPasteImageData& d)
{
    auto img = std::make_unique<TPasteImage>();
    img->SetFilePicture(TPictureKind::PNG, Encoded(Gradient(8, 8), "png"));
    TPasteImage* p = img.get();
    g.PasteImages.push_back(std::move(img));
    EXPECT_TRUE(g.PlaceImage(d, p));
    return p;
}

TEST(PlacedPictures, OverlapCountsAndGivingSquaresBack)
{
    TGrid g(4, 4);
    g.SetCellSize(30);
    // The first picture takes columns and rows 1 to 2, the second 2 to 3, so (2,2) is the one
    // square they share.
    TPasteImage* a = Place(g, Block(1, 1, 2, 2));
    TPasteImage* b = Place(g, Block(2, 2, 2, 2));
    // The count holds the pictures beyond the first: two pictures over a square give 1, a single
    // one gives 0.
    EXPECT_EQ(TGrid::PictureVoidCount(*g.GetSq(2, 2)), 1);
    EXPECT_EQ(TGrid::PictureVoidCount(*g.GetSq(1, 1)), 0);
    EXPECT_EQ(TGrid::PictureVoidCount(*g.GetSq(3, 3)), 0);
    g.DeleteImage(a);
    // The count drops from 1 to 0 but the square is still covered by the second picture. Only the
    // next deletion makes it blank.
    EXPECT_EQ(TGrid::PictureVoidCount(*g.GetSq(2, 2)), 0);
    EXPECT_TRUE(g.GetSq(1, 1)->IsBlank());
    g.DeleteImage(b);
    EXPECT_TRUE(g.GetSq(2, 2)->IsBlank());
    EXPECT_TRUE(g.PasteImages.empty());
    // The start marks are those of an untouched grid again.
    TGrid fresh(4, 4);
    // Comparing with a new grid of the same size catches marks that the deletions failed to
    // restore anywhere, not just in the covered squares.
    EXPECT_EQ(test::Marks(g), test::Marks(fresh));
}

// Follows one picture's arrow through placing, editing and removal, and checks that ClueSqCount
// changes by one at most and returns to its first value.
TEST(PlacedPictures, AnArrowCountsAsAClueSquare)
{
    TGrid g(4, 4);
    g.SetCellSize(30);
    const int before = g.ClueSqCount();
    auto d = Block(1, 1, 2, 2, 5); // RClue from (2,1)
    // Moves the arrow cell from (1,1) to (2,1), the right edge of the block, so that an arrow to
    // the right points out of the picture into column 3.
    d.GridX = 2;
    TPasteImage* p = Place(g, d);
    EXPECT_EQ(p->Arrow, TDirecClue::RClue);
    EXPECT_EQ(g.ClueSqCount(), before + 1);
    // Editing to a diagonal keeps one count; a link removes the arrow.
    Dialogs dialogs;
    g.SetDialogs(&dialogs);
    dialogs.change = [](IGridDialogs::TPasteImageData& data) {
        // In the arrow list the diagonal directions start at index 13, so the item is that offset
        // plus the enum value.
        data.ArrowItem = 13 + int(TDiagClue::DiagDownRight);
    };
    g.EditImageProperties(p);
    EXPECT_EQ(p->Arrow, TDirecClue::DiagArrows);
    EXPECT_EQ(p->DiagArrow, TDiagClue::DiagDownRight);
    // The old arrow has to be taken off the count before the new one is added; otherwise the edit
    // would leave before + 2.
    EXPECT_EQ(g.ClueSqCount(), before + 1);
    dialogs.change = [](IGridDialogs::TPasteImageData& data) {
        // The blanks around the address check that it is trimmed before it is stored.
        data.Link = " https://example.org ";
    };
    g.EditImageProperties(p);
    EXPECT_EQ(p->Arrow, TDirecClue::NoDirec);
    EXPECT_EQ(p->URL, "https://example.org");
    EXPECT_EQ(g.ClueSqCount(), before);
    // The picture's arrow is drawn as a clue square's.
    p->Arrow = TDirecClue::RClue;
    // The fields are set directly, without an edit, because only the drawing is tested from here
    // on. The clue count is not updated by this.
    p->ArrowPos = {2, 1};
    RecordingCanvas c;
    g.DrawClueSquareArrows(&c, nullptr, nullptr);
    // The arrow starts at the left side of the cell it points into. With cells of 30 pixels the
    // middle of row 1 is y = 15, so the base runs from 13 to 17 and the tip lies 7 pixels further
    // right at 15.
    const int right = g.CellDrawRect(3, 1).Left;
    EXPECT_EQ(c.Lines("Polygon"), QStringList{QStringLiteral("Polygon %1,13 %1,17 %2,15").arg(right).arg(right + 7)});
}

TEST(PlacedPictures, DeleteButtonFreesTheSquares)
{
    TGrid g(3, 3);
    g.SetCellSize(30);
    TPasteImage* p = Place(g, Block(2, 2, 2, 1));
    Dialogs dialogs;
    // The edit call deletes the picture on this answer, so p must not be used after it.
    dialogs.answer = IGridDialogs::TPasteImageResult::Delete;
    g.SetDialogs(&dialogs);
    g.EditImageProperties(p);
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_TRUE(dialogs.asked[0].Editing);
    EXPECT_EQ(dialogs.asked[0].Caption, "Propiedad de imagen");
    // The block starts in column 2 of 3, which leaves 3 - 2 + 1 = 2 columns.
    EXPECT_EQ(dialogs.asked[0].MaxWidth, 2);
    EXPECT_TRUE(g.PasteImages.empty());
    EXPECT_TRUE(g.GetSq(3, 2)->IsBlank());
}

// A refused move has to restore everything the edit had already changed: position, size, border
// and the squares underneath.
TEST(PlacedPictures, AnEditDeclinedOverLettersPutsThePictureBackAsItWas)
{
    TGrid g(3, 3);
    g.SetCellSize(30);
    test::Paint(g, {"...", "...", "ABC"});
    auto placed = Block(1, 1, 2, 1);
    placed.Border = true;
    TPasteImage* p = Place(g, placed);
    Dialogs dialogs;
    g.SetDialogs(&dialogs);
    // Asks for the whole of row 3, where the letters are, and also drops the border, so that a
    // rollback of the position alone would be noticed.
    dialogs.change = [](IGridDialogs::TPasteImageData& data) {
        data.Top = 3;
        data.Width = 3;
        data.Border = false;
    };
    test::MsgBoxes().Queue(IDNO); // the letters are not to be covered
    g.EditImageProperties(p);
    ASSERT_EQ(test::MsgBoxes().Asked().size(), 1u);
    // A QRect is used only to compare the four numbers in one go.
    EXPECT_EQ(QRect(p->ImageX, p->ImageY, p->ImageW, p->ImageH), QRect(1, 1, 2, 1));
    EXPECT_TRUE(p->Border);
    EXPECT_EQ(g.GetSq(1, 1)->BlockType(), TBlock::PictureVoid);
    EXPECT_EQ(g.GetSq(2, 1)->BlockType(), TBlock::PictureVoid);
    // The wider block asked for three columns; the old one had two, so column 3 must not stay
    // covered.
    EXPECT_TRUE(g.GetSq(3, 1)->IsBlank());
    EXPECT_EQ(test::RowText(g, 3), QStringLiteral("ABC"));
}

// Tries the same block twice over letters, first refused and then allowed, to show that a refusal
// changes nothing and that consent keeps the clue text.
TEST(PlacedPictures, CoveringLettersAsksKeepsCluesAndClearsUndo)
{
    TGrid g(3, 3);
    g.SetCellSize(30);
    test::Paint(g, {"ABC", "...", "..."});
    g.GetNewNumbers();
    // The text marks this clue so that it can be found again among the orphans once its start
    // square is gone.
    g.GetSq(1, 1)->GetMakeClue(true)->TextClue = QStringLiteral("Primeras letras");
    // There must be something to undo beforehand, or the later check that the history is empty
    // would prove nothing.
    ASSERT_GE(g.HistList()->HistPos(), 0);

    test::MsgBoxes().Queue(IDNO);
    auto img = std::make_unique<TPasteImage>();
    TPasteImage* p = img.get();
    // The picture is in the list before either attempt, and the second attempt reuses the same
    // object after the refusal.
    g.PasteImages.push_back(std::move(img));
    EXPECT_FALSE(g.PlaceImage(Block(1, 1, 2, 1), p));
    EXPECT_EQ(g.GetSq(1, 1)->LetterText(), "A");
    ASSERT_EQ(test::MsgBoxes().Asked().size(), 1u);

    test::MsgBoxes().Queue(IDYES);
    EXPECT_TRUE(g.PlaceImage(Block(1, 1, 2, 1), p));
    EXPECT_EQ(g.GetSq(1, 1)->BlockType(), TBlock::PictureVoid);
    bool orphaned = false;
    // The covered square can no longer carry a clue, so its clue is expected in the orphan list
    // with the text intact.
    for (const auto& c : g.OrphanClues())
        orphaned = orphaned || c->TextClue == "Primeras letras";
    EXPECT_TRUE(orphaned);
    // A negative position means that no undo step is left, so undo cannot bring the letters back
    // under the picture.
    EXPECT_LT(g.HistList()->HistPos(), 0);
    // The cursor leaves the picture: it starts in column 1.
    EXPECT_NE(g.CurSq()->BlockType(), TBlock::PictureVoid);
}

TEST(PatternFromPicture, BlackPixelsBecomeLetterSquaresOfAShape)
{
    // Two rows by three columns, the same shape as the 3 by 2 pixel mask below; each pixel stands
    // for one square.
    TGrid g(2, 3);
    g.PutChar(QStringLiteral("A"), g.GetSq(1, 1));
    g.PutChar(QStringLiteral(" "), g.GetSq(2, 1));
    QImage mask(3, 2, QImage::Format_RGB32);
    mask.fill(Qt::white);
    mask.setPixel(0, 0, qRgb(0, 0, 0));
    mask.setPixel(1, 1, qRgb(0, 0, 0));
    mask.setPixel(2, 1, qRgb(0, 0, 1)); // near black is not black
    g.SetPatternFromPicture(mask);
    // Reads the squares row by row: ~ for a void, . for an empty letter square, ? for anything
    // else, such as a letter that was not cleared.
    auto kinds = [&] {
        QString s;
        for (int y = 1; y <= 2; ++y)
            for (int x = 1; x <= 3; ++x)
                s += g.GetSq(x, y)->BlockType() == TBlock::Void ? u'~' : g.GetSq(x, y)->IsBlank() ? u'.' : u'?';
        return s;
    };
    // Pixels (0,0) and (1,1) become the squares (1,1) and (2,2). The A in the first square is
    // gone, and the near-black pixel gives a void.
    EXPECT_EQ(kinds(), QStringLiteral(".~~~.~"));
    // A picture of another size leaves every square a void.
    g.SetPatternFromPicture(mask.scaled(4, 2));
    EXPECT_EQ(kinds(), QStringLiteral("~~~~~~"));
}

TEST(PastePicture, NaturalSizeAtFullZoomAndNeverADivisionByZero)
{
    const QString file = QDir(test::TempDir()).filePath("wide.png");
    ASSERT_TRUE(Gradient(61, 10).save(file));
    TGrid g(10, 10);
    g.SetCellSize(30);
    Dialogs dialogs;
    // The dialog still records the proposal when it is cancelled, so the size can be checked
    // without placing anything.
    dialogs.answer = IGridDialogs::TPasteImageResult::Cancel;
    g.SetDialogs(&dialogs);
    g.PasteImage(file);
    ASSERT_EQ(dialogs.asked.size(), 1u);
    EXPECT_EQ(dialogs.asked[0].Width, 3); // (61 - 1) div 30 + 1
    // The same rule on the height: (10 - 1) div 30 + 1 = 1.
    EXPECT_EQ(dialogs.asked[0].Height, 1);
    EXPECT_EQ(dialogs.asked[0].Caption, "Pegar imagen desde el portapapeles");
    EXPECT_TRUE(g.PasteImages.empty()); // cancelled

    g.Look().Zoom = 5000; // a cell of 0 pixels at 100 %
    // From column 8 of 10 there are 10 - 8 + 1 = 3 columns left, so even a huge size in cells must
    // end up as 3.
    g.SetCursorPos({8, 1});
    g.PasteImage(file);
    EXPECT_EQ(dialogs.asked[1].Width, 3); // cut to the columns left
    EXPECT_EQ(dialogs.asked[1].MaxWidth, 3);

    // A selection gives the block.
    g.Look().Zoom = 100;
    g.ClearSelection();
    for (int x = 2; x <= 4; ++x)
        for (int y = 3; y <= 4; ++y)
            g.SelectSquare(g.GetSq(x, y));
    dialogs.answer = IGridDialogs::TPasteImageResult::OK;
    g.PasteImage(file);
    EXPECT_EQ(dialogs.asked[2].Left, 2);
    EXPECT_EQ(dialogs.asked[2].Top, 3);
    // Columns 2 to 4 and rows 3 to 4 are selected, giving 3 by 2, where the picture's own size
    // would have been 3 by 1.
    EXPECT_EQ(dialogs.asked[2].Width, 3);
    EXPECT_EQ(dialogs.asked[2].Height, 2);
    ASSERT_EQ(g.PasteImages.size(), 1u);
    EXPECT_TRUE(g.HasChanged());

    // A file that is no picture reaches the caller; nothing is placed.
    const QString bad = QDir(test::TempDir()).filePath("bad.png");
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    EXPECT_THROW(g.PasteImage(bad), SimpleMessageException);
    // The one picture is that of the previous paste; the failed load must not leave an empty entry
    // in the list.
    EXPECT_EQ(g.PasteImages.size(), 1u);
}

TEST(PictureRect, EdgesWithAndWithoutBorder)
{
    TGrid g(5, 5);
    g.Look().ThickBorder = true;
    g.SetCellSize(40);
    // A grid line at position c covers c - lo to c + hi. An odd width puts the extra pixel in hi:
    // a width of 3 gives lo 1 and hi 2.
    const int lo = g.Layout().LineWidth / 2, hi = (g.Layout().LineWidth + 1) / 2, BW = g.Layout().BorderWidth;
    ASSERT_GT(BW, 0);
    TPasteImage p;
    p.ImageX = 1;
    p.ImageY = 2;
    p.ImageW = 2;
    p.ImageH = 1;
    // Column 1 without a border covers the outer border on the left.
    EXPECT_EQ(p.GetPictRect(40, g), TRect(-lo - BW, 40, 80, 80));
    p.Border = true;
    // With a border the picture stays inside the lines on all four sides: the left and top move in
    // by hi, the right and bottom by lo.
    EXPECT_EQ(p.GetPictRect(40, g), TRect(hi, 40 + hi, 80 - lo, 80 - lo));
    // The last column and row, and the upward y axis.
    p.Border = false;
    p.ImageX = 4;
    p.ImageY = 5;
    g.Layout().PrintSgn = -1;
    // The block ends at column 5 and row 5, so right and bottom are 5 * 40 = 200 plus the outer
    // border. The left is (4 - 1) * 40 = 120 and the top (5 - 1) * 40 = 160; with the sign of -1
    // both y values turn negative.
    EXPECT_EQ(p.GetPictRect(40, g), TRect(120, -160, 200 + hi + BW, -(200 + hi + BW)));
}

TEST(PictureBorder, GridLinesAroundTheBlock)
{
    TGrid g(5, 5);
    g.SetCellSize(40); // line 2: lo 1, hi 1
    const int lo = g.Layout().LineWidth / 2, hi = (g.Layout().LineWidth + 1) / 2;
    TPasteImage p;
    p.ImageX = 2;
    p.ImageY = 2;
    p.ImageW = 2;
    p.ImageH = 1;
    RecordingCanvas c;
    g.DrawPictBorder(c, p);
    // Builds the text that the recording canvas logs for a filled rectangle: left, top, right,
    // bottom.
    auto rc = [](int l, int t, int r, int b) {
        return QStringLiteral("FillRect %1,%2,%3,%4").arg(l).arg(t).arg(r).arg(b);
    };
    // The list also fixes the order: left, right, top, bottom. The block spans x 40 to 120 and y
    // 40 to 80, and each piece runs over the corners, so no gap is left there.
    EXPECT_EQ(c.Lines("FillRect"),
              (QStringList{rc(40 - lo, 40 - lo, 40 + hi, 80 + hi), rc(120 - lo, 40 - lo, 120 + hi, 80 + hi),
                           rc(40 - lo, 40 - lo, 120 + hi, 40 + hi), rc(40 - lo, 80 - lo, 120 + hi, 80 + hi)}));
    // With a thick border, pieces at the grid's edge reach over it.
    g.Look().ThickBorder = true;
    g.SetCellSize(40);
    p.ImageX = 1;
    c.ClearLog();
    g.DrawPictBorder(c, p);
    // Only the left piece is checked, as it is the one at the grid's edge. Its left side reaches
    // out by the border width, while its right side stays at the usual half line.
    EXPECT_EQ(c.Lines("FillRect").first(),
              rc(-(g.Layout().LineWidth / 2) - g.Layout().BorderWidth, 40 - g.Layout().LineWidth / 2,
                 (g.Layout().LineWidth + 1) / 2, 80 + (g.Layout().LineWidth + 1) / 2));
}

// Draws the same two pictures in three view states, of which only the first is marked as visible
// in the solution.
TEST(PictureRenderings, SolutionLeavesOutHiddenPictures)
{
    TGrid g(4, 4);
    g.SetCellSize(30);
    TPasteImage* shown = Place(g, Block(1, 1, 2, 2));
    Place(g, Block(3, 3, 2, 2));
    shown->VisibleInSolution = true;
    shown->Border = true;
    RecordingCanvas c;
    g.Layout().IsWindow = false;
    g.DrawImages(c);
    EXPECT_EQ(c.Lines("StretchDraw").size(), 2);
    c.ClearLog();
    g.ViewState().SolutionView = true;
    g.DrawImages(c);
    EXPECT_EQ(c.Lines("StretchDraw").size(), 1);
    // One rectangle per side of the one bordered picture.
    EXPECT_EQ(c.Lines("FillRect").size(), 4); // its border
    // In the puzzle view every picture shows.
    c.ClearLog();
    // SolutionView is still set here, so this also shows that the puzzle view takes precedence.
    g.ViewState().FPuzView = true;
    g.DrawImages(c);
    EXPECT_EQ(c.Lines("StretchDraw").size(), 2);
}

TEST(Base64Pictures, RoundTripsAndUnknownFormats)
{
    const QImage img = Gradient(12, 7);
    struct Case {
        const char* format;
        QString text;
    };
    // WebP goes in as data that is already encoded, unlike the other cases, which start from the
    // image.
    TGridImage::TPicture webp{TPictureKind::Other, Encoded(img, "webp")};
    // Stops here if Qt lacks the WebP writer, since the case would otherwise fail later with a
    // less clear message.
    ASSERT_FALSE(webp.Data.isEmpty());
    // The last name has blanks and lower case to check that decoding accepts both.
    const Case cases[] = {
        {"PNG", PictureToBase64(img, "PNG")},
        {"JPG", PictureToBase64(img, "JPG")},
        {"GIF", PictureToBase64(img, "GIF")},
        {" webp ", PictureToBase64(webp, "WEBP")},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.text.isEmpty()) << c.format;
        EXPECT_FALSE(c.text.contains('\n'));
        TGridImage pic;
        Base64ToPicture(c.text, pic, QString::fromLatin1(c.format));
        const QImage back = DecodePicture(pic.FilePicture());
        EXPECT_EQ(back.size(), img.size()) << c.format;
        // Colours survive within the codec's loss.
        const QRgb want = img.pixel(11, 6), got = back.pixel(11, 6);
        // The pixel is the bottom right one, with red and green both 255. The limit applies to the
        // sum of the two differences, wide enough for a lossy format or a small palette.
        EXPECT_LE(std::abs(qRed(want) - qRed(got)) + std::abs(qGreen(want) - qGreen(got)), 60) << c.format;
    }
    // Encoding to an unknown format gives an empty string, whereas decoding from one throws.
    EXPECT_EQ(PictureToBase64(img, "TIFF"), QString());
    TGridImage pic;
    try {
        Base64ToPicture(cases[0].text, pic, "tiff");
        FAIL() << "no exception";
    } catch (const SimpleMessageException& e) {
        // The name was passed in lower case and appears in capitals in the message.
        EXPECT_EQ(e.Message(), "Unsupported image format TIFF");
    }
}

TEST(ColourReduction, PaletteSizeAndDithering)
{
    const QImage img = Gradient(64, 64);
    for (auto [depth, max] : {std::pair{TColorDepth::cd16, 16}, std::pair{TColorDepth::cd256, 256}}) {
        // The reduction works in place, so each depth starts from a fresh copy.
        QImage copy = img;
        TGrid::ReduceColorDepth(copy, depth);
        EXPECT_EQ(copy.format(), QImage::Format_Indexed8);
        EXPECT_LE(copy.colorCount(), max);
        EXPECT_EQ(copy.size(), img.size());
        // Dithering keeps the mean colour of a region close to the original.
        long long want = 0, got = 0;
        // Sums the red of a 16 by 16 region, 256 pixels; dividing the difference by 256 gives the
        // difference of the means. Single pixels may be far off, as dithering spreads the error
        // over neighbours.
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                want += qRed(img.pixel(x + 20, y + 20));
                got += qRed(copy.pixel(x + 20, y + 20));
            }
        EXPECT_LE(std::abs(want - got) / 256, 8);
    }
}

TEST(BitmapHelpers, HalvingRoundsTheMeans)
{
    // Odd sizes on purpose: 5 by 3 halves to 2 by 1, and the last column and row have no partner
    // and are left out.
    QImage src(5, 3, QImage::Format_RGB32);
    src.fill(qRgb(0, 0, 0));
    src.setPixel(0, 0, qRgb(1, 10, 255));
    src.setPixel(1, 0, qRgb(2, 10, 255));
    src.setPixel(0, 1, qRgb(2, 11, 0));
    src.setPixel(1, 1, qRgb(2, 10, 0));
    QImage dst;
    HalveBitmap(dst, src);
    EXPECT_EQ(dst.size(), QSize(2, 1));
    // (1 + 2 + 2 + 2 + 2) / 4 = 2, (10 + 10 + 11 + 10 + 2) / 4 = 10, (255 + 255 + 2) / 4 = 128
    EXPECT_EQ(dst.pixel(0, 0), qRgb(2, 10, 128));
    // This pixel comes from columns 2 and 3, which are black.
    EXPECT_EQ(dst.pixel(1, 0), qRgb(0, 0, 0));
}

TEST(BitmapHelpers, CubicRescaleKeepsFlatColourAndSize)
{
    QImage flat(100, 80, QImage::Format_RGB32);
    flat.fill(qRgb(200, 100, 50));
    // One size shrinks and the other enlarges in both directions.
    for (QSize size : {QSize(33, 17), QSize(250, 190)}) {
        const QImage out = ScaleBitmapWIC(flat, size.width(), size.height());
        ASSERT_EQ(out.size(), size);
        EXPECT_EQ(QColor(out.pixel(0, 0)), QColor(200, 100, 50));
        // The bottom row needs source rows beyond the image, so this also checks that weights at
        // the edge still add up to the full colour.
        EXPECT_EQ(QColor(out.pixel(size.width() / 2, size.height() - 1)), QColor(200, 100, 50));
    }
    EXPECT_TRUE(ScaleBitmapWIC(flat, 0, 5).isNull());
    // An edge stays sharper than with linear filtering: the overshoot of the
    // cubic shows next to it.
    QImage step(8, 1, QImage::Format_RGB32);
    for (int x = 0; x < 8; ++x)
        step.setPixel(x, 0, x < 4 ? qRgb(0, 0, 0) : qRgb(200, 200, 200));
    const QImage up = ScaleBitmapWIC(step, 32, 1);
    // The ends lie too far from the step for the cubic to reach it, so they keep the exact
    // colours.
    EXPECT_EQ(qRed(up.pixel(0, 0)), 0);
    EXPECT_EQ(qRed(up.pixel(31, 0)), 200);
    int maxRed = 0;
    for (int x = 0; x < 32; ++x)
        maxRed = std::max(maxRed, qRed(up.pixel(x, 0)));
    // Linear filtering mixes values between 0 and 200 and cannot go above 200; the cubic's
    // negative weights can.
    EXPECT_GT(maxRed, 200);
}

TEST(BitmapHelpers, ExtremeShrinkAveragesEveryRow)
{
    // Black and white rows by turns, 400,000 of them, shrunk to two rows:
    // every pixel is their mean grey, not one row picked out because each
    // of the cubic's 1.6 million taps weighs too little to count.
    QImage stripes(2, 400000, QImage::Format_RGB32);
    for (int y = 0; y < stripes.height(); ++y) {
        // Writes whole pixels through the row pointer, which fits because RGB32 keeps each pixel
        // as one QRgb.
        QRgb* row = reinterpret_cast<QRgb*>(stripes.scanLine(y));
        row[0] = row[1] = y % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
    }
    const QImage out = ScaleBitmapWIC(stripes, 2, 2);
    ASSERT_EQ(out.size(), QSize(2, 2));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            // The exact mean of equally many 0 and 255 rows is 127.5.
            EXPECT_NEAR(qRed(out.pixel(x, y)), 128, 2) << x << "," << y;
            // An opaque source must stay opaque, which fails if the weights do not add up to one
            // after rounding.
            EXPECT_EQ(qAlpha(out.pixel(x, y)), 255);
        }
    // Across, too: one row of 400,000 pixels into three.
    const QImage across = ScaleBitmapWIC(stripes.transformed(QTransform().rotate(90)), 3, 1);
    ASSERT_EQ(across.size(), QSize(3, 1));
    for (int x = 0; x < 3; ++x)
        EXPECT_NEAR(qGreen(across.pixel(x, 0)), 128, 2) << x;
}

namespace {

// The cubic rescale worked out in floating point, straight from its
// definition: normalised Catmull–Rom weights (widened when shrinking), edge
// pixels repeated, colour capped by alpha.
QImage ReferenceCubic(const QImage& source, int width, int height)
{
    // With premultiplied colour, transparent pixels add little or nothing to their neighbours. In
    // this format pixel and setPixel use the stored values as they are.
    const QImage src = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Lists the source pixels and weights that make up target pixel i along one axis. Rows and
    // columns use it separately.
    auto taps = [](int srcLen, int dstLen, int i) {
        const double scale = double(dstLen) / srcLen, widen = scale < 1 ? 1 / scale : 1, support = 2 * widen;
        // Maps pixel centres onto each other. Enlarging 8 to 32, target 0 lies at 0.5 / 4 - 0.5 =
        // -0.375; with a support of 2 the taps run from -2 to 1.
        const double centre = (i + 0.5) / scale - 0.5;
        std::vector<std::pair<int, double>> t;
        double sum = 0;
        for (int j = int(std::floor(centre - support)) + 1; j <= centre + support; ++j) {
            const double x = std::fabs((j - centre) / widen);
            // The two pieces meet at 0 for x = 1 and the outer one ends at 0 for x = 2, so a tap
            // entering or leaving the range causes no jump.
            const double w = x < 1 ? 1.5 * x * x * x - 2.5 * x * x + 1
                : x < 2            ? -0.5 * x * x * x + 2.5 * x * x - 4 * x + 2
                                   : 0;
            // An index outside the image becomes the edge pixel, which may then appear several
            // times, each time with its own weight.
            t.emplace_back(std::clamp(j, 0, srcLen - 1), w);
            sum += w;
        }
        // The sampled weights do not add up to exactly one in general; without this division a
        // flat colour would change.
        for (auto& [j, w] : t)
            w /= sum;
        return t;
    };
    QImage out(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        const auto ty = taps(src.height(), height, y);
        for (int x = 0; x < width; ++x) {
            const auto tx = taps(src.width(), width, x);
            double c[4] = {0, 0, 0, 0};
            // The weight of a source pixel is the product of its row and column weights.
            for (const auto& [sy, wy] : ty)
                for (const auto& [sx, wx] : tx) {
                    const QRgb p = src.pixel(sx, sy);
                    const int ch[4] = {qRed(p), qGreen(p), qBlue(p), qAlpha(p)};
                    for (int k = 0; k < 4; ++k)
                        c[k] += wy * wx * ch[k];
                }
            int v[4];
            // Negative weights can push a sum below 0 or above 255, so it is limited after
            // rounding.
            for (int k = 0; k < 4; ++k)
                v[k] = std::clamp(int(std::lround(c[k])), 0, 255);
            // A premultiplied colour may not exceed its alpha, which the overshoot could otherwise
            // cause.
            out.setPixel(x, y, qRgba(std::min(v[0], v[3]), std::min(v[1], v[3]), std::min(v[2], v[3]), v[3]));
        }
    }
    return out;
}

} // namespace

TEST(BitmapHelpers, CubicRescaleMatchesItsDefinitionWithinOneLevel)
{
    // Noise with partly transparent pixels, shrunk, enlarged, both at once,
    // to odd widths and to a single pixel.
    QImage src(37, 23, QImage::Format_ARGB32);
    // A fixed seed gives the same sequence on every run.
    uint32_t seed = 12345;
    auto next = [&] {
        // The unsigned product wraps at 32 bits; the result is the byte in bits 16 to 23.
        return (seed = seed * 1103515245u + 12345u) >> 16 & 0xFF;
    };
    // Every fifth column gets a random alpha, the rest are opaque. The compiler may call next in
    // any order among the arguments, which does not matter, as both rescales read the same source.
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width(); ++x)
            src.setPixel(x, y, qRgba(int(next()), int(next()), int(next()), x % 5 == 0 ? int(next()) : 255));
    for (QSize size : {QSize(11, 7), QSize(80, 51), QSize(37, 23), QSize(9, 60), QSize(1, 1), QSize(3, 2)}) {
        const QImage got = ScaleBitmapWIC(src, size.width(), size.height());
        const QImage want = ReferenceCubic(src, size.width(), size.height());
        ASSERT_EQ(got.size(), size);
        // Keeps the largest difference over all pixels and channels, so each size reports once and
        // not per pixel.
        int worst = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const QRgb a = got.pixel(x, y), b = want.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
            }
        EXPECT_LE(worst, 1) << size.width() << "x" << size.height();
    }
    // The same size is the picture itself.
    EXPECT_EQ(ScaleBitmapWIC(src, 37, 23), src.convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

TEST(SvgPictures, ExternalResourcesAreDropped)
{
    QImage dot(2, 2, QImage::Format_RGB32);
    dot.fill(Qt::red);
    QByteArray png;
    {
        // The block ends the buffer's life before png is used below.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        dot.save(&buffer, "png");
    }
    // The raw strings need the svg delimiter because the text contains a closing bracket followed
    // by a quote, which would end a plain raw string.
    const QByteArray svg
        = R"svg(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink">)svg"
          R"svg(<image xlink:href="file:///etc/passwd" width="5" height="5"/>)svg"
          R"svg(<image href="data:image/png;base64,AAAA" width="5" height="5"/>)svg"
          R"svg(<image href="data:image/png;base64,)svg"
        + png.toBase64()
        + R"svg(" width="5" height="5"/>)svg"
          R"svg(<rect style="fill:url(http://evil/x.svg#a)" width="1" height="1"/></svg>)svg";
    const QByteArray clean = SvgWithoutExternalResources(svg);
    EXPECT_FALSE(clean.contains("file:///etc/passwd"));
    EXPECT_FALSE(clean.contains("http://evil"));
    // A data: picture stays only when it is the raster picture it names.
    EXPECT_FALSE(clean.contains("data:image/png;base64,AAAA"));
    // Of the two embedded pictures, the real PNG is the one that remains.
    EXPECT_EQ(clean.count("data:image/png;base64,"), 1);
    EXPECT_TRUE(clean.contains("http://www.w3.org/2000/svg")); // namespaces stay
}

class PasteDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A block of columns 2 to 4 and rows 2 to 3 in a 6 by 6 area, so the maximum size is 6 - 2
        // + 1 = 5 each way.
        IGridDialogs::TPasteImageData d = Block(2, 2, 3, 2, 5);
        d.MaxLeft = 6;
        d.MaxTop = 6;
        d.MaxWidth = 5;
        d.MaxHeight = 5;
        dialog.SetData(d);
    }
    // Finds a control by its object name and type. It returns null when none matches, and the
    // tests use the result directly, so a renamed control crashes them.
    template <class T> T* Get(const char* name) { return dialog.findChild<T*>(QString::fromLatin1(name)); }
    TPasteDi dialog{nullptr};
};

TEST_F(PasteDialog, TheArrowCellMustLieOnTheEdge)
{
    Get<QSpinBox>("GridX")->setValue(3);
    Get<QSpinBox>("GridY")->setValue(3);
    dialog.Button1Click(); // (3,3) is on the bottom row of rows 2..3
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Clears the first acceptance, which would otherwise still be there after the second click.
    dialog.setResult(0);
    Get<QSpinBox>("HeightSq")->setValue(3);
    Get<QSpinBox>("GridY")->setValue(3); // now inside: rows 2..4, columns 2..4
    dialog.Button1Click();
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(test::MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(test::MsgBoxes().Asked()[0].text,
              "La posición seleccionada para la flecha debe estar al borde de la imagen");
    EXPECT_EQ(test::MsgBoxes().Asked()[0].caption, "Imagen");
}

TEST_F(PasteDialog, LinkAndArrowExcludeEachOtherAndLimitsFollow)
{
    auto* arrows = Get<QComboBox>("ArrowType");
    ASSERT_EQ(arrows->count(), 21);
    Get<QLineEdit>("LinkEdit")->setText("www.example.org");
    EXPECT_EQ(arrows->currentIndex(), 0);
    EXPECT_FALSE(arrows->isEnabled());
    // An empty link makes the arrow list available again for the next step.
    Get<QLineEdit>("LinkEdit")->clear();
    arrows->setCurrentIndex(3);
    EXPECT_FALSE(Get<QLineEdit>("LinkEdit")->isEnabled());
    // Moving the block right shrinks the width it may have and keeps the
    // arrow cell inside.
    Get<QSpinBox>("LeftSq")->setValue(5);
    // From column 5 of 6 there are 6 - 5 + 1 = 2 columns left.
    EXPECT_EQ(Get<QSpinBox>("WidthSq")->maximum(), 2);
    EXPECT_EQ(Get<QSpinBox>("GridX")->minimum(), 5);
    // The arrow cell was in column 2 and must have been moved along with the block.
    EXPECT_GE(Get<QSpinBox>("GridX")->value(), 5);
    // The data does not mark an edit, so there is nothing to delete. The dialog is never shown
    // here, so isVisible would be false in any case and only isHidden tells.
    EXPECT_TRUE(Get<QPushButton>("DeleteButton")->isHidden());
}

} // namespace
} // namespace qlx
