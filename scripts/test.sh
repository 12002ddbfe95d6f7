#!/usr/bin/env bash
# Builds Siltbox with its tests and benchmarks and runs every test; then the unit tests once more
# under AddressSanitizer and UBSan, and the fuzzer for a fixed number of runs. Tests that need a
# display start their own Xvfb when DISPLAY is unset. Arguments go to every ctest run.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
jobs=$(nproc)

cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/test -j "$jobs"
ctest --test-dir build/test --output-on-failure -j "$jobs" "$@"

# The unit tests again, with every sanitizer report fatal.
cmake -S . -B build/asan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSILTBOX_SANITIZE=ON \
    -DSILTBOX_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build/asan -j "$jobs"
ctest --test-dir build/asan --output-on-failure -j "$jobs" "$@"

# libFuzzer comes with clang only, so the fuzzer has a build of its own.
CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSILTBOX_FUZZ=ON >/dev/null
cmake --build build/fuzz -j "$jobs" --target simulation_fuzz scene_fuzz
ctest --test-dir build/fuzz --output-on-failure "$@"
