// Plain text of grids and lists, clue import and paste.

#include "tests/gridio/ClueListFixtures.h"

#include "base/Exceptions.h"
#include "grid/History.h"
#include "gridio/PlainText.h"

#include <QClipboard>
#include <QGuiApplication>

namespace qlx::test {
namespace {

// The centre block leaves four answers: CAT (1 across), BOW (3 across), CAB (1 down) and TOW (2
// down). Number 2 sits at square 3,1 and number 3 at 1,3; the clue and import tests below count on
// these places.
const std::vector<QString> kSmall = {QStringLiteral("CAT"), QStringLiteral("A#O"), QStringLiteral("BOW")};

TEST(PlainText, GridRowsWithBlocksAndMultiLetterSquares)
{
    // Declared before the grid that receives its address, so it is destroyed after the grid. The
    // other tests keep the same order.
    FakeGridHost host = ClueHost();
    // In these rows "#" is a block, "." a blank square and "~" a void. The blank at 3,1 gets two
    // letters on the next line.
    auto g = MakeClueGrid({QStringLiteral("A#."), QStringLiteral("~BC")}, &host);
    g->GetSq(3, 1)->SetLetterText(QStringLiteral("TH"));
    g->GetSq(2, 2)->SetPuzVisible(true);
    TPlainTextOpts o;
    o.BlockCh = u'#';
    o.VoidCh = u'.';
    // A square with several letters is written between bars, |TH|, so that a reader can tell it
    // from two squares. The void at 1,2 comes out as VoidCh, and each row ends with CR LF.
    EXPECT_EQ(g->GetPlainText(TExportWhats{ExpSolution}, o), QStringLiteral("A#|TH|\r\n.BC\r\n"));
    // The puzzle shows only the letters marked visible.
    EXPECT_EQ(g->GetPlainText(TExportWhats{ExpPuzzle}, o), QStringLiteral("?#?\r\n.B?\r\n"));
    // With both parts asked for, the solution comes first and one empty line separates it from the
    // puzzle.
    EXPECT_EQ(g->GetPlainText(TExportWhats{ExpSolution, ExpPuzzle}, o),
              QStringLiteral("A#|TH|\r\n.BC\r\n\r\n?#?\r\n.B?\r\n"));
}

TEST(PlainText, BarsCannotBeWritten)
{
    FakeGridHost host = ClueHost();
    auto g = MakeClueGrid(kSmall, &host);
    g->GetSq(2, 1)->SetLeftBar(true);
    TPlainTextOpts o;
    EXPECT_THROW(g->GetPlainText(TExportWhats{ExpSolution}, o), EAbort);
    // An ASSERT, because the next line reads element 0, which must exist.
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(MsgBoxes().Asked()[0].text, QStringLiteral("La grilla contiene barras que no pueden exportarse a texto"));
    // The clue lists alone have no grid to refuse.
    EXPECT_NO_THROW(g->GetPlainText(TExportWhats{ExpClues}, o));
}

TEST(PlainText, TabExpansion)
{
    struct Case {
        const char* in;
        const char* sep;
        int width;
        const char* out;
    };
    // The tab before a number is dropped and the one after it becomes the separator; "TB", in
    // either case, stands for a real tab. The width pads the number on the left: at width 3, "1"
    // gets two spaces and "102" none, and "1/2" at width 4 gets one. Two tabs in a row give one
    // separator, as in "x:y". "9." has no tab before it and stays unpadded even at width 3.
    for (const Case& c : {Case{"\t1\tUno\n\t12\tDoce", " ", 0, "1 Uno\n12 Doce"},
                          Case{"\t1\tUno\n\t12\tDoce", "TB", 2, " 1\tUno\n12\tDoce"},
                          Case{"\t1\tUno\n\t102\tCiento", ". ", 3, "  1. Uno\n102. Ciento"},
                          Case{"\t1/2\tVinculada", "tb", 4, " 1/2\tVinculada"}, Case{"x\t\ty", ":", 0, "x:y"},
                          Case{"9.\tZ", " ", 3, "9. Z"}})
        EXPECT_EQ(ExpandPlainTextTabs(QString::fromLatin1(c.in), QString::fromLatin1(c.sep), c.width),
                  QString::fromLatin1(c.out))
            << c.in;
}

TEST(PlainText, ClueListsAsText)
{
    FakeGridHost host = ClueHost();
    auto g = MakeClueGrid(kSmall, &host);
    // The last argument is the clue's format, which the list prints in brackets after the text,
    // here "(3)". "Arco" below has none and gets no brackets. 2 down is left without a clue on
    // purpose, to show the placeholder text.
    SetClue(*g, 1, 1, true, QStringLiteral("Felino {x}"), QStringLiteral("3"));
    SetClue(*g, 1, 3, true, QStringLiteral("Arco"));
    SetClue(*g, 1, 1, false, QStringLiteral("Taxi"));
    g->ClueSettings().ClueProps.NumPeriod = true;
    g->ClueSettings().ClueProps.PrintFormat = 1;
    TPlainTextOpts o;
    o.AlignRight = true;
    o.ClueNumTxt = QStringLiteral("TB");
    o.WithAnswers = true;
    o.AnswerCase = ExpUpper;
    EXPECT_EQ(g->GetPlainText(TExportWhats{ExpClues}, o).toStdString(),
              std::string("Horizontales\r\n1.\tFelino {x} (3)\tCAT\r\n3.\tArco\tBOW\r\n\r\n"
                          "Verticales\r\n1.\tTaxi\tCAB\r\n2.\tNinguna pista\tTOW"));
    g->ClueSettings().ClueProps.NumPeriod = false;
    o.WithAnswers = false;
    o.ClueNumTxt = QStringLiteral(" ");
    // The answer list runs on in one paragraph for each direction: commas between answers, a full
    // stop at the end and an empty line between the two. It shows the answers although WithAnswers
    // is now off.
    EXPECT_EQ(g->GetPlainText(TExportWhats{ExpAnswers}, o).toStdString(),
              std::string("Horizontales: 1 CAT, 3 BOW.\r\n\r\nVerticales: 1 CAB, 2 TOW."));
}

// ---------------------------------------------------------------- import

QStringList Lines(const char* text)
{
    // Empty lines are kept as empty strings, so the importer under test has to cope with them
    // itself.
    return QString::fromUtf8(text).split(u'\n');
}

QString ClueOf(const TGrid& g, int x, int y, bool across)
{
    const TClue* c = g.GetSq(x, y)->Clue(across);
    return c ? c->TextClue : QStringLiteral("<none>");
}

TEST(ClueImport, HeadingsNumbersAndSlots)
{
    // The expected clue texts, in the order in which lines without headings are dealt out: 1
    // across, 3 across, 1 down, 2 down.
    struct Case {
        const char* text;
        const char* a1;
        const char* a3;
        const char* d1;
        const char* d2;
    };
    for (const Case& c : {
             Case{"<ACROSS>\n1. Uno\n3. Tres\n<DOWN>\n1 Abajo\n2\tDos", "Uno", "Tres", "Abajo", "Dos"},
             // A backslash escapes the next character (the list's writer
             // doubles its own); it no longer cuts the clue.
             Case{"\n  Across  \n1...puntos\n3/barra\n\nDOWN\n1 a\\\\resto\n2 b", "...puntos", "barra", "a\\resto",
                  "b"},
             // A digit before the word: no heading, a clue.
             Case{"1 ACROSS\nx\ny\nz", "ACROSS", "x", "y", "z"},
             // Few across slots: numbers go even when lines start with letters.
             Case{"Horizontales\nUno\nDos\nVerticales\nTres\nCuatro", "Uno", "Dos", "Tres", "Cuatro"},
             // Linked answers are listed under the numbers of all their
             // slots, a direction letter where a square starts two: the
             // whole number goes, not only its first part.
             Case{"Horizontales\n1/2. Uno y dos\n3/1V/2. Tres\nVerticales\n1 a\n2. 4x4", "Uno y dos", "Tres", "a",
                  "4x4"},
             // A clue that starts with a number keeps it.
             Case{"Horizontales\n1. 1984\n3/2 2/3\nVerticales\n1 a\n2 b", "1984", "2/3", "a", "b"},
         }) {
        // The recorded messages outlive one round of the loop. Without this, a warning from an
        // earlier case would also fail the check at the end of the later ones.
        MsgBoxes().Clear();
        FakeGridHost host = ClueHost();
        auto g = MakeClueGrid(kSmall, &host);
        g->ImportClues(Lines(c.text));
        EXPECT_EQ(ClueOf(*g, 1, 1, true), QString::fromUtf8(c.a1)) << c.text;
        EXPECT_EQ(ClueOf(*g, 1, 3, true), QString::fromUtf8(c.a3)) << c.text;
        EXPECT_EQ(ClueOf(*g, 1, 1, false), QString::fromUtf8(c.d1)) << c.text;
        EXPECT_EQ(ClueOf(*g, 3, 1, false), QString::fromUtf8(c.d2)) << c.text;
        EXPECT_TRUE(MsgBoxes().Asked().empty()) << c.text;
    }
}

TEST(ClueImport, CarriesOverAnswerDataAndUndoesInOneStep)
{
    FakeGridHost host = ClueHost();
    // 3,1 is left blank here, unlike in kSmall, to see what the import does with unfilled squares.
    auto g = MakeClueGrid({QStringLiteral("CA."), QStringLiteral("A#O"), QStringLiteral("BOW")}, &host);
    SetClue(*g, 1, 3, true, QStringLiteral("Viejo"), QStringLiteral("1,2"));
    TClue* old = g->GetSq(1, 3)->Clue(true);
    old->Citation = QStringLiteral("fuente");
    old->IsTheme = true;
    old->Tags = {QStringLiteral("t1")};
    old->Solution = QStringLiteral("b-ow");
    // Four lines without headings fill the four slots in order, so "3 Nuevo" lands on the clue
    // prepared above. It brings no format, and the old "1,2" must stay; "(2,1)" in the first line
    // is taken as the format of 1 across.
    g->ImportClues(Lines("1 Uno (2,1)\n3 Nuevo\n1 Abajo\n2 Dos"));
    // Looked up again after the import, so the checks do not depend on the old pointer still being
    // the square's clue.
    const TClue* c = g->GetSq(1, 3)->Clue(true);
    EXPECT_EQ(c->TextClue, QStringLiteral("Nuevo"));
    EXPECT_EQ(c->Citation, QStringLiteral("fuente"));
    EXPECT_EQ(c->Format, QStringLiteral("1,2"));
    EXPECT_TRUE(c->IsTheme);
    EXPECT_EQ(c->Tags, QStringList{QStringLiteral("t1")});
    EXPECT_EQ(g->GetSq(1, 1)->Clue(true)->Format, QStringLiteral("2,1"));
    // The blank square became "?", and one undo brings the blank back.
    EXPECT_EQ(g->GetSq(3, 1)->LetterText(), QStringLiteral("?"));
    g->SetCursorPos(QPoint(3, 1)); // the first undo would only show the place
    g->Undo();
    EXPECT_TRUE(g->GetSq(3, 1)->IsBlank());
    // Undoing the import does not mark the grid as unchanged.
    EXPECT_TRUE(g->HasChanged());
}

TEST(ClueImport, TooFewLinesChangeNothing)
{
    FakeGridHost host = ClueHost();
    auto g = MakeClueGrid({QStringLiteral("CA."), QStringLiteral("A#O"), QStringLiteral("BOW")}, &host);
    SetClue(*g, 1, 1, true, QStringLiteral("Antes"));
    // Noted before the import, to show afterwards that the refused import left no step in the
    // history.
    const int history = g->HistList()->HistPos();
    // Three lines for four slots. The blank at 3,1 must not have turned into "?" either, so
    // nothing is left half imported.
    EXPECT_THROW(g->ImportClues(Lines("1 Uno\n3 Tres\n1 Abajo")), EAbort);
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(MsgBoxes().Asked()[0].text,
              QStringLiteral("Formato incorrecto: los archivos de texto no tienen suficientes pistas"));
    EXPECT_EQ(MsgBoxes().Asked()[0].caption, QStringLiteral("Abrir rompecabezas"));
    EXPECT_EQ(ClueOf(*g, 1, 1, true), QStringLiteral("Antes"));
    EXPECT_TRUE(g->GetSq(3, 1)->IsBlank());
    EXPECT_EQ(g->HistList()->HistPos(), history);
}

TEST(ClueImport, TooManyLinesWarn)
{
    FakeGridHost host = ClueHost();
    auto g = MakeClueGrid(kSmall, &host);
    // The first four lines fill the four slots and "sobra" is left over. The user is warned, but
    // the import is still carried out, as the check of 2 down shows.
    g->ImportClues(Lines("a\nb\nc\nd\n\nsobra"));
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(MsgBoxes().Asked()[0].text,
              QStringLiteral("Cuidado: el archivo de texto parece tener demasiadas líneas de "
                             "pista - importar podría no ser correcto"));
    EXPECT_EQ(ClueOf(*g, 3, 1, false), QStringLiteral("d"));
    MsgBoxes().Clear();
    // A lone "-" after the last clue does not count as a surplus line.
    g->ImportClues(Lines("a\nb\nc\nd\n-"));
    EXPECT_TRUE(MsgBoxes().Asked().empty());
}

// ---------------------------------------------------------------- paste

QString Row(const TGrid& g, int y)
{
    QString s;
    for (int x = 1; x <= g.xmax(); ++x) {
        const TSquare* sq = g.GetSq(x, y);
        // A square with several letters would add them all, so a character's place in the result
        // equals its column only while squares hold single letters.
        s += sq->IsBlock() ? QStringLiteral("#") : sq->IsBlank() ? QStringLiteral(".") : sq->LetterText();
    }
    return s;
}

void SelectRun(TGrid& g, int y, int x1, int x2)
{
    for (int x = x1; x <= x2; ++x)
        g.GetSq(x, y)->SetSelected(true);
    // The squares are marked directly, so the grid's own selection flag is set here to agree with
    // them. The cursor then moves to the start of the run; a test that needs it elsewhere must
    // place it after this call.
    g.Input().SomeSel = true;
    g.SetCursorPos(QPoint(x1, y));
}

TEST(Paste, FitsTheWordIntoTheSelection)
{
    struct Case {
        const char* row;
        const char* text;
        bool noBlocks;
        TSymmetry sym;
        const char* after;
    };
    // In ".A..A..", AB cannot start at square 1, where its B would meet the A. It fits at 2, and
    // square 1 becomes a block; the square after the word stays blank. In "....X..", squares 1 to
    // 3 would fit but cover only blanks, 4 clashes with the X, and so 5 is taken.
    for (const Case& c : {
             // The first offset whose letters fit; the square before becomes a block.
             Case{".A..A..", "ab", false, TSymmetry::NoSym, "#AB.A.."},
             // Offsets under which the run is all blank come last.
             Case{"....X..", "xy", false, TSymmetry::NoSym, "...#XY."},
             // With symmetry no block is added.
             Case{"....X..", "xy", false, TSymmetry::NormSym, "....XY."},
             // A trailing line break is not part of the word.
             Case{"...C...", "ABC\r\n", false, TSymmetry::NoSym, "#ABC..."},
         }) {
        FakeGridHost host = ClueHost();
        auto g = MakeClueGrid({QString::fromLatin1(c.row)}, &host);
        g->EditRules().Sym = c.sym;
        SelectRun(*g, 1, 1, 7);
        EXPECT_TRUE(g->Paste(QString::fromLatin1(c.text))) << c.row;
        EXPECT_EQ(Row(*g, 1), QString::fromLatin1(c.after)) << c.row << " " << c.text;
    }
}

TEST(Paste, BarsInsteadOfBlocks)
{
    FakeGridHost host = ClueHost();
    auto g = MakeClueGrid({QStringLiteral("...X...")}, &host);
    g->EditRules().NoBlocks = true;
    SelectRun(*g, 1, 1, 7);
    EXPECT_TRUE(g->Paste(QStringLiteral("XY")));
    // XY starts on the X at square 4. The square before it stays blank, and the bar on the left of
    // square 4 marks the start of the word instead.
    EXPECT_EQ(Row(*g, 1), QStringLiteral("...XY.."));
    EXPECT_TRUE(g->GetSq(4, 1)->LeftBar());
}

TEST(Paste, InexactWordsGoToTheSlotAtTheCursor)
{
    FakeGridHost host = ClueHost();
    auto g = MakeClueGrid({QStringLiteral("....."), QStringLiteral("#...#")}, &host);
    g->SetCursorPos(QPoint(3, 1));
    SelectRun(*g, 1, 1, 5);
    // Selecting moved the cursor to square 1. Back at 3, it shows that the word goes to the start
    // of the slot, not to the cursor.
    g->SetCursorPos(QPoint(3, 1));
    // "?" makes the word inexact: it goes to the start of the slot, without the question marks.
    EXPECT_TRUE(g->Paste(QStringLiteral("ab?")));
    EXPECT_EQ(Row(*g, 1), QStringLiteral("AB..."));
    // Nothing fits: nothing is written and the status bar says so.
    g->ClearSelection();
    // Three letters have a single place in three squares, and there the first Q meets the A
    // already written.
    SelectRun(*g, 1, 1, 3);
    EXPECT_FALSE(g->Paste(QStringLiteral("QQQ")));
    EXPECT_EQ(Row(*g, 1), QStringLiteral("AB..."));
    EXPECT_FALSE(host.status.isEmpty());
    // The clipboard's first line.
    g->ClearSelection();
    // The spaces around the word and the whole second line must not reach the grid.
    QGuiApplication::clipboard()->setText(QStringLiteral("  xyz \nsecond"));
    g->SetCursorPos(QPoint(2, 2));
    // Square 2,2 also lies in a down slot, so the direction decides that the word goes into row 2.
    // There it fills the three squares between the blocks.
    g->SetCurDirec(true);
    // An empty argument makes Paste read the clipboard.
    EXPECT_TRUE(g->Paste(QString()));
    EXPECT_EQ(Row(*g, 2), QStringLiteral("#XYZ#"));
}

TEST(Paste, LockedGridTakesNothing)
{
    FakeGridHost host = ClueHost();
    auto g = MakeClueGrid({QStringLiteral("...")}, &host);
    g->EditRules().LockedGrid = true;
    // The three letters would fit the blank row exactly, so the lock is what makes Paste return
    // false.
    EXPECT_FALSE(g->Paste(QStringLiteral("ABC")));
    EXPECT_EQ(Row(*g, 1), QStringLiteral("..."));
}

} // namespace
} // namespace qlx::test
