// Clue lists as RTF and HTML: golden lists over small puzzles, the font
// table, and hostile texts in every field that enters a list.

#include "tests/gridio/ClueListFixtures.h"

#include "richtext/RTFToHTML.h"
#include "gridio/ClueLists.h"
#include "gridio/PlainText.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextDocument>

#include <functional>

namespace qlx::test {
namespace {

// Checks the clue lists a grid writes as RTF and HTML, using puzzles small enough to number by
// hand. The golden cases paint and number a grid, add clues, change a few settings and compare the
// result of GetFormattedClues with a stored file. Further tests look at the parts a list is built
// from: tab stops, the font table, font sizes, link targets, line wrapping and the accepted RTF.
// The last group puts markup characters into the fields of a list and reads it back with
// QTextDocument or LibreOffice, so what counts there is the text a reader sees, not the escapes
// chosen.
const std::vector<QString> kSmall = {QStringLiteral("CAT"), QStringLiteral("A#O"), QStringLiteral("BOW")};
// Five columns by three rows. Rows 1 and 3 each hold two across words (AB and CD, JK and LM), row
// 2 holds one, and column 3 has only the G between two blocks, so it has no down word.
const std::vector<QString> kRows = {QStringLiteral("AB#CD"), QStringLiteral("EFGHI"), QStringLiteral("JK#LM")};

// Clues for the four words of kSmall: CAT is 1 across and BOW 3 across, CAB is 1 down and TOW 2
// down. Each has the format "3", its answer's length. The grid must already be painted with
// kSmall, as the coordinates (column, then row, from 1) are those of its word starts.
void SmallClues(TGrid& g)
{
    SetClue(g, 1, 1, true, QStringLiteral("Felino doméstico"), QStringLiteral("3"));
    SetClue(g, 1, 3, true, QStringLiteral("Arco con cinta"), QStringLiteral("3"));
    SetClue(g, 1, 1, false, QStringLiteral("Taxi, en inglés"), QStringLiteral("3"));
    SetClue(g, 3, 1, false, QStringLiteral("Remolcar!"), QStringLiteral("3"));
    g.GetSq(1, 1)->Clue(false)->Citation = QStringLiteral("www.ejemplo.es/taxi");
}

// Clues for kRows with different endings: none, a question mark and a full stop. They give the
// case that adds periods something to tell apart. No format is passed, so the clues keep the one
// they were made with.
void RowClues(TGrid& g)
{
    SetClue(g, 1, 1, true, QStringLiteral("Primera"));
    SetClue(g, 4, 1, true, QStringLiteral("Segunda?"));
    SetClue(g, 1, 2, true, QStringLiteral("Fila entera"));
    SetClue(g, 1, 3, true, QStringLiteral("Tercera."));
    // The clue is made but its text is empty, unlike a word for which no clue was ever set.
    SetClue(g, 4, 3, true, QString());
    SetClue(g, 1, 1, false, QStringLiteral("Columna uno"));
    SetClue(g, 2, 1, false, QStringLiteral("Columna dos"));
    SetClue(g, 4, 1, false, QStringLiteral("Columna cuatro"));
    SetClue(g, 5, 1, false, QStringLiteral("Columna cinco"));
}

// 1 across continues in 2 down: one answer written at its head.
void LinkSmall(TGrid& g)
{
    // Clue() fetches a clue where GetMakeClue() would make one, so SmallClues has to run before
    // this function.
    TClue* head = g.GetSq(1, 1)->Clue(true);
    head->Links = std::make_unique<TLink>();
    head->Links->NextPos = QPoint(3, 1);
    // False is down and true is across, as in SetClue. The head points on to the down word at
    // (3,1), and the tail points back to the across word at (1,1). Both ends must agree, since
    // each clue stores only its own side of the link.
    head->Links->NextDirec = false;
    head->Links->NumberText = QStringLiteral("1/2");
    TClue* tail = g.GetSq(3, 1)->Clue(false);
    tail->Links = std::make_unique<TLink>();
    tail->Links->PreviousPos = QPoint(1, 1);
    tail->Links->PreviousDirec = true;
}

// One golden list: the file to compare with, the grid's rows, and a setup step that adds clues and
// changes settings or options. Entries that leave out the last two members get the clue list in
// RTF.
struct ListCase {
    const char* golden;
    std::vector<QString> rows;
    std::function<void(TGrid&, TFormattedOpts&)> setup;
    TExportWhat what = ExpClues;
    TRichFormat format = TRichFormat::RTF;
};

class ClueListGolden : public ::testing::TestWithParam<ListCase> { };

// Builds the grid, lets the case adjust it, then formats once and compares. The order matters:
// setup needs a painted and numbered grid, and whatever it changes must be in place before the
// list is written.
TEST_P(ClueListGolden, MatchesGolden)
{
    const ListCase& c = GetParam();
    // The grid gets a pointer to the host, so the host is declared first and outlives it.
    FakeGridHost host = ClueHost();
    auto g = MakeClueGrid(c.rows, &host);
    TFormattedOpts o;
    o.AFormat = c.format;
    // Set before setup runs, so that a case can still choose another index, as plain_hints.html
    // does with 0.
    if (c.format == TRichFormat::HTML)
        o.FonIndex = 1;
    c.setup(*g, o);
    ExpectGolden(QString::fromLatin1(c.golden), g->GetFormattedClues(c.what, o));
}

// Has static storage because HTMOpts takes its address: the setup lambda has returned by the time
// GetFormattedClues reads the options, so a local in the lambda would be gone.
const THTMLOpts kHintLinks{false, false, false, false, HTMLHintLinksBit};

// The cases have no name generator, so gtest numbers them from 0 in this order. A case put in the
// middle shifts the numbers of those after it; adding at the end keeps existing test filters
// valid.
INSTANTIATE_TEST_SUITE_P(
    Lists, ClueListGolden,
    ::testing::Values(
        ListCase{"normal_right.rtf", kSmall,
                 [](TGrid& g, TFormattedOpts&) {
                     SmallClues(g);
                     g.ClueSettings().ClueProps.NumAlign = TClueNumAlign::numAlignRight;
                     g.ClueSettings().ClueProps.NumBold = true;
                     g.ClueSettings().ClueProps.NumPeriod = true;
                     g.ClueSettings().ClueProps.PrintFormat = 1;
                     g.ClueSettings().ClueProps.BetweenSpace = 100;
                     g.ClueSettings().ClueProps.HeadStyle = HeadBold;
                 }},
        ListCase{"normal_right.html", kSmall,
                 [](TGrid& g, TFormattedOpts&) {
                     // Right-aligned bold numbers as in the RTF case above, but with centred
                     // headings and without the number period, spacing and heading style set
                     // there.
                     SmallClues(g);
                     g.ClueSettings().ClueProps.NumAlign = TClueNumAlign::numAlignRight;
                     g.ClueSettings().ClueProps.NumBold = true;
                     g.ClueSettings().ClueProps.PrintFormat = 1;
                     g.ClueSettings().ClueProps.HeadCentred = true;
                 },
                 ExpClues, TRichFormat::HTML},
        ListCase{"plain_hints.html", kSmall,
                 [](TGrid& g, TFormattedOpts& o) {
                     SmallClues(g);
                     o.HTMOpts = &kHintLinks;
                     o.SmallSpaces = true;
                     o.FonIndex = 0;
                 },
                 ExpClues, TRichFormat::HTML},
        ListCase{"nopara.rtf", kSmall,
                 [](TGrid& g, TFormattedOpts& o) {
                     SmallClues(g);
                     g.ClueSettings().ClueProps.NumAlign = TClueNumAlign::numAlignRight;
                     o.NoPara = true;
                 }},
        ListCase{"nopara.html", kSmall,
                 [](TGrid& g, TFormattedOpts& o) {
                     SmallClues(g);
                     o.NoPara = true;
                 },
                 ExpClues, TRichFormat::HTML},
        ListCase{"byposition.rtf", kRows,
                 [](TGrid& g, TFormattedOpts& o) {
                     RowClues(g);
                     g.ClueSettings().ClueProps.ClueNumbering = TClueNumbering::ClByPosition;
                     g.ClueSettings().ClueProps.NumAlign = TClueNumAlign::numAlignLeft;
                     g.Look().ColumnNumbering = TSideNumbering::SnAlphabet;
                     o.CluePeriod = TCluePeriodOpt::cluePeriodAdd;
                 }},
        ListCase{"byposition.html", kRows,
                 [](TGrid& g, TFormattedOpts& o) {
                     RowClues(g);
                     g.ClueSettings().ClueProps.ClueNumbering = TClueNumbering::ClByPosition;
                     o.ClueLineSeparator = QStringLiteral(" / ");
                 },
                 ExpClues, TRichFormat::HTML},
        ListCase{"byletter.rtf", kSmall,
                 [](TGrid& g, TFormattedOpts&) {
                     SmallClues(g);
                     g.ClueSettings().ClueProps.ClueNumbering = TClueNumbering::ClByLetter;
                 }},
        ListCase{"numberless.html", kSmall,
                 [](TGrid& g, TFormattedOpts&) {
                     SmallClues(g);
                     g.ClueSettings().UnNumberedClueKey = 7;
                     g.ClueSettings().ClueProps.ClueNumbering = TClueNumbering::ClNumberless;
                 },
                 ExpClues, TRichFormat::HTML},
        ListCase{"see.rtf", kSmall,
                 [](TGrid& g, TFormattedOpts&) {
                     SmallClues(g);
                     // Must follow SmallClues, which makes the two clues that are linked here.
                     LinkSmall(g);
                 }},
        ListCase{"see.html", kSmall,
                 [](TGrid& g, TFormattedOpts&) {
                     SmallClues(g);
                     LinkSmall(g);
                 },
                 ExpClues, TRichFormat::HTML},
        ListCase{"answers.rtf", kSmall, [](TGrid& g, TFormattedOpts&) { SmallClues(g); }, ExpAnswers},
        ListCase{"answers.html", kSmall, [](TGrid& g, TFormattedOpts&) { SmallClues(g); }, ExpAnswers,
                 TRichFormat::HTML},
        ListCase{"citations.rtf", kSmall, [](TGrid& g, TFormattedOpts&) { SmallClues(g); }, ExpCitations},
        ListCase{"onlydown.rtf", {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")},
                 [](TGrid& g, TFormattedOpts&) { SetClue(g, 1, 1, false, QStringLiteral("Abecedario")); }},
        ListCase{"fillin.rtf", kSmall, [](TGrid& g, TFormattedOpts&) { SmallClues(g); }, ExpFillIn},
        ListCase{"fillin.html", kSmall, [](TGrid& g, TFormattedOpts&) { SmallClues(g); }, ExpFillIn,
                 TRichFormat::HTML},
        ListCase{"periods_removed.rtf", kSmall,
                 [](TGrid& g, TFormattedOpts& o) {
                     // Three endings for the removal of periods: a single one, two in a row, and
                     // one in a rich clue that is followed by \b0 and \par, so it is not the last
                     // character of the RTF. The word at (3,1) gets no clue at all.
                     SetClue(g, 1, 1, true, QStringLiteral("Felino."));
                     SetClue(g, 1, 3, true, QStringLiteral("Y así.."));
                     SetRichClue(g, 1, 1, false, QByteArrayLiteral("{\\pard\\f0\\fs20 Rico\\b  fin.\\b0\\par}"));
                     o.CluePeriod = TCluePeriodOpt::cluePeriodRemove;
                 }},
        ListCase{"rich.rtf", kSmall,
                 [](TGrid& g, TFormattedOpts& o) {
                     // A rich clue that carries document-level parts: an info group, a colour
                     // table, a default language and a \plain reset. Its colour \cf1 refers to the
                     // clue's own table, whose entry 1 is red.
                     SetRichClue(g, 1, 1, true,
                                 QByteArrayLiteral("{{\\info{\\author x}}{\\colortbl ;\\red255\\green0\\blue0;}"
                                                   "\\deflang3082\\pard\\plain\\f0\\fs24\\cf1 Rojo \\cf0 "
                                                   "{\\i cursiva}\\par\r\n}"));
                     // Bold is never switched off and there is no \par: only the closing brace
                     // ends the formatting. Whatever the list writes after this clue should not
                     // turn bold.
                     SetRichClue(g, 1, 3, true, QByteArrayLiteral("{\\pard\\f0\\fs20\\b Sin fin}"));
                     g.ClueSettings().ClueProps.PrintFormat = 1;
                     // SetRichClue takes no format, so it is set on the clue afterwards, once the
                     // clue exists.
                     g.GetSq(1, 3)->Clue(true)->Format = QStringLiteral("3");
                     o.WithAnswerStr = QStringLiteral(" = ");
                 }},
        ListCase{"rich.html", kSmall, [](TGrid& g, TFormattedOpts&) {
                     // A longer rich clue with coloured and italic runs, for the breaking of HTML
                     // lines. The escape \'ED is the í of "línea" in the Western code page.
                     SetRichClue(g, 1, 1, true,
                                 QByteArrayLiteral("{{\\colortbl ;\\red255\\green0\\blue0;}\\pard\\f0\\fs24\\cf1 Rojo "
                                                   "{\\i cursiva con un texto bastante largo para partir la l\\'EDnea}\\par}"));
                 }, ExpClues, TRichFormat::HTML}));

// The tab stop for right-aligned numbers depends on the highest clue number. With 120 numbers the
// stop is 540 x 10 / 12 = 450 twips, while the small grid, which ends at 3, gets 300. The second
// tab and the indent lie one twip before it, at 449 and 299.
TEST(ClueLists, NumberColumnWidensForThreeDigitNumbers)
{
    FakeGridHost host = ClueHost();
    // Every column of the first row starts a down word: 120 numbers.
    auto wide = std::make_unique<TGrid>(2, 120, &host);
    // Size 10 is also what MakeClueGrid sets, so the two lists differ in the width of their
    // numbers and not in font scale.
    wide->ClueSettings().ClueFont = TFont(QStringLiteral("Arial"), 10);
    wide->GetNewNumbers();
    wide->ClueSettings().ClueProps.NumAlign = TClueNumAlign::numAlignRight;
    // Guards the premise: without a three-digit number the wider column would not be tested.
    ASSERT_GT(wide->GetMaxClueNum(), 99);
    TFormattedOpts o;
    const QString list = wide->GetFormattedClues(ExpClues, o);
    // 540 twips scaled to 10 points, then the text indent in twips.
    EXPECT_TRUE(list.contains(QStringLiteral("\\tqr\\tx450 \\tx449 \\li449 \\fi-449 ")))
        << list.left(300).toStdString();

    auto g = MakeClueGrid(kSmall, &host);
    g->ClueSettings().ClueProps.NumAlign = TClueNumAlign::numAlignRight;
    EXPECT_TRUE(g->GetFormattedClues(ExpClues, o).contains(QStringLiteral("\\tqr\\tx300 \\tx299 ")));
}

// GetRTFClueStart returns the opening of an RTF document and reports through its argument which
// font table entry is the clue font. The list has only Arial as \f0, so the new font is added as
// \f1 and the index becomes 1. Sizes are in half points, so 11 points is \fs22.
TEST(ClueLists, ClueStartAddsAMissingClueFont)
{
    FakeGridHost host = ClueHost();
    auto g = MakeClueGrid(kSmall, &host);
    // Braces would open or close RTF groups inside the font table, so the name is expected back as
    // TimesNew.
    g->ClueSettings().ClueFont = TFont(QStringLiteral("Times{New}"), 11);
    g->ClueSettings().ClueFont.SetCharset(204);
    g->ClueFontListChange();
    // Starts at a value no font can have, so the check below proves that the call wrote it.
    int index = -1;
    EXPECT_EQ(g->GetRTFClueStart(index),
              QStringLiteral("{\\rtf1\\ansi\\deff0\\deftab720{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}"
                             "{\\f1\\nil\\fcharset204 TimesNew;}}\\pard\\f1\\fs22"));
    EXPECT_EQ(index, 1);

    // Red is the low byte in this colour value. A colour adds a table whose first entry is empty,
    // which makes red entry 1 and puts \cf1 at the end of the start.
    g->ClueSettings().ClueFont.SetColor(0x0000FF); // red
    EXPECT_TRUE(g->GetRTFClueStart(index).startsWith(
        QStringLiteral("{\\rtf1\\ansi\\deff0\\deftab720{\\colortbl ;\\red255\\green0\\blue0;}{\\fonttbl")));
    EXPECT_TRUE(g->GetRTFClueStart(index).endsWith(QStringLiteral("\\fs22\\cf1")));

    // A clue font already in the table is used where it stands.
    g->ClueSettings().ClueFontList = {QStringLiteral("Arial;")};
    // The list now holds this same name, so no second entry is added and the index is 0.
    g->ClueSettings().ClueFont = TFont(QStringLiteral("Arial"), 10);
    g->ClueFontListChange();
    EXPECT_EQ(g->GetRTFClueStart(index),
              QStringLiteral("{\\rtf1\\ansi\\deff0\\deftab720{\\fonttbl{\\f0\\Arial;}}\\pard\\f0\\fs20"));
    EXPECT_EQ(index, 0);
}

// Every \fs in a rich clue takes the clue font's size: 12 points is 24 half points, so both \fs20
// and \fs16 become \fs24. The last one is an escaped backslash followed by the plain text fs30,
// not a control word, and has to stay as it is.
TEST(ClueLists, FontSizesFollowTheClueFont)
{
    FakeGridHost host = ClueHost();
    auto g = MakeClueGrid(kSmall, &host);
    g->ClueSettings().ClueFont.SetSize(12);
    SetRichClue(*g, 1, 1, true, QByteArrayLiteral("{\\pard\\f0\\fs20 a\\fs16 b \\\\fs30\\par}"));
    g->FixClueFontSizes();
    EXPECT_EQ(g->GetSq(1, 1)->Clue(true)->RTFClue, QByteArrayLiteral("{\\pard\\f0\\fs24 a\\fs24 b \\\\fs30\\par}"));
    EXPECT_TRUE(g->HasFormattedClues());
}

TEST(ClueLists, HelperRules)
{
    // An empty string counts as all digits, so a caller that needs a number must check for
    // emptiness itself.
    EXPECT_TRUE(IsAllDigits(QString()));
    EXPECT_TRUE(IsAllDigits(QStringLiteral("12")));
    EXPECT_FALSE(IsAllDigits(QStringLiteral("3,4")));
    // A citation and the link target expected for it; an empty target means that the citation gets
    // no link.
    struct LinkCase {
        const char* citation;
        const char* target;
    };
    for (const LinkCase& c :
         {LinkCase{"www.ejemplo.es/a?b=1&c=2", "http://www.ejemplo.es/a?b=1&amp;c=2"},
          LinkCase{"https://x.org/p", "https://x.org/p"}, LinkCase{"/pistas/uno.html", "/pistas/uno.html"},
          LinkCase{"javascript:alert(1)", ""}, LinkCase{"JavaScript:alert(1)", ""}, LinkCase{"file:///etc/passwd", ""},
          LinkCase{"see \"x\"", ""}, LinkCase{"palabra", ""}})
        EXPECT_EQ(HintLinkTarget(QString::fromUtf8(c.citation)), QString::fromUtf8(c.target)) << c.citation;
    // Wrapping breaks at spaces, never at hyphens or inside tags.
    EXPECT_EQ(WrapHTMLText(QStringLiteral("uno dos tres"), 5), QStringLiteral("uno \r\ndos \r\ntres"));
    // Longer than the limit of 5 but without a space, so it stays whole.
    EXPECT_EQ(WrapHTMLText(QStringLiteral("semi-automático"), 5), QStringLiteral("semi-automático"));
    // The space here is inside the quoted href, where a line break would change the attribute.
    EXPECT_EQ(WrapHTMLText(QStringLiteral("<a href=\"x y\">b</a>"), 3), QStringLiteral("<a href=\"x y\">b</a>"));
    // The accepted RTF covers fonts, sizes, styles, hex and Unicode escapes and named quotes.
    EXPECT_TRUE(IsClueRTFDialect(QStringLiteral("{\\f0\\fs20\\b x\\b0\\'e1\\u1078?\\ldblquote\\par}")));
    // Fields, objects, pictures and \* destinations are refused, and so are braces that do not
    // nest. The last text has one brace of each kind, so comparing their counts is not enough: it
    // closes a group before one is open.
    for (const char* bad : {"{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt y}}", "{\\object x}", "{\\pict 00}",
                            "{\\*\\bkmkstart a}", "{x", "x}{"})
        EXPECT_FALSE(IsClueRTFDialect(QString::fromLatin1(bad))) << bad;
}

// ---------------------------------------------------------------- hostile texts

// Texts that would change the RTF or HTML around them if they entered it
// unescaped, or a pattern if they were read as one.
const QString kHostile = QStringLiteral("{\\par} \"q\" <script>x</script> & %1 %s");

// Builds a list over kRows with the same awkward text in many fields, each behind its own short
// prefix (AC, DN, CL, NC and so on), so that a check can tell which field came through. HTML is
// returned as the bare list; RTF is wrapped into a complete document that a word processor can
// open.
QString HostileList(TRichFormat format, TExportWhat what, bool byPosition)
{
    FakeGridHost host = ClueHost();
    host.noClueTxt = QStringLiteral("NC") + kHostile;
    auto g = MakeClueGrid(kRows, &host);
    g->ClueSettings().ClueProps.AcrossText = QStringLiteral("AC") + kHostile;
    g->ClueSettings().ClueProps.DownText = QStringLiteral("DN") + kHostile;
    g->ClueSettings().ClueProps.PrintFormat = 1;
    g->ClueSettings().ClueProps.ClueNumbering = byPosition ? TClueNumbering::ClByPosition : TClueNumbering::ClNormal;
    g->ClueSettings().ClueProps.SeeText = QStringLiteral("SE") + kHostile;
    SetClue(*g, 1, 1, true, QStringLiteral("CL") + kHostile, QStringLiteral("2"));
    g->GetSq(1, 1)->Clue(true)->Citation = QStringLiteral("javascript:alert(1)");
    g->GetSq(1, 1)->Clue(true)->CustomNumber = QStringLiteral("N{") + kHostile;
    SetClue(*g, 1, 2, true, QStringLiteral("CL2"));
    g->GetSq(1, 2)->Clue(true)->Citation = QStringLiteral("CI") + kHostile;
    g->GetSq(1, 2)->Clue(true)->Solution = QStringLiteral("AN") + kHostile;
    // 1 down continues 1 across, with a link text of its own.
    TClue* head = g->GetSq(1, 1)->Clue(true);
    // Head and tail share the square (1,1) and differ only in direction, so PreviousDirec is what
    // leads from the down clue back to the across one.
    head->Links = std::make_unique<TLink>();
    head->Links->NextPos = QPoint(1, 1);
    TClue* tail = g->GetSq(1, 1)->GetMakeClue(false);
    tail->Links = std::make_unique<TLink>();
    tail->Links->PreviousPos = QPoint(1, 1);
    tail->Links->PreviousDirec = true;
    tail->Links->LinkText = QStringLiteral("LT") + kHostile;
    // The name holds a quote, braces, an RTF control word and an HTML tag, as a font name is
    // written into both formats. The next entry tries to close the font table early from inside
    // the list.
    g->ClueSettings().ClueFont = TFont(QStringLiteral("Evil\"}{\\f9 <b>&"), 10);
    g->ClueSettings().ClueFontList << QStringLiteral("fnil\\fcharset0 Bad}{\\field x;");
    g->ClueFontListChange();
    TFormattedOpts o;
    o.AFormat = format;
    o.FonIndex = format == TRichFormat::HTML ? 1 : 0;
    o.WithAnswerStr = QStringLiteral("WA") + kHostile;
    o.ClueLineSeparator = QStringLiteral("LS") + kHostile;
    o.ClueSep = QStringLiteral("CS") + kHostile;
    int index = 0;
    const QString start = g->GetRTFClueStart(index);
    // In RTF the list must name the clue font by the index that the document start has just
    // reported, so the start is fetched first.
    o.FonIndex = format == TRichFormat::HTML ? 1 : index;
    const QString list = g->GetFormattedClues(what, o);
    // The brace closes the group that the document start opens with {\rtf1.
    return format == TRichFormat::HTML ? list : start + list + u'}';
}

// Two checks on each list: the tag names in the markup are limited to those a list uses, and the
// text that QTextDocument shows still contains the field texts unchanged. The first catches a text
// that turned into markup, the second one that was lost or escaped twice.
TEST(ClueLists, HostileTextsStayTextInHTML)
{
    // Matches opening and closing tags and captures the name. A < written as &lt; does not match,
    // so an escaped script tag is not reported.
    static const QRegularExpression tag(QStringLiteral("<(/?)([a-zA-Z]+)"));
    const QStringList allowed
        = {QStringLiteral("p"),  QStringLiteral("br"),     QStringLiteral("b"),    QStringLiteral("i"),
           QStringLiteral("u"),  QStringLiteral("center"), QStringLiteral("font"), QStringLiteral("table"),
           QStringLiteral("tr"), QStringLiteral("td"),     QStringLiteral("a"),    QStringLiteral("sub"),
           QStringLiteral("sup")};
    for (TExportWhat what : {ExpClues, ExpAnswers, ExpCitations}) {
        for (bool byPosition : {false, true}) {
            const QString html = HostileList(TRichFormat::HTML, what, byPosition);
            for (auto it = tag.globalMatch(html); it.hasNext();) {
                const QString name = it.next().captured(2).toLower();
                EXPECT_TRUE(allowed.contains(name)) << name.toStdString() << "\n" << html.toStdString();
            }
            // The citation stays text; it never becomes a link.
            EXPECT_FALSE(html.contains(QStringLiteral("href=\"javascript"), Qt::CaseInsensitive)) << html.toStdString();
            QTextDocument doc;
            doc.setHtml(html);
            const QString text = doc.toPlainText();
            if (what == ExpClues) {
                EXPECT_TRUE(text.contains(QStringLiteral("AC") + kHostile)) << text.toStdString();
                EXPECT_TRUE(text.contains(QStringLiteral("CL") + kHostile)) << text.toStdString();
                EXPECT_TRUE(text.contains(QStringLiteral("NC") + kHostile)) << text.toStdString();
                EXPECT_TRUE(text.contains(QStringLiteral("WA") + kHostile)) << text.toStdString();
                // The link text is looked for only under normal numbering.
                if (!byPosition) {
                    EXPECT_TRUE(text.contains(QStringLiteral("LT") + kHostile)) << text.toStdString();
                }
            }
            if (what == ExpCitations) {
                EXPECT_TRUE(text.contains(QStringLiteral("CI") + kHostile)) << text.toStdString();
            }
        }
    }
}

// Lists with hostile texts, and Spanish and Cyrillic clues, as RTF documents
// read by LibreOffice: every text comes back literally.
TEST(ClueLists, LibreOfficeReadsTheTextsLiterally)
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    // The converter is an outside program, so the test is skipped, not failed, where it is
    // missing.
    if (soffice.isEmpty())
        GTEST_SKIP() << "LibreOffice is not installed (scripts/setup installs it)";
    const QString dir = TempDir();
    QStringList files;
    int n = 0;
    // Writes the next document as list0.rtf, list1.rtf and so on. The file object ends with the
    // lambda, which closes and flushes the file before the conversion reads it.
    auto write = [&](const QString& rtf) {
        const QString name = dir + QStringLiteral("/list%1.rtf").arg(n++);
        QFile f(name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // A character beyond Latin-1 would be lost in this conversion, so the Cyrillic clue
        // survives only if the list has already written it as RTF escapes.
        f.write(rtf.toLatin1());
        files << name;
    };
    // The checks below rely on this order: files 0 and 1 are clues, 2 and 3 answers, 4 and 5
    // citations, with the odd ones by position. A new kind or a changed loop order means new index
    // tests there.
    for (TExportWhat what : {ExpClues, ExpAnswers, ExpCitations})
        for (bool byPosition : {false, true})
            write(HostileList(TRichFormat::RTF, what, byPosition));
    FakeGridHost host = ClueHost();
    auto g = MakeClueGrid(kSmall, &host);
    SetClue(*g, 1, 1, true, QStringLiteral("Señor de la colina"));
    SetClue(*g, 1, 3, true, QStringLiteral("Жук и ёж"));
    // 0 is the Western character set and 204 the Russian one, giving files 6 and 7. Both documents
    // hold both clues, so each has letters that are foreign to its font's character set.
    for (int charset : {0, 204}) {
        g->ClueSettings().ClueFont.SetCharset(uint8_t(charset));
        int index = 0;
        // Fetched anew on each pass, after the character set has changed, as the font table and
        // the index depend on it.
        const QString start = g->GetRTFClueStart(index);
        TFormattedOpts o;
        o.FonIndex = index;
        write(start + g->GetFormattedClues(ExpClues, o) + u'}');
    }
    // One conversion handles all eight files; if it fails there is nothing to read, so the test
    // stops here.
    ASSERT_TRUE(test::OfficeConvert(dir, QStringLiteral("txt:Text (encoded):UTF8"), files));
    auto text = [&](int i) {
        QFile f(dir + QStringLiteral("/list%1.txt").arg(i));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << i;
        return QString::fromUtf8(f.readAll());
    };
    for (int i = 0; i < 6; ++i) {
        const QString t = text(i);
        const bool clues = i < 2;
        // Both headings are expected in all six lists, whatever their kind and numbering.
        for (const char* field : {"AC", "DN"})
            EXPECT_TRUE(t.contains(QLatin1String(field) + kHostile)) << i << field << "\n" << t.toStdString();
        if (clues) {
            for (const char* field : {"CL", "NC", "WA"})
                EXPECT_TRUE(t.contains(QLatin1String(field) + kHostile)) << i << field << "\n" << t.toStdString();
            if (i == 0) {
                EXPECT_TRUE(t.contains(QStringLiteral("LT") + kHostile)) << t.toStdString();
            }
        }
        if (i >= 4) {
            EXPECT_TRUE(t.contains(QStringLiteral("CI") + kHostile)) << t.toStdString();
        }
        // The answer text is looked for only in the answer list with normal numbering.
        if (i == 2) {
            EXPECT_TRUE(t.contains(QStringLiteral("AN") + kHostile)) << t.toStdString();
        }
    }
    for (int i : {6, 7}) {
        const QString t = text(i);
        EXPECT_TRUE(t.contains(QStringLiteral("Señor de la colina"))) << t.toStdString();
        EXPECT_TRUE(t.contains(QStringLiteral("Жук и ёж"))) << t.toStdString();
    }
}

// The same two clues as in the RTF test, in one HTML list with the default character set. Reading
// them through QTextDocument accepts plain letters as well as character references.
TEST(ClueLists, SpanishAndCyrillicHTML)
{
    FakeGridHost host = ClueHost();
    auto g = MakeClueGrid(kSmall, &host);
    SetClue(*g, 1, 1, true, QStringLiteral("Señor de la colina"));
    SetClue(*g, 1, 3, true, QStringLiteral("Жук и ёж"));
    TFormattedOpts o;
    o.AFormat = TRichFormat::HTML;
    QTextDocument doc;
    doc.setHtml(g->GetFormattedClues(ExpClues, o));
    EXPECT_TRUE(doc.toPlainText().contains(QStringLiteral("Señor de la colina")));
    EXPECT_TRUE(doc.toPlainText().contains(QStringLiteral("Жук и ёж")));
}

} // namespace
} // namespace qlx::test
