// The iPuz reader on a grid of the document's size: cells in three passes,
// numbers and labels, styles and bars, clue lists with formatting and
// continued clues, sudoku set-up, the HTML decoding and the hardening cases
// (short rows, bars beyond the edge, zero box sizes, chains that loop).

#include "TestSupport.h"
#include "formats/IPuzReader.h"
#include "grid/Grid.h"
#include "tests/grid/GridFakes.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

// Parses a literal and reports bad JSON as a failure of the test's own data. It uses EXPECT
// because ASSERT cannot be used in a function that returns a value; after an error the caller gets
// an empty object.
QJsonObject Json(const char* text)
{
    QJsonParseError err;
    const QJsonDocument d = QJsonDocument::fromJson(QByteArray(text), &err);
    EXPECT_EQ(err.error, QJsonParseError::NoError) << err.errorString().toStdString() << " in " << text;
    return d.object();
}

// Takes the width first, while TGrid takes the height first, so the two are swapped here. The
// caller must give the size that suits the document, and a sudoku is marked as such before the
// reading starts.
std::unique_ptr<TGrid> Read(int w, int h, const char* json, bool sudoku = false)
{
    auto g = std::make_unique<TGrid>(h, w);
    if (sudoku)
        g->SetSudoku();
    ReadIPuz(*g, Json(json));
    return g;
}

// One row as text: an empty square shows as '_', a block as '#', a void as ':', and a multi-letter
// square with all its letters, so the string can be longer than the row.
QString IPuzRow(const TGrid& g, int y)
{
    return test::RowText(g, y, u'_');
}

// 3 × 3: a void top right, a block in the middle.
const char* const kSmall = R"({
  "puzzle": [[1, 2, null], [3, "#", 4], [5, 0, 0]],
  "solution": [["C", "A", null], ["A", "#", "E"], ["B", "E", "D"]],
  "clues": {"Across": [[1, "Pista uno"], ["5", "Cama"]],
            "Down": [{"number": 1, "clue": "Taxi", "enumeration": "3"}, {"numbers": [4], "clue": "Huh"}]}
})";

} // namespace

TEST(IPuzReader, CellsNumbersAndClues)
{
    auto g = Read(3, 3, kSmall);
    EXPECT_EQ(IPuzRow(*g, 1), QStringLiteral("CA:"));
    EXPECT_EQ(IPuzRow(*g, 2), QStringLiteral("A#E"));
    EXPECT_EQ(IPuzRow(*g, 3), QStringLiteral("BED"));
    EXPECT_EQ(g->GetSq(1, 1)->TopLeftNumber(), QStringLiteral("1"));
    ASSERT_NE(g->GetSq(1, 1)->Clue(true), nullptr);
    EXPECT_EQ(g->GetSq(1, 1)->Clue(true)->TextClue, QStringLiteral("Pista uno"));
    // 1 across has no enumeration in the document and ends at the void, so its format becomes the
    // length 2. The down clue beside it brings its own "3".
    EXPECT_EQ(g->GetSq(1, 1)->Clue(true)->Format, QStringLiteral("2")) << "the slot's length without a format";
    EXPECT_EQ(g->GetSq(1, 1)->Clue(false)->Format, QStringLiteral("3"));
    // The clue's number is the text "5" while the cell holds the number 5, and the two still meet.
    // The match goes by the document's numbers: counting the word starts alone would make this
    // square 3.
    EXPECT_EQ(g->GetSq(1, 3)->Clue(true)->TextClue, QStringLiteral("Cama"));
    EXPECT_FALSE(g->GetSq(1, 1)->PuzVisible());
}

TEST(IPuzReader, NumbersLabelsAndTheEmptyMark)
{
    // "A" equals no computed number: a custom number; 0 removes 2's number;
    // "3" equals the computed number and stays as it is.
    auto g = Read(3, 2, R"({"puzzle": [["A", 0, "#"], ["3", 0, 0]]})");
    EXPECT_EQ(g->GetSq(1, 1)->TopLeftNumber(), QStringLiteral("A"));
    EXPECT_TRUE(g->GetSq(1, 1)->CustomNumber());
    // Taking a number away counts as a custom number too, with an empty text.
    EXPECT_EQ(g->GetSq(2, 1)->TopLeftNumber(), QString());
    EXPECT_TRUE(g->GetSq(2, 1)->CustomNumber());
    EXPECT_EQ(g->GetSq(1, 2)->TopLeftNumber(), QStringLiteral("3"));
    EXPECT_FALSE(g->GetSq(1, 2)->CustomNumber());
}

TEST(IPuzReader, StylesBarsAndMarks)
{
    auto g = Read(3, 3, R"({
      "puzzle": [[{"cell": 1, "style": {"shapebg": "circle", "color": "#FF0000", "mark": {"TR": "x"}}}, 0, 0],
                 [0, {"cell": 0, "style": {"barred": "TL"}}, 0],
                 [{"cell": 0, "style": {"barred": "B"}}, 0, {"cell": 0, "style": {"barred": "R"}}]],
      "solution": [["A", "B", "C"], ["D", {"value": "E", "style": {"colortext": "0,0,255"}}, "F"],
                   ["G", "H", "I"]]
    })");
    const TSquare* a = g->GetSq(1, 1);
    EXPECT_EQ(a->BackgroundShape(), TBackgroundShape::shpCircle);
    // The colour keeps red in its lowest byte, so "#FF0000" becomes 0x0000FF. The blue "0,0,255"
    // further down becomes 0xFF0000 for the same reason.
    EXPECT_EQ(a->BackColor(), TColor(0x0000FF)) << "#RRGGBB";
    EXPECT_EQ(a->TopRightNumber(), QStringLiteral("x"));
    EXPECT_FALSE(a->FormattedSol());
    EXPECT_TRUE(g->GetSq(2, 2)->TopBar());
    EXPECT_TRUE(g->GetSq(2, 2)->LeftBar());
    // "B" on the last row and "R" on the last column point outside the grid.
    int bars = 0;
    // A square stores just its top and left bars, so a bar below or to the right belongs to the
    // neighbour on that side. The total of 2 is the "TL" of the middle square, which shows that
    // the two bars pointing outside were dropped and not put elsewhere.
    for (int i = 0; i < g->xmaxymax(); ++i)
        bars += int(g->Square(i)->TopBar()) + int(g->Square(i)->LeftBar());
    EXPECT_EQ(bars, 2);
    // A style only in the solution shows in the solution only.
    const TSquare* e = g->GetSq(2, 2);
    EXPECT_EQ(e->LetterText(), QStringLiteral("E"));
    EXPECT_EQ(e->ForeColor(), TColor(0xFF0000)) << "r,g,b";
    EXPECT_TRUE(e->FormattedSol());
    EXPECT_TRUE(e->NoPuzFormat());
}

TEST(IPuzReader, BarsAreSetNotToggled)
{
    // The same bar named from both sides stays on.
    auto g
        = Read(2, 1, R"({"puzzle": [[{"cell": 0, "style": {"barred": "R"}}, {"cell": 0, "style": {"barred": "L"}}]]})");
    // The right side of the first square is stored as the left bar of the second, so both styles
    // write the same field. Toggling would switch it on and off again.
    EXPECT_TRUE(g->GetSq(2, 1)->LeftBar());
}

TEST(IPuzReader, ClueFormattingAndHeadings)
{
    auto g = Read(3, 1, R"({
      "puzzle": [[1, 0, 0]],
      "clues": {"Across:Horizontales": [[1, "<i>Gato</i> &lt;3 <em>x</em> <strong>y</strong>"]],
                "Down:Verticales": []}
    })");
    // The part of the list's name after the colon becomes the heading, also for a list with no
    // clues in it.
    EXPECT_EQ(g->ClueSettings().ClueProps.AcrossText, QStringLiteral("Horizontales"));
    EXPECT_EQ(g->ClueSettings().ClueProps.DownText, QStringLiteral("Verticales"));
    const TClue* c = g->GetSq(1, 1)->Clue(true);
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->PlainText);
    const QString rtf = QString::fromLatin1(c->RTFClue);
    // The check stops at "\fs", before the font size, so it does not depend on the size in use.
    EXPECT_TRUE(rtf.startsWith("{{\\colortbl ;\\red0\\green0\\blue0;}\\viewkind4\\uc1\\pard\\cf1\\f0\\fs"))
        << rtf.toStdString();
    // In RTF one space after a control word belongs to that word, so the two spaces before "<3"
    // stand for one in the text. As in the decoding cases below, em gives bold, and strong gives
    // bold and italic together.
    EXPECT_TRUE(rtf.contains("\\i Gato\\i0  <3 \\b x\\b0  \\b \\i y\\i0 \\b0 \\par }\r\n")) << rtf.toStdString();
}

TEST(IPuzReader, UnknownNamesAreReportedOnceAndSorted)
{
    MsgBoxes().Clear();
    // The name zeta comes three times, in two cells and in a clue, and before alpha in the
    // document. The box must list it once, in alphabetical order.
    Read(2, 1, R"({"puzzle": [[{"cell": 1, "zeta": 1}, {"cell": 0, "alpha": 2, "zeta": 3}]],
                   "clues": {"Across": [{"number": 1, "clue": "x", "zeta": 0}]}})");
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(MsgBoxes().Asked()[0].caption, QStringLiteral("iPuz"));
    EXPECT_TRUE(MsgBoxes().Asked()[0].text.endsWith(":\n\nalpha, zeta"));
}

TEST(IPuzReader, ThousandsOfUnknownNamesGiveABoxOfReadableSize)
{
    QByteArray members;
    // Each member ends with a comma, which the "puzzle" member added below makes valid JSON. The
    // temporary array whose data is passed there lives until Read has returned.
    for (int i = 0; i < 5000; ++i)
        members += "\"desconocido" + QByteArray::number(i) + "\": 1, ";
    MsgBoxes().Clear();
    Read(2, 1, QByteArray("{" + members + R"("puzzle": [[1, 0]]})").constData());
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    const QStringList lines = MsgBoxes().Asked()[0].text.split(u'\n');
    // 5000 names must be cut to at most 80 lines of at most 120 characters, and the last line must
    // say that there are more.
    EXPECT_LE(lines.size(), 80);
    for (const QString& line : lines)
        EXPECT_LE(line.size(), 120) << line.toStdString();
    EXPECT_TRUE(lines.last().contains(QStringLiteral("más")));
}

// The lists of clues by the direction their names give, whatever other
// lists the file has and in whichever order; a list the grid has no slots
// for, and a clue for no slot, are named.
TEST(IPuzReader, ClueListsAreTakenByName)
{
    // The fragment ends in a comma so that the "clues" member can follow it. In this full 2 × 2
    // grid, 1 starts across and down, 2 just down and 3 just across.
    const char* const grid = R"("puzzle": [[1, 2], [3, 0]], "solution": [["A", "B"], ["C", "D"]], )";
    struct Case {
        const char* name;
        QByteArray clues;
        const char* across1;
        const char* down1;
        const char* named;
    };
    // A null text means that no clue is expected in that slot, and a null last field that no box
    // is. In the last case 2 names a square of the grid, but no across word starts there, so the
    // clue is reported.
    const Case cases[] = {
        {"down only", R"({"Down": [[1, "Abajo uno"], [2, "Abajo dos"]]})", nullptr, "Abajo uno", nullptr},
        {"diagonal between", R"({"Across": [[1, "Uno"]], "Diagonal": [[1, "Diag"]], "Down": [[1, "Abajo"]]})", "Uno",
         "Abajo", "«Diagonal»"},
        {"headings", R"({"Down:Verticales": [[1, "Abajo"]], "Across:Horizontales": [[1, "Uno"]]})", "Uno", "Abajo",
         nullptr},
        {"a number with no slot", R"({"Across": [[1, "Uno"], [2, "Nada"]]})", "Uno", nullptr, "sin casilla"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MsgBoxes().Clear();
        auto g = Read(2, 2, QByteArray("{" + QByteArray(grid) + "\"clues\": " + c.clues + "}").constData());
        const TClue* a = g->GetSq(1, 1)->Clue(true);
        const TClue* d = g->GetSq(1, 1)->Clue(false);
        // A missing clue and a null expectation both turn into an empty string here, so one
        // comparison serves both.
        EXPECT_EQ(a ? a->TextClue : QString(), QString::fromUtf8(c.across1));
        EXPECT_EQ(d ? d->TextClue : QString(), QString::fromUtf8(c.down1));
        if (c.named) {
            ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
            EXPECT_TRUE(MsgBoxes().Asked()[0].text.contains(QString::fromUtf8(c.named)))
                << MsgBoxes().Asked()[0].text.toStdString();
        } else {
            EXPECT_TRUE(MsgBoxes().Asked().empty());
        }
    }
    // The headings are taken by name too: the lists are empty and come in the opposite order, and
    // each text still goes to its own direction.
    auto g = Read(2, 2, R"({"puzzle": [[1, 2], [3, 0]], "clues": {"Down:Verticales": [], "Across:Horizontales": []}})");
    EXPECT_EQ(g->ClueSettings().ClueProps.AcrossText, QStringLiteral("Horizontales"));
    EXPECT_EQ(g->ClueSettings().ClueProps.DownText, QStringLiteral("Verticales"));
}

// A clue given as its text alone takes the slot after the one before it.
TEST(IPuzReader, ClueGivenAsTextAloneTakesTheNextSlot)
{
    auto g = Read(3, 3, R"({"puzzle": [[1, 2, 3], [4, 0, 0], [5, 0, 0]],
                           "clues": {"Across": ["Uno", [5, "Cinco"]], "Down": [[2, "Dos"], "Tres"]}})");
    // "Uno" opens its list, so it takes the first across slot, number 1. The next entry has its
    // own number and jumps to 5, which leaves 4 across without a clue.
    EXPECT_EQ(g->GetSq(1, 1)->Clue(true)->TextClue, QStringLiteral("Uno"));
    EXPECT_EQ(g->GetSq(1, 3)->Clue(true)->TextClue, QStringLiteral("Cinco"));
    EXPECT_EQ(g->GetSq(2, 1)->Clue(false)->TextClue, QStringLiteral("Dos"));
    ASSERT_NE(g->GetSq(3, 1)->Clue(false), nullptr);
    // "Tres" follows 2 down, and the next down slot is number 3, at (3,1).
    EXPECT_EQ(g->GetSq(3, 1)->Clue(false)->TextClue, QStringLiteral("Tres"));
    EXPECT_EQ(g->GetSq(1, 2)->Clue(true), nullptr) << "the numbers after a text-only clue stay where they were";
}

// A cell names a style of the document's table; a name the table lacks,
// and the solver's saved state, are named.
TEST(IPuzReader, NamedStylesAndWhatCannotBeKept)
{
    MsgBoxes().Clear();
    auto g = Read(3, 1, R"({
      "styles": {"circ": {"shapebg": "circle"}, "gris": {"color": "#C0C0C0"}},
      "puzzle": [[{"cell": 1, "style": "circ"}, {"cell": 0, "style": "gris"}, {"cell": 0, "style": "nada"}]],
      "saved": [["A", "B", "C"]]
    })");
    EXPECT_EQ(g->GetSq(1, 1)->BackgroundShape(), TBackgroundShape::shpCircle);
    // The three parts of this grey are equal, so the order of the colour bytes plays no role here.
    EXPECT_EQ(g->GetSq(2, 1)->BackColor(), TColor(0xC0C0C0));
    // The unknown style leaves the square plain; it does not stop the reading of the rest.
    EXPECT_EQ(g->GetSq(3, 1)->BackgroundShape(), TBackgroundShape::shpNone);
    // Both findings share one box.
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    const QString said = MsgBoxes().Asked()[0].text;
    EXPECT_TRUE(said.contains(QStringLiteral("el estilo «nada»"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("el avance guardado de quien lo resuelve"))) << said.toStdString();
}

// A clue's line break is a line break of the clue, which stays plain text.
TEST(IPuzReader, LineBreaksKeepAClueInPlainText)
{
    auto g = Read(2, 1, R"({"puzzle": [[1, 0]], "clues": {"Across": [[1, "Línea<br/>dos<BR>tres"]]}})");
    const TClue* c = g->GetSq(1, 1)->Clue(true);
    ASSERT_NE(c, nullptr);
    // Formatting such as bold would turn the clue into RTF, but a break alone does not. Both
    // spellings, "<br/>" and "<BR>", become a carriage return and line feed.
    EXPECT_TRUE(c->PlainText);
    EXPECT_EQ(c->TextClue, QStringLiteral("Línea\r\ndos\r\ntres"));
}

TEST(IPuzReader, ContinuedCluesSkipLoopsAndUnknownNumbers)
{
    // 1 across continues at 3 down (its head names itself first, then a
    // number that names no square, then itself again).
    auto g = Read(3, 3, R"({
      "puzzle": [[1, 0, 2], ["#", "#", 0], ["#", "#", 0]],
      "clues": {"Across": [{"number": 1, "clue": "Largo", "continued": [
                    {"number": 1, "direction": "Across"}, {"number": 99, "direction": "Down"},
                    {"number": 2, "direction": "Down"}, {"number": 2, "direction": "Down"}]}],
                "Down": [[2, "Otra"]]}
    })");
    // Of the four entries just the third makes a link. The first names the head itself, 99 is on
    // no square, and the last repeats a slot that is already in the chain.
    const TClue* head = g->GetSq(1, 1)->Clue(true);
    ASSERT_NE(head, nullptr);
    ASSERT_TRUE(head->Links);
    EXPECT_EQ(head->TextClue, QStringLiteral("Largo"));
    // The number 2 going down is the square (3,1), and a false direction means down.
    EXPECT_EQ(head->Links->NextPos, QPoint(3, 1));
    EXPECT_FALSE(head->Links->NextDirec);
    const TClue* tail = g->GetSq(3, 1)->Clue(false);
    ASSERT_NE(tail, nullptr);
    ASSERT_TRUE(tail->Links);
    EXPECT_EQ(tail->Links->PreviousPos, QPoint(1, 1));
    EXPECT_TRUE(tail->Links->PreviousDirec);
    // The tail must point back to the head and have no next slot, or following the chain would not
    // come to an end.
    EXPECT_TRUE(tail->Links->IsLast());
}

TEST(IPuzReader, ShortRowsAndMissingPartsStayPlain)
{
    // The first row has one cell for three squares, the second is no list, and the third has a
    // cell too many. The solution has one row of two values, which are still read.
    auto g = Read(3, 3, R"({"puzzle": [[1], "row", [0, 0, 0, 0]], "solution": [["A", "BC"]]})");
    // Four characters for three squares: A, the multi-letter BC, and an empty square.
    EXPECT_EQ(IPuzRow(*g, 1), QStringLiteral("ABC_"));
    EXPECT_EQ(IPuzRow(*g, 2), QStringLiteral("___"));
    EXPECT_TRUE(g->GetSq(2, 1)->IsRebus());
}

TEST(IPuzReader, SudokuBoxesValuesAndCharset)
{
    struct Case {
        int side;
        const char* json;
        int boxW, boxH;
        QStringList values;
    };
    // The first list is built by a lambda called on the spot. It expects a 16-wide sudoku to get
    // the values "1" to "16" without the document naming them, while the 6-wide ones get no list.
    // In the last case the number 2 becomes the text "2".
    const std::vector<Case> cases = {
        {16, R"({"puzzle": []})", 4, 4,
         [] {
             QStringList v;
             for (int i = 1; i <= 16; ++i)
                 v << QString::number(i);
             return v;
         }()},
        {6, R"({"boxes": {"width": 3, "height": 2}})", 3, 2, {}},
        {6, R"({"boxes": {"width": 3, "height": 0}})", 3, 3, {}}, // a zero height is ignored
        {4, R"({"values": ["a", 2]})", 2, 2, {"a", "2"}},
    };
    for (const Case& c : cases) {
        auto g = Read(c.side, c.side, c.json, true);
        int w = 0, h = 0;
        g->GetSudokuBoxSize(w, h);
        EXPECT_EQ(w, c.boxW) << c.json;
        EXPECT_EQ(h, c.boxH) << c.json;
        EXPECT_EQ(g->Kind().SudokuStrings, c.values) << c.json;
        EXPECT_TRUE(g->Look().ThickBorder);
    }
    auto g = Read(4, 4, R"({"charset": "ABCD", "puzzle": [[1, 0, 0, 0]], "solution": [[1, 2, 3, 4]]})", true);
    EXPECT_EQ(g->Kind().AlphabetW, QStringLiteral("ABCD"));
    // A value in the "puzzle" part is a given and is shown to the solver. The cells with 0 are
    // filled from the solution but stay hidden.
    EXPECT_TRUE(g->GetSq(1, 1)->PuzVisible());
    EXPECT_FALSE(g->GetSq(2, 1)->PuzVisible());
    EXPECT_EQ(IPuzRow(*g, 1), QStringLiteral("1234"));
}

TEST(IPuzReader, HTMLDecoding)
{
    struct Case {
        const char* in;
        bool keep;
        QString out;
    };
    // The flag in the middle keeps references such as &lt; as they stand. The code points that are
    // no characters give "?": 0xD800 is half of a surrogate pair and 1114112 is one past the last
    // code point, 0x10FFFF. A reference without its semicolon is ordinary text.
    const std::vector<Case> cases = {
        {"a<br>b<BR/>c<br />d", false, "a\r\nb\r\nc\r\nd"},
        {"&eacute;&Ntilde;&nbsp;", false, QStringLiteral("éÑ\u00A0")},
        {"&#233;&#xE9;&#XE9;&#$E9;", false, QStringLiteral("éééé")},
        {"&#128512;", false, QString::fromUcs4(U"\U0001F600")},
        {"&#xD800;&#1114112;&#zz;", false, "???"},
        {"fin &#233", false, "fin &#233"},
        {"&lt;&gt;&amp;&quot;&foo;", false, "<>&\"?"},
        {"&lt;&foo;", true, "&lt;&foo;"},
        {"a & b &", false, "a & b &"},
        {"<strong>x</strong><em>y</em>", false, "<b><i>x</i></b><b>y</b>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IPuzHTMLToText(QString::fromUtf8(c.in), c.keep), c.out) << c.in;
}

TEST(IPuzReader, TextsAndMetadata)
{
    auto g = Read(1, 1, R"({"title": "T&iacute;tulo", "author": "Ana", "copyright": "&copy; 2026",
        "intro": "L&iacute;nea<br>&lt;b&gt;", "notes": "a\nb", "date": "1/2/2026", "uniqueid": 7,
        "publisher": "P&amp;Q", "puzzle": [[0]]})");
    // The fields are not all decoded alike. The title is decoded in full, and the intro decodes
    // &iacute; and the break but leaves &lt; and &gt; as they are.
    EXPECT_EQ(g->Texts().TitleText, QStringLiteral("Título"));
    EXPECT_EQ(g->Texts().CopyText, QStringLiteral("&copy; 2026")) << "the copyright is taken as it stands";
    EXPECT_EQ(g->Texts().Instructions, QStringLiteral("Línea\r\n&lt;b&gt;"));
    // In the raw literal \n is a JSON escape, so the reader gets a lone line feed and stores it as
    // a carriage return and line feed.
    EXPECT_EQ(g->Texts().DescriptText, QStringLiteral("a\r\nb"));
    // The identifier is a number in the document and still ends up as text in the metadata.
    EXPECT_TRUE(g->Texts().MetaData.contains(QStringLiteral("identifier=7")));
    EXPECT_TRUE(g->Texts().MetaData.contains(QStringLiteral("publisher=P&Q")));
    EXPECT_TRUE(g->Texts().MetaData.contains(QStringLiteral("date=1/2/2026")));
}

TEST(IPuzReader, ControlCharactersNeverEnterThePuzzle)
{
    // Written as themselves (JSON escapes) or as character references.
    auto g = Read(3, 3, R"({
  "title": "T\u001b[31m\u0000itulo\u0007",
  "author": "&#1;Autora&#x9b;",
  "intro": "Lea\ncon\u0085 calma",
  "puzzle": [[1, 2, null], [3, "#", 4], [5, 0, 0]],
  "solution": [["C", "A", null], ["A", "#", "E"], ["B", "E", "D"]],
  "clues": {"Across": [[1, "Pista\u0001 uno"], ["5", "<b>Ca&#27;ma</b>"]]}
})");
    // The escape, NUL and bell characters vanish, and the "[31m" that followed the escape stays as
    // ordinary text.
    EXPECT_EQ(g->Texts().TitleText, QStringLiteral("T[31mitulo"));
    // A control character written as a reference becomes "?" and does not vanish, unlike one that
    // stands in the text itself. The formatted clue below shows the same with &#27;.
    EXPECT_EQ(g->Texts().AuthorText, QStringLiteral("?Autora?"));
    // The line feed is kept as a line break, while U+0085 is dropped like the other control
    // characters.
    EXPECT_EQ(g->Texts().Instructions, QStringLiteral("Lea\r\ncon calma"));
    ASSERT_NE(g->GetSq(1, 1)->Clue(true), nullptr);
    EXPECT_EQ(g->GetSq(1, 1)->Clue(true)->TextClue, QStringLiteral("Pista uno"));
    ASSERT_NE(g->GetSq(1, 3)->Clue(true), nullptr);
    const QString rtf = g->GetSq(1, 3)->Clue(true)->RTFClue;
    EXPECT_FALSE(rtf.contains(QChar(0x1B))) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains(QStringLiteral("Ca?ma"))) << rtf.toStdString();
}
