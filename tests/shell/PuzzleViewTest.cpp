// The puzzle window's view: zoom from the buttons and the wheel, wheel
// scrolling, the cursor kept in view, the buffer of the shown part only,
// the current word on the clipboard and the two font commands.

#include "base/OSProcs.h"
#include "UserClicks.h"
#include "base/ui/ModalDialogs.h"
#include "grid/Grid.h"
#include "grid/History.h"
#include "grid/ui/GridControl.h"
#include "shell/CWWin.h"
#include "tests/shell/PuzzleWindowFixture.h"
#include "shell/Main.h"
#include "grid/ui/MyFontDialog.h"
#include "tests/grid/GridFakes.h"

#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFontDialog>
#include <QKeyEvent>
#include <QListWidget>
#include <QMdiArea>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QToolBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

// The main window is a member, so each test starts with a fresh one, and SetUp sizes and shows it
// before a puzzle window is opened. Scroll ranges depend on that size, which is why some tests
// shrink it first to force scrolling.
class ViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MsgBoxes().Clear();
        main.resize(900, 700);
        main.show();
    }
    // The modal responders set by the font tests are lambdas, one of which refers to a local of
    // its test body. Dropping the responder here keeps it from being called after that local has
    // gone.
    void TearDown() override { SetModalResponder(nullptr); }

    TCWWin* Open(const std::vector<QString>& rows) { return OpenPaintedWindow(main, rows); }

    // Builds height rows of width dots, that is, a grid with neither letters nor blocks.
    TCWWin* OpenBlank(int width, int height)
    {
        return Open(std::vector<QString>(size_t(height), QString(width, QLatin1Char('.'))));
    }

    // A wheel event as the viewport of the window receives it.
    static void Wheel(TCWWin* w, QPoint angle, Qt::KeyboardModifiers mods = Qt::NoModifier,
                      Qt::MouseButtons buttons = Qt::NoButton)
    {
        // The event goes to the viewport with sendEvent, which delivers it before returning, so
        // callers can check the scroll bars or the zoom right away. The pixel delta is left null,
        // so the angle is the only measure of the turn; 120 is one notch of an ordinary wheel.
        QWidget* viewport = w->GridScrollArea()->viewport();
        const QPointF at(10, 10);
        QWheelEvent e(at, viewport->mapToGlobal(at), QPoint(), angle, buttons, mods, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(viewport, &e);
    }

    // The page takes the grid's new size over two rounds of layout.
    static void Settle()
    {
        // Scroll bar ranges are right only once the layout has caught up with a zoom. A value set
        // earlier would be clamped to the old range, so tests call this between SetZoom and any
        // use of the bars.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    }

    static QScrollBar* VBar(TCWWin* w) { return w->GridScrollArea()->verticalScrollBar(); }
    static QScrollBar* HBar(TCWWin* w) { return w->GridScrollArea()->horizontalScrollBar(); }

    // True only if the whole square under the cursor lies inside the viewport; a partly cut off
    // square counts as not shown.
    static bool CursorCellShown(TCWWin* w)
    {
        QWidget* viewport = w->GridScrollArea()->viewport();
        const TGrid& g = *w->TheGrid;
        const int cs = g.Layout().CellSize, off = g.DrawOriginOffset();
        // Squares count from 1, so 1 is taken off before multiplying: with cells of 53 pixels,
        // column 3 starts at off + 106. mapTo then takes the scroll position into account, because
        // scrolling moves the control within the viewport.
        const QPoint c = g.CursorPos();
        const QRect cell(w->Control->mapTo(viewport, QPoint(off + (c.x() - 1) * cs, off + (c.y() - 1) * cs)),
                         QSize(cs, cs));
        return viewport->rect().contains(cell);
    }

    // Sends the key straight to the target, so the test does not depend on which widget has the
    // focus. Both events are handled before this returns.
    static void Press(QWidget* target, int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &release);
    }

    TMain main;
};

// Gives a * b / c to the nearest whole number by adding half of c before the division, which is
// right only for values that are not negative. The product is taken in 64 bits so it cannot
// overflow first. MulDiv(96, 70000, 254000) is (6720000 + 127000) / 254000 = 26.
int MulDiv(int a, int b, int c)
{
    return int((int64_t(a) * b + c / 2) / c);
}

} // namespace

TEST_F(ViewTest, ZoomGivesTheCellSizeOfThePuzzleSizeOnTheScreen)
{
    const int dpi = ScreenPixelsPerInch();
    struct Case {
        int zoom, puzSize;
    };
    // The expected size comes from the local MulDiv, at whatever resolution the test screen has,
    // so the loop holds on any machine.
    for (const Case c : {Case{100, 700}, Case{200, 700}, Case{50, 1000}, Case{150, 700}}) {
        EXPECT_EQ(TCWWin::ZoomCellSize(c.zoom, c.puzSize), MulDiv(dpi, c.zoom * c.puzSize, 254000)) << c.zoom;
    }
    // A fixed number checks the formula independently of MulDiv, but it is true only at 96 pixels
    // per inch: 96 * 100 * 700 / 254000 is 26.46, which rounds to 26.
    if (dpi == 96) {
        EXPECT_EQ(TCWWin::ZoomCellSize(100, 700), 26);
    }

    TCWWin* w = OpenBlank(5, 5);
    w->TheGrid->Look().PuzSize = 700;
    w->SetZoom(150);
    EXPECT_EQ(w->TheGrid->Look().Zoom, 150);
    EXPECT_EQ(w->TheGrid->Layout().CellSize, TCWWin::ZoomCellSize(150, 700));
    // The control must already have the grid's new width when SetZoom returns, as no events are
    // processed in between.
    EXPECT_EQ(w->Control->width(), w->TheGrid->GridPixelWidth());
}

TEST_F(ViewTest, ZoomButtonsFollowTheLimits)
{
    TCWWin* w = OpenBlank(5, 5);
    struct Case {
        int zoom, puzSize;
        bool in, out;
    };
    const int dpi = ScreenPixelsPerInch();
    // A picture cell that gives exactly 5 and 300 screen pixels at zoom 100.
    const int five = 5 * 254000 / (dpi * 100), big = 300 * 254000 / (dpi * 100) + 1;
    // Each button has two limits, and the cases reach them separately. Zooming out stops at zoom
    // 10 even with an 11 pixel cell, and at a 5 pixel cell even at zoom 100. Zooming in stops at
    // zoom 498 with a 132 pixel cell, and at a 300 pixel cell at zoom 100. Zoom 11 and 497 lie
    // just inside.
    for (const Case c : {Case{100, 700, true, true}, Case{10, 3000, true, false}, Case{11, 3000, true, true},
                         Case{498, 700, false, true}, Case{497, 100, true, true}, Case{100, five, true, false},
                         Case{100, big, false, true}}) {
        // The puzzle size must be in place before SetZoom, because the cell size follows from
        // both.
        w->TheGrid->Look().PuzSize = c.puzSize;
        w->SetZoom(c.zoom);
        EXPECT_EQ(main.ZoomIn->isEnabled(), c.in)
            << c.zoom << " " << c.puzSize << " cell " << w->TheGrid->Layout().CellSize;
        EXPECT_EQ(main.ZoomOut->isEnabled(), c.out)
            << c.zoom << " " << c.puzSize << " cell " << w->TheGrid->Layout().CellSize;
    }
}

TEST_F(ViewTest, ZoomButtonsHalveAndDoubleAndTellTheZoom)
{
    TCWWin* w = OpenBlank(5, 5);
    w->TheGrid->Look().PuzSize = 700;
    w->SetZoom(100);
    struct Case {
        bool in;
        int from, to;
    };
    // Halving drops the fraction, so 25 goes to 12. Doubling 12 is expected to give 25 rather than
    // 24, so that the way back up meets 25, 50 and 100 again.
    for (const Case c : {Case{false, 100, 50}, Case{false, 50, 25}, Case{false, 25, 12}, Case{true, 12, 25},
                         Case{true, 25, 50}, Case{true, 100, 200}}) {
        w->SetZoom(c.from);
        (c.in ? main.ZoomIn : main.ZoomOut)->trigger();
        EXPECT_EQ(w->TheGrid->Look().Zoom, c.to) << c.from;
        EXPECT_EQ(main.statusBar()->currentMessage(), QStringLiteral("Zoom: %1%").arg(c.to));
    }
    w->SetZoom(50);
    main.ZoomOut->trigger();
    EXPECT_EQ(main.statusBar()->currentMessage(), QStringLiteral("Zoom: 25%"));
    // Scrolled away first: a zoom starts at the top left.
    w = OpenBlank(20, 20);
    w->TheGrid->Look().PuzSize = 700;
    w->SetZoom(400);
    Settle();
    VBar(w)->setValue(VBar(w)->maximum());
    // Without this check the test would pass even if the view had never been scrolled.
    ASSERT_GT(VBar(w)->value(), 0);
    main.ZoomOut->trigger();
    EXPECT_EQ(VBar(w)->value(), 0);
}

TEST_F(ViewTest, WheelScrollsByItsStepOnceEnoughHasTurned)
{
    // A small window makes the grid overflow both ways: at 96 dpi a cell is 53 pixels at zoom 200,
    // so 21 squares need over 1100 pixels.
    main.resize(420, 360);
    TCWWin* w = OpenBlank(21, 21);
    w->TheGrid->Look().PuzSize = 700;
    w->SetZoom(200);
    Settle();
    const int step = w->WheelStep();
    // The step is 15 pixels scaled to the screen's resolution, but never more than one cell. At 96
    // dpi that is min(15, 53) = 15.
    ASSERT_EQ(step, std::min(MulDiv(15, ScreenPixelsPerInch(), 96), w->TheGrid->Layout().CellSize));
    // Starts away from the top so that an upward notch has room to move and is not cut off at 0.
    VBar(w)->setValue(200);

    struct Case {
        const char* what;
        QPoint angle;
        Qt::KeyboardModifiers mods;
        Qt::MouseButtons buttons;
        int events;
        QPoint moved; // horizontal, vertical in steps
    };
    // The rows run in order on one window and share the turn built up so far. Two events of -10
    // make 20 and move nothing; the single -10 of the next row makes 30 and gives one step, so
    // those two rows must stay together. A full notch of 120 still gives one step. Negative angles
    // move down or right.
    const Case cases[] = {
        {"small deltas", {0, -10}, Qt::NoModifier, Qt::NoButton, 2, {0, 0}},
        {"third small delta", {0, -10}, Qt::NoModifier, Qt::NoButton, 1, {0, 1}},
        {"notch down", {0, -120}, Qt::NoModifier, Qt::NoButton, 1, {0, 1}},
        {"notch up", {0, 120}, Qt::NoModifier, Qt::NoButton, 1, {0, -1}},
        {"two notches down", {0, -120}, Qt::NoModifier, Qt::NoButton, 2, {0, 2}},
        {"shift: horizontal", {0, -120}, Qt::ShiftModifier, Qt::NoButton, 1, {1, 0}},
        {"horizontal wheel right", {-120, 0}, Qt::NoModifier, Qt::NoButton, 1, {1, 0}},
        {"horizontal wheel left", {120, 0}, Qt::NoModifier, Qt::NoButton, 1, {-1, 0}},
        {"horizontal with a button", {-120, 0}, Qt::NoModifier, Qt::LeftButton, 1, {0, 0}},
        {"horizontal with ctrl", {-120, 0}, Qt::ControlModifier, Qt::NoButton, 1, {0, 0}},
    };
    for (const Case& c : cases) {
        const QPoint before(HBar(w)->value(), VBar(w)->value());
        for (int i = 0; i < c.events; ++i)
            Wheel(w, c.angle, c.mods, c.buttons);
        // Compares the distance moved rather than the position, since each row starts where the
        // one before it stopped.
        EXPECT_EQ(QPoint(HBar(w)->value(), VBar(w)->value()) - before, c.moved * step) << c.what;
        EXPECT_EQ(w->TheGrid->Look().Zoom, 200) << c.what;
    }
}

TEST_F(ViewTest, CtrlWheelZoomsByFivePercentAndAtLeastOne)
{
    TCWWin* w = OpenBlank(5, 5);
    w->TheGrid->Look().PuzSize = 700;
    struct Case {
        int from, delta, to;
        bool handled;
        int puzSize = 700;
    };
    // The change is 5% of the current zoom, rounded, and at least 1: 100 gives 105, 5 gives 6, and
    // 497 gains 25 (from 24.85) to reach 522, past the limit of 498. From 498 on the zoom stays
    // put, yet the event still counts as handled. The case from 9 needs the puzzle size of 3000:
    // at 700 its cell would be about 2 pixels, too small to zoom out.
    for (const Case c :
         {Case{100, 120, 105, true}, Case{100, -120, 95, true}, Case{200, 120, 210, true}, Case{200, -120, 190, true},
          Case{5, 120, 6, true}, Case{9, -120, 8, true, 3000}, Case{497, 120, 522, true}, Case{498, 120, 498, true}}) {
        w->TheGrid->Look().PuzSize = c.puzSize;
        w->SetZoom(c.from);
        // Clears any turn left over from the previous case, so each one is judged by its own delta
        // alone.
        w->WheelAccum = QPoint();
        EXPECT_EQ(w->FormMouseWheel(Qt::ControlModifier, c.delta), c.handled) << c.from;
        EXPECT_EQ(w->TheGrid->Look().Zoom, c.to) << c.from << " " << c.delta;
    }
    // Backwards at a cell of 5 pixels or less nothing changes.
    const int tiny = 5 * 254000 / (ScreenPixelsPerInch() * 100);
    w->TheGrid->Look().PuzSize = tiny;
    w->SetZoom(100);
    ASSERT_LE(w->TheGrid->Layout().CellSize, 5);
    EXPECT_TRUE(w->FormMouseWheel(Qt::ControlModifier, -120));
    EXPECT_EQ(w->TheGrid->Look().Zoom, 100);

    // During a fill the zoom stays and the event is left to others.
    w->TheGrid->Look().PuzSize = 700;
    w->SetZoom(100);
    w->FillerState = TFillState::Filling;
    EXPECT_FALSE(w->FormMouseWheel(Qt::ControlModifier, 120));
    EXPECT_EQ(w->TheGrid->Look().Zoom, 100);
    // The state has to be put back, or the wheel event sent below would be refused as well.
    w->FillerState = TFillState::NoFill;

    // Through the viewport, as the mouse sends it.
    Wheel(w, {0, 120}, Qt::ControlModifier);
    EXPECT_EQ(w->TheGrid->Look().Zoom, 105);
    EXPECT_EQ(w->TheGrid->Layout().CellSize, TCWWin::ZoomCellSize(105, 700));
}

TEST_F(ViewTest, ArrowsToEachCornerKeepTheCursorInViewAtZoom200)
{
    main.resize(420, 360);
    TCWWin* w = OpenBlank(21, 21);
    w->TheGrid->Look().PuzSize = 700;
    w->SetZoom(200);
    Settle();
    // Makes sure the grid really is wider than the view; otherwise every square would be visible
    // and the walk would prove nothing.
    ASSERT_GT(w->Control->width(), w->GridScrollArea()->viewport()->width());
    struct Leg {
        int key;
        QPoint corner;
    };
    // The legs go clockwise round the edge, each starting in the corner where the one before it
    // ended. The first needs the cursor to start in the top row.
    for (const Leg leg : {Leg{Qt::Key_Right, {21, 1}}, Leg{Qt::Key_Down, {21, 21}}, Leg{Qt::Key_Left, {1, 21}},
                          Leg{Qt::Key_Up, {1, 1}}}) {
        // A side takes 20 moves. The bound of 25 leaves some slack and ends the loop if the cursor
        // gets stuck, in which case the corner check after it fails. Visibility is checked after
        // each press, not just at the corners.
        for (int i = 0; i < 25 && w->TheGrid->CursorPos() != leg.corner; ++i) {
            Press(w->Control, leg.key);
            ASSERT_TRUE(CursorCellShown(w))
                << "at " << w->TheGrid->CursorPos().x() << "," << w->TheGrid->CursorPos().y();
        }
        EXPECT_EQ(w->TheGrid->CursorPos(), leg.corner);
    }
}

TEST_F(ViewTest, OnlyTheShownPartIsBufferedAndScrolledPartsArePainted)
{
    main.resize(420, 360);
    std::vector<QString> rows(30, QString(30, QLatin1Char('.')));
    // Indices into rows count from 0, so this is square 30,30, at the end furthest from the part
    // shown first.
    rows[29][29] = QLatin1Char('#');
    TCWWin* w = Open(rows);
    w->TheGrid->Look().PuzSize = 700;
    w->SetZoom(400);
    Settle();
    QWidget* viewport = w->GridScrollArea()->viewport();
    // The buffer may be no larger than the viewport, while the control itself is much larger: at
    // 96 dpi a cell is 106 pixels at zoom 400, so 30 squares take about 3180.
    EXPECT_LE(w->Control->BufferRect().width(), viewport->width());
    EXPECT_LE(w->Control->BufferRect().height(), viewport->height());
    EXPECT_LT(w->Control->BufferRect().width(), w->Control->width());

    // The block in the last corner shows once scrolled there.
    HBar(w)->setValue(HBar(w)->maximum());
    VBar(w)->setValue(VBar(w)->maximum());
    Settle();
    const TGrid& g = *w->TheGrid;
    const int cs = g.Layout().CellSize, off = g.DrawOriginOffset();
    // Takes the middle of the last square, 29 whole cells plus half a one from the origin, to stay
    // clear of the grid lines.
    const QPoint centre = w->Control->mapTo(viewport, QPoint(off + 29 * cs + cs / 2, off + 29 * cs + cs / 2));
    ASSERT_TRUE(viewport->rect().contains(centre));
    const QImage shown = viewport->grab().toImage();
    // The grabbed image is in device pixels, so the point is multiplied by the pixel ratio to hit
    // the same spot on a scaled screen. A grey value under 64 means the block was painted dark.
    EXPECT_LT(qGray(shown.pixel(centre * shown.devicePixelRatio())), 64);
    // BufferRect is in the control's own coordinates, so the point is mapped back from the
    // viewport before the comparison.
    EXPECT_TRUE(w->Control->BufferRect().contains(w->Control->mapFrom(viewport, centre)));
}

TEST_F(ViewTest, CopyWordPutsTheWordOrItsPatternOnTheClipboard)
{
    TCWWin* w = Open({"CAT#", "O..#", "W..#"});
    TGrid& g = *w->TheGrid;
    struct Case {
        QPoint pos;
        bool across;
        QString text;
    };
    for (const Case& c : {Case{{1, 1}, true, "cat"}, Case{{1, 1}, false, "cow"}, Case{{2, 1}, false, "A??"},
                          Case{{2, 2}, true, "O??"}}) {
        EXPECT_EQ(TCWWin::CopyWordText(g, c.pos, c.across), c.text) << c.pos.x() << "," << c.pos.y();
    }
    // A single square in the cursor's direction copies the crossing word.
    TCWWin* w2 = Open({"C#", "O#", "W#"});
    EXPECT_EQ(TCWWin::CopyWordText(*w2->TheGrid, {1, 2}, true), "cow");

    g.SetCursorPos({1, 1});
    g.SetCurDirec(true);
    w->MenuItem(QStringLiteral("Copy"))->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "cat");
    EXPECT_FALSE(g.HasChanged());

    // Cut copies a word with unknown letters, then deletes it; a letter
    // that completes a crossing word stays.
    TCWWin* w3 = Open({"CA.", "O..", "W.."});
    TGrid& g3 = *w3->TheGrid;
    g3.SetCursorPos({1, 1});
    g3.SetCurDirec(true);
    w3->MenuItem(QStringLiteral("Cut"))->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "CA?");
    // C belongs to the complete down word COW and is kept. The A crosses a down word that still
    // has empty squares, so it is deleted.
    EXPECT_EQ(g3.GetSq(1, 1)->LetterText(), "C");
    EXPECT_FALSE(g3.GetSq(2, 1)->IsNonBlankLetter());
    EXPECT_TRUE(g3.HasChanged());
}

TEST_F(ViewTest, GridFontKeepsItsSizeAndApplyMarksThePuzzleChanged)
{
    TCWWin* w = OpenBlank(5, 5);
    TGrid& g = *w->TheGrid;
    g.Look().Font = TFont(QStringLiteral("DejaVu Sans"), 20);
    // The colour is set so that the test can show that applying another face leaves it alone,
    // along with the size of 20.
    g.Look().Font.SetColor(0x0000FF);

    // Cancel after Apply: the applied face stays and the puzzle is changed.
    SetModalResponder([](QDialog& d) {
        auto& f = dynamic_cast<TMyFontDialog&>(d);
        EXPECT_EQ(f.FaceList->currentItem()->text(), QStringLiteral("DejaVu Sans"));
        EXPECT_TRUE(f.SelectFace(QStringLiteral("DejaVu Serif")));
        f.ApplyBtn->click();
        f.CancelBtn->click();
        return int(QDialog::Rejected);
    });
    w->MenuItem(QStringLiteral("Font1"))->trigger();
    EXPECT_EQ(g.Look().Font.Name(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(g.Look().Font.Size(), 20);
    EXPECT_EQ(g.Look().Font.Color(), 0x0000FFu);
    EXPECT_TRUE(g.HasChanged());

    // OK with a bold style.
    g.SetHasChanged(false);
    SetModalResponder([](QDialog& d) {
        auto& f = dynamic_cast<TMyFontDialog&>(d);
        EXPECT_TRUE(f.SelectFace(QStringLiteral("DejaVu Sans")));
        const auto bold = f.StyleList->findItems(QStringLiteral("Bold"), Qt::MatchFixedString);
        // The styles on offer depend on the installed fonts, so bold is picked only if it is
        // listed, and the checks below cover just the face, the size and the changed mark.
        if (!bold.isEmpty())
            ClickRow(f.StyleList, f.StyleList->row(bold.first()));
        f.OKBtn->click();
        return int(QDialog::Accepted);
    });
    w->MenuItem(QStringLiteral("Font1"))->trigger();
    EXPECT_EQ(g.Look().Font.Name(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(g.Look().Font.Size(), 20);
    EXPECT_TRUE(g.HasChanged());

    // Cancel alone changes nothing.
    g.SetHasChanged(false);
    SetModalResponder([](QDialog&) { return int(QDialog::Rejected); });
    w->MenuItem(QStringLiteral("Font1"))->trigger();
    EXPECT_EQ(g.Look().Font.Name(), QStringLiteral("DejaVu Sans"));
    EXPECT_FALSE(g.HasChanged());
}

TEST_F(ViewTest, GridFontDialogKeepsTheStyleWhenTheFaceNamesItDifferently)
{
    // Faces call their plain style "Book", "Regular" or "Roman"; accepting
    // the dialog, with or without another face, keeps bold and italic.
    struct Case {
        const char* start;
        uint8_t style;
        const char* choose; // a face picked in the dialog, or none
        const char* expectFace;
    };
    const Case cases[] = {
        {"DejaVu Sans", 0, nullptr, "DejaVu Sans"},
        {"DejaVu Sans", fsBold, nullptr, "DejaVu Sans"},
        {"DejaVu Serif", fsItalic, nullptr, "DejaVu Serif"},
        {"DejaVu Serif", fsBold | fsItalic, nullptr, "DejaVu Serif"},
        {"DejaVu Sans", 0, "DejaVu Serif", "DejaVu Serif"},
        {"DejaVu Serif", fsItalic, "DejaVu Sans", "DejaVu Sans"},
        {"No Such Face At All", 0, "DejaVu Sans", "DejaVu Sans"},
    };
    TCWWin* w = OpenBlank(5, 5);
    TGrid& g = *w->TheGrid;
    // The last case starts from a face that is not expected to be installed, so the dialog must
    // cope with a current face it cannot find in its list.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " " + std::to_string(c.style) + " " + (c.choose ? c.choose : "-"));
        g.Look().Font = TFont(QString::fromLatin1(c.start), 20, c.style);
        SetModalResponder([&c](QDialog& d) {
            auto& f = dynamic_cast<TMyFontDialog&>(d);
            if (c.choose) {
                EXPECT_TRUE(f.SelectFace(QString::fromLatin1(c.choose)));
            }
            f.OKBtn->click();
            return int(QDialog::Accepted);
        });
        w->MenuItem(QStringLiteral("Font1"))->trigger();
        EXPECT_EQ(g.Look().Font.Name(), QString::fromLatin1(c.expectFace));
        // Only bold and italic are compared; other style bits are masked out.
        EXPECT_EQ(g.Look().Font.Style() & (fsBold | fsItalic), c.style);
    }
}

TEST_F(ViewTest, WordSearchClueFontIsKeptBetweenFourAndThirtySixPoints)
{
    TCWWin* w = OpenBlank(5, 5);
    TGrid& g = *w->TheGrid;
    struct Case {
        int chosen, stored;
    };
    // Sizes outside the range are moved to the nearest bound, so 2 becomes 4 and 72 becomes 36.
    // The last case stores the 36 that is already there and must still mark the puzzle as changed,
    // so accepting counts even when the value stays the same.
    for (const Case c : {Case{12, 12}, Case{2, 4}, Case{72, 36}, Case{36, 36}}) {
        g.SetHasChanged(false);
        SetModalResponder([c](QDialog& d) {
            auto& f = dynamic_cast<QFontDialog&>(d);
            QFont font(QStringLiteral("DejaVu Sans"));
            font.setPointSize(c.chosen);
            f.setCurrentFont(font);
            return int(QDialog::Accepted);
        });
        w->WordSearchClueFontClick();
        EXPECT_EQ(g.ClueSettings().ClueFont.Size(), c.stored) << c.chosen;
        EXPECT_EQ(g.ClueSettings().ClueFont.Name(), QStringLiteral("DejaVu Sans"));
        EXPECT_TRUE(g.HasChanged());
    }
    SetModalResponder([](QDialog&) { return int(QDialog::Rejected); });
    g.SetHasChanged(false);
    w->WordSearchClueFontClick();
    // The 36 is left from the last case of the loop, so this check depends on the order of the
    // cases.
    EXPECT_EQ(g.ClueSettings().ClueFont.Size(), 36);
    EXPECT_FALSE(g.HasChanged());
}

// The save button takes the changed mark's colour as soon as the mark flips,
// by an edit or a save, not only when the tool bar is next set up.
TEST_F(ViewTest, SaveButtonFollowsTheChangedMarkAtOnce)
{
    TCWWin* w = OpenBlank(5, 5);
    // Sets up the tool bar once, with the puzzle still unchanged. It is not called again below, so
    // later colour changes must come from the mark itself.
    main.SetToolBar(w->FillerState);
    auto* bar = main.findChild<QToolBar*>(QStringLiteral("ToolBar1"));
    ASSERT_TRUE(bar);
    auto* save = bar->findChild<QAction*>(QStringLiteral("SaveButton"));
    ASSERT_TRUE(save);
    // The colour is in the style sheet of the widget the tool bar made for the action, not in the
    // action, so the widget is what gets checked.
    QWidget* button = bar->widgetForAction(save);
    ASSERT_TRUE(button);
    EXPECT_TRUE(button->styleSheet().contains(QStringLiteral("808080"))) << button->styleSheet().toStdString();
    w->TheGrid->PutChar(QStringLiteral("A"), w->TheGrid->GetSq(1, 1));
    w->TheGrid->SetHasChanged(true);
    // 0xCC6600 is a colour reference (blue in the high byte): #0066cc.
    EXPECT_TRUE(button->styleSheet().contains(QStringLiteral("0066cc"), Qt::CaseInsensitive))
        << button->styleSheet().toStdString();
    w->TheGrid->SetHasChanged(false);
    EXPECT_TRUE(button->styleSheet().contains(QStringLiteral("808080"))) << button->styleSheet().toStdString();
}
