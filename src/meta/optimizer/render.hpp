#ifndef VORN_META_OPTIMIZER_RENDER_HPP
#define VORN_META_OPTIMIZER_RENDER_HPP

#include <string>

#include "meta/ast.hpp"
#include "meta/optimizer/optimized_expr.hpp"

namespace vorn_meta::optimizer {

// Note [grammar notation]
// Expressions print as grammar text, to show what the optimizer made of a rule: `a ~ (b | c)*`,
// literals quoted and escaped as the grammar language reads them (`"a\"b"`, `^"a"`, `'a'..'z'`,
// `"\x01"`), `PEEK[1..-1]`, `&e`, `!e`, `e?`, `e*`, `PUSH(e)`, and for the AST's counted
// repetitions `e+`, `e{3}`, `e{2,}`, `e{,2}`, `e{1, 3}`. The two forms that have no syntax
// print as calls: `SKIP_UNTIL("*/", "\n")` and `RESTORE_ON_ERR(e)`.
//
// Parentheses appear only where the tree differs from how the text would read. Binding from
// loose to tight: `|`, `~`, the prefixes `&` `!`, the postfixes (so `&a?` is `&(a?)`, and
// `(&a)?` needs its parentheses). `~` and `|` print as right-associative, since that is the
// shape the optimizer gives every chain: `a ~ b ~ c` is `a ~ (b ~ c)`, and a chain nested to
// the left keeps its parentheses, `(a ~ b) ~ c`. So two different trees never print alike,
// though the front end would read `a ~ b ~ c` back nested to the left.
//
// Printing keeps its pending pieces on a heap stack (Note [stack-safe walks]).

/// `expr` in grammar notation. See Note [grammar notation].
[[nodiscard]] std::string to_string(const OptimizedExpr& expr);

/// `expr` in grammar notation, counted repetitions included. See Note [grammar notation].
[[nodiscard]] std::string to_string(const ast::Expr& expr);

}  // namespace vorn_meta::optimizer

#endif
