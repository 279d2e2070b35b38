#ifndef VORN_META_OPTIMIZER_OPTIMIZER_HPP
#define VORN_META_OPTIMIZER_OPTIMIZER_HPP

#include <vector>

#include "meta/ast.hpp"
#include "meta/optimizer/optimized_expr.hpp"

namespace vorn_meta::optimizer {

// Note [source places]
// Every expression node carries the `SourcePlace` of the text the user wrote for it (the
// conversion sets it from the span of the node with positions, and a rule carries the place of
// its name), so that what runs can be reported at what was written: grammar coverage names
// each alternative, optional, repetition and rule by its place. Moving a subtree keeps its
// places, copying copies them, and equality ignores them, so no rewrite decides differently
// for them and generated code does not change. A node the optimizer makes with no counterpart
// in the text has no place. What each pass does with the places of what it rewrites:
//
//   rotate       `(a ~ b) ~ c` to `a ~ (b ~ c)`: the outer link keeps its place (the whole
//                chain); the reused inner link has none (no part of a chain is counted on
//                its own, and places on every link would cost the lowering a place per
//                operand per link).
//   skip         `(!("x" | "y") ~ ANY)*` to a skip to the strings: the skip takes the
//                repetition's place. The parts inside the predicate run no more, so their
//                places are gone from the rule.
//   unroll       a counted repetition's place goes where "it matched" can be read: on the
//                whole written-out form when it needs at least one match (`e+` is `e ~ e*`,
//                `e{2,}` is `e ~ e ~ e*`: it matched when that succeeded), else on the first
//                optional copy (`e{,3}` is `e? ~ e? ~ e?`: it matched when the first copy's
//                `e` did). The copies of `e` keep the places of `e`'s parts, so a part is
//                reported once, whichever copy ran. The inner `e*` of `e+` has no place.
//   concatenate  a run of literals joined into one takes the place of the chain it replaces.
//   factor       `a ~ b | a ~ c` to `a ~ (b | c)`: `b` and `c` take the places of the
//                alternatives they finish, so "b succeeded" still reads as "the first
//                alternative succeeded", and the new sequence takes the choice's place. In
//                atomic rules `a ~ b | a` becomes `a ~ b?`, `b` taking the first alternative's
//                place. `a | a ~ b` keeps `a` alone. The second alternative of the last two
//                is gone from the rule (in the last it could never match).
//   list         `(a ~ b)* ~ a` to `a ~ (b ~ a)*`: the new repetition takes the user's
//                repetition's place, the sequence inside it none.
//   restore      the `RestoreOnErr` wrapped around an operand has no place; the operand keeps
//                its own.
//
// A chain link inside a chain may still have a place (the unrolled `x+` at the end of
// `a ~ x+`, a choice of the factorizer's inside a choice): the lowering, which runs a chain's
// operands in one call, keeps it on the last operand of a sequence's tail and on every
// alternative of a nested choice (Note [places of nodes]). A place that a node takes over
// replaces the node's own; a part whose place no node keeps is
// one the optimized rule no longer runs on its own, and coverage reports it as not tracked,
// rather than as never matched.

/// The optimized rules of a validated grammar: one per input rule, in the same order, each
/// keeping its name and type. Every rule goes through `rotate`, `skip` (with the rule map of
/// the rules as given), `unroll`, `concatenate`, `factor`, `list` and `rule_to_optimized_rule`;
/// then, with the map of those results, through `restore_on_err`. Each pass is one traversal;
/// nothing is repeated to a fixed point. No pass recurses, so deep trees (a 100,000-long chain,
/// or what `"a"{100000}` unrolls into) need no more than the default stack.
[[nodiscard]] std::vector<OptimizedRule> optimize(std::vector<ast::Rule> rules);

}  // namespace vorn_meta::optimizer

#endif
