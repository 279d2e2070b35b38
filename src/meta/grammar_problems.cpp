/*
 * Takes a grammar through parsing, name checks, conversion and expression checks, each stage
 * reading what an earlier one made, and turns both returned errors and a thrown `Failure` into one
 * result value.
 */
#include "meta/grammar_problems.hpp"

#include <string>
#include <utility>
#include <vector>

#include "base/failure.hpp"
#include "meta/validator.hpp"
#include "meta/warnings.hpp"

namespace vorn_meta {

namespace {

using parser::grammar::Rule;

// The stages of `find_problems`, throwing `Failure` for what has no place.
void run_stages(std::string_view text, GrammarProblems& problems) {
    auto parsed = parser::parse(Rule::grammar_rules, text);
    if (!parsed) {
        problems.errors.push_back(parsed.error().renamed_rules(
            [](Rule rule) { return std::string(parser::rename_meta_rule(rule)); }));
        return;
    }
    auto names = validator::validate_pairs(*parsed);
    if (!names) {
        problems.errors = std::move(names).error();
        return;
    }
    auto rules = parser::consume_rules_with_spans(*parsed);
    if (!rules) {
        problems.errors = std::move(rules).error();
        return;
    }
    // Stored before the expression checks run, so the warnings stay in the result even when those
    // checks report errors or throw.
    problems.warnings = grammar_warnings(text, *rules);
    problems.errors = validator::validate_ast(*rules);
}

}  // namespace

GrammarProblems find_problems(std::string_view text) {
    GrammarProblems problems;
    try {
        run_stages(text, problems);
    } catch (const vorn_base::Failure& failure) {
        // Keeps the rule that a failure comes without placed errors; warnings already gathered
        // stay.
        problems.errors.clear();
        problems.failure = failure.what();
    }
    return problems;
}

}  // namespace vorn_meta
