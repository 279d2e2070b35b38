// The factorizer: its three cases, the rule types of the second, and what one pass reaches.

#include <gtest/gtest.h>

#include <string>

#include "meta/optimizer/factorizer.hpp"
#include "meta/optimizer/render.hpp"
#include "meta/optimizer/rotator.hpp"
#include "meta/optimizer/unroller.hpp"
#include "optimizer_test_support.hpp"

namespace {

using namespace optimizer_test;
namespace optimizer = vorn_meta::optimizer;

// Parses each body under all five rule modifiers, then rotates, unrolls and factors it and
// compares the rendered result. A prefix shared by two alternatives is pulled out in every rule
// type, while x ~ y | x turns into x ~ y? only in atomic and compound-atomic rules. For x | x ~ y
// the second alternative is dropped, as it can match only where x already has.
TEST(Factor, FactorsCommonPrefixes) {
    const struct {
        const char* name;
        const char* body;
        const char* non_atomic;  // in normal, silent and non-atomic rules
        const char* atomic;      // in atomic and compound-atomic rules
    } rows[] = {
        {"common first operand", R"("a" ~ b | "a" ~ c)", R"("a" ~ (b | c))", R"("a" ~ (b | c))"},
        {"different first operands", R"("a" ~ b | "c" ~ b)", R"("a" ~ b | "c" ~ b)",
         R"("a" ~ b | "c" ~ b)"},
        {"sequence, then its first operand", "x ~ y | x", "x ~ y | x", "x ~ y?"},
        {"sequence, then something else", "x ~ y | z", "x ~ y | z", "x ~ y | z"},
        {"first operand, then the sequence", "x | x ~ y", "x", "x"},
        {"something else, then the sequence", "z | x ~ y", "z | x ~ y", "z | x ~ y"},
        {"factored again below", "a ~ b ~ c | a ~ b ~ d", "a ~ b ~ (c | d)", "a ~ b ~ (c | d)"},
        {"one pass, no fixed point", "a ~ b | a ~ c | d", "a ~ b | a ~ c | d", "a ~ b | a ~ c | d"},
    };
    for (const auto& row : rows) {
        for (const char* modifier : {"", "_", "!", "@", "$"}) {
            // Wrapping the literal in std::string makes this compare characters; two bare const
            // char pointers would compare addresses.
            const bool atomic = modifier == std::string("@") || modifier == std::string("$");
            const ast::Rule rule = rule_of(std::string("r = ") + modifier + "{ " + row.body + " }");
            const ast::Rule factored =
                optimizer::factor(optimizer::unroll(optimizer::rotate(rule)));
            EXPECT_EQ(optimizer::to_string(factored.expr), atomic ? row.atomic : row.non_atomic)
                << row.name << ", modifier '" << modifier << "'";
        }
    }
}

// Unrolled prefixes are deep trees; comparing them must not recurse.
TEST(Factor, ComparesLongUnrolledPrefixes) {
    // Both alternatives unroll to separate but equal trees of 100000 operands, so finding the
    // common prefix means comparing them to the bottom.
    const ast::Rule rule = rule_of("r = { x{100000} ~ y | x{100000} ~ z }");
    const ast::Rule factored = optimizer::factor(optimizer::unroll(optimizer::rotate(rule)));
    std::string prefix = "x";
    // Starting from one x, the 99999 rounds bring the prefix to 100000 operands.
    for (int i = 1; i < 100000; ++i) {
        prefix += " ~ x";
    }
    // The parentheses show that the unrolled repetition stays a single left operand and is
    // factored out whole.
    EXPECT_EQ(optimizer::to_string(factored.expr), "(" + prefix + ") ~ (y | z)");
}

}  // namespace
