#!/bin/sh
# The machine's apt configuration is not ours to change: `make test` takes
# a checksum of every file and link under /etc/apt first and compares it at
# the end (Debian's sources are fetched through an apt set-up under the
# build folder instead, scripts/debian-source.sh).
#   etc_apt.sh save FILE    write the sums of /etc/apt to FILE
#   etc_apt.sh check FILE   fail, naming what changed, if /etc/apt differs
set -eu
etc=${ETC_APT:-/etc/apt}

sums() {
    (cd "$etc" && find . \( -type f -o -type l \) -print | LC_ALL=C sort | while read -r f; do
        if [ -L "$f" ]; then echo "link $(readlink "$f") $f"; else echo "$(sha256sum < "$f" | cut -d' ' -f1) $f"; fi
    done)
}

case ${1:-} in
save)
    mkdir -p "$(dirname "$2")"
    sums > "$2"
    ;;
check)
    [ -f "$2" ] || { echo "etc_apt: no saved sums in $2" >&2; exit 1; }
    now=$(mktemp)
    trap 'rm -f "$now"' EXIT
    sums > "$now"
    if ! cmp -s "$2" "$now"; then
        echo "etc_apt: $etc changed during the tests:" >&2
        diff "$2" "$now" >&2 || true
        exit 1
    fi
    echo "etc_apt: $etc unchanged ($(wc -l < "$now") files)"
    ;;
*)
    echo "usage: etc_apt.sh save|check FILE" >&2
    exit 2
    ;;
esac
