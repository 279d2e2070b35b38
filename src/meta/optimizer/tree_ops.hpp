#ifndef VORN_META_OPTIMIZER_TREE_OPS_HPP
#define VORN_META_OPTIMIZER_TREE_OPS_HPP

#include <array>
#include <cstddef>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "meta/box.hpp"
#include "meta/expr_nodes.hpp"

/// Copying, comparing and rewriting expression trees with explicit stacks instead of
/// recursion, for both `ast::Expr` and `OptimizedExpr`. See Note [stack-safe walks].
namespace vorn_meta::optimizer::tree {

// Note [stack-safe walks]
// The optimizer makes trees far deeper than their grammar text: the unroller turns `"a"{100000}`
// into a right-nested chain of 100,000 sequences, and every later pass, the conversion, the
// restorer, the top-down iteration, the debug rendering and destruction walk that chain. A
// recursive walk needs a few hundred bytes of machine stack per level, so such chains would
// exhaust the default 8 MiB stack (or, under a `DepthGuard`, end the run with a failure for a
// grammar of one short line). So none of the optimizer's walks recurse: each keeps its pending
// nodes in a heap vector, which costs one pointer (or pointer pair) per pending node and grows
// with the depth of the tree, never with the machine stack.
//
// The walks below are written once for both trees. A tree type `Tree` provides `Variant`
// (whose alternatives are the node structs of expr_nodes.hpp, or others with a `Box<Tree>
// expr` child), `value()`, and construction from any alternative, as `nodes::VariantTree`
// gives both trees. `ast::Expr`'s own copy, comparison and rewrites recurse; the optimizer uses
// these instead wherever a tree may be deep.
//
// The rewrites replace nodes in place: a node's children live in boxes whose heap addresses
// stay put while the node's parent is pending, so the stacks can hold plain pointers.

/// The child nodes of one node, left before right (none for a leaf). `Tree` may be const.
template <class Tree>
struct Children {
    std::array<Tree*, 2> items{};  ///< the children, in the first `size` slots
    std::size_t size = 0;          ///< 0 for a leaf, 1 or 2 otherwise

    /// The first child.
    [[nodiscard]] Tree* const* begin() const noexcept { return items.data(); }
    /// Past the last child.
    [[nodiscard]] Tree* const* end() const noexcept { return items.data() + size; }
};

/// The children of `node`, left before right.
template <class Tree>
[[nodiscard]] Children<Tree> children_of(Tree& node) {
    Children<Tree> out;
    nodes::for_each_child(node.value(), [&out](auto& child) { out.items[out.size++] = &*child; });
    return out;
}

namespace detail {

// A box holding a placeholder leaf, to be overwritten. A peek slice is the cheapest leaf to
// make and to replace.
template <class Tree>
Box<Tree> hole() {
    return Box<Tree>(Tree(nodes::PeekSlice{0, std::nullopt}));
}

// `node` with its payload but placeholder children.
template <class Tree, class T>
T shallow_copy(const T& node) {
    if constexpr (nodes::is_leaf_v<T>) {
        return node;
    } else if constexpr (nodes::is_binary_v<T>) {
        return T{hole<Tree>(), hole<Tree>()};
    } else if constexpr (std::is_same_v<T, nodes::RepeatExact<Tree>>) {
        return T{hole<Tree>(), node.count};
    } else if constexpr (std::is_same_v<T, nodes::RepeatMin<Tree>>) {
        return T{hole<Tree>(), node.min};
    } else if constexpr (std::is_same_v<T, nodes::RepeatMax<Tree>>) {
        return T{hole<Tree>(), node.max};
    } else if constexpr (std::is_same_v<T, nodes::RepeatMinMax<Tree>>) {
        return T{hole<Tree>(), node.min, node.max};
    } else {
        return T{hole<Tree>()};
    }
}

// True if `a` and `b` are the same variant with equal payloads, children not compared.
template <class Tree>
bool same_node(const typename Tree::Variant& a, const typename Tree::Variant& b) {
    if (a.index() != b.index()) {
        return false;
    }
    return std::visit(
        [&b](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            const T& y = std::get<T>(b);
            if constexpr (nodes::is_leaf_v<T>) {
                return x == y;
            } else if constexpr (std::is_same_v<T, nodes::RepeatExact<Tree>>) {
                return x.count == y.count;
            } else if constexpr (std::is_same_v<T, nodes::RepeatMin<Tree>>) {
                return x.min == y.min;
            } else if constexpr (std::is_same_v<T, nodes::RepeatMax<Tree>>) {
                return x.max == y.max;
            } else if constexpr (std::is_same_v<T, nodes::RepeatMinMax<Tree>>) {
                return x.min == y.min && x.max == y.max;
            } else {
                return true;
            }
        },
        a);
}

}  // namespace detail

/// A deep copy of `root`, its places included, made without recursion.
template <class Tree>
[[nodiscard]] Tree clone(const Tree& root) {
    using Variant = typename Tree::Variant;
    const auto shallow = [](const Tree& from) {
        return std::visit(
            [](const auto& node) -> Variant { return detail::shallow_copy<Tree>(node); },
            from.value());
    };
    Tree copy(shallow(root));
    copy.set_place(root.place());
    std::vector<std::pair<const Tree*, Tree*>> pending;
    const auto push_children = [&pending](const Tree& from, Tree& to) {
        const Children<const Tree> sources = children_of(from);
        const Children<Tree> targets = children_of(to);
        for (std::size_t i = 0; i < sources.size; ++i) {
            pending.emplace_back(sources.items[i], targets.items[i]);
        }
    };
    push_children(root, copy);
    while (!pending.empty()) {
        const auto [from, to] = pending.back();
        pending.pop_back();
        to->value() = shallow(*from);
        to->set_place(from->place());
        push_children(*from, *to);
    }
    return copy;
}

/// Structural equality (same variants, equal payloads, in the same shape; places not
/// compared), without recursion.
template <class Tree>
[[nodiscard]] bool equal(const Tree& a, const Tree& b) {
    std::vector<std::pair<const Tree*, const Tree*>> pending{{&a, &b}};
    while (!pending.empty()) {
        const auto [x, y] = pending.back();
        pending.pop_back();
        if (!detail::same_node<Tree>(x->value(), y->value())) {
            return false;
        }
        const Children<const Tree> xs = children_of(*x);
        const Children<const Tree> ys = children_of(*y);
        for (std::size_t i = 0; i < xs.size; ++i) {
            pending.emplace_back(xs.items[i], ys.items[i]);
        }
    }
    return true;
}

/// True for every node: the default of `map_bottom_up`'s `descend`.
struct Everywhere {
    template <class Tree>
    bool operator()(const Tree& /*node*/) const noexcept {
        return true;
    }
};

/// Rewrites `root` in place from the top: `f(Tree&)` may change or replace a node, then the
/// children of what it left there are rewritten the same way, left subtree completely before
/// right. Without recursion.
template <class Tree, class F>
void rewrite_top_down(Tree& root, F&& f) {
    std::vector<Tree*> pending{&root};
    while (!pending.empty()) {
        Tree* node = pending.back();
        pending.pop_back();
        f(*node);
        const Children<Tree> children = children_of(*node);
        for (std::size_t i = children.size; i-- > 0;) {
            pending.push_back(children.items[i]);
        }
    }
}

/// Rewrites `root` in place from the bottom: the children of a node are rewritten first, left
/// subtree completely before right, then `f(Tree&)` may change or replace the node. The
/// children of a node for which `descend(node)` is false are left alone (the node itself still
/// goes to `f`). Without recursion.
template <class Tree, class F, class Descend = Everywhere>
void rewrite_bottom_up(Tree& root, F&& f, Descend descend = {}) {
    struct Frame {
        Tree* node;
        bool children_done;
    };
    std::vector<Frame> pending{{&root, false}};
    while (!pending.empty()) {
        Frame& top = pending.back();
        Tree* node = top.node;
        if (!top.children_done && descend(*node)) {
            top.children_done = true;  // `top` dangles once children are pushed
            const Children<Tree> children = children_of(*node);
            for (std::size_t i = children.size; i-- > 0;) {
                pending.push_back(Frame{children.items[i], false});
            }
            continue;
        }
        pending.pop_back();
        f(*node);
    }
}

/// `rewrite_top_down` with `f(Tree) -> Tree`, which takes each node and returns its
/// replacement, as `ast::Expr::map_top_down` does.
template <class Tree, class F>
[[nodiscard]] Tree map_top_down(Tree root, F&& f) {
    rewrite_top_down(root, [&f](Tree& node) { node = f(std::move(node)); });
    return root;
}

/// `rewrite_bottom_up` with `f(Tree) -> Tree`, which takes each node and returns its
/// replacement, as `ast::Expr::map_bottom_up` does.
template <class Tree, class F, class Descend = Everywhere>
[[nodiscard]] Tree map_bottom_up(Tree root, F&& f, Descend descend = {}) {
    rewrite_bottom_up(
        root, [&f](Tree& node) { node = f(std::move(node)); }, descend);
    return root;
}

}  // namespace vorn_meta::optimizer::tree

#endif
