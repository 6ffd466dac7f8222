#!/bin/sh
# Installs the Debian packages that building, running and testing need,
# skipping the ones already present. Uses sudo when not run as root.
set -eu

packages="
cmake ninja-build g++ clang pkg-config
libgtest-dev libgmock-dev libbenchmark-dev
libopenmpt-dev libsdl2-dev libasound2-dev libpulse-dev
libvterm-dev libpng-dev zlib1g-dev
libavformat-dev libavcodec-dev libswscale-dev libswresample-dev libavutil-dev time
tmux sox openmpt123 xmp pulseaudio pulseaudio-utils
console-setup-linux
xvfb xterm x11-apps imagemagick fonts-dejavu-core xdotool libx11-dev
kitty libgl1-mesa-dri
"

missing=""
for p in $packages; do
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

echo "install-deps: installing$missing"
export DEBIAN_FRONTEND=noninteractive
$as_root apt-get -o DPkg::Lock::Timeout=900 update -qq
# shellcheck disable=SC2086
$as_root apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends $missing >/dev/null
