// The skipper: which `(!x ~ ANY)*` become `SkipUntil`, and the collection of their strings.

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "meta/optimizer/conversion.hpp"
#include "meta/optimizer/render.hpp"
#include "meta/optimizer/rotator.hpp"
#include "meta/optimizer/skipper.hpp"
#include "optimizer_test_support.hpp"

namespace {

using namespace optimizer_test;
namespace optimizer = vorn_meta::optimizer;

// The first rule of `grammar` after rotation and skipping, with the rule map of the rules as
// written, as the optimizer runs them.
std::string skipped(const std::string& grammar) {
    const std::vector<ast::Rule> rules = rules_of(grammar);
    // Built from the rules before rotation, and the result depends on it. A choice of three
    // literals in `q` is still nested to the left here, so a scan over `q` is not replaced.
    const optimizer::RuleMap map = optimizer::to_hash_map(rules);
    // The scanned rule itself must be rotated before it is skipped. This turns an inline choice of
    // four into a chain nested to the right, which the skipper can collect.
    return optimizer::to_string(optimizer::skip(optimizer::rotate(rules.front()), map).expr);
}

// Where the expected text repeats the body, the scan must be left alone. One alternative that is
// not a plain literal is enough for that: with `q = { "a" | 'b'..'c' }` the `"a"` is not collected
// by itself, since a scan stopping only at `"a"` would run past a `b`.
TEST(Skip, ReplacesQualifyingScansInAtomicRulesOnly) {
    const struct {
        const char* name;
        const char* grammar;
        const char* expected;
    } rows[] = {
        {"inline choice", R"(a = @{ (!("*/" | "\n") ~ ANY)* })", R"(SKIP_UNTIL("*/", "\n"))"},
        {"inline choice of four", R"(a = @{ (!("a" | "b" | "c" | "d") ~ ANY)* })",
         R"(SKIP_UNTIL("a", "b", "c", "d"))"},
        {"normal rule", R"(a = { (!("*/" | "\n") ~ ANY)* })", R"((!("*/" | "\n") ~ ANY)*)"},
        {"compound-atomic rule", R"(a = ${ (!"x" ~ ANY)* })", R"((!"x" ~ ANY)*)"},
        {"inside a sequence", R"(a = @{ "/*" ~ (!"*/" ~ ANY)* ~ "*/" })",
         R"("/*" ~ SKIP_UNTIL("*/") ~ "*/")"},
        {"rule of two literals", "a = @{ (!q ~ ANY)* }\nq = { \"'\" | \"\\\"\" }",
         R"(SKIP_UNTIL("'", "\""))"},
        {"rule of three literals, nested to the left as written",
         R"(a = @{ (!q ~ ANY)* } q = { "a" | "b" | "c" })", "(!q ~ ANY)*"},
        {"chain of rules", R"(a = @{ (!p ~ ANY)* } p = { q } q = { "x" })", R"(SKIP_UNTIL("x"))"},
        {"rule on the left of a choice", R"(a = @{ (!(q | "c") ~ ANY)* } q = { "a" | "b" })",
         R"(SKIP_UNTIL("a", "b", "c"))"},
        {"undefined rule", R"(a = @{ (!q ~ ANY)* })", "(!q ~ ANY)*"},
        {"rule holding a range", R"(a = @{ (!q ~ ANY)* } q = { "a" | 'b'..'c' })", "(!q ~ ANY)*"},
        {"case-insensitive literal", R"(a = @{ (!^"x" ~ ANY)* })", R"((!^"x" ~ ANY)*)"},
        {"other scan than ANY", R"(a = @{ (!"x" ~ 'a'..'z')* })", R"((!"x" ~ 'a'..'z')*)"},
        {"one or more: the unroller comes later", R"(a = @{ (!"x" ~ ANY)+ })", R"((!"x" ~ ANY)+)"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(skipped(row.grammar), row.expected) << row.name;
    }
}

// The strings found go after those already in the list, in the order of the alternatives.
TEST(PopulateChoices, AppendsToTheGivenList) {
    const optimizer::RuleMap map = optimizer::to_hash_map(rules_of(R"(q = { "a" | "b" })"));
    EXPECT_EQ(optimizer::populate_choices(ast::Identifier{"q"}, map, {"before"}),
              (std::vector<std::string>{"before", "a", "b"}));
}

// Only a left-recursive grammar, which the validator rejects, can lead the collection back
// into a rule it is collecting; it must fail rather than go round.
TEST(PopulateChoices, FailsOnARuleReachedThroughItself) {
    optimizer::RuleMap map;
    map.emplace("q", ast::Choice{ast::Expr(ast::Literal{"a"}), ast::Expr(ast::Identifier{"p"})});
    map.emplace("p", ast::Choice{ast::Expr(ast::Identifier{"q"}), ast::Expr(ast::Literal{"b"})});
    // From `q` the way leads through `p` back to `q`. The `"a"` met on the way does not come back
    // as a partial list: the whole result is empty.
    EXPECT_EQ(optimizer::populate_choices(ast::Identifier{"q"}, map, {}), std::nullopt);
    // Here the start is a choice that belongs to no rule, and the cycle is entered through its
    // left operand. The literal `"c"` on the right does not rescue the result.
    EXPECT_EQ(
        optimizer::populate_choices(
            ast::Choice{ast::Expr(ast::Identifier{"p"}), ast::Expr(ast::Literal{"c"})}, map, {}),
        std::nullopt);
}

TEST(PopulateChoices, FollowsALongChainOfRules) {
    constexpr std::size_t length = 100000;
    optimizer::RuleMap map;
    for (std::size_t i = 0; i < length; ++i) {
        const std::string next = "r" + std::to_string(i + 1);
        // The reference stands on the left, so each rule's own literal has to wait until the rest
        // of the chain has been collected. That leaves 100,000 literals pending at the deepest
        // point.
        map.emplace("r" + std::to_string(i),
                    ast::Choice{ast::Expr(ast::Identifier{next}), ast::Expr(ast::Literal{next})});
    }
    map.emplace("r" + std::to_string(length), ast::Literal{"end"});
    const auto strings = optimizer::populate_choices(ast::Identifier{"r0"}, map, {});
    // Has to stop the test on failure, because the lines below dereference the optional.
    ASSERT_TRUE(strings.has_value());
    ASSERT_EQ(strings->size(), length + 1);
    // The order is the reverse of the chain: first `end` from the last rule, then `r100000` from
    // the rule before it, and so on down to `r1`, the literal of `r0`. With `end` that makes
    // 100,001 strings.
    EXPECT_EQ(strings->front(), "end");
    EXPECT_EQ((*strings)[1], "r" + std::to_string(length));
    EXPECT_EQ(strings->back(), "r1");
}

}  // namespace
