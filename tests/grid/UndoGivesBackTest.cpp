// Undo gives back the puzzle as it was, file for file: what a command
// changed beside the letters (an answer's spelling, a keyword's typed word,
// a coded puzzle's code) comes back with them. Each row types over a
// puzzle, saves (a save settles the words on the letters it finds), undoes
// and saves again: the second file is the first.

#include "EditFakes.h"

#include "grid/Clue.h"
#include "grid/Grid.h"
#include "grid/History.h"
#include "grid/Keywords.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

using namespace qlx;
using namespace qlx::test;

namespace {

QByteArray FileBytes(TGrid& g)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    g.SaveToStream(buf, true);
    return bytes;
}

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

} // namespace
