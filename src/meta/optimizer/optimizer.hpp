#ifndef VORN_META_OPTIMIZER_OPTIMIZER_HPP
#define VORN_META_OPTIMIZER_OPTIMIZER_HPP

#include <vector>

#include "meta/ast.hpp"
#include "meta/optimizer/optimized_expr.hpp"

namespace vorn_meta::optimizer {

/// The optimized rules of a validated grammar: one per input rule, in the same order, each
/// keeping its name and type. Every rule goes through `rotate`, `skip` (with the rule map of
/// the rules as given), `unroll`, `concatenate`, `factor`, `list` and `rule_to_optimized_rule`;
/// then, with the map of those results, through `restore_on_err`. Each pass is one traversal;
/// nothing is repeated to a fixed point. No pass recurses, so deep trees (a 100,000-long chain,
/// or what `"a"{100000}` unrolls into) need no more than the default stack.
[[nodiscard]] std::vector<OptimizedRule> optimize(std::vector<ast::Rule> rules);

}  // namespace vorn_meta::optimizer

#endif
