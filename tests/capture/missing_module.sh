# The capture module missing, broken or from another build: --capture says
# so in one line naming the file(s) tried, exits 1 and writes nothing. A copy of the
# program in a folder of its own has no module beside it; the configured
# install folder must have none either (else the copy would find that one).
set -eu
: "${GLYPHWERK:?}" "${MODULE_DIR:?}" "${CC:?}"
if [ -e "$MODULE_DIR/glyphwerk-capture.so" ]; then
    echo "skipped: a module is installed in $MODULE_DIR"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin" "$work/out"
cp "$GLYPHWERK" "$work/bin/glyphwerk"

# expect_refusal WHAT TEXT...: one line on stderr holding every TEXT, status 1, no file.
expect_refusal() {
    what=$1
    shift
    status=0
    (cd "$work/out" && "$work/bin/glyphwerk" --capture "$work/out/show.mkv" --to 1) \
        > /dev/null 2> "$work/errors" || status=$?
    [ "$status" -eq 1 ] || { echo "$what: status $status, expected 1"; cat "$work/errors"; exit 1; }
    [ "$(wc -l < "$work/errors")" -eq 1 ] || { echo "$what: not one line:"; cat "$work/errors"; exit 1; }
    for text in "$@"; do
        grep -qF -- "$text" "$work/errors" || { echo "$what: no '$text' in:"; cat "$work/errors"; exit 1; }
    done
    [ -z "$(ls -A "$work/out")" ] || { echo "$what: files were left:"; ls -A "$work/out"; exit 1; }
    echo "$what: $(cat "$work/errors")"
}

expect_refusal "no module" "glyphwerk: --capture needs its video module" \
    "$work/bin/glyphwerk-capture.so" "$MODULE_DIR/glyphwerk-capture.so"
# Not a shared library at all: dlopen's reason, with the file it tried.
echo "not a module" > "$work/bin/glyphwerk-capture.so"
expect_refusal "broken module" "glyphwerk: --capture cannot load its video module: $work/bin/glyphwerk-capture.so:"
# A module of another build: its table's version is refused before any call.
printf 'const struct { unsigned version, size; } glyphwerk_capture_module = {999, 8};\n' > "$work/old.c"
"$CC" -shared -fPIC -o "$work/bin/glyphwerk-capture.so" "$work/old.c"
expect_refusal "module of another build" \
    "glyphwerk: --capture cannot use $work/bin/glyphwerk-capture.so: it is from another build of glyphwerk (module version 999,"
