/*
 * Copies and walks optimized expression trees with loops and heap-held stacks in place of
 * recursion. The iterator yields nodes in pre-order, while the two functions at the end flatten
 * chains of sequences and choices. Apart from the copy, the results are pointers into the tree,
 * which must outlive them.
 */
#include "meta/optimizer/optimized_expr.hpp"

#include <utility>

#include "meta/optimizer/tree_ops.hpp"
#include "meta/variant_tree.hpp"

namespace vorn_meta::optimizer {

OptimizedExpr::Variant OptimizedExpr::copy_value(const OptimizedExpr& other) {
    return std::move(tree::clone(other).value());
}

TopDownIterator& TopDownIterator::operator++() {
    if (next_ != nullptr) {
        iterate_expr(next_);
    } else if (!right_branches_.empty()) {
        const OptimizedExpr* branch = right_branches_.back();
        right_branches_.pop_back();
        iterate_expr(branch);
    } else {
        // A null `current_` is what a default-constructed iterator holds, so the walk now compares
        // equal to the end.
        current_ = nullptr;
    }
    return *this;
}

TopDownIterator TopDownIterator::operator++(int) {
    TopDownIterator before = *this;
    ++*this;
    return before;
}

// Makes `expr` current and prepares the step after it. For `(a ~ b) ~ c`, `c` is pushed first and
// `b` above it, so after `a` the pops give `b`, then `c`.
void TopDownIterator::iterate_expr(const OptimizedExpr* expr) {
    current_ = expr;
    next_ = std::visit(
        [this](const auto& node) -> const OptimizedExpr* {
            using T = std::decay_t<decltype(node)>;
            if constexpr (nodes::is_binary_v<T>) {
                right_branches_.push_back(&*node.right);
                return &*node.left;
            } else if constexpr (nodes::is_leaf_v<T> ||
                                 std::is_same_v<T, OptimizedExpr::RestoreOnErr>) {
                return nullptr;
            } else {
                return &*node.expr;
            }
        },
        expr->value());
}

// The elements of a sequence nested to the right, left to right: a sequence that stands as a
// left operand is one element.
std::vector<const OptimizedExpr*> sequence_elements(const OptimizedExpr::Sequence& node) {
    // `a ~ (b ~ c)` gives three elements, but `(a ~ b) ~ c` gives two, since only right operands
    // are followed.
    std::vector<const OptimizedExpr*> elements{&*node.left};
    const OptimizedExpr* rest = &*node.right;
    while (const auto* next = rest->get_if<OptimizedExpr::Sequence>()) {
        elements.push_back(&*next->left);
        rest = &*next->right;
    }
    elements.push_back(rest);
    return elements;
}

// The alternatives of a choice, left to right, through choices on either side.
std::vector<const OptimizedExpr*> choice_alternatives(const OptimizedExpr::Choice& node) {
    std::vector<const OptimizedExpr*> alternatives;
    // The right operand goes in below the left, so the left is popped first: `(a | b) | c` comes
    // out as `a`, `b`, `c`.
    std::vector<const OptimizedExpr*> pending{&*node.right, &*node.left};
    while (!pending.empty()) {
        const OptimizedExpr* next = pending.back();
        pending.pop_back();
        if (const auto* choice = next->get_if<OptimizedExpr::Choice>()) {
            pending.push_back(&*choice->right);
            pending.push_back(&*choice->left);
        } else {
            alternatives.push_back(next);
        }
    }
    return alternatives;
}

}  // namespace vorn_meta::optimizer
