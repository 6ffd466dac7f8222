#!/bin/sh
# Start-up time and peak memory of the real program.
#   bench/startup.sh [BUILD_DIR]    (default: build)
# 1. Process start to the first presented frame, headless: frames mode with
#    a one-line script, timed from exec to exit (an upper bound), best of 20.
# 2. The same in a real terminal (tmux, --mute): exec to the first frame
#    write, read from strace's timestamps when strace is installed.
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

if command -v strace > /dev/null && command -v script > /dev/null; then
    log=$(mktemp)
    timeout 2 script -qec "strace -tt -e trace=execve,write -o '$log' '$bin' --mute" /dev/null > /dev/null 2>&1 || true
    awk '/execve/ && !t0 { split($2, a, ":"); t0 = a[1]*3600 + a[2]*60 + a[3] }
         /write\(1, "\\33\[\?2026h/ { split($2, a, ":"); t = a[1]*3600 + a[2]*60 + a[3];
             printf "terminal start to first frame write (under strace): %.1f ms\n", (t - t0) * 1000; exit }' "$log"
    rm -f "$log"
fi

sock=$(mktemp -u)
tmux -S "$sock" new-session -d -x 80 -y 50 "'$bin' --mute 2> /dev/null & echo \$! > '$sock.pid'; wait"
sleep 30
pid=$(cat "$sock.pid")
echo "real run, peak resident memory after 30 s: $(awk '/VmHWM/ { print $2, $3 }' /proc/"$pid"/status)"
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
