# The Windows console backend end to end: the Windows build under wine in a
# tmux pane of 80x50, with wine's sound drivers off so no device opens and
# the show keeps the music's time silently. The pane is sampled at known
# moments of the show on both sides of its scene changes; then Escape must
# end it with status 0, and in a second run Ctrl+C must end it cleanly too.
# It is started from a folder without data/, so it must find the data files
# beside the executable.
#
# Wine's console host mistranslates some colours on their way to the
# terminal (a foreground of 7 goes out as a full attribute reset, which
# loses the cell's background), so the samples check glyphs, the half-block
# shape and foreground colours, never backgrounds.
set -eu
. "$SOURCE_DIR/tests/windows/wine.sh"
looks="perl $SOURCE_DIR/tests/e2e/pane_looks.pl --foreground"

work=$(mktemp -d)
run=0  # each run has a tmux server of its own
t() { tmux -S "$work/sock$run" "$@"; }
trap 't kill-server 2> /dev/null || true; wine_done; rm -rf "$work"' EXIT
fail() { echo "console_show: $*"; exit 1; }
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

counts() {
    t capture-pane -e -p -t show > "$work/pane"
    $looks < "$work/pane"
}

# start: runs the show in a fresh pane and waits for the checker planes to
# come in (at 3641 ms of the show's clock; the show's frames are black
# before), so that later samples are timed on the show's clock.
start() {
    rm -f "$work/status" "$work/err"
    t kill-server 2> /dev/null || true
    run=$((run + 1))
    t -f /dev/null new-session -d -s show -x 80 -y 50 \
        "cd '$work' && wine '$GLYPHWERK' 2> '$work/err'; echo \$? > '$work/status'; sleep 600"
    begun=$(now_ms)
    until counts | grep -q '^lit=[1-9]'; do
        [ $(( $(now_ms) - begun )) -lt 60000 ] || fail "no picture within a minute: $(counts)"
        [ ! -s "$work/status" ] || fail "ended early with status $(cat "$work/status"): $(cat "$work/err")"
        sleep 0.05
    done
    origin=$(( $(now_ms) - 3641 ))
}

# sample SHOW_MS WHAT TEST: at SHOW_MS on the show's clock, checks the pane
# with the shell test TEST on $lit (cells lit by their foreground), $text
# (cells of glyphs other than blanks and blocks) and $halves (half blocks).
sample() {
    while [ $(( $(now_ms) - origin )) -lt "$1" ]; do sleep 0.02; done
    c=$(counts)
    lit=$(echo "$c" | sed 's/lit=\([0-9]*\).*/\1/')
    text=$(echo "$c" | sed 's/.*text=\([0-9]*\).*/\1/')
    halves=$(echo "$c" | sed 's/.*halves=//')
    eval "[ $3 ]" || fail "at $1 ms, expected $2 ($3), pane shows $c"
    echo "ok at $1 ms: $2 ($c)"
}

# wait_status WHAT: the show must end within five seconds with status 0.
wait_status() {
    i=0
    while [ ! -s "$work/status" ]; do
        i=$((i + 1)); [ $i -le 100 ] || fail "$1 did not end the show"
        sleep 0.05
    done
    [ "$(cat "$work/status")" = 0 ] || fail "$1: exit status $(cat "$work/status")"
}

start
sample 8000 "the checker planes in half blocks (order 1)" '$lit -gt 1500 -a $halves -eq 4000 -a $text -eq 0'
sample 25000 "the logo's glyphs (order 4)" '$text -gt 200'
sample 40600 "the logo wiped to black at the end of order 7" '$lit -eq 0'
sample 41600 "the ripple from order 8" '$lit -gt 1500 -a $halves -eq 4000'
grep -q "$(printf '\033')\[9\?1m" "$work/pane" || fail "the ripple shows no red foreground"
echo "ok: the ripple's foregrounds are red"
t send-keys -t show Escape
wait_status Escape
echo "ok: Escape ended the show with status 0"
# Nothing on stderr but the one line about the sound.
[ "$(wc -l < "$work/err")" -eq 1 ] && grep -q '^glyphwerk: no audio device (' "$work/err" ||
    fail "expected the one line about the missing audio device on stderr, got: $(cat "$work/err")"

start
t send-keys -t show C-c
wait_status Ctrl+C
echo "ok: Ctrl+C ended the show with status 0"
