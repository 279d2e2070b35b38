#include "meta/optimizer/lister.hpp"

#include <optional>
#include <utility>

#include "meta/optimizer/tree_ops.hpp"

namespace vorn_meta::optimizer {

namespace {

// `(l1 ~ l2)* ~ r` with l1 = r as `l1 ~ (l2 ~ r)*`, or nothing for other nodes.
std::optional<ast::Expr> listed(ast::Expr& node) {
    auto* sequence = node.get_if<ast::Sequence>();
    auto* repeat = sequence ? sequence->left->get_if<ast::Repeat>() : nullptr;
    auto* inner = repeat ? repeat->expr->get_if<ast::Sequence>() : nullptr;
    if (inner == nullptr || !tree::equal(*inner->left, *sequence->right)) {
        return std::nullopt;
    }
    // The new repetition stands for the user's; the new sequence inside it for nothing written
    // (see Note [source places]).
    ast::Expr repetition(
        ast::Repeat{ast::Expr(ast::Sequence{std::move(inner->right), std::move(sequence->right)})});
    repetition.set_place(sequence->left->place());
    ast::Expr listed(ast::Sequence{std::move(inner->left), std::move(repetition)});
    listed.set_place(node.place());
    return listed;
}

}  // namespace

ast::Rule list(ast::Rule rule) {
    tree::rewrite_bottom_up(rule.expr, [](ast::Expr& node) {
        if (std::optional<ast::Expr> result = listed(node)) {
            node = std::move(*result);
        }
    });
    return rule;
}

}  // namespace vorn_meta::optimizer
