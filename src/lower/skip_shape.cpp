/*
 * Reduces a rule list to whether each skip rule is defined, from which the two-flag overload picks
 * the loop.
 */
#include "lower/skip_shape.hpp"

#include <algorithm>

namespace vorn_lower {

namespace {

// Duplicates count once, and an empty list gives false.
bool defines(const std::vector<vorn_meta::optimizer::OptimizedRule>& rules, std::string_view name) {
    return std::any_of(rules.begin(), rules.end(),
                       [name](const auto& rule) { return rule.name == name; });
}

}  // namespace

SkipShape skip_shape(const std::vector<vorn_meta::optimizer::OptimizedRule>& rules) {
    return skip_shape(defines(rules, whitespace_rule), defines(rules, comment_rule));
}

}  // namespace vorn_lower
