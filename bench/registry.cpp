// Cost of settings traffic: every write re-reads and replaces the hive file
// under its lock; reads use the parsed hive while the file is unchanged.

#include "platform/Registry.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

const QString kKey = QStringLiteral("\\Software\\Quorlex\\11\\Bench");

// The folder is made on the first call and lasts until the program ends. Each benchmark calls this
// before it creates its TRegistry, so the hive path is already set by then.
QTemporaryDir& Dir()
{
    static QTemporaryDir dir;
    qputenv("QLX_USER_HIVE", (dir.path() + QStringLiteral("/user.reg")).toUtf8());
    return dir;
}

void BM_Write1000Values(benchmark::State& state)
{
    Dir();
    qlx::TRegistry reg;
    int round = 0;
    for (auto _ : state) {
        reg.OpenKey(kKey, true);
        // The round is added to the number, so each write changes what is stored: value 5 holds 5
        // in the first round and 6 in the second.
        for (int i = 0; i < 1000; ++i)
            reg.WriteInteger(QStringLiteral("Value ") + QString::number(i), i + round);
        ++round;
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Write1000Values)->Unit(benchmark::kMillisecond);

void BM_Read1000Values(benchmark::State& state)
{
    Dir();
    qlx::TRegistry reg;
    reg.OpenKey(kKey, true);
    // Filled before the loop, so only the reads are timed.
    for (int i = 0; i < 1000; ++i)
        reg.WriteInteger(QStringLiteral("Value ") + QString::number(i), i);
    for (auto _ : state) {
        int64_t sum = 0;
        for (int i = 0; i < 1000; ++i)
            sum += reg.ReadInteger(QStringLiteral("Value ") + QString::number(i));
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_Read1000Values)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
