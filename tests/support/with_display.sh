#!/usr/bin/env bash
# Runs a command with an X display: the caller's when DISPLAY is set, otherwise a private Xvfb
# that lives exactly as long as the command.
set -euo pipefail

if [[ -n "${DISPLAY:-}" ]]; then
    exec "$@"
fi

work=$(mktemp -d)
mkfifo "$work/display"
# -displayfd lets Xvfb pick a free display number itself, so parallel tests never collide.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
cleanup() {
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

if ! read -r -t 20 number <"$work/display"; then
    echo "with_display: Xvfb did not start" >&2
    cat "$work/xvfb.log" >&2
    exit 1
fi

status=0
DISPLAY=":$number" "$@" || status=$?
exit "$status"
