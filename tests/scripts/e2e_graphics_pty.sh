#!/bin/sh
# The real program on a pty played by a fake terminal (tests/e2e/
# fake_terminal.cpp) that answers as kitty, as xterm with sixel, with no
# graphics, or not at all: auto picks kitty, sixel, cells and (after the
# time-out) cells; an explicit --output is kept whatever the answer, and
# --output cells asks nothing. Escape and SIGTERM both give the terminal
# back with the image deleted and sixel display mode reset; a suspend does
# too, and the resume takes it again and redraws. A terminal too short for
# the picture is asked to grow; one that does not is told at exit.
set -eu
: "${GLYPHWERK:?}" "${BUILD_DIR:?}"
cd "$BUILD_DIR"
fake=$BUILD_DIR/tests/fake-terminal
failed=0
run() {  # ANSWER EXPECT EXIT OPTIONS...
    answer=$1 expect=$2 way=$3
    shift 3
    echo "== terminal answers $answer, glyphwerk $*: expect $expect, quit by $way"
    "$fake" "$answer" "$expect" "$way" -- "$GLYPHWERK" --mute "$@" || failed=1
}
run kitty kitty esc
run sixel sixel term
run plain cells esc
run silent cells esc
run silent kitty esc --output kitty
run sixel sixel esc --output sixel
run kitty cells esc --output cells
run kitty kitty suspend
run sixel sixel suspend
run small sixel esc
run small-fixed sixel esc
[ "$failed" -eq 0 ] || { echo "e2e_graphics_pty: failed"; exit 1; }
echo "e2e_graphics_pty: ok"
