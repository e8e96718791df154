#!/usr/bin/env bash
# The installed descriptions checked by the desktop's own tools: the manual
# pages (man --warnings), the menu entry (desktop-file-validate, and what it
# starts), the AppStream metadata (appstreamcli), the MIME type (the MIME
# database built from it knows *.crp), and the icon (64x64, in the game's
# sixteen colours only).
#   validate.sh SOURCE_DIR BUILD_DIR
SRC=$1 BUILD=$2
. "$SRC/tests/install/lib.sh"

need() { command -v "$1" >/dev/null || fail "$1 is not installed (scripts/install-deps installs it)"; }

need man
pages=("$BUILD"/doc/man/*.1)
[ ${#pages[@]} -ge 2 ] || fail "no manual pages in $BUILD/doc/man"
for page in "${pages[@]}"; do
  out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [ -z "$out" ] || fail "man --warnings on $page:
$out"
  text=$(man -l "$page" 2>/dev/null)
  grep -q "^NAME" <<<"$text" || fail "$page has no NAME section"
done

need desktop-file-validate
desktop="$SRC/packaging/vornel.desktop"
out=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate: $out"

# What the menu entry starts, with a stand-in for the editor on PATH: from
# the menu the home folder's untitled.crp, from a file manager the file given,
# each in its own folder.
if command -v gio >/dev/null; then
  mkdir -p "$SCRATCH/bin" "$SCRATCH/home" "$SCRATCH/my crops"
  printf '#!/bin/sh\nprintf "%%s|%%s\\n" "$(pwd)" "$*" >"%s"\n' "$SCRATCH/launched" >"$SCRATCH/bin/vornel"
  chmod +x "$SCRATCH/bin/vornel"
  for file in "" "$SCRATCH/my crops/wheat.crp"; do
    rm -f "$SCRATCH/launched"
    PATH="$SCRATCH/bin:$PATH" HOME="$SCRATCH/home" gio launch "$desktop" ${file:+"$file"} ||
      fail "gio launch $desktop $file"
    for ((i = 0; i < 300; i++)); do
      [ -s "$SCRATCH/launched" ] && break
      sleep 0.1
    done
    if [ -z "$file" ]; then want="$SCRATCH/home|-- untitled.crp"; else want="$SCRATCH/my crops|-- wheat.crp"; fi
    [ "$(cat "$SCRATCH/launched" 2>/dev/null)" = "$want" ] ||
      fail "the menu entry started '$(cat "$SCRATCH/launched" 2>/dev/null)', not '$want'"
  done
  # The editor itself (the replay host standing in for the window) started
  # so on a crop in another folder imports a picture beside it by its bare
  # name, and writes eapicout.raw there.
  crops="$SCRATCH/other crops"
  mkdir -p "$crops"
  cp "$BUILD/data/samples/wheat.crp" "$crops/wheat.crp"
  cp "$BUILD/data/samples/wheat.crp" "$SCRATCH/want.crp"
  "$BUILD/vornel-crp" template "$BUILD/data/samples/tomato.crp" "$crops/pic.png"
  "$BUILD/vornel-crp" put "$SCRATCH/want.crp" "$crops/pic.png"
  printf 'key x\nclick 300 320\ntype pic.png\nkey Enter\nclick 584 436\nkey Esc\n' >"$SCRATCH/import.replay"
  printf '#!/bin/sh\n"%s" "%s" "$@" >"%s" 2>&1\necho $? >"%s"\n' "$BUILD/vornel-replay" "$SCRATCH/import.replay" \
    "$SCRATCH/replay.log" "$SCRATCH/replayed" >"$SCRATCH/bin/vornel"
  PATH="$SCRATCH/bin:$PATH" HOME="$SCRATCH/home" gio launch "$desktop" "$crops/wheat.crp" ||
    fail "gio launch $desktop $crops/wheat.crp"
  for ((i = 0; i < 300; i++)); do
    [ -s "$SCRATCH/replayed" ] && break
    sleep 0.1
  done
  [ "$(cat "$SCRATCH/replayed" 2>/dev/null)" = 0 ] ||
    fail "the editor started by the menu entry ended with '$(cat "$SCRATCH/replayed" 2>/dev/null)': $(cat "$SCRATCH/replay.log" 2>/dev/null)"
  cmp -s "$crops/wheat.crp" "$SCRATCH/want.crp" ||
    fail "the picture beside the crop was not imported by its bare name: $(cat "$SCRATCH/replay.log")"
  [ -f "$crops/eapicout.raw" ] || fail "eapicout.raw was not written in the crop's folder"
else
  note "gio is not installed: what the menu entry starts is not tried"
fi

need appstreamcli
out=$(appstreamcli validate --no-net "$BUILD"/doc/*.metainfo.xml 2>&1) || fail "appstreamcli validate: $out"
echo "$out"

need update-mime-database
mkdir -p "$SCRATCH/mime/packages"
cp "$SRC/packaging/vornel-mime.xml" "$SCRATCH/mime/packages/vornel.xml"
# Told where it is, so that it does not warn about the folder itself.
out=$(XDG_DATA_DIRS="$SCRATCH" update-mime-database "$SCRATCH/mime" 2>&1) || fail "update-mime-database: $out"
[ -z "$out" ] || fail "update-mime-database: $out"
type=$(sed -n 's/^ *<mime-type type="\([^"]*\)".*/\1/p' "$SRC/packaging/vornel-mime.xml")
grep -q "^$type$" "$SCRATCH/mime/types" || fail "the MIME database lacks $type"
grep -q ":$type:\*\.crp$" "$SCRATCH/mime/globs2" || fail "the MIME database does not give *.crp as $type"
grep -q "^MimeType=$type;" "$desktop" || fail "the menu entry does not open $type"

# The icon: a 64x64 PNG and the SVG, every colour one of the game's, as the
# editor shows them: the main screen's colour box holds all sixteen.
need pngtopam
png="$BUILD/data/icon/vornel.png" svg="$BUILD/data/icon/vornel.svg"
pngtopam "$png" >"$SCRATCH/icon.pam"  # not piped: pamfile stops reading after the header
size=$(pamfile "$SCRATCH/icon.pam")
[[ "$size" == *"64 by 64"* ]] || fail "$png is $size"
# See-through around the panel, solid on it.
pngtopam -alphapam "$png" >"$SCRATCH/icon-alpha.pam"
header=$(( $(grep -abo ENDHDR "$SCRATCH/icon-alpha.pam" | cut -d: -f1) + 7 ))
alpha() { od -An -tu1 -j $((header + ($2 * 64 + $1) * 4 + 3)) -N1 "$SCRATCH/icon-alpha.pam" | tr -d ' '; }
[ "$(alpha 0 0)" = 0 ] || fail "$png: the corner is not see-through"
[ "$(alpha 32 32)" = 255 ] || fail "$png: the middle is not solid"
replay_in "$BUILD/vornel-replay" "$SCRATCH/screen" "$BUILD/data/samples/wheat.crp"
colours_of() { pngtopam "$1" | pamtopnm | ppmhist -noheader | awk '{ printf "#%02x%02x%02x\n", $1, $2, $3 }' | sort -u; }
palette=$(colours_of "$SCRATCH/screen/main.png")
[ "$(wc -l <<<"$palette")" -eq 16 ] || fail "the main screen does not show the 16 colours: $palette"
svgcolours=$(grep -o 'fill="#[0-9a-f]*"' "$svg" | cut -d'"' -f2 | sort -u)
[ -n "$svgcolours" ] || fail "$svg has no coloured shapes"
extra=$(comm -23 <(echo "$svgcolours") <(echo "$palette"))
[ -z "$extra" ] || fail "$svg uses colours not in the palette: $extra"
extra=$(comm -23 <(colours_of "$png") <(echo "$palette"))
[ -z "$extra" ] || fail "$png uses colours not in the palette: $extra"
note "manual pages, menu entry, metadata, MIME type and icon pass their checks"
