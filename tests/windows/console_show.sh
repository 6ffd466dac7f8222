# The Windows console backend end to end: the Windows build under wine in a
# tmux pane of 80x50, with wine's sound drivers off so no device opens and
# the show keeps the music's time silently. The show reports its scene
# starts on its own clock (GLYPHWERK_SCENE_REPORT), and the pane is watched
# for what the show draws, in order, each state within a second either side
# of its moment on that clock (tests/e2e/pane_states.sh); then Escape must
# end it with status 0, and in a second run Ctrl+C must end it cleanly too.
# It is started from a folder without data/, so it must find the data files
# beside the executable.
#
# Wine's console host mistranslates some colours on their way to the
# terminal (a foreground of 7 goes out as a full attribute reset, which
# loses the cell's background), so the states check glyphs, the half-block
# shape and foreground colours, never backgrounds.
set -eu
. "$SOURCE_DIR/tests/windows/wine.sh"

work=$(mktemp -d)
run=0  # each run has a tmux server of its own
t() { tmux -S "$work/sock$run" "$@"; }
fail() { echo "console_show: $*"; exit 1; }
. "$SOURCE_DIR/tests/e2e/pane_states.sh"
need_alt=0  # wine's console draws on the terminal's normal screen
trap 'stop_watch; t kill-server 2> /dev/null || true; wine_done; rm -rf "$work"' EXIT
report=$(winepath -w "$work/scenes" 2> /dev/null) || fail "winepath could not name $work/scenes for the Windows build"

# start: runs the show in a fresh pane and puts the pane watch on its clock.
# Wine takes its time to start on a busy machine: up to 120 s.
start() {
    stop_watch
    rm -f "$work/status" "$work/err" "$work/scenes"
    t kill-server 2> /dev/null || true
    run=$((run + 1))
    looks_watch="perl $SOURCE_DIR/tests/e2e/pane_looks.pl --foreground --watch $work/sock$run show"
    t -f /dev/null new-session -d -s show -x 80 -y 50 \
        "cd '$work' && GLYPHWERK_SCENE_REPORT='$report' wine '$GLYPHWERK' 2> '$work/err'; echo \$? > '$work/status'; sleep 600"
    begun=$(now_ms)
    until [ -s "$work/scenes" ]; do
        [ $(( $(now_ms) - begun )) -lt 120000 ] || fail "no scene report from the show within 120 s"
        [ ! -s "$work/status" ] || fail "ended early with status $(cat "$work/status"): $(cat "$work/err")"
        sleep 0.05
    done
    show_clock 1
}

# wait_status WHAT: the show must end within 20 s with status 0.
wait_status() {
    begun=$(now_ms)
    while [ ! -s "$work/status" ]; do
        [ $(( $(now_ms) - begun )) -lt 20000 ] || fail "$1 did not end the show within 20 s"
        sleep 0.05
    done
    [ "$(cat "$work/status")" = 0 ] || fail "$1: exit status $(cat "$work/status")"
}

start
expect_state 5120 10240 "the checker planes in half blocks (order 1)" 'lit > 1500 && halves == 4000 && text == 0'
expect_state 24000 26000 "the logo's glyphs (order 4)" 'text > 200'
# The wipe reaches black some 360 ms before order 8: after the flower
# leaves the logo (order 7, row 32) and before the ripple.
expect_state 38400 41960 "the logo wiped to black at the end of order 7" 'lit == 0'
expect_state 40960 46080 "the red ripple from order 8 (red foregrounds)" 'lit > 1500 && halves == 4000 && red > 0'
watch_summary
t send-keys -t show Escape
wait_status Escape
echo "ok: Escape ended the show with status 0"
# Nothing on stderr but the one line about the sound.
[ "$(wc -l < "$work/err")" -eq 1 ] && grep -q '^glyphwerk: no audio device (' "$work/err" ||
    fail "expected the one line about the missing audio device on stderr, got: $(cat "$work/err")"

start
expect_state 3641 10240 "the checker planes" 'lit > 1500'
t send-keys -t show C-c
wait_status Ctrl+C
echo "ok: Ctrl+C ended the show with status 0"
