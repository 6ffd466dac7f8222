#!/bin/sh
# Cross-builds the libraries the Windows build links statically, libopenmpt
# and SDL2, from Debian's own source packages: the same versions the Linux
# build uses. They are installed into build/windows-deps/<versions>/ and a
# later run with the same source versions only prints that prefix.
#
# Needs the mingw-w64 compilers and a deb-src entry; both are added when
# missing (the entry takes its mirror from the machine's existing ones).
# Prints the install prefix as its last line.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
work=${WINDOWS_DEPS_DIR:-$root/build/windows-deps}
host=x86_64-w64-mingw32
toolchain=$root/cmake/windows/toolchain.cmake

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

packages="mingw-w64 g++-mingw-w64-x86-64-posix dpkg-dev wine64 wine make"
missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing="$missing $p"
done
if [ -n "$missing" ]; then
    echo "windows-deps: installing$missing" >&2
    as_root apt-get update -qq
    # shellcheck disable=SC2086
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing >/dev/null
fi

# The source versions decide the cache key.
version_of() { apt-cache showsrc "$1" 2>/dev/null | sed -n 's/^Version: //p' | head -n 1; }
if [ -z "$(version_of libopenmpt)" ]; then
    echo "windows-deps: adding a deb-src entry" >&2
    if [ -f /etc/apt/sources.list.d/debian.sources ] && grep -q '^Types: deb$' /etc/apt/sources.list.d/debian.sources; then
        # deb822: each stanza that serves binaries serves sources too.
        as_root sed -i 's/^Types: deb$/Types: deb deb-src/' /etc/apt/sources.list.d/debian.sources
    else
        grep -h '^deb ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null | grep -v 'deb-src' |
            sed 's/^deb /deb-src /' | sort -u >/tmp/glyphwerk-deb-src.list
        as_root cp /tmp/glyphwerk-deb-src.list /etc/apt/sources.list.d/glyphwerk-deb-src.list
    fi
    as_root apt-get update -qq
fi
openmpt_version=$(version_of libopenmpt)
sdl_version=$(version_of libsdl2)
if [ -z "$openmpt_version" ] || [ -z "$sdl_version" ]; then
    echo "windows-deps: no source package for libopenmpt or libsdl2" >&2
    exit 1
fi
# Bump recipe when the way the libraries are built changes.
recipe=2
prefix=$work/openmpt-$openmpt_version-sdl2-$sdl_version-r$recipe
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

jobs=$(nproc)
sources=$work/sources
rm -rf "$sources" "$prefix"
mkdir -p "$sources" "$prefix"
cd "$sources"
echo "windows-deps: fetching the sources of libopenmpt $openmpt_version and SDL2 $sdl_version" >&2
apt-get source -qq libopenmpt libsdl2 >/dev/null 2>&1

# libopenmpt: the library alone, no optional codecs, no player.
echo "windows-deps: building libopenmpt for Windows" >&2
started=$(date +%s)
cd "$sources"/libopenmpt-*/
# -O2 without autotools' default -g: the exe is 8 MB unstripped, not 107.
./configure -q --host=$host CC=$host-gcc-posix CXX=$host-g++-posix CFLAGS=-O2 CXXFLAGS=-O2 --prefix="$prefix" \
    --enable-static --disable-shared --disable-openmpt123 --disable-examples --disable-tests \
    --disable-doxygen-doc --without-mpg123 --without-ogg --without-vorbis --without-vorbisfile \
    --without-zlib --without-portaudio --without-portaudiocpp --without-pulseaudio \
    --without-sndfile --without-flac >/dev/null
make -s -j"$jobs" >/dev/null
make -s install >/dev/null

# SDL2: static, with its Windows audio and video drivers.
echo "windows-deps: libopenmpt took $(( $(date +%s) - started )) s" >&2
echo "windows-deps: building SDL2 for Windows" >&2
started=$(date +%s)
cd "$sources"/libsdl2-*/
cmake -S . -B build -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF >/dev/null
cmake --build build >/dev/null
cmake --install build >/dev/null

echo "windows-deps: SDL2 took $(( $(date +%s) - started )) s" >&2
rm -rf "$sources"
touch "$prefix/.complete"
echo "$prefix"
