#include "generator/rule_code.hpp"

#include <utility>

#include "generator/cpp_forms.hpp"
#include "generator/expr_code.hpp"
#include "generator/identifiers.hpp"

namespace vorn_generator {

namespace {

using vorn_meta::ast::RuleType;

// The expression code of the rule, before the wrappers of its type.
Doc body_of(const vorn_meta::optimizer::OptimizedRule& rule) {
    if (rule.ty == RuleType::Atomic || rule.ty == RuleType::CompoundAtomic) {
        return expr_doc(rule.expr, ExprContext::Atomic);
    }
    if (rule.name == "WHITESPACE" || rule.name == "COMMENT") {
        return call_with_closure("state.atomic", {"::vorn::Atomicity::Atomic"},
                                 expr_doc(rule.expr, ExprContext::Atomic));
    }
    return expr_doc(rule.expr, ExprContext::NonAtomic);
}

}  // namespace

Doc rule_doc(const vorn_meta::optimizer::OptimizedRule& rule) {
    const std::string id = cpp_identifier(rule.name);
    const std::string enumerator = "Rule::" + id;
    Doc body = body_of(rule);
    Doc wrapped;
    switch (rule.ty) {
        case RuleType::Normal:
            wrapped = call_with_closure("state.rule", {enumerator}, std::move(body));
            break;
        case RuleType::Silent:
            wrapped = std::move(body);
            break;
        case RuleType::Atomic:
            wrapped = call_with_closure(
                "state.rule", {enumerator},
                call_with_closure("state.atomic", {"::vorn::Atomicity::Atomic"}, std::move(body)));
            break;
        case RuleType::CompoundAtomic:
            wrapped =
                call_with_closure("state.atomic", {"::vorn::Atomicity::CompoundAtomic"},
                                  call_with_closure("state.rule", {enumerator}, std::move(body)));
            break;
        case RuleType::NonAtomic:
            wrapped =
                call_with_closure("state.atomic", {"::vorn::Atomicity::NonAtomic"},
                                  call_with_closure("state.rule", {enumerator}, std::move(body)));
            break;
    }
    return member_function(id, std::move(wrapped));
}

std::string generate_rule(const vorn_meta::optimizer::OptimizedRule& rule) {
    return render(rule_doc(rule));
}

}  // namespace vorn_generator
