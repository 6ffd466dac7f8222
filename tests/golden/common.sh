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

# walk_script FIRST_TICK: the scene walk's frames script (tests/scripts/walk_scenes.sh):
# every order 0..35 with each row split, then jumps back and forth, very
# long scene clocks, a clock that steps backwards, negative positions and a
# tick that wraps past 2^32.
walk_script() {
    tick=$1
    order=0
    while [ $order -le 35 ]; do
        for row in 0 15 16 31 32 51 52 55 56 59 60 63; do
            echo "$tick $order $row"
            tick=$(( (tick + 37) % 4294967296 ))
        done
        order=$((order + 1))
    done
    for pair in "20 0" "3 10" "34 20" "0 0" "30 40" "6 5" "26 0" "13 0" "-5 -7" "36 0" "7 99" "2147483647 2147483647" "-2147483648 -2147483648"; do
        echo "$tick $pair"
        tick=$(( (tick + 1234567) % 4294967296 ))
    done
    # long scene clocks: hours, days, then a clock that runs backwards
    for step in 10000000 100000000 2000000000 2200000000; do
        tick=$(( (tick + step) % 4294967296 ))
        for pair in "6 0" "7 40" "11 10" "12 0" "19 0" "24 0" "33 0" "34 40" "3 0"; do
            echo "$tick $pair"
        done
    done
}
