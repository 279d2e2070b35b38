#!/usr/bin/env python3
"""Runs the JSON benchmark and prints its summary.

Three measurements, then one table:
  1. vorn_json_bench (optionally pinned to one core with taskset), interleaved repetitions;
     MB/s (10^6 bytes per second) is the median over the repetitions of each benchmark.
  2. The -O2 compile time (wall clock, best of 3) of the generated JSON parser source against
     the translation unit that uses PEGTL's JSON grammar, same compiler, same flags.
  3. The run time (wall clock, best of 5) of `vorn generate` on the 5,000-rule grammar.

The run_json_bench CMake target passes every path; the results (Google Benchmark's JSON, a
summary.json and the table as summary.md) go to --out. Standard library only.
"""

import argparse
import json
import os
import platform
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

FILES = ["twitter", "canada", "citm"]
PARSERS = [
    "vorn_tree",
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
    ("vorn_tree", "rapidjson_dom", 0.8),
    ("vorn_validate", "pegtl_validate", 1.0),
    ("vorn_interpreted", "vorn_tree", 0.25),
]
HEAP_TARGET = 2.0  # bytes per input byte, vorn_tree on twitter-like
GENERATOR_TARGET = 0.2  # seconds
GRAMMAR_RULES = 5000


def parse_args():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--bench", required=True, help="the vorn_json_bench binary")
    p.add_argument("--vorn", required=True, help="the vorn command")
    p.add_argument("--write-grammar", required=True, help="the vorn_write_grammar binary")
    p.add_argument("--cxx", required=True, help="the C++ compiler to time")
    p.add_argument("--vorn-source", required=True, help="the generated JsonParser.cpp")
    p.add_argument("--vorn-include", action="append", default=[])
    p.add_argument("--pegtl-tu", help="pegtl_json_tu.cpp (left out when PEGTL was not found)")
    p.add_argument("--pegtl-include", action="append", default=[])
    p.add_argument("--cpu", help="core to pin the benchmark and the compiles to (taskset)")
    p.add_argument("--repetitions", type=int, default=5)
    p.add_argument("--min-time", type=float, default=0.5, help="seconds per repetition")
    p.add_argument("--out", required=True, help="directory for the results")
    return p.parse_args()


def pin(args, command):
    if args.cpu is None or args.cpu == "":
        return command
    taskset = shutil.which("taskset")
    if taskset is None:
        sys.exit("run_json_bench: taskset not found (needed for --cpu)")
    return [taskset, "-c", str(args.cpu)] + command


def best_wall_time(command, runs):
    best = None
    for _ in range(runs):
        start = time.perf_counter()
        done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        elapsed = time.perf_counter() - start
        if done.returncode != 0:
            sys.exit("run_json_bench: failed: %s\n%s" % (" ".join(command), done.stderr.decode()))
        best = elapsed if best is None else min(best, elapsed)
    return best


def run_benchmark(args, out_file):
    command = pin(args, [
        args.bench,
        "--benchmark_repetitions=%d" % args.repetitions,
        "--benchmark_min_time=%g" % args.min_time,
        "--benchmark_enable_random_interleaving=true",
        "--benchmark_display_aggregates_only=true",
        "--benchmark_out=" + out_file,
        "--benchmark_out_format=json",
    ])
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


def compile_times(args):
    flags = ["-std=c++17", "-O2", "-c"]
    with tempfile.TemporaryDirectory() as tmp:
        obj = os.path.join(tmp, "tu.o")
        units = [("vorn generated JsonParser.cpp", args.vorn_source, args.vorn_include)]
        if args.pegtl_tu:
            units.append(("PEGTL JSON TU (pegtl_json_tu.cpp)", args.pegtl_tu, args.pegtl_include))
        times = {}
        for label, source, includes in units:
            # The compiler's own directories need no -I (and are better left in their place).
            dirs = [d for d in includes if d not in ("/usr/include", "/usr/local/include")]
            command = pin(args, [args.cxx] + flags + ["-I" + d for d in dirs] +
                          [source, "-o", obj])
            print("$ " + " ".join(command) + "   (best of 3)", flush=True)
            times[label] = best_wall_time(command, 3)
        return times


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

    lines += ["", "Compile time, `-std=c++17 -O2 -c`, wall clock, best of 3:", ""]
    lines.append("| translation unit | seconds |")
    lines.append("|---|---:|")
    for label, seconds in compiles.items():
        lines.append("| %s | %.2f |" % (label, seconds))
    labels = list(compiles)
    if len(labels) == 2:
        vorn_s, pegtl_s = compiles[labels[0]], compiles[labels[1]]
        lines.append("")
        lines.append("vorn / PEGTL compile time: %.2fx (target <= 1x: %s)"
                     % (vorn_s / pegtl_s, verdict(vorn_s <= pegtl_s)))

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
        "compile_seconds": compiles,
        "generator_seconds": generator,
    }
    with open(os.path.join(args.out, "summary.json"), "w", encoding="utf-8") as f:
        json.dump(summary, f, indent=2)
    print("\nResults: " + args.out)
    return 1 if status != 0 or errors else 0


if __name__ == "__main__":
    sys.exit(main())
