#!/usr/bin/env bash
# A reason (system/reason.h) cannot be dropped unread: a call that ignores
# one does not compile with -Werror, and one whose reason is read does.
#   reason_unread.sh SOURCE_DIR COMPILER
set -euo pipefail
src=$1 cxx=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
compile() {
  printf '#include "system/reason.h"\nreason attempt();\n%s\n' "$1" > "$work/t.cpp"
  "$cxx" -std=c++20 -Wall -Wextra -Werror -fsyntax-only -I "$src/src" "$work/t.cpp" 2>&1
}
if out=$(compile 'void caller() { attempt(); }'); then
  echo "FAIL: a call that drops its reason compiled"
  exit 1
fi
grep -q 'nodiscard\|ignoring return value' <<<"$out" || { echo "FAIL: it failed otherwise: $out"; exit 1; }
compile 'bool caller() { const reason why = attempt(); return why.failed(); }' ||
  { echo "FAIL: a call that reads its reason did not compile"; exit 1; }
echo "ok: a dropped reason does not compile, a read one does"
