#!/bin/sh
# The whole show captured at the defaults (1280x800, 60 fps, H.264 and AAC
# in MP4): time against the show's length, CPU time and peak memory.
#   bench/capture.sh [BUILD_DIR [more glyphwerk options, e.g. --lossless]]
# 1. The whole show into an MP4 (or what the options ask for): wall time,
#    speed against real time, CPU time (user + system, every thread), peak
#    resident memory (GNU time's maximum RSS) and the file's size.
# 2. The same run with almost nothing encoded (--from 181.7, the last few
#    frames): what drawing every frame and rendering the music cost alone.
# The target is four times real time on a 2-core machine. Other work on the
# machine slows the wall time but not the CPU time, so both are shown, with
# the load average.
set -eu
build=$(cd "${1:-build}" && pwd)
[ $# -gt 0 ] && shift
bin=$build/glyphwerk
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
case " $* " in *" --lossless "*) file=$work/show.mkv ;; *) file=$work/show.mp4 ;; esac

# Runs a capture; sets wall, cpu, rss (KB) and length (seconds of video,
# from the summary line).
measure() {
    /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$bin" "$@" 2> "$work/summary"
    read -r wall user sys rss < "$work/time"
    cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')
    length=$(sed -n 's/^glyphwerk: wrote .*: \([0-9.]*\) s of .*/\1/p' "$work/summary")
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
measure --capture "$file" "$@"
size=$(stat -c %s "$file")
echo "whole show ${*:-at the defaults}: $length s of video in $wall s: $(ratio "$length" "$wall")x real time"
echo "  CPU $cpu s ($(ratio "$cpu" "$length") s a second of video), peak memory $((rss / 1024)) MB," \
     "file $((size / 1000000)) MB ($(ratio "$((size / 125))" "$((${length%.*} * 1000))") Mbit/s)"
measure --capture "$work/tail.mp4" --from 181.7 "$@"
echo "  of which drawing every frame and rendering the music (--from 181.7): $wall s, CPU $cpu s"
echo "machine afterwards: load average $(cut -d' ' -f1-3 /proc/loadavg)"
