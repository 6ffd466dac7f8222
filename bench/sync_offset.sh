#!/bin/sh
# How far the show's pictures are from its sound, end to end, through a
# PulseAudio null sink of our own: the real program runs in a pseudo-terminal
# on a fixture module with a click on each row that changes the scene, the
# sink's monitor is recorded, and the helper (sync_probe) prints, per scene
# change, how long after the click was heard the first frame of the new
# scene was written. Positive: the picture comes late.
#   bench/sync_offset.sh [BUILD_DIR] [RUNS] [PROGRAM OPTIONS...]
#                                          (default: build, 3, none)
# The runs are done through the program's own server stream and again
# through SDL's PulseAudio driver (SDL_AUDIODRIVER=pulseaudio).
#
# The terminal backend presents at most --fps frames a second (60 unless
# given): a frame is written as soon as it is drawn and the wait for the
# next slot follows, so each figure holds up to one frame interval of
# waiting for the next frame to be drawn. With --fps 1000 (a frame every
# few milliseconds) the figures show the position's own error.
#
# SYNC_OFFSET_SERVER=pipewire runs PipeWire's PulseAudio service (pipewire,
# wireplumber and pipewire-pulse in a D-Bus session of their own) instead of
# PulseAudio, with a null sink of the same name.
#
# The monitor's clock comes from the record stream's latency reports, one
# asked for after every read; "clock spread" is how far the reports within
# a second of a click disagree, the figure's uncertainty.
set -eu
build=$(cd "${1:-build}" && pwd)
runs=${2:-3}
[ $# -gt 2 ] && shift 2 || set --
options="$*"  # passed on word by word
here=$(cd "$(dirname "$0")" && pwd)
probe=$build/sync_probe
[ -x "$probe" ] || { echo "sync_offset: build the sync_probe target first"; exit 1; }

server=${SYNC_OFFSET_SERVER:-pulseaudio}
if [ "$server" = pipewire ] && [ -z "${SYNC_OFFSET_IN_SESSION:-}" ]; then
    command -v dbus-run-session > /dev/null && command -v pipewire-pulse > /dev/null ||
        { echo "SKIP: PipeWire's PulseAudio service is not installed"; exit 0; }
    SYNC_OFFSET_IN_SESSION=1 exec dbus-run-session -- "$0" "$build" "$runs" "$@"
fi

work=$(mktemp -d)
. "$here/../tests/audio/pulse_server.sh"
pipewire_pids=""
cleanup() {
    stop_pulse_server
    for pid in $pipewire_pids; do stop_pid "$pid"; done
    rm -rf "$work"
}
trap cleanup EXIT
# SYNC_OFFSET_KEEP=DIR keeps each run's recording, reads and frames there.
keep=${SYNC_OFFSET_KEEP:-}

# start_pipewire_server DIR: PipeWire with its PulseAudio service and the
# null sink as the default output, its runtime directory and home under DIR.
start_pipewire_server() {
    mkdir -p "$1/run" "$1/home"
    chmod 700 "$1/run"
    export XDG_RUNTIME_DIR="$1/run" HOME="$1/home"
    unset PULSE_SERVER PULSE_SINK PULSE_SOURCE PULSE_COOKIE
    pipewire > "$1/pipewire.log" 2>&1 &
    pipewire_pids="$!"
    sleep 0.5
    wireplumber > "$1/wireplumber.log" 2>&1 &
    pipewire_pids="$! $pipewire_pids"
    pipewire-pulse > "$1/pipewire-pulse.log" 2>&1 &
    pipewire_pids="$! $pipewire_pids"
    for _ in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do
        pactl info > /dev/null 2>&1 && break
        sleep 0.25
    done
    pactl load-module module-null-sink sink_name=nullout > /dev/null 2>&1 &&
        sleep 0.5 && pactl set-default-sink nullout ||
        { echo "SKIP: PipeWire's PulseAudio service did not start; see its logs"; return 1; }
}

if [ "$server" = pipewire ]; then
    start_pipewire_server "$work/pipewire" || exit 0
else
    start_pulse_server "$work/pulse" || exit 0
fi
echo "$(pactl info | sed -n 's/^Server Name: //p'), monitor latency $monitor_latency_ms ms"

# The program looks for data/ in its working directory first: a copy of the
# build's with the fixture in place of the song.
mkdir -p "$work/show"
cp -rL "$build/data" "$work/show/data"
"$probe" fixture "$work/show/data/bubblin2.xm"

# measure TAG LABEL DRIVER: RUNS runs with SDL_AUDIODRIVER=DRIVER (none:
# unset); per-change lines, then mean and worst.
measure() {
    tag=$1
    label=$2
    driver=$3
    : > "$work/offsets"
    for run in $(seq "$runs"); do
        mkdir -p "$work/run"
        echo "$label, run $run:"
        (cd "$work/show" && if [ -n "$driver" ]; then export SDL_AUDIODRIVER="$driver"; else unset SDL_AUDIODRIVER; fi &&
            "$probe" measure data/bubblin2.xm "$work/run" "$monitor_latency_ms" -- "$build/glyphwerk" $options) \
            > "$work/out" 2>&1 || true
        grep -v '^figures' "$work/out" | sed 's/^/  /'
        if [ -n "$keep" ]; then
            mkdir -p "$keep/$tag-$run" && cp "$work/run/"* "$keep/$tag-$run/"
        fi
        grep '^figures' "$work/out" | cut -d' ' -f2- >> "$work/offsets"
    done
    awk -v label="$label" '
        { n++; sum += $1; a = $1 < 0 ? -$1 : $1; if (a >= worstAbs) { worstAbs = a; worst = $1 }
          if ($2 > spread) spread = $2 }
        END { if (n) printf "%s: %d scene changes, mean %+.1f ms, worst %+.1f ms (clock spread up to %.1f ms)\n",
                            label, n, sum / n, worst, spread
              else printf "%s: nothing measured\n", label }' "$work/offsets"
}

measure server "own server stream" ""
measure sdl "SDL pulseaudio driver" pulseaudio
