#!/bin/sh
# Kitty taking the walk's pictures directly in its escape codes (zlib, as
# the show sends them) against through shared memory (raw RGB), at 1x and
# 2x, on a virtual X server with Mesa's software OpenGL.
#   bench/kitty_transfer.sh [BUILD_DIR]   (default: build)
set -eu
build=$(cd "${1:-build}" && pwd)
for tool in Xvfb kitty; do
    command -v $tool > /dev/null || { echo "kitty_transfer: $tool is missing (scripts/install-deps.sh)"; exit 1; }
done
work=$(mktemp -d)
display=:$((50 + $$ % 40))
Xvfb "$display" -screen 0 1600x1000x24 -nolisten tcp > /dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2> /dev/null || true; rm -rf "$work"' EXIT
sleep 1
for scale in 1 2; do
    for way in direct shm; do
        DISPLAY=$display LIBGL_ALWAYS_SOFTWARE=1 kitty --config NONE -o remember_window_size=no \
            -o initial_window_width=1320 -o initial_window_height=860 \
            "$build/bench/bench_kitty_transfer" "$way" "$scale" "$work/result" > /dev/null 2>&1 ||
            { echo "kitty_transfer: kitty did not run"; exit 1; }
        cat "$work/result"
    done
done
