#!/usr/bin/env bash
# The static-string check passes on the tree as it is, fails on each way a
# function can hand out a pointer into a static string, and lets by what is
# safe: a pointer into a const table, a copy of a static string.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
check="$top/scripts/check-static-returns"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$check" "$top"

fresh() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree"
  cp -r "$top/src" "$top/tools" "$work/tree/"
}

# plant LINE EXPECTED: appends LINE to a file of a fresh copy; the check must
# fail and say EXPECTED at that line.
plant() {
  fresh
  local f=src/screen/screentext.cpp
  printf '%s\n' "$1" >> "$work/tree/$f"
  local n
  n=$(wc -l < "$work/tree/$f")
  if out=$("$check" "$work/tree" 2>&1); then
    echo "FAIL: the check passed with \"$1\""
    exit 1
  fi
  grep -qF "$f:$n: $2" <<<"$out" || { echo "FAIL: for \"$1\" the check said:"; echo "$out"; exit 1; }
  echo "ok: $2"
}

plant 'const char* planted() { static std::string said; said = "no"; return said.c_str(); }' \
  'planted returns a pointer into the static string said'
plant 'namespace { std::string lastfault; } const char* planted() { return lastfault.c_str(); }' \
  'planted returns a pointer into the static string lastfault'
plant 'char* planted(int n) { static char buf[16]; buf[0] = char(n); return buf; }' \
  'planted returns a pointer into the static string buf'
plant 'const std::string& planted() { static std::string text; return text; }' \
  'planted returns a pointer into the static string text'
plant 'const char* planted(bool b) { static std::string s; return b ? s.data() : nullptr; }' \
  'planted returns a pointer into the static string s'

fresh
cat >> "$work/tree/src/screen/screentext.cpp" <<'CPP'
const char* planted_table(int i) { static const char names[] = "abc"; return names + i; }
std::string planted_copy() { static std::string kept; return kept; }
CPP
"$check" "$work/tree" >/dev/null || { echo "FAIL: a const table or a copy was taken for a static string"; exit 1; }
echo "ok: a const table and a copy pass"
