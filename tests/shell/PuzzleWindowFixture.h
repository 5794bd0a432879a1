#pragma once
// A puzzle window opened in a test's main window, its grid painted from rows
// ("#" block, "." blank), the cursor on the first square and nothing to undo
// or save, so a test starts from a clean, active window.

#include "TestSupport.h"
#include "grid/Grid.h"
#include "grid/History.h"
#include "platform/Synchronize.h"
#include "clues/ui/ClueEdit.h"
#include "shell/CWWin.h"
#include "shell/ClueEditorHost.h"
#include "shell/Main.h"
#include "tests/grid/GridFakes.h"
#include "tests/wordlists/ListHelpers.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMdiArea>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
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

// The list "Prueba" in the folder dir: three-letter words that fill a 3 × 3
// grid with a block in its middle in more than one way.
inline void MakeThreeLetterList(const QString& dir)
{
    MakeList(dir + QStringLiteral("/Prueba.lst"), kCharsetUTF8,
             {{QStringLiteral("NOR"), 50},
              {QStringLiteral("TEN"), 50},
              {QStringLiteral("NAT"), 50},
              {QStringLiteral("RAN"), 50},
              {QStringLiteral("CAT"), 50},
              {QStringLiteral("TAR"), 50},
              {QStringLiteral("CAR"), 50},
              {QStringLiteral("RAT"), 50},
              {QStringLiteral("TEA"), 50}});
}

// A w × h puzzle window, active in the shown main window, that fills from
// the list "Prueba" of the list folder dir; the background fill's help is
// off.
inline TCWWin* OpenFillWindow(TMain& main, const QString& dir, int w, int h)
{
    main.S.ListDir = dir;
    EXPECT_TRUE(main.SyncWordLists(dir));
    main.S.GridInsightOptions.Enabled = false;
    main.show();
    auto* win = new TCWWin(&main, w, h);
    main.MdiArea()->addSubWindow(win);
    win->show();
    main.MdiArea()->setActiveSubWindow(win);
    win->TheGrid->Fill().FillSettings.BaseList = QStringLiteral("Prueba");
    return win;
}

// The program's clue editor, made for the main window and shown on the
// slot at the window's top-left square in a direction.
inline TEditDi* ShowClueEditorAtCorner(TMain& main, TCWWin& w, bool across = true)
{
    CreateMainClueEditor(main);
    TEditDi* editor = ClueEditor();
    w.TheGrid->SetCursorPos({1, 1});
    w.TheGrid->SetCurDirec(across);
    editor->SetGrid(w.TheGrid);
    editor->show();
    QApplication::processEvents();
    return editor;
}

// Serves worker threads' synchronous calls and the window's queued calls
// until pred holds; something that never gets there fails the test and ends
// the program rather than hanging it. what names it in the failure.
inline void PumpOrDie(const std::function<bool()>& pred, const char* what = "the fill")
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > qlx::test::kPatienceMs) {
            ADD_FAILURE() << what << " did not get there";
            std::_Exit(1);
        }
        CheckSynchronize(5);
        QApplication::processEvents();
    }
}

} // namespace qlx::test
