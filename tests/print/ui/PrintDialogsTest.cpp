// The print dialog, the page set-up, the preview and the header editor,
// headless.

#include "richtext/RichDocument.h"
#include "clues/ui/QXRichEdit.h"
#include "print/ui/HeaderDialog.h"
#include "print/ui/PrintDialogs.h"
#include "print/ui/PrintPreview.h"
#include "grid/Clue.h"
#include "grid/Grid.h"
#include "grid/GridPorts.h"
#include "grid/PuzzleInfo.h"
#include "platform/Registry.h"
#include "FreshHives.h"
#include "ScriptedFileDialogs.h"
#include "tests/print/PrintFixtures.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGraphicsView>
#include <QLineEdit>
#include <QLocale>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace qlx {
namespace {

// Drives the print dialog, the page set-up, the preview and the header editor without a user:
// tests set controls, call the handlers directly and read back controls, options, registry values
// and files. The fixture gives each test fresh registry hives, an A4 printer, a print host and
// scripted file dialogs. Its Dialog method builds a print dialog on these and calls FormShow,
// which fits the controls to the grid, so TheGrid has to be set before it. Message boxes are
// collected, and a test clears them before the step whose messages it counts.
const QString kKey = QStringLiteral("Software\\QlxPrintTest");

class PrintDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Fresh hives keep the options one test saves from turning up as defaults in the next. The
        // returned folder also takes the files the tests write.
        root = test::UseFreshHives();
        printer.setPageSize(QPageSize(QPageSize::A4));
    }
    // The default locale belongs to the whole process. A failed ASSERT in the margins test could
    // leave the Spanish one set for later tests.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }
    // A new object on the same key at each call, so what a dialog saves through one is read back
    // through another.
    static std::unique_ptr<TRegistry> Key()
    {
        auto r = std::make_unique<TRegistry>(HKEY_CURRENT_USER);
        r->OpenKey(kKey, true);
        return r;
    }
    // The dialog gets the fixture's printer and host and a pointer to the grid, so the grid has to
    // live as long as the dialog is used.
    std::unique_ptr<TThePrintDi> Dialog(TGrid& g)
    {
        TPrintDialogPorts ports;
        ports.Registry = [] {
            return Key();
        };
        ports.HasPrinter = [] {
            return false;
        };
        ports.Host = &host;
        auto d = std::make_unique<TThePrintDi>(nullptr, printer, std::move(ports));
        d->TheGrid = &g;
        d->FormShow();
        return d;
    }
    static void MakeCluedPuzzle(TGrid& g)
    {
        // The letters come first, since the loop below asks the squares which of them start a word
        // across or down and gives each start a clue.
        test::MakeLetters(g);
        g.ClueSettings().ClueFont = TFont(QStringLiteral("DejaVu Sans"), 10);
        for (int i = 0; i < g.xmaxymax(); ++i)
            for (bool across : {true, false})
                if (g.Square(i)->HasClueStartDirec(across))
                    g.Square(i)->GetMakeClue(across)->TextClue = QStringLiteral("Pista");
    }

    QString root;
    QPrinter printer;
    test::PrintHost host;
    // Paths queued in saves answer the coming save dialogs. With none queued the dialog counts as
    // cancelled, and saveAsked notes each request.
    test::ScriptedFileDialogs files;
};

TEST_F(PrintDialogs, KindsOfPuzzle)
{
    struct Case {
        const char* name;
        std::function<void(TGrid&)> make;
        // The last three tell whether NumSol is enabled once the solution is ticked, and whether
        // the code grid boxes and the vertical choice are offered.
        bool clues, clueEnabled, fillIn, numSolEnabledWithSolution, codeGrid, vertical;
    };
    const std::vector<Case> cases = {
        {"clued", [](TGrid& g) { MakeCluedPuzzle(g); }, true, true, false, true, false, false},
        {"code puzzle without clues",
         [](TGrid& g) {
             test::MakeLetters(g);
             g.ClueSettings().Numbering = TNumberingMethod::ByLetter;
         },
         false, false, false, true, true, true},
        {"word search",
         [](TGrid& g) {
             MakeCluedPuzzle(g);
             g.Kind().PuzzleStyle = TPuzzleStyle::pzWordSearch;
         },
         false, false, true, false, false, false},
        // Clues typed under a coded puzzle's numbers (letter codes) belong
        // to no word the solver sees: not offered.
        {"code puzzle",
         [](TGrid& g) {
             MakeCluedPuzzle(g);
             g.ClueSettings().Numbering = TNumberingMethod::ByLetter;
         },
         false, false, false, true, true, true},
        {"one bent keyword",
         [](TGrid& g) {
             MakeCluedPuzzle(g);
             auto k = std::make_unique<TKeyWord>();
             // Three points make the keyword bend. Such a puzzle keeps its clues and gets the code
             // grid boxes, but not the vertical choice.
             k->Npoints = 3;
             g.KeyWords.push_back(std::move(k));
         },
         true, true, false, true, true, false},
    };
    for (const Case& c : cases) {
        TGrid g(5, 5);
        c.make(g);
        auto d = Dialog(g);
        EXPECT_EQ(d->Clues->isChecked(), c.clues) << c.name;
        EXPECT_EQ(d->Clues->isEnabled(), c.clueEnabled) << c.name;
        EXPECT_EQ(d->FillIn->isChecked(), c.fillIn) << c.name;
        // The dialog is never shown here, so isVisible would be false for every control; isHidden
        // tells whether the dialog itself hid this one.
        EXPECT_EQ(!d->CodeGrid->isHidden(), c.codeGrid) << c.name;
        EXPECT_EQ(!d->CodeSol->isHidden(), c.codeGrid) << c.name;
        EXPECT_EQ(!d->CodeGridVertical->isHidden(), c.vertical) << c.name;
        if (!c.clueEnabled) {
            EXPECT_FALSE(d->WithAnswers->isEnabled()) << c.name;
        }
        if (QString(c.name) == QLatin1String("word search")) {
            EXPECT_EQ(d->FillIn->text(), QStringLiteral("Palabras clave (palabras para encontrar)"));
        }
        // Off and then on, so that the dependent boxes are seen in both states whatever the form
        // began with. CodeSol follows the solution even for kinds of puzzle where it is hidden.
        d->Solution->setChecked(false);
        EXPECT_FALSE(d->CodeSol->isEnabled()) << c.name << ": the code prints only with the solution";
        d->Solution->setChecked(true);
        EXPECT_EQ(d->NumSol->isEnabled(), c.numSolEnabledWithSolution) << c.name;
        EXPECT_TRUE(d->SolSep->isEnabled()) << c.name;
        EXPECT_TRUE(d->CodeSol->isEnabled()) << c.name;
    }
}

// The one dialog serves one puzzle after another: what a puzzle without
// clues (or a coded puzzle, or a word search) unticks is given back to the
// next puzzle with clues as the user last left it there.
TEST_F(PrintDialogs, APuzzleWithCluesGetsItsChoiceBackAfterAnotherKind)
{
    TGrid crossword(5, 5);
    MakeCluedPuzzle(crossword);
    TGrid coded(5, 5);
    MakeCluedPuzzle(coded);
    coded.ClueSettings().Numbering = TNumberingMethod::ByLetter;
    TGrid search(5, 5);
    MakeCluedPuzzle(search);
    search.Kind().PuzzleStyle = TPuzzleStyle::pzWordSearch;
    TGrid sudoku(4, 4);
    test::MakeLetters(sudoku);
    sudoku.SetSudoku();

    auto d = Dialog(crossword);
    EXPECT_TRUE(d->Clues->isChecked()) << "the form's default";
    d->Solution->setChecked(true);
    d->NumSol->setChecked(true);
    d->WithAnswers->setChecked(true);
    // Each round goes from the crossword to another kind and back in the same dialog, so a choice
    // lost on the way would show in the second half of the round.
    for (TGrid* other : {&coded, &search, &sudoku}) {
        SCOPED_TRACE(other == &coded ? "coded" : other == &search ? "word search" : "sudoku");
        d->TheGrid = other;
        d->FormShow();
        EXPECT_FALSE(d->Clues->isChecked());
        d->TheGrid = &crossword;
        d->FormShow();
        EXPECT_TRUE(d->Clues->isChecked());
        EXPECT_TRUE(d->NumSol->isChecked());
        EXPECT_TRUE(d->WithAnswers->isChecked());
        // A word search ticks this box by itself, and that must not carry over to the crossword.
        EXPECT_FALSE(d->FillIn->isChecked());
    }
    // A choice of the user's own stays: no clues for this crossword either.
    d->Clues->setChecked(false);
    d->TheGrid = &sudoku;
    d->FormShow();
    d->TheGrid = &crossword;
    d->FormShow();
    EXPECT_FALSE(d->Clues->isChecked());
    // Saved options are the choice whenever they exist.
    d->Clues->setChecked(true);
    // From here on the ticked state is stored. The untick made on the coded puzzle below is not
    // saved, so the crossword has to come back with the stored choice.
    d->SaveButClick();
    d->TheGrid = &coded;
    d->FormShow();
    d->Clues->setChecked(false);
    d->TheGrid = &crossword;
    d->FormShow();
    EXPECT_TRUE(d->Clues->isChecked());
}

// A box the dialog leaves enabled is the user's to save: a coded puzzle's
// "Rellenar palabras" comes back as it was saved, ticked or not.
TEST_F(PrintDialogs, ACodedPuzzleKeepsItsSavedFillInChoice)
{
    TGrid coded(5, 5);
    MakeCluedPuzzle(coded);
    coded.ClueSettings().Numbering = TNumberingMethod::ByLetter;
    // Trying both values rules out a fixed default that happens to match. The second round also
    // has to overwrite the unticked state stored by the first.
    for (bool tick : {false, true}) {
        SCOPED_TRACE(tick ? "ticked" : "unticked");
        {
            // This dialog is gone before the next one opens, so the choice can reach that one
            // through the registry alone.
            auto d = Dialog(coded);
            ASSERT_TRUE(d->FillIn->isEnabled());
            d->FillIn->setChecked(tick);
            d->Solution->setChecked(true);
            d->SaveButClick();
        }
        auto d = Dialog(coded);
        EXPECT_EQ(d->FillIn->isChecked(), tick);
    }
}

TEST_F(PrintDialogs, ControlRulesAndOptions)
{
    TGrid g(5, 5);
    MakeCluedPuzzle(g);
    auto d = Dialog(g);
    // Enabled by hand because the solution is not ticked yet; ticking NumSol then has to tick
    // Solution too.
    d->NumSol->setEnabled(true);
    d->NumSol->setChecked(true);
    EXPECT_TRUE(d->Solution->isChecked());
    // Clues and FillIn exclude each other, and this is tried in both directions: the one ticked
    // last wins.
    d->FillIn->setChecked(true);
    EXPECT_FALSE(d->Clues->isChecked());
    d->Clues->setChecked(true);
    EXPECT_FALSE(d->FillIn->isChecked());
    d->WithAnswers->setChecked(true);
    EXPECT_FALSE(d->Explanations->isHidden());
    d->Headers->setChecked(false);
    EXPECT_FALSE(d->HeaderBox->isEnabled());
    d->SeparatePages->setChecked(true);
    EXPECT_TRUE(d->SolSep->isChecked());
    // With puzzle, solution, clues and word list all unticked there is nothing to print, so OK is
    // disabled.
    for (QCheckBox* b : {d->Puzzle, d->Solution, d->Clues, d->FillIn})
        b->setChecked(false);
    EXPECT_FALSE(d->OKBtn->isEnabled());

    // The steps above leave headers off, SolSep on and the four content boxes clear. This one
    // click has to turn all of that into a solution with numbers, clues and answers under a
    // header, as the options below show.
    d->ForReviewClick();
    d->Centred->setChecked(true);
    // Index 2 is set A followed by set B.
    d->HeaderBox->setCurrentIndex(2);
    d->CopyNum->setValue(3);
    d->OKBtnClick();
    EXPECT_EQ(d->result(), QDialog::Accepted);
    const TPrintOptions& o = d->PrintOpts;
    EXPECT_TRUE(o.WantPrintHeaders && !o.HeadersEachPage && !o.PrintPuz && o.PrintSol && o.NumSol && o.Clues
                && o.WithAnswers && !o.FillIn && !o.SolSeparate);
    EXPECT_EQ(o.PuzAlign, TPuzAlign::prPuzCentre);
    EXPECT_EQ(o.HeaderB, uint8_t(THeadOpt::HeadAthenB));
    EXPECT_EQ(o.CopyNum, 3);
    EXPECT_EQ(o.ColNum, 1);
    // Options fetched for a preview ask for one copy although the box says 3; the number of copies
    // comes through OKBtnClick.
    TPrintOptions preview;
    d->GetOptions(preview);
    EXPECT_EQ(preview.CopyNum, 1);
}

TEST_F(PrintDialogs, TitleAuthorButtonEditsThePuzzleInformation)
{
    // The grid's information dialog, answered with a new title and author.
    struct InfoDialogs : IGridDialogs {
        // Returning true stands for OK, after which the button's handler has to move the title and
        // author from info into the grid.
        bool PuzzleInformation(TGrid&, TPuzzleInfo& info, QObject* owner) override
        {
            this->owner = owner;
            ++shown;
            info.Title = QStringLiteral("Nuevo título");
            info.Author = QStringLiteral("Otra autora");
            return true;
        }
        QObject* owner = nullptr;
        int shown = 0;
    } dialogs;
    TGrid g(5, 5);
    MakeCluedPuzzle(g);
    g.SetDialogs(&dialogs);
    // Cleared first, so that the change seen at the end can come only from the button.
    g.SetHasChanged(false);
    auto d = Dialog(g);
    // Found by object name, so renaming the button in the dialog breaks this lookup.
    auto* info = d->findChild<QPushButton*>(QStringLiteral("InfoBut"));
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->text(), QStringLiteral("Título/Autor..."));
    info->click();
    EXPECT_EQ(dialogs.shown, 1);
    EXPECT_EQ(dialogs.owner, d.get());
    EXPECT_EQ(g.Texts().TitleText, QStringLiteral("Nuevo título"));
    EXPECT_EQ(g.Texts().AuthorText, QStringLiteral("Otra autora"));
    EXPECT_TRUE(g.HasChanged());
    // The answering object is local to this test, so the grid lets go of it before the scope ends.
    g.SetDialogs(nullptr);
}

TEST_F(PrintDialogs, StoredDefaults)
{
    TGrid g(5, 5);
    MakeCluedPuzzle(g);
    {
        auto d = Dialog(g); // nothing stored: the form's own state
        // Saving the untouched form fixes what a first save writes; the explanations value is then
        // left out altogether.
        d->SaveButClick();
        auto reg = Key();
        EXPECT_EQ(reg->ReadInteger(QStringLiteral("Print Options")), 1184);
        EXPECT_EQ(reg->ReadInteger(QStringLiteral("Header A")), 1);
        EXPECT_EQ(reg->ReadInteger(QStringLiteral("Def Num Copies")), 1);
        EXPECT_FALSE(reg->ValueExists(QStringLiteral("Def print explanations")));
    }
    {
        auto d = Dialog(g);
        d->HeaderBox->setCurrentIndex(1);
        d->Solution->setChecked(true);
        d->SolSep->setChecked(true);
        d->WithAnswers->setChecked(true);
        d->Tags->setChecked(true);
        d->CopyNum->setValue(4);
        d->SaveButClick();
        // The header choice is stored the other way round from its index: 1 for index 0, set A,
        // and 0 for index 1, set B.
        EXPECT_EQ(Key()->ReadInteger(QStringLiteral("Header A")), 0);
    }
    // Built after both earlier dialogs are gone, so each value it shows has come from the
    // registry.
    auto d = Dialog(g);
    EXPECT_EQ(d->HeaderBox->currentIndex(), 1);
    EXPECT_TRUE(d->Solution->isChecked());
    EXPECT_TRUE(d->SolSep->isChecked());
    EXPECT_TRUE(d->Tags->isChecked());
    EXPECT_EQ(d->CopyNum->value(), 4);
}

TEST_F(PrintDialogs, PageSetupMargins)
{
    struct Case {
        QLocale locale;
        QString text;
        int value; // -1: refused
    };
    // The texts are centimetres and the values hundredths of a millimetre, so 2.5 becomes 2500.
    // Exactly 10 is still accepted, while 10.01 is refused on either side of zero.
    const std::vector<Case> cases = {
        {QLocale(QLocale::Spanish, QLocale::Spain), "2,5", 2500},
        {QLocale::c(), "2.5", 2500},
        {QLocale::c(), "10", 10000},
        {QLocale::c(), "10.01", -1},
        {QLocale::c(), "-10.01", -1},
        {QLocale::c(), "0.0025", 2}, // 2.5 hundredths: the tie goes to even
        {QLocale::c(), "abc", -1},
    };
    for (const Case& c : cases) {
        // Set before the dialog is built, because the dialog writes its edits with the default
        // locale: 2500 appears as "2,5" in Spanish and as "2.5" otherwise.
        QLocale::setDefault(c.locale);
        TPageSetup stored{0, 0, 0, 0};
        bool storedCalled = false;
        // The callback runs only when the values are accepted; the flag tells a call that never
        // came from one that passed zeros.
        TPageSetupDi d(nullptr, TPageSetup{2500, 2300, 2400, 2300}, [&](const TPageSetup& v) {
            stored = v;
            storedCalled = true;
        });
        EXPECT_EQ(d.Edits[0]->text(), c.locale.toString(2.5)) << c.text.toStdString();
        d.Edits[2]->setText(c.text);
        test::MsgBoxes().Clear();
        d.CheckValues();
        if (c.value < 0) {
            EXPECT_FALSE(storedCalled) << c.text.toStdString();
            ASSERT_EQ(test::MsgBoxes().Asked().size(), 1u);
            EXPECT_EQ(test::MsgBoxes().Asked()[0].text,
                      QStringLiteral("Los valores para los márgenes deben menores a los 10cm"));
            // A refused text leaves the value the dialog was opened with.
            EXPECT_EQ(d.Values[2], 2400);
        } else {
            EXPECT_TRUE(storedCalled) << c.text.toStdString();
            EXPECT_EQ(stored[2], c.value) << c.text.toStdString();
            EXPECT_EQ(stored[0], 2500);
        }
    }
}

// The shell's command -v ends with 0 when the tool is found. Where no shell can be started,
// execute returns a negative number, which also counts as not installed.
bool HasPdfInfo()
{
    return QProcess::execute(QStringLiteral("sh"),
                             {QStringLiteral("-c"), QStringLiteral("command -v pdfinfo >/dev/null")})
        == 0;
}

using test::RunTool;

TEST_F(PrintDialogs, SavePdf)
{
    TGrid g(5, 5);
    MakeCluedPuzzle(g);
    g.Texts().TitleText = QStringLiteral("Mi rompecabezas");
    // This header is plain text without RTF codes, and its fields are filled in all the same: %T
    // gives the title and %G the page number.
    g.Texts().Headers = {QString(), QString(), QStringLiteral("Encabezado %T página %G")};
    auto d = Dialog(g);
    d->HeaderBox->setCurrentIndex(0);
    d->EachPage->setChecked(true);

    // Cancel keeps the dialog open.
    d->show();
    // No path is queued yet, so this request is answered with a cancel.
    d->PDFButClick();
    EXPECT_EQ(files.saveAsked.size(), 1);
    EXPECT_TRUE(d->isVisible());

    // A file that cannot be replaced is reported and stays.
    const QString locked = root + QStringLiteral("/locked.pdf");
    {
        QFile f(locked);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    // The block above has closed the file by now; taking the write permission away makes replacing
    // it fail.
    QFile::setPermissions(locked, QFile::ReadOwner);
    if (!QFileInfo(locked).isWritable()) { // root may write anyway
        test::MsgBoxes().Clear();
        files.saves.push_back(locked);
        d->PDFButClick();
        ASSERT_EQ(test::MsgBoxes().Asked().size(), 1u);
        EXPECT_EQ(test::MsgBoxes().Asked()[0].caption, QStringLiteral("Exportar"));
        // After the error the dialog stays open, so that another file can be chosen, and the old
        // content is still complete.
        EXPECT_TRUE(d->isVisible());
        QFile f(locked);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray("old"));
    }

    const QString pdf = root + QStringLiteral("/out.pdf");
    files.saves.push_back(pdf);
    d->PDFButClick();
    EXPECT_FALSE(d->isVisible()); // closed without printing
    // Rejected, although the file was written: a caller that prints on Accepted must not print
    // after an export.
    EXPECT_EQ(d->result(), QDialog::Rejected);
    ASSERT_TRUE(QFile::exists(pdf));
    // The skip ends the test here, but the checks on cancelling, on the locked file and on the
    // written one have already run.
    if (!HasPdfInfo())
        GTEST_SKIP() << "pdfinfo is not installed";
    const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QStringLiteral("A4"))) << info.toStdString();
    // Only page 1 is extracted, which is where %G has to read 1; the final dash sends the text to
    // standard output.
    const QString text = RunTool(QStringLiteral("pdftotext"),
                                 {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                  pdf, QStringLiteral("-")});
    EXPECT_TRUE(text.contains(QStringLiteral("Encabezado Mi rompecabezas página 1"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Pista"))) << text.toStdString();
}

TEST_F(PrintDialogs, PreviewPagesTabsAndNoPrinter)
{
    TGrid g(5, 5);
    MakeCluedPuzzle(g);
    TPrintOptions o;
    o.PrintPuz = true;
    o.PrintSol = true;
    o.SeparatePages = true;
    o.Clues = true;
    o.AcrossDownSeparate = true;
    for (bool printerInstalled : {false, true}) {
        TPrintPrevDi d(nullptr, printer, &host, printerInstalled);
        // The preview prints the grid with these options as soon as it is filled, so both pointers
        // have to be set before FillPreview.
        d.PrOptions = &o;
        d.TheGrid = &g;
        d.FillPreview();
        const int pages = d.PageCount();
        // Two puzzle grids and the solution take a page each, and the clues need at least one
        // more.
        EXPECT_GE(pages, 4);
        ASSERT_EQ(d.PageNavigator->count(), pages);
        for (int i = 0; i < pages; ++i)
            EXPECT_EQ(d.PageNavigator->tabText(i), QString::number(i + 1));
        // Tabs count from 0 and preview pages from 1, so tab 2 is page 3.
        d.PageNavigator->setCurrentIndex(2);
        EXPECT_EQ(d.PrintPreview->currentPage(), 3);
        EXPECT_EQ(d.PrintBut->isEnabled(), printerInstalled);
        d.show();
        // The layout is worked out while events are handled; before that the height of the strip
        // would say nothing.
        QCoreApplication::processEvents();
        EXPECT_GT(d.PageNavigator->height(), 0); // the page strip shows
    }
    EXPECT_EQ(g.Layout().PrintSgn, 1);
}

// Dark runs longer than a cell, counted as lines: columns (vertical) or
// rows of the left and upper part of a picture, where the grid sits.
int LongDarkLines(const QImage& img, bool vertical, int minRun)
{
    int lines = 0;
    bool inLine = false;
    // outer steps from one possible line to the next and inner runs along it. Both stop at half
    // the picture.
    const int outer = vertical ? img.width() / 2 : img.height() / 2;
    const int inner = vertical ? img.height() / 2 : img.width() / 2;
    for (int i = 0; i < outer; ++i) {
        int dark = 0;
        for (int k = 0; k < inner; ++k)
            dark += qGray(vertical ? img.pixel(i, k) : img.pixel(k, i)) < 96;
        // dark counts the dark pixels of the whole column or row, whether joined or not, so minRun
        // has to be larger than what letters can add up to.
        const bool line = dark >= minRun;
        // Neighbouring dark columns or rows count once, so a thick line is one line: the sequence
        // no, yes, yes, no, yes gives 2.
        lines += line && !inLine;
        inLine = line;
    }
    return lines;
}

// The preview of a 5 × 5 puzzle grid alone.
struct PuzzlePreview {
    // The dialog keeps pointers to this object's grid and options, so a PuzzlePreview has to stay
    // where it was built.
    PuzzlePreview(QPrinter& printer, IPrintHost& host)
        : d(nullptr, printer, &host, false)
    {
        test::MakeLetters(g);
        o.PrintPuz = true;
        d.PrOptions = &o;
        d.TheGrid = &g;
    }
    TGrid g{5, 5};
    TPrintOptions o;
    // Declared last, so that it is destroyed before the grid and the options it points to.
    TPrintPrevDi d;
};

TEST_F(PrintDialogs, PreviewShowsEveryGridLineOnTheWholePage)
{
    PuzzlePreview p(printer, host);
    TPrintPrevDi& d = p.d;
    d.resize(700, 900);
    d.show();
    d.FillPreview();
    // Item 7 shows the whole page.
    d.ZoomComboBoxChange(7);
    QCoreApplication::processEvents();
    const QImage page = d.PrintPreview->grab().toImage();
    // The page is shrunk to about half its size: the 5 × 5 grid still
    // shows its six lines each way.
    EXPECT_EQ(LongDarkLines(page, true, 40), 6);
    EXPECT_EQ(LongDarkLines(page, false, 40), 6);
}

TEST_F(PrintDialogs, PreviewZoomChoicesFitThePage)
{
    PuzzlePreview p(printer, host);
    TPrintPrevDi& d = p.d;
    // One view is tall and narrow, the other low and wide, so fitting the width and fitting the
    // height lead to different sizes.
    for (const QSize size : {QSize(500, 1000), QSize(1000, 500)}) {
        SCOPED_TRACE(size.width());
        d.resize(size);
        d.show();
        d.FillPreview();
        QCoreApplication::processEvents();
        const auto* view = d.PrintPreview->findChild<QGraphicsView*>();
        ASSERT_NE(view, nullptr);
        // Returns how far the view can still scroll sideways and down after choosing a zoom item;
        // the events have to run first so that the scroll bars are up to date.
        auto zoomTo = [&](int item) {
            d.ZoomComboBoxChange(item);
            QCoreApplication::processEvents();
            return std::pair(view->horizontalScrollBar()->maximum(), view->verticalScrollBar()->maximum());
        };
        const int slack = 12; // the page's shadow and margin
        // The page's width fills the view: no sideways scrolling.
        EXPECT_LE(zoomTo(5).first, slack);
        // Its height fills the view: no scrolling up and down.
        const auto [across, down] = zoomTo(6);
        EXPECT_LE(down, slack);
        // The whole page: neither.
        const auto [wholeAcross, wholeDown] = zoomTo(7);
        EXPECT_LE(wholeAcross, slack);
        EXPECT_LE(wholeDown, slack);
        // In a tall narrow view the page as high as the view is wider than it.
        if (size.height() > size.width()) {
            // A page 1000 high is about 1000 * 210 / 297 = 707 wide, some 200 more than a view of
            // 500. So clearly more than 120 has to stick out, which shows that the height was
            // fitted and not the whole page.
            EXPECT_GT(across, 10 * slack);
        }
    }
}

TEST_F(PrintDialogs, PreviewErrorIsShownThenTheWindowCloses)
{
    TGrid g(5, 5);
    MakeCluedPuzzle(g);
    TPrintOptions o;
    o.PrintPuz = true;
    host.margins = {14500, 14500, 2000, 2000}; // no room left on the page
    // A printer counts as installed here, so the disabled print button below can come only from
    // the error.
    TPrintPrevDi d(nullptr, printer, &host, true);
    d.PrOptions = &o;
    d.TheGrid = &g;
    test::MsgBoxes().Clear();
    // The printout's exception must not leave FillPreview: it becomes the one message box checked
    // below.
    d.FillPreview();
    ASSERT_EQ(test::MsgBoxes().Asked().size(), 1u);
    EXPECT_TRUE(test::MsgBoxes().Asked()[0].text.contains(QStringLiteral("márgenes")));
    EXPECT_FALSE(d.PrintBut->isEnabled());
}

TEST_F(PrintDialogs, HeaderEditorStoresSixHeadersAFirst)
{
    const QString settings = root + QStringLiteral("/settings.bin");
    // The sets are saved once with tab A in front and once with tab B. The order in the grid must
    // not depend on which one is open.
    for (int editTab : {0, 1}) {
        TGrid g(5, 5);
        test::MakeLetters(g);
        TMainHeaderDi d(nullptr, settings);
        d.SetGrid(&g, false);
        EXPECT_TRUE(d.SameHeads->isChecked());
        // Typed while both sets are still one, so that separating them below gives A and B the
        // same start.
        d.QXRichEdit3->SetPlainContent(QStringLiteral("Común"));
        d.SameHeads->setChecked(false); // both sets start equal
        d.PuzTabs->setCurrentIndex(1);
        d.QXRichEdit3->SetPlainContent(QStringLiteral("Solo B"));
        // Going back to A has to keep the B text just typed; staying on B leaves it to the save to
        // pick up the text still in the editors.
        d.PuzTabs->setCurrentIndex(editTab);
        d.Button1Click();
        ASSERT_EQ(g.Texts().Headers.size(), 6) << editTab;
        // Index 2 is the main part of set A, index 5 that of set B.
        EXPECT_EQ(RTFToPlainText(g.Texts().Headers[2]), QStringLiteral("Común")) << editTab;
        EXPECT_EQ(RTFToPlainText(g.Texts().Headers[5]), QStringLiteral("Solo B")) << editTab;
        EXPECT_TRUE(g.HasChanged());

        // Reopened on B it shows set B, and the sets stay apart.
        d.MustReset = true;
        d.SetGrid(&g, true);
        EXPECT_FALSE(d.SameHeads->isChecked());
        EXPECT_EQ(d.QXRichEdit3->toPlainText(), QStringLiteral("Solo B"));
    }
}

TEST_F(PrintDialogs, HeaderEditorDefaultsAndFields)
{
    const QString settings = root + QStringLiteral("/settings.bin");
    TGrid g(5, 5);
    test::MakeLetters(g);
    {
        TMainHeaderDi d(nullptr, settings); // no settings file: empty parts
        d.SetGrid(&g, false);
        EXPECT_TRUE(d.QXRichEdit1->toPlainText().isEmpty());
        d.QXRichEdit1->setFocus();
        d.QXRichEdit1->SetPlainContent(QStringLiteral("Página "));
        QTextCursor c = d.QXRichEdit1->textCursor();
        // The field goes in at the cursor, so it is moved to the end first; at the start the
        // result would be "%GPágina ".
        c.movePosition(QTextCursor::End);
        d.QXRichEdit1->setTextCursor(c);
        d.InsertField(13);
        EXPECT_EQ(d.QXRichEdit1->toPlainText(), QStringLiteral("Página %G"));
        d.AlignButtonClick(2);
        // Writes the three parts as the new defaults to the settings file, from which the second
        // dialog takes them.
        d.Button3Click();
    }
    TMainHeaderDi d(nullptr, settings);
    ASSERT_EQ(d.DefL.size(), 3);
    EXPECT_EQ(RTFToPlainText(d.DefL[0]), QStringLiteral("Página %G"));
    EXPECT_TRUE(d.DefL[0].contains(QStringLiteral("\\qc"))); // the alignment survives the file
    // The puzzle gets headers of its own first, so that the empty list at the end shows them
    // removed. An empty list is what makes a printout use the defaults.
    g.Texts().Headers = {QStringLiteral("x"), QString(), QString()};
    d.SetGrid(&g, false);
    d.Button4Click(); // use the defaults
    EXPECT_TRUE(g.Texts().Headers.isEmpty());
}

} // namespace
} // namespace qlx

namespace qlx {
namespace {

TEST_F(PrintDialogs, ProgressWindowCancelsTheRunningPrintout)
{
    // A large grid with many clues in a large font keeps the run going long enough for the fifth
    // call of the hook.
    TGrid g(29, 29);
    test::MakeLetters(g);
    g.ClueSettings().ClueFont = TFont(QStringLiteral("DejaVu Sans"), 14);
    for (int i = 0; i < g.xmaxymax(); ++i)
        if (g.Square(i)->HasClueStartDirec(true))
            g.Square(i)->GetMakeClue(true)->TextClue = QStringLiteral("Pista");
    // Nothing here hands the printout to this window, so its cancel button has to find the running
    // one by itself.
    TAbortPrintDi progress(nullptr);
    TPrintOptions o;
    o.Clues = true;
    TPrintout p(&host);
    p.Opts = &o;
    int pumps = 0;
    // The fixture's host outlives the variables captured here, so the hook must not run after this
    // test has ended.
    host.onProcess = [&] {
        // Equality rather than "at least" clicks the button once, in the middle of the run, even
        // if the hook is called again before the run stops.
        if (++pumps == 5)
            progress.CancelBut->click();
    };
    TRecordingTarget target;
    // Cancelling is no error: Print returns normally, and WantCancel and the aborted target tell
    // what happened.
    EXPECT_NO_THROW(p.Print(g, target));
    EXPECT_TRUE(p.WantCancel());
    EXPECT_TRUE(target.WasAborted());
    EXPECT_EQ(TPrintout::Current(), nullptr);
}

} // namespace
} // namespace qlx
