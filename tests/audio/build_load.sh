# Sourced by the audio end-to-end scripts: load like a software build's,
# which is what brings late wake-ups (busy loops alone do not): two
# spinning shells plus the compiler building one of the program's sources
# over and over.
#
#   start_build_load   starts it (needs SOURCE_DIR and BUILD_DIR), each part
#                      in a process group of its own
#   stop_build_load    stops it (safe to call twice)

build_load_pids=""

start_build_load() {
    for _ in 1 2; do
        setsid sh -c 'while :; do :; done' &
        build_load_pids="$build_load_pids $!"
    done
    compiler=${CXX:-c++}
    command -v "$compiler" >/dev/null 2>&1 || compiler=g++
    setsid sh -c "while :; do '$compiler' -std=c++20 -O2 -fwrapv -I'$SOURCE_DIR/src' -I'$BUILD_DIR/generated' \
        -c '$SOURCE_DIR/src/render3d/renderer.cpp' -o /dev/null 2>/dev/null || sleep 1; done" &
    build_load_pids="$build_load_pids $!"
}

stop_build_load() {
    # Each runs in a process group of its own (setsid), the compiler's
    # children with it.
    for pid in $build_load_pids; do kill -- "-$pid" 2>/dev/null; done
    build_load_pids=""
}
