// The puzzle window and the statistics window: opening it at a page, and
// keeping it current after edits and while a fill is shown.

#include "shell/CWWin.h"

#include "fill/ui/StatDi.h"
#include "grid/Grid.h"
#include "shell/Main.h"

#include <QAction>

namespace qlx {

void TCWWin::WdStatMenClick(QAction* Sender)
{
    const int tag = Sender ? Sender->data().toInt() : 1;
    TheGrid->ShowStats(tag);
}

namespace {

// The statistics window, while the main window is whole (a puzzle window
// that goes with the main window finds none; the window itself forgets a
// grid that is freed).
TStatDi* OpenStatDialog()
{
    TMain* m = MainForm();
    return m ? m->StatDialog() : nullptr;
}

} // namespace

void TCWWin::UpdateStatistics(TGrid& grid)
{
    TStatDi* d = OpenStatDialog();
    if (d && !grid.Fill().Filling)
        d->GetStats(&grid, -1);
}

void TCWWin::RefreshFillStats()
{
    TStatDi* d = OpenStatDialog();
    if (d && d->isVisible())
        d->GetStats(TheGrid, -1);
}

} // namespace qlx
