#include "meta/validator/predicates.hpp"

#include <algorithm>
#include <future>
#include <type_traits>
#include <variant>

#include "base/chunks.hpp"
#include "base/depth_guard.hpp"

namespace vorn_meta::validator {

using parser::ParserExpr;
using parser::ParserNode;

// Note [validation cost]
// The expression predicates follow rule references with a trace that stops them at a rule
// already on the path. Run as written, they re-walk long chains of rules from every rule and
// every repetition (cubic in a chain's length) and can take exponential time on shared
// references. They are computed instead from a table of every rule's value, which gives the
// same answers:
//   - Both predicates are monotone (built from "and" and "or" of their parts), and a rule on
//     the trace counts as false. Following references depth-first while cutting at the trace
//     then yields exactly the least fixed point of the rules' equations with the trace's rules
//     held false: a "true" is a finite derivation, and the shortest ones never revisit a rule.
//   - So a table of all rules' least fixed point (computed once with a worklist: a rule's
//     value flips to true at most once) answers every check that starts with an empty trace.
//   - The left-recursion check starts with a one-name trace. Only rules that can reach that
//     name have other values then; they are recomputed for each such query, over just those
//     rules, and each query's answer is remembered.
// Each predicate has its own graph of the references it can follow: is_non_failing never looks
// inside `e?`, `e*`, `e{,n}` or `!e`, and is_non_progressing never inside those or `&e`.

// The rules held false while a check runs, by index, sorted: a view of one index or of a
// vector, so that a check from inside a rule allocates nothing.
class Context::Held {
  public:
    Held() = default;
    Held(const std::size_t* first, std::size_t count) : first_(first), count_(count) {}

    [[nodiscard]] bool contains(std::size_t rule) const {
        return std::binary_search(first_, first_ + count_, rule);
    }
    [[nodiscard]] const std::size_t* begin() const { return first_; }
    [[nodiscard]] const std::size_t* end() const { return first_ + count_; }

  private:
    const std::size_t* first_ = nullptr;
    std::size_t count_ = 0;
};

namespace {

// Adds to `out` the index of every rule named in `node` at a place the predicate can follow:
// not below a node whose answer the predicate knows without looking.
template <bool Progress>
void followable_calls(const ParserNode& node,
                      const std::unordered_map<std::string_view, std::size_t>& index,
                      std::vector<std::size_t>& out) {
    const vorn_base::DepthGuard guard;
    const ParserExpr& expr = node.expr;
    if (const auto* identifier = std::get_if<parser::Identifier>(&expr)) {
        const auto found = index.find(identifier->name);
        if (found != index.end()) {
            out.push_back(found->second);
        }
        return;
    }
    const bool opaque = std::holds_alternative<parser::Optional>(expr) ||
                        std::holds_alternative<parser::Repeat>(expr) ||
                        std::holds_alternative<parser::RepeatMax>(expr) ||
                        std::holds_alternative<parser::NegativePredicate>(expr) ||
                        (Progress && std::holds_alternative<parser::PositivePredicate>(expr));
    if (opaque) {
        return;
    }
    // A chain's operands in a loop: see Note [flat chains].
    const auto operands = [&](const auto& chain) {
        parser::for_each_chain_operand(chain, [&](const ParserNode& operand) {
            followable_calls<Progress>(operand, index, out);
        });
    };
    if (const auto* sequence = std::get_if<parser::Sequence>(&expr)) {
        operands(*sequence);
    } else if (const auto* choice = std::get_if<parser::Choice>(&expr)) {
        operands(*choice);
    } else {
        nodes::for_each_child(expr, [&](const Box<ParserNode>& child) {
            followable_calls<Progress>(*child, index, out);
        });
    }
}

}  // namespace

Context::Context(RuleMap rules) : rules_(std::move(rules)) {
    for (const auto& [name, body] : rules_) {
        index_.emplace(name, names_.size());
        names_.push_back(name);
        bodies_.push_back(body);
    }
    // The two predicates' tables are independent: for a large grammar, built side by side.
    if (names_.size() >= parallel_rules) {
        std::future<void> failing = vorn_base::start_task([this] { build<false>(failing_); });
        build<true>(progress_);
        failing.get();
    } else {
        build<false>(failing_);
        build<true>(progress_);
    }
}

bool Context::non_failing_in_rule(const ParserExpr& expr, std::size_t rule) const {
    return query_in_rule<false>(failing_, expr, rule);
}

bool Context::non_progressing_in_rule(const ParserExpr& expr, std::size_t rule) const {
    return query_in_rule<true>(progress_, expr, rule);
}

bool Context::non_failing(const ParserExpr& expr) const {
    return evaluate<false>(expr, {}, failing_.base);
}

bool Context::non_progressing(const ParserExpr& expr) const {
    return evaluate<true>(expr, {}, progress_.base);
}

bool Context::non_failing(const ParserExpr& expr, const Trace& trace) {
    return query<false>(failing_, expr, trace);
}

bool Context::non_progressing(const ParserExpr& expr, const Trace& trace) {
    return query<true>(progress_, expr, trace);
}

template <bool Progress>
void Context::build(Predicate& p) {
    p.callers.assign(names_.size(), {});
    std::vector<std::vector<std::size_t>> calls(names_.size());
    for (std::size_t rule = 0; rule < names_.size(); ++rule) {
        followable_calls<Progress>(*bodies_[rule], index_, calls[rule]);
        for (const std::size_t callee : calls[rule]) {
            p.callers[callee].push_back(rule);
        }
    }
    p.components = strongly_connected(calls);
    p.members.assign(p.components.cyclic.size(), {});
    for (std::size_t rule = 0; rule < names_.size(); ++rule) {
        p.members[p.components.of[rule]].push_back(rule);
    }
    std::vector<std::size_t> all(names_.size());
    for (std::size_t rule = 0; rule < all.size(); ++rule) {
        all[rule] = rule;
    }
    p.base.assign(names_.size(), 0);
    solve<Progress>(p, all, {}, p.base);
}

// The least fixed point over the rules in `scope` (all others keep their values in
// `values`), with the rules in `held` false.
template <bool Progress>
void Context::solve(const Predicate& p, const std::vector<std::size_t>& scope, Held held,
                    std::vector<char>& values) const {
    std::vector<char> in_scope(names_.size(), 0);
    for (const std::size_t rule : scope) {
        in_scope[rule] = 1;
        values[rule] = 0;
    }
    std::vector<std::size_t> pending(scope.rbegin(), scope.rend());
    while (!pending.empty()) {
        const std::size_t rule = pending.back();
        pending.pop_back();
        if (values[rule] != 0 || held.contains(rule)) {
            continue;
        }
        if (!evaluate<Progress>(bodies_[rule]->expr, held, values)) {
            continue;
        }
        values[rule] = 1;
        for (const std::size_t caller : p.callers[rule]) {
            if (in_scope[caller] != 0 && values[caller] == 0) {
                pending.push_back(caller);
            }
        }
    }
}

// A query from inside rule `rule`'s body with the trace [rule]: only rules that both reach
// `rule` and are reached from it, its component, can see other values than the table's.
template <bool Progress>
bool Context::query_in_rule(const Predicate& p, const ParserExpr& expr, std::size_t home) const {
    const Held held(&home, 1);
    const std::size_t component = p.components.of[home];
    if (!evaluate<Progress>(expr, {}, p.base)) {
        return false;  // holding a rule false can only make answers false
    }
    if (p.components.cyclic[component]) {
        std::vector<char> values = p.base;
        solve<Progress>(p, p.members[component], held, values);
        return evaluate<Progress>(expr, held, values);
    }
    return evaluate<Progress>(expr, held, p.base);
}

template <bool Progress>
bool Context::query(Predicate& p, const ParserExpr& expr, const Trace& trace) {
    if (trace.empty()) {
        return evaluate<Progress>(expr, {}, p.base);
    }
    const auto key = std::make_pair(&expr, trace);
    const auto known = p.answers.find(key);
    if (known != p.answers.end()) {
        return known->second;
    }
    // Only rules that can reach a rule of the trace see other values.
    std::vector<std::size_t> held_rules;
    for (const std::string& name : trace) {
        const auto found = index_.find(name);
        if (found != index_.end()) {
            held_rules.push_back(found->second);
        }
    }
    std::sort(held_rules.begin(), held_rules.end());
    held_rules.erase(std::unique(held_rules.begin(), held_rules.end()), held_rules.end());
    const Held held(held_rules.data(), held_rules.size());
    std::vector<std::size_t> scope;
    std::vector<char> seen(names_.size(), 0);
    std::vector<std::size_t> pending(held.begin(), held.end());
    while (!pending.empty()) {
        const std::size_t rule = pending.back();
        pending.pop_back();
        for (const std::size_t caller : p.callers[rule]) {
            if (seen[caller] == 0) {
                seen[caller] = 1;
                scope.push_back(caller);
                pending.push_back(caller);
            }
        }
    }
    std::vector<char> values = p.base;
    solve<Progress>(p, scope, held, values);
    const bool answer = evaluate<Progress>(expr, held, values);
    p.answers.emplace(key, answer);
    return answer;
}

// One expression's value, with each rule reference read from `values` (false for a rule
// in `held`, for a built-in and for an unknown name).
template <bool Progress>
bool Context::evaluate(const ParserExpr& expr, Held held, const std::vector<char>& values) const {
    const vorn_base::DepthGuard guard;
    return std::visit(
        [&](const auto& node) -> bool {
            using T = std::decay_t<decltype(node)>;
            if constexpr (std::is_same_v<T, parser::Literal> ||
                          std::is_same_v<T, parser::InsensitiveLiteral>) {
                return node.value.empty();
            } else if constexpr (std::is_same_v<T, parser::Identifier>) {
                if (Progress && (node.name == "SOI" || node.name == "EOI")) {
                    return true;
                }
                const auto found = index_.find(node.name);
                return found != index_.end() && !held.contains(found->second) &&
                       values[found->second] != 0;
            } else if constexpr (std::is_same_v<T, parser::Sequence>) {
                // A chain's operands in a loop: see Note [flat chains].
                return parser::all_chain_operands(node, [&](const ParserNode& operand) {
                    return evaluate<Progress>(operand.expr, held, values);
                });
            } else if constexpr (std::is_same_v<T, parser::Choice>) {
                return !parser::all_chain_operands(node, [&](const ParserNode& operand) {
                    return !evaluate<Progress>(operand.expr, held, values);
                });
            } else if constexpr (std::is_same_v<T, parser::Optional> ||
                                 std::is_same_v<T, parser::Repeat> ||
                                 std::is_same_v<T, parser::RepeatMax>) {
                return true;
            } else if constexpr (std::is_same_v<T, parser::PositivePredicate>) {
                return Progress || evaluate<Progress>(node.expr->expr, held, values);
            } else if constexpr (std::is_same_v<T, parser::NegativePredicate>) {
                return Progress;
            } else if constexpr (std::is_same_v<T, parser::RepeatOnce> ||
                                 std::is_same_v<T, parser::Push>) {
                return evaluate<Progress>(node.expr->expr, held, values);
            } else if constexpr (std::is_same_v<T, parser::RepeatExact>) {
                return node.count == 0 || evaluate<Progress>(node.expr->expr, held, values);
            } else if constexpr (std::is_same_v<T, parser::RepeatMin> ||
                                 std::is_same_v<T, parser::RepeatMinMax>) {
                return node.min == 0 || evaluate<Progress>(node.expr->expr, held, values);
            } else {
                return false;  // CharRange, PeekSlice
            }
        },
        expr);
}

}  // namespace vorn_meta::validator
