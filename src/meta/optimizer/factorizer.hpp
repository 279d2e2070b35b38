#ifndef VORN_META_OPTIMIZER_FACTORIZER_HPP
#define VORN_META_OPTIMIZER_FACTORIZER_HPP

#include "meta/ast.hpp"

namespace vorn_meta::optimizer {

/// The rule with common prefixes of alternatives factored out, from the top down; the first
/// matching case applies to each choice:
///   1. `(a ~ b) | (a ~ c)` becomes `a ~ (b | c)` (two sequences with unequal first operands
///      stay as they are);
///   2. only in `Atomic` and `CompoundAtomic` rules, `(a ~ b) | a` becomes `a ~ b?` (elsewhere
///      `a ~ b?` would skip whitespace after `a` even without `b`, and `a` alone does not);
///   3. `a | (a ~ b)` becomes `a`, since `a` alone wins whenever `a ~ b` would.
/// The children of what a case made are examined in turn, so `a ~ (b | c)` is factored again
/// at `b | c`. Operands are compared structurally.
[[nodiscard]] ast::Rule factor(ast::Rule rule);

}  // namespace vorn_meta::optimizer

#endif
