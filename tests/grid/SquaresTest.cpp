/*
 * Checks the rules that squares, clue squares, slot ids and grid pictures keep on their own, using
 * grids of at most nine squares. Tests write through the setters and read back through the
 * getters, because a setter may ignore a value that does not suit the square's kind. A TGrid takes
 * rows and then columns, while GetSq takes the column first, both counted from 1. Some checks read
 * the owning grid as well: its count of clue squares, its layout, or its edges, which clip
 * neighbours and arrows.
 */
#include "GridFakes.h"
#include "TestSupport.h"

#include "grid/Grid.h"
#include "grid/Squares.h"
#include "base/Exceptions.h"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

using namespace qlx;

namespace {
QString Blank()
{
    return QString(QChar(BlankLetter));
}
} // namespace

TEST(Square, NewSquareIsBlank)
{
    TGrid g(3, 3);
    const TSquare* sq = g.GetSq(2, 2);
    EXPECT_TRUE(sq->IsBlank());
    EXPECT_TRUE(sq->IsLet());
    EXPECT_FALSE(sq->IsNonBlankLetter());
    EXPECT_TRUE(sq->LetterText().isEmpty());
    EXPECT_EQ(sq->WideLetter().unicode(), BlankLetter);
    EXPECT_EQ(sq->LetterTextOrBlank(), Blank());
    EXPECT_EQ(sq->BackColor(), clNone);
    EXPECT_EQ(sq->ForeColor(), clDefault);
    EXPECT_EQ(sq->FillStatus(), TFail::FUnknown);
    // Counted from 0, row by row: column 2 of row 2 in a grid 3 wide gives 2 + 3 - 1 = 4, the
    // middle of the nine squares.
    EXPECT_EQ(sq->GridIndex(), 2 + (2 - 1) * 3 - 1);
    // The argument picks the direction, true for across and false for down, and the slot id points
    // back to its square.
    EXPECT_EQ(sq->SlotId(true)->Sq(), sq);
    EXPECT_TRUE(sq->SlotId(true)->Direc());
    EXPECT_FALSE(sq->SlotId(false)->Direc());
}

TEST(Square, LetterTextWritesLetterRebusAndBlank)
{
    TGrid g(1, 2);
    TSquare* sq = g.GetSq(1, 1);
    sq->SetLetterText(QStringLiteral("AB"));
    EXPECT_TRUE(sq->IsRebus());
    // More than one character makes a rebus: the single letter code becomes '!' while LetterText
    // still returns the whole text.
    EXPECT_EQ(sq->WideLetter(), QLatin1Char('!'));
    EXPECT_EQ(sq->LetterText(), QStringLiteral("AB"));
    // Writing the blank letter must also end the rebus, or the old "AB" would still show through
    // LetterText.
    sq->SetLetterText(Blank());
    EXPECT_TRUE(sq->IsBlank());
    EXPECT_TRUE(sq->LetterText().isEmpty());
    EXPECT_FALSE(sq->IsRebus());

    sq->SetLetterText(QStringLiteral("Ñ"));
    EXPECT_TRUE(sq->IsNonBlankLetter());
    EXPECT_EQ(sq->LetterText(), QStringLiteral("Ñ"));
    // Not a letter square: no letter text, whatever the letter code.
    sq->SetBlockType(TBlock::Block);
    EXPECT_TRUE(sq->LetterText().isEmpty());
    // Blank means a letter square without a letter, so a block is not blank even though its letter
    // text is empty.
    EXPECT_FALSE(sq->IsBlank());
}

TEST(Square, WordEndsByKindAndBars)
{
    TGrid g(2, 2);
    TSquare* block = g.GetSq(1, 1);
    block->SetBlockType(TBlock::Block);
    EXPECT_TRUE(block->AcrossWordEnd());
    EXPECT_TRUE(block->DownWordEnd());

    TSquare* barred = g.GetSq(2, 1);
    barred->SetLeftBar(true);
    EXPECT_TRUE(barred->AcrossWordEnd());
    // A left bar ends across words only. The square lies in the top row, so this also shows that
    // the grid's edge alone does not make DownWordEnd true.
    EXPECT_FALSE(barred->DownWordEnd());

    TSquare* voided = g.GetSq(1, 2);
    voided->SetBlockType(TBlock::Void);
    EXPECT_FALSE(voided->DrawLine());
    EXPECT_TRUE(g.GetSq(2, 2)->DrawLine());
}

// Colour setters ignore a write that does not fit the square's kind, without an error. CustomDraw
// becomes true only once a write has really moved a square away from its defaults.
TEST(Square, FormattingWritesFollowTheKind)
{
    TGrid g(1, 3);
    TSquare* letter = g.GetSq(1, 1);
    TSquare* block = g.GetSq(2, 1);
    block->SetBlockType(TBlock::Block);

    block->SetBackColor(0xFF);
    EXPECT_EQ(block->BackColor(), clNone);
    EXPECT_FALSE(block->CustomDraw());

    // Writing the value a square already has must not mark it for custom drawing; SetBold(false)
    // below follows the same rule.
    letter->SetBackColor(clNone);
    EXPECT_FALSE(letter->CustomDraw());
    letter->SetBlockColor(0xFF);
    EXPECT_EQ(letter->BlockColor(), clDefault);
    letter->SetCircleCol(0xFF); // no circle yet
    EXPECT_EQ(letter->CircleCol(), clDefault);
    letter->SetBackgroundShape(TBackgroundShape::shpCircle);
    EXPECT_TRUE(letter->CustomDraw());
    // The same write was dropped a few lines above. It holds now because the square has a circle,
    // so the shape has to be set before its colour.
    letter->SetCircleCol(0xFF);
    EXPECT_EQ(letter->CircleCol(), 0xFFu);

    block->SetForeColor(0x00FF00);
    EXPECT_EQ(block->ForeColor(), clDefault);
    block->SetBlockColor(0xE0E0E0);
    EXPECT_EQ(block->BlockColor(), 0xE0E0E0u);
    EXPECT_TRUE(block->CustomDraw());

    TSquare* other = g.GetSq(3, 1);
    other->SetBold(false);
    EXPECT_FALSE(other->CustomDraw());
    other->SetItalic(true);
    EXPECT_TRUE(other->CustomDraw());

    other->SetTopLeftNumber(QStringLiteral("3"));
    EXPECT_TRUE(other->NumberChanged());
    other->SetNumberChanged(false);
    // The number is already "3", so this write is no change and must leave the flag that was just
    // cleared alone.
    other->SetTopLeftNumber(QStringLiteral("3"));
    EXPECT_FALSE(other->NumberChanged());

    other->SetStatusColor(0x0000FF);
    EXPECT_EQ(other->StatusColor(), 0x0000FFu);
    // The status colour stays stored on the square, but the getter reports it only while the
    // layout is a window.
    g.Layout().IsWindow = false;
    EXPECT_EQ(other->StatusColor(), clNone);
}

TEST(Square, PictureIsCopiedAndRemovingItClearsRebus)
{
    TGrid g(1, 1);
    TSquare* sq = g.GetSq(1, 1);
    TGridImage image;
    image.SetFilePicture(TPictureKind::PNG, QByteArray("png-bytes"));
    sq->SetBackgroundImage(&image);
    // Set only so that removing the picture below has a flag to clear.
    sq->SetRebus(true);
    // Changes the source after it was handed over. The square still reporting PNG shows that it
    // holds its own copy and not the caller's pointer.
    image.SetFilePicture(TPictureKind::JPEG, QByteArray("other"));
    ASSERT_NE(sq->BackgroundImage(), nullptr);
    EXPECT_EQ(sq->BackgroundImage()->FilePicture().Kind, TPictureKind::PNG);
    EXPECT_TRUE(sq->CustomDraw());
    sq->SetBackgroundImage(nullptr);
    EXPECT_EQ(sq->BackgroundImage(), nullptr);
    EXPECT_FALSE(sq->Rebus());
}

TEST(Square, SetEqualCopiesThroughThePropertyWrites)
{
    TGrid g(1, 3);
    TSquare* src = g.GetSq(1, 1);
    src->SetLetterText(QStringLiteral("QU"));
    src->SetBackColor(0x00FFFF);
    src->SetTopLeftNumber(QStringLiteral("7a"));
    src->SetCustomNumber(true);
    src->SetTopRightNumber(QStringLiteral("x"));
    src->SetLocked(true);
    src->SetDontNumberBits(DontNumberDown);

    TSquare* dst = g.GetSq(2, 1);
    dst->SetEqual(*src);
    EXPECT_EQ(dst->LetterText(), QStringLiteral("QU"));
    EXPECT_EQ(dst->BackColor(), 0x00FFFFu);
    EXPECT_EQ(dst->TopLeftNumber(), QStringLiteral("7a"));
    EXPECT_EQ(dst->TopRightNumber(), QStringLiteral("x"));
    EXPECT_TRUE(dst->Locked());
    EXPECT_TRUE(dst->DontNumber(false));
    EXPECT_TRUE(dst->CustomDraw());

    // A block takes no back colour and no letter or number texts.
    TSquare* block = g.GetSq(3, 1);
    block->SetBlockType(TBlock::Block);
    // This is dst again, still holding "QU" and "7a", so the checks show that copying a block
    // wipes texts that were there before.
    TSquare* copy = g.GetSq(2, 1);
    copy->SetEqual(*block);
    EXPECT_TRUE(copy->IsBlock());
    EXPECT_TRUE(copy->LetterText().isEmpty());
    EXPECT_TRUE(copy->TopLeftNumber().isEmpty());
    EXPECT_FALSE(copy->CustomNumber());
    // src already had a back colour as a letter square and keeps it as a block, so two squares can
    // still differ after SetEqual.
    src->SetEqual(*block);
    EXPECT_EQ(src->BackColor(), 0x00FFFFu); // the write is ignored on a block
}

// The neighbours run clockwise from the top left, and that square comes again at the end to close
// the ring: nine entries for an inner square. Squares outside the grid are skipped, so corner (1,
// 1) gives three and never closes, while (3, 3) gives four with (2, 2) at both ends. Code that
// counts neighbours has to allow for the repeat.
TEST(Square, AdjacentSquaresFormAClippedRing)
{
    TGrid g(3, 3);
    auto pos = [](const std::vector<TSquare*>& v) {
        std::vector<QPoint> p;
        for (auto* s : v)
            p.push_back(s->Pos());
        return p;
    };
    EXPECT_EQ(pos(g.GetSq(2, 2)->AdjacentSquares()),
              (std::vector<QPoint>{{1, 1}, {2, 1}, {3, 1}, {3, 2}, {3, 3}, {2, 3}, {1, 3}, {1, 2}, {1, 1}}));
    EXPECT_EQ(pos(g.GetSq(1, 1)->AdjacentSquares()), (std::vector<QPoint>{{2, 1}, {2, 2}, {1, 2}}));
    EXPECT_EQ(pos(g.GetSq(3, 3)->AdjacentSquares()), (std::vector<QPoint>{{2, 2}, {3, 2}, {2, 3}, {2, 2}}));
}

// Each bend mark sets the no-number bit of its own direction and adds one to the grid's clue
// square count, so a single square with both marks counts as two. Clearing a mark undoes both
// effects.
TEST(Square, BendMarksSetNoNumberBitsAndCount)
{
    TGrid g(2, 2);
    TSquare* sq = g.GetSq(1, 1);
    sq->SetLinkedDirec(true, true);
    EXPECT_TRUE(sq->GetLinkedDirec(true));
    EXPECT_TRUE(sq->DontNumber(true));
    EXPECT_EQ(sq->DontNumberBits(), DontNumberAcross);
    EXPECT_EQ(g.ClueSqCount(), 1);
    sq->SetLinkedDirec(false, true);
    EXPECT_EQ(sq->DontNumberBits(), DontNumberAcross | DontNumberDown);
    EXPECT_EQ(g.ClueSqCount(), 2);
    sq->SetLinkedDirec(true, true); // not a change: nothing counted
    EXPECT_EQ(g.ClueSqCount(), 2);
    sq->SetLinkedDirec(true, false);
    sq->SetLinkedDirec(false, false);
    EXPECT_EQ(sq->DontNumberBits(), 0);
    EXPECT_EQ(g.ClueSqCount(), 0);
}

TEST(ClueSquare, NewClueSquareHasOneLineAndItsKind)
{
    TGrid g(1, 1);
    TClueSquare cs(&g, 0, 1, 1);
    EXPECT_EQ(cs.BlockType(), TBlock::ClueBlock);
    EXPECT_EQ(cs.ClueLines(), QStringList{QStringLiteral("Pista")});
    EXPECT_FLOAT_EQ(cs.LeftRaiseFraction(), 0.5f);
    // A clue square stays one; a plain square never becomes one.
    cs.SetBlockType(TBlock::Block);
    EXPECT_EQ(cs.BlockType(), TBlock::ClueBlock);
    // The write is ignored without an error. A clue square is an object of its own class, so
    // changing the kind of a plain square cannot produce one.
    g.GetSq(1, 1)->SetBlockType(TBlock::ClueBlock);
    EXPECT_EQ(g.GetSq(1, 1)->BlockType(), TBlock::NonBlock);
    // A clue square that is not in the grid's array is not counted.
    EXPECT_EQ(g.ClueSqCount(), 0);
}

TEST(ClueSquare, SetSameDropsArrowsThatLeaveTheGrid)
{
    TGrid g(3, 3);
    // The centre of a 3 × 3 grid has a neighbour on every side, so no arrow set here points out of
    // the grid.
    TClueSquare all(&g, 0, 2, 2);
    DirSet every;
    for (int i = 1; i <= 13; ++i)
        every.Include(TDirecClue(i));
    all.SetDirecs(every);
    all.SetDiagDirecs(TDiagSet::FromMask(0xFF));
    all.SetLeftRaiseFraction(0.25f);
    all.SetRightRaiseFraction(0.75f);
    all.SetClueLines({QStringLiteral("a"), QStringLiteral("-"), QStringLiteral("b")});

    TClueSquare corner(&g, 0, 1, 1);
    corner.SetSame(all);
    using D = TDirecClue;
    // From the top left corner only arrows going right or down stay inside, which leaves four of
    // them and the DiagArrows member.
    EXPECT_EQ(corner.Direcs(), (DirSet{D::RClue, D::RDown, D::DClue, D::DRight, D::DiagArrows}));
    using G = TDiagClue;
    EXPECT_EQ(corner.DiagDirecs(), (TDiagSet{G::DiagDownRight, G::DiagRightDown}));
    EXPECT_FLOAT_EQ(corner.LeftRaiseFraction(), 0.5f); // column 1 keeps its own
    EXPECT_FLOAT_EQ(corner.RightRaiseFraction(), 0.75f);
    EXPECT_EQ(corner.ClueLines(), all.ClueLines());

    TClueSquare lastCorner(&g, 0, 3, 3);
    lastCorner.SetSame(all);
    EXPECT_EQ(lastCorner.Direcs(), (DirSet{D::ULeft, D::UClue, D::LUp, D::LClue, D::DiagArrows}));
    EXPECT_EQ(lastCorner.DiagDirecs(), (TDiagSet{G::DiagUpLeft, G::DiagLeftUp}));
    // The mirror case: column 3 has a square to its left and takes the copied 0.25, but none to
    // its right, so the right fraction stays at 0.5.
    EXPECT_FLOAT_EQ(lastCorner.LeftRaiseFraction(), 0.25f);
    EXPECT_FLOAT_EQ(lastCorner.RightRaiseFraction(), 0.5f);
}

// Lines made only of dashes separate clues, and leading, repeated or trailing dividers add no
// empty clue. The lines of one clue are trimmed and joined with a space, or with a carriage return
// when breaks are kept. After a hyphen the space is left out, and a dash ending the last line is
// dropped.
TEST(ClueSquare, CluesAreSplitAtDividerLines)
{
    struct Case {
        QStringList lines;
        bool keepBreaks;
        QStringList clues;
    };
    const Case cases[] = {
        {{"a", "-", "b"}, false, {"a", "b"}},
        {{"-", "a"}, false, {"a"}},
        {{"a", "-", "-", "b", "---"}, false, {"a", "b"}},
        {{"Perro  ", " de caza"}, false, {"Perro de caza"}},
        {{"Perro", "de caza"}, true, {"Perro\rde caza"}},
        {{"medio-", "día"}, false, {"medio-día"}}, // joined without a space
        {{"medio-", "día"}, true, {"medio-\rdía"}},
        {{"fin\u2013"}, false, {"fin"}},
        {{}, false, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TClueSquare::SplitClueLines(c.lines, c.keepBreaks), c.clues) << c.lines.join('|').toStdString();

    TGrid g(1, 1);
    TClueSquare cs(&g, 0, 1, 1);
    cs.SetClueLines({"a", "-", "b", "--", "c"});
    // The flag decides how many of the two dividers, "-" and "--", are counted. Splitting takes no
    // notice of it and cuts at both, giving three clues.
    EXPECT_EQ(cs.GetNumDividerLines(false), 1);
    EXPECT_EQ(cs.GetNumDividerLines(true), 2);
    EXPECT_EQ(cs.SeparateClues(false), (QStringList{"a", "b", "c"}));
}

TEST(SlotIds, ContainAndMixedDirections)
{
    TGrid g(2, 2);
    TWordSlotId* a = g.GetSq(1, 1)->SlotId(true);
    TWordSlotId* d = g.GetSq(1, 1)->SlotId(false);
    TWordSlotId* a2 = g.GetSq(1, 2)->SlotId(true);
    EXPECT_TRUE(SlotIdsContain({a, a2}, a2));
    EXPECT_FALSE(SlotIdsContain({a, a2}, d));
    // Both slots run across, though in different rows, so only the direction matters. An empty
    // list is not mixed either.
    EXPECT_FALSE(SlotIdsMixedDirections({a, a2}));
    EXPECT_TRUE(SlotIdsMixedDirections({a, d}));
    EXPECT_FALSE(SlotIdsMixedDirections({}));
}

TEST(GridImage, KindsOutsideTheSevenAreRefused)
{
    EXPECT_EQ(TGridImage::KindFromInt(0), TPictureKind::Icon);
    EXPECT_EQ(TGridImage::KindFromInt(6), TPictureKind::Other);
    EXPECT_THROW(TGridImage::KindFromInt(7), SimpleMessageException);
    EXPECT_THROW(TGridImage::KindFromInt(-1), SimpleMessageException);
    try {
        TGridImage::KindFromInt(9);
        // Reached only if nothing was thrown; without it a missing exception would let the test
        // pass.
        FAIL() << "no error";
    } catch (const SimpleMessageException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unsupported picture format"));
    }
}

TEST(GridImage, LoadFromFileKeepsTheKind)
{
    const QString dir = test::TempDir();
    QImage img(4, 3, QImage::Format_RGB32);
    img.fill(Qt::red);
    const QString png = dir + QStringLiteral("/a.png");
    // Despite the variable's name this is a BMP file, and the kind expected below is Bitmap.
    const QString gif = dir + QStringLiteral("/a.bmp");
    ASSERT_TRUE(img.save(png, "PNG"));
    ASSERT_TRUE(img.save(gif, "BMP"));

    TGridImage image;
    // Gives the load something to reset: a new picture must drop the old rectangle and turn
    // AutoSize on.
    image.ImgRect = QRect(0, 0, 5, 5);
    image.LoadFromFile(png);
    EXPECT_EQ(image.FilePicture().Kind, TPictureKind::PNG);
    EXPECT_TRUE(image.AutoSize);
    EXPECT_TRUE(image.ImgRect.isNull());
    QFile f(png);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The file's bytes are kept exactly as read, not encoded again.
    EXPECT_EQ(image.FilePicture().Data, f.readAll());

    image.LoadFromFile(gif);
    EXPECT_EQ(image.FilePicture().Kind, TPictureKind::Bitmap);
    EXPECT_EQ(QImage::fromData(image.FilePicture().Data).size(), QSize(4, 3));

    const QString junk = dir + QStringLiteral("/junk.png");
    QFile j(junk);
    ASSERT_TRUE(j.open(QIODevice::WriteOnly));
    j.write("not a picture at all");
    // Closing writes out the buffered bytes before the load reads them. The name ends in .png, so
    // the refusal has to come from the content.
    j.close();
    EXPECT_THROW(image.LoadFromFile(junk), SimpleMessageException);
    EXPECT_EQ(image.FilePicture().Kind, TPictureKind::Bitmap); // unchanged
    EXPECT_THROW(image.LoadFromFile(dir + QStringLiteral("/missing.png")), SimpleMessageException);
}
