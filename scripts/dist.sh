#!/bin/bash
# The source tarball: dist/glyphwerk-<version>.tar.gz, every file of the
# tree that git tracks (outside a git clone, every file but build output),
# under glyphwerk-<version>/. The same commit gives the same bytes: every
# entry dated SOURCE_DATE_EPOCH (the commit's time unless set), sorted by
# name, owned by root, with plain modes, and gzip without name or time.
# Usage: dist.sh [OUTPUT_DIR]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/dist}
version=$("$root/scripts/version.sh")
name=glyphwerk-$version

cd "$root"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    : "${SOURCE_DATE_EPOCH:=$(git log -1 --format=%ct)}"
    list() { git ls-files -z; }
else
    # An unpacked tarball: its files all carry the tarball's date.
    : "${SOURCE_DATE_EPOCH:=$(stat -c %Y CMakeLists.txt)}"
    list() {
        find . -path ./dist -prune -o -path './build*' -prune -o -path ./debian/.debhelper -prune \
            -o -type f -print0 -o -type l -print0 | sed -z 's|^\./||'
    }
fi

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir -p "$out"
# Files deleted in the working tree but still tracked are left out; the
# names in byte order (tar sorts only what it reads from folders).
list | while IFS= read -r -d '' f; do [ -e "$f" ] || [ -L "$f" ] && printf '%s\0' "$f"; done | LC_ALL=C sort -z > "$stage/files"
tar --null -T "$stage/files" --transform "s|^|$name/|" --sort=name \
    --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
    --mode='u+rw,go=rX' --format=gnu -cf - | gzip -9n > "$stage/$name.tar.gz"
mv "$stage/$name.tar.gz" "$out/$name.tar.gz"
echo "$out/$name.tar.gz"
