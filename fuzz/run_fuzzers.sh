#!/usr/bin/env bash
# Runs every fuzz target for SECONDS (default 600) at once, the machine's cores shared among
# them, then prints each target's executions and findings.
#
#   [FUZZ_CORES=N] fuzz/run_fuzzers.sh [SECONDS] [TARGET...]
#
# Builds the `fuzz` preset (Clang, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# first. Each target grows its own corpus in build/fuzz/corpus/<target>, seeded from
# fuzz/corpus/<target>; a finding (crash, timeout, leak, out-of-memory) lands in
# build/fuzz/findings/<target>/ and makes the script exit 1. Reproduce one with
# `build/fuzz/fuzz/<target> FILE`; add it to fuzz/corpus/<target>/ once fixed, so that the
# tests replay it.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-600}"
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for dir in fuzz/corpus/*/; do
        targets+=("$(basename "$dir")")
    done
fi

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

cores="${FUZZ_CORES:-$(nproc)}"
per_target=$(( cores / ${#targets[@]} ))
if [ "$per_target" -lt 1 ]; then
    per_target=1
fi

pids=()
for target in "${targets[@]}"; do
    corpus="build/fuzz/corpus/$target"
    findings="build/fuzz/findings/$target"
    mkdir -p "$corpus" "$findings"
    cp -n "fuzz/corpus/$target/"* "$corpus/" 2>/dev/null || true
    # One process per core in fork mode; a finding stops nothing, so every one is kept.
    "build/fuzz/fuzz/$target" "$corpus" \
        -fork="$per_target" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
        -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
        -artifact_prefix="$findings/" -print_final_stats=1 \
        > "build/fuzz/$target.log" 2>&1 &
    pids+=($!)
done
for pid in "${pids[@]}"; do
    wait "$pid" || true
done

status=0
printf '%-22s %14s %9s  %s\n' target executions findings log
for target in "${targets[@]}"; do
    log="build/fuzz/$target.log"
    # The last progress line carries the total number of inputs run: "#123456 ...".
    executions=$(grep -oE '^#[0-9]+' "$log" | tail -n 1 | tr -d '#')
    found=$(find "build/fuzz/findings/$target" -type f | wc -l)
    printf '%-22s %14s %9s  %s\n' "$target" "${executions:-0}" "$found" "$log"
    if [ "$found" -ne 0 ]; then
        status=1
    fi
done
exit $status
