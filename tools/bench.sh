#!/usr/bin/env bash
# Builds the benchmarks in Release (no sanitizers) in build-bench/ and runs
# them; arguments go to the benchmark program, e.g.
#   tools/bench.sh --benchmark_filter=Screen
set -euo pipefail
cd "$(dirname "$0")/.."
tools/deps.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTX_TESTS=OFF -DTX_BENCH=ON -DTX_HOST=OFF >/dev/null
cmake --build build-bench --target txbench
exec ./build-bench/txbench "$@"
