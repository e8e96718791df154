#!/bin/bash
# How long the window takes to end on SIGTERM, both ways of drawing it, in
# the three waits a user leaves it in: the title screen, the editing screen
# with the pointer still, and just after a pointer move (its frame being
# presented). From the kill to the process gone, over ROUNDS editors each.
#   bench/signal-end.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
BUILD=$(cd "${1:-build}" && pwd)
ROUNDS=${2:-20}
WORK=$(mktemp -d)
XVFB_PID=""
VORNEL_PID=""
cleanup() {
    [ -n "$VORNEL_PID" ] && kill -KILL "$VORNEL_PID" 2>/dev/null || true
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

Xvfb -displayfd 8 -screen 0 1280x1024x24 -nolisten tcp 8>"$WORK/display" 2>/dev/null &
XVFB_PID=$!
for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -1 "$WORK/display")"
export XDG_STATE_HOME="$WORK/state"

now_us() { echo $(($(date +%s%N) / 1000)); }

one() {  # WAY WAIT: microseconds from SIGTERM to the end of one editor
    cp "$BUILD/data/samples/wheat.crp" "$WORK/w.crp"
    (cd "$WORK" && VORNEL_PRESENT=$1 exec "$BUILD/vornel" w.crp >/dev/null 2>"$WORK/err") &
    VORNEL_PID=$!
    local win=""
    for _ in $(seq 200); do win=$(xdotool search --pid "$VORNEL_PID" --name vornel 2>/dev/null | head -1) && [ -n "$win" ] && break; sleep 0.05; done
    if [ -z "$win" ]; then echo "vornel did not open its window:" >&2; cat "$WORK/err" >&2; exit 1; fi
    sleep 0.5
    if [ "$2" != title ]; then
        xdotool mousemove --window "$win" 600 500 click 1
        sleep 0.5
    fi
    if [ "$2" = moved ]; then xdotool mousemove --sync --window "$win" 640 520; fi
    local t0; t0=$(now_us)
    kill -TERM "$VORNEL_PID"
    wait "$VORNEL_PID" 2>/dev/null || true
    local t1; t1=$(now_us)
    VORNEL_PID=""
    echo $((t1 - t0))
}

echo "| drawn through | wait | SIGTERM to the end: median | slowest |"
echo "|---|---|---|---|"
for way in surface texture; do
    for wait in title editing moved; do
        for _ in $(seq "$ROUNDS"); do one "$way" "$wait"; done | sort -n >"$WORK/times"
        median=$(sed -n "$(((ROUNDS + 1) / 2))p" "$WORK/times")
        slowest=$(tail -1 "$WORK/times")
        printf '| %s | %s | %s ms | %s ms |\n' "$way" "$wait" \
            "$(echo "scale=1; $median / 1000" | bc)" "$(echo "scale=1; $slowest / 1000" | bc)"
    done
done
