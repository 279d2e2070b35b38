#!/usr/bin/env python3
"""Measures the targets of the generated code against its peers, on any build tree.

    bench/run_targets.sh [options] BUILD_DIR

BUILD_DIR is a vorn build configured with the benchmarks (the `bench` preset, or what
--source configures). The script builds what it needs there (`-j 3` unless --jobs says
otherwise), then runs one thing at a time, pinned to one core:

  1. vorn_json_bench: vorn's tree, validation and interpreter against PEGTL's lazy validation,
     RapidJSON's DOM and simdjson on the three 20 MB files;
  2. vorn_languages_bench: fast against plain forms (template document, meta parser on the
     5,000-rule grammar, JSON), and a failing parse against a successful one (the template
     document and a 10 MB JSON text, each with one byte changed near its end);
  3. compile_times.py, for each --cxx: the generated JSON parser against PEGTL's JSON tree TU,
     and the parser of the `vorn_write_grammar 500` grammar against the same grammar written
     for PEGTL (parse tree, validation only);

and prints one table of the targets, with the figures behind it. Results go to --out (default
BUILD_DIR/bench/targets-results): summary.md, summary.json and Google Benchmark's JSON.

--source SRC configures SRC into BUILD_DIR first with the bench preset's settings (Release,
`-O2 -DNDEBUG`, benchmarks on, tests off). With --bench-from DIR, the tree built is SRC's
committed HEAD (`git archive`) with DIR's bench/ in place of its own, copied into
BUILD_DIR/source: to measure a branch whose bench/ predates these benchmarks without writing
into its worktree. Standard library only.
"""

import argparse
import json
import os
import shutil
import statistics
import subprocess
import sys
import tarfile
import tempfile
import types

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "json"))
import compile_times  # noqa: E402  (bench/compile_times.py)
import run_json_bench  # noqa: E402  (bench/json/run_json_bench.py)

FILES = ["twitter", "canada", "citm"]
JSON_CONTENDERS = ["vorn_tree", "vorn_validate", "vorn_interpreted", "pegtl_validate",
                   "rapidjson_dom", "simdjson_dom"]
TARGETS = types.SimpleNamespace(
    tree_vs_rapidjson=1.0,
    validate_vs_pegtl=1.0,
    fast_vs_plain=4.0,
    failing_vs_success=2.0,
    big_seconds=10.0,
    big_mb=500.0,
    json_compile=1.0,
    queue_bytes=2.0,
    interpreter=0.5,
)
NEEDED = ["vorn_json_bench", "vorn_languages_bench", "vorn_cli", "vorn_write_grammar",
          "vorn_write_pegtl_grammar", "vorn_json_corpus_files", "vorn_languages_corpus_files"]


def parse_args():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("build", help="the build directory")
    p.add_argument("--source", help="configure this source tree into the build directory")
    p.add_argument("--bench-from", help="with --source: use this tree's bench/ (see above)")
    p.add_argument("--cpu", default="1", help="core to pin to (taskset; '' for none)")
    p.add_argument("--cxx", action="append", help="compiler for the compile times (repeatable; "
                   "default g++-12 and clang++-14)")
    p.add_argument("--jobs", default="3")
    p.add_argument("--repetitions", type=int, default=5)
    p.add_argument("--min-time", type=float, default=0.5)
    p.add_argument("--skip-compile", action="store_true", help="leave out the compile times")
    p.add_argument("--build-only", action="store_true", help="configure and build, measure nothing")
    p.add_argument("--compile-cache", default=compile_times.DEFAULT_CACHE,
                   help="cache of the PEGTL units' compile figures (see compile_times.py; "
                   "'' for none)")
    p.add_argument("--cached-pegtl-only", action="store_true",
                   help="leave out the 500-rule PEGTL units unless they are in the cache")
    p.add_argument("--out", help="results directory")
    return p.parse_args()


def run(command, **kwargs):
    print("$ " + " ".join(command), flush=True)
    subprocess.run(command, check=True, **kwargs)


def source_tree(args):
    """The source directory to configure, made under the build directory with --bench-from."""
    if not args.bench_from:
        return os.path.abspath(args.source)
    tree = os.path.join(os.path.abspath(args.build), "source")
    shutil.rmtree(tree, ignore_errors=True)
    os.makedirs(tree)
    with tempfile.TemporaryFile() as archive:
        subprocess.run(["git", "-C", args.source, "archive", "--format=tar", "HEAD"],
                       stdout=archive, check=True)
        archive.seek(0)
        with tarfile.open(fileobj=archive) as tar:
            tar.extractall(tree)
    shutil.rmtree(os.path.join(tree, "bench"))
    shutil.copytree(os.path.join(os.path.abspath(args.bench_from), "bench"),
                    os.path.join(tree, "bench"))
    return tree


def configure(args):
    run(["cmake", "-S", source_tree(args), "-B", args.build, "-G", "Ninja",
         "-DCMAKE_BUILD_TYPE=Release", "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG",
         "-DCMAKE_EXPORT_COMPILE_COMMANDS=ON", "-DVORN_BUILD_BENCHMARKS=ON",
         "-DVORN_BUILD_TESTS=OFF", "-DVORN_BENCH_CPU=" + args.cpu])


def cache_value(build, name):
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as f:
        for line in f:
            if line.startswith(name + ":"):
                return line.split("=", 1)[1].strip()
    sys.exit("run_targets: %s not in %s/CMakeCache.txt" % (name, build))


def benchmark(args, binary, out_file, extra=()):
    """One Google Benchmark run, pinned: medians, CVs, heap counters, errors, context."""
    settings = types.SimpleNamespace(repetitions=args.repetitions, min_time=args.min_time,
                                     cpu=args.cpu)
    run_json_bench.run_benchmark(settings, out_file, binary, extra)
    if not os.path.exists(out_file):
        sys.exit("run_targets: %s wrote no results" % binary)
    return run_json_bench.read_benchmark(out_file)


def ratio(medians, a, b):
    x, y = medians.get(a), medians.get(b)
    return None if x is None or y is None else x / y


def cells(values, fmt="%.2fx"):
    return ", ".join("–" if v is None else fmt % v for v in values)


def verdict(values, ok):
    if not values or any(v is None for v in values):
        return "not measured"
    return "met" if all(ok(v) for v in values) else "missed"


def targets_table(medians, heap, compiles):
    """The rows: (what, measured, target, verdict)."""
    rows = []
    tree = [ratio(medians, ("vorn_tree", f), ("rapidjson_dom", f)) for f in FILES]
    rows.append(("full pair tree / RapidJSON DOM (twitter, canada, citm)", cells(tree),
                 ">= %gx each" % TARGETS.tree_vs_rapidjson,
                 verdict(tree, lambda v: v >= TARGETS.tree_vs_rapidjson)))
    validate = [ratio(medians, ("vorn_validate", f), ("pegtl_validate", f)) for f in FILES]
    rows.append(("validation / PEGTL lazy validate (twitter, canada, citm)", cells(validate),
                 ">= %gx each" % TARGETS.validate_vs_pegtl,
                 verdict(validate, lambda v: v >= TARGETS.validate_vs_pegtl)))
    for label, language in (("template document", "template"),
                            ("meta parser, 5,000-rule grammar", "grammar")):
        r = ratio(medians, (language, "fast"), (language, "plain"))
        rows.append(("fast / plain forms, %s (MB/s)" % label, cells([r]),
                     ">= %gx" % TARGETS.fast_vs_plain,
                     verdict([r], lambda v: v >= TARGETS.fast_vs_plain)))
    r = ratio(medians, ("json", "fast"), ("json", "plain"))
    rows.append(("fast / plain forms, JSON 10 MB twitter-like (MB/s)", cells([r]), "–", ""))
    for label, language in (("JSON 10 MB twitter-like", "json"),
                            ("template document", "template")):
        # Time over time is MB/s over MB/s the other way round (the same input size).
        r = ratio(medians, (language, "fast"), (language, "fast_error"))
        rows.append(("failing / successful parse time, %s" % label, cells([r]),
                     "<= %gx" % TARGETS.failing_vs_success,
                     verdict([r], lambda v: v <= TARGETS.failing_vs_success)))
    vorn_label, tree_label, validate_label = compile_times.big_labels()
    for compiler, units in compiles.items():
        big = units.get(vorn_label)
        if big is None:
            continue
        peers = [units.get(tree_label), units.get(validate_label)]
        measured = "%.1f s, %.0f MB" % (big.seconds, big.peak)
        if all(peers):
            measured += " (PEGTL tree %.1f s, %.0f MB; validate %.1f s, %.0f MB)" % (
                peers[0].seconds, peers[0].peak, peers[1].seconds, peers[1].peak)
        ok = big.seconds <= TARGETS.big_seconds and big.peak <= TARGETS.big_mb and all(
            p is not None and big.seconds < p.seconds and big.peak < p.peak for p in peers)
        rows.append(("`-O2` compile, 500-rule parser, %s" % compiler, measured,
                     "<= %g s, <= %g MB, below PEGTL" % (TARGETS.big_seconds, TARGETS.big_mb),
                     "met" if ok else "missed"))
    for compiler, units in compiles.items():
        vorn, pegtl = units.get(run_json_bench.JSON_UNIT), units.get(run_json_bench.PEGTL_UNIT)
        if vorn is None or pegtl is None:
            continue
        r = vorn.seconds / pegtl.seconds
        rows.append(("`-O2` compile, JSON parser / PEGTL JSON tree TU, %s" % compiler,
                     "%.2fx (%.2f s / %.2f s)" % (r, vorn.seconds, pegtl.seconds),
                     "<= %gx" % TARGETS.json_compile,
                     verdict([r], lambda v: v <= TARGETS.json_compile)))
    queue = heap.get(("vorn_tree", "twitter"))
    rows.append(("pair queue, bytes per input byte, twitter-like", cells([queue], "%.2f"),
                 "<= %g" % TARGETS.queue_bytes,
                 verdict([queue], lambda v: v <= TARGETS.queue_bytes)))
    interpreter = [ratio(medians, ("vorn_interpreted", f), ("vorn_tree", f)) for f in FILES]
    rows.append(("interpreter / generated, full pair tree (twitter, canada, citm)",
                 cells(interpreter), ">= %gx" % TARGETS.interpreter,
                 verdict(interpreter, lambda v: v >= TARGETS.interpreter)))
    return rows


def summary(where, medians, cvs, heap, errors, compiles):
    lines = ["Machine: " + where, "", "| target | measured | goal | |", "|---|---|---|---|"]
    lines += ["| %s | %s | %s | %s |" % row for row in targets_table(medians, heap, compiles)]
    lines += ["", "MB/s (10^6 bytes/s), median of the repetitions:", "",
              "| benchmark | " + " | ".join(f + "-like" for f in FILES) + " |",
              "|---|" + "---:|" * len(FILES)]
    for contender in JSON_CONTENDERS:
        values = [medians.get((contender, f)) for f in FILES]
        if any(v is not None for v in values):
            lines.append("| %s | %s |" % (contender, " | ".join(
                "–" if v is None else "%.1f" % v for v in values)))
    lines += ["", "| benchmark | MB/s |", "|---|---:|"]
    for language in ("template", "grammar", "json"):
        for forms in ("fast", "plain", "fast_error"):
            if (language, forms) in medians:
                lines.append("| %s/%s | %.1f |" % (language, forms, medians[(language, forms)]))
    if compiles:
        lines += ["", "Compile, `-std=c++17 -O2 -c` (best of 3; the 500-rule units one run):",
                  "", "| compiler | translation unit | wall s | user s | peak MB |",
                  "|---|---|---:|---:|---:|"]
        for compiler, units in compiles.items():
            for label, m in units.items():
                if m.cached:
                    label += " (from the cache, measured %s)" % m.cached
                lines.append("| %s | %s | %.2f | %.2f | %.0f |" % (compiler, label, m.seconds,
                                                                   m.user, m.peak))
    if cvs:
        lines += ["", "Coefficient of variation of the benchmark times: median %.1f%%, highest "
                  "%.1f%%." % (statistics.median(cvs.values()), max(cvs.values()))]
    for key, message in sorted(errors.items()):
        lines.append("FAILED %s/%s: %s" % (key[0], key[1], message.splitlines()[0]))
    return "\n".join(lines) + "\n"


def main():
    args = parse_args()
    if args.bench_from and not args.source:
        sys.exit("run_targets: --bench-from needs --source")
    if args.source:
        configure(args)
    build = os.path.abspath(args.build)
    run(["cmake", "--build", build, "-j", args.jobs, "--target"] + NEEDED)
    if args.build_only:
        return 0
    source = cache_value(build, "CMAKE_HOME_DIRECTORY")
    out = args.out or os.path.join(build, "bench", "targets-results")
    os.makedirs(out, exist_ok=True)

    json_results = benchmark(args, os.path.join(build, "bench", "json", "vorn_json_bench"),
                             os.path.join(out, "json_bench.json"),
                             ["--benchmark_filter=^(%s)/" % "|".join(JSON_CONTENDERS)])
    languages_results = benchmark(
        args, os.path.join(build, "bench", "languages", "vorn_languages_bench"),
        os.path.join(out, "languages_bench.json"))
    medians, cvs, heap, errors = (a | b for a, b in zip(json_results[:4], languages_results[:4]))

    compiles = {}
    if not args.skip_compile:
        Unit = compile_times.Unit
        pegtl_include = "/usr/include"
        json_source_dir = os.path.join(build, "bench", "json", "vorn", "vorn_bench_json_tree")
        with tempfile.TemporaryDirectory() as tmp:
            units = [Unit(run_json_bench.JSON_UNIT, os.path.join(json_source_dir,
                                                                 "JsonParser.cpp"),
                          [os.path.join(source, "include"), json_source_dir], 3),
                     Unit(run_json_bench.PEGTL_UNIT, os.path.join(source, "bench", "json",
                                                                  "pegtl_json_tu.cpp"),
                          [pegtl_include], 3)]
            units += compile_times.big_grammar_units(
                tmp, os.path.join(build, "src", "cli", "vorn"),
                os.path.join(build, "bench", "vorn_write_grammar"),
                os.path.join(build, "bench", "meta", "vorn_write_pegtl_grammar"),
                os.path.join(source, "include"), [pegtl_include])
            for cxx in args.cxx or ["g++-12", "clang++-14"]:
                compiles[cxx] = compile_times.compile_units(
                    units, cxx, args.cpu, args.compile_cache, args.cached_pegtl_only)

    where = run_json_bench.machine(types.SimpleNamespace(cxx=(args.cxx or ["g++-12"])[0]))
    where += ", source %s" % source
    if args.cpu:
        where += ", pinned to core %s" % args.cpu
    text = summary(where, medians, cvs, heap, errors, compiles)
    print()
    print(text, end="")
    with open(os.path.join(out, "summary.md"), "w", encoding="utf-8") as f:
        f.write(text)
    with open(os.path.join(out, "summary.json"), "w", encoding="utf-8") as f:
        json.dump({
            "machine": where,
            "targets": [dict(zip(("what", "measured", "goal", "verdict"), row))
                        for row in targets_table(medians, heap, compiles)],
            "mb_per_s": {"%s/%s" % k: v for k, v in medians.items()},
            "peak_heap_per_byte": {"%s/%s" % k: v for k, v in heap.items()},
            "compile": {cxx: {label: m._asdict() for label, m in units.items()}
                        for cxx, units in compiles.items()},
        }, f, indent=2)
    print("\nResults: " + out)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
