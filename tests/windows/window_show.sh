# The window mode of the Windows build (SDL2 built for Windows) under wine
# on an Xvfb server this script starts: the last frame of a frames-mode
# script shows in the window pixel for pixel as the host build's rasteriser
# draws it, the records stay those of the Linux build, and Escape ends it
# with status 0.
set -eu
. "$SOURCE_DIR/tests/windows/wine.sh"
compare="perl $SOURCE_DIR/tests/e2e/picture_compare.pl"
preview="$HOST_BUILD_DIR/tools/art/glyphwerk-preview"
title="Velmora Glyphwerk 2.0"

work=$(mktemp -d)
xvfb_pid=""
show_pid=""
cleanup() {
    if [ -n "$show_pid" ]; then kill "$show_pid" 2> /dev/null || true; fi
    wine_done
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2> /dev/null || true; wait "$xvfb_pid" 2> /dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "window_show: $*"; [ -s "$work/err" ] && sed 's/^/  stderr: /' "$work/err"; exit 1; }
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
# Limits are for a machine busy with other work: wine takes its time there.

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset 3> "$work/display" 2> "$work/xvfb.err" &
xvfb_pid=$!
begun=$(now_ms)
until [ -s "$work/display" ]; do
    [ $(( $(now_ms) - begun )) -lt 30000 ] || fail "Xvfb gave no display within 30 s: $(cat "$work/xvfb.err")"; sleep 0.05
done
DISPLAY=":$(cat "$work/display")"
export DISPLAY

grep -v '^#' "$SOURCE_DIR/tests/golden/pictures.script" | grep -v '^$' | sed 's/^run //' > "$work/script"
last=$(($(wc -l < "$work/script") - 1))
(cd "$HOST_BUILD_DIR" && ./glyphwerk --frames < "$work/script" > "$work/records")
"$preview" --frames --frame $last "$work/records" "$work/expected.ppm"

(cd "$BUILD_DIR" && exec wine "$GLYPHWERK" --frames --window < "$work/script" > "$work/window-records" 2> "$work/err") &
show_pid=$!
# The window is looked up again on every try: wine makes and drops X
# windows while the program starts (SDL may replace its first window), and
# xdotool gives up on a search that meets a window as it goes away.
find_window() { xdotool search --onlyvisible --name "^$title\$" 2> /dev/null | tail -n 1; }
begun=$(now_ms)
until [ -n "$(find_window)" ]; do
    kill -0 "$show_pid" 2> /dev/null || fail "the program ended before its window showed"
    [ $(( $(now_ms) - begun )) -lt 120000 ] || fail "no window within 120 s"; sleep 0.2
done
begun=$(now_ms)
result="no window to take a picture of"
until win=$(find_window) && [ -n "$win" ] &&
      xwd -silent -id "$win" > "$work/window.xwd" 2> "$work/xwd.err" &&
      result=$($compare same "$work/window.xwd" "$work/expected.ppm" 2>&1); do
    [ -s "$work/xwd.err" ] && result="xwd: $(head -n 1 "$work/xwd.err")"
    [ $(( $(now_ms) - begun )) -lt 30000 ] || fail "the window did not show the picture within 30 s: $result"; sleep 0.1
done
cmp -s "$work/records" "$work/window-records" || fail "the records differ from the Linux build's"
echo "ok: the window shows the last scripted frame pixel for pixel"
xdotool windowfocus --sync "$win" key Escape
begun=$(now_ms)
while kill -0 "$show_pid" 2> /dev/null; do
    [ $(( $(now_ms) - begun )) -lt 30000 ] || fail "Escape did not end it within 30 s"; sleep 0.1
done
status=0
wait "$show_pid" || status=$?
show_pid=""
[ "$status" = 0 ] || fail "exit status $status after Escape"
echo "ok: Escape ends it with status 0"
