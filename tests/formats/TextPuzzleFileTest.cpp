// Text puzzle files: sections, the grid's width rule with multi-letter
// squares, square kinds, the clue heading, and files without a usable grid.

#include "TestSupport.h"
#include "base/Exceptions.h"
#include "base/GeneralProcs.h"
#include "base/Random.h"
#include "formats/TextPuzzleFile.h"
#include "grid/Grid.h"
#include "grid/History.h"
#include "tests/grid/GridFakes.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

QStringList Lines(const char* text)
{
    return QString::fromUtf8(text).split(QLatin1Char('\n'));
}

QString TextRow(const TGrid& g, int y)
{
    return test::RowText(g, y, u'.', true);
}

std::unique_ptr<TGrid> Open(const char* text)
{
    const TTextPuzzle p = ParseTextPuzzle(Lines(text));
    auto g = std::make_unique<TGrid>(p.height, p.width);
    TextPuzzleToGrid(p, *g);
    return g;
}

} // namespace

TEST(TextPuzzleFile, SectionsGridAndClues)
{
    auto g = Open("<TITLE>\n  Tres por tres \n<AUTHOR>\nBy Ana\n<COPYRIGHT>\n(c) 2026\n\n"
                  "|CA|AT\nA#O\nBOW\n\nClues\nACROSS\n1 Felino\n3 Reverencia\nDOWN\n1 Taxi\n2 Dedo del pie\n");
    ASSERT_EQ(g->xmax(), 3);
    ASSERT_EQ(g->ymax(), 3);
    EXPECT_TRUE(g->HistList()->HistOn);
    EXPECT_EQ(TextRow(*g, 1), QStringLiteral("|CA|AT"));
    EXPECT_EQ(TextRow(*g, 2), QStringLiteral("A#O"));
    EXPECT_EQ(TextRow(*g, 3), QStringLiteral("BOW"));
    EXPECT_EQ(g->Texts().TitleText, QStringLiteral("Tres por tres"));
    EXPECT_EQ(g->Texts().AuthorText, QStringLiteral("Ana"));
    EXPECT_EQ(g->Texts().CopyText, QStringLiteral("(c) 2026"));
    ASSERT_NE(g->GetSq(1, 3)->Clue(true), nullptr);
    EXPECT_EQ(g->GetSq(1, 3)->Clue(true)->TextClue, QStringLiteral("Reverencia"));
    ASSERT_NE(g->GetSq(3, 1)->Clue(false), nullptr);
    EXPECT_EQ(g->GetSq(3, 1)->Clue(false)->TextClue, QStringLiteral("Dedo del pie"));
}

// A keyword line above the grid ("<GRID>") marks a section, whatever the
// grid's width: never refused as a row of another width, never read as the
// first row.
TEST(TextPuzzleFile, AGridKeywordLineIsNoRow)
{
    for (const int width : {4, 5, 6, 7, 8}) {
        QString text = QStringLiteral("<TITLE>\nSemilla\n<GRID>\n");
        QStringList rows;
        for (int y = 0; y < width; ++y) {
            QString row;
            for (int x = 0; x < width; ++x)
                row += (x + y) % 3 == 2 ? QLatin1Char('#') : QChar(u'A' + (x + y) % 26);
            rows << row;
        }
        text += rows.join(u'\n') + QStringLiteral("\n\nACROSS\n1. Uno\n");
        const TTextPuzzle p = ParseTextPuzzle(text.split(u'\n'));
        ASSERT_EQ(p.width, width);
        ASSERT_EQ(p.height, width) << width;
        auto g = std::make_unique<TGrid>(p.height, p.width);
        TextPuzzleToGrid(p, *g);
        for (int y = 1; y <= width; ++y)
            EXPECT_EQ(TextRow(*g, y), rows[y - 1]) << width << " row " << y;
        EXPECT_EQ(g->Texts().TitleText, QStringLiteral("Semilla"));
    }
    // The project's own seed.
    QFile seed(test::DataFile(QStringLiteral("../fuzz/corpus/TextPuzzle/5x5.txt")));
    ASSERT_TRUE(seed.open(QIODevice::ReadOnly));
    const TTextPuzzle p = ParseTextPuzzle(QString::fromUtf8(seed.readAll()).split(u'\n'));
    EXPECT_EQ(p.width, 5);
    EXPECT_EQ(p.height, 5);
}

TEST(TextPuzzleFile, WidthsKindsAndHeadings)
{
    // "|" without a closing one is a letter; ":" a void; the block marks.
    const TTextPuzzle p = ParseTextPuzzle(Lines("x\nAB|CD|\nA|B\n#$%\n*.;\n~: \nlonger line\n"));
    EXPECT_EQ(p.width, 3);
    EXPECT_EQ(p.height, 5);
    ASSERT_EQ(p.rows.size(), 5u);
    EXPECT_EQ(p.rows[0][2].text, QStringLiteral("CD"));
    EXPECT_EQ(p.rows[1][1].text, QStringLiteral("|"));
    for (const auto& row : {p.rows[2], p.rows[3]})
        for (const TTextCell& c : row)
            EXPECT_EQ(c.kind, TTextCell::Block);
    EXPECT_EQ(p.rows[4][0].kind, TTextCell::Block);
    EXPECT_EQ(p.rows[4][1].kind, TTextCell::Void);
    EXPECT_EQ(p.rows[4][2].kind, TTextCell::Empty);
    EXPECT_EQ(p.after, QStringList({"longer line", ""}));

    // "by " stays; a section keyword on the last line gives an empty section.
    const TTextPuzzle q = ParseTextPuzzle(Lines("<AUTHOR>\nby Ana\nABC\nDEF\nGHI\n<TITLE>"));
    EXPECT_EQ(q.author, QStringLiteral("by Ana"));
    EXPECT_TRUE(q.title.isEmpty());

    // No heading: the grid is numbered and has no clues; a line with a
    // number before "ACROSS" is a clue, not the heading.
    for (const char* text : {"CAT\nA#O\nBOW\n1 Felino\n", "CAT\nA#O\nBOW\n1 ACROSS the sea\n3 x\n"}) {
        auto g = Open(text);
        EXPECT_EQ(g->GetSq(3, 1)->TopLeftNumber(), QStringLiteral("2")) << text;
        for (int i = 0; i < g->xmaxymax(); ++i)
            for (const bool across : {true, false})
                EXPECT_EQ(g->Square(i)->Clue(across), nullptr) << text;
    }
}

TEST(TextPuzzleFile, FilesWithoutAUsableGridAreRefused)
{
    const std::string wide(51, 'A');
    std::string tall;
    for (int i = 0; i < 51; ++i)
        tall += "AB\n";
    const std::vector<std::string> cases
        = {"", "AB\nCD\n", "AB\nCDE\nFG\nHIJ\n", "\n\n\n\n", wide + "\n" + wide + "\n" + wide, tall, "<TITLE>\n"};
    for (const std::string& text : cases) {
        try {
            ParseTextPuzzle(Lines(text.c_str()));
            ADD_FAILURE() << text;
        } catch (const SimpleMessageException& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Formato de texto no válido.")) << text;
        }
    }
    // Empty lines before a grid are skipped, not taken for a grid.
    EXPECT_EQ(ParseTextPuzzle(Lines("\n\n\nAB\nCD\nEF\n")).height, 3);
}

TEST(TextPuzzleFile, SeededMutationsNeverCrashTheReader)
{
    const QString good = QStringLiteral("<TITLE>\nT\n<AUTHOR>\nBy A\n|CA|AT\nA#O\nB:W\n~?.\nACROSS\n1 Felino\n"
                                        "4 Arco\nDOWN\n1 Taxi\n2 Dedo\n");
    const QString alphabet = QStringLiteral("|#:?. \nA1<>");
    TRandom rnd(20261214);
    int opened = 0;
    for (int round = 0; round < 600; ++round) {
        QString t = good;
        const int edits = 1 + int(rnd.Below(5));
        for (int e = 0; e < edits && !t.isEmpty(); ++e) {
            const int at = int(rnd.Below(uint32_t(t.size())));
            const QChar c = alphabet[int(rnd.Below(uint32_t(alphabet.size())))];
            switch (rnd.Below(3)) {
            case 0: t[at] = c; break;
            case 1: t.insert(at, c); break;
            default: t.remove(at, 1 + int(rnd.Below(4))); break;
            }
        }
        MsgBoxes().Clear();
        try {
            const TTextPuzzle p = ParseTextPuzzle(t.split(QLatin1Char('\n')));
            TGrid g(p.height, p.width);
            TextPuzzleToGrid(p, g);
            EXPECT_TRUE(g.HistList()->HistOn);
            ++opened;
        } catch (const SimpleMessageException&) {
        }
    }
    EXPECT_GT(opened, 200);
}

TEST(TextPuzzleFile, Utf8WithoutAByteOrderMarkKeepsEveryRow)
{
    // What Linux editors write: UTF-8, no mark. Read as the ANSI code page
    // "Ñ" would be two characters and its row would leave the grid.
    const QString file = QDir(TempDir()).filePath(QStringLiteral("ñandú.txt"));
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("<TITLE>\nAño\n\nÑOS\nA#O\nBOW\nCAE\n\nACROSS\n1 Nudos\n").toUtf8());
    }
    const TTextPuzzle p = ParseTextPuzzle(LoadTextFile(file).split(QLatin1Char('\n')));
    EXPECT_EQ(p.title, QStringLiteral("Año"));
    ASSERT_EQ(p.height, 4);
    ASSERT_EQ(p.width, 3);
    EXPECT_EQ(p.rows[0][0].text, QStringLiteral("Ñ"));
}

TEST(TextPuzzleFile, ARowBesideTheGridThatDoesNotFitIsNamed)
{
    struct Case {
        const char* text;
        int line;
    };
    for (const Case c : {Case{"\nABCD\nABC\nA#O\nBOW\n", 2}, Case{"ABC\nA#O\nBOW\nCA\n\nACROSS\n1 X\n", 4}}) {
        try {
            ParseTextPuzzle(Lines(c.text));
            ADD_FAILURE() << c.text;
        } catch (const SimpleMessageException& e) {
            EXPECT_TRUE(e.Message().startsWith(QStringLiteral("La línea %1 ").arg(c.line)))
                << e.Message().toStdString();
        }
    }
    // Sections, headings and clue lines beside the grid are no rows.
    EXPECT_EQ(ParseTextPuzzle(Lines("<TITLE>\nLuna\nABC\nA#O\nBOW\nACROSS\n1 X\n")).height, 3);
    EXPECT_EQ(ParseTextPuzzle(Lines("ABC\nA#O\nBOW\n1 Gato\n")).height, 3);
}
