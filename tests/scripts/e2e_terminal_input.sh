#!/bin/sh
# Keyboard input on a pty played by the fake terminal (tests/e2e/
# fake_terminal.cpp): an Escape right behind a 4 KB paste ends the show at
# once (a paste alone does not end it), and a terminal's reply that comes
# after the start-up wait, a byte at a time, is not taken for Escape. And a
# dumb terminal (TERM=dumb) is told it cannot show the show, with status 2
# and no escape sequence sent to it.
set -eu
: "${GLYPHWERK:?}" "${BUILD_DIR:?}"
cd "$BUILD_DIR"
fake=$BUILD_DIR/tests/fake-terminal
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
run() {  # ANSWER EXPECT EXIT OPTIONS...
    answer=$1 expect=$2 way=$3
    shift 3
    echo "== terminal answers $answer, glyphwerk $*: expect $expect, quit by $way"
    "$fake" "$answer" "$expect" "$way" -- "$GLYPHWERK" --mute "$@" || failed=1
}
run plain cells paste
run kitty kitty paste
run late cells esc

echo "== TERM=dumb"
# script(1) gives the program a pty of its own; its status is written last.
TERM=dumb script -qec "'$GLYPHWERK' --mute; echo \"status \$?\"" /dev/null < /dev/null > "$work/dumb" 2>&1 || true
sed 's/^/  /' "$work/dumb"
if grep -q "TERM=dumb) cannot show the show" "$work/dumb" && grep -q "^status 2" "$work/dumb" &&
    ! grep -q "$(printf '\033')" "$work/dumb"; then
    echo "ok: a dumb terminal is told so, status 2, no escape sequences"
else
    echo "FAIL: a dumb terminal: expected one line saying it cannot show the show, status 2, no escapes"
    failed=1
fi
[ "$failed" -eq 0 ] || { echo "e2e_terminal_input: failed"; exit 1; }
echo "e2e_terminal_input: ok"
