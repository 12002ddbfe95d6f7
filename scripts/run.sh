#!/usr/bin/env bash
# Builds Siltbox and runs it from the repository root, where it finds fonts/Arial.ttf.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release \
    -DSILTBOX_BUILD_TESTS=OFF -DSILTBOX_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build/release --target siltbox -j "$(nproc)"
exec build/release/siltbox "$@"
