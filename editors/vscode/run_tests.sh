#!/usr/bin/env bash
# Installs the extension's locked npm packages, bundles the client as VS Code loads it, and runs
# its tests: the highlighting of sample grammars, the language configuration, the manifest and
# the package's contents, and the bundled client's server handling.
set -euo pipefail
cd "$(dirname "$0")"

npm ci --no-audit --no-fund --ignore-scripts
npm run build
node --test test/*.test.js
