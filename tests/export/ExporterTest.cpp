// The export dispatcher, saved settings and groups: what a puzzle allows,
// option lists, plain-text bytes, group file names, zipped groups and the
// error paths.

#include "export/Exporter.h"
#include "formats/CrossdownFile.h"
#include "formats/MaestroFile.h"

#include "base/Exceptions.h"
#include "base/GeneralProcs.h"
#include "print/Printout.h"
#include "grid/Grid.h"
#include "gridio/XmlPuzzle.h"
#include "platform/Locale.h"
#include "tests/grid/GridFakes.h"
#include "tests/platform/HostileMetafiles.h"
#include "FakeExportHost.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <pugixml.hpp>
#include <zip.h>

#include <gtest/gtest.h>

namespace qlx::test {
namespace {

// Builds the puzzle the tests below start from: CAT over A#O over BOW, with a block in the centre,
// accented letters in the texts and one written clue. Tests change the grid they get, so each call
// builds a new one.
std::unique_ptr<TGrid> Crossword(FakeGridHost& host)
{
    // The grid is given the host's address, so the host has to outlive it: callers declare the
    // host first.
    auto g = std::make_unique<TGrid>(3, 3, &host);
    Paint(*g, {QStringLiteral("CAT"), QStringLiteral("A#O"), QStringLiteral("BOW")});
    // Numbers depend on where the letters and blocks lie, so they are worked out after painting.
    // The clue list prints them, as the 1 before Felino.
    g->GetNewNumbers();
    g->ClueSettings().ClueFont = TFont(QStringLiteral("DejaVu Sans"), 10);
    g->Look().Font = TFont(QStringLiteral("DejaVu Sans"), 10);
    g->Texts().TitleText = QStringLiteral("Título");
    g->Texts().AuthorText = QStringLiteral("Autora");
    g->Texts().CopyText = QStringLiteral("(c) 2026");
    g->Texts().DescriptText = QStringLiteral("Pequeño");
    // Later tests reach this clue through Clue(true) on the same square and overwrite or clear its
    // text.
    TClue* c = g->GetSq(1, 1)->GetMakeClue(true);
    c->TextClue = QStringLiteral("Felino");
    return g;
}

QByteArray ReadAll(const QString& name)
{
    QFile f(name);
    // A file that cannot be opened reads as empty, so a comparison with expected bytes also fails
    // when the file is missing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// ---------------------------------------------------------------- rules

TEST(Exporter, FormatsAndWhatsByPuzzle)
{
    // For each kind of puzzle, checks which formats it may be exported to and, for one format,
    // which parts of it may be exported.
    FakeGridHost host;
    struct Case {
        const char* name;
        std::function<void(TGrid&)> setup;
        uint32_t formats;
        TExportFormat format;
        uint32_t whats;
    };
    // Builds a set as Bits() gives it, with one bit at the position of each enum value: values 0
    // and 3 make 1 + 8 = 9.
    auto bits = [](std::initializer_list<int> v) {
        uint32_t m = 0;
        for (int i : v)
            m |= 1u << unsigned(i);
        return m;
    };
    // 0xFFF allows the formats numbered 0 to 11, 0x0FF drops 8 to 11, and 0x8FF gives 11 back. The
    // same grid can offer different parts in different formats: the plain crossword has a numbered
    // solution as PDF but not as plain text.
    const std::vector<Case> cases = {
        {"crossword", [](TGrid&) {}, 0xFFF, ExfPlainTExt,
         bits({ExpPuzzle, ExpSolution, ExpClues, ExpFillIn, ExpAnswers, ExpWordList, ExpInfo})},
        {"crossword pdf", [](TGrid&) {}, 0xFFF, ExfPDFPrint,
         bits({ExpPuzzle, ExpSolution, ExpNumSolution, ExpClues, ExpFillIn})},
        {"citations", [](TGrid& g) { g.GetSq(1, 1)->Clue(true)->Citation = QStringLiteral("x"); }, 0xFFF, ExfRichText,
         bits({ExpPuzzle, ExpSolution, ExpNumSolution, ExpClues, ExpFillIn, ExpAnswers, ExpCitations})},
        {"coded", [](TGrid& g) { g.ClueSettings().Numbering = TNumberingMethod::ByLetter; }, 0x0FF, ExfPlainTExt,
         bits({ExpSolution, ExpFillIn, ExpLetterGridSol, ExpWordList, ExpInfo})},
        {"coded pdf", [](TGrid& g) { g.ClueSettings().Numbering = TNumberingMethod::ByLetter; }, 0x0FF, ExfPDFPrint,
         bits({ExpPuzzle, ExpSolution, ExpNumSolution, ExpFillIn, ExpLetterGrid, ExpLetterGridSol, ExpLetterGridVert})},
        {"clue squares without written clues",
         [](TGrid& g) {
             // Crossword writes a clue on this square, which would spoil a case about a puzzle
             // without written clues.
             g.GetSq(1, 1)->Clue(true)->TextClue.clear();
             // The clue square takes the place of the centre block, so the attributes around it
             // and the numbers are worked out again.
             g.ReplaceSquare(std::make_unique<TClueSquare>(&g, 0, 2, 2));
             g.UpdateAttribs({2, 2});
             g.GetNewNumbers();
         },
         // Its grid shows no numbers: no numbered solution, no answers by number.
         0x0FF, ExfRichText, bits({ExpPuzzle, ExpSolution, ExpFillIn})},
        {"word search", [](TGrid& g) { g.Kind().PuzzleStyle = TPuzzleStyle::pzWordSearch; }, 0x0FF, ExfPlainTExt,
         bits({ExpPuzzle, ExpSearchWords, ExpInfo})},
        {"sudoku", [](TGrid& g) { g.Kind().PuzzleStyle = TPuzzleStyle::pzSudoku; }, 0x8FF, ExfXML, bits({ExpData})},
        {"one keyword", [](TGrid& g) { g.KeyWords.push_back(std::make_unique<TKeyWord>()); }, 0xFFF, ExfPicture,
         bits({ExpPuzzle, ExpSolution, ExpNumSolution, ExpKeyWordGrid, ExpKeyWordgridSol})},
        {"two keywords",
         [](TGrid& g) {
             // One keyword brings the two keyword grids into the expected set; with a second
             // keyword they drop out again.
             g.KeyWords.push_back(std::make_unique<TKeyWord>());
             g.KeyWords.push_back(std::make_unique<TKeyWord>());
         },
         0xFFF, ExfPicture, bits({ExpPuzzle, ExpSolution, ExpNumSolution})},
        {"bars without blocks",
         [](TGrid& g) {
             // A letter in the centre removes the grid's one block, so the bar is all that divides
             // words. Of the twelve formats this costs Maestro alone.
             g.PutChar(QStringLiteral("O"), g.GetSq(2, 2));
             g.GetSq(2, 1)->SetLeftBar(true);
         },
         0xFFF & ~(1u << ExfMaestro), ExfXML, bits({ExpData})},
    };
    for (const Case& c : cases) {
        // Each case changes a grid of its own, so no setup reaches the next case.
        auto g = Crossword(host);
        c.setup(*g);
        TExporter e(nullptr);
        e.TheGrid = g.get();
        // Whole sets are compared, so a format or part too many fails just as a missing one does.
        EXPECT_EQ(e.CanExportFormats().Bits(), c.formats) << c.name;
        EXPECT_EQ(e.CanExportWhats(c.format).Bits(), c.whats) << c.name;
    }
}

TEST(Exporter, NamesAndWhatErrors)
{
    // Format names are matched exactly, case included: "PDF" is found, while "pdf" further down is
    // an error.
    EXPECT_EQ(ExportFormatFromName(QStringLiteral("PDF")), ExfPDFPrint);
    EXPECT_EQ(ExportFormatFromName(QStringLiteral("ipuz")), ExfIPuz);
    try {
        ExportFormatFromName(QStringLiteral("pdf"));
        // FAIL returns from the test instead of throwing, so the handler below does not swallow
        // it.
        FAIL();
    } catch (const EExportError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Formato de exportación no válido"));
    }
    // The solution is chosen although the clues stand first in the list, so the list's order does
    // not decide. The small s of the option name does no harm either.
    EXPECT_EQ(OptionsToWhat(OptionLines({"format=PDF", "Pistas=1", "solución=1"})), ExpSolution);
    try {
        // An option set to 0 counts as not chosen, which leaves nothing to export and raises the
        // error.
        OptionsToWhat(OptionLines({"Pistas=0"}));
        FAIL();
    } catch (const EExportError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unknown Export option"));
    }
    // The variants of a grid come down to the grid they are drawn from: a vertical code solution
    // to the numbered solution, a keyword solution to the solution. A part that is no grid, such
    // as the clues, comes back unchanged.
    EXPECT_EQ(ActualGridWhat(ExpLetterGridSolVert), ExpNumSolution);
    EXPECT_EQ(ActualGridWhat(ExpKeyWordgridSol), ExpSolution);
    EXPECT_EQ(ActualGridWhat(ExpKeyWordGrid), ExpPuzzle);
    EXPECT_EQ(ActualGridWhat(ExpClues), ExpClues);
    // Option names are found whatever their case, "a" matching "A=1"; the default comes back when
    // the name is missing.
    EXPECT_EQ(TExporter::GetValueDef(OptionLines({"A=1"}), QStringLiteral("a"), QStringLiteral("d")),
              QStringLiteral("1"));
    EXPECT_EQ(TExporter::GetValueDef(OptionLines({"A=1"}), QStringLiteral("b"), QStringLiteral("d")),
              QStringLiteral("d"));
}

TEST(Exporter, PlainTextOptions)
{
    FakeGridHost host;
    auto g = Crossword(host);
    // The centre block is emptied and made a void, the square whose character the next two exports
    // choose.
    g->PutChar(QString(), g->GetSq(2, 2));
    g->GetSq(2, 2)->SetBlockType(TBlock::Void);
    TExporter e(nullptr);
    e.TheGrid = g.get();
    // An empty block character gives "#", and a missing void character the block's.
    EXPECT_EQ(e.GetText(OptionLines({"Solución=1", "TxtBlockChar="})), QStringLiteral("CAT\r\nA#O\r\nBOW\r\n"));
    // The centre is the one square without a letter, and it is a void, so the full stop shows and
    // the block character given does not.
    EXPECT_EQ(e.GetText(OptionLines({"Solución=1", "TxtBlockChar=*x", "TxtVoidChar=."})),
              QStringLiteral("CAT\r\nA.O\r\nBOW\r\n"));
    // "^T." puts a tab and a full stop between number and clue.
    const QString clues = e.GetText(OptionLines({"Pistas=1", "TxtClueNum=^T."}));
    // The clue list holds more than this entry, so the test looks for the number, tab, full stop
    // and clue within it.
    EXPECT_TRUE(clues.contains(QStringLiteral("1\t.Felino"))) << clues.toStdString();
}

TEST(Exporter, PrintOptionsFromTheList)
{
    // Turns option lines into print options, without a grid or an exporter. Each check looks at
    // the fields its case is about and leaves the others alone.
    struct Case {
        const char* name;
        QStringList options;
        std::function<void(const TPrintOptions&)> check;
    };
    const std::vector<Case> cases = {
        {"older setting, two columns", OptionLines({"Puzzle=1", "Solución=1", "Pistas=1", "PDFColumns=2"}),
         [](const TPrintOptions& p) {
             // Without a PDFSeparatePages line the solution goes on a page of its own. The next
             // case gives that line as 0, and then SolSeparate is off as well.
             EXPECT_FALSE(p.SeparatePages);
             EXPECT_TRUE(p.SolSeparate);
             EXPECT_EQ(p.ColNum, 2);
             // With two columns for the clues the puzzle is aligned right; the puzzle-only case
             // below is aligned left.
             EXPECT_EQ(p.PuzAlign, TPuzAlign::prPuzright);
         }},
        {"separate pages given", OptionLines({"Pistas=1", "PDFColumns=2", "PDFSeparatePages=0"}),
         [](const TPrintOptions& p) {
             EXPECT_FALSE(p.SolSeparate);
             EXPECT_FALSE(p.SeparatePages);
         }},
        {"puzzle only", OptionLines({"Puzzle=1", "PDFColumns=3", "PDFPageFit=1"}),
         [](const TPrintOptions& p) {
             // Without clues, the three columns asked for come down to one and the fit to one page
             // is dropped.
             EXPECT_EQ(p.ColNum, 1);
             EXPECT_FALSE(p.Onepage);
             EXPECT_TRUE(p.CluesBelow);
             EXPECT_EQ(p.PuzAlign, TPuzAlign::prPuzLeft);
             EXPECT_TRUE(p.PrintPuz);
             // No option here names a number of copies, so this is the value the print options
             // start from.
             EXPECT_EQ(p.CopyNum, 1);
         }},
        {"centred", OptionLines({"Puzzle=1", "PDFCentred=1", "PDFHeaderB=1"}),
         [](const TPrintOptions& p) {
             EXPECT_EQ(p.PuzAlign, TPuzAlign::prPuzCentre);
             EXPECT_EQ(p.HeaderB, uint8_t(THeadOpt::HeadB));
         }},
        {"numbered solution and code grids",
         OptionLines(
             {"Solución numerada=1", "Grilla de código vertical=1", "Código de solución=1", "Buscar palabras=1"}),
         [](const TPrintOptions& p) {
             // Four options switch on six flags: a numbered solution is also a solution, and a
             // vertical code grid is also a code grid.
             EXPECT_TRUE(p.NumSol);
             EXPECT_TRUE(p.PrintSol);
             EXPECT_TRUE(p.PrintCodegrid);
             EXPECT_TRUE(p.CodeGridVert);
             EXPECT_TRUE(p.CodeSol);
             EXPECT_TRUE(p.FillIn);
         }},
    };
    for (const Case& c : cases) {
        // The checks run inside lambdas, so the trace is what names the case when one fails.
        SCOPED_TRACE(c.name);
        c.check(ExportPrintOptions(c.options));
    }
}

TEST(Exporter, PlainTextBytesInThreeEncodings)
{
    // Writes the same export in each character set and compares the file byte for byte, line ends
    // and byte-order mark included.
    FakeGridHost host;
    auto g = Crossword(host);
    FakeExportHost eh(TempDir());
    TExporter e(&eh);
    e.TheGrid = g.get();
    // The puzzle information comes first, each text under its tag, and the grid follows under the
    // body tag. Lines end in CR LF, the last one too.
    const QString body = QStringLiteral("<TITLE>\r\nTítulo\r\n<AUTHOR>\r\nAutora\r\n<COPYRIGHT>\r\n(c) 2026\r\n"
                                        "<DESCRIPTION>\r\nPequeño\r\n<BODY>\r\nCAT\r\nA#O\r\nBOW\r\n");
    struct Case {
        const char* charset;
        QByteArray bytes;
    };
    // The UTF-16 file starts with the mark FF FE and puts the low byte first: the í of Título,
    // U+00ED, becomes ED 00.
    QByteArray utf16 = QByteArray("\xFF\xFE", 2);
    for (QChar c : body) {
        utf16 += char(c.unicode() & 0xFF);
        utf16 += char(c.unicode() >> 8);
    }
    // Character set 0 writes one byte per character without a mark, 1 writes UTF-8 behind EF BB
    // BF, and 2 writes UTF-16. Every character of the body exists in Latin-1, so the first
    // expectation loses nothing.
    for (const Case& c : {Case{"0", QByteArray(body.toLatin1())}, Case{"1", QByteArray("\xEF\xBB\xBF") + body.toUtf8()},
                          Case{"2", utf16}}) {
        const QString file = TempDir() + QStringLiteral("/p") + QString::fromLatin1(c.charset) + QStringLiteral(".txt");
        // The pointer from c_str() is valid until this whole statement ends, so the option has to
        // be built inside the call and not kept as a bare pointer.
        e.ExportText(OptionLines({"format=Texto sin formato", "Solución=1", "Info. del rompecabezas=1",
                                  (std::string("TxtCharSet=") + c.charset).c_str()}),
                     file);
        EXPECT_EQ(ReadAll(file), c.bytes) << c.charset;
    }
}

// A clue the system's code page cannot hold is written as "?": the text
// export says so, and says nothing where the file holds every character.
TEST(Exporter, PlainTextWarnsOfCharactersItsCodePageLacks)
{
    // The code page is fixed because the outcome depends on it: the same Greek clue would fit a
    // Greek code page and bring no warning.
    SetSystemAnsiCodePage(1252);
    FakeGridHost host;
    auto g = Crossword(host);
    // Five Greek letters, each one lost. The second is U+03BC, not the micro sign U+00B5, which
    // code page 1252 does have.
    g->GetSq(1, 1)->Clue(true)->TextClue = QStringLiteral("\u03C9\u03BC\u03AD\u03B3\u03B1");
    TExporter e(nullptr);
    e.TheGrid = g.get();
    for (const char* charset : {"0", "1", "2"}) {
        SCOPED_TRACE(charset);
        // Clearing in each round makes the count below belong to one export.
        MsgBoxes().Clear();
        e.ExportText(
            OptionLines({"format=Texto sin formato", "Pistas=1", (std::string("TxtCharSet=") + charset).c_str()}),
            TempDir() + QStringLiteral("/w.txt"));
        if (QString(charset) == QLatin1String("0")) {
            // front() needs an element, so the count is asserted before the text is read.
            ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
            EXPECT_EQ(MsgBoxes().Asked().front().text, UnencodableWarning(5));
        } else {
            // UTF-8 and UTF-16 hold the Greek letters, so nothing is lost and nothing is said.
            EXPECT_TRUE(MsgBoxes().Asked().empty());
        }
    }
}

TEST(Exporter, PlainTextCarriesNoControlCharacters)
{
    // Texts as a file of another program may bring them: a terminal's
    // colour code, a bell, U+0001 and a C1 control.
    FakeGridHost host;
    auto g = Crossword(host);
    // Just the escape and the bell have to go. The characters "[31m" between them are printable,
    // so the expected title is "T[31mítulo".
    g->Texts().TitleText = QStringLiteral("T\x1b[31mítulo\a");
    g->Texts().AuthorText = QString(QChar(1)) + QStringLiteral("Autora") + QChar(0x9B);
    // The last escape is a bell followed by "no", not a letter a: with the two controls gone, the
    // text reads Felino.
    g->GetSq(1, 1)->Clue(true)->TextClue = QStringLiteral("Fe\x1bli\ano");
    TExporter e(nullptr);
    e.TheGrid = g.get();
    for (const char* charset : {"0", "1", "2"}) {
        SCOPED_TRACE(charset);
        const QString file = TempDir() + QStringLiteral("/c.txt");
        e.ExportText(OptionLines({"format=Texto sin formato", "Pistas=1", "Info. del rompecabezas=1",
                                  (std::string("TxtCharSet=") + charset).c_str()}),
                     file);
        const QByteArray bytes = ReadAll(file);
        // The UTF-16 file is read from behind its two mark bytes, two bytes to a character unit:
        // 12 bytes give (12 - 2) / 2 = 5 units.
        const QString text = QString(charset) == QLatin1String("2")
            ? QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2)
            : QString::fromUtf8(bytes);
        for (const char16_t c : {char16_t(0x1B), char16_t(0x07), char16_t(0x01), char16_t(0x9B)})
            EXPECT_FALSE(text.contains(QChar(c))) << int(c);
        // In character set 0 the í is a single byte, which reading as UTF-8 cannot give back, so
        // the whole text is compared for the other two sets.
        if (QString(charset) != QLatin1String("0")) {
            EXPECT_TRUE(text.contains(QStringLiteral("T[31mítulo\r\n<AUTHOR>\r\nAutora\r\n"))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("Felino"))) << text.toStdString();
        }
    }
}

// ---------------------------------------------------------------- targets

TEST(Exporter, TargetsAndErrorPaths)
{
    // The steps share one folder, one grid and one exporter. Mi.txt from the first step is the old
    // file that a later step must leave alone, so their order matters.
    FakeGridHost host;
    auto g = Crossword(host);
    const QString dir = TempDir();
    FakeExportHost eh(dir);
    TExporter e(&eh);
    e.TheGrid = g.get();
    const QStringList txt = OptionLines({"format=Texto sin formato", "filter=Texto sin formato|*.txt", "Solución=1"});

    // A given name takes the filter's extension.
    EXPECT_EQ(e.ExportFileOptions(txt, QString(), dir + QStringLiteral("/Mi.qlx")), dir + QStringLiteral("/Mi.txt"));
    EXPECT_EQ(ReadAll(dir + QStringLiteral("/Mi.txt")), QByteArray("CAT\r\nA#O\r\nBOW\r\n"));

    // A cancelled save dialog writes nothing.
    const int before = int(QDir(dir).entryList(QDir::Files).size());
    // With no target name the exporter asks the host for one, and the fake host notes the filter
    // it was asked with. A cancelled dialog ends in EAbort, not in an error with a message.
    EXPECT_THROW(e.ExportFileOptions(txt, QString(), QString()), EAbort);
    EXPECT_EQ(eh.asked, QStringList{QStringLiteral("Texto sin formato|*.txt")});
    EXPECT_EQ(QDir(dir).entryList(QDir::Files).size(), before);

    // A target that cannot be replaced gives the message.
    QDir(dir).mkdir(QStringLiteral("Busy.txt"));
    try {
        e.ExportFileOptions(txt, QString(), dir + QStringLiteral("/Busy.qlx"));
        FAIL();
    } catch (const EExportError& err) {
        EXPECT_EQ(err.Message(), QStringLiteral("No puede escribir en el archivo: Es una carpeta."));
    }

    // A failing export leaves the old file as it was.
    g->GetSq(2, 1)->SetLeftBar(true);
    EXPECT_THROW(e.ExportFileOptions(txt, QString(), dir + QStringLiteral("/Mi.txt")), EAbort);
    EXPECT_EQ(ReadAll(dir + QStringLiteral("/Mi.txt")), QByteArray("CAT\r\nA#O\r\nBOW\r\n"));
    // The bar is taken away again, so that the next failure comes from the filter alone.
    g->GetSq(2, 1)->SetLeftBar(false);

    // A filter extension that is not a plain extension writes nothing.
    EXPECT_THROW(e.ExportFileOptions(OptionLines({"format=Texto sin formato", "filter=x|*./../a", "Solución=1"}),
                                     QString(), dir + QStringLiteral("/Other.qlx")),
                 EExportError);
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/a")));
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/Other.")));

    // Formats the puzzle does not allow, and writers this program lacks.
    g->Kind().PuzzleStyle = TPuzzleStyle::pzSudoku;
    // The message names the format, what it cannot hold and where the puzzle can go instead. The
    // file name is a proper one, so the refusal comes from the puzzle.
    try {
        e.ExportFileOptions(OptionLines({"format=Crossdown", "filter=Crossdown|*.xwd", "Datos de rompecabezas=1"}),
                            QString(), dir + QStringLiteral("/s.xwd"));
        FAIL();
    } catch (const EExportError& err) {
        EXPECT_EQ(err.Message(),
                  QStringLiteral("El formato Crossdown no puede guardar un sudoku. Expórtelo como "
                                 "ipuz o guárdelo como Rompecabezas XML."));
    }
    g->Kind().PuzzleStyle = TPuzzleStyle::pzCrossword;
}

TEST(Exporter, CrossdownAndMaestroFilesThroughTheDispatcher)
{
    // Compares the dispatcher's files with the bytes the two writers return when called directly,
    // so this checks the way to the writers and not the formats themselves.
    FakeGridHost host;
    auto g = Crossword(host);
    const QString dir = TempDir();
    FakeExportHost eh(dir);
    TExporter e(&eh);
    e.TheGrid = g.get();
    const QStringList xwd = OptionLines({"format=Crossdown", "filter=Crossdown|*.xwd", "Datos de rompecabezas=1"});
    const QStringList cmo
        = OptionLines({"format=Maestro", "filter=Maestro|*.cmo", "Datos de rompecabezas=1", "MaestroRestrict=1"});
    // A name without an extension gets the filter's: "s" becomes "s.xwd" here and "s.cmo" on the
    // next line.
    EXPECT_EQ(e.ExportFileOptions(xwd, QString(), dir + QStringLiteral("/s")), dir + QStringLiteral("/s.xwd"));
    EXPECT_EQ(e.ExportFileOptions(cmo, QString(), dir + QStringLiteral("/s")), dir + QStringLiteral("/s.cmo"));
    bool lost = false;
    const QByteArray xwdBytes = CrossdownFileBytes(*g, lost);
    EXPECT_EQ(ReadAll(dir + QStringLiteral("/s.xwd")), xwdBytes);
    EXPECT_EQ(ReadAll(dir + QStringLiteral("/s.cmo")), MaestroFileBytes(*g, cmo)) << "the options reach the writer";
    // The options do change the Maestro file. If they did not, the comparison above would pass
    // even with the options lost on the way.
    EXPECT_NE(MaestroFileBytes(*g, cmo), MaestroFileBytes(*g, {}));

    // A refused puzzle (a bar) and a target that cannot be replaced keep
    // what was there.
    g->GetSq(2, 1)->SetLeftBar(true);
    EXPECT_THROW(e.ExportFileOptions(xwd, QString(), dir + QStringLiteral("/s.xwd")), EAbort);
    EXPECT_EQ(ReadAll(dir + QStringLiteral("/s.xwd")), xwdBytes);
    g->GetSq(2, 1)->SetLeftBar(false);
    // A folder in the target's place must still be a folder afterwards, neither removed nor
    // replaced.
    QDir(dir).mkdir(QStringLiteral("Busy.cmo"));
    EXPECT_THROW(e.ExportFileOptions(cmo, QString(), dir + QStringLiteral("/Busy.cmo")), EExportError);
    EXPECT_TRUE(QFileInfo(dir + QStringLiteral("/Busy.cmo")).isDir());

    // A coded puzzle leaves out both formats.
    g->ClueSettings().Numbering = TNumberingMethod::ByLetter;
    EXPECT_THROW(e.ExportFileOptions(xwd, QString(), dir + QStringLiteral("/c")), EExportError);
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/c.xwd")));
}

TEST(Exporter, XmlRtfAndPdfFiles)
{
    FakeGridHost host;
    auto g = Crossword(host);
    const QString dir = TempDir();
    FakeExportHost eh(dir);
    TExporter e(&eh);
    e.TheGrid = g.get();
    // The path that comes back carries the filter's extension, so the file is read from there and
    // not from the name passed in.
    const QString xml = e.ExportFileOptions(
        OptionLines({"format=Rompecabezas XML", "filter=Rompecabezas XML|*.xml", "Datos de rompecabezas=1"}), QString(),
        dir + QStringLiteral("/x.qlx"));
    EXPECT_TRUE(ReadAll(xml).contains("rectangular-puzzle"));
    const QString rtf = e.ExportFileOptions(OptionLines({"format=Texto enriquecido", "filter=Texto enriquecido|*.rtf",
                                                         "Pistas=1", "Respuestas=1", "RTFColumns=2"}),
                                            QString(), dir + QStringLiteral("/x.qlx"));
    const QByteArray bytes = ReadAll(rtf);
    EXPECT_TRUE(bytes.startsWith("{\\rtf1"));
    // Two columns were asked for; the second number is the space between them in twips, 200 being
    // 10 points.
    EXPECT_TRUE(bytes.contains("\\cols2\\colsx200"));
    EXPECT_TRUE(bytes.contains("Felino"));
    // The closing brace ends the group opened at the start, so its presence shows the document was
    // written to its end.
    EXPECT_TRUE(bytes.endsWith("}"));
    // Both kinds of PDF name the puzzle's title and author and the program
    // in the document's information.
    for (const char* format : {"format=PDF", "format=imagen PDF"}) {
        SCOPED_TRACE(format);
        const QString pdf = e.ExportFileOptions(OptionLines({format, "filter=PDF|*.pdf", "Puzzle=1"}), QString(),
                                                dir + QStringLiteral("/x.qlx"));
        // If pdfinfo cannot run, RunTool returns a text naming the failure; the patterns do not
        // match it, and the failure prints it.
        const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
        // pdfinfo pads its labels to a column, so the patterns accept any run of spaces after the
        // colon.
        for (const char* line : {"Title:\\s+Título\\n", "Author:\\s+Autora\\n", "Producer:\\s+Quorlex 11\\n"})
            EXPECT_TRUE(info.contains(QRegularExpression(QString::fromUtf8(line)))) << line << "\n"
                                                                                    << info.toStdString();
    }
}

// ---------------------------------------------------------------- groups

class ExportGroups : public ::testing::Test {
protected:
    // Each test gets folders of its own: Exports is given to the export host and out takes the
    // exported files, so Out() lists results alone. The four settings saved here are the ones the
    // tests run by name.
    void SetUp() override
    {
        grid = Crossword(host);
        dir = TempDir() + QStringLiteral("/grp");
        QDir().mkpath(dir + QStringLiteral("/Exports"));
        QDir().mkpath(dir + QStringLiteral("/out"));
        eh = std::make_unique<FakeExportHost>(dir + QStringLiteral("/Exports"));
        e = std::make_unique<TExporter>(eh.get());
        e->TheGrid = grid.get();
        e->SaveSetting(QStringLiteral("PDF - Puzzle"), OptionLines({"format=PDF", "filter=PDF|*.pdf", "Puzzle=1"}));
        e->SaveSetting(QStringLiteral("PDF - Solución"), OptionLines({"format=PDF", "filter=PDF|*.pdf", "Solución=1"}));
        e->SaveSetting(QStringLiteral("TXT - Puzzle"),
                       OptionLines({"format=Texto sin formato", "filter=Texto sin formato|*.txt", "Puzzle=1"}));
        // This name has no " - " part, unlike the other three, which decides how its file is named
        // in a group.
        e->SaveSetting(QStringLiteral("Texto"),
                       OptionLines({"format=Texto sin formato", "filter=Texto sin formato|*.txt", "Solución=1"}));
    }
    QStringList Out() const { return QDir(dir + QStringLiteral("/out")).entryList(QDir::Files, QDir::Name); }

    // Members are destroyed from the last to the first, so the exporter goes before the host and
    // the grid it points to, and the grid before its own host.
    FakeGridHost host;
    std::unique_ptr<TGrid> grid;
    QString dir;
    std::unique_ptr<FakeExportHost> eh;
    std::unique_ptr<TExporter> e;
};

// A saved export setting run on a puzzle its format cannot hold says what
// the format cannot hold and which format can, whether run alone or in a
// group, and writes nothing.
TEST_F(ExportGroups, AFormatThatCannotHoldThePuzzleNamesWhatAndTheFormatThatCan)
{
    // Each case makes one kind of puzzle and names the words the refusal must contain: what cannot
    // be held, and the format to use instead.
    struct Case {
        const char* kind;
        std::function<void(TGrid&)> make;
        const char* held; // what the format cannot hold, as the message says it
        const char* instead;
    } cases[] = {
        {"sudoku", [](TGrid& g) { g.Kind().PuzzleStyle = TPuzzleStyle::pzSudoku; }, "un sudoku", "ipuz"},
        {"word search", [](TGrid& g) { g.Kind().PuzzleStyle = TPuzzleStyle::pzWordSearch; }, "una sopa de letras",
         "Rompecabezas XML"},
        {"coded", [](TGrid& g) { g.ClueSettings().Numbering = TNumberingMethod::ByLetter; },
         "un rompecabezas codificado", "Rompecabezas XML"},
        {"clue squares",
         [](TGrid& g) {
             g.ReplaceSquare(std::make_unique<TClueSquare>(&g, 0, 2, 2));
             g.UpdateAttribs({2, 2});
             g.GetNewNumbers();
         },
         "cuadrados de pistas", "Rompecabezas XML"},
        {"picture", [](TGrid& g) { g.PasteImages.push_back(std::make_unique<TPasteImage>()); },
         "las imágenes de la grilla", "Rompecabezas XML"},
        {"bars without blocks",
         [](TGrid& g) {
             // Painting a letter in the centre leaves no block, so the bar set next makes this a
             // grid of bars alone.
             Paint(g, {QStringLiteral("CAT"), QStringLiteral("ARO"), QStringLiteral("BOW")});
             g.GetSq(2, 1)->SetLeftBar(true);
             g.UpdateAttribs({2, 1});
         },
         "una grilla de barras sin bloques", "ipuz"},
    };
    const TExportFormat formats[] = {ExfAcross, ExfMaestro, ExfCrossdown, ExfIPuz};
    // Counts the refusals, so that the test cannot pass by skipping every format; the sum at the
    // end is 19.
    int refused = 0;
    for (const Case& c : cases) {
        auto g = Crossword(host);
        c.make(*g);
        e->TheGrid = g.get();
        for (TExportFormat f : formats) {
            // A format the puzzle allows has nothing to refuse here.
            if (e->CanExportFormats().Has(f))
                continue;
            const QString name = ExportFormatName(f);
            SCOPED_TRACE(std::string(c.kind) + " as " + name.toStdString());
            const QString setting = QStringLiteral("Rechazo %1").arg(int(f));
            // The pointers into the joined strings hold until this statement ends, so the lines
            // are built inside the call.
            e->SaveSetting(
                setting,
                OptionLines({("format=" + name).toUtf8().constData(),
                             ("filter=" + ExportFormatFilter(f)).toUtf8().constData(), "Datos de rompecabezas=1"}));
            // Running the setting alone and in a group takes two different calls, and both must
            // raise the same message.
            for (bool group : {false, true}) {
                try {
                    if (group)
                        e->ExportGroup({setting}, dir + QStringLiteral("/out/r"));
                    else
                        e->ExportFileFile(setting, dir + QStringLiteral("/out/r.") + ExportFormatExt(f));
                    // ADD_FAILURE lets the loop go on, so one wrongly allowed export does not hide
                    // the remaining cases.
                    ADD_FAILURE() << "exported";
                } catch (const EExportError& err) {
                    const QString m = err.Message();
                    EXPECT_TRUE(m.contains(QStringLiteral("El formato %1 no puede guardar %2").arg(name, c.held)))
                        << m.toStdString();
                    EXPECT_TRUE(m.contains(QString::fromUtf8(c.instead))) << m.toStdString();
                }
            }
            // Checked after both runs, since neither may leave a file.
            EXPECT_EQ(Out(), QStringList());
            ++refused;
        }
    }
    // The exporter still points to the last case's grid, which is gone by now, so it is given the
    // fixture's grid back.
    e->TheGrid = grid.get();
    // .puz, Maestro and Crossdown for all but the bars (Maestro only); iPuz
    // too for the word search, the coded puzzle and the clue squares.
    EXPECT_EQ(refused, 3 + 4 + 4 + 4 + 3 + 1);
}

TEST_F(ExportGroups, FileNamesFollowTheSettingNames)
{
    // The extension of the name passed in is dropped and what follows " - " in the setting is
    // added: "Mi.pdf" with "PDF - Puzzle" gives "Mi_Puzzle.pdf". The setting "Texto" has no such
    // part and gives "Mi.txt".
    e->ExportGroup({QStringLiteral("PDF - Puzzle"), QStringLiteral("PDF - Solución"), QStringLiteral("Texto")},
                   dir + QStringLiteral("/out/Mi.pdf"));
    EXPECT_EQ(
        Out(),
        (QStringList{QStringLiteral("Mi.txt"), QStringLiteral("Mi_Puzzle.pdf"), QStringLiteral("Mi_Solución.pdf")}));
    EXPECT_TRUE(ReadAll(dir + QStringLiteral("/out/Mi_Puzzle.pdf")).startsWith("%PDF"));
    // The exporter's group state is cleared afterwards, so a later single export is not taken for
    // part of a group.
    EXPECT_FALSE(e->isGroup);
    EXPECT_TRUE(e->GroupNames.isEmpty());

    // The numbers go on past five.
    QStringList six(6, QStringLiteral("TXT - Puzzle"));
    e->ExportGroup(six, dir + QStringLiteral("/out/N.txt"));
    for (const char* name : {"N_Puzzle.txt", "N_Puzzle2.txt", "N_Puzzle5.txt", "N_Puzzle6.txt"})
        EXPECT_TRUE(Out().contains(QLatin1String(name))) << name;
}

TEST_F(ExportGroups, ZippedGroupsWriteOneArchive)
{
    // "Zipped" is no saved setting: as a member of the group it asks for the other members' files
    // in one archive.
    e->SaveGroup(QStringLiteral("Ambos"),
                 {QStringLiteral("PDF - Puzzle"), QStringLiteral("PDF - Solución"), QStringLiteral("Zipped")});
    e->ExportGroupFile(QStringLiteral("Ambos"), dir + QStringLiteral("/out/Mi.qlx"));
    // The archive is the one file left; the two PDFs do not stay beside it.
    EXPECT_EQ(Out(), QStringList{QStringLiteral("Mi.zip")});
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(dir + QStringLiteral("/out/Mi.zip")).constData(), ZIP_RDONLY, &err);
    // Asserted before use, because the calls below need an open archive.
    ASSERT_NE(z, nullptr);
    ASSERT_EQ(zip_get_num_entries(z, 0), 2);
    // Entries follow the order of the group's settings. Their names are read with libzip's guess
    // at the encoding, as the second holds an ó.
    EXPECT_EQ(QString::fromUtf8(zip_get_name(z, 0, ZIP_FL_ENC_GUESS)), QStringLiteral("Mi_Puzzle.pdf"));
    EXPECT_EQ(QString::fromUtf8(zip_get_name(z, 1, ZIP_FL_ENC_GUESS)), QStringLiteral("Mi_Solución.pdf"));
    zip_stat_t st;
    ASSERT_EQ(zip_stat_index(z, 0, 0, &st), 0);
    // The entry is compressed with deflate and not merely stored.
    EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE);
    zip_close(z);

    // "Zipped" alone: an empty archive.
    e->ExportGroup({QStringLiteral("Zipped")}, dir + QStringLiteral("/out/Vacio.txt"));
    z = zip_open(QFile::encodeName(dir + QStringLiteral("/out/Vacio.zip")).constData(), ZIP_RDONLY, &err);
    ASSERT_NE(z, nullptr);
    EXPECT_EQ(zip_get_num_entries(z, 0), 0);
    zip_close(z);
    EXPECT_EQ(Out(), (QStringList{QStringLiteral("Mi.zip"), QStringLiteral("Vacio.zip")}));
}

TEST_F(ExportGroups, FailuresAndUnsafeNames)
{
    // A failing setting keeps the files written before it.
    EXPECT_THROW(e->ExportGroup({QStringLiteral("Texto"), QStringLiteral("Falta")}, dir + QStringLiteral("/out/F.qlx")),
                 Exception);
    EXPECT_EQ(Out(), QStringList{QStringLiteral("F.txt")});

    // Names from group files must be file names: nothing is written.
    for (const char* line : {"../x", "a/b", "c:d"}) {
        EXPECT_THROW(e->ExportGroup({QStringLiteral("Texto"), QLatin1String(line)}, dir + QStringLiteral("/out/G.qlx")),
                     EExportError)
            << line;
    }
    // Part of a setting's name goes into file names, so a name with a path in it is refused when
    // it is saved.
    EXPECT_THROW(e->SaveSetting(QStringLiteral("Malo - ..\\x"), OptionLines({"format=PDF"})), EExportError);
    EXPECT_EQ(Out(), QStringList{QStringLiteral("F.txt")});
    // This is where "../x" would have led from the out folder.
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/x.txt")));
}

TEST_F(ExportGroups, SettingsListsAndDeletion)
{
    // The list is sorted without regard to case: "Texto" comes before "TXT - Puzzle", although by
    // character codes X stands before e.
    EXPECT_EQ(e->GetExportFormatsList(),
              (QStringList{QStringLiteral("PDF - Puzzle"), QStringLiteral("PDF - Solución"), QStringLiteral("Texto"),
                           QStringLiteral("TXT - Puzzle")}));
    e->SaveGroup(QStringLiteral("G1"),
                 {QStringLiteral("Texto"), QStringLiteral("PDF - Puzzle"), QStringLiteral("texto")});
    e->SaveGroup(QStringLiteral("G2"), {QStringLiteral("PDF - Puzzle")});
    // The name is matched whatever its case, and one entry of a group goes: "Texto" is removed
    // while the later "texto" stays.
    e->DeleteFromGroups(QStringLiteral("TEXTO"));
    EXPECT_EQ(e->LoadGroup(QStringLiteral("G1")),
              (QStringList{QStringLiteral("PDF - Puzzle"), QStringLiteral("texto")}));
    // A group without the deleted setting keeps its content.
    EXPECT_EQ(e->LoadGroup(QStringLiteral("G2")), QStringList{QStringLiteral("PDF - Puzzle")});
    EXPECT_EQ(e->GetExportGroupsList(), (QStringList{QStringLiteral("G1"), QStringLiteral("G2")}));

    // The ANSI code page when the text fits, else UTF-8 with its mark.
    e->SaveSetting(QStringLiteral("Ñ"), OptionLines({"format=PDF", "RTFSeparator=á"}));
    // The á fits the code page and is the single byte E1, with no mark before the first line.
    EXPECT_EQ(ReadAll(e->ExportFileFileName(QStringLiteral("Ñ"))), QByteArray("format=PDF\r\nRTFSeparator=\xE1\r\n"));
    e->SaveSetting(QStringLiteral("Ж"), OptionLines({"format=PDF", "RTFSeparator=Ж"}));
    // The Cyrillic letter does not fit, so the whole file turns to UTF-8 behind its three mark
    // bytes.
    EXPECT_EQ(ReadAll(e->ExportFileFileName(QStringLiteral("Ж"))),
              QByteArray("\xEF\xBB\xBF") + QStringLiteral("format=PDF\r\nRTFSeparator=Ж\r\n").toUtf8());
    // Reading drops the mark again; otherwise it would stick to the first line and "format=PDF"
    // would not match.
    EXPECT_EQ(e->LoadSetting(QStringLiteral("Ж")),
              (QStringList{QStringLiteral("format=PDF"), QStringLiteral("RTFSeparator=Ж")}));
}

// A picture an output draws only in part (a metafile past the player's
// limits) is named to the user once the output is written, as the status
// bar names it in the window: once per export or printout, the printable
// PDF (which runs the printout) included. An honest picture says nothing.
TEST(Exporter, APictureDrawnInPartIsNamedOnceTheOutputIsWritten)
{
    // The first picture is one the outputs draw only in part; the second holds a single small
    // rectangle and is drawn whole.
    const QByteArray cut = TinyWindowEmf(HugeText);
    const QByteArray whole = TinyWindowEmf([](TCanvas& c) {
        c.SetBrushColor(0x0000FF);
        c.FillRect(TRect(0, 0, 1, 1));
    });
    const QString dir = TempDir();
    struct Output {
        const char* name;
        std::vector<const char*> options;
        const char* file;
    };
    // The printable PDF has a file name of its own, so it does not overwrite the picture PDF.
    const Output outputs[] = {
        {"PNG", {"format=Imagen", "filter=PNG|*.png", "Puzzle=1"}, "p.png"},
        {"picture PDF", {"format=imagen PDF", "filter=imagen PDF|*.pdf", "Puzzle=1"}, "p.pdf"},
        {"printable PDF", {"format=PDF", "filter=PDF|*.pdf", "Puzzle=1", "Pistas=1"}, "print.pdf"},
        {"EMF", {"format=Metarchivo", "filter=Metarchivo|*.emf", "Puzzle=1"}, "p.emf"},
    };
    // Each picture is tried both as the background of a square and pasted over cells, since the
    // outputs must report it either way.
    for (const bool background : {false, true})
        for (const QByteArray& picture : {cut, whole}) {
            FakeGridHost gridHost;
            auto g = Crossword(gridHost);
            if (background) {
                TGridImage image;
                image.SetFilePicture(TPictureKind::Metafile, picture);
                g->GetSq(3, 3)->SetBackgroundImage(&image);
            } else {
                auto image = std::make_unique<TPasteImage>();
                image->SetFilePicture(TPictureKind::Metafile, picture);
                // The pasted picture starts at square 1,1 and is stretched over two squares each
                // way, so it covers the centre block.
                image->ImageX = image->ImageY = 1;
                image->ImageW = image->ImageH = 2;
                image->Stretch = true;
                // The grid owns the picture from here on, and the local pointer is empty.
                g->PasteImages.push_back(std::move(image));
            }
            const bool partial = picture == cut;
            for (const Output& o : outputs) {
                SCOPED_TRACE(testing::Message() << o.name << (background ? " background" : " over cells")
                                                << (partial ? " cut" : " whole"));
                FakeExportHost host(dir);
                TExporter e(&host);
                e.TheGrid = g.get();
                // Answers of the output before are cleared, so the count of one belongs to this
                // output.
                MsgBoxes().Clear();
                QStringList options;
                for (const char* line : o.options)
                    options << QString::fromUtf8(line);
                e.ExportFileOptions(options, QString(), dir + u'/' + QString::fromLatin1(o.file));
                if (!partial) {
                    EXPECT_TRUE(MsgBoxes().Asked().empty());
                    continue;
                }
                // Exactly one message: the printable PDF runs the printout inside an export, and
                // the two must not both report.
                ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
                EXPECT_EQ(MsgBoxes().Asked().front().text, PictureInPartText());
                // The caption is the export's for the printable PDF too; the printout run by
                // itself below uses its own.
                EXPECT_EQ(MsgBoxes().Asked().front().caption, QStringLiteral("Exportar"));
            }

            // The printout itself, to a PDF file.
            TPrintOptions po;
            po.PrintPuz = true;
            TPrintout printout(nullptr);
            // The printout keeps a pointer to these options, so they are declared before it and
            // outlive it.
            printout.Opts = &po;
            TPdfTarget target(dir + QStringLiteral("/printed.pdf"));
            MsgBoxes().Clear();
            printout.Print(*g, target);
            if (partial) {
                ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
                EXPECT_EQ(MsgBoxes().Asked().front().caption, QStringLiteral("Imprimir"));
                EXPECT_EQ(MsgBoxes().Asked().front().text, PictureInPartText());
            } else {
                EXPECT_TRUE(MsgBoxes().Asked().empty());
            }
        }
    MsgBoxes().Clear();
}

} // namespace
} // namespace qlx::test
