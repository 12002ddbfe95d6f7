#!/usr/bin/env bash
# Runs the real program from folders whose fonts/Arial.ttf is missing, empty, a directory or not
# a font. Each run must print the font message, exit with status 1 and never reach the window:
# DISPLAY is unset, so a run that got as far as opening one would fail differently.
set -uo pipefail
binary=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

setup_missing() { :; }
setup_empty() { mkdir -p fonts && : >fonts/Arial.ttf; }
setup_directory() { mkdir -p fonts/Arial.ttf; }
setup_not_a_font() { mkdir -p fonts && head -c 4096 /dev/urandom >fonts/Arial.ttf; }
setup_text() { mkdir -p fonts && echo "this is not a font" >fonts/Arial.ttf; }

failures=0
for case in missing empty directory not_a_font text; do
    dir="$work/$case"
    mkdir -p "$dir"
    (cd "$dir" && "setup_$case")
    status=0
    (cd "$dir" && env -u DISPLAY timeout 20 "$binary" >"$dir/out" 2>"$dir/err") || status=$?
    if [[ $status -ne 1 ]]; then
        echo "FAIL $case: exit status $status, expected 1"
        failures=$((failures + 1))
    elif ! grep -q "^Failed to open font from file$" "$dir/err"; then
        echo "FAIL $case: message missing from standard error:"
        cat "$dir/err"
        failures=$((failures + 1))
    elif grep -qi "display" "$dir/err"; then
        echo "FAIL $case: the program tried to open a window:"
        cat "$dir/err"
        failures=$((failures + 1))
    else
        echo "ok   $case"
    fi
done
exit $((failures > 0))
