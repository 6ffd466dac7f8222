#!/bin/sh
# Builds the Debian package with Debian's own tools: the source tarball
# (scripts/dist.sh) unpacked under BUILD/deb, then dpkg-buildpackage on the
# debian/ folder there, so the tree itself gets no build litter. The
# package lands in dist/glyphwerk_<version>-<revision>_amd64.deb.
# Usage: deb.sh [BUILD_DIR]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
case $build in /*) ;; *) build=$root/$build ;; esac
"$root/scripts/install-deps.sh" release

version=$("$root/scripts/version.sh")
work=$build/deb
rm -rf "$work"
mkdir -p "$work" "$root/dist"
tarball=$("$root/scripts/dist.sh" "$work")
tar -xzf "$tarball" -C "$work"
cd "$work/glyphwerk-$version"

packaged=$(dpkg-parsechangelog -S Version)
case $packaged in
"$version"-*) ;;
*) echo "deb: debian/changelog is at $packaged, CMakeLists.txt at $version: add a changelog entry" >&2; exit 1 ;;
esac

started=$(date +%s)
# The tests' golden frames run in the build (debian/rules); no debug
# symbols package.
DEB_BUILD_OPTIONS="noddebs parallel=$(nproc) ${DEB_BUILD_OPTIONS:-}" \
    dpkg-buildpackage -b -us -uc > "$work/build.log" 2>&1 ||
    { tail -n 40 "$work/build.log" >&2; echo "deb: dpkg-buildpackage failed; the log is $work/build.log" >&2; exit 1; }
deb=glyphwerk_${packaged}_$(dpkg-architecture -qDEB_HOST_ARCH).deb
cp "$work/$deb" "$root/dist/$deb"
echo "deb: built in $(( $(date +%s) - started )) s" >&2
echo "$root/dist/$deb"
