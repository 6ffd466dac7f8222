#!/bin/sh
# Wide cells in a real terminal (tmux). At 160x50 the show is drawn two
# columns a cell: the logo's text comes out letter, blank, letter; its lines
# stay unbroken and twice as long; its rule and shaded rows span all 160
# columns. At 120x50 there is no room: the frame is drawn in narrow cells,
# centred, and asking for wide cells says so once at exit.
set -eu
# Patterns and lengths count characters, not bytes.
export LC_ALL=C.UTF-8
: "${GLYPHWERK:?}" "${BUILD_DIR:?}"
command -v tmux > /dev/null || { echo "e2e_wide_cells: tmux is not installed"; exit 1; }

work=$(mktemp -d)
t() { tmux -S "$work/sock" "$@"; }
trap 't kill-server 2> /dev/null || true; rm -rf "$work"' EXIT
fail() {
    echo "e2e_wide_cells: $*"
    echo "--- pane:"
    t capture-pane -p -t wide 2> /dev/null | grep -v '^$' | tail -12 || true
    exit 1
}

# start COLUMNS OPTIONS: the show in a fresh COLUMNSx50 pane, stderr kept.
start() {
    t kill-session -t wide 2> /dev/null || true
    rm -f "$work/status" "$work/err"
    t -f /dev/null new-session -d -s wide -x "$1" -y 50 \
        "cd '$BUILD_DIR' && '$GLYPHWERK' --mute $2 2> '$work/err'; echo \$? > '$work/status'; sleep 600"
    i=0
    until [ "$(t display -p -t wide '#{alternate_on}')" = 1 ]; do
        i=$((i + 1)); [ $i -le 500 ] || fail "the show did not take the screen"; sleep 0.01
    done
}

# wait_for_pane SECONDS PATTERN [PATTERN2]: until the pane shows PATTERN
# (and PATTERN2) (grep -E).
wait_for_pane() {
    i=0
    until t capture-pane -p -t wide > "$work/pane" && grep -qE "$2" "$work/pane" && grep -qE "${3:-.}" "$work/pane"; do
        i=$((i + 1)); [ $i -le $(($1 * 10)) ] || return 1; sleep 0.1
    done
}

quit() {
    t send-keys -t wide Escape
    i=0
    while [ ! -s "$work/status" ]; do i=$((i + 1)); [ $i -le 100 ] || fail "no exit on Escape"; sleep 0.1; done
    [ "$(cat "$work/status")" = 0 ] || fail "exit status $(cat "$work/status")"
}

# 160x50, cells chosen by the program: wide. The logo comes in through the
# plasma from about 25 s and stays with the flowers until about 38 s; wait
# until its text and its bottom row are whole. The blank cells between the
# words are the plasma's to show or hide (they may hold the canvas's half
# blocks at any moment), so only the words must be whole.
start 160 ""
wait_for_pane 45 'r e a l - t i m e .{2}t e x t .{2}m o d e .{2}d e m o' '^░{160}$' || fail "no whole logo in wide cells"
# Lines run to the right edge of their last cell: every run of ─ or ═ ends
# in an odd (right-hand) column, 0-based.
broken=$(perl -CSD -ne 'while (/[─═]+/g) { $n++ if pos() % 2 } END { print $n + 0 }' "$work/pane")
[ "$broken" -eq 0 ] || fail "$broken lines stop in the middle of a cell"
grep -qE '═{28}' "$work/pane" || fail "the logo's long double line is not twice as long"
grep -qE '^─{14}' "$work/pane" || grep -qE '─{18}' "$work/pane" || fail "no single lines twice as long"
[ "$(wc -l < "$work/pane")" -eq 50 ] || fail "the frame is not 50 rows"
quit
if grep -q 'cells' "$work/err"; then fail "a word about cells in wide cells: $(cat "$work/err")"; fi
echo "ok: wide cells at 160x50"

# 120x50: narrow cells, centred (20 columns of border each side).
for cells in "" "--cells wide"; do
    start 120 "$cells"
    wait_for_pane 10 '▄|▀' || fail "nothing drawn at 120x50 ($cells)"
    sleep 1
    t capture-pane -p -t wide > "$work/pane"
    outside=$(perl -CSD -ne 'chomp; $n += (substr($_, 0, 20) . (length > 100 ? substr($_, 100) : "")) =~ tr/ //c;
                            END { print $n + 0 }' "$work/pane")
    [ "$outside" -eq 0 ] || fail "$outside cells drawn outside the centred 80 columns ($cells)"
    quit
    if [ -n "$cells" ]; then
        grep -q 'too small for wide cells (160x50): the show was drawn in narrow cells' "$work/err" ||
            fail "no word about the narrow fall back: $(cat "$work/err")"
        [ "$(grep -c 'cells' "$work/err")" -eq 1 ] || fail "said more than once: $(cat "$work/err")"
    elif grep -q 'cells' "$work/err"; then
        fail "a word about cells when narrow was the program's choice: $(cat "$work/err")"
    fi
done
echo "ok: narrow cells at 120x50, and a word at exit when wide was asked for"
