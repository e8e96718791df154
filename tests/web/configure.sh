#!/usr/bin/env bash
# make web's configure: one that fails leaves nothing that a later make takes
# for a configured folder, and the next make configures again; the configure
# reads nothing of the native build, so it works before that build exists.
#   configure.sh SOURCE_DIR
set -euo pipefail
src=$1
command -v emcmake >/dev/null || { echo "skipped: emcmake is not installed"; exit 77; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
mk() { env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make --no-print-directory -C "$src" "$@"; }
web=$scratch/web

if mk "$web/Makefile" WEB="$web" WEB_OPTIONS=-DVORNEL_WEB_DATA_DIR= >"$scratch/fail.log" 2>&1; then
  fail "the configure passed with no data folder: $(cat "$scratch/fail.log")"
fi
grep -q "VORNEL_WEB_DATA_DIR is not set" "$scratch/fail.log" || fail "the failure says: $(cat "$scratch/fail.log")"
for f in Makefile CMakeCache.txt; do
  [ ! -e "$web/$f" ] || fail "the failed configure left $f behind"
done

# The data folder named does not exist yet, as on a fresh clone.
mk "$web/Makefile" WEB="$web" WEB_OPTIONS="-DVORNEL_WEB_DATA_DIR=$scratch/data" >"$scratch/ok.log" 2>&1 ||
  fail "the configure after a failed one: $(cat "$scratch/ok.log")"
[ -f "$web/Makefile" ] || fail "the configure wrote no Makefile"
echo "ok: a failed configure leaves nothing behind, and the next one works without the native data"
