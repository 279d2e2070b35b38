#ifndef VORN_META_OPTIMIZER_SKIPPER_HPP
#define VORN_META_OPTIMIZER_SKIPPER_HPP

#include <optional>
#include <string>
#include <vector>

#include "meta/ast.hpp"
#include "meta/optimizer/conversion.hpp"

namespace vorn_meta::optimizer {

/// The literal strings that `expr` chooses among, appended to `choices` in order of
/// appearance; nothing if `expr` is anything else. `expr` qualifies if it is an exact literal;
/// a rule name, whose body in `rules` qualifies; or a choice whose left operand is an exact
/// literal or the name of a rule whose body qualifies on its own, and whose right operand
/// qualifies. A rule body that would have to be followed into itself fails (see Note [choices
/// through rules]).
[[nodiscard]] std::optional<std::vector<std::string>> populate_choices(
    const ast::Expr& expr, const RuleMap& rules, std::vector<std::string> choices);

/// In an `Atomic` rule, every `(!x ~ ANY)*` whose `x` passes `populate_choices` (with `rules`
/// and no strings yet) becomes a `SkipUntil` of those strings. Rules of other types, and
/// repetitions of other shapes, are returned unchanged. `rules` holds the rule bodies as
/// written (before rotation), so a referenced rule that chooses among three or more literals,
/// nested to the left there, does not qualify, while an inline choice of any length does.
[[nodiscard]] ast::Rule skip(ast::Rule rule, const RuleMap& rules);

}  // namespace vorn_meta::optimizer

#endif
