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

# Runs the program in DIR with the arguments that follow and checks how it ends: status 1 with
# the font message, or status 0 with nothing on standard error; never with a window.
check() {
    local name=$1 dir=$2 expected=$3
    shift 3
    local status=0
    (cd "$dir" && env -u DISPLAY timeout 20 "$binary" "$@" >"$dir/out" 2>"$dir/err") || status=$?
    if [[ $status -ne $expected ]]; then
        echo "FAIL $name: exit status $status, expected $expected"
    elif [[ $expected -eq 0 && -s "$dir/err" ]]; then
        echo "FAIL $name: something on standard error:"
    elif [[ $expected -eq 1 ]] && ! grep -qx "Failed to open font from file" "$dir/err"; then
        echo "FAIL $name: the font message is missing from standard error:"
    elif grep -qi "display" "$dir/err"; then
        echo "FAIL $name: the program tried to open a window:"
    else
        echo "ok   $name"
        return
    fi
    cat "$dir/err"
    failures=$((failures + 1))
}

for case in missing empty directory not_a_font text; do
    dir="$work/$case"
    mkdir -p "$dir"
    (cd "$dir" && "setup_$case")
    check "$case" "$dir" 1
done

# From the folder without a font: runs that need none, and windows asked for with arguments.
dir="$work/missing"
check help "$dir" 0 --help
if ! grep -q "^usage: siltbox" "$dir/out"; then
    echo "FAIL help: no synopsis"
    failures=$((failures + 1))
fi
check version "$dir" 0 --version
check steps "$dir" 0 --steps 3 --out a.silt
check info "$dir" 0 --info a.silt
check window "$dir" 1 --paused
check scene_window "$dir" 1 a.silt
exit $((failures > 0))
