#!/bin/sh
# Prints the version of this tree: project(... VERSION x.y.z) in
# CMakeLists.txt, the one place it is written. Everything that shows a
# version takes it from there (tests/release/versions.sh checks them).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
version=$(sed -n 's/^project(glyphwerk VERSION \([0-9][0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
[ -n "$version" ] || { echo "version.sh: no project VERSION in CMakeLists.txt" >&2; exit 1; }
echo "$version"
