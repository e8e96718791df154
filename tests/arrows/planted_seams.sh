#!/usr/bin/env bash
# The seam check passes on the tree as it is, and fails, saying what, on a
# seam the code has and docs/architecture.md does not list, on a listed seam
# the code lacks, and on one installed by a room the table does not name.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
check="$top/scripts/check-seams"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$check" "$top"

fresh() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree"
  cp -r "$top/src" "$top/tools" "$top/docs" "$work/tree/"
}

# expect EXPECTED: the check must fail on the planted tree and say EXPECTED.
expect() {
  if out=$("$check" "$work/tree" 2>&1); then
    echo "FAIL: the check passed on a tree planted for \"$1\""
    exit 1
  fi
  if ! grep -qF "$1" <<<"$out"; then
    echo "FAIL: planted for \"$1\", the check said:"
    echo "$out"
    exit 1
  fi
  echo "ok: $1"
}

# A callable variable of a lower room that an upper room sets.
fresh
echo 'extern void (*planted_watch)();' >> "$work/tree/src/state/globals.h"
echo 'void planted() { planted_watch = nullptr; }' >> "$work/tree/src/shell/vornel.cpp"
expect "the code has the seam planted_watch (defined in state, installed by shell)"

# An inline std::function of a header, and a setter inline in a header.
fresh
echo 'inline std::function<void(int)> planted_told;' >> "$work/tree/src/png/png.h"
echo 'void planted_tell() { planted_told = [](int) {}; }' >> "$work/tree/src/sheet/canvas.cpp"
expect "the code has the seam planted_told (defined in png, installed by sheet)"
fresh
echo 'inline void (*planted_kept)() = nullptr; inline void planted_keep(void (*f)()) { planted_kept = f; }' \
  >> "$work/tree/src/state/globals.h"
echo 'void planted_install() { planted_keep(nullptr); }' >> "$work/tree/src/shell/vornel.cpp"
expect "the code has the seam planted_keep (defined in state, installed by shell)"

# A setter that keeps a function pointer, called from another room.
fresh
echo 'namespace { void (*kept)() = nullptr; } void planted_set(void (*f)()) { kept = f; }' \
  >> "$work/tree/src/video/ega_mode.cpp"
echo 'void planted_use() { planted_set(nullptr); }' >> "$work/tree/src/screen/screentext.cpp"
expect "the code has the seam planted_set (defined in video, installed by screen)"

# A setter that keeps an interface pointer.
fresh
echo 'void planted_host(host_backend* h) { static host_backend* other; other = h; }' >> "$work/tree/src/machine/host.cpp"
echo 'void planted_install() { planted_host(nullptr); }' >> "$work/tree/src/shell/vornel.cpp"
expect "the code has the seam planted_host (defined in machine, installed by shell)"

# A std::function field of a header's struct, set from another room.
fresh
echo 'struct planted_hooks { std::function<void()> done; };' >> "$work/tree/src/png/png.h"
echo 'void planted_hook(planted_hooks& h) { h.done = [] {}; }' >> "$work/tree/src/sheet/canvas.cpp"
expect "the code has the seam planted_hooks::done (defined in png, installed by sheet)"

# A setter that keeps a pointer to a struct of hooks (no virtual functions).
fresh
echo 'struct planted_events { void (*saved)(const char* name); };' >> "$work/tree/src/crop/cropfile.h"
echo 'namespace { const planted_events* told; } void planted_observe(const planted_events* e) { told = e; }' \
  >> "$work/tree/src/crop/cropfile.cpp"
echo 'void planted_hear() { planted_observe(nullptr); }' >> "$work/tree/src/shell/vornel.cpp"
expect "the code has the seam planted_observe (defined in crop, installed by shell)"

# A setter that keeps an observer in a list.
fresh
echo 'struct planted_ear { virtual ~planted_ear() = default; virtual void heard() {} };' >> "$work/tree/src/video/ega.h"
echo 'namespace { std::vector<planted_ear*> ears; } void planted_listen(planted_ear* e) { ears.push_back(e); }' \
  >> "$work/tree/src/video/ega_mode.cpp"
echo 'void planted_attend() { planted_listen(nullptr); }' >> "$work/tree/src/screen/screentext.cpp"
expect "the code has the seam planted_listen (defined in video, installed by screen)"

# A listed seam the code does not have: a row of its own, and a real one
# whose installing call is gone.
fresh
sed -i 's/^| `host_set_unsaved_check` |/| `planted_seam` | `crop` | `shell` | nothing |\n&/' "$work/tree/docs/architecture.md"
expect "lists the seam planted_seam, which the code does not have"
fresh
sed -i '/install_mainscreen_painter(paintmainscreen);/d' "$work/tree/src/shell/vornel.cpp"
expect "lists the seam install_mainscreen_painter, which the code does not have"

# A listed seam installed by a room the table does not name.
fresh
echo 'void planted_paint() { install_mainscreen_painter(nullptr); }' >> "$work/tree/src/pictures/painttools.cpp"
expect "install_mainscreen_painter is defined in screen and installed by pictures, shell, not as listed"
