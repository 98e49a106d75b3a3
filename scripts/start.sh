#!/usr/bin/env bash
# Sets everything up, builds the program and starts it.
# Company data lives in the user's data folder (see README.md), not in build/.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
# Configure once; afterwards the build itself notices changed CMake files.
if [ ! -f build/build.ninja ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARLO_BUILD_TESTS=OFF -DVARLO_BUILD_BENCH=OFF
fi
cmake --build build --parallel "$(nproc)" --target Varlo
exec ./build/bin/Varlo
