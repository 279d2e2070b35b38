#!/usr/bin/env bash
# Runs the playground's browser tests: headless Chromium on the built page, from file://.
#
#   playground/run_tests.sh [PAGE_DIR]    (default: build/wasm/playground)
#
# Needs Node.js, Chromium (/usr/bin/chromium, or $CHROMIUM) and the npm packages (npm ci).
# Screenshots of every test land in PAGE_DIR/screenshots/.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
dir="$(realpath "${1:-$here/../build/wasm/playground}")"
if [ ! -f "$dir/index.html" ]; then
    echo "no playground at $dir: build it with cmake --preset wasm && cmake --build --preset wasm" >&2
    exit 1
fi
if [ ! -d "$here/node_modules/puppeteer-core" ]; then
    (cd "$here" && npm ci --no-audit --no-fund)
fi
cd "$here"
VORN_PLAYGROUND_DIR="$dir" node --test test/*.test.mjs
