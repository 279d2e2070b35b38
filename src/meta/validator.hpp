#ifndef VORN_META_VALIDATOR_HPP
#define VORN_META_VALIDATOR_HPP

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "meta/parser/parser.hpp"
#include "meta/validator/rule_map.hpp"
#include "vorn/result.hpp"
#include "vorn/span.hpp"

/// Grammar checks: rule names on the pair tree, and expressions on the rules with positions.
namespace vorn_meta::validator {

/// Names a rule may not be given: "_", "ANY", "DROP", "EOI", "PEEK", "PEEK_ALL", "POP",
/// "POP_ALL", "PUSH", "SOI" (see Note [the built-in table]). Built once, thread-safely.
const std::unordered_set<std::string_view>& vorn_keywords();

/// Names that count as defined without a rule: the fixed built-ins and every Unicode property
/// name, `vorn_meta::builtin_count` in all (see Note [the built-in table]). Built once,
/// thread-safely.
const std::unordered_set<std::string_view>& builtins();

/// Checks the rule names of the meta parser's top-level pairs. Returns the names the grammar
/// calls without defining (the built-ins it uses, each once), or every error found: keywords
/// as rule names, rules defined twice, calls of undefined rules, in that order.
vorn::Result<std::vector<std::string>, parser::Errors> validate_pairs(const parser::Pairs& pairs);

/// Every finding of the expression checks (unbounded repetitions of expressions that cannot
/// fail or make no progress, alternatives that hide the later ones, `WHITESPACE` and `COMMENT`
/// rules that cannot fail or make no progress, left recursion, and rules too large once their
/// repetitions are written out), sorted stably by span. A large grammar's checks run side by
/// side, with the same findings. See Note [the list of checks].
parser::Errors validate_ast(const std::vector<parser::ParserRule>& rules);

/// The rule map of `rules` (a later rule of the same name wins).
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
