// The unroller: each counted repetition written out, nested ones included.

#include <gtest/gtest.h>

#include <string>

#include "meta/optimizer/render.hpp"
#include "meta/optimizer/unroller.hpp"
#include "optimizer_test_support.hpp"
#include "vorn/internal_error.hpp"

namespace {

using namespace optimizer_test;
namespace optimizer = vorn_meta::optimizer;

// Copies up to the minimum are required and the rest up to the maximum are optional: `e{1, 3}`
// gives one `e` and two `e?`. The maximum limits the number of copies even when it is below the
// minimum, so `e{3, 2}` gives two, both required. Bodies are unrolled as well, so each copy of `a
// ~ b+` carries its own `b ~ b*`.
TEST(Unroll, WritesOutCountedRepetitions) {
    const struct {
        const char* body;
        const char* expected;
    } rows[] = {
        {"e+", "e ~ e*"},
        {"e{3}", "e ~ e ~ e"},
        {"e{1}", "e"},
        {"e{2,}", "e ~ e ~ e*"},
        {"e{0,}", "e*"},
        {"e{,2}", "e? ~ e?"},
        {"e{,1}", "e?"},
        {"e{1, 3}", "e ~ e? ~ e?"},
        {"e{0, 2}", "e? ~ e?"},
        {"e{2, 2}", "e ~ e"},
        {"e{3, 2}", "e ~ e"},
        {"(a ~ b+){2}", "(a ~ b ~ b*) ~ a ~ b ~ b*"},
        {"(e{2})+", "(e ~ e) ~ (e ~ e)*"},
        {"!e{2} | PUSH(e{,2})", "!(e ~ e) | PUSH(e? ~ e?)"},
        {"(e*)?", "e*?"},
    };
    for (const auto& row : rows) {
        const ast::Rule rule = rule_of(std::string("r = { ") + row.body + " }");
        EXPECT_EQ(optimizer::to_string(optimizer::unroll(rule).expr), row.expected) << row.body;
    }
}

// The front end never makes these; meeting one is a broken contract, not a grammar error.
TEST(Unroll, NoElementToRepeatIsAnInternalError) {
    const ast::Expr e = ast::Identifier{"e"};
    // A maximum of 0 leaves no copy to build an expression from, and the last row shows that a
    // minimum of 1 does not change that.
    const ast::Expr rows[] = {ast::RepeatExact{e, 0}, ast::RepeatMax{e, 0},
                              ast::RepeatMinMax{e, 0, 0}, ast::RepeatMinMax{e, 1, 0}};
    for (const ast::Expr& expr : rows) {
        EXPECT_THROW(
            static_cast<void>(optimizer::unroll(ast::Rule{"r", ast::RuleType::Normal, expr})),
            vorn::InternalError)
            << optimizer::to_string(expr);
    }
}

}  // namespace
