#ifndef VORN_META_VALIDATOR_HPP
#define VORN_META_VALIDATOR_HPP

#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "meta/parser/parser.hpp"
#include "vorn/result.hpp"
#include "vorn/span.hpp"

/// Grammar checks: rule names on the pair tree, and expressions on the rules with positions.
namespace vorn_meta::validator {

/// Names a rule may not be given: "_", "ANY", "DROP", "EOI", "PEEK", "PEEK_ALL", "POP",
/// "POP_ALL", "PUSH", "SOI". Built once, thread-safely.
const std::unordered_set<std::string_view>& vorn_keywords();

/// Names that count as defined without a rule: the 19 fixed built-ins and every Unicode
/// property name. Built once, thread-safely.
const std::unordered_set<std::string_view>& builtins();

/// Checks the rule names of the meta parser's top-level pairs. Returns the names the grammar
/// calls without defining (the built-ins it uses, each once), or every error found: keywords
/// as rule names, rules defined twice, calls of undefined rules, in that order.
vorn::Result<std::vector<std::string>, parser::Errors> validate_pairs(const parser::Pairs& pairs);

/// "{} is a vorn keyword" for each definition named by a keyword.
parser::Errors validate_vorn_keywords(const std::vector<vorn::Span>& definitions);
/// "rule {} already defined" for each definition of a name defined before.
parser::Errors validate_already_defined(const std::vector<vorn::Span>& definitions);
/// "rule {} is undefined" for each call of a name neither defined nor built in.
parser::Errors validate_undefined(const std::vector<vorn::Span>& definitions,
                                  const std::vector<vorn::Span>& calls);

/// Every finding of the five expression checks, sorted stably by span.
parser::Errors validate_ast(const std::vector<parser::ParserRule>& rules);

/// Unbounded repetitions of expressions that cannot fail or make no progress.
parser::Errors validate_repetition(const std::vector<parser::ParserRule>& rules);
/// Alternatives that cannot fail, so the later ones can never be reached.
parser::Errors validate_choices(const std::vector<parser::ParserRule>& rules);
/// `WHITESPACE` and `COMMENT` rules that cannot fail or make no progress.
parser::Errors validate_whitespace_comment(const std::vector<parser::ParserRule>& rules);
/// Rules whose repetitions would expand to more than 4,194,304 expressions (each
/// repetition's operand counted twice), positioned at each such rule's largest counted
/// repetition, or at its body when it has none (see Note [expansion limit]).
parser::Errors validate_expansion(const std::vector<parser::ParserRule>& rules);
/// Rules that can reach themselves without consuming input.
parser::Errors validate_left_recursion(const std::vector<parser::ParserRule>& rules);

/// From each rule's name to its body.
using RuleMap = std::map<std::string, const parser::ParserNode*, std::less<>>;

/// Each rule of `rules` by its name, in name order (a later rule of the same name wins).
RuleMap rules_by_name(const std::vector<parser::ParserRule>& rules);

/// True if `expr` succeeds on every input. Rule references are followed unless already on
/// `trace`, which is restored before returning.
bool is_non_failing(const parser::ParserExpr& expr, const RuleMap& rules,
                    std::vector<std::string>& trace);

/// True if `expr` can succeed without consuming input. Rule references are followed unless
/// already on `trace`, which is restored before returning.
bool is_non_progressing(const parser::ParserExpr& expr, const RuleMap& rules,
                        std::vector<std::string>& trace);

}  // namespace vorn_meta::validator

#endif
