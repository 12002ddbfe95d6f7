#!/bin/sh
# Runs the program given as $1 with the rest of the arguments, for help2man. Its --help opens
# with "usage:" and lines up the other forms of the synopsis under the first; help2man knows a
# synopsis by GNU's "Usage:" and "  or:" alone, so those lines are respelled and nothing else.
program=$1
shift
output=$("$program" "$@") || exit
printf '%s\n' "$output" | sed -e '1s/^usage: /Usage: /' -e '2,/^$/s/^       siltbox /  or:  siltbox /'
