#include "meta/front_end.hpp"

#include <future>
#include <utility>

#include "meta/chunks.hpp"
#include "meta/failure.hpp"
#include "meta/optimizer/optimizer.hpp"
#include "meta/unwrap_or_report.hpp"
#include "meta/validator.hpp"

namespace vorn_meta {

// Note [checks beside the later stages]
// The expression checks (`validate_ast`) only read the positioned rules, and conversion,
// optimization and generation never look at their outcome: they are tree rewrites that hold
// for any rules the meta parser accepts, left-recursive or not (see Note [choices through
// rules]). So for a large grammar the checks run on a thread of their own beside those stages,
// and the run waits for them before it returns. A failed check is still the run's error: it
// is reported in place of the later stages' result, or of whatever a later stage threw, just
// as if the checks had run first. Small grammars are checked first, on the calling thread.

CheckedGrammar check_grammar(std::string_view text, const FrontEndStages& stages,
                             const SourceNames& sources) {
    using parser::grammar::Rule;

    auto parsed = parser::parse(Rule::grammar_rules, text);
    if (!parsed) {
        const auto renamed = parsed.error().renamed_rules(
            [](Rule rule) { return std::string(parser::rename_meta_rule(rule)); });
        throw Failure("error parsing \n" + in_source(renamed, text, sources).format());
    }
    const parser::Pairs& pairs = *parsed;

    CheckedGrammar grammar;
    grammar.used_builtins = unwrap_or_report(validator::validate_pairs(pairs), text, sources);
    if (stages.inspect_pairs) {
        stages.inspect_pairs(pairs);
    }
    grammar.positioned_rules =
        unwrap_or_report(parser::consume_rules_with_spans(pairs), text, sources);
    const auto check = [&grammar, text, &sources] {
        const parser::Errors errors = validator::validate_ast(grammar.positioned_rules);
        if (!errors.empty()) {
            throw Failure(report(errors, text, sources));
        }
    };
    // See Note [checks beside the later stages].
    std::future<void> checked;
    if (chunk_count(grammar.positioned_rules.size(), min_rules_per_thread) > 1) {
        checked = start_task(check);
    } else {
        check();
    }
    try {
        grammar.rules = optimizer::optimize(parser::convert_rules(grammar.positioned_rules));
        if (stages.after_optimizing) {
            stages.after_optimizing(grammar);
        }
    } catch (...) {
        if (checked.valid()) {
            checked.get();  // a failed check is the run's error, whatever came after it
        }
        throw;
    }
    if (checked.valid()) {
        checked.get();
    }
    return grammar;
}

}  // namespace vorn_meta
