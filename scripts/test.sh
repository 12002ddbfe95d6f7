#!/usr/bin/env bash
# Builds Siltbox with its tests and benchmarks and runs every test; then builds it once more with
# clang under AddressSanitizer and UBSan and runs the unit tests and the fuzzers there, each fuzzer
# for a fixed number of runs; then builds the core alone with clang and libc++ and runs its unit
# tests there; and builds the page (scripts/web.sh) and runs its tests in headless Chromium. Tests
# that need a display start their own Xvfb when DISPLAY is unset. Arguments go to every ctest run.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
jobs=$(nproc)

cmake -S . -B build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/test -j "$jobs"

# One build serves the unit tests under the sanitizers and the fuzzers (libFuzzer comes with
# clang only): compiling everything a second time would cost more than all the tests together.
CXX=clang++ cmake -S . -B build/sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSILTBOX_SANITIZE=ON \
    -DSILTBOX_FUZZ=ON -DSILTBOX_BUILD_BENCHMARKS=OFF >/dev/null
# The core without SFML, with clang and LLVM's libc++ in place of libstdc++: its unit tests, the
# recorded grids among them, show that a seeded world steps the same whichever standard library
# the program is built with.
CC=clang CXX=clang++ cmake -S . -B build/portable -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSILTBOX_PORTABLE_CORE=ON -DCMAKE_CXX_FLAGS=-stdlib=libc++ >/dev/null
# The end-to-end tests spend much of their time waiting on the program and the X server, which
# leaves a core idle. The sanitizer build takes that idle time, at the lowest priority, so that it
# never slows a test down: every test process outranks it. It runs in a process group of its own,
# ended with the script, and its output waits in a log until the tests are through. The portable
# build follows it in the same way.
build_log=build/sanitize/build.log
set -m
nice -n 19 bash -c 'cmake --build build/sanitize -j "$1" && cmake --build build/portable -j "$1"' \
    build "$jobs" >"$build_log" 2>&1 &
sanitize_build=$!
set +m
trap 'kill -- -"$sanitize_build" 2>/dev/null || true' EXIT

ctest --test-dir build/test --output-on-failure -j "$jobs" "$@"

# The page: the core compiled to WebAssembly (build/web/), driven in headless Chromium against
# the program just built (tests/web/page_test.js).
bash scripts/web.sh build
NODE_PATH=build/web-deps/node/node_modules node tests/web/page_test.js build/test/siltbox build/web

build_status=0
wait "$sanitize_build" || build_status=$?
trap - EXIT
cat "$build_log"
if ((build_status != 0)); then
    exit "$build_status"
fi

# The unit tests again and the fuzzers, with every sanitizer report fatal.
ctest --test-dir build/sanitize --output-on-failure -j "$jobs" "$@"

# The core's unit tests with libc++.
ctest --test-dir build/portable --output-on-failure -j "$jobs" "$@"
