#!/usr/bin/env bash
# Builds Siltbox and runs it from the repository root, where it finds fonts/Arial.ttf: without
# arguments the player's program (--play), with `--plain` alone the plain program (no arguments
# at all), and with any other arguments the program with those.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=Release \
    -DSILTBOX_BUILD_TESTS=OFF -DSILTBOX_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build/release --target siltbox -j "$(nproc)"
if [ "$#" -eq 0 ]; then
    exec build/release/siltbox --play
elif [ "$#" -eq 1 ] && [ "$1" = "--plain" ]; then
    exec build/release/siltbox
fi
exec build/release/siltbox "$@"
