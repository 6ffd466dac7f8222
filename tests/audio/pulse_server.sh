# Sourced by the audio end-to-end scripts: a PulseAudio server of our own
# with a null output named nullout, in its own runtime directory and home
# so it neither meets a desktop's server nor writes into the user's files.
# Root may run it this way too (it warns, and works).
#
#   start_pulse_server DIR   starts it under DIR; returns 1 when no server
#                            could be started (the caller skips)
#   stop_pulse_server        stops it (safe to call twice)
#   start_recording FILE     records the null output's monitor into FILE
#                            (pid in record_pid) and returns once the
#                            recording runs; 1 when it did not within 10 s

pulse_pid=""
pulse_dir=""

# What parec asks of the monitor. A null sink renders in blocks as long as
# the lowest latency any client asks of it; long blocks delay a new
# stream's start and, when the sink rewinds to mix the new stream in
# sooner, lose the monitor's copy of what it rewound. Short blocks behave
# like a sound card.
monitor_latency_ms=20

stop_pid() {
    kill "$1" 2>/dev/null || return 0
    for _ in 1 2 3 4 5 6 7 8 9 10; do
        kill -0 "$1" 2>/dev/null || return 0
        sleep 0.2
    done
    kill -9 "$1" 2>/dev/null
}

start_pulse_server() {
    pulse_dir=$1
    command -v pulseaudio >/dev/null 2>&1 && command -v parec >/dev/null 2>&1 || {
        echo "SKIP: pulseaudio and parec are not installed (scripts/install-deps.sh installs them)"
        return 1
    }
    mkdir -p "$pulse_dir/run" "$pulse_dir/home"
    chmod 700 "$pulse_dir/run"
    export XDG_RUNTIME_DIR="$pulse_dir/run" HOME="$pulse_dir/home"
    unset PULSE_SERVER PULSE_SINK PULSE_SOURCE PULSE_COOKIE
    _pulse() {
        pulseaudio -n --daemonize=yes --exit-idle-time=-1 --use-pid-file=yes \
            --log-target=file:"$pulse_dir/pulse.log" "$@" \
            -L "module-null-sink sink_name=nullout" -L module-native-protocol-unix
    }
    # Some containers refuse shared memory; the socket alone will do.
    _pulse || _pulse --disable-shm=yes || true
    for _ in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do
        [ -s "$XDG_RUNTIME_DIR/pulse/pid" ] && pactl info >/dev/null 2>&1 && break
        sleep 0.25
    done
    if ! pactl info >/dev/null 2>&1; then
        echo "SKIP: no PulseAudio server could be started here; its log:"
        cat "$pulse_dir/pulse.log" 2>/dev/null
        return 1
    fi
    pulse_pid=$(cat "$XDG_RUNTIME_DIR/pulse/pid" 2>/dev/null)
}

stop_pulse_server() {
    if [ -n "$pulse_pid" ]; then
        stop_pid "$pulse_pid"
    elif [ -n "$pulse_dir" ] && [ -d "$pulse_dir/run/pulse" ]; then
        pactl exit 2>/dev/null  # a server of ours that wrote no pid file
    fi
    pulse_pid=""
}

start_recording() {
    : > "$1"
    parec -d nullout.monitor --format=s16le --rate=44100 --channels=2 --raw \
        --latency-msec="$monitor_latency_ms" > "$1" 2> "$1.log" &
    record_pid=$!
    # The monitor sends silence from the start: the file grows once parec
    # records (on a busy machine that can take a second or more).
    for _ in $(seq 100); do
        [ -s "$1" ] && return 0
        sleep 0.1
    done
    echo "FAIL: the recording of the null output had not begun 10 s after parec started:"
    cat "$1.log"
    return 1
}
