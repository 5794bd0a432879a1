// Pictures a received puzzle carries are drawn from their own bytes alone:
// each is decoded only as the kind it is stored as, and an SVG document is
// drawn from a clean copy that names no other file. The files such a
// picture might name (a picture, a pipe) are watched through the kernel's
// notice of every open, so a read is seen however short it is.

#include "FileFixtures.h"
#include "grid/Grid.h"
#include "grid/Squares.h"
#include "gridio/GridPictures.h"
#include "gridio/GridRender.h"
#include "gridio/XmlPuzzle.h"
#include "base/Exceptions.h"
#include "platform/BitmapProcs.h"
#include "tests/common/Property.h"
#include "tests/common/TestSupport.h"
#include "tests/gridio/HostilePictures.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace qlx {
namespace {

using test::Bait;
using test::HasRed;
using test::HostileSvg;
using test::kHostileShapes;
using test::Svg;

// Every way a picture of the puzzle is decoded and drawn: decoded, shown
// at a cell's size, and a vector one drawn into a bitmap.
QImage DrawEveryWay(TPictureKind kind, const QByteArray& bytes)
{
    TGridImage image;
    image.SetFilePicture(kind, bytes);
    QImage all(120, 40, QImage::Format_ARGB32);
    all.fill(Qt::transparent);
    const QImage decoded = DecodePicture(image.FilePicture());
    const QImage shown = image.ShownCopy(QSize(40, 40));
    const QImage vector = GraphicToBitmap(bytes, kind == TPictureKind::SVG, 40, 40);
    QPainter p(&all);
    if (!decoded.isNull())
        p.drawImage(QRect(0, 0, 40, 40), decoded);
    if (!shown.isNull())
        p.drawImage(0 + 40, 0, shown);
    if (!vector.isNull())
        p.drawImage(80, 0, vector);
    return all;
}

// The puzzle element of a grid as the XML export and the web export write
// it (both write a picture as the XML writer does).
QByteArray XmlOf(TGrid& g)
{
    pugi::xml_document doc;
    pugi::xml_node top = doc.append_child("quorlex");
    TGridXMLOptions o;
    o.PictureOpt = 0;
    o.CellSize = 20;
    QString err;
    g.GetXML(top, o, err);
    return XMLNodeBytes(top);
}

} // namespace

// The shapes that read a local file in the past, each as an SVG picture and
// under every other kind (the decoder used to pick its plug-in from the
// content): no file is opened and nothing of it is drawn.
TEST(HostilePictures, NoOtherFileIsReadWhateverTheShapeOrKind)
{
    Bait bait;
    for (int shape = 0; shape < kHostileShapes; ++shape)
        for (const QString& target : {bait.png, bait.fifo})
            for (int kind = 0; kind <= int(TPictureKind::Other); ++kind) {
                SCOPED_TRACE(testing::Message()
                             << "shape " << shape << ", kind " << kind << ", " << target.toStdString());
                const QImage drawn = DrawEveryWay(TPictureKind(kind), HostileSvg(shape, target));
                EXPECT_EQ(bait.Opened(), QStringList());
                EXPECT_FALSE(HasRed(drawn));
            }
}

// The honest twin: what a picture holds itself is drawn, a raster picture
// inside an SVG document included.
TEST(HostilePictures, WhatThePictureHoldsIsDrawn)
{
    const QByteArray red = test::EncodeImage(test::TestImage(8, 8, qRgb(255, 0, 0)), "png");
    struct Row {
        const char* name;
        TPictureKind kind;
        QByteArray bytes;
    };
    const Row rows[] = {
        {"PNG", TPictureKind::PNG, red},
        {"JPEG", TPictureKind::JPEG, test::EncodeImage(test::TestImage(8, 8, qRgb(255, 0, 0)), "jpeg")},
        {"bitmap", TPictureKind::Bitmap, test::EncodeImage(test::TestImage(8, 8, qRgb(255, 0, 0)), "bmp")},
        {"WebP", TPictureKind::Other, test::EncodeImage(test::TestImage(8, 8, qRgb(255, 0, 0)), "webp")},
        {"icon", TPictureKind::Icon, test::EncodeImage(test::TestImage(16, 16, qRgb(255, 0, 0)), "ico")},
        {"SVG with its own raster", TPictureKind::SVG,
         Svg("", "<image width='40' height='40' xlink:href='data:image/png;base64," + red.toBase64() + "'/>")},
        {"SVG with an inner reference", TPictureKind::SVG,
         Svg("", "<defs><rect id='r' width='40' height='40' fill='#ff0000'/></defs><use xlink:href='#r'/>")},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TGridImage image;
        image.SetFilePicture(r.kind, r.bytes);
        EXPECT_TRUE(HasRed(DecodePicture(image.FilePicture())));
        EXPECT_TRUE(HasRed(image.ShownCopy(QSize(20, 20))));
    }
}

// Hostile pictures placed in a puzzle as pictures over cells and as square
// backgrounds, kept in its file and read back, then drawn as the window,
// the picture exports and the clipboard draw them: no file is opened.
QLX_PROP(HostilePictures, APuzzleOpensNoFileButItsOwn, 40, ())
{
    static Bait bait;
    bait.Opened();
    const int shape = *rc::gen::inRange(0, kHostileShapes);
    const int kind = *rc::gen::inRange(0, int(TPictureKind::Other) + 1);
    const bool fifo = *rc::gen::arbitrary<bool>();
    const QByteArray bytes = HostileSvg(shape, fifo ? bait.fifo : bait.png);
    TGrid g(5, 5);
    auto img = std::make_unique<TPasteImage>();
    img->SetFilePicture(TPictureKind(kind), bytes);
    img->ImageX = 1;
    img->ImageY = 1;
    img->ImageW = 2;
    img->ImageH = 2;
    img->Stretch = true;
    g.PasteImages.push_back(std::move(img));
    TGridImage background;
    background.SetFilePicture(TPictureKind(*rc::gen::inRange(0, int(TPictureKind::Other) + 1)), bytes);
    g.GetSq(4, 4)->SetBackgroundImage(&background);
    std::unique_ptr<TGrid> read;
    try {
        read = test::LoadBytes(test::SaveBytes(g));
    } catch (const Exception&) {
        // A kind whose bytes cannot be stored as they are is refused whole.
        RC_ASSERT(bait.Opened().isEmpty());
        return;
    }
    const QImage bitmap = read->GetBitmap(ExpSolution, 96);
    read->GetSvgPicture(ExpSolution);
    RC_ASSERT(bait.Opened().isEmpty());
    RC_ASSERT(!HasRed(bitmap));
}

// The XML and web exports carry an SVG picture as the clean copy the grid
// draws: a received puzzle cannot make them carry a reference to a local
// file, a document type, a nested document or a script. A puzzle's own
// picture still goes whole and reads back drawn.
TEST(HostilePictures, ExportsCarryTheCleanCopyOfAnSvgPicture)
{
    const QString file = QStringLiteral("/tmp/secret.png");
    const QByteArray script
        = Svg("",
              "<script>alert(1)</script><a xlink:href='javascript:alert(1)'><rect width='9' height='9' "
              "onclick='alert(2)'/><set attributeName='xlink:href' to='javascript:alert(3)'/>"
              "<animate attributeName='onclick' to='alert(4)'/></a>");
    for (int shape = 0; shape <= kHostileShapes; ++shape) {
        SCOPED_TRACE(testing::Message() << "shape " << shape);
        const QByteArray svg = shape < kHostileShapes ? HostileSvg(shape, file) : script;
        TGrid g(2, 2);
        TGridImage picture;
        picture.SetFilePicture(TPictureKind::SVG, svg);
        g.GetSq(1, 1)->SetBackgroundImage(&picture);
        const QByteArray xml = XmlOf(g);
        EXPECT_FALSE(xml.contains("secret.png")) << xml.toStdString();
        for (const char* banned : {"DOCTYPE", "ENTITY", "ATTLIST", "stylesheet", "@import", "data:image/svg", "<script",
                                   "javascript", "onclick", "alert"})
            EXPECT_FALSE(xml.contains(banned)) << banned << " in " << xml.toStdString();
    }

    const QByteArray red = test::EncodeImage(test::TestImage(8, 8, qRgb(255, 0, 0)), "png");
    TGrid g(2, 2);
    TGridImage own;
    own.SetFilePicture(TPictureKind::SVG,
                       Svg("",
                           "<defs><rect id='r' width='20' height='40' fill='#ff0000'/></defs><use xlink:href='#r'/>"
                           "<image x='20' width='20' height='40' xlink:href='data:image/png;base64,"
                               + red.toBase64() + "'/>"));
    g.GetSq(1, 1)->SetBackgroundImage(&own);
    const QByteArray xml = XmlOf(g);
    EXPECT_TRUE(xml.contains("background-picture")) << xml.toStdString();
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_buffer(xml.constData(), size_t(xml.size())));
    const pugi::xml_node svg = XMLFindElement(doc, "svg");
    ASSERT_TRUE(svg);
    const QImage drawn = RenderSvg(XMLNodeBytes(svg, pugi::format_raw), QSize(40, 40), true);
    ASSERT_FALSE(drawn.isNull());
    EXPECT_TRUE(HasRed(drawn.copy(0, 0, 20, 40))) << "the inner reference";
    EXPECT_TRUE(HasRed(drawn.copy(20, 0, 20, 40))) << "the picture's own raster";
}

// ---- what a puzzle's pictures may cost

TEST(PictureBudget, EachDistinctPictureCountsOnceAndOnePastItIsRefused)
{
    const qint64 half = TPictureBudget::kPixels / 2;
    TPictureBudget b;
    EXPECT_TRUE(b.Admit("a", half));
    EXPECT_TRUE(b.Admit("a", half)); // the same bytes again cost nothing more
    EXPECT_EQ(b.Used(), half);
    EXPECT_FALSE(b.Admit("b", TPictureBudget::kPixels - half + 1));
    EXPECT_TRUE(b.Admit("c", TPictureBudget::kPixels - half));
    EXPECT_FALSE(b.Admit("d", 1));
    EXPECT_TRUE(b.Admit("a", half));
    EXPECT_FALSE(TPictureBudget().Admit("e", -1));
}

// One picture repeated over many squares or stacked on one cell used to be
// decoded and rescaled again for each of them: now every copy shows the one
// copy the store made.
TEST(PictureStore, ARepeatedPictureIsDecodedAndScaledOnce)
{
    const QByteArray red = test::EncodeImage(test::TestImage(64, 48, qRgb(255, 0, 0)), "png");
    TPictureBudget budget;
    std::vector<TGridImage> copies(40);
    for (TGridImage& c : copies)
        c.SetFilePicture(TPictureKind::PNG, red);
    const QImage& first = copies[0].ShownCopy(QSize(30, 20), &budget);
    ASSERT_FALSE(first.isNull());
    EXPECT_TRUE(HasRed(first));
    for (const TGridImage& c : copies)
        EXPECT_EQ(c.ShownCopy(QSize(30, 20), &budget).cacheKey(), first.cacheKey());
    EXPECT_EQ(budget.Used(), 64 * 48);
    // Another size is another copy, of the same picture.
    EXPECT_EQ(copies[1].ShownCopy(QSize(15, 10), &budget).size(), QSize(15, 10));
    EXPECT_EQ(budget.Used(), 64 * 48);
}

// A picture past the puzzle's budget is not decoded: a placeholder takes its
// place in the window and in the exports, and the user is told once. Its
// honest twin: within the budget the picture is drawn.
TEST(PictureStore, APicturePastThePuzzlesBudgetIsAPlaceholder)
{
    const QByteArray red = test::EncodeImage(test::TestImage(20, 20, qRgb(255, 0, 0)), "png");
    for (const bool spent : {false, true}) {
        SCOPED_TRACE(spent ? "budget spent" : "budget left");
        TGrid g(4, 4);
        if (spent) {
            ASSERT_TRUE(g.PictureBudget().Admit("pictures drawn before", TPictureBudget::kPixels - 100));
        }
        auto img = std::make_unique<TPasteImage>();
        img->SetFilePicture(TPictureKind::PNG, red);
        img->ImageX = 1;
        img->ImageY = 1;
        img->ImageW = 2;
        img->ImageH = 2;
        img->Stretch = true;
        img->VisibleInSolution = true;
        g.PasteImages.push_back(std::move(img));
        TGridImage background;
        background.SetFilePicture(TPictureKind::PNG, red);
        background.VisibleInSolution = true;
        g.GetSq(4, 4)->SetBackgroundImage(&background);
        EXPECT_EQ(HasRed(g.GetBitmap(ExpSolution, 96)), !spent);
        const QImage& shown = g.PasteImages[0]->ShownCopy(QSize(40, 40), &g.PictureBudget());
        ASSERT_FALSE(shown.isNull());
        EXPECT_EQ(HasRed(shown), !spent);
        EXPECT_EQ(g.PasteImages[0]->TakePartialNotice(), spent);
        EXPECT_FALSE(g.PasteImages[0]->TakePartialNotice());
        g.GetSq(4, 4)->SetBackgroundImage(nullptr);
    }
}

// A GIF of 35 bytes that declares a screen of 5700 × 5700 used to be kept as
// a bitmap of about 97 MB per copy. It is kept packed, its decode counted;
// past the budget it is kept as it came, undecoded.
TEST(PictureStore, AGifDeclaringAHugeScreenIsKeptSmallAndCounted)
{
    const QByteArray gif
        = QByteArray::fromHex("47494638396144164416800000000000ffffff2c00000000010001000002024401003b");
    TPictureBudget budget;
    TGridImage pic;
    Base64ToPicture(QString::fromLatin1(gif.toBase64()), pic, QStringLiteral("GIF"), &budget);
    EXPECT_LT(pic.FilePicture().Data.size(), 1024 * 1024);
    EXPECT_EQ(RasterPictureSize(pic.FilePicture()), QSize(5700, 5700));
    EXPECT_GE(budget.Used(), 5700 * 5700);
    EXPECT_FALSE(pic.ShownCopy(QSize(20, 20), &budget).isNull());
    EXPECT_FALSE(pic.TakePartialNotice());

    TPictureBudget spent;
    ASSERT_TRUE(spent.Admit("pictures drawn before", TPictureBudget::kPixels));
    TGridImage later;
    Base64ToPicture(QString::fromLatin1(gif.toBase64()), later, QStringLiteral("GIF"), &spent);
    EXPECT_EQ(later.FilePicture().Data, gif);
    EXPECT_FALSE(later.ShownCopy(QSize(20, 20), &spent).isNull());
    EXPECT_TRUE(later.TakePartialNotice());
}

} // namespace qlx
