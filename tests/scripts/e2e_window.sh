# The window end to end, under Xvfb servers this script starts and stops:
# a scripted frame in the window equals the rasteriser's picture pixel for
# pixel at 1x and at 2x (the screen size picks the window's scale), 4:3
# stretches the picture's rows and nothing else, Escape and a close request
# end with status 0, and a real run started without a terminal opens the
# window by itself and shows the logo scene when the music reaches it.
set -eu
: "${GLYPHWERK:?}" "${BUILD_DIR:?}" "${SOURCE_DIR:?}" "${DATA_DIR:?}"
for tool in Xvfb xwd xdotool; do
    command -v "$tool" > /dev/null || { echo "e2e_window: $tool is missing (scripts/install-deps.sh installs it)"; exit 1; }
done
compare="perl $SOURCE_DIR/tests/e2e/picture_compare.pl"
preview="$BUILD_DIR/tools/art/glyphwerk-preview"
close_request="$BUILD_DIR/tests/x11-close-request"
title="Velmora Glyphwerk 2.0"

work=$(mktemp -d)
xvfb_pid=""
show_pid=""
stop_xvfb() {
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2> /dev/null || true; wait "$xvfb_pid" 2> /dev/null || true; fi
    xvfb_pid=""
}
cleanup() {
    if [ -n "$show_pid" ]; then kill "$show_pid" 2> /dev/null || true; fi
    stop_xvfb
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "e2e_window: $*"; [ -s "$work/err" ] && sed 's/^/  stderr: /' "$work/err"; exit 1; }
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# start_xvfb WxH: a fresh X server with one screen of that size (no window
# manager); exports its DISPLAY. -noreset: by default the server resets
# whenever its last client leaves, and a client connecting just then fails.
start_xvfb() {
    stop_xvfb
    : > "$work/display"
    Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp -noreset 3> "$work/display" 2> "$work/xvfb.err" &
    xvfb_pid=$!
    begun=$(now_ms)
    until [ -s "$work/display" ]; do
        [ $(( $(now_ms) - begun )) -lt 30000 ] || fail "Xvfb gave no display within 30 s: $(cat "$work/xvfb.err")"; sleep 0.05
    done
    DISPLAY=":$(cat "$work/display")"
    export DISPLAY
}

# The program's window once it is on screen (60 s at most). Limits here
# are for a machine busy with other work, where each step takes a few
# seconds at worst.
find_window() {
    timeout 60 xdotool search --sync --onlyvisible --name "^$title\$" | head -n 1
}

# The window's pixels as the X server holds them (an xwd dump, which
# picture_compare.pl decodes itself).
capture() { xwd -silent -id "$1" > "$2"; }

# expect_picture WINDOW MODE EXPECTED.ppm: the window shows the picture
# within 30 s (the frame may still be on its way when the window appears).
expect_picture() {
    begun=$(now_ms)
    while :; do
        capture "$1" "$work/window.xwd"
        result=$($compare "$2" "$work/window.xwd" "$3" 2>&1) && return 0
        [ $(( $(now_ms) - begun )) -lt 30000 ] || fail "the window did not show the picture ($2) within 30 s: $result"; sleep 0.1
    done
}

# expect_exit STATUS: the program ends within 30 s with that status.
expect_exit() {
    begun=$(now_ms)
    while kill -0 "$show_pid" 2> /dev/null; do
        [ $(( $(now_ms) - begun )) -lt 30000 ] || fail "the program did not end within 30 s"; sleep 0.1
    done
    status=0
    wait "$show_pid" || status=$?
    show_pid=""
    [ "$status" = "$1" ] || fail "exit status $status, expected $1"
}

# Frames mode draws the credits page of the golden pictures (text, box
# drawing); the records are the rasteriser's input for the expected pictures.
grep -v '^#' "$SOURCE_DIR/tests/golden/pictures.script" | grep -v '^$' | sed 's/^run //' > "$work/script"
frames=$(wc -l < "$work/script")
last=$((frames - 1))
"$GLYPHWERK" --frames < "$work/script" > "$work/records"
"$preview" --frames --frame $last "$work/records" "$work/expected-1x.ppm"
"$preview" --frames --frame $last --scale 2 "$work/records" "$work/expected-2x.ppm"

# 1x on a 1024x768 screen; Escape quits.
start_xvfb 1024x768
"$GLYPHWERK" --frames --window < "$work/script" > "$work/window-records" 2> "$work/err" &
show_pid=$!
win=$(find_window) || fail "no window at 1x within 60 s"
expect_picture "$win" same "$work/expected-1x.ppm"
cmp -s "$work/records" "$work/window-records" || fail "the window changed the records"
echo "ok: 1x window shows the last scripted frame pixel for pixel, and holds it"
xdotool windowfocus --sync "$win" key Escape
expect_exit 0
echo "ok: Escape ends it with status 0"

# 2x on a 1600x900 screen; a close request quits.
start_xvfb 1600x900
"$GLYPHWERK" --frames --window < "$work/script" > /dev/null 2> "$work/err" &
show_pid=$!
win=$(find_window) || fail "no window at 2x within 60 s"
expect_picture "$win" same "$work/expected-2x.ppm"
echo "ok: 2x window shows the picture pixel for pixel"
"$close_request" "$win"
expect_exit 0
echo "ok: a close request ends it with status 0"

# 4:3 at 1x: a 640x480 window whose rows are the picture's, stretched.
start_xvfb 1024x768
"$GLYPHWERK" --frames --window --aspect 4:3 < "$work/script" > /dev/null 2> "$work/err" &
show_pid=$!
win=$(find_window) || fail "no window at 4:3 within 60 s"
geometry=$(xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: //p')
[ "$geometry" = 640x480 ] || fail "4:3 window is $geometry, expected 640x480"
expect_picture "$win" rows "$work/expected-1x.ppm"
echo "ok: --aspect 4:3 shows the picture's rows stretched to 640x480"
xdotool windowfocus --sync "$win" key Escape
expect_exit 0

# A real run with stdout not a terminal and a display: the window opens by
# itself. Orders 0 and 1 (to 10.2 s of music) show the checker planes
# alone; from order 2 a plasma slowly reveals the logo, and in order 6
# (30.7 s to 35.8 s) the whole logo stands behind the flower. The show
# reports its scene starts on its own clock (GLYPHWERK_SCENE_REPORT); the
# window is looked at over and over, and each state must be seen within a
# second either side of its moment on that clock (or its whole stretch),
# the second after the first.
"$preview" "$DATA_DIR/velmora.bin" "$work/logo.ppm"
start_xvfb 1024x768
(cd "$BUILD_DIR" && GLYPHWERK_SCENE_REPORT="$work/scenes" exec "$GLYPHWERK" --mute > "$work/stdout" 2> "$work/err") &
show_pid=$!
win=$(find_window) || fail "no window opened by itself within 60 s"
i=0
until [ -s "$work/scenes" ]; do
    i=$((i + 1)); [ $i -le 300 ] || fail "no scene report from the show within 30 s"; sleep 0.1
done
origin=$(awk 'NR == 1 { printf "%.0f\n", $1 - $2 }' "$work/scenes")
# logo_share FROM_MS TO_MS WHAT TEST: looks at the window until a picture
# taken from FROM_MS on the show's clock has a logo share passing TEST (on
# $share); fails once a picture is taken after TO_MS.
logo_share() {
    while :; do
        before=$(( $(now_ms) - origin ))
        if [ "$before" -ge "$1" ]; then
            capture "$win" "$work/window.xwd"
            share=$($compare share "$work/window.xwd" "$work/logo.ppm")
            [ "$before" -le "$2" ] || fail "$3 ($4) not seen from $1 to $2 ms of the show; last: $share% at $before ms"
            if eval "[ $4 ]"; then echo "ok: $3: $share% logo at $before ms of the show"; return 0; fi
        fi
        sleep 0.05
    done
}
logo_share 8400 10400 "the checker planes alone, late in order 1" '$share -lt 30'
logo_share 30720 35840 "the whole logo (order 6)" '$share -gt 70'
xdotool windowfocus --sync "$win" key Escape
expect_exit 0
[ ! -s "$work/stdout" ] || fail "the window run wrote to stdout"
echo "ok: Escape ends the real run with status 0"
