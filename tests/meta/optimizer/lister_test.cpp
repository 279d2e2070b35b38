// The lister: `(a ~ b)* ~ a` reordered as `a ~ (b ~ a)*`, where the shape ends a sequence.

#include <gtest/gtest.h>

#include <string>

#include "meta/optimizer/lister.hpp"
#include "meta/optimizer/render.hpp"
#include "meta/optimizer/rotator.hpp"
#include "optimizer_test_support.hpp"

namespace {

using namespace optimizer_test;
namespace optimizer = vorn_meta::optimizer;

// Rotates each rule, applies the lister and compares the rendered body. The rewrite needs a
// repeated sequence whose first operand equals what follows the repetition, and that operand must
// end the sequence: a trailing "]" blocks it, a leading "[" does not.
TEST(List, ReordersTheListShape) {
    const struct {
        const char* body;
        const char* expected;
    } rows[] = {
        {R"((item ~ ",")* ~ item)", R"(item ~ ("," ~ item)*)"},
        {R"((item ~ ",")* ~ other)", R"((item ~ ",")* ~ other)"},
        {R"("[" ~ (item ~ ",")* ~ item)", R"("[" ~ item ~ ("," ~ item)*)"},
        {R"((item ~ ",")* ~ item ~ "]")", R"((item ~ ",")* ~ item ~ "]")"},
        {"(a ~ b ~ c)* ~ a", "a ~ ((b ~ c) ~ a)*"},
        {"((a ~ b)* ~ a)*", "(a ~ (b ~ a)*)*"},
        {"(a ~ b)? ~ a", "(a ~ b)? ~ a"},
    };
    for (const auto& row : rows) {
        for (const char* modifier : {"", "@"}) {
            const ast::Rule rule = rule_of(std::string("r = ") + modifier + "{ " + row.body + " }");
            // For (a ~ b ~ c)* ~ a, the leading a moves to the front and the rest, b ~ c, stays
            // grouped before the repeated a. One expected text serves both modifiers, so the
            // rewrite must not depend on atomicity.
            EXPECT_EQ(optimizer::to_string(optimizer::list(optimizer::rotate(rule)).expr),
                      row.expected)
                << row.body << ", modifier '" << modifier << "'";
        }
    }
}

}  // namespace
