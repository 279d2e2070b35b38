#ifndef VORN_META_OPTIMIZER_OPTIMIZED_EXPR_HPP
#define VORN_META_OPTIMIZER_OPTIMIZED_EXPR_HPP

#include <cstddef>
#include <iosfwd>
#include <iterator>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "meta/ast.hpp"
#include "meta/box.hpp"
#include "meta/expr_nodes.hpp"
#include "meta/optimizer/tree_ops.hpp"
#include "meta/variant_tree.hpp"

/// The grammar optimizer: the reduced expression form that the code generator reads, and the
/// rewrites that produce it from the grammar AST.
namespace vorn_meta::optimizer {

/// `RESTORE_ON_ERR(e)`: made only by the restorer. Runs `e` and, if it fails, rolls the
/// `PUSH`/`POP` stack back to where it was before.
template <class Node>
struct RestoreOnErr {
    Box<Node> expr;  ///< the expression whose failure rolls the stack back

    /// Equal inner expressions.
    friend bool operator==(const RestoreOnErr& a, const RestoreOnErr& b) {
        return a.expr == b.expr;
    }
};

class TopDownRange;

/// An optimized expression: the grammar AST without counted repetitions (`e+`, `e{n}`, ...
/// are unrolled before conversion) and with the optimizer's own `RestoreOnErr`. A tagged union
/// of fourteen variants, in this order: `Literal`, `InsensitiveLiteral`, `CharRange`,
/// `Identifier`, `PeekSlice`, `PositivePredicate`, `NegativePredicate`, `Sequence`, `Choice`,
/// `Optional`, `Repeat`, `SkipUntil`, `Push`, `RestoreOnErr`.
///
/// Value semantics: copying copies the whole tree, `==` compares structurally. Copying,
/// comparing, destroying and both traversals work without recursion, so a tree may be as deep
/// as memory allows (see Note [stack-safe walks]). `operator<<` prints it in grammar notation
/// (render.hpp).
class OptimizedExpr
    : public nodes::VariantTree<
          OptimizedExpr,
          std::variant<nodes::Literal, nodes::InsensitiveLiteral, nodes::CharRange,
                       nodes::Identifier, nodes::PeekSlice, nodes::PositivePredicate<OptimizedExpr>,
                       nodes::NegativePredicate<OptimizedExpr>, nodes::Sequence<OptimizedExpr>,
                       nodes::Choice<OptimizedExpr>, nodes::Optional<OptimizedExpr>,
                       nodes::Repeat<OptimizedExpr>, nodes::SkipUntil, nodes::Push<OptimizedExpr>,
                       RestoreOnErr<OptimizedExpr>>> {
  public:
    /// `"text"`
    using Literal = nodes::Literal;
    /// `^"text"`
    using InsensitiveLiteral = nodes::InsensitiveLiteral;
    /// `'a'..'z'`
    using CharRange = nodes::CharRange;
    /// A call of a rule or built-in by name.
    using Identifier = nodes::Identifier;
    /// `PEEK[start..end]`
    using PeekSlice = nodes::PeekSlice;
    /// `&e`
    using PositivePredicate = nodes::PositivePredicate<OptimizedExpr>;
    /// `!e`
    using NegativePredicate = nodes::NegativePredicate<OptimizedExpr>;
    /// `a ~ b`
    using Sequence = nodes::Sequence<OptimizedExpr>;
    /// `a | b` (ordered)
    using Choice = nodes::Choice<OptimizedExpr>;
    /// `e?`
    using Optional = nodes::Optional<OptimizedExpr>;
    /// `e*`
    using Repeat = nodes::Repeat<OptimizedExpr>;
    /// Skip to the first of several strings (made by the skipper).
    using SkipUntil = nodes::SkipUntil;
    /// `PUSH(e)`
    using Push = nodes::Push<OptimizedExpr>;
    /// Roll the stack back if the inner expression fails (made by the restorer).
    using RestoreOnErr = optimizer::RestoreOnErr<OptimizedExpr>;

    /// An expression of one variant.
    using VariantTree::VariantTree;

    /// The nodes of the tree in pre-order (a node, then its left subtree, then its right
    /// subtree), without the inside of any `RestoreOnErr`. The range refers into this tree,
    /// which must outlive it. See Note [top-down iteration].
    [[nodiscard]] TopDownRange iter_top_down() const noexcept;

    /// Rebuilds the tree from the bottom: the children of a node are rebuilt first (left
    /// subtree before right), then `f(OptimizedExpr) -> OptimizedExpr` is applied to the
    /// rebuilt node and its result taken. A `RestoreOnErr` goes to `f` with its inside
    /// untouched. `f` may keep state.
    template <class F>
    [[nodiscard]] OptimizedExpr map_bottom_up(F&& f) &&;

    /// Structural equality: same variant, equal payloads, children compared likewise.
    friend bool operator==(const OptimizedExpr& a, const OptimizedExpr& b) {
        return tree::equal(a, b);
    }
    /// Not `==`.
    friend bool operator!=(const OptimizedExpr& a, const OptimizedExpr& b) { return !(a == b); }

  private:
    friend VariantTree;

    // A deep copy of `other`'s variant, made without recursion.
    static Variant copy_value(const OptimizedExpr& other);
};

/// Prints `expr` in grammar notation, as `to_string` (render.hpp) does.
std::ostream& operator<<(std::ostream& out, const OptimizedExpr& expr);

// Note [top-down iteration]
// The iterator keeps the three pieces of state of a pre-order walk with a stack: `current` (the
// node to yield), `next` (the node whose subtree comes right after it) and `right_branches` (the
// right operands of sequences and choices still to visit). Stepping moves `next` into
// `current`, or, when there is none, the top of `right_branches`. All three hold pointers
// into the tree rather than copies of subtrees: yielding a copy of every node would copy each
// subtree once per ancestor, which is quadratic in the depth, and the restorer walks chains
// 100,000 deep. `right_branches` grows with the number of pending right operands, on the
// heap.

/// A forward iterator over an `OptimizedExpr`'s nodes in pre-order, not entering
/// `RestoreOnErr`. A default-constructed iterator is the end. See Note [top-down iteration].
class TopDownIterator {
  public:
    using iterator_category = std::forward_iterator_tag;  ///< multi-pass: copies walk alone
    using value_type = OptimizedExpr;                     ///< a node
    using difference_type = std::ptrdiff_t;               ///< unused distance type
    using pointer = const OptimizedExpr*;                 ///< pointer to a node
    using reference = const OptimizedExpr&;               ///< a node, in the tree

    /// The end.
    TopDownIterator() = default;
    /// The first node of `root`'s walk: `root` itself.
    explicit TopDownIterator(const OptimizedExpr& root) { iterate_expr(&root); }

    /// The current node.
    [[nodiscard]] reference operator*() const noexcept { return *current_; }
    /// The current node.
    [[nodiscard]] pointer operator->() const noexcept { return current_; }

    /// Steps to the next node, or to the end.
    TopDownIterator& operator++();
    /// Steps to the next node, or to the end, returning the iterator as it was.
    TopDownIterator operator++(int);

    /// Equal when both are at the same node of one tree, or both at the end.
    friend bool operator==(const TopDownIterator& a, const TopDownIterator& b) noexcept {
        return a.current_ == b.current_;
    }
    /// Not `==`.
    friend bool operator!=(const TopDownIterator& a, const TopDownIterator& b) noexcept {
        return !(a == b);
    }

  private:
    void iterate_expr(const OptimizedExpr* expr);

    const OptimizedExpr* current_ = nullptr;
    const OptimizedExpr* next_ = nullptr;
    std::vector<const OptimizedExpr*> right_branches_;
};

/// The nodes of an `OptimizedExpr` in pre-order, as a range for `for` loops and algorithms.
class TopDownRange {
  public:
    /// The walk of `root`, which must outlive the range and its iterators.
    explicit TopDownRange(const OptimizedExpr& root) noexcept : root_(&root) {}

    /// The first node.
    [[nodiscard]] TopDownIterator begin() const { return TopDownIterator(*root_); }
    /// The end.
    [[nodiscard]] TopDownIterator end() const noexcept { return {}; }

  private:
    const OptimizedExpr* root_;
};

inline TopDownRange OptimizedExpr::iter_top_down() const noexcept {
    return TopDownRange(*this);
}

template <class F>
OptimizedExpr OptimizedExpr::map_bottom_up(F&& f) && {
    return tree::map_bottom_up(std::move(*this), f,
                               [](const OptimizedExpr& node) { return !node.is<RestoreOnErr>(); });
}

/// The elements of a sequence chain nested to the right, left to right (a sequence that stands
/// as a left operand is one element): the terms the generated code chains in one call.
std::vector<const OptimizedExpr*> sequence_elements(const OptimizedExpr::Sequence& node);

/// The alternatives of a choice, left to right, through choices on either side: the
/// alternatives the generated code tries in one chain.
std::vector<const OptimizedExpr*> choice_alternatives(const OptimizedExpr::Choice& node);

/// One optimized rule: its name as written, its kind and its optimized body.
using OptimizedRule = ast::BasicRule<OptimizedExpr>;

}  // namespace vorn_meta::optimizer

#endif
