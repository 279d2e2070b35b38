// The implicit skip, `ParserState::implicit_skip_with`: its loop for each set of rules against
// the loop written out with the combinators, and each fast path against the loop alone. The
// same outcome and position on the fast path; on an exact state, with error detail on or under
// a call limit, also the same rule attempts, detailed record and call count. And where the
// loop stops.

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "state_outcome.hpp"
#include "test_rules.hpp"
#include "vorn/byte_set.hpp"
#include "vorn/implicit_skip.hpp"
#include "vorn/literal_set.hpp"
#include "vorn/next_symbols.hpp"
#include "vorn/parser_state.hpp"
#include "vorn/settings.hpp"

namespace {

using vorn::Atomicity;
using vorn::no_skip_rule;
using vorn::SetMember;
using vorn_test::Outcome;
using vorn_test::Rule;
using State = vorn::ParserState<Rule>;
using Op = std::function<bool(State&)>;
namespace fast_skip = vorn::fast_skip;

// `WHITESPACE = _{ " " | "\n" }`, its set and its literals.
constexpr SetMember blank_members[] = {SetMember::literal(' '), SetMember::literal('\n')};
constexpr vorn::ByteSet blank{blank_members};
constexpr std::string_view blank_strings[] = {" ", "\n"};
constexpr vorn::LiteralSet blank_literals{blank_strings};

bool whitespace(State& s) {
    return s.atomic(Atomicity::Atomic,
                    [](State& t) { return t.match_string(" ") || t.match_string("\n"); });
}

// `COMMENT = { "#" ~ (!"\n" ~ ANY)* }`, a rule of its own so that its failures are recorded.
bool comment(State& s) {
    return s.rule(Rule::c, [](State& t) {
        return t.atomic(Atomicity::Atomic, [](State& u) {
            return u.sequence([](State& v) {
                return v.match_string("#") && v.repeat([](State& w) {
                    return w.sequence([](State& x) {
                        return x.lookahead(false, [](State& y) { return y.match_string("\n"); }) &&
                               x.skip(1);
                    });
                });
            });
        });
    });
}

// Where no comment starts, and where neither rule does.
constexpr vorn::NextSymbols no_comment = vorn::NextSymbols::all_but("#");
constexpr vorn::NextSymbols neither = vorn::NextSymbols::all_but(" \n#");

// The loops written out with the combinators, outside atomic state.
bool written_out(State& s, const Op& loop) {
    if (s.atomicity() != Atomicity::NonAtomic) {
        return true;
    }
    return s.implicit_skip([&loop](State& t) { return loop(t); });
}

bool whitespace_loop(State& s) {
    return written_out(s, [](State& t) { return t.repeat(whitespace); });
}

bool comment_loop(State& s) {
    return written_out(s, [](State& t) { return t.repeat(comment); });
}

bool both_loop(State& s) {
    return written_out(s, [](State& t) {
        return t.sequence([](State& u) {
            return u.repeat(whitespace) && u.repeat([](State& v) {
                return v.sequence([](State& w) { return comment(w) && w.repeat(whitespace); });
            });
        });
    });
}

struct Case {
    const char* name;
    Op skip;
    Op written;  // the same skip written out
};

std::vector<Case> cases() {
    return {
        {"WHITESPACE*", [](State& s) { return s.implicit_skip_with(whitespace, no_skip_rule); },
         whitespace_loop},
        {"COMMENT*", [](State& s) { return s.implicit_skip_with(no_skip_rule, comment); },
         comment_loop},
        {"both", [](State& s) { return s.implicit_skip_with(whitespace, comment); }, both_loop},
        {"whitespace(set)",
         [](State& s) {
             return s.implicit_skip_with(whitespace, no_skip_rule, fast_skip::whitespace(blank));
         },
         whitespace_loop},
        {"whitespace(literals)",
         [](State& s) {
             return s.implicit_skip_with(whitespace, no_skip_rule,
                                         fast_skip::whitespace(blank_literals));
         },
         whitespace_loop},
        {"comments",
         [](State& s) {
             return s.implicit_skip_with(no_skip_rule, comment, fast_skip::comments(no_comment));
         },
         comment_loop},
        {"whitespace_and_comments(set)",
         [](State& s) {
             return s.implicit_skip_with(whitespace, comment,
                                         fast_skip::whitespace_and_comments(blank, no_comment));
         },
         both_loop},
        {"whitespace_and_comments(literals)",
         [](State& s) {
             return s.implicit_skip_with(
                 whitespace, comment,
                 fast_skip::whitespace_and_comments(blank_literals, no_comment));
         },
         both_loop},
        {"nothing_at, whitespace",
         [](State& s) {
             return s.implicit_skip_with(whitespace, no_skip_rule, fast_skip::nothing_at(neither));
         },
         whitespace_loop},
        {"nothing_at, both",
         [](State& s) {
             return s.implicit_skip_with(whitespace, comment, fast_skip::nothing_at(neither));
         },
         both_loop},
        // Closures that capture, as an interpreter passes them.
        {"both, capturing",
         [](State& s) {
             const Op rules[] = {whitespace, comment};
             return s.implicit_skip_with([&rules](State& t) { return rules[0](t); },
                                         [&rules](State& t) { return rules[1](t); },
                                         fast_skip::whitespace_and_comments(blank, no_comment));
         },
         both_loop},
    };
}

const std::vector<std::string> inputs = {
    "", "y", "  y", " \n y", "#c\ny", "  #c\n #d\n\n y", "#c", "# unterminated", " #c \n#\n z",
};

// What a run of `skip ~ "y"` as rule `a` shows.
Outcome run(const Op& skip, const std::string& input, Atomicity atomicity,
            vorn::Run how = vorn::Run::Fast) {
    State state(input, how);
    const bool ok = state.atomic(atomicity, [&skip](State& s) {
        return s.rule(Rule::a, [&skip](State& t) {
            return t.sequence([&skip](State& u) { return skip(u) && u.match_string("y"); });
        });
    });
    return Outcome::of(state, ok);
}

using ImplicitSkip = vorn_test::ModeTest;

TEST_P(ImplicitSkip, GivesWhatTheLoopWrittenOutGives) {
    for (const Case& c : cases()) {
        for (const std::string& input : inputs) {
            for (const Atomicity atomicity : {Atomicity::NonAtomic, Atomicity::CompoundAtomic}) {
                SCOPED_TRACE(std::string(c.name) + " on \"" + input + "\", atomicity " +
                             std::to_string(static_cast<int>(atomicity)));
                const vorn::Run how = GetParam().run;
                EXPECT_EQ(run(c.skip, input, atomicity, how),
                          run(c.written, input, atomicity, how));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, ImplicitSkip, ::testing::ValuesIn(vorn_test::modes()),
                         [](const auto& info) { return std::string(info.param.name); });

// A small call limit stops the skip where it stops the loop written out.
TEST(ImplicitSkipCallLimit, StopsWhereTheLoopWrittenOutStops) {
    for (std::size_t limit = 1; limit < 24; ++limit) {
        vorn::set_call_limit(limit);
        for (const Case& c : cases()) {
            for (const std::string& input : inputs) {
                SCOPED_TRACE(std::string(c.name) + " on \"" + input + "\", limit " +
                             std::to_string(limit));
                EXPECT_EQ(run(c.skip, input, Atomicity::NonAtomic),
                          run(c.written, input, Atomicity::NonAtomic));
            }
        }
    }
    vorn::set_call_limit(0);
}

// Where the skip stops, on an exact state and on the fast path.
TEST(ImplicitSkipLoop, StopsAfterTheLastRuleThatMatched) {
    const struct {
        const char* input;
        std::size_t whitespace;  // where `WHITESPACE*` stops
        std::size_t comments;    // `COMMENT*`
        std::size_t both;        // `WHITESPACE* ~ (COMMENT ~ WHITESPACE*)*`
    } rows[] = {
        {"", 0, 0, 0},          {"  y", 2, 0, 2},      {"#c\n#d\ny", 0, 2, 6},
        {" #c\n  #d", 1, 0, 8}, {"#c#d\n y", 0, 4, 6}, {"\n\n#", 2, 0, 3},
    };
    for (const auto& row : rows) {
        for (const vorn::Run how : {vorn::Run::Exact, vorn::Run::Fast}) {
            SCOPED_TRACE(std::string(row.input) + (how == vorn::Run::Fast ? ", fast" : ", exact"));
            State ws(row.input, how);
            ASSERT_TRUE(
                ws.implicit_skip_with(whitespace, no_skip_rule, fast_skip::whitespace(blank)));
            EXPECT_EQ(ws.position().pos(), row.whitespace);
            State comments(row.input, how);
            ASSERT_TRUE(comments.implicit_skip_with(no_skip_rule, comment,
                                                    fast_skip::comments(no_comment)));
            EXPECT_EQ(comments.position().pos(), row.comments);
            State both(row.input, how);
            ASSERT_TRUE(both.implicit_skip_with(
                whitespace, comment, fast_skip::whitespace_and_comments(blank, no_comment)));
            EXPECT_EQ(both.position().pos(), row.both);
        }
    }
}

}  // namespace
