#!/usr/bin/env bash
# Runs the real program from folders whose fonts/Arial.ttf is missing, empty, a directory or not
# a font. Each run must print the font message, exit with status 1 and never reach the window:
# DISPLAY is unset, so a run that got as far as opening one would fail differently. The same
# holds for a window asked for with arguments, while runs that need no font (--help, --steps,
# --info) work from a folder without one.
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
# Runs that need no font, from the folder without one: "NAME|EXPECTED STATUS|ARGUMENTS...".
for spec in "help|0|--help" "version|0|--version" "steps|0|--steps 3 --out a.silt" \
            "info|0|--info a.silt" "window|1|--paused" "scene_window|1|a.silt"; do
    IFS="|" read -r name expected arguments <<<"$spec"
    dir="$work/missing"
    status=0
    # shellcheck disable=SC2086
    (cd "$dir" && env -u DISPLAY timeout 20 "$binary" $arguments >"$dir/out" 2>"$dir/err") ||
        status=$?
    if [[ $status -ne $expected ]]; then
        echo "FAIL $name: exit status $status, expected $expected"
        cat "$dir/err"
        failures=$((failures + 1))
    elif [[ $expected -eq 0 && -s "$dir/err" ]]; then
        echo "FAIL $name: something on standard error:"
        cat "$dir/err"
        failures=$((failures + 1))
    elif [[ $expected -eq 1 ]] && ! grep -qx "Failed to open font from file" "$dir/err"; then
        echo "FAIL $name: the font message is missing:"
        cat "$dir/err"
        failures=$((failures + 1))
    elif grep -qi "display" "$dir/err"; then
        echo "FAIL $name: the program tried to open a window:"
        cat "$dir/err"
        failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
done
if ! grep -q "^usage: siltbox" <(cd "$work/missing" && "$binary" --help); then
    echo "FAIL help: no synopsis"
    failures=$((failures + 1))
fi
exit $((failures > 0))
