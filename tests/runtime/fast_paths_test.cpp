// The fast operations of the parser state against the plain combinator calls they stand for:
// the same outcome and position on the fast path; on an exact state, or with error detail on or
// a call limit in force, where they take the plain path, also the same rule attempts, detailed
// record and call count. And `vorn::state`'s two runs.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "state_outcome.hpp"
#include "test_rules.hpp"
#include "vorn/byte_set.hpp"
#include "vorn/parser_state.hpp"
#include "vorn/settings.hpp"
#include "vorn/state.hpp"

namespace {

using vorn::Atomicity;
using vorn::SetMember;
using vorn_test::Outcome;
using vorn_test::Rule;
using State = vorn::ParserState<Rule>;
using Op = std::function<bool(State&)>;

// `"\"" | "\\" | '\u{00}'..'\u{1f}'`, as JSON strings end their runs of plain characters.
constexpr SetMember stop_members[] = {SetMember::literal('"'), SetMember::literal('\\'),
                                      SetMember::range(0, 0x1F)};
constexpr vorn::ByteSet stop{stop_members};
// `" " | "\t" | ^"x" | '0'..'9'`
constexpr SetMember mixed_members[] = {SetMember::literal(' '), SetMember::literal('\t'),
                                       SetMember::insensitive('x'), SetMember::range('0', '9')};
constexpr vorn::ByteSet mixed{mixed_members};

static_assert(stop.contains('"') && stop.contains('\\') && stop.contains(0) &&
              stop.contains(0x1F) && !stop.contains(' ') && !stop.contains(0xC3));
static_assert(mixed.contains('x') && mixed.contains('X') && mixed.contains('5') &&
              !mixed.contains('y') && !mixed.contains(0x80));

// The plain choice of `mixed`'s members.
bool mixed_choice(State& s) {
    return s.match_string(" ") || s.match_string("\t") || s.match_insensitive("x") ||
           s.match_range('0', '9');
}

bool stop_choice(State& s) {
    return s.match_string("\"") || s.match_string("\\") || s.match_range(0, 0x1F);
}

// `!stop ~ ANY`, in atomic state.
bool not_stop_then_any(State& s) {
    return s.sequence([](State& t) {
        return t.lookahead(false, [](State& u) { return stop_choice(u); }) && t.skip(1);
    });
}

// `"\\" ~ ("n" | "u" ~ ASCII_DIGIT)`: the other alternative of an escaped string.
bool escape(State& s) {
    return s.sequence([](State& t) {
        return t.match_string("\\") && (t.match_string("n") || t.sequence([](State& u) {
                   return u.match_string("u") && u.match_range('0', '9');
               }));
    });
}

// A rule around each operation, so that failures leave rule attempts behind.
Op in_rule(Op op) {
    return [op](State& s) { return s.rule(Rule::a, [&op](State& t) { return op(t); }); };
}

std::vector<std::string> bare_inputs() {
    return {"", "-", "x-", "x12-", "x1", "y-", "x9z"};
}

// The plain calls the bare combinator rows stand for.
bool plain_bare(State& s) {
    return s.atomic(Atomicity::Atomic, [](State& t) {
        return t.sequence([](State& u) {
            return u.optional([](State& v) {
                return v.match_string("x") &&
                       v.repeat([](State& w) { return w.match_range('0', '9'); });
            }) && u.match_string("-");
        });
    });
}

struct Case {
    const char* name;
    std::vector<std::string> inputs;
    Op fast;
    Op plain;
};

std::vector<Case> cases() {
    return {
        {"match_set",
         {"", " ", "X1", "y", "\xC3\xA9"},
         in_rule([](State& s) { return s.match_set(mixed); }),
         in_rule(mixed_choice)},
        {"repeat_set",
         {"", "  x9X\t-", "y", "1234567890"},
         [](State& s) { return s.repeat_set(mixed) && s.match_string("-"); },
         [](State& s) {
             return s.repeat([](State& t) { return mixed_choice(t); }) && s.match_string("-");
         }},
        {"repeat_not_set",
         {"", "abc\"", "caf\xC3\xA9 \xF0\x9F\x98\x80\\", "no end", "\x01"},
         [](State& s) { return s.repeat_not_set(stop) && s.match_string("\""); },
         [](State& s) {
             return s.repeat([](State& t) { return not_stop_then_any(t); }) && s.match_string("\"");
         }},
        {"repeat_not_set_or",
         {"", "a\\nb\\u1c\"", "\\x", "\\u\"", "plain\""},
         [](State& s) {
             return s.repeat_not_set_or(stop, [](State& t) { return escape(t); }) &&
                    s.match_string("\"");
         },
         [](State& s) {
             return s.repeat([](State& t) { return not_stop_then_any(t) || escape(t); }) &&
                    s.match_string("\"");
         }},
        {"repeat_set_or",
         {"", "1 2-", "x\\n9", "\\q"},
         [](State& s) {
             return s.repeat_set_or(mixed, [](State& t) { return escape(t); }) &&
                    s.match_string("-");
         },
         [](State& s) {
             return s.repeat([](State& t) { return mixed_choice(t) || escape(t); }) &&
                    s.match_string("-");
         }},
        // `("x" ~ '0'..'9'*)? ~ "-"` in an atomic region: captureless lambdas, which the plain
        // path takes by pointer ...
        {"bare_combinators", bare_inputs(),
         [](State& s) {
             return s.bare_atomic(Atomicity::Atomic, [](State& t) {
                 return t.bare_sequence([](State& u) {
                     return u.bare_optional([](State& v) {
                         return v.match_string("x") &&
                                v.bare_repeat([](State& w) { return w.match_range('0', '9'); });
                     }) && u.match_string("-");
                 });
             });
         },
         plain_bare},
        // ... and capturing ones, which it takes inline.
        {"bare_combinators_capturing", bare_inputs(),
         [](State& s) {
             const char* dash = "-";
             return s.bare_atomic(Atomicity::Atomic, [&](State& t) {
                 return t.bare_sequence([&](State& u) {
                     return u.bare_optional([&](State& v) {
                         return v.match_string("x") &&
                                v.bare_repeat([&](State& w) { return w.match_range('0', '9'); });
                     }) && u.match_string(dash);
                 });
             });
         },
         plain_bare},
    };
}

Outcome run(const Op& op, const std::string& input, vorn::Run how = vorn::Run::Fast) {
    State state(input, how);
    // In atomic state, as the fast loops are used.
    const bool ok = state.atomic(Atomicity::Atomic, [&op](State& s) { return op(s); });
    return Outcome::of(state, ok);
}

using FastPaths = vorn_test::ModeTest;

TEST_P(FastPaths, GiveWhatThePlainCallsGive) {
    for (const Case& c : cases()) {
        for (const std::string& input : c.inputs) {
            SCOPED_TRACE(std::string(c.name) + " on \"" + input + "\"");
            EXPECT_EQ(run(c.fast, input), run(c.plain, input));
        }
    }
    vorn::set_call_limit(0);
}

// A small call limit stops the fast operations where it stops the plain calls.
TEST(FastPathsCallLimit, StopsWhereThePlainCallsStop) {
    for (std::size_t limit = 1; limit < 12; ++limit) {
        vorn::set_call_limit(limit);
        for (const Case& c : cases()) {
            for (const std::string& input : c.inputs) {
                SCOPED_TRACE(std::string(c.name) + " on \"" + input + "\", limit " +
                             std::to_string(limit));
                EXPECT_EQ(run(c.fast, input), run(c.plain, input));
            }
        }
    }
    vorn::set_call_limit(0);
}

INSTANTIATE_TEST_SUITE_P(Modes, FastPaths, ::testing::ValuesIn(vorn_test::modes()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FastPathsNextSymbol, IsTheByteOrTheEnd) {
    State state("\xC3\xA9");
    EXPECT_EQ(state.next_symbol(), 0xC3);
    state.skip(1);
    EXPECT_EQ(state.next_symbol(), State::end_symbol);
}

}  // namespace

namespace {

// `vorn::state` with `Run::Fast`: a success is the fast run's, a failure is run again exactly,
// and either way the result is what the exact run alone gives.
TEST(TwoRuns, GiveWhatTheExactRunGives) {
    // `a = { "x" ~ b }`, `b = { "y" | "z" }`, made by hand: the rules record their failures.
    const auto parse = [](State& s) {
        return s.rule(Rule::a, [](State& t) {
            return t.sequence([](State& u) {
                return u.match_string("x") &&
                       u.rule(Rule::b, [](State& v) { return v.match_set(mixed); });
            });
        });
    };
    for (const char* input : {"x1", "x", "y", "x-", ""}) {
        SCOPED_TRACE(input);
        int fast_calls = 0;
        int exact_calls = 0;
        const auto fast = vorn::state<Rule>(
            input,
            [&](State& s) {
                ++fast_calls;
                return parse(s);
            },
            vorn::Run::Fast);
        const auto exact = vorn::state<Rule>(input, [&](State& s) {
            ++exact_calls;
            return parse(s);
        });
        ASSERT_EQ(fast.has_value(), exact.has_value());
        if (exact.has_value()) {
            EXPECT_EQ(fast_calls, 1);
            EXPECT_EQ(fast.value().flatten().size(), exact.value().flatten().size());
        } else {
            EXPECT_EQ(fast_calls, 2);
            EXPECT_EQ(fast.error().format(), exact.error().format());
        }
        EXPECT_EQ(exact_calls, 1);
    }
}

}  // namespace
