// The puzzle window's small dialogs from their menu items: new size,
// letter replacement, custom code, alternate blocks; the non-stop counts
// and the encoding box of the text-file open dialog.

#include "base/ui/ModalDialogs.h"
#include "grid/Clue.h"
#include "grid/Grid.h"
#include "grid/History.h"
#include "shell/CWWin.h"
#include "tests/shell/PuzzleWindowFixture.h"
#include "grid/ui/GridEditDialogs.h"
#include "fill/ui/CustomFillNumberDi.h"
#include "base/ui/FileDialogs.h"
#include "clues/ui/InfoDi.h"
#include "grid/ui/GridPropDialog.h"
#include "fill/ui/ListUsageDi.h"
#include "clues/ui/RichFrame.h"
#include <QListWidget>
#include <QPlainTextEdit>
#include "shell/Main.h"
#include "tests/grid/GridFakes.h"

#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

// Fixture for dialogs opened from a live main window. A test paints a puzzle with Open, installs a
// responder that plays the user, then triggers the menu item and checks the grid afterwards.
class DialogsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MsgBoxes().Clear();
        main.show();
    }
    void TearDown() override
    {
        // The responder is shared by all dialogs and some of its lambdas hold references to a
        // test's locals, so it must not outlive the test.
        SetModalResponder(nullptr);
        MsgBoxes().Clear();
    }

    TCWWin* Open(const std::vector<QString>& rows) { return OpenPaintedWindow(main, rows); }

    // D has to be named by the caller, as in Answer<TInfoDi>, because it cannot be deduced from a
    // lambda.
    template <class D> static void Answer(std::function<int(D&)> f)
    {
        // The cast is to a reference, so a dialog of another type throws std::bad_cast instead of
        // being answered by mistake. f is captured by value because Answer has returned by the
        // time the dialog opens.
        SetModalResponder([f](QDialog& d) { return f(dynamic_cast<D&>(d)); });
    }

    // Destroyed after TearDown has run, so no responder is installed any more when the main window
    // goes away.
    TMain main;
};

// Writes the grid as one string per row with the signs the tests paint with. Squares count from 1
// but the result from 0, so row y = 1 is element 0.
std::vector<QString> Rows(const TGrid& g)
{
    std::vector<QString> rows;
    for (int y = 1; y <= g.ymax(); ++y) {
        QString row;
        for (int x = 1; x <= g.xmax(); ++x) {
            const TSquare* sq = g.GetSq(x, y);
            // Void is tested before IsBlock so that it keeps its own sign even where both hold.
            // LetterText may hold several letters, which makes a row's string longer than xmax.
            row += sq->BlockType() == TBlock::Void ? QStringLiteral("~")
                : sq->IsBlock()                    ? QStringLiteral("#")
                : sq->IsBlank()                    ? QStringLiteral(".")
                                                   : sq->LetterText();
        }
        rows.push_back(row);
    }
    return rows;
}

} // namespace

TEST_F(DialogsTest, ReplaceLettersEnablesOkAndReplacesThroughTheMenu)
{
    TReplaceLetDi d(nullptr);
    struct Case {
        const char* old;
        const char* now;
        bool grid, sol, ok;
    };
    // OK stays off while old and new text are equal or neither target is ticked. A mere change of
    // case, e to E, is enough to enable it, and a single space counts as text to replace.
    for (const Case c :
         {Case{"", "", true, true, false}, Case{"e", "ae", true, true, true}, Case{"e", "E", true, false, true},
          Case{"e", "e", true, true, false}, Case{"e", "ae", false, false, false}, Case{" ", "x", false, true, true}}) {
        d.OldLet->setText(QString::fromLatin1(c.old));
        d.NewLet->setText(QString::fromLatin1(c.now));
        d.ChangeGrid->setChecked(c.grid);
        d.ChangeSol->setChecked(c.sol);
        EXPECT_EQ(d.OKBtn->isEnabled(), c.ok) << c.old << "→" << c.now;
    }
    EXPECT_EQ(d.OldLet->maxLength(), 4);

    TCWWin* w = Open({"tee", "...", "..."});
    // Only the letters are filled in, so the checks below also depend on the boxes the dialog
    // ticks by default. The result is read after the click, which is what sets it.
    Answer<TReplaceLetDi>([](TReplaceLetDi& r) {
        r.OldLet->setText("e");
        r.NewLet->setText("o");
        r.OKBtn->click();
        return r.result();
    });
    w->MenuItem("RepLetmen")->trigger();
    EXPECT_EQ(Rows(*w->TheGrid)[0], "too");
    // The clue stores its answer apart from the squares, so it has to be checked separately from
    // the row above.
    EXPECT_EQ(w->TheGrid->GetSq(1, 1)->Clue(true)->Solution, "too");
    EXPECT_TRUE(w->TheGrid->HasChanged());
}

TEST_F(DialogsTest, AlternateBlocksFromEachStartAndTheGeneratorOffered)
{
    struct Case {
        int button;
        int blocks;
    };
    // Blocks stand on every second column of every second row. Counting from 1, the odd positions
    // of 15 number 8, giving 8 × 8 = 64; the even ones number 7, giving 7 × 7 = 49. Button -1
    // stands for Cancel, which must leave no block.
    for (const Case c : {Case{0, 64}, Case{3, 49}, Case{-1, 0}}) {
        TCWWin* w = Open(std::vector<QString>(15, QString(15, '.')));
        Answer<TFillBlockDi>([c](TFillBlockDi& d) {
            EXPECT_FALSE(d.GenBut->isHidden());
            EXPECT_TRUE(d.GenBut->isEnabled()); // 15 × 15: both odd
            if (c.button < 0) {
                d.CancelBtn->click();
                return int(QDialog::Rejected);
            }
            // A start button settles the dialog by itself, so the result is read without pressing
            // OK.
            d.FillButtons[c.button]->click();
            return d.result();
        });
        w->MenuItem("FillBlocksMen")->trigger();
        int blocks = 0;
        for (int y = 1; y <= 15; ++y)
            for (int x = 1; x <= 15; ++x)
                blocks += w->TheGrid->GetSq(x, y)->IsBlock();
        EXPECT_EQ(blocks, c.blocks) << c.button;
        // One undo takes them all back (the first shows where).
        if (c.blocks > 0) {
            w->Undo();
            w->Undo();
            int left = 0;
            for (int y = 1; y <= 15; ++y)
                for (int x = 1; x <= 15; ++x)
                    left += w->TheGrid->GetSq(x, y)->IsBlock();
            EXPECT_EQ(left, 0) << c.button;
        }
    }
    // 14 columns by 15 rows: one even side is enough to switch the generator off.
    TCWWin* even = Open(std::vector<QString>(15, QString(14, '.')));
    Answer<TFillBlockDi>([](TFillBlockDi& d) {
        EXPECT_FALSE(d.GenBut->isEnabled());
        return int(QDialog::Rejected);
    });
    even->MenuItem("FillBlocksMen")->trigger();
}

TEST_F(DialogsTest, CustomCodeChecksRowsShowsTheInverseMapAndApplies)
{
    TCWWin* w = Open({"ab", "ba"});
    TGrid& g = *w->TheGrid;
    // Numbering by letter, an alphabet and the number=letter pairs together give the dialog a code
    // to show.
    g.ClueSettings().Numbering = TNumberingMethod::ByLetter;
    g.Kind().AlphabetW = QStringLiteral("AB");
    g.Kind().WorkoutSolution = QStringList{"1=A", "2=B"};
    g.Kind().SeqCode = false;
    Answer<TCodeNumbersDi>([](TCodeNumbersDi& d) {
        EXPECT_EQ(d.Alphabet->text(), "AB");
        EXPECT_EQ(CodeRowLines(d.Rows()), (QStringList{"1=A", "2=B"}));
        // The rows run from number to letter, the map from letter to number: 1=A appears as A:1.
        EXPECT_EQ(d.InverseMap->text(), "A:1, B:2");
        // A duplicate letter is refused with its message and shows red.
        d.Mapping->item(1, 1)->setText("A");
        EXPECT_TRUE(d.InverseMap->text().contains("<font color=\"#FF0000\">A</font>"));
        // With 1=A and 2=A this press must be refused; it accounts for the single message box
        // counted after the dialog.
        d.Button1->click();
        // A new letter of the alphabet gets the next number.
        d.Mapping->item(1, 1)->setText("B");
        d.Alphabet->setText("ABÑ");
        EXPECT_EQ(CodeRowLines(d.Rows()), (QStringList{"1=A", "2=B", "3=Ñ"}));
        // The swap passes through 1=B, 2=B. That brings no second message, since duplicates are
        // only reported when the button is pressed.
        d.Mapping->item(0, 1)->setText("B");
        d.Mapping->item(1, 1)->setText("A");
        d.Button1->click();
        d.Button2->click();
        // Rejected is returned although the new code must be in the grid afterwards: the buttons
        // apply it, not the dialog's result.
        return int(QDialog::Rejected);
    });
    w->MenuItem("CustomCodeMen")->trigger();
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(MsgBoxes().Asked()[0].text, "Letra de código duplicada: A");
    EXPECT_EQ(g.Kind().AlphabetW, "ABÑ");
    EXPECT_EQ(g.Kind().WorkoutSolution, (QStringList{"1=B", "2=A", "3=Ñ"}));
    EXPECT_TRUE(g.HasChanged());
}

TEST_F(DialogsTest, ResizeProposesTheContentAndOpensANewWindow)
{
    // The outer column and row are void, so the content is 2 × 2 and that is the size the dialog
    // should propose, not 3 × 3.
    TCWWin* w = Open({"ab~", "cd~", "~~~"});
    // Set beforehand so the end of the test can tell whether making the resized copy cleared the
    // original's flag.
    w->TheGrid->SetHasChanged(true);
    int proposedW = 0, proposedH = 0, maxW = 0;
    Answer<TResizeDi>([&](TResizeDi& d) {
        proposedW = d.NewW->value();
        proposedH = d.NewH->value();
        maxW = d.NewW->maximum();
        // Two columns of new squares at the left: the kind can be chosen.
        d.NewW->setValue(4);
        // Old column 1 lands in column 3. With a width of 4, "ab" becomes "..ab", the two new
        // squares being blank because letters are chosen as their kind.
        d.NewL->setValue(3);
        EXPECT_TRUE(d.findChild<QGroupBox*>("NewTypeBox")->isEnabled());
        d.NewTypeLetters->setChecked(true);
        d.OKBtn->click();
        return d.result();
    });
    const int before = main.PuzzleWindows().size();
    // The temp folder may already hold such files, so the listing is compared before and after
    // instead of being expected empty.
    const QStringList copiesBefore = QDir::temp().entryList({"*.ctm"}, QDir::Files);
    w->MenuItem("Resize1")->trigger();
    EXPECT_EQ(proposedW, 2);
    EXPECT_EQ(proposedH, 2);
    EXPECT_EQ(maxW, 50);
    // Fatal on failure, because last() would otherwise hand back the old window and the checks
    // below would compare the wrong puzzle.
    ASSERT_EQ(main.PuzzleWindows().size(), before + 1);
    TCWWin* nw = main.PuzzleWindows().last();
    EXPECT_EQ(Rows(*nw->TheGrid), (std::vector<QString>{"..ab", "..cd"}));
    // The old puzzle is untouched and still waits to be saved.
    EXPECT_TRUE(w->TheGrid->HasChanged());
    EXPECT_EQ(Rows(*w->TheGrid), (std::vector<QString>{"ab~", "cd~", "~~~"}));
    // No temporary copy is left behind.
    EXPECT_EQ(QDir::temp().entryList({"*.ctm"}, QDir::Files), copiesBefore);
}

TEST_F(DialogsTest, NonStopCountsStayAtLeastTwo)
{
    main.S.RefillNumSmall = 10;
    main.S.RefillNumLarge = 100;
    Answer<TCustomFillNumberDi>([](TCustomFillNumberDi& d) {
        EXPECT_EQ(d.SmallNumber->value(), 10);
        EXPECT_EQ(d.LargeNumber->value(), 100);
        d.SmallNumber->setValue(1);
        // Setting the value from code does not emit this signal, so it is sent by hand to run the
        // correction that raises 1 to 2.
        emit d.SmallNumber->editingFinished();
        EXPECT_EQ(d.SmallNumber->value(), 2);
        d.LargeNumber->setValue(250);
        d.OKBtn->click();
        return d.result();
    });
    main.CustomizeBestMenClick();
    EXPECT_EQ(main.S.RefillNumSmall, 2);
    EXPECT_EQ(main.S.RefillNumLarge, 250);
    auto* refill = main.findChild<QMenu*>("RefillMenu");
    ASSERT_NE(refill, nullptr);
    // Rebuilds the menu texts from the settings, so the new 250 must show in the caption.
    main.SetRefillCaptions(refill);
    EXPECT_EQ(refill->findChild<QAction*>("BestLargeItem")->text(), "250 mejores puntuaciones");
}

TEST_F(DialogsTest, InformationShowsAndWritesBackThePuzzlesTexts)
{
    TCWWin* w = Open({"ab", "cd"});
    TGrid& g = *w->TheGrid;
    g.Texts().TitleText = QStringLiteral("Título");
    g.Texts().CopyText = QStringLiteral("Ana");
    g.Texts().Instructions = QStringLiteral("Resuelva");
    g.Texts().MetaData = QStringList{"date=2026-12-13", "editor=Eva"};
    g.Texts().CustomMetaData = QStringList{"tema=mar"};
    // Cleared after the texts are filled in, so that a later change flag can only come from the
    // dialog.
    g.SetHasChanged(false);

    // Cancel keeps everything.
    Answer<TInfoDi>([](TInfoDi& d) {
        d.Title->setText("otro");
        return int(QDialog::Rejected);
    });
    main.findChild<QAction*>("Information1")->trigger();
    EXPECT_EQ(g.Texts().TitleText, "Título");
    EXPECT_FALSE(g.HasChanged());

    Answer<TInfoDi>([](TInfoDi& d) {
        EXPECT_EQ(d.Title->text(), "Título");
        EXPECT_EQ(d.DateEdit->text(), "2026-12-13");
        EXPECT_EQ(d.EditorEdit->text(), "Eva");
        EXPECT_EQ(d.InfoFrame->SnippetText(), "Resuelva");
        EXPECT_FALSE(d.CopyBelowCheck->isHidden());
        EXPECT_FALSE(d.ExplorerBut->isEnabled()); // no file yet
        d.Label7Click();
        EXPECT_EQ(d.Copy->text(), "Ana©");
        d.Description->setPlainText("  Una descripción \n");
        // An emptied field must drop its whole entry: "editor=Eva" disappears from the metadata
        // instead of staying as "editor=".
        d.EditorEdit->clear();
        d.PubEdit->setText("Diario");
        // A custom field of an existing name takes the new value at once.
        d.CustName->setText("tema");
        d.CustValue->setText("río");
        EXPECT_FALSE(d.AddBut->isEnabled());
        // The name must change before the value. While it still reads "tema", typing "fácil" would
        // overwrite that field's "río".
        d.CustName->setText("nivel");
        d.CustValue->setText("fácil");
        EXPECT_TRUE(d.AddBut->isEnabled());
        d.AddBut->click();
        EXPECT_TRUE(d.CustName->text().isEmpty());
        d.CopyBelowCheck->setChecked(true);
        d.OKBtn->click();
        return d.result();
    });
    main.findChild<QAction*>("Information1")->trigger();
    EXPECT_TRUE(g.HasChanged());
    EXPECT_EQ(g.Texts().CopyText, "Ana©");
    EXPECT_EQ(g.Texts().DescriptText, "Una descripción");
    EXPECT_EQ(g.Texts().Instructions, "Resuelva");
    EXPECT_EQ(g.Texts().MetaData, (QStringList{"date=2026-12-13", "publisher=Diario"}));
    EXPECT_EQ(g.Texts().CustomMetaData, (QStringList{"tema=río", "nivel=fácil"}));
    // The one tick box sets both the look's flag and the layout's label.
    EXPECT_TRUE(g.Look().CopyrightBelowGrid);
    EXPECT_TRUE(g.Layout().CopyrightLabelShown);
}

TEST_F(DialogsTest, InformationFromTheGridPropertiesHidesTheCopyrightBox)
{
    TCWWin* w = Open({"ab", "cd"});
    bool hidden = false;
    // Answers two nested dialogs. The first call gets the grid properties and clicks the button
    // that opens the information dialog, which calls the responder again before the first call
    // returns. Answer does not fit here because it accepts a single type.
    SetModalResponder([&hidden](QDialog& d) {
        if (auto* info = dynamic_cast<TInfoDi*>(&d)) {
            // isHidden reports an explicit hide, so it does not depend on the dialog being on
            // screen. The flag starts false, so the test also fails if the information dialog
            // never opens.
            hidden = info->CopyBelowCheck->isHidden();
            return int(QDialog::Rejected);
        }
        auto* props = d.findChild<QPushButton*>("Button5");
        EXPECT_FALSE(props->isHidden());
        props->click();
        return int(QDialog::Rejected);
    });
    w->MenuItem("Properties1")->trigger();
    EXPECT_TRUE(hidden);
}

namespace {

// Labels that would print their access-key marker: a plain label shows "&"
// as an underlined letter only when it has a buddy to move the focus to.
QStringList LabelsShowingAmpersands(const QWidget& root)
{
    QStringList shown;
    for (const QLabel* l : root.findChildren<QLabel*>()) {
        const QString t = l->text();
        // A doubled "&&" is an escaped, literal ampersand and is removed first: "A && B" leaves no
        // marker, "&Name" does. The copy keeps t whole for the report.
        const bool marker = QString(t).replace(QLatin1String("&&"), QString()).contains(u'&');
        // Rich text is left out because there "&" begins an entity such as &nbsp;.
        if (marker && !l->buddy() && !Qt::mightBeRichText(t))
            shown << t;
    }
    return shown;
}

} // namespace

TEST(DialogLabels, NoLabelShowsAnAmpersand)
{
    TInfoDi info(nullptr);
    // Comparing with an empty list makes a failure print the offending labels.
    EXPECT_EQ(LabelsShowingAmpersands(info), QStringList());
    TListUsageDi usage(nullptr);
    EXPECT_EQ(LabelsShowingAmpersands(usage), QStringList());
    TGridPropDialog props(nullptr);
    EXPECT_EQ(LabelsShowingAmpersands(props), QStringList());
}

TEST(TextFileDialog, EncodingBoxEntries)
{
    EXPECT_EQ(TextFileEncodings(), (QStringList{"ANSI", "Unicode", "UTF-8"}));
    const TOpenDialogRequest r = TextFileOpenRequest("Abrir");
    EXPECT_EQ(r.comboCaption, "Codificación:");
    EXPECT_EQ(r.comboIndex, -1);
    EXPECT_EQ(r.defaultExt, "txt");
    struct Case {
        int index;
        std::optional<TEncoding> encoding;
    };
    // The index is the position in the list above, so "Unicode" at 1 means UTF-16 little endian.
    // No choice (-1) and one past the end (3) both give no encoding.
    for (const Case& c : {Case{-1, std::nullopt}, Case{0, TEncoding::AnsiEnc()}, Case{1, TEncoding::Utf16LE()},
                          Case{2, TEncoding::Utf8()}, Case{3, std::nullopt}}) {
        TOpenDialogResult result;
        result.selectedIndex = c.index;
        EXPECT_EQ(CustomEncoding(result), c.encoding) << c.index;
    }
    // The lookup by name also knows encodings the box does not list; an unknown name gives none.
    EXPECT_EQ(CustomEncoding(QStringLiteral("Big Endian Unicode")), TEncoding::Utf16BE());
    EXPECT_EQ(CustomEncoding(QStringLiteral("EBCDIC")), std::nullopt);
}
