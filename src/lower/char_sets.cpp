#include "lower/char_sets.hpp"

#include <string>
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

bool is_ascii(char32_t c) {
    return c < 0x80;
}

// The members of `expr`, appended to `members`; false if it is no set.
bool add_members(const OptimizedExpr& expr, const RuleTable& rules,
                 std::vector<vorn::SetMember>& members) {
    const vorn_meta::DepthGuard guard;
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
    if (const auto* choice = expr.get_if<OptimizedExpr::Choice>()) {
        for (const OptimizedExpr* alternative :
             vorn_meta::optimizer::choice_alternatives(*choice)) {
            if (!add_members(*alternative, rules, members)) {
                return false;
            }
        }
        return true;
    }
    if (const auto* identifier = expr.get_if<OptimizedExpr::Identifier>()) {
        if (rules.find(identifier->name) == nullptr) {
            const vorn_meta::FixedBuiltin* builtin =
                vorn_meta::find_fixed_builtin(identifier->name);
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

// The literals of a choice of literals that may stop a search: none empty, none starting
// with a byte that continues a character.
bool add_stops(const OptimizedExpr& expr, const RuleTable& rules, std::vector<std::string>& stops) {
    const vorn_meta::DepthGuard guard;
    if (const auto* literal = expr.get_if<OptimizedExpr::Literal>()) {
        if (literal->value.empty()) {
            return false;
        }
        const auto first = static_cast<unsigned char>(literal->value[0]);
        if (first >= 0x80 && first < 0xC0) {
            return false;
        }
        stops.push_back(literal->value);
        return true;
    }
    if (const auto* choice = expr.get_if<OptimizedExpr::Choice>()) {
        for (const OptimizedExpr* alternative :
             vorn_meta::optimizer::choice_alternatives(*choice)) {
            if (!add_stops(*alternative, rules, stops)) {
                return false;
            }
        }
        return true;
    }
    if (expr.is<OptimizedExpr::Identifier>()) {
        const InContext body = through_calls(expr, Context::NonAtomic, rules);
        return body.expr != &expr && add_stops(*body.expr, rules, stops);
    }
    return false;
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
    if (predicate == nullptr || any == nullptr || any->name != "ANY" ||
        rules.find(any->name) != nullptr) {
        return nullptr;
    }
    return &*predicate->expr;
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

// Collects the alternatives of `expr` for `byte_run`: single ASCII characters into `members`,
// longer ASCII literals into `longer`; false for anything else.
bool add_run_alternatives(const OptimizedExpr& expr, const RuleTable& rules,
                          std::vector<vorn::SetMember>& members, std::vector<std::string>& longer) {
    const vorn_meta::DepthGuard guard;
    if (const auto* literal = expr.get_if<OptimizedExpr::Literal>()) {
        if (literal->value.size() < 2) {
            return add_members(expr, rules, members);
        }
        for (const char c : literal->value) {
            if (!is_ascii(static_cast<unsigned char>(c))) {
                return false;
            }
        }
        longer.push_back(literal->value);
        return true;
    }
    if (const auto* choice = expr.get_if<OptimizedExpr::Choice>()) {
        for (const OptimizedExpr* alternative :
             vorn_meta::optimizer::choice_alternatives(*choice)) {
            if (!add_run_alternatives(*alternative, rules, members, longer)) {
                return false;
            }
        }
        return true;
    }
    if (const auto* identifier = expr.get_if<OptimizedExpr::Identifier>()) {
        if (rules.find(identifier->name) == nullptr) {
            const vorn_meta::FixedBuiltin* builtin =
                vorn_meta::find_fixed_builtin(identifier->name);
            if (builtin != nullptr && builtin->kind == vorn_meta::BuiltinKind::Newline) {
                for (const std::string_view newline : vorn_meta::newline_alternatives) {
                    if (newline.size() == 1) {
                        members.push_back(vorn::SetMember::literal(newline[0]));
                    } else {
                        longer.emplace_back(newline);
                    }
                }
                return true;
            }
            return add_members(expr, rules, members);
        }
        const InContext body = through_calls(expr, Context::NonAtomic, rules);
        return body.expr != &expr && add_run_alternatives(*body.expr, rules, members, longer);
    }
    return add_members(expr, rules, members);
}

}  // namespace

namespace {

bool terminals_only(const OptimizedExpr& expr, Context context, const RuleTable& rules, int calls) {
    const vorn_meta::DepthGuard guard;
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
        if (const vorn_meta::FixedBuiltin* builtin =
                vorn_meta::find_fixed_builtin(identifier->name)) {
            switch (builtin->kind) {
                case vorn_meta::BuiltinKind::Any:
                case vorn_meta::BuiltinKind::StartOfInput:
                case vorn_meta::BuiltinKind::CharClass:
                case vorn_meta::BuiltinKind::Newline:
                    return true;
                default:
                    return false;
            }
        }
        return vorn_meta::find_unicode_property(identifier->name).has_value();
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
    const vorn_meta::DepthGuard guard;
    // Every alternative as a literal of its own, in order.
    std::vector<std::string> literals;
    if (const auto* choice = expr.get_if<OptimizedExpr::Choice>()) {
        for (const OptimizedExpr* alternative :
             vorn_meta::optimizer::choice_alternatives(*choice)) {
            std::optional<std::vector<std::string>> inner = literal_choice(*alternative, rules);
            if (!inner) {
                return std::nullopt;
            }
            literals.insert(literals.end(), inner->begin(), inner->end());
        }
        return literals;
    }
    if (const auto* literal = expr.get_if<OptimizedExpr::Literal>()) {
        if (literal->value.empty()) {
            return std::nullopt;
        }
        return std::vector<std::string>{literal->value};
    }
    if (const auto* identifier = expr.get_if<OptimizedExpr::Identifier>()) {
        if (rules.find(identifier->name) == nullptr) {
            const vorn_meta::FixedBuiltin* builtin =
                vorn_meta::find_fixed_builtin(identifier->name);
            if (builtin != nullptr && builtin->kind == vorn_meta::BuiltinKind::Newline) {
                return std::vector<std::string>(vorn_meta::newline_alternatives.begin(),
                                                vorn_meta::newline_alternatives.end());
            }
            return std::nullopt;
        }
        const InContext body = through_calls(expr, Context::NonAtomic, rules);
        if (body.expr == &expr) {
            return std::nullopt;
        }
        return literal_choice(*body.expr, rules);
    }
    return std::nullopt;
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
