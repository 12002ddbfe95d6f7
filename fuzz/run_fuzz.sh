#!/usr/bin/env bash
# Runs the fuzzer over the committed seed corpus, from the repository root, where the program
# finds its font. libFuzzer adds the inputs it finds to its first corpus directory and writes a
# failing input next to its artifact prefix, so both go to a fresh directory under WORK and the
# committed seeds stay as they are.
# Usage: run_fuzz.sh FUZZER WORK [libFuzzer options...]
set -euo pipefail

fuzzer=$1
work=$2
shift 2
cd "$(dirname "$0")/.."

rm -rf "$work"
mkdir -p "$work/corpus"
exec "$fuzzer" -artifact_prefix="$work/" "$@" "$work/corpus" fuzz/corpus
