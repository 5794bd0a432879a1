// Every puzzle kind comes back as it was saved: a puzzle of each of the new
// puzzle wizard's nine styles, holding what that style holds (letters,
// blocks, bars, voids, circles, clue squares, clues both ways, linked
// answers, a coded puzzle's code and given letters, a word search's words
// and hidden message, a sudoku's givens and symbols, pictures, notes, fill
// settings), is saved by the program in every format that can hold its
// kind (native, XML, and the .puz, iPuz, text puzzle, Maestro and Crossdown
// exports where the kind is offered), opened again through File > Abrir's
// path, and compared with the original in everything that format holds. A
// format offered for a kind it cannot hold refuses it with a message that
// names what it cannot hold.

#include "ModalAnswers.h"
#include "ScriptedFileDialogs.h"
#include "ShellFixture.h"
#include "TestSupport.h"
#include "clues/ReviewRows.h"
#include "clues/ui/ReviewDi.h"
#include "export/Exporter.h"
#include "fill/PuzzleStats.h"
#include "export/ui/ExportDialog.h"
#include "export/ui/WordPrintDi.h"
#include "print/ui/PrintDialogs.h"
#include "shell/ExportHost.h"
#include "grid/Clue.h"
#include "grid/Grid.h"
#include "grid/History.h"
#include "grid/Keywords.h"
#include "grid/Squares.h"
#include "shell/CWWin.h"
#include "shell/DefaultTemplate.h"
#include "shell/Main.h"
#include "tests/export/FakeExportHost.h"
#include "tests/shell/PuzzleWindowFixture.h"
#include "tests/shell/WizardStyles.h"

#include <QAction>
#include <QRadioButton>
#include <QToolButton>
#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMdiArea>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>

using namespace qlx;
using namespace qlx::test;

namespace {

// What a format holds of a puzzle.
enum THolds : unsigned {
    HoldLetters = 1, // letters, blocks, rebus squares
    HoldBars = 2,
    HoldVoids = 4,
    HoldCircles = 8,
    HoldClues = 16, // clue texts in both directions
    HoldClueSquares = 32, // their lines and arrows
    HoldCode = 64, // the letter code and the given letters of a coded puzzle
    HoldKeywords = 128, // word-search words and the hidden word
    HoldSudoku = 256, // givens and symbols
    HoldPictures = 512, // square pictures
    HoldNotes = 1024, // the notepad
    HoldFill = 2048, // fill settings
    HoldTexts = 4096, // title and author
    HoldColours = 8192, // square colours
    HoldLinks = 16384, // answers linked into one clue
    HoldHidden = 32768, // a word search's hidden message as the setter wrote it
    HoldRebus = 65536, // squares of several letters (without: their first letter)
    HoldAuthor = 131072, // the author without the title
};

QString SquareText(const TSquare& sq, unsigned holds)
{
    QString s;
    if (sq.IsClueSquare())
        s = QStringLiteral("*");
    else if (sq.BlockType() == TBlock::Void)
        s = holds & HoldVoids ? QStringLiteral("~") : QStringLiteral("#");
    else if (sq.IsBlock())
        s = QStringLiteral("#");
    else
        s = sq.LetterText().isEmpty() || sq.LetterText() == QLatin1String(" ") ? QStringLiteral(".")
            : holds & HoldRebus                                                ? sq.LetterText()
                                                                               : sq.LetterText().left(1);
    if ((holds & HoldBars) && sq.LeftBar())
        s.prepend(u'|');
    if ((holds & HoldBars) && sq.TopBar())
        s.prepend(u'^');
    if ((holds & HoldCircles) && sq.BackgroundShape() == TBackgroundShape::shpCircle)
        s += QStringLiteral("(o)");
    if ((holds & (HoldCode | HoldSudoku)) && sq.IsLet() && sq.PuzVisible())
        s += QStringLiteral("!");
    if ((holds & HoldCode) && sq.IsLet())
        s += QStringLiteral("=") + sq.TopLeftNumber();
    if ((holds & HoldPictures) && sq.BackgroundImage())
        s += QStringLiteral("[pic]");
    if ((holds & HoldColours) && sq.IsLet())
        s += QStringLiteral("{%1}").arg(sq.BackColor());
    return s;
}

// The puzzle as lines of text, in everything the holds name; the clues of
// the slots named in unheld ("x,yA") are left out.
QStringList Describe(TGrid& g, unsigned holds, const QStringList& unheld = {})
{
    QStringList d;
    d << QStringLiteral("size %1x%2").arg(g.xmax()).arg(g.ymax());
    for (int y = 1; y <= g.ymax(); ++y) {
        QStringList row;
        for (int x = 1; x <= g.xmax(); ++x)
            row << SquareText(*g.GetSq(x, y), holds);
        d << row.join(u' ');
    }
    if (holds & HoldClues)
        for (int y = 1; y <= g.ymax(); ++y)
            for (int x = 1; x <= g.xmax(); ++x)
                for (bool across : {true, false}) {
                    const TSquare* sq = g.GetSq(x, y);
                    const TClue* c = sq->Clue(across);
                    if (unheld.contains(QStringLiteral("%1,%2%3").arg(x).arg(y).arg(across ? u'A' : u'D')))
                        continue;
                    if (sq->IsLet() && sq->HasStart(across) && TClue::HasClue(c))
                        d << QStringLiteral("clue %1,%2%3 %4")
                                 .arg(x)
                                 .arg(y)
                                 .arg(across ? QStringLiteral("A") : QStringLiteral("D"))
                                 .arg(c->TextClue);
                }
    if (holds & HoldClueSquares)
        for (int i = 0; i < g.xmaxymax(); ++i)
            if (g.Square(i)->IsClueSquare()) {
                const auto* q = static_cast<const TClueSquare*>(g.Square(i));
                d << QStringLiteral("clue square %1: %2 arrows %3")
                         .arg(i)
                         .arg(q->ClueLines().join(u'/'))
                         .arg(q->Direcs().Bits());
            }
    if ((holds & HoldCode) && g.IsCoded()) {
        // The code of the letters the grid shows: the others have no square
        // to carry them.
        QStringList code;
        const QString used = g.UsedLetters(false);
        for (const QString& pair : g.Kind().WorkoutSolution)
            if (used.contains(pair.section(u'=', 1)))
                code << pair;
        d << QStringLiteral("code ") + code.join(u' ');
    }
    if (holds & HoldKeywords) {
        for (const auto& k : g.KeyWords)
            d << QStringLiteral("word %1 %2,%3-%4,%5")
                     .arg(k->KWord)
                     .arg(k->StartP.x())
                     .arg(k->StartP.y())
                     .arg(k->EndP.x())
                     .arg(k->EndP.y());
    }
    if (holds & HoldLinks)
        for (int i = 0; i < g.xmaxymax(); ++i)
            for (bool across : {true, false}) {
                const TClue* c = g.Square(i)->Clue(across);
                if (!c || !c->Links)
                    continue;
                const TLink& l = *c->Links;
                d << QStringLiteral("link %1%2 from %3,%4%5 to %6,%7%8 \"%9\" \"%10\"")
                         .arg(i)
                         .arg(across ? u'A' : u'D')
                         .arg(l.PreviousPos.x())
                         .arg(l.PreviousPos.y())
                         .arg(l.PreviousDirec ? u'A' : u'D')
                         .arg(l.NextPos.x())
                         .arg(l.NextPos.y())
                         .arg(l.NextDirec ? u'A' : u'D')
                         .arg(l.NumberText, l.LinkText);
            }
    if ((holds & HoldHidden) && g.IsWordSearch())
        d << QStringLiteral("hidden ") + g.GetHiddenLetters2();
    if ((holds & HoldSudoku) && g.IsSudoku())
        d << QStringLiteral("symbols ") + g.Kind().AlphabetW;
    if (holds & HoldNotes)
        d << QStringLiteral("notes ") + g.Texts().NotepadText;
    if (holds & HoldFill)
        d << QStringLiteral("fill list ") + g.Fill().FillSettings.BaseList;
    if (holds & HoldTexts)
        d << QStringLiteral("title ") + g.Texts().TitleText;
    if (holds & (HoldTexts | HoldAuthor))
        d << QStringLiteral("author ") + g.Texts().AuthorText;
    return d;
}

// The slots a linked answer continues into: a format without links gives
// them a clue of their own (the link's text, or none).
QStringList LinkedContinuations(TGrid& g)
{
    QStringList continued;
    for (int y = 1; y <= g.ymax(); ++y)
        for (int x = 1; x <= g.xmax(); ++x)
            for (bool across : {true, false})
                if (const TClue* c = g.GetSq(x, y)->Clue(across); c && c->Links && !c->Links->IsHead())
                    continued << QStringLiteral("%1,%2%3").arg(x).arg(y).arg(across ? u'A' : u'D');
    return continued;
}

// The formats the program saves a puzzle in, and what each holds.
struct TFormat {
    const char* name;
    const char* ext;
    unsigned holds;
    // The export format (none: saved by File > Guardar).
    std::optional<TExportFormat> exportFormat;
    const char* exportOptions = nullptr;
    // The kinds the format holds (none: every kind it is offered for).
    bool (*holdsKind)(const TGrid&) = nullptr;
};

// A plain text puzzle is a grid of letters and blocks with its clues: the
// other kinds are printed as text, never read back as themselves.
bool PlainCrossword(const TGrid& g)
{
    return !g.IsWordSearch() && !g.IsSudoku() && !g.IsCoded() && !g.HasClueSquares() && !g.HasBars();
}

constexpr unsigned kEverything = ~0u;
constexpr unsigned kXmlHolds = HoldLetters | HoldBars | HoldVoids | HoldCircles | HoldClues | HoldClueSquares | HoldCode
    | HoldKeywords | HoldSudoku | HoldPictures | HoldTexts | HoldColours | HoldLinks | HoldRebus;

const TFormat kFormats[] = {
    {"native", "qlx", kEverything},
    {"XML", "xml", kXmlHolds},
    {"Across Lite", "puz", HoldLetters | HoldRebus | HoldCircles | HoldClues | HoldTexts, ExfAcross,
     "format=Across Lite (puz)|filter=Across Lite|*.puz"},
    {"iPuz", "ipuz", HoldLetters | HoldRebus | HoldBars | HoldVoids | HoldCircles | HoldClues | HoldTexts | HoldSudoku,
     ExfIPuz, "format=ipuz|filter=ipuz|*.ipuz"},
    {"text", "txt", HoldLetters | HoldRebus | HoldVoids | HoldClues | HoldTexts, ExfPlainTExt,
     // Voids written as ":", the character the text reader takes for one
     // (the export's own default writes them as blocks).
     "format=Texto sin formato|filter=Texto sin formato|*.txt|Info. del rompecabezas=1|Solución=1|Pistas=1|"
     "TxtVoidChar=:",
     PlainCrossword},
    // One letter a square; Crossdown keeps the author but no title.
    {"Maestro", "cmo", HoldLetters | HoldVoids | HoldClues | HoldTexts, ExfMaestro,
     "format=Maestro|filter=Maestro|*.cmo"},
    {"Crossdown", "xwd", HoldLetters | HoldClues | HoldAuthor, ExfCrossdown, "format=Crossdown|filter=Crossdown|*.xwd"},
};

// The program with the templates it ships (a sudoku file opens from the
// sudoku template).
class PuzzleKindsRoundTripTest : public StartedMainTest {
protected:
    void SetUp() override
    {
        StartedMainTest::SetUp();
        CopyShippedTemplates(templates);
        if (HasFatalFailure())
            return;
    }

    // Closes the window as a user would once its puzzle is saved.
    static void CloseSaved(TCWWin* w)
    {
        w->TheGrid->SetHasChanged(false);
        w->close();
        SettleEvents();
    }

    // Opens file in a window of its own as the program does; nullptr when it
    // did not open (told as a failure, with the boxes asked).
    static TCWWin* Reopen(TMain* main, const QString& file)
    {
        TCWWin* back = nullptr;
        MsgBoxes().Clear();
        EXPECT_NO_THROW(main->OpenFile(file, false, false, back)) << AskedTexts().join(u'|').toStdString();
        return back;
    }
};

} // namespace

TEST_F(PuzzleKindsRoundTripTest, EveryWizardStyleComesBackFromEveryFormatThatHoldsIt)
{
    TMain* main = Start();
    ASSERT_NE(main, nullptr);
    ScriptedFileDialogs files;
    const QString dir = TempDir();
    QStringList cameBack, refused, notHeld;
    for (const TStyle& style : WizardStyles()) {
        for (const TFormat& format : kFormats) {
            SCOPED_TRACE(std::string(style.name) + " as " + format.name);
            TCWWin* w = OpenStyle(*main, style, QStringLiteral("Autora"));
            TGrid& g = *w->TheGrid;
            g.UpdateNumbers();
            const QString file = dir + QStringLiteral("/%1.%2").arg(QString::fromUtf8(style.name).left(4), format.ext);
            const QStringList unheld = format.holds & HoldLinks ? QStringList() : LinkedContinuations(g);
            const QStringList before = Describe(g, format.holds, unheld);
            MsgBoxes().Clear();
            if (!format.exportFormat) {
                g.FileState().FName = file;
                g.SetHasChanged(true);
                ASSERT_TRUE(w->FileSave(false)) << AskedTexts().join(u'|').toStdString();
            } else {
                FakeExportHost host(dir);
                TExporter e(&host);
                e.TheGrid = &g;
                const bool offered = e.CanExportFormats().Has(*format.exportFormat);
                if (!offered || (format.holdsKind && !format.holdsKind(g))) {
                    // Not offered for this kind, or offered as a printout
                    // only: nothing to come back.
                    if (offered)
                        notHeld << QString::fromUtf8(style.name) + QStringLiteral(" as ")
                                + QString::fromLatin1(format.name);
                    CloseSaved(w);
                    continue;
                }
                QStringList options = QString::fromUtf8(format.exportOptions).split(u'|');
                options = QStringList{options[0], options[1] + u'|' + options[2]} + options.mid(3);
                if (options.size() == 2)
                    options << QStringLiteral("Datos de rompecabezas=1");
                QString text;
                try {
                    e.ExportFileOptions(options, QString(), file);
                } catch (const SimpleMessageException& why) {
                    text = why.Message();
                } catch (const EAbort&) {
                    // Refused in a box of its own.
                    text = AskedTexts().join(u'|');
                    EXPECT_FALSE(text.isEmpty());
                }
                if (!text.isEmpty()) {
                    // Offered, but this puzzle holds what the format cannot:
                    // the message says what.
                    EXPECT_FALSE(text.contains(QStringLiteral("esquema de numeración"))) << text.toStdString();
                    // .puz names the bars and points to iPuz; Crossdown's
                    // box names the kinds of squares it cannot hold.
                    if (g.HasBars() && *format.exportFormat == ExfAcross) {
                        EXPECT_TRUE(text.contains(QStringLiteral("barras")) && text.contains(QStringLiteral("ipuz")))
                            << text.toStdString();
                    }
                    if (g.HasBars() && *format.exportFormat == ExfCrossdown) {
                        EXPECT_TRUE(text.contains(QStringLiteral("tipos de cuadros"))) << text.toStdString();
                    }
                    EXPECT_FALSE(QFileInfo::exists(file));
                    refused << QString::fromUtf8(style.name) + QStringLiteral(" as ")
                            + QString::fromLatin1(format.name);
                    CloseSaved(w);
                    continue;
                }
            }
            CloseSaved(w);

            TCWWin* back = Reopen(main, file);
            ASSERT_NE(back, nullptr) << AskedTexts().join(u'|').toStdString();
            const QStringList after = Describe(*back->TheGrid, format.holds, unheld);
            for (qsizetype i = 0; i < std::max(before.size(), after.size()); ++i)
                if (after.value(i) != before.value(i))
                    ADD_FAILURE() << "@@ " << style.name << " as " << format.name << ": saved \""
                                  << before.value(i).toStdString() << "\" came back \"" << after.value(i).toStdString()
                                  << "\"";
            cameBack << QString::fromUtf8(style.name) + QStringLiteral(" as ") + QString::fromLatin1(format.name);
            CloseSaved(back);
        }
    }
    // Native and XML hold every kind; .puz, the text puzzle and Maestro the
    // four plain crosswords; iPuz those and the sudoku and the barred
    // puzzle; Crossdown the square plain crosswords without linked answers.
    EXPECT_EQ(cameBack.size(), 9 * 2 + 4 + 6 + 4 + 4 + 2) << cameBack.join(u'|').toStdString();
    EXPECT_EQ(refused.join(u'|'),
              QStringLiteral("Forma libre/Vocabulario as Crossdown|Forma as Crossdown|"
                             "Barrado as Across Lite|Barrado as Crossdown"));
    // The text export of the other kinds is a printout of them.
    EXPECT_EQ(notHeld.join(u'|'),
              QStringLiteral("Sopa de letras as text|Sudoku as text|Autodefinido as text|"
                             "Barrado as text|Cifrado as text"));
}

// A coded puzzle opened from XML keeps its code: typing a letter then gives
// it the number it has elsewhere in the grid.
TEST_F(PuzzleKindsRoundTripTest, ACodedPuzzleKeepsItsCodeThroughXml)
{
    TMain* main = Start();
    ASSERT_NE(main, nullptr);
    TCWWin* w = OpenPaintedWindow(*main, {"CASA#", "A#OSO", "SOL#R", "A#ERA", "#TAPA"});
    TGrid& g = *w->TheGrid;
    g.ClueSettings().Numbering = TNumberingMethod::ByLetter;
    g.Kind().AlphabetW = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    g.GenerateWorkoutSolution();
    g.GetNewNumbers();
    const QString number = g.GetSq(2, 1)->TopLeftNumber(); // the A
    const QStringList code = g.Kind().WorkoutSolution;
    const QString used = g.UsedLetters(false);
    const QString file = TempDir() + QStringLiteral("/cifrado.xml");
    g.FileState().FName = file;
    ASSERT_TRUE(w->FileSave(false));
    CloseSaved(w);

    TCWWin* back = Reopen(main, file);
    ASSERT_NE(back, nullptr);
    TGrid& b = *back->TheGrid;
    EXPECT_TRUE(b.IsCoded());
    // The letters the grid shows keep their numbers; the code is the one saved.
    EXPECT_EQ(b.GetSq(2, 1)->TopLeftNumber(), number);
    EXPECT_FALSE(b.GetSq(2, 1)->CustomNumber());
    QStringList shown;
    for (const QString& pair : code)
        if (used.contains(pair.section(u'=', 1)))
            shown << pair;
    for (const QString& pair : shown)
        EXPECT_TRUE(b.Kind().WorkoutSolution.contains(pair)) << pair.toStdString();
    // An A typed in an empty square takes the A's number.
    b.PutChar(QStringLiteral("A"), b.GetSq(5, 1));
    b.GetNewNumbers();
    EXPECT_EQ(b.GetSq(5, 1)->TopLeftNumber(), number);
    b.SetHasChanged(false);
}

// A puzzle of every wizard style saved as XML, opened and saved again,
// writes the same file, and its pictures keep their size: the EPS of the
// puzzle and of its solution are the same before and after, whatever the
// window's zoom was. A word search's words keep the spelling they were
// typed in.
TEST_F(PuzzleKindsRoundTripTest, EveryWizardStyleThroughXmlWritesTheSameFileAndTheSameEps)
{
    TMain* main = Start();
    ASSERT_NE(main, nullptr);
    const QString dir = TempDir();
    const auto bytes = [](const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).toStdString() : std::string();
    };
    int styles = 0;
    for (const TStyle& style : WizardStyles()) {
        SCOPED_TRACE(style.name);
        TCWWin* w = OpenStyle(*main, style);
        TGrid& g = *w->TheGrid;
        g.UpdateNumbers();
        for (const auto& k : g.KeyWords)
            k->KWord = k->KWord.left(1) + k->KWord.mid(1).toLower();
        // As the wizard leaves them: an alphabet, and each clue the format
        // of its answer.
        if (g.Kind().AlphabetW.isEmpty())
            g.Kind().AlphabetW = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
        for (int i = 0; i < g.xmaxymax(); ++i)
            for (bool across : {true, false})
                if (TClue* c = g.Square(i)->Clue(across); c && c->Format.isEmpty())
                    c->Format = QString::number(c->GridString.size());
        // Saved while zoomed in: the file holds the printed sizes.
        g.Look().Zoom = 150;
        g.Look().SolSize = 900;
        const QByteArray eps[2]
            = {g.EPSText(ExpPuzzle, QString(), QString()), g.EPSText(ExpSolution, QString(), QString())};
        const QString first = dir + QStringLiteral("/%1-1.xml").arg(styles);
        const QString second = dir + QStringLiteral("/%1-2.xml").arg(styles);
        g.FileState().FName = first;
        g.SetHasChanged(true);
        ASSERT_TRUE(w->FileSave(false)) << AskedTexts().join(u'|').toStdString();
        CloseSaved(w);

        TCWWin* back = Reopen(main, first);
        ASSERT_NE(back, nullptr);
        TGrid& b = *back->TheGrid;
        EXPECT_EQ(b.EPSText(ExpPuzzle, QString(), QString()), eps[0]);
        EXPECT_EQ(b.EPSText(ExpSolution, QString(), QString()), eps[1]);
        b.FileState().FName = second;
        b.SetHasChanged(true);
        ASSERT_TRUE(back->FileSave(false)) << AskedTexts().join(u'|').toStdString();
        EXPECT_EQ(bytes(second), bytes(first));
        CloseSaved(back);
        ++styles;
    }
    EXPECT_EQ(styles, 9);
}

// ---------------------------------------------------------------- clues by kind

namespace {

// The answers of the style's grid of three letters or more, across and
// down: a puzzle page that shows one of them gives the solution away.
QStringList Answers(const std::vector<QString>& rows)
{
    QStringList words;
    auto add = [&words](const QString& run) {
        for (const QString& w : run.split(QRegularExpression(QStringLiteral("[^A-ZÑ]")), Qt::SkipEmptyParts))
            if (w.size() >= 3)
                words << w;
    };
    for (const QString& r : rows)
        add(r);
    for (qsizetype x = 0; x < rows.front().size(); ++x) {
        QString column;
        for (const QString& r : rows)
            column += r.at(x);
        add(column);
    }
    return words;
}

QString PlainOfMarkup(QString s)
{
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    static const QRegularExpression controls(QStringLiteral("\\\\[a-z]+-?\\d* ?"));
    s.remove(tags);
    s.remove(controls);
    return s.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
}

class CluesByKindTest : public PuzzleKindsRoundTripTest {
protected:
    void SetUp() override
    {
        PuzzleKindsRoundTripTest::SetUp();
        main = Start();
        ASSERT_NE(main, nullptr);
        main->show();
        const QString shipped = QDir::cleanPath(TestPath(QStringLiteral("data")) + QStringLiteral("/../../data"));
        main->S.TemplateDir = shipped + QStringLiteral("/Templates");
        main->ExeDir = shipped;
        out = Folder("out");
        TAppExportHost host(main);
        TExporter e(&host);
        auto setting = [&](const char* name, TExportFormat f, std::initializer_list<const char*> more) {
            QStringList o{QStringLiteral("format=") + ExportFormatName(f),
                          QStringLiteral("filter=") + ExportFormatFilter(f)};
            for (const char* m : more)
                o << QString::fromUtf8(m);
            e.SaveSetting(QString::fromUtf8(name), o);
        };
        // What a setter saves in the export dialog of a crossword.
        setting("PDF con pistas", ExfPDFPrint,
                {"Puzzle=1", "Solución=1", "Pistas=1", "PDFSolSeparate=1", "PDFSeparatePages=0", "PDFHeader=1"});
        setting("Texto con pistas", ExfPlainTExt, {"Puzzle=1", "Pistas=1", "TxtCharSet=1"});
        setting("RTF con pistas", ExfRichText, {"Puzzle=1", "Solución numerada=1", "Pistas=1", "Respuestas=1"});
        e.SaveGroup(
            QStringLiteral("Todo con pistas"),
            {QStringLiteral("PDF con pistas"), QStringLiteral("Texto con pistas"), QStringLiteral("RTF con pistas")});
    }
    void TearDown() override
    {
        for (TCWWin* w : main->PuzzleWindows())
            w->TheGrid->SetHasChanged(false);
        MsgBoxes().Clear();
        PuzzleKindsRoundTripTest::TearDown();
    }

    QString Read(const QString& file)
    {
        if (file.endsWith(QStringLiteral(".pdf")))
            return RunTool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return QString();
        const QByteArray bytes = f.readAll();
        return file.endsWith(QStringLiteral(".rtf")) || file.endsWith(QStringLiteral(".html"))
            ? PlainOfMarkup(QString::fromUtf8(bytes))
            : QString::fromUtf8(bytes);
    }

    TMain* main = nullptr;
    ScriptedFileDialogs files;
    QString out;
};

} // namespace

// Every window and output that shows or edits clues, for each of the new
// puzzle wizard's nine styles: a puzzle whose grid shows numbers lists its
// clues under them; an arrow word's clues are its clue squares' texts and a
// coded puzzle, a sudoku and a word search have no clue list. Numbered
// clues left in an arrow word or a coded puzzle (typed before, or read
// from a file) never show, no output is empty or meaningless, and no puzzle
// page shows an answer.
TEST_F(CluesByKindTest, EveryWindowAndOutputShowsOnlyTheCluesTheKindHas)
{
    QStringList table;
    for (const TStyle& style : WizardStyles()) {
        const QString name = QString::fromUtf8(style.name);
        SCOPED_TRACE(style.name);
        TCWWin* w = OpenStyle(*main, style);
        TGrid& g = *w->TheGrid;
        const bool arrows = g.HasClueSquares();
        const bool coded = g.IsCoded();
        const bool lists = !arrows && !coded && !g.IsSudoku() && !g.IsWordSearch();
        // Clues under numbers typed into the kinds that have none.
        if (arrows || coded)
            ClueEverySlot(g, QStringLiteral("Suelta"));
        g.UpdateNumbers();
        g.SetHasChanged(false);
        const TCluePropRec& props = g.ClueSettings().ClueProps;
        const QStringList headings{props.AcrossText.isEmpty() ? QStringLiteral("Horizontales") : props.AcrossText,
                                   props.DownText.isEmpty() ? QStringLiteral("Verticales") : props.DownText};
        const QStringList answers = Answers(style.rows);
        main->MdiArea()->setActiveSubWindow(w);

        // The checks of one output's text; puzzlePage: the text of its page
        // without the solution (empty: none to check).
        auto check = [&](const QString& row, const QString& text, const QString& puzzlePage, bool clueList) {
            QStringList faults;
            for (const QString& bad : {QStringLiteral("Ninguna pista"), QStringLiteral("Suelta")})
                if (text.contains(bad))
                    faults << QStringLiteral("shows \"%1\"").arg(bad);
            if (!lists && !g.IsWordSearch())
                for (const QString& h : headings)
                    if (text.contains(h))
                        faults << QStringLiteral("lists \"%1\"").arg(h);
            if (clueList && lists) {
                QString first = name == u"Americano"  ? QStringLiteral("Clue 1")
                    : name.startsWith(u"Forma libre") ? QStringLiteral("Mueble y alimento")
                    : name == u"Forma"                ? QStringLiteral("Forma 1")
                    : name == u"Barrado"              ? QStringLiteral("Barra 1")
                                                      : QStringLiteral("Pista 1");
                if (!text.contains(first))
                    faults << QStringLiteral("lacks its clue \"%1\"").arg(first);
            }
            if (!g.IsWordSearch() && !g.IsSudoku()) {
                const QStringList words
                    = puzzlePage.toUpper().split(QRegularExpression(QStringLiteral("\\W+")), Qt::SkipEmptyParts);
                for (const QString& a : answers)
                    if (words.contains(a))
                        faults << QStringLiteral("gives away %1").arg(a);
            }
            if (text.trimmed().isEmpty())
                faults << QStringLiteral("is empty");
            table << name + QStringLiteral(" × ") + row + QStringLiteral(": ")
                    + (faults.isEmpty() ? QStringLiteral("ok") : faults.join(QStringLiteral(", ")));
            for (const QString& f : faults)
                ADD_FAILURE() << "@@ " << style.name << " × " << row.toStdString() << ": " << f.toStdString();
        };
        auto firstPage = [](const QString& pdfText) {
            const QStringList pages = pdfText.split(u'\f');
            return pages.size() > 1 && !pages[1].trimmed().isEmpty() ? pages[0] : QString();
        };

        // "Pista > Examinar/editar pistas..." (Ctrl+R) and "Editar pista..."
        // (Ctrl+E), on the first letter square.
        if (!g.IsSudoku() && !g.IsWordSearch()) {
            for (const char* item : {"ReviewCluesMenu", "EditClueMenu"}) {
                const QString row = QString::fromLatin1(item);
                g.SetCursorPos(QPoint(2, 1));
                g.SetCurDirec(true);
                QStringList opened;
                ModalAnswers answer([&](QDialog& d) {
                    opened << QString::fromLatin1(d.metaObject()->className());
                    return int(QDialog::Rejected);
                });
                MsgBoxes().Clear();
                w->RunOpeningHandler(w->MenuItem(QStringLiteral("ClueMenu"))->menu());
                QAction* a = w->MenuItem(row);
                const bool offered = a->isEnabled() && a->isVisible();
                if (offered)
                    a->trigger();
                else if (!coded)
                    ADD_FAILURE() << "@@ " << style.name << " × " << item << ": not offered";
                else if (row == u"ReviewCluesMenu") // its key, pressed before the menu was opened
                    w->ReviewCluesMenuClick();
                else
                    w->EditClueMenuClick();
                SettleEvents();
                TReviewDi* review = ReviewWindow();
                // The window follows the active puzzle: open, it lists no
                // clue of a kind without a clue list.
                const bool reviewShown
                    = review && review->isVisible() && review->Grid() == &g && !ReviewPasses(g).empty();
                QString result;
                if (coded) {
                    // No clue to write: nothing opens, or a box says why.
                    EXPECT_TRUE(opened.isEmpty()) << opened.join(u' ').toStdString();
                    EXPECT_FALSE(reviewShown);
                    EXPECT_FALSE(offered);
                    EXPECT_EQ(AskedTexts().join(u'|'), CodedNoCluesMessage());
                    result = QStringLiteral("greyed; its key says ") + AskedTexts().join(u'|');
                } else if (arrows) {
                    // The clue squares' own editor, never a list by number.
                    EXPECT_EQ(opened, QStringList{QStringLiteral("qlx::TClueSqDi")});
                    EXPECT_FALSE(reviewShown);
                    if (row == u"ReviewCluesMenu") {
                        EXPECT_EQ(AskedTexts().join(u'|'), ClueSquaresHoldCluesMessage());
                    }
                    result = QStringLiteral("opens %1").arg(opened.join(u' '));
                } else if (row == u"ReviewCluesMenu") {
                    EXPECT_TRUE(reviewShown);
                    size_t rows = 0;
                    for (const TReviewPass& p : ReviewPasses(g))
                        rows += p.Rows.size();
                    EXPECT_GT(rows, 0u);
                    result = QStringLiteral("lists %1 clues").arg(rows);
                } else {
                    result = QStringLiteral("opens %1").arg(opened.join(u' '));
                }
                if (review)
                    review->hide();
                table << name + QStringLiteral(" × ") + row + QStringLiteral(": ") + result;
            }
        }

        // The review rows of any road to the window (it follows the active
        // puzzle): none for a kind without a clue list.
        {
            size_t rows = 0;
            for (const TReviewPass& p : ReviewPasses(g))
                rows += p.Rows.size();
            EXPECT_EQ(rows > 0, lists);
            table << name + QStringLiteral(" × review rows: ") + QString::number(rows);
        }

        // "Copiar al portapapeles": the items offered, and the clue lists copied.
        {
            main->Copytoclipboard1Click();
            QStringList offered;
            for (QAction* a : main->CopyMenu->actions())
                if (a->isVisible())
                    offered << a->objectName();
            for (const char* numbered : {"Clues1", "Answers1", "Explanations1"})
                EXPECT_EQ(offered.contains(QLatin1String(numbered)), lists && qstrcmp(numbered, "Explanations1") != 0)
                    << numbered;
            EXPECT_EQ(offered.contains(QStringLiteral("NumberedSolution1")),
                      !arrows && !g.IsSudoku() && !g.IsWordSearch());
            table << name + QStringLiteral(" × copy menu: ") + offered.join(u' ');
            for (const char* item : {"Clues1", "Answers1"}) {
                if (!offered.contains(QLatin1String(item)))
                    continue;
                QGuiApplication::clipboard()->clear();
                main->CopyMenu->findChild<QAction*>(QLatin1String(item))->trigger();
                const QMimeData* data = QGuiApplication::clipboard()->mimeData();
                check(QStringLiteral("copy ") + QLatin1String(item), data ? data->text() : QString(), QString(),
                      qstrcmp(item, "Clues1") == 0);
            }
        }

        // "Archivo > Imprimir...", the dialog's defaults, "Guardar PDF...".
        {
            const QString file = out + QStringLiteral("/print%1.pdf").arg(table.size());
            files.saves.clear();
            files.saves.push_back(file);
            ModalAnswers answer([&](QDialog& dialog) {
                auto* d = qobject_cast<TThePrintDi*>(&dialog);
                if (!d)
                    return int(QDialog::Rejected);
                d->PDFBut->click();
                return d->result();
            });
            main->FileMenu->findChild<QAction*>(QStringLiteral("Print1"), Qt::FindDirectChildrenOnly)->trigger();
            EXPECT_TRUE(QFile::exists(file)) << AskedTexts().join(u'|').toStdString();
            const QString text = Read(file);
            check(QStringLiteral("print dialog PDF"), text, firstPage(text).isEmpty() ? text : firstPage(text), true);
        }

        // "Archivo > Imprimir/Exportar hoja de trabajo...": the worksheet of
        // a kind with clue columns, the print dialog of the others; its
        // "Exportar PDF" (the print dialog's "Guardar PDF...") with the
        // defaults.
        {
            main->FileMenuClick();
            QAction* item
                = main->FileMenu->findChild<QAction*>(QStringLiteral("WordPrintMen"), Qt::FindDirectChildrenOnly);
            EXPECT_TRUE(item->isVisible());
            const QString file = out + QStringLiteral("/sheet%1.pdf").arg(table.size());
            files.saves.clear();
            files.saves.push_back(file);
            QStringList opened;
            ModalAnswers answer([&](QDialog& d) {
                opened << QString::fromLatin1(d.metaObject()->className());
                if (auto* sheet = qobject_cast<TWordPrintDi*>(&d)) {
                    sheet->PDFAction->click();
                    sheet->PDFBut->click();
                } else if (auto* print = qobject_cast<TThePrintDi*>(&d)) {
                    print->PDFBut->click();
                }
                return int(QDialog::Rejected);
            });
            MsgBoxes().Clear();
            item->trigger();
            SettleEvents();
            const bool sheet = lists || g.IsWordSearch();
            EXPECT_EQ(opened.value(0),
                      sheet ? QStringLiteral("qlx::TWordPrintDi") : QStringLiteral("qlx::TThePrintDi"));
            table << name + QStringLiteral(" × worksheet: opens ") + opened.join(u' ');
            EXPECT_TRUE(QFile::exists(file)) << AskedTexts().join(u'|').toStdString();
            if (QFile::exists(file)) {
                const QString text = Read(file);
                check(QStringLiteral("worksheet PDF"), text, firstPage(text).isEmpty() ? text : firstPage(text), true);
            }
        }

        // "Archivo > Exportar...", the dialog's own choices for the kind, to
        // a PDF printout, a text and a rich text file.
        for (const TExportFormat format : {ExfPDFPrint, ExfPlainTExt, ExfRichText}) {
            const QString ext = format == ExfPDFPrint ? QStringLiteral("pdf")
                : format == ExfPlainTExt              ? QStringLiteral("txt")
                                                      : QStringLiteral("rtf");
            const QString file = out + QStringLiteral("/dialog%1.%2").arg(table.size()).arg(ext);
            files.saves.clear();
            files.saves.push_back(file);
            bool offered = false;
            auto* timer = new QTimer(main);
            timer->setInterval(5);
            QObject::connect(timer, &QTimer::timeout, [&, timer] {
                auto* dlg = qobject_cast<TExportDi*>(QApplication::activeModalWidget());
                if (!dlg)
                    return;
                timer->stop();
                timer->deleteLater();
                dlg->SelectFormat(format);
                offered = dlg->SelectedFormat() == format;
                if (offered)
                    dlg->findChild<QPushButton*>(QStringLiteral("FileBut"))->click();
                dlg->reject();
            });
            timer->start();
            MsgBoxes().Clear();
            main->findChild<QAction*>(QStringLiteral("Export1"))->trigger();
            SettleEvents();
            const QString row = QStringLiteral("export dialog ") + ext;
            if (!QFile::exists(file)) {
                // Not offered for the kind, or refused with a reason (bars
                // a text grid cannot show).
                EXPECT_TRUE(!offered || !AskedTexts().isEmpty()) << row.toStdString();
                table << name + QStringLiteral(" × ") + row + QStringLiteral(": ")
                        + (offered ? QStringLiteral("refused, ") + AskedTexts().join(u'|')
                                   : QStringLiteral("not offered"));
                continue;
            }
            const QString text = Read(file);
            // What the dialog ticks at first is the user's to change: the
            // clues need not be among it.
            check(row, text, ext == u"pdf" ? firstPage(text) : QString(), false);
        }

        // The saved export settings and group, run as "Archivo > Formato de
        // exportación" runs them and through a macro.
        for (const QString& setting :
             {QStringLiteral("PDF con pistas"), QStringLiteral("Texto con pistas"), QStringLiteral("RTF con pistas")}) {
            for (bool macro : {false, true}) {
                const QString ext = setting.startsWith(u'P') ? QStringLiteral("pdf")
                    : setting.startsWith(u'T')               ? QStringLiteral("txt")
                                                             : QStringLiteral("rtf");
                const QString file = out + QStringLiteral("/s%1.%2").arg(table.size()).arg(ext);
                const QString row = setting + (macro ? QStringLiteral(" (macro)") : QString());
                MsgBoxes().Clear();
                QString refused;
                if (macro) {
                    QStringList told;
                    main->ExecuteMacroLines({QStringLiteral("[EXPORT(\"%1\",\"%2\")]").arg(setting, file)}, &told);
                    if (!QFile::exists(file))
                        refused = (told + AskedTexts()).join(u'|');
                } else {
                    try {
                        w->ExportSetting(setting, file);
                    } catch (const SimpleMessageException& e) {
                        refused = e.Message();
                    } catch (const EAbort&) {
                        refused = AskedTexts().join(u'|');
                    }
                }
                if (!refused.isEmpty() || !QFile::exists(file)) {
                    // Refused with a reason: bars a text grid cannot show, or
                    // nothing asked for that the kind has (a coded puzzle's
                    // text has no puzzle grid and no clues).
                    EXPECT_FALSE(refused.isEmpty());
                    EXPECT_TRUE(setting.startsWith(u'T') && (g.HasBars() || coded)) << refused.toStdString();
                    table << name + QStringLiteral(" × ") + row + QStringLiteral(": refused, ") + refused;
                    continue;
                }
                const QString text = Read(file);
                const bool withSolution = !setting.startsWith(u'T');
                check(row, text, ext == u"pdf" ? firstPage(text) : withSolution ? QString() : text, true);
            }
        }
        {
            const QString base = out + QStringLiteral("/g%1.").arg(table.size());
            const QString file = base + QStringLiteral("pdf");
            QStringList told;
            MsgBoxes().Clear();
            main->ExecuteMacroLines({QStringLiteral("[EXPORTGROUP(\"Todo con pistas\",\"%1\")]").arg(file)}, &told);
            QStringList made;
            for (const QString& ext : {QStringLiteral("pdf"), QStringLiteral("txt"), QStringLiteral("rtf")}) {
                const QString f = base + ext;
                if (QFile::exists(f)) {
                    made << ext;
                    const QString text = Read(f);
                    check(QStringLiteral("group (macro) ") + ext, text,
                          ext == u"pdf"       ? firstPage(text)
                              : ext == u"txt" ? text
                                              : QString(),
                          true);
                }
            }
            // The group stops at the text a barred (not a sudoku's boxes) or
            // coded puzzle refuses.
            EXPECT_EQ(made.size(), (g.HasBars() && !g.IsSudoku()) || coded ? 1 : 3) << made.join(u' ').toStdString();
            table << name + QStringLiteral(" × group (macro): made ") + made.join(u' ') + QStringLiteral("; said ")
                    + (told + AskedTexts()).join(u'|');
        }

        // "Exportar > Página web imprimible", the dialog's defaults.
        {
            const QString page = Folder(QStringLiteral("web%1").arg(table.size())) + QStringLiteral("/p.html");
            files.saves.clear();
            files.saves.push_back(page);
            ModalAnswers answers([&](QDialog& d) {
                if (d.objectName() == QLatin1String("ExportWebStaticDi"))
                    if (auto* b = d.findChild<QPushButton*>(QStringLiteral("HTMExpBut")))
                        b->click();
                return int(QDialog::Rejected);
            });
            MsgBoxes().Clear();
            main->findChild<QAction*>(QStringLiteral("Printablestaticpage1"))->trigger();
            SettleEvents();
            if (!QFile::exists(page)) {
                ADD_FAILURE() << "@@ " << style.name << " × static web page: none made "
                              << AskedTexts().join(u'|').toStdString();
                table << name + QStringLiteral(" × static web page: none made");
            } else {
                const QString text = Read(page);
                check(QStringLiteral("static web page"), text, text.section(QStringLiteral("Solución"), 0, 0), true);
            }
        }

        // "Archivo > Estadísticas": the clues to write are the kind's own.
        {
            const TPuzzleStats s = GetStats(g, TLetterSortOrder::LetSortAlph);
            QString result = QStringLiteral("unwritten %1, clue characters %2").arg(s.Unwritten).arg(s.ClueChars);
            if (arrows) {
                // Astro (across from the corner) and Mamá (down) are written;
                // the five other words have no clue square.
                EXPECT_EQ(s.Unwritten, 5);
                EXPECT_EQ(s.ClueChars, QStringLiteral("9"));
            } else if (lists) {
                EXPECT_EQ(s.Unwritten, 0);
            }
            EXPECT_EQ(s.ClueLists || s.ClueSquareClues, lists || arrows);
            if (!s.ClueLists && !s.ClueSquareClues)
                result = QStringLiteral("no clue figures");
            table << name + QStringLiteral(" × statistics: ") + result;
        }
        CloseSaved(w);
    }
    std::cout << "@@ table\n" << table.join(u'\n').toStdString() << std::endl;
}
