// Printed clue lists on the recording target.

#include "print/Printout.h"
#include "grid/Clue.h"
#include "grid/Grid.h"
#include "tests/common/TestSupport.h"
#include "tests/print/PrintFixtures.h"

#include <QRegularExpression>

#include <numeric>

#include <gtest/gtest.h>

namespace qlx {
namespace {

using test::PrintHost;

// The quoted text of every log line of a kind, page after page.
QStringList Texts(const TRecordingTarget& t, const QString& kind)
{
    // Inside the quotes the pattern takes either a plain character or a backslash with the
    // character after it, so an escaped quote does not end the text early.
    static const QRegularExpression quoted(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
    QStringList out;
    for (int i = 0; i < t.PageCount(); ++i)
        for (const QString& line : t.Page(i))
            if (line.startsWith(kind + QLatin1Char(' '))) {
                // The capture leaves the outer quotes out, and \" is turned back into a plain
                // quote. A line of the kind without quoted text still adds an empty string, so
                // positions in the list match the log lines.
                QString s = quoted.match(line).captured(1);
                s.replace(QStringLiteral("\\\""), QStringLiteral("\""));
                out << s;
            }
    return out;
}

// A 5 x 5 puzzle without blocks: across 1, 6, 7, 8, 9 and down 1 to 5.
void MakePuzzle(TGrid& g)
{
    // The tests below count on the letters A to Y row by row: the first across answer is ABCDE and
    // the first down answer AFKPU.
    test::MakeLetters(g);
    g.ClueSettings().ClueFont = TFont(QStringLiteral("DejaVu Sans"), 10);
    g.ClueSettings().ClueProps.AcrossText = QStringLiteral("Horizontales");
    g.ClueSettings().ClueProps.DownText = QStringLiteral("Verticales");
}

// Coordinates count from 1, column first: (1, 2) across is clue 6 of MakePuzzle. The reference
// leads into the grid, so changes through it are what gets printed.
TClue& ClueAt(TGrid& g, int x, int y, bool across)
{
    return *g.GetSq(x, y)->GetMakeClue(across);
}

// One print of the clue lists, with its options, host and recorded pages. Afterwards text holds
// what was drawn as running text (clues and answers), and labels what was put out as single pieces
// (numbers and headings). Changes to o and host must be made before Print; the tests use a new
// ListRun for each print.
struct ListRun {
    TPrintOptions o;
    PrintHost host;
    TRecordingTarget target;
    QStringList text, labels;

    void Print(TGrid& g, bool answers = false)
    {
        // These two options are overwritten on every call; others set in o beforehand are kept.
        o.Clues = true;
        o.WithAnswers = answers;
        TPrintout p(&host);
        // The printout gets a pointer, so the options have to live as long as it does.
        p.Opts = &o;
        p.Print(g, target);
        text = Texts(target, QStringLiteral("DrawText"));
        labels = Texts(target, QStringLiteral("TextOut"));
    }
};

TEST(PrintClues, MissingAndEmptyClues)
{
    TGrid g(5, 5);
    MakePuzzle(g);
    ClueAt(g, 1, 1, true).TextClue = QStringLiteral("Primera");
    ClueAt(g, 1, 2, true).Format = QStringLiteral("5,3"); // no text, a format
    // Format 1 puts a clue's format in parentheses after its text, which is why clue 6 prints
    // although its text is empty.
    g.ClueSettings().ClueProps.PrintFormat = 1;
    ListRun r;
    r.host.noClue = QStringLiteral("(falta)");
    r.Print(g);
    // Across: 1 has text, 6 only a format, 7 to 9 no clue at all.
    EXPECT_EQ(r.text.mid(0, 5), (QStringList{"Primera", "  (5,3)", "(falta)", "(falta)", "(falta)"}));

    ListRun answers;
    answers.Print(g, true);
    // With answers a clue without text shows only its number and answer.
    EXPECT_EQ(answers.text.mid(0, 3), (QStringList{"Primera", "abcde", "fghij"}));
    ListRun upper;
    // This setting puts the answers in capitals and leaves the clue texts alone: "Primera" stays
    // as it was typed.
    upper.host.upper = TUpperCaseAnswers{TUpperCaseAnswer::UpperReview};
    upper.Print(g, true);
    EXPECT_EQ(upper.text.mid(0, 3), (QStringList{"Primera", "ABCDE", "FGHIJ"}));
}

// The chain is 1 across, 6 across, 7 across. The head's NumberText replaces its number, and a
// continuation prints its LinkText in place of a clue.
TEST(PrintClues, LinkedChainsAndEmptyContinuations)
{
    TGrid g(5, 5);
    MakePuzzle(g);
    TClue& head = ClueAt(g, 1, 1, true);
    head.TextClue = QStringLiteral("Cabeza");
    head.Links = std::make_unique<TLink>();
    head.Links->NextPos = QPoint(1, 2);
    head.Links->NextDirec = true;
    head.Links->NumberText = QStringLiteral("1/6");
    TClue& next = ClueAt(g, 1, 2, true);
    next.Links = std::make_unique<TLink>();
    next.Links->PreviousPos = QPoint(1, 1);
    next.Links->PreviousDirec = true;
    next.Links->LinkText = QStringLiteral("Ver 1");
    TClue& silent = ClueAt(g, 1, 3, true); // a continuation without link text
    silent.Links = std::make_unique<TLink>();
    // Naming a previous clue is enough to make this one a continuation, even though clue 6 has no
    // next position set.
    silent.Links->PreviousPos = QPoint(1, 2);
    ListRun r;
    r.Print(g);
    // The silent continuation prints a single blank and, as checked below, no number 7. Clue 6 has
    // a link text and keeps its number.
    EXPECT_EQ(r.text.mid(0, 3), (QStringList{"Cabeza", "Ver 1", " "}));
    EXPECT_TRUE(r.labels.contains(QStringLiteral("1/6")));
    EXPECT_FALSE(r.labels.contains(QStringLiteral("7")));
    EXPECT_TRUE(r.labels.contains(QStringLiteral("6")));
}

TEST(PrintClues, ByPositionRowsAreJoined)
{
    TGrid g(3, 5);
    MakePuzzle(g);
    g.PutChar(QStringLiteral(" "), g.GetSq(3, 1)); // row 1: two across entries
    // The new block changes where entries start, so the numbers are worked out again before clues
    // are attached; the entry "de" now starts at column 4.
    g.GetNewNumbers();
    ClueAt(g, 1, 1, true).TextClue = QStringLiteral("Uno");
    ClueAt(g, 4, 1, true).TextClue = QStringLiteral("Dos");
    ClueAt(g, 1, 2, true).TextClue = QStringLiteral("Tres");
    g.ClueSettings().ClueProps.ClueNumbering = TClueNumbering::ClByPosition;
    ListRun r;
    r.Print(g);
    // The two clues of row 1 share one line, joined by a full stop and a blank, under the row's
    // number as label. "Tres" belongs to row 2 and starts a new line.
    EXPECT_EQ(r.text.mid(0, 2), (QStringList{"Uno. Dos", "Tres"}));
    EXPECT_TRUE(r.labels.contains(QStringLiteral("1")));

    // With answers every clue is its own line; the row label only on the first.
    ListRun answers;
    answers.Print(g, true);
    EXPECT_EQ(answers.text.mid(0, 6), (QStringList{"Uno", "ab", "Dos", "de", "Tres", "fghij"}));
}

TEST(PrintClues, LongLabelsHangAndShortOnesAlign)
{
    TGrid g(5, 5);
    MakePuzzle(g);
    ClueAt(g, 1, 1, true).CustomNumber = QStringLiteral("XVII 3"); // four characters or more
    ClueAt(g, 1, 2, true).TextClue = QStringLiteral("Corta");
    g.ClueSettings().ClueProps.NumAlign = TClueNumAlign::numAlignRight;
    ListRun r;
    r.Print(g);
    // The log keeps the drawing calls in order, so the last SetTextAlign before a label's line is
    // the alignment in force when it was drawn.
    const QStringList& page = r.target.Page(0);
    int hang = -1, right = -1;
    for (int i = 0; i < page.size(); ++i) {
        if (page[i].contains(QStringLiteral("\"XVII 3\"")))
            hang = i;
        // The quotes are part of the search, so a label such as "16" would not be taken for "6".
        if (page[i].endsWith(QStringLiteral("\"6\"")))
            right = i;
    }
    // An index still at -1 would make mid take the whole page, and the checks below would look at
    // the wrong alignment.
    ASSERT_GE(hang, 0);
    ASSERT_GE(right, 0);
    // The long label at the margin, left-aligned; the short one right-aligned.
    EXPECT_TRUE(page.mid(0, hang)
                    .filter(QStringLiteral("SetTextAlign"))
                    .last()
                    .startsWith(QStringLiteral("SetTextAlign TA_LEFT")));
    EXPECT_TRUE(page.mid(0, right)
                    .filter(QStringLiteral("SetTextAlign"))
                    .last()
                    .startsWith(QStringLiteral("SetTextAlign TA_RIGHT")));
}

TEST(PrintClues, PrintFormats)
{
    // Format 0 prints no format and 1 prints both. Format 2 leaves out the plain "5" but shows
    // "2,3".
    struct Case {
        int format;
        QString first, second;
    };
    for (const Case& c : {Case{0, "Uno", "Dos"}, Case{1, "Uno (5)", "Dos (2,3)"}, Case{2, "Uno", "Dos (2,3)"}}) {
        TGrid g(5, 5);
        MakePuzzle(g);
        TClue& a = ClueAt(g, 1, 1, true);
        // The trailing blanks must be gone in print: "Uno (5)" has a single blank before the
        // parenthesis.
        a.TextClue = QStringLiteral("Uno  ");
        a.Format = QStringLiteral("5");
        TClue& b = ClueAt(g, 1, 2, true);
        b.TextClue = QStringLiteral("Dos");
        b.Format = QStringLiteral("2,3");
        g.ClueSettings().ClueProps.PrintFormat = uint8_t(c.format);
        ListRun r;
        r.Print(g);
        // value gives an empty string when the list is too short, so a missing clue fails the
        // comparison without stopping the run.
        EXPECT_EQ(r.text.value(0), c.first) << c.format;
        EXPECT_EQ(r.text.value(1), c.second) << c.format;
    }
}

// 29 x 29: fifteen rows of ten two-letter across entries between block rows.
void MakeManyClues(TGrid& g)
{
    g.Look().Font = TFont(QStringLiteral("DejaVu Sans"), 10);
    g.ClueSettings().ClueFont = TFont(QStringLiteral("DejaVu Sans"), 14);
    g.ClueSettings().ClueProps.AcrossText = QStringLiteral("Horizontales");
    g.ClueSettings().ClueProps.DownText = QStringLiteral("Verticales");
    for (int y = 1; y <= 29; ++y)
        for (int x = 1; x <= 29; ++x) {
            TSquare* sq = g.GetSq(x, y);
            // On an odd row the letters stand at columns 1-2, 4-5 and so on to 28-29, which makes
            // ten pairs; fifteen such rows give 150 across entries. The block rows leave each
            // letter alone in its column, so there are no down entries.
            if (y % 2 == 0 || x % 3 == 0)
                g.PutChar(QStringLiteral(" "), sq);
            else
                sq->SetLetterText(QStringLiteral("A"));
        }
    // Has to come before the loop, which asks each square whether a clue starts there.
    g.GetNewNumbers();
    int n = 0;
    // Clues are named in the order of the square index, so a list printed in order reads "Pista
    // 1", "Pista 2" and so on.
    for (int i = 0; i < g.xmaxymax(); ++i)
        if (g.Square(i)->HasClueStartDirec(true))
            g.Square(i)->GetMakeClue(true)->TextClue = QStringLiteral("Pista %1").arg(++n);
}

TEST(PrintClues, ManyCluesRunOverPagesOnceEachInOrder)
{
    for (bool answers : {false, true}) {
        TGrid g(29, 29);
        MakeManyClues(g);
        ASSERT_EQ(g.GetNumClues(true, false), 150);
        ASSERT_EQ(g.GetNumClues(false, false), 0);
        ListRun r;
        r.Print(g, answers);
        EXPECT_GE(r.target.PageCount(), 3) << answers;
        // With answers on, the list also holds answer lines; the filter keeps the clues alone, so
        // one expected list serves both runs.
        QStringList clues = r.text.filter(QStringLiteral("Pista"));
        QStringList expected;
        for (int i = 1; i <= 150; ++i)
            expected << QStringLiteral("Pista %1").arg(i);
        EXPECT_EQ(clues, expected) << answers;
        // The heading once, on the first page.
        EXPECT_EQ(r.labels.count(QStringLiteral("Horizontales")), 1);
        // A direction without clues gets no heading.
        EXPECT_FALSE(r.labels.contains(QStringLiteral("Verticales")));
    }
}

// A clue taller than a page goes on in the next column or page from the
// line that did not fit: every word is printed once, nothing is cut, and
// the clues after it follow.
TEST(PrintClues, AClueTallerThanThePageGoesOnOverThePages)
{
    for (bool answers : {false, true}) {
        SCOPED_TRACE(answers);
        TGrid g(5, 5);
        MakePuzzle(g);
        QString huge;
        // The words are numbered and so all differ: one that is lost, repeated or out of place
        // changes the joined text.
        for (int i = 0; i < 3000; ++i)
            huge += QStringLiteral("palabra%1 ").arg(i);
        ClueAt(g, 1, 1, true).TextClue = huge;
        ClueAt(g, 1, 2, true).TextClue = QStringLiteral("Siguiente");
        ListRun r;
        r.o.PrintPuz = true;
        r.Print(g, answers);
        EXPECT_GE(r.target.PageCount(), 3);
        QString printed;
        int parts = 0;
        for (int i = 0; i < r.target.PageCount(); ++i) {
            // The recording marks a clipped drawing with " clip" in its line; none may appear on
            // any page.
            EXPECT_TRUE(r.target.Page(i).filter(QStringLiteral(" clip")).isEmpty()) << i;
            for (const QString& line : r.target.Page(i).filter(QRegularExpression(QStringLiteral("^DrawLines ")))) {
                // Takes what lies between the first and the last quote of the line. The parts are
                // joined with nothing in between, so a blank at a break has to be in the part
                // itself, or two words would run together and fail the comparison.
                printed += line.section(u'"', 1, -2);
                ++parts;
            }
        }
        EXPECT_GE(parts, 3);
        // The parts follow each other with no word lost or repeated.
        EXPECT_EQ(printed.simplified(), huge.simplified());
        // The next clue is looked for in the DrawText lines, apart from the DrawLines parts of the
        // long one.
        EXPECT_TRUE(r.text.contains(QStringLiteral("Siguiente")));
    }
}

// The same in the PDF, read back: every word of the long clue once, in
// order.
TEST(PrintClues, AClueTallerThanThePageIsWholeInThePdf)
{
    for (bool answers : {false, true}) {
        SCOPED_TRACE(answers);
        TGrid g(5, 5);
        MakePuzzle(g);
        QString huge;
        for (int i = 0; i < 6000; ++i)
            huge += QStringLiteral("w%1 ").arg(i);
        ClueAt(g, 1, 1, true).TextClue = huge;
        ClueAt(g, 1, 2, true).TextClue = QStringLiteral("Siguiente");
        PrintHost host;
        TPrintOptions o;
        o.Clues = true;
        o.WithAnswers = answers;
        TPrintout p(&host);
        p.Opts = &o;
        const QString file = test::TempDir() + QStringLiteral("/tall.pdf");
        p.WritePDF(g, file);
        // Needs the pdftotext program; the "-" makes it write the text to its standard output.
        const QString text = test::RunTool(QStringLiteral("pdftotext"), {file, QStringLiteral("-")});
        // Matches a w followed by digits as a whole word, so the answers, headings and clue
        // numbers in the PDF are passed over.
        static const QRegularExpression word(QStringLiteral("\\bw(\\d+)\\b"));
        std::vector<int> seen;
        for (auto it = word.globalMatch(text); it.hasNext();)
            seen.push_back(it.next().captured(1).toInt());
        std::vector<int> expected(6000);
        // Fills in 0 to 5999, so a single comparison covers missing, repeated and misplaced words.
        // On failure the start of the extracted text is shown.
        std::iota(expected.begin(), expected.end(), 0);
        EXPECT_EQ(seen, expected) << text.left(400).toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Siguiente")));
    }
}

// Every clue's text is "c" and its answer, so the printed order shows which
// list it came from.
void NameCluesByAnswer(TGrid& g)
{
    // A square that starts an entry in both directions gets two clues: square (1, 1) has "cABCDE"
    // across and "cAFKPU" down.
    for (int i = 0; i < g.xmaxymax(); ++i)
        for (bool across : {true, false})
            if (g.Square(i)->HasClueStartDirec(across))
                g.Square(i)->GetMakeClue(across)->TextClue
                    = QStringLiteral("c") + g.GetSolutionWord(g.Square(i)->Pos(), across, true);
}

TEST(PrintClues, ListsByLetterWithoutNumbersAndByDirection)
{
    const QStringList across{"cABCDE", "cFGHIJ", "cKLMNO", "cPQRST", "cUVWXY"};
    const QStringList down{"cAFKPU", "cBGLQV", "cCHMRW", "cDINSX", "cEJOTY"};
    // All texts begin with the same "c", so sorting them sorts by answer and mixes the two
    // directions: cABCDE, cAFKPU, cBGLQV and so on.
    QStringList sorted = across + down;
    sorted.sort();
    struct Case {
        TClueNumbering numbering;
        bool answers;
    };
    for (const Case& c : {Case{TClueNumbering::ClByLetter, false}, Case{TClueNumbering::ClByLetter, true},
                          Case{TClueNumbering::ClNumberless, false}, Case{TClueNumbering::ClRandomByDirec, false}}) {
        TGrid g(5, 5);
        MakePuzzle(g);
        NameCluesByAnswer(g);
        g.ClueSettings().ClueProps.ClueNumbering = c.numbering;
        ListRun r;
        r.Print(g, c.answers);
        // Keeps a "c" followed by five capitals. The answers print in small letters and drop out,
        // so ten clues remain with or without them.
        const QStringList clues = r.text.filter(QRegularExpression(QStringLiteral("^c[A-Z]{5}$")));
        const int n = int(c.numbering);
        ASSERT_EQ(clues.size(), 10) << n;
        switch (c.numbering) {
        case TClueNumbering::ClByLetter: {
            // One list of both directions sorted by answer, labelled by its first letter.
            EXPECT_EQ(clues, sorted) << n;
            QStringList letters;
            // The expected labels come from the grid's own letter list; what is tested is that
            // printing keeps its order and its texts.
            for (const auto& e : g.GetLetterClues(true, nullptr))
                letters << e.Text;
            EXPECT_EQ(r.labels.mid(0, 10), letters) << n;
            EXPECT_EQ(r.text.contains(QStringLiteral("abcde")), c.answers) << n;
            break;
        }
        case TClueNumbering::ClNumberless: {
            // The grid decides the order of a list without numbers, and the print has to follow it
            // without headings.
            QStringList order;
            for (const auto& e : g.GetUnnumberedClues(nullptr))
                order << QStringLiteral("c") + g.GetSolutionWord(e.Sq->Pos(), e.Across, true);
            EXPECT_EQ(clues, order) << n;
            EXPECT_FALSE(r.labels.contains(QStringLiteral("Horizontales")));
            break;
        }
        default: {
            // Each direction in its own shuffled order, under its heading.
            QStringList a = clues.mid(0, 5), d = clues.mid(5);
            EXPECT_NE(a, across);
            a.sort();
            d.sort();
            EXPECT_EQ(a, across);
            EXPECT_EQ(d, down);
            EXPECT_EQ(r.labels.count(QStringLiteral("Horizontales")), 1);
            EXPECT_EQ(r.labels.count(QStringLiteral("Verticales")), 1);
        }
        }
    }
}

TEST(PrintClues, WordSearchKeywordsWithoutHeadings)
{
    TGrid g(5, 5);
    MakePuzzle(g);
    g.Kind().PuzzleStyle = TPuzzleStyle::pzWordSearch;
    g.ClueSettings().FillinFormat = QStringLiteral("%u letras");
    for (const char* w : {"SOL", "MAR"}) {
        auto k = std::make_unique<TKeyWord>();
        k->KWord = QString::fromLatin1(w);
        g.KeyWords.push_back(std::move(k));
    }
    ListRun r;
    r.o.FillIn = true;
    // Goes around ListRun::Print, which would switch the clue lists on.
    TPrintout p(&r.host);
    p.Opts = &r.o;
    p.Print(g, r.target);
    // No heading is printed even though a heading format is set.
    EXPECT_TRUE(Texts(r.target, QStringLiteral("TextOut")).isEmpty());
    TGrid::TFillInArr lists;
    g.SetFillIns(lists, ExpInitialCap);
    ASSERT_EQ(lists.size(), 1u);
    EXPECT_EQ(Texts(r.target, QStringLiteral("DrawText")), lists.begin()->second);
}

TEST(PrintClues, KeywordListFollowsTheProgramsLanguage)
{
    TGrid g(5, 5);
    g.Kind().PuzzleStyle = TPuzzleStyle::pzWordSearch;
    // Ordering by character code would put "Á" and "Ñ" behind "V". Here "ÁRBOL" comes first, and
    // "ÑANDÚ" stands before "ÑU" because A comes before U.
    for (const char* w : {"VACA", "ÑU", "árbol", "ÑANDÚ", "NUBE", "Oso"}) {
        auto k = std::make_unique<TKeyWord>();
        k->KWord = QString::fromUtf8(w);
        g.KeyWords.push_back(std::move(k));
    }
    TGrid::TFillInArr lists;
    g.SetFillIns(lists, ExpUpper);
    // Words of two to five letters still form one list: a word search is not split by length.
    ASSERT_EQ(lists.size(), 1u);
    // Spanish: accents aside, and "Ñ" between "N" and "O".
    EXPECT_EQ(lists.begin()->second, (QStringList{"ÁRBOL", "NUBE", "ÑANDÚ", "ÑU", "OSO", "VACA"}));
}

TEST(PrintClues, FillInListsByLength)
{
    for (bool upper : {false, true}) {
        TGrid g(5, 3);
        MakePuzzle(g);
        g.PutChar(QStringLiteral(" "), g.GetSq(4, 1)); // row 1: "ABC" and a single letter
        g.GetNewNumbers();
        // The %u is replaced by the word length, so the heading for three letters reads "3
        // letras".
        g.ClueSettings().FillinFormat = QStringLiteral("%u letras");
        ListRun r;
        r.o.FillIn = true;
        if (upper)
            r.host.upper = TUpperCaseAnswers{TUpperCaseAnswer::UpperFillin};
        TPrintout p(&r.host);
        r.o.Clues = false;
        p.Opts = &r.o;
        p.Print(g, r.target);
        const QStringList words = Texts(r.target, QStringLiteral("DrawText"));
        const QStringList heads = Texts(r.target, QStringLiteral("TextOut"));
        // Shortest first, each length under its heading, words sorted.
        TGrid::TFillInArr lists;
        // The case passed here has to match the host's setting above, or the words would differ in
        // capitals alone.
        g.SetFillIns(lists, upper ? ExpUpper : ExpInitialCap);
        QStringList expected, expectedHeads;
        for (const auto& [len, list] : lists) {
            expectedHeads << QStringLiteral("%1 letras").arg(len);
            expected << list;
        }
        EXPECT_EQ(heads, expectedHeads) << upper;
        // Keeps the test from passing on an empty print, where both lists of headings would be
        // equal.
        EXPECT_GE(heads.size(), 2);
        EXPECT_EQ(words, expected) << upper;
    }
}

TEST(PrintClues, CancelInsideTheListEndsQuietly)
{
    TGrid g(29, 29);
    MakeManyClues(g);
    ListRun r;
    TPrintout p(&r.host);
    r.o.Clues = true;
    p.Opts = &r.o;
    int calls = 0;
    r.host.onProcess = [&] {
        // Compares with == so that the cancel is asked for once, on the twentieth call, with the
        // long list giving printing enough left to do.
        if (++calls == 20)
            p.SetWantCancel(true);
    };
    // A cancel is no error for the caller: Print returns normally, and the target alone records
    // that the job was aborted.
    EXPECT_NO_THROW(p.Print(g, r.target));
    EXPECT_TRUE(r.target.WasAborted());
    // The grid's layout has to show its PrintSgn of 1 after a print that was cut short as well.
    EXPECT_EQ(g.Layout().PrintSgn, 1);
}

} // namespace
} // namespace qlx
