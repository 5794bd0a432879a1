// The worksheet: its print options from the dialog's choices, the stored
// defaults, the passes that fit the word-processor document on one page
// (with a scripted page counter), the grid restored on every path, and the
// fitted sheet as PDF readers and LibreOffice see it.

#include "export/Worksheet.h"

#include "export/LibreOffice.h"
#include "grid/Grid.h"
#include "platform/Registry.h"
#include "tests/common/FakeGridHost.h"
#include "tests/common/FreshHives.h"
#include "tests/common/TestSupport.h"
#include "tests/grid/GridFakes.h"

#include <QDir>
#include <QFile>
#include <QUrl>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <deque>

namespace qlx {
namespace {

// A table-driven check: each case changes a fresh set of choices, and the conversion is pure
// enough that the resulting options are all there is to look at. Fields a case does not test are
// left out of its check.
TEST(SheetOptions, FromTheChoices)
{
    struct Case {
        const char* name;
        std::function<void(TSheetChoices&)> set;
        std::function<void(const TPrintOptions&)> check;
    };
    // Each case pairs a setter with a checker, so a new rule needs one entry here and no new test.
    // The combinations matter as much as the single flags: centring counts only together with
    // clues below, and fill-in lists replace the clues instead of joining them.
    const std::vector<Case> cases = {
        {"defaults: clues right of the grid, fitted", [](TSheetChoices&) {},
         [](const TPrintOptions& o) {
             EXPECT_TRUE(o.PrintPuz);
             EXPECT_TRUE(o.Clues);
             EXPECT_FALSE(o.FillIn);
             EXPECT_EQ(o.ColNum, 4);
             EXPECT_TRUE(o.Onepage);
             EXPECT_FALSE(o.CluesBelow);
             EXPECT_EQ(o.PuzAlign, TPuzAlign::prPuzright);
             EXPECT_TRUE(o.SolSeparate);
             EXPECT_TRUE(o.WantPrintHeaders);
             EXPECT_EQ(o.HeaderB, uint8_t(THeadOpt::HeadA));
             EXPECT_FALSE(o.AcrossDownSeparate);
         }},
        {"clues below, left", [](TSheetChoices& c) { c.CluesBelow = true; },
         [](const TPrintOptions& o) {
             EXPECT_TRUE(o.CluesBelow);
             EXPECT_EQ(o.PuzAlign, TPuzAlign::prPuzLeft);
         }},
        {"clues below, centred",
         [](TSheetChoices& c) {
             c.CluesBelow = true;
             c.CentreGrid = true;
         },
         [](const TPrintOptions& o) {
             EXPECT_EQ(o.PuzAlign, TPuzAlign::prPuzCentre);
         }},
        {"centre grid alone does nothing", [](TSheetChoices& c) { c.CentreGrid = true; },
         [](const TPrintOptions& o) {
             EXPECT_EQ(o.PuzAlign, TPuzAlign::prPuzright);
         }},
        {"fill-in lists, copies, scaled grid",
         [](TSheetChoices& c) {
             c.FillIn = true;
             c.Copies = 3;
             c.ScaleGrid = true;
             c.Columns = 2;
         },
         [](const TPrintOptions& o) {
             EXPECT_TRUE(o.FillIn);
             EXPECT_FALSE(o.Clues);
             EXPECT_EQ(o.CopyNum, 3);
             EXPECT_TRUE(o.FitGridToCols);
             EXPECT_EQ(o.ColNum, 2);
         }},
        {"solution pages and header B",
         [](TSheetChoices& c) {
             c.SolutionPage = true;
             c.NumberedSolution = true;
             c.HeaderB = true;
         },
         [](const TPrintOptions& o) {
             EXPECT_TRUE(o.PrintSol);
             EXPECT_TRUE(o.NumSol);
             EXPECT_EQ(o.HeaderB, uint8_t(THeadOpt::HeadB));
         }},
        {"across/down: one column, no clues, headers on each page",
         [](TSheetChoices& c) {
             c.AcrossDown = true;
             c.Copies = 4;
             c.CluesBelow = true;
             c.FillIn = true;
         },
         [](const TPrintOptions& o) {
             // Separate across and down sheets override the other choices. The setter asks for
             // four copies, clues below and fill-in lists, and the choices start with four
             // columns, yet the result must be one copy, one column and neither clues nor lists.
             EXPECT_TRUE(o.AcrossDownSeparate);
             EXPECT_EQ(o.ColNum, 1);
             EXPECT_FALSE(o.Clues);
             EXPECT_FALSE(o.FillIn);
             EXPECT_FALSE(o.Onepage);
             EXPECT_FALSE(o.CluesBelow);
             EXPECT_EQ(o.CopyNum, 1);
             EXPECT_EQ(o.PuzAlign, TPuzAlign::prPuzLeft);
             EXPECT_TRUE(o.HeadersEachPage);
         }},
    };
    // The choices are built anew on each turn, so a flag set by one case cannot leak into the
    // next. The trace adds the case's name to any failure inside the checker.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSheetChoices choices;
        c.set(choices);
        c.check(GetSheetOptions(choices));
    }
}

// Gives each test an open key in an empty registry, so that what a test reads back can only be
// what it wrote itself.
class SheetDefaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::UseFreshHives();
        // The hives must be replaced before the key is opened, or the handle would belong to the
        // earlier ones. The key cannot exist yet in fresh hives, so the open has to create it, and
        // the assertion stops the test if it does not.
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("Software\\Quorlex\\Prueba"), true));
    }
    TRegistry reg{HKEY_CURRENT_USER};
};

TEST_F(SheetDefaults, RoundTrip)
{
    // Columns, flags, action and template are given values to be looked for after loading. Flags
    // are mixed, some on and some off, so that a packed value with the wrong bits set shows up.
    TSheetChoices c;
    c.Columns = 3;
    c.WrapText = false;
    c.Header = true;
    c.FitOnePage = false;
    c.CluesBelow = true;
    c.FillIn = true;
    c.SolutionPage = true;
    c.NumberedSolution = true;
    c.Collate = true;
    c.PrintToFile = true;
    c.HeaderB = true;
    c.CentreGrid = true;
    c.ScaleGrid = true;
    c.Action = TSheetAction::PDF;
    c.Template = QStringLiteral("Carta");
    c.AcrossDown = true;
    SaveSheetDefaults(reg, c);
    // The column count sits above the low sixteen bits: 3 × 65536 is 196608, and the flags add 2 +
    // 8 + 16 = 26, so 196634 is stored. Stored settings depend on this layout, so moving a bit
    // would misread values already saved.
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Word Print")), 3 * 65536 + 2 + 8 + 16);
    // 127 is 1 + 2 + 4 + 8 + 16 + 32 + 64: the seven lowest bits, all set.
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Word Print2")), 127);
    // Loading goes into a new object with default choices, so a value such as three columns
    // instead of the default four must have come from the registry.
    TSheetChoices back;
    LoadSheetDefaults(reg, back);
    EXPECT_EQ(back.Columns, 3);
    EXPECT_FALSE(back.WrapText);
    EXPECT_FALSE(back.FitOnePage);
    EXPECT_TRUE(back.CluesBelow);
    EXPECT_TRUE(back.FillIn);
    EXPECT_TRUE(back.SolutionPage && back.NumberedSolution && back.Collate && back.PrintToFile);
    EXPECT_TRUE(back.HeaderB && back.CentreGrid && back.ScaleGrid);
    EXPECT_EQ(back.Action, TSheetAction::PDF);
    EXPECT_EQ(back.Template, QStringLiteral("Carta"));
    EXPECT_TRUE(back.AcrossDown);
}

TEST_F(SheetDefaults, MissingOrBadValuesKeepTheChoices)
{
    // Nothing is stored yet. The column count given by the caller survives the load, but the
    // template does not: it goes back to Normal even though the caller had named another.
    TSheetChoices c;
    c.Columns = 5;
    c.Template = QStringLiteral("Vieja");
    LoadSheetDefaults(reg, c);
    EXPECT_EQ(c.Columns, 5);
    EXPECT_EQ(c.Template, QStringLiteral("Normal"));
    EXPECT_EQ(c.Action, TSheetAction::Print);

    // A string stands where a number is expected. The load must neither throw nor take it as zero
    // columns: the caller's 2 stays, and the other stored values do not get through either.
    reg.WriteString(QStringLiteral("Word Print"), QStringLiteral("x"));
    reg.WriteInteger(QStringLiteral("Word print def"), 7);
    reg.WriteString(QStringLiteral("Def Word Template"), QStringLiteral("Otra"));
    TSheetChoices d;
    d.Columns = 2;
    LoadSheetDefaults(reg, d);
    EXPECT_EQ(d.Columns, 2);
    EXPECT_EQ(d.Template, QStringLiteral("Normal")); // read only with a good "Word Print"
    EXPECT_EQ(d.Action, TSheetAction::Print);
}

// A word processor that answers page counts from a script.
class ScriptedWordProcessor : public IWordProcessor {
public:
    // One answer for each count, taken from the front. An entry without a value means the count is
    // unknown, and once the script runs out each further count answers one page. So {2, 1} gives
    // 2, 1, 1 and so on.
    std::deque<std::optional<int>> pages;
    bool fail = false;
    QStringList seen; // the documents counted
    QStringList Templates() const override { return {}; }
    TWordPage PageOf(const QString&) const override { return TWordPage(); }
    // The document is read during the call because the work file is gone once the fitting ends.
    // Latin-1 turns each byte into one character, so nothing is lost and the tests can search the
    // RTF as plain text.
    std::optional<int> CountPages(const QString& file) override
    {
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        seen << QString::fromLatin1(f.readAll());
        // The failure comes after the file was read, so at that moment the work file surely exists
        // and the caller has something to clean up.
        if (fail)
            throw EExportError(QStringLiteral("sin procesador"));
        if (pages.empty())
            return 1;
        const std::optional<int> p = pages.front();
        pages.pop_front();
        return p;
    }
    bool Edit(const QString&) override { return true; }
    bool View(const QString&) override { return true; }
    bool Print(const QString&, const QString&, int) override { return true; }
};

// Supplies a numbered 15×15 grid with a clue at each word start, an empty work folder and default
// choices. The tests pass these to the fitting and then check that the grid's own settings have
// come back.
class SheetFitting : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::vector<QString> rows;
        for (int y = 0; y < 15; ++y) {
            QString r;
            // Black squares follow a slanting pattern: a square is black where x + 2y leaves 5
            // when divided by 6. Row 0 has them at x 5 and 11, row 1 at 3 and 9, row 2 at 1, 7 and
            // 13, and row 3 repeats row 0.
            for (int x = 0; x < 15; ++x)
                r += (x + 2 * y) % 6 == 5 ? u'#' : QChar(u'A' + (x * 7 + y) % 26);
            rows.push_back(r);
        }
        test::Paint(g, rows);
        g.UpdateNumbers();
        // Runs after the numbering, since the clues hang on the word starts. The text carries the
        // square's index, so an across and a down clue that start in the same square read the
        // same.
        for (int i = 0; i < g.xmaxymax(); ++i)
            for (const bool across : {true, false})
                if (g.Square(i)->IsLet() && g.Square(i)->HasStart(across))
                    g.Square(i)->GetMakeClue(across)->TextClue = QStringLiteral("Pista número %1").arg(i);
        // These three settings are the ones the passes may change. The same numbers stand in
        // ExpectRestored, so both places must change together.
        g.Look().PuzSize = 900;
        g.ClueSettings().ClueFont = TFont(QStringLiteral("DejaVu Sans"), 12);
        g.ClueSettings().ClueProps.BetweenSpace = 300;
        dir = test::TempDir();
    }
    // Compares with the values from SetUp. A test that sets its own grid size, such as 500, cannot
    // use this and has to check the settings itself.
    void ExpectRestored()
    {
        EXPECT_EQ(g.Look().PuzSize, 900);
        EXPECT_EQ(g.ClueSettings().ClueFont.Size(), 12);
        EXPECT_EQ(g.ClueSettings().ClueProps.BetweenSpace, 300);
    }
    // Lists plain files only, so subfolders do not count as leftovers.
    QStringList Left() const { return QDir(dir).entryList(QDir::Files); }
    TGrid g{15, 15};
    QString dir;
    TSheetChoices c;
};

TEST_F(SheetFitting, PassSequence)
{
    struct Case {
        const char* name;
        std::vector<std::optional<int>> pages;
        QList<int> log;
        int puzSize; // at the end; 0: not checked
    };
    // The case that never fits scripts seven counts but expects six in the log, which proves that
    // the passes stop at a limit and not because the script ended. An unknown count is logged as
    // -1.
    const std::vector<Case> cases = {
        {"one page at once", {1}, {1}, 0},
        {"two pages first: only the spacing halves", {2, 1}, {2, 1}, 0},
        {"three pages: the grid shrinks by a third", {3, 1}, {3, 1}, 0},
        {"never fits: six passes", {3, 3, 3, 3, 3, 3, 3}, {3, 3, 3, 3, 3, 3}, 500},
        {"unknown count: the grid shrinks and it tries again", {std::nullopt, 1}, {-1, 1}, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        ScriptedWordProcessor wp;
        wp.pages.assign(k.pages.begin(), k.pages.end());
        TWordFitLog log;
        // The same grid serves all the cases. That works only because each build puts its settings
        // back, so a missed restore would also upset the cases that follow.
        const QByteArray doc = BuildWordDocument(g, c, TWordPage(), wp, dir, {}, &log);
        EXPECT_EQ(log.Pages, k.log);
        if (k.puzSize) {
            // A lower bound, not an exact size: however many passes run, the grid must not shrink
            // below 500.
            EXPECT_GE(log.PuzSize, k.puzSize);
        }
        EXPECT_TRUE(doc.startsWith("{\\rtf1"));
        // The default page is A4, given in twips of 1/1440 inch. 210 mm is 11905.5 and 297 mm is
        // 16837.8, and both are cut to whole numbers.
        EXPECT_TRUE(doc.contains("\\paperw11905\\paperh16837"));
        EXPECT_TRUE(Left().isEmpty()) << Left().join(u' ').toStdString();
        ExpectRestored();
    }
}

TEST_F(SheetFitting, WhatEachPassChanges)
{
    ScriptedWordProcessor wp;
    // Two pages after the first pass change only the spacing; still two pages after the second
    // make the grid shrink. The size must therefore stay the same between passes 1 and 2 and
    // differ between 2 and 3.
    wp.pages = {2, 2, 3, 1};
    TWordFitLog log;
    // Record the state each pass leaves for the next through the documents.
    BuildWordDocument(g, c, TWordPage(), wp, dir, {}, &log);
    ASSERT_EQ(wp.seen.size(), 4);
    // Pass 1 to 2: only the spacing changed, so the grid picture is the same size.
    auto picSize = [](const QString& rtf) {
        // The control word takes nine characters, so sixteen also take in the digits of the
        // picture's width. Without a picture the result is empty; two empty results would pass the
        // equality below but fail the inequality after it.
        const qsizetype at = rtf.indexOf(QStringLiteral("\\picwgoal"));
        return at < 0 ? QString() : rtf.mid(at, 16);
    };
    EXPECT_EQ(picSize(wp.seen[0]), picSize(wp.seen[1]));
    EXPECT_NE(picSize(wp.seen[1]), picSize(wp.seen[2]));
    ExpectRestored();

    // With the grid at its smallest the clue font shrinks instead.
    g.Look().PuzSize = 500;
    // From a size of 500 the grid has nothing left to give, so the log must still say 500 after
    // three passes. The grid's own size is compared with 500 too, because that is what it held
    // before the build.
    ScriptedWordProcessor small;
    small.pages = {2, 2, 1};
    TWordFitLog log2;
    BuildWordDocument(g, c, TWordPage(), small, dir, {}, &log2);
    EXPECT_EQ(log2.Pages, (QList<int>{2, 2, 1}));
    EXPECT_EQ(log2.PuzSize, 500);
    EXPECT_EQ(g.Look().PuzSize, 500);
    EXPECT_EQ(g.ClueSettings().ClueFont.Size(), 12);
}

TEST_F(SheetFitting, EveryPassIsOneDocumentAfterTheClueFontShrinks)
{
    // The grid at its smallest and always two pages: from the second pass
    // the clue font shrinks, and each pass is still one whole document.
    g.Look().PuzSize = 500;
    c.SolutionPage = true;
    ScriptedWordProcessor wp;
    // Six answers of two pages use up all the passes. A seventh pass would get one page from the
    // empty script and be recorded as well, so the count of six below also confirms the limit.
    wp.pages = {2, 2, 2, 2, 2, 2};
    const QByteArray doc = BuildWordDocument(g, c, TWordPage(), wp, dir, {});
    ASSERT_EQ(wp.seen.size(), 6);
    for (const QString& pass : wp.seen) {
        // Exactly one RTF header, at the very start, shows that a pass built its document anew and
        // did not append to the one before.
        EXPECT_EQ(pass.count(QStringLiteral("{\\rtf1")), 1);
        EXPECT_TRUE(pass.startsWith(QStringLiteral("{\\rtf1")));
    }
    // RTF gives type sizes in half points, so fs24 is the 12-point clue font of the first pass. In
    // the last pass that size may no longer follow the first font of the table.
    EXPECT_TRUE(wp.seen.first().contains(QStringLiteral("\\fs24")));
    EXPECT_FALSE(wp.seen.last().contains(QStringLiteral("\\f0\\fs24 ")));
    EXPECT_EQ(doc.count("{\\rtf1"), 1);
    // The fitting ran out without success, yet the solution still follows in a section of its own
    // that starts on a new page with one column.
    EXPECT_TRUE(doc.contains("\\sbkpage\\cols1"));
}

TEST_F(SheetFitting, TheGridIsRestoredAfterAFailure)
{
    ScriptedWordProcessor wp;
    wp.fail = true;
    // The exception must reach the caller, and on its way out the settings have to be put back and
    // the work file removed.
    EXPECT_THROW(BuildWordDocument(g, c, TWordPage(), wp, dir, {}), EExportError);
    ExpectRestored();
    EXPECT_TRUE(Left().isEmpty());
    // An unwritable work folder.
    ScriptedWordProcessor ok;
    // The folder does not exist, so the work file cannot be written. This word processor would
    // answer one page, so the exception can only come from the writing.
    EXPECT_THROW(BuildWordDocument(g, c, TWordPage(), ok, dir + QStringLiteral("/no/such"), {}), EExportError);
    ExpectRestored();
}

TEST_F(SheetFitting, WithoutFittingOnePassAndTheSolutionOnANewPage)
{
    c.FitOnePage = false;
    c.SolutionPage = true;
    c.Header = true;
    ScriptedWordProcessor wp;
    const QByteArray doc = BuildWordDocument(g, c, TWordPage(), wp, dir, {"", "", "Hoja de %T"});
    // Without fitting there is no reason to count pages, so the word processor must not be asked
    // at all. This keeps the export from needing one.
    EXPECT_TRUE(wp.seen.isEmpty());
    EXPECT_TRUE(doc.contains("\\sbkpage\\cols1"));
    EXPECT_TRUE(doc.contains("Hoja de"));
    // The last character must close the outermost RTF group, also when a solution section has been
    // added after the sheet.
    EXPECT_TRUE(doc.endsWith('}'));
}

// ---------------------------------------------------------------- real readers

QString SheetTool(const char* name)
{
    // Gives an empty string when the program is not on the path. The tests with real readers use
    // that to skip themselves instead of failing.
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

// A word of a PDF page as poppler's pdftotext -bbox gives it, in points.
struct TPageWord {
    // Counted from 1, since a word takes the number of page tags read so far. The y values grow
    // downwards, so y0 is the top edge.
    int page = 0;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    QString text;
    // Serves as a measure of the type size, which is how grid numbers are told from clue text.
    double Height() const { return y1 - y0; }
};

// Words keep the order of the reader's output. The width of page n is at index n - 1.
struct TPdfWords {
    QList<TPageWord> words;
    QList<double> pageWidths;
};

TPdfWords PdfWords(const QString& pdf)
{
    TPdfWords out;
    const QString html = test::RunTool(SheetTool("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    // One pattern matches both page and word tags, so a single walk meets them in document order
    // and each word can be given to the page tag last seen.
    static const QRegularExpression item(
        QStringLiteral("<page width=\"([0-9.]+)\"|<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" "
                       "yMax=\"([0-9.]+)\">([^<]*)</word>"));
    for (auto it = item.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // Only a page tag fills the first group. Its width is added before any of its words are
        // read, so the list's length is already the number of the current page.
        if (!m.captured(1).isEmpty()) {
            out.pageWidths << m.captured(1).toDouble();
            continue;
        }
        QString text = m.captured(6);
        text = test::ReaderTextUnescaped(text);
        out.words << TPageWord{int(out.pageWidths.size()), m.captured(2).toDouble(), m.captured(3).toDouble(),
                               m.captured(4).toDouble(),   m.captured(5).toDouble(), text};
    }
    return out;
}

// What a reader sees of a worksheet page: the grid (its numbers, in a far
// smaller type than the clues) and the clue text in x-bands, one a text
// column. Every line of clue text must have room for twenty characters (or
// nearly a whole column, when a column holds fewer) before the next column,
// the grid or the right margin, and the first page must show the chosen
// number of columns.
QStringList SheetPageFaults(const TPdfWords& pdf, const TGrid& g, int columns)
{
    // Faults are gathered instead of ending at the first, so one failing run describes the whole
    // layout. An empty list means the page is good.
    QStringList faults;
    // Below, the last height and the first page width are taken without a check, so both lists
    // must hold something.
    if (pdf.words.isEmpty() || pdf.pageWidths.isEmpty())
        return {QStringLiteral("no text on the page")};
    QList<double> heights;
    for (const TPageWord& w : pdf.words)
        heights << w.Height();
    std::sort(heights.begin(), heights.end());
    const double textHeight = heights.last();
    // The tallest word sets the scale. With clue text 12 points high, words under 6.6 points count
    // as grid numbers. A heading in much larger type would push the clues themselves below the
    // line.
    QList<TPageWord> numbers, text;
    for (const TPageWord& w : pdf.words)
        (w.Height() < textHeight * 0.55 ? numbers : text) << w;

    // The grid: every numbered square's number on the first page, and the
    // box they span (numbers stand in the top row and the first column).
    int numbered = 0;
    // A square that starts both an across and a down word carries one number, so it is counted
    // once.
    for (int i = 0; i < g.xmaxymax(); ++i)
        if (g.Square(i)->IsLet() && (g.Square(i)->HasStart(true) || g.Square(i)->HasStart(false)))
            ++numbered;
    double gx0 = 1e9, gy0 = 1e9, gx1 = 0, gy1 = 0;
    int onFirst = 0;
    for (const TPageWord& w : numbers) {
        if (w.page != 1)
            continue;
        // Only top-left corners are used, for the far edges too: each number sits at the same
        // place in its square, so the distance between corners is a whole number of squares.
        ++onFirst;
        gx0 = std::min(gx0, w.x0);
        gy0 = std::min(gy0, w.y0);
        gx1 = std::max(gx1, w.x0);
        gy1 = std::max(gy1, w.y0);
    }
    if (onFirst != numbered)
        faults << QStringLiteral("grid numbers on the first page: %1 of %2").arg(onFirst).arg(numbered);
    if (onFirst > 1) {
        // Fourteen steps separate the first and last of fifteen squares. With numbers from x 100
        // to 380, a square is 280 / 14 = 20 wide, the left edge moves to 96 and the right edge is
        // 96 + 300 = 396. This needs numbers in the last column and the last row as well.
        const double cellW = (gx1 - gx0) / (g.xmax() - 1), cellH = (gy1 - gy0) / (g.ymax() - 1);
        gx0 -= cellW * 0.2;
        gy0 -= cellH * 0.2;
        gx1 = gx0 + cellW * g.xmax();
        gy1 = gy0 + cellH * g.ymax();
    }

    // Lines of text cut where the gap is wider than between words: the
    // pieces of the columns.
    struct Piece {
        int page;
        double x0, x1, y0, y1;
    };
    // Joining words looks only at the piece added last, so the words of one line must come one
    // after another, from left to right.
    std::sort(text.begin(), text.end(), [](const TPageWord& a, const TPageWord& b) {
        return std::tie(a.page, a.y0, a.x0) < std::tie(b.page, b.y0, b.x0);
    });
    QList<Piece> pieces;
    double chars = 0, width = 0;
    for (const TPageWord& w : text) {
        chars += w.text.size();
        width += w.x1 - w.x0;
        Piece* last = pieces.isEmpty() ? nullptr : &pieces.last();
        // A word extends the piece when it stands on the same line, within one point, and the gap
        // is under half the text height. At 12 points a gap of 3 is a space between words, while a
        // gap of 10 begins a new column.
        if (last && last->page == w.page && std::abs(last->y0 - w.y0) < 1 && w.x0 - last->x1 < textHeight * 0.5
            && w.x0 > last->x0)
            last->x1 = w.x1;
        else
            pieces << Piece{w.page, w.x0, w.x1, w.y0, w.y1};
    }
    // Twenty characters, or nearly a whole column where a column of the page
    // holds fewer (four columns of a large type).
    const double leftMargin
        = std::min_element(pieces.begin(), pieces.end(), [](auto& a, auto& b) { return a.x0 < b.x0; })->x0;
    // Takes the right margin to be as wide as the left: on a page 595 points wide with text from
    // 57, it lies at 538. There is always a piece to measure from, because the tallest word is
    // itself text.
    const double rightMargin = pdf.pageWidths.first() - leftMargin;
    // Allows 10 points between columns. From 57 to 538 with four columns, each gets (481 - 30) / 4
    // = 112.75 points.
    const double column = (rightMargin - leftMargin - (columns - 1) * 10.0) / columns;
    // The smaller of the two demands holds. At 5 points a character, twenty need 100, which is
    // under 90% of a 112.75-point column; at 6 points they would need 120, so 101.5 is enough.
    const double room = std::min(20 * width / std::max(1.0, chars), column * 0.9);
    for (int page = 1; page <= pdf.pageWidths.size(); ++page) {
        QList<double> bands;
        for (const Piece& p : pieces)
            if (p.page == page)
                bands << p.x0;
        std::sort(bands.begin(), bands.end());
        // Left edges within 3 points of a column's first one belong to that column: 57, 57.4 and
        // 182 give two columns. A wide gap inside a line would start a piece of its own and show
        // up as an extra column.
        QList<double> lefts;
        for (double x : bands)
            if (lefts.isEmpty() || x > lefts.last() + 3)
                lefts << x;
        // Later pages may hold only the rest of the clues or the solution, so the number of
        // columns is checked on the first page alone.
        if (page == 1 && lefts.size() != columns)
            faults << QStringLiteral("%1 columns of clues on the first page, not %2").arg(lefts.size()).arg(columns);
        for (const Piece& p : pieces) {
            if (p.page != page)
                continue;
            // A piece may run as far as the next column to its right, or to the right margin when
            // it stands in the last one.
            double limit = rightMargin;
            for (double x : lefts)
                if (x > p.x0 + 3) {
                    limit = x;
                    break;
                }
            // True when the piece shares some height with the grid. Only then can the grid narrow
            // its line; text above or below it has the full column.
            const bool besideGrid = page == 1 && onFirst > 1 && p.y1 > gy0 && p.y0 < gy1;
            if (besideGrid && p.x1 > gx0 && p.x0 < gx1)
                faults << QStringLiteral("text over the grid at %1,%2").arg(p.x0).arg(p.y0);
            else if (besideGrid && gx0 > p.x0)
                limit = std::min(limit, gx0);
            if (limit - p.x0 < room)
                faults << QStringLiteral("page %1: a column %2 pt wide at x %3, y %4 (readable: %5 pt)")
                              .arg(page)
                              .arg(int(limit - p.x0))
                              .arg(int(p.x0))
                              .arg(int(p.y0))
                              .arg(int(room));
        }
    }
    return faults;
}

TEST_F(SheetFitting, LibreOfficeFitsOnePageThenTheSolution)
{
    if (SheetTool("soffice").isEmpty() || SheetTool("pdfinfo").isEmpty())
        GTEST_SKIP() << "LibreOffice or pdfinfo is not installed";
    c.SolutionPage = true;
    c.Columns = 3;
    TLibreOffice office(QString(), dir + QStringLiteral("/templates"));
    TWordFitLog log;
    const QByteArray doc = BuildWordDocument(g, c, office.PageOf(QStringLiteral("Normal")), office, dir, {}, &log);
    // The last entry is read next, which must not happen on an empty list, so this one has to end
    // the test.
    ASSERT_FALSE(log.Pages.isEmpty());
    EXPECT_EQ(log.Pages.last(), 1) << log.Pages.size();
    ExpectRestored();
    // The whole document: the fitted sheet, then the solution page.
    const QString rtf = dir + QStringLiteral("/hoja.rtf");
    QFile f(rtf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(doc);
    // Closing writes out what is still buffered. LibreOffice opens the file by name and would
    // otherwise find it incomplete.
    f.close();
    // The last count during the fitting was one page and the finished document has two: the
    // solution is left out of the fitting and added afterwards.
    EXPECT_EQ(office.CountPages(rtf), 2);
}

TEST_F(SheetFitting, TheWholeGridMustShowOnThePage)
{
    // The top row's numbers, column by column, on one line of the page.
    QStringList top;
    for (int x = 1; x <= 15; ++x) {
        // This accessor counts columns and rows from 1, unlike the plain index used elsewhere,
        // which starts at 0.
        const TSquare* sq = g.GetSq(x, 1);
        if (sq->IsLet() && (sq->HasClueStartDirec(true) || sq->HasClueStartDirec(false)))
            top << g.ClueNumberStr(sq->GridIndex());
    }
    // The cut version takes six numbers before the clue text and the rest after it, so there must
    // be at least one more than six.
    ASSERT_GT(top.size(), 6);
    const QString whole
        = QStringLiteral("Título\n   ") + top.join(QStringLiteral("   ")) + QStringLiteral("   1. Pista\n");
    // All the numbers are still on the line, but a clue breaks in after the sixth, as when text
    // covers the right part of the grid. Finding the numbers is therefore not enough: they must
    // follow one another.
    const QString cut = QStringLiteral("Título\n   ") + top.mid(0, 6).join(QStringLiteral("   "))
        + QStringLiteral("   1. Pista ") + top.mid(6).join(u' ') + u'\n';
    EXPECT_TRUE(GridWholeInText(g, whole));
    EXPECT_FALSE(GridWholeInText(g, cut));
    EXPECT_FALSE(GridWholeInText(g, QString()));

    // A word processor whose one page cuts the grid: the fitting goes on.
    struct CutWordProcessor : ScriptedWordProcessor {
        QString text;
        QString FirstPageText() const override { return text; }
    } wp;
    wp.text = cut;
    // The page count is already right on the first pass, so only the missing part of the grid can
    // make the fitting go on. The text never improves, hence the test asks for at least two passes
    // and a smaller grid, not for success.
    wp.pages = {1, 1};
    TWordFitLog log;
    BuildWordDocument(g, c, TWordPage(), wp, dir, {}, &log);
    ASSERT_GE(log.Pages.size(), 2);
    EXPECT_EQ(log.WholeGrid.first(), false);
    EXPECT_LT(log.PuzSize, 900);
    ExpectRestored();
}

TEST_F(SheetFitting, LibreOfficeShowsTheWholeGridAtTheDefaults)
{
    if (SheetTool("soffice").isEmpty() || SheetTool("pdftotext").isEmpty())
        GTEST_SKIP() << "LibreOffice or pdftotext is not installed";
    // The dialog's defaults: four columns, text around the grid, one page.
    TLibreOffice office(QString(), dir + QStringLiteral("/templates"));
    TWordFitLog log;
    const QByteArray doc = BuildWordDocument(g, c, office.PageOf(QStringLiteral("Normal")), office, dir, {}, &log);
    ASSERT_FALSE(log.Pages.isEmpty());
    EXPECT_EQ(log.Pages.last(), 1);
    ASSERT_FALSE(log.WholeGrid.isEmpty());
    EXPECT_TRUE(log.WholeGrid.last());
    // The page as poppler's pdftotext reads it.
    const QString rtf = dir + QStringLiteral("/defaults.rtf");
    QFile f(rtf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(doc);
    f.close();
    QProcess convert;
    // A profile folder of its own keeps this run apart from any LibreOffice already open for the
    // user, which could otherwise take over the request.
    convert.start(
        SheetTool("soffice"),
        {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(dir + QStringLiteral("/lo")).toString(),
         QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
         QStringLiteral("--outdir"), dir, rtf});
    ASSERT_TRUE(convert.waitForFinished(qlx::test::kPatienceMs));
    QProcess text;
    text.start(SheetTool("pdftotext"),
               {QStringLiteral("-layout"), dir + QStringLiteral("/defaults.pdf"), QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(qlx::test::kPatienceMs));
    // The reader ends each page with a form feed, so the part before the first one is page one.
    // The layout option keeps words side by side as printed, which the check of the top row relies
    // on.
    const QString page = QString::fromUtf8(text.readAllStandardOutput()).section(u'\f', 0, 0);
    EXPECT_TRUE(GridWholeInText(g, page)) << page.toStdString();
    // The fitted page keeps its four columns, each wide enough to read.
    const QStringList faults = SheetPageFaults(PdfWords(dir + QStringLiteral("/defaults.pdf")), g, 4);
    EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
}

// The default settings and every number of columns up to four on a 15×15
// with clues of every length, laid out by the real LibreOffice (one run for
// all the documents) and read back by poppler: the grid is there, every
// clue is whole, and the clues stand in the chosen number of columns, each
// wide enough to read.
TEST_F(SheetFitting, LibreOfficeLaysTheCluesInReadableColumns)
{
    if (SheetTool("soffice").isEmpty() || SheetTool("pdftotext").isEmpty())
        GTEST_SKIP() << "LibreOffice or pdftotext is not installed";
    const QStringList things = {QStringLiteral("Ave rapaz"),
                                QStringLiteral("Río caudaloso"),
                                QStringLiteral("Ciudad portuaria"),
                                QStringLiteral("Instrumento de cuerda"),
                                QStringLiteral("Mamífero marino"),
                                QStringLiteral("Planta aromática"),
                                QStringLiteral("Metal"),
                                QStringLiteral("Fruta tropical"),
                                QStringLiteral("Danza popular"),
                                QStringLiteral("Piedra preciosa")};
    const QStringList kinds
        = {QStringLiteral("de Andalucía"),           QStringLiteral("del norte de África"),
           QStringLiteral("de la costa cantábrica"), QStringLiteral("que aparece en los cuentos populares"),
           QStringLiteral("muy apreciado"),          QStringLiteral("de color oscuro"),
           QStringLiteral("de los Andes"),           QStringLiteral("del Mediterráneo"),
           QStringLiteral("citado por los clásicos")};
    test::FakeGridHost host;
    host.noClueTxt = QStringLiteral("Ninguna pista");
    // The host supplies the text printed for a clue not yet written. It is a local object and the
    // grid belongs to the fixture, so the grid must let go of it at the end.
    g.SetHost(&host);
    QStringList clues;
    int n = 0, unwritten = 0;
    // Ten beginnings and nine endings give ninety different clues before any repeats. Clue 23
    // takes beginning 3 and ending 2: "Instrumento de cuerda de la costa cantábrica".
    for (int i = 0; i < g.xmaxymax(); ++i)
        for (const bool across : {true, false})
            if (g.Square(i)->IsLet() && g.Square(i)->HasStart(across)) {
                // A few clues not written yet: they print the text for that.
                QString text;
                // Leaves clues 7, 30, 53 and so on unwritten. Their number is kept so that the
                // printed replacements can be counted exactly.
                if (n % 23 == 7)
                    ++unwritten;
                else
                    text = things[n % things.size()] + u' ' + kinds[(n / things.size()) % kinds.size()];
                // Empty text is stored too, or the clue given by SetUp would stay in place and be
                // printed.
                g.Square(i)->GetMakeClue(across)->TextClue = text;
                if (!text.isEmpty())
                    clues << text;
                ++n;
            }
    ASSERT_GT(unwritten, 1);
    g.Look().PuzSize = 700;
    g.ClueSettings().ClueFont = TFont(QStringLiteral("DejaVu Sans"), 10);
    g.ClueSettings().ClueProps.BetweenSpace = 100;

    struct Case {
        QString name;
        int columns;
        std::function<void(TSheetChoices&)> set;
    };
    // As the dialog leaves the choices: one column puts the clues below the
    // grid and fits nothing.
    auto columnsOf = [](int k) {
        // The count is captured by value, because the returned function is called long after this
        // one has ended.
        return [k](TSheetChoices& s) {
            s.Columns = k;
            s.CluesBelow = k == 1;
            s.WrapText = k > 1;
            s.FitOnePage = k > 1;
        };
    };
    const std::vector<Case> cases = {
        {QStringLiteral("defaults"), 4,
         [](TSheetChoices&) {
         }},
        {QStringLiteral("one column"), 1, columnsOf(1)},
        {QStringLiteral("two columns"), 2, columnsOf(2)},
        {QStringLiteral("three columns"), 3, columnsOf(3)},
        {QStringLiteral("four columns"), 4, columnsOf(4)},
        {QStringLiteral("four columns below the grid"), 4,
         [](TSheetChoices& s) {
             s.CluesBelow = true;
             s.WrapText = false;
         }},
    };
    QStringList files;
    for (size_t i = 0; i < cases.size(); ++i) {
        TSheetChoices choices;
        cases[i].set(choices);
        // With an empty script each count answers one page, so no pass shrinks anything and the
        // columns are judged at the sizes set above.
        ScriptedWordProcessor wp; // one page at once: the document as the settings give it
        const QByteArray doc = BuildWordDocument(g, choices, TWordPage(), wp, dir, {});
        // The index in the name links the document to its PDF, which the second loop looks up by
        // the same number.
        const QString file = dir + QStringLiteral("/sheet%1.rtf").arg(i);
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(doc);
        f.close();
        files << file;
    }
    // Starting LibreOffice is the slow part, so all the documents go through one run. If it fails
    // there is nothing to read, and the test ends here.
    ASSERT_TRUE(test::OfficeConvert(dir, QStringLiteral("pdf"), files));
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name.toStdString());
        const QString pdf = dir + QStringLiteral("/sheet%1.pdf").arg(i);
        const QStringList faults = SheetPageFaults(PdfWords(pdf), g, cases[i].columns);
        EXPECT_TRUE(faults.isEmpty()) << faults.join(u'\n').toStdString();
        // Every clue whole, in reading order.
        const QString read = test::RunTool(SheetTool("pdftotext"), {pdf, QStringLiteral("-")}).simplified();
        // Line breaks were reduced to single spaces, so a clue wrapped over several lines is still
        // found. One that is cut off, or mixed with the next column, is not.
        for (const QString& clue : clues)
            EXPECT_TRUE(read.contains(clue)) << clue.toStdString();
        // An exact count: a missing replacement and one printed twice are both caught.
        EXPECT_EQ(read.count(QStringLiteral("Ninguna pista")), unwritten);
    }
    g.SetHost(nullptr);
}

TEST(SheetPages, TemplatePageFromStyles)
{
    // The namespace addresses are short made-up ones, so this passes only if the parser does not
    // insist on the official ones. Each length uses a different unit to try the conversions.
    const QByteArray styles
        = "<office:document-styles xmlns:office='o' xmlns:style='s' xmlns:fo='f'><office:automatic-styles>"
          "<style:page-layout style:name='pm1'><style:page-layout-properties fo:page-width='8.5in' "
          "fo:page-height='11in' fo:margin-top='1cm' fo:margin-bottom='15mm' fo:margin-left='2cm' "
          "fo:margin-right='72pt'/></style:page-layout></office:automatic-styles></office:document-styles>";
    const std::optional<TWordPage> p = PageFromStylesXml(styles);
    ASSERT_TRUE(p);
    // Lengths come out in hundredths of a millimetre, with 2540 to the inch: 8.5 in is 21590, 1 cm
    // is 1000, 15 mm is 1500, and 72 pt is one inch, 2540.
    EXPECT_EQ(p->Width, 21590);
    EXPECT_EQ(p->Height, 27940);
    EXPECT_EQ(p->Top, 1000);
    EXPECT_EQ(p->Bottom, 1500);
    EXPECT_EQ(p->Left, 2000);
    EXPECT_EQ(p->Right, 2540);
    // Sound XML without a page layout and text that is not XML give the same answer: no page, and
    // no exception.
    EXPECT_FALSE(PageFromStylesXml("<a/>"));
    EXPECT_FALSE(PageFromStylesXml("not xml"));
    TLibreOffice office(QStringLiteral("/nonexistent/soffice"), test::TempDir());
    // A name containing a path and the name of a template that is not there both fall back to the
    // default page.
    EXPECT_EQ(office.PageOf(QStringLiteral("../../etc/x")), TWordPage());
    EXPECT_EQ(office.PageOf(QStringLiteral("Falta")), TWordPage());
}

// A print that LibreOffice does not carry out is told as it went: not
// started, an error code, an abnormal end.
TEST(SheetPrint, AFailedPrintIsToldAsItWent)
{
    const QString dir = test::TempDir();
    // Small shell scripts play the part of LibreOffice, so each way of ending can be produced at
    // will without the real program. They need a system with /bin/sh.
    const struct {
        const char* script; // null: no program there
        bool printed;
        const char* told;
    } cases[] = {
        {"#!/bin/sh\nexit 0\n", true, ""},
        {"#!/bin/sh\necho 'Error: source file could not be loaded' >&2\nexit 3\n", false,
         "LibreOffice terminó con el código de error 3 al imprimir."},
        {"#!/bin/sh\nkill -SEGV $$\n", false, "LibreOffice terminó de forma anormal al imprimir."},
        {nullptr, false, "No se pudo iniciar LibreOffice."},
    };
    int n = 0;
    for (const auto& c : cases) {
        // Each case has a program path of its own. In the last one no file is written, so the path
        // leads nowhere and the start itself fails.
        const QString program = dir + QStringLiteral("/soffice%1").arg(++n);
        if (c.script) {
            QFile f(program);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.script);
            // The file must be closed before it is run: its text has to be on disk, and Linux
            // refuses to execute a file still open for writing.
            f.close();
            // Without the execute permission the script could not be started, and every case would
            // look like the last one.
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        TLibreOffice office(program, dir);
        // The script that kills its own shell ends by a signal and has no exit code to report, so
        // its message must differ from the one for code 3. Both the result and the text are
        // checked, and a successful print leaves no text.
        EXPECT_EQ(office.Print(dir + QStringLiteral("/hoja.rtf"), QString(), 1), c.printed) << n;
        EXPECT_EQ(office.PrintFailure(), QString::fromUtf8(c.told)) << n;
    }
}

} // namespace
} // namespace qlx
