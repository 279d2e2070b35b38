// The grammar notation of expressions: every form, escapes, and parentheses exactly where the
// tree needs them.

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>

#include "meta/optimizer/render.hpp"
#include "optimizer_test_support.hpp"

namespace {

using namespace optimizer_test;
using vorn_meta::optimizer::to_string;

// Grammar bodies already in the printed form: the front end's tree of each prints as the body
// itself, which pins down both the notation and the escapes as the grammar language reads them.
TEST(ToString, PrintsWhatTheFrontEndReadsBack) {
    const struct {
        const char* name;
        const char* body;
    } rows[] = {
        {"literals", R"("a" ~ ^"B")"},
        {"escapes", R"("q\"b\\s\n\r\t\0\x01\x7F'é")"},
        {"character range escapes", R"('\''..'\\' | '"'..'\n')"},
        {"peek slices", "PEEK[0..] ~ PEEK[-2..3]"},
        {"push and predicates", "PUSH(a | b) ~ !&c"},
        {"postfix binds tighter than prefix", "!a* ~ (&b)?"},
        {"counted repetitions", "(a ~ b)+ ~ (c{3} | d{2,} ~ (f{1, 3} | e{,2}))"},
        {"sequence in a choice", "a ~ b | c"},
        {"choice in a sequence", "a ~ (b | c)*"},
        {"left-nested chains keep their parentheses", "((a ~ b) ~ c) ~ d | e"},
    };
    for (const auto& row : rows) {
        const ast::Rule rule = rule_of(std::string("r = { ") + row.body + " }");
        EXPECT_EQ(to_string(rule.expr), row.body) << row.name;
    }
}

TEST(ToString, PrintsOptimizedForms) {
    const struct {
        const char* name;
        OptimizedExpr expr;
        const char* text;
    } rows[] = {
        {"right-nested chains are flat", seq(id("a"), seq(id("b"), id("c"))), "a ~ b ~ c"},
        {"so are choices", choice(id("a"), choice(id("b"), id("c"))), "a | b | c"},
        {"skip until", seq(OptimizedExpr::SkipUntil{{"*/", "\n"}}, id("a")),
         R"(SKIP_UNTIL("*/", "\n") ~ a)"},
        {"restore on error", rep(restore(seq(push(id("a")), id("b")))),
         "RESTORE_ON_ERR(PUSH(a) ~ b)*"},
        {"prefix inside postfix", opt(pos(id("a"))), "(&a)?"},
        {"postfix inside prefix", neg(rep(id("a"))), "!a*"},
        {"sequence under prefix", neg(seq(id("a"), id("b"))), "!(a ~ b)"},
        {"literal with a quote", lit("\""), R"("\"")"},
        {"empty skip until", OptimizedExpr::SkipUntil{{}}, "SKIP_UNTIL()"},
        {"peek without end", OptimizedExpr::PeekSlice{1, std::nullopt}, "PEEK[1..]"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(to_string(row.expr), row.text) << row.name;
        std::ostringstream out;
        out << row.expr;
        EXPECT_EQ(out.str(), row.text) << row.name;
    }
}

}  // namespace
