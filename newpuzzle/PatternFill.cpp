#include "newpuzzle/PatternFill.h"

#include "fill/AutoFill.h"
#include "fill/FillRun.h"
#include "grid/Grid.h"
#include "wordlists/WordList.h"
#include "wordlists/WordListList.h"

#include <QElapsedTimer>

#include <chrono>

namespace qlx {

TPatternFill FillPattern(const TGrid& grid, TWordList& list, int limitMs)
{
    TAutoFillOptions o;
    o.Silent = true;
    o.CPUOption = 1;
    TFillGridDef def = TFillGridDef::FromGrid(grid);
    // The fill starts at the first open square of a word.
    def.CursorCell = -1;
    for (const TFillSlotDef& s : def.Slots)
        for (int c : s.Cells)
            if (TFillGridDef::IsOpenText(def.Text[size_t(c)]) && (def.CursorCell < 0 || c < def.CursorCell)) {
                def.CursorCell = c;
                def.CursorAcross = s.Horiz;
            }
    TAutoFill f(nullptr, def, ListFillWords(TWordListList{&list}, 0), o);
    TFillWatch watch(f, std::chrono::milliseconds(limitMs));
    TPatternFill r;
    QElapsedTimer t;
    t.start();
    f.StartFilling();
    if (f.NothingToDo == TFail::FOK)
        r.Filled = f.RunSearch() && f.WantingQuit == fcNone;
    else if (f.FailedSlot >= 0 && size_t(f.FailedSlot) < def.Slots.size()) {
        const TFillSlotDef& s = def.Slots[size_t(f.FailedSlot)];
        r.FailedSlot = QStringLiteral("%1,%2 %3, %4 letras")
                           .arg(s.x)
                           .arg(s.y)
                           .arg(s.Horiz ? QStringLiteral("horizontal") : QStringLiteral("vertical"))
                           .arg(s.Cells.size());
    } else {
        r.FailedSlot = QStringLiteral("código %1").arg(int(f.NothingToDo));
    }
    r.Ms = double(t.nsecsElapsed()) / 1e6;
    watch.Stop();
    r.TimedOut = !r.Filled && f.WantingQuit == fcCancel;
    r.Nodes = f.Nodes.load();
    if (r.Filled) {
        r.Rows = FilledRows(f, def);
        // The engine fills the part of the grid the cursor is in: a grid
        // whose letters fall apart into parts is not filled by it.
        for (const QString& line : r.Rows)
            if (line.contains(u'.'))
                r.Filled = false;
    }
    return r;
}

} // namespace qlx
