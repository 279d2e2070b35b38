// Rule functions: the wrappers of the five rule types in their order, the atomic wrapper of
// `WHITESPACE` and `COMMENT`, and the function a user reads.

#include <gtest/gtest.h>

#include <string>

#include "code_test_support.hpp"
#include "emit_test_support.hpp"

namespace {

using namespace emit_test;
using code_test::generate_rule;

std::string head(const std::string& id) {
    return "static bool " + id + "(::vorn::ParserState<Rule>& state) { return ";
}

TEST(RuleCode, WrapsTheBodyByRuleType) {
    const OptimizedExpr body = seq(lit("x"), id("b"));
    const std::string non_atomic =
        "state.sequence([](::vorn::ParserState<Rule>& state) { return state.match_string(\"x\") && "
        "hidden::skip(state) && visible::b(state); })";
    const std::string atomic =
        "state.sequence([](::vorn::ParserState<Rule>& state) { return state.match_string(\"x\") && "
        "visible::b(state); })";
    const struct {
        RuleType ty;
        std::string code;
    } rows[] = {
        {RuleType::Normal, "state.rule(Rule::r, [](::vorn::ParserState<Rule>& state) { return " +
                               non_atomic + "; })"},
        {RuleType::Silent, non_atomic},
        {RuleType::Atomic,
         "state.rule(Rule::r, [](::vorn::ParserState<Rule>& state) { return "
         "state.atomic(::vorn::Atomicity::Atomic, "
         "[](::vorn::ParserState<Rule>& state) { return " +
             atomic + "; }); })"},
        {RuleType::CompoundAtomic,
         "state.atomic(::vorn::Atomicity::CompoundAtomic, [](::vorn::ParserState<Rule>& state) { "
         "return "
         "state.rule(Rule::r, [](::vorn::ParserState<Rule>& state) { return " +
             atomic + "; }); })"},
        {RuleType::NonAtomic,
         "state.atomic(::vorn::Atomicity::NonAtomic, [](::vorn::ParserState<Rule>& state) { return "
         "state.rule(Rule::r, [](::vorn::ParserState<Rule>& state) { return " +
             non_atomic + "; }); })"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(one_line(generate_rule(rule("r", row.ty, body))), head("r") + row.code + "; }")
            << static_cast<int>(row.ty);
    }
}

TEST(RuleCode, WhitespaceAndCommentRunAtomically) {
    const OptimizedExpr space = seq(lit(" "), lit(" "));
    const std::string code =
        "state.sequence([](::vorn::ParserState<Rule>& state) { return state.match_string(\" \") && "
        "state.match_string(\" \"); })";
    const std::string atomically =
        "state.atomic(::vorn::Atomicity::Atomic, [](::vorn::ParserState<Rule>& state) { return " +
        code + "; })";
    const struct {
        const char* name;
        RuleType ty;
        std::string body;
    } rows[] = {
        {"WHITESPACE", RuleType::Silent, atomically},
        {"COMMENT", RuleType::Normal,
         "state.rule(Rule::COMMENT, [](::vorn::ParserState<Rule>& state) { return " + atomically +
             "; })"},
        // Atomic by type: one `atomic` call, not two.
        {"WHITESPACE", RuleType::Atomic,
         "state.rule(Rule::WHITESPACE, [](::vorn::ParserState<Rule>& state) { return "
         "state.atomic(::vorn::Atomicity::Atomic, [](::vorn::ParserState<Rule>& state) { return " +
             code + "; }); })"},
        // Compound-atomic by type: no `Atomic` wrapper at all.
        {"COMMENT", RuleType::CompoundAtomic,
         "state.atomic(::vorn::Atomicity::CompoundAtomic, [](::vorn::ParserState<Rule>& state) { "
         "return "
         "state.rule(Rule::COMMENT, [](::vorn::ParserState<Rule>& state) { return " +
             code + "; }); })"},
        {"WHITESPACE", RuleType::NonAtomic,
         "state.atomic(::vorn::Atomicity::NonAtomic, [](::vorn::ParserState<Rule>& state) { return "
         "state.rule(Rule::WHITESPACE, [](::vorn::ParserState<Rule>& state) { return " +
             atomically + "; }); })"},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(one_line(generate_rule(rule(row.name, row.ty, space))),
                  head(row.name) + row.body + "; }")
            << row.name << " " << static_cast<int>(row.ty);
    }
}

TEST(RuleCode, OtherCasesOfTheNamesAreOrdinaryRules) {
    for (const char* name : {"whitespace", "Comment", "WHITESPACE_", "COMMENTS"}) {
        EXPECT_EQ(one_line(generate_rule(rule(name, RuleType::Silent, seq(lit("a"), lit("b"))))),
                  head(name) +
                      "state.sequence([](::vorn::ParserState<Rule>& state) { return "
                      "state.match_string(\"a\") && "
                      "hidden::skip(state) && state.match_string(\"b\"); }); }")
            << name;
    }
}

TEST(RuleCode, NamesNeedingAnUnderscoreGetItInBothPlaces) {
    EXPECT_EQ(one_line(generate_rule(rule("char", RuleType::Normal, range("a", "z")))),
              head("char_") +
                  "state.rule(Rule::char_, [](::vorn::ParserState<Rule>& state) { return "
                  "state.match_range(U'a', "
                  "U'z'); }); }");
}

// What a user reads: the function head, then one statement per line in nested blocks.
TEST(RuleCode, LaysOutTheFunction) {
    EXPECT_EQ(generate_rule(rule("a", RuleType::Normal, lit("x"))),
              R"(static bool a(::vorn::ParserState<Rule>& state) {
    return state.rule(Rule::a, [](::vorn::ParserState<Rule>& state) {
        return state.match_string("x");
    });
})");
    EXPECT_EQ(generate_rule(rule("number", RuleType::Atomic,
                                 seq(opt(lit("-")), seq(id("digit"), rep(id("digit")))))),
              R"(static bool number(::vorn::ParserState<Rule>& state) {
    return state.rule(Rule::number, [](::vorn::ParserState<Rule>& state) {
        return state.atomic(::vorn::Atomicity::Atomic, [](::vorn::ParserState<Rule>& state) {
            return state.sequence([](::vorn::ParserState<Rule>& state) {
                return state.optional([](::vorn::ParserState<Rule>& state) {
                    return state.match_string("-");
                }) && visible::digit(state) &&
                       state.repeat([](::vorn::ParserState<Rule>& state) {
                           return visible::digit(state);
                       });
            });
        });
    });
})");
}

}  // namespace
