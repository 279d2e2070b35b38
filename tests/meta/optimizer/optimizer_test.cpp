// The whole optimizer: rules in, optimized rules out, the passes in their order, and large
// unrolled results.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "meta/optimizer/optimizer.hpp"
#include "meta/optimizer/render.hpp"
#include "optimizer_test_support.hpp"

namespace {

using namespace optimizer_test;
namespace optimizer = vorn_meta::optimizer;
using optimizer::OptimizedRule;

// The optimized body of rule `name` of `grammar`, in grammar notation.
std::string optimized(const std::string& grammar, const std::string& name) {
    for (const OptimizedRule& rule : optimizer::optimize(rules_of(grammar))) {
        if (rule.name == name) {
            return optimizer::to_string(rule.expr);
        }
    }
    return "no rule " + name;
}

TEST(Optimize, KeepsTheRulesInOrderWithTheirNamesAndTypes) {
    const std::vector<ast::Rule> rules =
        rules_of(R"(e = { "e" } d = _{ "d" } c = @{ "c" } b = ${ "b" } a = !{ "a" } f = { "f" })");
    const std::vector<OptimizedRule> result = optimizer::optimize(rules);
    ASSERT_EQ(result.size(), rules.size());
    for (std::size_t i = 0; i < rules.size(); ++i) {
        EXPECT_EQ(result[i].name, rules[i].name) << i;
        EXPECT_EQ(result[i].ty, rules[i].ty) << i;
        EXPECT_EQ(result[i].expr, lit(rules[i].name)) << i;
    }
    EXPECT_TRUE(optimizer::optimize({}).empty());
}

TEST(Optimize, RunsThePassesInOrder) {
    const struct {
        const char* name;
        const char* grammar;
        const char* rule;
        const char* expected;
    } rows[] = {
        // Rules of the meta-grammar, whose optimized forms its parser is written from.
        {"number", "number = @{ '0'..'9'+ }", "number", "'0'..'9' ~ '0'..'9'*"},
        {"code", R"(code = @{ "x" ~ hex_digit{2} })", "code", R"("x" ~ hex_digit ~ hex_digit)"},
        {"unicode", R"(unicode = @{ "u" ~ opening_brace ~ hex_digit{2, 6} ~ closing_brace })",
         "unicode",
         R"("u" ~ opening_brace ~ (hex_digit ~ hex_digit ~ hex_digit? ~ hex_digit? ~ hex_digit? ~ hex_digit?) ~ closing_brace)"},
        {"inner_str", R"(inner_str = @{ (!("\"" | "\\") ~ ANY)* ~ (escape ~ inner_str)? })",
         "inner_str", R"(SKIP_UNTIL("\"", "\\") ~ (escape ~ inner_str)?)"},
        {"inner_doc", R"(inner_doc = @{ (!("\n" | "\r\n") ~ ANY)* })", "inner_doc",
         R"(SKIP_UNTIL("\n", "\r\n"))"},
        // The skipper sees each rule as written, before the rotator has touched it.
        {"skip over a rule of two literals", R"(a = @{ (!q ~ ANY)* } q = { "a" | "b" })", "a",
         R"(SKIP_UNTIL("a", "b"))"},
        {"no skip over a rule of three", R"(a = @{ (!q ~ ANY)* } q = { "a" | "b" | "c" })", "a",
         "(!q ~ ANY)*"},
        {"the rule of three is rotated itself", R"(a = @{ (!q ~ ANY)* } q = { "a" | "b" | "c" })",
         "q", R"("a" | "b" | "c")"},
        {"skip before unroll", R"(a = @{ (!"x" ~ ANY)+ })", "a",
         R"((!"x" ~ ANY) ~ (!"x" ~ ANY)*)"},
        {"unroll before concatenate", R"(a = @{ "ab"{2} ~ "c" })", "a", R"("ababc")"},
        {"concatenate before factor", R"(a = @{ "a" ~ "b" ~ x | "ab" })", "a",
         R"("a" ~ "b" ~ x | "ab")"},
        {"factor before list", R"(a = { (x ~ "," | x ~ ";")* ~ x })", "a",
         R"(x ~ (("," | ";") ~ x)*)"},
        {"restore after unroll", R"(a = { PUSH("a"){,2} })", "a",
         R"(RESTORE_ON_ERR(PUSH("a"))? ~ RESTORE_ON_ERR(PUSH("a"))?)"},
        {"restore sees optimized callees", R"(a = { b? } b = { "x"{2} ~ POP })", "a",
         "RESTORE_ON_ERR(b)?"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(optimized(row.grammar, row.rule), row.expected) << row.name;
    }
}

std::size_t count_nodes(const OptimizedExpr& expr, const std::function<bool(const OptimizedExpr&)>& f) {
    const auto nodes = expr.iter_top_down();
    return static_cast<std::size_t>(std::count_if(nodes.begin(), nodes.end(), f));
}

// Small texts with large results. Nothing is capped, and nothing may recurse along the
// 100,000-deep chains that unrolling makes (the whole test runs on the default stack).
TEST(Optimize, UnrollsLargeCountsCompletely) {
    const auto any = [](const OptimizedExpr&) { return true; };
    const auto literal = [](const OptimizedExpr& e) { return e.is<OptimizedExpr::Literal>(); };
    const auto call = [](const OptimizedExpr& e) { return e.is<OptimizedExpr::Identifier>(); };
    const auto restore_on_err = [](const OptimizedExpr& e) {
        return e.is<OptimizedExpr::RestoreOnErr>();
    };
    const struct {
        const char* grammar;
        std::function<bool(const OptimizedExpr&)> counted;
        std::size_t count;
    } rows[] = {
        {R"(r = { "a"{100000} })", any, 2 * 100000 - 1},
        {R"(r = { "a"{100000} })", literal, 100000},
        {R"(r = { ((e{50}){50}){50} })", call, 125000},
        {R"(r = { ("a" ~ b | "a" ~ c){30000} })", call, 60000},
        {R"(r = { (PUSH("a") | b){100000} })", restore_on_err, 100000},
        {R"(r = { ("x" ~ ",")* ~ "x"{100000} })", literal, 100002},
        {R"(r = { ((a{1000}) | b){100} })", call, 100100},
    };
    for (const auto& row : rows) {
        const std::vector<OptimizedRule> result = optimizer::optimize(rules_of(row.grammar));
        ASSERT_EQ(result.size(), 1u) << row.grammar;
        EXPECT_EQ(count_nodes(result[0].expr, row.counted), row.count) << row.grammar;
        EXPECT_GT(optimizer::to_string(result[0].expr).size(), row.count) << row.grammar;
    }
}

TEST(Optimize, JoinsLargeUnrolledLiteralsInAtomicRules) {
    const struct {
        const char* grammar;
        std::size_t size;
    } rows[] = {
        {R"(r = @{ "a"{100000} })", 100000},
        {R"(r = @{ (("a"{50}){50}){50} })", 125000},
        {R"(r = @{ "ab"{100000} ~ "c" })", 200001},
    };
    for (const auto& row : rows) {
        const std::vector<OptimizedRule> result = optimizer::optimize(rules_of(row.grammar));
        ASSERT_EQ(result.size(), 1u) << row.grammar;
        const auto* literal = result[0].expr.get_if<OptimizedExpr::Literal>();
        ASSERT_NE(literal, nullptr) << row.grammar;
        EXPECT_EQ(literal->value.size(), row.size) << row.grammar;
    }
}

// Front-end chains of 100,000 operands (nested to the left), built directly: rotated and
// carried through every pass without recursion.
TEST(Optimize, CarriesLongLeftNestedChainsThrough) {
    constexpr std::size_t length = 100000;
    const auto sequence = [](ast::Expr a, ast::Expr b) -> ast::Expr {
        return ast::Sequence{std::move(a), std::move(b)};
    };
    const auto choice_of = [](ast::Expr a, ast::Expr b) -> ast::Expr {
        return ast::Choice{std::move(a), std::move(b)};
    };
    const struct {
        const char* name;
        ast::RuleType ty;
        ast::Expr (*join)(ast::Expr, ast::Expr);
        ast::Expr operand;
        std::string expected;  // the first 30 characters
        std::size_t size;      // of the whole rendering
    } rows[] = {
        {"sequence", ast::RuleType::Normal, sequence, ast::Literal{"a"},
         R"("a" ~ "a" ~ "a" ~ "a" ~ "a" ~ )", 6 * length - 3},
        {"sequence of literals, atomic", ast::RuleType::Atomic, sequence, ast::Literal{"a"},
         R"("aaaaaaaaaaaaaaaaaaaaaaaaaaaaa)", length + 2},
        {"choice of pushes", ast::RuleType::Normal, choice_of, ast::Push{ast::Expr(ast::Identifier{"a"})},
         "RESTORE_ON_ERR(PUSH(a)) | REST", 26 * length - 3},
    };
    for (const auto& row : rows) {
        ast::Expr chain = row.operand;
        for (std::size_t i = 1; i < length; ++i) {
            chain = row.join(std::move(chain), row.operand);
        }
        std::vector<ast::Rule> rules;
        rules.push_back(ast::Rule{"r", row.ty, std::move(chain)});
        const std::vector<OptimizedRule> result = optimizer::optimize(std::move(rules));
        ASSERT_EQ(result.size(), 1u) << row.name;
        const std::string text = optimizer::to_string(result[0].expr);
        EXPECT_EQ(text.substr(0, 30), row.expected) << row.name;
        EXPECT_EQ(text.size(), row.size) << row.name;
    }
}

}  // namespace
