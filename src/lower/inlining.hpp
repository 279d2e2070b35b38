#ifndef VORN_LOWER_INLINING_HPP
#define VORN_LOWER_INLINING_HPP

#include <cstddef>

#include "lower/program.hpp"

namespace vorn_lower {

// Note [rules out of line]
// Each rule is a function of its own in direct code, and a call of a rule is a call of its
// function. Left to itself, the compiler inlines rule functions into their callers wherever
// its heuristics like it, which copies a rule's code into every rule that calls it, and its
// callees' code into it, and so on: the code of a large grammar then grows by a factor that
// the compiler pays for in time and memory, most of it for rules that run rarely. So a rule
// whose program is more than `inline_node_limit` nodes (about a sequence of a few terms, with
// the wrappers of its type) is kept out of line: its function is compiled once per context
// and run, and every caller calls it. A smaller rule (a set of characters, a keyword, a short
// sequence of terminals) costs about as much as a call where it stands, and is left to the
// compiler to inline, so that the hot small rules of a grammar (the JSON grammar's `value`,
// `member`, `null`) run without a call.
//
// Rules called from one place only would inline for free; a call graph of the grammar is
// not built for that yet, and the size alone decides.

/// The most nodes a rule's program may have and still be left to the compiler to inline.
inline constexpr std::size_t inline_node_limit = 12;

/// Whether the function of the rule whose whole program is `program` stays out of line. See
/// Note [rules out of line].
[[nodiscard]] inline bool out_of_line(const Program& program) noexcept {
    return program.nodes.size() > inline_node_limit;
}

}  // namespace vorn_lower

#endif
