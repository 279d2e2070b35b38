#ifndef VORN_GENERATOR_DIRECT_CODE_HPP
#define VORN_GENERATOR_DIRECT_CODE_HPP

#include <cstdint>
#include <string_view>

#include "generator/layout.hpp"
#include "lower/program.hpp"
#include "meta/optimizer/optimized_expr.hpp"

namespace vorn_generator {

// Note [direct rule functions]
// In the fast forms every rule becomes a function of `struct direct` (Note [direct code] in
// the runtime), a template over the context it runs in and the run's state, `FastState` or
// `ExactState`:
//
//     // ⟨name⟩ = ⟨type⟩{ ⟨the rule as the optimizer left it⟩ }
//     template <class C, class S>
//     VORN_NOINLINE static bool ⟨id⟩(S& state) {
//         ⟨tables⟩
//         if (!state.enter_rule()) {
//             return false;
//         }
//         bool ok = false;
//         ⟨statements⟩
//         return ok;
//     }
//
// (`VORN_NOINLINE` for a rule kept out of line, Note [rules out of line]; the comment cut after
// 80 bytes of rule text, written as Note [text in comments] says), printed from the
// rule's program in the fast forms (Note [the program] in src/lower), node by node, each node
// either one C++ expression of type `bool` (a terminal, a fast form, a call
// `direct::⟨id⟩<C>(state)`, and `&&` and `||` chains of those) or statements that leave its
// result in `ok`. A chain of statements stays flat: each element after the first runs in an
// `if (ok) { ... }` of its own (`if (!ok)` in a choice), so a failure falls through the tests
// that follow. A combinator is a scope whose local, numbered in the function, its opening
// returns and its end takes: a sequence's `const auto m1 = state.mark(C{});` and
// `state.settle(m1, ok);`, a rule's `state.open_pair(C{})` and `state.close_pair(...)`, a
// region of atomicity's `state.atomic(C1{})` and `state.restore(...)`, a predicate's
// `state.lookahead(C1{}, true)` and `state.end_lookahead(...)`; what runs inside runs only
// where `state.begun(m1)` says the limits let the call run (always, in a fast run). An
// optional and a repetition are `ok = state.counted();` and their code under `if (ok)`. A
// change of atomicity or a predicate names the context of the code inside,
// `using C1 = ::vorn::direct::atomic_t<C, ::vorn::Atomicity::Atomic>;`, a form for atomic state
// in code lowered for non-atomic context is `if constexpr (S::fast && !C::skips)`, and a loop
// over bytes with other alternatives is one loop for either run (`if constexpr (S::fast)`),
// since the exact run tries the plain choice. The tables are the fast forms' (Note [fast forms
// in code]), locals of the template.
//
// A node that is the child of several (the two tries of a repetition) is printed once per
// parent: its locals are numbered where it stands.

/// The direct function of `rule` in `struct direct`, lowered by `lowering` (the grammar's, in
/// the fast forms). See Note [direct rule functions]. Throws `vorn_base::Failure` when the
/// expression is nested too deeply for the thread's stack.
[[nodiscard]] Doc direct_rule_doc(const vorn_meta::optimizer::OptimizedRule& rule,
                                  const vorn_lower::Lowering& lowering);

/// The direct function of the built-in `name` (see Note [built-in rules]).
[[nodiscard]] Doc direct_builtin_doc(std::string_view name);

/// The direct function named `name` of node `root` of `program`.
[[nodiscard]] Doc direct_function_doc(std::string_view name, const vorn_lower::Program& program,
                                      std::uint32_t root);

}  // namespace vorn_generator

#endif
