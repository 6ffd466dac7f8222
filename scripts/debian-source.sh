#!/bin/sh
# Debian's source packages without touching the machine's apt set-up: a
# source list, package lists and cache of our own under the build folder,
# made from the mirrors the machine already uses for binaries.
#
#   debian-source.sh version PKG        prints PKG's source version
#   debian-source.sh fetch DIR PKG...   unpacks the sources of PKG... in DIR
#
# APT_SOURCE_DIR picks the folder (default build/apt-source). Needs dpkg-dev
# for `apt-get source`; the callers install it.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
conf=${APT_SOURCE_DIR:-$root/build/apt-source}

apt_options() {
    echo "-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts=$conf/sources.list.d" \
         "-o Dir::State::Lists=$conf/lists -o Dir::Cache=$conf/cache" \
         "-o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache=" \
         "-o APT::Sandbox::User=$(id -un)"
}

# The machine's binary entries, as source entries, in our own folder; the
# lists are fetched again only when that set changes or a day has passed.
prepare() {
    mkdir -p "$conf/sources.list.d" "$conf/lists/partial" "$conf/cache/archives/partial"
    new=$conf/sources.new
    : > "$new"
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        grep -q '^Types:.*\bdeb\b' "$f" || continue
        # Every deb822 stanza that serves binaries serves sources too.
        sed 's/^Types:.*/Types: deb-src/' "$f" >> "$new"
        echo >> "$new"
    done
    if [ -s "$new" ]; then
        mv "$new" "$conf/sources.list.d/machine.sources"
        rm -f "$conf/sources.list.d/machine.list"
    else
        grep -h '^deb ' /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
            sed 's/^deb /deb-src /' | sort -u > "$new" || true
        [ -s "$new" ] || { echo "debian-source: the machine has no apt entries to take mirrors from" >&2; exit 1; }
        mv "$new" "$conf/sources.list.d/machine.list"
        rm -f "$conf/sources.list.d/machine.sources"
    fi
    stamp=$conf/lists/.updated
    sum=$(cat "$conf"/sources.list.d/* | cksum)
    if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$sum" ] &&
       [ -n "$(find "$stamp" -mmin -1440 2>/dev/null)" ]; then
        return 0
    fi
    # shellcheck disable=SC2046
    apt-get $(apt_options) -qq update >&2 ||
        { echo "debian-source: apt-get update of the source lists failed" >&2; exit 1; }
    echo "$sum" > "$stamp"
}

case ${1:-} in
version)
    [ $# -eq 2 ] || { echo "usage: debian-source.sh version PKG" >&2; exit 2; }
    prepare
    # shellcheck disable=SC2046
    apt-cache $(apt_options) showsrc "$2" 2>/dev/null | sed -n 's/^Version: //p' | head -n 1
    ;;
fetch)
    [ $# -ge 3 ] || { echo "usage: debian-source.sh fetch DIR PKG..." >&2; exit 2; }
    dir=$2; shift 2
    prepare
    mkdir -p "$dir"
    cd "$dir"
    # shellcheck disable=SC2046
    apt-get $(apt_options) -qq source "$@" >/dev/null 2>"$conf/source.err" ||
        { echo "debian-source: apt-get source $* failed:" >&2; cat "$conf/source.err" >&2; exit 1; }
    ;;
*)
    echo "usage: debian-source.sh version PKG | fetch DIR PKG..." >&2
    exit 2
    ;;
esac
