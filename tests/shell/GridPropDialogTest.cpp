// The grid properties dialog on a puzzle window: what it shows, what OK and
// "&Aplicar" write back, the enabling rules and its refusals.

#include "base/ui/ColorComboBox.h"
#include "UserClicks.h"
#include "base/ui/ModalDialogs.h"
#include "grid/Grid.h"
#include "grid/History.h"
#include "grid/ui/GridControl.h"
#include "shell/CWWin.h"
#include "grid/ui/GridPropDialog.h"
#include "shell/Main.h"
#include "tests/grid/GridFakes.h"

#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

// Each test opens a puzzle window with OpenBlank, hands Properties a lambda that plays the user
// while the dialog is open, and then reads the grid to see what was written back. The responder
// and the message box record live outside the fixture, so SetUp and TearDown reset them around
// every test.
class GridPropTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The box record is shared between tests, and one test counts the messages exactly, so
        // leftovers would spoil its count.
        MsgBoxes().Clear();
        main.show();
    }
    void TearDown() override
    {
        // The responder outlives the test body unless removed, and some of the lambdas hold
        // references to locals such as page, which are gone by now.
        SetModalResponder(nullptr);
        MsgBoxes().Clear();
    }

    // Gives every test the same start: width columns by height rows, picture size 700, zoom 100
    // and a cleared changed flag. The window must be in the MDI area before it can be made the
    // active one.
    TCWWin* OpenBlank(int width, int height)
    {
        auto* w = new TCWWin(&main, width, height);
        main.MdiArea()->addSubWindow(w);
        w->show();
        main.MdiArea()->setActiveSubWindow(w);
        // Sizes are held in hundredths of a millimetre, so 700 appears in the dialog as 07.00 mm.
        w->TheGrid->Look().PuzSize = 700;
        w->SetZoom(100);
        // Cleared after the setup above, so that a flag found set later comes from what the test
        // did.
        w->TheGrid->SetHasChanged(false);
        QApplication::processEvents();
        return w;
    }

    // Runs the dialog from the menu with answer as the user.
    static void Properties(TCWWin* w, std::function<int(TGridPropDialog&)> answer)
    {
        // The responder is kept after this function returns, so it captures answer by value. The
        // cast to a reference throws if some other kind of dialog opens, instead of passing a
        // wrong object on.
        SetModalResponder([answer](QDialog& d) { return answer(dynamic_cast<TGridPropDialog&>(d)); });
        w->MenuItem(QStringLiteral("Properties1"))->trigger();
    }

    // Clicks OK as the user would. A dialog that refuses its input stays visible, and its result
    // is not yet meaningful, so Rejected is returned then; otherwise the dialog's own result goes
    // back.
    static int PressOK(TGridPropDialog& d)
    {
        d.OKBtn->click();
        return d.isVisible() ? int(QDialog::Rejected) : d.result();
    }

    // Google Test builds a new fixture for each test, so each gets its own main window, and it is
    // destroyed only after TearDown has run.
    TMain main;
};

// The grid fields the dialog edits, to compare before and after.
struct Fields {
    TGridSizeRec ratios;
    TColor block, clueBack, lines, letters, numbers, keywords;
    TNumberingMethod numbering;
    int puz, sol, zoom;
    bool thick, hideLines;
    TSideNumbering cols, rows;
    bool noBlocks, noBars, sides, itBlocks;
    int itFrac;
    TWordSearchLines ws;
    int copySize;
    bool copySol, copyBelow;
    int clueLines;
    bool half;
    int halfPercent;
    bool even;
    int divider;
    bool fullDividers, clueSqInSol, defClueBlock;
    TArrowStyle arrows;

    // Takes a snapshot by value, so later writes to the grid leave it alone.
    static Fields Of(const TGrid& g)
    {
        // The values are matched to the fields by position. Neighbours of one type, such as puz,
        // sol and zoom, would swap without a compile error, so this list must keep the order of
        // the declarations above.
        return Fields{g.Look().FSizeRatios,
                      g.Look().DefBlockCol,
                      g.Look().FDefClueBackCol,
                      g.Look().GridColor,
                      g.Look().Font.Color(),
                      g.Look().NumFontColor,
                      g.WordSearch().KeyWordColor,
                      g.ClueSettings().Numbering,
                      g.Look().PuzSize,
                      g.Look().SolSize,
                      g.Look().Zoom,
                      g.Look().ThickBorder,
                      g.Look().HideLines,
                      g.Look().ColumnNumbering,
                      g.Look().RowNumbering,
                      g.EditRules().NoBlocks,
                      g.EditRules().NoBars,
                      g.Look().NumberedSides,
                      g.Look().ItBlocks,
                      g.Look().ItBlockFrac,
                      g.WordSearch().WordSearchLines,
                      g.Look().CopyrightSize,
                      g.Look().CopyrightSol,
                      g.Look().CopyrightBelowGrid,
                      g.Look().DefClueSqLines,
                      g.Look().DefHalfLines,
                      g.Look().HalfLinePercent,
                      g.Look().EvenVerticalSpacing,
                      g.Look().ClueSqDividerWidth,
                      g.Look().FullLengthClueDividers,
                      g.Look().ClueSquaresInSol,
                      g.DefClueBlock(),
                      g.Look().ArrowStyle};
    }
    // Compares field by field, with the size ratios taken apart into their four parts. A field
    // added to the struct must also be filled in Of and compared here, or a change to it passes
    // unnoticed.
    bool operator==(const Fields& o) const
    {
        return ratios.Letter == o.ratios.Letter && ratios.Lines == o.ratios.Lines && ratios.Number == o.ratios.Number
            && ratios.Bars == o.ratios.Bars && block == o.block && clueBack == o.clueBack && lines == o.lines
            && letters == o.letters && numbers == o.numbers && keywords == o.keywords && numbering == o.numbering
            && puz == o.puz && sol == o.sol && zoom == o.zoom && thick == o.thick && hideLines == o.hideLines
            && cols == o.cols && rows == o.rows && noBlocks == o.noBlocks && noBars == o.noBars && sides == o.sides
            && itBlocks == o.itBlocks && itFrac == o.itFrac && ws == o.ws && copySize == o.copySize
            && copySol == o.copySol && copyBelow == o.copyBelow && clueLines == o.clueLines && half == o.half
            && halfPercent == o.halfPercent && even == o.even && divider == o.divider && fullDividers == o.fullDividers
            && clueSqInSol == o.clueSqInSol && defClueBlock == o.defClueBlock && arrows == o.arrows;
    }
};

} // namespace

// A round trip: the dialog loads the grid into its boxes and OK writes the boxes back, so any
// field that is loaded or stored wrongly differs afterwards. It runs once on a blank grid and once
// with values set throughout.
TEST_F(GridPropTest, OkWithoutChangesKeepsEveryField)
{
    struct Setup {
        const char* what;
        std::function<void(TGrid&)> apply;
    };
    const Setup setups[] = {
        {"defaults",
         [](TGrid&) {
         }},
        {"everything set",
         [](TGrid& g) {
             g.Look().FSizeRatios = TGridSizeRec{60, 3, 12, 30};
             g.Look().DefBlockCol = 0x808080;
             g.Look().FDefClueBackCol = 0xE0E0E0;
             g.Look().GridColor = 0x800000;
             g.Look().Font.SetColor(0x0000FF);
             g.Look().NumFontColor = 0x008000;
             g.WordSearch().KeyWordColor = 0xFF00FF;
             g.ClueSettings().Numbering = TNumberingMethod::Sequential;
             g.Look().PuzSize = 750;
             g.Look().SolSize = 420;
             g.Look().Zoom = 150;
             g.Look().ThickBorder = true;
             g.Look().HideLines = true;
             g.Look().ColumnNumbering = TSideNumbering::SnRoman;
             g.Look().RowNumbering = TSideNumbering::SnAlphabet;
             // NoBars is set without NoBlocks, because the dialog keeps at least one of the two
             // kinds permitted, as EnablingRules shows.
             g.EditRules().NoBars = true;
             g.Look().NumberedSides = true;
             g.Look().ItBlocks = true;
             g.Look().ItBlockFrac = 20;
             g.WordSearch().WordSearchLines = TWordSearchLines::WdsLined;
             g.Look().CopyrightBelowGrid = true;
             g.Look().CopyrightSize = 50;
             g.Look().CopyrightSol = true;
             g.Look().DefClueSqLines = 3;
             // The whole lines and the half are stored apart but chosen as one list entry: 3 with
             // this flag corresponds to 3.5.
             g.Look().DefHalfLines = true;
             g.Look().HalfLinePercent = 40;
             g.Look().EvenVerticalSpacing = true;
             g.Look().ClueSqDividerWidth = 5;
             g.Look().FullLengthClueDividers = true;
             g.Look().ClueSquaresInSol = true;
             g.SetDefClueBlock(true);
             // The seven sizes all differ from one another, so two that change places on the way
             // through the dialog break the comparison.
             g.Look().ArrowStyle = TArrowStyle{true, 12, 11, 9, 3, 21, 14, 8, true, true};
         }},
    };
    for (const Setup& s : setups) {
        TCWWin* w = OpenBlank(7, 6);
        TGrid& g = *w->TheGrid;
        s.apply(g);
        const Fields before = Fields::Of(g);
        // Moves the cursor off the first square, so that its return to (1, 1) after OK can be
        // seen.
        g.SetCursorPos({4, 4});
        Properties(w, PressOK);
        EXPECT_TRUE(Fields::Of(g) == before) << s.what;
        // OK marks the puzzle as changed even when every value stays the same.
        EXPECT_TRUE(g.HasChanged()) << s.what;
        EXPECT_EQ(g.CursorPos(), QPoint(1, 1)) << s.what;
        // The squares must be laid out for the stored zoom and size: 100 and 700 in the first
        // setup, 150 and 750 in the second.
        EXPECT_EQ(g.Layout().CellSize, TCWWin::ZoomCellSize(g.Look().Zoom, g.Look().PuzSize)) << s.what;
    }
}

// The first run changes the zoom and cancels; the second applies, checks the grid while the dialog
// is still open, and then cancels.
TEST_F(GridPropTest, CancelChangesNothingAndApplyWritesAtOnce)
{
    TCWWin* w = OpenBlank(7, 6);
    TGrid& g = *w->TheGrid;
    Properties(w, [](TGridPropDialog& d) {
        d.ZoomBox->setValue(200);
        d.CancelBtn->click();
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(g.Look().Zoom, 100);
    EXPECT_FALSE(g.HasChanged());

    Properties(w, [&g](TGridPropDialog& d) {
        d.ZoomBox->setValue(150);
        d.ThickBorderCheck->setChecked(true);
        // Button2 writes the boxes to the grid and leaves the dialog open, unlike OK.
        d.Button2->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(g.Look().Zoom, 150);
        EXPECT_TRUE(g.Look().ThickBorder);
        d.CancelBtn->click();
        return int(QDialog::Rejected);
    });
    // Cancel after applying does not take back what was applied.
    EXPECT_EQ(g.Look().Zoom, 150);
    EXPECT_EQ(g.Layout().CellSize, TCWWin::ZoomCellSize(150, 700));
    EXPECT_TRUE(g.HasChanged());
}

TEST_F(GridPropTest, PictureSizesAndClueLinesAreReadBack)
{
    struct Case {
        const char* puzText;
        const char* clueLines;
        int puz;
        int lines;
        bool half;
    };
    // The text 07.50 mm is stored as 750, and the entry 2.5 as 2 lines with the half flag set. The
    // entries 10 and 1 are the two ends of the range.
    for (const Case c : {Case{"07.50 mm", "2.5", 750, 2, true}, Case{"12.00 mm", "10", 1200, 10, false},
                         Case{"01.00 mm", "1", 100, 1, false}}) {
        TCWWin* w = OpenBlank(5, 5);
        Properties(w, [c](TGridPropDialog& d) {
            EXPECT_EQ(d.PuzSizeBox->displayText(), QStringLiteral("07.00 mm"));
            d.PuzSizeBox->setText(QString::fromLatin1(c.puzText));
            // Only a leading zero may be blanked: 07.50 with a blank first place must still read
            // as 750, while 12.00 without its 1 would be another size.
            if (c.puzText[0] == '0') {
                // The user clears the first digit: the place shows blank.
                d.PuzSizeBox->setCursorPosition(1);
                d.PuzSizeBox->backspace();
                EXPECT_EQ(d.PuzSizeBox->displayText(), QString::fromLatin1(c.puzText).replace(0, 1, QLatin1Char(' ')));
            }
            // The match must be exact, since a looser one for 1 could also find 10. first() needs
            // the entry to exist in the list.
            ClickRow(d.ClueSqLines,
                     d.ClueSqLines->row(
                         d.ClueSqLines->findItems(QString::fromLatin1(c.clueLines), Qt::MatchExactly).first()));
            return PressOK(d);
        });
        const TGrid& g = *w->TheGrid;
        EXPECT_EQ(g.Look().PuzSize, c.puz) << c.puzText;
        EXPECT_EQ(g.Look().DefClueSqLines, c.lines) << c.clueLines;
        EXPECT_EQ(g.Look().DefHalfLines, c.half) << c.clueLines;
    }
}

TEST_F(GridPropTest, TooSmallPictureSizesAreRefusedAndLineCountsClamped)
{
    TCWWin* w = OpenBlank(5, 5);
    TGrid& g = *w->TheGrid;
    Properties(w, [](TGridPropDialog& d) {
        d.PuzSizeBox->setText(QStringLiteral("00.00 mm"));
        d.OKBtn->click();
        EXPECT_TRUE(d.isVisible()) << "the dialog stays for a better size";
        EXPECT_EQ(MsgBoxes().Asked().size(), 1u);
        // Now the puzzle size is valid and only the solution size is too small, which must be
        // enough to refuse the whole dialog.
        d.SolSizeBox->setText(QStringLiteral(" 0.50 mm"));
        d.PuzSizeBox->setText(QStringLiteral(" 6.00 mm"));
        d.OKBtn->click();
        EXPECT_TRUE(d.isVisible());
        d.CancelBtn->click();
        return int(QDialog::Rejected);
    });
    // The valid 6.00 mm was not stored either: a refusal writes neither size.
    EXPECT_EQ(g.Look().PuzSize, 700);
    EXPECT_EQ(g.Look().SolSize, 700);
    EXPECT_EQ(MsgBoxes().Asked().size(), 2u);

    // A stored line count outside 1 to 10 shows (and stores) the nearest.
    for (const auto& c : {std::pair{0, 1}, std::pair{14, 10}}) {
        // Written straight to the grid, past the dialog's list, which is how a value outside its
        // range gets in: 0 becomes 1 and 14 becomes 10.
        g.Look().DefClueSqLines = c.first;
        Properties(w, PressOK);
        EXPECT_EQ(g.Look().DefClueSqLines, c.second) << c.first;
    }
}

TEST_F(GridPropTest, EnablingRules)
{
    // 17 columns and 16 rows fall on either side of the limit for Roman numerals. isHidden reports
    // a widget's own hiding, even when it sits on a tab page that is not showing.
    TCWWin* w = OpenBlank(17, 16);
    Properties(w, [](TGridPropDialog& d) {
        // Roman numerals only up to 16 columns or rows.
        EXPECT_TRUE(d.ColumnsRoman->isHidden());
        EXPECT_FALSE(d.RowsRoman->isHidden());
        // One of "Permitir" stays checked.
        EXPECT_TRUE(d.NoBlocksBox->isChecked());
        EXPECT_TRUE(d.NoBarsBox->isChecked());
        d.NoBlocksBox->setChecked(false);
        EXPECT_TRUE(d.NoBarsBox->isChecked());
        EXPECT_FALSE(d.DefBlockTypeBox->isEnabled());
        // Unchecking the last permitted kind checks the other one, so there is no moment with
        // neither.
        d.NoBarsBox->setChecked(false);
        EXPECT_TRUE(d.NoBlocksBox->isChecked());
        EXPECT_TRUE(d.DefBlockTypeBox->isEnabled());
        // The bar width counts with bars or a thick border.
        EXPECT_FALSE(d.BarWidthSpin->isEnabled());
        // Bars are not permitted at this point, so the thick border alone enables the width.
        d.ThickBorderCheck->setChecked(true);
        EXPECT_TRUE(d.BarWidthSpin->isEnabled());
        // The margin with the Italian style, the sizes with custom arrows.
        d.ItBlockStyle->setChecked(false);
        EXPECT_FALSE(d.ItBlockMar->isEnabled());
        d.ItBlockStyle->setChecked(true);
        EXPECT_TRUE(d.ItBlockMar->isEnabled());
        d.DefArrow->setChecked(true);
        EXPECT_FALSE(d.HeadLenSp->isEnabled());
        EXPECT_TRUE(d.HideArrows->isEnabled());
        d.CustomArrows->setChecked(true);
        EXPECT_TRUE(d.HeadLenSp->isEnabled());
        return PressOK(d);
    });
    // The boxes mean the opposite of their names: a checked box permits the kind. NoBarsBox ended
    // unchecked, so NoBars is true, and the checked NoBlocksBox leaves NoBlocks false.
    EXPECT_TRUE(w->TheGrid->EditRules().NoBars);
    EXPECT_FALSE(w->TheGrid->EditRules().NoBlocks);
    EXPECT_TRUE(w->TheGrid->Look().ArrowStyle.Custom);

    // The same limit with columns and rows exchanged.
    TCWWin* small = OpenBlank(16, 17);
    Properties(small, [](TGridPropDialog& d) {
        EXPECT_FALSE(d.ColumnsRoman->isHidden());
        EXPECT_TRUE(d.RowsRoman->isHidden());
        return int(QDialog::Rejected);
    });
}

TEST_F(GridPropTest, CopyrightLineOpensTheAdvancedPageAndZoomApplies)
{
    TCWWin* w = OpenBlank(6, 5);
    TGrid& g = *w->TheGrid;
    g.Look().CopyrightBelowGrid = true;
    g.Texts().CopyText = QStringLiteral("© Ana");
    w->SetZoom(100);
    QApplication::processEvents();
    auto* label = w->findChild<QLabel*>(QStringLiteral("CopyrightLabel"));
    ASSERT_NE(label, nullptr);
    // Stays at -1 if the click opens no dialog, so the check of the page below fails then too.
    int page = -1;
    // Set directly and not through Properties, because here the click on the label opens the
    // dialog, not the menu.
    SetModalResponder([&page](QDialog& d) {
        auto& p = dynamic_cast<TGridPropDialog&>(d);
        page = p.Pages->currentIndex();
        p.ZoomBox->setValue(150);
        return PressOK(p);
    });
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), label->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), label->mapToGlobal(QPointF(2, 2)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers at once, without waiting for the event loop. Press and release at the
    // same point make up the click.
    QCoreApplication::sendEvent(label, &press);
    QCoreApplication::sendEvent(label, &release);
    EXPECT_EQ(page, 1);
    EXPECT_EQ(g.Look().Zoom, 150);
    EXPECT_EQ(g.Layout().CellSize, TCWWin::ZoomCellSize(150, 700));
}

TEST_F(GridPropTest, KeywordColourShowsTheLineColourUntilChosen)
{
    TCWWin* w = OpenBlank(5, 5);
    TGrid& g = *w->TheGrid;
    g.Look().GridColor = 0x800000;
    // clDefault means that no keyword colour has been chosen; the box then shows the grid's line
    // colour.
    g.WordSearch().KeyWordColor = clDefault;
    Properties(w, [](TGridPropDialog& d) {
        EXPECT_EQ(d.KeyWordCombo->SelectedColor(), 0x800000u);
        return PressOK(d);
    });
    // An untouched box must write back clDefault, not the 0x800000 it showed, or the keywords
    // would stop following the line colour.
    EXPECT_EQ(g.WordSearch().KeyWordColor, clDefault);
    Properties(w, [](TGridPropDialog& d) {
        d.KeyWordCombo->SetSelectedColor(0x0000FF);
        return PressOK(d);
    });
    EXPECT_EQ(g.WordSearch().KeyWordColor, 0x0000FFu);
}

TEST_F(GridPropTest, BoxesShowTheirDesignDefaultsWhereTheGridGivesNone)
{
    // Made without a window or grid, so the boxes hold only the values they were designed with.
    TGridPropDialog fresh(nullptr);
    const struct {
        const char* box;
        int value;
    } defaults[] = {{"LetterSizeSpin", 76}, {"LineWidthSpin", 5},    {"BarWidthSpin", 15},  {"NumberSizeSpin", 34},
                    {"ZoomBox", 100},       {"ItBlockMar", 1},       {"CopyrightSize", 34}, {"HalfPercent", 30},
                    {"DividerWidth", 2},    {"StraightStartSp", 10}, {"HeadLenSp", 10},     {"HeadWidthSp", 10},
                    {"BendStartSp", 20},    {"BendEndSp", 10},       {"ArrowidthSp", 2},    {"SideOffsetSp", 10}};
    for (const auto& c : defaults) {
        // The boxes are found by object name, so renaming one in the dialog means changing this
        // table as well.
        auto* box = fresh.findChild<QSpinBox*>(QLatin1String(c.box));
        ASSERT_NE(box, nullptr) << c.box;
        EXPECT_EQ(box->value(), c.value) << c.box;
    }
    EXPECT_EQ(fresh.ClueSqLines->currentItem()->text(), QStringLiteral("5"));
    EXPECT_TRUE(fresh.NoBlocksBox->isChecked());
    EXPECT_TRUE(fresh.NoBarsBox->isChecked());
    EXPECT_EQ(fresh.ClueSqCombo->SelectedColor(), 0x000080u);

    // A grid without the copyright line and with the default arrows: the
    // boxes it does not fill keep their defaults, and choosing custom
    // arrows stores those, not arrows of no size.
    TCWWin* w = OpenBlank(5, 5);
    TGrid& g = *w->TheGrid;
    g.Look().CopyrightBelowGrid = false;
    g.Look().ArrowStyle = TArrowStyle();
    Properties(w, [](TGridPropDialog& d) {
        EXPECT_EQ(d.CopyrightSize->value(), 34);
        // click() acts as the user does and also emits clicked, which setChecked would not.
        d.CustomArrows->click();
        EXPECT_TRUE(d.StraightStartSp->isEnabled());
        EXPECT_EQ(d.HeadLenSp->value(), 10);
        return PressOK(d);
    });
    EXPECT_TRUE(g.Look().ArrowStyle.Custom);
    EXPECT_EQ(g.Look().ArrowStyle.StraightLen, 10);
    EXPECT_EQ(g.Look().ArrowStyle.HeadLen, 10);
    EXPECT_EQ(g.Look().ArrowStyle.HeadWidth, 10);
    // BendStart at 20 and LineWidth at 2 stand out from the other sizes, which are all 10.
    EXPECT_EQ(g.Look().ArrowStyle.BendStart, 20);
    EXPECT_EQ(g.Look().ArrowStyle.BendEnd, 10);
    EXPECT_EQ(g.Look().ArrowStyle.LineWidth, 2);
    EXPECT_EQ(g.Look().ArrowStyle.BendSideOffset, 10);
}

TEST_F(GridPropTest, NumbersColourShowsTheLettersColourWhenTheGridHasNone)
{
    TCWWin* w = OpenBlank(5, 5);
    TGrid& g = *w->TheGrid;
    // Both values count as no colour of its own, and each must come back as it was, not turned
    // into the other.
    for (const TColor none : {clDefault, clNone}) {
        g.Look().NumFontColor = none;
        g.Look().Font.SetColor(0x008000);
        Properties(w, [](TGridPropDialog& d) {
            EXPECT_TRUE(d.NumCol->HasChoice()) << "the box is never empty";
            EXPECT_EQ(d.NumCol->SelectedColor(), 0x008000u);
            return PressOK(d);
        });
        EXPECT_EQ(g.Look().NumFontColor, none) << "unchanged, the numbers follow the letters";
    }
    // The grid still holds clNone from the last pass of the loop; only a real choice in the box
    // replaces it.
    Properties(w, [](TGridPropDialog& d) {
        d.NumCol->SetSelectedColor(0x0000FF);
        return PressOK(d);
    });
    EXPECT_EQ(g.Look().NumFontColor, 0x0000FFu);
}
