#ifndef VORN_FUZZ_VIEW_CHECKS_HPP
#define VORN_FUZZ_VIEW_CHECKS_HPP

#include <algorithm>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "generator/view_model.hpp"
#include "vorn/iterators/pairs.hpp"

namespace vorn_fuzz {

// Note [views against pairs]
// A view's accessors find their children by the accessor model (Note [view accessors]): the
// children of some rules, after a number of them skipped, all that follow or the next one. So
// what every accessor of every pair of a parse returns can be worked out from the pair's
// children alone, without compiling the views, and checked against what the accessor promises:
// exactly one finds one, optional never two, one or more at least one. A child whose rule no
// accessor names is a child the shape left out. Either is a fault of the shape analysis (or of
// the model), found on the interpreter's pairs of any grammar. The generated accessors run the
// same model through `vorn::one_child`, `optional_child` and `children`, which the runtime's
// tests and the view-based examples check on compiled parsers.

/// The number of children an accessor `accessor` of a pair whose children have the rules
/// `children` (in order) returns, and whether that breaks its cardinality: the first breach as
/// a message, or nothing.
[[nodiscard]] inline std::optional<std::string> accessor_breach(
    const vorn_generator::ViewAccessor& accessor, const std::vector<std::string>& children) {
    std::size_t matching = 0;
    for (const std::string& child : children) {
        matching += child == accessor.rule ? 1 : 0;
    }
    const std::size_t found = matching > accessor.skip ? matching - accessor.skip : 0;
    // An accessor that takes only the next child finds one where any follows.
    const std::size_t returned = accessor.rest ? found : std::min<std::size_t>(found, 1);
    const bool at_least_one = accessor.cardinality == vorn_lower::Cardinality::one ||
                              accessor.cardinality == vorn_lower::Cardinality::one_or_more;
    const bool at_most_one = accessor.cardinality == vorn_lower::Cardinality::one ||
                             accessor.cardinality == vorn_lower::Cardinality::optional;
    if (at_least_one && returned == 0) {
        return "accessor " + accessor.name + " finds no child";
    }
    if (at_most_one && returned > 1) {
        return "accessor " + accessor.name + " finds " + std::to_string(returned) + " children";
    }
    return std::nullopt;
}

/// The first pair of `pairs` (at any depth, but not the top level, which no view holds) whose
/// children break what the views of `types` promise, described with its rule and span, or
/// nothing. See Note [views against pairs].
template <class R>
[[nodiscard]] std::optional<std::string> view_breach(
    const std::vector<vorn_generator::ViewType>& types, const vorn::iterators::Pairs<R>& pairs) {
    std::map<std::string, const vorn_generator::ViewType*, std::less<>> by_rule;
    for (const vorn_generator::ViewType& type : types) {
        by_rule.emplace(type.rule, &type);
    }
    for (const vorn::iterators::Pair<R>& pair : pairs.flatten()) {
        const std::string rule(rule_name(pair.as_rule()));
        const std::string where = "pair " + rule + " at " + std::to_string(pair.as_span().start()) +
                                  ".." + std::to_string(pair.as_span().end()) + ": ";
        const auto type = by_rule.find(rule);
        if (type == by_rule.end()) {
            return where + "no view type";
        }
        std::vector<std::string> children;
        for (const vorn::iterators::Pair<R>& child : pair.into_inner()) {
            children.emplace_back(rule_name(child.as_rule()));
        }
        for (const std::string& child : children) {
            const auto& accessors = type->second->accessors;
            const bool named =
                std::any_of(accessors.begin(), accessors.end(),
                            [&child](const vorn_generator::ViewAccessor& accessor) {
                                return accessor.tag.empty() && accessor.rule == child;
                            });
            if (!named) {
                return where + "a child " + child + " that no accessor names";
            }
        }
        for (const vorn_generator::ViewAccessor& accessor : type->second->accessors) {
            if (std::optional<std::string> breach = accessor_breach(accessor, children)) {
                return where + *breach;
            }
        }
    }
    return std::nullopt;
}

}  // namespace vorn_fuzz

#endif
