/*
 * Derives the symbols at which an expression need not be tried, filtering by its shape before
 * asking the lead analysis.
 */
#include "lower/guards.hpp"

namespace vorn_lower {

namespace {

using vorn_meta::optimizer::OptimizedExpr;

bool guarding_pays(const OptimizedExpr& expr, const RuleTable& rules) {
    if (const auto* identifier = expr.get_if<OptimizedExpr::Identifier>()) {
        return rules.find(identifier->name) != nullptr;
    }
    if (expr.is<OptimizedExpr::Choice>()) {
        return !char_set(expr, rules);
    }
    return expr.is<OptimizedExpr::Sequence>() || expr.is<OptimizedExpr::Push>() ||
           expr.is<OptimizedExpr::RestoreOnErr>();
}

}  // namespace

std::optional<SymbolSet> guard(const OptimizedExpr& expr, Context context, const RuleTable& rules,
                               const LeadAnalysis& leads) {
    if (!guarding_pays(expr, rules)) {
        return std::nullopt;
    }
    // `may_start` may be too wide but never too narrow: a symbol wrongly missing from it would
    // leave a possible match untried.
    const SymbolSet fails = leads.lead(expr, context).may_start.complement();
    // `"a"? ~ "b"?` can succeed empty at every symbol, so its complement is empty.
    if (fails.none()) {
        return std::nullopt;
    }
    return fails;
}

}  // namespace vorn_lower
