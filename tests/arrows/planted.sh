#!/usr/bin/env bash
# The one-way check passes on the tree as it is and fails, naming the file
# and line, on one planted breach of each rule.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
check="$top/scripts/check-arrows"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$check" "$top"

fresh() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree"
  cp -r "$top/src" "$work/tree/"
}

# plant FILE LINE EXPECTED: appends LINE to FILE in a fresh copy; the check
# must fail and print EXPECTED.
plant() {
  fresh
  printf '%s\n' "$2" >> "$work/tree/$1"
  local n
  n=$(wc -l < "$work/tree/$1")
  if out=$("$check" "$work/tree" 2>&1); then
    echo "FAIL: the check passed with \"$2\" in $1"
    exit 1
  fi
  if ! grep -qF "$1:$n: $3" <<<"$out"; then
    echo "FAIL: for \"$2\" in $1 the check said:"
    echo "$out"
    exit 1
  fi
  echo "ok: $1:$n: $3"
}

plant src/pictures/painttools.cpp '#include <SDL.h>' 'includes SDL outside src/host'
plant src/crop/bargraph.cpp '#include "shell/vornel.h"' 'crop lies below the shell and includes shell/vornel.h'
plant src/mouse/mouse.cpp '#include "screen/screentext.h"' 'mouse includes screen/screentext.h, but screen is not below it'
plant src/cli/show.cpp '#include "crop/hotboxes.h"' 'cli includes crop/hotboxes.h, but crop is not below it'
plant src/screen/screentext.cpp 'static FILE* planted = std::fopen("x", "r");' 'opens a file with fopen outside system and pcx'
plant src/import/picturefile.cpp 'static FILE* planted = fopen("x", "rb");' 'opens a file with fopen outside system and pcx'
plant src/machine/video_bios.cpp 'void planted() { vga.dac[1][0] = 5; }' "sets the adapter's state outside the adapter"
# The machine lies above the system's services, never below them.
plant src/system/fatal.cpp '#include "machine/host.h"' 'system includes machine/host.h, but machine is not below it'
plant src/state/globals.cpp '#include "machine/vga.h"' 'state includes machine/vga.h, but machine is not below it'
