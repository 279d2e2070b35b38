#include "meta/validator.hpp"

#include <algorithm>
#include <exception>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "meta/chunks.hpp"
#include "meta/depth_guard.hpp"
#include "vorn/unicode.hpp"

namespace vorn_meta::validator {

namespace {

using parser::Errors;
using parser::ParserExpr;
using parser::ParserNode;
using parser::ParserRule;
using Rule = parser::grammar::Rule;
using Error = vorn::error::Error<Rule>;
using Variant = vorn::error::ErrorVariant<Rule>;

Error error_at(const vorn::Span& span, std::string message) {
    return Error::new_from_span(Variant::custom(std::move(message)), span);
}

// Grammars with fewer rules than this are checked on the calling thread alone: a thread
// costs more than it saves on them.
constexpr std::size_t parallel_rules = 1024;

void append(Errors& into, Errors more) {
    into.insert(into.end(), std::make_move_iterator(more.begin()),
                std::make_move_iterator(more.end()));
}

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

// The names a check starts from: rules held false while it runs.
using Trace = std::vector<std::string>;

// The rules held false while a check runs, by index, sorted: a view of one index or of a
// vector, so that a check from inside a rule allocates nothing.
class Held {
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

// Adds to `out` the index of every rule named in `node` at a place the predicate can follow:
// not below a node whose answer the predicate knows without looking.
template <bool Progress>
void followable_calls(const ParserNode& node,
                      const std::unordered_map<std::string_view, std::size_t>& index,
                      std::vector<std::size_t>& out) {
    const DepthGuard guard;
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
    if (!opaque) {
        nodes::for_each_child(expr, [&](const Box<ParserNode>& child) {
            followable_calls<Progress>(*child, index, out);
        });
    }
}

// The strongly connected components of a graph given by adjacency lists: each node's component
// id, and for each component whether it holds a cycle (more than one node, or a self-loop).
// Tarjan's algorithm with an explicit stack, so long chains cannot exhaust the machine stack.
struct Components {
    std::vector<std::size_t> of;
    std::vector<bool> cyclic;
};

Components strongly_connected(const std::vector<std::vector<std::size_t>>& edges) {
    constexpr std::size_t unvisited = static_cast<std::size_t>(-1);
    const std::size_t n = edges.size();
    Components result{std::vector<std::size_t>(n, unvisited), {}};
    std::vector<std::size_t> order(n, unvisited);
    std::vector<std::size_t> low(n, 0);
    std::vector<std::size_t> stack;
    std::size_t counter = 0;
    for (std::size_t root = 0; root < n; ++root) {
        if (order[root] != unvisited) {
            continue;
        }
        std::vector<std::pair<std::size_t, std::size_t>> walk{{root, 0}};
        order[root] = low[root] = counter++;
        stack.push_back(root);
        while (!walk.empty()) {
            const std::size_t node = walk.back().first;
            if (walk.back().second < edges[node].size()) {
                const std::size_t target = edges[node][walk.back().second++];
                if (order[target] == unvisited) {
                    order[target] = low[target] = counter++;
                    stack.push_back(target);
                    walk.emplace_back(target, 0);
                } else if (result.of[target] == unvisited) {
                    low[node] = std::min(low[node], order[target]);
                }
                continue;
            }
            walk.pop_back();
            if (!walk.empty()) {
                low[walk.back().first] = std::min(low[walk.back().first], low[node]);
            }
            if (low[node] != order[node]) {
                continue;
            }
            const std::size_t id = result.cyclic.size();
            std::size_t members = 0;
            std::size_t member;
            do {
                member = stack.back();
                stack.pop_back();
                result.of[member] = id;
                ++members;
            } while (member != node);
            const auto& own = edges[node];
            result.cyclic.push_back(members > 1 ||
                                    std::find(own.begin(), own.end(), node) != own.end());
        }
    }
    return result;
}

// The rule map with what the predicates need to run fast. See Note [validation cost].
class Context {
  public:
    explicit Context(RuleMap rules) : rules_(std::move(rules)) {
        for (const auto& [name, body] : rules_) {
            index_.emplace(name, names_.size());
            names_.push_back(name);
            bodies_.push_back(body);
        }
        // The two predicates' tables are independent: for a large grammar, built side by side.
        if (names_.size() >= parallel_rules) {
            std::future<void> failing = start_task([this] { build<false>(failing_); });
            build<true>(progress_);
            failing.get();
        } else {
            build<false>(failing_);
            build<true>(progress_);
        }
    }

    const RuleMap& rules() const { return rules_; }

    // The body of rule `name`, or nullptr for a built-in (or any name without a rule).
    const ParserNode* body_of(std::string_view name) const {
        const auto found = rules_.find(name);
        return found == rules_.end() ? nullptr : found->second;
    }

    // is_non_failing of `expr`, a part of the body of the rule of index `rule` (in the order
    // of `rules()`), with a trace of just that rule.
    bool non_failing_in_rule(const ParserExpr& expr, std::size_t rule) const {
        return query_in_rule<false>(failing_, expr, rule);
    }
    // is_non_progressing of `expr`, a part of the body of the rule of index `rule`, with a
    // trace of just that rule.
    bool non_progressing_in_rule(const ParserExpr& expr, std::size_t rule) const {
        return query_in_rule<true>(progress_, expr, rule);
    }

    // is_non_failing of `expr` with an empty trace: read from the table, so that checks may
    // run on several threads at once.
    bool non_failing(const ParserExpr& expr) const {
        return evaluate<false>(expr, {}, failing_.base);
    }
    // is_non_progressing of `expr` with an empty trace, read from the table.
    bool non_progressing(const ParserExpr& expr) const {
        return evaluate<true>(expr, {}, progress_.base);
    }

    // is_non_failing of `expr`, starting from `trace`.
    bool non_failing(const ParserExpr& expr, const Trace& trace) {
        return query<false>(failing_, expr, trace);
    }
    // is_non_progressing of `expr`, starting from `trace`.
    bool non_progressing(const ParserExpr& expr, const Trace& trace) {
        return query<true>(progress_, expr, trace);
    }

  private:
    // One predicate's references and values.
    struct Predicate {
        std::vector<std::vector<std::size_t>> callers;  // who can follow a reference to a rule
        Components components;                          // of the references that can be followed
        std::vector<std::vector<std::size_t>> members;  // each component's rules
        std::vector<char> base;                         // every rule's value, empty trace
        std::map<std::pair<const ParserExpr*, std::vector<std::string>>, bool> answers;
    };

    template <bool Progress>
    void build(Predicate& p) {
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
    void solve(const Predicate& p, const std::vector<std::size_t>& scope, Held held,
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
    bool query_in_rule(const Predicate& p, const ParserExpr& expr, std::size_t home) const {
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
    bool query(Predicate& p, const ParserExpr& expr, const Trace& trace) {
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
    bool evaluate(const ParserExpr& expr, Held held, const std::vector<char>& values) const {
        const DepthGuard guard;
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
                    return evaluate<Progress>(node.left->expr, held, values) &&
                           evaluate<Progress>(node.right->expr, held, values);
                } else if constexpr (std::is_same_v<T, parser::Choice>) {
                    return evaluate<Progress>(node.left->expr, held, values) ||
                           evaluate<Progress>(node.right->expr, held, values);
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

    RuleMap rules_;
    std::vector<std::string_view> names_;
    std::vector<const ParserNode*> bodies_;
    std::unordered_map<std::string_view, std::size_t> index_;
    Predicate failing_;
    Predicate progress_;
};

// The repetition node's operand if it is an unbounded repetition.
const ParserNode* unbounded_operand(const ParserExpr& expr) {
    if (const auto* repeat = std::get_if<parser::Repeat>(&expr)) {
        return &*repeat->expr;
    }
    if (const auto* once = std::get_if<parser::RepeatOnce>(&expr)) {
        return &*once->expr;
    }
    if (const auto* min = std::get_if<parser::RepeatMin>(&expr)) {
        return &*min->expr;
    }
    return nullptr;
}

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
    std::optional<Error> search(std::string_view name) {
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
        const DepthGuard guard;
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
                    collect(*expr.left, rule, out);
                    collect(*expr.right, rule, out);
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

const std::unordered_set<std::string_view>& vorn_keywords() {
    static const std::unordered_set<std::string_view> keywords = {
        "_", "ANY", "DROP", "EOI", "PEEK", "PEEK_ALL", "POP", "POP_ALL", "PUSH", "SOI"};
    return keywords;
}

const std::unordered_set<std::string_view>& builtins() {
    static const std::unordered_set<std::string_view> names = [] {
        std::unordered_set<std::string_view> set = {"ANY",
                                                    "DROP",
                                                    "EOI",
                                                    "PEEK",
                                                    "PEEK_ALL",
                                                    "POP",
                                                    "POP_ALL",
                                                    "SOI",
                                                    "ASCII_DIGIT",
                                                    "ASCII_NONZERO_DIGIT",
                                                    "ASCII_BIN_DIGIT",
                                                    "ASCII_OCT_DIGIT",
                                                    "ASCII_HEX_DIGIT",
                                                    "ASCII_ALPHA_LOWER",
                                                    "ASCII_ALPHA_UPPER",
                                                    "ASCII_ALPHA",
                                                    "ASCII_ALPHANUMERIC",
                                                    "ASCII",
                                                    "NEWLINE"};
        for (const std::string_view name : vorn::unicode::unicode_property_names()) {
            set.insert(name);
        }
        return set;
    }();
    return names;
}

vorn::Result<std::vector<std::string>, Errors> validate_pairs(const parser::Pairs& pairs) {
    std::vector<vorn::Span> definitions;
    std::vector<vorn::Span> calls;
    for (const parser::Pair& pair : pairs) {
        if (pair.as_rule() != Rule::grammar_rule) {
            continue;
        }
        const auto first = pair.into_inner().peek();
        if (first && first->as_rule() != Rule::line_doc) {
            definitions.push_back(first->as_span());
        }
        // Every identifier below the rule's own name (or doc line) is a call.
        auto descendants = pair.into_inner().flatten();
        static_cast<void>(descendants.next());
        while (const auto inner = descendants.next()) {
            if (inner->as_rule() == Rule::identifier) {
                calls.push_back(inner->as_span());
            }
        }
    }

    Errors errors = validate_vorn_keywords(definitions);
    append(errors, validate_already_defined(definitions));
    append(errors, validate_undefined(definitions, calls));
    if (!errors.empty()) {
        return vorn::Result<std::vector<std::string>, Errors>::err(std::move(errors));
    }

    std::unordered_set<std::string_view> defined;
    for (const vorn::Span& span : definitions) {
        defined.insert(span.as_str());
    }
    std::vector<std::string> used;
    std::unordered_set<std::string_view> seen;
    for (const vorn::Span& span : calls) {
        const std::string_view name = span.as_str();
        if (defined.count(name) == 0 && seen.insert(name).second) {
            used.emplace_back(name);
        }
    }
    return vorn::Result<std::vector<std::string>, Errors>::ok(std::move(used));
}

Errors validate_vorn_keywords(const std::vector<vorn::Span>& definitions) {
    Errors errors;
    for (const vorn::Span& span : definitions) {
        if (vorn_keywords().count(span.as_str()) != 0) {
            errors.push_back(error_at(span, std::string(span.as_str()) + " is a vorn keyword"));
        }
    }
    return errors;
}

Errors validate_already_defined(const std::vector<vorn::Span>& definitions) {
    Errors errors;
    std::unordered_set<std::string_view> seen;
    for (const vorn::Span& span : definitions) {
        if (!seen.insert(span.as_str()).second) {
            errors.push_back(
                error_at(span, "rule " + std::string(span.as_str()) + " already defined"));
        }
    }
    return errors;
}

Errors validate_undefined(const std::vector<vorn::Span>& definitions,
                          const std::vector<vorn::Span>& calls) {
    std::unordered_set<std::string_view> defined;
    for (const vorn::Span& span : definitions) {
        defined.insert(span.as_str());
    }
    Errors errors;
    for (const vorn::Span& span : calls) {
        const std::string_view name = span.as_str();
        if (defined.count(name) == 0 && builtins().count(name) == 0) {
            errors.push_back(error_at(span, "rule " + std::string(name) + " is undefined"));
        }
    }
    return errors;
}

RuleMap rules_by_name(const std::vector<ParserRule>& rules) {
    RuleMap map;
    for (const ParserRule& rule : rules) {
        map.insert_or_assign(rule.name, &rule.node);
    }
    return map;
}

bool is_non_failing(const ParserExpr& expr, const RuleMap& rules, std::vector<std::string>& trace) {
    Context context(rules);
    return context.non_failing(expr, trace);
}

bool is_non_progressing(const ParserExpr& expr, const RuleMap& rules,
                        std::vector<std::string>& trace) {
    Context context(rules);
    return context.non_progressing(expr, trace);
}

namespace {

// The checks over one shared rule map and its tables.
Errors validate_repetition_in(const std::vector<ParserRule>& rules, const Context& context) {
    Errors errors;
    for (const ParserRule& rule : rules) {
        append(errors, rule.node.filter_map_top_down([&context](const ParserNode& node) {
            std::optional<Error> found;
            if (const ParserNode* operand = unbounded_operand(node.expr)) {
                if (context.non_failing(operand->expr)) {
                    found = error_at(node.span,
                                     "expression inside repetition cannot fail and will repeat "
                                     "infinitely");
                } else if (context.non_progressing(operand->expr)) {
                    found = error_at(node.span,
                                     "expression inside repetition is non-progressing and will "
                                     "repeat infinitely");
                }
            }
            return found;
        }));
    }
    return errors;
}

Errors validate_choices_in(const std::vector<ParserRule>& rules, const Context& context) {
    Errors errors;
    for (const ParserRule& rule : rules) {
        append(errors, rule.node.filter_map_top_down([&context](const ParserNode& node) {
            std::optional<Error> found;
            if (const auto* choice = std::get_if<parser::Choice>(&node.expr)) {
                // Choices nest to the left: the alternative just before `right` is the left
                // operand's own right operand when the left operand is itself a choice.
                const ParserNode* alternative = &*choice->left;
                if (const auto* inner = std::get_if<parser::Choice>(&alternative->expr)) {
                    alternative = &*inner->right;
                }
                if (context.non_failing(alternative->expr)) {
                    found = error_at(alternative->span,
                                     "expression cannot fail; following choices cannot be reached");
                }
            }
            return found;
        }));
    }
    return errors;
}

Errors validate_whitespace_comment_in(const std::vector<ParserRule>& rules,
                                      const Context& context) {
    Errors errors;
    for (const ParserRule& rule : rules) {
        if (rule.name != "WHITESPACE" && rule.name != "COMMENT") {
            continue;
        }
        if (context.non_failing(rule.node.expr)) {
            errors.push_back(
                error_at(rule.node.span, rule.name + " cannot fail and will repeat infinitely"));
        } else if (context.non_progressing(rule.node.expr)) {
            errors.push_back(error_at(
                rule.node.span, rule.name + " is non-progressing and will repeat infinitely"));
        }
    }
    return errors;
}

Errors validate_left_recursion_in(const Context& context) {
    LeftRecursion search(context);
    Errors errors;
    for (const auto& entry : context.rules()) {
        if (auto found = search.search(entry.first)) {
            errors.push_back(std::move(*found));
        }
    }
    return errors;
}

}  // namespace

namespace {

// Note [expansion limit]
// The optimizer writes counted repetitions out: `e{n}` becomes n copies of `e`, and counts
// nest, so a few characters of grammar (`"a"{4000000000}`, `("a"{1000}){1000}`) can ask for
// more expressions than memory holds, and every later stage (the interpreter, the generated
// code, its compilation) grows with them. The generated code of a repetition outside atomic
// rules holds its operand twice (once before the loop, once inside it), so nested
// repetitions double the code at every level, and `e+`, written out as `e ~ e*`, triples it:
// `ANY` with seventeen `+` would make a source of billions of lines. A rule may expand to at
// most `max_expansion` expressions, counting each repetition's operand twice; the check adds
// up, without building anything, how many its body becomes. 4,194,304 is forty times the
// largest repetition in vorn's own tests and a generated source of several hundred megabytes.

constexpr std::uint64_t max_expansion = std::uint64_t{1} << 22;

// Sums and products of sizes, held at `max_expansion + 1` once past the limit, so that every
// size past it compares equal and the outermost repetition is the largest.
constexpr std::uint64_t too_large = max_expansion + 1;

std::uint64_t saturated_add(std::uint64_t a, std::uint64_t b) {
    return a >= too_large || b >= too_large || a + b >= too_large ? too_large : a + b;
}

std::uint64_t saturated_mul(std::uint64_t a, std::uint64_t b) {
    if (a == 0 || b == 0) {
        return 0;
    }
    return a >= too_large || b >= too_large || a > too_large / b ? too_large : a * b;
}

// How many expressions `node` becomes once its counted repetitions are written out (capped
// just above the limit), and the largest counted repetition in it.
struct Expansion {
    std::uint64_t size = 0;
    const ParserNode* largest = nullptr;
    std::uint64_t largest_size = 0;
};

Expansion expansion(const ParserNode& node) {
    const DepthGuard guard;
    Expansion result;
    std::uint64_t children = 0;
    std::uint64_t operand = 0;
    nodes::for_each_child(node.expr, [&](const Box<ParserNode>& child) {
        const Expansion inner = expansion(*child);
        children = saturated_add(children, inner.size);
        operand = inner.size;
        if (inner.largest != nullptr && inner.largest_size > result.largest_size) {
            result.largest = inner.largest;
            result.largest_size = inner.largest_size;
        }
    });
    // The copies, each with the sequence node that chains it and the optional around it.
    const auto copies = [&](std::uint64_t count, std::uint64_t optional_copies) {
        return saturated_add(saturated_mul(count, saturated_add(operand, 1)), optional_copies);
    };
    // `x*`: the operand twice, with the sequence, optional and repetition around them.
    const std::uint64_t loop = saturated_add(saturated_mul(2, operand), 3);
    const ParserExpr& expr = node.expr;
    bool counted = true;
    if (std::holds_alternative<parser::RepeatOnce>(expr)) {
        result.size = saturated_add(copies(1, 0), loop);
    } else if (const auto* exact = std::get_if<parser::RepeatExact>(&expr)) {
        result.size = copies(exact->count, 0);
    } else if (const auto* min = std::get_if<parser::RepeatMin>(&expr)) {
        result.size = saturated_add(copies(min->min, 0), loop);
    } else if (const auto* max = std::get_if<parser::RepeatMax>(&expr)) {
        result.size = copies(max->max, max->max);
    } else if (const auto* min_max = std::get_if<parser::RepeatMinMax>(&expr)) {
        result.size = copies(min_max->max, min_max->max);
    } else if (std::holds_alternative<parser::Repeat>(expr)) {
        counted = false;
        result.size = loop;
    } else {
        counted = false;
        result.size = saturated_add(children, 1);
    }
    if (counted && result.size >= result.largest_size) {
        result.largest = &node;
        result.largest_size = result.size;
    }
    return result;
}

}  // namespace

Errors validate_expansion(const std::vector<ParserRule>& rules) {
    Errors errors;
    for (const ParserRule& rule : rules) {
        const Expansion found = expansion(rule.node);
        if (found.size > max_expansion) {
            const vorn::Span& at = found.largest != nullptr ? found.largest->span : rule.node.span;
            errors.push_back(error_at(at, "repetitions make rule " + rule.name +
                                              " larger than " + std::to_string(max_expansion) +
                                              " expressions"));
        }
    }
    return errors;
}

Errors validate_repetition(const std::vector<ParserRule>& rules) {
    Context context(rules_by_name(rules));
    return validate_repetition_in(rules, context);
}

Errors validate_choices(const std::vector<ParserRule>& rules) {
    Context context(rules_by_name(rules));
    return validate_choices_in(rules, context);
}

Errors validate_whitespace_comment(const std::vector<ParserRule>& rules) {
    Context context(rules_by_name(rules));
    return validate_whitespace_comment_in(rules, context);
}

Errors validate_left_recursion(const std::vector<ParserRule>& rules) {
    Context context(rules_by_name(rules));
    return validate_left_recursion_in(context);
}

Errors validate_ast(const std::vector<ParserRule>& rules) {
    const Context context(rules_by_name(rules));
    Errors errors;
    // The checks only read the context: for a large grammar, they run side by side.
    if (rules.size() >= parallel_rules) {
        std::future<Errors> repetition =
            start_task([&rules, &context] { return validate_repetition_in(rules, context); });
        std::future<Errors> choices =
            start_task([&rules, &context] { return validate_choices_in(rules, context); });
        // Failures surface in the order of the checks, as they would one after another.
        Errors left_recursion;
        std::exception_ptr left_recursion_failure;
        try {
            left_recursion = validate_left_recursion_in(context);
        } catch (...) {
            left_recursion_failure = std::current_exception();
        }
        errors = repetition.get();
        append(errors, choices.get());
        append(errors, validate_whitespace_comment_in(rules, context));
        append(errors, validate_expansion(rules));
        if (left_recursion_failure) {
            std::rethrow_exception(left_recursion_failure);
        }
        append(errors, std::move(left_recursion));
    } else {
        errors = validate_repetition_in(rules, context);
        append(errors, validate_choices_in(rules, context));
        append(errors, validate_whitespace_comment_in(rules, context));
        append(errors, validate_left_recursion_in(context));
        append(errors, validate_expansion(rules));
    }
    std::stable_sort(errors.begin(), errors.end(), [](const Error& a, const Error& b) {
        const auto& x = a.location();
        const auto& y = b.location();
        return x.start != y.start ? x.start < y.start : x.end < y.end;
    });
    return errors;
}

}  // namespace vorn_meta::validator
