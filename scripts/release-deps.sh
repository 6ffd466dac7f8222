#!/bin/sh
# Installs the Debian tools that packaging and its checks need, skipping the
# ones already present: dpkg-buildpackage and debhelper for the .deb,
# lintian, desktop-file-validate, appstreamcli and man for the checks on it,
# zip listing for the Windows zip. Uses sudo when not run as root.
set -eu

packages="dpkg-dev debhelper fakeroot lintian desktop-file-utils appstream man-db unzip"
missing=""
for p in $packages; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing="$missing $p"
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    as_root=""
elif command -v sudo >/dev/null 2>&1; then
    as_root="sudo"
else
    echo "release-deps: need root or sudo to install:$missing" >&2
    exit 1
fi
echo "release-deps: installing$missing" >&2
$as_root apt-get -o DPkg::Lock::Timeout=900 update -qq
# shellcheck disable=SC2086
$as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends $missing >/dev/null
