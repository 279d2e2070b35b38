#!/usr/bin/env python3
"""Times `-std=c++17 -O2 -c` of translation units: wall clock, the compiler's user time and its
peak resident memory.

Used by json/run_json_bench.py and run_targets.py (which import it), and on its own:

    bench/compile_times.py --vorn VORN --write-grammar W --write-pegtl-grammar P \\
        --vorn-include DIR [--pegtl-include DIR] [--cxx g++-12 --cxx clang++-14] [--cpu N]

prints the table for the grammar of `vorn_write_grammar 500`: vorn's generated parser of it
against the same grammar written for PEGTL by `vorn_write_pegtl_grammar` (a parse tree with a
node for every rule that makes a pair in vorn, and validation only).

Peak memory is the `ru_maxrss` that wait4 reports for the compiler driver, which covers the
`cc1plus` (or `clang -cc1`) it runs: the "Maximum resident set size" of `/usr/bin/time -v`.

The PEGTL units of that grammar do not depend on vorn and take minutes and gigabytes each, so
their figures can be kept in a cache (--cache FILE): a unit whose compiler, flags and source
text were measured before is not compiled again, and its row says when it was measured.
--pegtl-only measures just those (to fill the cache beforehand). Standard library only.
"""

import argparse
import collections
import datetime
import hashlib
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

FLAGS = ["-std=c++17", "-O2", "-c"]
BIG_RULES = 500
# Where run_targets.py and json/run_json_bench.py keep the PEGTL units' figures by default.
DEFAULT_CACHE = os.path.join(os.path.expanduser("~"), ".cache", "vorn-bench",
                             "compile-times.json")

# One measured compile: best wall-clock seconds and user seconds over the runs, highest peak
# resident MB; `cached`: when it was measured, if it came from the cache.
Measure = collections.namedtuple("Measure", "seconds user peak cached", defaults=(None,))
# A translation unit to compile: its label, the source, its include directories, the runs, and
# whether its figures may come from the cache.
Unit = collections.namedtuple("Unit", "label source includes runs cacheable",
                              defaults=(False,))


def big_labels(rules=BIG_RULES):
    """The labels of big_grammar_units' three units: vorn, PEGTL tree, PEGTL validate."""
    return ("vorn parser of a %d-rule grammar" % rules,
            "PEGTL, same %d-rule grammar, parse tree" % rules,
            "PEGTL, same %d-rule grammar, validate only" % rules)


def pin(cpu, command):
    if cpu is None or cpu == "":
        return command
    taskset = shutil.which("taskset")
    if taskset is None:
        sys.exit("compile_times: taskset not found (needed to pin to a core)")
    return [taskset, "-c", str(cpu)] + command


def measure(command, runs):
    """Runs `command` `runs` times: a Measure (the process and its descendants' figures)."""
    best, user, peak = None, None, 0.0
    for _ in range(runs):
        with tempfile.TemporaryFile() as err:
            start = time.perf_counter()
            child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=err)
            _, status, usage = os.wait4(child.pid, 0)
            elapsed = time.perf_counter() - start
            if os.waitstatus_to_exitcode(status) != 0:
                err.seek(0)
                sys.exit("compile_times: failed: %s\n%s" % (" ".join(command),
                                                           err.read().decode()))
        best = elapsed if best is None else min(best, elapsed)
        user = usage.ru_utime if user is None else min(user, usage.ru_utime)
        peak = max(peak, usage.ru_maxrss / 1024)  # kilobytes on Linux
    return Measure(best, user, peak)


def big_grammar_units(tmp, vorn, write_grammar, write_pegtl_grammar, vorn_include,
                      pegtl_includes, rules=BIG_RULES):
    """Writes the generated grammar's three units into `tmp`: vorn's parser of it (`vorn
    generate`, default forms) and, when write_pegtl_grammar is given, both PEGTL units."""
    grammar = os.path.join(tmp, "big.vorn")
    subprocess.run([write_grammar, str(rules), grammar], check=True)
    subprocess.run([vorn, "generate", "--name", "BigParser", "--grammar", grammar,
                    "--out", os.path.join(tmp, "BigParser")], check=True)
    vorn_label, tree_label, validate_label = big_labels(rules)
    units = [Unit(vorn_label, os.path.join(tmp, "BigParser.cpp"), [vorn_include], 1)]
    if write_pegtl_grammar:
        for label, variant in ((tree_label, "tree"), (validate_label, "validate")):
            source = os.path.join(tmp, "pegtl_%s.cpp" % variant)
            subprocess.run([write_pegtl_grammar, str(rules), source, variant, "roots"],
                           check=True)
            units.append(Unit(label, source, pegtl_includes, 1, True))
    return units


def compiler_identity(cxx):
    """The compiler as the cache knows it: the file that runs (so that `c++` and `g++-12` are
    one compiler) and its version text without the name it was called by."""
    binary = os.path.realpath(shutil.which(cxx) or cxx)
    version = subprocess.run([cxx, "--version"], capture_output=True, text=True).stdout
    return binary + "\n" + version.split(" ", 1)[-1]


def cache_key(cxx, command, source):
    h = hashlib.sha256()
    h.update(compiler_identity(cxx).encode())
    h.update(" ".join(command).encode())
    with open(source, "rb") as f:
        h.update(f.read())
    return h.hexdigest()


def load_cache(path):
    try:
        with open(path, encoding="utf-8") as f:
            return json.load(f)
    except (OSError, ValueError):
        return {}


def store_cache(path, key, measured):
    entries = load_cache(path)
    entries[key] = measured._asdict()
    os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(entries, f, indent=2)


def compile_units(units, cxx, cpu, cache=None, cached_only=False):
    """Compiles each unit with `cxx`, pinned to `cpu`: {label: Measure}, in the units' order.
    Cacheable units are looked up in, and stored into, the cache file `cache` (if given); with
    `cached_only`, a cacheable unit not in the cache is left out rather than compiled."""
    results = {}
    with tempfile.TemporaryDirectory() as tmp:
        obj = os.path.join(tmp, "tu.o")
        for unit in units:
            # The compiler's own directories need no -I (and are better left in their place).
            dirs = [d for d in unit.includes if d not in ("/usr/include", "/usr/local/include")]
            flags = FLAGS + ["-I" + d for d in dirs]
            key = cache_key(cxx, flags, unit.source) if cache and unit.cacheable else None
            if key is not None and key in load_cache(cache):
                results[unit.label] = Measure(**load_cache(cache)[key])
                print("(cached: %s with %s, measured %s)" % (unit.label, cxx,
                                                            results[unit.label].cached))
                continue
            if key is not None and cached_only:
                print("(not in the cache, left out: %s with %s)" % (unit.label, cxx))
                continue
            command = pin(cpu, [cxx] + flags + [unit.source, "-o", obj])
            print("$ " + " ".join(command) + "   (best of %d)" % unit.runs, flush=True)
            results[unit.label] = measure(command, unit.runs)
            if key is not None:
                when = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC")
                store_cache(cache, key, results[unit.label]._replace(cached=when))
    return results


def compiler_name(cxx):
    out = subprocess.run([cxx, "--version"], capture_output=True, text=True).stdout
    return out.splitlines()[0] if out else cxx


def parse_args():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--vorn", required=True, help="the vorn command")
    p.add_argument("--write-grammar", required=True, help="the vorn_write_grammar binary")
    p.add_argument("--write-pegtl-grammar", help="the vorn_write_pegtl_grammar binary")
    p.add_argument("--vorn-include", required=True, help="vorn's include/ directory")
    p.add_argument("--pegtl-include", action="append", default=[])
    p.add_argument("--cxx", action="append", help="a compiler to time (repeatable; default c++)")
    p.add_argument("--rules", type=int, default=BIG_RULES)
    p.add_argument("--cpu", help="core to pin the compiles to (taskset)")
    p.add_argument("--cache", help="the cache of the PEGTL units' figures (JSON)")
    p.add_argument("--pegtl-only", action="store_true", help="measure only the PEGTL units")
    return p.parse_args()


def main():
    args = parse_args()
    with tempfile.TemporaryDirectory() as tmp:
        units = big_grammar_units(tmp, args.vorn, args.write_grammar, args.write_pegtl_grammar,
                                  args.vorn_include, args.pegtl_include, args.rules)
        if args.pegtl_only:
            units = [unit for unit in units if unit.cacheable]
        rows = []
        for cxx in args.cxx or ["c++"]:
            for label, m in compile_units(units, cxx, args.cpu, args.cache).items():
                rows.append("| %s | %s | %.2f | %.2f | %.0f |" % (compiler_name(cxx), label,
                                                                 m.seconds, m.user, m.peak))
    print("\n| compiler | translation unit | wall s | user s | peak MB |")
    print("|---|---|---:|---:|---:|")
    print("\n".join(rows))


if __name__ == "__main__":
    main()
