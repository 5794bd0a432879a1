// Crash-recovery writes: a pass over 1, 5 and 20 changed 50 × 50 puzzles
// beside writing the same bytes with QSaveFile (the floor: copies and the
// list), a pass with nothing changed, and reading the list back beside
// listing the folder.

#include "grid/Grid.h"
#include "shell/CWWin.h"
#include "shell/Main.h"
#include "shell/Recovery.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QMdiArea>
#include <QSaveFile>
#include <QTemporaryDir>

#include "BenchMain.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Passed to the runner in main and read only inside benchmark bodies, not while the benchmarks are
// being registered.
QString g_root;

// A main window with n changed 50 × 50 puzzles whose copies go to folder.
struct Fixture {
    // The folder is made before the settings path is pointed into it, and each caller names its
    // own folder, so the benchmarks do not write over each other's files.
    explicit Fixture(int n, const QString& folder)
    {
        QDir().mkpath(folder);
        main.S.SettingFile = folder + QStringLiteral("/settings.bin");
        main.S.AutoBackUpSeconds = 60;
        for (int i = 0; i < n; ++i) {
            auto* w = new qlx::TCWWin(&main, 50, 50);
            main.MdiArea()->addSubWindow(w);
            qlx::TGrid& g = *w->TheGrid;
            // Squares count from 1. The puzzle number shifts every letter, so the puzzles differ:
            // square (1, 1) gives 7 + 3 + 0 = 10, a K, in puzzle 0 and an L in puzzle 1.
            for (int y = 1; y <= g.ymax(); ++y)
                for (int x = 1; x <= g.xmax(); ++x)
                    g.PutChar(QString(QChar(u'A' + (x * 7 + y * 3 + i) % 26)), g.GetSq(x, y));
            g.FileState().FName = QStringLiteral("/puzzles/p%1.qlx").arg(i);
            g.SetHasChanged(true);
            // Kept only to reach the puzzles again; the fixture itself never deletes these
            // windows.
            windows.push_back(w);
        }
    }
    // Sets only the changed mark and leaves the letters alone, so every pass has the same content
    // to save. Without it, passes after the first would measure the case of
    // BM_RecoveryPassNothingChanged.
    void EditAll()
    {
        for (qlx::TCWWin* w : windows)
            w->TheGrid->SetHasChanged(true);
    }
    qlx::TMain main;
    std::vector<qlx::TCWWin*> windows;
};

void BM_RecoveryPass(benchmark::State& state)
{
    Fixture f(int(state.range(0)), g_root + QStringLiteral("/pass%1").arg(state.range(0)));
    for (auto _ : state) {
        f.EditAll();
        f.main.Recovery->SaveRecoveryFiles();
    }
    // Counts puzzles, not passes, so the rates for 1, 5 and 20 puzzles can be compared directly.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RecoveryPass)->Arg(1)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

// The same bytes straight to disk: each puzzle as SaveTemporary makes it,
// then a list of as many lines.
void BM_SaveFileFloor(benchmark::State& state)
{
    const int n = int(state.range(0));
    const QString folder = g_root + QStringLiteral("/floor%1").arg(n);
    Fixture f(n, folder);
    std::vector<QByteArray> bytes;
    for (qlx::TCWWin* w : f.windows) {
        QByteArray b;
        QBuffer buf(&b);
        buf.open(QIODevice::WriteOnly);
        w->Save(buf, true);
        bytes.push_back(b);
    }
    QByteArray list;
    // Both markers take the same number: i = 3 gives /puzzles/p3.qlx, a tab, then
    // opened_files_r3~.bak. Built before the loop, so only writing the list is timed.
    for (int i = 0; i < n; ++i)
        list += QStringLiteral("/puzzles/p%1.qlx\topened_files_r%1~.bak\n").arg(i).toUtf8();
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) {
            // Serialising is part of the work the pass does too.
            QByteArray b;
            QBuffer buf(&b);
            buf.open(QIODevice::WriteOnly);
            f.windows[size_t(i)]->Save(buf, true);
            // QSaveFile writes to a temporary file and puts it in place of the target on commit;
            // without the commit the target would stay as it was.
            QSaveFile out(folder + QStringLiteral("/opened_files_r%1~.bak").arg(i));
            out.open(QIODevice::WriteOnly);
            out.write(b);
            out.commit();
        }
        QSaveFile out(folder + QStringLiteral("/opened_files.~bak"));
        out.open(QIODevice::WriteOnly);
        out.write(list);
        out.commit();
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_SaveFileFloor)->Arg(1)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_RecoveryPassNothingChanged(benchmark::State& state)
{
    Fixture f(20, g_root + QStringLiteral("/same"));
    // The fixture starts with every puzzle marked changed, so this untimed pass takes that first
    // save out of the measurement.
    f.main.Recovery->SaveRecoveryFiles();
    for (auto _ : state)
        f.main.Recovery->SaveRecoveryFiles();
}
BENCHMARK(BM_RecoveryPassNothingChanged)->Unit(benchmark::kMicrosecond);

void BM_ReadList(benchmark::State& state)
{
    const QString folder = g_root + QStringLiteral("/list");
    Fixture f(20, folder);
    // Writes the list that the loop reads back, with 20 changed puzzles behind it.
    f.main.Recovery->SaveRecoveryFiles();
    for (auto _ : state) {
        auto entries = qlx::TRecovery::ReadList(folder + QStringLiteral("/opened_files.~bak"));
        benchmark::DoNotOptimize(entries.data());
    }
}
BENCHMARK(BM_ReadList)->Unit(benchmark::kMicrosecond);

void BM_FolderListing(benchmark::State& state)
{
    const QString folder = g_root + QStringLiteral("/listing");
    Fixture f(20, folder);
    f.main.Recovery->SaveRecoveryFiles();
    for (auto _ : state) {
        // A new QDir each time, so no listing held by an earlier object is reused.
        const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
        benchmark::DoNotOptimize(names.size());
    }
}
BENCHMARK(BM_FolderListing)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return qlx::bench::RunBenchmarksInTempHome<QApplication>(argc, argv, g_root);
}
