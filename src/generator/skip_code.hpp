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

// Note [the fast skip]
// In the fast forms, the skip takes a fast path before the plain loop while the parse takes its
// fast paths (Note [fast paths] in the runtime), in one of these shapes:
//
// - where `WHITESPACE*` moves past runs of bytes (a silent choice of ASCII literals whose every
//   byte is an alternative of its own, see `vorn_lower::byte_run`) and there is no `COMMENT`:
//   one loop over those bytes, `state.skip_set(set_0)`;
// - where `WHITESPACE` is a silent choice of literals otherwise, with no `COMMENT`: a loop of
//   that choice as one look at the next byte each round, `state.skip_literals(literals_0)`;
// - where, besides, `COMMENT` exists and never succeeds without consuming (so the loop
//   advances every round): the whitespace loop, then `COMMENT` only where the next
//   byte may start it, again until it fails; the plain loop's `(COMMENT ~ WHITESPACE*)*` does
//   the same, each failed comment giving back nothing;
// - otherwise, an early return where the next byte can start neither rule, so the skip could
//   consume nothing there.
//
// A fast run records no rule attempts, so leaving `WHITESPACE` or `COMMENT` untried changes
// nothing it keeps. The function's shape and fast path are lowered once with the rest of the
// grammar (`SkipFunction` in Note [the program]), for this code and for the interpreter.

/// The member function `static bool skip(::vorn::ParserState<Rule>& state)` of
/// `struct hidden` for a grammar of `rules`. See Note [the skip function].
///
/// Lowered by `lowering`, the grammar's (Note [the program]), in the fast forms the plain loop
/// comes after a fast path (see Note [the fast skip]); without one, in the plain forms.
[[nodiscard]] Doc skip_doc(const std::vector<vorn_meta::optimizer::OptimizedRule>& rules,
                           const vorn_lower::Lowering* lowering = nullptr);

}  // namespace vorn_generator

#endif
