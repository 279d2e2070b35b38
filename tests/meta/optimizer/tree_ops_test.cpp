// The stack-safe tree operations, held against `ast::Expr`'s own recursive copy, comparison
// and rewrites.

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "meta/ast.hpp"
#include "meta/optimizer/tree_ops.hpp"

namespace {

namespace ast = vorn_meta::ast;
namespace tree = vorn_meta::optimizer::tree;
using ast::Expr;

Expr id(const char* name) {
    return ast::Identifier{name};
}

// Every variant once, each counted repetition with its own counts.
Expr every_variant() {
    // The leaves hang on right branches as well as left ones, so a walk that follows one side
    // would miss some of them.
    Expr e = ast::Sequence{
        Expr(ast::Choice{Expr(ast::Literal{"a"}), Expr(ast::InsensitiveLiteral{"b"})}),
        Expr(ast::Sequence{
            Expr(ast::CharRange{"c", "d"}),
            Expr(ast::Sequence{Expr(ast::PeekSlice{-1, 2}), Expr(ast::SkipUntil{{"e", "f"}})})})};
    // Each wrapper is complete, with the old tree moved into it, before the assignment puts it
    // back in `e`. The tree therefore grows by one level at its root per line.
    e = ast::RepeatMinMax{std::move(e), 1, 2};
    e = ast::RepeatMax{std::move(e), 3};
    e = ast::RepeatMin{std::move(e), 4};
    e = ast::RepeatExact{std::move(e), 5};
    e = ast::RepeatOnce{std::move(e)};
    e = ast::Repeat{std::move(e)};
    e = ast::Optional{std::move(e)};
    e = ast::NegativePredicate{std::move(e)};
    e = ast::PositivePredicate{std::move(e)};
    // The long chain is the left child and the push the right one, so a walk has to come back up
    // from the chain to reach `g`.
    return ast::Sequence{std::move(e), Expr(ast::Push{id("g")})};
}

TEST(TreeOps, CloneAndEqualAgreeWithTheRecursiveOnes) {
    const Expr a = every_variant();
    const Expr copy = tree::clone(a);
    // The recursive `==` judges the clone first, so `tree::equal` is then asked about a pair
    // already known to be equal.
    EXPECT_TRUE(copy == a);
    EXPECT_TRUE(tree::equal(copy, a));

    // Pairs that differ in one payload only.
    const struct {
        const char* name;
        Expr a;
        Expr b;
    } rows[] = {
        {"exact count", ast::RepeatExact{id("x"), 2}, ast::RepeatExact{id("x"), 3}},
        {"minimum", ast::RepeatMin{id("x"), 2}, ast::RepeatMin{id("x"), 3}},
        {"maximum", ast::RepeatMax{id("x"), 2}, ast::RepeatMax{id("x"), 3}},
        {"minimum of a range", ast::RepeatMinMax{id("x"), 2, 3}, ast::RepeatMinMax{id("x"), 1, 3}},
        {"maximum of a range", ast::RepeatMinMax{id("x"), 1, 4}, ast::RepeatMinMax{id("x"), 1, 3}},
        {"peek end", ast::PeekSlice{-1, std::nullopt}, ast::PeekSlice{-1, 2}},
        {"leaf deep down", ast::Sequence{id("x"), Expr(ast::Optional{id("y")})},
         ast::Sequence{id("x"), Expr(ast::Optional{id("z")})}},
    };
    for (const auto& row : rows) {
        EXPECT_TRUE(tree::equal(tree::clone(row.a), row.a)) << row.name;
        EXPECT_TRUE(tree::clone(row.b) == row.b) << row.name;
        // Both directions are tried because a comparison that looks at one side's payload could
        // pass one way round, for instance with an absent and a present peek end.
        EXPECT_FALSE(tree::equal(row.a, row.b)) << row.name;
        EXPECT_FALSE(tree::equal(row.b, row.a)) << row.name;
    }
}

TEST(TreeOps, RewritesVisitInTheRecursiveOnesOrder) {
    for (const bool top_down : {true, false}) {
        std::vector<std::size_t> expected;
        std::vector<std::size_t> visited;
        const auto record = [](std::vector<std::size_t>& into) {
            // The callback writes into the vector handed to `record`, which must outlive it.
            return [&into](Expr e) {
                into.push_back(e.index());
                // The added mark makes a skipped or doubled rewrite visible in the result: `a` has
                // to end as `a!`, while the insensitive `b` stays as it is.
                if (auto* literal = e.get_if<ast::Literal>()) {
                    literal->value += "!";
                }
                return e;
            };
        };
        const Expr recursive = top_down ? every_variant().map_top_down(record(expected))
                                        : every_variant().map_bottom_up(record(expected));
        const Expr iterative = top_down ? tree::map_top_down(every_variant(), record(visited))
                                        : tree::map_bottom_up(every_variant(), record(visited));
        // Order and result are checked apart, since a different visiting order could still produce
        // the same tree.
        EXPECT_EQ(visited, expected) << "top_down " << top_down;
        EXPECT_TRUE(iterative == recursive) << "top_down " << top_down;
    }
}

TEST(TreeOps, MapBottomUpLeavesTheInsideOfNodesItDoesNotDescendInto) {
    std::vector<std::size_t> visited;
    const Expr result = tree::map_bottom_up(
        Expr(ast::Sequence{Expr(ast::Optional{id("a")}), id("b")}),
        [&visited](Expr e) {
            visited.push_back(e.index());
            return e.is<ast::Identifier>() ? id("x") : e;
        },
        [](const Expr& e) { return !e.is<ast::Optional>(); });
    // Children come before their parent: the optional (9), the right identifier (3), then the
    // sequence (7). The optional is still handed to the callback, but the identifier inside it is
    // not, so `a` keeps its name.
    EXPECT_EQ(visited, (std::vector<std::size_t>{9, 3, 7}));
    EXPECT_TRUE(result == Expr(ast::Sequence{Expr(ast::Optional{id("a")}), id("x")}));
}

}  // namespace
