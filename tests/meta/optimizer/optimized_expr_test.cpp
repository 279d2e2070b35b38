// The optimized expression type: top-down iteration, bottom-up mapping, equality, and trees far
// deeper than the machine stack could walk recursively (copies and assignments:
// variant_tree_test.cpp).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "meta/optimizer/optimized_expr.hpp"
#include "meta/optimizer/render.hpp"
#include "optimizer_test_support.hpp"

namespace {

using namespace optimizer_test;
using vorn_meta::optimizer::to_string;

// Each visited node is rendered with its whole subtree, so comparing the texts checks the order of
// the visit and also which node was reached at each step.
std::vector<std::string> visited_top_down(const OptimizedExpr& expr) {
    std::vector<std::string> visited;
    for (const OptimizedExpr& node : expr.iter_top_down()) {
        visited.push_back(to_string(node));
    }
    return visited;
}

// A node comes before its operands, and the left operand's whole subtree before the right one.
// `"a" ~ (b | "c")` therefore gives the sequence, `"a"`, the choice, `b` and `"c"`. A
// `RestoreOnErr` is yielded itself but nothing below it is: in `RESTORE_ON_ERR(a ~ b) ~ c` neither
// `a ~ b` nor its two leaves turn up, and the walk goes on with `c`.
TEST(IterTopDown, VisitsInPreOrderWithoutEnteringRestoreOnErr) {
    const struct {
        const char* name;
        OptimizedExpr expr;
        std::vector<std::string> visited;
    } rows[] = {
        {"sequence holding a choice",
         seq(lit("a"), choice(id("b"), lit("c"))),
         {R"("a" ~ (b | "c"))", R"("a")", R"(b | "c")", "b", R"("c")"}},
        {"left operands before right ones",
         choice(seq(id("a"), id("b")), id("c")),
         {"a ~ b | c", "a ~ b", "a", "b", "c"}},
        {"restore on error alone", restore(push(lit("a"))), {R"(RESTORE_ON_ERR(PUSH("a")))"}},
        {"restore on error in a sequence",
         seq(restore(seq(id("a"), id("b"))), id("c")),
         {"RESTORE_ON_ERR(a ~ b) ~ c", "RESTORE_ON_ERR(a ~ b)", "c"}},
        {"every unary form",
         pos(neg(opt(rep(push(id("a")))))),
         {"&!PUSH(a)*?", "!PUSH(a)*?", "PUSH(a)*?", "PUSH(a)*", "PUSH(a)", "a"}},
        {"leaves",
         seq(OptimizedExpr::SkipUntil{{"a", "b"}}, OptimizedExpr::PeekSlice{1, -1}),
         {R"(SKIP_UNTIL("a", "b") ~ PEEK[1..-1])", R"(SKIP_UNTIL("a", "b"))", "PEEK[1..-1]"}},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(visited_top_down(row.expr), row.visited) << row.name;
    }
}

TEST(IterTopDown, IsAMultiPassRange) {
    const OptimizedExpr expr = seq(id("a"), choice(push(id("b")), id("a")));
    const auto range = expr.iter_top_down();
    // `begin()` stands on the root sequence, so one step further is its left operand, the first
    // `a`.
    auto second = std::next(range.begin());
    // The copy must keep its own position: `second` is moved on below, and `saved` still has to
    // read `a` afterwards.
    const auto saved = second;
    EXPECT_EQ(to_string(*second++), "a");
    EXPECT_EQ(to_string(*second), R"(PUSH(b) | a)");
    EXPECT_EQ(to_string(*saved), "a");
    // Six nodes: the sequence, `a`, the choice, `PUSH(b)`, `b` and the second `a`. The count
    // starts again from `begin()`, so the steps taken above must not have used the range up.
    EXPECT_EQ(std::distance(range.begin(), range.end()), 6);
    // `std::count` compares whole trees with `==`, so just the two `a` leaves match. The sequence
    // and the choice contain an `a` but are not equal to it.
    EXPECT_EQ(std::count(range.begin(), range.end(), id("a")), 2);
}

// The children are replaced before their parent is handed to the function, so the parent's text
// shows their new values. The optional is seen as `"b!"?`, the sequence last as `"a!" ~ "b!"?`:
// four nodes, four calls.
TEST(MapBottomUp, CallsFOncePerNodeAfterItsChildren) {
    std::vector<std::string> seen;
    const OptimizedExpr result =
        seq(lit("a"), opt(lit("b"))).map_bottom_up([&seen](OptimizedExpr node) {
            // Recorded before the edit, which is why the literals are listed without the `!` that
            // their parents already show.
            seen.push_back(to_string(node));
            if (auto* literal = node.get_if<OptimizedExpr::Literal>()) {
                literal->value += "!";
            }
            return node;
        });
    EXPECT_EQ(seen, (std::vector<std::string>{R"("a")", R"("b")", R"("b!"?)", R"("a!" ~ "b!"?)"}));
    EXPECT_EQ(result, seq(lit("a!"), opt(lit("b!"))));
}

// Four nodes but three calls: the `"a"` inside the `RestoreOnErr` is never passed to the function.
// It also survives in the result, although the function turns any literal it is given into `"x"`,
// as it does with the `"b"` outside.
TEST(MapBottomUp, HandsRestoreOnErrToFWithItsInsideUntouched) {
    std::vector<std::string> seen;
    const OptimizedExpr result =
        choice(restore(lit("a")), lit("b")).map_bottom_up([&seen](OptimizedExpr node) {
            seen.push_back(to_string(node));
            return node.is<OptimizedExpr::Literal>() ? lit("x") : node;
        });
    EXPECT_EQ(seen, (std::vector<std::string>{R"(RESTORE_ON_ERR("a"))", R"("b")",
                                              R"(RESTORE_ON_ERR("a") | "x")"}));
    EXPECT_EQ(result, choice(restore(lit("a")), lit("x")));
}

// Two trees are equal when they have the same kinds of node in the same places with the same
// payloads. Holding the same string is not enough (`"a"` against `^"a"`), nor is having the same
// child (`a?` against `a*`), and a missing slice end is different from an end of 0.
TEST(OptimizedExpr, EqualityIsStructural) {
    const struct {
        const char* name;
        OptimizedExpr a;
        OptimizedExpr b;
        bool equal;
    } rows[] = {
        {"same tree", seq(lit("a"), restore(rep(id("b")))), seq(lit("a"), restore(rep(id("b")))),
         true},
        {"different leaf deep down", seq(lit("a"), restore(rep(id("b")))),
         seq(lit("a"), restore(rep(id("c")))), false},
        {"operands swapped", choice(id("a"), id("b")), choice(id("b"), id("a")), false},
        {"same payload, other variant", lit("a"), OptimizedExpr::InsensitiveLiteral{"a"}, false},
        {"same child, other wrapper", opt(id("a")), rep(id("a")), false},
        {"peek end absent or present", OptimizedExpr::PeekSlice{0, std::nullopt},
         OptimizedExpr::PeekSlice{0, 0}, false},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(row.a == row.b, row.equal) << row.name;
        // `!=` is checked on its own, so that it cannot drift away from being the opposite of
        // `==`.
        EXPECT_EQ(row.a != row.b, !row.equal) << row.name;
    }
}

// Chains far deeper than a recursive walk could follow on the default stack: every operation
// of the type must get through them.
TEST(OptimizedExpr, HandlesChainsFarDeeperThanTheStack) {
    constexpr std::size_t depth = 100000;
    const struct {
        const char* name;
        // A plain function pointer is enough, since the lambdas in the rows capture nothing. One
        // row grows the tree through its right operand and the other through its left, so a loop
        // that saves stack on one side only would not pass.
        OptimizedExpr (*wrap)(OptimizedExpr);
    } rows[] = {
        {"right-nested sequence", [](OptimizedExpr e) { return seq(id("a"), std::move(e)); }},
        {"left-nested choice", [](OptimizedExpr e) { return choice(std::move(e), id("a")); }},
    };
    for (const auto& row : rows) {
        OptimizedExpr chain = id("end");
        for (std::size_t i = 0; i < depth; ++i) {
            // Each round adds one binary node and one leaf. The chain is moved in and back out, as
            // copying it each time would make the building quadratic in `depth`.
            chain = row.wrap(std::move(chain));
        }
        // Copying and comparing both have to reach the `end` leaf at the bottom. Both trees are
        // also destroyed at the end of each row, so destruction has to cope with the same depth.
        const OptimizedExpr copy = chain;
        EXPECT_EQ(copy, chain) << row.name;
        const auto nodes = copy.iter_top_down();
        const auto size = static_cast<std::size_t>(std::distance(nodes.begin(), nodes.end()));
        // One `end` leaf plus two nodes for each of the 100,000 rounds makes 200,001.
        EXPECT_EQ(size, 2 * depth + 1) << row.name;
        std::size_t calls = 0;
        // The mapping consumes the tree, so its result is assigned back to `chain`. There is no
        // `RestoreOnErr` in it, so the calls must match the nodes counted by the iteration.
        chain = std::move(chain).map_bottom_up([&calls](OptimizedExpr node) {
            ++calls;
            return node;
        });
        EXPECT_EQ(calls, size) << row.name;
    }
}

}  // namespace
