#!/bin/sh
# Pixels in real terminals on a virtual X server: xterm as a VT340 (sixel)
# and kitty (its graphics protocol; it needs OpenGL, here Mesa's software
# renderer, and is skipped when it cannot start), each at about 1300x850
# pixels, the show started in auto output in xterm and with --output kitty
# in kitty: the show gives a terminal 200 ms to answer its question, and
# kitty on a software renderer with both cores busy answers later than that
# (and so gets cells, as it should); auto output with kitty's answer is the
# pty test's (e2e_graphics_pty.sh). When the logo is up, a
# screenshot of the text area must hold the logo picture (the
# rasteriser's, from the previewer) at a whole-number scale with its aspect
# 1.6 +/- 0.05, only palette colours in it and black around it.
# SHOTS_DIR=DIR keeps the screenshots there as NAME.png.
set -eu
: "${GLYPHWERK:?}" "${BUILD_DIR:?}"
for tool in Xvfb xterm xwd xdotool convert; do
    command -v $tool > /dev/null || { echo "e2e_graphics_xvfb: $tool is missing (scripts/install-deps.sh)"; exit 1; }
done
find=$BUILD_DIR/tests/picture-find

work=$(mktemp -d)
# The server picks a free display number and writes it to fd 3. -noreset:
# by default it resets when its last client leaves (between the two
# terminals), and a client connecting just then fails.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset > "$work/xvfb.log" 2>&1 3> "$work/display" &
xvfb=$!
terminal=
cleanup() {
    [ -n "$terminal" ] && kill "$terminal" 2> /dev/null || true
    kill "$xvfb" 2> /dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
begun=$(now_ms)
until [ -s "$work/display" ]; do
    [ $(( $(now_ms) - begun )) -lt 30000 ] || { echo "e2e_graphics_xvfb: Xvfb gave no display within 30 s"; cat "$work/xvfb.log"; exit 1; }
    sleep 0.05
done
export DISPLAY=":$(cat "$work/display")"

"$BUILD_DIR/tools/art/glyphwerk-preview" "$BUILD_DIR/data/velmora.bin" "$work/logo.ppm" > /dev/null

# look NAME BORDER: waits for the window of class NAME to show the logo,
# then checks the picture; BORDER is the terminal's own border around its
# text area, in pixels (xterm: its widget border and internal border). The
# show reports each scene as it starts drawing it (GLYPHWERK_SCENE_REPORT,
# $work/scenes): the logo comes in through the plasma from about 25 s of
# the show's clock and stands whole until scene 4 (order 7, row 32) takes
# it away. A terminal slow to draw holds the show's frames back (its writes
# wait), so the window is the show's own progress: screenshots every half
# second from 24 s of the show's clock to a second after scene 4 starts
# drawing, looked at afterwards (on a busy machine, looking takes seconds a
# shot); the first that holds the logo is checked.
look() {
    name=$1 border=$2
    # Only a mapped window: kitty may make and drop a window of its class
    # before the one it shows, and on a busy machine the search sees it.
    window=$(timeout 60 xdotool search --sync --onlyvisible --classname "^$name\$" | tail -n 1) ||
        { echo "e2e_graphics_xvfb: no $name window within 60 s"; return 1; }
    begun=$(now_ms)
    until [ -s "$work/scenes" ]; do
        [ $(( $(now_ms) - begun )) -lt 30000 ] || { echo "e2e_graphics_xvfb: no scene report from the show in $name within 30 s"; return 1; }
        sleep 0.1
    done
    origin=$(awk 'NR == 1 { printf "%.0f\n", $1 - $2 }' "$work/scenes")
    found="no screenshot"
    rm -f "$work"/shot-*
    shots=0 vanished_at=
    while :; do
        now=$(now_ms)
        if [ -z "$vanished_at" ] && awk '$5 >= 4 { found = 1 } END { exit !found }' "$work/scenes"; then vanished_at=$now; fi
        [ -z "$vanished_at" ] || [ $(( now - vanished_at )) -le 1000 ] || break
        [ $(( now - origin )) -le 120000 ] || { echo "e2e_graphics_xvfb: $name: the show did not reach scene 4 in 120 s"; return 1; }
        if [ $(( now - origin )) -ge 24000 ]; then
            shots=$((shots + 1))
            xwd -silent -id "$window" 2> "$work/xwd.err" | gzip -1 > "$work/shot-$shots.xwd.gz"
            if [ -s "$work/xwd.err" ]; then
                found="xwd failed at $(( now - origin )) ms: $(head -c 200 "$work/xwd.err")"
                window=$(xdotool search --onlyvisible --classname "^$name\$" | tail -n 1) || true
            fi
        fi
        sleep 0.5
    done
    shot=
    for n in $(seq "$shots"); do
        gzip -dc "$work/shot-$n.xwd.gz" > "$work/shot.xwd" 2> /dev/null && [ -s "$work/shot.xwd" ] || continue
        size=$(convert "$work/shot.xwd" -format '%w %h' info:)
        set -- $size
        convert "$work/shot.xwd" -crop "$(($1 - 2 * border))x$(($2 - 2 * border))+$border+$border" +repage \
            "$work/area.ppm"
        found=$("$find" "$work/area.ppm" "$work/logo.ppm") || continue
        equal=$(echo "$found" | sed -n 's/.*, \([0-9.]*\)% equal.*/\1/p')
        if [ "${equal%.*}" -ge 95 ]; then shot=$n; break; fi
    done
    [ -n "$shot" ] || { echo "e2e_graphics_xvfb: $name did not show the logo on any of $shots screenshots from 24 s of the show to a second after the logo went; last: $found"; return 1; }
    echo "$name: $found"
    [ -n "${SHOTS_DIR:-}" ] && convert "$work/shot.xwd" "$SHOTS_DIR/$name.png"
    echo "$found" | awk -v name="$name" '
        { for (i = 1; i <= NF; i++) { if ($i == "aspect") aspect = $(i + 1) + 0
                                      if ($i == "pixels") foreign = $(i - 1); if ($i == "outside") outside = $(i - 1) } }
        END { if (aspect < 1.55 || aspect > 1.65) { print name ": aspect " aspect; exit 1 }
              if (foreign != 0) { print name ": " foreign " pixels are no palette colour"; exit 1 }
              if (outside != 0) { print name ": " outside " pixels around the picture are not black"; exit 1 } }'
}

# xterm as a VT340 draws sixel; DejaVu Sans Mono 10 at 160x50 is a
# 1280x850 text area (its largest sixel image is 1000x1000 by default, so
# the picture is 1x).
xterm -ti vt340 -name gwsixel -fa 'DejaVu Sans Mono' -fs 10 -geometry 160x50+0+0 \
    -e sh -c "cd '$BUILD_DIR' && GLYPHWERK_SCENE_REPORT='$work/scenes' '$GLYPHWERK' --mute" &
terminal=$!
look gwsixel 3
kill "$terminal" 2> /dev/null || true
wait "$terminal" 2> /dev/null || true
terminal=
rm -f "$work/scenes"

if ! command -v kitty > /dev/null; then
    echo "e2e_graphics_xvfb: kitty is not installed: skipped"
    exit 0
fi
LIBGL_ALWAYS_SOFTWARE=1 kitty --config NONE --class gwkitty -o font_size=10 -o remember_window_size=no \
    -o initial_window_width=1320 -o initial_window_height=860 \
    sh -c "cd '$BUILD_DIR' && GLYPHWERK_SCENE_REPORT='$work/scenes' '$GLYPHWERK' --mute --output kitty" > "$work/kitty.log" 2>&1 &
terminal=$!
sleep 3
if ! kill -0 "$terminal" 2> /dev/null; then
    echo "e2e_graphics_xvfb: kitty does not run here (no OpenGL 3.3?): skipped"
    tail -3 "$work/kitty.log"
    exit 0
fi
look gwkitty 0
echo "e2e_graphics_xvfb: ok"
