# The web page in Debian's headless Chromium (tests/web/page_check.cjs): its
# frames mode over the golden script and the scene walk equals the native
# frames mode byte for byte, and its pictures of the golden picture frames
# equal their SHA-256; a run started by a click shows the checker
# planes, the logo and the red ripple each within its window of the show's
# clock, keeps its music going with another tab in front and draws again
# where the music is, plays its music through the worklet (10 s of it
# against the module rendered natively: correlation 0.999 or more), ends on
# Escape with a way to play again, and logs nothing to the console; the muted path runs on its own clock; bad data (a missing
# file, a short one, a module the player refuses) is said in one line.
# Builds the page and installs the browser and its driver when missing.
set -eu
: "${GLYPHWERK:?}" "${BUILD_DIR:?}" "${SOURCE_DIR:?}" "${DATA_DIR:?}"
. "$SOURCE_DIR/tests/golden/common.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/glyphwerk-web.XXXXXX")
trap 'rm -rf "$work"' EXIT

"$SOURCE_DIR/scripts/web-test-deps.sh" "$BUILD_DIR/web-test"
"$SOURCE_DIR/scripts/web-build.sh" "$BUILD_DIR" "$BUILD_DIR/web-build" "$BUILD_DIR/web-dist" >/dev/null

# The native side: the same scripts through frames mode, and the module
# rendered alone.
golden_data_dir "$work" >/dev/null
cp "$SOURCE_DIR/tests/golden/frames.script" "$work/golden.script"
cp "$SOURCE_DIR/tests/golden/pictures.script" "$SOURCE_DIR/tests/golden/pictures.sha256" "$work/"
walk_script 0 > "$work/walk0.script"
walk_script 4294967000 > "$work/walk1.script"
(cd "$work" && "$GLYPHWERK" --frames < golden.script > golden.bin)
(cd "$work" && "$GLYPHWERK" --frames < walk0.script > walk0.bin)
(cd "$work" && "$GLYPHWERK" --frames --start-tick 4294960000 < walk1.script > walk1.bin)
"$BUILD_DIR/music_render_module" "$DATA_DIR/bubblin2.xm" 44100 10 > "$work/reference.f32"

PLAYWRIGHT="$BUILD_DIR/web-test" DIST="$BUILD_DIR/web-dist" WORK="$work" SHOTS="${WEB_SHOTS:-}" \
    node "$SOURCE_DIR/tests/web/page_check.cjs" test
