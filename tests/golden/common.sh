# Shared by the golden-frame and walk scripts (sourced, not run as a test).
# golden_data_dir DIR: lays out DIR/data with the build's generated data
# files, so the frames depend on nothing else in the working directory.

# The files frames mode reads (the music module is not played there).
GOLDEN_DATA_FILES="fontti.raw cloud.raw kukka01.3df credits.bin velmora.bin vaduzevurir3.bin tml4.bin"

golden_data_dir() {
    mkdir -p "$1/data"
    for name in $GOLDEN_DATA_FILES; do
        [ -f "$DATA_DIR/$name" ] || { echo "$DATA_DIR/$name is not built (build the data target)"; return 1; }
        cp "$DATA_DIR/$name" "$1/data/$name"
    done
}

# SHA-256 of the data a run used, one line per file, for the golden notes.
golden_data_sums() {
    (cd "$1/data" && sha256sum $GOLDEN_DATA_FILES)
}
