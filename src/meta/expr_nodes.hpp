#ifndef VORN_META_EXPR_NODES_HPP
#define VORN_META_EXPR_NODES_HPP

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "meta/box.hpp"
#include "vorn/detail/utf8.hpp"

/// The variants of grammar expressions, shared by the plain tree (`ast::Expr`) and the tree
/// with positions (`parser::ParserNode`): the leaves are the same types in both, the variants
/// with children are templates over the child type. Texts hold literal characters after escape
/// processing, without quotes; children are owned, deep-copied boxes.
namespace vorn_meta::nodes {

/// `"text"`
struct Literal {
    std::string value;

    friend bool operator==(const Literal& a, const Literal& b) { return a.value == b.value; }
};
/// `^"text"`: ASCII letters compared without regard to case.
struct InsensitiveLiteral {
    std::string value;

    friend bool operator==(const InsensitiveLiteral& a, const InsensitiveLiteral& b) {
        return a.value == b.value;
    }
};
/// `'a'..'z'`: each bound one character.
struct CharRange {
    std::string start;
    std::string end;

    friend bool operator==(const CharRange& a, const CharRange& b) {
        return a.start == b.start && a.end == b.end;
    }
};

/// The character a range bound's text stands for: its first character; 0 for an empty text and
/// U+FFFD for a malformed one (the front end makes neither).
inline char32_t range_bound(std::string_view text) noexcept {
    if (text.empty()) {
        return 0;
    }
    std::size_t length = 0;
    const char32_t code = vorn::detail::decode_at(text.data(), text.size(), 0, length);
    return code == vorn::detail::invalid_code_point ? char32_t{0xFFFD} : code;
}
/// A call of a rule or built-in by name.
struct Identifier {
    std::string name;

    friend bool operator==(const Identifier& a, const Identifier& b) { return a.name == b.name; }
};
/// `PEEK[start..end]`: an omitted start is 0, an omitted end is absent.
struct PeekSlice {
    std::int32_t start;
    std::optional<std::int32_t> end;

    friend bool operator==(const PeekSlice& a, const PeekSlice& b) {
        return a.start == b.start && a.end == b.end;
    }
};
/// `&e`
template <class Node>
struct PositivePredicate {
    Box<Node> expr;

    friend bool operator==(const PositivePredicate& a, const PositivePredicate& b) {
        return a.expr == b.expr;
    }
};
/// `!e`
template <class Node>
struct NegativePredicate {
    Box<Node> expr;

    friend bool operator==(const NegativePredicate& a, const NegativePredicate& b) {
        return a.expr == b.expr;
    }
};
/// `a ~ b`
template <class Node>
struct Sequence {
    Box<Node> left;
    Box<Node> right;

    friend bool operator==(const Sequence& a, const Sequence& b) {
        return a.left == b.left && a.right == b.right;
    }
};
/// `a | b` (ordered)
template <class Node>
struct Choice {
    Box<Node> left;
    Box<Node> right;

    friend bool operator==(const Choice& a, const Choice& b) {
        return a.left == b.left && a.right == b.right;
    }
};
/// `e?`
template <class Node>
struct Optional {
    Box<Node> expr;

    friend bool operator==(const Optional& a, const Optional& b) { return a.expr == b.expr; }
};
/// `e*`
template <class Node>
struct Repeat {
    Box<Node> expr;

    friend bool operator==(const Repeat& a, const Repeat& b) { return a.expr == b.expr; }
};
/// `e+`
template <class Node>
struct RepeatOnce {
    Box<Node> expr;

    friend bool operator==(const RepeatOnce& a, const RepeatOnce& b) { return a.expr == b.expr; }
};
/// `e{n}`
template <class Node>
struct RepeatExact {
    Box<Node> expr;
    std::uint32_t count;

    friend bool operator==(const RepeatExact& a, const RepeatExact& b) {
        return a.expr == b.expr && a.count == b.count;
    }
};
/// `e{n,}`
template <class Node>
struct RepeatMin {
    Box<Node> expr;
    std::uint32_t min;

    friend bool operator==(const RepeatMin& a, const RepeatMin& b) {
        return a.expr == b.expr && a.min == b.min;
    }
};
/// `e{,n}`
template <class Node>
struct RepeatMax {
    Box<Node> expr;
    std::uint32_t max;

    friend bool operator==(const RepeatMax& a, const RepeatMax& b) {
        return a.expr == b.expr && a.max == b.max;
    }
};
/// `e{m, n}`
template <class Node>
struct RepeatMinMax {
    Box<Node> expr;
    std::uint32_t min;
    std::uint32_t max;

    friend bool operator==(const RepeatMinMax& a, const RepeatMinMax& b) {
        return a.expr == b.expr && a.min == b.min && a.max == b.max;
    }
};
/// Skip to the first of several strings; made only by the optimizer.
struct SkipUntil {
    std::vector<std::string> strings;

    friend bool operator==(const SkipUntil& a, const SkipUntil& b) {
        return a.strings == b.strings;
    }
};
/// `PUSH(e)`
template <class Node>
struct Push {
    Box<Node> expr;

    friend bool operator==(const Push& a, const Push& b) { return a.expr == b.expr; }
};

/// True for the variants without children.
template <class T>
inline constexpr bool is_leaf_v =
    std::is_same_v<T, Literal> || std::is_same_v<T, InsensitiveLiteral> ||
    std::is_same_v<T, CharRange> || std::is_same_v<T, Identifier> || std::is_same_v<T, PeekSlice> ||
    std::is_same_v<T, SkipUntil>;

/// True for the variants with a left and a right child.
template <class T>
inline constexpr bool is_binary_v = false;
template <class Node>
inline constexpr bool is_binary_v<Sequence<Node>> = true;
template <class Node>
inline constexpr bool is_binary_v<Choice<Node>> = true;

/// True if `variant` holds a sequence or a choice, a link of a chain of them.
template <class Variant>
[[nodiscard]] bool is_chain_link(const Variant& variant) {
    return std::visit([](const auto& node) { return is_binary_v<std::decay_t<decltype(node)>>; },
                      variant);
}

/// Calls `f` on each child box held by `variant`, in order: the one child of a unary variant,
/// or the left and then the right child of a binary one. Leaves have none.
template <class Variant, class F>
void for_each_child(Variant& variant, F&& f) {
    std::visit(
        [&f](auto& node) {
            using T = std::decay_t<decltype(node)>;
            if constexpr (is_binary_v<T>) {
                f(node.left);
                f(node.right);
            } else if constexpr (!is_leaf_v<T>) {
                f(node.expr);
            }
        },
        variant);
}

namespace detail {

// The pending operands of the chains being walked on this thread, the innermost walk's on top.
template <class Node>
std::vector<const Node*>& chain_stack() noexcept {
    thread_local std::vector<const Node*> pending;
    return pending;
}

}  // namespace detail

/// Calls `f(const Node&) -> bool` on the operands of the chain that the binary node `chain` (a
/// `Sequence<Node>` or a `Choice<Node>`) heads, left to right, until it returns false: its two
/// children, each replaced by its own operands where it is a node of the same kind, whichever
/// way the chain nests. Returns whether `f` returned true for every operand. Walks without
/// recursion, keeping the pending operands on a stack of the thread that walks nested chains
/// too (`f` may walk one), so a walk that handles a chain's operands here needs stack for the
/// grammar's nesting alone (see Note [flat chains]). `variant_of(const Node&)` gives a node's
/// variant. Allocates only when its thread's stack grows.
template <class Node, template <class> class Binary, class VariantOf, class F>
bool all_chain_operands(const Binary<Node>& chain, VariantOf variant_of, F&& f) {
    static_assert(is_binary_v<Binary<Node>>);
    std::vector<const Node*>& pending = detail::chain_stack<Node>();
    const std::size_t base = pending.size();
    // Leaves the stack as it was found, also when `f` throws.
    struct Restore {
        std::vector<const Node*>& pending;
        std::size_t base;
        ~Restore() { pending.resize(base); }
    } restore{pending, base};
    pending.push_back(&*chain.right);
    pending.push_back(&*chain.left);
    while (pending.size() > base) {
        const Node* node = pending.back();
        pending.pop_back();
        if (const auto* binary = std::get_if<Binary<Node>>(&variant_of(*node))) {
            pending.push_back(&*binary->right);
            pending.push_back(&*binary->left);
        } else if (!f(*node)) {
            return false;
        }
    }
    return true;
}

}  // namespace vorn_meta::nodes

#endif
