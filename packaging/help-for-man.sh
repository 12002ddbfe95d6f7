#!/bin/sh
# Runs the program given as $1 with the rest of the arguments, for help2man. Its --help opens
# with "usage:" and lines up the other forms of the synopsis under the first, a long form going on
# in lines indented under its first option; help2man knows a synopsis by GNU's "Usage:" and
# "  or:" alone, each form on one line, so those lines are respelled and a form's lines joined,
# and nothing else.
program=$1
shift
output=$("$program" "$@") || exit
printf '%s\n' "$output" | awk '
    !synopsis_done && /^$/ { synopsis_done = 1 }
    !synopsis_done && NR > 1 && /^               [^ ]/ { sub(/^ +/, " "); held = held $0; next }
    NR > 1 { print held }
    { held = $0 }
    END { print held }' |
    sed -e '1s/^usage: /Usage: /' -e '2,/^$/s/^       siltbox /  or:  siltbox /'
