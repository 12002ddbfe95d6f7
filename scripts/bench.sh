#!/usr/bin/env bash
# Builds the benchmarks with full optimisation and runs them from the repository root, on a
# private Xvfb when DISPLAY is unset. Arguments go to Google Benchmark, for example
# --benchmark_filter=Update or --benchmark_repetitions=5.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release -DSILTBOX_BUILD_TESTS=OFF >/dev/null
cmake --build build/bench --target siltbox_bench -j "$(nproc)"
exec tests/support/with_display.sh build/bench/bench/siltbox_bench "$@"
