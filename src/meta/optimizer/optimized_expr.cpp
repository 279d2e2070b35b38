#include "meta/optimizer/optimized_expr.hpp"

#include <utility>

#include "meta/optimizer/tree_ops.hpp"

namespace vorn_meta::optimizer {

OptimizedExpr::OptimizedExpr(const OptimizedExpr& other) : OptimizedExpr(tree::clone(other)) {}

OptimizedExpr& OptimizedExpr::operator=(const OptimizedExpr& other) {
    if (this != &other) {
        *this = OptimizedExpr(other);
    }
    return *this;
}

OptimizedExpr& OptimizedExpr::operator=(OptimizedExpr&& other) noexcept {
    if (this != &other) {
        // `other` may live inside this tree: keep the old tree alive until the move is done.
        OptimizedExpr old(std::move(*this));
        value_ = std::move(other.value_);
    }
    return *this;
}

OptimizedExpr::~OptimizedExpr() {
    tree::dismantle<OptimizedExpr>(value_);
}

TopDownIterator& TopDownIterator::operator++() {
    if (next_ != nullptr) {
        iterate_expr(next_);
    } else if (!right_branches_.empty()) {
        const OptimizedExpr* branch = right_branches_.back();
        right_branches_.pop_back();
        iterate_expr(branch);
    } else {
        current_ = nullptr;
    }
    return *this;
}

TopDownIterator TopDownIterator::operator++(int) {
    TopDownIterator before = *this;
    ++*this;
    return before;
}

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

}  // namespace vorn_meta::optimizer
