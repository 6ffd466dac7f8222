#!/bin/sh
# The source tarball is reproducible: two runs of scripts/dist.sh give the
# same bytes, the second under another umask and time zone with the files'
# dates moved, and so does a run inside the unpacked tarball, where there is
# no git (what a git-clone-free machine has).
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

first=$("$root/scripts/dist.sh" "$work/first")
touch "$root/README.md"
second=$(umask 077 && TZ=Pacific/Kiritimati "$root/scripts/dist.sh" "$work/second")
cmp "$first" "$second" || { echo "dist: two runs gave different tarballs"; exit 1; }

tar -xzf "$first" -C "$work"
tree=$(ls -d "$work"/glyphwerk-*/)
[ ! -e "$tree/.git" ] || { echo "dist: the tarball holds .git"; exit 1; }
for f in LICENSE THIRD-PARTY.md CMakeLists.txt Makefile debian/copyright docs/glyphwerk.6 tests/golden/frames.bin.gz; do
    [ -s "$tree/$f" ] || { echo "dist: the tarball lacks $f"; exit 1; }
done
third=$(cd "$tree" && env -u SOURCE_DATE_EPOCH GIT_DIR=/nonexistent ./scripts/dist.sh "$work/third")
cmp "$first" "$third" || { echo "dist: the unpacked tarball packs different bytes"; exit 1; }
echo "dist: $(basename "$first") the same three times ($(wc -c < "$first") bytes, $(tar -tzf "$first" | wc -l) files)"
