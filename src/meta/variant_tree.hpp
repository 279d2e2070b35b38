#ifndef VORN_META_VARIANT_TREE_HPP
#define VORN_META_VARIANT_TREE_HPP

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "meta/box.hpp"
#include "meta/expr_nodes.hpp"
#include "meta/source_place.hpp"

/// What every grammar expression tree shares: a node is one variant of expr_nodes.hpp's
/// structs, holding its children in boxes; here are the node's accessors and assignments, and
/// the destruction of a tree without recursion.
namespace vorn_meta::nodes {

// Note [iterative destruction]
// A tree's destructor would recurse once per level through the boxes of its children, and
// grammar trees are deep without nesting in the text (see Note [deep grammars]): a chain of
// 100,000 sequences would exhaust the machine stack. So a tree's destructor first detaches its
// children into a worklist on the heap, and each node taken from the list is destroyed only
// after its own children have been detached: every node is then destroyed with empty boxes,
// and its own destructor returns at once. A node without children (a leaf, or one whose boxes
// were moved from) returns before the list is made, so destroying a leaf allocates nothing.
// Should the list find no memory, the subtree at hand is destroyed the recursive way instead:
// a destructor must not throw.

/// Destroys the subtrees below `root` without recursion, leaving its child boxes empty (see
/// Note [iterative destruction]). `variant_of(Node&)` gives a node's variant. Trees call it
/// from their destructors.
template <class Node, class Variant, class VariantOf>
void dismantle(Variant& root, VariantOf variant_of) {
    bool any = false;
    for_each_child(root, [&any](const Box<Node>& child) { any = any || child.has_value(); });
    if (!any) {
        return;
    }
    std::vector<std::unique_ptr<Node>> pending;
    const auto detach = [&pending](Variant& from) {
        for_each_child(from, [&pending](Box<Node>& child) {
            if (!child.has_value()) {
                return;
            }
            std::unique_ptr<Node> node = child.release();
            try {
                pending.push_back(std::move(node));
            } catch (...) {
                // No memory for the work list: this subtree is destroyed here, by `node`'s own
                // destructor, instead of ending the program from a destructor.
            }
        });
    };
    detach(root);
    while (!pending.empty()) {
        std::unique_ptr<Node> node = std::move(pending.back());
        pending.pop_back();
        detach(variant_of(*node));
    }
}

/// The base of an expression tree `Derived` whose node is a `V` (a `std::variant` of node
/// structs with `Box<Derived>` children): construction from any alternative, the accessors of
/// the variant held, deep copies, assignments that are safe when the source lies inside the
/// target, and destruction without recursion. `Derived` declares none of its special members.
///
/// How a tree is copied is `Derived`'s choice: `static V copy_value(const Derived& other)`
/// returns a deep copy of `other`'s variant (made recursively or not, as the tree's depth
/// allows), and `Derived` befriends its base if that function is private.
///
/// Every node also carries its `SourcePlace`, where the user wrote it (none unless set): moves
/// and copies keep it, assigning a tree takes the assigned tree's, and structural equality
/// ignores it (see Note [source places]).
template <class Derived, class V>
class VariantTree {
  public:
    /// The variants, in order.
    using Variant = V;

    /// An expression of one variant.
    template <class T, class = std::enable_if_t<std::is_constructible_v<Variant, T&&> &&
                                                !std::is_same_v<std::decay_t<T>, Derived>>>
    VariantTree(T&& value)  // NOLINT(google-explicit-constructor)
        : value_(std::forward<T>(value)) {}

    /// The variant held.
    [[nodiscard]] const Variant& value() const noexcept { return value_; }
    /// The variant held, for in-place changes.
    [[nodiscard]] Variant& value() noexcept { return value_; }

    /// Where the user wrote this node; none for a node the optimizer made.
    [[nodiscard]] SourcePlace place() const noexcept { return place_; }
    /// Sets where the user wrote this node.
    void set_place(SourcePlace place) noexcept { place_ = place; }

    /// The variant's index, in the order of `Variant`'s alternatives.
    [[nodiscard]] std::size_t index() const noexcept { return value_.index(); }

    /// True if the expression is a `T`.
    template <class T>
    [[nodiscard]] bool is() const noexcept {
        return std::holds_alternative<T>(value_);
    }

    /// The `T` held, or nullptr.
    template <class T>
    [[nodiscard]] const T* get_if() const noexcept {
        return std::get_if<T>(&value_);
    }
    /// The `T` held, or nullptr.
    template <class T>
    [[nodiscard]] T* get_if() noexcept {
        return std::get_if<T>(&value_);
    }

  protected:
    /// A deep copy of `other`, made by `Derived::copy_value`.
    VariantTree(const VariantTree& other)
        : value_(Derived::copy_value(static_cast<const Derived&>(other))), place_(other.place_) {}
    /// Takes `other`'s tree, leaving it moved-from (fit only for assignment or destruction).
    VariantTree(VariantTree&& other) noexcept = default;

    /// Replaces the tree by a deep copy of `other`.
    VariantTree& operator=(const VariantTree& other) {
        if (this != &other) {
            *this = Derived(static_cast<const Derived&>(other));
        }
        return *this;
    }

    /// Replaces the tree by `other`'s, which may be a subtree of this one: the old tree is kept
    /// alive until `other` has been moved from, then destroyed as `Derived` is.
    VariantTree& operator=(VariantTree&& other) noexcept {
        if (this != &other) {
            Derived old(std::move(static_cast<Derived&>(*this)));
            value_ = std::move(other.value_);
            place_ = other.place_;
        }
        return *this;
    }

    /// Destroys the tree without recursion (see Note [iterative destruction]).
    ~VariantTree() {
        dismantle<Derived>(value_, [](Derived& node) -> Variant& { return node.value(); });
    }

  private:
    Variant value_;
    SourcePlace place_;
};

}  // namespace vorn_meta::nodes

#endif
