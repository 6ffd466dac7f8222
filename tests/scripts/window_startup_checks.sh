# Before a window opens: a missing or damaged cell font is named in one line
# with status 1 (outputs that draw no pixels do not need it); a window that
# cannot open says why with status 1, in our line alone when DISPLAY names
# a display that is not there; with neither a terminal nor a display
# the program says so with status 2. No X server is needed: each case ends
# before one would be used.
set -eu
: "${GLYPHWERK:?}" "${DATA_DIR:?}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "window_startup_checks: $*"; sed 's/^/  stderr: /' "$work/err"; exit 1; }

# run DIR EXPECTED-STATUS ARGS...: runs with stdout not a terminal and no
# display, from DIR.
run() {
    dir=$1 expected=$2
    shift 2
    status=0
    (cd "$dir" && env -u DISPLAY -u WAYLAND_DISPLAY "$GLYPHWERK" "$@" < /dev/null > "$work/out" 2> "$work/err") ||
        status=$?
    [ "$status" = "$expected" ] || fail "$*: exit status $status, expected $expected"
}

# $1 damage: missing | short | zeroed (the right size, but no font in it)
check_font() {
    dir="$work/$1"
    mkdir -p "$dir"
    cp -r "$DATA_DIR" "$dir/data"
    case $1 in
        missing) rm "$dir/data/cellfont.raw" ;;
        short) head -c 100 "$DATA_DIR/cellfont.raw" > "$dir/data/cellfont.raw" ;;
        zeroed) head -c 2048 /dev/zero > "$dir/data/cellfont.raw" ;;
    esac
    run "$dir" 1 --window --mute
    [ "$(wc -l < "$work/err")" -eq 1 ] && grep -q "data/cellfont.raw" "$work/err" ||
        fail "cell font $1: expected one line naming data/cellfont.raw"
    echo "ok: cell font $1: $(cat "$work/err")"
    # Frames mode without a window draws no pixels and does not need it.
    echo "0 0 0" > "$work/script"
    (cd "$dir" && "$GLYPHWERK" --frames < "$work/script" > /dev/null 2> "$work/err") ||
        fail "cell font $1: frames mode without a window failed"
}
check_font missing
check_font short
check_font zeroed

run "$DATA_DIR/.." 1 --window --mute
grep -q "cannot open a window" "$work/err" || fail "--window without a display: no reason given"
echo "ok: --window without a display: $(cat "$work/err")"

# DISPLAY pointing nowhere (no server on that display; no Wayland, and no
# runtime directory for one to complain about): only our own line.
status=0
(cd "$DATA_DIR/.." && env -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR DISPLAY=:8989 "$GLYPHWERK" --window --mute \
    < /dev/null > "$work/out" 2> "$work/err") || status=$?
[ "$status" = 1 ] || fail "DISPLAY nowhere: exit status $status, expected 1"
[ "$(wc -l < "$work/err")" -eq 1 ] && grep -q "^glyphwerk: cannot open a window" "$work/err" ||
    fail "DISPLAY nowhere: expected our one line alone"
echo "ok: DISPLAY nowhere: $(cat "$work/err")"

run "$DATA_DIR/.." 2 --mute
grep -q "not a terminal" "$work/err" || fail "no terminal, no display: no message"
echo "ok: no terminal and no display: status 2"
