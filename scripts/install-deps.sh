#!/bin/sh
# Installs the Debian packages a part of the project needs, skipping the ones
# already present. Uses sudo when not run as root; waits for another
# install's lock instead of failing.
#
#   install-deps.sh [GROUP...]    default: build
#
#   build     building, running and the main test suite
#   release   the Debian package, its checks and the zip's (make deb, test-release)
#   web       the WebAssembly build (make web)
#   web-test  the browser the page's tests drive
#   windows   the cross compilers and wine (make windows, test-windows)
#   all       every group: `make test` installs them all before it starts
set -eu

group_packages() {
    case $1 in
    build) echo "
        cmake ninja-build g++ clang pkg-config
        libgtest-dev libgmock-dev libbenchmark-dev
        libopenmpt-dev libsdl2-dev libasound2-dev libpulse-dev
        libvterm-dev libpng-dev zlib1g-dev
        libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev time
        tmux sox openmpt123 xmp pulseaudio pulseaudio-utils
        console-setup-linux
        xvfb xterm x11-apps imagemagick fonts-dejavu-core xdotool libx11-dev
        kitty libgl1-mesa-dri" ;;
    release) echo "dpkg-dev debhelper fakeroot lintian desktop-file-utils appstream man-db unzip" ;;
    # Debian's emscripten runs on whatever Node.js is on the PATH.
    web) echo "emscripten dpkg-dev make"; command -v node >/dev/null 2>&1 || echo nodejs ;;
    web-test) echo chromium; command -v npm >/dev/null 2>&1 || echo npm ;;
    windows) echo "mingw-w64 g++-mingw-w64-x86-64-posix dpkg-dev wine64 wine make" ;;
    all) for g in build release web web-test windows; do group_packages $g; done ;;
    *) echo "install-deps: unknown group '$1' (build, release, web, web-test, windows, all)" >&2; exit 2 ;;
    esac
}

[ $# -gt 0 ] || set -- build
packages=""
for group in "$@"; do packages="$packages $(group_packages "$group")"; done

missing=""
for p in $packages; do
    case " $missing " in *" $p "*) continue ;; esac
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing="$missing $p"
    fi
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    as_root=""
elif command -v sudo >/dev/null 2>&1; then
    as_root="sudo"
else
    echo "install-deps: need root or sudo to install:$missing" >&2
    exit 1
fi

echo "install-deps: installing$missing" >&2
$as_root apt-get -o DPkg::Lock::Timeout=900 update -qq
# shellcheck disable=SC2086
$as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends $missing >/dev/null
