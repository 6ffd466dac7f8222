#!/bin/sh
# What the web page's tests and measurements need beyond the page's build:
# Debian's chromium, and playwright-core from npm to drive it (installed
# into DIR/node_modules; it downloads no browser). Usage: web-test-deps.sh DIR
set -eu
[ $# -eq 1 ] || { echo "usage: web-test-deps.sh DIR" >&2; exit 2; }
"$(dirname "$0")/install-deps.sh" web-test
mkdir -p "$1"
if [ ! -f "$1/node_modules/playwright-core/package.json" ]; then
    echo "web-test-deps: installing playwright-core from npm" >&2
    PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm install --prefix "$1" --no-audit --no-fund --loglevel=error playwright-core >&2
fi
