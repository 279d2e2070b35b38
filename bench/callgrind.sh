#!/usr/bin/env bash
# Instructions per input byte of the generated parsers, fast forms against plain forms: one
# parse of each benchmark input (twitter-like JSON, the template document, the 5,000-rule
# grammar) under callgrind, counting only the parse (vorn_parse_once's
# vorn_bench_measured_parse: the UTF-8 check, the parse and the pair tree's destruction).
# Instruction counts do not move with the machine's load, unlike the timings.
#
# Usage: bench/callgrind.sh [JOBS]    (default: 3 callgrind runs at a time)
# Builds what it needs in the bench preset; the callgrind files and summary.md go to
# build/bench/bench/callgrind/.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs="${1-3}"
command -v valgrind >/dev/null || { echo "callgrind.sh: valgrind not found" >&2; exit 1; }
[ -f build/bench/CMakeCache.txt ] || cmake --preset bench >/dev/null
cmake --build --preset bench --target vorn_parse_once vorn_json_corpus_files \
    vorn_languages_corpus_files

bench=build/bench/bench
out=$bench/callgrind
mkdir -p "$out"
driver=$bench/languages/vorn_parse_once
grammar=$(ls "$bench"/languages/corpus/grammar-*.vorn | head -n 1)
inputs=(
    "json $bench/json/corpus/twitter-like.json"
    "template $bench/languages/corpus/template.html"
    "grammar $grammar"
)

run() {  # LANGUAGE FORMS FILE
    valgrind --tool=callgrind --toggle-collect=vorn_bench_measured_parse \
        --callgrind-out-file="$out/$1-$2.callgrind" "$driver" "$1" "$2" "$3" \
        >"$out/$1-$2.log" 2>&1 || { echo "callgrind.sh: $1 $2 failed, see $out/$1-$2.log" >&2; return 1; }
}

running=0
for entry in "${inputs[@]}"; do
    read -r language file <<<"$entry"
    for forms in fast plain; do
        echo "valgrind --tool=callgrind --toggle-collect=vorn_bench_measured_parse $driver $language $forms $file"
        run "$language" "$forms" "$file" &
        running=$((running + 1))
        if [ "$running" -ge "$jobs" ]; then
            wait -n
            running=$((running - 1))
        fi
    done
done
failed=0
while [ "$running" -gt 0 ]; do
    wait -n || failed=1
    running=$((running - 1))
done
[ "$failed" -eq 0 ] || exit 1

# The collected instructions: the "totals:" line of a callgrind file (the events are Ir only).
instructions() { awk '/^totals:/ { print $2 }' "$1"; }

cxx=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' build/bench/CMakeCache.txt)
{
    echo "Instructions per input byte (callgrind, one parse, $("$cxx" --version | head -n 1)):"
    echo
    echo "| input | bytes | fast | plain | fast / plain |"
    echo "|---|---:|---:|---:|---:|"
    for entry in "${inputs[@]}"; do
        read -r language file <<<"$entry"
        bytes=$(stat -c %s "$file")
        fast=$(instructions "$out/$language-fast.callgrind")
        plain=$(instructions "$out/$language-plain.callgrind")
        awk -v name="$language ($(basename "$file"))" -v bytes="$bytes" -v fast="$fast" \
            -v plain="$plain" 'BEGIN {
                printf "| %s | %d | %.1f | %.1f | %.3fx |\n", name, bytes, fast / bytes,
                    plain / bytes, fast / plain }'
    done
} | tee "$out/summary.md"
