#!/bin/bash
# The page's longest main-thread task on an import of each of the worst
# picture files, against the template PNG (bench/web_import.mjs), in
# Debian's chromium:
#   bench/web-import.sh [BUILD_DIR] [WEB_BUILD_DIR] [RUNS]
# puppeteer-core is installed as the web tests install it, into
# BUILD_DIR/webtest; the files it makes and the browser's profile stay there.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
BUILD=${1:-build}
WEB=${2:-build-web}
RUNS=${3:-5}
site=$WEB/site
if [ ! -f "$site/vornel.wasm" ]; then
  echo "web-import: no built site in '$site' (make web builds it)" >&2
  exit 1
fi
if [ ! -x "$BUILD/vornel-crp" ]; then
  echo "web-import: no vornel-crp in '$BUILD' (make build builds it)" >&2
  exit 1
fi
work=$BUILD/webtest
"$here/../tests/web/run" --deps "$work"
dir=$work/web_import
mkdir -p "$dir"
cp "$here/../tests/web/harness.mjs" "$here/web_import.mjs" "$dir/"
export PUPPETEER_SKIP_DOWNLOAD=1
exec node "$dir/web_import.mjs" "$site" "$BUILD/vornel-crp" "$BUILD/data/samples/wheat.crp" "$dir" "$RUNS"
