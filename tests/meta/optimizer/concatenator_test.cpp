// The concatenator: runs of literals that end a sequence joined, in atomic rules only.

#include <gtest/gtest.h>

#include <string>

#include "meta/optimizer/concatenator.hpp"
#include "meta/optimizer/render.hpp"
#include "meta/optimizer/rotator.hpp"
#include "meta/optimizer/unroller.hpp"
#include "optimizer_test_support.hpp"

namespace {

using namespace optimizer_test;
namespace optimizer = vorn_meta::optimizer;

// Runs each grammar rule through rotate, unroll and concatenate in that order, then compares the
// rendered body with the expected text. Adjacent literals join only in atomic rules, only with the
// same case sensitivity, and only where the run ends its sequence.
TEST(Concatenate, JoinsTheFinalRunOfLiteralsInAtomicRules) {
    const struct {
        const char* rule;
        const char* expected;
    } rows[] = {
        {R"(@{ "a" ~ "b" ~ "c" })", R"("abc")"},
        {R"(@{ "a" ~ "b" ~ x })", R"("a" ~ "b" ~ x)"},
        {R"(@{ x ~ "a" ~ "b" })", R"(x ~ "ab")"},
        {R"(@{ ^"a" ~ ^"b" })", R"(^"ab")"},
        {R"(@{ "a" ~ ^"b" })", R"("a" ~ ^"b")"},
        {R"(@{ ^"a" ~ "b" ~ "c" })", R"(^"a" ~ "bc")"},
        {R"(@{ ("a" ~ "b")* ~ "c" ~ "d" | "e" ~ "f" })", R"("ab"* ~ "cd" | "ef")"},
        {R"(@{ "ab"{2} })", R"("abab")"},
        {R"(@{ "a"{2} ~ "b" })", R"("aab")"},
        {R"({ "ab"{2} })", R"("ab" ~ "ab")"},
        {R"(${ "a" ~ "b" })", R"("a" ~ "b")"},
        {R"(_{ "a" ~ "b" })", R"("a" ~ "b")"},
    };
    for (const auto& row : rows) {
        const ast::Rule rule = rule_of(std::string("r = ") + row.rule);
        // Unrolling must come first for counted literals to join: "a"{2} ~ "b" becomes two "a"
        // operands before "b", which then collapse to "aab". Without the atomic modifier, "ab"{2}
        // is still unrolled but stays as two literals.
        const ast::Rule joined = optimizer::concatenate(optimizer::unroll(optimizer::rotate(rule)));
        EXPECT_EQ(optimizer::to_string(joined.expr), row.expected) << row.rule;
    }
}

}  // namespace
