#!/bin/sh
# Builds libopenmpt for WebAssembly from Debian's own source package (the
# version the Linux build links) with Debian's emscripten, for the web
# page's build. Installed into build/web-deps/openmpt-<version>-r<recipe>/;
# a later run with the same source version only prints that prefix.
#
# Installs emscripten (and Node.js, which emscripten runs on, when there is
# no node at all) when missing; the sources come through debian-source.sh,
# which leaves the machine's apt configuration alone. Prints the install
# prefix as its last line.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
work=${WEB_DEPS_DIR:-$root/build/web-deps}

"$root/scripts/install-deps.sh" web
# Debian's emscripten finds its JavaScript modules (acorn and the like)
# through NODE_PATH; a Node.js from elsewhere does not look there.
export NODE_PATH=/usr/share/nodejs

openmpt_version=$("$root/scripts/debian-source.sh" version libopenmpt)
if [ -z "$openmpt_version" ]; then
    echo "web-deps: no source package for libopenmpt" >&2
    exit 1
fi
# Bump recipe when the way the library is built changes.
recipe=1
prefix=$work/openmpt-$openmpt_version-r$recipe
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

sources=$work/sources
rm -rf "$sources" "$prefix"
mkdir -p "$sources" "$prefix"
echo "web-deps: fetching the sources of libopenmpt $openmpt_version" >&2
"$root/scripts/debian-source.sh" fetch "$sources" libopenmpt

# The library alone: no optional codecs, no zlib, no player, no examples.
# With exceptions caught in WebAssembly: the library reports a module it
# refuses by throwing, and the show catches that to say so.
# Its config.sub knows wasm32 only as a Linux-like host; emscripten's
# compilers make it WebAssembly all the same.
echo "web-deps: building libopenmpt for WebAssembly" >&2
started=$(date +%s)
cd "$sources"/libopenmpt-*/
emconfigure ./configure -q --host=wasm32-unknown-linux CFLAGS="-O2 -fexceptions" CXXFLAGS="-O2 -fexceptions" LDFLAGS=-fexceptions --prefix="$prefix" \
    --enable-static --disable-shared --disable-openmpt123 --disable-examples --disable-tests \
    --disable-doxygen-doc --without-mpg123 --without-ogg --without-vorbis --without-vorbisfile \
    --without-zlib --without-portaudio --without-portaudiocpp --without-pulseaudio \
    --without-sndfile --without-flac >/dev/null
emmake make -s -j"$(nproc)" >/dev/null
emmake make -s install >/dev/null
echo "web-deps: libopenmpt took $(( $(date +%s) - started )) s" >&2
rm -rf "$sources"
touch "$prefix/.complete"
echo "$prefix"
