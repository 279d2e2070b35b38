/*
 * Builds the message for a rule name the grammar lacks, in one pass that lists the first rules and
 * gathers the names to suggest from.
 */
#include "report/unknown_rule.hpp"

#include <optional>
#include <vector>

#include "meta/name_suggestion.hpp"

namespace vorn_report {

std::string unknown_rule_message(const vorn_vm::Interpreter& interpreter, std::string_view name) {
    const std::vector<vorn_vm::Rule>& rules = interpreter.rules();
    std::string message = "no rule " + std::string(name) + " in the grammar (rules: ";
    std::vector<std::string_view> names;
    for (std::size_t i = 0; i < rules.size(); ++i) {
        // Unlisted names are gathered too, so the suggestion can be a rule the list leaves out.
        names.push_back(vorn_vm::rule_name(rules[i]));
        if (i < listed_rules) {
            message += i == 0 ? "" : ", ";
            message += names.back();
        }
    }
    // With 23 rules, 20 are listed and `, and 3 more` follows.
    if (rules.size() > listed_rules) {
        message += ", and " + std::to_string(rules.size() - listed_rules) + " more";
    }
    message += ')';
    if (const std::optional<std::string_view> meant = vorn_meta::closest_name(name, names)) {
        message += vorn_meta::did_you_mean(*meant);
    }
    return message;
}

}  // namespace vorn_report
