#ifndef VORN_GENERATOR_DIRECT_CODE_HPP
#define VORN_GENERATOR_DIRECT_CODE_HPP

#include <cstdint>
#include <string_view>

#include "generator/layout.hpp"
#include "lower/program.hpp"
#include "meta/optimizer/optimized_expr.hpp"

namespace vorn_generator {

// Note [direct rule functions]
// In the fast forms every rule also becomes a function of `struct direct`, what the fast run
// calls (Note [direct code] in the runtime): a template over the context it runs in,
//
//     template <class C>
//     static bool ⟨id⟩(::vorn::DirectState<Rule>& state) {
//         ⟨tables⟩
//         if (!state.enter()) {
//             return false;
//         }
//         bool ok = false;
//         ⟨statements⟩
//         return ok;
//     }
//
// printed from the same program as the rule's function in `struct visible` would be in the
// fast forms (Note [the program] in src/lower), node by node, each node either one C++
// expression of type `bool` (a terminal, a fast form, a call `direct::⟨id⟩<C>(state)`, and
// `&&` and `||` chains of those) or statements that leave its result in `ok`. A chain of
// statements stays flat: each element after the first runs in an `if (ok) { ... }` of its
// own (`if (!ok)` in a choice), so a failure falls through the tests that follow. What a
// combinator saves is a local of a block of its own, numbered in the function: a sequence's
// `const auto m1 = state.mark<C>();` and `state.settle(m1, ok);`, a repetition's loop with its
// offset before each run, a rule's `state.open_pair<C>()` and `state.close_pair<C>(...)`. A
// change of atomicity or a predicate names the context of the code inside,
// `using C1 = ::vorn::direct::atomic_t<C, ::vorn::Atomicity::Atomic>;`, and a form for atomic
// state in code lowered for non-atomic context is `if constexpr (!C::skips)`. The tables are
// the fast forms' (Note [fast forms in code]), locals of the template.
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
