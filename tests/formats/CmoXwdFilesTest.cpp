// The .xwd and .cmo files: golden bytes of small puzzles, what the writers
// write reads back into the same puzzle (letters, blocks, voids, bars, clues,
// links, texts), the writers' options and refusals, and damaged files, which
// the readers refuse or read within their bytes.

#include "TestSupport.h"
#include "base/Exceptions.h"
#include "base/Random.h"
#include "formats/CrossdownFile.h"
#include "formats/MaestroFile.h"
#include "grid/Grid.h"
#include "grid/History.h"
#include "tests/grid/GridFakes.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

// rows: '#' block, ':' void, '.' empty letter square, else the letter.
std::unique_ptr<TGrid> Make(const std::vector<const char*>& rows)
{
    // The first row sets the width, so `rows` needs at least one row and all rows the same length.
    // A longer row would lose its tail, and a shorter one would be read past its end.
    const int h = int(rows.size()), w = int(strlen(rows[0]));
    auto g = std::make_unique<TGrid>(h, w);
    // Grid coordinates count from 1 and the strings from 0, hence the `- 1` in both lookups:
    // square (3, 1) is `rows[0][2]`.
    for (int y = 1; y <= h; ++y)
        for (int x = 1; x <= w; ++x) {
            const char c = rows[size_t(y - 1)][x - 1];
            TSquare* sq = g->GetSq(x, y);
            if (c == '#')
                g->PutChar(QStringLiteral(" "), sq);
            else if (c == ':')
                g->RemoveSquare(sq);
            else if (c != '.')
                g->PutChar(QString(QLatin1Char(c)), sq);
        }
    // Numbering waits until all squares are set, because blocks and voids decide where words
    // start.
    g->GetNewNumbers();
    return g;
}

// Every slot gets the clue "Pista N" with its length as enumeration.
void ClueAll(TGrid& g)
{
    // The count runs square by square, across before down. CAT / A#O / BOW gives 1 to (1,1)
    // across, 2 to (1,1) down, 3 to (3,1) down and 4 to (1,3) across; the golden bytes rely on
    // this order.
    int n = 0;
    for (int i = 0; i < g.xmaxymax(); ++i)
        for (const bool across : {true, false})
            if (g.Square(i)->IsLet() && g.Square(i)->HasStart(across)) {
                TClue* c = g.Square(i)->GetMakeClue(across);
                // The ñ makes every clue carry one character outside ASCII, which both formats
                // must write as the single byte F1.
                c->TextClue = QStringLiteral("Pista %1 ñ").arg(++n);
                c->Format = QString::number(g.GetGridString(g.Square(i)->Pos(), across).size());
            }
}

QString CmoRow(const TGrid& g, int y)
{
    return test::RowText(g, y);
}

void ExpectSameClues(const TGrid& a, const TGrid& b)
{
    // Squares are paired by index, so both grids must have the same size; with different widths
    // one index would mean different squares.
    for (int i = 0; i < a.xmaxymax(); ++i)
        for (const bool across : {true, false}) {
            SCOPED_TRACE(QStringLiteral("square %1 %2").arg(i).arg(across).toStdString());
            const TClue* c = a.Square(i)->Clue(across);
            const TClue* d = b.Square(i)->Clue(across);
            // The ASSERT leaves this helper when just one side has a clue, before `d` could be
            // dereferenced as null. Two missing clues count as equal.
            ASSERT_EQ(c == nullptr, d == nullptr);
            if (c) {
                EXPECT_EQ(c->TextClue, d->TextClue);
                EXPECT_EQ(c->Format, d->Format);
            }
        }
}

QByteArray Short(const QByteArray& text)
{
    // The length goes into one byte, so this holds for texts up to 255 bytes. An empty text
    // becomes a single zero byte.
    return char(text.size()) + text;
}

QByteArray Le32(uint32_t v)
{
    // Lowest byte first: 3 becomes 03 00 00 00.
    QByteArray b;
    for (int i = 0; i < 4; ++i)
        b += char((v >> (8 * i)) & 0xFF);
    return b;
}

} // namespace

// ---------------------------------------------------------------- .xwd

TEST(CrossdownFile, GoldenBytesOfASmallPuzzle)
{
    auto g = Make({"CAT", "A#O", "BOW"});
    // Set in the two .xwd tests that expect the word lengths to come through: here as "(3)" in the
    // bytes, in the round trip as `Format`.
    g->ClueSettings().ClueProps.PrintFormat = 1;
    ClueAll(*g);
    g->GetSq(1, 1)->Clue(true)->TextClue = QStringLiteral("Gato "); // one blank dropped
    g->GetSq(3, 1)->Clue(false)->TextClue = QString(70, QLatin1Char('x')); // cut to 60 bytes
    g->GetSq(1, 3)->SetClue(true, nullptr); // no clue: empty text
    g->Texts().AuthorText = QStringLiteral("Núria");
    // Starts as true so that the check below proves the writer sets the flag itself.
    bool lost = true;
    const QByteArray b = CrossdownFileBytes(*g, lost);
    EXPECT_FALSE(lost);

    // Bytes not set below must be zero in the written file too, since the whole record is compared
    // at the end.
    QByteArray want(kCrossdownShortSize, '\0');
    want[0] = 3;
    // The record holds letters by column, not by row: CAT / A#O / BOW is stored as CAB, A, block,
    // O and TOW. Byte DB stands for a block. The escape ends there because O is no hex digit; a
    // letter from A to F after it would be swallowed.
    const char* cols[3] = {"CAB", "A\xDBO", "TOW"};
    // Columns lie 23 bytes apart whatever the puzzle's size, so the T at (3,1) goes to 2 + 2 * 23
    // + 0 = 48.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r)
            want[2 + c * 23 + r] = cols[c][r];
    // The table of clue numbers is by column as well, with four bytes per square: two for across,
    // then two for down. A column takes 23 * 4 = 92 bytes, so (3,1) down lands at 1060 + 184 + 2 =
    // 1246. The whole table takes 23 * 92 = 2116 bytes and ends at 3176, where the clue texts
    // begin.
    want[1060] = 1; // (1,1) across 1
    want[1062] = 2; // (1,1) down 2
    want[1060 + 2 * 92 + 2] = 3; // (3,1) down 3
    want[1060 + 2 * 4] = 4; // (1,3) across 4
    // Replaces as many bytes as it writes, the length byte included, so later offsets and the
    // record's size stay put.
    auto put = [&](int at, const QByteArray& text) {
        want.replace(at, text.size() + 1, Short(text));
    };
    // A clue entry is a length byte and room for 60 bytes, 61 in all. The fourth entry stays zero
    // because its clue was removed above. With 179 entries the table ends at 3176 + 179 * 61 =
    // 14095, the author's place.
    put(3176, "Gato (3)");
    put(3176 + 61, "Pista 2 \xF1 (3)");
    put(3176 + 2 * 61, QByteArray(60, 'x'));
    put(14095, "N\xFAria");
    EXPECT_EQ(b, want);
}

TEST(CrossdownFile, RoundTripKeepsLettersBlocksCluesAndAuthor)
{
    // Holds a void at (3,2) and an empty letter square at (4,3) besides blocks and letters, so the
    // way each one comes back can be told apart.
    auto g = Make({"HEART", "O#:#A", "PAR.S", "E###K", "SIDES"});
    ClueAll(*g);
    g->ClueSettings().ClueProps.PrintFormat = 1;
    g->Texts().AuthorText = QStringLiteral("Autora");
    bool lost = false;
    const TCrossdownFile f = ReadCrossdown(CrossdownFileBytes(*g, lost));
    EXPECT_EQ(f.size, 5);
    TGrid back(5, 5);
    CrossdownToGrid(f, back, false);
    // Loading must leave the grid's history switched on.
    EXPECT_TRUE(back.HistList()->HistOn);
    const char* rows[5] = {"HEART", "O###A", "PAR.S", "E###K", "SIDES"}; // the void comes back a block
    for (int y = 1; y <= 5; ++y)
        EXPECT_EQ(CmoRow(back, y), QString::fromLatin1(rows[y - 1])) << y;
    EXPECT_EQ(back.Texts().AuthorText, QStringLiteral("Autora"));
    // The void cut no word, so the slots and their clues are the same.
    ExpectSameClues(*g, back);

    // Opened for solving: letters unknown, blocks stay.
    TGrid solve(5, 5);
    CrossdownToGrid(f, solve, true);
    EXPECT_EQ(CmoRow(solve, 2), QStringLiteral("?###?"));
}

TEST(CrossdownFile, LongLayoutIsReadWithItsLongerTexts)
{
    QByteArray b(kCrossdownLongSize, '\0');
    b[0] = 2;
    // Letters are stored by column here too, with the same step of 23. No clue numbers are set in
    // this record, so the texts have to find their slots by order alone: the first goes to (1,1)
    // across, the second to (1,1) down.
    b[2] = 'N';
    b[3] = 'O'; // column 1: N over O
    b[2 + 23] = 'O';
    b[2 + 24] = 'N';
    const QByteArray longText(80, 'y');
    // An entry of this layout takes 81 bytes, a length byte and 80 of text, so this text fills its
    // entry to the last byte. The short layout would have cut it to 60.
    b.replace(2118, 81, Short(longText));
    b.replace(2118 + 81, 5, Short("Dos"));
    b.replace(16698, 4, Short("Ana"));
    b += QByteArray(100, 'z'); // bytes past the record are not read
    const TCrossdownFile f = ReadCrossdown(b);
    TGrid back(2, 2);
    CrossdownToGrid(f, back, false);
    EXPECT_EQ(CmoRow(back, 1), QStringLiteral("NO"));
    EXPECT_EQ(CmoRow(back, 2), QStringLiteral("ON"));
    ASSERT_NE(back.GetSq(1, 1)->Clue(true), nullptr);
    EXPECT_EQ(back.GetSq(1, 1)->Clue(true)->TextClue, QString(80, QLatin1Char('y')));
    EXPECT_EQ(back.GetSq(1, 1)->Clue(false)->TextClue, QStringLiteral("Dos"));
    EXPECT_EQ(back.Texts().AuthorText, QStringLiteral("Ana"));
}

TEST(CrossdownFile, RefusalsWriteNothing)
{
    // Each case changes one thing in a puzzle that could otherwise be exported, so the message can
    // be due to that change alone.
    struct Case {
        const char* name;
        std::function<void(TGrid&)> change;
        QString message;
    };
    const QString squares
        = QStringLiteral("El crucigrama contiene tipos de cuadros no soportados por este formato de archivo");
    const QString numbering
        = QStringLiteral("La grilla utiliza un esquema de numeración no soportado por este formato de archivo");
    const std::vector<Case> cases = {
        {"bar", [](TGrid& g) { g.GetSq(2, 3)->SetLeftBar(true); }, squares},
        {"clue square", [](TGrid& g) { g.MakeClueSquare(g.GetSq(2, 2)); }, squares},
        {"link", [](TGrid& g) { g.GetSq(1, 1)->Clue(true)->Links = std::make_unique<TLink>(); },
         QStringLiteral("El crucigrama contiene Vínculos no soportados por este formato de archivo")},
        {"numbering", [](TGrid& g) { g.ClueSettings().Numbering = TNumberingMethod::Sequential; }, numbering},
        {"clue numbering", [](TGrid& g) { g.ClueSettings().ClueProps.ClueNumbering = TClueNumbering::ClByPosition; },
         numbering},
    };
    // All refusals share this path. A file left behind by one of them would make a later existence
    // check fail as well.
    const QString target = TempDir() + QStringLiteral("/x.xwd");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto g = Make({"CAT", "A#O", "BOW"});
        // The clues have to exist before `change` runs, since the link case dereferences the one
        // at (1,1) across.
        ClueAll(*g);
        c.change(*g);
        MsgBoxes().Clear();
        // The user is told through a message box and the export then stops with EAbort, so the
        // test checks both, and that exactly one box appeared.
        EXPECT_THROW(ExportCrossdown(*g, {}, target), EAbort);
        EXPECT_FALSE(QFile::exists(target));
        ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
        EXPECT_EQ(MsgBoxes().Asked()[0].text, c.message);
        EXPECT_EQ(MsgBoxes().Asked()[0].caption, QStringLiteral("Error"));
    }
    // Past the record's room (a saved setting skips the dialog's size check).
    auto wide = Make({"ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRSTUVWXY"});
    EXPECT_THROW(ExportCrossdown(*wide, {}, target), EExportError);
    // 2 × 2 islands of letters: four word starts each, 256 in all.
    std::vector<std::string> many(23, std::string(23, 'A'));
    // Every third row and column is blocked, which leaves islands starting at 0, 3, ... 21: eight
    // each way, 64 in all. With two across and two down words per island that makes 256 clues for
    // a table of 179.
    for (int y = 0; y < 23; ++y)
        for (int x = 0; x < 23; ++x)
            if (y % 3 == 2 || x % 3 == 2)
                many[size_t(y)][size_t(x)] = '#';
    // These pointers lead into the strings of `many`, which must therefore stay alive and
    // unchanged until Make has read them.
    std::vector<const char*> rows;
    for (const auto& r : many)
        rows.push_back(r.c_str());
    auto crowded = Make(rows);
    // A plain EXPECT_THROW would not show the text, and the message has to name the limit of 179
    // clues.
    try {
        ExportCrossdown(*crowded, {}, target);
        FAIL();
    } catch (const EExportError& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("179"))) << e.Message().toStdString();
    }
    EXPECT_FALSE(QFile::exists(target));
}

TEST(CrossdownFile, FormattedCluesWarnAfterTheFileIsWritten)
{
    auto g = Make({"CAT", "A#O", "BOW"});
    ClueAll(*g);
    TClue* c = g->GetSq(1, 1)->Clue(true);
    // The clue now takes its text from the RTF, so the export has to reduce the markup to plain
    // words.
    c->PlainText = false;
    c->RTFClue = "{\\rtf1 {\\b Negrita}}";
    const QString target = TempDir() + QStringLiteral("/f.xwd");
    MsgBoxes().Clear();
    // Unlike the refusals this must not throw: formatting that gets lost brings a warning, yet the
    // file is still made.
    ExportCrossdown(*g, {}, target);
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(MsgBoxes().Asked()[0].caption, QStringLiteral("Exportar advertencia"));
    EXPECT_EQ(MsgBoxes().Asked()[0].text,
              QStringLiteral("El crucigrama contiene pistas con formato o unicode.\n"
                             "El formato se ha perdido en el crucigrama exportado."));
    // Read from disk rather than from bytes in memory, to prove that the file was written and
    // holds the words without their bold.
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const TCrossdownFile back = ReadCrossdown(f.readAll());
    EXPECT_EQ(back.clues[0], QStringLiteral("Negrita"));
}

// ---------------------------------------------------------------- .cmo

TEST(MaestroFile, GoldenBytesOfASmallPuzzle)
{
    auto g = Make({"AB", "C:"});
    g->Texts().TitleText = QStringLiteral("T");
    g->Texts().AuthorText = QStringLiteral("Ánia");
    ClueAll(*g);
    // With this option the clue texts below end in their enumeration "(2)".
    const QByteArray b = MaestroFileBytes(*g, {QStringLiteral("MaestroCryptic=1")});
    // The file opens with nine texts, each behind its length byte. The signature is first, the
    // title third and the author fifth; the rest are empty here but still take their zero byte.
    QByteArray want = Short("Crossword Maestro") + Short("") + Short("T") + Short("") + Short("\xC1nia") + Short("")
        + Short("") + Short("") + Short("");
    QByteArray type(24, '\0');
    type[0] = 1;
    // After a block of 24 bytes come width and height, four bytes each, then eight zero bytes.
    want += type + Le32(2) + Le32(2) + QByteArray(8, '\0');
    // A cell is 34 bytes and a text, 35 bytes when that text is empty. Byte 4 tells whether the
    // square is in the grid and byte 16 holds its letter, so the void is all zeros.
    auto cell = [](bool inGrid, char letter) {
        QByteArray c(34, '\0');
        c[4] = char(inGrid);
        c[16] = letter;
        return c + Short("");
    };
    // Cells go row by row, unlike the columns of the .xwd record.
    want += cell(true, 'A') + cell(true, 'B') + cell(true, 'C') + cell(false, 0);
    // A clue entry is its text, 12 bytes and three more texts. Across clues come before the down
    // clues, here one of each.
    for (const QByteArray& text : {QByteArray("Pista 1 \xF1 (2)"), QByteArray("Pista 2 \xF1 (2)")})
        want += Short(text) + QByteArray(12, '\0') + Short("") + Short("") + Short("");
    EXPECT_EQ(b, want);
}

TEST(MaestroFile, RoundTripKeepsSquaresBarsTextsCluesAndLinks)
{
    // 1 across HEART runs on at 7 down; 5 down is unclued.
    auto g = Make({"HEART", "O#:#A", "PARIS", "E###K", "SIDES"});
    // The bars cut words inside the grid: this one splits PARIS into PAR and IS, and the one above
    // (5,4) splits the last column into TAS and KS.
    g->GetSq(4, 3)->SetLeftBar(true);
    g->UpdateAttribs(QPoint(4, 3));
    g->GetSq(5, 4)->SetTopBar(true);
    g->UpdateAttribs(QPoint(5, 4));
    // Renumbering has to follow the bars and precede ClueAll, so that the new words at (4,3)
    // across and (5,4) down get clues too.
    g->GetNewNumbers();
    ClueAll(*g);
    g->Texts().TitleText = QStringLiteral("Título");
    g->Texts().AuthorText = QStringLiteral("Autor");
    g->Texts().CopyText = QStringLiteral("© 2026");
    g->Texts().DescriptText = QStringLiteral("Notas");
    TSquare* head = g->GetSq(1, 1);
    TSquare* tail = g->GetSq(5, 1);
    ASSERT_TRUE(tail->HasStart(false));
    // A link is stored at both ends: the head names the next slot, the tail the previous one. Both
    // are set by hand here and must agree.
    head->Clue(true)->Links = std::make_unique<TLink>();
    head->Clue(true)->Links->NextPos = tail->Pos();
    head->Clue(true)->Links->NextDirec = false;
    tail->Clue(false)->Links = std::make_unique<TLink>();
    tail->Clue(false)->Links->PreviousPos = head->Pos();
    tail->Clue(false)->Links->PreviousDirec = true;
    // A continuation comes back without text or enumeration, so the original is emptied too;
    // otherwise ExpectSameClues would report a difference.
    tail->Clue(false)->TextClue.clear();
    tail->Clue(false)->Format.clear();
    // A slot without a clue must come back without one, not with an empty clue. ExpectSameClues
    // tells the two apart.
    g->GetSq(1, 3)->SetClue(true, nullptr);

    const QByteArray bytes
        = MaestroFileBytes(*g, {QStringLiteral("MaestroCryptic=1"), QStringLiteral("MaestroBarred=1")});
    const TMaestroFile f = ReadMaestro(bytes);
    TGrid back(5, 5);
    MaestroToGrid(f, back, false);
    back.GetNewNumbers();
    EXPECT_TRUE(back.HistList()->HistOn);
    for (int y = 1; y <= 5; ++y)
        EXPECT_EQ(CmoRow(back, y), CmoRow(*g, y)) << y;
    for (int i = 0; i < 25; ++i) {
        EXPECT_EQ(back.Square(i)->LeftBar(), g->Square(i)->LeftBar()) << i;
        EXPECT_EQ(back.Square(i)->TopBar(), g->Square(i)->TopBar()) << i;
    }
    EXPECT_EQ(back.Texts().TitleText, g->Texts().TitleText);
    EXPECT_EQ(back.Texts().AuthorText, g->Texts().AuthorText);
    EXPECT_EQ(back.Texts().CopyText, g->Texts().CopyText);
    EXPECT_EQ(back.Texts().DescriptText, g->Texts().DescriptText);
    ExpectSameClues(*g, back);
    const TClue* h = back.GetSq(1, 1)->Clue(true);
    ASSERT_TRUE(h->Links);
    EXPECT_EQ(h->Links->NextPos, tail->Pos());
    EXPECT_FALSE(h->Links->NextDirec);
    // The label was never set in the original. The reader builds it from the numbers of the linked
    // squares: (1,1) is 1, and (5,1), the next square where a word starts, is 2.
    EXPECT_EQ(h->Links->NumberText, QStringLiteral("1/2"));
    const TClue* t = back.GetSq(5, 1)->Clue(false);
    ASSERT_TRUE(t->Links);
    EXPECT_EQ(t->Links->PreviousPos, head->Pos());
    EXPECT_TRUE(t->Links->PreviousDirec);
    EXPECT_TRUE(t->Links->IsLast());
}

TEST(MaestroFile, OptionsLeaveOutTheSolutionAndTheEnumerations)
{
    auto g = Make({"CAT", "A#O", "BOW"});
    ClueAll(*g);
    const QByteArray plain = MaestroFileBytes(*g, {});
    // This option leaves out the letters but not the shape: row 2 comes back as ".#.", with its
    // block in place.
    const QByteArray restricted = MaestroFileBytes(*g, {QStringLiteral("MaestroRestrict=1")});
    TGrid a(3, 3), b(3, 3);
    MaestroToGrid(ReadMaestro(plain), a, false);
    MaestroToGrid(ReadMaestro(restricted), b, false);
    EXPECT_EQ(CmoRow(a, 1), QStringLiteral("CAT"));
    EXPECT_EQ(CmoRow(b, 1), QStringLiteral("..."));
    EXPECT_EQ(CmoRow(b, 2), QStringLiteral(".#."));
    ASSERT_NE(a.GetSq(1, 1)->Clue(true), nullptr);
    EXPECT_EQ(a.GetSq(1, 1)->Clue(true)->TextClue, QStringLiteral("Pista 1 ñ"));
    EXPECT_TRUE(a.GetSq(1, 1)->Clue(true)->Format.isEmpty()) << "enumerations only for cryptic puzzles";
    EXPECT_NE(plain.indexOf(Short("Crossword Maestro")), -1);
    // Opened for solving: letters unknown, blocks stay.
    TGrid solve(3, 3);
    MaestroToGrid(ReadMaestro(plain), solve, true);
    EXPECT_EQ(CmoRow(solve, 2), QStringLiteral("?#?"));
}

TEST(MaestroFile, ChainsOfLinkedCluesFromTheText)
{
    // 1 across/1 down, 2 down, 3 across, 4 across on a 3 × 3 grid
    //   A B C
    //   D # E
    //   F G H
    auto make = [](const QStringList& clues) {
        auto g = Make({"ABC", "D#E", "FGH"});
        QByteArray b = MaestroFileBytes(*g, {});
        // Bytes from the writer supply a valid grid and the clue texts are then swapped in the
        // parsed structure, so a chain can be tried without building a file by hand.
        TMaestroFile f = ReadMaestro(b);
        f.clues = clues;
        auto back = std::make_unique<TGrid>(3, 3);
        MaestroToGrid(f, *back, false);
        return back;
    };
    // across: 1A, 3A; down: 1D, 2D
    {
        // The words before the first period continue the head's own number, giving "1 and 2 down";
        // the rest splits into the clue and its enumeration. Number 2 is at (3,1), so the chain
        // goes on there.
        auto g = make({"and 2 down. Proper clue (3)", "(see 1)", "unclued", "Tres"});
        const TClue* h = g->GetSq(1, 1)->Clue(true);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->TextClue, QStringLiteral("Proper clue"));
        EXPECT_EQ(h->Format, QStringLiteral("3"));
        ASSERT_TRUE(h->Links);
        EXPECT_EQ(h->Links->NumberText, QStringLiteral("1 and 2 down"));
        EXPECT_EQ(h->Links->NextPos, QPoint(3, 1));
        EXPECT_FALSE(h->Links->NextDirec);
        EXPECT_EQ(g->GetSq(1, 3)->Clue(true)->TextClue, QString()) << "(see ...) is cleared";
        EXPECT_EQ(g->GetSq(1, 1)->Clue(false), nullptr) << "unclued";
        const TClue* t = g->GetSq(3, 1)->Clue(false);
        ASSERT_NE(t, nullptr);
        ASSERT_TRUE(t->Links);
        EXPECT_EQ(t->Links->PreviousPos, QPoint(1, 1));
        // A clue later in the chain keeps a text of its own; of these four texts just "(see 1)" is
        // emptied and "unclued" dropped.
        EXPECT_EQ(t->TextClue, QStringLiteral("Tres"));
    }
    {
        // Number 1 starts both ways: "d" chooses down; then a number no
        // square carries ends the chain; a chain back to the head is cut.
        auto g = make({"/1d/99. Vuelta", "x", "y", "z"});
        const TClue* h = g->GetSq(1, 1)->Clue(true);
        ASSERT_TRUE(h->Links);
        // The label keeps the text as it was typed, including the 99 that leads nowhere.
        EXPECT_EQ(h->Links->NumberText, QStringLiteral("1/1d/99"));
        EXPECT_EQ(h->Links->NextPos, QPoint(1, 1));
        EXPECT_FALSE(h->Links->NextDirec);
        const TClue* d = g->GetSq(1, 1)->Clue(false);
        ASSERT_TRUE(d->Links);
        EXPECT_TRUE(d->Links->IsLast());
        auto loop = make({"/1a. Bucle", "x", "y", "z"});
        // The link itself stays, since it is dereferenced here, but it has no next slot. Following
        // the chain from 1 across therefore ends instead of going round.
        EXPECT_TRUE(loop->GetSq(1, 1)->Clue(true)->Links->IsLast());
    }
}

// ---------------------------------------------------------------- damaged files

TEST(CmoXwdFiles, DamagedFilesAreRefusedOrReadWithinTheirBytes)
{
    auto g = Make({"CAT", "A#O", "BOW"});
    ClueAll(*g);
    bool lost = false;
    const QByteArray xwd = CrossdownFileBytes(*g, lost);
    const QByteArray cmo = MaestroFileBytes(*g, {});
    QByteArray big = xwd;
    // One more than the 23 rows and columns the record has room for.
    big[0] = 24;
    QByteArray negative = xwd;
    // Byte 1 is the high byte of the size. Setting its top bit turns 3 into 0x8003, which is
    // negative as a signed 16-bit number.
    negative[1] = char(0x80);
    QByteArray hugeLength = xwd;
    // Claims 255 bytes in an entry that has room for 60; the reader has to stop at 60, as checked
    // below.
    hugeLength[3176] = char(255);
    QByteArray cmoWide = cmo;
    // Width and height are found by their eight bytes rather than by a fixed offset, because the
    // texts before them vary in length. Width comes first, so `sizeAt + 4` is the height.
    const qsizetype sizeAt = cmo.indexOf(Le32(3) + Le32(3));
    ASSERT_GT(sizeAt, 0);
    cmoWide[sizeAt] = char(51);
    QByteArray cmoZero = cmo;
    cmoZero[sizeAt + 4] = 0;
    QByteArray other = cmo;
    // "Crossfire" is as long as "Crossword", so the length byte stays right and the wrong name is
    // the one thing to refuse.
    other.replace(1, 9, "Crossfire");
    // The first 18 bytes are the old signature with its length byte. This second signature is
    // accepted, and the remaining bytes are unchanged.
    QByteArray champion = Short("Crossword Champion") + cmo.mid(18);
    // The text claims 255 bytes where 40 follow, so the reader must compare the length with what
    // is left.
    const QByteArray longShort = cmo.left(18) + char(255) + QByteArray(40, 'x'); // runs past the end

    const QString notOurs = MaestroNotOursMessage();
    struct Case {
        const char* name;
        QByteArray bytes;
        bool xwdFormat;
        QString message; // empty: read
    };
    // A cut 40 bytes before the first clue falls inside the last cell but one, as a cell takes 35,
    // and is refused. A cut of 20 bytes at the end removes the last clue's 15 trailing bytes and 5
    // of its text, and the file is still read.
    const std::vector<Case> cases = {
        {"empty xwd", {}, true, "incompleto"},
        {"short xwd", xwd.left(14155), true, "incompleto"},
        {"between layouts", xwd + QByteArray(10, '\0'), true, "incompleto"},
        {"size 24", big, true, "se admiten de 1 a 23"},
        {"negative size", negative, true, "se admiten de 1 a 23"},
        {"length byte past its entry", hugeLength, true, {}},
        {"empty cmo", {}, false, notOurs},
        {"short cmo", cmo.left(49), false, notOurs},
        {"other program", other, false, notOurs},
        {"string past the end", longShort, false, notOurs},
        {"cut in the cells", cmo.left(cmo.indexOf(Short("Pista 1 \xF1")) - 40), false, notOurs},
        {"width 51", cmoWide, false, "se admiten de 1 a 50"},
        {"height 0", cmoZero, false, "se admiten de 1 a 50"},
        {"cut in the clues", cmo.left(cmo.size() - 20), false, {}},
        {"champion", champion, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.message.isEmpty()) {
            if (c.xwdFormat) {
                const TCrossdownFile f = ReadCrossdown(c.bytes);
                EXPECT_EQ(f.clues[0].size(), 60);
            } else {
                const TMaestroFile f = ReadMaestro(c.bytes);
                TGrid back(f.height, f.width);
                MaestroToGrid(f, back, false);
                EXPECT_EQ(CmoRow(back, 1), QStringLiteral("CAT"));
            }
            continue;
        }
        try {
            if (c.xwdFormat)
                ReadCrossdown(c.bytes);
            else
                ReadMaestro(c.bytes);
            ADD_FAILURE() << "read";
        } catch (const SimpleMessageException& e) {
            EXPECT_TRUE(e.Message().contains(c.message)) << e.Message().toStdString();
        }
    }
}

TEST(CmoXwdFiles, SeededMutationsNeverCrashTheReaders)
{
    auto g = Make({"HEART", "O#:#A", "PARIS", "E###K", "SIDES"});
    ClueAll(*g);
    g->GetSq(4, 3)->SetLeftBar(true);
    g->UpdateAttribs(QPoint(4, 3));
    const QByteArray cmo = MaestroFileBytes(*g, {QStringLiteral("MaestroCryptic=1")});
    // The .xwd export refuses bars, so its bytes come from a second puzzle without the bar, and
    // without the void.
    auto sq = Make({"HEART", "O#A#A", "PARIS", "E###K", "SIDES"});
    ClueAll(*sq);
    bool lost = false;
    const QByteArray xwd = CrossdownFileBytes(*sq, lost);
    // A fixed seed repeats the same edits on each run, so a failure can be reproduced.
    TRandom rnd(20261214);
    int loaded = 0;
    for (int round = 0; round < 2000; ++round) {
        const bool asCmo = round % 2 == 0;
        QByteArray b = asCmo ? cmo : xwd;
        const int edits = 1 + int(rnd.Below(6));
        // The emptiness check matters because removals can use up the bytes, and there would be no
        // position left to draw.
        for (int e = 0; e < edits && !b.isEmpty(); ++e) {
            // The .xwd record is mostly zeros: aim at its used front part.
            const uint32_t span = asCmo ? uint32_t(b.size()) : std::min<uint32_t>(uint32_t(b.size()), 3600);
            const int at = int(rnd.Below(span));
            // The .xwd bytes are overwritten but never lengthened or shortened: a changed length
            // would mostly test the length check alone.
            switch (rnd.Below(asCmo ? 4 : 2)) {
            case 0: b[at] = char(rnd.Below(256)); break;
            // Bytes with a meaning are tried more often than chance would: 219 is a block in the
            // .xwd record, and a slash can open a chain in a .cmo clue.
            case 1: b[at] = char(rnd.Below(2) ? 219 : '/'); break;
            case 2: b.insert(at, char(rnd.Below(256))); break;
            default: b.remove(at, 1 + int(rnd.Below(8))); break;
            }
        }
        try {
            if (asCmo) {
                const TMaestroFile f = ReadMaestro(b);
                TGrid back(f.height, f.width);
                // Rounds alternate between the formats and every third one opens for solving, so
                // both formats are loaded both ways.
                MaestroToGrid(f, back, round % 3 == 0);
                // Numbering and the word list walk the loaded grid, so damage that the reader let
                // through would show up here.
                back.GetNewNumbers();
                back.GetWordSlotList(true);
            } else {
                const TCrossdownFile f = ReadCrossdown(b);
                TGrid back(f.size, f.size);
                CrossdownToGrid(f, back, round % 3 == 0);
            }
            ++loaded;
        } catch (const SimpleMessageException&) {
        }
    }
    // Refusing a file is a fair outcome, but if nearly all were refused the loading code would
    // hardly be tested.
    EXPECT_GT(loaded, 300);
}

// What the .cmo file cannot hold is named: a text past 255 bytes is cut,
// letters outside code page 1252 are "?", a multi-letter square keeps its
// first letter; a puzzle it holds whole names nothing.
TEST(MaestroFile, WriterNamesWhatItCannotHold)
{
    auto make = [] {
        auto g = std::make_unique<TGrid>(3, 3);
        Paint(*g, {QStringLiteral("CAT"), QStringLiteral("A#O"), QStringLiteral("BOW")});
        g->GetNewNumbers();
        g->Texts().TitleText = QStringLiteral("Título");
        return g;
    };
    QStringList notHeld;
    auto plain = make();
    // The same list serves both calls, so it has to be empty here for the later checks to speak of
    // the second puzzle alone.
    MaestroFileBytes(*plain, {}, &notHeld);
    EXPECT_TRUE(notHeld.isEmpty()) << notHeld.join(u'\n').toStdString();

    auto g = make();
    g->Texts().TitleText = QString(300, QLatin1Char('x'));
    // One square causes two of the warnings: Ł is outside code page 1252, and a second letter
    // follows it.
    g->GetSq(1, 1)->SetLetterText(QStringLiteral("ŁA"));
    const TMaestroFile back = ReadMaestro(MaestroFileBytes(*g, {}, &notHeld));
    const QString told = notHeld.join(u'\n');
    EXPECT_TRUE(told.contains(QStringLiteral("255"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("1252"))) << told.toStdString();
    EXPECT_TRUE(told.contains(QStringLiteral("varias letras"))) << told.toStdString();
    EXPECT_EQ(back.title.size(), 255);
    // The export tells the user.
    MsgBoxes().Clear();
    ExportMaestro(*g, {}, TempDir() + QStringLiteral("/cortado.cmo"));
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_TRUE(MsgBoxes().Asked()[0].text.contains(QStringLiteral("255")));
}
