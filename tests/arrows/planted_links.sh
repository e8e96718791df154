#!/usr/bin/env bash
# The link check passes on the build as it is and fails, naming what it
# found, on programs planted with each fault: vornel-crp with the editor's
# crop, with a handler, with dispatch, or linking a room of the editor;
# mkdata with a handler.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:?usage: planted_links.sh BUILD}
check="$top/scripts/check-links"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$check" "$build"

# plant DIR CRP_SOURCE MKDATA_SOURCE: a build folder with the two programs
# made from these one-line sources, and vornel-crp's link map.
plant() {
  local dir=$1
  mkdir -p "$dir"
  printf '%s\nint main() { return 0; }\n' "$2" >"$dir/crp.cpp"
  printf '%s\nint main() { return 0; }\n' "$3" >"$dir/mkdata.cpp"
  c++ -o "$dir/vornel-crp" "$dir/crp.cpp" -Wl,-Map="$dir/vornel-crp.map"
  c++ -o "$dir/mkdata" "$dir/mkdata.cpp"
}

# expect WHAT DIR EXPECTED: the check must fail on DIR and print EXPECTED.
expect() {
  if out=$("$check" "$2" "$top/src" 2>&1); then
    echo "FAIL: the check passed with $1"
    exit 1
  fi
  if ! grep -qF -- "$3" <<<"$out"; then
    echo "FAIL: with $1 the check said:"
    echo "$out"
    exit 1
  fi
  echo "ok: $1: $3"
}

plant "$work/clean" 'int cropdoc_count;' 'int hotbox_places_read;'
"$check" "$work/clean" "$top/src" >/dev/null || {
  echo "FAIL: the check failed on programs with nothing of the editor"
  exit 1
}

plant "$work/crop" 'unsigned char workcropdata[128];' ''
expect "the editor's crop in vornel-crp" "$work/crop" "vornel-crp holds workcropdata"

plant "$work/handler" 'short savebutton(short, short, short, short, short) { return 0; }' ''
expect "a handler in vornel-crp" "$work/handler" "vornel-crp holds savebutton"

plant "$work/dispatch" 'short doevent() { return 0; }' ''
expect "dispatch in vornel-crp" "$work/dispatch" "vornel-crp holds doevent"

plant "$work/room" '' ''
echo ' libvornel_video.a(ega.cpp.o)' >>"$work/room/vornel-crp.map"
expect "a room of the editor in vornel-crp's link" "$work/room" "vornel-crp links libvornel_video.a(ega.cpp.o)"

plant "$work/mkdata" '' 'short drawinarea(short, short, short, short, short) { return 0; }'
expect "a handler in mkdata" "$work/mkdata" "mkdata holds drawinarea"
