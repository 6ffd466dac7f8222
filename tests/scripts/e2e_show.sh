# The whole show, silently, in a real terminal (tmux, 80x50), with the
# generated soundtrack keeping time. The show reports its scene starts on its
# own clock (GLYPHWERK_SCENE_REPORT): every scene must start once, in order,
# on the music's order and row where the running order puts it. The pane is
# watched the whole time and must show what each stretch of the show draws,
# in order, each within a second of its stretch on the show's clock. The
# program must end by itself with status 0 and give the terminal back.
set -eu
: "${GLYPHWERK:?}" "${BUILD_DIR:?}" "${SOURCE_DIR:?}"

work=$(mktemp -d)
t() { tmux -S "$work/sock" "$@"; }
fail() { echo "e2e_show: $*"; exit 1; }
looks_watch="perl $SOURCE_DIR/tests/e2e/pane_looks.pl --watch $work/sock show"
. "$SOURCE_DIR/tests/e2e/pane_states.sh"
trap 'stop_watch; t kill-server 2> /dev/null || true; rm -rf "$work"' EXIT

t -f /dev/null new-session -d -s show -x 80 -y 50 \
    "cd '$BUILD_DIR' && GLYPHWERK_SCENE_REPORT='$work/scenes' '$GLYPHWERK' --mute 2> '$work/err'; echo \$? > '$work/status'; sleep 600"
show_clock 30

# What the show draws (lit: cells lit in a colour, text: cells of text), each
# looked for from and to a moment of the show's clock in ms: a second either
# side of the moment it is expected, or its whole stretch where that is
# wider and the neighbouring states differ. Orders are 5120 ms, rows 80 ms.
expect_state 0 3641 "black before the planes come in" 'lit == 0'
expect_state 5120 10240 "the checker planes (order 1)" 'lit > 1500'
# The wipe reaches black some 360 ms before order 8: after the flower
# leaves the logo (order 7, row 32) and before the ripple.
expect_state 38400 41960 "the logo wiped to black at the end of order 7" 'lit == 0'
expect_state 40960 46080 "the red ripple from order 8" 'lit > 1500 && text == 0'
expect_state 72800 74800 "a credits page in order 14" 'text > 200'
expect_state 83000 85000 "the sprite swarm over the rotozoom (order 16)" 'lit > 1500 && text == 0'
# Black closes over the checker in the last second before order 35.
expect_state 177600 180200 "black cells closed over the checker in order 34" 'lit == 0'

# Order 35 ends the show at 179.2 s.
while [ ! -s "$work/status" ]; do
    [ $(( $(now_ms) - origin )) -lt 190000 ] || fail "the show did not end by itself by 190 s of its clock"
    sleep 0.1
done
stop_watch
watch_summary
[ "$(cat "$work/status")" = 0 ] || fail "exit status $(cat "$work/status")"
echo "ok: ended by itself after $(( ($(now_ms) - origin) / 100 ))00 ms with status 0"
[ "$(t display -p -t show '#{alternate_on} #{cursor_flag}')" = "0 1" ] ||
    fail "the terminal was not given back (alternate screen, cursor)"

# The scene starts, on the show's own clock: every scene from 1 to 24, in
# order, the first start of each within a second of its place in the music
# (its first order and row). A scene may restart its clock on the frames
# right after its start (the counter that drives restarts catches up), so a
# scene may be reported more than once.
awk '
    BEGIN {
        split("2:0 6:0 7:0 7:32 8:0 9:0 10:0 11:0 11:32 12:0 14:0 14:32 15:0 19:0 23:0 23:32 24:0 26:0 30:0 30:32 30:52 31:0 34:0 34:16", at, " ")
        last = 0
    }
    NR > 1 && $5 < last { print "scene " $5 " reported after scene " last; bad = 1; exit }
    NR > 1 && $5 != last { first[$5] = $2; last = $5 }
    END {
        if (bad) exit 1
        for (i = 1; i <= 24; i++) {
            split(at[i], p, ":"); want = p[1] * 5120 + p[2] * 80
            if (!(i in first)) { print "scene " i " never started"; exit 1 }
            if (first[i] < want - 1000 || first[i] > want + 1000) {
                print "scene " i " started at " first[i] " ms of the show, expected " want " (order " p[1] ", row " p[2] ")"; exit 1
            }
        }
        print "ok: scenes 1 to 24 started in order, each within a second of its order and row"
    }' "$work/scenes" || fail "scene report: $(tr '\n' ';' < "$work/scenes")"
