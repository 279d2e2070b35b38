#ifndef VORN_META_OPTIMIZER_CONVERSION_HPP
#define VORN_META_OPTIMIZER_CONVERSION_HPP

#include <string>
#include <unordered_map>
#include <vector>

#include "meta/ast.hpp"
#include "meta/optimizer/optimized_expr.hpp"

namespace vorn_meta::optimizer {

/// From rule name to a copy of the rule's AST body.
using RuleMap = std::unordered_map<std::string, ast::Expr>;
/// From rule name to a copy of the rule's optimized body.
using OptimizedRuleMap = std::unordered_map<std::string, OptimizedExpr>;

/// The message of the internal error raised when an expression to convert still holds a
/// counted repetition (`e+`, `e{n}`, `e{n,}`, `e{,n}`, `e{n,m}`).
inline constexpr const char* no_transformation_message =
    "internal error: entered unreachable code: No valid transformation to OptimizedRule";

/// The rule with its body converted by `to_optimized`; name and type unchanged.
[[nodiscard]] OptimizedRule rule_to_optimized_rule(ast::Rule rule);

/// The optimized form of `expr`, variant by variant. Throws `vorn::InternalError` with
/// `no_transformation_message` if `expr` holds a counted repetition (the unroller removes
/// them first). Works without recursion at any depth.
[[nodiscard]] OptimizedExpr to_optimized(ast::Expr expr);

/// Each rule's name mapped to a copy of its body, inserted in list order (a later rule of the
/// same name would replace an earlier one).
[[nodiscard]] RuleMap to_hash_map(const std::vector<ast::Rule>& rules);

/// Each rule's name mapped to a copy of its body, inserted in list order (a later rule of the
/// same name would replace an earlier one).
[[nodiscard]] OptimizedRuleMap to_optimized_hash_map(const std::vector<OptimizedRule>& rules);

}  // namespace vorn_meta::optimizer

#endif
