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

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# start COLUMNS OPTIONS: the show in a fresh COLUMNSx50 pane, stderr kept.
# The show reports its scene starts (GLYPHWERK_SCENE_REPORT); its first
# line dates the show's clock (origin, in wall ms). Waits are limited to 30 s
# of a machine busy with other work (start-up and exit take well under 5 s
# with both cores busy).
start() {
    t kill-session -t wide 2> /dev/null || true
    rm -f "$work/status" "$work/err" "$work/scenes"
    t -f /dev/null new-session -d -s wide -x "$1" -y 50 \
        "cd '$BUILD_DIR' && GLYPHWERK_SCENE_REPORT='$work/scenes' '$GLYPHWERK' --mute $2 2> '$work/err'; echo \$? > '$work/status'; sleep 600"
    begun=$(now_ms)
    until [ -s "$work/scenes" ] && [ "$(t display -p -t wide '#{alternate_on}')" = 1 ]; do
        [ $(( $(now_ms) - begun )) -lt 30000 ] || fail "the show did not start and take the screen within 30 s"
        sleep 0.05
    done
    origin=$(awk 'NR == 1 { printf "%.0f\n", $1 - $2 }' "$work/scenes")
}

# wait_for_pane UNTIL_MS PATTERN [PATTERN2]: until the pane shows PATTERN
# (and PATTERN2) (grep -E); fails when the show's clock passes UNTIL_MS.
wait_for_pane() {
    until t capture-pane -p -t wide > "$work/pane" && grep -qE "$2" "$work/pane" && grep -qE "${3:-.}" "$work/pane"; do
        [ $(( $(now_ms) - origin )) -lt "$1" ] || { echo "e2e_wide_cells: waited until $1 ms of the show for: $2 ${3:-}"; return 1; }
        sleep 0.1
    done
}

quit() {
    t send-keys -t wide Escape
    begun=$(now_ms)
    while [ ! -s "$work/status" ]; do
        [ $(( $(now_ms) - begun )) -lt 30000 ] || fail "no exit within 30 s of Escape"
        sleep 0.1
    done
    [ "$(cat "$work/status")" = 0 ] || fail "exit status $(cat "$work/status")"
}

# 160x50, cells chosen by the program: wide. The logo comes in through the
# plasma from about 25 s and stays with the flowers until order 7, row 32
# (38.4 s of the show's clock); wait for its text and its bottom row to be
# whole, no later than a second past that. The blank cells between the
# words are the plasma's to show or hide (they may hold the canvas's half
# blocks at any moment), so only the words must be whole.
start 160 ""
wait_for_pane 39400 'r e a l - t i m e .{2}t e x t .{2}m o d e .{2}d e m o' '^░{160}$' || fail "no whole logo in wide cells"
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
    # The checker planes come in at 3.6 s of the show's clock and stay to 10.2 s.
    wait_for_pane 11240 '▄|▀' || fail "nothing drawn at 120x50 ($cells)"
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
