#pragma once
// A puzzle window opened in a test's main window, its grid painted from rows
// ("#" block, "." blank), the cursor on the first square and nothing to undo
// or save, so a test starts from a clean, active window.

#include "grid/Grid.h"
#include "grid/History.h"
#include "shell/CWWin.h"
#include "shell/Main.h"
#include "tests/grid/GridFakes.h"

#include <QApplication>
#include <QMdiArea>

#include <vector>

namespace qlx::test {

inline TCWWin* OpenPaintedWindow(TMain& main, const std::vector<QString>& rows)
{
    auto* w = new TCWWin(&main, int(rows[0].size()), int(rows.size()));
    main.MdiArea()->addSubWindow(w);
    w->show();
    main.MdiArea()->setActiveSubWindow(w);
    Paint(*w->TheGrid, rows);
    w->TheGrid->SetCursorPos({1, 1});
    w->TheGrid->HistList()->Clear();
    w->TheGrid->SetHasChanged(false);
    QApplication::processEvents();
    return w;
}

} // namespace qlx::test
