/*
 * Times bounded draws from one seeded generator whose state carries across iterations.
 */
#include "base/Random.h"

#include <benchmark/benchmark.h>

static void BM_RandomBelow(benchmark::State& state)
{
    qlx::TRandom r(qlx::kFillSeed);
    for (auto _ : state)
        benchmark::DoNotOptimize(r.Below(1000));
}
BENCHMARK(BM_RandomBelow);

BENCHMARK_MAIN();
