#include "newpuzzle/PatternFill.h"

#include "fill/AutoFill.h"
#include "grid/Grid.h"
#include "wordlists/WordList.h"
#include "wordlists/WordListList.h"

#include <QElapsedTimer>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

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
    TAutoFill f(nullptr, def, ListFillWords(TWordListList{&list}, 0, nullptr), o);
    // The limit's watch ends as soon as the fill does.
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::thread watch([&] {
        std::unique_lock<std::mutex> lock(m);
        if (!cv.wait_for(lock, std::chrono::milliseconds(limitMs), [&] { return done; }))
            f.WantingQuit = fcCancel;
    });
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
    {
        std::lock_guard<std::mutex> lock(m);
        done = true;
    }
    cv.notify_all();
    watch.join();
    r.TimedOut = !r.Filled && f.WantingQuit == fcCancel;
    r.Nodes = f.Nodes.load();
    if (r.Filled) {
        for (int y = 0; y < def.H; ++y) {
            QString line;
            for (int x = 0; x < def.W; ++x) {
                const int i = y * def.W + x;
                const uint8_t c = f.FData->CurrentGrid[size_t(i)];
                line += !def.IsLetter[size_t(i)] ? QChar(u'#')
                    : c == kOpenCode || c == 0   ? QChar(u'.')
                                                 : QChar(f.Alph.Char(c));
            }
            r.Rows << line;
        }
        // The engine fills the part of the grid the cursor is in: a grid
        // whose letters fall apart into parts is not filled by it.
        for (const QString& line : r.Rows)
            if (line.contains(u'.'))
                r.Filled = false;
    }
    return r;
}

} // namespace qlx
