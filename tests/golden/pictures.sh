# Shared by the golden-picture test and its update (sourced, not run).
# golden_pictures WORK: runs pictures.script through frames mode and the
# previewer (the program's cell rasteriser) and prints one line per pictured
# frame: the SHA-256 of its 640x400 PPM picture and the script line. The
# pictures are left in WORK/picture-N.ppm, N the record's index.
golden_pictures() {
    golden_data_dir "$1" || return 1
    cp "$DATA_DIR/cellfont.raw" "$1/data/"
    grep -v '^#' "$golden/pictures.script" | grep -v '^$' > "$1/lines"
    sed 's/^run //' "$1/lines" > "$1/script"
    (cd "$1" && "$GLYPHWERK" --frames < "$1/script" > "$1/records") || return 1
    n=0
    while read -r line; do
        case $line in
            run\ *) ;;
            *)
                "$PREVIEW" --font "$1/data/cellfont.raw" --frames --frame "$n" "$1/records" "$1/picture-$n.ppm" ||
                    return 1
                echo "$(sha256sum < "$1/picture-$n.ppm" | cut -d' ' -f1)  $line"
                ;;
        esac
        n=$((n + 1))
    done < "$1/lines"
}
