#ifndef VORN_META_DEEP_RULES_HPP
#define VORN_META_DEEP_RULES_HPP

#include <cstddef>
#include <string_view>
#include <vector>

#include "meta/parser/parser.hpp"

/// Which rule a grammar too deep for a walk's stack nests too deeply (see Note [naming the deep
/// rule]).
namespace vorn_meta {

/// How deeply `node` nests: one level per node, a chain of sequences or of choices one level
/// however long (as the walks take it: see Note [flat chains]). Measured without recursion.
[[nodiscard]] std::size_t nesting_depth(const parser::ParserNode& node);

/// The error of a grammar that some walk found too deep for its stack: "rule NAME is nested too
/// deeply to process on this thread's stack" at the name of the rule of `rules` that nests most
/// deeply (the first of equally deep ones), as a list of one; empty when there are no rules.
[[nodiscard]] parser::Errors too_deep_errors(const std::vector<parser::ParserRule>& rules);

}  // namespace vorn_meta

#endif
