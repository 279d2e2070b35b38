// Conversion from the grammar AST to optimized expressions, and the rule maps.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "meta/optimizer/conversion.hpp"
#include "meta/optimizer/render.hpp"
#include "optimizer_test_support.hpp"
#include "vorn/internal_error.hpp"

namespace {

using namespace optimizer_test;
namespace optimizer = vorn_meta::optimizer;

// Checks the step from grammar AST to optimized expressions, and the maps that look up rule bodies
// by name. Inputs are built by hand as AST nodes instead of being parsed, so a test can hold
// shapes that conversion must reject. Conversion is expected to keep names, rule types and tree
// structure, and to throw on counted repetitions at any depth.
ast::Expr ast_id(std::string name) {
    return ast::Identifier{std::move(name)};
}

// Each rule type goes through with the same trivial body, so a mismatch points at the name or
// type; the streamed integer tells which type failed.
TEST(RuleToOptimizedRule, KeepsNameAndType) {
    for (const ast::RuleType ty :
         {ast::RuleType::Normal, ast::RuleType::Silent, ast::RuleType::Atomic,
          ast::RuleType::CompoundAtomic, ast::RuleType::NonAtomic}) {
        const optimizer::OptimizedRule rule =
            optimizer::rule_to_optimized_rule(ast::Rule{"r", ty, ast_id("x")});
        EXPECT_EQ(rule, (optimizer::OptimizedRule{"r", ty, id("x")})) << static_cast<int>(ty);
    }
}

// One tree with every variant the two forms share, converted as a whole.
TEST(ToOptimized, ConvertsEverySharedVariant) {
    using E = ast::Expr;
    // The nesting matters as much as the variants, because the comparison covers the whole tree. A
    // variant added to both forms belongs here and, at the same position, in the expected tree
    // below. The slice has a negative start and no end, so conversion must keep both the sign and
    // the missing bound.
    const E expr = ast::Choice{
        E(ast::Sequence{E(ast::Literal{"a"}), E(ast::Sequence{E(ast::InsensitiveLiteral{"b"}),
                                                              E(ast::CharRange{"c", "d"})})}),
        E(ast::Push{E(ast::PositivePredicate{
            E(ast::NegativePredicate{E(ast::Optional{E(ast::Repeat{E(ast::Sequence{
                E(ast::PeekSlice{-2, std::nullopt}), E(ast::SkipUntil{{"e", "f"}})})})})})})})};
    const OptimizedExpr expected =
        choice(seq(lit("a"),
                   seq(OptimizedExpr::InsensitiveLiteral{"b"}, OptimizedExpr::CharRange{"c", "d"})),
               push(pos(neg(opt(rep(seq(OptimizedExpr::PeekSlice{-2, std::nullopt},
                                        OptimizedExpr::SkipUntil{{"e", "f"}})))))));
    EXPECT_EQ(optimizer::to_optimized(expr), expected);
}

// The optimized form has no counterpart for these nodes, so they have to be unrolled before
// conversion. The last row hides e+ under an optional inside a sequence, which proves that the
// check reaches nested nodes and not just the root.
TEST(ToOptimized, CountedRepetitionsAreAnInternalError) {
    const struct {
        const char* name;
        ast::Expr expr;
    } rows[] = {
        {"e+", ast::RepeatOnce{ast_id("e")}},
        {"e{2}", ast::RepeatExact{ast_id("e"), 2}},
        {"e{2,}", ast::RepeatMin{ast_id("e"), 2}},
        {"e{,2}", ast::RepeatMax{ast_id("e"), 2}},
        {"e{1, 2}", ast::RepeatMinMax{ast_id("e"), 1, 2}},
        {"deep inside", ast::Sequence{ast_id("a"), ast::Expr(ast::Optional{
                                                       ast::Expr(ast::RepeatOnce{ast_id("e")})})}},
    };
    for (const auto& row : rows) {
        try {
            static_cast<void>(optimizer::to_optimized(row.expr));
            // This failure is not fatal, so the remaining rows still run when one of them converts
            // without an error.
            ADD_FAILURE() << row.name << ": no error";
        } catch (const vorn::InternalError& error) {
            EXPECT_STREQ(error.what(),
                         "internal error: entered unreachable code: No valid transformation to "
                         "OptimizedRule")
                << row.name;
        }
    }
}

TEST(HashMaps, MapEachNameToACopyOfItsBodyLaterRulesWinning) {
    const std::vector<ast::Rule> rules = {
        {"a", ast::RuleType::Normal, ast_id("x")},
        {"b", ast::RuleType::Atomic, ast::RepeatOnce{ast_id("y")}},
        {"a", ast::RuleType::Silent, ast_id("z")},
    };
    // Three rules yield two entries, since the second "a" replaces the first and its body z wins
    // over x. This map holds unconverted AST bodies, which is why y+ survives in it.
    const optimizer::RuleMap map = optimizer::to_hash_map(rules);
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(optimizer::to_string(map.at("a")), "z");
    EXPECT_EQ(optimizer::to_string(map.at("b")), "y+");

    const std::vector<optimizer::OptimizedRule> optimized = {
        {"a", ast::RuleType::Normal, id("x")},
        {"a", ast::RuleType::Normal, restore(id("y"))},
    };
    // The same last-wins rule holds for optimized rules, and the restore wrapper around y must
    // survive the copy.
    const optimizer::OptimizedRuleMap optimized_map = optimizer::to_optimized_hash_map(optimized);
    EXPECT_EQ(optimized_map.size(), 1u);
    EXPECT_EQ(optimized_map.at("a"), restore(id("y")));
}

}  // namespace
