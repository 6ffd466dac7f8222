#!/bin/sh
# How fast xterm takes sixel frames: the 60 fps walk of every scene as the
# terminal backend sends it at 1x (640x400, bench_encoder_walk
# --sixel-stream), played to xterm -ti vt340 on a virtual X server as fast
# as it reads, timed from inside the terminal.
#   bench/sixel_xterm.sh [BUILD_DIR]   (default: build)
set -eu
build=$(cd "${1:-build}" && pwd)
for tool in Xvfb xterm; do
    command -v $tool > /dev/null || { echo "sixel_xterm: $tool is missing (scripts/install-deps.sh)"; exit 1; }
done
work=$(mktemp -d)
display=:$((50 + $$ % 40))
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp > /dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2> /dev/null || true; rm -rf "$work"' EXIT
sleep 1

"$build/bench/bench_encoder_walk" --sixel-stream "$work/walk.six" > "$work/figures.txt"
frames=$(sed -n 's/^walk: \([0-9]*\) presented frames/\1/p' "$work/figures.txt")
bytes=$(wc -c < "$work/walk.six")
images=$(grep -a -o 'P0;1;0q' "$work/walk.six" | wc -l)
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
DISPLAY=$display xterm -ti vt340 -fa 'DejaVu Sans Mono' -fs 10 -geometry 160x50+0+0 \
    -e sh "$work/play.sh" "$work/walk.six" "$work/time" &
i=0
while [ ! -s "$work/time" ]; do i=$((i + 1)); [ $i -le 1200 ] || { echo "sixel_xterm: no end"; exit 1; }; sleep 0.1; done
read -r start end < "$work/time"
# Frames that repeat the last one send nothing, so images are fewer.
awk -v s="$start" -v e="$end" -v f="$frames" -v n="$images" -v b="$bytes" 'BEGIN {
    printf "xterm took the walk'"'"'s %d frames (%.1f s at 60 fps; %d sixel images, %.1f MB, %.0f bytes a frame) " \
           "in %.2f s: %.0f frames a second, %.0f images a second\n", f, f / 60, n, b / 1e6, b / f, e - s, f / (e - s), n / (e - s) }'
