// The word-list services that the puzzle's editing rules call: removing the
// word at the cursor from the puzzle's default list.

#include "shell/CWWin.h"

#include "base/Exceptions.h"
#include "base/WordStringLists.h"
#include "grid/Grid.h"
#include "shell/GridDialogs.h"
#include "shell/Main.h"
#include "wordlists/WordList.h"
#include "wordlists/ui/WordScoresDialogs.h"

namespace qlx {

bool TCWWin::CheckEditView(TGrid& grid)
{
    return grid.CheckEditView();
}

bool TCWWin::RemoveFromDefaultWordList(TGrid& grid, const QString& word)
{
    TWordList* list = grid.GetDefaultWordList();
    if (!list)
        return false;
    grid.ClearBackgroundFiller(false);
    TScoredWordStringList rem;
    rem.AddWord(word + QChar(char16_t(1)));
    try {
        list->ChangeList(nullptr, &rem, true, true, true, false);
    } catch (const EAbort&) {
        // The user kept a read-only list, or cancelled: the word stays.
        return false;
    }
    return true;
}

void TCWWin::ViewEditScoreMenClick(QAction*)
{
    if (TheGrid)
        TheGrid->ViewEditScores();
}

void TCWWin::PuzWdScoreMenClick(QAction*)
{
    if (!TheGrid)
        return;
    TGridScorePuzzle puzzle(*TheGrid);
    ChangePuzWordScores(this, &puzzle, QString(), {});
}

} // namespace qlx
