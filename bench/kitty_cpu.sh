#!/bin/sh
# The program's CPU while it shows the show in kitty graphics, muted: kitty
# on a virtual X server (Mesa's software OpenGL) at a window for 1x and one
# for 2x, user + system time over 20 s of the show as a share of one core.
# SHOTS_DIR=DIR keeps a screenshot of each as kitty-1x.png, kitty-2x.png.
#   bench/kitty_cpu.sh [BUILD_DIR]   (default: build)
set -eu
build=$(cd "${1:-build}" && pwd)
for tool in Xvfb kitty xdotool xwd convert; do
    command -v $tool > /dev/null || { echo "kitty_cpu: $tool is missing (scripts/install-deps.sh)"; exit 1; }
done
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3> "$work/display" > /dev/null 2>&1 &
xvfb=$!
terminal=
cleanup() {
    [ -n "$terminal" ] && kill "$terminal" 2> /dev/null || true
    kill $xvfb 2> /dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM
i=0
while [ ! -s "$work/display" ]; do i=$((i + 1)); [ $i -le 100 ] || { echo "kitty_cpu: no X server"; exit 1; }; sleep 0.1; done
export DISPLAY=:$(cat "$work/display")
hz=$(getconf CLK_TCK)
seconds=20

measure() {  # measure NAME WIDTH HEIGHT
    rm -f "$work/pid"
    LIBGL_ALWAYS_SOFTWARE=1 kitty --config NONE --class "gw$1" -o font_size=10 -o remember_window_size=no \
        -o initial_window_width="$2" -o initial_window_height="$3" \
        sh -c "cd '$build' && echo \$\$ > '$work/pid' && exec '$build/glyphwerk' --mute --output kitty" \
        > "$work/kitty.log" 2>&1 &
    terminal=$!
    i=0
    while [ ! -s "$work/pid" ]; do i=$((i + 1)); [ $i -le 600 ] || { echo "kitty_cpu: the show never started"; exit 1; }; sleep 0.1; done
    pid=$(cat "$work/pid")
    sleep 3  # past start-up
    before=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
    sleep $seconds
    after=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
    if [ -n "${SHOTS_DIR:-}" ]; then
        window=$(xdotool search --classname "^gw$1\$" | head -n 1)
        xwd -silent -id "$window" | convert xwd:- "$SHOTS_DIR/kitty-$1.png"
    fi
    load=$(cut -d' ' -f1 /proc/loadavg)
    kill "$terminal" 2> /dev/null || true
    wait "$terminal" 2> /dev/null || true
    terminal=
    awk -v d=$((after - before)) -v hz="$hz" -v s=$seconds -v n="$1" -v l="$load" \
        'BEGIN { printf "kitty %s: %.1f%% of one core over %d s (load average %s)\n", n, 100 * d / hz / s, s, l }'
}

measure 1x 700 460
measure 2x 1320 860
