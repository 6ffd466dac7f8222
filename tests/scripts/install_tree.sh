# An installed copy finds its data from any working directory: install the
# build into a scratch prefix, then run a frame from / and compare it with
# the same frame from the build tree. The manual page and the AppStream file
# are installed with it, and DESTDIR stages the whole tree as packagers use it.
set -eu
: "${BUILD_DIR:?}" "${GLYPHWERK:?}"
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$BUILD_DIR" --prefix "$prefix" > /dev/null
[ -x "$prefix/bin/glyphwerk" ] || { echo "no program in $prefix/bin"; exit 1; }
[ -s "$prefix/share/glyphwerk/data/velmora.bin" ] || { echo "no data in $prefix/share/glyphwerk/data"; exit 1; }
grep -q '^Exec=glyphwerk --window$' "$prefix/share/applications/glyphwerk.desktop" || { echo "no desktop entry"; exit 1; }
[ -s "$prefix/share/icons/hicolor/256x256/apps/glyphwerk.png" ] || { echo "no desktop icon"; exit 1; }
[ -s "$prefix/share/man/man6/glyphwerk.6" ] || { echo "no manual page in $prefix/share/man/man6"; exit 1; }
[ -s "$prefix/share/metainfo/org.glyphwerk.glyphwerk.metainfo.xml" ] || { echo "no AppStream metainfo"; exit 1; }
# A packager's staged install: everything under DESTDIR, nothing in the prefix.
DESTDIR=$prefix/stage cmake --install "$BUILD_DIR" --prefix /opt/glyphwerk-test > /dev/null
[ -x "$prefix/stage/opt/glyphwerk-test/bin/glyphwerk" ] && [ -s "$prefix/stage/opt/glyphwerk-test/share/man/man6/glyphwerk.6" ] ||
    { echo "cmake --install with DESTDIR did not stage the program and its manual page"; exit 1; }
[ ! -e /opt/glyphwerk-test ] || { echo "cmake --install with DESTDIR wrote into /opt/glyphwerk-test"; exit 1; }
installed=$(cd / && echo "100000 11 16" | "$prefix/bin/glyphwerk" --frames | cksum)
built=$(cd "$BUILD_DIR" && echo "100000 11 16" | "$GLYPHWERK" --frames | cksum)
[ "$installed" = "$built" ] || { echo "the installed program drew a different frame"; exit 1; }
# The capture module goes with it, and the installed program finds it in
# its own tree (not the configured prefix) and writes a video with it.
if [ -e "$BUILD_DIR/glyphwerk-capture.so" ]; then
    module=$(find "$prefix/lib" -name glyphwerk-capture.so -path '*/glyphwerk/*' ! -path "$prefix/stage/*")
    [ -n "$module" ] || { echo "no capture module under $prefix/lib"; exit 1; }
    (cd / && "$prefix/bin/glyphwerk" --capture "$prefix/short.mkv" --quiet --from 10 --to 10.5) ||
        { echo "the installed program's --capture failed"; exit 1; }
    [ -s "$prefix/short.mkv" ] || { echo "the installed program's --capture wrote no video"; exit 1; }
    echo "ok: the installed capture module ($module) wrote $(wc -c < "$prefix/short.mkv") bytes"
fi
echo "ok: installed tree runs from / ($installed)"
