#ifndef VORN_META_OPTIMIZER_LISTER_HPP
#define VORN_META_OPTIMIZER_LISTER_HPP

#include "meta/ast.hpp"

namespace vorn_meta::optimizer {

/// The rule with the list shape `(a ~ b)* ~ a` rewritten as `a ~ (b ~ a)*`, which matches the
/// same text with `a` tried first, from the bottom up. Operands are compared structurally.
/// Every rule type; name and type unchanged.
[[nodiscard]] ast::Rule list(ast::Rule rule);

}  // namespace vorn_meta::optimizer

#endif
