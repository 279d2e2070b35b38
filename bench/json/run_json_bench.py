#!/usr/bin/env python3
"""Runs the JSON benchmark and prints its summary.

Four measurements, then one table:
  1. vorn_json_bench (optionally pinned to one core with taskset), interleaved repetitions;
     MB/s (10^6 bytes per second) is the median over the repetitions of each benchmark.
  2. vorn_languages_bench the same way: the template and meta parsers, fast forms against plain
     forms (with the JSON parser's two forms from step 1 in the same table).
  3. The -O2 compile time (wall clock, best of 3; one run for the 500-rule units, the slowest)
     and peak memory of the generated JSON parser source, the generated meta parser and the
     parser generated from a 500-rule grammar, against the translation unit that uses PEGTL's
     JSON grammar and the 500-rule grammar written for PEGTL, same compiler, same flags
     (bench/compile_times.py).
  4. The run time (wall clock, best of 5) of `vorn generate` on the 5,000-rule grammar.

The run_json_bench CMake target passes every path; the results (Google Benchmark's JSON, a
summary.json and the table as summary.md) go to --out. Standard library only.
"""

import argparse
import json
import os
import platform
import statistics
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import compile_times as compile_times_lib  # noqa: E402  (bench/compile_times.py)

FILES = ["twitter", "canada", "citm"]
PARSERS = [
    "vorn_tree",
    "vorn_tree_plain",
    "vorn_validate",
    "vorn_interpreted",
    "pegtl_validate",
    "pegtl_tree",
    "rapidjson_sax",
    "rapidjson_dom",
    "simdjson_dom",
]
# (numerator, denominator, target): speed ratios the team tracks, numerator over denominator.
RATIOS = [
    ("vorn_tree", "pegtl_tree", 8.0),
    ("vorn_tree", "rapidjson_dom", 1.0),
    ("vorn_validate", "pegtl_validate", 1.0),
    ("vorn_interpreted", "vorn_tree", 0.5),
]
# Fast forms over plain forms on the inputs that are not JSON.
FORMS_TARGET = 3.0
HEAP_TARGET = 2.0  # bytes per input byte, vorn_tree on twitter-like
GENERATOR_TARGET = 0.2  # seconds
GRAMMAR_RULES = 5000
# Fast forms against plain forms: (row label, benchmark of the fast parser, of the plain one).
FORMS_ROWS = [
    ("JSON, twitter-like", "vorn_tree/twitter", "vorn_tree_plain/twitter"),
    ("JSON, canada-like", "vorn_tree/canada", "vorn_tree_plain/canada"),
    ("JSON, citm-like", "vorn_tree/citm", "vorn_tree_plain/citm"),
    ("template document", "template/fast", "template/plain"),
    ("5,000-rule grammar (meta parser)", "grammar/fast", "grammar/plain"),
]
META_COMPILE_TARGET = 1.5  # meta parser compile time over the PEGTL TU's
BIG_RULES = 500
BIG_COMPILE_TARGET = 10.0  # seconds
BIG_MEMORY_TARGET = 500.0  # MB of peak resident memory


def parse_args():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--bench", required=True, help="the vorn_json_bench binary")
    p.add_argument("--languages-bench", help="the vorn_languages_bench binary")
    p.add_argument("--meta-source", help="the generated meta parser (src/meta/parser/grammar.cpp)")
    p.add_argument("--vorn", required=True, help="the vorn command")
    p.add_argument("--write-grammar", required=True, help="the vorn_write_grammar binary")
    p.add_argument("--write-pegtl-grammar", help="the vorn_write_pegtl_grammar binary")
    p.add_argument("--cxx", required=True, help="the C++ compiler to time")
    p.add_argument("--vorn-source", required=True, help="the generated JsonParser.cpp")
    p.add_argument("--vorn-include", action="append", default=[])
    p.add_argument("--pegtl-tu", help="pegtl_json_tu.cpp (left out when PEGTL was not found)")
    p.add_argument("--pegtl-include", action="append", default=[])
    p.add_argument("--cpu", help="core to pin the benchmark and the compiles to (taskset)")
    p.add_argument("--compile-cache", default=compile_times_lib.DEFAULT_CACHE,
                   help="cache of the 500-rule PEGTL units' compile figures ('' for none)")
    p.add_argument("--repetitions", type=int, default=5)
    p.add_argument("--min-time", type=float, default=0.5, help="seconds per repetition")
    p.add_argument("--out", required=True, help="directory for the results")
    return p.parse_args()


def pin(args, command):
    return compile_times_lib.pin(args.cpu, command)


def best_wall_time(command, runs):
    return compile_times_lib.measure(command, runs).seconds


def run_benchmark(args, out_file, binary=None, extra=()):
    command = pin(args, [
        binary or args.bench,
        "--benchmark_repetitions=%d" % args.repetitions,
        "--benchmark_min_time=%g" % args.min_time,
        "--benchmark_enable_random_interleaving=true",
        "--benchmark_display_aggregates_only=true",
        "--benchmark_out=" + out_file,
        "--benchmark_out_format=json",
    ] + list(extra))
    print("$ " + " ".join(command), flush=True)
    # A contender that failed its start-up checks makes the run exit with 1; the table still
    # shows what was measured, and the failure.
    return subprocess.run(command).returncode


def read_benchmark(path):
    """Per parser and file: median MB/s, peak heap per byte, or the error."""
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    rates, times, heap, errors = {}, {}, {}, {}
    for b in data["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        parser, file = b["run_name"].split("/")[:2]
        key = (parser, file)
        if b.get("error_occurred"):
            errors[key] = b.get("error_message", "error")
            continue
        rates.setdefault(key, []).append(b["bytes_per_second"] / 1e6)
        times.setdefault(key, []).append(b["real_time"])
        if "peak_heap_per_byte" in b:
            heap[key] = b["peak_heap_per_byte"]
    medians = {key: statistics.median(values) for key, values in rates.items()}
    # Coefficient of variation of the time over the repetitions, in percent.
    cvs = {key: 100 * statistics.stdev(values) / statistics.mean(values)
           for key, values in times.items() if len(values) > 1}
    return medians, cvs, heap, errors, data.get("context", {})


JSON_UNIT = "vorn generated JsonParser.cpp"
PEGTL_UNIT = "PEGTL JSON TU (pegtl_json_tu.cpp)"
META_UNIT = "vorn meta parser (src/meta/parser/grammar.cpp)"
BIG_UNIT, BIG_PEGTL_TREE_UNIT, BIG_PEGTL_VALIDATE_UNIT = compile_times_lib.big_labels(BIG_RULES)


def compile_times(args):
    """Per translation unit: a compile_times.Measure (best seconds, user seconds, peak MB)."""
    Unit = compile_times_lib.Unit
    with tempfile.TemporaryDirectory() as tmp:
        units = [Unit(JSON_UNIT, args.vorn_source, args.vorn_include, 3)]
        if args.pegtl_tu:
            units.append(Unit(PEGTL_UNIT, args.pegtl_tu, args.pegtl_include, 3))
        if args.meta_source:
            units.append(Unit(META_UNIT, args.meta_source, args.vorn_include[:1], 3))
        # The 500-rule grammar of meta/generated_grammar.hpp: vorn's parser and, with PEGTL,
        # the same grammar written for PEGTL.
        units += compile_times_lib.big_grammar_units(
            tmp, args.vorn, args.write_grammar,
            args.write_pegtl_grammar if args.pegtl_tu else None, args.vorn_include[0],
            args.pegtl_include, BIG_RULES)
        return compile_times_lib.compile_units(units, args.cxx, args.cpu, args.compile_cache)


def generator_time(args):
    with tempfile.TemporaryDirectory() as tmp:
        grammar = os.path.join(tmp, "big.vorn")
        subprocess.run([args.write_grammar, str(GRAMMAR_RULES), grammar], check=True)
        command = [args.vorn, "generate", "--name", "BigParser", "--grammar", grammar,
                   "--out", os.path.join(tmp, "big")]
        print("$ " + " ".join(command) + "   (best of 5)", flush=True)
        return best_wall_time(command, 5), os.path.getsize(grammar)


def machine(args):
    cpu = platform.processor() or platform.machine()
    try:
        with open("/proc/cpuinfo", encoding="utf-8") as f:
            for line in f:
                if line.startswith("model name"):
                    cpu = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    compiler = subprocess.run([args.cxx, "--version"], capture_output=True, text=True)
    return "%s, %d logical cores, %s" % (cpu, os.cpu_count() or 0,
                                         compiler.stdout.splitlines()[0])


def verdict(ok):
    return "met" if ok else "missed"


def forms_table(medians, errors):
    """Fast forms against plain forms, one row per input, from both benchmarks' medians."""
    lines = ["", "Fast forms against plain forms (median MB/s; the same grammar generated "
             "twice):", ""]
    lines.append("| input | fast | plain | fast / plain | target |")
    lines.append("|---|---:|---:|---:|---|")
    for label, fast, plain in FORMS_ROWS:
        fast_key, plain_key = tuple(fast.split("/")), tuple(plain.split("/"))
        failed = [errors[k] for k in (fast_key, plain_key) if k in errors]
        if failed:
            lines.append("| %s | FAILED: %s | | | |" % (label, failed[0].splitlines()[0]))
            continue
        a, b = medians.get(fast_key), medians.get(plain_key)
        if a is None or b is None:
            continue
        target = "" if label.startswith("JSON") else ">= %gx: %s" % (
            FORMS_TARGET, verdict(a / b >= FORMS_TARGET))
        lines.append("| %s | %.1f | %.1f | %.2fx | %s |" % (label, a, b, a / b, target))
    return lines


def compile_table(compiles):
    lines = ["", "Compile time, `-std=c++17 -O2 -c`, wall clock, best of 3 (the %d-rule units: "
             "one run), the compiler's user time and its peak resident memory:" % BIG_RULES, ""]
    lines.append("| translation unit | seconds | user s | peak MB |")
    lines.append("|---|---:|---:|---:|")
    for label, m in compiles.items():
        if m.cached:
            label += " (from the cache, measured %s)" % m.cached
        lines.append("| %s | %.2f | %.2f | %.0f |" % (label, m.seconds, m.user, m.peak))
    pegtl = compiles.get(PEGTL_UNIT)
    lines.append("")
    if pegtl is not None and JSON_UNIT in compiles:
        ratio = compiles[JSON_UNIT][0] / pegtl[0]
        lines.append("vorn JsonParser.cpp / PEGTL compile time: %.2fx (target <= 1x: %s)"
                     % (ratio, verdict(ratio <= 1.0)))
    if pegtl is not None and META_UNIT in compiles:
        ratio = compiles[META_UNIT][0] / pegtl[0]
        lines.append("vorn meta parser / PEGTL compile time: %.2fx (target <= %gx: %s)"
                     % (ratio, META_COMPILE_TARGET, verdict(ratio <= META_COMPILE_TARGET)))
    if BIG_UNIT in compiles:
        seconds, peak = compiles[BIG_UNIT].seconds, compiles[BIG_UNIT].peak
        lines.append("%d-rule parser: %.2f s (target <= %g s: %s), %.0f MB (target <= %g MB: %s)"
                     % (BIG_RULES, seconds, BIG_COMPILE_TARGET,
                        verdict(seconds <= BIG_COMPILE_TARGET), peak, BIG_MEMORY_TARGET,
                        verdict(peak <= BIG_MEMORY_TARGET)))
        for label in (BIG_PEGTL_TREE_UNIT, BIG_PEGTL_VALIDATE_UNIT):
            if label in compiles:
                other = compiles[label]
                lines.append("%d-rule parser against %s: %.2fx the time, %.2fx the memory "
                             "(target below: %s)" % (
                                 BIG_RULES, label, seconds / other.seconds, peak / other.peak,
                                 verdict(seconds < other.seconds and peak < other.peak)))
    return lines


def table(medians, cvs, heap, errors, compiles, generator, grammar_bytes, where):
    lines = ["Machine: " + where, ""]
    lines += ["MB/s (10^6 bytes/s, median):", ""]
    lines.append("| parser | " + " | ".join(f + "-like" for f in FILES) + " |")
    lines.append("|---|" + "---:|" * len(FILES))
    for parser in PARSERS:
        cells = []
        for file in FILES:
            key = (parser, file)
            if key in errors:
                cells.append("FAILED: " + errors[key])
            elif key in medians:
                cells.append("%.1f" % medians[key])
            else:
                cells.append("–")
        if any(c != "–" for c in cells):
            lines.append("| %s | %s |" % (parser, " | ".join(cells)))
    if cvs:
        worst = max(cvs, key=cvs.get)
        lines += ["", "Coefficient of variation of the time over the repetitions: median %.1f%%, "
                  "highest %.1f%% (%s/%s)." % (statistics.median(cvs.values()), cvs[worst],
                                               worst[0], worst[1])]

    lines += ["", "Speed ratios (median MB/s over median MB/s):", ""]
    lines.append("| ratio | " + " | ".join(f + "-like" for f in FILES) + " | target |")
    lines.append("|---|" + "---:|" * len(FILES) + "---|")
    for num, den, target in RATIOS:
        cells, met = [], True
        for file in FILES:
            a, b = medians.get((num, file)), medians.get((den, file))
            if a is None or b is None:
                cells.append("–")
                met = False
            else:
                cells.append("%.2fx" % (a / b))
                met = met and a / b >= target
        lines.append("| %s / %s | %s | >= %gx: %s |" %
                     (num, den, " | ".join(cells), target, verdict(met)))

    lines += ["", "Peak heap of one parse, bytes per input byte (what heap_counter.cpp sees):", ""]
    heap_parsers = [p for p in PARSERS if any((p, f) in heap for f in FILES)]
    lines.append("| parser | " + " | ".join(f + "-like" for f in FILES) + " |")
    lines.append("|---|" + "---:|" * len(FILES))
    for parser in heap_parsers:
        cells = ["%.2f" % heap[(parser, f)] if (parser, f) in heap else "–" for f in FILES]
        lines.append("| %s | %s |" % (parser, " | ".join(cells)))
    twitter = heap.get(("vorn_tree", "twitter"))
    if twitter is not None:
        lines.append("")
        lines.append("vorn_tree on twitter-like: %.2f bytes per input byte (target <= %g: %s)"
                     % (twitter, HEAP_TARGET, verdict(twitter <= HEAP_TARGET)))

    lines += forms_table(medians, errors)
    lines += compile_table(compiles)

    lines += ["", "`vorn generate` on a %d-rule grammar (%d bytes), wall clock, best of 5: "
              "%.3f s (target <= %g s: %s)" % (GRAMMAR_RULES, grammar_bytes, generator,
                                               GENERATOR_TARGET,
                                               verdict(generator <= GENERATOR_TARGET))]
    return "\n".join(lines) + "\n"


def main():
    args = parse_args()
    os.makedirs(args.out, exist_ok=True)
    bench_json = os.path.join(args.out, "json_bench.json")

    status = run_benchmark(args, bench_json)
    if not os.path.exists(bench_json):
        sys.exit("run_json_bench: the benchmark wrote no results")
    medians, cvs, heap, errors, context = read_benchmark(bench_json)
    if args.languages_bench:
        languages_json = os.path.join(args.out, "languages_bench.json")
        status = run_benchmark(args, languages_json, args.languages_bench) or status
        if not os.path.exists(languages_json):
            sys.exit("run_json_bench: the languages benchmark wrote no results")
        more = read_benchmark(languages_json)
        for mine, theirs in zip((medians, cvs, heap, errors), more[:4]):
            mine.update(theirs)
    compiles = compile_times(args)
    generator, grammar_bytes = generator_time(args)

    where = machine(args)
    if args.cpu not in (None, ""):
        where += ", benchmark pinned to core %s" % args.cpu
    if "simdjson implementation" in context:
        where += ", simdjson kernel %s" % context["simdjson implementation"]
    text = table(medians, cvs, heap, errors, compiles, generator, grammar_bytes, where)
    print()
    print(text, end="")

    with open(os.path.join(args.out, "summary.md"), "w", encoding="utf-8") as f:
        f.write(text)
    summary = {
        "machine": where,
        "mb_per_s": {"%s/%s" % k: v for k, v in medians.items()},
        "peak_heap_per_byte": {"%s/%s" % k: v for k, v in heap.items()},
        "errors": {"%s/%s" % k: v for k, v in errors.items()},
        "compile_seconds": {label: m.seconds for label, m in compiles.items()},
        "compile_user_seconds": {label: m.user for label, m in compiles.items()},
        "compile_peak_mb": {label: m.peak for label, m in compiles.items()},
        "generator_seconds": generator,
    }
    with open(os.path.join(args.out, "summary.json"), "w", encoding="utf-8") as f:
        json.dump(summary, f, indent=2)
    print("\nResults: " + args.out)
    return 1 if status != 0 or errors else 0


if __name__ == "__main__":
    sys.exit(main())
