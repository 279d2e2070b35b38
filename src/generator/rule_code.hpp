#ifndef VORN_GENERATOR_RULE_CODE_HPP
#define VORN_GENERATOR_RULE_CODE_HPP

#include <string>

#include "generator/layout.hpp"
#include "lower/program.hpp"
#include "meta/optimizer/optimized_expr.hpp"

namespace vorn_generator {

// Note [rule functions]
// Every rule becomes a member function of `struct visible`,
// `static bool ⟨id⟩(::vorn::ParserState<Rule>& state) { return ⟨wrapped body⟩; }`, with ⟨id⟩
// its C++ identifier (Note [rule identifiers]) and the body chosen by the first case that
// applies:
//
// 1. an `Atomic` or `CompoundAtomic` rule: the atomic code of its expression;
// 2. a rule named exactly `WHITESPACE` or `COMMENT`: the atomic code, run atomically,
//    `state.atomic(::vorn::Atomicity::Atomic, closure of ⟨code⟩)`, so that neither skips
//    inside itself nor lets the rules it calls skip;
// 3. any other rule: the non-atomic code.
//
// The body is then wrapped by the rule's type (each closure
// `[](::vorn::ParserState<Rule>& state) { return …; }`):
//
//     Normal           state.rule(Rule::⟨id⟩, closure of ⟨body⟩)
//     Silent           ⟨body⟩, with no pair of its own
//     Atomic           state.rule(Rule::⟨id⟩, closure of
//                          state.atomic(::vorn::Atomicity::Atomic, closure of ⟨body⟩))
//     CompoundAtomic   state.atomic(::vorn::Atomicity::CompoundAtomic, closure of
//                          state.rule(Rule::⟨id⟩, closure of ⟨body⟩))
//     NonAtomic        state.atomic(::vorn::Atomicity::NonAtomic, closure of
//                          state.rule(Rule::⟨id⟩, closure of ⟨body⟩))
//
// These are the wrappers of Note [rule wrappers], printed outermost first, where the choice
// of body context and the order of the wrappers are made; the whole function is printed from
// the rule's program (Note [the program]). An atomic `WHITESPACE` gets one `atomic` call, from
// its type, not two.

/// The member function of `rule`, lowered by `lowering`, its grammar's (Note [the program]);
/// without one, in the plain forms. See Note [rule functions]. Throws `vorn_base::Failure`
/// when the expression is nested too deeply for the thread's stack.
[[nodiscard]] Doc rule_doc(const vorn_meta::optimizer::OptimizedRule& rule,
                           const vorn_lower::Lowering* lowering = nullptr);

}  // namespace vorn_generator

#endif
