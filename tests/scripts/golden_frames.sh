# Golden frames: frames mode over tests/golden/frames.script, compared byte
# for byte with the checked-in records. On a difference it lists the frames
# and cells that differ; tests/golden/update.sh regenerates the records after
# an intended change.
set -eu
golden="$SOURCE_DIR/tests/golden"
. "$golden/common.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
golden_data_dir "$work"
(cd "$work" && "$GLYPHWERK" --frames < "$golden/frames.script" > "$work/actual.bin")
gzip -dc "$golden/frames.bin.gz" > "$work/expected.bin"

if ! perl "$golden/compare_records.pl" "$work/expected.bin" "$work/actual.bin" "$golden/frames.script"; then
    golden_data_sums "$work" > "$work/data.sha256"
    if ! cmp -s "$golden/data.sha256" "$work/data.sha256"; then
        echo "the data files differ from those the records were made with:"
        diff "$golden/data.sha256" "$work/data.sha256" || true
    fi
    echo "if the change is intended, run tests/golden/update.sh and review the frames"
    exit 1
fi
echo "golden frames: $(($(wc -c < "$work/actual.bin") / 8001)) frames match"
