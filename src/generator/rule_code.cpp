#include "generator/rule_code.hpp"

#include <optional>
#include <utility>
#include <vector>

#include "generator/cpp_forms.hpp"
#include "generator/expr_code.hpp"
#include "generator/fast_forms.hpp"
#include "generator/identifiers.hpp"
#include "lower/rule_shape.hpp"
#include "vorn/internal_error.hpp"

namespace vorn_generator {

namespace {

// The enumerator of `atomicity`, as generated code names it.
const char* atomicity_code(vorn::Atomicity atomicity) {
    switch (atomicity) {
        case vorn::Atomicity::Atomic:
            return "::vorn::Atomicity::Atomic";
        case vorn::Atomicity::CompoundAtomic:
            return "::vorn::Atomicity::CompoundAtomic";
        case vorn::Atomicity::NonAtomic:
            return "::vorn::Atomicity::NonAtomic";
    }
    vorn::detail::throw_unreachable();
}

}  // namespace

Doc rule_doc(const vorn_meta::optimizer::OptimizedRule& rule, const FastGrammar* fast) {
    const std::string id = cpp_identifier(rule.name);
    const vorn_lower::RuleShape shape = vorn_lower::rule_shape(rule.ty, rule.name);
    std::optional<FastForms> forms;
    if (fast != nullptr) {
        forms.emplace(*fast);
    }
    Doc code = expr_doc(rule.expr, shape.body, forms ? &*forms : nullptr);
    // An innermost change of atomicity around a body made of terminals alone is not seen by
    // anything inside (Note [bare combinators] in the runtime).
    // Only where the body calls no rule: a silent rule's body skips unless the state is atomic.
    bool bare = fast != nullptr && vorn_lower::calls_no_rule(rule.expr, fast->table) &&
                vorn_lower::made_of_terminals(rule.expr, shape.body, fast->table);
    for (auto wrapper = shape.wrappers.rbegin(); wrapper != shape.wrappers.rend(); ++wrapper) {
        code = wrapper->kind == vorn_lower::Wrapper::Kind::Rule
                   ? call_with_closure("state.rule", {"Rule::" + id}, std::move(code))
                   : call_with_closure(bare ? "state.bare_atomic" : "state.atomic",
                                       {atomicity_code(wrapper->atomicity)}, std::move(code));
        bare = false;
    }
    return member_function(id, std::move(code), forms ? forms->take_locals() : std::vector<Doc>());
}

std::string generate_rule(const vorn_meta::optimizer::OptimizedRule& rule) {
    return render(rule_doc(rule));
}

}  // namespace vorn_generator
