// The export dialog, headless: its controls found by their option keys.

#include "export/ui/ExportDialog.h"

#include "base/Exceptions.h"
#include "grid/Grid.h"
#include "tests/grid/GridFakes.h"

#include "TestSupport.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace qlx::test {
namespace {

// Runs the export dialog TExportDi without a user and checks what it enables, checks, hides,
// refuses and saves. Fixture builds a temporary directory, a DialogHost that reports it as the
// place for settings, a puzzle grid and a dialog prepared for that grid. Tests find controls by
// object name, work them as a user would and read the state of the others. Where a test changes
// the grid or the host afterwards, it calls Prepare again so that the dialog takes the change in.
class DialogHost : public IExportHost {
public:
    // The stored directory ends in a slash, while Fixture::dir keeps none, so a test that builds a
    // path from dir adds its own.
    explicit DialogHost(const QString& dir)
        : m_dir(dir + u'/')
    {
    }
    // An empty name answers the save prompt, so no file name is ever chosen through this host.
    QString AskSaveFileName(const QString&, const QString&, const QString&, const QString&) override { return {}; }
    QString ExportFormatDir() const override { return m_dir; }
    void SaveXML(TGrid&, QIODevice&, bool, bool) override { }
    bool HideObsolete() const override { return hideObsolete; }
    // Public so that a test can flip it between two calls of Prepare on the same dialog.
    bool hideObsolete = false;

private:
    QString m_dir;
};

// Takes the width first, while TGrid is given the height first: Grid(host, 40, 15) builds
// TGrid(15, 40, &host). The grid gets the host by address, so the host has to outlive it.
std::unique_ptr<TGrid> Grid(FakeGridHost& host, int w, int h)
{
    auto g = std::make_unique<TGrid>(h, w, &host);
    g->Look().Font = TFont(QStringLiteral("DejaVu Sans"), 10);
    g->ClueSettings().ClueFont = TFont(QStringLiteral("DejaVu Sans"), 10);
    g->GetNewNumbers();
    g->Square(0)->GetMakeClue(true)->TextClue = QStringLiteral("Pista");
    return g;
}

// The order of the members matters: eh is built from dir, grid from host, and dlg from the address
// of eh. Members are built from top to bottom and destroyed in reverse, so each one outlives those
// that point to it.
struct Fixture {
    Fixture(int w = 5, int h = 5)
        : dir(TempDir())
        , eh(dir)
        , grid(Grid(host, w, h))
        , dlg(&eh)
    {
        dlg.Prepare(grid.get());
    }
    // A wrong name or type records a failure and returns null. Callers use the result at once, so
    // the name has to belong to an existing control of type T. Names are read as Latin-1, which
    // suits plain ASCII ones only.
    template <class T> T* C(const char* name) const
    {
        T* t = dlg.findChild<T*>(QLatin1String(name));
        EXPECT_NE(t, nullptr) << name;
        return t;
    }
    // Picks a radio button by its position in the group, counted from 0 in child order. The index
    // is not checked, so it has to lie inside the group.
    QAbstractButton* Radio(const char* group, int i) const
    {
        return C<QGroupBox>(group)->findChildren<QRadioButton*>()[i];
    }
    QString dir;
    DialogHost eh;
    FakeGridHost host;
    std::unique_ptr<TGrid> grid;
    TExportDi dlg;
};

// One dialog serves the whole test and each step starts from the state the last one left, so the
// steps can't be reordered freely.
TEST(ExportDialog, ControlRules)
{
    Fixture f;
    f.dlg.SelectFormat(ExfPDFPrint);
    // With one column there is nothing to wrap around, so PDFBelowOnly is the placement left, and
    // separate pages can be chosen.
    f.C<QSpinBox>("PDFColumns")->setValue(1);
    EXPECT_FALSE(f.C<QRadioButton>("PDFWrap")->isEnabled());
    EXPECT_TRUE(f.C<QRadioButton>("PDFBelowOnly")->isChecked());
    EXPECT_TRUE(f.C<QCheckBox>("PDFSeparatePages")->isEnabled());
    EXPECT_FALSE(f.C<QCheckBox>("PDFPageFit")->isEnabled());
    f.C<QCheckBox>("PDFSeparatePages")->setChecked(true);
    // Going from 1 to 3 columns while separate pages is on clears that box and turns
    // PDFSolSeparate on in its place.
    f.C<QSpinBox>("PDFColumns")->setValue(3);
    EXPECT_TRUE(f.C<QRadioButton>("PDFWrap")->isEnabled());
    EXPECT_TRUE(f.C<QCheckBox>("PDFSolSeparate")->isChecked());
    EXPECT_FALSE(f.C<QCheckBox>("PDFSeparatePages")->isChecked());
    // Clues with answers need a single column: the 3 set above falls back to 1, and the placement
    // goes back to PDFBelowOnly with it.
    f.C<QCheckBox>("PDFCluesWithAnswers")->setChecked(true);
    EXPECT_EQ(f.C<QSpinBox>("PDFColumns")->value(), 1);
    EXPECT_TRUE(f.C<QRadioButton>("PDFBelowOnly")->isChecked());
    // Pistas and Rellenar palabras exclude each other.
    QAbstractButton* clues = f.C<QAbstractButton>("Pistas");
    QAbstractButton* fill = f.C<QAbstractButton>("Rellenar palabras");
    clues->click();
    fill->click();
    EXPECT_FALSE(clues->isChecked());
    EXPECT_TRUE(fill->isChecked());

    // Pictures: GIF with 16 million colours takes 256; 16 million then
    // switches to PNG; TIFF locks the colours at 16 million.
    auto* colours = f.C<QComboBox>("PicColors");
    // The steps below rely on this start: entry 3 is 16 million colours and entry 2 is 256. In
    // PicFormat, button 4 is GIF, 2 is PNG and 1 is TIFF.
    ASSERT_EQ(colours->currentIndex(), 3);
    f.Radio("PicFormat", 4)->click();
    EXPECT_EQ(colours->currentIndex(), 2);
    colours->setCurrentIndex(3);
    EXPECT_TRUE(f.Radio("PicFormat", 2)->isChecked());
    // Moves away from entry 3 first; otherwise the check after the TIFF click would pass even if
    // TIFF left the colours alone.
    colours->setCurrentIndex(0);
    f.Radio("PicFormat", 1)->click();
    EXPECT_FALSE(colours->isEnabled());
    EXPECT_EQ(colours->currentIndex(), 3);
    f.Radio("PicFormat", 0)->click();
    EXPECT_TRUE(colours->isEnabled());

    // XML: excluding the solution excludes the citations too, and back.
    auto* cit = f.C<QCheckBox>("XMLExcludeCitation");
    auto* sol = f.C<QCheckBox>("XMLExcludeSolution");
    sol->setChecked(true);
    EXPECT_TRUE(cit->isChecked());
    // The rule also runs backwards: allowing citations again clears the exclusion of the solution,
    // so the solution is never excluded alone.
    cit->setChecked(false);
    EXPECT_FALSE(sol->isChecked());

    // RTF columns allow wrapping.
    f.C<QSpinBox>("RTFColumns")->setValue(2);
    EXPECT_TRUE(f.C<QCheckBox>("RTFWrap")->isEnabled());
    f.C<QSpinBox>("RTFColumns")->setValue(1);
    EXPECT_FALSE(f.C<QCheckBox>("RTFWrap")->isEnabled());
}

TEST(ExportDialog, ASudokuHidesTheRichTextOptionsWithTheirLabels)
{
    Fixture f;
    // The style changes after the fixture has prepared the dialog, so Prepare has to run again
    // before the page can follow it.
    f.grid->Kind().PuzzleStyle = TPuzzleStyle::pzSudoku;
    f.dlg.Prepare(f.grid.get());
    f.dlg.SelectFormat(ExfRichText);
    // isHidden tells whether a control was itself hidden. isVisible would be false for all of
    // them, because the dialog is never shown.
    EXPECT_TRUE(f.C<QSpinBox>("RTFColumns")->isHidden());
    // A label whose buddy is hidden has to go too, or its text would stand beside an empty place.
    for (QLabel* label : f.dlg.findChildren<QLabel*>()) {
        if (label->buddy() && label->buddy()->isHidden()) {
            EXPECT_TRUE(label->isHidden()) << label->text().toStdString();
        }
    }
}

TEST(ExportDialog, AcrossLiteOffersOnlyWhatTheWriterDoes)
{
    // The .puz format has no place for a ban on printing: no such box.
    Fixture f;
    f.dlg.SelectFormat(ExfAcross);
    for (const char* name : {"AcScrambleSolution", "AcRestrict", "AcDiagramless"})
        EXPECT_NE(f.dlg.findChild<QCheckBox*>(QLatin1String(name)), nullptr) << name;
    EXPECT_EQ(f.dlg.findChild<QCheckBox*>(QStringLiteral("AcDisablePrintout")), nullptr);
    // Looks for the box by caption as well, so it would be noticed under another object name. The
    // second caption check proves that the list really was filled.
    QStringList captions;
    for (const QCheckBox* box : f.dlg.findChildren<QCheckBox*>())
        captions << box->text();
    EXPECT_FALSE(captions.contains(QStringLiteral("Inhabilitar impreso")));
    EXPECT_TRUE(captions.contains(QStringLiteral("Cifrar solución")));
}

TEST(ExportDialog, SizesAndFonts)
{
    // Crossdown takes 13x13 but neither 12x12 nor 13x15; Across Lite takes those three and refuses
    // 40x15. The message label stays empty for a size that is accepted.
    struct Case {
        int w, h;
        bool crossdown, across;
    };
    for (const Case& c :
         {Case{13, 13, true, true}, Case{12, 12, false, true}, Case{13, 15, false, true}, Case{40, 15, false, false}}) {
        Fixture f(c.w, c.h);
        EXPECT_EQ(f.C<QLabel>("CrossdownMsg")->text(), c.crossdown ? QString() : QStringLiteral("Tamaño no soportado"))
            << c.w << "x" << c.h;
        EXPECT_EQ(f.C<QLabel>("AcMsg")->text(), c.across ? QString() : QStringLiteral("Tamaño no soportado"));
        // The export button follows the size rule; Maestro takes any size.
        f.dlg.SelectFormat(ExfCrossdown);
        // The format button stays enabled for a refused size; only FileBut reacts to it.
        EXPECT_TRUE(f.C<QAbstractButton>("Format10")->isEnabled());
        EXPECT_EQ(f.C<QAbstractButton>("FileBut")->isEnabled(), c.crossdown) << c.w << "x" << c.h;
        f.dlg.SelectFormat(ExfMaestro);
        EXPECT_TRUE(f.C<QAbstractButton>("FileBut")->isEnabled()) << c.w << "x" << c.h;
    }
    Fixture f;
    // The grid's font name and bold style together select the EPS font: bold Times New Roman
    // becomes entry 29, Times-Bold.
    f.grid->Look().Font = TFont(QStringLiteral("Times New Roman"), 12, fsBold);
    f.dlg.Prepare(f.grid.get());
    EXPECT_EQ(f.C<QComboBox>("EPSFont")->currentIndex(), 29);
    EXPECT_EQ(f.C<QComboBox>("EPSFont")->currentText(), QStringLiteral("Times-Bold"));
    f.dlg.SelectFormat(ExfPlainTExt);
    EXPECT_TRUE(f.C<QAbstractButton>("FileBut")->isEnabled());
    EXPECT_TRUE(f.C<QAbstractButton>("CopyBut")->isEnabled());
}

TEST(ExportDialog, ObsoleteChoicesHiddenUnlessChosen)
{
    Fixture f(13, 13);
    // The format buttons are named after the number of their format, so the names are built from
    // the enum values.
    const QString maestro = QStringLiteral("Format%1").arg(int(ExfMaestro));
    const QString crossdown = QStringLiteral("Format%1").arg(int(ExfCrossdown));
    // Shows the three buttons are there before the flag is set, so that their hiding can only come
    // from hideObsolete.
    ASSERT_FALSE(f.C<QAbstractButton>(maestro.toLatin1().constData())->isHidden());
    ASSERT_FALSE(f.C<QAbstractButton>(crossdown.toLatin1().constData())->isHidden());
    ASSERT_FALSE(f.Radio("PicFormat", 4)->isHidden());
    f.eh.hideObsolete = true;
    f.dlg.Prepare(f.grid.get());
    EXPECT_TRUE(f.C<QAbstractButton>(maestro.toLatin1().constData())->isHidden());
    EXPECT_TRUE(f.C<QAbstractButton>(crossdown.toLatin1().constData())->isHidden());
    EXPECT_TRUE(f.Radio("PicFormat", 4)->isHidden());
    // A GIF setting already chosen keeps its button.
    Fixture g(13, 13);
    // The click comes before Prepare, which decides about the button by looking at the format
    // chosen at that moment.
    g.Radio("PicFormat", 4)->click();
    g.eh.hideObsolete = true;
    g.dlg.Prepare(g.grid.get());
    EXPECT_FALSE(g.Radio("PicFormat", 4)->isHidden());
}

TEST(ExportDialog, SettingNamesAndWhats)
{
    Fixture f;
    f.dlg.SelectFormat(ExfPDFPrint);
    // The colon makes the name invalid. The refusal has to come before any writing, so the
    // directory is still empty afterwards.
    f.C<QLineEdit>("NewFormatName")->setText(QStringLiteral("PDF: Puzzle"));
    try {
        f.dlg.SaveFormatClick();
        FAIL();
    } catch (const EExportError& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral(
                      "Nombre no válido: no debe contener ningún carácter no permitido en los nombres de archivo."));
    }
    EXPECT_TRUE(QDir(f.dir).entryList(QDir::Files).isEmpty());

    // A setting whose whats this puzzle does not offer.
    f.dlg.Exporter->SaveSetting(QStringLiteral("Raro"),
                                {QStringLiteral("format=Texto sin formato"),
                                 QStringLiteral("filter=Texto sin formato|*.txt"),
                                 QStringLiteral("Buscar palabras=1")});
    try {
        f.dlg.LoadSetting(QStringLiteral("Raro"));
        FAIL();
    } catch (const EExportError& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Selección no disponible para exportar formato de archivo ni tipo de rompecabezas"));
    }
    // A refused load still leaves a usable dialog: Puzzle is chosen again and the loading flag is
    // reset although LoadSetting threw.
    EXPECT_TRUE(f.C<QAbstractButton>("Puzzle")->isChecked());
    EXPECT_FALSE(f.dlg.IsLoadingOptions);

    // Saving proposes the format and what, and saves as named.
    f.C<QAbstractButton>("Pistas")->click();
    // The format part of the name is plain text, not the PDF selected at the start: the refused
    // setting had already switched the format.
    EXPECT_EQ(f.C<QLineEdit>("NewFormatName")->text(), QStringLiteral("Texto sin formato - Puzzle"));
    f.dlg.SaveFormatClick();
    EXPECT_TRUE(QFileInfo::exists(f.dir + QStringLiteral("/Texto sin formato - Puzzle.exp")));
}

// Basic EPS cannot draw a square's picture: it is offered only for a picture
// of the grid that shows none.
TEST(ExportDialog, BasicEpsOnlyWhereNoSquarePictureIsShown)
{
    Fixture f;
    TGridImage image;
    // These bytes are no real picture; it is enough that the square has one.
    image.SetFilePicture(TPictureKind::PNG, QByteArray("png-bytes"));
    f.grid->GetSq(2, 2)->SetBackgroundImage(&image);
    auto* basic = f.C<QRadioButton>("EPSBasicPS");
    // The flag moves the picture from the puzzle to the solution. With false the puzzle shows it,
    // so basic EPS is refused there and offered for the solution; with true it is the other way
    // round, and the numbered solution counts as a solution.
    struct Case {
        bool shownInSolution;
        const char* what;
        bool offered;
    };
    for (const Case& c : {Case{false, "Puzzle", false}, Case{false, "Solución", true}, Case{true, "Puzzle", true},
                          Case{true, "Solución", false}, Case{true, "Solución numerada", false}}) {
        f.grid->GetSq(2, 2)->SetFormattedSol(c.shownInSolution);
        f.dlg.Prepare(f.grid.get());
        f.dlg.SelectFormat(ExfEPS);
        // Looked up as UTF-8 because C() reads names as Latin-1 and would miss the accented ones.
        auto* what = f.dlg.findChild<QAbstractButton*>(QString::fromUtf8(c.what));
        ASSERT_NE(what, nullptr) << c.what;
        // Leaves one choice checked, the one under test. click() is used because, unlike
        // setChecked(), it also emits clicked().
        for (QAbstractButton* b : what->parentWidget()->findChildren<QAbstractButton*>())
            if (b != what && b->isChecked())
                b->click();
        if (!what->isChecked())
            what->click();
        EXPECT_EQ(basic->isEnabled(), c.offered) << c.shownInSolution << " " << c.what;
    }
}

// Every option page survives a save and a load in a fresh dialog.
TEST(ExportDialog, EveryPageRoundTrips)
{
    Fixture f;
    for (int fi = 0; fi < ExportFormatCount; ++fi) {
        const TExportFormat format = TExportFormat(fi);
        SCOPED_TRACE(ExportFormatName(format).toStdString());
        f.dlg.SelectFormat(format);
        QWidget* page = f.dlg.findChild<QWidget*>(QStringLiteral("OptionPage%1").arg(fi));
        ASSERT_NE(page, nullptr);
        // findChildren also goes into nested widgets; only direct children of the page are changed
        // here, and the radio groups get their turn below.
        for (QWidget* c : page->findChildren<QWidget*>()) {
            if (c->isHidden() || c->parentWidget() != page)
                continue;
            // Moves each control off its present value: boxes are flipped, a field named
            // NewFormatName would get "vNew", and a spin box with maximum 100 and step 1 would get
            // 99.
            if (auto* b = qobject_cast<QCheckBox*>(c))
                b->setChecked(!b->isChecked());
            else if (auto* e = qobject_cast<QLineEdit*>(c))
                e->setText(QStringLiteral("v") + c->objectName().left(3));
            else if (auto* s = qobject_cast<QSpinBox*>(c))
                s->setValue(s->maximum() - s->singleStep());
        }
        // A page has only some of these groups, so a missing one is skipped.
        for (const char* group : {"RTFEndCluePeriods", "TxtCharSet", "TxtAnswerCase", "MetaType"})
            if (auto* g = page->findChild<QGroupBox*>(QLatin1String(group)); g && !g->isHidden())
                g->findChildren<QRadioButton*>().last()->click();
        f.dlg.SelectFormat(format); // the page's rules settle the values
        f.dlg.BuildOptions();
        const QStringList saved = f.dlg.OptionStrings;
        f.dlg.Exporter->SaveSetting(QStringLiteral("R%1").arg(fi), saved);

        // The new dialog shares only the host, and so the directory, with the first; what it shows
        // after loading has to come from the saved file.
        TExportDi fresh(&f.eh);
        fresh.Prepare(f.grid.get());
        fresh.LoadSetting(QStringLiteral("R%1").arg(fi));
        fresh.BuildOptions();
        EXPECT_EQ(fresh.OptionStrings.join(u'|').toStdString(), saved.join(u'|').toStdString());
        EXPECT_EQ(fresh.SelectedFormat(), format);
    }
}

} // namespace
} // namespace qlx::test
