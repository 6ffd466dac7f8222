#!/bin/sh
# What the web page's tests and measurements need beyond the page's build:
# Debian's chromium, and playwright-core from npm to drive it (installed
# into DIR/node_modules; it downloads no browser). Usage: web-test-deps.sh DIR
set -eu
[ $# -eq 1 ] || { echo "usage: web-test-deps.sh DIR" >&2; exit 2; }
as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}
missing=""
for p in chromium npm; do
    if [ "$p" = npm ] && command -v npm >/dev/null 2>&1; then continue; fi
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing="$missing $p"
done
if [ -n "$missing" ]; then
    echo "web-test-deps: installing$missing" >&2
    as_root apt-get -o DPkg::Lock::Timeout=900 update -qq
    # shellcheck disable=SC2086
    as_root env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends $missing >/dev/null
fi
mkdir -p "$1"
if [ ! -f "$1/node_modules/playwright-core/package.json" ]; then
    echo "web-test-deps: installing playwright-core from npm" >&2
    PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm install --prefix "$1" --no-audit --no-fund --loglevel=error playwright-core >&2
fi
