#ifndef VORN_VM_COVERAGE_PROBES_HPP
#define VORN_VM_COVERAGE_PROBES_HPP

#include <cstdint>
#include <vector>

#include "lower/operations.hpp"
#include "meta/coverage_items.hpp"
#include "vm/node.hpp"

namespace vorn_vm {

// Note [coverage probes]
// Coverage watches a parse through probes: a probe is a node of its own, linked in front of a
// node that stands for a coverage item's place (Note [places of nodes]), which runs that node
// and, when it succeeds (and, for a skip to strings, moved on), marks the item in the
// program's array of marks. Every parent, call and rule entry that would reach the node
// reaches its probes first. Probes exist only in a program linked for coverage, which runs the
// plain forms, where every part the optimized rules keep has a node of its own; a program
// linked without them is the same program as before, node for node, so a parse without
// coverage costs what it always did. A probe calls nothing of the parser state: the calls a
// parse makes, and so the call limit, are the same with coverage as without. It does take a
// little machine stack of its own, so a parse with coverage reaches the nesting limit a
// little sooner.

/// A coverage item marked by a node's success: the node of the lowered program, the item's
/// index, and whether the node must also have moved on.
struct Probe {
    std::uint32_t node;  ///< the lowered node
    std::uint32_t item;  ///< the item's index
    bool advances;       ///< the mark needs the node to have moved on (a skip to strings)
};

/// The probes for `items` on `lowered` and which items have any (see Note [what coverage
/// counts]): a node place marks the items at its place whose evidence it shows.
struct ProbePlan {
    std::vector<Probe> probes;  ///< in the order of `lowered.places`
    std::vector<bool> tracked;  ///< per item: whether some probe marks it
};

/// The probes of `items` on the lowered program `lowered`.
[[nodiscard]] ProbePlan plan_probes(const vorn_lower::Program& lowered,
                                    const std::vector<vorn_meta::CoverageItem>& items);

/// The handler of a probe node: runs `child`, then marks item `first` of `marks` where the
/// child succeeded (and moved on, for `advances`).
[[nodiscard]] Node::Handler probe_handler(bool advances);

}  // namespace vorn_vm

#endif
