# The whole show, silently, in a real terminal (tmux, 80x50), with the
# generated soundtrack keeping time: the pane is sampled at known moments on
# both sides of scene changes that fall on the music's order boundaries, and
# the program must end by itself with status 0 and give the terminal back.
# The show's clock starts with the music, a few milliseconds after the
# alternate screen appears; the samples keep a few hundred ms from every
# change so a busy machine does not flake them.
set -eu
: "${GLYPHWERK:?}" "${BUILD_DIR:?}" "${SOURCE_DIR:?}"
looks="perl $SOURCE_DIR/tests/e2e/pane_looks.pl"

work=$(mktemp -d)
t() { tmux -S "$work/sock" "$@"; }
trap 't kill-server 2> /dev/null || true; rm -rf "$work"' EXIT
fail() { echo "e2e_show: $*"; exit 1; }
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

t -f /dev/null new-session -d -s show -x 80 -y 50 \
    "cd '$BUILD_DIR' && '$GLYPHWERK' --mute 2> '$work/err'; echo \$? > '$work/status'; sleep 600"
i=0
until [ "$(t display -p -t show '#{alternate_on}')" = 1 ]; do
    i=$((i + 1)); [ $i -le 500 ] || fail "the show did not take the screen"; sleep 0.01
done
start=$(now_ms)

# sample AT_MS WHAT TEST: waits until AT_MS after the start, then checks what
# the pane shows (cells lit in a colour, cells of text) with the shell test
# TEST on $lit and $text.
sample() {
    while [ $(( $(now_ms) - start )) -lt "$1" ]; do sleep 0.02; done
    t capture-pane -e -p -t show > "$work/pane"
    counts=$($looks < "$work/pane")
    lit=$(echo "$counts" | sed 's/lit=\([0-9]*\).*/\1/')
    text=$(echo "$counts" | sed 's/.*text=//')
    eval "[ $3 ]" || fail "at $(( $1 / 1000 )).$(( $1 % 1000 / 100 )) s, expected $2 ($3), pane shows lit=$lit text=$text"
    echo "ok at $1 ms: $2 (lit=$lit text=$text)"
}

sample 2000 "black before the planes come in" '$lit -eq 0'
sample 8000 "the checker planes (order 1)" '$lit -gt 1500'
sample 40600 "the logo wiped to black at the end of order 7" '$lit -eq 0'
sample 41600 "the red ripple from order 8" '$lit -gt 1500 -a $text -eq 0'
sample 73800 "a credits page in order 14" '$text -gt 200'
sample 84000 "the sprite swarm over the rotozoom (order 16)" '$lit -gt 1500 -a $text -eq 0'
sample 178600 "black cells closed over the checker in order 34" '$lit -eq 0'

# Order 35 ends the show at 179.2 s.
while [ ! -s "$work/status" ]; do
    [ $(( $(now_ms) - start )) -lt 190000 ] || fail "the show did not end by itself"
    sleep 0.1
done
[ "$(cat "$work/status")" = 0 ] || fail "exit status $(cat "$work/status")"
echo "ok: ended by itself after $(( ($(now_ms) - start) / 100 ))00 ms with status 0"
[ "$(t display -p -t show '#{alternate_on} #{cursor_flag}')" = "0 1" ] ||
    fail "the terminal was not given back (alternate screen, cursor)"
