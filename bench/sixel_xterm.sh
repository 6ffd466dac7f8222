#!/bin/sh
# How fast xterm takes sixel frames: the 60 fps walk of every scene at 1x
# (640x400) played to xterm -ti vt340 on a virtual X server as fast as it
# reads, timed from inside the terminal, for each of these streams in turn
# (ROUNDS times over, interleaved, as the machine's load drifts):
#  - as the terminal backend sends it (bench_encoder_walk --sixel-stream);
#  - libsixel's img2sixel of every changed picture, whole and opaque
#    (when libsixel-bin is installed).
#   bench/sixel_xterm.sh [BUILD_DIR] [ROUNDS]   (default: build, 3)
set -eu
build=$(cd "${1:-build}" && pwd)
rounds=${2:-3}
for tool in Xvfb xterm; do
    command -v $tool > /dev/null || { echo "sixel_xterm: $tool is missing (scripts/install-deps.sh)"; exit 1; }
done
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3> "$work/display" > /dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2> /dev/null || true; rm -rf "$work"' EXIT INT TERM
i=0
while [ ! -s "$work/display" ]; do i=$((i + 1)); [ $i -le 100 ] || { echo "sixel_xterm: no X server"; exit 1; }; sleep 0.1; done
display=:$(cat "$work/display")

streams="ours"
mkdir "$work/png"
if command -v img2sixel > /dev/null; then
    "$build/bench/bench_encoder_walk" --part sixel --sixel-stream "$work/ours.six" --png-dir "$work/png" > "$work/figures.txt"
    # Sixel display mode keeps every image at the top-left corner, as ours.
    for png in "$work"/png/*.png; do img2sixel -p 16 "$png"; done > "$work/libsixel.six"
    streams="ours libsixel"
else
    "$build/bench/bench_encoder_walk" --part sixel --sixel-stream "$work/ours.six" > "$work/figures.txt"
    echo "sixel_xterm: img2sixel (libsixel-bin) is not installed: libsixel's frames left out"
fi
frames=$(sed -n 's/^walk: \([0-9]*\) presented frames/\1/p' "$work/figures.txt")

# Sixel display mode on, the frames, then a DA1 whose answer can only come
# once xterm has parsed everything before it.
cat > "$work/play.sh" << 'PLAY'
stty raw -echo
start=$(date +%s.%N)
printf '\033[?1049h\033[?80h'
cat "$1"
printf '\033[c'
dd bs=1 count=1 status=none > /dev/null
end=$(date +%s.%N)
printf '\033[?80l\033[?1049l'
stty sane
echo "$start $end" > "$2"
PLAY

play() {  # play NAME: seconds xterm took for $work/NAME.six
    rm -f "$work/time"
    DISPLAY=$display xterm -ti vt340 -fa 'DejaVu Sans Mono' -fs 10 -geometry 160x50+0+0 \
        -e sh "$work/play.sh" "$work/$1.six" "$work/time" &
    xterm=$!
    i=0
    while [ ! -s "$work/time" ]; do i=$((i + 1)); [ $i -le 3000 ] || { echo "sixel_xterm: $1 never ended"; exit 1; }; sleep 0.1; done
    wait $xterm
    awk '{ printf "%.3f\n", $2 - $1 }' "$work/time"
}

round=1
while [ $round -le "$rounds" ]; do
    for s in $streams; do play $s >> "$work/$s.times"; done
    round=$((round + 1))
done
for s in $streams; do
    bytes=$(wc -c < "$work/$s.six")
    images=$(grep -a -o -E "$(printf '\033')P[0-9;]*q" "$work/$s.six" | wc -l)
    # The best round: the one least slowed by other programs.
    best=$(sort -n "$work/$s.times" | head -n 1)
    all=$(tr '\n' ' ' < "$work/$s.times")
    awk -v s="$s" -v t="$best" -v f="$frames" -v n="$images" -v b="$bytes" -v all="$all" 'BEGIN {
        printf "%-9s %d images, %.0f bytes a frame of the walk: xterm took them in %.2f s (rounds: %s): %.0f images a second, %.0f frames\n",
               s, n, b / f, t, all, n / t, f / t }'
done
