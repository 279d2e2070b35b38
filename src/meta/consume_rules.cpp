/*
 * Chains conversion, validation and the final step to plain rules, returning early with the errors
 * of the first stage that reports some.
 */
#include "meta/consume_rules.hpp"

#include <utility>

#include "meta/validator.hpp"

namespace vorn_meta::parser {

vorn::Result<std::vector<ast::Rule>, Errors> consume_rules(const Pairs& pairs) {
    using RulesResult = vorn::Result<std::vector<ast::Rule>, Errors>;
    auto with_spans = consume_rules_with_spans(pairs);
    if (!with_spans) {
        return RulesResult::err(std::move(with_spans).error());
    }
    // Borrowed from `with_spans`, which must therefore outlive both the validation and the
    // conversion.
    const std::vector<ParserRule>& rules = with_spans.value();
    Errors errors = validator::validate_ast(rules);
    if (!errors.empty()) {
        return RulesResult::err(std::move(errors));
    }
    return RulesResult::ok(convert_rules(rules));
}

}  // namespace vorn_meta::parser
