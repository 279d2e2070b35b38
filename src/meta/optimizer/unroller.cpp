#include "meta/optimizer/unroller.hpp"

#include <cstdint>
#include <optional>
#include <utility>

#include "meta/optimizer/tree_ops.hpp"
#include "vorn/internal_error.hpp"

namespace vorn_meta::optimizer {

namespace {

// Hands out `count` copies of an expression, giving the original itself away last.
class Copies {
  public:
    Copies(ast::Expr expr, std::uint64_t count) : expr_(std::move(expr)), left_(count) {}

    ast::Expr next() { return --left_ == 0 ? std::move(expr_) : tree::clone(expr_); }

  private:
    ast::Expr expr_;
    std::uint64_t left_;
};

// The right-nested sequence of the elements `element(1)` ... `element(count)`, or the one
// element when `count` is 1. The elements are made from the last to the first, so each step
// only wraps the finished tail.
template <class Element>
ast::Expr chain(std::uint64_t count, Element element) {
    if (count == 0) {
        vorn::detail::throw_unreachable();
    }
    ast::Expr tail = element(count);
    for (std::uint64_t i = count - 1; i >= 1; --i) {
        tail = ast::Sequence{element(i), std::move(tail)};
    }
    return tail;
}

ast::Expr optional(ast::Expr expr) {
    return ast::Optional{std::move(expr)};
}

ast::Expr repeat(ast::Expr expr) {
    return ast::Repeat{std::move(expr)};
}

// `expr` with the place `place`.
ast::Expr placed(ast::Expr expr, SourcePlace place) {
    expr.set_place(place);
    return expr;
}

// The written-out form of a counted repetition, or nothing for other nodes. The repetition's
// place goes where its coverage is read: on the whole written-out form when the repetition
// needs at least one match, else on the first optional copy (see Note [source places]).
std::optional<ast::Expr> unrolled(ast::Expr& node) {
    const SourcePlace place = node.place();
    if (auto* once = node.get_if<ast::RepeatOnce>()) {
        Copies copies(std::move(*once->expr), 2);
        ast::Expr first = copies.next();
        return placed(ast::Sequence{std::move(first), repeat(copies.next())}, place);
    }
    if (auto* exact = node.get_if<ast::RepeatExact>()) {
        Copies copies(std::move(*exact->expr), exact->count);
        return placed(chain(exact->count, [&copies](std::uint64_t) { return copies.next(); }),
                      place);
    }
    if (auto* min = node.get_if<ast::RepeatMin>()) {
        const std::uint64_t count = std::uint64_t{min->min} + 1;
        Copies copies(std::move(*min->expr), count);
        return placed(chain(count,
                            [&](std::uint64_t i) {
                                return i == count ? repeat(copies.next()) : copies.next();
                            }),
                      place);
    }
    if (auto* max = node.get_if<ast::RepeatMax>()) {
        Copies copies(std::move(*max->expr), max->max);
        return chain(max->max, [&](std::uint64_t i) {
            ast::Expr copy = optional(copies.next());
            return i == 1 ? placed(std::move(copy), place) : copy;
        });
    }
    if (auto* min_max = node.get_if<ast::RepeatMinMax>()) {
        const std::uint64_t min = min_max->min;
        Copies copies(std::move(*min_max->expr), min_max->max);
        ast::Expr written = chain(min_max->max, [&](std::uint64_t i) {
            if (i <= min) {
                return copies.next();
            }
            ast::Expr copy = optional(copies.next());
            return min == 0 && i == 1 ? placed(std::move(copy), place) : copy;
        });
        return min == 0 ? std::move(written) : placed(std::move(written), place);
    }
    return std::nullopt;
}

}  // namespace

// Bottom-up, so a repetition's copies are made of its already unrolled operand: each node of
// the result is copied once, from a node of the level below.
ast::Rule unroll(ast::Rule rule) {
    tree::rewrite_bottom_up(rule.expr, [](ast::Expr& node) {
        if (std::optional<ast::Expr> written_out = unrolled(node)) {
            node = std::move(*written_out);
        }
    });
    return rule;
}

}  // namespace vorn_meta::optimizer
