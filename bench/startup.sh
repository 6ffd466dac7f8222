#!/bin/sh
# Start-up time and peak memory of the real program.
#   bench/startup.sh [BUILD_DIR]    (default: build)
# 1. Process start to the first presented frame, headless: frames mode with
#    a one-line script, timed from exec to exit (an upper bound), best of 20.
# 2. The same in a real terminal, muted and with the audio device probe:
#    start to the first frame write, from script(1)'s output timing.
# 3. Peak resident memory (VmHWM) of a real run after 30 s of the show and of
#    a frames-mode walk through every scene.
set -eu
build=$(cd "${1:-build}" && pwd)
bin=$build/glyphwerk
cd "$build"

best=999999
for _ in $(seq 20); do
    start=$(date +%s%N)
    printf '0 0 0\n' | "$bin" --frames > /dev/null
    ms=$(( ($(date +%s%N) - start) / 1000 ))
    [ "$ms" -lt "$best" ] && best=$ms
done
echo "headless start to first frame (exec to exit, best of 20): $best us"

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
