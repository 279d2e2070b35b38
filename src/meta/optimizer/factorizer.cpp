/*
 * Rewrites choices whose alternatives start alike so that the shared part is written once. A
 * helper recognises the shape and builds the replacement out of the choice's own operands; the
 * walk over the rule's body then overwrites the choice with it. A choice that fits no case is left
 * as it was.
 */
#include "meta/optimizer/factorizer.hpp"

#include <optional>
#include <utility>

#include "meta/optimizer/tree_ops.hpp"

namespace vorn_meta::optimizer {

namespace {

// The factored form of a choice, or nothing if no case changes it. What is left of each
// alternative takes the alternative's place, and the factored node the choice's (see Note
// [source places]).
std::optional<ast::Expr> factored(ast::Expr& node, bool atomic) {
    auto* choice = node.get_if<ast::Choice>();
    if (choice == nullptr) {
        return std::nullopt;
    }
    auto* left = choice->left->get_if<ast::Sequence>();
    auto* right = choice->right->get_if<ast::Sequence>();
    const SourcePlace first = choice->left->place();
    const SourcePlace second = choice->right->place();
    std::optional<ast::Expr> result;
    if (left != nullptr && right != nullptr) {
        // Compared before anything is moved, since returning nothing must leave the node whole for
        // the caller.
        if (!tree::equal(*left->left, *right->left)) {
            return std::nullopt;
        }
        left->right->set_place(first);
        right->right->set_place(second);
        result =
            ast::Sequence{std::move(left->left),
                          ast::Expr(ast::Choice{std::move(left->right), std::move(right->right)})};
    } else if (left != nullptr && atomic) {
        if (!tree::equal(*left->left, *choice->right)) {
            return std::nullopt;
        }
        left->right->set_place(first);
        result =
            ast::Sequence{std::move(left->left), ast::Expr(ast::Optional{std::move(left->right)})};
    } else if (right != nullptr) {
        if (!tree::equal(*choice->left, *right->left)) {
            return std::nullopt;
        }
        return std::move(*choice->left);
    } else {
        return std::nullopt;
    }
    result->set_place(node.place());
    return result;
}

}  // namespace

ast::Rule factor(ast::Rule rule) {
    // Taken before the walk because the rule, not the expression nodes inside it, carries the type
    // that allows the optional form.
    const bool atomic =
        rule.ty == ast::RuleType::Atomic || rule.ty == ast::RuleType::CompoundAtomic;
    tree::rewrite_top_down(rule.expr, [atomic](ast::Expr& node) {
        if (std::optional<ast::Expr> result = factored(node, atomic)) {
            // The result owns its operands, already moved out of the old choice, so overwriting
            // the node does not destroy them.
            node = std::move(*result);
        }
    });
    return rule;
}

}  // namespace vorn_meta::optimizer
