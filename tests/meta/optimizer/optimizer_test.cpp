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
         R"("u" ~ opening_brace ~ (hex_digit ~ hex_digit ~ hex_digit? ~ hex_digit? ~ )"
         R"(hex_digit? ~ hex_digit?) ~ closing_brace)"},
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
        {"skip before unroll", R"(a = @{ (!"x" ~ ANY)+ })", "a", R"((!"x" ~ ANY) ~ (!"x" ~ ANY)*)"},
        {"unroll before concatenate", R"(a = @{ "ab"{2} ~ "c" })", "a", R"("ababc")"},
        {"concatenate before factor", R"(a = @{ "a" ~ "b" | "ab" ~ c })", "a", R"("ab")"},
        {"factor before list", R"(a = { (x ~ "," | x ~ ";")* ~ x })", "a",
         R"(x ~ (("," | ";") ~ x)*)"},
        {"restore after unroll", R"(a = { PUSH("a"){,2} })", "a",
         R"(RESTORE_ON_ERR(PUSH("a"))? ~ RESTORE_ON_ERR(PUSH("a"))?)"},
        {"restore after factor", R"(a = { PUSH("a") ~ b | PUSH("a") ~ c })", "a",
         R"(PUSH("a") ~ (b | c))"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(optimized(row.grammar, row.rule), row.expected) << row.name;
    }
}

std::size_t count_nodes(const OptimizedExpr& expr,
                        const std::function<bool(const OptimizedExpr&)>& f) {
    const auto nodes = expr.iter_top_down();
    return static_cast<std::size_t>(std::count_if(nodes.begin(), nodes.end(), f));
}

// Small texts with large results. Nothing is capped, and nothing may recurse along the
// 100,000-deep chains that unrolling makes (the whole test runs on the default stack).
TEST(Optimize, UnrollsLargeCountsCompletely) {
    const auto call = [](const OptimizedExpr& e) { return e.is<OptimizedExpr::Identifier>(); };
    const auto choice_node = [](const OptimizedExpr& e) { return e.is<OptimizedExpr::Choice>(); };
    const auto restore_on_err = [](const OptimizedExpr& e) {
        return e.is<OptimizedExpr::RestoreOnErr>();
    };
    const struct {
        const char* grammar;
        std::function<bool(const OptimizedExpr&)> counted;
        std::size_t count;
    } rows[] = {
        // A chain 100,000 deep through every pass, restorer included.
        {R"(r = { (PUSH("a") | b){100000} })", restore_on_err, 100000},
        {R"(r = { ((e{20}){20}){20} })", call, 8000},
        // Factored copy by copy: `"a" ~ (b | c)` each time.
        {R"(r = { ("a" ~ b | "a" ~ c){1000} })", choice_node, 1000},
    };
    for (const auto& row : rows) {
        const std::vector<OptimizedRule> result = optimizer::optimize(rules_of(row.grammar));
        ASSERT_EQ(result.size(), 1u) << row.grammar;
        EXPECT_EQ(count_nodes(result[0].expr, row.counted), row.count) << row.grammar;
    }
}

TEST(Optimize, JoinsLargeUnrolledLiteralsInAtomicRules) {
    const struct {
        const char* grammar;
        std::size_t size;
    } rows[] = {
        {R"(r = @{ "ab"{100000} ~ "c" })", 200001},
        {R"(r = @{ (("a"{20}){20}){20} })", 8000},
    };
    for (const auto& row : rows) {
        const std::vector<OptimizedRule> result = optimizer::optimize(rules_of(row.grammar));
        ASSERT_EQ(result.size(), 1u) << row.grammar;
        const auto* literal = result[0].expr.get_if<OptimizedExpr::Literal>();
        ASSERT_NE(literal, nullptr) << row.grammar;
        EXPECT_EQ(literal->value.size(), row.size) << row.grammar;
    }
}

// A front-end chain of 100,000 alternatives (nested to the left), built directly: rotated and
// carried through every pass without recursion, the restorer walking the choices included.
TEST(Optimize, CarriesALongLeftNestedChainThrough) {
    constexpr std::size_t length = 100000;
    const ast::Expr alternative = ast::Push{ast::Expr(ast::Identifier{"a"})};
    ast::Expr chain = alternative;
    for (std::size_t i = 1; i < length; ++i) {
        chain = ast::Choice{std::move(chain), alternative};
    }
    std::vector<ast::Rule> rules;
    rules.push_back(ast::Rule{"r", ast::RuleType::Normal, std::move(chain)});
    const std::vector<OptimizedRule> result = optimizer::optimize(std::move(rules));
    ASSERT_EQ(result.size(), 1u);
    std::string expected = "RESTORE_ON_ERR(PUSH(a))";
    for (std::size_t i = 1; i < length; ++i) {
        expected += " | RESTORE_ON_ERR(PUSH(a))";
    }
    EXPECT_EQ(optimizer::to_string(result[0].expr), expected);
}

}  // namespace
