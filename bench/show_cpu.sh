#!/bin/sh
# The program's CPU while it shows the show in a real terminal (tmux), muted:
# user + system time over 20 s of the show, as a share of one core, once in
# narrow cells (80x50) and once in wide cells (160x50).
#   bench/show_cpu.sh [BUILD_DIR] [EXTRA OPTIONS...]   (default: build)
# Other processes on the machine do not count, but they can slow this one
# down; the load average is printed beside each figure.
set -eu
build=$(cd "${1:-build}" && pwd)
[ $# -gt 0 ] && shift
extra="$*"
bin=$build/glyphwerk
command -v tmux > /dev/null || { echo "show_cpu: tmux is not installed"; exit 1; }

work=$(mktemp -d)
sock="$work/tmux.sock"
t() { tmux -S "$sock" "$@"; }
cleanup() { t kill-server 2> /dev/null || true; rm -rf "$work"; }
trap cleanup EXIT

hz=$(getconf CLK_TCK)
seconds=20

# cpu_ticks PID: user + system clock ticks so far.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }

measure() {  # measure COLUMNS CELLS
    t -f /dev/null new-session -d -s cpu -x "$1" -y 50 \
        "cd '$build' && echo \$\$ > '$work/pid' && exec '$bin' --mute --cells $2 $extra"
    i=0
    while [ ! -s "$work/pid" ]; do i=$((i + 1)); [ $i -le 50 ] || { echo "show_cpu: no start"; exit 1; }; sleep 0.1; done
    pid=$(cat "$work/pid")
    sleep 2  # past start-up
    before=$(cpu_ticks "$pid")
    sleep $seconds
    after=$(cpu_ticks "$pid")
    load=$(cut -d' ' -f1 /proc/loadavg)
    t kill-session -t cpu
    rm -f "$work/pid"
    awk -v d=$((after - before)) -v hz="$hz" -v s=$seconds -v c="$2" -v l="$load" -v w="$1" \
        'BEGIN { printf "%-6s cells in %dx50: %.1f%% of one core over %d s (load average %s)\n", c, w, 100 * d / hz / s, s, l }'
}

measure 80 narrow "$@"
measure 160 wide "$@"
