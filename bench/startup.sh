#!/bin/sh
# Start-up time and peak memory of the real program.
#   bench/startup.sh [BUILD_DIR]    (default: build)
#   STARTS=N (default 20): how many starts parts 1 and 2 time;
#   QUICK=1: parts 1 and 2 only.
# 1. Process start to the first presented frame, headless: frames mode with
#    a one-line script, timed from exec to exit (an upper bound), min,
#    median and max of STARTS; --version alone the same way (what loading
#    the program and its libraries costs, nothing done).
# 2. Launch to the first frame on a pty that answers the terminal's query
#    at once, with the music on a PulseAudio server of its own (null
#    output): tests/audio/start_time.cpp, STARTS starts, min, median, max.
# 3. The same in a real terminal, muted and with the audio device probe:
#    start to the first frame write, from script(1)'s output timing.
# 4. Peak resident memory (VmHWM) of a real run after 30 s of the show and of
#    a frames-mode walk through every scene.
set -eu
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
bin=$build/glyphwerk
cd "$build"

starts=${STARTS:-20}
work=$(mktemp -d)
# stats NAME: min, median and max of the numbers (microseconds) in $work/NAME.
stats() {
    sort -n "$work/$1" | awk '{ v[NR] = $1 } END {
        printf "min %.1f ms, median %.1f ms, max %.1f ms", v[1] / 1000, v[int((NR + 1) / 2)] / 1000, v[NR] / 1000 }'
}
: > "$work/frames"
: > "$work/version"
for _ in $(seq "$starts"); do
    start=$(date +%s%N)
    printf '0 0 0\n' | "$bin" --frames > /dev/null
    echo $(( ($(date +%s%N) - start) / 1000 )) >> "$work/frames"
    start=$(date +%s%N)
    "$bin" --version > /dev/null
    echo $(( ($(date +%s%N) - start) / 1000 )) >> "$work/version"
done
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "headless start to first frame (exec to exit), $starts starts: $(stats frames)"
echo "--version (exec to exit), $starts starts: $(stats version)"

if [ -x "$build/music_start_time" ]; then
    (
        . "$source_dir/tests/audio/pulse_server.sh"
        trap 'stop_pulse_server' EXIT
        start_pulse_server "$work/pulse" > /dev/null || { echo "no PulseAudio server: pty starts left out"; exit 0; }
        : > "$work/pty"
        for _ in $(seq "$starts"); do
            "$build/music_start_time" "$bin" > "$work/start" 2>&1 || { cat "$work/start"; exit 1; }
            head -n 1 "$work/start" | awk '{ printf "%d\n", $1 * 1000 }' >> "$work/pty"
        done
        echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
        echo "launch to first frame on a pty, with music, $starts starts: $(stats pty)"
    )
fi
rm -rf "$work"
[ -z "${QUICK:-}" ] || exit 0

# script(1) logs when each piece of output arrived; the first frame is the
# first write that opens a synchronized update (DEC mode 2026).
if command -v script > /dev/null; then
    for mode in --mute ""; do
        log=$(mktemp)
        timeout 2 script -q -O "$log.out" -T "$log" -c "'$bin' $mode" > /dev/null 2>&1 || true
        at=$(grep -a -b -o -m 1 "$(printf '\033')\[?2026h" "$log.out" | head -n 1 | cut -d: -f1)
        ms=$(awk -v at="$at" '{ t += $1; bytes += $2 } bytes > at { printf "%.1f", t * 1000; exit }' "$log")
        echo "terminal start to first frame${mode:+ ($mode)}: $ms ms"
        rm -f "$log" "$log.out"
    done
fi

sock=$(mktemp -u)
tmux -S "$sock" new-session -d -x 80 -y 50 "'$bin' --mute 2> /dev/null & echo \$! > '$sock.pid'; wait"
sleep 30
pid=$(cat "$sock.pid")
echo "real run, peak resident memory after 30 s: $(awk '/VmHWM/ { print $2, $3 }' /proc/"$pid"/status)"
kill "$pid"
tmux -S "$sock" kill-server
rm -f "$sock.pid"

fifo=$(mktemp -u)
mkfifo "$fifo"
"$bin" --frames < "$fifo" > /dev/null &
pid=$!
exec 3> "$fifo"
tick=0
for order in $(seq 0 35); do
    for row in 0 16 32 52; do
        echo "$tick $order $row" >&3
        tick=$((tick + 1300))
    done
done
sleep 1
echo "frames mode over every scene, peak resident memory: $(awk '/VmHWM/ { print $2, $3 }' /proc/"$pid"/status)"
exec 3>&-
wait "$pid"
rm -f "$fifo"
