#!/usr/bin/env bash
# Installs the extension's locked npm packages and runs its tests: the highlighting of sample
# grammars, the language configuration, and the client's server handling.
set -euo pipefail
cd "$(dirname "$0")"

npm ci --no-audit --no-fund --ignore-scripts
node --test test/*.test.js
