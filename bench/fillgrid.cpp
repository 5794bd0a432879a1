// Time and nodes to the first fill of a grid given as a text file (one row a
// line: '#' block, '.' open, a letter fixed) from a word list given as a text
// file (one word a line), on the given number of search threads (default
// one; 0 = every processor), with the given optimisation (0 "Débil", the
// default, to 5 "Ninguno", as the fill dialog numbers them). Prints one line:
// "<grid> <words> <ms> <nodes> filled|nofill|stopped <workers> <start-up ms>
// <resident kB before> <resident kB after> <most nodes of one worker>": the
// times in milliseconds to a hundredth, from the start-up to the end of the
// search; the resident memory once the grid and the list are read, and once
// the engine has ended.
// QLX_NO_DEAD_ENDS=1 and QLX_NO_RESTARTS=1 in the environment turn off the
// search's dead-end store and its restarts, and QLX_SHALLOW_PROPAGATION=1
// narrows only the crossings of a placed word's crossings, for comparison. QLX_HELPERS_AT_ONCE=1
// starts every worker with the search, whatever else the machine runs (the
// program starts them only on processors left idle): the work split among
// the workers is then measured on a loaded machine too. QLX_HELPER_START_MS=N
// makes N ms the longest that worker 0 searches alone before its helpers are
// due (the program's own wait otherwise), to compare waits. QLX_START_THREADS=N
// spreads the start over N threads instead of the processors idle at the
// moment, to compare a start on one thread with a spread one. QLX_PART=N fills a part
// of the grid alone: the slots within QLX_PART_RINGS (default 2) crossings of
// slot N (numbered from 0 as the grid lists them: down then across, square by
// square), the other slots dropped so that their squares take any letter the
// part's own words allow; "nofill" there proves that the grid has none.
// Usage: bench_fillgrid GRID LIST [seconds] [workers] [optimisation]

#include "fill/AutoFill.h"
#include "fill/FillRun.h"

#include "Resident.h"
#include "BenchHosts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace qlx;

namespace {

// The grid with only the slots within `rings` crossings of slot si; the
// grid itself when si is no slot of it.
TFillGridDef PartAround(const TFillGridDef& grid, int si, int rings)
{
    if (si < 0 || si >= int(grid.Slots.size()))
        return grid;
    std::vector<char> in(grid.Slots.size(), 0);
    in[size_t(si)] = 1;
    for (int ring = 0; ring < rings; ++ring) {
        std::vector<char> cells(grid.IsLetter.size(), 0);
        for (size_t i = 0; i < grid.Slots.size(); ++i) {
            for (int c : grid.Slots[i].Cells)
                cells[size_t(c)] |= in[i];
        }
        for (size_t i = 0; i < grid.Slots.size(); ++i) {
            const std::vector<int>& c = grid.Slots[i].Cells;
            in[i] = in[i] || std::any_of(c.begin(), c.end(), [&](int x) { return cells[size_t(x)] != 0; });
        }
    }
    TFillGridDef part = grid;
    part.Slots.clear();
    for (size_t i = 0; i < grid.Slots.size(); ++i) {
        if (in[i])
            part.Slots.push_back(grid.Slots[i]);
    }
    part.CursorCell = grid.Slots[size_t(si)].Cells.front();
    part.CursorAcross = grid.Slots[size_t(si)].Horiz;
    return part;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: bench_fillgrid GRID LIST [seconds] [workers] [optimisation]\n");
        return 2;
    }
    const QStringList rows = bench::ReadLines(args[1]);
    const QStringList words = bench::ReadLines(args[2]);
    const int limit = args.size() > 3 ? args[3].toInt() : 60;
    const int workers = args.size() > 4 ? args[4].toInt() : 1;
    if (rows.isEmpty() || words.isEmpty()) {
        std::fprintf(stderr, "cannot read the grid or the list\n");
        return 2;
    }
    TAutoFillOptions o;
    o.Silent = true;
    o.CPUOption = workers == 0 ? -1 : workers;
    // Dead-end learning off, for comparison.
    o.LearnDeadEnds = qEnvironmentVariableIntValue("QLX_NO_DEAD_ENDS") == 0;
    o.Restarts = qEnvironmentVariableIntValue("QLX_NO_RESTARTS") == 0;
    o.FullPropagation = qEnvironmentVariableIntValue("QLX_SHALLOW_PROPAGATION") == 0;
    if (qEnvironmentVariableIsSet("QLX_START_THREADS"))
        o.StartThreads = qEnvironmentVariableIntValue("QLX_START_THREADS");
    if (qEnvironmentVariableIntValue("QLX_HELPERS_AT_ONCE") != 0)
        o.HelperStartMs = 0;
    else if (qEnvironmentVariableIntValue("QLX_HELPER_START_MS") > 0)
        o.HelperStartMs = qEnvironmentVariableIntValue("QLX_HELPER_START_MS");
    o.Optimise = TOptimise(std::clamp(args.size() > 5 ? args[5].toInt() : 0, 0, int(OpNone)));
    const long long residentBefore = qlx::bench::ResidentKb();
    TFillGridDef grid = TFillGridDef::FromRows(rows);
    if (qEnvironmentVariableIsSet("QLX_PART")) {
        const int rings
            = qEnvironmentVariableIsSet("QLX_PART_RINGS") ? qEnvironmentVariableIntValue("QLX_PART_RINGS") : 2;
        grid = PartAround(grid, qEnvironmentVariableIntValue("QLX_PART"), rings);
    }
    auto engine = std::make_unique<TAutoFill>(nullptr, grid, LinesFillWords(words), o);
    TAutoFill& f = *engine;
    // The fill's time is read before the watch ends.
    TFillWatch watch(f, std::chrono::seconds(limit));
    QElapsedTimer t;
    t.start();
    f.StartFilling();
    const double startMs = double(t.nsecsElapsed()) / 1e6;
    bool filled = false;
    if (f.NothingToDo == TFail::FOK)
        filled = f.RunSearch() && f.WantingQuit == fcNone;
    const double ms = double(t.nsecsElapsed()) / 1e6;
    watch.Stop();
    const char* result = filled ? "filled" : f.WantingQuit == fcCancel ? "stopped" : "nofill";
    const long long nodes = f.Nodes.load();
    const int used = f.LastWorkers;
    const int64_t maxNodes = f.MaxWorkerNodes;
    // The fill itself, row by row.
    const QStringList fillRows = filled ? FilledRows(f, grid) : QStringList();
    engine.reset();
    std::printf("%s %d %.2f %lld %s %d %.2f %lld %lld %lld\n", qPrintable(QFileInfo(args[1]).baseName()),
                int(words.size()), ms, nodes, result, used, startMs, residentBefore, qlx::bench::ResidentKb(),
                static_cast<long long>(maxNodes));
    for (const QString& line : fillRows)
        std::fprintf(stderr, "%s\n", qPrintable(line));
    return 0;
}
