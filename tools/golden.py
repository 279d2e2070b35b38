#!/usr/bin/env python3
"""Golden files: what vorn prints and generates, compared with the committed expected files.

    python3 tools/golden.py VORN            check: report each case that differs, with a diff
    python3 tools/golden.py VORN --update   rewrite every expected file from what VORN gives,
                                            listing the files that changed

VORN is the built command (build/default/src/cli/vorn). The usual way to update is

    cmake --build --preset default --target update_golden

which builds vorn first; then review the changed files with `git diff tests/golden` before
committing them. The `golden` test (ctest --preset default, label golden) runs the check.

Two kinds of golden files live under tests/golden/:

  cases/<case>/     one run of vorn. `cmd` holds its arguments on one line, split as a POSIX
                    shell would (shlex), with paths relative to the source directory, where
                    vorn runs. The case's own inputs sit beside it; grammars that `vorn fmt`
                    cannot read (a syntax error, a bad number) are named *.txt, since the
                    formatter's test walks every *.vorn file of the repository. `{out}` in
                    `cmd` names a scratch directory for files the run writes; those files are
                    not compared, and the scratch path reads as `{out}` in the outputs. The
                    expected results are `status` (the exit code), `stdout` and `stderr`, the
                    last two left out when empty. Standard input is empty.

  generated/        the parser generated from each grammar of GENERATED_GRAMMARS, named after
                    the grammar file: `<stem>.hpp.golden` (the header, which both forms must
                    print alike), `<stem>.fast.cpp.golden` and `<stem>.plain.cpp.golden`.
                    Every grammar is generated twice per form, and the two runs must agree.
                    The suffix keeps them out of the tools that read the tree's C++ code
                    (the format check, `duplicates`); tests/golden/.gitattributes diffs them
                    as C++ and keeps every golden file's bytes as they are.

A new case is a directory under cases/ with its `cmd` and inputs; --update writes its expected
files. The check also fails on expected files that nothing produces any more (a case directory
without `cmd`, a generated file of no listed grammar); --update removes the latter.
"""

import argparse
import difflib
import glob
import os
import shlex
import subprocess
import sys
import tempfile

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
GOLDEN_DIR = os.path.join(SOURCE_DIR, "tests", "golden")
CASES_DIR = os.path.join(GOLDEN_DIR, "cases")
GENERATED_DIR = os.path.join(GOLDEN_DIR, "generated")

# The grammars whose generated parsers are kept, as globs relative to the source directory:
# every example, and the test grammars that reach the rule types, every kind of expression,
# implicit whitespace with comments, and escaped literals.
GENERATED_GRAMMARS = (
    "examples/*/*.vorn",
    "tests/grammars/rule_types.vorn",
    "tests/grammars/features.vorn",
    "tests/grammars/ws_and_comment.vorn",
    "tests/grammars/escaping.vorn",
)

FORMS = ("fast", "plain")
OUTPUTS = ("status", "stdout", "stderr")


def run_vorn(vorn, args):
    """Runs vorn in the source directory with empty standard input; returns (status, out, err)."""
    env = dict(os.environ)
    env.pop("VORN_MANIFEST_DIR", None)
    env["LC_ALL"] = "C"  # the system's error texts, such as "No such file or directory"
    done = subprocess.run(
        [vorn] + args, cwd=SOURCE_DIR, env=env, input=b"", capture_output=True, check=False
    )
    return done.returncode, done.stdout, done.stderr


def read(path):
    """The bytes of `path`, or None when there is no such file."""
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def rel(path):
    return os.path.relpath(path, SOURCE_DIR)


class Results:
    """What one run found: the expected files and what vorn gave for each."""

    def __init__(self):
        self.files = {}  # path -> bytes, or None for a file that must not exist
        self.problems = []  # messages that no expected file can fix

    def expect(self, path, data):
        self.files[path] = data


def case_results(vorn, results):
    for name in sorted(os.listdir(CASES_DIR)):
        case = os.path.join(CASES_DIR, name)
        if not os.path.isdir(case):
            continue
        cmd = read(os.path.join(case, "cmd"))
        if cmd is None:
            results.problems.append(f"{rel(case)}: no cmd file")
            continue
        with tempfile.TemporaryDirectory(prefix="vorn_golden_") as scratch:
            args = [arg.replace("{out}", scratch) for arg in shlex.split(cmd.decode())]
            status, out, err = run_vorn(vorn, args)
            out = out.replace(scratch.encode(), b"{out}")
            err = err.replace(scratch.encode(), b"{out}")
        results.expect(os.path.join(case, "status"), f"{status}\n".encode())
        results.expect(os.path.join(case, "stdout"), out or None)
        results.expect(os.path.join(case, "stderr"), err or None)


def camel_case(stem):
    return "".join(part[:1].upper() + part[1:] for part in stem.split("_"))


def generate(vorn, grammar, forms, scratch, stem):
    """The header and source vorn generates from `grammar` in `forms`, or an error message."""
    prefix = os.path.join(scratch, forms, stem)
    args = ["generate", "--name", camel_case(stem), "--namespace", "golden::" + stem,
            "--forms", forms, "--grammar", grammar, "--out", prefix]
    status, _, err = run_vorn(vorn, args)
    if status != 0:
        return f"vorn {' '.join(args)} exited with {status}:\n{err.decode(errors='replace')}"
    return read(prefix + ".hpp"), read(prefix + ".cpp")


def generated_results(vorn, results):
    grammars = sorted({
        rel(path)
        for pattern in GENERATED_GRAMMARS
        for path in glob.glob(os.path.join(SOURCE_DIR, pattern))
    })
    stems = {}
    for grammar in grammars:
        stem = os.path.splitext(os.path.basename(grammar))[0]
        if stem in stems:
            results.problems.append(f"{grammar} and {stems[stem]} would share golden files")
            continue
        stems[stem] = grammar
        headers = {}
        for forms in FORMS:
            runs = []
            for _ in range(2):
                with tempfile.TemporaryDirectory(prefix="vorn_golden_") as scratch:
                    runs.append(generate(vorn, grammar, forms, scratch, stem))
            if isinstance(runs[0], str):
                results.problems.append(runs[0])
                continue
            if runs[0] != runs[1]:
                results.problems.append(f"{grammar}: two runs of the {forms} forms differ")
                continue
            headers[forms] = runs[0][0]
            results.expect(os.path.join(GENERATED_DIR, f"{stem}.{forms}.cpp.golden"), runs[0][1])
        if len(set(headers.values())) > 1:
            results.problems.append(f"{grammar}: the header differs between the forms")
        if headers:
            results.expect(os.path.join(GENERATED_DIR, f"{stem}.hpp.golden"), headers[FORMS[0]])
    # Files of grammars no longer listed.
    for name in sorted(os.listdir(GENERATED_DIR)) if os.path.isdir(GENERATED_DIR) else []:
        path = os.path.join(GENERATED_DIR, name)
        if path not in results.files:
            results.expect(path, None)


def show(data):
    return [] if data is None else data.decode(errors="replace").splitlines(keepends=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("vorn", help="the built vorn command")
    parser.add_argument("--update", action="store_true", help="rewrite the expected files")
    options = parser.parse_args()
    vorn = os.path.abspath(options.vorn)

    results = Results()
    case_results(vorn, results)
    generated_results(vorn, results)

    changed = []
    for path, data in sorted(results.files.items()):
        if read(path) != data:
            changed.append((path, data))

    if options.update:
        for path, data in changed:
            if data is None:
                os.remove(path)
                print(f"removed {rel(path)}")
            else:
                os.makedirs(os.path.dirname(path), exist_ok=True)
                existed = os.path.exists(path)
                with open(path, "wb") as f:
                    f.write(data)
                print(f"{'updated' if existed else 'added'} {rel(path)}")
        if not changed:
            print(f"golden: all {len(results.files)} expected files up to date")
    else:
        for path, data in changed:
            expected = read(path)
            print(f"FAILED {rel(os.path.dirname(path))}: {os.path.basename(path)} differs")
            sys.stdout.writelines(
                difflib.unified_diff(show(expected), show(data), "expected/" + rel(path),
                                     "actual/" + rel(path)))
            print()
        if changed:
            print(f"golden: {len(changed)} files differ; if the change is intended, run\n"
                  "  cmake --build --preset default --target update_golden\n"
                  "and review `git diff tests/golden`")
        else:
            print(f"golden: {len(results.files)} expected files match")
    for problem in results.problems:
        print(f"error: {problem}", file=sys.stderr)
    return 1 if results.problems or (changed and not options.update) else 0


if __name__ == "__main__":
    sys.exit(main())
