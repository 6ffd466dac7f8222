#!/bin/sh
# Builds the web page into DIST from a Linux build's data files:
#
#   web-build.sh HOST_BUILD WEB_BUILD DIST
#
# libopenmpt for WebAssembly comes from web-deps.sh (which also installs
# emscripten when missing); the rest is the emscripten build of this tree
# (cmake/web/build.cmake) in WEB_BUILD.
set -eu
[ $# -eq 3 ] || { echo "usage: web-build.sh HOST_BUILD WEB_BUILD DIST" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
host_data=$(cd "$1" && pwd)/data
[ -f "$host_data/bubblin2.xm" ] || { echo "web-build: $host_data has no data files (build the data target)" >&2; exit 1; }
prefix=$("$root/scripts/web-deps.sh" | tail -n 1)
mkdir -p "$3"
dist=$(cd "$3" && pwd)
# Debian's emscripten finds acorn and its other modules through NODE_PATH.
export NODE_PATH=/usr/share/nodejs
# emscripten's own CMake toolchain, as emcmake names it (without its note
# on stderr).
toolchain=$(em-config EMSCRIPTEN_ROOT)/cmake/Modules/Platform/Emscripten.cmake
cmake -S "$root" -B "$2" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DGLYPHWERK_OPENMPT_PREFIX="$prefix" -DGLYPHWERK_HOST_DATA_DIR="$host_data" -DGLYPHWERK_WEB_DIST="$dist" >/dev/null
cmake --build "$2"
