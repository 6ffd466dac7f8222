# Golden pictures: a few frames drawn by the cell rasteriser (half blocks,
# text, box drawing) must keep their checksums in tests/golden/pictures.sha256.
# On a difference the pictures are written beside the build as PNGs to look
# at; UPDATE=1 rewrites the checksums after an intended change.
set -eu
: "${GLYPHWERK:?}" "${BUILD_DIR:?}" "${SOURCE_DIR:?}" "${DATA_DIR:?}"
golden="$SOURCE_DIR/tests/golden"
PREVIEW="$BUILD_DIR/tools/art/glyphwerk-preview"
. "$golden/common.sh"
. "$golden/pictures.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
golden_pictures "$work" > "$work/actual.sha256"
if [ "${UPDATE:-0}" = 1 ]; then
    cp "$work/actual.sha256" "$golden/pictures.sha256"
    echo "wrote $golden/pictures.sha256"
    exit 0
fi
if ! diff "$golden/pictures.sha256" "$work/actual.sha256"; then
    out="$BUILD_DIR/golden-pictures"
    mkdir -p "$out"
    for ppm in "$work"/picture-*.ppm; do
        name=$(basename "$ppm" .ppm)
        "$PREVIEW" --font "$work/data/cellfont.raw" --frames "$work/records" --frame "${name#picture-}" "$out/$name.png"
    done
    echo "the pictures differ (lines above: expected <, actual >); see $out/*.png"
    echo "if the change is intended: UPDATE=1 ctest --test-dir build -R golden_pictures"
    exit 1
fi
echo "golden pictures: $(wc -l < "$work/actual.sha256") pictures match"
