// The worksheet dialog: its control rules (one column, the word-processor
// action, no printer, word searches), stored defaults, and the one-page
// PDF of a 15 × 15 crossword as the PDF tools read it.

#include "base/ui/HelpTopics.h"
#include "export/ui/WordPrintDi.h"

#include "grid/Grid.h"
#include "platform/Registry.h"
#include "FreshHives.h"
#include "ScriptedFileDialogs.h"
#include "tests/grid/GridFakes.h"
#include "tests/print/PrintFixtures.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPrinter>
#include <QPushButton>
#include "base/OSProcs.h"
#include "export/LibreOffice.h"

#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QThread>

#include <gtest/gtest.h>

namespace qlx {
namespace {

const QString kSheetKey = QStringLiteral("Software\\Quorlex\\Hoja");

// A word processor that only counts what it was asked.
class SheetFakeWord : public IWordProcessor {
public:
    // Deliberately not in alphabetical order: the template box is expected to list A5, Carta and
    // Normal, that is, sorted and with Normal added.
    QStringList Templates() const override { return {QStringLiteral("Carta"), QStringLiteral("A5")}; }
    TWordPage PageOf(const QString&) const override { return TWordPage(); }
    std::optional<int> CountPages(const QString&) override { return 1; }
    bool Edit(const QString& file) override
    {
        edited << file;
        return true;
    }
    bool View(const QString& file) override
    {
        viewed << file;
        return true;
    }
    bool Print(const QString&, const QString&, int) override { return true; }
    // Static because the port's factory makes a new object on each call, which the tests never
    // see. The lists therefore outlive a test, and SetUp has to clear them.
    static inline QStringList edited, viewed;
};

// 15 × 15 with a block pattern and a clue on every entry.
void SheetPuzzle(TGrid& g)
{
    std::vector<QString> rows;
    for (int y = 0; y < 15; ++y) {
        QString r;
        // Blocks fall where x + 2y leaves 5 on division by 6: at x 5 and 11 in row 0, at 3 and 9
        // in row 1, at 1, 7 and 13 in row 2, and then the three rows repeat. The letters step by 7
        // along a row, so row 0 begins A, H, O.
        for (int x = 0; x < 15; ++x)
            r += (x + 2 * y) % 6 == 5 ? u'#' : QChar(u'A' + (x * 7 + y) % 26);
        rows.push_back(r);
    }
    test::Paint(g, rows);
    // Numbering depends on where the letters and blocks are, so it follows Paint.
    g.UpdateNumbers();
    g.ClueSettings().ClueFont = TFont(QStringLiteral("DejaVu Sans"), 10);
    // The number in the text is the square's index, not its clue number. A square that starts both
    // an across and a down entry gets the same text for each. The PDF and RTF tests search for the
    // word "Pistita".
    for (int i = 0; i < g.xmaxymax(); ++i)
        for (const bool across : {true, false})
            if (g.Square(i)->IsLet() && g.Square(i)->HasStart(across))
                g.Square(i)->GetMakeClue(across)->TextClue = QStringLiteral("Pistita %1").arg(i);
}

// The dialog works on the fixture's printer, host and grid without owning them, so it must be
// destroyed first; the tests hold it in a local variable. The files member answers the save
// dialogs from a list that a test fills in advance.
class WordPrintDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Gives each test an empty registry, so defaults saved by one do not show up in the next.
        // The folder returned also takes the PDF files.
        root = test::UseFreshHives();
        printer.setPageSize(QPageSize(QPageSize::A4));
        SheetPuzzle(g);
        SheetFakeWord::edited.clear();
        SheetFakeWord::viewed.clear();
    }
    std::unique_ptr<TWordPrintDi> Dialog(bool word = true, bool printerInstalled = true,
                                         const QString& exportFolder = QString())
    {
        TWordPrintPorts ports;
        // Each call opens the same key again, which is how a second dialog in one test finds what
        // the first one saved.
        ports.Registry = [] {
            auto r = std::make_unique<TRegistry>(HKEY_CURRENT_USER);
            r->OpenKey(kSheetKey, true);
            return r;
        };
        // Captured by value, because the dialog asks after this function has returned and its
        // parameter is gone.
        ports.HasPrinter = [printerInstalled] {
            return printerInstalled;
        };
        ports.Host = &host;
        // Otherwise the port stays an empty function, which the dialog takes to mean that there is
        // no word processor.
        if (word)
            ports.WordProcessor = [] {
                return std::make_unique<SheetFakeWord>();
            };
        ports.ExportFolder = exportFolder;
        auto d = std::make_unique<TWordPrintDi>(nullptr, printer, std::move(ports));
        d->TheGrid = &g;
        return d;
    }
    QString root;
    QPrinter printer;
    test::PrintHost host;
    test::ScriptedFileDialogs files;
    TGrid g{15, 15};
};

TEST_F(WordPrintDialog, OneColumnForcesCluesBelow)
{
    auto d = Dialog();
    d->FormShow();
    // Qt reports a child as not visible while its window is not shown, so the isVisible checks
    // below need this call.
    d->show();
    EXPECT_EQ(d->NumColumns->value(), 4);
    EXPECT_TRUE(d->WrapRadio->isChecked());
    EXPECT_TRUE(d->OnePage->isChecked());
    // One column selects "below", disables wrapping, and both clears and disables OnePage.
    // CentreGrid and ScaleGrid take turns: the first is shown with the clues below, the second
    // with them wrapped.
    d->NumColumns->setValue(1);
    EXPECT_TRUE(d->BelowRadio->isChecked());
    EXPECT_FALSE(d->WrapRadio->isEnabled());
    EXPECT_FALSE(d->OnePage->isEnabled());
    EXPECT_FALSE(d->OnePage->isChecked());
    EXPECT_TRUE(d->CentreGrid->isVisible());
    EXPECT_FALSE(d->ScaleGrid->isVisible());
    EXPECT_TRUE(d->Choices().CluesBelow);
    // More columns make wrapping available again; the test then selects it with a click rather
    // than expecting it to come back by itself.
    d->NumColumns->setValue(3);
    EXPECT_TRUE(d->WrapRadio->isEnabled());
    d->WrapRadio->click();
    EXPECT_FALSE(d->CentreGrid->isVisible());
    EXPECT_TRUE(d->ScaleGrid->isVisible());
    // The linked boxes.
    d->NumSolPage->setChecked(true);
    EXPECT_TRUE(d->SolPage->isChecked());
    d->SolPage->setChecked(false);
    EXPECT_FALSE(d->NumSolPage->isChecked());
    d->HeadB->setChecked(true);
    EXPECT_TRUE(d->DoHeads->isChecked());
    d->DoHeads->setChecked(false);
    EXPECT_FALSE(d->HeadB->isChecked());
}

// "&Ayuda" opens the help where the window stands.
TEST_F(WordPrintDialog, HelpButtonOpensTheHelp)
{
    auto d = Dialog();
    d->FormShow();
    d->show();
    auto* help = d->findChild<QPushButton*>(QStringLiteral("HelpBtn"));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->text(), QStringLiteral("&Ayuda"));
    EXPECT_TRUE(help->isVisible());
    // No topic has been asked for yet; any context from 0 up counts as a request.
    int asked = -1;
    SetHelpTopicOpener([&](int context) {
        asked = context;
        return true;
    });
    help->click();
    // Removed before the test ends, since the lambda writes to a local variable.
    SetHelpTopicOpener(nullptr);
    EXPECT_GE(asked, 0) << "the help was not asked for";
}

TEST_F(WordPrintDialog, WordProcessorActionAndTemplates)
{
    auto d = Dialog();
    d->FormShow();
    d->show();
    ASSERT_NE(d->WordAction, nullptr);
    EXPECT_EQ(d->WordAction->text(), QStringLiteral("&Usar LibreOffice"));
    // Moves to the second tab first, so that the return to tab 0 is a visible effect of choosing
    // the word processor, which also hides the second tab.
    d->Tabs->setCurrentIndex(1);
    d->WordAction->click();
    EXPECT_EQ(d->Tabs->currentIndex(), 0);
    EXPECT_FALSE(d->Tabs->isTabVisible(1));
    EXPECT_EQ(d->DoHeads->text(), QStringLiteral("Incluir encabezado principal"));
    EXPECT_TRUE(d->WordPage->isVisible());
    EXPECT_FALSE(d->PrintPage->isVisible());
    QStringList names;
    for (int i = 0; i < d->TemplateBox->count(); ++i)
        names << d->TemplateBox->itemText(i);
    EXPECT_EQ(names, (QStringList{"A5", "Carta", "Normal"}));
    EXPECT_EQ(d->TemplateBox->currentText(), QStringLiteral("Normal"));
    d->PDFAction->click();
    EXPECT_EQ(d->DoHeads->text(), QStringLiteral("Incluir encabezados"));

    // "Vi&sta Previa" hands over a document in a folder of ours, which
    // outlives the dialog (LibreOffice still reads it) but not the program.
    d->WordAction->click();
    d->findChild<QPushButton*>(QStringLiteral("PreviewBut"))->click();
    ASSERT_EQ(SheetFakeWord::viewed.size(), 1);
    const QString folder = QFileInfo(SheetFakeWord::viewed[0]).absolutePath();
    EXPECT_TRUE(QFileInfo(folder).fileName().startsWith(QStringLiteral("Quorlex-")));
    d.reset();
    EXPECT_TRUE(QFileInfo::exists(folder));
    // This call, not the end of the dialog, is what deletes the folder.
    RemoveKeptTempFolders();
    EXPECT_FALSE(QFileInfo::exists(folder));

    // Without a word processor the action is not offered.
    auto plain = Dialog(false);
    plain->FormShow();
    EXPECT_EQ(plain->WordAction, nullptr);
    // The widget tree is searched too, because a null member alone would not show that no such
    // button is in the window.
    EXPECT_EQ(plain->findChild<QRadioButton*>(QStringLiteral("WordAction")), nullptr);
}

// "A&brir para editar..." makes the worksheet a document of the user's:
// where exports go, else beside the puzzle, under a new name each time, so
// that the user's saves in LibreOffice land in a file that stays after the
// program has ended, and an edited worksheet is never written over.
TEST_F(WordPrintDialog, TheDocumentToEditIsTheUsers)
{
    const QString puzzleDir = test::TempDir() + QStringLiteral("/puzzles");
    const QString exportDir = test::TempDir() + QStringLiteral("/export");
    ASSERT_TRUE(QDir().mkpath(puzzleDir) && QDir().mkpath(exportDir));
    // The document takes its name from the puzzle's file without the extension: "Mi puzzle.qlx"
    // gives "Mi puzzle - hoja de trabajo.rtf", and the next one adds "(2)".
    g.FileState().FName = puzzleDir + QStringLiteral("/Mi puzzle.qlx");
    struct Case {
        const char* name;
        QString exportFolder, expected;
    };
    const std::vector<Case> cases = {
        {"beside the puzzle", QString(), puzzleDir},
        {"in the export folder", exportDir, exportDir},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // SetUp runs once for the whole test, not once for each case, so without this the second
        // case would start with the first one's two entries.
        SheetFakeWord::edited.clear();
        auto d = Dialog(true, true, k.exportFolder);
        d->FormShow();
        d->show();
        d->WordAction->click();
        // A child of the dialog, so the pointer must not be used after d.reset().
        auto* edit = d->findChild<QPushButton*>(QStringLiteral("ExportBut"));
        edit->click();
        ASSERT_EQ(SheetFakeWord::edited.size(), 1);
        const QString first = SheetFakeWord::edited[0];
        EXPECT_EQ(first, k.expected + QStringLiteral("/Mi puzzle - hoja de trabajo.rtf"));
        QFile doc(first);
        ASSERT_TRUE(doc.open(QIODevice::ReadOnly));
        EXPECT_TRUE(doc.readAll().contains("Pistita"));
        doc.close();
        // The user edits and saves it; a second worksheet takes a new name.
        ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
        doc.write("{\\rtf1 editado}");
        doc.close();
        edit->click();
        ASSERT_EQ(SheetFakeWord::edited.size(), 2);
        EXPECT_EQ(SheetFakeWord::edited[1], k.expected + QStringLiteral("/Mi puzzle - hoja de trabajo (2).rtf"));
        // The program's end and the next start's clean-up leave both.
        d.reset();
        RemoveKeptTempFolders();
        // Aimed at the very folder that holds the documents. The first must still contain the
        // user's edit, which also shows that the second export did not touch it.
        RemoveStaleTempFolders(k.expected);
        ASSERT_TRUE(doc.open(QIODevice::ReadOnly));
        EXPECT_EQ(doc.readAll(), QByteArray("{\\rtf1 editado}"));
        doc.close();
        EXPECT_TRUE(QFileInfo::exists(SheetFakeWord::edited[1]));
    }
}

// LibreOffice is asked to edit the file where it is (not to make a new
// document of it as a template, which would leave the user's save to
// find a folder): a stand-in soffice records its arguments.
TEST(SheetLibreOffice, EditsTheFileWhereItIs)
{
    const QString dir = test::TempDir();
    const QString fake = dir + QStringLiteral("/soffice");
    {
        QFile f(fake);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Writes one argument per line beside the script itself. The list is written under a
        // temporary name and then renamed, so once the .args file exists it is complete.
        f.write("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.args.tmp\"\nmv \"$0.args.tmp\" \"$0.args\"\n");
        // Closed before it is run: this writes out the buffered text, and Linux refuses to execute
        // a file that is still open for writing.
        f.close();
        // A newly created file has no execute permission, and without it the script could not be
        // started.
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    TLibreOffice office(fake, dir);
    const QString doc = dir + QStringLiteral("/Mi hoja.rtf");
    ASSERT_TRUE(office.Edit(doc));
    QFile args(fake + QStringLiteral(".args"));
    // Edit can return before the script has written anything, so the test waits for the file to
    // appear.
    qlx::test::WaitPatiently([&] { return args.exists(); });
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    // One line per argument shows that the path, which contains a space, arrives as a single
    // argument. The empty piece after the last newline is skipped.
    EXPECT_EQ(QString::fromUtf8(args.readAll()).split(u'\n', Qt::SkipEmptyParts),
              (QStringList{QStringLiteral("-o"), doc}));
}

TEST_F(WordPrintDialog, NoPrinterOpensOnThePdfAction)
{
    // A word processor but no printer. PrintAction, PDFPrevBut and WordPrintBut are all disabled,
    // and the dialog falls back to making a PDF.
    auto d = Dialog(true, false);
    d->FormShow();
    EXPECT_FALSE(d->PrintAction->isEnabled());
    EXPECT_TRUE(d->PDFAction->isChecked());
    EXPECT_FALSE(d->PDFPrevBut->isEnabled());
    EXPECT_FALSE(d->WordPrintBut->isEnabled());
}

TEST_F(WordPrintDialog, WordSearchPrintsItsKeywords)
{
    // Set before the dialog is built, since FormShow arranges the controls by the kind of puzzle.
    g.Kind().PuzzleStyle = TPuzzleStyle::pzWordSearch;
    auto d = Dialog();
    d->FormShow();
    EXPECT_TRUE(d->FillInRadio->isChecked());
    EXPECT_EQ(d->FillInRadio->text(), QStringLiteral("Palabras clave (palabras para encontrar)"));
    // This window is never shown, so isVisible would be false for every control; isHidden tells
    // whether the control itself was hidden.
    EXPECT_TRUE(d->CluesRadio->isHidden());
    EXPECT_TRUE(d->NumSolPage->isHidden());
    EXPECT_FALSE(d->Tabs->isTabVisible(1));
}

TEST_F(WordPrintDialog, DefaultsSavedAndRestored)
{
    auto d = Dialog();
    d->FormShow();
    d->NumColumns->setValue(3);
    d->SolPage->setChecked(true);
    d->PDFAction->click();
    d->findChild<QPushButton*>(QStringLiteral("SaveBut"))->click();
    // Built while the first dialog still exists, so the values can reach it only through the
    // registry.
    auto again = Dialog();
    again->FormShow();
    EXPECT_EQ(again->NumColumns->value(), 3);
    EXPECT_TRUE(again->SolPage->isChecked());
    EXPECT_TRUE(again->PDFAction->isChecked());
    // Opened from the export dialog's link: the word processor.
    auto link = Dialog();
    // Set before FormShow, and it wins over the PDF action that was saved a moment ago.
    link->DefMSWord = true;
    link->FormShow();
    EXPECT_TRUE(link->WordAction->isChecked());
}

// Gives an empty string if the tool is not installed, so a check that looks for text in the result
// fails instead of passing.
QString SheetRun(const char* tool, const QStringList& args)
{
    const QString path = QStandardPaths::findExecutable(QString::fromLatin1(tool));
    return path.isEmpty() ? QString() : test::RunTool(path, args);
}

TEST_F(WordPrintDialog, PdfOfOnePageThenTheSolution)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        GTEST_SKIP() << "pdfinfo is not installed";
    for (const bool solution : {false, true}) {
        SCOPED_TRACE(solution);
        auto d = Dialog();
        d->FormShow();
        d->PDFAction->click();
        d->SolPage->setChecked(solution);
        const QString pdf = root + (solution ? QStringLiteral("/con.pdf") : QStringLiteral("/sin.pdf"));
        {
            // The target already exists with other content, so the export has to replace it;
            // pdfinfo could not report pages for the old text.
            QFile old(pdf);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        // Queued before the click on PDFBut, which asks for a file name and takes this one.
        files.saves.push_back(pdf);
        d->show();
        d->PDFBut->click();
        EXPECT_EQ(d->result(), QDialog::Accepted);
        const QString info = SheetRun("pdfinfo", {pdf});
        // The solution adds one page, giving 2 instead of 1. The word boundary keeps a count such
        // as 12 from passing as 1.
        EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\b").arg(solution ? 2 : 1))))
            << info.toStdString();
        // Only the first page is read, so the clue text has to be on the worksheet and not merely
        // on the solution page.
        const QString text = SheetRun("pdftotext",
                                      {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                       QStringLiteral("1"), pdf, QStringLiteral("-")});
        EXPECT_TRUE(text.contains(QStringLiteral("Pistita"))) << text.toStdString();
    }
}

} // namespace
} // namespace qlx
