#!/usr/bin/env bash
# The JSON benchmark in one command: configures the bench preset, builds vorn, the parsers,
# the benchmark and the corpus, runs the benchmark pinned to one core, times the compiles and
# `vorn generate`, and prints the summary table (about three minutes).
#
# Usage: bench/run_json_bench.sh [CORE]    (default: core 1; "" runs unpinned)
set -euo pipefail
cd "$(dirname "$0")/.."

core="${1-1}"
cmake --preset bench -DVORN_BENCH_CPU="$core"
cmake --build --preset bench --target run_json_bench
