#!/usr/bin/env bash
# The check of the changes' list and markers passes on the tree as it is and
# fails, naming the place, on each planted fault: a marker removed, a marker
# of no listed change, a marker without a tag, a tag used twice, a line
# without a tag.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
check="$top/scripts/check-changes"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
tree="$work/tree"
list=docs/behaviour.md

"$check" "$top"

fresh() {
  rm -rf "$tree"
  mkdir -p "$tree/docs"
  cp -r "$top/src" "$top/tools" "$top/packaging" "$tree/"
  cp "$top/$list" "$tree/$list"
}

# The line of the list that holds TEXT.
line_of() { grep -nF -- "$1" "$tree/$list" | head -1 | cut -d: -f1; }

# expect WHAT EXPECTED: the check must fail on the planted tree and print
# EXPECTED.
expect() {
  if out=$("$check" "$tree" 2>&1); then
    echo "FAIL: the check passed with $1"
    exit 1
  fi
  if ! grep -qF -- "$2" <<<"$out"; then
    echo "FAIL: with $1 the check said:"
    echo "$out"
    exit 1
  fi
  echo "ok: $1: $2"
}

# A change whose only marker is gone.
fresh
marked=$(grep -rlF 'changed[fill-own-stack]' "$tree/src")
[ "$(grep -rF 'changed[fill-own-stack]' "$tree/src" | wc -l)" -eq 1 ]
sed -i '/changed\[fill-own-stack\]/d' "$marked"
expect "a marker removed" "$list:$(line_of '[fill-own-stack]'): [fill-own-stack] has no changed[fill-own-stack] marker"

# A marker of a change the list does not have.
fresh
echo '// changed[no-such-change]: planted' >> "$tree/src/pictures/painttools.cpp"
n=$(wc -l < "$tree/src/pictures/painttools.cpp")
expect "an unknown marker" "src/pictures/painttools.cpp:$n: marker [no-such-change] has no line in $list"

# A marker in the form without a tag.
fresh
echo '# changed: planted' >> "$tree/packaging/vornel.desktop"
n=$(wc -l < "$tree/packaging/vornel.desktop")
expect "a marker without a tag" "packaging/vornel.desktop:$n: marker without a tag"

# Two lines with one tag.
fresh
first=$(line_of '[safe-save]')
sed -i 's/^- \[fill-own-stack\] /- [safe-save] /' "$tree/$list"
expect "a tag used twice" "$list:$(line_of 'The flood fill keeps'): tag [safe-save] is also on line $first"

# A new line under "Changed on purpose" (the last section) without a tag.
fresh
echo '- A planted change without a tag.' >> "$tree/$list"
n=$(wc -l < "$tree/$list")
expect "a line without a tag" "$list:$n: no tag such as [short-name] after the dash"
