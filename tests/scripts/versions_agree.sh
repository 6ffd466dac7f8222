# One version everywhere: the program's --version, debian/changelog, the
# manual page and the AppStream release against CMakeLists.txt (and any
# package, zip or web page already built; make test-release requires them).
set -eu
exec sh "$SOURCE_DIR/tests/release/versions.sh" "$BUILD_DIR"
