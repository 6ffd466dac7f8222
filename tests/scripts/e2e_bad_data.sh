# A broken installation must be named before the terminal is touched: for
# each data file, missing or damaged, the program prints one line naming it,
# exits with status 1 and writes nothing to the terminal. The music module is
# the exception: a warning, then the show stays on its opening scene until
# Escape.
set -eu
command -v script > /dev/null || { echo "SKIP: script(1) not installed"; exit 0; }

work=$(mktemp -d)
t() { tmux -S "$work/sock" "$@"; }
trap 't kill-server 2> /dev/null || true; rm -rf "$work"' EXIT
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# running SESSION WHAT: waits (30 s at most, a machine busy with other work
# included) for the show in SESSION to draw its opening scene's checker
# planes (3.6 s in), so that Escape comes when frames are being drawn.
running() {
    begun=$(now_ms)
    until t capture-pane -p -t "$1" 2> /dev/null | grep -q -e '▄' -e '▀'; do
        [ $(( $(now_ms) - begun )) -lt 30000 ] || { echo "FAIL: $2: the show drew nothing within 30 s"; cat "$work"/*/err 2> /dev/null; exit 1; }
        sleep 0.05
    done
}

# ended DIR WHAT: waits (30 s at most) for the status the show in DIR left.
ended() {
    begun=$(now_ms)
    until [ -s "$1/status" ]; do
        [ $(( $(now_ms) - begun )) -lt 30000 ] || { echo "FAIL: $2: no exit within 30 s of Escape"; cat "$1/err"; exit 1; }
        sleep 0.05
    done
}

# $1 file, $2 damage: missing | short | long
check_broken() {
    dir="$work/$1-$2"
    mkdir -p "$dir"
    cp -r "$DATA_DIR" "$dir/data"
    case $2 in
        missing) rm "$dir/data/$1" ;;
        short) head -c 20 "$DATA_DIR/$1" > "$dir/data/$1" ;;
        long) head -c 100 /dev/zero >> "$dir/data/$1" ;;
    esac
    # script(1) gives the program a terminal, so it gets as far as the checks.
    status=0
    (cd "$dir" && timeout 60 script -qec "'$GLYPHWERK' 2> '$dir/err'" "$dir/typescript" > /dev/null) || status=$?
    if [ "$status" -eq 124 ]; then
        echo "FAIL: $1 $2: still running after 60 s, expected to stop at its data check"; cat "$dir/err"; exit 1
    fi
    if [ "$status" -ne 1 ]; then
        echo "FAIL: $1 $2: exit status $status, expected 1"; cat "$dir/err"; exit 1
    fi
    if [ "$(grep -c "data/$1" "$dir/err")" -ne 1 ]; then
        echo "FAIL: $1 $2: expected one line naming the file, got:"; cat "$dir/err"; exit 1
    fi
    if grep -q "$(printf '\033')" "$dir/typescript"; then
        echo "FAIL: $1 $2: the terminal was written to"; exit 1
    fi
    echo "ok: $1 $2: $(grep "data/$1" "$dir/err")"
}

# The mesh ignores trailing bytes and the wide picture may carry more rows,
# so those two are damaged by cutting them short.
check_broken fontti.raw missing
check_broken cloud.raw long
check_broken kukka01.3df missing
check_broken kukka01.3df short
check_broken credits.bin short
check_broken velmora.bin long
check_broken vaduzevurir3.bin short
check_broken tml4.bin long

# Without its module the show warns and runs on; Escape ends it with 0.
dir="$work/no-module"
mkdir -p "$dir"
cp -r "$DATA_DIR" "$dir/data"
rm -f "$dir/data/bubblin2.xm"
t -f /dev/null new-session -d -s no-module -x 80 -y 50 -c "$dir" \
    "'$GLYPHWERK' --mute 2> '$dir/err'; echo \$? > '$dir/status'; sleep 30"
running no-module "no module"
t send-keys -t no-module Escape
ended "$dir" "no module"
if [ "$(cat "$dir/status" 2> /dev/null)" != 0 ]; then
    echo "FAIL: no module: status '$(cat "$dir/status" 2> /dev/null)', expected 0"; cat "$dir/err"; exit 1
fi
grep -q "bubblin2.xm" "$dir/err" || { echo "FAIL: no module: no warning naming it"; cat "$dir/err"; exit 1; }
echo "ok: bubblin2.xm missing: $(head -n 1 "$dir/err")"

# Whatever keeps the module from playing, one line names it and says what
# the show does without it, and nothing on the way out may fail: a module
# path that is a symlink loop once aborted the program at the end of the
# show. The missing case runs without --mute, where a line about the audio
# device would have come too. A damaged header declaring 65535 patterns, or
# 65535 rows in a pattern, is refused before the terminal is taken (loading
# it would take seconds and hundreds of MB).
for case in missing loop garbage patterns rows; do
    dir="$work/music-$case"
    mkdir -p "$dir"
    cp -r "$DATA_DIR" "$dir/data"
    rm -f "$dir/data/bubblin2.xm"
    options=--mute
    case $case in
        missing) options= ;;
        loop) ln -s bubblin2.xm "$dir/data/bubblin2.xm" ;;
        garbage) printf 'no module here\n' > "$dir/data/bubblin2.xm" ;;
        patterns | rows)
            cp "$DATA_DIR/bubblin2.xm" "$dir/data/bubblin2.xm"
            at=70  # the pattern count, or the first pattern's rows
            [ $case = rows ] && at=$((60 + $(od -An -tu4 -j60 -N4 "$dir/data/bubblin2.xm") + 5))
            printf '\377\377' | dd of="$dir/data/bubblin2.xm" bs=1 seek=$at conv=notrunc 2> /dev/null ;;
    esac
    t -f /dev/null new-session -d -s "$case" -x 80 -y 50 -c "$dir" \
        "'$GLYPHWERK' $options 2> '$dir/err'; echo \$? > '$dir/status'; sleep 30"
done
for case in missing loop garbage patterns rows; do
    dir="$work/music-$case"
    running "$case" "module $case"
    t send-keys -t "$case" Escape
    ended "$dir" "module $case"
    if [ "$(cat "$dir/status" 2> /dev/null)" != 0 ]; then
        echo "FAIL: module $case: status '$(cat "$dir/status" 2> /dev/null)', expected 0"; cat "$dir/err"; exit 1
    fi
    if [ "$(wc -l < "$dir/err")" -ne 1 ] || ! grep -q "data/bubblin2.xm: .*; without music the show stays on its opening scene until Escape$" "$dir/err"; then
        echo "FAIL: module $case: expected one line saying what the show does without music, got:"; cat "$dir/err"; exit 1
    fi
    echo "ok: module $case: $(cat "$dir/err")"
done

# A path quoted in a message cannot drive the terminal: the program, copied
# into a directory whose name holds an escape sequence, names its data files
# there with the control bytes spelled out.
odd="$work/odd$(printf '\033')[2J"
mkdir -p "$odd"
cp "$GLYPHWERK" "$odd/glyphwerk"
cp -r "$DATA_DIR" "$odd/data"
rm "$odd/data/fontti.raw"
status=0
(cd "$work" && "$odd/glyphwerk" --frames < /dev/null 2> "$work/odd-err") || status=$?
if [ "$status" -ne 1 ] || grep -q "$(printf '\033')" "$work/odd-err" || ! grep -qF 'odd\x1b[2J/data/fontti.raw: missing' "$work/odd-err"; then
    echo "FAIL: odd path: status $status, expected 1 and the path escaped, got:"; cat -v "$work/odd-err"; exit 1
fi
echo "ok: odd path: $(cat "$work/odd-err")"
