#!/bin/sh
# The Debian package as a user gets it: lintian finds no errors (its
# warnings are printed), apt installs it, the installed program draws the
# golden frames from its data in /usr/share/games and records a short
# video with its capture module (FFmpeg's libraries coming with the
# package's dependencies), the manual page, the
# desktop entry and the AppStream file are found and valid, and apt's purge
# leaves none of its files or folders behind.
# Usage: deb_package.sh PACKAGE.deb   (as root or with sudo: it installs)
set -eu
root=$(cd "$(dirname "$0")/../.." && pwd)
deb=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
golden=$root/tests/golden
version=$("$root/scripts/version.sh")

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }
apt() { as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 -y -qq "$@"; }
fail() { echo "deb: $*"; exit 1; }

if dpkg-query -W -f='${Status}' glyphwerk 2>/dev/null | grep -q 'installed'; then
    fail "glyphwerk is installed on this machine already; remove it first (this test installs and purges it)"
fi

echo "deb: lintian $(basename "$deb")"
# Errors fail; warnings and the rest are shown.
lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian reports errors"

work=$(mktemp -d)
installed=0
cleanup() {
    [ $installed -eq 0 ] || apt purge glyphwerk >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

apt install "$deb" >/dev/null || fail "apt could not install $deb"
installed=1
dpkg-query -L glyphwerk > "$work/files"

# Where a game's files belong.
for f in /usr/games/glyphwerk /usr/share/games/glyphwerk/data/velmora.bin /usr/share/games/glyphwerk/data/bubblin2.xm \
    /usr/share/applications/glyphwerk.desktop /usr/share/icons/hicolor/256x256/apps/glyphwerk.png \
    /usr/share/metainfo/org.glyphwerk.glyphwerk.metainfo.xml /usr/share/doc/glyphwerk/copyright \
    /usr/share/doc/glyphwerk/THIRD-PARTY.md.gz \
    "/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/glyphwerk/glyphwerk-capture.so"; do
    grep -qx "$f" "$work/files" || fail "the package has no $f"
done

shown=$(/usr/games/glyphwerk --version)
[ "$shown" = "glyphwerk $version (Velmora Glyphwerk 2.0)" ] || fail "--version says '$shown'"

# From a folder without data/, the program finds its installed data.
mkdir "$work/empty"
(cd "$work/empty" && /usr/games/glyphwerk --frames < "$golden/frames.script" > "$work/actual.bin") ||
    fail "the installed program failed in frames mode"
gzip -dc "$golden/frames.bin.gz" > "$work/expected.bin"
perl "$golden/compare_records.pl" "$work/expected.bin" "$work/actual.bin" "$golden/frames.script" ||
    fail "the installed program drew other frames than the golden ones"
echo "deb: the installed program draws the golden frames ($(($(wc -c < "$work/actual.bin") / 8001)) frames)"

# The capture module is loaded only for --capture, so the package's
# dependencies must still bring FFmpeg's libraries: a second of the show
# recorded from a folder of its own.
(cd "$work/empty" && /usr/games/glyphwerk --capture "$work/empty/short.mkv" --quiet --from 10 --to 11) ||
    fail "the installed program's --capture failed"
[ "$(head -c 4 "$work/empty/short.mkv" | od -An -tx1 | tr -d ' ')" = 1a45dfa3 ] ||
    fail "the installed program's --capture wrote no Matroska file"
echo "deb: the installed program records a video ($(wc -c < "$work/empty/short.mkv") bytes)"

page=$(man -w glyphwerk) || fail "man -w glyphwerk finds no page"
[ "$page" = /usr/share/man/man6/glyphwerk.6.gz ] || fail "man -w glyphwerk gives $page, not section 6"
MANWIDTH=80 man --warnings=w glyphwerk > "$work/page.txt" 2> "$work/page.err" || fail "man glyphwerk failed"
[ ! -s "$work/page.err" ] || { cat "$work/page.err"; fail "man glyphwerk warns"; }
grep -q 'EXIT STATUS' "$work/page.txt" || fail "the manual page has no EXIT STATUS"
desktop-file-validate /usr/share/applications/glyphwerk.desktop || fail "desktop-file-validate rejects the desktop entry"
appstreamcli validate --no-net --pedantic /usr/share/metainfo/org.glyphwerk.glyphwerk.metainfo.xml ||
    fail "appstreamcli rejects the metainfo"

apt purge glyphwerk >/dev/null || fail "apt could not remove glyphwerk"
installed=0
dpkg-query -W -f='${Status}' glyphwerk 2>/dev/null | grep -q 'not-installed' ||
    [ -z "$(dpkg-query -W -f='${Status}' glyphwerk 2>/dev/null)" ] || fail "dpkg still knows glyphwerk after the purge"
# Every file and every folder of its own is gone (shared folders like
# /usr/share/man stay, as other packages own them too).
left=""
while read -r f; do
    if [ -f "$f" ] || [ -L "$f" ]; then left="$left $f"; fi
done < "$work/files"
for d in /usr/share/games/glyphwerk /usr/share/doc/glyphwerk; do [ ! -e "$d" ] || left="$left $d"; done
[ -z "$left" ] || fail "left behind after the purge:$left"
echo "deb: installed, checked and purged without a trace ($(wc -l < "$work/files") paths)"
