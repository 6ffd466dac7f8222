#!/bin/sh
# The show with its real soundtrack through a sound server, as most Linux
# desktops play it: the program runs in a real terminal (tmux, 80x50) for
# 30 s, playing into a PulseAudio null output whose monitor is recorded,
# and the recording is compared with the module rendered alone
# (music_compare_recording): no run of digital silence longer than 5 ms
# where the module sounds, and every order start heard within 20 ms of its
# time from the music's start. Run on an idle machine, then under load like
# a software build's (two spinning shells and the compiler at work, which
# is what makes an audio thread wake late), through the program's own
# server stream and through SDL's PulseAudio driver. Also, under that load:
# launch to first frame within 200 ms in 20 starts out of 20 (see below for
# a machine where starting any program takes longer); while the
# show plays, every thread but the main one blocks the user's signals; and
# a sound server that goes away mid-show is said once, after the show.
# Skips only when no PulseAudio server can be started.
set -u
: "${GLYPHWERK:?}" "${BUILD_DIR:?}" "${SOURCE_DIR:?}" "${DATA_DIR:?}"

compare="$BUILD_DIR/music_compare_recording"
start_time="$BUILD_DIR/music_start_time"
work=$(mktemp -d "${TMPDIR:-/tmp}/glyphwerk-show-audio.XXXXXX")
record_pid=""
. "$SOURCE_DIR/tests/audio/pulse_server.sh"
. "$SOURCE_DIR/tests/audio/build_load.sh"
. "$SOURCE_DIR/tests/audio/thread_masks.sh"
t() { tmux -S "$work/sock" "$@"; }

cleanup() {
    stop_build_load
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

# start_show [VAR=VALUE...]: the show in tmux; its pid in $work/pid, its
# status in $work/status once it ends, stderr in $work/err.
start_show() {
    rm -f "$work/status" "$work/err" "$work/pid"
    t -f /dev/null new-session -d -s show -x 80 -y 50 \
        "cd '$BUILD_DIR' && env $* sh -c 'echo \$\$ > \"$work/pid\"; exec \"$GLYPHWERK\"' 2> '$work/err'; echo \$? > '$work/status'; sleep 600"
    i=0
    while [ ! -s "$work/pid" ]; do
        i=$((i + 1)); [ $i -le 100 ] || fail "the show did not start within 10 s"; sleep 0.1
    done
    show_pid=$(cat "$work/pid")
}

# end_show LABEL: Escape, then the end within 10 s.
end_show() {
    t send-keys -t show Escape
    i=0
    while [ ! -s "$work/status" ]; do
        i=$((i + 1)); [ $i -le 100 ] || fail "($1) the show did not end within 10 s of Escape"; sleep 0.1
    done
    t kill-server 2>/dev/null
    [ "$(cat "$work/status")" = 0 ] || fail "($1) exit status $(cat "$work/status")"
}

# play_show LABEL [VAR=VALUE...]: 30 s of the show recorded, then Escape;
# checks the run and compares what was heard.
play_show() {
    label=$1
    shift
    start_recording "$work/recording.raw" || exit 1
    start_show "$@"
    # The music's threads once the stream is up (within 10 s of the start).
    i=0
    until pactl list short sink-inputs 2>/dev/null | grep -q .; do
        i=$((i + 1)); [ $i -le 100 ] || fail "($label) no stream reached the server within 10 s of the start"; sleep 0.1
    done
    sleep 1
    check_thread_masks "$show_pid" "$label" >"$work/masks" ||
        { cat "$work/masks"; fail "($label) a thread besides the main one takes the user's signals"; }
    sleep 28
    end_show "$label"
    sleep 0.5
    stop_pid "$record_pid"
    record_pid=""
    [ ! -s "$work/err" ] || { echo "FAIL ($label): the show wrote on stderr:"; cat "$work/err"; exit 1; }
    echo "$label:"
    "$compare" "$DATA_DIR/bubblin2.xm" "$work/recording.raw" || fail "($label) the music was not heard whole and in time"
}

play_show "idle machine, server stream"

start_build_load
sleep 2  # the compiler under way
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
play_show "build-like load, server stream"
play_show "build-like load, SDL's PulseAudio driver" SDL_AUDIODRIVER=pulseaudio

# Launch to first frame, 20 starts under the same load, each within
# 200 ms: nothing may wait on the way (a slow sound server, the terminal's
# replies). On a machine so loaded that merely starting the program (its
# libraries loaded, nothing done: --version) takes longer, the bound is
# that time plus 300 ms (what the start itself does, slowed alike), which
# still catches a wait of seconds, and the figures say so.
: > "$work/starts"
: > "$work/bare"
for _ in $(seq 20); do
    (cd "$BUILD_DIR" && "$start_time" "$GLYPHWERK") > "$work/start" 2>&1 ||
        { cat "$work/start"; fail "a start under load did not show its first frame or end on Escape"; }
    head -n 1 "$work/start" >> "$work/starts"
    from=$(date +%s%N)
    "$GLYPHWERK" --version > /dev/null
    echo $(( ($(date +%s%N) - from) / 1000 )) >> "$work/bare"
done
bare_max=$(sort -n "$work/bare" | tail -n 1)
sort -n "$work/starts" | awk -v bare="$bare_max" '{ v[NR] = $1 } END {
    limit = bare / 1000 + 300 > 200 ? bare / 1000 + 300 : 200
    printf "start to first frame under load, %d starts: min %.1f ms, median %.1f ms, max %.1f ms (limit %.0f ms; --version alone up to %.1f ms)\n",
           NR, v[1], v[int((NR + 1) / 2)], v[NR], limit, bare / 1000
    exit v[NR] < limit ? 0 : 1 }' || fail "a start took longer than the limit to its first frame"
stop_build_load

# The sound server gone mid-show: the show carries on silently and says so
# once it is over, in one line.
start_show
sleep 3
stop_pulse_server
sleep 2
kill -0 "$show_pid" 2>/dev/null || fail "(server gone) the show ended with its sound server"
end_show "server gone"
[ "$(wc -l < "$work/err")" = 1 ] && grep -q "^glyphwerk: music: the sound server went away" "$work/err" ||
    { echo "FAIL (server gone): stderr must hold the one line about the server, not:"; cat "$work/err"; exit 1; }
echo "server gone: $(cat "$work/err")"
