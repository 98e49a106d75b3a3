#!/usr/bin/env bash
# Sets everything up, builds the program and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DVARLO_BUILD_TESTS=OFF -DVARLO_BUILD_BENCH=OFF
cmake --build build --parallel "$(nproc)" --target Varlo
exec ./build/bin/Varlo
