# The window show when its display goes away: its window destroyed by
# another client (what a window manager's force-quit does) and the X
# server itself stopped (a lost remote link). Each time the program must
# end by itself with status 1 after the display library's own message:
# never an abort ("terminate called ...", a core dump), whichever thread
# keeps the music's time (the silent one with --mute, the server stream's
# writer otherwise). While it runs, every thread but the main one blocks
# the signals a user sends. Skips the sound-server runs only when no
# PulseAudio server can be started.
set -u
: "${GLYPHWERK:?}" "${BUILD_DIR:?}" "${SOURCE_DIR:?}" "${DATA_DIR:?}"
for tool in Xvfb xdotool; do
    command -v "$tool" > /dev/null || { echo "FAIL: $tool is missing (scripts/install-deps.sh installs it)"; exit 1; }
done
title="Velmora Glyphwerk 2.0"

work=$(mktemp -d "${TMPDIR:-/tmp}/glyphwerk-lost-display.XXXXXX")
xvfb_pid=""
show_pid=""
. "$SOURCE_DIR/tests/audio/pulse_server.sh"
. "$SOURCE_DIR/tests/audio/thread_masks.sh"
stop_xvfb() {
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2> /dev/null; wait "$xvfb_pid" 2> /dev/null; fi
    xvfb_pid=""
}
cleanup() {
    if [ -n "$show_pid" ]; then kill -9 "$show_pid" 2> /dev/null; fi
    stop_xvfb
    stop_pulse_server
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP
fail() { echo "FAIL: $*"; [ -s "$work/err" ] && sed 's/^/  stderr: /' "$work/err"; exit 1; }

start_xvfb() {
    stop_xvfb
    : > "$work/display"
    Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3> "$work/display" 2> "$work/xvfb.err" &
    xvfb_pid=$!
    i=0
    until [ -s "$work/display" ]; do
        i=$((i + 1)); [ $i -le 200 ] || fail "Xvfb did not start within 10 s: $(cat "$work/xvfb.err")"; sleep 0.05
    done
    DISPLAY=":$(cat "$work/display")"
    export DISPLAY
}

# lose_display LABEL HOW THREAD [OPTIONS]: starts the window show, waits for
# its window and for the thread named THREAD (the music's), checks the
# threads' signal masks, takes the display away (HOW: windowkill or
# xserver) and expects the end.
lose_display() {
    label=$1 how=$2 thread=$3
    shift 3
    start_xvfb
    : > "$work/err"
    (cd "$BUILD_DIR" && exec "$GLYPHWERK" --window "$@") < /dev/null > /dev/null 2> "$work/err" &
    show_pid=$!
    window=$(timeout 20 xdotool search --sync --onlyvisible --name "^$title\$" | head -n 1)
    [ -n "$window" ] || fail "($label) no window within 20 s"
    i=0
    until grep -qx "$thread" /proc/"$show_pid"/task/*/comm 2> /dev/null; do
        i=$((i + 1)); [ $i -le 100 ] || fail "($label) the music's thread ($thread) did not start within 10 s of the window"
        sleep 0.1
    done
    check_thread_masks "$show_pid" "$label" || fail "($label) a thread besides the main one takes the user's signals"
    sleep 1  # the show under way
    case $how in
        windowkill) xdotool windowkill "$window" ;;
        xserver) stop_xvfb ;;
    esac
    i=0
    while kill -0 "$show_pid" 2> /dev/null; do
        i=$((i + 1)); [ $i -le 100 ] || fail "($label) the program did not end within 10 s of losing its display"
        sleep 0.1
    done
    status=0
    wait "$show_pid" || status=$?
    show_pid=""
    if grep -q "terminate called\|Aborted\|core dumped" "$work/err"; then fail "($label) the program aborted"; fi
    [ "$status" = 1 ] || fail "($label) exit status $status, expected 1"
    echo "$label: status 1; stderr: $(tr '\n' ' ' < "$work/err")"
    stop_xvfb
}

lose_display "muted, window killed" windowkill silent-clock --mute
lose_display "muted, X server stopped" xserver silent-clock --mute
if start_pulse_server "$work/pulse"; then
    unset SDL_AUDIODRIVER
    lose_display "server stream, window killed" windowkill server-writer
    lose_display "server stream, X server stopped" xserver server-writer
fi
echo "ok: the window show ends cleanly when its display goes away"
