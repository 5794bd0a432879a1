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

void TCWWin::UpdateStatistics(TGrid& grid)
{
    TStatDi* d = m_main ? m_main->StatDialog() : nullptr;
    if (d && !grid.Fill().Filling)
        d->GetStats(&grid, -1);
}

void TCWWin::RefreshFillStats()
{
    TStatDi* d = m_main ? m_main->StatDialog() : nullptr;
    if (d && d->isVisible())
        d->GetStats(TheGrid, -1);
}

} // namespace qlx
