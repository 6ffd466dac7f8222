#!/bin/sh
# Regenerates the golden frame records from the current build:
#   tests/golden/update.sh [BUILD_DIR]     (default: build)
# Look at the frames before committing them (the art previewer renders
# frames-mode records), and review the data notes in data.sha256.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
build=$(cd "$build" && pwd)
GLYPHWERK=$build/glyphwerk
DATA_DIR=$build/data
. "$here/common.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
golden_data_dir "$work"
(cd "$work" && "$GLYPHWERK" --frames < "$here/frames.script" > "$work/frames.bin")
gzip -n -9 -c "$work/frames.bin" > "$here/frames.bin.gz"
golden_data_sums "$work" > "$here/data.sha256"
echo "wrote $here/frames.bin.gz ($(($(wc -c < "$work/frames.bin") / 8001)) frames) and data.sha256"
