#!/bin/sh
# Figures of the window backend under Xvfb (a server this script starts and
# stops; no window manager):
#   bench/window.sh [BUILD_DIR]     (default: build)
# 1. Start to first frame: exec until the window shows the scripted logo
#    frame (frames mode with --window; the screen is sampled every few ms,
#    so the figure is an upper bound), best of 5; and exec until the window
#    of a real run is on screen.
# 2. CPU use of a real 20 s run of the show (from 1 s to 21 s) in the window
#    at 1x (1024x768 screen) and 2x (1600x900), from /proc utime+stime of
#    the whole process (music thread included), then the frames per second
#    over 5 s more (the main thread's slot sleeps, counted by strace).
set -eu
build=$(cd "${1:-build}" && pwd)
source_dir=$(cd "$(dirname "$0")/.." && pwd)
bin=$build/glyphwerk
compare="perl $source_dir/tests/e2e/picture_compare.pl"
work=$(mktemp -d)
xvfb_pid=""
stop_xvfb() { if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid"; wait "$xvfb_pid" 2> /dev/null || true; fi; xvfb_pid=""; }
trap 'stop_xvfb; rm -rf "$work"' EXIT
now_us() { echo $(( $(date +%s%N) / 1000 )); }
start_xvfb() {
    stop_xvfb
    : > "$work/display"
    Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp -noreset 3> "$work/display" 2> /dev/null &
    xvfb_pid=$!
    until [ -s "$work/display" ]; do sleep 0.05; done
    DISPLAY=":$(cat "$work/display")"
    export DISPLAY
}
window() {
    kill -0 "$pid" 2> /dev/null || { echo "window.sh: the program ended early"; exit 1; }
    xdotool search --onlyvisible --name '^Velmora Glyphwerk 2.0$' 2> /dev/null | head -n 1
}

cd "$build"
echo "33000 6 32" > "$work/script"
"$bin" --frames < "$work/script" | tools/art/glyphwerk-preview --frames - "$work/logo.ppm"
start_xvfb 1024x768
# The window's dump once the frame is there, to poll against with cmp
# (cheap enough to sample every few milliseconds).
"$bin" --frames --window < "$work/script" > /dev/null &
pid=$!
until win=$(window) && [ -n "$win" ] && xwd -silent -id "$win" > "$work/ref.xwd" 2> /dev/null &&
    $compare same "$work/ref.xwd" "$work/logo.ppm" > /dev/null 2>&1; do sleep 0.05; done
kill "$pid"; wait "$pid" 2> /dev/null || true
best=999999999
for _ in 1 2 3 4 5; do
    start=$(now_us)
    "$bin" --frames --window < "$work/script" > /dev/null &
    pid=$!
    until win=$(window) && [ -n "$win" ]; do :; done
    until xwd -silent -id "$win" > "$work/w.xwd" 2> /dev/null && cmp -s "$work/w.xwd" "$work/ref.xwd"; do
        kill -0 "$pid" 2> /dev/null || { echo "window.sh: the program ended early"; exit 1; }
    done
    us=$(( $(now_us) - start ))
    [ "$us" -lt "$best" ] && best=$us
    kill "$pid"; wait "$pid" 2> /dev/null || true
done
echo "start to first scripted frame in the window (best of 5): $((best / 1000)) ms"
start=$(now_us)
"$bin" --mute 2> /dev/null > /dev/null &
pid=$!
until win=$(window) && [ -n "$win" ]; do :; done
echo "real run, start to its window on screen: $(( ($(now_us) - start) / 1000 )) ms"
kill "$pid"; wait "$pid" 2> /dev/null || true

for screen in 1024x768 1600x900; do
    start_xvfb "$screen"
    "$bin" --mute > /dev/null 2>&1 &
    pid=$!
    sleep 1
    a=$(awk '{ print $14 + $15 }' /proc/$pid/stat)
    sleep 20
    b=$(awk '{ print $14 + $15 }' /proc/$pid/stat)
    # Frames: the main thread sleeps once a frame until its slot.
    timeout 5 strace -qq -c -e trace=clock_nanosleep -p "$pid" 2> "$work/strace" || true
    sleeps=$(awk '/clock_nanosleep/ { print $4 }' "$work/strace")
    geometry=$(xdotool getwindowgeometry "$(window)" | sed -n 's/.*Geometry: //p')
    kill "$pid"; wait "$pid" 2> /dev/null || true
    ticks=$(getconf CLK_TCK)
    echo "20 s of the show in a $geometry window ($screen screen): CPU $(( (b - a) * 1000 / ticks / 20 / 10 )).$(( (b - a) * 1000 / ticks / 20 % 10 ))% of one core, ~$(( ${sleeps:-0} / 5 )) frames/s"
done
