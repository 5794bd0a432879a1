// The .puz and iPuz writers: what they write reads back into the same puzzle
// (squares, rebus texts, circles, voids, unchecked squares, bars, clues,
// texts); the version follows the text; refusals write nothing; and a seeded
// run of damaged files through both readers never crashes.

#include "TestSupport.h"
#include "base/Random.h"
#include "formats/ForeignWriters.h"
#include "formats/IPuzReader.h"
#include "formats/PuzFile.h"
#include "formats/PuzImport.h"
#include "grid/Grid.h"
#include "grid/History.h"
#include "tests/grid/GridFakes.h"

#include <QRegularExpression>

#include <functional>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

// 5 × 5 with a rebus square (1,1), a void (3,2), blocks, unchecked squares
// in column 3, circles; with bars, PARIS is cut into PAR and IS.
std::unique_ptr<TGrid> Sample(bool bars, const QString& title = QStringLiteral("Muestra"))
{
    // The rows are counted from 0 and the squares from 1, hence rows[y - 1][x - 1]. A '#' becomes
    // a block by putting a space, and ':' takes the square out of the grid, so "O#:#A" gives O,
    // block, void, block, A.
    const char* rows[5] = {"HEART", "O#:#A", "PARIS", "E###K", "SIDES"};
    auto g = std::make_unique<TGrid>(5, 5);
    for (int y = 1; y <= 5; ++y)
        for (int x = 1; x <= 5; ++x) {
            const char c = rows[y - 1][x - 1];
            TSquare* sq = g->GetSq(x, y);
            if (c == '#')
                g->PutChar(QStringLiteral(" "), sq);
            else if (c == ':')
                g->RemoveSquare(sq);
            else
                g->PutChar(QString(QLatin1Char(c)), sq);
        }
    // The square held the single H of HEART until here. Setting its text to HEY makes it the
    // grid's one multi-letter square, which a .puz has to carry in its rebus table, apart from the
    // solution grid.
    g->GetSq(1, 1)->SetLetterText(QStringLiteral("HEY"));
    g->GetSq(2, 3)->SetBackgroundShape(TBackgroundShape::shpCircle);
    g->GetSq(4, 5)->SetBackgroundShape(TBackgroundShape::shpCircle);
    if (bars) {
        g->GetSq(4, 3)->SetLeftBar(true);
        g->UpdateAttribs(QPoint(4, 3));
    }
    // This comes after the letters, blocks and bar are in place, because the loop below asks which
    // squares start a word, and the bar adds a start at (4,3).
    g->GetNewNumbers();
    g->Texts().TitleText = title;
    g->Texts().Instructions = QStringLiteral("Lea con calma");
    g->Texts().AuthorText = QStringLiteral("Núria");
    g->Texts().CopyText = QStringLiteral("© 2026");
    g->Texts().DescriptText = QStringLiteral("Notas del autor");
    // The running number gives each clue a text of its own, so a clue that lands in another slot
    // on the way back shows up as a difference. The accented letter checks the text encoding as
    // well.
    int n = 0;
    for (int i = 0; i < g->xmaxymax(); ++i)
        for (const bool across : {true, false})
            if (g->Square(i)->IsLet() && g->Square(i)->HasStart(across)) {
                TClue* c = g->Square(i)->GetMakeClue(across);
                c->TextClue = QStringLiteral("Pista %1 con acento é").arg(++n);
                // The format starts as the size of the slot's string, and the unbarred sample then
                // replaces that of PARIS with "3,2", to check that a format with a comma survives
                // too. With the bar the slot at (1,3) is just PAR, so it keeps its computed
                // format.
                c->Format = QString::number(g->GetGridString(g->Square(i)->Pos(), across).size());
            }
    if (!bars)
        g->GetSq(1, 3)->Clue(true)->Format = QStringLiteral("3,2");
    // Word formats travel in a .puz clue only where the printout shows them.
    g->ClueSettings().ClueProps.PrintFormat = 1;
    return g;
}

// Compares two grids square by square, with the first as the expected one. Bars are compared on
// request, since the .puz trip has none to offer. An ASSERT that fails in here leaves this helper
// alone, and the calling test goes on after it.
void ExpectSame(const TGrid& a, const TGrid& b, bool bars)
{
    // The sizes must agree before the loop, which runs over the first grid's squares and uses the
    // same index in the second.
    ASSERT_EQ(a.xmax(), b.xmax());
    ASSERT_EQ(a.ymax(), b.ymax());
    for (int i = 0; i < a.xmaxymax(); ++i) {
        const TSquare* p = a.Square(i);
        const TSquare* q = b.Square(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(p->BlockType(), q->BlockType());
        // Letters are compared on letter squares; for blocks and voids the equal block type above
        // is what counts.
        if (p->IsLet()) {
            EXPECT_EQ(p->LetterText(), q->LetterText());
        }
        EXPECT_EQ(p->BackgroundShape(), q->BackgroundShape());
        if (bars) {
            EXPECT_EQ(p->LeftBar(), q->LeftBar());
            EXPECT_EQ(p->TopBar(), q->TopBar());
        }
        for (const bool across : {true, false}) {
            const TClue* c = p->Clue(across);
            const TClue* d = q->Clue(across);
            // A clue must be there in both grids or in neither. This is an ASSERT because d is
            // dereferenced below once c is known to exist; the printed value tells the direction,
            // 1 for across.
            ASSERT_EQ(c == nullptr, d == nullptr) << across;
            if (c) {
                EXPECT_EQ(c->TextClue, d->TextClue);
                EXPECT_EQ(c->Format, d->Format);
            }
        }
    }
    EXPECT_EQ(a.Texts().TitleText, b.Texts().TitleText);
    EXPECT_EQ(a.Texts().Instructions, b.Texts().Instructions);
    EXPECT_EQ(a.Texts().AuthorText, b.Texts().AuthorText);
    EXPECT_EQ(a.Texts().CopyText, b.Texts().CopyText);
    EXPECT_EQ(a.Texts().DescriptText, b.Texts().DescriptText);
}

} // namespace

TEST(ForeignWriters, PuzRoundTripKeepsEverySquareClueAndText)
{
    // The two titles differ in what code page 1252 can hold. "Muestra", with the accents and the ©
    // of the other texts, fits it and gives version 1.3; the Greek title does not and gives 2.0,
    // whose texts are UTF-8. The rest of the puzzle is the same in both rounds.
    for (const QString& title : {QStringLiteral("Muestra"), QStringLiteral("Ωμέγα")}) {
        auto g = Sample(false, title);
        const QByteArray bytes = AcrossFileBytes(*g, {});
        TPuzzle p;
        p.Load(bytes);
        EXPECT_EQ(p.version, title == QStringLiteral("Muestra") ? QStringLiteral("1.3") : QStringLiteral("2.0"));
        // The rebus table holds one entry for the one multi-letter square, its key 0 padded to two
        // characters. Any change of padding or separator breaks this comparison even where a
        // reader would still find HEY.
        EXPECT_EQ(p.extensions.at("RTBL"), QByteArray(" 0:HEY;"));
        TGrid back(5, 5);
        PuzzleToGrid(p, back, false, false);
        back.GetNewNumbers();
        ExpectSame(*g, back, false);
        // The grid's history must be switched on once the import is over.
        EXPECT_TRUE(back.HistList()->HistOn);
    }
}

TEST(ForeignWriters, IPuzRoundTripKeepsBarsToo)
{
    // The barred round passes true on to ExpectSame, so the left and top bars are compared as
    // well. In the unbarred round the PARIS slot carries "3,2", which checks a compound format in
    // iPuz.
    for (const bool bars : {false, true}) {
        auto g = Sample(bars);
        const QByteArray bytes = IPuzFileBytes(*g, {});
        const QJsonDocument d = QJsonDocument::fromJson(bytes);
        ASSERT_TRUE(d.isObject());
        TGrid back(5, 5);
        ReadIPuz(back, d.object());
        ExpectSame(*g, back, bars);
    }
}

TEST(ForeignWriters, IPuzSudokuRoundTrip)
{
    TGrid g(4, 4);
    // The kind is set before the boxes and the values, and the receiving grid below is likewise
    // made a sudoku before it is read into.
    g.SetSudoku();
    g.MakeSudokuGrid(2, 2);
    const char* rows[4] = {"1234", "3412", "2143", "4321"};
    for (int y = 1; y <= 4; ++y)
        for (int x = 1; x <= 4; ++x) {
            g.PutChar(QString(QLatin1Char(rows[y - 1][x - 1])), g.GetSq(x, y));
            // Just the diagonal is given to the solver, 4 squares of 16. The solution holds a
            // value in all 16, so the comparison below can tell a lost value from a lost given.
            g.GetSq(x, y)->SetPuzVisible(x == y);
        }
    const QJsonDocument d = QJsonDocument::fromJson(IPuzFileBytes(g, {}));
    TGrid back(4, 4);
    back.SetSudoku();
    ReadIPuz(back, d.object());
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(back.Square(i)->LetterText(), g.Square(i)->LetterText()) << i;
        EXPECT_EQ(back.Square(i)->PuzVisible(), g.Square(i)->PuzVisible()) << i;
    }
    int w = 0, h = 0;
    back.GetSudokuBoxSize(w, h);
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
}

TEST(ForeignWriters, OptionsAndRefusals)
{
    auto g = Sample(false);
    TPuzzle restricted;
    // Options are passed as "Name=value" strings. One load checks two of them at once: AcRestrict
    // shows in solution_state as 2, and AcDiagramless in puzzletype as 0x0401.
    restricted.Load(AcrossFileBytes(*g, {QStringLiteral("AcRestrict=1"), QStringLiteral("AcDiagramless=1")}));
    EXPECT_EQ(restricted.solution_state, 2);
    EXPECT_EQ(restricted.puzzletype, 0x0401);
    const QJsonObject noSolution
        = QJsonDocument::fromJson(IPuzFileBytes(*g, {QStringLiteral("ipuzRestrict=1")})).object();
    // A restricted iPuz leaves the "solution" member out altogether, rather than writing it empty.
    EXPECT_FALSE(noSolution.contains(QStringLiteral("solution")));

    // Bars have no place in a .puz file: refused, and the target is untouched.
    auto barred = Sample(true);
    const QString target = TempDir() + QStringLiteral("/x.puz");
    {
        // The inner block closes the file before the export runs, so that "old" has really reached
        // the disk. It is the content that must still be there after the refusal.
        QFile f(target);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    EXPECT_THROW(ExportAcross(*barred, {}, target), SimpleMessageException);
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("old"));

    // More than 255 different rebus texts do not fit the rebus grid's bytes.
    TGrid big(17, 17);
    // A 17 × 17 grid has 289 squares, and k gives them the texts R0 to R288, all different and all
    // longer than one letter. That is 34 more than the 255 that fit.
    int k = 0;
    for (int i = 0; i < big.xmaxymax(); ++i)
        big.Square(i)->SetLetterText(QStringLiteral("R%1").arg(k++));
    EXPECT_THROW(AcrossFileBytes(big, {}), SimpleMessageException);

    // The same path is now written with a puzzle the format can hold. The old content must be
    // gone, and the file must hold just what AcrossFileBytes returns for the same grid and
    // options.
    ExportAcross(*g, {}, target);
    QFile written(target);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), AcrossFileBytes(*g, {}));
}

// CAT / A#O / BOW, titled, with a clue and a word format on every slot.
static std::unique_ptr<TGrid> Small()
{
    // The block in the middle leaves four slots: CAT and CAB from (1,1), TOW down from (3,1) and
    // BOW across from (1,3). Several tests below change this grid by position, so a new shape or
    // clue order here changes what they expect.
    auto g = std::make_unique<TGrid>(3, 3);
    Paint(*g, {QStringLiteral("CAT"), QStringLiteral("A#O"), QStringLiteral("BOW")});
    g->GetNewNumbers();
    g->Texts().TitleText = QStringLiteral("Prueba");
    g->Texts().AuthorText = QStringLiteral("Ana");
    g->Texts().CopyText = QStringLiteral("© 2026");
    // The clues are listed in the order a .puz stores them, by the number of the starting square
    // and across before down. So p.clues[0] is Felino, [1] Taxi, [2] Remolcar and [3] Arco in the
    // tests that load the file.
    const struct {
        int x, y;
        bool across;
        const char* text;
    } clues[] = {{1, 1, true, "Felino"}, {1, 1, false, "Taxi"}, {3, 1, false, "Remolcar"}, {1, 3, true, "Arco"}};
    for (const auto& c : clues) {
        TClue* clue = g->GetSq(c.x, c.y)->GetMakeClue(c.across);
        clue->TextClue = QString::fromUtf8(c.text);
        clue->Format = QStringLiteral("3");
    }
    return g;
}

TEST(ForeignWriters, PuzOfAPlainPuzzleIsTheFormatsFileToTheByte)
{
    // Header, checksums, grid, texts and clues as the format lays them out;
    // no clue carries "(3)", since the printout prints no word formats.
    const QByteArray golden("\xcf\x3f\x41\x43\x52\x4f\x53\x53\x26\x44\x4f\x57\x4e\x00\x00\x52"
                            "\x49\xdc\x11\x42\x13\x89\xa6\x33\x31\x2e\x33\x00\x00\x00\x00\x00"
                            "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x03\x03\x04\x00"
                            "\x01\x00\x00\x00\x43\x41\x54\x41\x2e\x4f\x42\x4f\x57\x2d\x2d\x2d"
                            "\x2d\x2e\x2d\x2d\x2d\x2d\x50\x72\x75\x65\x62\x61\x00\x41\x6e\x61"
                            "\x00\xa9\x20\x32\x30\x32\x36\x00\x46\x65\x6c\x69\x6e\x6f\x00\x54"
                            "\x61\x78\x69\x00\x52\x65\x6d\x6f\x6c\x63\x61\x72\x00\x41\x72\x63"
                            "\x6f\x00\x00",
                            115);
    auto g = Small();
    // Both sides are compared as spaced hex text, so a failure prints the bytes in a readable
    // form, zero bytes included. Any change to the texts, clues or letters of Small changes this
    // file and its checksums.
    EXPECT_EQ(AcrossFileBytes(*g, {}).toHex(' ').toStdString(), golden.toHex(' ').toStdString());
}

TEST(ForeignWriters, PuzCluesCarryTheWordFormatWherePrinted)
{
    // A print setting, the format of 1 across, and the clue text the file should then hold. The
    // slot is three letters long, which is what makes "3" a plain length and "2,1" a compound
    // format.
    struct Case {
        uint8_t printFormat;
        const char* format;
        const char* clue;
    };
    // With 0 neither format is written. With 1 even the plain "3" is added to the clue. With 2 the
    // plain length is left out while "2,1" is written as "Felino (2,1)".
    for (const Case& c : {Case{0, "3", "Felino"}, Case{0, "2,1", "Felino"}, Case{1, "3", "Felino (3)"},
                          Case{2, "3", "Felino"}, Case{2, "2,1", "Felino (2,1)"}}) {
        auto g = Small();
        g->ClueSettings().ClueProps.PrintFormat = c.printFormat;
        g->GetSq(1, 1)->Clue(true)->Format = QString::fromLatin1(c.format);
        TPuzzle p;
        p.Load(AcrossFileBytes(*g, {}));
        // The count is asserted first, because the next line indexes the list.
        ASSERT_EQ(p.clues.size(), 4);
        EXPECT_EQ(p.clues[0], QString::fromLatin1(c.clue)) << int(c.printFormat) << " " << c.format;
    }
}

TEST(ForeignWriters, PuzScrambledSolutionUnlocksWithTheKeyShown)
{
    auto g = Small();
    const QString target = TempDir() + QStringLiteral("/s.puz");
    // The message boxes are recorded in a list shared by the tests, so it is emptied before a
    // count is taken from it.
    MsgBoxes().Clear();
    ExportAcross(*g, {QStringLiteral("AcScrambleSolution=1")}, target);
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    const QString said = MsgBoxes().Asked()[0].text;
    // The key is told to the user in the message and nowhere else in this test's reach, so it is
    // read from there: four digits from 1 to 9, with no zero, after "clave" and before a full
    // stop.
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("clave ([1-9]{4})\\.")).match(said);
    ASSERT_TRUE(m.hasMatch()) << said.toStdString();
    const int key = m.captured(1).toInt();

    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    TPuzzle p;
    p.Load(f.readAll());
    EXPECT_EQ(p.solution_state, 4);
    EXPECT_NE(p.scrambled_cksum, 0);
    EXPECT_NE(p.solution, QByteArray("CATA.OBOW")) << "the solution is not in the clear";
    // Blocks keep their place in a scrambled solution. Index 4 is the middle of the 3 × 3 grid,
    // counted row by row.
    EXPECT_EQ(p.solution[4], '.');
    // The key tried first must be a wrong one: 1111, or 2222 should the real key happen to be
    // 1111. The failed attempt has to leave the solution as it was, or the right key on the next
    // line could not restore it.
    EXPECT_FALSE(p.unlock_solution(key == 1111 ? 2222 : 1111));
    ASSERT_TRUE(p.unlock_solution(key));
    EXPECT_EQ(p.solution, QByteArray("CATA.OBOW"));

    // A letter outside A to Z cannot be scrambled and brought back: refused,
    // with the target untouched.
    g->GetSq(2, 1)->SetLetterText(QStringLiteral("Ñ"));
    const QString other = TempDir() + QStringLiteral("/n.puz");
    // The list is emptied again so that the checks below prove two things about the refusal: no
    // file was made, and no key was announced for a file that does not exist.
    MsgBoxes().Clear();
    EXPECT_THROW(ExportAcross(*g, {QStringLiteral("AcScrambleSolution=1")}, other), SimpleMessageException);
    EXPECT_FALSE(QFile::exists(other));
    EXPECT_TRUE(MsgBoxes().Asked().empty());
    // Nor can the texts of multi-letter squares, which the format stores
    // apart: a scrambled file would still give them away.
    g->GetSq(2, 1)->SetLetterText(QStringLiteral("AB"));
    EXPECT_THROW(AcrossFileBytes(*g, {QStringLiteral("AcScrambleSolution=1")}), SimpleMessageException);
}

TEST(ForeignWriters, PuzWarnsWhenClueFormattingIsLost)
{
    auto g = Small();
    const QString target = TempDir() + QStringLiteral("/w.puz");
    MsgBoxes().Clear();
    ExportAcross(*g, {}, target);
    EXPECT_TRUE(MsgBoxes().Asked().empty()) << "plain clues: nothing to say";
    TClue* c = g->GetSq(1, 1)->Clue(true);
    // The clue is now taken from its RTF, while TextClue still says Felino. That the file ends up
    // with "Negrita" shows that the words come from the formatted text and that just the bold is
    // lost.
    c->PlainText = false;
    c->RTFClue = "{\\rtf1 {\\b Negrita}}";
    ExportAcross(*g, {}, target);
    // One box in total, since the first export added none. The warning does not stop the export:
    // the file is read back below.
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(MsgBoxes().Asked()[0].caption, QStringLiteral("Exportar advertencia"));
    TPuzzle p;
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    p.Load(f.readAll());
    EXPECT_EQ(p.clues[0], QStringLiteral("Negrita"));
}

TEST(ForeignWriters, PuzLeavesControlCharactersOutAndSaysSo)
{
    // A NUL would end its text in the file and shift every clue after it.
    auto g = Sample(false);
    // A string of one NUL character, joined in with + because it has to lie in the middle of the
    // texts.
    const QString nul(QChar(0));
    // The escape character goes but the "[0m" after it is made of ordinary characters and stays,
    // so the title expected further down is "Muestra[0m". The other texts cover a bell, character
    // 1 and U+0085, which lies in the second control range above 0x7F.
    g->Texts().TitleText = QStringLiteral("Mue") + nul + QStringLiteral("stra\x1b[0m");
    g->Texts().AuthorText = QStringLiteral("N\aúria");
    g->Texts().CopyText = QString(QChar(1)) + QStringLiteral("© 2026");
    g->Texts().DescriptText = QStringLiteral("Notas") + QChar(0x85) + QStringLiteral(" del autor");
    TClue* first = g->GetSq(1, 1)->Clue(true);
    first->TextClue = QStringLiteral("Pista") + nul + QStringLiteral(" uno");
    TAcrossResult result;
    const QByteArray bytes = AcrossFileBytes(*g, {}, &result);
    // The optional result reports the loss to callers that want the bytes alone; ExportAcross
    // turns the same news into a message box.
    EXPECT_TRUE(result.ControlCharsDropped);
    TPuzzle p;
    p.Load(bytes);
    TGrid back(5, 5);
    PuzzleToGrid(p, back, false, false);
    back.GetNewNumbers();
    // Every clue in its place, the texts without their control characters.
    first->TextClue = QStringLiteral("Pista uno");
    // The source grid is given the texts expected after cleaning, so that ExpectSame can compare
    // it whole with the grid read back. The other clues keep their own numbered texts, and a shift
    // by one would fail on the first of them.
    g->Texts().TitleText = QStringLiteral("Muestra[0m");
    g->Texts().AuthorText = QStringLiteral("Núria");
    g->Texts().CopyText = QStringLiteral("© 2026");
    g->Texts().DescriptText = QStringLiteral("Notas del autor");
    ExpectSame(*g, back, false);

    // The export says so after the file is written; a clean puzzle says nothing.
    const QString target = TempDir() + QStringLiteral("/c.puz");
    MsgBoxes().Clear();
    ExportAcross(*g, {}, target);
    EXPECT_TRUE(MsgBoxes().Asked().empty());
    // The space after \x1b belongs to the clue and also ends the escape in the literal: a hex
    // digit placed there would be taken as part of the character's code.
    first->TextClue = QStringLiteral("Pista\x1b uno");
    ExportAcross(*g, {}, target);
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(MsgBoxes().Asked()[0].caption, QStringLiteral("Exportar advertencia"));
    EXPECT_EQ(MsgBoxes().Asked()[0].text,
              QStringLiteral("El crucigrama contiene caracteres de control, que el formato .puz no admite.\n"
                             "Se han quitado del crucigrama exportado."));
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    p.Load(f.readAll());
    // The clue is compared by its beginning because Sample prints word formats, so the format in
    // brackets follows after the space.
    EXPECT_TRUE(p.clues[0].startsWith(QStringLiteral("Pista uno "))) << p.clues[0].toStdString();
}

TEST(ForeignWriters, SeededMutationsNeverCrashTheReaders)
{
    auto g = Sample(false);
    const QByteArray puz = AcrossFileBytes(*g, {});
    auto gb = Sample(true);
    const QByteArray ipuz = IPuzFileBytes(*gb, {});
    // A fixed seed makes the same 3000 damaged files in each run, so a failure can be repeated.
    // Changing the order or number of the Below calls changes all files from that point on.
    TRandom rnd(20261213);
    int loaded = 0;
    for (int round = 0; round < 3000; ++round) {
        // Even rounds damage the .puz and odd ones the iPuz, 1500 of each, starting from an intact
        // copy every time.
        const bool asPuz = round % 2 == 0;
        QByteArray b = asPuz ? puz : ipuz;
        const int edits = 1 + int(rnd.Below(4));
        // Up to four edits go on top of each other: a byte replaced, the tail cut off, a byte
        // inserted, or one to eight bytes removed. A cut at 0 empties the data, and the loop must
        // stop then because there is no position left to draw.
        for (int e = 0; e < edits && !b.isEmpty(); ++e) {
            const int at = int(rnd.Below(uint32_t(b.size())));
            switch (rnd.Below(4)) {
            case 0: b[at] = char(rnd.Below(256)); break;
            case 1: b.truncate(at); break;
            case 2: b.insert(at, char(rnd.Below(256))); break;
            default: b.remove(at, 1 + int(rnd.Below(8))); break;
            }
        }
        if (asPuz) {
            TPuzzle p;
            try {
                p.Load(b);
            } catch (const EPuzzleFormatError&) {
                continue;
            }
            // The size comes from damaged bytes, so it is limited to 1 to 50 each way before a
            // grid of that size is made.
            if (p.width < 1 || p.height < 1 || p.width > 50 || p.height > 50)
                continue;
            TGrid back(p.height, p.width);
            // The last argument changes with the round: it is true in rounds divisible by 6, since
            // the .puz rounds are the even ones.
            PuzzleToGrid(p, back, false, round % 3 == 0);
            // Keys from 0 to 9999 are tried, also ones with zeros or fewer than four digits.
            // Whether the key fits does not matter here, just that the call comes back.
            p.unlock_solution(int(rnd.Below(10000)));
            try {
                // Writing the damaged puzzle out again may be refused with a message, which counts
                // as a proper ending too.
                p.tostring();
            } catch (const SimpleMessageException&) {
            }
            ++loaded;
        } else {
            const QJsonDocument d = QJsonDocument::fromJson(b);
            if (!d.isObject())
                continue;
            // The grid stays 5 × 5 whatever the damaged document now says or lacks, so the reader
            // has to keep inside the grid by itself.
            TGrid back(5, 5);
            ReadIPuz(back, d.object());
            ++loaded;
        }
    }
    // Guards the test itself: if nearly every file were refused early, the loop would pass without
    // having exercised the import.
    EXPECT_GT(loaded, 100);
}

TEST(ForeignWriters, PuzOpenedForSolvingOrWithLengthsAsFormats)
{
    auto g = Sample(false);
    // Without formats the clues go into the file with no length in brackets, so a format found
    // after the import must have been worked out from the grid.
    for (int i = 0; i < g->xmaxymax(); ++i)
        for (const bool across : {true, false})
            if (TClue* c = g->Square(i)->Clue(across))
                c->Format.clear();
    TPuzzle p;
    p.Load(AcrossFileBytes(*g, {}));
    TGrid back(5, 5);
    // With both flags on, a single letter such as the E at (2,1) is hidden behind "?", and the
    // formats are filled with slot lengths: PARIS gives "5".
    PuzzleToGrid(p, back, true, true);
    EXPECT_EQ(back.GetSq(2, 1)->LetterText(), QStringLiteral("?"));
    EXPECT_EQ(back.GetSq(1, 1)->LetterText(), QStringLiteral("HEY")) << "rebus texts stay";
    EXPECT_TRUE(back.GetSq(2, 2)->IsBlock());
    ASSERT_NE(back.GetSq(1, 3)->Clue(true), nullptr);
    EXPECT_EQ(back.GetSq(1, 3)->Clue(true)->Format, QStringLiteral("5"));
}

// Letters code page 1252 lacks, alone or in a multi-letter square, and a
// letter whose capital is two: the file takes the version whose texts are
// UTF-8, and every square reads back as it was.
TEST(ForeignWriters, PuzKeepsLettersOutsideTheCodePage)
{
    struct Case {
        const char* name;
        const char* letter; // the square (2,3)'s letters
        const char* version;
    };
    // The version depends on the code page and not on being plain ASCII: É and ß both exist in
    // 1252 and stay at 1.3, while Ł and the Greek letters need 2.0.
    const Case cases[] = {
        {"one letter outside", "Ł", "2.0"},
        {"several letters outside", "ΩΣ", "2.0"},
        {"sharp s", "ß", "1.3"},
        {"accented", "É", "1.3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = Small();
        TSquare* sq = g->GetSq(2, 3);
        const QString letters = QString::fromUtf8(c.letter);
        // The square first gets one letter in the normal way and then its exact text, which for
        // "ΩΣ" makes it a multi-letter square and for "ß" sets the small letter itself.
        g->PutChar(letters.left(1), sq);
        sq->SetLetterText(letters);
        TAcrossResult result;
        TPuzzle p;
        p.Load(AcrossFileBytes(*g, {}, &result));
        EXPECT_EQ(p.version, QString::fromLatin1(c.version));
        EXPECT_TRUE(result.NotHeld.isEmpty()) << result.NotHeld.join(u'\n').toStdString();
        TGrid back(3, 3);
        PuzzleToGrid(p, back, false, false);
        EXPECT_EQ(back.GetSq(2, 3)->LetterText(), letters);
        // The neighbour is checked too: a letter that takes more than one byte or becomes two
        // capitals must not push the squares beside it out of place.
        EXPECT_EQ(back.GetSq(1, 3)->LetterText(), QStringLiteral("B"));
    }
}

// 1 across goes on in 3 across with "1/2" for its number, and a clue has a
// line break: the .puz writes the continuation's text and names the rest;
// the iPuz keeps all of it.
TEST(ForeignWriters, LinkedCluesLabelsAndLineBreaks)
{
    // Builds the linked grid afresh for each half of the test. A link is kept at both ends: the
    // head names the next slot, the tail the previous one, each by square and direction, and the
    // two must agree.
    auto make = [] {
        auto g = Small();
        TClue* head = g->GetSq(1, 1)->Clue(true);
        head->Links = std::make_unique<TLink>();
        head->Links->NextPos = {1, 3};
        head->Links->NextDirec = true;
        head->Links->NumberText = QStringLiteral("1/4");
        TClue* tail = g->GetSq(1, 3)->Clue(true);
        // The continuation has no text of its own, so whatever the file holds for it was made up
        // by the writer.
        tail->TextClue.clear();
        tail->Links = std::make_unique<TLink>();
        tail->Links->PreviousPos = {1, 1};
        tail->Links->PreviousDirec = true;
        g->GetSq(3, 1)->Clue(false)->TextClue = QStringLiteral("Línea\r\ndos");
        return g;
    };
    {
        auto g = make();
        TAcrossResult result;
        TPuzzle p;
        p.Load(AcrossFileBytes(*g, {}, &result));
        const QString told = result.NotHeld.join(u'\n');
        EXPECT_TRUE(told.contains(QStringLiteral("pistas enlazadas"))) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("etiquetas"))) << told.toStdString();
        EXPECT_TRUE(told.contains(QStringLiteral("saltos de línea"))) << told.toStdString();
        ASSERT_EQ(p.clues.size(), 4);
        // The carriage return and line feed together become one space, not two.
        EXPECT_EQ(p.clues[2], QStringLiteral("Línea dos"));
        // The text sends the solver to the number 1 of the head's square, not to its label "1/4",
        // which a .puz cannot hold.
        EXPECT_EQ(p.clues[3], g->FormatSeeText(QStringLiteral("1"), true, true)) << "the continuation sends to 1";
        EXPECT_FALSE(p.clues[3].isEmpty());
        // The export tells the user.
        MsgBoxes().Clear();
        ExportAcross(*g, {}, TempDir() + QStringLiteral("/enlazado.puz"));
        ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
        EXPECT_TRUE(MsgBoxes().Asked()[0].text.contains(QStringLiteral("pistas enlazadas")));
    }
    {
        auto g = make();
        const QByteArray bytes = IPuzFileBytes(*g, {});
        const QJsonObject doc = QJsonDocument::fromJson(bytes).object();
        const QJsonObject first = doc["clues"]["Across"][0].toObject();
        EXPECT_EQ(first["label"].toString(), QStringLiteral("1/4"));
        // The link is kept in the grid as the square (1,3) but written as that square's number, 3,
        // with the direction. The reader has to turn it back into a position, which is checked
        // below.
        EXPECT_EQ(first["continued"][0]["number"].toInt(), 3);
        EXPECT_EQ(first["continued"][0]["direction"].toString(), QStringLiteral("Across"));
        EXPECT_TRUE(bytes.contains("L\xc3\xadnea<br/>dos")) << bytes.constData();
        TGrid back(3, 3);
        MsgBoxes().Clear();
        ReadIPuz(back, doc);
        // No box means that the reader knows each member the writer puts out, the label and the
        // continuation included.
        EXPECT_TRUE(MsgBoxes().Asked().empty());
        const TClue* head = back.GetSq(1, 1)->Clue(true);
        ASSERT_TRUE(head && head->Links);
        EXPECT_EQ(head->Links->NumberText, QStringLiteral("1/4"));
        EXPECT_EQ(head->Links->NextPos, QPoint(1, 3));
        const TClue* tail = back.GetSq(1, 3)->Clue(true);
        ASSERT_TRUE(tail && tail->IsContinuation());
        EXPECT_TRUE(tail->Links->LinkText.isEmpty()) << "the program's own text is not kept as the clue's own";
        EXPECT_EQ(back.GetSq(3, 1)->Clue(false)->TextClue, QStringLiteral("Línea\r\ndos"));
    }
}

// What a .puz holds that a puzzle here does not is named: the diagramless
// type, the solver's letters and clock, clues beyond the slots, slots
// without clues; a plain file names nothing.
TEST(ForeignWriters, PuzImportNamesWhatThePuzzleCannotKeep)
{
    auto g = Small();
    // Reads into a fresh grid each time and joins the list of losses that PuzzleToGrid returns; an
    // empty string stands for nothing lost.
    const auto read = [](TPuzzle& p) {
        TGrid back(3, 3);
        return PuzzleToGrid(p, back, false, false).join(u'\n');
    };
    TPuzzle plain;
    plain.Load(AcrossFileBytes(*g, {}));
    EXPECT_EQ(read(plain), QString());
    struct Case {
        const char* name;
        // The change is made to the puzzle in memory after a good load, so each case differs from
        // the plain file in one respect and no checksum gets in the way.
        std::function<void(TPuzzle&)> change;
        const char* named;
    };
    // The grid has four slots. A fifth clue is reported as one too many, and with the last one
    // removed the file has three, which leaves one word without a clue.
    const Case cases[] = {
        {"diagramless", [](TPuzzle& p) { p.puzzletype = 0x0401; }, "sin diagrama"},
        {"solver's letters", [](TPuzzle& p) { p.fill[0] = 'C'; }, "quien lo resuelve"},
        {"solver's clock", [](TPuzzle& p) { p.SetExtension("LTIM", "42,0"); }, "reloj"},
        {"a clue too many", [](TPuzzle& p) { p.clues << QStringLiteral("Sobra"); }, "1 pista(s) de más"},
        {"a clue too few", [](TPuzzle& p) { p.clues.removeLast(); }, "1 palabra(s) de la grilla"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPuzzle p;
        p.Load(AcrossFileBytes(*g, {}));
        c.change(p);
        const QString told = read(p);
        EXPECT_TRUE(told.contains(QString::fromUtf8(c.named))) << told.toStdString();
    }
}
