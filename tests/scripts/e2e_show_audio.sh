#!/bin/sh
# The show with its real soundtrack through a sound server, as most Linux
# desktops play it: the program runs in a real terminal (tmux, 80x50) for
# 30 s, playing into a PulseAudio null output whose monitor is recorded,
# and the recording is compared with the module rendered alone
# (music_compare_recording): no run of digital silence longer than 5 ms
# where the module sounds, and every order start heard within 20 ms of its
# time from the music's start. Then once more with both cores kept busy by
# two spinning shells, as a compile would. Skips only when no PulseAudio
# server can be started.
set -u
: "${GLYPHWERK:?}" "${BUILD_DIR:?}" "${SOURCE_DIR:?}" "${DATA_DIR:?}"

compare="$BUILD_DIR/music_compare_recording"
work=$(mktemp -d "${TMPDIR:-/tmp}/glyphwerk-show-audio.XXXXXX")
record_pid=""
busy_pids=""
. "$SOURCE_DIR/tests/audio/pulse_server.sh"
t() { tmux -S "$work/sock" "$@"; }

cleanup() {
    for pid in $busy_pids; do kill "$pid" 2>/dev/null; done
    t kill-server 2>/dev/null
    [ -n "$record_pid" ] && stop_pid "$record_pid"
    stop_pulse_server
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP
fail() { echo "FAIL: $*"; exit 1; }

start_pulse_server "$work/pulse" || exit 0
# The default path: no driver named, so the show finds the server itself.
unset SDL_AUDIODRIVER

# play_show LABEL: 30 s of the show recorded, then Escape; checks the run
# and compares what was heard.
play_show() {
    label=$1
    rm -f "$work/status" "$work/err"
    parec -d nullout.monitor --format=s16le --rate=44100 --channels=2 --raw \
        --latency-msec="$monitor_latency_ms" >"$work/recording.raw" 2>"$work/parec.log" &
    record_pid=$!
    sleep 2.5
    t -f /dev/null new-session -d -s show -x 80 -y 50 \
        "cd '$BUILD_DIR' && '$GLYPHWERK' 2> '$work/err'; echo \$? > '$work/status'; sleep 600"
    sleep 30
    t send-keys -t show Escape
    i=0
    while [ ! -s "$work/status" ]; do
        i=$((i + 1)); [ $i -le 100 ] || fail "($label) the show did not end on Escape"; sleep 0.1
    done
    t kill-server 2>/dev/null
    sleep 0.5
    stop_pid "$record_pid"
    record_pid=""
    [ "$(cat "$work/status")" = 0 ] || fail "($label) exit status $(cat "$work/status")"
    [ ! -s "$work/err" ] || { echo "FAIL ($label): the show wrote on stderr:"; cat "$work/err"; exit 1; }
    echo "$label:"
    "$compare" "$DATA_DIR/bubblin2.xm" "$work/recording.raw" || fail "($label) the music was not heard whole and in time"
}

play_show "idle machine"

for _ in 1 2; do
    sh -c 'while :; do :; done' &
    busy_pids="$busy_pids $!"
done
play_show "both cores busy"
