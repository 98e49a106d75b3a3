#!/usr/bin/env bash
# Builds every benchmark under bench/ in Release and runs them one after the other.
# Extra arguments go to each benchmark, e.g. --benchmark_filter=Goods or --benchmark_format=json.
# JOBS limits the parallel build (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARLO_BUILD_TESTS=OFF -DVARLO_BUILD_BENCH=ON
cmake --build build-bench --parallel "${JOBS:-$(nproc)}"
for bench in build-bench/bin/bench_*; do
  echo "== $(basename "$bench")"
  "$bench" "$@"
done
