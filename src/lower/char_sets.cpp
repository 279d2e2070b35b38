#include "lower/char_sets.hpp"

#include <string>
#include <utility>

#include "base/depth_guard.hpp"
#include "lower/lower_builtins.hpp"
#include "lower/rule_shape.hpp"
#include "lower/skip_shape.hpp"

namespace vorn_lower {

namespace {

using vorn_meta::optimizer::OptimizedExpr;
using vorn_meta::optimizer::OptimizedRule;

// How many silent calls `through_calls` follows: a chain longer than this is left alone (the
// validator rejects cycles of them, so this only bounds the work).
constexpr int max_call_chain = 64;

bool is_ascii(char32_t c) {
    return c < 0x80;
}

// Calls `leaf` on every alternative of `expr` that is neither a choice nor a call of a rule,
// in order: choices are flattened, and a call of a rule is followed into the rule's body where
// calling it adds nothing of its own (`through_calls`). False as soon as `leaf` gives false, or
// at a call that adds something.
template <typename Leaf>
bool for_each_alternative(const OptimizedExpr& expr, const RuleTable& rules, const Leaf& leaf) {
    const vorn_base::DepthGuard guard;
    if (const auto* choice = expr.get_if<OptimizedExpr::Choice>()) {
        for (const OptimizedExpr* alternative :
             vorn_meta::optimizer::choice_alternatives(*choice)) {
            if (!for_each_alternative(*alternative, rules, leaf)) {
                return false;
            }
        }
        return true;
    }
    const auto* identifier = expr.get_if<OptimizedExpr::Identifier>();
    if (identifier != nullptr && rules.find(identifier->name) != nullptr) {
        const InContext body = through_calls(expr, Context::NonAtomic, rules);
        return body.expr != &expr && for_each_alternative(*body.expr, rules, leaf);
    }
    return leaf(expr);
}

// The node of the built-in `expr` calls, or nullptr: a leaf's identifier is never a rule's.
// What a built-in matches is read off its nodes (Note [the built-in table]).
const Node* builtin_of(const OptimizedExpr& expr) {
    const auto* identifier = expr.get_if<OptimizedExpr::Identifier>();
    return identifier == nullptr ? nullptr : builtin_node(identifier->name);
}

// The alternatives of built-in node `node` (itself where it is no choice), or nothing where
// one of them is not of operation `op`.
std::optional<std::vector<const Node*>> builtin_alternatives(const Node* node, Op op) {
    if (node == nullptr) {
        return std::nullopt;
    }
    const Program& program = builtin_program();
    std::vector<const Node*> alternatives;
    if (node->op() == Op::Choice) {
        for (std::uint32_t i = 0; i < node->chain_size(); ++i) {
            alternatives.push_back(&program.nodes[program.children_of(*node)[i]]);
        }
    } else {
        alternatives.push_back(node);
    }
    for (const Node* alternative : alternatives) {
        if (alternative->op() != op) {
            return std::nullopt;
        }
    }
    return alternatives;
}

// The literals of a built-in that is a choice of literals (`NEWLINE`), in order; nothing for
// any other.
std::optional<std::vector<std::string>> builtin_literals(const OptimizedExpr& expr) {
    const std::optional<std::vector<const Node*>> alternatives =
        builtin_alternatives(builtin_of(expr), Op::String);
    if (!alternatives) {
        return std::nullopt;
    }
    std::vector<std::string> literals;
    for (const Node* alternative : *alternatives) {
        literals.push_back(builtin_program().text_of(*alternative));
    }
    return literals;
}

// A leaf that matches one ASCII character, its members appended to `members`; false for any
// other.
bool add_member(const OptimizedExpr& expr, std::vector<vorn::SetMember>& members) {
    if (const auto* literal = expr.get_if<OptimizedExpr::Literal>()) {
        if (literal->value.size() != 1 ||
            !is_ascii(static_cast<unsigned char>(literal->value[0]))) {
            return false;
        }
        members.push_back(vorn::SetMember::literal(literal->value[0]));
        return true;
    }
    if (const auto* literal = expr.get_if<OptimizedExpr::InsensitiveLiteral>()) {
        if (literal->value.size() != 1 ||
            !is_ascii(static_cast<unsigned char>(literal->value[0]))) {
            return false;
        }
        members.push_back(vorn::SetMember::insensitive(literal->value[0]));
        return true;
    }
    if (const auto* range = expr.get_if<OptimizedExpr::CharRange>()) {
        const char32_t first = vorn_meta::nodes::range_bound(range->start);
        const char32_t last = vorn_meta::nodes::range_bound(range->end);
        if (first > last || !is_ascii(last)) {
            return false;
        }
        members.push_back(vorn::SetMember::range(first, last));
        return true;
    }
    // A built-in that is a range or a choice of ranges (the ASCII classes).
    const std::optional<std::vector<const Node*>> ranges =
        builtin_alternatives(builtin_of(expr), Op::Range);
    if (!ranges) {
        return false;
    }
    for (const Node* range : *ranges) {
        if (range->range_first() > range->range_last() || !is_ascii(range->range_last())) {
            return false;
        }
    }
    for (const Node* range : *ranges) {
        members.push_back(vorn::SetMember::range(range->range_first(), range->range_last()));
    }
    return true;
}

// The members of `expr`, appended to `members`; false if it is no set.
bool add_members(const OptimizedExpr& expr, const RuleTable& rules,
                 std::vector<vorn::SetMember>& members) {
    return for_each_alternative(
        expr, rules, [&](const OptimizedExpr& leaf) { return add_member(leaf, members); });
}

// The literals of a choice of literals that may stop a search: none empty, none starting
// with a byte that continues a character.
bool add_stops(const OptimizedExpr& expr, const RuleTable& rules, std::vector<std::string>& stops) {
    return for_each_alternative(expr, rules, [&](const OptimizedExpr& leaf) {
        const auto* literal = leaf.get_if<OptimizedExpr::Literal>();
        if (literal == nullptr || literal->value.empty()) {
            return false;
        }
        const auto first = static_cast<unsigned char>(literal->value[0]);
        if (first >= 0x80 && first < 0xC0) {
            return false;
        }
        stops.push_back(literal->value);
        return true;
    });
}

// `!x ~ ANY`: the predicate's operand `x`, or nullptr.
const OptimizedExpr* not_then_any(const OptimizedExpr& expr, const RuleTable& rules) {
    const auto* sequence = expr.get_if<OptimizedExpr::Sequence>();
    if (sequence == nullptr) {
        return nullptr;
    }
    const std::vector<const OptimizedExpr*> elements =
        vorn_meta::optimizer::sequence_elements(*sequence);
    if (elements.size() != 2) {
        return nullptr;
    }
    const auto* predicate = elements[0]->get_if<OptimizedExpr::NegativePredicate>();
    const auto* any = elements[1]->get_if<OptimizedExpr::Identifier>();
    if (predicate == nullptr || any == nullptr || rules.find(any->name) != nullptr) {
        return nullptr;
    }
    const Node* builtin = builtin_node(any->name);
    if (builtin == nullptr || builtin->op() != Op::Any) {
        return nullptr;
    }
    return &*predicate->expr;
}

// `!set ~ ANY`: the set's members, or nothing.
std::optional<std::vector<vorn::SetMember>> not_set_then_any(const OptimizedExpr& expr,
                                                             const RuleTable& rules) {
    const OptimizedExpr* outside = not_then_any(expr, rules);
    if (outside == nullptr) {
        return std::nullopt;
    }
    return char_set(*outside, rules);
}

// Collects the alternatives of `expr` for `byte_run`: single ASCII characters into `members`,
// longer ASCII literals into `longer`; false for anything else.
bool add_run_alternatives(const OptimizedExpr& expr, const RuleTable& rules,
                          std::vector<vorn::SetMember>& members, std::vector<std::string>& longer) {
    return for_each_alternative(expr, rules, [&](const OptimizedExpr& leaf) {
        if (const auto* literal = leaf.get_if<OptimizedExpr::Literal>();
            literal != nullptr && literal->value.size() >= 2) {
            for (const char c : literal->value) {
                if (!is_ascii(static_cast<unsigned char>(c))) {
                    return false;
                }
            }
            longer.push_back(literal->value);
            return true;
        }
        if (const std::optional<std::vector<std::string>> literals = builtin_literals(leaf)) {
            for (const std::string& literal : *literals) {
                if (literal.size() != 1 || !is_ascii(static_cast<unsigned char>(literal[0]))) {
                    for (const char c : literal) {
                        if (!is_ascii(static_cast<unsigned char>(c))) {
                            return false;
                        }
                    }
                    longer.push_back(literal);
                } else {
                    members.push_back(vorn::SetMember::literal(literal[0]));
                }
            }
            return true;
        }
        return add_member(leaf, members);
    });
}

}  // namespace

namespace {

// Whether a built-in's node `node` is made of terminals alone (see Note [bare combinators] in
// the runtime): no pair, no stack.
bool terminal_node(const Program& program, const Node& node) {
    if (node.op() == Op::Choice) {
        for (std::uint32_t i = 0; i < node.chain_size(); ++i) {
            if (!terminal_node(program, program.nodes[program.children_of(node)[i]])) {
                return false;
            }
        }
        return true;
    }
    const Op op = node.op();
    return op == Op::String || op == Op::Range || op == Op::CharBy || op == Op::Any ||
           op == Op::StartOfInput;
}

bool terminals_only(const OptimizedExpr& expr, Context context, const RuleTable& rules, int calls) {
    const vorn_base::DepthGuard guard;
    if (expr.is<OptimizedExpr::Literal>() || expr.is<OptimizedExpr::InsensitiveLiteral>() ||
        expr.is<OptimizedExpr::CharRange>() || expr.is<OptimizedExpr::SkipUntil>()) {
        return true;
    }
    if (const auto* identifier = expr.get_if<OptimizedExpr::Identifier>()) {
        if (const OptimizedRule* rule = rules.find(identifier->name)) {
            // In atomic context the state is atomic at run time: a silent rule's body skips
            // nowhere, whatever context it was lowered in.
            return context == Context::Atomic && calls < max_call_chain &&
                   rule_shape(rule->ty, rule->name).wrappers.empty() &&
                   terminals_only(rule->expr, Context::Atomic, rules, calls + 1);
        }
        const Node* builtin = builtin_node(identifier->name);
        return builtin != nullptr && terminal_node(builtin_program(), *builtin);
    }
    if (const auto* sequence = expr.get_if<OptimizedExpr::Sequence>()) {
        const std::vector<const OptimizedExpr*> elements =
            vorn_meta::optimizer::sequence_elements(*sequence);
        if (context == Context::NonAtomic && elements.size() > 1) {
            return false;
        }
        for (const OptimizedExpr* element : elements) {
            if (!terminals_only(*element, context, rules, calls)) {
                return false;
            }
        }
        return true;
    }
    if (const auto* choice = expr.get_if<OptimizedExpr::Choice>()) {
        for (const OptimizedExpr* alternative :
             vorn_meta::optimizer::choice_alternatives(*choice)) {
            if (!terminals_only(*alternative, context, rules, calls)) {
                return false;
            }
        }
        return true;
    }
    if (const auto* optional = expr.get_if<OptimizedExpr::Optional>()) {
        return terminals_only(*optional->expr, context, rules, calls);
    }
    if (const auto* repeat = expr.get_if<OptimizedExpr::Repeat>()) {
        return context == Context::Atomic && terminals_only(*repeat->expr, context, rules, calls);
    }
    if (const auto* predicate = expr.get_if<OptimizedExpr::PositivePredicate>()) {
        return terminals_only(*predicate->expr, context, rules, calls);
    }
    if (const auto* predicate = expr.get_if<OptimizedExpr::NegativePredicate>()) {
        return terminals_only(*predicate->expr, context, rules, calls);
    }
    return false;
}

}  // namespace

bool made_of_terminals(const OptimizedExpr& expr, Context context, const RuleTable& rules) {
    return terminals_only(expr, context, rules, 0);
}

std::optional<std::vector<std::string>> literal_choice(const OptimizedExpr& expr,
                                                       const RuleTable& rules) {
    // Every alternative as a literal of its own, in order.
    std::vector<std::string> literals;
    const bool all_literals = for_each_alternative(expr, rules, [&](const OptimizedExpr& leaf) {
        if (const auto* literal = leaf.get_if<OptimizedExpr::Literal>()) {
            literals.push_back(literal->value);
            return !literal->value.empty();
        }
        if (std::optional<std::vector<std::string>> builtin = builtin_literals(leaf)) {
            literals.insert(literals.end(), builtin->begin(), builtin->end());
            return true;
        }
        return false;
    });
    if (!all_literals) {
        return std::nullopt;
    }
    return literals;
}

bool calls_no_rule(const OptimizedExpr& expr, const RuleTable& rules) {
    for (const OptimizedExpr& node : expr.iter_top_down()) {
        const auto* identifier = node.get_if<OptimizedExpr::Identifier>();
        if (identifier != nullptr && rules.find(identifier->name) != nullptr) {
            return false;
        }
    }
    return true;
}

std::optional<std::vector<vorn::SetMember>> byte_run(const OptimizedExpr& expr,
                                                     const RuleTable& rules) {
    std::vector<vorn::SetMember> members;
    std::vector<std::string> longer;
    if (!add_run_alternatives(expr, rules, members, longer)) {
        return std::nullopt;
    }
    // Every byte of the longer literals must be an alternative of its own.
    for (const std::string& literal : longer) {
        for (const char c : literal) {
            bool alone = false;
            for (const vorn::SetMember& member : members) {
                alone =
                    alone || (member.kind == vorn::SetMember::Kind::Literal && member.text == c);
            }
            if (!alone) {
                return std::nullopt;
            }
        }
    }
    return members;
}

RuleTable::RuleTable(const std::vector<OptimizedRule>& rules) {
    by_name_.reserve(rules.size());
    for (const OptimizedRule& rule : rules) {
        by_name_.emplace(rule.name, &rule);
    }
}

const OptimizedRule* RuleTable::find(std::string_view name) const {
    const auto found = by_name_.find(name);
    return found == by_name_.end() ? nullptr : found->second;
}

InContext through_calls(const OptimizedExpr& expr, Context context, const RuleTable& rules) {
    InContext at{&expr, context};
    for (int step = 0; step < max_call_chain; ++step) {
        const auto* identifier = at.expr->get_if<OptimizedExpr::Identifier>();
        if (identifier == nullptr) {
            return at;
        }
        const OptimizedRule* rule = rules.find(identifier->name);
        if (rule == nullptr) {
            return at;
        }
        const RuleShape shape = rule_shape(rule->ty, rule->name);
        if (!shape.wrappers.empty()) {
            return at;
        }
        at = InContext{&rule->expr, shape.body};
    }
    return InContext{&expr, context};
}

std::optional<std::vector<vorn::SetMember>> char_set(const OptimizedExpr& expr,
                                                     const RuleTable& rules) {
    std::vector<vorn::SetMember> members;
    if (!add_members(expr, rules, members)) {
        return std::nullopt;
    }
    return members;
}

std::optional<ScanLoop> scan_loop(const OptimizedExpr& body, const RuleTable& rules) {
    const InContext inner = through_calls(body, Context::Atomic, rules);
    ScanLoop loop;
    std::vector<const OptimizedExpr*> alternatives{inner.expr};
    if (const auto* choice = inner.expr->get_if<OptimizedExpr::Choice>()) {
        if (std::optional<std::vector<vorn::SetMember>> set = char_set(*inner.expr, rules)) {
            loop.set = std::move(*set);
            return loop;
        }
        alternatives = vorn_meta::optimizer::choice_alternatives(*choice);
    }
    const InContext first = through_calls(*alternatives.front(), inner.context, rules);
    if (std::optional<std::vector<vorn::SetMember>> set = char_set(*first.expr, rules)) {
        loop.set = std::move(*set);
    } else if (std::optional<std::vector<vorn::SetMember>> outside =
                   not_set_then_any(*first.expr, rules)) {
        loop.kind = ScanLoop::Kind::NotSet;
        loop.set = std::move(*outside);
    } else if (const OptimizedExpr* stop = not_then_any(*first.expr, rules);
               stop != nullptr && alternatives.size() == 1 &&
               add_stops(*stop, rules, loop.strings)) {
        loop.kind = ScanLoop::Kind::NotStrings;
    } else {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < alternatives.size(); ++i) {
        loop.rest.push_back(InContext{alternatives[i], inner.context});
    }
    return loop;
}

const OptimizedRule* silent_whitespace(const RuleTable& table) {
    const OptimizedRule* whitespace = table.find(whitespace_rule);
    if (whitespace == nullptr || whitespace->ty != vorn_meta::ast::RuleType::Silent) {
        return nullptr;
    }
    return whitespace;
}

std::optional<std::vector<vorn::SetMember>> whitespace_bytes(const RuleTable& table) {
    const OptimizedRule* whitespace = silent_whitespace(table);
    if (whitespace == nullptr) {
        return std::nullopt;
    }
    return byte_run(whitespace->expr, table);
}

}  // namespace vorn_lower
