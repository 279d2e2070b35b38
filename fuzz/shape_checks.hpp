#ifndef VORN_FUZZ_SHAPE_CHECKS_HPP
#define VORN_FUZZ_SHAPE_CHECKS_HPP

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "lower/pair_shape.hpp"
#include "vorn/iterators/pairs.hpp"

namespace vorn_fuzz {

namespace detail {

// Whether `count` pairs fit `cardinality`.
inline bool fits(vorn_lower::Cardinality cardinality, std::size_t count) {
    switch (cardinality) {
        case vorn_lower::Cardinality::one:
            return count == 1;
        case vorn_lower::Cardinality::optional:
            return count <= 1;
        case vorn_lower::Cardinality::many:
            return true;
        case vorn_lower::Cardinality::one_or_more:
            return count >= 1;
    }
    return false;
}

// Whether a pair holding `counts` pairs of each child rule fits `children`: every rule it holds
// is among their untagged entries with a count that fits, every untagged entry's count fits,
// and each tag of exactly one or one or more names a pair that is there.
inline bool fits(const std::vector<vorn_lower::ShapeChild>& children,
                 const std::map<std::string, std::size_t>& counts) {
    for (const vorn_lower::ShapeChild& child : children) {
        const auto at = counts.find(child.rule);
        const std::size_t count = at == counts.end() ? 0 : at->second;
        if (child.tag.empty()) {
            if (!fits(child.cardinality, count)) {
                return false;
            }
        } else if ((child.cardinality == vorn_lower::Cardinality::one ||
                    child.cardinality == vorn_lower::Cardinality::one_or_more) &&
                   count <= child.index) {
            return false;
        }
    }
    std::size_t held = 0;
    for (const vorn_lower::ShapeChild& child : children) {
        held += child.tag.empty() && counts.count(child.rule) != 0 ? 1 : 0;
    }
    return held == counts.size();
}

}  // namespace detail

/// Checks every pair of `pairs`, and every pair inside them, against `shape`, the shapes of
/// the grammar that made them: the pair's children fit its rule's children (see `detail::fits`)
/// and, where the rule lists alternatives, those of one of them; a pair of a rule without a
/// shape (a built-in's, `EOI`) holds nothing. `name_of(rule)` names a rule as the grammar does.
/// Returns what the first pair that breaches them breaches (a fault of the shape analysis), or
/// nullptr.
template <class R, class NameOf>
[[nodiscard]] const char* shape_breach(const vorn::iterators::Pairs<R>& pairs,
                                       const vorn_lower::GrammarShape& shape, NameOf name_of) {
    std::map<std::string, const vorn_lower::PairShape*> shapes;
    for (const vorn_lower::PairShape& rule : shape.rules) {
        shapes.emplace(rule.rule, &rule);
    }
    std::vector<vorn::iterators::Pairs<R>> pending{pairs};
    while (!pending.empty()) {
        const vorn::iterators::Pairs<R> level = pending.back();
        pending.pop_back();
        for (const auto& pair : level) {
            const vorn::iterators::Pairs<R> inner = pair.into_inner();
            std::map<std::string, std::size_t> counts;
            for (const auto& child : inner) {
                ++counts[std::string(name_of(child.as_rule()))];
            }
            const auto at = shapes.find(std::string(name_of(pair.as_rule())));
            if (at == shapes.end()) {
                if (!counts.empty()) {
                    return "a pair of a rule without a shape holds children";
                }
                continue;
            }
            const vorn_lower::PairShape& rule = *at->second;
            if (!detail::fits(rule.children, counts)) {
                return "a pair's children do not fit its rule's shape";
            }
            bool alternative = rule.alternatives.empty();
            for (const vorn_lower::ShapeAlternative& each : rule.alternatives) {
                alternative = alternative || detail::fits(each.children, counts);
            }
            if (!alternative) {
                return "a pair's children fit none of its rule's alternatives";
            }
            pending.push_back(inner);
        }
    }
    return nullptr;
}

}  // namespace vorn_fuzz

#endif
