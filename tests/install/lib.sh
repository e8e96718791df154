# Shared by the install and package tests: a scratch folder, failing with a
# message, an X server of the test's own, and the editor's two programs run
# from wherever they were put.
set -Eeuo pipefail

SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/vornel-install-test.XXXXXX")
XVFB_PID=
cleanup() {
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
  rm -rf "$SCRATCH"
}
trap cleanup EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
# A command that fails where no check says why still names itself.
trap 'echo "FAIL: ${BASH_SOURCE[0]:-$0}:$LINENO: \"$BASH_COMMAND\" ended with status $?" >&2' ERR
note() { echo "-- $*"; }

# make in the source tree, not under the make that runs the tests.
run_make() { env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make --no-print-directory -C "$SRC" "$@"; }

# Starts Xvfb on a display it picks itself and sets DISPLAY.
start_x() {
  command -v Xvfb >/dev/null || fail "Xvfb is not installed"
  local fifo="$SCRATCH/displayfd"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$fifo" >"$SCRATCH/xvfb.log" 2>&1 &
  XVFB_PID=$!
  local n
  read -r -t 60 n <"$fifo" || fail "Xvfb did not start: $(cat "$SCRATCH/xvfb.log")"
  export DISPLAY=":$n"
}

# The replay every copy of the editor is run on: the title, a key to leave
# it (a click would also paint where it lands), the main screen with the
# crop, a Save of the untouched crop, Escape. Writes its snapshots
# and the saved crop into folder $2, which gets a fresh copy of crop $3.
REPLAY_SCRIPT='snap title.png
key x
move 620 10
snap main.png
click 580 436
key Esc
'
replay_in() {
  local replay=$1 dir=$2 crop=$3
  mkdir -p "$dir"
  cp "$crop" "$dir/wheat.crp"
  printf '%s' "$REPLAY_SCRIPT" >"$dir/look.replay"
  (cd "$dir" && env -u VORNEL_DATA_DIR "$replay" look.replay wheat.crp) >"$dir/replay.log" 2>&1 ||
    fail "$replay ended with status $?: $(cat "$dir/replay.log")"
}

# The same snapshots and the same saved crop as the reference run.
same_as_reference() {
  local dir=$1 ref=$2 f
  for f in title.png main.png wheat.crp; do
    cmp -s "$dir/$f" "$ref/$f" || fail "$dir/$f differs from the build tree's $ref/$f"
  done
}

# The editor in a window: waits for it, leaves the title with a key,
# clicks Save, and leaves with Escape. The crop must come back saved, byte
# for byte, and the editor must end with status 0 and say nothing wrong.
window_run() {
  local editor=$1 dir=$2 crop=$3
  command -v xdotool >/dev/null || fail "xdotool is not installed"
  mkdir -p "$dir"
  cp "$crop" "$dir/wheat.crp"
  local before
  before=$(stat -c %i "$dir/wheat.crp")
  (cd "$dir" && exec env -u VORNEL_DATA_DIR "$editor" wheat.crp) >"$dir/editor.log" 2>&1 &
  local pid=$! win
  win=$(timeout 60 xdotool search --sync --onlyvisible --name '^vornel - wheat.crp$') ||
    { kill "$pid" 2>/dev/null; fail "no editor window: $(cat "$dir/editor.log")"; }
  win=${win%%$'\n'*}
  # Away from the centre, where the pointer starts: --sync waits for a move.
  xdotool mousemove --sync --window "$win" 100 100 key x
  xdotool mousemove --sync --window "$win" 580 436 click 1
  # Save replaces the file (a new inode) once the editor has taken the click.
  local i
  for ((i = 0; i < 600; i++)); do
    [ "$(stat -c %i "$dir/wheat.crp")" != "$before" ] && break
    sleep 0.1
  done
  [ "$(stat -c %i "$dir/wheat.crp")" != "$before" ] || { kill "$pid"; fail "Save did not write the crop"; }
  xdotool key Escape
  local status=0
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "$editor ended with status $status: $(cat "$dir/editor.log")"
  cmp -s "$dir/wheat.crp" "$crop" || fail "the untouched crop was not saved byte for byte"
  ! grep -q "Error" "$dir/editor.log" || fail "the editor said: $(cat "$dir/editor.log")"
}
