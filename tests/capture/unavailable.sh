# A build without FFmpeg's libraries: --capture says so in one line, exits
# 1 and writes nothing.
set -eu
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
"$GLYPHWERK" --capture "$work/show.mp4" --to 1 2>"$work/errors" >/dev/null || status=$?
[ "$status" -eq 1 ] || { echo "status $status, expected 1"; exit 1; }
grep -q "not available in this build" "$work/errors" || { echo "stderr:"; cat "$work/errors"; exit 1; }
[ "$(wc -l < "$work/errors")" -eq 1 ] || { echo "more than one line:"; cat "$work/errors"; exit 1; }
[ ! -e "$work/show.mp4" ] || { echo "a file was written"; exit 1; }
echo "capture unavailable: said so"
