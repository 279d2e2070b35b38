#ifndef VORN_REPORT_UNKNOWN_RULE_HPP
#define VORN_REPORT_UNKNOWN_RULE_HPP

#include <cstddef>
#include <string>
#include <string_view>

#include "vm/interpreter.hpp"

namespace vorn_report {

/// How many rule names the message for an unknown rule lists.
inline constexpr std::size_t listed_rules = 20;

/// What `vorn parse` and the playground say of a rule `name` that `interpreter`'s grammar does
/// not have: the grammar's first `listed_rules` rules, how many more, and the rule it may mean
/// (see Note [did you mean]).
[[nodiscard]] std::string unknown_rule_message(const vorn_vm::Interpreter& interpreter,
                                               std::string_view name);

}  // namespace vorn_report

#endif
