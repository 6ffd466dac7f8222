#!/bin/sh
# The real audio path: a PulseAudio server of our own with a null output,
# the fixture module played into it through SDL, the output's monitor
# recorded, and the recording checked for the fixture's tone (its pitch and
# how long it sounds). Skips only when no PulseAudio server can be started.
set -u

player="$BUILD_DIR/music_play_fixture"
work=$(mktemp -d "${TMPDIR:-/tmp}/glyphwerk-audio.XXXXXX")
pulse_pid=""
record_pid=""

stop_pid() {
    kill "$1" 2>/dev/null || return 0
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        kill -0 "$1" 2>/dev/null || return 0
        sleep 0.2
    done
    kill -9 "$1" 2>/dev/null
}

cleanup() {
    [ -n "$record_pid" ] && stop_pid "$record_pid"
    if [ -n "$pulse_pid" ]; then
        stop_pid "$pulse_pid"
    elif [ -d "$work/run/pulse" ]; then
        pactl exit 2>/dev/null  # a server of ours that wrote no pid file
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

if ! command -v pulseaudio >/dev/null 2>&1 || ! command -v parec >/dev/null 2>&1; then
    echo "SKIP: pulseaudio and parec are not installed (scripts/install-deps.sh installs them)"
    exit 0
fi
if [ ! -x "$player" ]; then
    echo "FAIL: $player was not built"
    exit 1
fi

# No device at all: one line on stderr, nothing from ALSA or SDL themselves.
# ALSA is pointed at a card that does not exist (it would complain about
# that on stderr) and PulseAudio at a socket that does not exist.
SDL_AUDIODRIVER=alsa ALSA_CARD=glyphwerk-none PULSE_SERVER="unix:$work/none" \
    "$player" play "$work/fixture.xm" >/dev/null 2>"$work/nodevice.log"
status=$?
if [ "$status" -eq 3 ]; then
    if [ "$(wc -l <"$work/nodevice.log")" -ne 1 ] || ! grep -q '^glyphwerk: no audio device' "$work/nodevice.log"; then
        echo "FAIL: without a device stderr must hold exactly our one line, not:"
        cat "$work/nodevice.log"
        exit 1
    fi
    echo "no device: $(cat "$work/nodevice.log")"
else
    echo "note: ALSA found a device anyway (status $status); the no-device check is left out"
fi

# Our own server: its own runtime directory and home, so it neither meets a
# desktop's server nor writes into the user's files. Root may run it this
# way too (it warns, and works).
mkdir -p "$work/run" "$work/home"
chmod 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run" HOME="$work/home"
unset PULSE_SERVER PULSE_SINK PULSE_SOURCE PULSE_COOKIE
export SDL_AUDIODRIVER=pulseaudio

start_pulse() {
    pulseaudio -n --daemonize=yes --exit-idle-time=-1 --use-pid-file=yes \
        --log-target=file:"$work/pulse.log" "$@" \
        -L "module-null-sink sink_name=nullout" -L module-native-protocol-unix
}
if ! start_pulse; then
    # Some containers refuse shared memory; the socket alone will do.
    start_pulse --disable-shm=yes || true
fi
for _ in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do
    [ -s "$XDG_RUNTIME_DIR/pulse/pid" ] && pactl info >/dev/null 2>&1 && break
    sleep 0.25
done
if ! pactl info >/dev/null 2>&1; then
    echo "SKIP: no PulseAudio server could be started here; its log:"
    cat "$work/pulse.log" 2>/dev/null
    exit 0
fi
pulse_pid=$(cat "$XDG_RUNTIME_DIR/pulse/pid" 2>/dev/null)

parec -d nullout.monitor --format=s16le --rate=44100 --channels=2 --raw --latency-msec=100 \
    >"$work/recording.raw" 2>"$work/parec.log" &
record_pid=$!
sleep 0.5

"$player" play "$work/fixture.xm" 2>"$work/player.log"
status=$?
if [ "$status" -eq 3 ]; then
    echo "FAIL: SDL opened no device although a PulseAudio server runs:"
    cat "$work/player.log"
    exit 1
fi
if [ "$status" -ne 0 ]; then
    echo "FAIL: the player failed (status $status):"
    cat "$work/player.log"
    exit 1
fi
if [ -s "$work/player.log" ]; then
    echo "FAIL: the audio path printed on stderr:"
    cat "$work/player.log"
    exit 1
fi

# parec hands over what it has recorded every 100 ms or so; give it time.
sleep 1
stop_pid "$record_pid"
record_pid=""

"$player" analyze "$work/recording.raw"
