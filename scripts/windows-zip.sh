#!/bin/sh
# Packs a Windows build into a zip a user unpacks and runs: glyphwerk.exe
# (stripped; static, so only system DLLs), data/ beside it, and the README.
# Usage: windows-zip.sh WINDOWS_BUILD_DIR OUTPUT.zip
set -eu
build=$1
out=$2
root=$(cd "$(dirname "$0")/.." && pwd)

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
dir=$stage/glyphwerk
mkdir -p "$dir/data"
x86_64-w64-mingw32-strip -o "$dir/glyphwerk.exe" "$build/glyphwerk.exe"
cp "$build"/data/* "$dir/data/"
# CRLF line ends, so that Notepad on any Windows shows it right.
sed 's/$/\r/' "$root/README.md" > "$dir/README.txt"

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
(cd "$stage" && cmake -E tar cf "$out_abs" --format=zip glyphwerk)
echo "windows-zip: $out ($(du -k "$out" | cut -f1) KiB)"
