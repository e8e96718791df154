#!/usr/bin/env bash
# make package: the .deb unpacked into a scratch folder runs there (the
# editor in a window, vornel-replay on a script, both as the build tree's
# programs do); its control data names the package, its section and the
# libraries it needs; lintian finds neither errors nor warnings.
#   package.sh SOURCE_DIR BUILD_DIR VERSION
SRC=$1 BUILD=$2 VERSION=$3
. "$SRC/tests/install/lib.sh"

# cpack runs the build's install step, which must build nothing itself:
# make package builds what it installs and no test or bench.
rule=$(grep -E '^preinstall:' "$BUILD/Makefile") || fail "no preinstall rule in $BUILD/Makefile"
[[ " $rule " != *" all "* ]] || fail "the install step builds everything first: $rule"

deb="$BUILD/vornel_${VERSION}_$(dpkg --print-architecture).deb"
rm -f "$deb"
run_make package BUILD="$BUILD" >"$SCRATCH/package.log" 2>&1 || fail "make package: $(cat "$SCRATCH/package.log")"
[ -f "$deb" ] || fail "make package did not make $deb: $(cat "$SCRATCH/package.log")"

info=$(dpkg-deb -I "$deb")
echo "$info"
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = vornel ] || fail "package name $(field Package)"
[ "$(field Version)" = "$VERSION" ] || fail "version $(field Version), not $VERSION"
[ "$(field Section)" = graphics ] || fail "section $(field Section)"

root="$SCRATCH/root"
dpkg-deb -x "$deb" "$root"
# Every library a program loads comes with a dependency on its package.
depends=$(field Depends)
[ -n "$depends" ] || fail "the package has no dependencies"
names=$(tr ',|' '\n\n' <<<"$depends" | awk '{ print $1 }')
for prog in "$root"/usr/bin/*; do
  libs=$(objdump -p "$prog" | awk '$1 == "NEEDED" { print $2 }')
  [ -n "$libs" ] || fail "$prog loads no libraries?"
  for lib in $libs; do
    owner=$(dpkg -S "*/$lib" 2>/dev/null | head -n 1) || true
    pkg=${owner%%:*}
    [ -n "$pkg" ] || fail "no installed package holds $lib, which $prog loads"
    grep -qx -- "$pkg" <<<"$names" ||
      fail "Depends lacks $pkg (for $lib of ${prog##*/}): $depends"
  done
done
for f in usr/bin/vornel usr/bin/vornel-replay usr/share/vornel/tiles.til usr/share/vornel/samples/wheat.crp \
         usr/share/man/man1/vornel.1.gz usr/share/applications/vornel.desktop usr/share/doc/vornel/copyright \
         usr/bin/vornel-crp usr/share/man/man1/vornel-crp.1.gz; do
  [ -f "$root/$f" ] || fail "the package lacks /$f"
done

replay_in "$BUILD/vornel-replay" "$SCRATCH/reference" "$BUILD/data/samples/wheat.crp"
replay_in "$root/usr/bin/vornel-replay" "$SCRATCH/unpacked" "$root/usr/share/vornel/samples/wheat.crp"
same_as_reference "$SCRATCH/unpacked" "$SCRATCH/reference"
start_x
window_run "$root/usr/bin/vornel" "$SCRATCH/window" "$root/usr/share/vornel/samples/wheat.crp"

if command -v lintian >/dev/null; then
  echo "-- lintian $deb"
  status=0
  out=$(lintian --fail-on error,warning --display-info "$deb" 2>&1) || status=$?
  # Run as root it also warns about that; the package is what counts.
  grep -v "running with root privileges" <<<"$out" || true
  [ "$status" -eq 0 ] || fail "lintian found errors or warnings"
else
  note "lintian is not installed: not run"
fi
note "packaged, unpacked and run"
