// Benchmarks of the small helpers that every list calls once per cell.

#include <benchmark/benchmark.h>

#include "core/base/Common.h"
#include "core/base/Password.h"

static void BM_FormatDisplayNumber(benchmark::State& state) {
  double v = 1234567.891;
  for (auto _ : state) {
    benchmark::DoNotOptimize(FormatDisplayNumber(v, 2));
    v += 0.01;
  }
}
BENCHMARK(BM_FormatDisplayNumber);

static void BM_MoneyToChineseCapital(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(MoneyToChineseCapital(98765.43));
}
BENCHMARK(BM_MoneyToChineseCapital);

// One sign-in verifies one hash: this is its cost.
static void BM_VerifyPassword(benchmark::State& state) {
  const QString stored = HashPassword("secret");
  for (auto _ : state) benchmark::DoNotOptimize(VerifyPassword("secret", stored));
}
BENCHMARK(BM_VerifyPassword)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
