#!/bin/sh
# The real audio paths: a PulseAudio server of our own with a null output,
# the fixture module played into it (through our own server stream, and
# through SDL's driver as SDL_AUDIODRIVER chooses), the output's monitor
# recorded, and the recording checked for the fixture's tone (its pitch and
# how long it sounds). Skips only when no PulseAudio server can be started.
set -u

player="$BUILD_DIR/music_play_fixture"
work=$(mktemp -d "${TMPDIR:-/tmp}/glyphwerk-audio.XXXXXX")
record_pid=""
. "$SOURCE_DIR/tests/audio/pulse_server.sh"

cleanup() {
    [ -n "$record_pid" ] && stop_pid "$record_pid"
    stop_pulse_server
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

if [ ! -x "$player" ]; then
    echo "FAIL: $player was not built"
    exit 1
fi

# No device at all: one line on stderr, nothing from ALSA, PulseAudio or SDL
# themselves. ALSA is pointed at a card that does not exist (it would
# complain about that on stderr) and PulseAudio at a socket that does not
# exist.
ALSA_CARD=glyphwerk-none PULSE_SERVER="unix:$work/none" \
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

start_pulse_server "$work/pulse" || exit 0

# play_and_check LABEL [VAR=VALUE]: plays the fixture with the environment
# given and checks what the server played.
play_and_check() {
    label=$1
    shift
    start_recording "$work/recording.raw" || exit 1

    env "$@" "$player" play "$work/fixture.xm" 2>"$work/player.log"
    status=$?
    if [ "$status" -eq 3 ]; then
        echo "FAIL ($label): no device opened although a PulseAudio server runs:"
        cat "$work/player.log"
        exit 1
    fi
    if [ "$status" -ne 0 ]; then
        echo "FAIL ($label): the player failed (status $status):"
        cat "$work/player.log"
        exit 1
    fi
    if [ -s "$work/player.log" ]; then
        echo "FAIL ($label): the audio path printed on stderr:"
        cat "$work/player.log"
        exit 1
    fi

    # parec hands over what it has recorded every 100 ms or so; give it time.
    sleep 1
    stop_pid "$record_pid"
    record_pid=""

    printf '%s: ' "$label"
    "$player" analyze "$work/recording.raw" || exit 1
}

play_and_check "server stream"
play_and_check "SDL's driver" SDL_AUDIODRIVER=pulseaudio
