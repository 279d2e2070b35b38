#include "meta/optimizer/rotator.hpp"

#include <utility>

#include "meta/box.hpp"
#include "meta/optimizer/tree_ops.hpp"

namespace vorn_meta::optimizer {

namespace {

// Turns `(a ~ b) ~ c` into `a ~ (b ~ c)` (or the same with `|`) in place, by moving the three
// operands' boxes; false if `node` has no such shape. The box that held `a ~ b` is reused for
// `b ~ c`, so a rotation allocates nothing.
template <class Binary>
bool rotate_once(ast::Expr& node) {
    auto* outer = node.get_if<Binary>();
    if (outer == nullptr || !outer->left->template is<Binary>()) {
        return false;
    }
    Box<ast::Expr> inner_box = std::move(outer->left);
    auto& inner = std::get<Binary>(inner_box->value());
    Box<ast::Expr> a = std::move(inner.left);
    inner.left = std::move(inner.right);
    inner.right = std::move(outer->right);
    // The reused link, now inside the chain, stands for nothing written on its own (see Note
    // [source places]).
    inner_box->set_place(SourcePlace::none());
    outer->left = std::move(a);
    outer->right = std::move(inner_box);
    return true;
}

}  // namespace

// A left-nested chain of n operands is rotated n - 1 times at its top and never again below,
// since everything that moves down the right side is already nested to the right.
ast::Rule rotate(ast::Rule rule) {
    tree::rewrite_top_down(rule.expr, [](ast::Expr& node) {
        while (rotate_once<ast::Sequence>(node) || rotate_once<ast::Choice>(node)) {
        }
    });
    return rule;
}

}  // namespace vorn_meta::optimizer
