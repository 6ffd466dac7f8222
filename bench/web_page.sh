#!/bin/sh
# The web page's figures on this machine, in Debian's headless Chromium:
# what dist/web costs to transfer gzip-compressed (file by file and in
# all), then one run started by a click and watched for 62 s: page load to
# the title picture, click to the show's first picture, the main thread's
# time per frame (the frame's wasm and JavaScript, performance.now around
# it), how far each picture of the order 8-11 changes lags the sound of
# that order by the page's own clocks (the moment the audio context says
# the order is heard, against the moment the first frame that shows it was
# drawn; the browser shows it at the next refresh), and the worklet's
# dropouts.
#   bench/web_page.sh [BUILD_DIR]        (default: build; builds the page)
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
"$root/scripts/web-test-deps.sh" "$build/web-test"
"$root/scripts/web-build.sh" "$build" "$build/web-build" "$build/web-dist" >/dev/null
dist=$build/web-dist

total=0
for f in $(cd "$dist" && find . -type f | sort); do
    size=$(gzip -9c "$dist/$f" | wc -c)
    total=$((total + size))
    printf '%-28s %8d bytes, %8d gzip-compressed\n' "$f" "$(wc -c < "$dist/$f")" "$size"
done
echo "dist/web gzip-compressed in all: $total bytes"

work=$(mktemp -d "${TMPDIR:-/tmp}/glyphwerk-web-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
PLAYWRIGHT="$build/web-test" DIST="$dist" WORK="$work" node "$root/tests/web/page_check.cjs" measure
