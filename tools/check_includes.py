#!/usr/bin/env python3
"""Checks the include graph of include/, src/ and fuzz/.

    python3 tools/check_includes.py [SOURCE_DIR]

Reports, and exits with status 1 on:
  - include cycles between modules (a module is a header with its source files: a.hpp and
    a.cpp are one module), other than the runtime's deliberate pairs listed in
    ALLOWED_BACK_EDGES;
  - includes that go up the layers or sideways between layers of one rank, which do not
    include each other. From the bottom: the runtime (include/vorn) < its compiled parts
    (src/runtime) < the shared base (src/base: failure, depth guard, large stack, chunked
    work) and the text utilities (src/text) < the front end (src/meta) < the lowering
    decisions (src/lower) and the formatter (src/fmt) < the generator (src/generator) and the
    interpreter (src/vm) < the reporting helpers (src/report) and the language server
    (src/lsp) < the command (src/cli) and the playground's engine (src/wasm) < the fuzzers
    (fuzz);
  - a file of the scanned trees in no layer: every directory is ranked, so a new one must be
    added to LAYERS before it holds code.

Only quoted includes that name a file of the tree are followed: system headers, Google Test
and generated headers in the build tree are not part of the graph.
"""

import os
import re
import sys

# Directories scanned, and those quoted includes are looked up in (besides the including
# file's own directory).
SCANNED = ("include", "src", "fuzz")
INCLUDE_ROOTS = ("include", "src", "fuzz")

# Each layer's directory prefix and rank; a file may include files of its own layer and of
# lower ranks. Layers of equal rank may not include each other.
LAYERS = (
    ("include/vorn/", "runtime", 0),
    ("src/runtime/", "runtime parts", 1),
    ("src/base/", "base", 2),
    ("src/text/", "text", 2),
    ("src/meta/", "front end", 3),
    ("src/lower/", "lowering", 4),
    ("src/fmt/", "formatter", 4),
    ("src/generator/", "generator", 5),
    ("src/vm/", "interpreter", 5),
    ("src/report/", "reporting", 6),
    ("src/lsp/", "language server", 6),
    ("src/cli/", "command", 7),
    ("src/wasm/", "playground engine", 7),
    ("fuzz/", "fuzzers", 8),
)

# The runtime's deliberate mutual includes: each header here includes its partner at its end,
# below its own declarations, so that either may be included first and both types are
# complete for the inline bodies. These edges are left out of the cycle check.
ALLOWED_BACK_EDGES = {
    ("include/vorn/position.hpp", "include/vorn/span.hpp"),
    ("include/vorn/iterators/pair.hpp", "include/vorn/iterators/pairs.hpp"),
    ("include/vorn/iterators/pair_iterator.hpp", "include/vorn/iterators/pair.hpp"),
    ("include/vorn/iterators/pairs.hpp", "include/vorn/iterators/flat_pairs.hpp"),
    ("include/vorn/iterators/pairs.hpp", "include/vorn/iterators/rule_pairs.hpp"),
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
EXTENSIONS = (".hpp", ".cpp", ".h", ".ipp", ".inl")


def module_of(path):
    return os.path.splitext(path)[0]


def layer_of(path):
    for prefix, name, rank in LAYERS:
        if path.startswith(prefix):
            return name, rank
    return None


def read_includes(root):
    """Maps each scanned file (relative path) to the files of the tree it includes."""
    files = []
    for top in SCANNED:
        for directory, _, names in os.walk(os.path.join(root, top)):
            for name in names:
                if name.endswith(EXTENSIONS):
                    files.append(os.path.relpath(os.path.join(directory, name), root))
    graph = {}
    for path in sorted(files):
        included = []
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
            for line in source:
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = resolve(root, path, match.group(1))
                if target is not None:
                    included.append(target)
        graph[path.replace(os.sep, "/")] = included
    return graph


def resolve(root, including, name):
    candidates = [os.path.join(os.path.dirname(including), name)]
    candidates += [os.path.join(top, name) for top in INCLUDE_ROOTS]
    for candidate in candidates:
        if os.path.isfile(os.path.join(root, candidate)):
            return os.path.normpath(candidate).replace(os.sep, "/")
    return None


def strongly_connected(graph):
    """Tarjan's algorithm, iterative; yields each component of more than one node or with a
    self-loop, as a sorted list."""
    order, low, on_stack, stack, found = {}, {}, set(), [], []
    counter = 0
    for root in sorted(graph):
        if root in order:
            continue
        walk = [(root, iter(sorted(graph[root])))]
        order[root] = low[root] = counter
        counter += 1
        stack.append(root)
        on_stack.add(root)
        while walk:
            node, targets = walk[-1]
            target = next(targets, None)
            if target is not None:
                if target not in order:
                    order[target] = low[target] = counter
                    counter += 1
                    stack.append(target)
                    on_stack.add(target)
                    walk.append((target, iter(sorted(graph[target]))))
                elif target in on_stack:
                    low[node] = min(low[node], order[target])
                continue
            walk.pop()
            if walk:
                parent = walk[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] != order[node]:
                continue
            members = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                members.append(member)
                if member == node:
                    break
            if len(members) > 1 or node in graph[node]:
                found.append(sorted(members))
    return found


def check(root):
    graph = read_includes(root)
    problems = []

    modules = {}
    for path, included in graph.items():
        edges = modules.setdefault(module_of(path), set())
        edges.update(
            module_of(target)
            for target in included
            if module_of(target) != module_of(path) and (path, target) not in ALLOWED_BACK_EDGES
        )
    for targets in list(modules.values()):
        for target in targets:
            modules.setdefault(target, set())
    for component in strongly_connected(modules):
        problems.append("include cycle: " + " <-> ".join(component))

    for path, included in sorted(graph.items()):
        own = layer_of(path)
        if own is None:
            problems.append("%s is in no layer (rank its directory in LAYERS)" % path)
            continue
        for target in included:
            other = layer_of(target)
            if other is None or other == own:
                continue  # a file in no layer is reported on its own
            if other[1] >= own[1]:
                problems.append("%s (%s) includes %s (%s)" % (path, own[0], target, other[0]))
    return problems


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    problems = check(root)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
