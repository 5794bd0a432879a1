// A clue styled as the clue editor styles it, stored in a clue database as
// "Guardar pistas en base de datos" stores it and used again in a puzzle:
// every style comes back on the letters styled.

#include "clues/ClueData.h"
#include "clues/PuzzleClues.h"
#include "grid/Grid.h"
#include "tests/grid/ClueEditorStyles.h"
#include "tests/grid/GridFakes.h"

#include <gtest/gtest.h>

using namespace qlx;
using namespace qlx::test;

namespace {

TEST(ClueDatabaseStyles, EveryEditorStyleComesBackFromTheDatabase)
{
    const QString text = QStringLiteral("uno dos \u2660\u03A9 tres");
    for (const TEditorStyle& style : EditorStyles()) {
        TGrid g(1, 3);
        g.ClueSettings().ClueFont = TFont(QStringLiteral("Arial"), 10);
        Paint(g, {QStringLiteral("CAT")});
        g.GetNewNumbers();
        SetStyledClue(g, *g.GetSq(1, 1)->GetMakeClue(true), text, style.change, 4, 7);
        const QString want = StyledMarks(g, g.GetSq(1, 1)->Clue(true), style);
        const std::vector<TPuzzleClue> stored = CollectPuzzleClues(g, false);
        ASSERT_EQ(stored.size(), 1u) << style.name;
        // The record as the database holds it, and the clue it gives a
        // puzzle.
        TClueData record;
        record.Word = stored[0].Word;
        record.Clue = stored[0].Clue;
        EXPECT_EQ(record.AsPlainText(), text) << style.name;
        TGrid other(1, 3);
        other.ClueSettings().ClueFont = g.ClueSettings().ClueFont;
        Paint(other, {QStringLiteral("CAT")});
        other.GetNewNumbers();
        TClue* clue = other.GetSq(1, 1)->GetMakeClue(true);
        record.SetRTFClue(*clue, 1252, 10, 0);
        EXPECT_EQ(StyledMarks(other, clue, style), want) << style.name << " " << record.Clue.toStdString();
    }
}

} // namespace
