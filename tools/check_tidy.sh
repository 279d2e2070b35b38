#!/usr/bin/env bash
# Runs clang-tidy, with the committed .clang-tidy, over every translation unit of the sources,
# the examples and the fuzz targets (and the runtime headers they include), and fails on any
# warning. BUILD_DIR (default build/default) must hold a configured build with
# compile_commands.json and the generated parsers built.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${1:-build/default}
jobs=${JOBS:-$(nproc)}
if [ ! -f "$build_dir/compile_commands.json" ]; then
    echo "check_tidy.sh: no $build_dir/compile_commands.json; configure and build first" >&2
    exit 2
fi

log=$(mktemp)
trap 'rm -f "$log"' EXIT
# GCC compiles C++17 by default, so the compile commands may not say it; clang-tidy must be told.
run-clang-tidy -p "$build_dir" -j "$jobs" -quiet -extra-arg=-std=c++17 "$PWD/(src|examples|fuzz)/" >"$log" 2>&1 || true
warnings=$(grep -E '(warning|error): ' "$log" | sed 's/\x1b\[[0-9;]*m//g' | sort -u || true)
if [ -n "$warnings" ]; then
    echo "$warnings"
    echo "clang-tidy: $(echo "$warnings" | wc -l) distinct findings" >&2
    exit 1
fi
echo "clang-tidy: clean"
