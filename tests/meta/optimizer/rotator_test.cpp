// The rotator: chains of sequences and of choices nested to the right, at any depth.

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <utility>

#include "meta/optimizer/render.hpp"
#include "meta/optimizer/rotator.hpp"
#include "optimizer_test_support.hpp"

namespace {

using namespace optimizer_test;
using vorn_meta::optimizer::rotate;
using vorn_meta::optimizer::to_string;

// Right-nested chains print flat and left-nested ones keep their parentheses, so the text shows
// the nesting. In the last row the sequence `a ~ b ~ c` is merged into the chain around it, while
// the choice `d | e | f` remains one operand and is only rotated inside.
TEST(Rotate, NestsChainsToTheRight) {
    const struct {
        const char* name;
        const char* body;
        const char* before;
        const char* after;
    } rows[] = {
        {"sequence", "a ~ b ~ c ~ d", "((a ~ b) ~ c) ~ d", "a ~ b ~ c ~ d"},
        {"choice", "a | b | c | d", "((a | b) | c) | d", "a | b | c | d"},
        {"already to the right", "a ~ (b ~ c)", "a ~ b ~ c", "a ~ b ~ c"},
        {"choice of sequences", "a ~ b ~ c | d ~ e | f", "((a ~ b) ~ c | d ~ e) | f",
         "a ~ b ~ c | d ~ e | f"},
        {"inside operands", "!(a | b | c) ~ PUSH(d ~ e ~ f)* ~ g",
         "(!((a | b) | c) ~ PUSH((d ~ e) ~ f)*) ~ g", "!(a | b | c) ~ PUSH(d ~ e ~ f)* ~ g"},
        {"a chain as a chain's first operand", "(a ~ b ~ c) ~ (d | e | f) ~ g",
         "(((a ~ b) ~ c) ~ ((d | e) | f)) ~ g", "a ~ b ~ c ~ (d | e | f) ~ g"},
    };
    for (const auto& row : rows) {
        const ast::Rule rule = rule_of(std::string("r = @{ ") + row.body + " }");
        // Pins the left nesting that the front end produces, without which the check after
        // rotating would prove little.
        EXPECT_EQ(to_string(rule.expr), row.before) << row.name;
        const ast::Rule rotated = rotate(rule);
        EXPECT_EQ(to_string(rotated.expr), row.after) << row.name;
        EXPECT_EQ(rotated.name, "r") << row.name;
        // The rule is written with `@`, so a rotation that lost the type and fell back to `Normal`
        // would be noticed.
        EXPECT_EQ(rotated.ty, ast::RuleType::Atomic) << row.name;
    }
}

// The front end's left-nested chain of 100,000 operands, built directly (the front end itself
// may refuse a chain this deep).
TEST(Rotate, RotatesALongChain) {
    constexpr std::size_t length = 100000;
    ast::Expr chain = ast::Identifier{"x0"};
    // Starts at 1 because `x0` is already in place: 99,999 sequences hold the 100,000 names,
    // shaped like `((x0 ~ x1) ~ x2)`.
    for (std::size_t i = 1; i < length; ++i) {
        chain =
            ast::Sequence{std::move(chain), ast::Expr(ast::Identifier{"x" + std::to_string(i)})};
    }
    const ast::Rule rotated = rotate(ast::Rule{"r", ast::RuleType::Normal, std::move(chain)});
    const ast::Expr* node = &rotated.expr;
    // Walks down the right side with a pointer, not by recursion. Each of the 99,999 sequences
    // must have the single name `x<i>` on its left, and what remains after them is the last name,
    // `x99999`.
    for (std::size_t i = 0; i + 1 < length; ++i) {
        const auto* sequence = node->get_if<ast::Sequence>();
        ASSERT_NE(sequence, nullptr) << i;
        ASSERT_EQ(sequence->left->get_if<ast::Identifier>()->name, "x" + std::to_string(i));
        node = &*sequence->right;
    }
    EXPECT_EQ(node->get_if<ast::Identifier>()->name, "x" + std::to_string(length - 1));
}

}  // namespace
