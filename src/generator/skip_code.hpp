#ifndef VORN_GENERATOR_SKIP_CODE_HPP
#define VORN_GENERATOR_SKIP_CODE_HPP

#include <string>
#include <vector>

#include "generator/layout.hpp"
#include "lower/program.hpp"
#include "meta/optimizer/optimized_expr.hpp"

namespace vorn_generator {

// Note [the skip function]
// Rule code calls `hidden::skip(state)` wherever implicit whitespace may stand. The grammar
// decides what that is by defining rules named exactly `WHITESPACE` and `COMMENT` (their types
// and whether anything calls them play no part). With neither rule, `skip` is
// `return true;`, and the parameter goes unnamed, since nothing reads it. Otherwise it is one
// call of the runtime's implicit skip, which holds the loop (Note [the skip loop] in the
// runtime), with a closure of each rule the loop calls and `::vorn::no_skip_rule` for the
// other:
//
//     static bool skip(::vorn::ParserState<Rule>& state) {
//         return state.implicit_skip_with(
//             [](::vorn::ParserState<Rule>& state) { return visible::WHITESPACE(state); },
//             [](::vorn::ParserState<Rule>& state) { return visible::COMMENT(state); });
//     }
//
// In the fast forms, a fast path follows as a third argument where the grammar's skip has one
// (Note [the fast skip] in the runtime), a `::vorn::fast_skip` value over the tables it tests,
// which are `static constexpr` locals before the `return`, as in rule functions (Note [fast
// forms in code]):
//
//     static constexpr ::vorn::SetMember set_0_members[] = {...};
//     static constexpr ::vorn::ByteSet set_0{set_0_members};
//     static constexpr ::vorn::NextSymbols fails_0 = ::vorn::NextSymbols::all_but("/");
//     return state.implicit_skip_with(⟨WHITESPACE⟩, ⟨COMMENT⟩,
//         ::vorn::fast_skip::whitespace_and_comments(set_0, fails_0));
//
// The rules go in as closures, as every callable of generated code does (Note [shapes of
// emitted code]): each is a type of its own, so the runtime's template is made for this skip
// alone, calls the rules directly and inlines its fast path here (Note [the skip loop] in the
// runtime says what stays out of line). Which rules the loop
// calls (`vorn_lower::SkipShape`) and the fast path are lowered once with the rest of the
// grammar (`SkipFunction` in Note [the program]), for this code and for the interpreter, which
// calls the same entry.

/// The member function `static bool skip(::vorn::ParserState<Rule>& state)` of
/// `struct hidden` for a grammar of `rules`. See Note [the skip function].
///
/// Lowered by `lowering`, the grammar's (Note [the program]), in the fast forms with a fast
/// path where the grammar has one (Note [the fast skip] in the runtime); without one, in the
/// plain forms.
[[nodiscard]] Doc skip_doc(const std::vector<vorn_meta::optimizer::OptimizedRule>& rules,
                           const vorn_lower::Lowering* lowering = nullptr);

/// The direct skip, `template <class C, class S> static bool skip(S& state)` of `struct direct`
/// (Note [direct rule functions]): the runtime's implicit skip in context `C` over the direct
/// functions of the rules its loop calls, with the grammar's fast path, as `lowering` (the fast
/// forms') lowers it.
[[nodiscard]] Doc direct_skip_doc(const vorn_lower::Lowering& lowering);

}  // namespace vorn_generator

#endif
