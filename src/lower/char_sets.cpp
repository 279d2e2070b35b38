#include "lower/char_sets.hpp"

#include <utility>

#include "lower/rule_shape.hpp"
#include "lower/skip_shape.hpp"
#include "meta/builtins.hpp"
#include "meta/depth_guard.hpp"

namespace vorn_lower {

namespace {

using vorn_meta::optimizer::OptimizedExpr;
using vorn_meta::optimizer::OptimizedRule;

// How many silent calls `through_calls` follows: a chain longer than this is left alone (the
// validator rejects cycles of them, so this only bounds the work).
constexpr int max_call_chain = 64;

bool is_ascii(char32_t c) { return c < 0x80; }

// The members of `expr`, appended to `members`; false if it is no set.
bool add_members(const OptimizedExpr& expr, const RuleTable& rules,
                 std::vector<vorn::SetMember>& members) {
    const vorn_meta::DepthGuard guard;
    if (const auto* literal = expr.get_if<OptimizedExpr::Literal>()) {
        if (literal->value.size() != 1 || !is_ascii(static_cast<unsigned char>(literal->value[0]))) {
            return false;
        }
        members.push_back(vorn::SetMember::literal(literal->value[0]));
        return true;
    }
    if (const auto* literal = expr.get_if<OptimizedExpr::InsensitiveLiteral>()) {
        if (literal->value.size() != 1 || !is_ascii(static_cast<unsigned char>(literal->value[0]))) {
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
    if (const auto* choice = expr.get_if<OptimizedExpr::Choice>()) {
        for (const OptimizedExpr* alternative : vorn_meta::optimizer::choice_alternatives(*choice)) {
            if (!add_members(*alternative, rules, members)) {
                return false;
            }
        }
        return true;
    }
    if (const auto* identifier = expr.get_if<OptimizedExpr::Identifier>()) {
        if (rules.find(identifier->name) == nullptr) {
            const vorn_meta::FixedBuiltin* builtin = vorn_meta::find_fixed_builtin(identifier->name);
            if (builtin == nullptr || builtin->kind != vorn_meta::BuiltinKind::CharClass) {
                return false;
            }
            for (std::size_t i = 0; i < builtin->range_count; ++i) {
                members.push_back(
                    vorn::SetMember::range(builtin->ranges[i].first, builtin->ranges[i].second));
            }
            return true;
        }
        const InContext body = through_calls(expr, Context::NonAtomic, rules);
        return body.expr != &expr && add_members(*body.expr, rules, members);
    }
    return false;
}

// `!set ~ ANY`: the set's members, or nothing.
std::optional<std::vector<vorn::SetMember>> not_set_then_any(const OptimizedExpr& expr,
                                                            const RuleTable& rules) {
    const auto* sequence = expr.get_if<OptimizedExpr::Sequence>();
    if (sequence == nullptr) {
        return std::nullopt;
    }
    const std::vector<const OptimizedExpr*> elements =
        vorn_meta::optimizer::sequence_elements(*sequence);
    if (elements.size() != 2) {
        return std::nullopt;
    }
    const auto* predicate = elements[0]->get_if<OptimizedExpr::NegativePredicate>();
    const auto* any = elements[1]->get_if<OptimizedExpr::Identifier>();
    if (predicate == nullptr || any == nullptr || any->name != "ANY" ||
        rules.find(any->name) != nullptr) {
        return std::nullopt;
    }
    return char_set(*predicate->expr, rules);
}

}  // namespace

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
    } else {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < alternatives.size(); ++i) {
        loop.rest.push_back(InContext{alternatives[i], inner.context});
    }
    return loop;
}

std::optional<std::vector<vorn::SetMember>> whitespace_set(const std::vector<OptimizedRule>& rules,
                                                           const RuleTable& table) {
    if (skip_shape(rules) != SkipShape::WhitespaceOnly) {
        return std::nullopt;
    }
    const OptimizedRule* whitespace = table.find(whitespace_rule);
    if (whitespace == nullptr || whitespace->ty != vorn_meta::ast::RuleType::Silent) {
        return std::nullopt;
    }
    return char_set(whitespace->expr, table);
}

}  // namespace vorn_lower
