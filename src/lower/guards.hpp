#ifndef VORN_LOWER_GUARDS_HPP
#define VORN_LOWER_GUARDS_HPP

#include <optional>

#include "lower/char_sets.hpp"
#include "lower/context.hpp"
#include "lower/lead_analysis.hpp"
#include "lower/symbol_set.hpp"
#include "meta/optimizer/optimized_expr.hpp"

namespace vorn_lower {

// Note [guards]
// Where failing is common (an alternative of a choice, the operand of `?`, `*` and of a
// predicate), the fast forms test the next symbol before trying an expression, and leave it
// untried where the next symbol cannot start it (`ParserState::fails_at`). A fast run records
// no rule attempts, so the untried expression leaves out nothing the run keeps. The test pays
// only for what costs more to try than the test does: a call of a grammar rule, or a compound
// expression (a sequence, a choice that is no set, `PUSH`, the optimizer's stack restorer);
// terminals and built-ins fail as cheaply on their own.

/// The symbols at which `expr`, lowered in `context`, certainly fails, where guarding it pays;
/// nothing where it does not. See Note [guards].
[[nodiscard]] std::optional<SymbolSet> guard(const vorn_meta::optimizer::OptimizedExpr& expr,
                                             Context context, const RuleTable& rules,
                                             const LeadAnalysis& leads);

}  // namespace vorn_lower

#endif
