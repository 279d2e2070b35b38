// Expression code: every form in both contexts, the flattening of sequences and choices, the
// layout a user reads, and trees deeper than the stack.

#include <gtest/gtest.h>

#include <iterator>
#include <optional>
#include <string>

#include "base/depth_guard.hpp"
#include "base/failure.hpp"
#include "code_test_support.hpp"
#include "emit_test_support.hpp"

namespace {

using namespace emit_test;
using code_test::generate_expr;
using code_test::generate_expr_atomic;

// One table case: an expression and the code it must print. Both expected texts are written the
// way `one_line` leaves them, with one space where the printer broke a line, so a new row must not
// contain line breaks. `name` is not compared; it labels the row in a failure message.
struct FormRow {
    const char* name;
    OptimizedExpr expr;
    // The code outside atomic context. It also serves as the atomic expectation when `atomic_code`
    // is null.
    const char* code;
    // The atomic code where it differs, else nullptr.
    const char* atomic_code;
};

// Prints each expression of the half-open range [begin, end) twice, once per context, and compares
// both after `one_line`, so a change of line width does not disturb the tables. `EXPECT_EQ` lets
// the test go on, so a wrong row does not hide the rows after it.
void expect_forms(const FormRow* begin, const FormRow* end) {
    for (const FormRow* row = begin; row != end; ++row) {
        EXPECT_EQ(one_line(generate_expr(row->expr)), row->code) << row->name;
        // Null does not skip the atomic check. It claims that both contexts print the same text,
        // and the next line tests that claim, so a form that starts to differ between contexts
        // fails until its row gets an atomic text.
        const char* atomic = row->atomic_code != nullptr ? row->atomic_code : row->code;
        EXPECT_EQ(one_line(generate_expr_atomic(row->expr)), atomic) << row->name << " (atomic)";
    }
}

// Three rows have two texts: the sequence, the repetition and the sequence under restore. Outside
// atomic context `hidden::skip(state)` goes between elements. A repetition needs it before each
// item but the first, so it prints the first item inside an optional, followed by a repeat whose
// inner sequence pairs a skip with the next item. In atomic context the same expression is a
// single `state.repeat`.
TEST(ExprCode, EveryForm) {
    // A character range uses the first character of each bound, decoded from UTF-8: "ab" gives
    // U'a', and the four bytes F0 9F 98 80 followed by x give U'\U0001F600'. A line break inside a
    // literal is printed as the escape \012, so `one_line` cannot mistake it for layout. An empty
    // list of strings has its own form, a null pointer with the count 0.
    const FormRow rows[] = {
        {"literal", lit("a"), R"(state.match_string("a"))", nullptr},
        {"empty literal", lit(""), R"(state.match_string(""))", nullptr},
        {"literal with quote and backslash", lit("\"\\"), R"(state.match_string("\"\\"))", nullptr},
        {"insensitive literal", insens("Ab"), R"(state.match_insensitive("Ab"))", nullptr},
        {"character range", range("a", "z"), "state.match_range(U'a', U'z')", nullptr},
        {"character range of first characters", range("ab", "\xF0\x9F\x98\x80x"),
         R"(state.match_range(U'a', U'\U0001F600'))", nullptr},
        {"identifier", id("ANY"), "visible::ANY(state)", nullptr},
        {"identifier needing an underscore", id("char"), "visible::char_(state)", nullptr},
        {"peek slice", peek(1, -1),
         "state.stack_match_peek_slice(1, ::std::optional<::std::int32_t>(-1), "
         "::vorn::MatchDir::BottomToTop)",
         nullptr},
        {"peek slice without end", peek(0, std::nullopt),
         "state.stack_match_peek_slice(0, ::std::nullopt, ::vorn::MatchDir::BottomToTop)", nullptr},
        {"positive predicate", pos(id("a")),
         "state.lookahead(true, [](::vorn::ParserState<Rule>& state) { return visible::a(state); "
         "})",
         nullptr},
        {"negative predicate", neg(id("EOI")),
         "state.lookahead(false, [](::vorn::ParserState<Rule>& state) { return "
         "visible::EOI(state); })",
         nullptr},
        {"sequence", seq(id("a"), id("b")),
         "state.sequence([](::vorn::ParserState<Rule>& state) { return visible::a(state) && "
         "hidden::skip(state) && "
         "visible::b(state); })",
         "state.sequence([](::vorn::ParserState<Rule>& state) { return visible::a(state) && "
         "visible::b(state); })"},
        {"choice", choice(id("a"), id("b")), "(visible::a(state) || visible::b(state))", nullptr},
        {"optional", opt(id("a")),
         "state.optional([](::vorn::ParserState<Rule>& state) { return visible::a(state); })",
         nullptr},
        {"repeat", rep(lit("a")),
         "state.sequence([](::vorn::ParserState<Rule>& state) { return "
         "state.optional([](::vorn::ParserState<Rule>& state) { return "
         "state.match_string(\"a\") && state.repeat([](::vorn::ParserState<Rule>& state) { return "
         "state.sequence([](::vorn::ParserState<Rule>& state) { return hidden::skip(state) && "
         "state.match_string(\"a\"); }); }); }); })",
         R"(state.repeat([](::vorn::ParserState<Rule>& state) { return state.match_string("a"); }))"},
        {"skip until one string", skip_until({"a"}), R"(state.skip_until("a"))", nullptr},
        {"skip until several strings", skip_until({"*/", "\n"}),
         R"(state.skip_until("*/", "\012"))", nullptr},
        {"skip until nothing", skip_until({}), "state.skip_until(nullptr, 0)", nullptr},
        {"push", push(lit("x")),
         R"(state.stack_push([](::vorn::ParserState<Rule>& state) { return state.match_string("x"); }))",
         nullptr},
        {"restore on error", restore(seq(push(id("a")), id("b"))),
         "state.restore_on_err([](::vorn::ParserState<Rule>& state) { return "
         "state.sequence([](::vorn::ParserState<Rule>& state) { return "
         "state.stack_push([](::vorn::ParserState<Rule>& state) { return visible::a(state); }) && "
         "hidden::skip(state) "
         "&& visible::b(state); }); })",
         "state.restore_on_err([](::vorn::ParserState<Rule>& state) { return "
         "state.sequence([](::vorn::ParserState<Rule>& state) { return "
         "state.stack_push([](::vorn::ParserState<Rule>& state) { return visible::a(state); }) && "
         "visible::b(state); "
         "}); })"},
    };
    expect_forms(std::begin(rows), std::end(rows));
}

// The printer collects elements by walking down right operands, so a ~ (b ~ c) becomes one call
// with three elements and, outside atomic context, two skips. A sequence that is a left operand
// keeps a `state.sequence` of its own, which makes (a ~ b) ~ c a call inside a call.
TEST(ExprCode, SequencesFlattenThroughRightOperandsOnly) {
    // The parentheses around a choice used as an element matter: `&&` binds tighter than `||` in
    // C++, so without them `a && b || c` would accept c alone, without a before it.
    const FormRow rows[] = {
        {"nested to the right: one call", seq(id("a"), seq(id("b"), id("c"))),
         "state.sequence([](::vorn::ParserState<Rule>& state) { return visible::a(state) && "
         "hidden::skip(state) && "
         "visible::b(state) && hidden::skip(state) && visible::c(state); })",
         "state.sequence([](::vorn::ParserState<Rule>& state) { return visible::a(state) && "
         "visible::b(state) && "
         "visible::c(state); })"},
        {"nested to the left: a call inside", seq(seq(id("a"), id("b")), id("c")),
         "state.sequence([](::vorn::ParserState<Rule>& state) { return "
         "state.sequence([](::vorn::ParserState<Rule>& state) { return "
         "visible::a(state) && hidden::skip(state) && visible::b(state); }) && "
         "hidden::skip(state) && visible::c(state); })",
         "state.sequence([](::vorn::ParserState<Rule>& state) { return "
         "state.sequence([](::vorn::ParserState<Rule>& state) { return "
         "visible::a(state) && visible::b(state); }) && visible::c(state); })"},
        {"a choice as an element", seq(id("a"), choice(id("b"), id("c"))),
         "state.sequence([](::vorn::ParserState<Rule>& state) { return visible::a(state) && "
         "hidden::skip(state) && "
         "(visible::b(state) || visible::c(state)); })",
         "state.sequence([](::vorn::ParserState<Rule>& state) { return visible::a(state) && "
         "(visible::b(state) || "
         "visible::c(state)); })"},
        {"skip until as the first element", seq(skip_until({"a", "b"}), lit("a")),
         "state.sequence([](::vorn::ParserState<Rule>& state) { return state.skip_until(\"a\", "
         "\"b\") && "
         "hidden::skip(state) && state.match_string(\"a\"); })",
         "state.sequence([](::vorn::ParserState<Rule>& state) { return state.skip_until(\"a\", "
         "\"b\") && "
         "state.match_string(\"a\"); })"},
    };
    expect_forms(std::begin(rows), std::end(rows));
}

// A choice is flattened through both operands, unlike a sequence. The alternatives keep their
// order from left to right, which has to hold because `||` stops at the first one that succeeds.
// Flattening ends at any other kind of node: in (a ~ (b | c)) | d the inner choice stays in its
// own parentheses inside the sequence.
TEST(ExprCode, ChoicesFlattenOnBothSides) {
    // Shared by the first two rows, which shows that a | (b | c) and (a | b) | c print exactly the
    // same code.
    const char* const flat = "(visible::a(state) || visible::b(state) || visible::c(state))";
    const FormRow rows[] = {
        {"nested to the right", choice(id("a"), choice(id("b"), id("c"))), flat, nullptr},
        {"nested to the left", choice(choice(id("a"), id("b")), id("c")), flat, nullptr},
        {"nested on both sides", choice(choice(id("a"), id("b")), choice(id("c"), id("d"))),
         "(visible::a(state) || visible::b(state) || visible::c(state) || visible::d(state))",
         nullptr},
        {"a sequence as an alternative", choice(seq(id("a"), id("b")), id("c")),
         "(state.sequence([](::vorn::ParserState<Rule>& state) { return visible::a(state) && "
         "hidden::skip(state) && "
         "visible::b(state); }) || visible::c(state))",
         "(state.sequence([](::vorn::ParserState<Rule>& state) { return visible::a(state) && "
         "visible::b(state); }) || "
         "visible::c(state))"},
        {"a repetition as an alternative", choice(lit("a"), rep(lit("b"))),
         "(state.match_string(\"a\") || state.sequence([](::vorn::ParserState<Rule>& state) { "
         "return "
         "state.optional([](::vorn::ParserState<Rule>& state) { return state.match_string(\"b\") "
         "&& "
         "state.repeat([](::vorn::ParserState<Rule>& state) { return "
         "state.sequence([](::vorn::ParserState<Rule>& state) { return "
         "hidden::skip(state) && state.match_string(\"b\"); }); }); }); }))",
         "(state.match_string(\"a\") || state.repeat([](::vorn::ParserState<Rule>& state) { return "
         "state.match_string(\"b\"); }))"},
        {"a choice under a sequence under a choice",
         choice(seq(id("a"), choice(id("b"), id("c"))), id("d")),
         "(state.sequence([](::vorn::ParserState<Rule>& state) { return visible::a(state) && "
         "hidden::skip(state) && "
         "(visible::b(state) || visible::c(state)); }) || visible::d(state))",
         "(state.sequence([](::vorn::ParserState<Rule>& state) { return visible::a(state) && "
         "(visible::b(state) || "
         "visible::c(state)); }) || visible::d(state))"},
    };
    expect_forms(std::begin(rows), std::end(rows));
}

// The context is handed down through optionals, predicates and pushes rather than reset at each
// closure. For b*? this means the repetition inside the optional still prints its skips outside
// atomic context and shrinks to a plain `state.repeat` inside it. The last row has a single
// element and so no place for a skip, which is why one text covers both contexts.
TEST(ExprCode, SubExpressionsTakeTheContextOfTheWhole) {
    const FormRow rows[] = {
        {"optional repetition", opt(rep(id("b"))),
         "state.optional([](::vorn::ParserState<Rule>& state) { return "
         "state.sequence([](::vorn::ParserState<Rule>& state) { return "
         "state.optional([](::vorn::ParserState<Rule>& state) { return visible::b(state) && "
         "state.repeat([](::vorn::ParserState<Rule>& "
         "state) { return state.sequence([](::vorn::ParserState<Rule>& state) { return "
         "hidden::skip(state) && "
         "visible::b(state); }); }); }); }); })",
         "state.optional([](::vorn::ParserState<Rule>& state) { return "
         "state.repeat([](::vorn::ParserState<Rule>& state) { return "
         "visible::b(state); }); })"},
        {"sequence under a predicate", neg(seq(lit("a"), lit("b"))),
         "state.lookahead(false, [](::vorn::ParserState<Rule>& state) { return "
         "state.sequence([](::vorn::ParserState<Rule>& state) { "
         "return state.match_string(\"a\") && hidden::skip(state) && state.match_string(\"b\"); "
         "}); })",
         "state.lookahead(false, [](::vorn::ParserState<Rule>& state) { return "
         "state.sequence([](::vorn::ParserState<Rule>& state) { "
         "return state.match_string(\"a\") && state.match_string(\"b\"); }); })"},
        {"skip until directly under push", push(skip_until({"a"})),
         R"(state.stack_push([](::vorn::ParserState<Rule>& state) { return state.skip_until("a"); }))",
         nullptr},
    };
    expect_forms(std::begin(rows), std::end(rows));
}

// What a user reads: nested closures open blocks with one statement per line, and short ones
// stay on one line.
TEST(ExprCode, LaysOutNestedClosuresReadably) {
    // Compared without `one_line`, so breaks and indentation are part of the expectation. Operands
    // after the first line up under the first, past `return `: a statement at column 8 puts them
    // at column 8 + 7 = 15, and the body of a closure opened there starts at column 19.
    EXPECT_EQ(generate_expr(rep(lit("a"))),
              R"(state.sequence([](::vorn::ParserState<Rule>& state) {
    return state.optional([](::vorn::ParserState<Rule>& state) {
        return state.match_string("a") &&
               state.repeat([](::vorn::ParserState<Rule>& state) {
                   return state.sequence([](::vorn::ParserState<Rule>& state) {
                       return hidden::skip(state) && state.match_string("a");
                   });
               });
    });
}))");
    // The right-nested sequence gives five operands, two of them skips. They fill a line as far as
    // they fit and break after an `&&`, and the continuation starts at column 4 + 7 = 11.
    EXPECT_EQ(generate_expr(seq(id("key"), seq(lit("="), choice(id("number"), id("string"))))),
              R"(state.sequence([](::vorn::ParserState<Rule>& state) {
    return visible::key(state) && hidden::skip(state) && state.match_string("=") &&
           hidden::skip(state) && (visible::number(state) || visible::string(state));
}))");
}

// The optimizer's unrolled repetitions are right-nested chains of any length: one flat call.
TEST(ExprCode, LongChainsAreFlat) {
    // Counts the elements, not the loop's steps: the chain starts with one literal and the loop
    // adds 29,999 more.
    constexpr int length = 30000;
    OptimizedExpr chain = lit("a");
    for (int i = 1; i < length; ++i) {
        // Each step puts a literal in front and moves the chain so far into the right operand, the
        // side through which sequences flatten. Building it the other way round would give nested
        // calls instead.
        chain = seq(lit("a"), std::move(chain));
    }
    // The atomic form keeps the output to the literals alone, with no skips between them.
    const std::string code = generate_expr_atomic(chain);
    // `rfind` with position 0 tries no later position, so this is a test for a prefix. The line
    // break in it shows that the long body opens a block.
    EXPECT_EQ(code.rfind("state.sequence([](::vorn::ParserState<Rule>& state) {\n", 0), 0U);
    // Searching from index 1 passes over the opening call found above, so any hit would be a
    // second, nested `state.sequence`.
    EXPECT_EQ(code.find("state.sequence", 1), std::string::npos);
}

// Nesting in the grammar text is bounded by the thread's stack: too deep a tree ends the run
// with a failure, not a crash. (The guard fires near 30,000 levels on an 8 MiB stack.)
TEST(ExprCode, TooDeepNestingFails) {
    // Optionals are not merged the way sequences and choices are, so each of the 100,000 levels is
    // one more closure to print. The count lies well above the level at which the guard is said to
    // fire, which leaves room for a larger stack or smaller frames.
    OptimizedExpr deep = lit("a");
    for (int i = 0; i < 100000; ++i) {
        deep = opt(std::move(deep));
    }
    // Written out by hand because the message has to be checked as well as the type. An exception
    // of another type is not caught here and is reported by the test framework as a failure.
    try {
        static_cast<void>(generate_expr(deep));
        // Reached when the call returns normally. Without this line the test would pass even if
        // nothing were thrown.
        ADD_FAILURE() << "no failure";
    } catch (const vorn_base::Failure& failure) {
        // Compares the characters, not the pointers, and against the shared constant, so rewording
        // the message needs no change here.
        EXPECT_STREQ(failure.what(), vorn_base::too_deep_message);
    }
}

}  // namespace
