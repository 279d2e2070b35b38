#include "meta/optimizer/conversion.hpp"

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

}  // namespace

OptimizedRule rule_to_optimized_rule(ast::Rule rule) {
    return OptimizedRule{std::move(rule.name), rule.ty, to_optimized(std::move(rule.expr))};
}

// Builds the converted tree from the top: each node is made with placeholder children, which
// are then filled in from the pending pairs of AST node and target.
OptimizedExpr to_optimized(ast::Expr expr) {
    OptimizedExpr root = placeholder();
    std::vector<std::pair<ast::Expr*, OptimizedExpr*>> pending{{&expr, &root}};
    while (!pending.empty()) {
        const auto [from, to] = pending.back();
        pending.pop_back();
        std::visit(
            [to = to](auto& node) {
                using T = std::decay_t<decltype(node)>;
                if constexpr (nodes::is_leaf_v<T>) {
                    to->value() = std::move(node);
                } else {
                    using Target = typename Counterpart<T>::type;
                    if constexpr (!std::is_constructible_v<OptimizedExpr::Variant, Target>) {
                        throw vorn::InternalError(no_transformation_message);
                    } else if constexpr (nodes::is_binary_v<T>) {
                        to->value() = Target{placeholder(), placeholder()};
                    } else {
                        to->value() = Target{placeholder()};
                    }
                }
            },
            from->value());
        const tree::Children<ast::Expr> sources = tree::children_of(*from);
        const tree::Children<OptimizedExpr> targets = tree::children_of(*to);
        for (std::size_t i = 0; i < sources.size; ++i) {
            pending.emplace_back(sources.nodes[i], targets.nodes[i]);
        }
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
