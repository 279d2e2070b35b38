#include "meta/validator/left_recursion.hpp"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "base/depth_guard.hpp"
#include "meta/validator/components.hpp"
#include "meta/validator/findings.hpp"

namespace vorn_meta::validator {

using parser::Errors;
using parser::ParserExpr;
using parser::ParserNode;

namespace {

// Note [left recursion search]
// Each rule's search (see validate_left_recursion) follows leftmost references until it meets
// the rule itself. The references it can follow from inside a rule do not depend on where the
// search came from: a sequence is looked into on its left or its right depending only on its
// left operand, judged with a trace holding just the rule the sequence is in. So each rule's
// references are listed once, in the order the search meets them, and the search becomes a
// depth-first walk over those lists. A rule can meet itself only through rules of its own
// strongly connected component, so the walk follows no reference out of it, and rules on no
// cycle are not searched at all. The walk keeps the original order, so it reports the same
// identifier with the same path.
class LeftRecursion {
  public:
    explicit LeftRecursion(const Context& context) : context_(context) {
        const RuleMap& rules = context_.rules();
        for (const auto& [name, body] : rules) {
            index_.emplace(name, names_.size());
            names_.push_back(name);
        }
        edges_.resize(names_.size());
        std::vector<std::vector<std::size_t>> targets(names_.size());
        std::size_t rule = 0;
        for (const auto& [name, body] : rules) {
            collect(*body, rule, edges_[rule]);
            for (const Edge& edge : edges_[rule]) {
                targets[rule].push_back(edge.target);
            }
            ++rule;
        }
        components_ = strongly_connected(targets);
    }

    // The finding of the search from rule `name`, if any.
    std::optional<Finding> search(std::string_view name) {
        const std::size_t home = index_.at(name);
        const std::size_t component = components_.of[home];
        if (!components_.cyclic[component]) {
            return std::nullopt;
        }
        struct Frame {
            std::size_t rule;
            std::size_t next;
        };
        std::vector<Frame> path{{home, 0}};
        std::vector<char> on_path(names_.size(), 0);
        on_path[home] = 1;
        while (!path.empty()) {
            Frame& frame = path.back();
            if (frame.next == edges_[frame.rule].size()) {
                on_path[frame.rule] = 0;
                path.pop_back();
                continue;
            }
            const Edge& edge = edges_[frame.rule][frame.next++];
            if (edge.target == home) {
                std::string trace;
                for (const Frame& step : path) {
                    trace += std::string(names_[step.rule]) + " -> ";
                }
                trace += names_[home];
                return error_at(edge.at->span, "rule " + std::string(names_[home]) +
                                                   " is left-recursive (" + trace +
                                                   "); vorn::pratt_parser might be useful in "
                                                   "this case");
            }
            if (on_path[edge.target] == 0 && components_.of[edge.target] == component) {
                on_path[edge.target] = 1;
                path.push_back({edge.target, 0});
            }
        }
        return std::nullopt;
    }

  private:
    // A reference the search can follow: the rule, and the identifier that names it.
    struct Edge {
        std::size_t target;
        const ParserNode* at;
    };

    // Note [sequence chains in the search]
    // The search looks into a sequence's right operand when its left one cannot fail or can
    // succeed without consuming, and into the left one otherwise. `~` nests to the left, so
    // `e1 ~ e2 ~ ... ~ en` is a chain whose left operands are ever shorter prefixes, and asking
    // both questions of each prefix in turn would walk the chain once per element. Both
    // answers of a prefix are the answers of its elements joined with "and" (the same rule
    // holds the same values throughout), so one walk from the first element finds the longest
    // prefix that can be skipped: the search looks into the element after it, or into the
    // first element if there is none.
    void collect_sequence(const ParserNode& node, std::size_t rule, std::vector<Edge>& out) const {
        std::vector<const ParserNode*> elements;
        const ParserNode* first = &node;
        while (const auto* sequence = std::get_if<parser::Sequence>(&first->expr)) {
            elements.push_back(&*sequence->right);
            first = &*sequence->left;
        }
        elements.push_back(first);
        std::reverse(elements.begin(), elements.end());
        bool non_failing = true;
        bool non_progressing = true;
        std::size_t next = 0;  // the element after the longest prefix that can be skipped
        for (std::size_t i = 0; i + 1 < elements.size(); ++i) {
            const ParserExpr& element = elements[i]->expr;
            non_failing = non_failing && context_.non_failing_in_rule(element, rule);
            non_progressing = non_progressing && context_.non_progressing_in_rule(element, rule);
            if (!non_failing && !non_progressing) {
                break;
            }
            next = i + 1;
        }
        collect(*elements[next], rule, out);
    }

    // The references the search meets in `node`, part of rule `rule`'s body, in order.
    void collect(const ParserNode& node, std::size_t rule, std::vector<Edge>& out) const {
        const vorn_base::DepthGuard guard;
        std::visit(
            [&](const auto& expr) {
                using T = std::decay_t<decltype(expr)>;
                if constexpr (std::is_same_v<T, parser::Identifier>) {
                    const auto found = index_.find(expr.name);
                    if (found != index_.end()) {
                        out.push_back({found->second, &node});
                    }
                } else if constexpr (std::is_same_v<T, parser::Sequence>) {
                    collect_sequence(node, rule, out);
                } else if constexpr (std::is_same_v<T, parser::Choice>) {
                    // A chain's operands in a loop: see Note [flat chains].
                    parser::for_each_chain_operand(
                        expr, [&](const ParserNode& operand) { collect(operand, rule, out); });
                } else if constexpr (std::is_same_v<T, parser::PositivePredicate> ||
                                     std::is_same_v<T, parser::NegativePredicate> ||
                                     std::is_same_v<T, parser::Optional> ||
                                     std::is_same_v<T, parser::Repeat> ||
                                     std::is_same_v<T, parser::RepeatOnce> ||
                                     std::is_same_v<T, parser::Push>) {
                    collect(*expr.expr, rule, out);
                }
                // Literals, ranges, peek slices and the bounded repetitions lead nowhere.
            },
            node.expr);
    }

    const Context& context_;
    std::vector<std::string_view> names_;
    std::unordered_map<std::string_view, std::size_t> index_;
    std::vector<std::vector<Edge>> edges_;
    Components components_;
};

}  // namespace

Errors left_recursion_errors(const Context& context) {
    LeftRecursion search(context);
    Errors errors;
    for (const auto& entry : context.rules()) {
        if (auto found = search.search(entry.first)) {
            errors.push_back(std::move(*found));
        }
    }
    return errors;
}

}  // namespace vorn_meta::validator
