#!/bin/sh
# measure.sh STEMS MODULE OUTDIR: the soundtrack's mix by numbers.
# Renders the module and its channel stems with STEMS (the soundtrack-stems
# tool), then prints with ffmpeg's ebur128 filter the integrated loudness of
# each section of the show (order ranges below), the whole mix's integrated
# loudness, loudness range, true peak and left/right correlation (whole and
# above 5 kHz), and each channel's loudness alone;
# then the stems tool's per-order stereo figures.
set -eu
for tool in ffmpeg bc; do
    command -v $tool > /dev/null || { echo "measure.sh: needs $tool (sudo apt-get install ffmpeg bc)" >&2; exit 1; }
done
stems=$1 module=$2 out=$3
mkdir -p "$out"
"$stems" "$module" "$out" > "$out/orders.txt"

# ebur128 FILE [START SECONDS]: "I LRA" of the file or of a part of it.
ebur128() {
    if [ $# -gt 1 ]; then trim="-ss $2 -t $3"; else trim=""; fi
    # shellcheck disable=SC2086
    ffmpeg -nostdin -nostats -hide_banner $trim -i "$1" -af ebur128=peak=true -f null - 2>&1 |
        awk '/Summary:/ { s = 1 } s && /I:/ { i = $2 } s && /LRA:/ { l = $2 } s && /Peak:/ { p = $2 }
             END { printf "%6s LUFS  LRA %5s LU  true peak %5s dBFS\n", i, l, p }'
}

pattern=5.12
echo "section          orders   loudness"
while read -r name first last; do
    start=$(echo "$first * $pattern" | bc)
    length=$(echo "($last - $first + 1) * $pattern" | bc)
    printf "%-16s %2d-%-2d  %s\n" "$name" "$first" "$last" "$(ebur128 "$out/mix.wav" "$start" "$length")"
done <<'SECTIONS'
intro 0 1
build 2 5
flowers 6 7
groove 8 11
scroll 12 13
break 14 14
peak 15 18
calm 19 22
tube-in 23 23
tube 24 25
ball-clouds 26 29
credits 30 30
greetings 31 33
ending 34 35
SECTIONS
echo
printf "whole mix        %s\n" "$(ebur128 "$out/mix.wav")"

# correlation FILE [FILTER]: left/right correlation of the file, or of what
# passes FILTER, as (M^2 - S^2) / (M^2 + S^2) from the mid and side levels.
correlation() {
    ffmpeg -nostdin -nostats -hide_banner -i "$1" \
        -af "${2:+$2,}pan=stereo|c0=0.5*c0+0.5*c1|c1=0.5*c0-0.5*c1,astats=measure_overall=none:measure_perchannel=RMS_level" \
        -f null - 2>&1 |
        awk '/RMS level dB/ { level[n++] = $NF }
             END { m = 10 ^ (level[0] / 10); s = 10 ^ (level[1] / 10); printf "%.3f\n", (m - s) / (m + s) }'
}
printf "left/right correlation  whole %s  above 5 kHz %s\n" "$(correlation "$out/mix.wav")" \
    "$(correlation "$out/mix.wav" "highpass=f=5000:poles=2,highpass=f=5000:poles=2")"
echo
echo "channel stems (integrated, whole song)"
# Channel names in column order, from the score beside this script.
score="$(dirname "$0")/../../assets/music/bubblin2.score"
names=$(awk '$1 == "channel" { print $2 }' "$score")
index=0
for name in $names; do
    wav=$(printf "%s/ch%02d.wav" "$out" $index)
    printf "%-6s %s\n" "$name" "$(ebur128 "$wav")"
    index=$((index + 1))
done
echo
cat "$out/orders.txt"
