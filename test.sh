#!/usr/bin/env bash
# Checks the floors and the format, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test (unit, firmware-in-the-loop,
# the real window under Xvfb), each test binary once more shuffled, then a
# short bounded run of each libFuzzer target.
set -euo pipefail
cd "$(dirname "$0")"
tools/deps.sh --test
# No firmware file may include a floor above its own.
tools/check_floors.sh
# One layout for the C and C++ files (.clang-format; --fix applies it).
tools/check_format.sh
jobs=$(nproc)
cmake -S . -B build-tests -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTX_SANITIZE=ON -DTX_BENCH=ON >/dev/null
cmake --build build-tests -j"$jobs"
ctest --test-dir build-tests --output-on-failure -j"$jobs"
# Every test binary again as one process, its tests shuffled: state one test
# leaves behind shows as another's failure (fixed seeds, so a red run repeats;
# tools/shuffle_tests.sh build-tests SEED tries others).
for seed in ${SHUFFLE_SEEDS:-1 2}; do
  TX_SHUFFLE_JOBS=$jobs tools/shuffle_tests.sh build-tests "$seed"
done

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTX_FUZZ=ON >/dev/null
cmake --build build-fuzz -j"$jobs"
tools/run_fuzz.sh build-fuzz/fuzz "${FUZZ_SECONDS:-15}"
echo "all tests passed"
