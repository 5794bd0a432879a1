/*
 * Builds a sample puzzle for each wizard style by pairing rows of text with a function that adds
 * what the rows can't carry, such as clues, links, bars, keywords or shown squares. OpenStyle
 * paints the rows into a window, gives the grid a new puzzle's clue layout and title, and runs the
 * style's function last, so that function can count on letters already standing. The clue layout
 * comes from loading the default template into a throwaway grid. CopyShippedTemplates stands
 * apart: it fills a template folder, and a test that needs the templates calls it itself.
 */
#pragma once
// A puzzle of each of the new-puzzle wizard's styles, holding what that
// style holds, in a window of the program: the kinds' tests share them.

#include "TestSupport.h"
#include "grid/Clue.h"
#include "grid/Grid.h"
#include "grid/Keywords.h"
#include "grid/Squares.h"
#include "shell/CWWin.h"
#include "shell/DefaultTemplate.h"
#include "shell/Main.h"
#include "tests/shell/PuzzleWindowFixture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <tuple>
#include <vector>

namespace qlx::test {

// Clue texts on every slot start that has none yet.
inline void ClueEverySlot(TGrid& g, const QString& prefix)
{
    g.UpdateNumbers();
    // Counts the clues written, not the squares passed: a start that already has a clue keeps its
    // text and uses up no number.
    int n = 0;
    // Across comes before down on the same square, so with the prefix "Pista" a first square that
    // starts both ways gets "Pista 1" across and "Pista 2" down.
    for (int i = 0; i < g.xmaxymax(); ++i)
        for (bool across : {true, false})
            if (g.Square(i)->IsLet() && g.Square(i)->HasStart(across) && !TClue::HasClue(g.Square(i)->Clue(across)))
                g.Square(i)->GetMakeClue(across)->TextClue = QStringLiteral("%1 %2").arg(prefix).arg(++n);
}

// Encodes a small one-colour picture in memory, so no image file is needed. The buffer writes
// straight into the returned array.
inline QByteArray PngBytes()
{
    QImage picture(6, 4, QImage::Format_RGB32);
    picture.fill(qRgb(200, 20, 20));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return png;
}

// The clue lists' layout of a new puzzle (headings, numbers with a period),
// as the program's default template gives it.
inline TCluePropRec NewPuzzleClueLayout()
{
    // A named, non-const copy, because QBuffer works on a pointer to an array that must outlive
    // it.
    QByteArray bytes = DefaultTemplateBytes();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // The starting size is of no interest: the grid only receives the template, and just its clue
    // properties are copied out before it goes.
    TGrid t(1, 1);
    t.LoadFromStream(buffer);
    return t.ClueSettings().ClueProps;
}

// One style: each string of rows is a grid row with one character per square, and make expects
// those rows to be painted already.
struct TStyle {
    const char* name; // the wizard's caption
    std::vector<QString> rows;
    std::function<void(TGrid&)> make;
};

// The list is built anew on each call. Squares are addressed from 1 with the column first: in the
// vocabulary grid (4,3) is the P of "#SOPA#", where PAN runs down.
inline std::vector<TStyle> WizardStyles()
{
    return {
        {"Críptico o rápido",
         {"CASA#", "A#OSO", "SOL#R", "A#ERA", "#TAPA"},
         [](TGrid& g) {
             ClueEverySlot(g, QStringLiteral("Pista"));
             g.Texts().NotepadText = QStringLiteral("Notas del autor");
             g.Fill().FillSettings.BaseList = QStringLiteral("Prueba");
             g.GetSq(2, 1)->SetBackColor(0x80C0FF);
             // Static, so the picture is encoded on the first call and reused by later ones.
             static const QByteArray png = PngBytes();
             TGridImage pic;
             pic.SetFilePicture(TPictureKind::PNG, png);
             g.GetSq(3, 3)->SetBackgroundImage(&pic);
         }},
        {"Americano",
         {"CAT#", "ARE#", "BOAT", "#WET"},
         [](TGrid& g) {
             g.GetSq(2, 2)->SetBackgroundShape(TBackgroundShape::shpCircle);
             // Three letters go into one square, in place of the A of BOAT.
             g.PutChar(QStringLiteral("OAT"), g.GetSq(3, 3));
             ClueEverySlot(g, QStringLiteral("Clue"));
         }},
        {"Forma libre/Vocabulario",
         {"MESA##", "#L####", "#SOPA#", "#A#A##", "###N##"},
         [](TGrid& g) {
             ClueEverySlot(g, QStringLiteral("Vocablo"));
             // MESA (1,1 across) and PAN (4,3 down) share one clue.
             TClue* mesa = g.GetSq(1, 1)->GetMakeClue(true);
             // Replaces the "Vocablo" text that ClueEverySlot has just put here.
             mesa->TextClue = QStringLiteral("Mueble y alimento");
             // The link is stored at both ends: MESA names PAN's start and direction as next, and
             // PAN names MESA's as previous. Change one end and the other must follow.
             mesa->Links = std::make_unique<TLink>();
             mesa->Links->NextPos = QPoint(4, 3);
             mesa->Links->NextDirec = false;
             // The numbers of the two starts: MESA is 1, the E above L is 2, SOPA is 3 and the P
             // of PAN is 4.
             mesa->Links->NumberText = QStringLiteral("1/4");
             TClue* pan = g.GetSq(4, 3)->GetMakeClue(false);
             // The shared text stays on MESA alone; PAN keeps just the reference to it.
             pan->TextClue.clear();
             pan->Links = std::make_unique<TLink>();
             pan->Links->PreviousPos = QPoint(1, 1);
             pan->Links->PreviousDirec = true;
             pan->Links->LinkText = QStringLiteral("Ver 1");
         }},
        {"Forma",
         {"~SOL~", "MARES", "~ASA~"},
         [](TGrid& g) {
             ClueEverySlot(g, QStringLiteral("Forma"));
         }},
        {"Sopa de letras",
         {"GATOX", "PERRO", "XSOLX", "LUNAX"},
         [](TGrid& g) {
             g.SetWordSearch();
             for (const auto& [word, from, to] :
                  std::vector<std::tuple<QString, QPoint, QPoint>>{{QStringLiteral("GATO"), {1, 1}, {4, 1}},
                                                                   {QStringLiteral("PERRO"), {1, 2}, {5, 2}},
                                                                   {QStringLiteral("LUNA"), {1, 4}, {4, 4}}}) {
                 auto k = std::make_unique<TKeyWord>();
                 k->KWord = word;
                 k->StartP = from;
                 k->EndP = to;
                 // Read from the letters between the two ends, so StartP and EndP must be set
                 // first.
                 k->GridString = g.KeyWordString(*k, true);
                 g.KeyWords.push_back(std::move(k));
             }
             // The letters no word covers spell the hidden message.
             g.SetHiddenLetters(QStringLiteral("X, sol x"));
         }},
        {"Sudoku",
         {"1234", "3412", "2143", "4321"},
         [](TGrid& g) {
             g.SetSudoku();
             // Two by two blocks give the side of four that the rows and the alphabet have.
             g.MakeSudokuGrid(2, 2);
             g.Kind().AlphabetW = QStringLiteral("1234");
             // Repeats the style's rows, because a lambda without captures can't reach them; the
             // two copies must stay equal.
             const char* rows[4] = {"1234", "3412", "2143", "4321"};
             for (int y = 1; y <= 4; ++y)
                 for (int x = 1; x <= 4; ++x) {
                     g.PutChar(QString(QLatin1Char(rows[y - 1][x - 1])), g.GetSq(x, y));
                     // Shows both diagonals and hides the rest: row 1 shows its 1 and 4, row 2 its
                     // 4 and 1, eight squares in all.
                     g.GetSq(x, y)->SetPuzVisible(x == y || x + y == 5);
                 }
         }},
        {"Autodefinido",
         {"*SOL", "MARC", "ALOM"},
         [](TGrid& g) {
             // The cast is unchecked, so it relies on the "*" of the first row having made a clue
             // square here.
             auto* q = static_cast<TClueSquare*>(g.GetSq(1, 1));
             q->SetClueLines({QStringLiteral("Astro"), QStringLiteral("-"), QStringLiteral("Mamá")});
             q->SetDirecs(DirSet{TDirecClue::RClue, TDirecClue::DClue});
             g.UpdateNumbers();
         }},
        {"Barrado",
         {"CASAS", "OSOLO", "SALAS", "AREAS", "SOLES"},
         [](TGrid& g) {
             // With no black squares, bars part the words: this one splits CASAS into CA and SAS,
             // the next splits column 2 into AS and ARO, and the last splits AREAS into ARE and
             // AS.
             g.GetSq(3, 1)->SetLeftBar(true);
             g.GetSq(2, 3)->SetTopBar(true);
             g.GetSq(4, 4)->SetLeftBar(true);
             // Runs once all bars stand and before the clues are placed, so that the slot starts
             // take the bars into account.
             for (int i = 0; i < g.xmaxymax(); ++i)
                 g.UpdateAttribs(g.Square(i)->Pos());
             ClueEverySlot(g, QStringLiteral("Barra"));
         }},
        {"Cifrado",
         {"CASA#", "A#OSO", "SOL#R", "A#ERA", "#TAPA"},
         [](TGrid& g) {
             // The numbering method and the alphabet are in place before the solution and the
             // numbers are made from them.
             g.ClueSettings().Numbering = TNumberingMethod::ByLetter;
             g.Kind().AlphabetW = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
             g.GenerateWorkoutSolution();
             g.GetNewNumbers();
             // Two letters are given from the start, the C of CASA and the L of SOL.
             g.GetSq(1, 1)->SetPuzVisible(true);
             g.GetSq(3, 3)->SetPuzVisible(true);
         }},
    };
}

// A window with the style's grid painted and made, with the clue layout
// and title of a new puzzle (and the author, when given).
inline TCWWin* OpenStyle(TMain& main, const TStyle& style, const QString& author = QString())
{
    TCWWin* w = OpenPaintedWindow(main, style.rows);
    TGrid& g = *w->TheGrid;
    g.ClueSettings().ClueProps = NewPuzzleClueLayout();
    g.Texts().TitleText = QStringLiteral("Título");
    if (!author.isEmpty())
        g.Texts().AuthorText = author;
    // Last, so a style can override the layout and texts set above.
    style.make(g);
    return w;
}

// The templates the program ships, copied into the test's template folder
// (a sudoku file opens from the sudoku template; a kind's windows read
// their names).
inline void CopyShippedTemplates(const QString& templates)
{
    const QDir shipped(TestPath(QStringLiteral("data")) + QStringLiteral("/../../data/Templates"));
    for (const QString& name : shipped.entryList({QStringLiteral("*.ctm")}, QDir::Files)) {
        // QFile::copy refuses to overwrite, so a template left under the same name has to go
        // first.
        QFile::remove(templates + u'/' + name);
        // A failed ASSERT leaves this function only; the calling test goes on.
        ASSERT_TRUE(QFile::copy(shipped.filePath(name), templates + u'/' + name)) << name.toStdString();
    }
}

} // namespace qlx::test
