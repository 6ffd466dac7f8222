# An installed copy finds its data from any working directory: install the
# build into a scratch prefix, then run a frame from / and compare it with
# the same frame from the build tree.
set -eu
: "${BUILD_DIR:?}" "${GLYPHWERK:?}"
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$BUILD_DIR" --prefix "$prefix" > /dev/null
[ -x "$prefix/bin/glyphwerk" ] || { echo "no program in $prefix/bin"; exit 1; }
[ -s "$prefix/share/glyphwerk/data/velmora.bin" ] || { echo "no data in $prefix/share/glyphwerk/data"; exit 1; }
grep -q '^Exec=glyphwerk --window$' "$prefix/share/applications/glyphwerk.desktop" || { echo "no desktop entry"; exit 1; }
[ -s "$prefix/share/icons/hicolor/256x256/apps/glyphwerk.png" ] || { echo "no desktop icon"; exit 1; }
installed=$(cd / && echo "100000 11 16" | "$prefix/bin/glyphwerk" --frames | cksum)
built=$(cd "$BUILD_DIR" && echo "100000 11 16" | "$GLYPHWERK" --frames | cksum)
[ "$installed" = "$built" ] || { echo "the installed program drew a different frame"; exit 1; }
echo "ok: installed tree runs from / ($installed)"
