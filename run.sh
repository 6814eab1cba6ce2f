#!/usr/bin/env bash
# Builds the emulator (Release) and starts it from the repository root, where
# filesystem/vevid12a-DOR lives.
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DTX_TESTS=OFF -DTX_BENCH=OFF >/dev/null
cmake --build build
exec ./build/txemu
