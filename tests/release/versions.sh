#!/bin/sh
# One version everywhere: each place that shows a version must show the one
# in CMakeLists.txt (scripts/version.sh). A source is one line in the table
# below: its name and a command that prints the version it shows. Artefacts
# that are not built are skipped unless named in REQUIRE (e.g. "deb zip").
# Usage: versions.sh BUILD_DIR
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:?usage: versions.sh BUILD_DIR}
version=$("$root/scripts/version.sh")
dist=$root/dist

# The upstream part of a Debian version (2.0.0-1 -> 2.0.0).
upstream() { sed 's/-[^-]*$//'; }

program() { "$build/glyphwerk" --version | sed -n 's/^glyphwerk \([^ ]*\).*/\1/p'; }
changelog() { sed -n '1s/^glyphwerk (\([^)]*\)).*/\1/p' "$root/debian/changelog" | upstream; }
manual() { sed -n 's/^\.TH GLYPHWERK 6 "[^"]*" "glyphwerk \([^"]*\)".*/\1/p' "$root/docs/glyphwerk.6"; }
metainfo() { sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$root/assets/org.glyphwerk.glyphwerk.metainfo.xml" | head -n 1; }
deb() {
    f=$(ls "$dist"/glyphwerk_"$version"-*_amd64.deb 2>/dev/null | head -n 1)
    [ -n "$f" ] || return 3
    dpkg-deb -f "$f" Version | upstream
}
zip() {
    f=$dist/glyphwerk-$version-win64.zip
    [ -f "$f" ] || return 3
    # Every entry sits in a folder named with the version, README included.
    unzip -Z1 "$f" | sed 's|/.*||' | sort -u | sed -n 's/^glyphwerk-//p'
}
web() {
    # `make web`'s page, else the one the page's end-to-end test built.
    f=$dist/web/index.html
    [ -f "$f" ] || f=$build/web-dist/index.html
    [ -f "$f" ] || return 3
    sed -n 's/.*<title>[^<]*[^0-9.]\([0-9][0-9.]*[0-9]\)[^<]*<\/title>.*/\1/p' "$f" | head -n 1
}

sources="program changelog manual metainfo deb zip web"
failed=0
for source in $sources; do
    rc=0
    shown=$($source) || rc=$?
    if [ $rc -eq 3 ]; then
        case " ${REQUIRE:-} " in
        *" $source "*) echo "versions: $source: not built, but required"; failed=1 ;;
        *) echo "versions: $source: not built, skipped" ;;
        esac
    elif [ $rc -ne 0 ] || [ "$shown" != "$version" ]; then
        echo "versions: $source shows '${shown}', CMakeLists.txt says $version"
        failed=1
    else
        echo "versions: $source: $shown"
    fi
done
exit $failed
