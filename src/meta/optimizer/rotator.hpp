#ifndef VORN_META_OPTIMIZER_ROTATOR_HPP
#define VORN_META_OPTIMIZER_ROTATOR_HPP

#include "meta/ast.hpp"

namespace vorn_meta::optimizer {

/// The rule with every chain of sequences and every chain of choices nested to the right:
/// `(a ~ b) ~ c` becomes `a ~ (b ~ c)`, and likewise for `|`, inside operands too. The front
/// end nests chains to the left; the later passes and the code generator expect them nested
/// to the right. Every rule type; name and type unchanged.
[[nodiscard]] ast::Rule rotate(ast::Rule rule);

}  // namespace vorn_meta::optimizer

#endif
