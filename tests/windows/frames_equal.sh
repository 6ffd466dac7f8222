# Frames mode of the Windows build must give the Linux build's records byte
# for byte: over the golden frames script and over the scene walk (every
# order and row split, jumps, long and backward clocks, a wrapping tick).
set -eu
. "$SOURCE_DIR/tests/windows/wine.sh"
trap 'wine_done; rm -rf "$work"' EXIT
work=$(mktemp -d)
DATA_DIR="$BUILD_DIR/data"
. "$SOURCE_DIR/tests/golden/common.sh"
golden_data_dir "$work" > /dev/null

walk_script 0 > "$work/walk.script"
walk_script 4294967000 > "$work/walk-wrapping.script"

compare() {  # NAME SCRIPT [OPTIONS]
    name=$1 script=$2
    shift 2
    (cd "$work" && "$HOST_BUILD_DIR/glyphwerk" --frames "$@" < "$script" > "$name.linux")
    (cd "$work" && wine "$GLYPHWERK" --frames "$@" < "$script" > "$name.windows")
    frames=$(( $(wc -c < "$work/$name.linux") / 8001 ))
    [ "$frames" -gt 0 ] || { echo "$name: the Linux build wrote no records"; exit 1; }
    if ! cmp "$work/$name.linux" "$work/$name.windows"; then
        perl "$SOURCE_DIR/tests/golden/compare_records.pl" "$work/$name.linux" "$work/$name.windows" "$script" || true
        echo "$name: the Windows build's frames differ from the Linux build's"
        exit 1
    fi
    echo "$name: $frames frames equal"
}
compare golden "$SOURCE_DIR/tests/golden/frames.script"
compare walk "$work/walk.script"
compare walk-wrapping "$work/walk-wrapping.script" --start-tick 4294960000
