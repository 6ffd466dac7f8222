#!/bin/sh
# Cross-builds the libraries the Windows build links statically, libopenmpt
# and SDL2, from Debian's own source packages: the same versions the Linux
# build uses. They are installed into build/windows-deps/<versions>/ and a
# later run with the same source versions only prints that prefix.
#
# Needs the mingw-w64 compilers (installed when missing) and Debian's
# source packages, fetched without changing the machine's apt sources.
# Prints the install prefix as its last line.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
work=${WINDOWS_DEPS_DIR:-$root/build/windows-deps}
host=x86_64-w64-mingw32
toolchain=$root/cmake/windows/toolchain.cmake

"$root/scripts/install-deps.sh" windows

# The source versions decide the cache key. The sources come through an apt
# set-up of our own under the build folder (debian-source.sh): the
# machine's apt configuration is never changed.
version_of() { "$root/scripts/debian-source.sh" version "$1"; }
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
"$root/scripts/debian-source.sh" fetch "$sources" libopenmpt libsdl2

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
