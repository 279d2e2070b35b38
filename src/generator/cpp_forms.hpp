#ifndef VORN_GENERATOR_CPP_FORMS_HPP
#define VORN_GENERATOR_CPP_FORMS_HPP

#include <string>
#include <string_view>
#include <vector>

#include "generator/layout.hpp"

namespace vorn_generator {

// Note [shapes of emitted code]
// Every piece of emitted code is made of a handful of C++ shapes, built here once so that rule
// functions, the skip function and the built-ins read alike:
//
// - a closure is a captureless lambda over the one parameter `state`,
//   `[](::vorn::ParserState<Rule>& state) { return ⟨body⟩; }`; the parser state is passed by
//   reference and every combinator returns `bool`, so a closure is always one `return`
//   statement. The parameter is spelled out rather than `auto&`: a generic lambda is a
//   template the compiler instantiates once per closure, for nothing, since there is only
//   one state type;
// - a member function of `struct visible` (or `hidden`) has the same body around the head
//   `static bool ⟨name⟩(::vorn::ParserState<Rule>& state)`;
// - a sequence of results is an `&&` chain, a choice an `||` chain that always stands in
//   parentheses, since it may be an operand of `&&`. Every operand is a call or a
//   parenthesised choice, so neither chain ever needs further parentheses;
// - a call whose last argument is a closure keeps its arguments on the line of the call and
//   lets the closure break, as `state.rule(Rule::a, [](::vorn::ParserState<Rule>& state) {`
//   does;
// - a call of several closures, the skip function's, puts each argument on a line of its own
//   where they do not fit on one.

/// The parameter type of every rule function: the parser state over the generated `Rule`.
inline constexpr std::string_view state_parameter = "::vorn::ParserState<Rule>& state";

/// `[](::vorn::ParserState<Rule>& state) { return ⟨body⟩; }`, on one line when it fits.
[[nodiscard]] Doc closure(Doc body);

/// `⟨callee⟩(⟨arguments⟩)`, the arguments separated by `, ` and broken across lines, aligned
/// after the parenthesis, only when they do not fit.
[[nodiscard]] Doc call(std::string_view callee, std::vector<Doc> arguments);

/// `⟨callee⟩(⟨arguments⟩)` on one line when it fits, else with the arguments one per line,
/// indented, after the parenthesis.
[[nodiscard]] Doc call_listed(std::string_view callee, std::vector<Doc> arguments);

/// `⟨callee⟩(⟨arguments⟩, [](::vorn::ParserState<Rule>& state) { return ⟨body⟩; })`: the
/// closure last, with the arguments before it kept on the line of the call.
[[nodiscard]] Doc call_with_closure(std::string_view callee, std::vector<Doc> arguments, Doc body);

/// `⟨e1⟩ && ⟨e2⟩ && ...`; one operand alone is itself. The operands must be calls or
/// parenthesised.
[[nodiscard]] Doc and_chain(std::vector<Doc> operands);

/// `(⟨e1⟩ || ⟨e2⟩ || ...)`, always parenthesised; one operand alone is itself. The operands
/// must be calls or parenthesised.
[[nodiscard]] Doc or_chain(std::vector<Doc> operands);

/// `static bool ⟨name⟩(::vorn::ParserState<Rule>& state) { return ⟨body⟩; }`, on one line when
/// it fits. `name` must be a C++ identifier.
[[nodiscard]] Doc member_function(std::string_view name, Doc body);

/// The member function with the statements `locals` (definitions, each a line or more of its
/// own) before its `return`; without locals, the one above.
[[nodiscard]] Doc member_function(std::string_view name, Doc body, std::vector<Doc> locals);

/// `{⟨e1⟩, ⟨e2⟩, ...}`, broken after commas where it does not fit.
[[nodiscard]] Doc braced_list(std::vector<Doc> items);

}  // namespace vorn_generator

#endif
