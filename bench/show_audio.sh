#!/bin/sh
# Whole shows with their soundtrack, as a listener hears them: the program
# plays to its end in a real terminal (tmux, 80x50) into a PulseAudio null
# output of our own whose monitor is recorded, and each recording is
# compared with the module rendered alone (music_compare_recording): gaps
# (count, total) and how far each order start is heard from its time.
# The runs go through the program's own server stream, then SDL's
# PulseAudio driver, then, as the anchor, the module rendered to a file and
# played with pacat, which shows what the machine's load does to any player.
#   bench/show_audio.sh [BUILD_DIR] [RUNS]        (default: build, 3)
# BUILD_LOAD=1 adds load like a software build's (two spinning shells and
# the compiler at work, tests/audio/build_load.sh) for the whole run; the
# load average is printed with each run.
set -eu
build=$(cd "${1:-build}" && pwd)
runs=${2:-3}
here=$(cd "$(dirname "$0")" && pwd)
SOURCE_DIR=$(cd "$here/.." && pwd)
BUILD_DIR=$build
compare=$build/music_compare_recording
render=$build/music_render_module
for tool in "$build/glyphwerk" "$compare" "$render"; do
    [ -x "$tool" ] || { echo "show_audio: $tool is not built"; exit 1; }
done
module=$build/data/bubblin2.xm

work=$(mktemp -d)
record_pid=""
. "$SOURCE_DIR/tests/audio/pulse_server.sh"
. "$SOURCE_DIR/tests/audio/build_load.sh"
t() { tmux -S "$work/sock" "$@"; }
cleanup() {
    stop_build_load
    t kill-server 2>/dev/null || true
    if [ -n "$record_pid" ]; then stop_pid "$record_pid"; fi
    stop_pulse_server
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

start_pulse_server "$work/pulse" || exit 0
[ -n "${BUILD_LOAD:-}" ] && start_build_load

# The show lasts about 180 s; the recording runs on a little after it ends.
show_limit=240
"$render" "$module" 44100 185 > "$work/song.f32"

# summary LABEL: the figures of the recording just made.
summary() {
    "$compare" "$module" "$work/recording.raw" 5 1000000 > "$work/figures" 2>&1 || true
    echo "$1 (load $(cut -d' ' -f1-3 /proc/loadavg)):"
    sed 's/^/  /' "$work/figures"
    sed -n 's/.*: \([0-9]*\) gaps over [0-9]* ms (\([0-9.]*\) ms in all), worst order drift \([0-9.]*\) ms/\1 \2 \3/p' \
        "$work/figures" >> "$work/$2"
}

# show_run LABEL TAG [VAR=VALUE...]: one whole show through the terminal.
show_run() {
    label=$1 tag=$2
    shift 2
    start_recording "$work/recording.raw" || { echo "show_audio: the recording did not start"; exit 1; }
    rm -f "$work/status"
    t -f /dev/null new-session -d -s show -x 80 -y 50 \
        "cd '$build' && env $* ./glyphwerk 2> '$work/err'; echo \$? > '$work/status'; sleep 600"
    i=0
    while [ ! -s "$work/status" ]; do
        i=$((i + 1)); [ $i -le $((show_limit * 10)) ] || { echo "show_audio: ($label) no end within $show_limit s"; break; }
        sleep 0.1
    done
    t kill-server 2>/dev/null || true
    sleep 1
    stop_pid "$record_pid"; record_pid=""
    if [ -s "$work/err" ]; then echo "  stderr:"; sed 's/^/    /' "$work/err"; fi
    summary "$label" "$tag"
}

pacat_run() {
    start_recording "$work/recording.raw" || { echo "show_audio: the recording did not start"; exit 1; }
    pacat --playback -d nullout --format=float32le --rate=44100 --channels=2 --raw < "$work/song.f32"
    sleep 1
    stop_pid "$record_pid"; record_pid=""
    summary "$1" pacat
}

unset SDL_AUDIODRIVER
for run in $(seq "$runs"); do show_run "server stream, run $run" server; done
for run in $(seq "$runs"); do show_run "SDL's PulseAudio driver, run $run" sdl SDL_AUDIODRIVER=pulseaudio; done
for run in $(seq "$runs"); do pacat_run "pacat, run $run"; done

echo "== totals over $runs runs each (gaps, ms of silence, worst order drift)"
for tag in server sdl pacat; do
    awk -v tag="$tag" '{ g += $1; ms += $2; if ($3 > d) d = $3; n++ }
        END { printf "%-7s %d runs: %d gaps, %.1f ms in all, worst drift %.1f ms\n", tag, n, g, ms, d }' "$work/$tag"
done
