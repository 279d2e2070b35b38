#ifndef VORN_LOWER_RULE_SHAPE_HPP
#define VORN_LOWER_RULE_SHAPE_HPP

#include <cstdint>
#include <iosfwd>
#include <string_view>
#include <vector>

#include "lower/context.hpp"
#include "meta/ast.hpp"
#include "vorn/modes.hpp"

namespace vorn_lower {

// Note [rule wrappers]
// A rule is its body (the lowered expression) inside the wrappers of its type, outermost
// first, `Rule` being the rule's own pair (`state.rule`) and `Atomic(a)` a region of
// atomicity `a` (`state.atomic`):
//
//     Normal           Rule
//     Silent           (none: no pair of its own)
//     Atomic           Rule, Atomic(Atomic)
//     CompoundAtomic   Atomic(CompoundAtomic), Rule
//     NonAtomic        Atomic(NonAtomic), Rule
//
// The order differs on purpose: an atomic rule's own pair is made under its caller's
// atomicity, while compound-atomic and non-atomic rules make theirs under the new one.
//
// The body of an atomic or compound-atomic rule is lowered in atomic context. A rule named
// exactly `WHITESPACE` or `COMMENT` of another type is too, and also runs atomically, with an
// innermost `Atomic(Atomic)` wrapper, so that it neither skips inside itself nor lets the
// rules it calls skip. An atomic `WHITESPACE` gets one `Atomic(Atomic)`, from its type, not
// two. Every other body is lowered in non-atomic context.

/// One wrapper around a rule's body. See Note [rule wrappers].
struct Wrapper {
    /// What the wrapper makes.
    enum class Kind : std::uint8_t {
        Rule,    ///< the rule's own pair
        Atomic,  ///< a region of `atomicity`
    };

    Kind kind = Kind::Rule;                               ///< the wrapper
    vorn::Atomicity atomicity = vorn::Atomicity::Atomic;  ///< for `Atomic` only

    /// The rule's own pair.
    [[nodiscard]] static constexpr Wrapper rule() { return {Kind::Rule, vorn::Atomicity::Atomic}; }

    /// A region of `atomicity`.
    [[nodiscard]] static constexpr Wrapper atomic(vorn::Atomicity atomicity) {
        return {Kind::Atomic, atomicity};
    }

    /// Same kind and, for `Atomic`, same atomicity.
    [[nodiscard]] friend constexpr bool operator==(const Wrapper& a, const Wrapper& b) {
        return a.kind == b.kind && (a.kind == Kind::Rule || a.atomicity == b.atomicity);
    }

    /// Not `a == b`.
    [[nodiscard]] friend constexpr bool operator!=(const Wrapper& a, const Wrapper& b) {
        return !(a == b);
    }
};

/// Writes `Rule` or `Atomic(⟨atomicity⟩)`.
std::ostream& operator<<(std::ostream& out, const Wrapper& wrapper);

/// How a rule is lowered: its wrappers and the context of its body.
struct RuleShape {
    std::vector<Wrapper> wrappers;      ///< outermost first
    Context body = Context::NonAtomic;  ///< the context its expression is lowered in
};

/// The shape of a rule of type `type` named `name`. See Note [rule wrappers].
[[nodiscard]] RuleShape rule_shape(vorn_meta::ast::RuleType type, std::string_view name);

}  // namespace vorn_lower

#endif
