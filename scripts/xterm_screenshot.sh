#!/bin/sh
# A screenshot of the show in xterm (DejaVu Sans Mono 10) on a virtual X
# server, at the logo, in wide cells, and the picture's aspect measured.
#   scripts/xterm_screenshot.sh [BUILD_DIR] [OUT.png] [GLYPHWERK OPTIONS...]
#   (defaults: build, docs/xterm-wide-cells.png, nothing)
# The show runs inside tmux inside the xterm, only so that the script can
# tell from the pane when the logo is up; tmux's status line is off, so the
# xterm shows the program's 160x50 cells and nothing else.
set -eu
export LC_ALL=C.UTF-8
source_dir=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-build}" && pwd)
out=${2:-$source_dir/docs/xterm-wide-cells.png}
[ $# -gt 0 ] && shift
[ $# -gt 0 ] && shift
options="$*"
for tool in Xvfb xterm xwd xwininfo tmux; do
    command -v $tool > /dev/null || { echo "xterm_screenshot: $tool is missing (scripts/install-deps.sh)"; exit 1; }
done
convert=/usr/bin/convert  # ImageMagick's

work=$(mktemp -d)
display=:$((50 + $$ % 40))
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb=$!
t() { tmux -S "$work/sock" "$@"; }
cleanup() {
    t kill-server 2> /dev/null || true
    [ -n "${xterm:-}" ] && kill "$xterm" 2> /dev/null || true
    kill "$xvfb" 2> /dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
sleep 1
export DISPLAY=$display

printf 'set -g status off\n' > "$work/tmux.conf"
xterm -fa 'DejaVu Sans Mono' -fs 10 -geometry 160x50+0+0 -title glyphwerk \
    -e tmux -S "$work/sock" -f "$work/tmux.conf" new-session -s shot \
    "cd '$build' && ./glyphwerk --mute $options" &
xterm=$!

# The logo is wiped in with the flower about 30 s into the show.
i=0
until t capture-pane -p -t shot 2> /dev/null > "$work/pane" &&
    grep -q 'r e a l - t i m e' "$work/pane" && grep -qE '^░{160}$' "$work/pane"; do
    i=$((i + 1)); [ $i -le 600 ] || { echo "xterm_screenshot: the logo did not come up"; exit 1; }
    sleep 0.1
done
sleep 0.2

window=$(xwininfo -root -tree | awk '/"glyphwerk"/ { print $1; exit }')
xwd -silent -id "$window" | "$convert" xwd:- "$out"

# The frame fills the text area: the window less xterm's internal border
# (2 pixels a side). The lit picture's bounding box is measured as well.
size=$(xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w - 4, h - 4 }')
lit=$("$convert" "$out" -fuzz 1% -trim -format '%w %h' info:)
echo "$size" | awk '{ printf "text area (the frame): %dx%d pixels, aspect %.3f\n", $1, $2, $1 / $2 }'
echo "$lit" | awk '{ printf "lit picture: %dx%d pixels, aspect %.3f\n", $1, $2, $1 / $2 }'
echo "screenshot: $out"
