/*
 * Turns a rule's type into its wrappers and body context with one switch, then adds the skip
 * rules' own atomic region for the types that have not already returned.
 */
#include "lower/rule_shape.hpp"

#include <ostream>

#include "lower/skip_shape.hpp"

namespace vorn_lower {

std::ostream& operator<<(std::ostream& out, const Wrapper& wrapper) {
    if (wrapper.kind == Wrapper::Kind::Rule) {
        return out << "Rule";
    }
    return out << "Atomic(" << wrapper.atomicity << ")";
}

RuleShape rule_shape(vorn_meta::ast::RuleType type, std::string_view name) {
    using vorn::Atomicity;
    using vorn_meta::ast::RuleType;
    RuleShape shape;
    switch (type) {
        case RuleType::Normal:
            shape.wrappers = {Wrapper::rule()};
            break;
        case RuleType::Silent:
            break;
        case RuleType::Atomic:
            shape.wrappers = {Wrapper::rule(), Wrapper::atomic(Atomicity::Atomic)};
            shape.body = Context::Atomic;
            return shape;
        case RuleType::CompoundAtomic:
            shape.wrappers = {Wrapper::atomic(Atomicity::CompoundAtomic), Wrapper::rule()};
            shape.body = Context::Atomic;
            return shape;
        case RuleType::NonAtomic:
            shape.wrappers = {Wrapper::atomic(Atomicity::NonAtomic), Wrapper::rule()};
            break;
    }
    // The two atomic types returned above, so they never gain a second region here. For the others
    // `push_back` makes the region innermost: a non-atomic `COMMENT` ends as Atomic(NonAtomic),
    // Rule, Atomic(Atomic), and a silent one as Atomic(Atomic) alone.
    if (is_skip_rule(name)) {
        shape.wrappers.push_back(Wrapper::atomic(Atomicity::Atomic));
        shape.body = Context::Atomic;
    }
    return shape;
}

}  // namespace vorn_lower
