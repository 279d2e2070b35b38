"""What the scripts that ask the compilers for a table share: their command line, the compilers'
versions for the generated file's header, and writing the file or checking it is up to date.

Imported by tools/generate_macro_names.py and tools/generate_compiler_keywords.py.
"""

import argparse
import pathlib
import shutil
import subprocess
import sys

REPOSITORY = pathlib.Path(__file__).resolve().parent.parent


def arguments(description, argv):
    """The parsed command line: --output-dir, --check and the compilers (default: g++ and
    clang++), each of which must be on the PATH."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--output-dir", type=pathlib.Path, default=REPOSITORY,
                        help="the repository to write into (default: this one)")
    parser.add_argument("--check", action="store_true",
                        help="compare with the committed file instead of writing it")
    parser.add_argument("--compiler", action="append", dest="compilers",
                        help="a C++ compiler to ask (repeatable; default: g++ and clang++)")
    args = parser.parse_args(argv)
    args.compilers = args.compilers or ["g++", "clang++"]
    for compiler in args.compilers:
        if shutil.which(compiler) is None:
            sys.exit(f"compiler not found: {compiler}")
    return args


def compiler_version(compiler):
    result = subprocess.run([compiler, "--version"], capture_output=True, text=True)
    return result.stdout.splitlines()[0].strip() if result.returncode == 0 else compiler


def compiler_versions(compilers):
    return "; ".join(compiler_version(compiler) for compiler in compilers)


def write_or_check(path, text, check, script):
    """Writes `text` to `path`, or with `check` compares them; the exit status."""
    if check:
        if not path.exists() or path.read_text() != text:
            print(f"{path} is out of date: run {script}", file=sys.stderr)
            return 1
        return 0
    path.write_text(text)
    return 0
