// The skip function: its four bodies, chosen by the names `WHITESPACE` and `COMMENT` alone.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code_test_support.hpp"
#include "emit_test_support.hpp"

namespace {

using namespace emit_test;
using code_test::generate_skip;

// Every rule made here is silent and matches one space, so the generated function can differ
// between calls only because of the names and their order. The list is taken by value, which lets
// the loop move each name out of it.
std::vector<OptimizedRule> rules_named(std::vector<std::string> names) {
    std::vector<OptimizedRule> rules;
    for (std::string& name : names) {
        rules.push_back(rule(std::move(name), RuleType::Silent, lit(" ")));
    }
    return rules;
}

TEST(SkipCode, NeitherRule) {
    EXPECT_EQ(generate_skip(rules_named({"a", "b"})),
              "static bool skip(::vorn::ParserState<Rule>&) { return true; }");
    // With no rules at all the body is the same as with unrelated ones: it succeeds without
    // touching the state, so its parameter has no name.
    EXPECT_EQ(generate_skip({}), "static bool skip(::vorn::ParserState<Rule>&) { return true; }");
}

TEST(SkipCode, WhitespaceOnly) {
    // `a` leaves no trace in the output. The missing comment rule is passed as `no_skip_rule`,
    // since the call takes two arguments in either case.
    EXPECT_EQ(generate_skip(rules_named({"a", "WHITESPACE"})),
              R"(static bool skip(::vorn::ParserState<Rule>& state) {
    return state.implicit_skip_with(
        [](::vorn::ParserState<Rule>& state) { return visible::WHITESPACE(state); },
        ::vorn::no_skip_rule);
})");
}

TEST(SkipCode, CommentOnly) {
    // The arguments go by position, whitespace first and comment second, so here the placeholder
    // moves to the front.
    EXPECT_EQ(generate_skip(rules_named({"COMMENT"})),
              R"(static bool skip(::vorn::ParserState<Rule>& state) {
    return state.implicit_skip_with(
        ::vorn::no_skip_rule,
        [](::vorn::ParserState<Rule>& state) { return visible::COMMENT(state); });
})");
}

TEST(SkipCode, Both) {
    const std::string both = R"(static bool skip(::vorn::ParserState<Rule>& state) {
    return state.implicit_skip_with(
        [](::vorn::ParserState<Rule>& state) { return visible::WHITESPACE(state); },
        [](::vorn::ParserState<Rule>& state) { return visible::COMMENT(state); });
})";
    // `COMMENT` is defined before `WHITESPACE` here, yet the whitespace closure still comes first:
    // definition order does not reach the call.
    EXPECT_EQ(generate_skip(rules_named({"COMMENT", "x", "WHITESPACE"})), both);
}

TEST(SkipCode, OnlyTheExactNamesCount) {
    // Types play no part; names differing in case or length are ordinary rules.
    std::vector<OptimizedRule> rules = rules_named({"whitespace", "Comment", "COMMENTS"});
    EXPECT_EQ(generate_skip(rules),
              "static bool skip(::vorn::ParserState<Rule>&) { return true; }");
    // This adds an atomic `WHITESPACE` to the same list, so the near misses stay present and only
    // the exact name switches the body.
    rules.push_back(rule("WHITESPACE", RuleType::Atomic, lit(" ")));
    EXPECT_EQ(one_line(generate_skip(rules)),
              "static bool skip(::vorn::ParserState<Rule>& state) { return "
              "state.implicit_skip_with( [](::vorn::ParserState<Rule>& state) { return "
              "visible::WHITESPACE(state); }, ::vorn::no_skip_rule); }");
}

}  // namespace
