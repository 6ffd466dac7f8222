#!/bin/sh
# The Windows zip carries the licence of everything linked into the exe,
# and scripts/windows-zip.sh refuses to pack one without them.
# Usage: zip_notices.sh WINDOWS_BUILD_DIR ZIP
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$1
zip=$2
version=$("$root/scripts/version.sh")
top=glyphwerk-$version
fail() { echo "zip: $*"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

unzip -q "$zip" -d "$work/unpacked" || fail "cannot unpack $zip"
dir=$work/unpacked/$top
[ -f "$dir/glyphwerk.exe" ] || fail "no $top/glyphwerk.exe in the zip"
# Each notice with a line that shows it is that library's licence.
while read -r notice sign; do
    [ -s "$dir/$notice" ] || fail "no $notice in the zip"
    grep -q "$sign" "$dir/$notice" || fail "$notice does not say '$sign'"
done <<TABLE
LICENSE.txt MIT License
THIRD-PARTY.txt winpthreads
licenses/libopenmpt.txt OpenMPT
licenses/SDL2.txt Sam Lantinga
licenses/mingw-w64.txt winpthreads
licenses/gcc-runtime.txt GCC RUNTIME LIBRARY EXCEPTION
licenses/GPL-3.txt GNU GENERAL PUBLIC LICENSE
TABLE

# A prefix whose SDL2 has no licence file: no zip, and the reason named.
prefix=$(sed -n 's/^CMAKE_PREFIX_PATH:[A-Z]*=//p' "$build/CMakeCache.txt")
mkdir -p "$work/prefix/share/doc/libopenmpt"
cp "$prefix/share/doc/libopenmpt/LICENSE" "$work/prefix/share/doc/libopenmpt/"
if WINDOWS_DEPS_PREFIX=$work/prefix "$root/scripts/windows-zip.sh" "$build" "$work/bad.zip" 2> "$work/err"; then
    fail "windows-zip.sh packed a zip without SDL2's licence"
fi
grep -q 'SDL2' "$work/err" || { cat "$work/err"; fail "windows-zip.sh failed without naming SDL2's notice"; }
[ ! -e "$work/bad.zip" ] || fail "windows-zip.sh left a zip behind after failing"
echo "zip: $(basename "$zip") carries its $(ls "$dir/licenses" | wc -l) notices; a missing one stops the zip"
