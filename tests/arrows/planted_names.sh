#!/usr/bin/env bash
# The naming rule (.clang-tidy) as clang-tidy holds it: each kind of name
# that breaks it is refused by name, the old program's names on the list
# pass, and only as the kind they are listed for.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
command -v clang-tidy >/dev/null || { echo "clang-tidy is not installed (scripts/install-deps)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/src"

tidy() {
  printf '%s\n' "$1" > "$work/src/planted.cpp"
  clang-tidy --quiet --config-file="$top/.clang-tidy" "$work/src/planted.cpp" -- -std=c++20 2>&1
}
# refused CODE NAME: clang-tidy must fail on CODE and name NAME.
refused() {
  if out=$(tidy "$1"); then
    echo "FAIL: clang-tidy passed \"$1\""
    exit 1
  fi
  grep -q "invalid case style for .* '$2'" <<<"$out" || { echo "FAIL: for \"$1\" it said: $out"; exit 1; }
  echo "ok: refused $2"
}
passed() {
  tidy "$1" >/dev/null || { echo "FAIL: clang-tidy refused \"$1\": $(tidy "$1")"; exit 1; }
  echo "ok: passed $2"
}

refused 'void ReadFile() {}' ReadFile
refused 'struct InputQueue { int n; };' InputQueue
refused 'class queue { int count; public: int size() const { return count; } };' count
refused 'constexpr int max_rows = 4;' max_rows
refused 'int kCount = 0;' kCount
refused 'enum class fit { Whole, Half };' Whole
refused 'int maxK() { return 0; }' maxK
passed 'void exptile16X16(int x) { (void)x; } void cetile112X64() {}' "the old program's tile routines"
passed 'struct crop { unsigned char minN, maxN, minP, maxP, minK, maxK; };' "the crop record's bounds"
passed 'constexpr int MAX_ROWS = 4; class queue { int count_; public: int size() const { return count_; } };' "our own names"
