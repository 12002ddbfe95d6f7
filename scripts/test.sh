#!/usr/bin/env bash
# Builds Siltbox with its tests and benchmarks and runs every test. Tests that need a display
# start their own Xvfb when DISPLAY is unset.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/test -j "$(nproc)"
cd build/test
ctest --output-on-failure -j "$(nproc)" "$@"
