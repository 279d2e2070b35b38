/*
 * Runs small hand-written grammars through `vorn::state` and checks the pairs or the error that
 * come back. The rule functions take the parser state, nest through lambdas and report success as
 * a bool, and the entry point turns the outcome into a checked result. The tests cover error
 * positions and expected rules, the call, depth and input size limits, and bad UTF-8. The call
 * limit and the error detail are settings made outside a parse, so the tests that change them set
 * them back. The last part compares the UTF-8 validator with a simple reference decoder.
 */
#include "vorn/state.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "test_rules.hpp"
#include "vorn/settings.hpp"

namespace {

using vorn_test::Rule;
using State = vorn::ParserState<Rule>;

// r = { a ~ b }, a = { "a" }, b = { "b" | "c" } written as generated code would be.
bool rule_a(State& state) {
    return state.rule(Rule::a, [](State& s) { return s.match_string("a"); });
}
bool rule_b(State& state) {
    // Either text produces a pair of rule b, so a "c" in the input shows up as b in the results.
    return state.rule(Rule::b, [](State& s) { return s.match_string("b") || s.match_string("c"); });
}
bool rule_r(State& state) {
    return state.rule(Rule::r, [](State& s) {
        // The sequence ties the two rules together: when b fails after a has matched, the whole
        // attempt fails and the position goes back to the start.
        return s.sequence([](State& t) { return rule_a(t) && rule_b(t); });
    });
}

// Whether `vorn::state<Rule>(input, rule_r)` compiles for an `input` of type `Input`.
template <class Input, class = void>
struct StateAccepts : std::false_type {};
// Chosen only when the call inside `decltype` is well formed; otherwise substitution fails quietly
// and the false primary template remains. `std::declval` turns a plain `std::string` into an
// rvalue and keeps `std::string&` an lvalue, which is the difference the assertions rely on.
template <class Input>
struct StateAccepts<Input, std::void_t<decltype(vorn::state<Rule>(std::declval<Input>(), rule_r))>>
    : std::true_type {};

// The pairs point into the input: a string that dies with the call is refused, views of a
// string that lives on are taken.
static_assert(!StateAccepts<std::string>::value && !StateAccepts<std::string&&>::value &&
              !StateAccepts<const std::string>::value);
// The array type is that of a two-character string literal with its terminator.
static_assert(StateAccepts<std::string&>::value && StateAccepts<const std::string&>::value &&
              StateAccepts<std::string_view>::value && StateAccepts<const char*>::value &&
              StateAccepts<const char (&)[3]>::value);

TEST(State, SuccessGivesThePairs) {
    const auto result = vorn::state<Rule>("ac", rule_r);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->to_alternate_string(), "[r(0, 2, [a(0, 1), b(1, 2)])]");
}

TEST(State, FailureReportsTheFarthestAttempt) {
    const auto result = vorn::state<Rule>("ax", rule_r);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().location(), vorn::error::OffsetLocation::point(1));
    EXPECT_EQ(result.error().format(),
              " --> 1:2\n"
              "  |\n"
              "1 | ax\n"
              "  |  ^---\n"
              "  |\n"
              "  = expected b");
    // The attempt record is left out unless the error detail setting is on, as in
    // DetailRecordGoesIntoTheError.
    EXPECT_FALSE(result.error().parse_attempts());
}

TEST(State, ErrorPositionIsTheFarthestAttemptNotTheCurrentPosition) {
    // Fails at offset 7 inside a sequence that then backtracks to 0.
    const auto result = vorn::state<Rule>("aaaaaaaz", [](State& state) {
        // After seven matches the repeat tries a once more at offset 7 and fails there, which ends
        // the repeat but not the sequence. Then b fails at the same offset, so both rules are
        // named in the message.
        return state.sequence(
            [](State& s) { return s.repeat([](State& t) { return rule_a(t); }) && rule_b(s); });
    });
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().location().start, 7U);
    EXPECT_EQ(result.error().message(), "expected a or b");
}

TEST(State, ExpectedRulesAreSortedAndUnique) {
    const auto result = vorn::state<Rule>(
        "z", [](State& state) { return rule_b(state) || rule_a(state) || rule_b(state); });
    ASSERT_FALSE(result);
    const auto* mismatch = result.error().variant().if_rule_mismatch();
    ASSERT_TRUE(mismatch);
    // The attempts at offset 0 come in the order b, a, b. The list follows the enum order and
    // holds b once.
    EXPECT_EQ(mismatch->expected_rules, (std::vector<Rule>{Rule::a, Rule::b}));
}

TEST(State, CallLimit) {
    vorn::set_call_limit(2);
    // The input matches the grammar, so only the limit can make this parse fail.
    const auto result = vorn::state<Rule>("ab", rule_r);
    // Reset before the assertions, because a failing ASSERT leaves the test at once and the limit
    // would then apply to later tests.
    vorn::set_call_limit(0);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(), "call limit reached");
    EXPECT_EQ(result.error().format().substr(0, 9), " --> 1:1\n");
}

TEST(State, InvalidUtf8IsReportedAtTheFirstBadByte) {
    const struct {
        std::string input;
        // Byte offset of the first byte of the bad sequence, not of the byte that proves it bad:
        // for "x\xC0\xAF" it is 1.
        std::size_t offset;
    } rows[] = {
        {"ab\xFF", 2},
        {"\xC3", 0},              // truncated
        {"x\xC0\xAF", 1},         // overlong
        {"\xED\xA0\x80", 0},      // surrogate
        {"\xF4\x90\x80\x80", 0},  // above U+10FFFF
        {"ok\n\xC3\xA9\x80", 5},  // stray continuation byte
        {std::string(40, 'a') + "\xE2\x82", 40},
    };
    for (const auto& row : rows) {
        // In the first row "ab" alone would satisfy `rule_r`, yet the bad byte after it is
        // reported. The check covers the whole input, not just the part a rule consumes.
        const auto result = vorn::state<Rule>(row.input, rule_r);
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().message(), "input is not valid UTF-8");
        EXPECT_EQ(result.error().location().start, row.offset);
        // The shown line stops before the bad byte, so the rendering is valid UTF-8.
        const std::string text = result.error().format();
        // The validator returns the size when it finds no bad byte.
        EXPECT_EQ(vorn::detail::first_invalid_utf8(text.data(), text.size()), text.size());
    }
    // One character each of one, two, three and four bytes, ten bytes in all.
    const std::string valid = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    EXPECT_EQ(vorn::detail::first_invalid_utf8(valid.data(), valid.size()), valid.size());
}

// Token offsets are 32 bits, so an input of 4 GiB or more is refused before a byte of it is read
// (the view below spans memory it does not own, which is never touched).
TEST(State, InputOf4GiBOrMoreIsAnError) {
    const char byte = 'a';
    const std::string_view huge(&byte, vorn::QueueableToken<Rule>::max_input_size + 1);
    const auto result = vorn::state<Rule>(huge, rule_r);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(), "input is too long: 4 GiB or more");
    EXPECT_EQ(result.error().location().start, 0U);
    // Building the state directly throws, where `vorn::state` above gives an error result for the
    // same input.
    EXPECT_THROW(State{huge}, std::length_error);
}

TEST(State, HostileInputsEndInAResult) {
    // The explicit length 3 keeps the zero byte and the b; without it the string would end after
    // the a.
    const std::string inputs[] = {"", std::string("a\0b", 3), "\r", "\r\r\n\r",
                                  std::string(1 << 20, 'a')};
    for (const std::string& input : inputs) {
        const auto result = vorn::state<Rule>(input, rule_r);
        // Either outcome is accepted. On failure the error must also render, including for the
        // empty input and for one line of a mebibyte.
        if (!result) {
            EXPECT_FALSE(result.error().format().empty());
        }
    }
}

// value = { "[" ~ value ~ "]" | "x" }
bool value(State& state) {
    // Each "[" calls `value` again from inside the lambdas, so the native call depth grows with
    // the nesting of the input.
    return state.rule(Rule::x, [](State& s) {
        return s.sequence([](State& t) {
            return t.match_string("[") && value(t) && t.match_string("]");
        }) || s.match_string("x");
    });
}

TEST(State, DeepNestingEndsWithTheDepthError) {
    const std::string deep(1'000'000, '[');
    const auto result = vorn::state<Rule>(deep, value);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(), "nesting depth limit reached");
    EXPECT_GT(result.error().location().start, 0U);
}

TEST(State, DetailRecordGoesIntoTheError) {
    vorn::set_error_detail(true);
    const auto result = vorn::state<Rule>("ax", rule_r);
    vorn::set_error_detail(false);
    ASSERT_FALSE(result);
    ASSERT_TRUE(result.error().parse_attempts());
    EXPECT_EQ(result.error().parse_attempts()->max_position(), 1U);
    // At offset 1 rule b tries "b" and then "c", which gives the two tokens.
    EXPECT_EQ(result.error().parse_attempts()->expected_tokens().size(), 2U);
}

TEST(Result, AccessIsChecked) {
    const auto failed = vorn::state<Rule>("q", rule_r);
    // Reading the value of a failed result throws, and the exception text carries the rendered
    // parse error. `FAIL` is reached only if nothing was thrown.
    try {
        static_cast<void>(failed.value());
        FAIL();
    } catch (const vorn::InternalError& e) {
        EXPECT_NE(std::string(e.what()).find("= expected a"), std::string::npos);
    }
    const auto ok = vorn::state<Rule>("ab", rule_r);
    EXPECT_THROW(static_cast<void>(ok.error()), vorn::InternalError);
    // Only the outer r counts; a and b are nested inside it.
    EXPECT_EQ(ok->len(), 1U);
}

}  // namespace

namespace {

// The plain reading of the UTF-8 rules, one sequence at a time: the reference for the fast
// validator.
std::size_t reference_first_invalid(const unsigned char* b, std::size_t n) {
    std::size_t i = 0;
    while (i < n) {
        const unsigned c = b[i];
        std::size_t length;
        unsigned cp;
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC0 && c < 0xE0) {
            length = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c < 0xF0) {
            length = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c < 0xF8) {
            length = 4;
            cp = c & 0x07;
        } else {
            return i;
        }
        // A sequence cut off by the end of the input is reported at its lead byte. This must come
        // before the loop below, which reads up to `length - 1` bytes past `i`.
        if (i + length > n) {
            return i;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if ((b[i + k] & 0xC0) != 0x80) {
                return i;
            }
            cp = (cp << 6) | (b[i + k] & 0x3F);
        }
        // Smallest code point that needs each length, indexed by `length`; the first two entries
        // are never used. C0 AF decodes to 0x2F, below 0x80, so it is overlong. ED A0 80 gives
        // 0xD800, a surrogate, and F4 90 80 80 gives 0x110000, past the last code point.
        const unsigned smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < smallest[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            return i;
        }
        i += length;
    }
    return n;
}

TEST(Utf8, ValidatorAgreesWithThePlainRules) {
    unsigned char buffer[6] = {'x', 0, 0, 0, 0, 'y'};
    auto check = [&buffer](std::size_t length) {
        // Framed by ASCII, so the automaton's start and end states are both exercised.
        const std::size_t n = length + 2;
        // Overwrites the byte after the tested ones, which a longer check uses as data. Callers
        // therefore set that byte again before each longer check.
        buffer[length + 1] = 'y';
        const auto* text = reinterpret_cast<const char*>(buffer);
        ASSERT_EQ(vorn::detail::first_invalid_utf8(text, n), reference_first_invalid(buffer, n))
            << std::hex << int(buffer[1]) << " " << int(buffer[2]) << " " << int(buffer[3]);
        // Without the frame, the tested bytes are the first and last of the input, so truncated
        // sequences meet the real end.
        ASSERT_EQ(vorn::detail::first_invalid_utf8(text + 1, length),
                  reference_first_invalid(buffer + 1, length));
    };
    for (unsigned a = 0; a < 256; ++a) {
        buffer[1] = static_cast<unsigned char>(a);
        check(1);
        for (unsigned b = 0; b < 256; ++b) {
            buffer[2] = static_cast<unsigned char>(b);
            check(2);
            // Covers the three-byte leads in full, and the four-byte leads up to 0xF4 when cut
            // short after three bytes.
            if (a >= 0xE0 && a <= 0xF4) {
                for (unsigned c = 0; c < 256; ++c) {
                    buffer[3] = static_cast<unsigned char>(c);
                    check(3);
                }
            }
        }
    }
    // Values on both sides of the continuation range 0x80 to 0xBF and of the splits at 0x90 and
    // 0xA0, where some leads limit their second byte. F0 needs at least 0x90 there and F4 at most
    // 0x8F. With eight leads this makes 4096 combinations instead of 2^24 for each lead.
    const unsigned char edges[] = {0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0};
    for (unsigned a = 0xF0; a <= 0xF7; ++a) {
        for (const unsigned char b : edges) {
            for (const unsigned char c : edges) {
                for (const unsigned char d : edges) {
                    buffer[1] = static_cast<unsigned char>(a);
                    buffer[2] = b;
                    buffer[3] = c;
                    buffer[4] = d;
                    check(4);
                }
            }
        }
    }
}

}  // namespace
