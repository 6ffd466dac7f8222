#!/bin/sh
# Packs a Windows build into a zip a user unpacks and runs: a folder
# glyphwerk-<version> with glyphwerk.exe (stripped; static, so only system
# DLLs), data/ beside it, the README, our LICENSE and THIRD-PARTY.md, and in
# licenses/ the licence text of every library linked into the exe. A
# missing or empty notice stops the zip: shipping the exe without it would
# break the libraries' terms.
# Usage: windows-zip.sh WINDOWS_BUILD_DIR OUTPUT.zip
# The libraries' prefix is the one the build was configured with
# (CMAKE_PREFIX_PATH, from scripts/windows-deps.sh); WINDOWS_DEPS_PREFIX
# overrides it.
set -eu
build=$1
out=$2
root=$(cd "$(dirname "$0")/.." && pwd)
version=$("$root/scripts/version.sh")
prefix=${WINDOWS_DEPS_PREFIX:-$(sed -n 's/^CMAKE_PREFIX_PATH:[A-Z]*=//p' "$build/CMakeCache.txt")}

# Every library statically linked into glyphwerk.exe: the name of its
# notice in the zip and where the text comes from (the libraries' own
# installed licence files, Debian's copyright files of the cross compiler's
# runtime packages).
notices="
libopenmpt.txt $prefix/share/doc/libopenmpt/LICENSE
SDL2.txt $prefix/share/licenses/SDL2/LICENSE.txt
mingw-w64.txt /usr/share/doc/mingw-w64-x86-64-dev/copyright
gcc-runtime.txt /usr/share/doc/gcc-mingw-w64-base/copyright
GPL-3.txt /usr/share/common-licenses/GPL-3
"

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
name=glyphwerk-$version
dir=$stage/$name
mkdir -p "$dir/data" "$dir/licenses"

# CRLF line ends, so that Notepad on any Windows shows the texts right.
crlf() { sed 's/\r$//; s/$/\r/' "$1" > "$2"; }
echo "$notices" | while read -r notice source; do
    [ -n "$notice" ] || continue
    if [ ! -s "$source" ]; then
        echo "windows-zip: the notice $notice is missing: no $source (glyphwerk.exe links that library)" >&2
        exit 1
    fi
    crlf "$source" "$dir/licenses/$notice"
done
crlf "$root/LICENSE" "$dir/LICENSE.txt"
crlf "$root/THIRD-PARTY.md" "$dir/THIRD-PARTY.txt"
crlf "$root/README.md" "$dir/README.txt"

x86_64-w64-mingw32-strip -o "$dir/glyphwerk.exe" "$build/glyphwerk.exe"
cp "$build"/data/* "$dir/data/"

# Anything but system DLLs would make the program fail to start elsewhere.
x86_64-w64-mingw32-objdump -p "$dir/glyphwerk.exe" | sed -n 's/^\s*DLL Name: //p' | while read -r dll; do
    case $(echo "$dll" | tr 'A-Z' 'a-z') in
    advapi32.dll | gdi32.dll | imm32.dll | kernel32.dll | msvcrt.dll | ole32.dll | oleaut32.dll | \
        setupapi.dll | shell32.dll | user32.dll | version.dll | winmm.dll | rpcrt4.dll | dinput8.dll) ;;
    *) echo "windows-zip: glyphwerk.exe needs $dll, which Windows does not ship" >&2; exit 1 ;;
    esac
done

mkdir -p "$(dirname "$out")"
rm -f "$out"
out_abs=$(cd "$(dirname "$out")" && pwd)/$(basename "$out")
(cd "$stage" && cmake -E tar cf "$out_abs" --format=zip "$name")
echo "windows-zip: $out ($(du -k "$out" | cut -f1) KiB)"
