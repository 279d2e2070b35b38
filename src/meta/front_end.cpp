#include "meta/front_end.hpp"

#include <utility>

#include "base/chunks.hpp"
#include "base/failure.hpp"
#include "meta/optimizer/optimizer.hpp"
#include "meta/unwrap_or_report.hpp"
#include "meta/validator.hpp"

namespace vorn_meta {

// Note [checks beside the later stages]
// The expression checks (`validate_ast`) only read the positioned rules, and conversion,
// optimization and generation never look at their outcome: they are tree rewrites that hold
// for any rules the meta parser accepts, left-recursive or not (see Note [choices through
// rules]). So for a large grammar the checks run on a thread of their own beside those stages,
// and the run waits for them before it uses what they made. A failed check is still the run's
// error: it is reported in place of the later stages' result, or of whatever a later stage
// threw, just as if the checks had run first. So a caller runs the later stages between
// `start_checks` and `PendingChecks::wait`, calls `wait_and_rethrow` when one of them throws,
// and reports nothing of their own before `wait` has returned.
// Small grammars are checked by `start_checks` itself, on the calling thread.

ParsedGrammar parse_grammar(std::string_view text, const SourceNames& sources) {
    using parser::grammar::Rule;

    auto parsed = parser::parse(Rule::grammar_rules, text);
    if (!parsed) {
        const auto renamed = parsed.error().renamed_rules(
            [](Rule rule) { return std::string(parser::rename_meta_rule(rule)); });
        throw vorn_base::Failure("error parsing \n" + in_source(renamed, text, sources).format());
    }
    std::vector<std::string> used_builtins =
        unwrap_or_report(validator::validate_pairs(*parsed), text, sources);
    return {std::move(*parsed), std::move(used_builtins)};
}

std::vector<parser::ParserRule> position_rules(const ParsedGrammar& parsed, std::string_view text,
                                               const SourceNames& sources) {
    return unwrap_or_report(parser::consume_rules_with_spans(parsed.pairs), text, sources);
}

void PendingChecks::wait() {
    if (running_.valid()) {
        running_.get();
    }
}

void PendingChecks::wait_and_rethrow() {
    wait();  // a failed check is the run's error, whatever came after it
    throw;
}

PendingChecks start_checks(const std::vector<parser::ParserRule>& rules, std::string_view text,
                           const SourceNames& sources) {
    const auto check = [&rules, text, sources] {
        const parser::Errors errors = validator::validate_ast(rules);
        if (!errors.empty()) {
            throw vorn_base::Failure(report(errors, text, sources));
        }
    };
    // See Note [checks beside the later stages].
    if (vorn_base::chunk_count(rules.size(), vorn_base::min_rules_per_thread) > 1) {
        return PendingChecks(vorn_base::start_task(check));
    }
    check();
    return PendingChecks();
}

std::vector<optimizer::OptimizedRule> optimize_rules(const std::vector<parser::ParserRule>& rules) {
    return optimizer::optimize(parser::convert_rules(rules));
}

CheckedGrammar check_grammar(std::string_view text, const SourceNames& sources) {
    ParsedGrammar parsed = parse_grammar(text, sources);
    CheckedGrammar grammar;
    grammar.used_builtins = std::move(parsed.used_builtins);
    grammar.positioned_rules = position_rules(parsed, text, sources);
    PendingChecks checks = start_checks(grammar.positioned_rules, text, sources);
    try {
        grammar.rules = optimize_rules(grammar.positioned_rules);
    } catch (...) {
        checks.wait_and_rethrow();
    }
    checks.wait();
    return grammar;
}

}  // namespace vorn_meta
