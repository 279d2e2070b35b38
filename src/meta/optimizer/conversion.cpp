#include "meta/optimizer/conversion.hpp"

#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "meta/optimizer/tree_ops.hpp"
#include "vorn/internal_error.hpp"

namespace vorn_meta::optimizer {

namespace {

// The optimized node type of an AST node type with children: the same node template over
// `OptimizedExpr`. The counted repetitions get a type too, but it is not one of
// `OptimizedExpr`'s variants.
template <class T>
struct Counterpart;
template <template <class> class Node>
struct Counterpart<Node<ast::Expr>> {
    using type = Node<OptimizedExpr>;
};

OptimizedExpr placeholder() {
    return OptimizedExpr::PeekSlice{0, std::nullopt};
}

// Makes `to` the counterpart of `from` with placeholder children, and hands each child of
// `from`, detached from it, to `pending` with the placeholder that it is to fill.
void convert_node(ast::Expr& from, OptimizedExpr& to,
                  std::vector<std::pair<std::unique_ptr<ast::Expr>, OptimizedExpr*>>& pending) {
    std::visit(
        [&to](auto& node) {
            using T = std::decay_t<decltype(node)>;
            if constexpr (nodes::is_leaf_v<T>) {
                to.value() = std::move(node);
            } else {
                using Target = typename Counterpart<T>::type;
                if constexpr (!std::is_constructible_v<OptimizedExpr::Variant, Target>) {
                    throw vorn::InternalError(no_transformation_message);
                } else if constexpr (nodes::is_binary_v<T>) {
                    to.value() = Target{placeholder(), placeholder()};
                } else {
                    to.value() = Target{placeholder()};
                }
            }
        },
        from.value());
    to.set_place(from.place());
    const tree::Children<OptimizedExpr> targets = tree::children_of(to);
    std::size_t i = 0;
    nodes::for_each_child(from.value(), [&](Box<ast::Expr>& child) {
        pending.emplace_back(child.release(), targets.items[i++]);
    });
}

}  // namespace

OptimizedRule rule_to_optimized_rule(ast::Rule rule) {
    return OptimizedRule{std::move(rule.name), rule.ty, to_optimized(std::move(rule.expr)),
                         rule.place};
}

// Builds the converted tree from the top, taking the AST apart on the way: each AST node is
// freed as soon as its counterpart is made, so the AST is walked once, not again to destroy it.
OptimizedExpr to_optimized(ast::Expr expr) {
    OptimizedExpr root = placeholder();
    std::vector<std::pair<std::unique_ptr<ast::Expr>, OptimizedExpr*>> pending;
    convert_node(expr, root, pending);
    while (!pending.empty()) {
        auto [from, to] = std::move(pending.back());
        pending.pop_back();
        convert_node(*from, *to, pending);
    }
    return root;
}

RuleMap to_hash_map(const std::vector<ast::Rule>& rules) {
    RuleMap map;
    for (const ast::Rule& rule : rules) {
        map.insert_or_assign(rule.name, tree::clone(rule.expr));
    }
    return map;
}

OptimizedRuleMap to_optimized_hash_map(const std::vector<OptimizedRule>& rules) {
    OptimizedRuleMap map;
    for (const OptimizedRule& rule : rules) {
        map.insert_or_assign(rule.name, rule.expr);
    }
    return map;
}

}  // namespace vorn_meta::optimizer
