#!/usr/bin/env bash
# Runs a fuzzer over a committed seed corpus, from the repository root, where the program finds
# its font. libFuzzer adds the inputs it finds to its first corpus directory and writes a failing
# input next to its artifact prefix, so both go to a fresh directory under WORK and the committed
# seeds stay as they are.
# Usage: run_fuzz.sh FUZZER WORK SEEDS [libFuzzer options...]
set -euo pipefail

fuzzer=$1
work=$2
seeds=$3
shift 3
cd "$(dirname "$0")/.."

rm -rf "$work"
mkdir -p "$work/corpus"
exec "$fuzzer" -artifact_prefix="$work/" "$@" "$work/corpus" "$seeds"
