#!/usr/bin/env bash
# make install into a scratch prefix; the prefix moved elsewhere and the
# build and source folders out of sight, the installed editor runs in a
# window on an installed sample and the installed vornel-replay on a script,
# both as the build tree's programs do; make uninstall then leaves the
# prefix as it was: empty, or with only what others had put there.
#   installed.sh SOURCE_DIR BUILD_DIR
SRC=$1 BUILD=$2
. "$SRC/tests/install/lib.sh"

# What the build tree's own programs do, to hold the installed ones to.
replay_in "$BUILD/vornel-replay" "$SCRATCH/reference" "$BUILD/data/samples/wheat.crp"

# The prefix and a folder above it are made by the install.
prefix="$SCRATCH/made/prefix" moved="$SCRATCH/moved"
run_make install BUILD="$BUILD" PREFIX="$prefix" >"$SCRATCH/install.log" 2>&1 ||
  fail "make install: $(cat "$SCRATCH/install.log")"
for f in bin/vornel bin/vornel-replay share/vornel/samples/wheat.crp share/man/man1/vornel.1.gz \
         share/man/man1/vornel-replay.1.gz share/applications/vornel.desktop share/mime/packages/vornel.xml \
         share/icons/hicolor/scalable/apps/vornel.svg share/icons/hicolor/64x64/apps/vornel.png \
         share/metainfo/org.vornel.vornel.metainfo.xml bin/vornel-crp share/man/man1/vornel-crp.1.gz; do
  [ -f "$prefix/$f" ] || fail "make install did not install $f"
done
mv "$prefix" "$moved"

# In a mount namespace of its own the build and source folders are covered
# by an empty file system: for the programs run there they are gone.
start_x
export SCRATCH BUILD SRC moved REPLAY_SCRIPT
# The first way this machine allows to mount in a namespace of one's own.
probe="$SCRATCH/probe"
mkdir -p "$probe"
hide=(false)
for way in "unshare -m" "unshare -rm"; do
  if $way mount -t tmpfs vornel-probe "$probe" 2>/dev/null; then
    read -ra hide <<<"$way"
    break
  fi
done
case "$SCRATCH/" in
  "$SRC"/* | "$BUILD"/*) hide=(false) ;;  # hiding them would hide the scratch folder too
esac
if "${hide[@]}" true 2>/dev/null; then
  note "the build folder $BUILD and the sources $SRC are hidden from the installed programs"
  # lib.sh lives in the sources, so its functions are handed over defined.
  "${hide[@]}" bash -c "$(declare -f fail note replay_in window_run); set -euo pipefail
    mount -t tmpfs vornel-gone \"\$SRC\"
    [ -d \"\$BUILD\" ] && mount -t tmpfs vornel-gone \"\$BUILD\"
    [ -e \"\$BUILD/vornel\" ] && fail 'the build folder is still in sight'
    replay_in \"\$moved/bin/vornel-replay\" \"\$SCRATCH/installed\" \"\$moved/share/vornel/samples/wheat.crp\"
    window_run \"\$moved/bin/vornel\" \"\$SCRATCH/window\" \"\$moved/share/vornel/samples/wheat.crp\"" ||
    exit 1
else
  note "no mount namespace here: the installed programs run from the moved prefix, the build folder in place"
  replay_in "$moved/bin/vornel-replay" "$SCRATCH/installed" "$moved/share/vornel/samples/wheat.crp"
  window_run "$moved/bin/vornel" "$SCRATCH/window" "$moved/share/vornel/samples/wheat.crp"
fi
same_as_reference "$SCRATCH/installed" "$SCRATCH/reference"

mv "$moved" "$prefix"
run_make uninstall PREFIX="$prefix" >"$SCRATCH/uninstall.log" 2>&1 ||
  fail "make uninstall: $(cat "$SCRATCH/uninstall.log")"
[ ! -e "$SCRATCH/made" ] || fail "make uninstall left behind: $(find "$SCRATCH/made")"
[ -d "$SCRATCH" ] || fail "make uninstall removed a folder that was there before"
# A prefix the install made but that others have put files in since stays,
# with their files.
run_make install BUILD="$BUILD" PREFIX="$prefix" >"$SCRATCH/install1.log" 2>&1 ||
  fail "make install: $(cat "$SCRATCH/install1.log")"
echo keep >"$prefix/notes.txt"
run_make uninstall PREFIX="$prefix" >"$SCRATCH/uninstall1.log" 2>&1 ||
  fail "make uninstall: $(cat "$SCRATCH/uninstall1.log")"
left=$(cd "$SCRATCH/made" && find . | sort | tr '\n' ' ')
[ "$left" = ". ./prefix ./prefix/notes.txt " ] || fail "make uninstall beside another's file left: $left"
grep -q "Kept (not empty): $prefix" "$SCRATCH/uninstall1.log" || fail "the kept prefix was not named"

# A prefix that already holds others' files and folders keeps them.
other="$SCRATCH/other"
mkdir -p "$other/bin" "$other/share/applications"
echo keep >"$other/bin/tool"
echo keep >"$other/share/applications/tool.desktop"
before=$(cd "$other" && find . | sort)
run_make install BUILD="$BUILD" PREFIX="$other" >"$SCRATCH/install2.log" 2>&1 ||
  fail "make install: $(cat "$SCRATCH/install2.log")"
run_make install BUILD="$BUILD" PREFIX="$other" >"$SCRATCH/install3.log" 2>&1 ||
  fail "make install again: $(cat "$SCRATCH/install3.log")"
run_make uninstall PREFIX="$other" >"$SCRATCH/uninstall2.log" 2>&1 ||
  fail "make uninstall: $(cat "$SCRATCH/uninstall2.log")"
after=$(cd "$other" && find . | sort)
[ "$before" = "$after" ] || fail "make uninstall changed what was there before:
$(diff <(echo "$before") <(echo "$after"))"
run_make uninstall PREFIX="$other" >"$SCRATCH/uninstall3.log" 2>&1 &&
  fail "a second make uninstall claimed success"
grep -q "no vornel installation recorded" "$SCRATCH/uninstall3.log" ||
  fail "a second make uninstall did not say why: $(cat "$SCRATCH/uninstall3.log")"
# An uninstall that may not remove the files says so and keeps them on the
# record, so that a later one with the rights finishes the job.
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null; then
  locked="$SCRATCH/locked"
  run_make install BUILD="$BUILD" PREFIX="$locked" >"$SCRATCH/install4.log" 2>&1 ||
    fail "make install: $(cat "$SCRATCH/install4.log")"
  chmod 755 "$SCRATCH"
  setpriv --reuid=nobody --regid=nogroup --clear-groups bash "$SRC/scripts/install-tree" uninstall "$locked" \
    >"$SCRATCH/uninstall4.log" 2>&1 && fail "an uninstall without the rights claimed success"
  grep -q "could not remove" "$SCRATCH/uninstall4.log" ||
    fail "an uninstall without the rights did not say so: $(cat "$SCRATCH/uninstall4.log")"
  [ -f "$locked/bin/vornel" ] || fail "an uninstall without the rights removed files after all"
  run_make uninstall PREFIX="$locked" >"$SCRATCH/uninstall5.log" 2>&1 ||
    fail "make uninstall after a refused one: $(cat "$SCRATCH/uninstall5.log")"
  [ ! -e "$locked" ] || fail "make uninstall after a refused one left behind: $(find "$locked")"
else
  note "not root, or no setpriv: an uninstall without the rights is not tried"
fi
note "installed, moved, run without the build folder, and uninstalled"
