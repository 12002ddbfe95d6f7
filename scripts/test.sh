#!/usr/bin/env bash
# Builds Siltbox with its tests and benchmarks and runs every test; then builds once more with
# clang under AddressSanitizer and UBSan and runs the unit tests and the fuzzers, each fuzzer for a
# fixed number of runs. Tests that need a display start their own Xvfb when DISPLAY is unset.
# Arguments go to every ctest run.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
jobs=$(nproc)

cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/test -j "$jobs"
ctest --test-dir build/test --output-on-failure -j "$jobs" "$@"

# The unit tests again and the fuzzers, with every sanitizer report fatal. libFuzzer comes with
# clang only, and one build serves both: compiling everything a second time would cost more than
# all the tests together.
CXX=clang++ cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSILTBOX_SANITIZE=ON \
    -DSILTBOX_FUZZ=ON -DSILTBOX_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build/sanitize -j "$jobs"
ctest --test-dir build/sanitize --output-on-failure -j "$jobs" "$@"
