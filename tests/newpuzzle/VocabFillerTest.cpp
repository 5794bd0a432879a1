// The vocabulary engine: layouts from typed words (only words of the set,
// linked, inside the grid, with or without adjacent parallel words), the
// transposed board of a tall grid, the keys that merge typed words, the
// failures, and the main-thread side: storing and browsing fills, cancel,
// accept with its undo and clues.

#include "TestSupport.h"
#include "VocabHost.h"

#include "grid/Clue.h"
#include "grid/Grid.h"
#include "grid/History.h"
#include "newpuzzle/VocabFiller.h"
#include "platform/Synchronize.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace qlx {
// The engine's own steps, for the tests of its main-thread side.
class TVocabFillerAccess {
public:
    // Stands in for the engine finding a better layout: the caller gives the word count, the links
    // are taken from the board as it stands, and ShowFill then stores and draws it. Words must
    // have been placed with InsertWord beforehand.
    static void Show(TVocabFiller& f, int words)
    {
        f.BestFill = TBestFill{words, f.TotLinks};
        f.ShowFill();
    }
    static void NextTry(TVocabFiller& f) { ++f.FillTry; }
    static void Accept(TVocabFiller& f) { f.AcceptFill(); }
    static void ApplyRequests(TVocabFiller& f) { f.ApplyPendingRequests(); }
    static TBestFill Best(const TVocabFiller& f) { return f.BestFill; }
    static void TryLimits(TVocabFiller& f, int poor, int num)
    {
        f.MaxToTryPoor = poor;
        f.MaxToTryNum = num;
    }
    static void AllowAdjacent(TVocabFiller& f, bool on) { f.AllowMustFill = on; }
    // Looks a word up by its key in the list for its length, so under eqCase it must be given in
    // upper case. The pointer leads into the list's own text, not to a copy: InsertWord clears its
    // first character while the word is in use, hence the cast. Gives null for an unknown word.
    static char16_t* Entry(TVocabFiller& f, const QString& key)
    {
        TWideAutoWordList* l = f.Words(int(key.size()));
        for (int i = 0; i < l->Count(); ++i) {
            if (l->SList->Key(i) == key)
                return const_cast<char16_t*>(l->SList->Item(i).Comp);
        }
        return nullptr;
    }
};
} // namespace qlx

namespace {

const QStringList kAnimals = {"gato",  "perro", "oso",   "toro",  "rata", "pato", "loro", "topo",
                              "tigre", "cabra", "oveja", "ganso", "mono", "lobo", "foca", "puma"};

// Under eqCase, words differing only in case are one word and accents still count. The resulting
// keys are upper case, which is why the tests look up "GATO" after typing "gato".
TVocabFillOptions TypedWords(const QStringList& words, bool adjacent = false)
{
    TVocabFillOptions o;
    o.Strings = words;
    o.AllowMustFill = adjacent;
    o.Equiv = eqCase;
    return o;
}

// Every run of two or more letters across and down, with its start.
struct TRun {
    QString Text;
    int Col, Row;
    bool Across;
};
std::vector<TRun> LetterRuns(const TGrid& g)
{
    std::vector<TRun> runs;
    // Gives empty text for blocks, blanks and positions outside the grid alike, so the scans below
    // need no border checks of their own.
    const auto letter = [&](int c, int r) {
        const TSquare* sq = c >= 1 && r >= 1 && c <= g.xmax() && r <= g.ymax() ? g.GetSq(c, r) : nullptr;
        return sq && sq->IsNonBlankLetter() ? sq->LetterText() : QString();
    };
    for (int r = 1; r <= g.ymax(); ++r) {
        for (int c = 1; c <= g.xmax(); ++c) {
            for (const bool across : {true, false}) {
                const int dx = across ? 1 : 0;
                const int dy = across ? 0 : 1;
                // A run starts where the square before it has no letter and the next one has. With
                // GATO in columns 1 to 4, column 1 starts a run, while column 2 is passed over
                // because G precedes it. A lone letter fails the last test and gives no run in
                // that direction.
                if (letter(c, r).isEmpty() || !letter(c - dx, r - dy).isEmpty() || letter(c + dx, r + dy).isEmpty())
                    continue;
                QString s;
                for (int k = 0; !letter(c + k * dx, r + k * dy).isEmpty(); ++k)
                    s += letter(c + k * dx, r + k * dy);
                runs.push_back(TRun{s, c, r, across});
            }
        }
    }
    return runs;
}

// The letter squares form one piece.
bool Linked(const TGrid& g)
{
    // A flood fill from the first letter found: the grid is one piece when the fill reaches as
    // many letters as the grid holds. A grid without letters counts as not linked, so an empty
    // result cannot pass.
    std::vector<int> seen(size_t(g.xmaxymax()), 0);
    int first = -1, total = 0;
    for (int i = 0; i < g.xmaxymax(); ++i) {
        if (g.Square(i)->IsNonBlankLetter()) {
            ++total;
            if (first < 0)
                first = i;
        }
    }
    if (first < 0)
        return false;
    std::vector<int> stack{first};
    seen[size_t(first)] = 1;
    int reached = 0;
    while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        ++reached;
        // Square() counts from 0 along the rows, so in a grid 7 wide, square 9 is column 2, row 1,
        // both from 0. GetSq, used elsewhere here, counts from 1.
        const int c = i % g.xmax(), r = i / g.xmax();
        const std::pair<int, int> next[] = {{c + 1, r}, {c - 1, r}, {c, r + 1}, {c, r - 1}};
        for (auto [x, y] : next) {
            // Without the column check, stepping right from the last column would land on the
            // first square of the next row and join pieces that do not touch.
            if (x < 0 || y < 0 || x >= g.xmax() || y >= g.ymax())
                continue;
            const int j = y * g.xmax() + x;
            if (!seen[size_t(j)] && g.Square(j)->IsNonBlankLetter()) {
                // Marked when pushed, not when popped. Otherwise a square with two reached
                // neighbours could be on the stack twice, and reached would exceed total.
                seen[size_t(j)] = 1;
                stack.push_back(j);
            }
        }
    }
    return reached == total;
}

// Looks for two by two squares full of letters, the trace of parallel words lying side by side.
// Both loops stop one short of the edge because each step also reads the next row and column.
bool HasLetterBlock(const TGrid& g)
{
    for (int r = 1; r < g.ymax(); ++r) {
        for (int c = 1; c < g.xmax(); ++c) {
            if (g.GetSq(c, r)->IsNonBlankLetter() && g.GetSq(c + 1, r)->IsNonBlankLetter()
                && g.GetSq(c, r + 1)->IsNonBlankLetter() && g.GetSq(c + 1, r + 1)->IsNonBlankLetter())
                return true;
        }
    }
    return false;
}

// One text per row, with # for a block and a dot for an open square, used both to compare grids
// and to explain a failure.
QStringList Rows(const TGrid& g)
{
    QStringList rows;
    for (int r = 1; r <= g.ymax(); ++r) {
        QString s;
        for (int c = 1; c <= g.xmax(); ++c) {
            const TSquare* sq = g.GetSq(c, r);
            s += sq->IsBlock() ? QStringLiteral("#") : sq->IsBlank() ? QStringLiteral(".") : sq->LetterText();
        }
        rows << s;
    }
    return rows;
}

// Width comes before height here, whereas the TGrid constructor takes the height first. The test
// swaps them when it makes the grid.
struct TLayoutCase {
    const char* name;
    int width, height;
    bool adjacent;
    uint32_t seed;
};

class VocabLayout : public ::testing::TestWithParam<TLayoutCase> { };

TEST_P(VocabLayout, WordsOfTheSetLinkedInsideTheGrid)
{
    const TLayoutCase& c = GetParam();
    TGrid grid(c.height, c.width);
    TVocabHost host;
    TVocabFillOptions o = TypedWords(kAnimals, c.adjacent);
    o.Seed = c.seed;
    TVocabFiller f(&host, &grid, o);
    RunVocabFill(f, host, VocabFillStop::AcceptAtPause);
    ASSERT_TRUE(host.Ended);
    QSet<QString> set;
    // Letters in the grid are upper case under eqCase, so the typed words are raised before
    // comparing.
    for (const QString& w : kAnimals)
        set.insert(w.toUpper());
    const std::vector<TRun> runs = LetterRuns(grid);
    // Stops here when the layout is too poor, since the loop below would pass without checking
    // anything on a grid with no runs. The printed rows show the layout that failed.
    ASSERT_GE(runs.size(), 4u) << Rows(grid).join(u'\n').toStdString();
    QSet<QString> seen;
    // Every run of letters has to be a word of the set, including runs formed by chance where
    // words touch, and no word may appear twice.
    for (const TRun& r : runs) {
        EXPECT_TRUE(set.contains(r.Text)) << r.Text.toStdString() << "\n" << Rows(grid).join(u'\n').toStdString();
        EXPECT_FALSE(seen.contains(r.Text)) << "twice: " << r.Text.toStdString();
        seen.insert(r.Text);
    }
    EXPECT_TRUE(Linked(grid)) << Rows(grid).join(u'\n').toStdString();
    if (!c.adjacent) {
        EXPECT_FALSE(HasLetterBlock(grid)) << Rows(grid).join(u'\n').toStdString();
    }
    // The grid keeps its size; what no word covers is a block.
    EXPECT_EQ(grid.xmax(), c.width);
    EXPECT_EQ(grid.ymax(), c.height);
    for (int i = 0; i < grid.xmaxymax(); ++i)
        EXPECT_TRUE(grid.Square(i)->IsBlock() || grid.Square(i)->IsNonBlankLetter()) << i;
}

// Each case has its own fixed seed, so that a failing layout can be produced again. The last one
// is taller than wide and so also goes through the transposed board.
INSTANTIATE_TEST_SUITE_P(Layouts, VocabLayout,
                         ::testing::Values(TLayoutCase{"square_apart", 9, 9, false, kFillSeed},
                                           TLayoutCase{"square_adjacent", 9, 9, true, kFillSeed},
                                           TLayoutCase{"wide_apart", 11, 7, false, 12345},
                                           TLayoutCase{"wide_adjacent", 11, 7, true, 777},
                                           TLayoutCase{"tall_apart", 6, 10, false, 99}),
                         [](const auto& info) { return std::string(info.param.name); });

// Every board square's code and fits in both directions.
struct TVocabBoardState {
    std::vector<char16_t> Codes;
    std::vector<int> Counts;
    std::vector<TFitRec> Fits;
};

// Copies the whole board, which reaches to both sides of the origin because words may start at
// negative positions. For a 9 by 9 grid x runs from -8 to 9 and y from -9 to 9, 18 by 19 squares,
// each with fits for two directions.
TVocabBoardState BoardState(TVocabFiller& f)
{
    TVocabBoardState s;
    for (int y = -f.ymax; y <= f.ymax; ++y) {
        for (int x = 1 - f.xmax; x <= f.xmax; ++x) {
            s.Codes.push_back(f.Ch(x, y));
            for (const TTheFits& fits : f.Sq(x, y).Fits) {
                s.Counts.push_back(fits.NumFits);
                // Only the first NumFits records count as state. What lies beyond them in the
                // array is left out, so that leftovers there do not appear as a difference.
                s.Fits.insert(s.Fits.end(), fits.F.begin(), fits.F.begin() + fits.NumFits);
            }
        }
    }
    return s;
}

// The first difference between two board states; empty when they match.
std::string BoardDifference(const TVocabBoardState& a, const TVocabBoardState& b)
{
    for (size_t i = 0; i < a.Codes.size() && i < b.Codes.size(); ++i) {
        if (a.Codes[i] != b.Codes[i])
            return "code of square " + std::to_string(i);
    }
    // The counts are compared before the fits because the fits of all squares lie end to end: only
    // with equal counts does the same index mean the same slot in both states.
    for (size_t i = 0; i < a.Counts.size() && i < b.Counts.size(); ++i) {
        if (a.Counts[i] != b.Counts[i])
            return "fit count " + std::to_string(i);
    }
    if (a.Codes.size() != b.Codes.size() || a.Counts.size() != b.Counts.size() || a.Fits.size() != b.Fits.size())
        return "sizes";
    for (size_t i = 0; i < a.Fits.size(); ++i) {
        const TFitRec &p = a.Fits[i], &q = b.Fits[i];
        if (p.WordPtr != q.WordPtr || p.Len != q.Len || p.NumLinks != q.NumLinks)
            return "fit " + std::to_string(i);
    }
    return {};
}

// Placing words one on another and taking them back in turn leaves the
// board (codes and candidate fits) as it was before each placement, the
// words free again; a refused placement changes nothing. With adjacent
// words allowed the last placement leaves slots no word can fill.
TEST(VocabFiller, TakingWordsBackRestoresTheBoard)
{
    for (const bool adjacent : {false, true}) {
        SCOPED_TRACE(adjacent);
        TGrid grid(9, 9);
        TVocabHost host;
        TVocabFiller f(&host, &grid, TypedWords({"gato", "toro", "oso", "rata", "pato", "loro"}));
        f.Prepare();
        TVocabFillerAccess::AllowAdjacent(f, adjacent);
        struct Placement {
            const char* word;
            bool across;
            int x, y;
        };
        // Across from the first square, down through its T, across through
        // the R of that, and along under the first word.
        const Placement placements[]
            = {{"GATO", true, 0, 0}, {"TORO", false, 2, 0}, {"RATA", true, 2, 2}, {"OSO", true, 0, 1}};
        std::vector<TVocabBoardState> before;
        int depth = 0;
        for (const Placement& p : placements) {
            const QString key = QString::fromLatin1(p.word);
            char16_t* w = TVocabFillerAccess::Entry(f, key);
            ASSERT_NE(w, nullptr) << p.word;
            const TVocabBoardState state = BoardState(f);
            // A result other than 0 means the word was refused. The depth is then not raised,
            // since it counts only the words really on the board, and the state must equal the one
            // taken just before the call.
            if (f.InsertWord(p.across, p.x, depth, w, int(key.size()), p.y) != 0) {
                // Refused at once: beside the first word's letters.
                EXPECT_FALSE(adjacent) << p.word;
                EXPECT_EQ(BoardDifference(BoardState(f), state), "") << p.word;
                continue;
            }
            // A cleared first character marks the word as used, so that it is not placed a second
            // time. The pointer goes to the list's own entry, so the change is seen here directly.
            EXPECT_EQ(w[0], 0) << "in use: " << p.word;
            // OSO puts O under G and S under A. None of the six words contains GO or AS, so those
            // two down slots cannot be completed and NoFits is raised.
            EXPECT_EQ(f.NoFits, std::string(p.word) == "OSO") << p.word;
            before.push_back(state);
            ++depth;
        }
        // Makes sure both branches really ran: OSO is refused when adjacent words are off, leaving
        // three words placed, and all four go in when they are on.
        ASSERT_EQ(depth, adjacent ? 4 : 3);
        while (depth > 0) {
            --depth;
            // Words come off in the reverse order of placing. The state saved at an index is the
            // board before the word of that depth, so it is the one to compare with after taking
            // that word back.
            f.UnInsertWord(depth);
            EXPECT_FALSE(f.NoFits);
            EXPECT_EQ(BoardDifference(BoardState(f), before[size_t(depth)]), "") << "back to depth " << depth;
        }
        for (const Placement& p : placements)
            EXPECT_NE(TVocabFillerAccess::Entry(f, QString::fromLatin1(p.word))[0], 0) << p.word;
    }
}

TEST(VocabFiller, TallGridIsFilledTransposedAndDrawnBack)
{
    // Ten rows by five columns. The engine works on the board turned on its side, 10 wide and 5
    // high, and the accepted grid must have its own 5 by 10 shape again.
    TGrid grid(10, 5);
    TVocabHost host;
    TVocabFiller f(&host, &grid, TypedWords(kAnimals));
    EXPECT_TRUE(f.DrawFlipped);
    EXPECT_EQ(f.xmax, 10);
    EXPECT_EQ(f.ymax, 5);
    RunVocabFill(f, host, VocabFillStop::AcceptAtPause);
    EXPECT_EQ(grid.xmax(), 5);
    EXPECT_EQ(grid.ymax(), 10);
    EXPECT_GE(LetterRuns(grid).size(), 3u);
    EXPECT_TRUE(Linked(grid));
}

struct TKeyCase {
    const char* name;
    QStringList words;
    TEquivSetting equiv;
    int words_expected;
};

class VocabKeys : public ::testing::TestWithParam<TKeyCase> { };

TEST_P(VocabKeys, TypedWordsMergeByTheirKeys)
{
    const TKeyCase& c = GetParam();
    TGrid grid(15, 15);
    TVocabHost host;
    TVocabFillOptions o = TypedWords(c.words);
    o.Equiv = c.equiv;
    TVocabFiller f(&host, &grid, o);
    f.Prepare();
    // Prepare alone is enough: the merged words are counted there, without starting the engine.
    EXPECT_EQ(f.TotWords, c.words_expected);
}

// The counts follow from the keys. "ab-c" and "abc" both give ABC, which with gato makes 2. Café
// and cafe are one word when accents are ignored and two under eqCase, and under eqNone even Gato
// and gato stay apart.
INSTANTIATE_TEST_SUITE_P(Keys, VocabKeys,
                         ::testing::Values(TKeyCase{"hyphen", {"ab-c", "abc", "gato"}, eqCase, 2},
                                           TKeyCase{"spaces", {"Gran Bretaña", "granbretaña"}, eqCase, 1},
                                           TKeyCase{"accents_removed", {"Café", "cafe", "gato"}, eqAccents, 2},
                                           TKeyCase{"accents_kept", {"Café", "cafe", "gato"}, eqCase, 3},
                                           TKeyCase{"case_kept", {"Gato", "gato"}, eqNone, 2},
                                           TKeyCase{"soft_hyphen", {QStringLiteral("ga\u00ADto"), "gato"}, eqCase, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VocabFiller, NoUsableWordsGiveTheNoWordsMessage)
{
    struct Case {
        const char* name;
        QStringList words;
    };
    // One letter is too short to be a word in the grid, and 10 or 11 letters are too long for a
    // side of 5, so both lists end up empty for opposite reasons.
    for (const Case& c : {Case{"one letter", {"a", "b", "c"}}, Case{"too long", {"hipopotamo", "rinoceronte"}}}) {
        SCOPED_TRACE(c.name);
        // Both cases run within one test, so the message of the first must be cleared or the
        // second would count two.
        MsgBoxes().Clear();
        TGrid grid(5, 5);
        TVocabHost host;
        TVocabFiller f(&host, &grid, TypedWords(c.words));
        RunVocabFill(f, host, VocabFillStop::AcceptAtPause);
        ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
        EXPECT_EQ(MsgBoxes().Asked()[0].text, QStringLiteral("¡No existen palabras que puedan caber en la grilla!"));
        EXPECT_EQ(MsgBoxes().Asked()[0].caption, QStringLiteral("Rellenar"));
        EXPECT_TRUE(host.Ended);
        EXPECT_EQ(f.StoredFills().size(), 0u);
    }
}

TEST(VocabFiller, FixedShapeWithALoneLetterStopsAndCancels)
{
    TGrid grid(5, 5);
    // A letter alone in the middle with open squares around it. With the shape fixed the engine
    // may not replace it, so it stops with a message before filling.
    grid.PutChar(QStringLiteral("A"), grid.GetSq(3, 3));
    ASSERT_TRUE(grid.GetSq(3, 3)->IsNonBlankLetter());
    TVocabHost host;
    TVocabFillOptions o = TypedWords(kAnimals);
    o.FixedShape = true;
    TVocabFiller f(&host, &grid, o);
    RunVocabFill(f, host, VocabFillStop::AcceptAtPause);
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(MsgBoxes().Asked()[0].text, QStringLiteral("No puede rellenar alrededor de letras individuales."));
    EXPECT_EQ(MsgBoxes().Asked()[0].caption, QStringLiteral("Vocab Fill"));
    // The failure takes the same way out as a cancel by the user: the set-up opens again and the
    // user's own letter is still in the grid.
    EXPECT_EQ(f.WantingQuit.load(), fcCancel);
    EXPECT_TRUE(host.Reopen);
    EXPECT_EQ(grid.GetSq(3, 3)->LetterText(), QStringLiteral("A"));
}

TEST(VocabFiller, FixedShapeWhereNoWordFitsGivesTheNoWordsMessage)
{
    // Every slot is two squares long; the words are longer.
    TGrid grid(2, 2);
    TVocabHost host;
    TVocabFillOptions o = TypedWords({"gato", "perro", "toro"});
    o.FixedShape = true;
    TVocabFiller f(&host, &grid, o);
    RunVocabFill(f, host, VocabFillStop::AcceptAtPause);
    ASSERT_EQ(MsgBoxes().Asked().size(), 1u);
    EXPECT_EQ(MsgBoxes().Asked()[0].text, QStringLiteral("¡No existen palabras que puedan caber en la grilla!"));
    // Running out of words also leads back to the set-up, where the list or the shape can be
    // changed.
    EXPECT_TRUE(host.Reopen);
}

TEST(VocabFiller, FixedShapeKeepsItsBlocksAndFillsTheRest)
{
    TGrid grid(7, 7);
    // Blocks in two opposite corners: a layout that ignored the fixed shape could cover them with
    // letters or move them.
    grid.PutBlock(grid.GetSq(1, 1));
    grid.PutBlock(grid.GetSq(7, 7));
    TVocabHost host;
    TVocabFillOptions o = TypedWords(kAnimals);
    o.FixedShape = true;
    TVocabFiller f(&host, &grid, o);
    RunVocabFill(f, host, VocabFillStop::AcceptAtPause, 3);
    ASSERT_TRUE(host.Ended);
    EXPECT_TRUE(grid.GetSq(1, 1)->IsBlock());
    EXPECT_TRUE(grid.GetSq(7, 7)->IsBlock());
    EXPECT_GE(LetterRuns(grid).size(), 2u) << Rows(grid).join(u'\n').toStdString();
    EXPECT_TRUE(Linked(grid));
}

// ---- the main-thread side

TEST(VocabDisplay, EqualFillIsNotStoredTwiceAndABetterOneWhileAnOlderIsShownIsNotDrawn)
{
    TGrid grid(7, 7);
    TVocabHost host;
    TVocabFiller f(&host, &grid, TypedWords({"gato", "toro", "oso", "rata"}));
    f.Prepare();
    // The words are placed by hand in place of a running engine, which makes each fill
    // predictable. The arguments are direction, x, depth, entry, length and y. The calls must
    // follow Prepare, and the depth goes up by one with each word.
    ASSERT_EQ(f.InsertWord(true, 0, 0, TVocabFillerAccess::Entry(f, "GATO"), 4, 0), 0);
    TVocabFillerAccess::NextTry(f);
    TVocabFillerAccess::Show(f, 1);
    // Showing the same board again in the same try must not add a second stored fill.
    TVocabFillerAccess::Show(f, 1);
    ASSERT_EQ(f.StoredFills().size(), 1u);
    EXPECT_EQ(f.FillShowingNum.load(), 1);
    // A second try stores a second fill.
    ASSERT_EQ(f.InsertWord(false, 3, 1, TVocabFillerAccess::Entry(f, "OSO"), 3, 0), 0);
    TVocabFillerAccess::NextTry(f);
    TVocabFillerAccess::Show(f, 2);
    ASSERT_EQ(f.StoredFills().size(), 2u);
    EXPECT_EQ(f.FillShowingNum.load(), 2);
    const QStringList second = Rows(grid);
    // Back to the first: the grid shows it.
    f.ChangeFillShown(false);
    EXPECT_EQ(f.FillShowingNum.load(), 1);
    const QStringList first = Rows(grid);
    EXPECT_NE(first, second);
    // A better fill arrives: stored, not drawn; the status keeps fill 1.
    const QString status = host.Status;
    // RATA starts one row above the origin, at y -1, so its second letter falls on GATO's A at x
    // 1, y 0.
    ASSERT_EQ(f.InsertWord(false, 1, 2, TVocabFillerAccess::Entry(f, "RATA"), 4, -1), 0);
    TVocabFillerAccess::NextTry(f);
    TVocabFillerAccess::Show(f, 3);
    EXPECT_EQ(f.StoredFills().size(), 3u);
    EXPECT_EQ(f.FillShowingNum.load(), 1);
    EXPECT_EQ(Rows(grid), first);
    EXPECT_EQ(host.Status, status);
}

TEST(VocabDisplay, NextOnTheLatestResumesFromAnEmptyBest)
{
    TGrid grid(7, 7);
    TVocabHost host;
    TVocabFiller f(&host, &grid, TypedWords({"gato", "toro", "oso", "rata"}));
    f.Prepare();
    ASSERT_EQ(f.InsertWord(true, 0, 0, TVocabFillerAccess::Entry(f, "GATO"), 4, 0), 0);
    TVocabFillerAccess::NextTry(f);
    TVocabFillerAccess::Show(f, 1);
    EXPECT_EQ(TVocabFillerAccess::Best(f).NumWords, 1);
    // The generation counts resumes, so a step of exactly one shows that the engine was woken
    // once, even with no engine thread running in this test.
    const uint64_t before = f.Pause.Generation();
    // The only fill is already on show, so there is no later one to step to and the call asks the
    // engine to go on searching.
    f.ChangeFillShown(true);
    EXPECT_EQ(f.Pause.Generation(), before + 1) << "the engine is resumed";
    EXPECT_EQ(f.MaxFillNum.load(), 1) << "next is disabled meanwhile";
    // The engine applies the reset where it stands.
    EXPECT_EQ(TVocabFillerAccess::Best(f).NumWords, 1);
    // The best fill belongs to the engine, so the main thread only leaves a request. Until the
    // engine applies it the old count of 1 still stands; afterwards words and links are both 0.
    TVocabFillerAccess::ApplyRequests(f);
    EXPECT_EQ(TVocabFillerAccess::Best(f).NumWords, 0);
    EXPECT_EQ(TVocabFillerAccess::Best(f).NumLinks, 0);
}

TEST(VocabFiller, GivingUpATryNeverOverwritesTheUsersCommand)
{
    for (const int32_t before : {int32_t(fcNone), int32_t(fcAccept), int32_t(fcCancel)}) {
        SCOPED_TRACE(before);
        TGrid grid(7, 7);
        TVocabHost host;
        TVocabFiller f(&host, &grid, TypedWords({"gato", "toro", "oso"}));
        f.Prepare();
        // Limits this low make the engine give up within the three rounds of placing and taking
        // back below, so no long search is needed.
        TVocabFillerAccess::TryLimits(f, 1, 1);
        f.WantingQuit = before;
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(f.InsertWord(true, 0, 0, TVocabFillerAccess::Entry(f, "GATO"), 4, 0), 0);
            f.UnInsertWord(0);
        }
        // Giving up may set the time-limit state only if no command is waiting. An accept or
        // cancel that came first must still be there, or the user's click would be lost.
        EXPECT_EQ(f.WantingQuit.load(), before == fcNone ? int32_t(fcTimeLimit) : before);
    }
}

TEST(VocabDisplay, WordsUsedAreReadOnlyWhileTheEngineStandsStill)
{
    TGrid grid(7, 7);
    TVocabHost host;
    TVocabFiller f(&host, &grid, TypedWords({"gato", "toro", "oso", "rata"}));
    f.Prepare();
    ASSERT_EQ(f.InsertWord(true, 0, 0, TVocabFillerAccess::Entry(f, "GATO"), 4, 0), 0);
    TVocabFillerAccess::NextTry(f);
    TVocabFillerAccess::Show(f, 1);
    // The engine is neither paused nor ended: the request waits for it.
    f.ShowWordsUsed();
    EXPECT_EQ(host.WordsUsedCalls, 0);
    TVocabFillerAccess::ApplyRequests(f);
    ASSERT_EQ(host.WordsUsedCalls, 1);
    // The words come back as typed, in lower case, not as the upper-case keys. The unused ones are
    // in alphabetical order.
    EXPECT_EQ(host.Used, QStringList({"gato"}));
    EXPECT_TRUE(host.UnusedShown);
    EXPECT_EQ(host.Unused, QStringList({"oso", "rata", "toro"}));
}

// Each better fill refreshes an open words-used window; a hidden one is
// left alone, so that no lists are made for it.
TEST(VocabDisplay, BetterFillsRefreshOnlyAnOpenWordsUsedWindow)
{
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown);
        TGrid grid(7, 7);
        TVocabHost host;
        host.WordsUsedShown = shown;
        TVocabFiller f(&host, &grid, TypedWords({"gato", "toro", "oso", "rata"}));
        f.Prepare();
        ASSERT_EQ(f.InsertWord(true, 0, 0, TVocabFillerAccess::Entry(f, "GATO"), 4, 0), 0);
        TVocabFillerAccess::NextTry(f);
        TVocabFillerAccess::Show(f, 1);
        ASSERT_EQ(f.InsertWord(false, 3, 1, TVocabFillerAccess::Entry(f, "OSO"), 3, 0), 0);
        // No new try is started between the two fills: the second is better within the same try.
        // Each of the two asks for one refresh, which gives the 2 expected for an open window.
        TVocabFillerAccess::Show(f, 2);
        EXPECT_EQ(host.WordsUsedRefreshes, shown ? 2 : 0);
        // Asked for by the user, the window is shown all the same.
        f.ShowWordsUsed();
        TVocabFillerAccess::ApplyRequests(f);
        // An explicit request reaches the host whether the window was open or not, and it lists
        // both words placed so far.
        EXPECT_EQ(host.WordsUsedCalls, 1);
        EXPECT_EQ(host.Used, QStringList({"gato", "oso"}));
    }
}

TEST(VocabDisplay, CancelReopensTheSetUpButANewSizeDoesNot)
{
    for (const bool newSize : {false, true}) {
        SCOPED_TRACE(newSize);
        TGrid grid(9, 9);
        TVocabHost host;
        TVocabFiller f(&host, &grid, TypedWords(kAnimals));
        if (newSize)
            f.ChangingSize = true;
        // The size change is flagged before the run because it ends through the same cancel. The
        // flag alone decides whether the set-up opens again.
        RunVocabFill(f, host, VocabFillStop::CancelAtPause);
        ASSERT_TRUE(host.Ended);
        EXPECT_EQ(host.Reopen, !newSize);
        // The grid is left without the fill: open letter squares.
        for (int i = 0; i < grid.xmaxymax(); ++i)
            EXPECT_TRUE(grid.Square(i)->IsBlank()) << i;
    }
}

TEST(VocabDisplay, AcceptedFillMatchesItsGoldenGridAndLeavesNothingToUndo)
{
    // Five rows by seven columns, wider than tall, so the board is not transposed. The fixed seed
    // is what allows the exact grid to be written down below.
    TGrid grid(5, 7);
    TVocabHost host;
    TVocabFillOptions o = TypedWords({"gato", "toro", "oso", "rata", "pato", "loro"});
    o.Seed = kFillSeed;
    TVocabFiller f(&host, &grid, o);
    ASSERT_FALSE(f.DrawFlipped);
    RunVocabFill(f, host, VocabFillStop::AcceptAtPause);
    ASSERT_TRUE(host.Ended);
    // Five of the six words are placed: RATA, GATO and LORO down, TORO and PATO across. OSO is
    // left out, and the last row, which no word reaches, is all blocks. A change in the order in
    // which the engine tries words can change this grid.
    EXPECT_EQ(Rows(grid), QStringList({"#R#G#L#", "#A#A#O#", "#T#TORO", "PATO#O#", "#######"}))
        << Rows(grid).join(u'\n').toStdString();
    EXPECT_TRUE(grid.HasChanged());
    // The words became the clues' answers.
    int answers = 0;
    for (const TRun& r : LetterRuns(grid)) {
        const TClue* clue = grid.GetSq(r.Col, r.Row)->Clue(r.Across);
        ASSERT_NE(clue, nullptr) << r.Text.toStdString();
        // The answer is raised to upper case first, so only its letters have to match the run, not
        // the case in which the word was stored.
        EXPECT_EQ(clue->Solution.toUpper(), r.Text);
        ++answers;
    }
    EXPECT_GT(answers, 0);
    // The layout's blocks, letters and answers cannot be taken back together:
    // nothing is left to undo, and an undo changes nothing.
    THistList* h = grid.HistList();
    ASSERT_NE(h, nullptr);
    // A position of -1 means there is no step to take back. The undo is still called, to show that
    // the grid stays as it is.
    EXPECT_EQ(h->HistPos(), -1);
    h->Undo();
    EXPECT_EQ(Rows(grid), QStringList({"#R#G#L#", "#A#A#O#", "#T#TORO", "PATO#O#", "#######"}));
}

// "Aceptar" pressed while the engine draws a layout: that layout is drawn
// with its empty squares still open, and the puzzle accepted from it has
// them as blocks all the same, not open squares numbered as words.
TEST(VocabDisplay, AFillAcceptedWhileItWasDrawnKeepsNoOpenSquares)
{
    TGrid grid(7, 7);
    TVocabHost host;
    TVocabFiller f(&host, &grid, TypedWords({"gato", "toro", "oso", "rata"}));
    f.Prepare();
    ASSERT_EQ(f.InsertWord(true, 0, 0, TVocabFillerAccess::Entry(f, "GATO"), 4, 0), 0);
    TVocabFillerAccess::NextTry(f);
    // The order matters: the accept is already waiting when the fill is drawn. That is what leaves
    // the uncovered squares open, and the checks below rely on it.
    f.FillStateChange(fcAccept, false);
    TVocabFillerAccess::Show(f, 1);
    ASSERT_EQ(f.FillShowingNum.load(), 1);
    const QString drawn = Rows(grid).join(u'/');
    // GATO covers 4 of the 49 squares, so 45 must still be open. This confirms the starting point;
    // without it the test could pass on a grid that already had its blocks.
    ASSERT_EQ(drawn.count(u'.'), 7 * 7 - 4) << "drawn with the accept on its way: open squares";
    TVocabFillerAccess::Accept(f);
    // The expected result is the drawn grid with each open square turned into a block, so the
    // letters must not move while accepting.
    QString accepted = drawn;
    accepted.replace(u'.', u'#');
    EXPECT_EQ(Rows(grid).join(u'/').toStdString(), accepted.toStdString());
}

TEST(VocabDisplay, ClueLinesBecomeClues)
{
    TGrid grid(7, 7);
    TVocabHost host;
    TVocabFillOptions o = TypedWords({"gato,Felino doméstico", "toro,Macho bovino", "oso,Plantígrado", "rata,Roedor",
                                      "pato,Ave acuática", "loro,Ave que habla"});
    // Tells the engine that each string is a line with word and clue, not a bare word, so only the
    // part before the comma goes into the grid.
    o.IsDatabase = true;
    QStringList used;
    // The filler writes into the caller's list through this pointer, so the list is declared
    // before the filler and outlives it.
    o.UsedClues = &used;
    TVocabFiller f(&host, &grid, o);
    RunVocabFill(f, host, VocabFillStop::AcceptAtPause);
    ASSERT_TRUE(host.Ended);
    const std::vector<TRun> runs = LetterRuns(grid);
    ASSERT_FALSE(runs.empty());
    for (const TRun& r : runs) {
        const TClue* clue = grid.GetSq(r.Col, r.Row)->Clue(r.Across);
        ASSERT_NE(clue, nullptr);
        EXPECT_FALSE(clue->TextClue.isEmpty()) << r.Text.toStdString();
    }
    // One line for each word placed: clues of words left out of the layout must not count as used.
    EXPECT_EQ(used.size(), qsizetype(runs.size()));
}

TEST(VocabDisplay, AcceptedWordsJoinTheUsedWords)
{
    TGrid grid(7, 7);
    TVocabHost host;
    TVocabFillOptions o = TypedWords({"gato", "toro", "oso", "rata", "pato", "loro"});
    QStringList filled;
    // Filled through the pointer on accepting, as the used clues are. The words arrive in the
    // upper-case form found in the grid, which lets them be compared with the runs directly.
    o.FilledWords = &filled;
    TVocabFiller f(&host, &grid, o);
    RunVocabFill(f, host, VocabFillStop::AcceptAtPause);
    const std::vector<TRun> runs = LetterRuns(grid);
    ASSERT_FALSE(runs.empty());
    // The equal count rules out extra or repeated entries, and the loop below rules out missing
    // ones.
    EXPECT_EQ(filled.size(), qsizetype(runs.size()));
    for (const TRun& r : runs)
        EXPECT_TRUE(filled.contains(r.Text)) << r.Text.toStdString();
}

} // namespace
