// From rules with positions to the plain grammar AST: each span becomes the node's place.

#include <cstddef>
#include <iterator>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

#include "base/chunks.hpp"
#include "base/depth_guard.hpp"
#include "meta/parser/parser.hpp"
#include "vorn/internal_error.hpp"

namespace vorn_meta::parser {

std::vector<ast::Rule> convert_rules(const std::vector<ParserRule>& rules) {
    // Each rule converts on its own: in chunks, in parallel (see Note [rules in parallel
    // chunks]).
    std::vector<std::vector<ast::Rule>> chunks =
        vorn_base::map_chunks(rules.size(), vorn_base::min_rules_per_thread,
                              [&rules](std::size_t begin, std::size_t end) {
                                  std::vector<ast::Rule> chunk;
                                  chunk.reserve(end - begin);
                                  for (std::size_t i = begin; i < end; ++i) {
                                      chunk.push_back(convert_rule(rules[i]));
                                  }
                                  return chunk;
                              });
    std::vector<ast::Rule> converted;
    converted.reserve(rules.size());
    for (std::vector<ast::Rule>& chunk : chunks) {
        std::move(chunk.begin(), chunk.end(), std::back_inserter(converted));
    }
    return converted;
}

ast::Rule convert_rule(const ParserRule& rule) {
    return ast::Rule{rule.name, rule.ty, convert_node(rule.node),
                     SourcePlace::of(rule.span.start(), rule.span.end())};
}

namespace {

SourcePlace place_of(const ParserNode& node) {
    return SourcePlace::of(node.span.start(), node.span.end());
}

ast::Expr convert_term(const ParserNode& node);

// The chain of `Binary` nodes at `node`, converted link by link down its left spine, where `~`
// and `|` nest, so that a long chain takes one level of the stack (see Note [flat chains]):
// each link is made with a placeholder on the left, which the next link, or the chain's first
// operand, replaces.
template <class Binary, class AstBinary>
ast::Expr convert_chain(const ParserNode& node) {
    const auto placeholder = [] { return ast::Expr(PeekSlice{0, std::nullopt}); };
    ast::Expr converted = placeholder();
    ast::Expr* slot = &converted;
    const ParserNode* at = &node;
    while (const auto* link = std::get_if<Binary>(&at->expr)) {
        *slot = AstBinary{placeholder(), convert_node(*link->right)};
        slot->set_place(place_of(*at));
        slot = &*std::get<AstBinary>(slot->value()).left;
        at = &*link->left;
    }
    *slot = convert_node(*at);
    return converted;
}

}  // namespace

ast::Expr convert_node(const ParserNode& node) {
    const vorn_base::DepthGuard guard;
    if (std::holds_alternative<Sequence>(node.expr)) {
        return convert_chain<Sequence, ast::Sequence>(node);
    }
    if (std::holds_alternative<Choice>(node.expr)) {
        return convert_chain<Choice, ast::Choice>(node);
    }
    ast::Expr converted = convert_term(node);
    converted.set_place(place_of(node));
    return converted;
}

namespace {

// A node that is no chain link, without its place.
ast::Expr convert_term(const ParserNode& node) {
    return std::visit(
        [](const auto& variant) -> ast::Expr {
            using T = std::decay_t<decltype(variant)>;
            if constexpr (nodes::is_leaf_v<T>) {
                return variant;
            } else if constexpr (nodes::is_binary_v<T>) {
                vorn::detail::throw_unreachable();  // converted above
            } else if constexpr (std::is_same_v<T, PositivePredicate>) {
                return ast::PositivePredicate{convert_node(*variant.expr)};
            } else if constexpr (std::is_same_v<T, NegativePredicate>) {
                return ast::NegativePredicate{convert_node(*variant.expr)};
            } else if constexpr (std::is_same_v<T, Optional>) {
                return ast::Optional{convert_node(*variant.expr)};
            } else if constexpr (std::is_same_v<T, Repeat>) {
                return ast::Repeat{convert_node(*variant.expr)};
            } else if constexpr (std::is_same_v<T, RepeatOnce>) {
                return ast::RepeatOnce{convert_node(*variant.expr)};
            } else if constexpr (std::is_same_v<T, RepeatExact>) {
                return ast::RepeatExact{convert_node(*variant.expr), variant.count};
            } else if constexpr (std::is_same_v<T, RepeatMin>) {
                return ast::RepeatMin{convert_node(*variant.expr), variant.min};
            } else if constexpr (std::is_same_v<T, RepeatMax>) {
                return ast::RepeatMax{convert_node(*variant.expr), variant.max};
            } else if constexpr (std::is_same_v<T, RepeatMinMax>) {
                return ast::RepeatMinMax{convert_node(*variant.expr), variant.min, variant.max};
            } else {
                static_assert(std::is_same_v<T, Push>);
                return ast::Push{convert_node(*variant.expr)};
            }
        },
        node.expr);
}

}  // namespace

}  // namespace vorn_meta::parser
