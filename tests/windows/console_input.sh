# The Windows console backend's keyboard under wine in a tmux pane: 4 KB
# pasted do not end the show, and an Escape right behind another 4 KB
# pasted ends it within 5 s with status 0 (read one record a call, the
# paste alone took longer than 16 s to get through).
set -eu
. "$SOURCE_DIR/tests/windows/wine.sh"
looks="perl $SOURCE_DIR/tests/e2e/pane_looks.pl --foreground"

work=$(mktemp -d)
t() { tmux -S "$work/sock" "$@"; }
trap 't kill-server 2> /dev/null || true; wine_done; rm -rf "$work"' EXIT
fail() { echo "console_input: $*"; [ ! -s "$work/err" ] || sed 's/^/  stderr: /' "$work/err"; exit 1; }
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

head -c 3000 /dev/urandom | base64 -w 64 | head -c 4096 > "$work/paste"
t -f /dev/null new-session -d -s show -x 80 -y 50 \
    "cd '$work' && wine '$GLYPHWERK' 2> '$work/err'; echo \$? > '$work/status'; sleep 600"
# The show has the console once its first scene lights the pane.
begun=$(now_ms)
until t capture-pane -e -p -t show | $looks | grep -q '^lit=[1-9]'; do
    [ $(( $(now_ms) - begun )) -lt 60000 ] || fail "waited 60 s for the show's first picture"
    [ ! -s "$work/status" ] || fail "ended early with status $(cat "$work/status")"
    sleep 0.05
done
echo "ok: the show is on"

t load-buffer "$work/paste"
t paste-buffer -t show
pasted=$(now_ms)
while [ $(( $(now_ms) - pasted )) -lt 2000 ]; do
    [ ! -s "$work/status" ] || fail "a paste without Escape ended the show (status $(cat "$work/status"))"
    sleep 0.05
done
echo "ok: 4 KB pasted, the show goes on for 2 s after"

t paste-buffer -t show
t send-keys -t show Escape
sent=$(now_ms)
until [ -s "$work/status" ]; do
    [ $(( $(now_ms) - sent )) -lt 5000 ] || fail "waited 5 s for an Escape behind 4 KB pasted to end the show"
    sleep 0.05
done
[ "$(cat "$work/status")" = 0 ] || fail "Escape behind a paste: exit status $(cat "$work/status")"
echo "ok: an Escape behind 4 KB pasted ended the show in $(( $(now_ms) - sent )) ms, status 0"
