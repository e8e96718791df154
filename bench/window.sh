#!/bin/bash
# The window under Xvfb, both ways of drawing it, at 1x and 4x, in one run:
# the host's own input-to-present times (VORNEL_DEBUG=present) for pointer
# moves and toggle clicks, peak RSS, and wake-ups a second while idle at
# the title screen, the editing screen and a prompt.
#   bench/window.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
BUILD=$(cd "${1:-build}" && pwd)
ROUNDS=${2:-40}
WORK=$(mktemp -d)
XVFB_PID=""
VORNEL_PID=""
cleanup() {
    [ -n "$VORNEL_PID" ] && kill "$VORNEL_PID" 2>/dev/null || true
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

start_xvfb() {  # SIZE: a display of that size, its number in DISPLAY
    Xvfb -displayfd 8 -screen 0 "$1x24" -nolisten tcp 8>"$WORK/display" 2>/dev/null &
    XVFB_PID=$!
    for _ in $(seq 100); do [ -s "$WORK/display" ] && break; sleep 0.05; done
    export DISPLAY=":$(head -1 "$WORK/display")"
}

# Voluntary context switches of every thread of the editor: each is a sleep
# that ended, so their rise over an idle time is the wake-ups.
switches() { cat /proc/"$VORNEL_PID"/task/*/status | awk '/^voluntary_ctxt_switches/ {s += $2} END {print s}'; }
idle_wakeups() {  # per second over 5 s
    sleep 0.5
    local a; a=$(switches); sleep 5; echo "scale=1; ($(switches) - $a) / 5" | bc
}

# At screen pixel (x, y) of the editor, whatever the scale.
at() { xdotool mousemove --window "$WIN" $(($1 * SCALE + SCALE / 2)) $(($2 * SCALE + SCALE / 2)); }

run() {  # WAY: one editor session, one line of results
    cp "$BUILD/data/samples/wheat.crp" "$WORK/w.crp"
    (cd "$WORK" && VORNEL_PRESENT=$1 VORNEL_DEBUG=present exec "$BUILD/vornel" w.crp >/dev/null 2>"$WORK/err") &
    VORNEL_PID=$!
    WIN=""
    for _ in $(seq 200); do WIN=$(xdotool search --pid "$VORNEL_PID" --name vornel 2>/dev/null | head -1) && [ -n "$WIN" ] && break; sleep 0.05; done
    if [ -z "$WIN" ]; then echo "vornel did not open its window:" >&2; cat "$WORK/err" >&2; exit 1; fi
    local title; title=$(idle_wakeups)
    at 320 400; xdotool click 1                # the title screen is left
    local editing; editing=$(idle_wakeups)
    for i in $(seq "$ROUNDS"); do              # pointer moves over the pictures
        at $((250 + i % 2 * 40)) 120; sleep 0.03
    done
    for _ in $(seq "$ROUNDS"); do              # the Tree toggle, on and off
        at 20 241; xdotool click 1; sleep 0.12
    done
    at 532 445; xdotool click 1; sleep 0.3     # Load: its prompt
    local prompt; prompt=$(idle_wakeups)
    local rss; rss=$(awk '/VmHWM/ {print $2}' /proc/"$VORNEL_PID"/status)
    kill -TERM "$VORNEL_PID"; wait "$VORNEL_PID" 2>/dev/null || true
    VORNEL_PID=""
    local median; median=$(sed -n 's/.*median \([0-9.]*\) ms.*/\1/p' "$WORK/err")
    printf '| %sx | %-7s | %6s ms | %5.1f MB | %4s | %4s | %4s |\n' "$SCALE" "$1" "$median" \
        "$(echo "scale=1; $rss / 1024" | bc)" "$title" "$editing" "$prompt"
    echo "$median" >"$WORK/median.$1"
}

echo "| scale | drawn through | input to present (median) | peak RSS | wake-ups/s title | editing | prompt |"
echo "|---|---|---|---|---|---|---|"
for SCALE in 1 4; do
    if [ "$SCALE" = 1 ]; then start_xvfb 1000x800; else start_xvfb 2600x2000; fi
    run surface
    run texture
    echo "| ${SCALE}x | surface / texture | $(echo "scale=4; $(cat "$WORK/median.surface") / $(cat "$WORK/median.texture")" | bc) | | | | |"
    kill "$XVFB_PID"; wait "$XVFB_PID" 2>/dev/null || true; XVFB_PID=""
done
