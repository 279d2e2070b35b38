#ifndef VORN_GENERATOR_SKIP_CODE_HPP
#define VORN_GENERATOR_SKIP_CODE_HPP

#include <string>
#include <vector>

#include "generator/layout.hpp"
#include "meta/optimizer/optimized_expr.hpp"

namespace vorn_generator {

// Note [the skip function]
// Rule code calls `hidden::skip(state)` wherever implicit whitespace may stand. The grammar
// decides what that is by defining rules named exactly `WHITESPACE` and `COMMENT` (their types
// and whether anything calls them play no part), and `skip` gets one of four bodies, one per
// loop of Note [the skip loop]:
//
// - neither rule: `return true;`, and the parameter goes unnamed, since nothing reads it;
// - otherwise, nothing is skipped unless the state is non-atomic:
//       if (state.atomicity() == ::vorn::Atomicity::NonAtomic) {
//           return ⟨loop⟩;
//       }
//       return true;
//   where ⟨loop⟩ is
//   `state.repeat([](::vorn::ParserState<Rule>& state) { return visible::WHITESPACE(state); })`
//   with `WHITESPACE` alone, likewise with `COMMENT` alone, and with both
//   `WHITESPACE* ~ (COMMENT ~ WHITESPACE*)*`: a `sequence` of the whitespace loop and a loop of
//   `sequence`s, each a comment and the whitespace after it.
//
// Every body ends in repetitions, so `skip` always succeeds and only ever advances.

/// The member function `static bool skip(::vorn::ParserState<Rule>& state)` of
/// `struct hidden` for a grammar of `rules`. See Note [the skip function].
[[nodiscard]] Doc skip_doc(const std::vector<vorn_meta::optimizer::OptimizedRule>& rules);

/// `skip_doc(rules)` laid out at the left margin.
[[nodiscard]] std::string generate_skip(
    const std::vector<vorn_meta::optimizer::OptimizedRule>& rules);

}  // namespace vorn_generator

#endif
