/*
 * Runs parser combinators built from small lambdas over short inputs, then inspects what they
 * leave behind: return value, position, token queue, text stack and recorded rule attempts. The
 * recurring question is what a failed or predicate call gives back and what it leaves to its
 * caller, since sequence, rule, lookahead and restore_on_err each undo a different part of the
 * state. The call limit and the stack budget are process-wide and are taken up when a state is
 * constructed, so tests set them before building the state and put them back to 0. The closing
 * fuzz test mixes these combinators at random and compares the stack after rollbacks with copies
 * taken at entry.
 */
#include "vorn/parser_state.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "test_rules.hpp"
#include "vorn/settings.hpp"

namespace {

using vorn::Atomicity;
using vorn::Lookahead;
using vorn::MatchDir;
using vorn_test::Rule;
using State = vorn::ParserState<Rule>;

TEST(ParserState, SuccessfulRuleRecordsAPairOfTokens) {
    State state("ab");
    ASSERT_TRUE(state.rule(Rule::a, [](State& s) { return s.match_string("ab"); }));
    const auto& queue = state.queue();
    ASSERT_EQ(queue.size(), 2U);
    EXPECT_TRUE(queue[0].is_start());
    // The start token holds the queue index of its end token rather than the rule; the rule is
    // read from the end token.
    EXPECT_EQ(queue[0].end_token_index(), 1U);
    EXPECT_EQ(queue[0].input_pos(), 0U);
    EXPECT_TRUE(queue[1].is_end());
    EXPECT_EQ(queue[1].rule(), Rule::a);
    EXPECT_EQ(queue[1].input_pos(), 2U);
}

// A token is 8 bytes whatever the size of the rule type, one byte or two (see Note [token
// layout]); a pair is two tokens.
// A parse reserves its queue from the input's size, from 1 MiB of reservation on, and only
// on Linux, where the pages are taken as tokens are written (see Note [token queue growth]).
TEST(ParserState, ReservesTheQueueFromTheInputSize) {
    struct Row {
        std::size_t input_bytes;
        std::size_t reserved_tokens;  // at least; 0: nothing reserved
    };
#if defined(__linux__)
    // For 8 MiB the row expects 8388608 / 8 * 7 / 4 = 1835008 tokens, which at 8 bytes each is 14
    // MiB. The same ratio on 500000 bytes gives 109375 tokens, or 875000 bytes, which stays under
    // the 1 MiB threshold, so nothing is reserved.
    const Row rows[] = {{0, 0}, {4096, 0}, {500'000, 0}, {8u << 20, (8u << 20) / 8 * 7 / 4}};
#else
    const Row rows[] = {{0, 0}, {8u << 20, 0}};
#endif
    for (const Row& row : rows) {
        const std::string input(row.input_bytes, 'a');
        const State state(input);
        if (row.reserved_tokens == 0) {
            EXPECT_EQ(state.queue().capacity(), 0U) << row.input_bytes;
        } else {
            EXPECT_GE(state.queue().capacity(), row.reserved_tokens) << row.input_bytes;
            // The upper bound allows 4096 tokens, or 32 KiB, of slack over the computed size, so
            // rounding up passes but a much larger reservation does not.
            EXPECT_LE(state.queue().capacity(), row.reserved_tokens + 4096) << row.input_bytes;
        }
        EXPECT_TRUE(state.queue().empty());
    }
}

TEST(ParserState, TokenIsEightBytes) {
    // The two-byte underlying type is the wide case. Both checks run at compile time, so a layout
    // change breaks the build rather than the test run.
    enum class WideRule : std::uint16_t { last = 0xFFFF };
    static_assert(sizeof(vorn::QueueableToken<Rule>) == 8);
    static_assert(sizeof(vorn::QueueableToken<WideRule>) == 8);
}

TEST(ParserState, FailedRuleRemovesEveryTokenItLeft) {
    State state("ab");
    // Rule b matches "a" and leaves a complete pair, then "x" fails against "b". The failing outer
    // rule therefore has to remove the inner pair as well as its own start token.
    EXPECT_FALSE(state.rule(Rule::a, [](State& s) {
        return s.rule(Rule::b, [](State& t) { return t.match_string("a"); }) && s.match_string("x");
    }));
    EXPECT_TRUE(state.queue().empty());
    EXPECT_EQ(state.position().pos(), 1U);  // restoring the position is a sequence's job
}

TEST(ParserState, AtomicityDecidesWhetherInnerRulesMakeTokens) {
    State state("aa");
    // The rule still matches and consumes the first "a" under Atomic; it just writes no tokens.
    // The second call works on the remaining "a" and does write its pair.
    ASSERT_TRUE(state.atomic(Atomicity::Atomic, [](State& s) {
        return s.rule(Rule::a, [](State& t) { return t.match_string("a"); });
    }));
    EXPECT_TRUE(state.queue().empty());
    ASSERT_TRUE(state.atomic(Atomicity::CompoundAtomic, [](State& s) {
        EXPECT_EQ(s.atomicity(), Atomicity::CompoundAtomic);
        return s.rule(Rule::a, [](State& t) { return t.match_string("a"); });
    }));
    EXPECT_EQ(state.queue().size(), 2U);
    EXPECT_EQ(state.atomicity(), Atomicity::NonAtomic);
}

TEST(ParserState, AtomicRestoresAtomicityOnFailure) {
    State state("a");
    // The failing callable checks the other way out: the previous atomicity must come back
    // whatever the callable returns.
    EXPECT_FALSE(state.atomic(Atomicity::Atomic, [](State& s) { return s.match_string("b"); }));
    EXPECT_EQ(state.atomicity(), Atomicity::NonAtomic);
}

TEST(ParserState, SequenceRestoresPositionQueueAndStack) {
    State state("abc");
    // This match sits outside the sequence, so its two tokens and position 1 are the entry state
    // that the rollback must return to, not an empty queue and offset 0.
    ASSERT_TRUE(state.rule(Rule::x, [](State& s) { return s.match_string("a"); }));
    // By the time "d" fails at the end of the input, the body has pushed "b", written the pair for
    // y and moved to 3. All three effects have to be undone together.
    EXPECT_FALSE(state.sequence([](State& s) {
        return s.stack_push([](State& t) { return t.match_string("b"); }) &&
               s.rule(Rule::y, [](State& t) { return t.match_string("c"); }) && s.match_string("d");
    }));
    EXPECT_EQ(state.position().pos(), 1U);
    EXPECT_EQ(state.queue().size(), 2U);
    EXPECT_TRUE(state.stack().is_empty());
}

TEST(ParserState, SequenceOfAThenBFailsOnAc) {
    State state("ac");
    EXPECT_FALSE(
        state.sequence([](State& s) { return s.match_string("a") && s.match_string("b"); }));
    EXPECT_EQ(state.position().pos(), 0U);
}

TEST(ParserState, RepeatAndOptional) {
    State aab("aab");
    EXPECT_TRUE(aab.repeat([](State& s) { return s.match_string("a"); }));
    EXPECT_EQ(aab.position().pos(), 2U);
    State b("b");
    // Zero matching runs still count as success, so repeat returns true without moving.
    EXPECT_TRUE(b.repeat([](State& s) { return s.match_string("a"); }));
    EXPECT_EQ(b.position().pos(), 0U);
    EXPECT_TRUE(b.optional([](State& s) { return s.match_string("a"); }));
    EXPECT_TRUE(b.optional([](State& s) { return s.match_string("b"); }));
    EXPECT_TRUE(b.end_of_input());
}

TEST(ParserState, RepeatStopsOnceARunChangesNothing) {
    // Bodies that succeed forever where they stand: the loop ends after the first run that
    // consumed nothing with the stack never pushed, else after the first run that also found
    // the stack's texts as the previous such run left them.
    int runs = 0;
    // Nothing was ever pushed, and matching the whole of an empty stack succeeds without
    // consuming, so one idle run is enough to stop.
    State empty_stack("x");
    EXPECT_TRUE(empty_stack.repeat([&runs](State& s) { return ++runs, s.stack_match_peek(); }));
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(empty_stack.position().pos(), 0U);

    runs = 0;
    State empty_top("x");
    // The callable consumes nothing, so the pushed text is empty and stack_peek can succeed
    // forever. The first idle run has no earlier one to compare with; the second finds the same
    // texts and ends the loop at 2 runs.
    ASSERT_TRUE(empty_top.stack_push([](State&) { return true; }));
    EXPECT_TRUE(empty_top.repeat([&runs](State& s) { return ++runs, s.stack_peek(); }));
    EXPECT_EQ(runs, 2);

    // A run that changes the stack without consuming goes on until the stack settles.
    runs = 0;
    State settles("ab");
    ASSERT_TRUE(settles.stack_push([](State& s) { return s.match_string("a"); }));
    EXPECT_TRUE(settles.repeat([&runs](State& s) {
        ++runs;
        return s.stack_drop() && s.stack_push([](State&) { return true; });
    }));
    EXPECT_EQ(runs, 2);  // "a" replaced by "" (kept), then "" by "" (the same texts)
    EXPECT_EQ(settles.stack().len(), 1U);
    EXPECT_EQ(settles.position().pos(), 1U);

    // Consuming runs, stalled inner loops and a stalled outer run.
    State nested("aab");
    // The first two outer runs consume an "a" each. In the third, "a" fails against "b", the
    // fallback succeeds without consuming, and the loop ends at 2. The inner loop stalls in each
    // run and must not end the outer one early.
    EXPECT_TRUE(nested.repeat([](State& s) {
        return s.repeat([](State& inner) { return inner.stack_match_peek(); }) &&
               (s.match_string("a") || s.stack_match_peek());
    }));
    EXPECT_EQ(nested.position().pos(), 2U);

    // With the stack used, an outer run that consumed nothing is compared with what the outer
    // loop's previous such run left, not with what a stalled inner loop saw meanwhile (two
    // texts there, one after each outer run).
    runs = 0;
    State stacked("x");
    ASSERT_TRUE(stacked.stack_push([](State&) { return true; }));
    // Each run goes from one text to two and back to one. The second idle run finds the single
    // text that the first left, so the loop stops at 2 runs.
    EXPECT_TRUE(stacked.repeat([&runs](State& s) {
        ++runs;
        return s.stack_push([](State&) { return true; }) &&
               s.repeat([](State& inner) { return inner.stack_peek(); }) && s.stack_drop();
    }));
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(stacked.stack().len(), 1U);
}

TEST(ParserState, NegativeLookahead) {
    State a("a");
    // The first argument selects the kind of predicate: false negates the callable's result. The
    // position goes back in both cases, whether the callable matched or not.
    EXPECT_FALSE(a.lookahead(false, [](State& s) { return s.match_string("a"); }));
    EXPECT_EQ(a.position().pos(), 0U);
    State b("b");
    EXPECT_TRUE(b.lookahead(false, [](State& s) { return s.match_string("a"); }));
    EXPECT_EQ(b.position().pos(), 0U);
    EXPECT_TRUE(b.lookahead(true, [](State& s) { return s.match_string("b"); }));
    EXPECT_EQ(b.position().pos(), 0U);
}

TEST(ParserState, LookaheadContextNestsAndRestores) {
    State state("a");
    std::vector<Lookahead> seen;
    // Negation inside negation reads as Positive, and a positive predicate keeps the context
    // around it. The innermost false makes the middle predicate true, the outer callable then
    // returns false, and the outermost negation turns that into true.
    EXPECT_TRUE(state.lookahead(false, [&seen](State& s) {
        seen.push_back(s.lookahead());
        const bool inner = s.lookahead(false, [&seen](State& t) {
            seen.push_back(t.lookahead());
            return t.lookahead(true, [&seen](State& u) {
                seen.push_back(u.lookahead());
                return false;
            });
        });
        seen.push_back(s.lookahead());
        return !inner;
    }));
    EXPECT_EQ(seen, (std::vector<Lookahead>{Lookahead::Negative, Lookahead::Positive,
                                            Lookahead::Positive, Lookahead::Negative}));
    EXPECT_EQ(state.lookahead(), Lookahead::None);
}

TEST(ParserState, RulesInsideLookaheadLeaveNoTokens) {
    State state("ab");
    // Rule a succeeds inside the predicate, and rule b succeeds inside a sequence that then fails
    // on "x". Neither pair may survive, though the predicate as a whole succeeds.
    EXPECT_TRUE(state.lookahead(true, [](State& s) {
        return s.rule(Rule::a, [](State& t) { return t.match_string("a"); }) &&
               !s.sequence([](State& t) {
                   return t.rule(Rule::b, [](State& u) { return u.match_string("b"); }) &&
                          t.match_string("x");
               });
    }));
    EXPECT_TRUE(state.queue().empty());
    EXPECT_EQ(state.position().pos(), 0U);
}

TEST(ParserState, LookaheadRollsBackTheStack) {
    State state("ab");
    // The push is undone even though the predicate succeeds, so a stack change made inside a
    // lookahead cannot be used after it.
    EXPECT_TRUE(state.lookahead(
        true, [](State& s) { return s.stack_push([](State& t) { return t.match_string("a"); }); }));
    EXPECT_TRUE(state.stack().is_empty());
}

class CallLimit : public ::testing::Test {
  protected:
    // The limit is process-wide, so it goes back to 0, meaning none, here rather than in the test
    // bodies; TearDown also runs after a failed assertion.
    void TearDown() override { vorn::set_call_limit(0); }
};

TEST_F(CallLimit, FourthCountedCallFailsWithoutRunningItsCallable) {
    vorn::set_call_limit(3);
    State state("aaaa");
    int runs = 0;
    auto counted = [&runs](State& s) {
        ++runs;
        return s.match_string("a");
    };
    EXPECT_TRUE(state.sequence(counted));
    EXPECT_TRUE(state.optional(counted));
    EXPECT_TRUE(state.rule(Rule::a, counted));
    // The limit counts as reached once the third call has been spent, before any call has been
    // refused.
    EXPECT_TRUE(state.reached_call_limit());
    // optional, repeat and a negated lookahead normally turn a failing callable into success. Past
    // the limit they return false themselves, so a refused call cannot pass for a match.
    EXPECT_FALSE(state.optional(counted));
    EXPECT_FALSE(state.repeat(counted));
    EXPECT_FALSE(state.lookahead(false, counted));
    EXPECT_EQ(runs, 3);
    EXPECT_TRUE(state.match_string("a"));  // terminals are not counted
}

TEST_F(CallLimit, IsReadWhenTheStateIsCreated) {
    State before("a");
    vorn::set_call_limit(1);
    // This state was built while no limit was set, so it has no tracker, and the later setting
    // does not reach it.
    EXPECT_FALSE(before.call_tracker().is_present());
    State after("a");
    EXPECT_EQ(after.call_tracker().limit(), std::optional<std::size_t>(1));
}

TEST(ParserState, TrackKeepsTheOneNestedRuleThatFailedAtTheSameOffset) {
    State state("xxxxxz");
    // Moving to offset 5 first makes the recorded attempt position distinguishable from a default
    // of 0.
    ASSERT_TRUE(state.skip(5));
    // Rules r and a both fail at offset 5. With a single nested attempt there, the inner rule is
    // kept as the more specific one and r is not added.
    EXPECT_FALSE(state.rule(Rule::r, [](State& s) {
        return s.rule(Rule::a, [](State& t) { return t.match_string("q"); });
    }));
    EXPECT_EQ(state.attempt_pos(), 5U);
    EXPECT_EQ(state.pos_attempts(), std::vector<Rule>{Rule::a});
}

TEST(ParserState, TrackReplacesSeveralNestedRulesByTheOuterOne) {
    State state("xxxxxz");
    ASSERT_TRUE(state.skip(5));
    // Both alternatives fail where r itself began, so the two nested entries give way to r alone.
    // Compare the single-attempt case above, where the nested rule stays.
    EXPECT_FALSE(state.rule(Rule::r, [](State& s) {
        return s.rule(Rule::a, [](State& t) { return t.match_string("q"); }) ||
               s.rule(Rule::b, [](State& t) { return t.match_string("w"); });
    }));
    EXPECT_EQ(state.pos_attempts(), std::vector<Rule>{Rule::r});
}

TEST(ParserState, TrackIgnoresAttemptsBehindTheFarthestOffset) {
    State state("ab");
    // Rule b fails at offset 1, and that record outlives the sequence's return to 0. The later
    // failure of rule a at 0 lies behind it and is dropped.
    EXPECT_FALSE(state.sequence([](State& s) {
        return s.match_string("a") && s.rule(Rule::b, [](State& t) { return t.match_string("x"); });
    }));
    EXPECT_EQ(state.position().pos(), 0U);
    EXPECT_FALSE(state.rule(Rule::a, [](State& s) { return s.match_string("z"); }));  // at 0
    EXPECT_EQ(state.attempt_pos(), 1U);
    EXPECT_EQ(state.pos_attempts(), std::vector<Rule>{Rule::b});
}

TEST(ParserState, RulesMatchingInsideNegationAreUnexpected) {
    State state("a");
    // Under negation the match is what makes the parse fail, so x is recorded as a negative
    // attempt rather than an expected one.
    EXPECT_FALSE(state.lookahead(false, [](State& s) {
        return s.rule(Rule::x, [](State& t) { return t.match_string("a"); });
    }));
    EXPECT_EQ(state.neg_attempts(), std::vector<Rule>{Rule::x});
    EXPECT_TRUE(state.pos_attempts().empty());
}

TEST(ParserState, AtomicRegionsAreNotTracked) {
    State state("a");
    EXPECT_FALSE(state.atomic(Atomicity::Atomic, [](State& s) {
        return s.rule(Rule::a, [](State& t) { return t.match_string("b"); });
    }));
    EXPECT_TRUE(state.pos_attempts().empty());
}

TEST(ParserState, TerminalsOfTheRuntime) {
    State state("Ab\xC3\xA9!");
    EXPECT_TRUE(state.start_of_input());
    EXPECT_TRUE(state.match_insensitive("aB"));
    EXPECT_FALSE(state.start_of_input());
    // The callable receives a decoded code point, not a byte: the two-byte sequence at offset 2 is
    // taken whole and the position becomes 4.
    EXPECT_TRUE(state.match_char_by([](char32_t c) { return c == U'\u00E9'; }));
    EXPECT_FALSE(state.match_char_by([](char32_t) { return false; }));
    // The "!" already stands at offset 4, so the search succeeds without moving; the found text
    // itself is not consumed.
    EXPECT_TRUE(state.skip_until("!", "?"));
    EXPECT_EQ(state.position().pos(), 4U);
    EXPECT_TRUE(state.skip(1));
    EXPECT_TRUE(state.end_of_input());
    // At the end of the input there is no character to offer, so this fails even with a callable
    // that accepts everything.
    EXPECT_FALSE(state.match_char_by([](char32_t) { return true; }));
    EXPECT_TRUE(state.skip_until("nowhere"));  // always succeeds
}

TEST(ParserState, LiteralsKeepTheirNulBytes) {
    // The explicit length is needed because building a string from a plain character pointer stops
    // at the first NUL.
    const std::string input("a\0b", 3);
    State state(input);
    // If the literal were cut at its NUL, only "a" would be compared and this would match.
    EXPECT_FALSE(state.match_string("a\0c"));
    EXPECT_TRUE(state.match_string("a\0b"));
    State other(input);
    EXPECT_TRUE(other.skip_until("\0b"));
    EXPECT_EQ(other.position().pos(), 1U);
}

// ---- the PUSH/POP stack ---------------------------------------------------------------------

// Pushes the given single-character texts, each matched from the input in order.
void push_all(State& state, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        // Each push consumes one character, so the position afterwards equals count and the last
        // character read is on top.
        ASSERT_TRUE(state.stack_push([](State& s) { return s.skip(1); }));
    }
}

TEST(ParserStateStack, PushStoresTheMatchedText) {
    State state("abc");
    EXPECT_TRUE(state.stack_push([](State& s) { return s.match_string("ab"); }));
    // A failed callable pushes nothing, so the earlier "ab" stays the only entry.
    EXPECT_FALSE(state.stack_push([](State& s) { return s.match_string("x"); }));
    ASSERT_EQ(state.stack().len(), 1U);
    EXPECT_EQ(state.stack().peek()->as_str(), "ab");
}

TEST(ParserStateStack, PeekPopDrop) {
    State state("abbbx");
    push_all(state, 2);  // stack: a, b (b on top)
    EXPECT_TRUE(state.stack_peek());
    EXPECT_EQ(state.stack().len(), 2U);
    EXPECT_TRUE(state.stack_pop());
    EXPECT_EQ(state.stack().len(), 1U);
    EXPECT_FALSE(state.stack_pop());  // "a" is on top, the input has "x"
    EXPECT_EQ(state.stack().len(), 1U);
    EXPECT_EQ(state.position().pos(), 4U);
    EXPECT_TRUE(state.stack_drop());
    EXPECT_FALSE(state.stack_drop());
    EXPECT_FALSE(state.stack_peek());  // empty: fail without moving
    EXPECT_FALSE(state.stack_pop());
    EXPECT_EQ(state.position().pos(), 4U);
}

TEST(ParserStateStack, PeekAllMatchesFromTheTopDown) {
    State state("abba");
    push_all(state, 2);
    // With "b" on top of "a" the text to match is "ba", found at offsets 2 to 4. Peeking leaves
    // both entries in place.
    EXPECT_TRUE(state.stack_match_peek());
    EXPECT_EQ(state.position().pos(), 4U);
    EXPECT_EQ(state.stack().len(), 2U);
    State empty("x");
    EXPECT_TRUE(empty.stack_match_peek());
    EXPECT_EQ(empty.position().pos(), 0U);
}

TEST(ParserStateStack, PopAllMatchesFromTheTopDownAndEmpties) {
    State state("abab");
    push_all(state, 2);
    EXPECT_FALSE(state.stack_match_pop());  // needs "ba"
    EXPECT_EQ(state.position().pos(), 2U);
    EXPECT_EQ(state.stack().len(), 2U);
    State good("abba");
    push_all(good, 2);
    EXPECT_TRUE(good.stack_match_pop());
    EXPECT_TRUE(good.stack().is_empty());
    EXPECT_TRUE(good.end_of_input());
}

TEST(ParserStateStack, PeekSlices) {
    // Stack "c", "b", "a" with "a" pushed last.
    struct Row {
        // Indexes count from the bottom, and a negative one counts back from the top: with three
        // entries -2 means index 1. -4 falls below the bottom and fails.
        std::int32_t start;
        // The end is exclusive, and no value means up to the top. So 1 to 2 and 1 to -1 both
        // select just "b", while 2 to -2 resolves to 2 to 1, an empty slice that succeeds without
        // consuming.
        std::optional<std::int32_t> end;
        MatchDir dir;
        std::string_view rest;  // input after the stack texts
        bool ok;
        std::size_t consumed;
    };
    const Row rows[] = {
        {0, std::nullopt, MatchDir::BottomToTop, "cba", true, 3},
        {0, std::nullopt, MatchDir::TopToBottom, "abc", true, 3},
        {1, 2, MatchDir::BottomToTop, "b", true, 1},
        {1, -1, MatchDir::BottomToTop, "b", true, 1},
        {2, -2, MatchDir::BottomToTop, "", true, 0},
        {2, 1, MatchDir::BottomToTop, "", true, 0},
        {-2, std::nullopt, MatchDir::BottomToTop, "ba", true, 2},
        {3, std::nullopt, MatchDir::BottomToTop, "", true, 0},
        {0, std::nullopt, MatchDir::BottomToTop, "cbx", false, 0},
        {4, std::nullopt, MatchDir::BottomToTop, "", false, 0},  // start beyond the stack
        {0, 4, MatchDir::BottomToTop, "cba", false, 0},          // end beyond the stack
        {-4, std::nullopt, MatchDir::BottomToTop, "cba", false, 0},
    };
    for (const Row& row : rows) {
        // The leading "cba" is there for push_all to consume, which leaves c at the bottom and a
        // on top; matching starts at offset 3.
        const std::string input = "cba" + std::string(row.rest);
        State state(input);
        push_all(state, 3);
        EXPECT_EQ(state.stack_match_peek_slice(row.start, row.end, row.dir), row.ok)
            << row.start << ".." << (row.end ? std::to_string(*row.end) : "");
        // Failing rows expect 0 consumed. For "cbx" two texts match before the third fails, and
        // the position must still return to 3.
        EXPECT_EQ(state.position().pos(), 3 + row.consumed) << row.start;
        EXPECT_EQ(state.stack().len(), 3U);
    }
}

TEST(ParserStateStack, RestoreOnErrUndoesPushesAndPopsOnlyOnFailure) {
    State state("abc");
    push_all(state, 1);
    // The callable drops "a", pushes "b" and then fails on "x". The dropped entry has to come
    // back, so removing the new pushes alone would not be enough.
    EXPECT_FALSE(state.restore_on_err([](State& s) {
        return s.stack_drop() && s.stack_push([](State& t) { return t.skip(1); }) &&
               s.match_string("x");
    }));
    ASSERT_EQ(state.stack().len(), 1U);
    EXPECT_EQ(state.stack().peek()->as_str(), "a");
    EXPECT_EQ(state.position().pos(), 2U);  // position is left to the callable
    EXPECT_TRUE(state.restore_on_err([](State& s) { return s.stack_drop(); }));
    EXPECT_TRUE(state.stack().is_empty());
}

// ---- nesting depth --------------------------------------------------------------------------

// value = "[" value "]" | "x", hand-written the way generated code nests.
bool nested(State& state) {
    return state.rule(Rule::a, [](State& s) {
        // The sequence gives back the "[" when the inner value or the closing bracket fails, so
        // "x" is tried from the position where the rule began. Each level recurses on the native
        // stack through both a rule and a sequence.
        return s.sequence([](State& t) {
            return t.match_string("[") && nested(t) && t.match_string("]");
        }) || s.match_string("x");
    });
}

TEST(ParserStateDepth, DeepInputHitsTheLimitInsteadOfTheGuardPage) {
    const std::string deep = std::string(1'000'000, '[') + "x" + std::string(1'000'000, ']');
    State state(deep);
    EXPECT_FALSE(nested(state));
    ASSERT_TRUE(state.depth_limit_position());
    // Every level consumes one "[" before going deeper, so the recorded position tells how deep
    // the parse got.
    EXPECT_GT(*state.depth_limit_position(), 100U);
    // Every counted call fails from then on, even at shallow depth.
    EXPECT_FALSE(state.sequence([](State&) { return true; }));
}

TEST(ParserStateDepth, WorksOnAThreadWithTheDefaultStack) {
    const std::string deep = std::string(1'000'000, '[');
    bool limited = false;
    std::thread worker([&] {
        State state(deep);
        static_cast<void>(nested(state));
        // The result is carried out in a plain bool and read after join, which orders the write
        // before the read.
        limited = state.depth_limit_position().has_value();
    });
    worker.join();
    EXPECT_TRUE(limited);
}

TEST(ParserStateDepth, UserBudgetIsHonoured) {
    vorn::set_stack_budget(64 * 1024);
    const std::string input = std::string(100'000, '[') + "x";
    State state(input);
    // Resetting before the parse shows that the state keeps the budget it was built with. It also
    // puts the setting back before an assertion can leave the test early.
    vorn::set_stack_budget(0);
    EXPECT_FALSE(nested(state));
    ASSERT_TRUE(state.depth_limit_position());
    const std::size_t small_depth = *state.depth_limit_position();

    // Built after the reset, this state has the default budget. It must reach the limit at a later
    // offset on the same input, which shows that the small budget made the difference.
    State roomy(input);
    EXPECT_FALSE(nested(roomy));
    ASSERT_TRUE(roomy.depth_limit_position());
    EXPECT_LT(small_depth, *roomy.depth_limit_position());
}

TEST(ParserStateDepth, ModerateNestingIsUnaffected) {
    const std::string input = std::string(1000, '[') + "x" + std::string(1000, ']');
    State state(input);
    EXPECT_TRUE(nested(state));
    EXPECT_FALSE(state.depth_limit_position());
    EXPECT_TRUE(state.end_of_input());
}

}  // namespace

namespace {

// Drives nested sequences, predicates and restore_on_err with random stack operations inside,
// and checks after every rollback that the stack is what a full copy taken at entry says.
struct StackFuzz {
    State& state;
    unsigned seed;
    // Shared by all levels of one run, this bounds the total number of steps, so the random
    // recursion ends.
    int budget = 4000;

    unsigned next(unsigned n) {
        // A linear congruential step, relying on unsigned wraparound; the result comes from the
        // upper bits because the low ones repeat quickly. Seed 1 becomes 1103527590, whose upper
        // half is 16838, and 16838 % 3 = 2 sends the first nested call to restore_on_err. n must
        // not be 0.
        seed = seed * 1103515245U + 12345U;
        return (seed >> 16) % n;
    }

    // Copies each text into its own string, so a snapshot is unaffected by later stack operations.
    std::vector<std::string> contents() const {
        std::vector<std::string> out;
        for (const auto& element : state.stack().elements()) {
            out.emplace_back(element.as_str());
        }
        return out;
    }

    // Runs a random mix of operations; returns whether the enclosing combinator should succeed.
    bool body(int depth) {
        const unsigned steps = next(5);
        for (unsigned i = 0; i < steps && budget > 0; ++i) {
            --budget;
            // Of six equally weighted values, 0 pushes, 1 drops, 2 and 3 open a nested combinator,
            // and the other two only use up budget.
            switch (next(6)) {
                case 0:
                    static_cast<void>(state.stack_push([](State& s) { return s.skip(1); }));
                    break;
                case 1:
                    static_cast<void>(state.stack_drop());
                    break;
                case 2:
                case 3:
                    // Caps the native recursion. At depth 12 a nesting step does nothing, though
                    // it has already been charged to the budget.
                    if (depth < 12) {
                        nested(depth + 1);
                    }
                    break;
                default:
                    break;
            }
        }
        // About two bodies in three report success, so both commits and rollbacks occur at many
        // depths.
        return next(3) != 0;
    }

    // Returns void because the fatal assertions need it. A failed one leaves just this level, and
    // the enclosing bodies carry on until the test checks for it.
    void nested(int depth) {
        const std::vector<std::string> before = contents();
        const std::size_t position = state.position().pos();
        switch (next(3)) {
            case 0: {
                std::vector<std::string> after;
                // The second snapshot is taken as the body succeeds, before the sequence finishes,
                // and the comma expression then yields true. A successful sequence must keep
                // exactly those texts; a failed one must return to the entry copy.
                if (!state.sequence(
                        [&](State&) { return body(depth) && (after = contents(), true); })) {
                    ASSERT_EQ(contents(), before) << "sequence at depth " << depth;
                } else {
                    ASSERT_EQ(contents(), after);
                }
                break;
            }
            case 1:
                // The kind of predicate is random and its result is ignored, because stack and
                // position must be restored either way.
                static_cast<void>(
                    state.lookahead(next(2) == 0, [&](State&) { return body(depth); }));
                ASSERT_EQ(contents(), before) << "lookahead at depth " << depth;
                ASSERT_EQ(state.position().pos(), position);
                break;
            default:
                // Only the stack is compared here, and only on failure, since this combinator does
                // not restore the position.
                if (!state.restore_on_err([&](State&) { return body(depth); })) {
                    ASSERT_EQ(contents(), before) << "restore_on_err at depth " << depth;
                }
                break;
        }
    }
};

TEST(ParserStateStack, RollbacksAgreeWithFullCopies) {
    // Long enough for every push: at most 4000 budgeted steps and 2 initial pushes consume one
    // byte each.
    const std::string input(20000, 'x');
    for (unsigned seed = 1; seed <= 200; ++seed) {
        State state(input);
        // Only the first two members are given, so budget starts at its default of 4000 for each
        // seed.
        StackFuzz fuzz{state, seed};
        // Start some runs with a non-empty stack, so both kinds of checkpoint are exercised.
        for (unsigned i = 0; i < seed % 3; ++i) {
            ASSERT_TRUE(state.stack_push([](State& s) { return s.skip(1); }));
        }
        fuzz.nested(0);
        // A fatal assertion inside nested does not end this function, so the failure is picked up
        // here and the seed reported for replaying the run.
        if (::testing::Test::HasFatalFailure()) {
            FAIL() << "seed " << seed;
        }
    }
}

}  // namespace
