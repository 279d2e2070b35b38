#include "vorn/parse_attempts.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "test_rules.hpp"
#include "vorn/parser_state.hpp"
#include "vorn/settings.hpp"

namespace {

using vorn::ParseAttempt;
using vorn::ParsingToken;
using vorn::RulesCallStack;
using vorn_test::Rule;
using State = vorn::ParserState<Rule>;
using Attempts = vorn::ParseAttempts<Rule>;

class ParseAttemptsTest : public ::testing::Test {
  protected:
    // SetUp runs before the test body, so the flag is already on when a state is created there.
    // TearDown must clear it again, because ParseAttemptsOff has no fixture and counts on it being
    // off.
    void SetUp() override { vorn::set_error_detail(true); }
    void TearDown() override { vorn::set_error_detail(false); }
};

TEST(ParseAttemptsOff, NothingIsRecordedWithTheFlagOff) {
    State state("xc");
    EXPECT_FALSE(state.parse_attempts().tracking_enabled());
    // This rule fails at offset 0 and would leave a record with the flag on, so the empty lists
    // below come from the flag.
    EXPECT_FALSE(state.rule(Rule::r, [](State& s) { return s.match_string("b"); }));
    EXPECT_TRUE(state.parse_attempts().expected_tokens().empty());
    EXPECT_TRUE(state.parse_attempts().call_stacks().empty());
}

TEST_F(ParseAttemptsTest, BareTokenFoldsIntoTheEnclosingRule) {
    State state("xc");
    EXPECT_FALSE(state.rule(Rule::r, [](State& s) {
        // skip moves to offset 1, where "b" meets "c". The sequence then gives up, yet the record
        // keeps offset 1.
        return s.sequence([](State& t) { return t.skip(1) && t.match_string("b"); });
    }));
    const Attempts& attempts = state.parse_attempts();
    EXPECT_EQ(attempts.max_position(), 1U);
    EXPECT_EQ(attempts.expected_tokens(), std::vector<ParsingToken>{ParsingToken::text("b")});
    // No rule stands between the token and r, so the call stack names r and not the token.
    EXPECT_EQ(attempts.call_stacks(), std::vector<RulesCallStack<Rule>>{
                                          RulesCallStack<Rule>(ParseAttempt<Rule>::rule(Rule::r))});
}

TEST_F(ParseAttemptsTest, ConsumingPastTheFarthestPositionEmptiesTheRecord) {
    State state("abc");
    EXPECT_FALSE(state.match_string("x"));
    EXPECT_EQ(state.parse_attempts().expected_tokens().size(), 1U);
    // This match ends at 2, beyond the farthest offset 0, so the "x" expected at 0 is dropped.
    EXPECT_TRUE(state.match_string("ab"));
    EXPECT_EQ(state.parse_attempts().max_position(), 2U);
    EXPECT_TRUE(state.parse_attempts().expected_tokens().empty());
    EXPECT_TRUE(state.parse_attempts().call_stacks().empty());
}

TEST_F(ParseAttemptsTest, ConsumingPastTheFarthestPositionDropsRulesWithoutTokens) {
    State state("abc");
    // end_of_input fails without an expected token to name, so the rule is listed by itself.
    EXPECT_FALSE(state.rule(Rule::a, [](State& s) { return s.end_of_input(); }));
    EXPECT_EQ(state.parse_attempts().rules_without_tokens(), std::vector<Rule>{Rule::a});
    EXPECT_TRUE(state.match_string("ab"));
    EXPECT_TRUE(state.parse_attempts().rules_without_tokens().empty());
    // A token expected beyond the old farthest position starts the record afresh too.
    EXPECT_FALSE(state.rule(Rule::b, [](State& s) { return s.end_of_input(); }));
    EXPECT_EQ(state.parse_attempts().rules_without_tokens(), std::vector<Rule>{Rule::b});
    // skip goes from 2 to 3 and "x" fails there. That is past offset 2, where b was listed, so b
    // goes and only the stack for c remains.
    EXPECT_FALSE(state.rule(Rule::c, [](State& s) {
        return s.sequence([](State& t) { return t.skip(1) && t.match_string("x"); });
    }));
    EXPECT_TRUE(state.parse_attempts().rules_without_tokens().empty());
    EXPECT_EQ(
        state.parse_attempts().call_stacks(),
        std::vector<RulesCallStack<Rule>>{RulesCallStack<Rule>(ParseAttempt<Rule>::rule(Rule::c))});
}

// Without error detail a rule failing where it started, behind the farthest rule attempt,
// records nothing; with it, the rule still folds the token that failed farther on.
TEST_F(ParseAttemptsTest, ARuleStartingBehindTheFarthestAttemptStillFoldsItsToken) {
    State state("ab");
    EXPECT_FALSE(state.sequence([](State& s) {
        return s.match_string("a") && s.rule(Rule::b, [](State& t) { return t.match_string("x"); });
    }));
    ASSERT_EQ(state.attempt_pos(), 1U);
    EXPECT_FALSE(state.rule(Rule::c, [](State& s) {
        return s.sequence([](State& t) { return t.match_string("a") && t.match_string("y"); });
    }));
    EXPECT_EQ(state.attempt_pos(), 1U);
    EXPECT_EQ(state.pos_attempts(), std::vector<Rule>{Rule::b});
    EXPECT_EQ(state.parse_attempts().expected_tokens(),
              (std::vector<ParsingToken>{ParsingToken::text("x"), ParsingToken::text("y")}));
    EXPECT_EQ(state.parse_attempts().call_stacks(),
              (std::vector<RulesCallStack<Rule>>{
                  RulesCallStack<Rule>(ParseAttempt<Rule>::rule(Rule::b)),
                  RulesCallStack<Rule>(ParseAttempt<Rule>::rule(Rule::c))}));
}

TEST_F(ParseAttemptsTest, TokensInsideNegationAreUnexpectedOnlyAtTheFarthestPosition) {
    State state("ab");
    EXPECT_FALSE(state.lookahead(false, [](State& s) { return s.match_string("a"); }));
    EXPECT_EQ(state.parse_attempts().unexpected_tokens(),
              std::vector<ParsingToken>{ParsingToken::text("a")});
    // A negated sequence: only its first token counts, the second starts beyond.
    State seq("ab");
    EXPECT_FALSE(seq.lookahead(false, [](State& s) {
        return s.sequence([](State& t) { return t.match_string("a") && t.match_string("b"); });
    }));
    EXPECT_EQ(seq.parse_attempts().unexpected_tokens(),
              std::vector<ParsingToken>{ParsingToken::text("a")});
    EXPECT_EQ(seq.parse_attempts().max_position(), 0U);
    // A negated token that starts before the farthest position and ends there was met before
    // it: the record at the farthest position does not list it.
    State before("a\n");
    EXPECT_FALSE(
        before.sequence([](State& s) { return s.match_string("a\n") && s.match_string("z"); }));
    EXPECT_EQ(before.parse_attempts().max_position(), 2U);
    EXPECT_TRUE(before.skip(1));
    EXPECT_FALSE(before.lookahead(false, [](State& s) { return s.match_string("\n"); }));
    EXPECT_TRUE(before.parse_attempts().unexpected_tokens().empty());
    EXPECT_EQ(before.parse_attempts().expected_tokens(),
              std::vector<ParsingToken>{ParsingToken::text("z")});
}

TEST_F(ParseAttemptsTest, ManyAlternativesCollapseIntoTheirRule) {
    // Runs r over the first n of five inner rules, each failing at offset 0 on "z". The stacks are
    // returned by value, since the state dies with the call.
    auto alternatives = [](std::size_t n) {
        State state("z");
        const Rule names[] = {Rule::a, Rule::b, Rule::c, Rule::d, Rule::e};
        EXPECT_FALSE(state.rule(Rule::r, [&](State& s) {
            for (std::size_t i = 0; i < n; ++i) {
                if (s.rule(names[i], [](State& t) { return t.match_string("q"); })) {
                    return true;
                }
            }
            return false;
        }));
        return state.parse_attempts().call_stacks();
    };
    // Five alternatives are replaced by r alone, while three, below, keep a stack each with r as
    // parent. The tests leave the outcome for four open.
    EXPECT_EQ(alternatives(5), std::vector<RulesCallStack<Rule>>{
                                   RulesCallStack<Rule>(ParseAttempt<Rule>::rule(Rule::r))});
    const auto three = alternatives(3);
    ASSERT_EQ(three.size(), 3U);
    const Rule expected[] = {Rule::a, Rule::b, Rule::c};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(three[i].innermost, ParseAttempt<Rule>::rule(expected[i]));
        EXPECT_EQ(three[i].parent, std::optional<Rule>(Rule::r));
    }
}

TEST_F(ParseAttemptsTest, RulesInsideAtomicAddNoCallStacks) {
    State state("z");
    EXPECT_FALSE(state.atomic(vorn::Atomicity::Atomic, [](State& s) {
        return s.rule(Rule::a, [](State& t) { return t.match_string("q"); });
    }));
    const auto& stacks = state.parse_attempts().call_stacks();
    ASSERT_EQ(stacks.size(), 1U);
    // Outside an atomic region the failed token would fold into rule a. Here a adds no entry, so
    // the token itself stays innermost.
    EXPECT_TRUE(stacks[0].innermost.is_token());
}

TEST_F(ParseAttemptsTest, RangesAndInsensitiveLiteralsAreRecorded) {
    State state("z");
    // Neither failed call moves the position, so both entries belong to offset 0 and are kept in
    // call order.
    EXPECT_FALSE(state.match_range(U'0', U'9'));
    EXPECT_FALSE(state.match_insensitive("Q"));
    EXPECT_EQ(state.parse_attempts().expected_tokens(),
              (std::vector<ParsingToken>{ParsingToken::range(U'0', U'9'),
                                         ParsingToken::insensitive_text("Q")}));
}

}  // namespace
