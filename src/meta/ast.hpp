#ifndef VORN_META_AST_HPP
#define VORN_META_AST_HPP

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/depth_guard.hpp"
#include "meta/box.hpp"
#include "meta/expr_nodes.hpp"
#include "meta/source_place.hpp"
#include "meta/variant_tree.hpp"

/// The grammar as plain rules: names, kinds and expression trees, without positions. The front
/// end produces it; the optimizer reads and rewrites it.
namespace vorn_meta::ast {

/// A rule's kind, chosen by the modifier before its opening brace.
enum class RuleType : std::uint8_t {
    Normal,          ///< no modifier
    Silent,          ///< `_`: no pair of its own
    Atomic,          ///< `@`: no implicit whitespace, no inner pairs
    CompoundAtomic,  ///< `$`: no implicit whitespace, inner pairs kept
    NonAtomic,       ///< `!`: implicit whitespace again inside atomic rules
};

/// What a kind of rule is called, and how the grammar writes it.
struct RuleTypeNames {
    std::string_view name;     ///< as the grammar documentation names it: "compound-atomic"
    const char* rule;          ///< as a phrase naming a rule of the kind: "compound-atomic rule"
    char modifier;             ///< the modifier before the opening brace: `$`; `\0` for none
    std::string_view opening;  ///< the modifier and the opening brace: `${`
};

/// The kinds of rules in the order of `RuleType`, with their names and notation.
inline constexpr RuleTypeNames rule_type_table[] = {
    {"normal", "rule", '\0', "{"},
    {"silent", "silent rule", '_', "_{"},
    {"atomic", "atomic rule", '@', "@{"},
    {"compound-atomic", "compound-atomic rule", '$', "${"},
    {"non-atomic", "non-atomic rule", '!', "!{"},
};

/// The names and notation of `type`.
[[nodiscard]] constexpr const RuleTypeNames& rule_type_names(RuleType type) noexcept {
    return rule_type_table[static_cast<std::size_t>(type)];
}

/// The kind of rule that `modifier` (`_`, `@`, `$` or `!`) chooses; `RuleType::Normal` for any
/// other character.
[[nodiscard]] constexpr RuleType rule_type_of_modifier(char modifier) noexcept {
    for (std::size_t i = 1; i < std::size(rule_type_table); ++i) {
        if (rule_type_table[i].modifier == modifier) {
            return static_cast<RuleType>(i);
        }
    }
    return RuleType::Normal;
}

class Expr;

// The eighteen variants (see expr_nodes.hpp), with `Expr` children.
using nodes::CharRange;
using nodes::Identifier;
using nodes::InsensitiveLiteral;
using nodes::Literal;
using nodes::PeekSlice;
using nodes::SkipUntil;
using PositivePredicate = nodes::PositivePredicate<Expr>;
using NegativePredicate = nodes::NegativePredicate<Expr>;
using Sequence = nodes::Sequence<Expr>;
using Choice = nodes::Choice<Expr>;
using Optional = nodes::Optional<Expr>;
using Repeat = nodes::Repeat<Expr>;
using RepeatOnce = nodes::RepeatOnce<Expr>;
using RepeatExact = nodes::RepeatExact<Expr>;
using RepeatMin = nodes::RepeatMin<Expr>;
using RepeatMax = nodes::RepeatMax<Expr>;
using RepeatMinMax = nodes::RepeatMinMax<Expr>;
using Push = nodes::Push<Expr>;

/// An expression tree: a tagged union of the eighteen variants above, in this order.
///
/// Value semantics: copying copies the whole tree, `==` compares structurally. Destroying a
/// tree is iterative, so any depth is fine; copying, comparing and the rewrites recurse under a
/// `DepthGuard` (see Note [deep grammars]).
class Expr : public nodes::VariantTree<
                 Expr, std::variant<Literal, InsensitiveLiteral, CharRange, Identifier, PeekSlice,
                                    PositivePredicate, NegativePredicate, Sequence, Choice,
                                    Optional, Repeat, RepeatOnce, RepeatExact, RepeatMin, RepeatMax,
                                    RepeatMinMax, SkipUntil, Push>> {
  public:
    /// An expression of one variant.
    using VariantTree::VariantTree;

    /// Rewrites the tree from the top: `f(Expr) -> Expr` is applied to this node first, then
    /// the children of the node it returned are rewritten the same way, left before right. A
    /// node that `f` returns is not passed to `f` again. `f` may keep state.
    template <class F>
    [[nodiscard]] Expr map_top_down(F&& f) &&;

    /// Rewrites the tree from the bottom: the children are rewritten first (left before
    /// right), then `f` is applied to the rebuilt node. What `f` returns is not visited again.
    template <class F>
    [[nodiscard]] Expr map_bottom_up(F&& f) &&;

    /// Structural equality: same variant, equal payloads, children compared recursively.
    friend bool operator==(const Expr& a, const Expr& b);
    friend bool operator!=(const Expr& a, const Expr& b) { return !(a == b); }

  private:
    friend VariantTree;

    // A deep copy of `other`'s variant, made recursively under a `DepthGuard`.
    static Variant copy_value(const Expr& other);
};

template <class F>
Expr Expr::map_top_down(F&& f) && {
    const vorn_base::DepthGuard guard;
    Expr mapped = f(std::move(*this));
    nodes::for_each_child(mapped.value(),
                          [&f](Box<Expr>& child) { *child = std::move(*child).map_top_down(f); });
    return mapped;
}

template <class F>
Expr Expr::map_bottom_up(F&& f) && {
    const vorn_base::DepthGuard guard;
    nodes::for_each_child(value(),
                          [&f](Box<Expr>& child) { *child = std::move(*child).map_bottom_up(f); });
    return f(std::move(*this));
}

/// One grammar rule whose body is a `Body` tree: its name as written, its kind, its body and
/// where its name was written.
template <class Body>
struct BasicRule {
    std::string name;     ///< as written in the grammar
    RuleType ty;          ///< the rule's kind
    Body expr;            ///< the body
    SourcePlace place{};  ///< the rule's name in the grammar text; none for a rule made in code

    /// Same name, type and body (places are not compared).
    friend bool operator==(const BasicRule& a, const BasicRule& b) {
        return a.name == b.name && a.ty == b.ty && a.expr == b.expr;
    }
    /// Not `==`.
    friend bool operator!=(const BasicRule& a, const BasicRule& b) { return !(a == b); }
};

/// One grammar rule: its name as written, its kind and its body.
using Rule = BasicRule<Expr>;

}  // namespace vorn_meta::ast

#endif
