#include "meta/validator.hpp"

#include <algorithm>
#include <cstddef>
#include <exception>
#include <future>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "base/chunks.hpp"
#include "meta/validator/expansion_limit.hpp"
#include "meta/validator/findings.hpp"
#include "meta/validator/left_recursion.hpp"
#include "meta/validator/predicate_checks.hpp"
#include "meta/validator/predicates.hpp"

namespace vorn_meta::validator {

using parser::Errors;
using parser::ParserExpr;
using parser::ParserRule;

namespace {

// Note [the list of checks]
// The expression checks run from one list, in one order, for every grammar. They only read
// the rules and one shared `Context`, so for a large grammar those marked `own_thread` run on
// threads of their own while the calling thread runs the others. Either way the findings are
// joined in the order of the list and then sorted stably by span, so the findings are the
// same; and a check that throws (a grammar too deep for the stack) surfaces as the first
// failure in the order of the list, as it would with the checks run one after another.
struct Check {
    bool own_thread;  // worth a thread of its own on a large grammar
    Errors (*run)(const std::vector<ParserRule>& rules, const Context& context);
};

const Check checks[] = {
    {true, repetition_errors},
    {true, choice_errors},
    {false, whitespace_comment_errors},
    {false, [](const std::vector<ParserRule>&,
               const Context& context) { return left_recursion_errors(context); }},
    {false,
     [](const std::vector<ParserRule>& rules, const Context&) { return expansion_errors(rules); }},
};

constexpr std::size_t check_count = std::size(checks);

// What one check gave: its findings, or what it threw.
struct Outcome {
    Errors errors;
    std::exception_ptr failure;
};

}  // namespace

RuleMap rules_by_name(const std::vector<ParserRule>& rules) {
    RuleMap map;
    for (const ParserRule& rule : rules) {
        map.insert_or_assign(rule.name, &rule.node);
    }
    return map;
}

bool is_non_failing(const ParserExpr& expr, const RuleMap& rules, std::vector<std::string>& trace) {
    Context context(rules);
    return context.non_failing(expr, trace);
}

bool is_non_progressing(const ParserExpr& expr, const RuleMap& rules,
                        std::vector<std::string>& trace) {
    Context context(rules);
    return context.non_progressing(expr, trace);
}

Errors validate_ast(const std::vector<ParserRule>& rules) {
    const Context context(rules_by_name(rules));
    // See Note [the list of checks].
    std::vector<std::future<Errors>> started(check_count);
    if (rules.size() >= parallel_rules) {
        for (std::size_t i = 0; i < check_count; ++i) {
            if (checks[i].own_thread) {
                started[i] = vorn_base::start_task(
                    [&rules, &context, i] { return checks[i].run(rules, context); });
            }
        }
    }
    std::vector<Outcome> outcomes(check_count);
    for (std::size_t i = 0; i < check_count; ++i) {
        if (started[i].valid()) {
            continue;
        }
        try {
            outcomes[i].errors = checks[i].run(rules, context);
        } catch (...) {
            // A later check cannot be the first failure: the rest on this thread are skipped.
            outcomes[i].failure = std::current_exception();
            break;
        }
    }
    Errors errors;
    for (std::size_t i = 0; i < check_count; ++i) {
        if (started[i].valid()) {
            try {
                outcomes[i].errors = started[i].get();
            } catch (...) {
                outcomes[i].failure = std::current_exception();
            }
        }
    }
    for (Outcome& outcome : outcomes) {
        if (outcome.failure) {
            std::rethrow_exception(outcome.failure);
        }
        append(errors, std::move(outcome.errors));
    }
    std::stable_sort(errors.begin(), errors.end(), [](const Finding& a, const Finding& b) {
        const auto& x = a.location();
        const auto& y = b.location();
        return x.start != y.start ? x.start < y.start : x.end < y.end;
    });
    return errors;
}

}  // namespace vorn_meta::validator
