// Undo gives back the puzzle as it was, file for file: what a command
// changed beside the letters (an answer's spelling, a keyword's typed word,
// a coded puzzle's code) comes back with them. Each row types over a
// puzzle, saves (a save settles the words on the letters it finds), undoes
// and saves again: the second file is the first. A property per kind gives
// generated sequences of editing commands with undo and redo between them.

#include "UndoModel.h"

#include "base/KeyCodes.h"
#include "base/WordFormats.h"
#include "grid/Clue.h"
#include "grid/Grid.h"
#include "grid/History.h"
#include "grid/Keywords.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <tuple>
#include <ostream>

using namespace qlx;
using namespace qlx::test;

namespace {

struct UndoRow {
    const char* name;
    std::vector<QString> pattern;
    std::function<void(TGrid&)> setup;
    QPoint at; // where the letter is typed
    QString typed;
    // What the first file must hold for the row to mean anything.
    std::function<bool(const TGrid&)> holdsBefore;
};

const UndoRow kUndoRows[] = {
    {"a word search's keyword keeps its typed word",
     {"PERRO", "....."},
     [](TGrid& g) {
         g.SetWordSearch();
         auto k = std::make_unique<TKeyWord>();
         k->StartP = {1, 1};
         k->EndP = {5, 1};
         k->KWord = QStringLiteral("perro");
         k->GridString = g.KeyWordString(*k, true);
         g.KeyWords.push_back(std::move(k));
     },
     {2, 1},
     QStringLiteral("X"),
     [](const TGrid& g) {
         return g.KeyWords.front()->KWord == QStringLiteral("perro");
     }},
    {"a filled word without a clue keeps its accented answer",
     {"ITALICO", "#######"},
     [](TGrid& g) {
         g.UpdateNumbers();
         TClue* c = g.GetSq(1, 1)->GetMakeClue(true);
         c->Solution = QStringLiteral("itálico");
     },
     {3, 1},
     QStringLiteral("X"),
     [](const TGrid& g) {
         const TClue* c = g.GetSq(1, 1)->Clue(true);
         return c && c->Solution == QStringLiteral("itálico");
     }},
    {"a coded puzzle's code drops a letter typed outside it",
     {"CASA.", "#####"},
     [](TGrid& g) {
         g.ClueSettings().Numbering = TNumberingMethod::ByLetter;
         g.Kind().AlphabetW = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
         g.GenerateWorkoutSolution();
         g.UpdateNumbers();
     },
     {5, 1},
     QStringLiteral("Ñ"),
     [](const TGrid& g) {
         return g.Kind().WorkoutSolution.size() == 26;
     }},
    {"a clue waits for its own word, not another that spells the same",
     {"CASA#", "A#OSO", "SOL#R", "A#ERA", "#TAPA"},
     [](TGrid& g) {
         g.UpdateNumbers();
         g.GetSq(1, 1)->GetMakeClue(true)->TextClue = QStringLiteral("Vivienda");
     },
     {2, 1},
     QStringLiteral("X"),
     [](const TGrid& g) {
         const TClue* down = g.GetSq(1, 1)->Clue(false);
         return TClue::HasClue(g.GetSq(1, 1)->Clue(true)) && !TClue::HasClue(down);
     }},
    {"a letter typed into a void goes with the undo",
     {"~SOL~", "MARES", "~ASA~"},
     [](TGrid& g) { g.UpdateNumbers(); },
     {1, 1},
     QStringLiteral("S"),
     [](const TGrid& g) {
         return g.GetSq(1, 1)->BlockType() == TBlock::Void;
     }},
};

void PrintTo(const UndoRow& row, std::ostream* os)
{
    *os << row.name;
}

class UndoGivesBack : public ::testing::TestWithParam<UndoRow> { };

TEST_P(UndoGivesBack, TypingSavedThenUndoneSavesTheFileBefore)
{
    const UndoRow& row = GetParam();
    EditGrid e(int(row.pattern.size()), int(row.pattern.front().size()), row.pattern);
    TGrid& g = *e;
    row.setup(g);
    g.HistList()->Clear();
    const QByteArray before = FileBytes(g);
    ASSERT_TRUE(row.holdsBefore(g));

    g.SetCursorPos(row.at);
    g.SetCurDirec(true);
    e.Type(row.typed);
    g.HistList()->SetEndOp(true);
    const QByteArray typed = FileBytes(g);
    ASSERT_NE(typed, before);

    g.Undo();
    g.Undo(); // the first only shows where the edit was
    EXPECT_EQ(FileBytes(g), before);
    EXPECT_TRUE(row.holdsBefore(g));
}

INSTANTIATE_TEST_SUITE_P(Rows, UndoGivesBack, ::testing::ValuesIn(kUndoRows), [](const auto& info) {
    std::string n = info.param.name;
    for (char& c : n)
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return n;
});

// ------------------------------------------------------- words inserted

// A whole word written into its slot (AutoBúsqueda's "Insertar", Ctrl+Shift+V)
// is one undo step holding everything it changed: the letters, a letter the
// code lacked, the stored answer's spelling, tags and theme mark. Undone, the
// file is the one before; the changed mark is set only when it wrote.
struct InsertRow {
    const char* name;
    std::vector<QString> pattern;
    std::function<void(TGrid&)> setup;
    QString word;
    // The letters the grid takes, as AutoBúsqueda gives them (none: the
    // word's own, as a paste gives them).
    QString key;
    bool changes;
};

const InsertRow kInsertRows[] = {
    {"a coded puzzle's word with a letter outside the code",
     {"CASA.", "#####"},
     kCodedModel.setup,
     QStringLiteral("añeja"),
     QString(),
     true},
    {"a word spelled otherwise over letters already there",
     {"ITALICO", "#######"},
     [](TGrid& g) {
         g.UpdateNumbers();
         TClue* c = g.GetSq(1, 1)->GetMakeClue(true);
         c->Solution = QStringLiteral("itálico");
         c->GridString = g.GetGridString({1, 1}, true);
         c->Format = QStringLiteral("7");
         c->IsTheme = true;
         c->Tags = {QStringLiteral("arte")};
     },
     QStringLiteral("italico"),
     QStringLiteral("ITALICO"),
     true},
    {"the very answer written again keeps its tags and theme mark",
     {"ITALICO", "#######"},
     [](TGrid& g) {
         g.UpdateNumbers();
         TClue* c = g.GetSq(1, 1)->GetMakeClue(true);
         c->Solution = QStringLiteral("itálico");
         c->GridString = g.GetGridString({1, 1}, true);
         c->Format = GetWordFormat(c->Solution);
         c->IsTheme = true;
         c->Tags = {QStringLiteral("arte")};
     },
     QStringLiteral("itálico"),
     QStringLiteral("ITALICO"),
     false},
};

void PrintTo(const InsertRow& row, std::ostream* os)
{
    *os << row.name;
}

class InsertWordUndo : public ::testing::TestWithParam<InsertRow> { };

TEST_P(InsertWordUndo, OneStepGivesBackTheFileBefore)
{
    const InsertRow& row = GetParam();
    EditGrid e(int(row.pattern.size()), int(row.pattern.front().size()), row.pattern);
    TGrid& g = *e;
    row.setup(g);
    g.HistList()->Clear();
    const QByteArray before = FileBytes(g);
    g.SetHasChanged(false);
    const int pos = g.HistList()->HistPos();

    g.InsertWordAt({1, 1}, true, row.word, true, row.key, false, false);
    const QByteArray inserted = FileBytes(g);
    EXPECT_EQ(g.HasChanged(), row.changes);
    EXPECT_EQ(inserted != before, row.changes) << Differs(inserted, before);
    if (!row.changes) {
        EXPECT_EQ(g.HistList()->HistPos(), pos);
        return;
    }
    // One closed step, whatever the renumbering added to the code.
    EXPECT_TRUE(g.HistList()->EndOp());
    g.Undo();
    g.Undo(); // the first only shows where the edit was
    EXPECT_EQ(Differs(FileBytes(g), before), "");
    EXPECT_EQ(g.HistList()->HistPos(), pos) << "nothing older was undone, no step was made again";
}

INSTANTIATE_TEST_SUITE_P(Rows, InsertWordUndo, ::testing::ValuesIn(kInsertRows), [](const auto& info) {
    std::string n = info.param.name;
    for (char& c : n)
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return n;
});

// AutoBúsqueda looks the lists up without choosing them: its word undone,
// the puzzle's own list usage is as saved.
TEST(InsertWordUndo, AutoFindsWordUndoneGivesBackTheFile)
{
    EditGrid e(2, 4, {"....", "####"});
    TGrid& g = *e;
    g.UpdateNumbers();
    g.HistList()->Clear();
    const QByteArray before = FileBytes(g);
    e.dialogs.autoFindAnswer.Word = QStringLiteral("casa");
    g.SetCursorPos({1, 1});
    g.SetCurDirec(true);
    g.AutoFind(true, TAutoFindOpt::AutoFindFit);
    ASSERT_EQ(g.GetSq(1, 1)->LetterText(), QStringLiteral("C"));
    g.Undo();
    g.Undo(); // the first only shows where the edit was
    EXPECT_EQ(Differs(FileBytes(g), before), "");
}

// A keyword taken away by drawing it again is a change to save, as one
// marked is.
TEST(KeywordChangedMark, DrawingAKeywordAgainRemovesItAsAChange)
{
    EditGrid e(3, 5, kWordSearchModel.pattern);
    TGrid& g = *e;
    kWordSearchModel.setup(g);
    g.SetHasChanged(false);
    const size_t had = g.KeyWords.size();
    DragKeyword(g, {Op::Keyword, {1, 3}, true, 1});
    ASSERT_EQ(g.KeyWords.size(), had + 1);
    EXPECT_TRUE(g.HasChanged());
    g.SetHasChanged(false);
    DragKeyword(g, {Op::Keyword, {1, 3}, true, 1});
    ASSERT_EQ(g.KeyWords.size(), had);
    EXPECT_TRUE(g.HasChanged());
}

// ---------------------------------------------------------------- the model

// The grid alone on screen: its keys, the clue-square editor, the block key
// with a symmetry on, keywords dragged with the mouse, and the bars round
// the clue squares.
class GridDriver : public UndoDriver {
public:
    explicit GridDriver(const KindModel& kind)
        : e(int(kind.pattern.size()), int(kind.pattern.front().size()), kind.pattern)
    {
    }
    TGrid& Grid() override { return *e; }
    int Ops() const override { return int(Op::BarsRoundClues) + 1; }
    void Run(const Command& c) override
    {
        if (c.op == Op::Keyword)
            DragKeyword(*e, c);
        else if (c.op == Op::BarsRoundClues && (*e).HasClueSquares())
            e->BarsRoundCluesSquares();
    }
    EditGrid e;
};

void RunUndoModel(const KindModel& kind, const Raw& raw)
{
    GridDriver d(kind);
    RunUndoModel(d, kind, raw);
}

// Sequences the properties found, kept as they shrank.
TEST(UndoModel, FoundSequences)
{
    const std::pair<const KindModel*, Raw> found[] = {
        // Letters outside a coded puzzle's code typed in two places, then
        // typed over: the undo gave the code back with other numbers.
        {&kCodedModel, {{0, 0, 17, 6}, {0, 29, 4, 52}, {0, 0, 83, 0}, {0, 109, 34, 0}}},
        // A block that ends two clued words, another that starts none, and
        // an undo: the clues stood at other words afterwards.
        {&kCrosswordModel, {{3, 2, 3, 0}, {3, 0, 2, 0}, {5, 0, 0, 0}}},
        // A letter typed over, a block splitting a barred word, an undo.
        {&kBarredModel, {{0, 1, 3, 0}, {3, 1, 0, 0}, {5, 0, 0, 0}}},
        // Letters and blocks over two barred words, all undone.
        {&kBarredModel, {{0, 26, 0, 0}, {2, 57, 63, 0}, {4, 26, 0, 0}, {0, 13, 55, 0}}},
        // Letters typed into a void and beside it, undone one by one: the
        // words the void's letter joined kept other words' clues.
        {&kShapeModel, {{0, 0, 2, 0}, {0, 3, 1, 0}, {0, 3, 0, 2}, {5, 0, 0, 0}, {5, 0, 0, 0}, {5, 0, 0, 0}}},
        // A clue square's text deleted, the square made a block, both undone.
        {&kArrowModel, {{1, 3, 0, 0}, {3, 3, 0, 0}, {5, 0, 0, 0}, {5, 0, 0, 0}}},
        // Bars round the clue squares, then the letter under one made a
        // clue square: its undo gave the letter back without its bar.
        {&kArrowModel, {{10, 0, 0, 0}, {8, 0, 1, 0}}},
        // Bars round the clue squares, undone: the border stayed thick.
        {&kArrowModel, {{10, 0, 0, 0}}},
    };
    for (const auto& [kind, raw] : found)
        CheckProperty([kind, raw] { RunUndoModel(*kind, raw); }, 1);
}

QLX_PROP(UndoModel, Crossword, 150, (const Raw& raw))
{
    RunUndoModel(kCrosswordModel, raw);
}
QLX_PROP(UndoModel, Barred, 150, (const Raw& raw))
{
    RunUndoModel(kBarredModel, raw);
}
QLX_PROP(UndoModel, ArrowWords, 150, (const Raw& raw))
{
    RunUndoModel(kArrowModel, raw);
}
QLX_PROP(UndoModel, Coded, 150, (const Raw& raw))
{
    RunUndoModel(kCodedModel, raw);
}
QLX_PROP(UndoModel, WordSearch, 150, (const Raw& raw))
{
    RunUndoModel(kWordSearchModel, raw);
}
QLX_PROP(UndoModel, Sudoku, 150, (const Raw& raw))
{
    RunUndoModel(kSudokuModel, raw);
}
QLX_PROP(UndoModel, Shape, 150, (const Raw& raw))
{
    RunUndoModel(kShapeModel, raw);
}

} // namespace
