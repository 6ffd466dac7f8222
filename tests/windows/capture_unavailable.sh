# The Windows build has no video capture: --capture must say so in one
# line, exit 1 and write nothing, as any build without FFmpeg's libraries.
set -eu
. "$SOURCE_DIR/tests/windows/wine.sh"
work=$(mktemp -d)
trap 'wine_done; rm -rf "$work"' EXIT
printf '#!/bin/sh\nexec wine "%s" "$@"\n' "$GLYPHWERK" > "$work/glyphwerk"
chmod +x "$work/glyphwerk"
GLYPHWERK="$work/glyphwerk" sh "$SOURCE_DIR/tests/capture/unavailable.sh"
