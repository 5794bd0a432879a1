// The main window's submenus as rules: which copy forms each kind of puzzle
// offers, and how saved export groups and settings fill the export submenu.

#include "shell/MainMenus.h"

#include <gtest/gtest.h>

using namespace qlx;

// Checks the rules behind three menus by calling plain functions on small inputs, so no window is
// needed. Each test turns a result into a short string, one character per menu item or check mark,
// and compares it with a table row. Here a puzzle's traits decide which copy items show, and the
// expected string follows the order of the items array, so the two must change together.
TEST(CopyMenu, ItemsPerPuzzleKind)
{
    // Clues are derived rather than passed in: a kind has them unless it is a sudoku or a word
    // search.
    auto kind = [](bool sudoku, bool wordSearch, bool byLetter, int keyWords) {
        TCopyMenuGrid g;
        g.Sudoku = sudoku;
        g.WordSearch = wordSearch;
        g.ByLetter = byLetter;
        g.KeyWords = keyWords;
        g.HasClues = !sudoku && !wordSearch;
        return g;
    };
    const char* const items[] = {"Puzzle1",
                                 "Solution1",
                                 "NumberedSolution1",
                                 "Clues1",
                                 "FillinWords1",
                                 "Answers1",
                                 "Explanations1",
                                 "LetterGridMen",
                                 "LetterGridSolMenVert",
                                 "KeyWordGrid1",
                                 "KeyWordGridsolution1",
                                 "WordList1",
                                 "CodeSolTxtMen",
                                 "PuzDescriptionCopyMen"};
    struct Case {
        const char* what;
        TCopyMenuGrid g;
        const char* visible; // one letter per item above: x shown, . hidden
    };
    // The keyword grid and its solution need exactly one keyword: they show for one and vanish for
    // two. A word search hides them even with one, so the puzzle kind outranks the count.
    const Case cases[] = {
        {"crossword", kind(false, false, false, 0), "xxxxxx.....x.."},
        {"coded", kind(false, false, true, 0), "xxxxxx.xx..xx."},
        {"one keyword", kind(false, false, false, 1), "xxxxxx...xxx.."},
        {"two keywords", kind(false, false, false, 2), "xxxxxx.....x.."},
        {"sudoku", kind(true, false, false, 0), "xx............"},
        {"word search", kind(false, true, false, 1), "xx.........x.."},
    };
    for (const Case& c : cases) {
        QString shown;
        for (const char* item : items)
            shown += CopyItemVisible(QString::fromLatin1(item), c.g) ? u'x' : u'.';
        EXPECT_EQ(shown, QString::fromLatin1(c.visible)) << c.what;
    }
    // The three flags are set together, so this part does not tell which flag brings out which
    // item.
    TCopyMenuGrid extra;
    extra.HasCitations = extra.HasDescription = extra.HasInstructions = true;
    EXPECT_TRUE(CopyItemVisible("Explanations1", extra));
    EXPECT_TRUE(CopyItemVisible("PuzDescriptionCopyMen", extra));
    EXPECT_TRUE(CopyItemVisible("SolvingInstructionsCopyMen", extra));
}

TEST(ExportMenu, GroupsSeparatorAndSettings)
{
    auto names = [](const char* prefix, int n) {
        QStringList l;
        // Counts down so the names arrive in reverse order; the zero padding keeps G02 ahead of
        // G10 once sorted.
        for (int i = n; i >= 1; --i)
            l << QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i, 2, 10, QLatin1Char('0'));
        return l;
    };
    auto layout = [](const std::vector<TExportMenuEntry>& e) {
        QString s;
        for (const TExportMenuEntry& x : e)
            s += x.separator ? u'-' : x.group ? u'g' : u'f';
        return s;
    };
    struct Case {
        int groups, formats;
        const char* layout;
    };
    // The limit of 10 counts the separator too: 3 groups, 1 separator and 6 of the 12 formats fill
    // it. Groups take their places first, so 10 groups leave no format. With 9 groups the one
    // place left goes to a format, without a separator.
    const Case cases[] = {
        {9, 0, "ggggggggg"}, {9, 3, "gggggggggf"}, {10, 2, "gggggggggg"}, {3, 12, "ggg-ffffff"},
        {0, 4, "ffff"},      {0, 0, ""},           {11, 0, "gggggggggg"},
    };
    for (const Case& c : cases) {
        const auto entries = ExportMenuEntries(names("G", c.groups), names("F", c.formats), 10);
        EXPECT_EQ(layout(entries), QString::fromLatin1(c.layout)) << c.groups << " groups, " << c.formats << " formats";
    }
    // Each part is sorted.
    const auto e = ExportMenuEntries({"b", "A"}, {"z", "Y"}, 10);
    // Two groups, the separator and two formats make five entries, so the formats start at index
    // 3.
    ASSERT_EQ(e.size(), 5u);
    EXPECT_EQ(e[0].name, "A");
    EXPECT_EQ(e[3].name, "Y");
}

// A run marks one item at most, picked by its count, where it starts and whether it goes by score.
TEST(RefillMenu, CheckMarksOfANonStopRun)
{
    auto marks = [](const TRefillChecks& c) {
        QString s;
        for (bool on :
             {c.Next10, c.Next100, c.Next10Beginning, c.Next100Beginning, c.Best10, c.Best100, c.Best10Beginning})
            s += on ? u'x' : u'.';
        return s;
    };
    struct Case {
        int N;
        bool beginning, byScore;
        const char* marks; // Next10 Next100 Next10Beg Next100Beg Best10 Best100 Best10Beg
    };
    // With a small count of 10, 9 still marks the Next10 item and 10 moves to Next100. Zero marks
    // nothing in a plain run, yet marks Best10 when going by score.
    const Case cases[] = {
        {0, false, false, "......."}, {9, false, false, "x......"}, {10, false, false, ".x....."},
        {9, true, false, "..x...."},  {10, true, false, "...x..."}, {9, false, true, "....x.."},
        {10, false, true, ".....x."}, {0, false, true, "....x.."},  {5, true, true, "......x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(marks(RefillChecks(c.N, c.beginning, c.byScore, 10)), QString::fromLatin1(c.marks))
            << c.N << " " << c.beginning << " " << c.byScore;
    // The boundary follows the small count.
    EXPECT_EQ(marks(RefillChecks(19, false, false, 20)), QStringLiteral("x......"));
    EXPECT_EQ(marks(RefillChecks(20, false, false, 20)), QStringLiteral(".x....."));
}
